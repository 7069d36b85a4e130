#include "skin/png_image.h"

#include <array>
#include <cstdint>

#include "platform/exception.h"
#include "platform/resource_list.h"
#include "skin/png_decoder.h"

namespace skin {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kChunkFrame = 12;  // length, type, CRC

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

struct Chunk {
  std::string_view type;
  std::string_view data;
};

// Calls visit for every chunk of the PNG file at the start of bytes, up to
// and including IEND. Returns the file's length, or nothing when the file is
// not whole.
template <typename Visit>
std::optional<std::size_t> WalkChunks(std::string_view bytes, Visit visit) {
  if (!bytes.starts_with(kSignature)) return std::nullopt;
  std::size_t at = kSignature.size();
  while (bytes.size() - at >= kChunkFrame) {
    const std::uint32_t length = BigEndian32(bytes, at);
    if (length > bytes.size() - at - kChunkFrame) return std::nullopt;
    const Chunk chunk{bytes.substr(at + 4, 4), bytes.substr(at + 8, length)};
    at += kChunkFrame + length;
    visit(chunk);
    if (chunk.type == "IEND") return at;
  }
  return std::nullopt;
}

// The mode the file itself declares: an alpha channel (colour types 4 and 6)
// is per-pixel; a tRNS chunk is on/off, unless it gives a palette entry an
// alpha between 0 and 255.
Transparency DeclaredTransparency(std::string_view file) {
  int colourType = -1;
  Transparency transparency = Transparency::None;
  WalkChunks(file, [&](const Chunk& chunk) {
    if (chunk.type == "IHDR" && chunk.data.size() >= 10) {
      colourType = static_cast<unsigned char>(chunk.data[9]);
    } else if (chunk.type == "tRNS") {
      transparency = Transparency::Bit;
      if (colourType == 3) {
        for (const char alpha : chunk.data) {
          const auto value = static_cast<unsigned char>(alpha);
          if (value != 0 && value != 255) transparency = Transparency::Partial;
        }
      }
    }
  });
  if (colourType == 4 || colourType == 6) return Transparency::Partial;
  return transparency;
}

}  // namespace

PngImage PngImage::Read(std::string_view bytes) {
  const std::optional<std::size_t> length = PngFileLength(bytes);
  if (!length) throw platform::Exception("Invalid PNG file");
  const std::string_view file = bytes.substr(0, *length);
  return PngImage(DecodePng(file), DeclaredTransparency(file));
}

PngImage PngImage::ReadFile(const std::filesystem::path& file) {
  return Read(platform::ReadSourceFile(file));
}

void PngImage::RemoveTransparency() {
  for (int y = 0; y < pixels_.Height(); ++y) {
    std::uint8_t* row = pixels_.MutableRow(y);
    for (int x = 0; x < pixels_.Width(); ++x) row[4 * x + 3] = 255;
  }
  transparency_ = Transparency::None;
}

void PngImage::Crop(int width, int height) {
  pixels_ = pixels_.Copy(0, 0, width, height);
}

std::optional<std::size_t> PngFileLength(std::string_view bytes) {
  return WalkChunks(bytes, [](const Chunk&) {});
}

}  // namespace skin
