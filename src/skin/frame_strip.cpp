#include "skin/frame_strip.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/exception.h"

namespace skin {
namespace {

constexpr int kBytesPerPixel = 4;  // RGBA8888

// The bytes of one pixel that take part in the difference: red, green and
// blue; alpha stays out.
std::uint32_t ColourMask() {
  constexpr std::array<unsigned char, kBytesPerPixel> kMaskBytes{0xFF, 0xFF, 0xFF, 0x00};
  std::uint32_t mask = 0;
  std::memcpy(&mask, kMaskBytes.data(), sizeof mask);
  return mask;
}

// target's colour bytes ^= those of source's rows from sourceTop on, a whole
// pixel at a time: the animation runs this on every frame.
void XorColours(RgbaImage& target, const RgbaImage& source, int sourceTop) {
  const std::uint32_t mask = ColourMask();
  const int width = target.Width();
  std::uint8_t* pixels = target.MutableData();
  for (int row = 0; row < target.Height(); ++row) {
    auto* into =
        reinterpret_cast<std::uint32_t*>(pixels + target.Stride() * static_cast<std::size_t>(row));
    const auto* from = reinterpret_cast<const std::uint32_t*>(source.Row(sourceTop + row));
    for (int column = 0; column < width; ++column) into[column] ^= from[column] & mask;
  }
}

}  // namespace

StripFrames::StripFrames(const PngImage& strip, int width, int height, std::uint32_t count)
    : strip_(strip), width_(width), height_(height), count_(count) {
  LAUNCHER_ASSERT(count >= 1 && strip.Width() == width &&
                  static_cast<std::int64_t>(strip.Height()) ==
                      static_cast<std::int64_t>(count) * height);
}

const PngImage& StripFrames::Frame(std::uint32_t k) {
  LAUNCHER_ASSERT(k < count_);
  if (!frame_.Empty() && k == frameIndex_) return frame_;
  if (frame_.Empty() || k < frameIndex_) {
    frame_ = strip_;
    frame_.Crop(width_, height_);
    frameIndex_ = 0;
  }
  // The frame shown before may still share these pixels: XorColours writes
  // into a copy of its own then.
  for (; frameIndex_ < k; ++frameIndex_) {
    XorColours(frame_.Pixels(), strip_.Pixels(), static_cast<int>(frameIndex_ + 1) * height_);
  }
  return frame_;
}

std::vector<PngImage> RebuildFrames(const PngImage& strip, int width, int height,
                                    std::uint32_t count) {
  StripFrames frames(strip, width, height, count);
  std::vector<PngImage> all;
  all.reserve(count);
  for (std::uint32_t k = 0; k < count; ++k) all.push_back(frames.Frame(k));
  return all;
}

PngImage EncodeFrameStrip(const std::vector<PngImage>& frames) {
  LAUNCHER_ASSERT(!frames.empty());
  const int width = frames.front().Width();
  const int height = frames.front().Height();
  RgbaImage strip(width, height * static_cast<int>(frames.size()));
  for (std::size_t k = 0; k < frames.size(); ++k) {
    LAUNCHER_ASSERT(frames[k].Width() == width && frames[k].Height() == height);
    RgbaImage block = frames[k].Pixels();
    if (k > 0) {
      XorColours(block, frames[k - 1].Pixels(), 0);
      for (int row = 0; row < height; ++row) {
        std::uint8_t* line = block.MutableRow(row);
        for (int column = 0; column < width; ++column) line[kBytesPerPixel * column + 3] = 255;
      }
    }
    for (int row = 0; row < height; ++row) {
      std::copy_n(block.Row(row), block.Stride(),
                  strip.MutableRow(static_cast<int>(k) * height + row));
    }
  }
  return PngImage(strip, frames.front().TransparencyMode());
}

}  // namespace skin
