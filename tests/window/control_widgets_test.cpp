// The Qt widgets that show the skin's controls: what they paint, and that a
// button's animation repaints its own rectangle only.
#include "window/qt/control_widgets.h"

#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QWindow>

#include "skin/frame_strip.h"
#include "skin/image_button.h"
#include "skin/progress_bar.h"

namespace {

const QColor kBackground(0, 0, 160), kBar(200, 0, 0);

// A picture of the given colour with straight alpha.
skin::PngImage Solid(int width, int height, QColor colour,
                     skin::Transparency mode = skin::Transparency::None) {
  skin::RgbaImage pixels(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = pixels.MutableRow(y) + skin::RgbaImage::kBytesPerPixel * x;
      pixel[0] = static_cast<std::uint8_t>(colour.red());
      pixel[1] = static_cast<std::uint8_t>(colour.green());
      pixel[2] = static_cast<std::uint8_t>(colour.blue());
      pixel[3] = static_cast<std::uint8_t>(colour.alpha());
    }
  }
  return skin::PngImage(pixels, mode);
}

// The green value tells the frames apart: three frames get 5, 85 and 165. Four frames are the most
// that fit, since a fifth would need 325, above the limit of 255.
skin::PngImage Strip(int frames) {
  std::vector<skin::PngImage> list;
  for (int k = 0; k < frames; ++k) list.push_back(Solid(4, 3, QColor(70, 80 * k + 5, 33)));
  return skin::EncodeFrameStrip(list);
}

void ShowAndWait(QWidget& window) {
  window.show();
  // Showing a window only asks the window system for it, so events are handled until the window is
  // exposed, for at most 100 rounds.
  for (int wait = 0; wait < 100 && !window.windowHandle()->isExposed(); ++wait) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Handles what is still queued, so that paints caused by showing the window are not taken for
  // later ones.
  QCoreApplication::processEvents();
}

// The picture is opaque red in its first column and fully transparent blue elsewhere. Red at x = 0
// shows that it starts at the origin; white at x = 3 shows that the window is seen through it,
// where ignored alpha would give blue.
TEST(ButtonWidget, PaintsTheDisplayedPictureAtTheOriginWithItsAlpha) {
  QWidget window;
  // A filled white background gives the transparent pixels a known colour to show.
  window.setAutoFillBackground(true);
  window.setPalette(QPalette(Qt::white));
  window.resize(10, 10);
  skin::TImgBtn button;
  button.SetAutoSize(true);
  ButtonWidget widget(button, window);
  skin::PngImage picture = Solid(4, 3, QColor(0, 0, 255, 0), skin::Transparency::Partial);
  // Only the first pixel of each row is changed. Its green is already 0, so red, blue and alpha
  // are enough.
  for (int r = 0; r < 3; ++r) {
    std::uint8_t* pixel = picture.Pixels().MutableRow(r);
    pixel[0] = 200;
    pixel[2] = 0;
    pixel[3] = 255;
  }
  // The control starts at 1 by 1, so the 4 by 3 expected below can only come from the picture's
  // size.
  button.SetGeometry({0, 0, 1, 1});
  button.SetPicture(picture);
  EXPECT_EQ(widget.geometry(), QRect(0, 0, 4, 3)) << "the widget follows the control's size";
  // grab() renders the window together with its child widgets, so it need not be shown on a
  // screen.
  const QImage screen = window.grab().toImage();
  EXPECT_EQ(screen.pixelColor(0, 2), QColor(200, 0, 0));
  EXPECT_EQ(screen.pixelColor(3, 2), QColor(Qt::white));
}

// The rectangles painted on a widget, in its own coordinates.
class PaintLog : public QObject {
 public:
  explicit PaintLog(QWidget& widget) { widget.installEventFilter(this); }
  QRegion painted;
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += dynamic_cast<QPaintEvent*>(event)->region();
      ++paints;
    }
    // Returning false passes the event on, so the watched widget still paints itself as usual.
    return false;
  }
};

// Two buttons lie apart in one window and get the same ticks. The animated one has to repaint at
// each tick and the still one never, and the window must not be painted anywhere but under the
// animated one.
TEST(ButtonWidget, ATickRepaintsTheButtonsRectangleOnlyAndAStillPictureNothing) {
  QWidget window;
  window.resize(40, 30);
  // Auto-sized, as the window description makes them: a 3-frame animation
  // and a still picture.
  skin::TImgBtn animated;
  animated.SetGeometry({10, 20, 4, 3});
  animated.SetAutoSize(true);
  animated.SetFramesCount(3);
  animated.SetInterval(1'000'000);  // the test ticks
  animated.UpPict().Assign(Strip(3));
  skin::TImgBtn still;
  still.SetGeometry({30, 5, 4, 3});
  still.SetAutoSize(true);
  still.SetInterval(1'000'000);
  still.UpPict().Assign(Solid(4, 3, kBar));
  ButtonWidget animatedWidget(animated, window);
  ButtonWidget stillWidget(still, window);
  ShowAndWait(window);
  // The first tick of each button and the paints it causes come before the logs are attached, so
  // that only the later ticks are counted.
  animated.OnTimer();
  still.OnTimer();
  QCoreApplication::processEvents();

  const PaintLog underneath(window);
  const PaintLog animatedLog(animatedWidget);
  const PaintLog stillLog(stillWidget);
  for (int tick = 0; tick < 4; ++tick) {
    animated.OnTimer();
    still.OnTimer();
    // The events are handled after each tick, because Qt merges waiting updates of a widget into
    // one paint and the count would fall short of four.
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(animatedLog.paints, 4);
  // The region is in the widget's own coordinates, so the button at (10, 20) is expected at (0,
  // 0).
  EXPECT_EQ(animatedLog.painted, QRegion(0, 0, 4, 3));
  // Taking the button's rectangle away from all that was painted leaves nothing if no paint
  // reached outside it. The button's geometry is in the window's coordinates, as is this log.
  EXPECT_TRUE((underneath.painted - QRegion(animatedWidget.geometry())).isEmpty())
      << "the window below is repainted only under the button";
  EXPECT_EQ(stillLog.paints, 0);
}

TEST(BarWidget, ShowsTheWorkBitmap) {
  QWidget window;
  skin::TALProgressBar bar;
  BarWidget widget(bar, window);
  bar.LoadDesignImages(Solid(200, 20, kBackground), Solid(200, 20, kBar), {}, {});
  bar.SetPosition(30);  // composes at once
  const QImage screen = widget.grab().toImage();
  // At position 30 the bar covers 60 of the 200 columns, 0 to 59. The two pixels checked are the
  // last one of the bar and the first one of the background.
  EXPECT_EQ(screen.pixelColor(59, 5), kBar);
  EXPECT_EQ(screen.pixelColor(60, 5), kBackground);

  skin::TALProgressBar described;  // composed by its first paint
  BarWidget describedWidget(described, window);
  // No position is set here, so the picture has to be there after the grab alone. Only the
  // background image is given, and it shows in the middle.
  described.LoadDesignImages(Solid(200, 20, kBackground), {}, {}, {});
  EXPECT_EQ(describedWidget.grab().toImage().pixelColor(100, 10), kBackground);
}

}  // namespace
