#include "skin/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <limits>

#include "platform/exception.h"

namespace skin {
namespace {

// Pictures beyond this many pixels a side are refused before any memory is
// taken for them.
constexpr png_uint_32 kLargestSide = 1 << 15;

struct MemorySource {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep into, png_size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->at) png_error(png, "read past the end");
  std::memcpy(into, source->bytes + source->at, length);
  source->at += length;
}

void IgnoreWarning(png_structp, png_const_charp) {}

// What Decode works on. Everything libpng does happens in Decode: its errors
// leave through longjmp, which must not cross a C++ object with a
// destructor, so the picture lives here, in the caller's frame.
struct Decoding {
  MemorySource source;
  RgbaImage image;
  bool failed = false;
};

void Decode(Decoding& decoding) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnoreWarning);
  if (png == nullptr) {
    decoding.failed = true;
    return;
  }
  png_infop info = png_create_info_struct(png);
  // Set before setjmp and read after a longjmp: volatile keeps them valid.
  png_bytep* volatile rows = nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    decoding.failed = true;
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return;
  }
  png_set_read_fn(png, &decoding.source, &ReadFromMemory);
  png_set_user_limits(png, kLargestSide, kLargestSide);
  png_read_info(png, info);
  const int colourType = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // a no-op where alpha exists
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{4} * width) png_error(png, "unexpected layout");
  decoding.image = RgbaImage(static_cast<int>(width), static_cast<int>(height));
  rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * height));
  std::uint8_t* pixels = decoding.image.MutableData();
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + decoding.image.Stride() * y;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_free(png, rows);
  png_destroy_read_struct(&png, &info, nullptr);
}

}  // namespace

RgbaImage DecodePng(std::string_view file) {
  Decoding decoding{{reinterpret_cast<const unsigned char*>(file.data()), file.size(), 0}, {}};
  Decode(decoding);
  if (decoding.failed || decoding.image.Empty()) throw platform::Exception("Invalid PNG file");
  return std::move(decoding.image);
}

}  // namespace skin
