#pragma once

#include <cstdint>

#include "skin/control.h"
#include "skin/png_image.h"
#include "skin/progress_geometry.h"

namespace skin {

// A progress bar drawn from pictures: a background, a full-length bar of
// which the filled part shows, a peak riding on the fill's edge and a
// decoration over everything. Range and position are 64-bit.
//
// Every property writer composes the control at once into a work bitmap
// (opaque: every alpha 255), which the toolkit then shows. The work bitmap is
// never cleared: pixels no layer covers keep the previous paint (black at
// first), so a background's see-through parts blend over the last look.
// Main thread only.
class TALProgressBar : public Control {
 public:
  TALProgressBar();

  TProgressDirection Direction() const { return direction_; }
  const PngImage& Background() const { return background_; }
  const PngImage& Bar() const { return bar_; }
  const PngImage& Decoration() const { return decoration_; }
  const PngImage& Peak() const { return peak_; }
  int DecorationOffsetX() const { return decorationOffsetX_; }
  int DecorationOffsetY() const { return decorationOffsetY_; }
  int PeakOffsetX() const { return peakOffsetX_; }
  int PeakOffsetY() const { return peakOffsetY_; }
  std::int64_t Min() const { return min_; }
  std::int64_t Max() const { return max_; }
  std::int64_t Position() const { return position_; }

  // Drops the background's transparency and gives the control its size.
  void SetBackground(const PngImage& image);
  // Drops the bar's transparency: the bar is copied, not blended.
  void SetBar(const PngImage& image);
  void SetPeak(const PngImage& image);
  void SetDecoration(const PngImage& image);
  void SetDecorX(int x);
  void SetDecorY(int y);
  void SetPeakX(int x);
  void SetPeakY(int y);
  void SetMin(std::int64_t min);
  void SetMax(std::int64_t max);
  void SetPosition(std::int64_t position);
  void SetProgressDirection(TProgressDirection direction);

  // The window description's path: the images go in as they are, without
  // the writers' transparency removal, resizing or paint; the work bitmap
  // is composed with them when it is next asked for.
  void LoadDesignImages(const PngImage& background, const PngImage& bar, const PngImage& peak,
                        const PngImage& decoration);

  // Composes the look into the work bitmap and has the toolkit show it.
  void Paint();
  // What the control shows, at its size: composed first when images came in
  // without a paint or the size changed since.
  const RgbaImage& WorkBitmap();

 private:
  void Compose();

  TProgressDirection direction_ = pdLeftToRight;
  PngImage background_;
  PngImage bar_;
  PngImage decoration_;
  PngImage peak_;
  int decorationOffsetX_ = 0;
  int decorationOffsetY_ = 0;
  int peakOffsetX_ = 0;
  int peakOffsetY_ = 0;
  std::int64_t min_ = 0;
  std::int64_t max_ = 100;
  std::int64_t position_ = 0;
  RgbaImage work_;
  // Images came in without a paint: the next look asked for composes.
  bool stale_ = true;
};

}  // namespace skin
