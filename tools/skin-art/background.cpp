// The window background: an iron and bronze panel with a crest, a painted
// scene, and sunken plates under the status line, the bars and the buttons.
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include "art_common.h"
#include "skin_art.h"

namespace skin_art {
namespace {

using namespace palette;

constexpr QSize kWindow(1000, 720);
const QRectF kBody(80, 206, 856, 432);
const QRectF kScene(108, 236, 688, 244);
const QRectF kTitleBox(280, 150, 340, 62);
const QPointF kCloseCentre(853, 242);
const QPointF kMedallions[] = {{96, 222}, {920, 222}, {96, 622}, {920, 622}};

QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(points));
  path.closeSubpath();
  return path;
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

// The outline of the whole panel: the body, the arched crest above it, side
// fins, a tab below and round medallions on the corners.
QPainterPath PanelShape() {
  QPainterPath shape = RoundedRect(kBody, 26);
  QPainterPath crest;
  crest.moveTo(232, 214);
  crest.lineTo(278, 160);
  crest.quadTo(450, 122, 622, 160);
  crest.lineTo(668, 214);
  crest.closeSubpath();
  shape = shape.united(crest);
  shape = shape.united(Polygon({{82, 318}, {60, 352}, {60, 470}, {82, 504}}));
  shape = shape.united(Polygon({{934, 300}, {956, 334}, {956, 448}, {934, 482}}));
  shape = shape.united(Polygon({{330, 636}, {352, 656}, {428, 656}, {450, 636}}));
  for (const QPointF c : kMedallions) {
    QPainterPath disc;
    disc.addEllipse(c, 25, 25);
    shape = shape.united(disc);
  }
  return shape.simplified();
}

// The shape grown (positive) or shrunk (negative) by `by` pixels.
QPainterPath Offset(const QPainterPath& shape, qreal by) {
  QPainterPathStroker stroker;
  stroker.setWidth(2 * std::abs(by));
  stroker.setJoinStyle(Qt::RoundJoin);
  const QPainterPath band = stroker.createStroke(shape);
  return (by > 0 ? shape.united(band) : shape.subtracted(band)).simplified();
}

// Where the labels, the bars and the buttons sit.
QPainterPath ConsoleShape() {
  return RoundedRect(QRectF(104, 490, 770, 37), 7)
      .united(RoundedRect(QRectF(104, 490, 563, 94), 8))
      .simplified();
}

QPainterPath StartPlinth() {
  return Polygon({{652, 567}, {678, 523}, {902, 523}, {928, 567}, {902, 612}, {678, 612}});
}

void PaintIronBody(QImage& canvas, const QPainterPath& panel) {
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient iron(0, 140, 0, 660);
  iron.setColorAt(0, QColor(52, 45, 40));
  iron.setColorAt(0.5, kIron);
  iron.setColorAt(1, QColor(24, 20, 18));
  painter.fillPath(panel, iron);
  // Hammered texture: cloud noise laid over softly.
  painter.setClipPath(panel);
  painter.setCompositionMode(QPainter::CompositionMode_Overlay);
  painter.setOpacity(0.35);
  painter.drawImage(0, 0, CloudNoise(kWindow.width(), kWindow.height(), 90, 0x5eed0100));
  painter.setOpacity(0.2);
  painter.drawImage(0, 0, CloudNoise(kWindow.width(), kWindow.height(), 300, 0x5eed0101));
}

// A bevelled bronze rim around `shape`, `width` pixels wide, inside it.
void PaintRim(QPainter& painter, const QPainterPath& shape, qreal width) {
  const QRectF box = shape.boundingRect();
  QLinearGradient bronze(box.topLeft(), box.bottomRight());
  bronze.setColorAt(0, QColor(214, 176, 112));
  bronze.setColorAt(0.35, kBronze);
  bronze.setColorAt(0.7, kBronzeDark);
  bronze.setColorAt(1, QColor(150, 110, 62));
  painter.save();
  painter.setClipPath(shape);
  painter.strokePath(shape, QPen(QBrush(bronze), 2 * width));
  painter.strokePath(shape, QPen(QColor(255, 236, 190, 110), 2));  // outer highlight
  painter.strokePath(Offset(shape, -width), QPen(QColor(10, 7, 5, 220), 2.2));
  painter.restore();
}

void PaintRivet(QPainter& painter, QPointF at, qreal radius) {
  QRadialGradient metal(at - QPointF(radius * 0.4, radius * 0.4), radius * 1.4);
  metal.setColorAt(0, kGoldPale);
  metal.setColorAt(0.4, kBronze);
  metal.setColorAt(1, QColor(40, 28, 16));
  painter.setPen(QPen(QColor(10, 8, 6, 200), 0.8));
  painter.setBrush(metal);
  painter.drawEllipse(at, radius, radius);
}

void PaintMedallion(QPainter& painter, QPointF at) {
  PaintRivet(painter, at, 19);
  painter.setPen(QPen(QColor(20, 12, 8), 1.5));
  QRadialGradient gem(at - QPointF(3, 4), 14);
  gem.setColorAt(0, QColor(255, 190, 120));
  gem.setColorAt(0.35, QColor(220, 70, 30));
  gem.setColorAt(1, QColor(70, 10, 6));
  painter.setBrush(gem);
  QPolygonF diamond;
  diamond << at + QPointF(0, -11) << at + QPointF(9, 0) << at + QPointF(0, 11)
          << at + QPointF(-9, 0);
  painter.drawPolygon(diamond);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 240, 220, 170));
  painter.drawEllipse(at + QPointF(-2.5, -4), 2, 1.5);
}

