#include "skin/progress_bar.h"

#include <algorithm>
#include <cstddef>

#include <QPainter>

namespace skin {
namespace {

constexpr QImage::Format kWorkFormat = QImage::Format_RGB32;

// Draws image with alpha blending, scaled to rect.
void DrawBlended(QImage& work, const PngImage& image, const ProgressRect& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  QPainter painter(&work);
  painter.drawImage(QRectF(static_cast<qreal>(rect.left), static_cast<qreal>(rect.top),
                           static_cast<qreal>(rect.right - rect.left),
                           static_cast<qreal>(rect.bottom - rect.top)),
                    image.Pixels());
}

// The bar replaces what is under it; its alpha plays no part. Only the part
// of rect that the bar image covers is copied.
void CopyColours(QImage& work, const PngImage& bar, const ProgressRect& rect) {
  // A fill rectangle lies inside the control, so its sides fit in an int.
  const QRect area =
      QRect(static_cast<int>(rect.left), static_cast<int>(rect.top),
            static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top))
          .intersected(work.rect())
          .intersected(bar.Pixels().rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const uchar* from = bar.Pixels().constScanLine(y);
    auto* into = reinterpret_cast<QRgb*>(work.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const uchar* pixel = from + std::ptrdiff_t{4} * x;
      into[x] = qRgb(pixel[0], pixel[1], pixel[2]);
    }
  }
}

}  // namespace

TALProgressBar::TALProgressBar(QWidget* parent) : QWidget(parent) {
  resize(200, 20);
}

void TALProgressBar::SetBackground(const PngImage& image) {
  background_ = image;
  background_.RemoveTransparency();
  resize(background_.Width(), background_.Height());
  Paint();
}

void TALProgressBar::SetBar(const PngImage& image) {
  bar_ = image;
  bar_.RemoveTransparency();
  Paint();
}

void TALProgressBar::SetPeak(const PngImage& image) {
  peak_ = image;
  Paint();
}

void TALProgressBar::SetDecoration(const PngImage& image) {
  decoration_ = image;
  Paint();
}

void TALProgressBar::SetDecorX(int x) {
  decorationOffsetX_ = x;
  Paint();
}

void TALProgressBar::SetDecorY(int y) {
  decorationOffsetY_ = y;
  Paint();
}

void TALProgressBar::SetPeakX(int x) {
  peakOffsetX_ = x;
  Paint();
}

void TALProgressBar::SetPeakY(int y) {
  peakOffsetY_ = y;
  Paint();
}

void TALProgressBar::SetMin(std::int64_t min) {
  min_ = min;
  Paint();
}

void TALProgressBar::SetMax(std::int64_t max) {
  max_ = max;
  Paint();
}

void TALProgressBar::SetPosition(std::int64_t position) {
  position_ = position;
  Paint();
}

void TALProgressBar::SetProgressDirection(TProgressDirection direction) {
  direction_ = direction;
  Paint();
}

void TALProgressBar::LoadDesignImages(const PngImage& background, const PngImage& bar,
                                      const PngImage& peak, const PngImage& decoration) {
  background_ = background;
  bar_ = bar;
  peak_ = peak;
  decoration_ = decoration;
  stale_ = true;
  update();
}

void TALProgressBar::Paint() {
  Compose();
  update();
}

void TALProgressBar::paintEvent(QPaintEvent*) {
  // A size set from outside (the window's layout) or images from the window
  // description: compose before showing.
  if (stale_ || work_.size() != size()) Compose();
  if (work_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, work_);
}

void TALProgressBar::Compose() {
  stale_ = false;
  const int width = this->width();
  const int height = this->height();
  if (work_.size() != size()) {
    // A new size keeps what overlaps; new pixels start black.
    QImage resized(size(), kWorkFormat);
    resized.fill(Qt::black);
    if (!work_.isNull() && !resized.isNull()) QPainter(&resized).drawImage(0, 0, work_);
    work_ = std::move(resized);
  }
  if (work_.isNull()) return;  // a control of no size shows nothing
  if (!background_.Empty()) {
    DrawBlended(work_, background_, {0, 0, background_.Width(), background_.Height()});
  }
  const int extent = direction_ == pdLeftToRight || direction_ == pdRightToLeft ? width : height;
  if (const std::optional<int> w = FillLength(min_, max_, position_, extent)) {
    if (!bar_.Empty()) CopyColours(work_, bar_, FillRect(direction_, width, height, *w));
    if (!peak_.Empty() && position_ < max_) {
      DrawBlended(work_, peak_,
                  PeakRect(direction_, width, height, *w, peak_.Width(), peak_.Height(),
                           peakOffsetX_, peakOffsetY_));
    }
  }
  if (!decoration_.Empty()) {
    DrawBlended(work_, decoration_,
                {decorationOffsetX_, decorationOffsetY_,
                 std::int64_t{decorationOffsetX_} + decoration_.Width(),
                 std::int64_t{decorationOffsetY_} + decoration_.Height()});
  }
}

}  // namespace skin
