/*
 * Provides the drawing steps for skin pictures, from fonts and blank canvases to the saved PNG.
 * LoadFonts must run before TitleFont or ArabicFont, which read the family names it stores.
 * Lettering starts as a TextMask, whose alpha Filled colours and DrawLettering stacks into glow,
 * shadow, rim and face. Blurred serves the lettering, the recesses and the cloud noise alike.
 * Working images are mostly premultiplied ARGB32, where no colour channel may exceed alpha, and
 * the pixel loops rely on that.
 */
#include "art_common.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace skin_art {
namespace {

const char kArabicFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Both names stay empty until LoadFonts fills them.
QString title_family;
QString arabic_family;

QString AddFont(const QString& file) {
  const int id = QFontDatabase::addApplicationFont(file);
  // A font that fails to load has id -1, which yields no families, so the one test below covers
  // it.
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (families.isEmpty()) throw std::runtime_error("cannot load font " + file.toStdString());
  return families.front();
}

// One box-blur pass along rows (horizontal) or columns, on premultiplied
// ARGB32 pixels, with the edges clamped.
void BoxPass(QImage& image, int radius, bool horizontal) {
  const int length = horizontal ? image.width() : image.height();
  const int lines = horizontal ? image.height() : image.width();
  const int window = 2 * radius + 1;
  // Holds the line's original pixels, since the pass overwrites the image while later windows
  // still need the old values.
  std::vector<QRgb> source(length);
  for (int line = 0; line < lines; ++line) {
    auto pixel = [&](int i) -> QRgb& {
      return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(line))[i]
                        : reinterpret_cast<QRgb*>(image.scanLine(i))[line];
    };
    for (int i = 0; i < length; ++i) source[i] = pixel(i);
    auto at = [&](int i) { return source[std::clamp(i, 0, length - 1)]; };
    int sum[4] = {0, 0, 0, 0};
    // The window around pixel 0 starts outside the line: with radius 2 it covers -2 to 2, so the
    // first pixel counts three times.
    for (int i = -radius; i <= radius; ++i) {
      const QRgb p = at(i);
      sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
    }
    for (int i = 0; i < length; ++i) {
      // Every channel is rounded down by the same divisor, so colours stay at or below alpha.
      pixel(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
      // Slides the window by one pixel, so the cost does not grow with the radius. With radius 2
      // and i = 3, pixel 1 leaves and pixel 6 enters, giving 2 to 6 for pixel 4.
      const QRgb out = at(i - radius), in = at(i + radius + 1);
      sum[0] += qAlpha(in) - qAlpha(out), sum[1] += qRed(in) - qRed(out);
      sum[2] += qGreen(in) - qGreen(out), sum[3] += qBlue(in) - qBlue(out);
    }
  }
}

}  // namespace

void LoadFonts() {
  title_family = AddFont(QStringLiteral(SKIN_TITLE_FONT));
  arabic_family = AddFont(QString::fromLatin1(kArabicFontFile));
}

QFont TitleFont(qreal pixelSize) {
  QFont font(title_family);
  // Qt takes whole pixel sizes only, so 12.6 becomes 13.
  font.setPixelSize(qRound(pixelSize));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QFont ArabicFont(qreal pixelSize) {
  QFont font(arabic_family);
  font.setPixelSize(qRound(pixelSize));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QImage NewCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, so it must be cleared before anything is blended onto
  // it.
  image.fill(Qt::transparent);
  return image;
}

QImage Blurred(const QImage& image, int radius) {
  QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (radius <= 0) return result;
  // Three box passes in each direction come close to a Gaussian blur. Together they reach three
  // times the radius, so radius 2 spreads a pixel by up to 6.
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(result, radius, true);
    BoxPass(result, radius, false);
  }
  return result;
}

QImage ShapeSurroundings(QSize canvas, const QPainterPath& shape, const QRectF& around) {
  QImage surroundings = NewCanvas(canvas.width(), canvas.height());
  QPainter painter(&surroundings);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath all;
  all.addRect(around);
  // Only the part of the rectangle outside the shape is painted, so around has to extend past the
  // shape on each side that should cast a shadow.
  painter.fillPath(all.subtracted(shape), Qt::black);
  return surroundings;
}

