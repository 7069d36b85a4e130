#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

// Which pixels of a picture a region takes, by their alpha.
enum class AlphaPixels { Transparent, Visible };

// The fully transparent (alpha 0) or the visible (alpha above 0) pixels of a
// picture of any format, moved by the offset: row runs, in the banded order
// QRegion keeps.
QRegion PixelsByAlpha(const QImage& picture, AlphaPixels which, QPoint offset = QPoint());
