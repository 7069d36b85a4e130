/*
 * Gathers image bytes and index records separately in one pass, then joins, hashes and scrambles
 * them; the digest follows in the clear, since unscrambling needs it.
 */
#include "skin/png_pack_writer.h"

#include <limits>

#include "platform/exception.h"
#include "skin/pack_digest.h"
#include "skin/png_pack.h"

namespace skin {
namespace {

void PutLittleEndian32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string WritePngPack(const std::vector<PackedImage>& images) {
  if (images.empty()) throw platform::Exception("an image pack needs at least one image");
  std::string body;
  std::string index;
  for (const PackedImage& image : images) {
    // An empty image would give a second record offset 0 and hide the ones
    // before it from the reader.
    if (image.png.empty()) throw platform::Exception("empty image " + std::to_string(image.id));
    // Counts the whole index, not just the records so far, so the casts below lose nothing.
    if (body.size() + image.png.size() + images.size() * kPackRecordSize >
        std::numeric_limits<std::uint32_t>::max()) {
      throw platform::Exception("the images do not fit into one pack");
    }
    PutLittleEndian32(index, static_cast<std::uint32_t>(image.id));
    PutLittleEndian32(index, static_cast<std::uint32_t>(image.png.size()));
    // Taken before the append: images of 100 and 50 bytes get offsets 0 and 100.
    PutLittleEndian32(index, static_cast<std::uint32_t>(body.size()));
    body += image.png;
  }
  body += index;
  // Must precede the mask: the digest covers the plain body.
  const PackDigest digest = Sha1Of(body);
  ApplyPackMask(body, digest);
  body.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  return body;
}

}  // namespace skin
