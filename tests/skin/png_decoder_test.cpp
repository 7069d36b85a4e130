#include "skin/png_decoder.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/exception.h"

namespace {

using Rgba = std::array<int, 4>;

// PNG files written byte by byte, so that every layout a file may have is
// covered, whatever an image library's writer produces.
std::string BigEndian32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
  return BigEndian32(static_cast<std::uint32_t>(data.size())) + typed + BigEndian32(crc);
}

struct Layout {
  const char* what;
  int width;
  int height;
  int depth;
  int colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  bool interlaced;
  std::vector<std::vector<int>> samples;  // each pixel's samples, row by row
  std::string chunks;                     // PLTE, tRNS, gAMA... before the image data
  std::vector<Rgba> decoded;              // each pixel as the decoder gives it
};

// One pixel's samples at the layout's depth: below 8 bits packed from the
// high bits of a byte, 16 bits high byte first.
void PutPixel(const Layout& layout, const std::vector<int>& samples, std::vector<int>& bits) {
  for (const int sample : samples) {
    for (int bit = layout.depth - 1; bit >= 0; --bit) bits.push_back((sample >> bit) & 1);
  }
}

// Rows of the pixels from (left, top) on, every (dx, dy)-th: each row a
// filter byte of 0 and its samples, padded to whole bytes.
std::string Rows(const Layout& layout, int left, int top, int dx, int dy) {
  std::string rows;
  for (int y = top; y < layout.height; y += dy) {
    std::vector<int> bits;
    for (int x = left; x < layout.width; x += dx) {
      PutPixel(layout, layout.samples[static_cast<std::size_t>(y * layout.width + x)], bits);
    }
    if (bits.empty()) return rows;  // a pass without pixels has no rows
    while (bits.size() % 8 != 0) bits.push_back(0);
    rows.push_back('\0');
    for (std::size_t at = 0; at < bits.size(); at += 8) {
      int byte = 0;
      for (std::size_t bit = 0; bit < 8; ++bit) byte = (byte << 1) | bits[at + bit];
      rows.push_back(static_cast<char>(byte));
    }
  }
  return rows;
}

std::string Encode(const Layout& layout) {
  std::string raw;
  if (layout.interlaced) {
    // Adam7: the seven passes' starts and steps.
    constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& pass : kPasses) raw += Rows(layout, pass[0], pass[1], pass[2], pass[3]);
  } else {
    raw = Rows(layout, 0, 0, 1, 1);
  }
  std::string compressed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf length = static_cast<uLongf>(compressed.size());
  compress(reinterpret_cast<Bytef*>(compressed.data()), &length,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  compressed.resize(length);
  const std::string header = BigEndian32(static_cast<std::uint32_t>(layout.width)) +
                             BigEndian32(static_cast<std::uint32_t>(layout.height)) +
                             static_cast<char>(layout.depth) +
                             static_cast<char>(layout.colourType) + '\0' + '\0' +
                             static_cast<char>(layout.interlaced ? 1 : 0);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + layout.chunks +
         Chunk("IDAT", compressed) + Chunk("IEND", "");
}

std::vector<Rgba> PixelsOf(const skin::RgbaImage& image) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint8_t* p = image.Row(y) + skin::RgbaImage::kBytesPerPixel * x;
      pixels.push_back({p[0], p[1], p[2], p[3]});
    }
  }
  return pixels;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Gamma 1/2.2 and the sRGB intent: a decoder that corrected for the screen
// would change every colour below.
const std::string kColourSpace = Chunk("gAMA", BigEndian32(45455)) + Chunk("sRGB", Bytes({0}));

// A 9 × 9 picture: enough for every pass of Adam7 to hold pixels.
Layout InterlacedRgba() {
  Layout layout{"interlaced RGBA", 9, 9, 8, 6, true, {}, "", {}};
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      layout.samples.push_back({20 * x, 20 * y, 7 * x + y, 255 - 3 * x - 5 * y});
      layout.decoded.push_back({20 * x, 20 * y, 7 * x + y, 255 - 3 * x - 5 * y});
    }
  }
  return layout;
}

