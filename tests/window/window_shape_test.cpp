// The window's look and input shape: the premultiplied background layer, the
// region cut from the controls, and the drag areas.
#include <array>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>

#include "support/message_recorder.h"
#include "window/background_layer.h"
#include "window/drag_mask.h"
#include "window/launcher_forms.h"
#include "window/window_region.h"

namespace {

skin::PngImage Filled(int width, int height, QColor colour, skin::Transparency mode) {
  QImage pixels(width, height, QImage::Format_RGBA8888);
  pixels.fill(colour);
  return skin::PngImage(pixels, mode);
}

// Each colour becomes colour·alpha/255 rounded to the nearest integer: a
// remainder of 128 or more (of 255) goes up, 127 or less goes down; 255 is odd,
// so there is never an exact half. The expected pixels are worked out by hand.
TEST(BackgroundLayer, PremultipliesEachColourByItsAlphaRoundingToTheNearest) {
  using Rgba = std::array<int, 4>;
  const struct {
    Rgba straight, premultiplied;
  } cases[] = {
      {{255, 0, 0, 128}, {128, 0, 0, 128}},  // 255·128 = 128·255 exactly
      // 1·128 = 0·255 + 128 goes up, 2·128 = 1·255 + 1 and 3·128 = 1·255 + 129
      {{1, 2, 3, 128}, {1, 1, 2, 128}},
      // 1·127 = 0·255 + 127 goes down, 128·127 = 63·255 + 191,
      // 254·127 = 126·255 + 128
      {{1, 128, 254, 127}, {0, 64, 127, 127}},
      {{200, 100, 7, 0}, {0, 0, 0, 0}},
      {{200, 100, 7, 255}, {200, 100, 7, 255}},
  };
  // One pixel per case along a row, so that each is read from its own place.
  QImage row(static_cast<int>(std::size(cases)), 1, QImage::Format_RGBA8888);
  for (int x = 0; x < row.width(); ++x) {
    const Rgba& in = cases[x].straight;
    row.setPixelColor(x, 0, QColor(in[0], in[1], in[2], in[3]));
  }
  const QImage layer = PremultipliedPixels(skin::PngImage(row, skin::Transparency::Partial));
  ASSERT_EQ(layer.format(), QImage::Format_ARGB32_Premultiplied);
  const auto* pixels = reinterpret_cast<const QRgb*>(layer.constScanLine(0));
  for (int x = 0; x < row.width(); ++x) {
    const QRgb out = pixels[x];
    EXPECT_EQ((Rgba{qRed(out), qGreen(out), qBlue(out), qAlpha(out)}), cases[x].premultiplied)
        << "from " << testing::PrintToString(cases[x].straight);
  }
}

TEST(WindowRegion, TransparentButtonPixelsAreCutOutUnlessALaterControlCoversThem) {
  skin::PngImage button = Filled(4, 4, Qt::red, skin::Transparency::Partial);
  button.Pixels().setPixelColor(1, 1, QColor(0, 0, 0, 0));
  button.Pixels().setPixelColor(3, 3, QColor(0, 0, 0, 0));
  const QRect placeholder(100, 100, 2, 2);

  const QRegion alone = BuildWindowRegion(placeholder, {{QRect(10, 10, 4, 4), &button}});
  EXPECT_FALSE(alone.contains(QPoint(11, 11)));
  EXPECT_FALSE(alone.contains(QPoint(13, 13)));
  EXPECT_TRUE(alone.contains(QPoint(12, 12)));
  EXPECT_TRUE(alone.contains(QPoint(100, 100)));

  // A later label over (13, 13) puts it back; an earlier one under (11, 11)
  // is cut through.
  const QRegion covered = BuildWindowRegion(
      placeholder,
      {{QRect(11, 11, 1, 1), nullptr}, {QRect(10, 10, 4, 4), &button}, {QRect(13, 13, 1, 1)}});
  EXPECT_FALSE(covered.contains(QPoint(11, 11)));
  EXPECT_TRUE(covered.contains(QPoint(13, 13)));

  // Pictures without per-pixel alpha keep their whole rectangle.
  skin::PngImage onOff = button;
  onOff = skin::PngImage(button.Pixels(), skin::Transparency::Bit);
  const QRegion whole = BuildWindowRegion(placeholder, {{QRect(10, 10, 4, 4), &onOff}});
  EXPECT_TRUE(whole.contains(QPoint(11, 11)));
}

TEST(DragMask, WhiteOverTheGivenAreasOnly) {
  const QImage mask = BuildDragMask({50, 40}, {QRect(5, 5, 10, 2)});
  EXPECT_TRUE(IsDragArea(mask, {5, 5}));
  EXPECT_TRUE(IsDragArea(mask, {14, 6}));
  EXPECT_FALSE(IsDragArea(mask, {15, 6}));
  EXPECT_FALSE(IsDragArea(mask, {60, 6}));
}

class LauncherShape : public testing::Test {
 protected:
  LauncherForms forms{SettingsTexts{
      .baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1", .gamePath = u"game"}};
  MessageRecorder messages;  // the unreachable server's report
};

TEST_F(LauncherShape, TheBackgroundWindowShowsThePackBackgroundAndHasNoControls) {
  forms.Start();
  TMainForm& background = forms.background();
  EXPECT_EQ(background.size(), QSize(1000, 720));
  EXPECT_EQ(background.Layer().size(), QSize(1000, 720));
  for (const QWidget* child : background.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(child->isWindow()) << child->objectName().toStdString();  // the owned window only
  }
  EXPECT_EQ(qAlpha(background.Layer().pixel(0, 0)), 0);
}

TEST_F(LauncherShape, TheRegionHoldsTheVisibleControlsLessTransparentButtonPixels) {
  forms.Start();
  const QRegion& region = forms.interactive().Region();
  MainFormControls& c = forms.controls();
  EXPECT_TRUE(region.contains(c.lblStatus->geometry().center()));
  EXPECT_TRUE(region.contains(c.total_progress->geometry().center()));
  EXPECT_TRUE(region.contains(c.Panel1->geometry().center()));
  // Hidden controls and the background picture add nothing.
  EXPECT_FALSE(region.contains(QPoint(20, 20)));
  EXPECT_FALSE(region.contains(c.engBtn->geometry().center()));

  // Every fully transparent pixel of the shown Start picture is out, unless
  // another control (the total bar) covers it.
  const QImage& start = c.StartBtn->Picture().Pixels();
  const QPoint origin = c.StartBtn->pos();
  int transparent = 0;
  for (int y = 0; y < start.height(); ++y) {
    for (int x = 0; x < start.width(); ++x) {
      const QPoint spot = origin + QPoint(x, y);
      if (start.pixelColor(x, y).alpha() != 0) {
        EXPECT_TRUE(region.contains(spot)) << x << "," << y;
      } else if (!c.total_progress->geometry().contains(spot)) {
        ++transparent;
        EXPECT_FALSE(region.contains(spot)) << x << "," << y;
      }
    }
  }
  EXPECT_GT(transparent, 0) << "the Start picture should have see-through parts";
  // No compositor here (offscreen): the region is the window's mask and so
  // clips drawing as well as presses.
  EXPECT_EQ(forms.interactive().mask(), region);
}

TEST_F(LauncherShape, PressesMoveTheLauncherOnDragAreasAndReachTheButtonsElsewhere) {
  forms.Start();
  TMainForm& interactive = forms.interactive();
  MainFormControls& c = forms.controls();
  const QPoint origin = interactive.geometry().topLeft();
  using HitTest = TMainForm::HitTest;

  EXPECT_EQ(interactive.WMNCHitTest(origin + c.lblStatus->geometry().center()), HitTest::Caption);
  EXPECT_TRUE(TMainForm::ControlDrag());
  EXPECT_EQ(interactive.WMNCHitTest(origin + c.total_progress->geometry().center()),
            HitTest::Caption);
  EXPECT_EQ(interactive.WMNCHitTest(origin + c.StartBtn->geometry().center()), HitTest::Client);
  EXPECT_FALSE(TMainForm::ControlDrag());
  // The background window's picture (beside the controls) moves the launcher.
  const QPoint onPicture(500, 300);
  ASSERT_GT(qAlpha(forms.background().Layer().pixel(onPicture)), 0);
  EXPECT_EQ(forms.background().WMNCHitTest(origin + onPicture), HitTest::Caption);

  QDialog modal;
  modal.setModal(true);
  modal.show();
  EXPECT_EQ(interactive.WMNCHitTest(origin + c.lblStatus->geometry().center()), HitTest::Nowhere);
  EXPECT_EQ(forms.background().WMNCHitTest(origin + onPicture), HitTest::Nowhere);
}

TEST_F(LauncherShape, FullyTransparentPixelsOfThePictureTakeNoPresses) {
  forms.Start();
  TMainForm& background = forms.background();
  const QImage& layer = background.Layer();
  const QRegion& input = background.mask();
  ASSERT_FALSE(input.isEmpty());
  int transparent = 0;
  for (int y = 0; y < layer.height(); y += 3) {
    for (int x = 0; x < layer.width(); x += 3) {
      const bool visible = qAlpha(layer.pixel(x, y)) != 0;
      transparent += visible ? 0 : 1;
      ASSERT_EQ(input.contains(QPoint(x, y)), visible) << x << "," << y;
    }
  }
  EXPECT_GT(transparent, 1000) << "the picture should have see-through surroundings";

  // Above the title: neither window takes the press, the hit test agrees.
  const QPoint aboveTheTitle(500, 20);
  ASSERT_EQ(qAlpha(layer.pixel(aboveTheTitle)), 0);
  EXPECT_FALSE(forms.interactive().Region().contains(aboveTheTitle));
  EXPECT_EQ(background.WMNCHitTest(background.geometry().topLeft() + aboveTheTitle),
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
  TMainForm& background = forms.background();
  TMainForm& interactive = forms.interactive();
  MainFormControls& c = forms.controls();
  const struct {
    const char* what = nullptr;
    TMainForm& window;
    QPoint at;
  } drags[] = {
      {"the status line", interactive, c.lblStatus->geometry().center()},
      {"the amount line", interactive, c.downloadStatus->geometry().center()},
      {"the speed line", interactive, c.speedStatus->geometry().center()},
      {"the bar", interactive, c.total_progress->geometry().center()},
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
  TMainForm& background = forms.background();
  TMainForm& interactive = forms.interactive();
  MainFormControls& c = forms.controls();

  // A move that no drag on the interactive window started stays its own.
  interactive.WMNCHitTest(interactive.geometry().topLeft() + c.StartBtn->geometry().center());
  interactive.move(background.pos() + QPoint(40, 30));
  EXPECT_NE(background.pos(), interactive.pos());

  // Dragging the background brings the interactive window along.
  background.WMNCHitTest(background.geometry().topLeft());
  background.move(QPoint(200, 150));
  EXPECT_EQ(interactive.pos(), QPoint(200, 150));

  // Dragging a label moves the background window after it.
  interactive.WMNCHitTest(interactive.geometry().topLeft() + c.lblStatus->geometry().center());
  interactive.move(QPoint(90, 60));
  EXPECT_EQ(background.pos(), QPoint(90, 60));
}

}  // namespace
