/*
 * Drives an image button without a window: mouse events and timer ticks go straight into it, and
 * the tests read the picture, state, size and click count that result. Each of the four states has
 * its own picture, either a still or a strip of frames, and colours that differ per state and
 * frame tell which one is on show. The control's size and frame count decide how a strip is cut,
 * so they are set before the pictures are assigned. A view that counts repaints and a recording
 * presenter stand in for the window, and a message recorder keeps the complaints about pictures
 * that do not fit.
 */
#include "skin/image_button.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "skin/frame_presenter.h"
#include "skin/frame_strip.h"
#include "skin_pictures.h"
#include "support/message_recorder.h"

namespace {

using skin::MouseButton;
using skin::TImgBtn;

// One plain colour per state, so a single pixel is enough to tell which picture is on show.
const QColor kUp(200, 0, 0), kOver(0, 200, 0), kDown(0, 0, 200), kDis(90, 90, 90);

// The mouse as the toolkit delivers it; a release is over the button unless
// said otherwise.
void Press(TImgBtn& button, MouseButton which = MouseButton::Left) {
  button.MousePress(which);
}
void Release(TImgBtn& button, MouseButton which = MouseButton::Left, bool inside = true) {
  button.MouseRelease(which, inside);
}
void Enter(TImgBtn& button) {
  button.MouseEnter();
}
void Leave(TImgBtn& button) {
  button.MouseLeave();
}

// Counts the repaints a button asks its view for.
class LookCounter final : public skin::ControlView {
 public:
  // Registers itself as the control's view and takes itself out again at the end, so the control
  // has to outlive the counter. Copying is ruled out because the end of a copy would also clear
  // the view.
  explicit LookCounter(skin::Control& control) : control_(control) { control_.SetView(this); }
  ~LookCounter() override { control_.SetView(nullptr); }
  LookCounter(const LookCounter&) = delete;
  LookCounter& operator=(const LookCounter&) = delete;

  void ControlChanged(skin::ControlChange change) override {
    // Other kinds of change, such as a change of size, are left out of the count.
    if (change == skin::ControlChange::Look) ++looks;
  }
  int looks = 0;

 private:
  skin::Control& control_;
};

// The colour the button shows, when it shows one picture of one colour.
QColor Shown(const TImgBtn& button) {
  // An empty picture gives an invalid QColor, which equals none of the state colours. For a strip
  // shown whole, the pixel read is that of its first block, so tests that care about this compare
  // all pixels instead.
  if (button.Picture().Empty()) return {};
  return PixelAt(button.Picture().Pixels(), 0, 0);
}

// Frame k of state picture number s: a colour of its own.
QColor FrameColour(int s, int k) {
  // State 2, frame 1 gives (130, 85, 33). The values fit a colour byte for s up to 4 (250) and k
  // up to 3 (245).
  return QColor(60 * s + 10, 80 * k + 5, 33);
}

skin::PngImage Strip(int s, int frames) {
  std::vector<skin::PngImage> list;
  list.reserve(static_cast<std::size_t>(frames));
  for (int k = 0; k < frames; ++k) list.push_back(Solid(4, 3, FrameColour(s, k)));
  // The result is 4 wide and 3 × frames high, so three frames make a 4 × 9 strip.
  return skin::EncodeFrameStrip(list);
}

// A 4 × 3 auto-sized button, set up the way a window description does it:
// size, AutoSize and FramesCount first, then the state pictures by
// assignment.
class ImageButton : public testing::Test {
 protected:
  void Describe(std::uint32_t frames) {
    button.SetName("CloseBtn");
    button.Resize(4, 3);
    button.SetAutoSize(true);
    // Must come before the pictures: a strip is cut when it is assigned, by the size and the count
    // valid at that moment.
    button.SetFramesCount(frames);
  }
  void AssignStills() {
    Describe(1);
    button.UpPict().Assign(Solid(4, 3, kUp));
    button.OverPict().Assign(Solid(4, 3, kOver));
    button.DownPict().Assign(Solid(4, 3, kDown));
    button.DisPict().Assign(Solid(4, 3, kDis));
  }
  // Three frames per state; two states through their writers, two assigned.
  void AssignStrips() {
    Describe(3);
    // The numbers fix which colours belong to which state: 0 hover, 1 pressed, 2 normal, 3
    // disabled. The tests below rely on them.
    button.SetOverPict(Strip(0, 3));
    button.SetDownPict(Strip(1, 3));
    button.UpPict().Assign(Strip(2, 3));
    button.DisPict().Assign(Strip(3, 3));
  }