TEST(PngDecoder, EveryLayoutDecodesToTheStoredValuesAsStraightRgba) {
  const Layout layouts[] = {
      {"palette with a transparency per entry",
       2,
       2,
       8,
       3,
       false,
       {{0}, {1}, {2}, {1}},
       Chunk("PLTE", Bytes({10, 20, 30, 200, 100, 50, 1, 2, 3})) + Chunk("tRNS", Bytes({0, 128})),
       {{10, 20, 30, 0}, {200, 100, 50, 128}, {1, 2, 3, 255}, {200, 100, 50, 128}}},
      {"two-bit palette",
       3,
       1,
       2,
       3,
       false,
       {{3}, {0}, {2}},
       Chunk("PLTE", Bytes({0, 0, 0, 9, 9, 9, 60, 70, 80, 250, 251, 252})),
       {{250, 251, 252, 255}, {0, 0, 0, 255}, {60, 70, 80, 255}}},
      {"grey",
       2,
       1,
       8,
       0,
       false,
       {{77}, {255}},
       kColourSpace,
       {{77, 77, 77, 255}, {255, 255, 255, 255}}},
      {"one-bit grey widens to 0 and 255",
       3,
       1,
       1,
       0,
       false,
       {{1}, {0}, {1}},
       "",
       {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}},
      {"grey with a transparent value",
       2,
       1,
       8,
       0,
       false,
       {{77}, {78}},
       Chunk("tRNS", Bytes({0, 77})),
       {{77, 77, 77, 0}, {78, 78, 78, 255}}},
      {"grey and alpha",
       2,
       1,
       8,
       4,
       false,
       {{77, 200}, {3, 0}},
       kColourSpace,
       {{77, 77, 77, 200}, {3, 3, 3, 0}}},
      {"RGB with a transparent colour",
       2,
       1,
       8,
       2,
       false,
       {{1, 2, 3}, {1, 2, 4}},
       Chunk("tRNS", Bytes({0, 1, 0, 2, 0, 3})),
       {{1, 2, 3, 0}, {1, 2, 4, 255}}},
      {"16-bit RGB keeps the high bytes",
       2,
       1,
       16,
       2,
       false,
       {{0x1234, 0xABCD, 0xFF00}, {0x00FF, 0x8080, 0xFFFF}},
       kColourSpace,
       {{0x12, 0xAB, 0xFF, 255}, {0x00, 0x80, 0xFF, 255}}},
      {"16-bit RGBA",
       1,
       1,
       16,
       6,
       false,
       {{0x1234, 0x5678, 0x9ABC, 0x7FFF}},
       "",
       {{0x12, 0x56, 0x9A, 0x7F}}},
      {"16-bit grey and alpha",
       1,
       1,
       16,
       4,
       false,
       {{0xC0DE, 0x0102}},
       "",
       {{0xC0, 0xC0, 0xC0, 0x01}}},
      InterlacedRgba(),
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    const skin::RgbaImage image = skin::DecodePng(Encode(layout));
    EXPECT_EQ(image.Width(), layout.width);
    EXPECT_EQ(image.Height(), layout.height);
    EXPECT_EQ(PixelsOf(image), layout.decoded);
  }
}

TEST(PngDecoder, DamagedImageDataIsRefused) {
  const std::string file =
      Encode({"grey", 2, 1, 8, 0, false, {{77}, {255}}, "", {{77, 77, 77, 255}}});
  const std::size_t data = file.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  for (const std::size_t at : {data + 6, file.size() - 13}) {  // a data byte, the IDAT's CRC
    std::string damaged = file;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_THROW(skin::DecodePng(damaged), platform::Exception) << at;
  }
}

}  // namespace
