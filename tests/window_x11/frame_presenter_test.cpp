#include "window/x11_frame_presenter.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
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
#include "window/main_form_controls.h"
#include "window/picture_box.h"
#include "window/x11_connection.h"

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
  return skin::PngImage(pixels, skin::Transparency::Partial);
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
// an animated button on it and an opaque picture over part of the button.
struct Scene {
  explicit Scene(int left) {
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(left, 100, 160, 110);
    auto* background = new TPictureBox(&window);
    background->SetPremultiplied(Backdrop(window.size()));
    button = new skin::TImgBtn(&window);
    button->setGeometry(kButton);
    button->SetAutoSize(true);
    button->SetFramesCount(kFrames);
    button->SetInterval(1'000'000);  // the test ticks
    button->UpPict().Assign(Strip(0));
    auto* cover = new TPictureBox(&window);
    cover->move(kCover.topLeft());
    QImage opaque(kCover.size(), QImage::Format_ARGB32_Premultiplied);
    opaque.fill(QColor(200, 200, 40));
    cover->SetPremultiplied(opaque);
    controls.background = background;
    controls.list = {{nullptr, background}, {nullptr, button}, {nullptr, cover}};
  }

  // Shows the window and waits until the button has been painted once.
  void Show() {
    const PaintCount first(*button);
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

  QWidget window;
  skin::TImgBtn* button = nullptr;
  MainFormControls controls;
};

// One window shows the frames through the X server, the other repaints them
// as every other control: the server must hold the same pixels in both.
TEST(X11FramePresenter, ShowsEveryFrameAsARepaintWouldWithoutRepainting) {
  ASSERT_NE(X11Connection(), nullptr);
  Scene painted(100);
  Scene presented(400);
  PresentFramesOnServer(presented.controls);
  painted.Show();
  presented.Show();
  const PaintCount paints(*presented.button);

  std::vector<std::uint8_t> before;
  const auto tick = [&](const std::string& what) {
    painted.button->OnTimer();
    painted.button->repaint();  // now, rather than when the window next paints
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
    QWidget* cover = scene.controls.list[2].widget;
    if (coverBelow) {
      std::swap(scene.controls.list[1], scene.controls.list[2]);
      cover->stackUnder(scene.button);
    } else {
      QImage glass(kCover.size(), QImage::Format_ARGB32_Premultiplied);
      glass.fill(QColor(0, 0, 0, 0));
      dynamic_cast<TPictureBox*>(cover)->SetPremultiplied(glass);
    }
    PresentFramesOnServer(scene.controls);
    scene.Show();
    const PaintCount paints(*scene.button);
    scene.button->OnTimer();
    ProcessEventsUntil([&] { return paints.paints > 0; });
    EXPECT_EQ(paints.paints, 1) << (coverBelow ? "a control below" : "a see-through one above");
  }
}

}  // namespace