  void SetUp() override {
    button.SetOnClick([this] { ++clicks; });
  }

  // Declared before the button, so it is in place before the button is made and is destroyed after
  // it.
  MessageRecorder messages;
  TImgBtn button;
  int clicks = 0;
};

TEST_F(ImageButton, StillPicturesFollowTheStateTable) {
  // Assigning pictures shows none of them by itself; the first picture comes with a state change,
  // an enable or a tick.
  AssignStills();
  EXPECT_TRUE(button.Picture().Empty());  // construction shows nothing
  button.SetEnabled(true);
  EXPECT_EQ(Shown(button), kUp);
  Enter(button);
  EXPECT_EQ(Shown(button), kOver);
  EXPECT_EQ(button.State(), skin::isOver);
  Press(button);
  EXPECT_EQ(Shown(button), kDown);
  EXPECT_EQ(button.State(), skin::isDown);
  Release(button);
  EXPECT_EQ(Shown(button), kUp) << "the normal picture after a click, pointer still over";
  EXPECT_EQ(clicks, 1);
  // A tick does not bring the hover picture back either. The pointer has to enter anew, as the
  // next step does.
  button.OnTimer();
  EXPECT_EQ(Shown(button), kUp);
  Enter(button);
  Leave(button);
  EXPECT_EQ(Shown(button), kUp);
  EXPECT_EQ(button.Geometry(), (skin::Rect{0, 0, 4, 3}));
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ImageButton, PressDraggedOffShowsNothingNewAndReleasesWithoutAClick) {
  AssignStills();
  Enter(button);
  Press(button);
  // While the button is held down, leaving and entering change nothing on show.
  Leave(button);
  EXPECT_EQ(Shown(button), kDown);
  Enter(button);
  EXPECT_EQ(Shown(button), kDown);
  Leave(button);
  // The release happens outside, so it ends the press without a click and goes to the normal
  // state.
  Release(button, MouseButton::Left, false);
  EXPECT_EQ(Shown(button), kUp);
  EXPECT_EQ(button.State(), skin::isUp);
  EXPECT_EQ(clicks, 0);
  Enter(button);
  EXPECT_EQ(Shown(button), kOver) << "hover is back once released";
}

TEST_F(ImageButton, OtherButtonsOnlyClearPressed) {
  AssignStills();
  // A right press does not even show the pressed picture: the button is as empty as after
  // construction.
  Press(button, MouseButton::Right);
  EXPECT_TRUE(button.Picture().Empty());
  Press(button);
  // Clears only the inner pressed mark; picture and state still say down until the next event,
  // here the Leave, takes the button out of it.
  Release(button, MouseButton::Right);
  EXPECT_EQ(Shown(button), kDown);
  EXPECT_EQ(button.State(), skin::isDown);
  Leave(button);
  EXPECT_EQ(Shown(button), kUp) << "a right-button release ended the press";
  Release(button);
  // Two releases have happened by now, and only one click was counted.
  EXPECT_EQ(clicks, 1);
}

TEST_F(ImageButton, DisabledButtonShowsDisPictAndIgnoresTheMouse) {
  AssignStills();
  button.SetEnabled(false);
  EXPECT_EQ(Shown(button), kDis);
  EXPECT_EQ(button.State(), skin::isDisabled);
  EXPECT_FALSE(button.Enabled());
  // A full click and a tick, none of which may replace the disabled picture or reach the click
  // handler.
  Enter(button);
  Press(button);
  Release(button);
  Leave(button);
  button.OnTimer();
  EXPECT_EQ(Shown(button), kDis);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ImageButton, TicksRunThroughTheFramesOfTheCurrentState) {
  AssignStrips();
  const int up = 2, over = 0, down = 1;
  // Each tick shows the frame at the current index and then moves the index on, with a wrap after
  // the last of the three.
  for (int k : {0, 1, 2, 0}) {
    button.OnTimer();
    EXPECT_EQ(Shown(button), FrameColour(up, k));
  }
  // The fourth tick showed frame 0 and moved on, so the index names the frame to show next, not
  // the one on show.
  EXPECT_EQ(button.FrameIndex(), 1u);
  Enter(button);  // a state change keeps the frame index
  EXPECT_EQ(Shown(button), FrameColour(over, 1));
  button.OnTimer();
  // Entering showed frame 1 without moving the index. This tick therefore shows frame 1 once more
  // and only then moves on to 2, the frame the press below shows.
  EXPECT_EQ(Shown(button), FrameColour(over, 1));
  Press(button);
  EXPECT_EQ(Shown(button), FrameColour(down, 2));
  EXPECT_EQ(button.Geometry(), (skin::Rect{0, 0, 4, 3}));
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ImageButton, EnablingShowsTheWholeStripWhichThenCountsAsTheControlSize) {
  AssignStrips();
  // Enabling shows the state's picture uncut, and AutoSize makes the control as large as the
  // picture: 4 × 9 instead of 4 × 3.
  button.SetEnabled(true);
  EXPECT_TRUE(SamePixels(button.Picture().Pixels(), Strip(2, 3).Pixels()));
  EXPECT_EQ(button.Geometry(), (skin::Rect{0, 0, 4, 9}));
  // At the strip's size, a strip of that size is one frame: not cut.
  button.DownPict().Assign(Strip(1, 3));
  Press(button);
  EXPECT_TRUE(SamePixels(button.Picture().Pixels(), Strip(1, 3).Pixels()));
  // Going back to frames brings the size back too, as AutoSize follows each picture shown.
  Release(button);  // the up frames were cut at 4 × 3
  EXPECT_EQ(Shown(button), FrameColour(2, 0));
  EXPECT_EQ(button.Geometry(), (skin::Rect{0, 0, 4, 3}));
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ImageButton, FramesCountZeroIsOneAndKeepsTheFramesCutEarlier) {
  AssignStrips();
  button.OnTimer();
  // Zero is stored as 1, but unlike a plain 1 it leads to no recut: the ticks below go on showing
  // frame 0 of the strips cut before, without a message.
  button.SetFramesCount(0);
  EXPECT_EQ(button.FramesCount(), 1u);
  for (int tick = 0; tick < 3; ++tick) {
    button.OnTimer();
    EXPECT_EQ(button.FrameIndex(), 0u);
    EXPECT_EQ(Shown(button), FrameColour(2, 0));
  }
  EXPECT_TRUE(messages.Messages().empty());

  // A count of 1 set plainly recuts at the next tick: the 3-frame strips no
  // longer fit, so all four are reported and shown whole.
  button.SetFramesCount(1);
  button.OnTimer();
  // One message per state picture: with a count of 1, a 4 × 3 control expects a 4 × 3 picture, and
  // each strip is 4 × 9.
  EXPECT_EQ(messages.Messages().size(), 4u);
  EXPECT_TRUE(SamePixels(button.Picture().Pixels(), Strip(2, 3).Pixels()));
}

TEST_F(ImageButton, StripOfTheWrongHeightIsReportedAndShownWhole) {
  button.SetName("StartBtn");
  button.Resize(293, 85);
  button.SetAutoSize(true);
  button.SetFramesCount(48);
  button.OverPict().Assign(Solid(293, 85, kOver));  // the control's size: never cut
  // 48 frames of 85 rows need 4080 rows, and this picture has 4000. It is refused as a strip as
  // soon as it is assigned.
  button.UpPict().Assign(Solid(293, 4000, kUp));
  const auto shown = messages.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Wymiarowości się nie zgadzają w \"StartBtn\".");
  // The caption gives the size found first and the size expected second.
  EXPECT_EQ(shown[0].caption, "293x4000; 293x4080");
  EXPECT_EQ(shown[0].icon, platform::MessageIcon::None);
  button.OnTimer();  // recuts all four: the up strip is reported again
  EXPECT_EQ(messages.Messages().size(), 2u);
  EXPECT_TRUE(SamePixels(button.Picture().Pixels(), Solid(293, 4000, kUp).Pixels()));
  EXPECT_EQ(button.Geometry(), (skin::Rect{0, 0, 293, 4000}));
}