void PaintScene(QImage& canvas) {
  const QPainterPath window = RoundedRect(kScene, 12);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  // A dark bed around the scene, then the scene, then a gold inner line.
  painter.strokePath(RoundedRect(kScene.adjusted(-3, -3, 3, 3), 14), QPen(kIronDark, 5));
  painter.save();
  painter.setClipPath(window);
  painter.drawImage(kScene.topLeft(), PaintLandscape(kScene.size().toSize()));
  painter.restore();
  painter.end();
  const QImage outside = ShapeSurroundings(kWindow, window, kScene.adjusted(-30, -30, 30, 30));
  painter.begin(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(window);
  painter.drawImage(0, 0, Blurred(outside, 4));
  painter.setClipping(false);
  QLinearGradient gold(kScene.topLeft(), kScene.bottomRight());
  gold.setColorAt(0, kGold);
  gold.setColorAt(0.5, kBronzeDark);
  gold.setColorAt(1, kBronze);
  painter.strokePath(RoundedRect(kScene.adjusted(-1, -1, 1, 1), 13), QPen(QBrush(gold), 1.6));
}

void PaintTitle(QImage& canvas) {
  QFont font = TitleFont(44);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 5);
  const QImage mask = TextMask(canvas.size(), QStringLiteral("TARNWICK"), font, kTitleBox);
  QLinearGradient gold(0, kTitleBox.top() + 12, 0, kTitleBox.bottom() - 10);
  gold.setColorAt(0, kGoldPale);
  gold.setColorAt(0.45, kGold);
  gold.setColorAt(0.55, QColor(182, 130, 62));
  gold.setColorAt(1, QColor(110, 70, 30));
  DrawLettering(canvas, mask, gold, kEmber, 0.55);
}

void PaintPlates(QImage& canvas) {
  DrawRecess(canvas, ConsoleShape());
  DrawRecess(canvas, StartPlinth());
  DrawRecess(canvas, RoundedRect(QRectF(807, 287, 76, 182), 9));  // the link column
  QPainterPath closeSocket;
  closeSocket.addEllipse(kCloseCentre, 15, 15);
  DrawRecess(canvas, closeSocket);

  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  // A faint ember light in the Start plinth, as if the button glows into it.
  QRadialGradient ember(QPointF(790, 567), 150);
  ember.setColorAt(0, QColor(255, 110, 40, 70));
  ember.setColorAt(1, QColor(255, 110, 40, 0));
  painter.setClipPath(StartPlinth());
  painter.fillRect(QRectF(640, 510, 300, 110), ember);
  painter.setClipping(false);
  // Fine rules that split the console into the status line and the bar.
  painter.setPen(QPen(QColor(120, 92, 56, 120), 1));
  painter.drawLine(QPointF(118, 528.5), QPointF(652, 528.5));
}

void PaintOrnaments(QImage& canvas, const QPainterPath& panel) {
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  PaintRim(painter, panel, 7);
  for (const QPointF c : kMedallions) PaintMedallion(painter, c);
  for (qreal x = 140; x < 900; x += 48) {
    if (x > 230 && x < 670) continue;  // the crest
    PaintRivet(painter, QPointF(x, 222), 2.6);
  }
  for (qreal x = 140; x < 900; x += 48) PaintRivet(painter, QPointF(x, 624), 2.6);
  for (qreal y = 270; y < 600; y += 48) {
    PaintRivet(painter, QPointF(94, y), 2.6);
    PaintRivet(painter, QPointF(922, y), 2.6);
  }
  // A filigree rule with a gem under the console.
  QLinearGradient rule(130, 0, 640, 0);
  rule.setColorAt(0, QColor(160, 120, 70, 0));
  rule.setColorAt(0.5, kGold);
  rule.setColorAt(1, QColor(160, 120, 70, 0));
  painter.setPen(QPen(QBrush(rule), 1.2));
  painter.drawLine(QPointF(130, 600.5), QPointF(640, 600.5));
  painter.drawLine(QPointF(170, 604.5), QPointF(600, 604.5));
  PaintRivet(painter, QPointF(390, 602.5), 4.5);
  PaintRivet(painter, QPointF(390, 646), 5);
  // A small gem above the link column.
  PaintRivet(painter, QPointF(845, 274), 4);
}

}  // namespace

QImage PaintBackground() {
  const QPainterPath panel = PanelShape();

  QImage body = NewCanvas(kWindow.width(), kWindow.height());
  PaintIronBody(body, panel);
  PaintScene(body);
  PaintPlates(body);
  PaintOrnaments(body, panel);
  PaintTitle(body);
  AddGrain(body, 2, 0x5eed0102);
  // Soft outer edge: the panel's own alpha falls off over a few pixels.
  QImage edge = NewCanvas(kWindow.width(), kWindow.height());
  {
    QPainter p(&edge);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(Offset(panel, -1.5), Qt::white);
  }
  {
    QPainter p(&body);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, Blurred(edge, 1));
  }

  // The whole panel floats on a translucent shadow that fades to nothing.
  QImage shadow = NewCanvas(kWindow.width(), kWindow.height());
  {
    QPainter p(&shadow);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(panel, Qt::black);
  }
  QImage result = NewCanvas(kWindow.width(), kWindow.height());
  QPainter painter(&result);
  painter.setOpacity(0.75);
  painter.drawImage(0, 7, Blurred(shadow, 7));
  painter.setOpacity(1.0);
  painter.drawImage(0, 0, body);
  return result;
}

}  // namespace skin_art
