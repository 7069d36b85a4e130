#pragma once

#include <string_view>

#include "skin/rgba_image.h"

namespace skin {

// Decodes one whole PNG file with libpng into 8-bit RGBA, whatever the
// file's layout: palettes and grey expand, a transparent colour becomes
// alpha, 16-bit channels keep their high byte, interlaced files are
// de-interlaced. No gamma or colour-space conversion: the stored values are
// the pixels. Raises platform::Exception "Invalid PNG file" when libpng
// refuses the bytes.
RgbaImage DecodePng(std::string_view file);

}  // namespace skin