TEST_F(ImageButton, HoverPictureGivenLaterIsDecodedOnceWhenThePointerFirstComes) {
  AssignStrips();
  int decodes = 0;
  // Uses picture number 4 in place of the hover strip 0 assigned by the fixture, so the colours
  // show which of the two is in use.
  button.SetOverPictLater([&decodes] {
    ++decodes;
    return Strip(4, 3);
  });
  // Ticks and a click in the normal and pressed states must not set off the decoding.
  for (int tick = 0; tick < 4; ++tick) button.OnTimer();
  Press(button);
  Release(button);
  EXPECT_EQ(decodes, 0) << "nothing asked for the hover picture yet";

  Enter(button);
  EXPECT_EQ(decodes, 1);
  // Compared at the button's own index, because the new strip continues at the frame the animation
  // had reached.
  EXPECT_EQ(Shown(button), FrameColour(4, button.FrameIndex()));
  button.OnTimer();
  Leave(button);
  Enter(button);
  EXPECT_EQ(Shown(button), FrameColour(4, button.FrameIndex()));
  // Reading the picture through OverPict gives the decoded strip and does not start another
  // decoding, as the count below shows.
  EXPECT_TRUE(SamePixels(button.OverPict().Image().Pixels(), Strip(4, 3).Pixels()));
  EXPECT_EQ(decodes, 1);

  // A picture set plainly replaces one still waiting, which is never decoded.
  button.SetOverPictLater([&decodes] {
    ++decodes;
    return Strip(5, 3);
  });
  button.SetOverPict(Strip(0, 3));
  EXPECT_TRUE(SamePixels(button.OverPict().Image().Pixels(), Strip(0, 3).Pixels()));
  EXPECT_EQ(decodes, 1);
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ImageButton, HoverPictureThatFailsToDecodeIsReportedOnceAndTheOneBeforeStays) {
  AssignStrips();
  // The exception must not leave Enter: the button turns it into an error message with the
  // exception's text.
  button.SetOverPictLater(
      []() -> skin::PngImage { throw platform::Exception("Invalid PNG file"); });
  Enter(button);
  const auto shown = messages.Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Invalid PNG file");
  EXPECT_EQ(shown[0].icon, platform::MessageIcon::Error);
  // The earlier hover strip stays in use, and since no tick has run yet, its frame 0 is shown.
  EXPECT_TRUE(SamePixels(button.OverPict().Image().Pixels(), Strip(0, 3).Pixels()));
  EXPECT_EQ(Shown(button), FrameColour(0, 0));
  Leave(button);
  Enter(button);
  // A failed decoder is dropped and not tried again, so hovering once more does not repeat the
  // message.
  EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(ImageButton, ChangeNotificationFromAForeignPictureIsRefused) {
  skin::Picture foreign;
  // Passes the change on to a button that does not own this picture. The button has to recognise
  // its own four by the sender.
  foreign.SetOnChange([this](const skin::Picture& sender) { button.OnChange(sender); });
  try {
    // The exception travels from the change handler out through Assign to the caller.
    foreign.Assign(Solid(4, 3, kUp));
    FAIL() << "no exception";
  } catch (const platform::Exception& error) {
    EXPECT_STREQ(error.what(), "Invalid picture!");
  }
}

// The window repaints what a button asks for (the Qt widgets' own tests
// check what that repaint covers).
TEST(ImageButtonLook, ATickAsksForARepaintWhenItsFrameChangesAndAStillPictureForNone) {
  // Auto-sized, as the window description makes them: a 3-frame animation
  // and a still picture.
  TImgBtn animated;
  animated.SetGeometry({10, 20, 4, 3});
  animated.SetAutoSize(true);
  animated.SetFramesCount(3);
  animated.UpPict().Assign(Strip(2, 3));
  TImgBtn still;
  still.SetGeometry({30, 5, 4, 3});
  still.SetAutoSize(true);
  still.UpPict().Assign(Solid(4, 3, kUp));
  // The first tick puts a picture on a button that had none, which is a change of look even for
  // the still one. It runs before the counters are attached so that only later ticks count.
  animated.OnTimer();
  still.OnTimer();

  const LookCounter animatedLooks(animated);
  const LookCounter stillLooks(still);
  for (int tick = 0; tick < 4; ++tick) {
    animated.OnTimer();
    still.OnTimer();
  }
  // Four ticks over three frames show 1, 2, 0 and 1, so each tick brings a different frame and one
  // repaint.
  EXPECT_EQ(animatedLooks.looks, 4);
  EXPECT_EQ(stillLooks.looks, 0);
  // The frames are as large as the control, so neither its place nor its size has moved.
  EXPECT_EQ(animated.Geometry(), (skin::Rect{10, 20, 4, 3}));
}

// A presenter that records what it is given and shows frames while `shows`.
class RecordingPresenter : public skin::FramePresenter {
 public:
  struct Shown {
    std::uint64_t strip;
    std::uint32_t index;
    QColor colour;
  };
  // The return value tells the button whether the frame is taken care of; on false the button has
  // to ask its view for a repaint. The colour is read at once, so the record does not depend on
  // the frame after the call.
  bool Show(std::uint64_t strip, std::uint32_t index, const skin::PngImage& frame) override {
    shown.push_back({strip, index, PixelAt(frame.Pixels(), 0, 0)});
    return shows;
  }
  std::vector<Shown> shown;
  bool shows = true;
};

TEST(ImageButtonLook, FramesThePresenterShowsAskForNoRepaintAndTheRestDo) {
  TImgBtn button;
  button.SetGeometry({10, 20, 4, 3});
  button.SetAutoSize(true);
  button.SetFramesCount(3);
  button.UpPict().Assign(Strip(2, 3));
  button.OverPict().Assign(Strip(0, 3));
  auto owned = std::make_unique<RecordingPresenter>();
  // Taken before the move below, which hands the presenter to the button; the test reads the
  // records through this reference while the button holds it.
  RecordingPresenter& presenter = *owned;
  button.SetFramePresenter(std::move(owned));

  const LookCounter looks(button);
  for (int tick = 0; tick < 4; ++tick) button.OnTimer();
  Enter(button);
  EXPECT_EQ(looks.looks, 0);
  // Four ticks and the Enter, since a state change hands its frame to the presenter as well.
  ASSERT_EQ(presenter.shown.size(), 5u);
  const int up = 2, over = 0;
  for (std::uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(presenter.shown[k].index, k % 3);
    EXPECT_EQ(presenter.shown[k].colour, FrameColour(up, static_cast<int>(k % 3)));
    // The same strip keeps the same key through all its frames, even after the wrap to frame 0.
    EXPECT_EQ(presenter.shown[k].strip, presenter.shown[0].strip);
  }
  // The four ticks left the index at 1, and the hover strip goes on from there.
  EXPECT_EQ(presenter.shown[4].colour, FrameColour(over, 1));
  EXPECT_NE(presenter.shown[4].strip, presenter.shown[0].strip) << "another strip, another key";
  // The displayed picture follows, for a repaint the window asks for.
  EXPECT_EQ(Shown(button), FrameColour(over, 1));

  // From here on frames are still offered to the presenter but turned down, so the next tick has
  // to go through the view.
  presenter.shows = false;
  button.OnTimer();
  EXPECT_EQ(looks.looks, 1) << "a frame the presenter does not show is repainted";
}

}  // namespace
