#include "platform/resources.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "platform/certificate_table.h"
#include "platform/file.h"
#include "platform/locale_compare.h"
#include "platform/mapped_file.h"
#include "platform/process.h"

// The archive appended to an executable:
//
//   data of every resource, one after the other
//   index: per resource
//     u16 type, u8 name kind (0 = id, 1 = name),
//     u32 id, or u32 length + length UTF-16LE code units,
//     u64 offset of the data from the archive's start, u64 data size
//   trailer (kTrailerSize bytes, last in the file):
//     u64 index offset, u64 index size, u64 archive size (trailer included),
//     u32 CRC-32 of everything before the trailer, 8-byte magic
//
// All numbers are little-endian. The trailer sits at the very end, so the
// archive is found from the file's end without knowing anything about the
// executable in front of it; only an Authenticode signature, which signing
// appends after it, is looked behind (certificate_table.h).

namespace platform {
namespace {

constexpr char kMagic[8] = {'L', 'R', 'E', 'S', 'P', 'A', 'K', '1'};
constexpr std::size_t kTrailerSize = 8 + 8 + 8 + 4 + sizeof kMagic;
constexpr std::uint8_t kIdName = 0;
constexpr std::uint8_t kTextName = 1;

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads little-endian numbers and byte runs; every read past the end fails.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool Number(std::uint64_t& value, int bytes) {
    if (bytes_.size() - position_ < static_cast<std::size_t>(bytes)) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(bytes_[position_ + i])} << (8 * i);
    }
    position_ += static_cast<std::size_t>(bytes);
    return true;
  }

  bool Bytes(std::string_view& out, std::uint64_t size) {
    if (bytes_.size() - position_ < size) return false;
    out = bytes_.substr(position_, size);
    position_ += size;
    return true;
  }

  bool AtEnd() const { return position_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

std::string EncodeUtf16Le(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) PutNumber(bytes, unit, 2);
  return bytes;
}

std::u16string DecodeUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return text;
}

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

bool ParseEntry(ByteReader& index, std::string_view data, Resource& resource) {
  std::uint64_t type = 0;
  std::uint64_t kind = 0;
  if (!index.Number(type, 2) || !index.Number(kind, 1)) return false;
  resource.type = static_cast<ResourceType>(type);
  if (kind == kIdName) {
    std::uint64_t id = 0;
    if (!index.Number(id, 4)) return false;
    resource.name = static_cast<std::uint32_t>(id);
  } else if (kind == kTextName) {
    std::uint64_t length = 0;
    std::string_view name;
    if (!index.Number(length, 4) || !index.Bytes(name, length * 2)) return false;
    resource.name = DecodeUtf16Le(name);
  } else {
    return false;
  }
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  if (!index.Number(offset, 8) || !index.Number(size, 8)) return false;
  if (offset > data.size() || size > data.size() - offset) return false;
  resource.bytes.assign(data.substr(offset, size));
  return true;
}

// An archive found in a file: its resources and where it starts.
struct FoundArchive {
  std::vector<Resource> resources;
  std::uint64_t start = 0;
};

// Reads the archive whose trailer ends at `end`. Anything that does not check
// out gives nothing.
std::optional<FoundArchive> ArchiveEndingAt(std::string_view file, std::size_t end) {
  const std::string_view bytes = file.substr(0, end);
  if (bytes.size() < kTrailerSize) return std::nullopt;

  ByteReader fields(bytes.substr(bytes.size() - kTrailerSize));
  std::uint64_t indexOffset = 0;
  std::uint64_t indexSize = 0;
  std::uint64_t archiveSize = 0;
  std::uint64_t crc = 0;
  std::string_view magic;
  fields.Number(indexOffset, 8);
  fields.Number(indexSize, 8);
  fields.Number(archiveSize, 8);
  fields.Number(crc, 4);
  fields.Bytes(magic, sizeof kMagic);
  if (magic != std::string_view(kMagic, sizeof kMagic)) return std::nullopt;
  if (archiveSize < kTrailerSize || archiveSize > bytes.size()) return std::nullopt;
  const std::uint64_t bodySize = archiveSize - kTrailerSize;
  if (indexOffset > bodySize || indexSize != bodySize - indexOffset) return std::nullopt;

  const std::string_view body = bytes.substr(bytes.size() - archiveSize, bodySize);
  if (Crc32(body) != crc) return std::nullopt;

  ByteReader index(body.substr(indexOffset));
  FoundArchive found;
  found.start = bytes.size() - archiveSize;
  while (!index.AtEnd()) {
    Resource resource;
    if (!ParseEntry(index, body.substr(0, indexOffset), resource)) return std::nullopt;
    found.resources.push_back(std::move(resource));
  }
  return found;
}

