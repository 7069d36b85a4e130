#include "window/qt/x11_frame_presenter.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <QWindow>

#include "skin/frame_strip.h"
#include "skin/image_button.h"
#include "skin/skin_pictures.h"
#include "window/main_form_controls.h"
#include "window/picture_box.h"
#include "window/qt/control_widgets.h"
#include "window/qt/server_frames.h"
#include "window/qt/x11_connection.h"

namespace {

constexpr int kFrames = 4;
const QRect kButton(40, 30, 60, 40);
const QRect kCover(90, 30, 20, 40);  // over the button's right part

// Frame k: a diagonal blend of its own colours, half see-through at the top.
skin::PngImage Frame(int k) {
  QImage pixels(kButton.size(), QImage::Format_RGBA8888);
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      pixels.setPixelColor(
          x, y, QColor((40 * k + 3 * x) % 256, (70 * k + 5 * y) % 256, 90, y < 10 ? 128 : 255));
    }
  }
  return skin::PngImage(RgbaOf(pixels), skin::Transparency::Partial);
}

skin::PngImage Strip(int first) {
  std::vector<skin::PngImage> frames;
  for (int k = 0; k < kFrames; ++k) frames.push_back(Frame(first + k));
  return skin::EncodeFrameStrip(frames);
}

QImage Backdrop(QSize size) {
  QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  QPainter painter(&pixels);
  painter.fillRect(QRect(QPoint(0, 0), size), QColor(30, 110, 60, 200));
  painter.fillRect(QRect(0, 0, size.width(), 45), QColor(150, 40, 20));
  return pixels;
}

class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Handles the window system's events as they come, for up to `milliseconds`
// or until `done`.
template <typename Done>
void ProcessEventsUntil(Done done, int milliseconds = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) {
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
}

// A translucent window with the launcher's layering: the background picture,
// an animated button on it and an opaque picture over part of the button,
// each shown by its widget.
struct Scene {
  explicit Scene(int left) {
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(left, 100, 160, 110);
    auto background = std::make_unique<TPictureBox>();
    background->SetPremultiplied(RgbaOf(Backdrop(window.size()), true));
    auto animated = std::make_unique<skin::TImgBtn>();
    animated->SetGeometry({kButton.x(), kButton.y(), kButton.width(), kButton.height()});
    animated->SetAutoSize(true);
    animated->SetFramesCount(kFrames);
    animated->SetInterval(1'000'000);  // the test ticks
    animated->UpPict().Assign(Strip(0));
    auto covering = std::make_unique<TPictureBox>();
    covering->SetGeometry({kCover.x(), kCover.y(), 0, 0});
    QImage opaque(kCover.size(), QImage::Format_ARGB32_Premultiplied);
    opaque.fill(QColor(200, 200, 40));
    covering->SetPremultiplied(RgbaOf(opaque, true));
    button = animated.get();
    cover = covering.get();
    controls.background = background.get();
    widgets[background.get()] = new PictureWidget(*background, window);
    buttonWidget = new ButtonWidget(*animated, window);
    widgets[button] = buttonWidget;
    coverWidget = new PictureWidget(*covering, window);
    widgets[cover] = coverWidget;
    controls.list.push_back({nullptr, std::move(background)});
    controls.list.push_back({nullptr, std::move(animated)});
    controls.list.push_back({nullptr, std::move(covering)});
  }

  void PresentFrames() {
    PresentFramesOnServer(controls, [this](const skin::Control& control) -> QWidget* {
      const auto found = widgets.find(&control);
      return found == widgets.end() ? nullptr : found->second;
    });
  }

  // Shows the window and waits until the button has been painted once.
  void Show() {
    const PaintCount first(*buttonWidget);
    window.show();
    ProcessEventsUntil([&] { return first.paints > 0; });
  }

  // The button's rectangle as the X server holds it in the window.
  std::vector<std::uint8_t> ShownPixels() const {
    xcb_connection_t* connection = X11Connection();
    const auto image = OwnedReply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          static_cast<xcb_window_t>(window.winId()), kButton.x(),
                                          kButton.y(), kButton.width(), kButton.height(), ~0U),
                            nullptr));
    if (!image) return {};
    const std::uint8_t* data = xcb_get_image_data(image.get());
    return {data, data + xcb_get_image_data_length(image.get())};
  }

  // The controls outlive the window, whose widgets let go of them as they go.
  MainFormControls controls;
  QWidget window;
  skin::TImgBtn* button = nullptr;
  TPictureBox* cover = nullptr;
  QWidget* buttonWidget = nullptr;
  QWidget* coverWidget = nullptr;
  std::map<const skin::Control*, QWidget*> widgets;
};

// One window shows the frames through the X server, the other repaints them
// as every other control: the server must hold the same pixels in both.
TEST(X11FramePresenter, ShowsEveryFrameAsARepaintWouldWithoutRepainting) {
  ASSERT_NE(X11Connection(), nullptr);
  Scene painted(100);
  Scene presented(400);
  presented.PresentFrames();
  painted.Show();
  presented.Show();
  const PaintCount paints(*presented.buttonWidget);

  std::vector<std::uint8_t> before;
  const auto tick = [&](const std::string& what) {
    painted.button->OnTimer();
    painted.buttonWidget->repaint();  // now, rather than when the window next paints
    presented.button->OnTimer();
    const std::vector<std::uint8_t> expected = painted.ShownPixels();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kButton.width() * kButton.height() * 4));
    EXPECT_NE(expected, before) << what << ": the frames differ";
    EXPECT_EQ(presented.ShownPixels(), expected) << what;
    before = expected;
  };
  for (int k = 0; k < kFrames + 2; ++k) tick("frame " + std::to_string(k % kFrames));
  ProcessEventsUntil([] { return false; }, 100);
  EXPECT_EQ(paints.paints, 0);

  // Another strip (a language's pictures) replaces the frames the server holds.
  painted.button->UpPict().Assign(Strip(7));
  presented.button->UpPict().Assign(Strip(7));
  for (int k = 0; k < kFrames; ++k) tick("new strip, frame " + std::to_string(k));
}

// Only a button that lies on the background alone, or under opaque controls,
// is given frames through the server.
TEST(X11FramePresenter, NotForAButtonOverAnotherControlOrUnderASeeThroughOne) {
  for (const bool coverBelow : {true, false}) {
    Scene scene(100);
    if (coverBelow) {
      std::swap(scene.controls.list[1], scene.controls.list[2]);
      scene.coverWidget->stackUnder(scene.buttonWidget);
    } else {
      QImage glass(kCover.size(), QImage::Format_ARGB32_Premultiplied);
      glass.fill(QColor(0, 0, 0, 0));
      scene.cover->SetPremultiplied(RgbaOf(glass, true));
    }
    scene.PresentFrames();
    scene.Show();
    const PaintCount paints(*scene.buttonWidget);
    scene.button->OnTimer();
    ProcessEventsUntil([&] { return paints.paints > 0; });
    EXPECT_EQ(paints.paints, 1) << (coverBelow ? "a control below" : "a see-through one above");
  }
}

}  // namespace
