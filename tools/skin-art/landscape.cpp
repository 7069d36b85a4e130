// The painted scene: a keep on a crag above a mountain tarn at dusk.
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

#include "art_common.h"
#include "skin_art.h"

namespace skin_art {
namespace {

// In scene pixels: height is the lift at x itself, and the lift falls to zero at halfWidth on
// either side.
struct Peak {
  qreal x, height, halfWidth;
};

// A mountain ridge: a seeded random walk across the width, raised into the
// given peaks, closed along the bottom edge.
QPainterPath Ridge(QSize size, qreal base, qreal roughness, int step, quint32 seed,
                   std::initializer_list<Peak> peaks = {}) {
  QRandomGenerator random(seed);
  QPainterPath ridge;
  ridge.moveTo(0, size.height());
  qreal y = base;
  // Runs one step past the width so that the last point lands on or beyond the right edge. At
  // width 688 and step 9 it ends at 693; stopping at the width would end at 684 and slope the last
  // pixels down to the corner.
  for (int x = 0; x <= size.width() + step; x += step) {
    y += (random.generateDouble() - 0.5) * roughness;
    y += (base - y) * 0.18;  // pulled back towards the base so it never drifts off
    qreal lift = 0;
    // The highest lift wins, so overlapping peaks don't pile up. A peak of height 50 and halfWidth
    // 90 lifts a point 45 pixels away by 50 * 0.5^1.4, about 19. The inner max keeps the base of
    // pow from going negative, which would give NaN beyond halfWidth.
    for (const Peak& peak : peaks)
      lift = std::max(
          lift,
          peak.height * std::pow(std::max(0.0, 1 - std::abs(x - peak.x) / peak.halfWidth), 1.4));
    ridge.lineTo(x, y - lift);
  }
  ridge.lineTo(size.width(), size.height());
  ridge.closeSubpath();
  return ridge;
}

void PaintSky(QPainter& painter, QSize size) {
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0.0, QColor(12, 15, 26));
  sky.setColorAt(0.35, QColor(34, 30, 48));
  sky.setColorAt(0.58, QColor(92, 52, 50));
  sky.setColorAt(0.72, QColor(176, 96, 54));
  sky.setColorAt(0.80, QColor(214, 140, 74));
  sky.setColorAt(1.0, QColor(120, 64, 40));
  painter.fillRect(QRect(QPoint(0, 0), size), sky);

