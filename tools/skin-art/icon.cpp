// The launcher's icon: the Tarnwick shield with its gilded initial.
#include <QPainter>
#include <QRadialGradient>

#include "art_common.h"
#include "skin_art.h"

namespace skin_art {

QImage PaintIcon() {
  using namespace palette;
  constexpr int kSize = 256;
  QPainterPath shield;
  shield.moveTo(36, 38);
  shield.quadTo(128, 18, 220, 38);
  shield.lineTo(220, 128);
  shield.cubicTo(220, 188, 176, 222, 128, 244);
  shield.cubicTo(80, 222, 36, 188, 36, 128);
  shield.closeSubpath();

  QImage icon = NewCanvas(kSize, kSize);
  QImage shadow = NewCanvas(kSize, kSize);
  {
    QPainter p(&shadow);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(shield, QColor(0, 0, 0, 200));
  }
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  // Shifted 4 pixels down and painted before the shield, so it shows just where it spreads past
  // the outline.
  painter.drawImage(0, 4, Blurred(shadow, 4));
  QRadialGradient iron(QPointF(110, 90), 170);
  iron.setColorAt(0, QColor(74, 64, 56));
  iron.setColorAt(1, kIronDark);
  painter.fillPath(shield, iron);
  painter.save();
  painter.setClipPath(shield);
  // Overlay mixes with what is already there, so the iron fill has to come first.
  painter.setCompositionMode(QPainter::CompositionMode_Overlay);
  painter.setOpacity(0.35);
  painter.drawImage(0, 0, CloudNoise(kSize, kSize, 30, 0x5eed0400));
  painter.setCompositionMode(QPainter::CompositionMode_Screen);
  // Back to full strength, or the ember glow would inherit the noise's 0.35.
  painter.setOpacity(1);
  QRadialGradient ember(QPointF(128, 150), 110);
  ember.setColorAt(0, QColor(255, 110, 40, 110));
  ember.setColorAt(1, QColor(255, 110, 40, 0));
  painter.fillRect(icon.rect(), ember);
  painter.restore();
  QLinearGradient bronze(0, 20, 0, 244);
  bronze.setColorAt(0, kGoldPale);
  bronze.setColorAt(0.4, kBronze);
  bronze.setColorAt(1, kBronzeDark);
  painter.save();
  painter.setClipPath(shield);
  // The pen straddles the outline and the clip cuts off its outer half, so 20 pixels of pen leave
  // a 10-pixel rim inside the shield.
  painter.strokePath(shield, QPen(QBrush(bronze), 20));
  painter.restore();
  painter.strokePath(shield, QPen(QColor(10, 6, 4), 2));
  // Closed here because DrawLettering paints on the same image, and a QImage takes one active
  // painter at a time.
  painter.end();

  // Runs in canvas coordinates, not from the top of the letter, so it has to move along with the
  // text box.
  QLinearGradient gold(0, 70, 0, 200);
  gold.setColorAt(0, kGoldPale);
  gold.setColorAt(0.5, kGold);
  gold.setColorAt(1, QColor(150, 96, 40));
  DrawLettering(
      icon, TextMask(icon.size(), QStringLiteral("T"), TitleFont(160), QRectF(36, 40, 184, 180)),
      gold, kEmber, 0.8);
  return icon;
}

}  // namespace skin_art