// The archive at the file's end or, in a signed Windows program, in front of
// its certificate table. Signing may have put up to 7 zero bytes between the
// two: the archive is tried at each place those leave, and its CRC decides.
std::optional<FoundArchive> FindArchive(std::string_view file,
                                        const std::optional<CertificateTable>& signature) {
  if (!signature) return ArchiveEndingAt(file, file.size());
  const std::size_t tableStart = static_cast<std::size_t>(signature->offset);
  for (std::size_t padding = 0; padding < 8 && padding <= tableStart; ++padding) {
    if (padding > 0 && file[tableStart - padding] != '\0') break;
    std::optional<FoundArchive> found = ArchiveEndingAt(file, tableStart - padding);
    if (found) return found;
  }
  return std::nullopt;
}

// A run of bytes a copy writes as zeros.
struct ZeroedRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Copies the first `size` bytes of one file into another, with the given
// ranges zeroed on the way.
int CopyPrefix(const std::filesystem::path& from, FileHandle& to, std::uint64_t size,
               const std::vector<ZeroedRange>& zeroed) {
  FileHandle source = FileHandle::OpenForReading(from);
  if (!source.IsOpen()) return source.Error();
  std::string buffer(1 << 16, '\0');
  std::uint64_t position = 0;
  while (position < size) {
    const std::ptrdiff_t n = source.Read(
        buffer.data(),
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - position)));
    if (n < 0) return source.Error();
    if (n == 0) return EIO;  // the file shrank under us
    const std::uint64_t end = position + static_cast<std::uint64_t>(n);
    for (const ZeroedRange& range : zeroed) {
      const std::uint64_t first = std::max(range.offset, position);
      const std::uint64_t last = std::min(range.offset + range.size, end);
      if (first < last) {
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(first - position),
                  buffer.begin() + static_cast<std::ptrdiff_t>(last - position), '\0');
      }
    }
    if (to.Write(buffer.data(), static_cast<std::size_t>(n)) != static_cast<std::size_t>(n)) {
      return to.Error();
    }
    position = end;
  }
  return 0;
}

}  // namespace

bool SameResourceName(const ResourceName& a, const ResourceName& b) {
  if (a.index() != b.index()) return false;
  if (const auto* id = std::get_if<std::uint32_t>(&a)) return *id == std::get<std::uint32_t>(b);
  return CompareTextNoCase(std::get<std::u16string>(a), std::get<std::u16string>(b)) == 0;
}

Resource StringResource(std::uint32_t id, std::u16string_view text) {
  return Resource{ResourceType::String, id, EncodeUtf16Le(text)};
}

ResourceArchive ResourceArchive::ReadFrom(const std::filesystem::path& file) {
  const MappedFile mapped(file);
  std::optional<FoundArchive> found =
      FindArchive(mapped.Bytes(), FindCertificateTable(mapped.Bytes()));
  if (!found) return ResourceArchive();
  return ResourceArchive(std::move(found->resources));
}

const ResourceArchive& ResourceArchive::Own() {
  static const ResourceArchive own = ReadFrom(ExecutablePath());
  return own;
}

std::optional<std::string_view> ResourceArchive::Find(ResourceType type,
                                                      const ResourceName& name) const {
  for (const Resource& resource : resources_) {
    if (resource.type == type && SameResourceName(resource.name, name)) return resource.bytes;
  }
  return std::nullopt;
}

