#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "skin/rgba_image.h"

namespace skin {

// How a PNG file says its pixels may be see-through: not at all, fully on or
// off (a transparent colour or palette entries of 0 or 255 only), or with an
// alpha value per pixel.
enum class Transparency { None, Bit, Partial };

// A decoded PNG picture: 8-bit RGBA pixels (not premultiplied), whatever the
// file's own layout, together with the transparency mode the file declares.
// The skin and the window work on this one type.
class PngImage {
 public:
  PngImage() = default;
  PngImage(RgbaImage pixels, Transparency transparency)
      : pixels_(std::move(pixels)), transparency_(transparency) {}

  // Decodes the PNG file that starts at the first byte; bytes after its IEND
  // chunk are not looked at. Raises platform::Exception when the bytes do not
  // hold a whole, decodable PNG file.
  static PngImage Read(std::string_view bytes);
  static PngImage ReadFile(const std::filesystem::path& file);

  bool Empty() const { return pixels_.Empty(); }
  int Width() const { return pixels_.Width(); }
  int Height() const { return pixels_.Height(); }
  Transparency TransparencyMode() const { return transparency_; }

  const RgbaImage& Pixels() const { return pixels_; }
  RgbaImage& Pixels() { return pixels_; }

  // Drops the alpha: every pixel becomes opaque, colours stay as stored.
  void RemoveTransparency();
  // Keeps the top-left part of the given size (no scaling, alpha included).
  void Crop(int width, int height);

 private:
  RgbaImage pixels_;
  Transparency transparency_ = Transparency::None;
};

// The length of the PNG file that starts at the first byte, through the end
// of its IEND chunk; nothing when the bytes do not start with a PNG file whose
// chunks all lie inside them.
std::optional<std::size_t> PngFileLength(std::string_view bytes);

}  // namespace skin
