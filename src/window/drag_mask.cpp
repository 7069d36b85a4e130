/*
 * Paints rectangles into a mask once, so that a press needs only one pixel lookup.
 */
#include "window/drag_mask.h"

#include <QPainter>

QImage BuildDragMask(QSize windowSize, const std::vector<QRect>& dragAreas) {
  QImage mask(windowSize, QImage::Format_Grayscale8);
  // A new QImage holds uninitialised pixels, so the black must be painted.
  mask.fill(0);
  QPainter painter(&mask);
  for (const QRect& area : dragAreas) painter.fillRect(area, Qt::white);
  return mask;
}

bool IsDragArea(const QImage& mask, QPoint point) {
  if (!mask.rect().contains(point)) return false;
  return mask.constScanLine(point.y())[point.x()] != 0;
}