std::u16string ResourceArchive::LoadString(std::uint32_t id) const {
  const std::optional<std::string_view> bytes = Find(ResourceType::String, id);
  return bytes ? DecodeUtf16Le(*bytes) : std::u16string();
}

void ResourceArchive::Put(Resource resource) {
  for (Resource& existing : resources_) {
    if (existing.type == resource.type && SameResourceName(existing.name, resource.name)) {
      existing = std::move(resource);
      return;
    }
  }
  resources_.push_back(std::move(resource));
}

std::string ResourceArchive::Serialize() const {
  std::string archive;
  std::string index;
  for (const Resource& resource : resources_) {
    PutNumber(index, static_cast<std::uint16_t>(resource.type), 2);
    if (const auto* id = std::get_if<std::uint32_t>(&resource.name)) {
      PutNumber(index, kIdName, 1);
      PutNumber(index, *id, 4);
    } else {
      const std::u16string& name = std::get<std::u16string>(resource.name);
      PutNumber(index, kTextName, 1);
      PutNumber(index, name.size(), 4);
      index += EncodeUtf16Le(name);
    }
    PutNumber(index, archive.size(), 8);
    PutNumber(index, resource.bytes.size(), 8);
    archive += resource.bytes;
  }
  const std::uint64_t indexOffset = archive.size();
  archive += index;
  const std::uint32_t crc = Crc32(archive);
  const std::uint64_t archiveSize = archive.size() + kTrailerSize;
  PutNumber(archive, indexOffset, 8);
  PutNumber(archive, index.size(), 8);
  PutNumber(archive, archiveSize, 8);
  PutNumber(archive, crc, 4);
  archive.append(kMagic, sizeof kMagic);
  return archive;
}

bool CarriesSignature(const std::filesystem::path& executable) {
  const MappedFile mapped(executable);
  return FindCertificateTable(mapped.Bytes()).has_value();
}

int WriteArchiveInto(const std::filesystem::path& executable, const ResourceArchive& archive) {
  std::error_code failure;
  const std::uint64_t fileSize = std::filesystem::file_size(executable, failure);
  const std::filesystem::perms permissions =
      std::filesystem::status(executable, failure).permissions();
  if (failure) return failure.value();
  // The program is what stands in front of the old archive (and of the
  // signature). A signature cannot hold for a changed file: it is left out,
  // and the header fields that describe it are zeroed, so the file reads as
  // never signed.
  std::uint64_t programSize = fileSize;
  std::vector<ZeroedRange> zeroed;
  {
    const MappedFile mapped(executable);
    const std::optional<CertificateTable> signature = FindCertificateTable(mapped.Bytes());
    const std::optional<FoundArchive> old = FindArchive(mapped.Bytes(), signature);
    if (signature) {
      programSize = signature->offset;
      zeroed = {{signature->securityEntry, 8}, {signature->checksumField, 4}};
    }
    if (old) programSize = old->start;
  }

  // The new file is made beside the old one and renamed over it, so a running
  // copy of the program and a crash half-way both leave a whole file.
  std::filesystem::path temporary = executable;
  temporary += ".resources.tmp";
  FileHandle file = FileHandle::Create(temporary);
  if (!file.IsOpen()) return file.Error();
  int error = CopyPrefix(executable, file, programSize, zeroed);
  if (error == 0) {
    const std::string bytes = archive.Serialize();
    if (file.Write(bytes.data(), bytes.size()) != bytes.size()) error = file.Error();
  }
  if (error == 0) error = file.Flush();
  file.Close();
  if (error == 0) std::filesystem::permissions(temporary, permissions, failure);
  if (error == 0 && !failure) std::filesystem::rename(temporary, executable, failure);
  if (error == 0 && failure) error = failure.value();
  if (error != 0) std::filesystem::remove(temporary, failure);
  return error;
}

int ReplaceResource(const std::filesystem::path& executable, Resource resource) {
  if (!FileExists(executable)) return ENOENT;
  ResourceArchive archive = ResourceArchive::ReadFrom(executable);
  archive.Put(std::move(resource));
  return WriteArchiveInto(executable, archive);
}

}  // namespace platform
