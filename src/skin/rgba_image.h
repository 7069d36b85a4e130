#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace skin {

// The skin's pixels: 8-bit red, green, blue and alpha in that byte order,
// not premultiplied, rows packed (4 × width bytes each, top row first). No
// toolkit type appears here: the windows of every system draw from this.
//
// Copies share their pixels until one of them writes (copy on write), so a
// picture handed from control to control costs nothing.
class RgbaImage {
 public:
  static constexpr int kBytesPerPixel = 4;

  RgbaImage() = default;
  // width × height pixels of transparent black; no pixels when either is 0.
  RgbaImage(int width, int height);

  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Stride() const {
    return std::size_t{kBytesPerPixel} * static_cast<std::size_t>(width_);
  }

  const std::uint8_t* Row(int y) const { return Data() + Stride() * static_cast<std::size_t>(y); }
  const std::uint8_t* Data() const { return pixels_ ? pixels_->data() : nullptr; }
  // Writing takes pixels of this image's own first (when they are shared)
  // and gives the image a new Key.
  std::uint8_t* MutableRow(int y) { return MutableData() + Stride() * static_cast<std::size_t>(y); }
  std::uint8_t* MutableData();

  // Tells pixels apart: images that share their pixels have equal keys; an
  // image gets a new key whenever it is written to. 0 for an empty image.
  std::uint64_t Key() const { return key_; }

  // The pixels of the given rectangle (inside the image) as an image of
  // their own.
  RgbaImage Copy(int left, int top, int width, int height) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::shared_ptr<std::vector<std::uint8_t>> pixels_;
  std::uint64_t key_ = 0;
};

}  // namespace skin
