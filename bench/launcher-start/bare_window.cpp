// bare-window: one plain 1000 x 720 Qt window, measured like the launcher
// (footprint.h) so that bench/launcher-start/run can set the launcher's
// figures beside what any Qt window costs here.
#include <QApplication>
#include <QWidget>

#include "footprint.h"

int main(int argc, char** argv) {
  const double started = ProcessStart();
  QApplication application(argc, argv);
  QWidget window;
  window.resize(1000, 720);
  const PaintWatch watch({&window});
  ShowCentred(window);
  return MeasureFootprint(started, watch, [] { return false; });
}
