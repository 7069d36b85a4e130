#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// Helpers every group of skin pictures paints with. All pictures are made
// without any clock or unseeded randomness, so the same sources give the
// same pixels.
namespace skin_art {

// The palette: dark iron, worn bronze, gold leaf and embers.
namespace palette {
inline const QColor kIronDark(18, 15, 13);
inline const QColor kIron(38, 33, 29);
inline const QColor kIronLight(66, 58, 50);
inline const QColor kBronzeDark(86, 60, 32);
inline const QColor kBronze(160, 120, 70);
inline const QColor kGold(226, 190, 120);
inline const QColor kGoldPale(255, 238, 196);
inline const QColor kEmber(255, 130, 48);
inline const QColor kEmberDeep(120, 34, 10);
inline const QColor kRecess(10, 8, 7);
}  // namespace palette

// The two faces the pictures write with: the launcher's title font for Latin
// words and DejaVu Sans Bold for Arabic ones. Loaded once from fixed files.
void LoadFonts();
QFont TitleFont(qreal pixelSize);
QFont ArabicFont(qreal pixelSize);

// A transparent premultiplied canvas.
QImage NewCanvas(int width, int height);
// Three passes of a box blur of the given radius: close to a Gaussian.
QImage Blurred(const QImage& image, int radius);
// Black over `around` less `shape`, on a transparent canvas: blurred, shifted
// and clipped to the shape it becomes the shape's inner shadow.
QImage ShapeSurroundings(QSize canvas, const QPainterPath& shape, const QRectF& around);
// Soft cloudy noise in 0..255 grey, `cells` random values across the width,
// smoothed by scaling up.
QImage CloudNoise(int width, int height, int cells, quint32 seed);
// Adds fine grain of +-strength to the colour of every visible pixel.
void AddGrain(QImage& image, int strength, quint32 seed);

// White text on a transparent canvas, laid out in `box` (bidirectional text
// and Arabic shaping included); the caller colours it with Filled or uses it
// as a mask.
QImage TextMask(QSize canvas, const QString& text, const QFont& font, const QRectF& box,
                int flags = Qt::AlignCenter);
// Fills the visible pixels of `mask` with `brush` (a colour or a gradient),
// alpha kept.
QImage Filled(const QImage& mask, const QBrush& brush);

// Engraved lettering: a dark drop shadow, an optional coloured glow of the
// given strength (0..1), then the gradient-filled letters.
void DrawLettering(QImage& canvas, const QImage& mask, const QBrush& fill, const QColor& glow,
                   qreal glowStrength);

// A sunken plate: dark fill, inner shadow along the top, a thin light lip
// along the bottom where light catches the edge.
void DrawRecess(QImage& canvas, const QPainterPath& shape);

// Writes RGBA (not premultiplied) PNG, or RGB when every pixel is opaque;
// raises std::runtime_error on failure.
void SavePng(const QImage& image, const QString& file);

}  // namespace skin_art
