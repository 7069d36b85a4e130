#include "platform/certificate_table.h"

// The parts of a PE file read here (all numbers little-endian):
//
//   "MZ" at 0, u32 offset of the PE signature at 0x3C
//   "PE\0\0", then the COFF file header (20 bytes; u16 size of the optional
//     header at its offset 16), then the optional header:
//     u16 magic (0x10B PE32, 0x20B PE32+), u32 image checksum at 64,
//     u32 number of data directories just before the directories, which
//     start at 96 (PE32) or 112 (PE32+), 8 bytes each: u32 address, u32 size.
//
// Directory 4 (security) holds a file offset, not an address in memory.

namespace platform {
namespace {

constexpr std::uint64_t kPeSignaturePointer = 0x3C;
constexpr std::uint64_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint64_t kFileHeaderSize = 20;
constexpr std::uint64_t kOptionalHeaderSizeField = 16;
constexpr std::uint64_t kPe32 = 0x10B;
constexpr std::uint64_t kPe32Plus = 0x20B;
constexpr std::uint64_t kPe32Directories = 96;
constexpr std::uint64_t kPe32PlusDirectories = 112;
constexpr std::uint64_t kChecksumField = 64;
constexpr std::uint64_t kSecurityDirectory = 4;
constexpr std::uint64_t kDirectoryEntrySize = 8;

// The little-endian number of `bytes` bytes at `at`, or nothing when it does
// not lie wholly inside the file.
std::optional<std::uint64_t> NumberAt(std::string_view file, std::uint64_t at, int bytes) {
  if (at > file.size() || file.size() - at < static_cast<std::uint64_t>(bytes)) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= std::uint64_t{static_cast<unsigned char>(file[at + i])} << (8 * i);
  }
  return value;
}

}  // namespace

std::optional<CertificateTable> FindCertificateTable(std::string_view file) {
  if (!file.starts_with("MZ")) return std::nullopt;
  const std::optional<std::uint64_t> peSignature = NumberAt(file, kPeSignaturePointer, 4);
  if (!peSignature || NumberAt(file, *peSignature, 4) != kPeSignature) return std::nullopt;
  const std::uint64_t fileHeader = *peSignature + 4;
  const std::uint64_t optionalHeader = fileHeader + kFileHeaderSize;
  const std::optional<std::uint64_t> optionalSize =
      NumberAt(file, fileHeader + kOptionalHeaderSizeField, 2);
  const std::optional<std::uint64_t> magic = NumberAt(file, optionalHeader, 2);
  if (!optionalSize || !magic) return std::nullopt;

  std::uint64_t directories = 0;
  if (*magic == kPe32) {
    directories = kPe32Directories;
  } else if (*magic == kPe32Plus) {
    directories = kPe32PlusDirectories;
  } else {
    return std::nullopt;
  }
  const std::uint64_t securityEnd = directories + (kSecurityDirectory + 1) * kDirectoryEntrySize;
  const std::optional<std::uint64_t> directoryCount =
      NumberAt(file, optionalHeader + directories - 4, 4);
  if (!directoryCount || *directoryCount <= kSecurityDirectory || securityEnd > *optionalSize) {
    return std::nullopt;
  }

  const std::uint64_t securityEntry =
      optionalHeader + directories + kSecurityDirectory * kDirectoryEntrySize;
  const std::optional<std::uint64_t> tableOffset = NumberAt(file, securityEntry, 4);
  const std::optional<std::uint64_t> tableSize = NumberAt(file, securityEntry + 4, 4);
  if (!tableOffset || !tableSize || *tableSize == 0) return std::nullopt;
  // The table follows the headers and ends the file; anywhere else it is not
  // the signature this file ends with.
  if (*tableOffset < optionalHeader + *optionalSize || *tableOffset + *tableSize != file.size()) {
    return std::nullopt;
  }
  return CertificateTable{*tableOffset, securityEntry, optionalHeader + kChecksumField};
}

}  // namespace platform
