#pragma once

#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// The drag areas of the interactive window: an 8-bit picture of the window,
// black everywhere but white over the rectangles of the visible controls that
// have a Tag other than 0 and are not image buttons (the labels and the
// progress bars). A press on white moves the launcher.
QImage BuildDragMask(QSize windowSize, const std::vector<QRect>& dragAreas);

// True when the mask is not black at the point; false outside it.
bool IsDragArea(const QImage& mask, QPoint point);
