#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skin {

struct PackedImage {
  std::int32_t id = 0;
  std::string png;  // one complete PNG file
};

// The stored bytes of an image pack (layout: png_pack.h) holding the images
// back to back in the given order. An id given twice is kept twice; the
// reader then finds the later image. Raises platform::Exception when there
// is no image, an image is empty, or the body outgrows 32-bit offsets.
std::string WritePngPack(const std::vector<PackedImage>& images);

}  // namespace skin
