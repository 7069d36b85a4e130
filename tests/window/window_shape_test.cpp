// The window's look and input shape on Qt: the region cut from the controls,
// the background's shape, presses and drags of the two windows.
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>

#include "support/message_recorder.h"
#include "window/launcher_forms.h"
#include "window/qt/qt_pixels.h"
#include "window/window_region.h"

namespace {

skin::PngImage Filled(int width, int height, skin::Transparency mode) {
  skin::RgbaImage pixels(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = pixels.MutableRow(y) + skin::RgbaImage::kBytesPerPixel * x;
      pixel[0] = 255;
      pixel[3] = 255;
    }
  }
  return skin::PngImage(pixels, mode);
}

void MakeTransparent(skin::PngImage& picture, int x, int y) {
  picture.Pixels().MutableRow(y)[skin::RgbaImage::kBytesPerPixel * x + 3] = 0;
}

int AlphaAt(const skin::RgbaImage& pixels, QPoint at) {
  return pixels.Row(at.y())[skin::RgbaImage::kBytesPerPixel * at.x() + 3];
}

QPoint Centre(const skin::Control& control) {
  return QtRectOf(control.Geometry()).center();
}

TEST(WindowRegion, TransparentButtonPixelsAreCutOutUnlessALaterControlCoversThem) {
  skin::PngImage button = Filled(4, 4, skin::Transparency::Partial);
  MakeTransparent(button, 1, 1);
  MakeTransparent(button, 3, 3);
  const skin::Rect placeholder{100, 100, 2, 2};

  const skin::PixelMask alone =
      BuildWindowRegion(200, 200, placeholder, {{{10, 10, 4, 4}, &button}});
  EXPECT_FALSE(alone.Contains(11, 11));
  EXPECT_FALSE(alone.Contains(13, 13));
  EXPECT_TRUE(alone.Contains(12, 12));
  EXPECT_TRUE(alone.Contains(100, 100));

  // A later label over (13, 13) puts it back; an earlier one under (11, 11)
  // is cut through.
  const skin::PixelMask covered = BuildWindowRegion(
      200, 200, placeholder,
      {{{11, 11, 1, 1}, nullptr}, {{10, 10, 4, 4}, &button}, {{13, 13, 1, 1}, nullptr}});
  EXPECT_FALSE(covered.Contains(11, 11));
  EXPECT_TRUE(covered.Contains(13, 13));

  // Pictures without per-pixel alpha keep their whole rectangle.
  const skin::PngImage onOff(button.Pixels(), skin::Transparency::Bit);
  const skin::PixelMask whole =
      BuildWindowRegion(200, 200, placeholder, {{{10, 10, 4, 4}, &onOff}});
  EXPECT_TRUE(whole.Contains(11, 11));
}

