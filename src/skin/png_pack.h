#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"
#include "skin/pack_digest.h"
#include "skin/png_image.h"

namespace skin {

// The image pack, as stored in an RCDATA resource:
//
//   body, scrambled (see pack_digest.h)
//   SHA-1 of the plain body, 20 bytes
//
// The plain body holds complete PNG files back to back from byte 0, then an
// index of TEntry records that ends exactly at the body's end. The record at
// the lowest address describes the image at byte 0 and is the only one with
// offset 0, which is how a reader walking backwards knows where the index
// starts. A PNG file ends by its own structure, so records carry no length.

// One index record: three 32-bit little-endian fields in this order.
struct TEntry {
  std::int32_t id = 0;       // -1 is the window background
  std::uint32_t extra = 0;   // kept but never used; the writer stores the image's length
  std::uint32_t offset = 0;  // the image's first byte, counted from the start of the body

  friend bool operator==(const TEntry&, const TEntry&) = default;
};

constexpr std::size_t kPackRecordSize = 12;

// A pack that passed the digest test, ready for use.
struct PngPackContent {
  std::string body;  // unscrambled, without the digest
  // Reading order: the record at the end of the body first, the offset-0
  // record last.
  std::vector<TEntry> index;
};

// Unscrambles, verifies and indexes a stored pack. Nothing when the pack is
// damaged: shorter than its digest, a digest that does not match, a body
// too short for a record, an index without an offset-0 record before the
// walk leaves the body, or an offset outside the body.
std::optional<PngPackContent> ReadPngPack(std::string_view stored);

// The launcher's skin pictures by id. It keeps the pack as stored, scrambled
// (in the process's own archive, which lives as long as the process, it
// keeps no copy at all), and unscrambles an image's bytes when the image is
// asked for. Only the UI thread uses it.
class TPngPack {
 public:
  // Empty; with a name it loads that resource right away.
  explicit TPngPack(const std::optional<platform::ResourceName>& name = std::nullopt);

  // Replaces body and index with the RCDATA resource of that name from the
  // executable's own resources. Without a name it returns at once and changes
  // nothing. A missing or damaged pack ends the process with exit code 1 and
  // no message: the launcher never runs with a damaged skin.
  void Load(const std::optional<platform::ResourceName>& name);
  // The same, from the given archive.
  void Load(const platform::ResourceArchive& archive,
            const std::optional<platform::ResourceName>& name);

  // Decodes the image of the first index record with that id (the record
  // nearer the end of the body wins) into `image`. Raises platform::Exception
  // "No such image!" when no record has that id, and the decoder's exception
  // when the bytes there are no PNG file; `image` is untouched then.
  void GetImage(std::int32_t id, PngImage& image) const;

  const std::vector<TEntry>& Index() const { return index_; }

 private:
  const TEntry* Find(std::int32_t id) const;
  std::string_view Stored() const { return ownArchive_ ? ownStored_ : copiedStored_; }
  // The plain bytes of the image at that offset: up to the next image, or
  // to the index when a record points into the middle of another image.
  std::string ImageBytes(std::uint32_t offset) const;
  std::string Unmasked(std::size_t from, std::size_t to) const;

  std::vector<TEntry> index_;
  bool ownArchive_ = false;
  std::string_view ownStored_;
  std::string copiedStored_;
  PackDigest digest_{};
  // Where the images end and the index begins.
  std::size_t imagesEnd_ = 0;
};

}  // namespace skin
