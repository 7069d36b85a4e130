#include "skin/png_pack.h"

#include <algorithm>

#include "platform/exception.h"
#include "platform/process.h"
#include "skin/pack_digest.h"

namespace skin {
namespace {

constexpr int kDamagedPackExitCode = 1;

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  }
  return value;
}

// Walks the index backwards from the body's end and stops after the record
// with offset 0.
std::optional<std::vector<TEntry>> ReadIndex(std::string_view body) {
  std::vector<TEntry> index;
  for (std::size_t end = body.size(); end >= kPackRecordSize; end -= kPackRecordSize) {
    const std::size_t at = end - kPackRecordSize;
    const TEntry entry{static_cast<std::int32_t>(LittleEndian32(body, at)),
                       LittleEndian32(body, at + 4), LittleEndian32(body, at + 8)};
    if (entry.offset >= body.size()) return std::nullopt;
    index.push_back(entry);
    if (entry.offset == 0) return index;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PngPackContent> ReadPngPack(std::string_view stored) {
  PackDigest digest{};
  if (stored.size() < digest.size()) return std::nullopt;
  const std::size_t bodySize = stored.size() - digest.size();
  std::copy(stored.begin() + static_cast<std::ptrdiff_t>(bodySize), stored.end(), digest.begin());

  PngPackContent content;
  content.body.assign(stored.substr(0, bodySize));
  ApplyPackMask(content.body, digest);
  if (Sha1Of(content.body) != digest) return std::nullopt;
  std::optional<std::vector<TEntry>> index = ReadIndex(content.body);
  if (!index) return std::nullopt;
  content.index = std::move(*index);
  return content;
}

TPngPack::TPngPack(const std::optional<platform::ResourceName>& name) {
  Load(name);
}

void TPngPack::Load(const std::optional<platform::ResourceName>& name) {
  if (!name) return;
  Load(platform::ResourceArchive::Own(), name);
}

void TPngPack::Load(const platform::ResourceArchive& archive,
                    const std::optional<platform::ResourceName>& name) {
  if (!name) return;
  prefetched_.clear();  // waits for helpers still reading the pack
  *this = TPngPack();
  const std::optional<std::string_view> stored =
      archive.Find(platform::ResourceType::RcData, *name);
  if (!stored) platform::ExitProcess(kDamagedPackExitCode);
  // Checked whole once; the plain body is not kept.
  std::optional<PngPackContent> content = ReadPngPack(*stored);
  if (!content) platform::ExitProcess(kDamagedPackExitCode);
  index_ = std::move(content->index);
  imagesEnd_ = content->body.size() - index_.size() * kPackRecordSize;
  std::copy(stored->end() - static_cast<std::ptrdiff_t>(digest_.size()), stored->end(),
            digest_.begin());
  ownArchive_ = &archive == &platform::ResourceArchive::Own();
  if (ownArchive_) {
    ownStored_ = *stored;
  } else {
    copiedStored_.assign(*stored);
  }
}

const TEntry* TPngPack::Find(std::int32_t id) const {
  const auto found = std::find_if(index_.begin(), index_.end(),
                                  [id](const TEntry& entry) { return entry.id == id; });
  return found == index_.end() ? nullptr : &*found;
}

void TPngPack::GetImage(std::int32_t id, PngImage& image) const {
  if (const auto pending = prefetched_.find(id); pending != prefetched_.end()) {
    std::future<PngImage> decoded = std::move(pending->second);
    prefetched_.erase(pending);
    image = decoded.get();
    return;
  }
  const TEntry* entry = Find(id);
  if (!entry) throw platform::Exception("No such image!");
  image = PngImage::Read(ImageBytes(entry->offset));
}

void TPngPack::Prefetch(const std::vector<std::int32_t>& ids) {
  for (const std::int32_t id : ids) {
    const TEntry* entry = Find(id);
    if (!entry || prefetched_.contains(id)) continue;
    prefetched_[id] = std::async(std::launch::async, [this, offset = entry->offset] {
      return PngImage::Read(ImageBytes(offset));
    });
  }
}

std::string TPngPack::ImageBytes(std::uint32_t offset) const {
  std::size_t next = imagesEnd_;
  for (const TEntry& entry : index_) {
    if (entry.offset > offset) next = std::min<std::size_t>(next, entry.offset);
  }
  std::string bytes = Unmasked(offset, std::max<std::size_t>(next, offset));
  if (!PngFileLength(bytes)) bytes = Unmasked(offset, std::max<std::size_t>(imagesEnd_, offset));
  return bytes;
}

std::string TPngPack::Unmasked(std::size_t from, std::size_t to) const {
  std::string bytes(Stored().substr(from, to - from));
  ApplyPackMask(bytes, digest_, from);
  return bytes;
}

}  // namespace skin