class LauncherShape : public testing::Test {
 protected:
  LauncherForms forms{SettingsTexts{
      .baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game"}};
  MessageRecorder messages;  // the unreachable server's report
};

TEST_F(LauncherShape, TheBackgroundWindowShowsThePackBackgroundAndHasNoControls) {
  forms.Start();
  const TMainForm& background = forms.background();
  FormWindow& window = forms.backgroundWindow();
  EXPECT_EQ(window.size(), QSize(1000, 720));
  EXPECT_EQ(QSize(background.Layer().Width(), background.Layer().Height()), QSize(1000, 720));
  for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(child->isWindow()) << child->objectName().toStdString();  // the owned window only
  }
  EXPECT_EQ(AlphaAt(background.Layer(), {0, 0}), 0);
  // What the window paints is the layer, premultiplied as it is.
  const QImage painted =
      window.grab().toImage().convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  for (const QPoint at : {QPoint(500, 300), QPoint(0, 0)}) {
    const std::uint8_t* layer = background.Layer().Row(at.y()) + 4 * at.x();
    const uchar* shown = painted.constScanLine(at.y()) + 4 * at.x();
    EXPECT_TRUE(std::equal(layer, layer + 4, shown)) << at.x() << "," << at.y();
  }
}

TEST_F(LauncherShape, TheRegionHoldsTheVisibleControlsLessTransparentButtonPixels) {
  forms.Start();
  const skin::PixelMask& region = forms.interactive().Region();
  MainFormControls& c = forms.controls();
  const auto holds = [&region](QPoint at) { return region.Contains(at.x(), at.y()); };
  EXPECT_TRUE(holds(Centre(*c.lblStatus)));
  EXPECT_TRUE(holds(Centre(*c.total_progress)));
  // Hidden controls and the background picture add nothing.
  EXPECT_FALSE(holds(QPoint(20, 20)));
  // The shape covers the window alone: the news placeholder and the hidden
  // controls beyond its right edge are no part of it.
  const skin::Rect window{0, 0, forms.interactive().Width(), forms.interactive().Height()};
  for (const skin::Control* beyond : {c.Panel1, static_cast<skin::Control*>(c.engBtn)}) {
    ASSERT_FALSE(beyond->Geometry().Intersects(window)) << beyond->Name();
    EXPECT_FALSE(holds(Centre(*beyond))) << beyond->Name();
  }
  EXPECT_EQ(region.Width(), window.width);
  EXPECT_EQ(region.Height(), window.height);

  // Every fully transparent pixel of the shown Start picture is out, unless
  // another control (the total bar) covers it.
  const skin::RgbaImage& start = c.StartBtn->Picture().Pixels();
  const QPoint origin(c.StartBtn->Geometry().left, c.StartBtn->Geometry().top);
  const QRect totalBar = QtRectOf(c.total_progress->Geometry());
  int transparent = 0;
  for (int y = 0; y < start.Height(); ++y) {
    for (int x = 0; x < start.Width(); ++x) {
      const QPoint spot = origin + QPoint(x, y);
      if (AlphaAt(start, {x, y}) != 0) {
        EXPECT_TRUE(holds(spot)) << x << "," << y;
      } else if (!totalBar.contains(spot)) {
        ++transparent;
        EXPECT_FALSE(holds(spot)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(transparent, 0) << "the Start picture should have see-through parts";
  // No compositor here (offscreen): the region is the window's mask and so
  // clips drawing as well as presses.
  EXPECT_EQ(forms.interactiveWindow().mask(), QtRegionOf(region));
}

TEST_F(LauncherShape, PressesMoveTheLauncherOnDragAreasAndReachTheButtonsElsewhere) {
  forms.Start();
  TMainForm& interactive = forms.interactive();
  MainFormControls& c = forms.controls();
  using HitTest = TMainForm::HitTest;
  const auto hit = [](TMainForm& form, QPoint at) { return form.WMNCHitTest(at.x(), at.y()); };

  EXPECT_EQ(hit(interactive, Centre(*c.lblStatus)), HitTest::Caption);
  EXPECT_TRUE(interactive.ControlDrag());
  EXPECT_EQ(hit(interactive, Centre(*c.total_progress)), HitTest::Caption);
  EXPECT_EQ(hit(interactive, Centre(*c.StartBtn)), HitTest::Client);
  EXPECT_FALSE(interactive.ControlDrag());
  // The background window's picture (beside the controls) moves the launcher.
  const QPoint onPicture(500, 300);
  ASSERT_GT(AlphaAt(forms.background().Layer(), onPicture), 0);
  EXPECT_EQ(hit(forms.background(), onPicture), HitTest::Caption);

  // While a modal box is up, neither window takes a press.
  QDialog modal;
  modal.setModal(true);
  modal.show();
  EXPECT_EQ(hit(interactive, Centre(*c.lblStatus)), HitTest::Nowhere);
  EXPECT_EQ(hit(forms.background(), onPicture), HitTest::Nowhere);
}

TEST_F(LauncherShape, FullyTransparentPixelsOfThePictureTakeNoPresses) {
  forms.Start();
  TMainForm& background = forms.background();
  const skin::RgbaImage& layer = background.Layer();
  const QRegion input = forms.backgroundWindow().mask();
  ASSERT_FALSE(input.isEmpty());
  int transparent = 0;
  for (int y = 0; y < layer.Height(); y += 3) {
    for (int x = 0; x < layer.Width(); x += 3) {
      const bool visible = AlphaAt(layer, {x, y}) != 0;
      transparent += visible ? 0 : 1;
      ASSERT_EQ(input.contains(QPoint(x, y)), visible) << x << "," << y;
    }
  }
  EXPECT_GT(transparent, 1000) << "the picture should have see-through surroundings";

  // Above the title: neither window takes the press, the hit test agrees.
  const QPoint aboveTheTitle(500, 20);
  ASSERT_EQ(AlphaAt(layer, aboveTheTitle), 0);
  EXPECT_FALSE(forms.interactive().Region().Contains(aboveTheTitle.x(), aboveTheTitle.y()));
  EXPECT_EQ(background.WMNCHitTest(aboveTheTitle.x(), aboveTheTitle.y()),
            TMainForm::HitTest::Nowhere);
}

// Records the order in which the two windows are raised.
class RaiseRecorder final : public QObject {
 public:
  RaiseRecorder(QWidget& background, QWidget& interactive) {
    background.installEventFilter(this);
    interactive.installEventFilter(this);
  }
  std::vector<const QObject*> raised;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) raised.push_back(watched);
    return false;
  }
};

// A press, a move and a release with the left button, as a player drags.
void Drag(QWidget& window, QPoint from, QPoint by) {
  QWidget* target = window.childAt(from);
  if (!target) target = &window;
  const QPoint local = target->mapFrom(&window, from);
  const QPoint global = window.mapToGlobal(from);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent move(QEvent::MouseMove, local + by, global + by, Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, local + by, global + by, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

TEST_F(LauncherShape, AfterADragFromAnyKindOfControlTheControlsStayAboveThePicture) {
  forms.Start();
  FormWindow& background = forms.backgroundWindow();
  FormWindow& interactive = forms.interactiveWindow();
  MainFormControls& c = forms.controls();
  const struct {
    const char* what = nullptr;
    FormWindow& window;
    QPoint at;
  } drags[] = {
      {"the status line", interactive, Centre(*c.lblStatus)},
      {"the amount line", interactive, Centre(*c.downloadStatus)},
      {"the speed line", interactive, Centre(*c.speedStatus)},
      {"the bar", interactive, Centre(*c.total_progress)},
      {"the picture", background, QPoint(500, 300)},
  };
  for (const auto& drag : drags) {
    const QPoint start = background.pos();
    RaiseRecorder recorder(background, interactive);
    Drag(drag.window, drag.at, QPoint(30, 20));

    EXPECT_EQ(background.pos(), start + QPoint(30, 20)) << drag.what;
    EXPECT_EQ(interactive.pos(), background.pos()) << drag.what;
    ASSERT_FALSE(recorder.raised.empty()) << drag.what;
    EXPECT_EQ(recorder.raised.back(), &interactive) << drag.what;
  }
}

TEST_F(LauncherShape, TheOtherWindowFollowsOnlyWhenTheMoveCameFromADrag) {
  forms.Start();
  FormWindow& background = forms.backgroundWindow();
  FormWindow& interactive = forms.interactiveWindow();
  MainFormControls& c = forms.controls();
  const auto press = [](FormWindow& window, QPoint at) {
    window.Form().WMNCHitTest(at.x(), at.y());
  };

  // A move that no drag on the interactive window started stays its own.
  press(interactive, Centre(*c.StartBtn));
  interactive.move(background.pos() + QPoint(40, 30));
  EXPECT_NE(background.pos(), interactive.pos());

  // Dragging the background brings the interactive window along.
  press(background, QPoint(0, 0));
  background.move(QPoint(200, 150));
  EXPECT_EQ(interactive.pos(), QPoint(200, 150));

  // Dragging a label moves the background window after it.
  press(interactive, Centre(*c.lblStatus));
  interactive.move(QPoint(90, 60));
  EXPECT_EQ(background.pos(), QPoint(90, 60));
}

}  // namespace
