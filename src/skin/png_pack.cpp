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

// What walking the index from the end of part of the body found.
enum class IndexWalk { Found, NeedsMore, Damaged };

// Walks the index backwards from the body's end and stops after the record
// with offset 0. `tail` is the plain end of a body of bodySize bytes (the
// whole body, or its last bytes): a walk that leaves a shorter tail before
// the offset-0 record needs more of it.
IndexWalk ReadIndex(std::string_view tail, std::size_t bodySize, std::vector<TEntry>& index) {
  index.clear();
  for (std::size_t end = tail.size(); end >= kPackRecordSize; end -= kPackRecordSize) {
    const std::size_t at = end - kPackRecordSize;
    const TEntry entry{static_cast<std::int32_t>(LittleEndian32(tail, at)),
                       LittleEndian32(tail, at + 4), LittleEndian32(tail, at + 8)};
    if (entry.offset >= bodySize) return IndexWalk::Damaged;
    index.push_back(entry);
    if (entry.offset == 0) return IndexWalk::Found;
  }
  return tail.size() < bodySize ? IndexWalk::NeedsMore : IndexWalk::Damaged;
}

// A stored pack whose digest matched, with its index.
struct CheckedPack {
  PackDigest digest{};
  std::size_t bodySize = 0;
  std::vector<TEntry> index;
};

// Checks the stored pack without a plain copy of its body: the digest is
// taken a block at a time, and only the end that holds the index is
// unscrambled.
std::optional<CheckedPack> CheckPack(std::string_view stored) {
  CheckedPack pack;
  if (stored.size() < pack.digest.size()) return std::nullopt;
  pack.bodySize = stored.size() - pack.digest.size();
  std::copy(stored.begin() + static_cast<std::ptrdiff_t>(pack.bodySize), stored.end(),
            pack.digest.begin());
  const std::string_view body = stored.substr(0, pack.bodySize);
  if (UnmaskedSha1Of(body, pack.digest) != pack.digest) return std::nullopt;
  // A pack has a few dozen records: the first tail usually holds them all.
  for (std::size_t tailSize = 64 * kPackRecordSize;; tailSize *= 2) {
    const std::size_t from = pack.bodySize - std::min(tailSize, pack.bodySize);
    std::string tail(body.substr(from));
    ApplyPackMask(tail, pack.digest, from);
    switch (ReadIndex(tail, pack.bodySize, pack.index)) {
      case IndexWalk::Found:
        return pack;
      case IndexWalk::Damaged:
        return std::nullopt;
      case IndexWalk::NeedsMore:
        break;
    }
  }
}

}  // namespace

std::optional<PngPackContent> ReadPngPack(std::string_view stored) {
  std::optional<CheckedPack> checked = CheckPack(stored);
  if (!checked) return std::nullopt;
  PngPackContent content;
  content.body.assign(stored.substr(0, checked->bodySize));
  ApplyPackMask(content.body, checked->digest);
  content.index = std::move(checked->index);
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
  *this = TPngPack();
  const std::optional<std::string_view> stored =
      archive.Find(platform::ResourceType::RcData, *name);
  if (!stored) platform::ExitProcess(kDamagedPackExitCode);
  std::optional<CheckedPack> checked = CheckPack(*stored);
  if (!checked) platform::ExitProcess(kDamagedPackExitCode);
  index_ = std::move(checked->index);
  digest_ = checked->digest;
  imagesEnd_ = checked->bodySize - index_.size() * kPackRecordSize;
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
  const TEntry* entry = Find(id);
  if (!entry) throw platform::Exception("No such image!");
  image = PngImage::Read(ImageBytes(entry->offset));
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
