/*
 * Writes small pictures as PNG files with Qt and reads them back through PngImage, checking size,
 * stored colours and transparency mode. It also checks where a file ends inside a longer string,
 * which input throws, and what is left of a colour once its transparency is removed.
 */
#include "skin/png_image.h"

#include <gtest/gtest.h>
#include <QBuffer>

#include "platform/exception.h"
#include "skin_pictures.h"

namespace {

std::string Encode(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST(PngImage, TransparencyModeComesFromTheFileItself) {
  QImage rgba(4, 3, QImage::Format_RGBA8888);
  rgba.fill(QColor(10, 20, 30, 128));
  QImage rgb(4, 3, QImage::Format_RGB888);
  rgb.fill(QColor(10, 20, 30));
  QImage onOff(4, 3, QImage::Format_Indexed8);
  onOff.setColorTable({qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 255)});
  // Every pixel takes entry 1, the opaque red. The see-through entry 0 is in the palette only, so
  // the expected modes cannot come from the pixels.
  onOff.fill(1);
  QImage halfPalette = onOff;
  // An alpha of 100 is neither 0 nor 255, so this one unused entry turns Bit into Partial.
  halfPalette.setColorTable({qRgba(0, 0, 0, 100), qRgba(255, 0, 0, 255)});

  struct Case {
    QImage image;
    skin::Transparency mode;
    QColor pixel;  // as stored, straight
  } cases[] = {{rgba, skin::Transparency::Partial, QColor(10, 20, 30, 128)},
               {rgb, skin::Transparency::None, QColor(10, 20, 30)},
               {onOff, skin::Transparency::Bit, QColor(255, 0, 0)},
               {halfPalette, skin::Transparency::Partial, QColor(255, 0, 0)}};
  for (const Case& c : cases) {
    const skin::PngImage image = skin::PngImage::Read(Encode(c.image));
    EXPECT_EQ(image.TransparencyMode(), c.mode);
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(PixelAt(image.Pixels(), 3, 2), c.pixel);
  }
}

TEST(PngImage, ReadsOneFileAndIgnoresWhatFollowsIt) {
  QImage first(2, 2, QImage::Format_RGBA8888);
  first.fill(QColor(1, 2, 3, 4));
  const std::string file = Encode(first);
  const skin::PngImage image = skin::PngImage::Read(file + "trailing bytes, another file...");
  EXPECT_EQ(skin::PngFileLength(file + "xyz"), file.size());
  EXPECT_EQ(PixelAt(image.Pixels(), 1, 1), QColor(1, 2, 3, 4));
}

TEST(PngImage, CutShortOrForeignBytesAreRefused) {
  QImage pixels(2, 2, QImage::Format_RGBA8888);
  pixels.fill(Qt::red);
  const std::string file = Encode(pixels);
  // The first input lacks only the last byte of the closing chunk's checksum; its image data is
  // whole, and it must still be refused.
  for (const std::string& bytes :
       {file.substr(0, file.size() - 1), std::string("GIF89a"), std::string()}) {
    EXPECT_THROW(skin::PngImage::Read(bytes), platform::Exception);
  }
}

TEST(PngImage, RemovingTransparencyKeepsTheStoredColours) {
  QImage pixels(1, 1, QImage::Format_RGBA8888);
  // Alpha 0 is the hardest case: premultiplied storage would have reduced this colour to black.
  pixels.fill(QColor(200, 100, 50, 0));
  skin::PngImage image(RgbaOf(pixels), skin::Transparency::Partial);
  image.RemoveTransparency();
  EXPECT_EQ(PixelAt(image.Pixels(), 0, 0), QColor(200, 100, 50, 255));
  EXPECT_EQ(image.TransparencyMode(), skin::Transparency::None);
}

}  // namespace
