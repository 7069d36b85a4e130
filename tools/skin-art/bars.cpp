// The two progress bars: a sunken groove, a molten-gold fill, a glowing
// peak on the fill's edge and, for the total bar, a bevelled frame on top.
#include <QPainter>
#include <QRadialGradient>

#include "art_common.h"
#include "skin_art.h"

namespace skin_art {
namespace {

using namespace palette;

constexpr QSize kFileBar(661, 18);
constexpr QSize kTotalBar(531, 21);
constexpr QSize kFilePeak(9, 18);
// The total bar's peak is drawn with its right edge on the fill's edge
// (PeakOffsetX -43 on an 87-pixel peak): a comet tail with its head at the
// right end.
constexpr QSize kTotalPeak(87, 21);

QImage Opaque(QSize size, const QColor& colour) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

QImage Groove(QSize size, bool ticks) {
  QImage groove = Opaque(size, kRecess);
  QPainter painter(&groove);
  QLinearGradient fill(0, 0, 0, size.height());
  fill.setColorAt(0, QColor(4, 3, 3));
  fill.setColorAt(0.5, QColor(14, 11, 9));
  fill.setColorAt(1, QColor(26, 20, 16));
  painter.fillRect(groove.rect(), fill);
  if (ticks) {
    for (int i = 1; i < 10; ++i) {
      const qreal x = size.width() * i / 10.0;
      painter.fillRect(QRectF(x, size.height() - 5, 1, 3), QColor(90, 70, 46, 110));
    }
  }
  // Shadow under the top lip, faint light on the bottom lip.
  painter.fillRect(QRectF(0, 0, size.width(), 2), QColor(0, 0, 0, 200));
  painter.fillRect(QRectF(0, size.height() - 1, size.width(), 1), QColor(110, 84, 54));
  painter.end();
  AddGrain(groove, 2, 0x5eed0300 + size.width());
  return groove;
}

QImage MoltenFill(QSize size, quint32 seed) {
  QImage fill = Opaque(size, Qt::black);
  QPainter painter(&fill);
  QLinearGradient gold(0, 0, 0, size.height());
  gold.setColorAt(0, QColor(255, 226, 150));
  gold.setColorAt(0.22, QColor(250, 170, 70));
  gold.setColorAt(0.6, QColor(196, 84, 20));
  gold.setColorAt(1, QColor(84, 24, 6));
  painter.fillRect(fill.rect(), gold);
  // Streaks of brighter metal flowing along the bar.
  painter.setCompositionMode(QPainter::CompositionMode_Overlay);
  painter.setOpacity(0.45);
  painter.drawImage(0, 0,
                    CloudNoise(size.width() / 8, size.height(), 24, seed)
                        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setOpacity(1);
  painter.fillRect(QRectF(0, 1, size.width(), 1), QColor(255, 246, 214, 180));
  painter.fillRect(QRectF(0, size.height() - 1, size.width(), 1), QColor(30, 8, 2));
  return fill;
}

QImage FilePeak() {
  QImage peak = NewCanvas(kFilePeak.width(), kFilePeak.height());
  QPainter painter(&peak);
  QRadialGradient glow(QPointF(4.5, 9), 9);
  glow.setColorAt(0, QColor(255, 252, 236, 255));
  glow.setColorAt(0.3, QColor(255, 210, 130, 200));
  glow.setColorAt(1, QColor(255, 140, 40, 0));
  painter.fillRect(peak.rect(), glow);
  return peak;
}

QImage TotalPeak() {
  QImage peak = NewCanvas(kTotalPeak.width(), kTotalPeak.height());
  QPainter painter(&peak);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal mid = kTotalPeak.height() / 2.0;
  // The tail: brightening towards the head, thin at its far end.
  QLinearGradient tail(0, 0, kTotalPeak.width(), 0);
  tail.setColorAt(0, QColor(255, 200, 120, 0));
  tail.setColorAt(0.7, QColor(255, 220, 150, 90));
  tail.setColorAt(1, QColor(255, 250, 230, 200));
  QPainterPath wedge;
  wedge.moveTo(0, mid - 1);
  wedge.quadTo(60, mid - 6, 84, mid - 8);
  wedge.lineTo(84, mid + 8);
  wedge.quadTo(60, mid + 6, 0, mid + 1);
  wedge.closeSubpath();
  painter.fillPath(wedge, tail);
  painter.end();
  peak = Blurred(peak, 1);
  painter.begin(&peak);
  painter.setRenderHint(QPainter::Antialiasing);
  QRadialGradient head(QPointF(83, mid), 11);
  head.setColorAt(0, QColor(255, 255, 245, 255));
  head.setColorAt(0.35, QColor(255, 220, 150, 200));
  head.setColorAt(1, QColor(255, 150, 60, 0));
  painter.fillRect(peak.rect(), head);
  return peak;
}

QImage TotalDecoration() {
  QImage frame = NewCanvas(kTotalBar.width(), kTotalBar.height());
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.5, 0.5, kTotalBar.width() - 1, kTotalBar.height() - 1);
  // Glass: a soft sheen on the upper half, shade in the lower.
  QLinearGradient glass(0, 0, 0, kTotalBar.height());
  glass.setColorAt(0, QColor(255, 255, 255, 70));
  glass.setColorAt(0.45, QColor(255, 255, 255, 12));
  glass.setColorAt(0.55, QColor(0, 0, 0, 0));
  glass.setColorAt(1, QColor(0, 0, 0, 90));
  painter.fillRect(box.adjusted(2, 2, -2, -2), glass);
  QLinearGradient bronze(0, 0, 0, kTotalBar.height());
  bronze.setColorAt(0, kGold);
  bronze.setColorAt(0.5, kBronze);
  bronze.setColorAt(1, kBronzeDark);
  painter.setPen(QPen(QColor(8, 6, 4), 1));
  painter.drawRoundedRect(box, 3, 3);
  painter.setPen(QPen(QBrush(bronze), 1.2));
  painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2.5, 2.5);
  // Gold caps on both ends.
  for (const qreal x : {0.0, kTotalBar.width() - 5.0}) {
    QLinearGradient cap(x, 0, x + 5, 0);
    cap.setColorAt(0, kBronzeDark);
    cap.setColorAt(0.5, kGold);
    cap.setColorAt(1, kBronzeDark);
    painter.fillRect(QRectF(x + 1, 2, 3, kTotalBar.height() - 4), cap);
  }
  return frame;
}

}  // namespace

BarPictures PaintFileBar() {
  return {Groove(kFileBar, false), MoltenFill(kFileBar, 0x5eed0310), FilePeak(), QImage()};
}

BarPictures PaintTotalBar() {
  return {Groove(kTotalBar, true), MoltenFill(kTotalBar, 0x5eed0311), TotalPeak(),
          TotalDecoration()};
}

}  // namespace skin_art
