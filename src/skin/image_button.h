#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "skin/control.h"
#include "skin/frame_presenter.h"
#include "skin/frame_strip.h"
#include "skin/picture.h"
#include "skin/png_image.h"

namespace skin {

// Which picture family a button shows.
enum TImgBtnState { isDisabled = 0, isDown = 1, isOver = 2, isUp = 3 };

// The launcher's push button: a picture control that shows one of four state
// pictures (normal, hover, pressed, disabled) and can animate each state from
// a frame strip (frame_strip.h). Every state change and every animation tick
// copies the right picture or frame into the displayed picture; with AutoSize
// on the control takes the size of whatever it displays.
//
// A window description sets the four state pictures by assigning them
// (UpPict().Assign(...)): their change notification cuts the frames, at the
// control's size of that moment. The toolkit that shows the button calls
// OnTimer every Interval milliseconds (ControlChange::Timer says when the
// interval changed) and delivers the mouse. Main thread only.
class TImgBtn : public Control {
 public:
  TImgBtn();

  // The displayed picture. Setting it shows the image: the control repaints
  // and, with AutoSize on, takes the image's size (an empty image keeps the
  // size the control has).
  const PngImage& Picture() const { return picture_; }
  void SetPicture(const PngImage& image);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  bool Enabled() const { return enabled_; }
  // Shows the whole UpPict (enabled) or DisPict (disabled), not a frame.
  void SetEnabled(bool enabled);

  std::uint32_t FramesCount() const { return framesCount_; }
  // Restarts the animation at frame 0; a new count other than 0 has all four
  // frame lists recut at the next tick, 0 is taken as 1 and recuts nothing.
  void SetFramesCount(std::uint32_t count);

  std::uint32_t Interval() const { return interval_; }
  // The animation tick, in milliseconds.
  void SetInterval(std::uint32_t milliseconds);

  // Frames of a strip are handed to the presenter first; only those it does
  // not show repaint the button. The displayed picture follows them either
  // way, so that a repaint for any other reason shows the frame on screen.
  void SetFramePresenter(std::unique_ptr<FramePresenter> presenter);

  skin::Picture& UpPict() { return upPict_; }
  // Runs a decode SetOverPictLater left waiting first.
  skin::Picture& OverPict();
  skin::Picture& DownPict() { return downPict_; }
  skin::Picture& DisPict() { return disPict_; }
  // Copy the image into the state picture (whose change notification cuts
  // the frames) and cut the frames once more from the given image: a strip
  // that does not fit is reported both times.
  void SetUpPict(const PngImage& image);
  void SetOverPict(const PngImage& image);
  void SetDownPict(const PngImage& image);
  void SetDisPict(const PngImage& image);
  // SetOverPict with the image that `decode` gives, once the hover picture is
  // first needed (the pointer comes over the button, or OverPict is asked
  // for): a hover strip costs as much to decode and to hold as the normal
  // one, and many runs never show it. A decode that raises is reported to the
  // user; the button then keeps the hover picture it had.
  void SetOverPictLater(std::function<PngImage()> decode);

  TImgBtnState State() const { return state_; }
  std::uint32_t FrameIndex() const { return frameIndex_; }

  // One animation tick: cuts the frame lists when FramesCount changed, shows
  // the current state's frame and advances the frame index.
  void OnTimer();
  // The change notification of the four state pictures: recuts the sender's
  // frames. Raises platform::Exception("Invalid picture!") for any other
  // sender.
  void OnChange(const skin::Picture& sender);

  // The mouse, as the toolkit delivers it: a press on the control, a
  // release (inside: over the control), the pointer coming and leaving.
  void MousePress(MouseButton button);
  void MouseRelease(MouseButton button, bool inside);
  void MouseEnter();
  void MouseLeave();

  // Runs when the left button was pressed on the enabled control and
  // released over it.
  void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }

 private:
  void MouseDown(MouseButton button);
  void MouseUp(MouseButton button);

  // Cuts picture into frames at the control's current size: no frames for an
  // empty picture or one of exactly the control's size; a strip of the wrong
  // size is reported to the user and leaves the list empty.
  void Preprocess(const PngImage& picture, StripFrames& frames);
  // With AutoSize on, takes the displayed picture's size.
  void FitPicture();
  // Makes image the displayed picture and tells whether its pixels differ
  // from those displayed before.
  bool TakePicture(const PngImage& image);
  // Shows frame FrameIndex of frames, or the whole picture when the state has
  // no frames.
  void ShowFrameOr(StripFrames& frames, const skin::Picture& picture);
  // Runs the decode SetOverPictLater left waiting, if any.
  void DecodeOverPict();

  skin::Picture overPict_;
  skin::Picture downPict_;
  skin::Picture upPict_;
  skin::Picture disPict_;
  StripFrames overFrames_;
  StripFrames downFrames_;
  StripFrames upFrames_;
  StripFrames disFrames_;
  std::function<PngImage()> pendingOver_;
  std::unique_ptr<FramePresenter> presenter_;
  std::function<void()> onClick_;

  PngImage picture_;
  bool autoSize_ = false;
  bool enabled_ = true;
  bool pressed_ = false;
  // A left press on the enabled control that a left release over it makes a
  // click; unlike pressed_, other buttons' releases do not clear it.
  bool clickArmed_ = false;
  bool framesReady_ = false;
  std::uint32_t framesCount_ = 1;
  std::uint32_t frameIndex_ = 0;
  std::uint32_t interval_ = 1000;
  TImgBtnState state_ = isUp;
};

}  // namespace skin