  // Each painter with random parts seeds its own generator, so adding a draw here moves the stars
  // but leaves clouds, glints and pines where they are.
  QRandomGenerator random(0x5eed0001);
  for (int i = 0; i < 140; ++i) {
    const QPointF at(random.generateDouble() * size.width(),
                     std::pow(random.generateDouble(), 1.6) * size.height() * 0.5);
    // Stars dim towards the horizon: at the top alpha reaches up to 199, at a quarter of the
    // height up to 119, and near half height it settles at 40.
    const int alpha = 40 + random.bounded(160) * (1.0 - at.y() / (size.height() * 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 244, 220, alpha));
    const qreal r = 0.4 + random.generateDouble() * 0.8;
    painter.drawEllipse(at, r, r);
  }
}

void PaintMoon(QPainter& painter, QPointF centre) {
  // The halo fades to zero at radius 90, the same as the ellipse it fills, so no rim shows against
  // the sky.
  QRadialGradient halo(centre, 90);
  halo.setColorAt(0, QColor(255, 236, 200, 90));
  halo.setColorAt(0.3, QColor(255, 210, 160, 30));
  halo.setColorAt(1, QColor(255, 200, 150, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(halo);
  painter.drawEllipse(centre, 90, 90);
  QRadialGradient disc(centre - QPointF(4, 4), 18);
  disc.setColorAt(0, QColor(255, 250, 232));
  disc.setColorAt(1, QColor(226, 208, 170));
  painter.setBrush(disc);
  painter.drawEllipse(centre, 15, 15);
  painter.setBrush(QColor(150, 130, 110, 50));
  painter.drawEllipse(centre + QPointF(4, -3), 4, 3);
  painter.drawEllipse(centre + QPointF(-5, 5), 3, 2.5);
}

// Painted on a canvas of their own so that the blur softens the clouds without smearing the sky
// and stars.
QImage Clouds(QSize size) {
  QImage clouds = NewCanvas(size.width(), size.height());
  QPainter painter(&clouds);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QRandomGenerator random(0x5eed0002);
  for (int i = 0; i < 14; ++i) {
    const qreal y = 40 + random.generateDouble() * 90;
    const qreal x = random.generateDouble() * size.width();
    const qreal w = 80 + random.generateDouble() * 160, h = 5 + random.generateDouble() * 9;
    // Lower clouds catch the glow of the sunken sun.
    const qreal lit = std::clamp((y - 60) / 80.0, 0.0, 1.0);
    // The glow starts below y 60: a cloud at y 100 has lit 0.5 and gets red 100, green 55, blue
    // 51.
    painter.setBrush(QColor(40 + 120 * lit, 30 + 50 * lit, 46 + 10 * lit, 150));
    painter.drawEllipse(QPointF(x, y), w / 2, h);
  }
  return Blurred(clouds, 4);
}

// Positions are fixed pixels that suit a scene 244 high, where the crag's foot meets the bottom
// edge; another size would not move or scale the keep. Crag, walls and roofs share one colour, so
// their overlaps merge into a single silhouette.
void PaintKeep(QPainter& painter) {
  const QColor stone(16, 12, 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(stone);
  QPainterPath crag;
  crag.moveTo(90, 244);
  crag.cubicTo(120, 200, 150, 168, 172, 150);
  crag.lineTo(262, 146);
  crag.cubicTo(290, 170, 320, 210, 350, 244);
  painter.drawPath(crag);
  // Walls, towers with conical roofs, and one tall spire.
  painter.drawRect(QRectF(176, 118, 80, 34));
  const struct {
    qreal x, top, width, roof;
  } towers[] = {{168, 100, 16, 18}, {204, 84, 20, 24}, {238, 72, 14, 30}, {252, 108, 12, 14}};
  for (const auto& t : towers) {
    // Every tower reaches down to y 152, the foot of the wall, whatever its top: the one starting
    // at 72 is 80 tall.
    painter.drawRect(QRectF(t.x, t.top, t.width, 152 - t.top));
    QPolygonF roof;
    roof << QPointF(t.x - 2, t.top) << QPointF(t.x + t.width / 2, t.top - t.roof)
         << QPointF(t.x + t.width + 2, t.top);
    painter.drawPolygon(roof);
  }
  for (qreal x = 176; x < 256; x += 8) painter.drawRect(QRectF(x, 114, 4, 4));  // battlements
  // Lit windows with a faint glow.
  const QPointF windows[] = {{212, 100}, {216, 112}, {244, 92}, {174, 112}, {194, 130}, {230, 128}};
  // Comes after all the stonework, since the loop replaces the stone brush and the lights must lie
  // on top.
  for (const QPointF w : windows) {
    QRadialGradient glow(w, 6);
    glow.setColorAt(0, QColor(255, 170, 80, 140));
    glow.setColorAt(1, QColor(255, 120, 40, 0));
    painter.setBrush(glow);
    painter.drawEllipse(w, 6, 6);
    painter.setBrush(QColor(255, 196, 110));
    painter.drawRect(QRectF(w.x() - 1, w.y() - 1.5, 2, 3));
  }
}

void PaintTarn(QPainter& painter, QSize size) {
  // The lake mirrors the horizon glow and the moon.
  QPainterPath lake;
  lake.addEllipse(QPointF(470, 206), 190, 14);
  QLinearGradient water(0, 192, 0, 220);
  water.setColorAt(0, QColor(190, 112, 64));
  water.setColorAt(0.5, QColor(90, 52, 46));
  water.setColorAt(1, QColor(30, 24, 30));
  painter.setPen(Qt::NoPen);
  painter.fillPath(lake, water);
  painter.save();
  painter.setClipPath(lake);
  QRandomGenerator random(0x5eed0003);
  // The glints gather around x 560, where PaintLandscape puts the moon, so the two have to move
  // together. The clip trims those that would spill over the shore.
  for (int i = 0; i < 26; ++i) {
    const qreal y = 194 + random.generateDouble() * 22;
    const qreal w = 4 + random.generateDouble() * 18;
    painter.fillRect(QRectF(560 - w / 2 + (random.generateDouble() - 0.5) * 10, y, w, 0.8),
                     QColor(255, 236, 200, 90 + random.bounded(100)));
  }
  painter.restore();
  (void)size;
}

void PaintPines(QPainter& painter, QSize size) {
  QRandomGenerator random(0x5eed0004);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(8, 6, 7));
  for (int i = 0; i < 46; ++i) {
    const qreal x = random.generateDouble() * size.width();
    // Between 330 and 610 about one tree in three stays. A skipped tree draws no foot or height,
    // so changing this range also reshuffles the trees after it.
    if (x > 330 && x < 610 && random.bounded(3) != 0) continue;  // keep the tarn open
    const qreal foot = size.height() - random.generateDouble() * 18;
    const qreal h = 22 + random.generateDouble() * 30;
    for (int tier = 0; tier < 4; ++tier) {
      // Tiers start 0.2 h apart but are 0.38 h tall, so they overlap without gaps. The half width
      // grows downwards: a 50-pixel pine goes from 8 at the top tier to 18.5 at the lowest.
      const qreal top = foot - h + tier * h * 0.2, width = h * (0.16 + tier * 0.07);
      QPolygonF layer;
      layer << QPointF(x, top) << QPointF(x - width, top + h * 0.38)
            << QPointF(x + width, top + h * 0.38);
      painter.drawPolygon(layer);
    }
    // The foot lies at most 18 pixels above the bottom edge, so the extra 20 carry the trunk past
    // it and no tree seems to float.
    painter.drawRect(QRectF(x - 1, foot - h * 0.3, 2, h * 0.3 + 20));
  }
}

}  // namespace

// Paints from back to front, each layer covering part of the one before, so the order of the calls
// sets the depth. The sky has to come first: the new image starts uninitialised, and the sky's
// opaque fill is what gives every pixel a value.
QImage PaintLandscape(QSize size) {
  QImage scene(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&scene);
  painter.setRenderHint(QPainter::Antialiasing);
  PaintSky(painter, size);
  PaintMoon(painter, QPointF(560, 56));
  painter.drawImage(0, 0, Clouds(size));

  QLinearGradient farFill(0, 120, 0, 200);
  farFill.setColorAt(0, QColor(74, 54, 70));
  farFill.setColorAt(1, QColor(140, 80, 60));
  painter.fillPath(
      Ridge(size, 156, 40, 9, 0x5eed0010, {{60, 50, 90}, {420, 62, 110}, {660, 40, 80}}), farFill);
  QLinearGradient midFill(0, 150, 0, 220);
  midFill.setColorAt(0, QColor(40, 28, 38));
  midFill.setColorAt(1, QColor(70, 44, 40));
  painter.fillPath(Ridge(size, 186, 30, 8, 0x5eed0011, {{330, 26, 70}, {560, 30, 90}}), midFill);

  // Haze over the valley floor.
  QLinearGradient haze(0, 170, 0, 215);
  haze.setColorAt(0, QColor(230, 160, 110, 0));
  haze.setColorAt(0.5, QColor(230, 170, 120, 60));
  haze.setColorAt(1, QColor(230, 160, 110, 0));
  // Laid over the two distant ridges but under the tarn and the keep, which stay crisp in front of
  // it.
  painter.fillRect(QRectF(0, 170, size.width(), 45), haze);

  PaintTarn(painter, size);
  PaintKeep(painter);
  QLinearGradient nearFill(0, 205, 0, size.height());
  nearFill.setColorAt(0, QColor(20, 14, 14));
  nearFill.setColorAt(1, QColor(6, 5, 5));
  painter.fillPath(Ridge(size, 226, 14, 12, 0x5eed0012), nearFill);
  PaintPines(painter, size);

  // Vignette: the corners sink into the frame.
  QRadialGradient vignette(QPointF(size.width() * 0.5, size.height() * 0.42), size.width() * 0.62);
  // Clear up to 0.55 of the radius, about 235 pixels from the centre at width 688. The bottom
  // corners lie about 372 pixels out and get an alpha near 122.
  vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
  vignette.setColorAt(1, QColor(0, 0, 0, 170));
  painter.fillRect(scene.rect(), vignette);
  // The painter has to let go of the image before AddGrain changes its pixels.
  painter.end();
  AddGrain(scene, 3, 0x5eed0013);
  return scene;
}

}  // namespace skin_art
