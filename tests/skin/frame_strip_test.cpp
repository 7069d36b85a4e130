/*
 * Checks the strip format for animations: frames of equal size stacked top to bottom, where the
 * first block is a full picture and each later block holds the XOR of its colours with the frame
 * before. Hand-made strips pin down the decoding rule, and encoded ones must come back pixel for
 * pixel, both through RebuildFrames, which gives all frames at once, and through StripFrames,
 * which gives them on request.
 */
#include "skin/frame_strip.h"

#include <gtest/gtest.h>

#include "skin_pictures.h"

namespace {

// Frame k of a test animation: pixel (c, r) gets its own colour per frame.
skin::PngImage TestFrame(int k, int alpha) {
  QImage pixels(3, 2, QImage::Format_RGBA8888);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c)
      pixels.setPixelColor(c, r, QColor(40 * k + c, 7 * r + k, 255 - k, alpha));
  }
  return skin::PngImage(RgbaOf(pixels), skin::Transparency::Partial);
}

TEST(FrameStrip, ABlockOfZeroBytesRepeatsTheFrameBefore) {
  // Three 2 × 2 blocks; only the top one is painted below, the other two stay zero in colour and
  // alpha.
  QImage strip(2, 6, QImage::Format_RGBA8888);
  strip.fill(QColor(0, 0, 0, 0));
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) strip.setPixelColor(c, r, QColor(10 + c, 20 + r, 30, 200));
  }
  const auto frames =
      skin::RebuildFrames(skin::PngImage(RgbaOf(strip), skin::Transparency::Partial), 2, 2, 3);
  ASSERT_EQ(frames.size(), 3u);
  // XOR with zero changes no colour, so all three frames are equal. Their alpha is 200 although
  // blocks 1 and 2 have alpha 0, since it is taken from frame 0.
  for (const skin::PngImage& frame : frames) {
    EXPECT_TRUE(SamePixels(frame.Pixels(), frames[0].Pixels()));
    EXPECT_EQ(frame.TransparencyMode(), skin::Transparency::Partial);
  }
  EXPECT_EQ(PixelAt(frames[0].Pixels(), 1, 1), QColor(11, 21, 30, 200));
}

TEST(FrameStrip, LaterBlocksXorTheColoursAndKeepFrameZerosAlpha) {
  QImage strip(1, 3, QImage::Format_RGBA8888);
  strip.setPixelColor(0, 0, QColor(10, 20, 30, 200));
  // Gives frame 1 as 10 ^ 1 = 11, 20 ^ 2 = 22 and 30 ^ 3 = 29. The alpha of 7 is ignored.
  strip.setPixelColor(0, 1, QColor(1, 2, 3, 7));
  strip.setPixelColor(0, 2, QColor(0xFF, 0, 0x80, 255));
  const auto frames =
      skin::RebuildFrames(skin::PngImage(RgbaOf(strip), skin::Transparency::Partial), 1, 1, 3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(PixelAt(frames[1].Pixels(), 0, 0), QColor(11, 22, 29, 200));
  // Frame 2 builds on frame 1, not on frame 0: 11 ^ 255 = 244, 22 ^ 0 = 22, 29 ^ 128 = 157.
  EXPECT_EQ(PixelAt(frames[2].Pixels(), 0, 0), QColor(11 ^ 0xFF, 22, 29 ^ 0x80, 200));
}

TEST(FrameStrip, EncodedFramesComeBackExactly) {
  std::vector<skin::PngImage> frames;
  for (int k = 0; k < 4; ++k) frames.push_back(TestFrame(k, 90));
  const skin::PngImage strip = skin::EncodeFrameStrip(frames);
  ASSERT_EQ(strip.Width(), 3);
  // Four frames of height 2 stacked in one strip.
  ASSERT_EQ(strip.Height(), 8);
  const auto rebuilt = skin::RebuildFrames(strip, 3, 2, 4);
  ASSERT_EQ(rebuilt.size(), frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    EXPECT_TRUE(SamePixels(rebuilt[k].Pixels(), frames[k].Pixels())) << "frame " << k;
  }
}

TEST(FrameStrip, FramesAskedForInAnyOrderAreTheEncodedOnes) {
  std::vector<skin::PngImage> frames;
  for (int k = 0; k < 5; ++k) frames.push_back(TestFrame(k, 90));
  skin::StripFrames strip(skin::EncodeFrameStrip(frames), 3, 2, 5);
  ASSERT_EQ(strip.Count(), 5u);
  // Forwards, the same again, backwards, a jump, and the wrap to frame 0.
  for (const std::uint32_t k : {0u, 1u, 1u, 4u, 2u, 3u, 0u, 4u}) {
    EXPECT_TRUE(SamePixels(strip.Frame(k).Pixels(), frames[k].Pixels())) << "frame " << k;
    // Asks for the same frame twice in a row, which must not apply its block a second time: XORing
    // again would undo it.
    EXPECT_EQ(strip.Frame(k).TransparencyMode(), skin::Transparency::Partial);
  }
}

TEST(FrameStrip, AFrameHandedOutStaysAsItWasWhenTheNextIsBuilt) {
  std::vector<skin::PngImage> frames;
  for (int k = 0; k < 3; ++k) frames.push_back(TestFrame(k, 255));
  const skin::PngImage encoded = skin::EncodeFrameStrip(frames);
  const QImage before = QImageOf(encoded.Pixels());
  skin::StripFrames strip(encoded, 3, 2, 3);
  // Kept while the strip moves on. Building a frame in pixels still shared with this picture would
  // change what is already on show.
  const skin::PngImage shown = strip.Frame(0);
  strip.Frame(1);
  const skin::PngImage shownNext = strip.Frame(2);
  // Going back to frame 0 must not disturb the frame 2 handed out just before, either.
  strip.Frame(0);
  EXPECT_TRUE(SamePixels(shown.Pixels(), frames[0].Pixels()));
  EXPECT_TRUE(SamePixels(shownNext.Pixels(), frames[2].Pixels()));
  // Neither is the strip itself, whose pixels the picture it came from shares.
  EXPECT_EQ(QImageOf(encoded.Pixels()), before);
}

TEST(FrameStrip, MadeWithoutAStripHasNoFrames) {
  EXPECT_TRUE(skin::StripFrames().Empty());
  EXPECT_EQ(skin::StripFrames().Count(), 0u);
}

}  // namespace
