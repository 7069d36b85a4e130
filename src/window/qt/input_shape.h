#pragma once

#include <QRegion>
#include <QWidget>

// Shapes a top-level window with per-pixel alpha: `input` is where it takes
// the pointer, `drawn` (which holds `input`) is where it may draw.
//
// On X11 with a compositor the see-through pixels of an alpha window are
// invisible anyway, so the window's mask is the simple `drawn` region and
// `input` goes to the window's input shape alone: a repaint of a control then
// stays one rectangle instead of being cut into the many rectangles of the
// picture's outline, which costs more than the drawing itself on every
// animation frame. Elsewhere (no compositor, or another platform) the window
// has no true alpha and `input` becomes its mask, which clips drawing and
// input alike. Main thread only.
void ShapeAlphaWindow(QWidget& window, const QRegion& input, const QRegion& drawn);