QImage CloudNoise(int width, int height, int cells, quint32 seed) {
  QRandomGenerator random(seed);
  // Keeps the cells roughly square: 8 cells on 400 by 200 give 4 rows. A flat 400 by 50 strip
  // would give 1 and is raised to 2, so there is still vertical variation.
  const int rows = std::max(2, cells * height / width);
  QImage small(cells, rows, QImage::Format_RGB32);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cells; ++x) {
      const int v = random.bounded(256);
      small.setPixel(x, y, qRgb(v, v, v));
    }
  // Two smooth upscalings: the first softens the cells, the second fills in.
  const QImage mid =
      small.scaled(cells * 4, rows * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return Blurred(mid, 2).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void AddGrain(QImage& image, int strength, quint32 seed) {
  QRandomGenerator random(seed);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(line[x]);
      // Ranges from -strength to strength: 3 draws 0 to 6 and yields -3 to 3. The number is drawn
      // before the transparency test, so the grain of a pixel does not depend on which others are
      // transparent.
      const int d = random.bounded(2 * strength + 1) - strength;
      if (a == 0) continue;
      // Scaled by alpha to suit premultiplied colours: d = 6 at alpha 128 shifts by 3. Clamping to
      // a, not 255, keeps the pixel valid.
      const int shift = d * a / 255;
      line[x] =
          qRgba(std::clamp(qRed(line[x]) + shift, 0, a), std::clamp(qGreen(line[x]) + shift, 0, a),
                std::clamp(qBlue(line[x]) + shift, 0, a), a);
    }
  }
}

QImage TextMask(QSize canvas, const QString& text, const QFont& font, const QRectF& box,
                int flags) {
  QImage mask = NewCanvas(canvas.width(), canvas.height());
  QPainter painter(&mask);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  // The colour is irrelevant once Filled replaces it; the alpha carries the letter shapes.
  painter.setPen(Qt::white);
  painter.drawText(box, flags, text);
  return mask;
}

QImage Filled(const QImage& mask, const QBrush& brush) {
  QImage result = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&result);
  // SourceIn takes the brush's colour and multiplies it by the mask's alpha, so soft letter edges
  // survive.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(result.rect(), brush);
  return result;
}

void DrawLettering(QImage& canvas, const QImage& mask, const QBrush& fill, const QColor& glow,
                   qreal glowStrength) {
  QPainter painter(&canvas);
  if (glowStrength > 0) {
    painter.setOpacity(std::min<qreal>(1.0, glowStrength));
    // The glow widens with the mask: a height of 140 gives radius 10, while anything below 42 gets
    // the minimum of 2.
    painter.drawImage(0, 0, Blurred(Filled(mask, glow), std::max(2, mask.height() / 14)));
    painter.setOpacity(1.0);
  }
  // A hard dark rim one pixel around the letters, then a softer shadow below.
  const QImage dark = Filled(mask, QColor(8, 5, 3));
  painter.setOpacity(0.8);
  painter.drawImage(0, 1, Blurred(dark, 1));
  painter.setOpacity(1.0);
  for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
    painter.drawImage(offset, dark);
  // Drawn last, so the face covers the rim and shadow except where they stick out around the
  // letters.
  painter.drawImage(0, 0, Filled(mask, fill));
}

void DrawRecess(QImage& canvas, const QPainterPath& shape) {
  const QRectF box = shape.boundingRect();
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, QColor(7, 6, 5));
  fill.setColorAt(1, QColor(20, 16, 13));
  painter.fillPath(shape, fill);

  // Inner shadow: everything outside the shape, blurred, shifted down and
  // kept only inside the shape.
  const QImage outside = ShapeSurroundings(canvas.size(), shape, box.adjusted(-20, -20, 20, 20));
  // Confines the clip and opacity to the shadow; the lip's stroke straddles the outline and would
  // otherwise lose its outer half.
  painter.save();
  painter.setClipPath(shape);
  painter.setOpacity(0.9);
  // The blur reaches 6 pixels and the shift adds 2, well within the 20-pixel margin, so the outer
  // edge of the surroundings does not show inside.
  painter.drawImage(0, 2, Blurred(outside, 2));
  painter.restore();

  // Dark at the top and light at the bottom, the edge makes the shape look sunk into the surface.
  QLinearGradient lip(box.topLeft(), box.bottomLeft());
  lip.setColorAt(0, QColor(0, 0, 0, 200));
  lip.setColorAt(0.6, QColor(60, 48, 36, 120));
  lip.setColorAt(1, QColor(170, 132, 82, 200));
  painter.strokePath(shape, QPen(QBrush(lip), 1.2));
}

void SavePng(const QImage& image, const QString& file) {
  // Pictures without any see-through pixel are stored as plain RGB.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  bool opaque = true;
  // The fourth byte of an RGBA8888 pixel is its alpha on every platform. The scan ends at the
  // first value other than 255.
  for (int y = 0; y < rgba.height() && opaque; ++y)
    for (int x = 0; x < rgba.width() && opaque; ++x)
      opaque = rgba.constScanLine(y)[4 * x + 3] == 255;
  const QImage stored = opaque ? rgba.convertToFormat(QImage::Format_RGB888) : rgba;
  if (!stored.save(file, "PNG")) throw std::runtime_error("cannot write " + file.toStdString());
}

}  // namespace skin_art
