/*
 * Composes a sample launcher window from PNG files in a folder, so those files must be written
 * before ComposePreview is called. Each picture comes in through Load, which throws if it can't be
 * read. The layers go down from back to front: the backdrop, the background, the buttons, the
 * total bar and the labels. The Start button's strip first passes through StripFrame, which turns
 * its difference blocks back into one visible frame.
 */
#include "preview.h"

#include <QPainter>
#include <stdexcept>

#include "art_common.h"

namespace skin_art {
namespace {

// The conversion fixes the byte order to R, G, B, A with straight alpha, which StripFrame relies
// on when it combines bytes.
QImage Load(const QDir& folder, const QString& file) {
  QImage image(folder.filePath(file));
  if (image.isNull()) throw std::runtime_error("cannot read " + file.toStdString());
  return image.convertToFormat(QImage::Format_RGBA8888);
}

// Frame k of a strip, rebuilt the way the image button does it.
QImage StripFrame(const QImage& strip, int height, int k) {
  // Block 0 is a whole picture and each later block holds the XOR with the frame before it. Frame
  // k therefore needs all blocks from 1 to k; none can be skipped.
  QImage frame = strip.copy(0, 0, strip.width(), height);
  for (int i = 1; i <= k; ++i)
    for (int y = 0; y < height; ++y) {
      uchar* out = frame.scanLine(y);
      // Block i starts at row i * height, so block 24 of an 85-row strip starts at row 2040. Only
      // the three colour bytes change below; alpha stays that of block 0.
      const uchar* diff = strip.constScanLine(i * height + y);
      for (int x = 0; x < 4 * strip.width(); x += 4)
        for (int c = 0; c < 3; ++c) out[x + c] ^= diff[x + c];
    }
  return frame;
}

void Label(QPainter& painter, const QRect& box, const QString& text, int pixels, QColor colour,
           int flags = Qt::AlignLeft | Qt::AlignVCenter) {
  QFont font = TitleFont(pixels);
  font.setItalic(true);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(box, flags, text);
}

}  // namespace

QImage ComposePreview(const QDir& folder) {
  QImage preview(1000, 720, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&preview);
  QLinearGradient desktop(0, 0, 1000, 720);
  desktop.setColorAt(0, QColor(70, 96, 130));
  desktop.setColorAt(1, QColor(150, 170, 160));
  // A new QImage holds undefined pixels, so this fill has to cover the whole picture before
  // anything is blended over it.
  painter.fillRect(preview.rect(), desktop);
  painter.drawImage(0, 0, Load(folder, "background.png"));

  const struct {
    const char* file;
    int x, y;
  } buttons[] = {{"form/closebtn_up.png", 842, 231},     {"form/websitebtn_up.png", 817, 296},
                 {"form/discordbtn_over.png", 817, 324}, {"form/facebookbtn_up.png", 817, 352},
                 {"form/instagrambtn_up.png", 817, 380}, {"form/youtubebtn_down.png", 817, 408},
                 {"form/accountbtn_up.png", 817, 436},   {"en/fullcheck_normal.png", 715, 495}};
  for (const auto& button : buttons)
    painter.drawImage(button.x, button.y, Load(folder, button.file));
  // 85 is the height of one frame, and frame 24 of 48 is phase 0.5, where the pulse is strongest.
  painter.drawImage(624, 525, StripFrame(Load(folder, "en/start_normal.png"), 85, 24));

  // The total bar at 62 %, layered as the progress bar paints it.
  const QRect bar(126, 532, 531, 21);
  // Whole-number arithmetic: 32922 / 100 gives 329 pixels.
  const int fill = 531 * 62 / 100;
  painter.drawImage(bar.topLeft(), Load(folder, "form/totalbar_background.png"));
  // The source rectangle crops the bar to the filled part, so its art is not squeezed as the
  // position changes.
  painter.drawImage(bar.topLeft(), Load(folder, "form/totalbar_bar.png"), QRect(0, 0, fill, 21));
  // The 86-pixel peak ends exactly where the fill ends: it spans x 369 to 455, and 126 + 329 is
  // 455.
  painter.drawImage(QRect(bar.left() + fill - 43 - 43, bar.top(), 86, 21),
                    Load(folder, "form/totalbar_peak.png"));
  painter.drawImage(bar.topLeft(), Load(folder, "form/totalbar_decoration.png"));

  Label(painter, QRect(168, 502, 541, 20), "Downloading data/maps/tarnwick_vale.pak", 15,
        QColor(0xC7, 0xC0, 0xB9));
  Label(painter, QRect(126, 557, 85, 16), "2.41 MB/s", 12, QColor(0x88, 0x7E, 0x68));
  Label(painter, QRect(432, 557, 191, 16), "318.4 MB / 512.0 MB", 12, QColor(0x88, 0x7E, 0x68),
        Qt::AlignRight | Qt::AlignVCenter);
  return preview;
}

}  // namespace skin_art
