// The still buttons of the window description: Close, Minimize, the link
// buttons and the two language buttons, each in its four states.
#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <functional>

#include "art_common.h"
#include "skin_art.h"

namespace skin_art {
namespace {

using namespace palette;

enum class State { Up, Over, Down, Disabled };

// Calls `paint` once per state, in the field order of StatePictures; swapping two calls would swap
// the pictures. The calls finish before it returns, so callers may pass lambdas that capture their
// arguments by reference.
StatePictures ForEachState(const std::function<QImage(State)>& paint) {
  return {paint(State::Up), paint(State::Over), paint(State::Down), paint(State::Disabled)};
}

// Each state returns from the switch; the empty colour after it only satisfies the function's need
// for a return value.
QColor InkColour(State state) {
  switch (state) {
    case State::Up:
      return QColor(222, 200, 152);
    case State::Over:
      return QColor(255, 240, 205);
    case State::Down:
      return QColor(190, 160, 110);
    case State::Disabled:
      return QColor(100, 94, 88);
  }
  return {};
}

// Disabled is tested first and turns both stops grey. Hovering changes the upper stop alone.
QLinearGradient RimGradient(State state, const QRectF& box) {
  QLinearGradient rim(box.topLeft(), box.bottomLeft());
  const bool grey = state == State::Disabled;
  rim.setColorAt(0, grey ? QColor(120, 114, 106) : state == State::Over ? kGoldPale : kGold);
  rim.setColorAt(1, grey ? QColor(50, 47, 44) : kBronzeDark);
  return rim;
}

// A dark plate with a bronze rim; hovering lights it from inside with
// embers, pressing sinks it.
void PaintPlate(QPainter& painter, const QPainterPath& shape, State state) {
  // The gradients take their extent from the shape, so the same code serves the round Close button
  // and the rounded rectangles.
  const QRectF box = shape.boundingRect();
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  // Pressed runs from dark at the top to lighter at the bottom, the reverse of the other states,
  // which makes the plate look sunken.
  if (state == State::Down) {
    fill.setColorAt(0, QColor(12, 9, 8));
    fill.setColorAt(1, QColor(34, 26, 20));
  } else if (state == State::Over) {
    fill.setColorAt(0, QColor(104, 50, 24));
    fill.setColorAt(1, QColor(40, 16, 8));
  } else {
    // Up and Disabled share this fill and differ only in rim and ink.
    fill.setColorAt(0, QColor(62, 54, 47));
    fill.setColorAt(1, QColor(22, 18, 16));
  }
  painter.fillPath(shape, fill);
  if (state == State::Over) {
    // The centre sits 30 % of the height below the middle, so the light seems to rise from the
    // lower edge.
    QRadialGradient glow(box.center() + QPointF(0, box.height() * 0.3), box.width() * 0.6);
    glow.setColorAt(0, QColor(255, 140, 60, 110));
    glow.setColorAt(1, QColor(255, 140, 60, 0));
    painter.save();
    // The glow fills the bounding box, so without the clip it would show in the corners outside
    // the shape. The restore comes before the rim is stroked, since the rim lies half outside the
    // shape.
    painter.setClipPath(shape);
    painter.fillRect(box, glow);
    painter.restore();
  }
  painter.strokePath(shape, QPen(QBrush(RimGradient(state, box)), 1.1));
}

// The plate of a link button, inside its rim.
QRectF LinkPlate(QSize size) {
  // For 56 x 24 this gives x 0.5 to 55.5 and y 2.5 to 21.5. The half pixels put the thin rim on
  // the middle of a pixel row instead of across two.
  return {0.5, 2.5, size.width() - 1.0, size.height() - 5.0};
}

// Room for a caption inside the rim.
qreal CaptionRoom(QSize size) {
  // Three pixels are kept free on each side: 49 of the 55 for a 56-pixel button.
  return LinkPlate(size).width() - 6;
}

QImage LinkPicture(const QString& caption, QSize size, int captionPixels, State state) {
  QImage picture = NewCanvas(size.width(), size.height());
  const QRectF box = LinkPlate(size);
  QPainterPath shape;
  shape.addRoundedRect(box, 4, 4);
  {
    // The braces end this painter, because the one opened further down can't start on the same
    // picture while this one is active.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintPlate(painter, shape, state);
  }
  const QFont font = TitleFont(captionPixels);
  // The caption moves one pixel down when pressed, along with the sunken plate.
  const QRectF words = box.translated(0, state == State::Down ? 1.5 : 0.5);
  const QImage mask = TextMask(size, caption, font, words);
  QPainter painter(&picture);
  painter.setOpacity(0.9);
  // The same mask in black, one pixel lower and drawn first, becomes the caption's shadow.
  painter.drawImage(0, 1, Filled(mask, QColor(0, 0, 0)));
  painter.setOpacity(1);
  painter.drawImage(0, 0, Filled(mask, InkColour(state)));
  return picture;
}

QImage ClosePicture(State state) {
  QImage picture = NewCanvas(22, 22);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath disc;
  disc.addEllipse(QPointF(11, 11), 10, 10);
  PaintPlate(painter, disc, state);
  // Both strokes and their shadow move by the same amount, so the cross keeps its form when
  // pressed.
  const qreal shift = state == State::Down ? 0.6 : 0;
  QPen pen(InkColour(state), 2.2, Qt::SolidLine, Qt::RoundCap);
  // The shadow is the same cross one pixel lower and slightly wider. It must be drawn before the
  // ink, or it would cover it.
  painter.setPen(QPen(QColor(0, 0, 0, 160), 2.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(7.2, 8.2 + shift), QPointF(14.8, 15.8 + shift));
  painter.drawLine(QPointF(14.8, 8.2 + shift), QPointF(7.2, 15.8 + shift));
  painter.setPen(pen);
  painter.drawLine(QPointF(7.2, 7.2 + shift), QPointF(14.8, 14.8 + shift));
  painter.drawLine(QPointF(14.8, 7.2 + shift), QPointF(7.2, 14.8 + shift));
  return picture;
}

QImage MinimizePicture(State state) {
  QImage picture = NewCanvas(9, 9);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath square;
  square.addRoundedRect(QRectF(0.5, 0.5, 8, 8), 2, 2);
  PaintPlate(painter, square, state);
  // The bar keeps its place in all states; pressing shows through the plate and the ink colour
  // alone.
  painter.fillRect(QRectF(2, 5, 5, 1.5), InkColour(state));
  return picture;
}

QImage LanguagePicture(const QString& caption, State state) {
  const QSize size(19, 12);
  QImage picture = NewCanvas(size.width(), size.height());
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.5, 0.5, 18, 11), 2.5, 2.5);
    PaintPlate(painter, shape, state);
  }
  // ArabicFont sets the Latin captions as well, so both language buttons match. The pressed
  // caption sits half a pixel lower.
  const QImage mask =
      TextMask(size, caption, ArabicFont(8), QRectF(0, state == State::Down ? 1 : 0.5, 19, 12));
  QPainter painter(&picture);
  painter.drawImage(0, 0, Filled(mask, InkColour(state)));
  return picture;
}

}  // namespace

StatePictures PaintCloseButton() {
  return ForEachState(ClosePicture);
}

StatePictures PaintMinimizeButton() {
  return ForEachState(MinimizePicture);
}

// Tries 13 pixels and goes down until every caption fits. It stops at 8 without measuring, so at
// that size a long caption may still be too wide. An empty list gives 13.
int LinkCaptionPixels(const QStringList& captions, QSize size) {
  int pixels = 13;
  for (; pixels > 8; --pixels) {
    // Measured with the same font that LinkPicture draws with; changing one without the other
    // would make the fit wrong.
    const QFontMetricsF metrics(TitleFont(pixels));
    if (std::all_of(captions.begin(), captions.end(), [&](const QString& caption) {
          return metrics.horizontalAdvance(caption) <= CaptionRoom(size);
        }))
      break;
  }
  return pixels;
}

StatePictures PaintLinkButton(const QString& caption, QSize size, int captionPixels) {
  return ForEachState(
      [&](State state) { return LinkPicture(caption, size, captionPixels, state); });
}

StatePictures PaintLanguageButton(const QString& caption) {
  return ForEachState([&](State state) { return LanguagePicture(caption, state); });
}

}  // namespace skin_art
