#include "skin/image_button.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "skin/frame_strip.h"

namespace skin {
namespace {

// The image control's own size until a picture or the window sets another.
constexpr int kInitialSide = 105;

}  // namespace

TImgBtn::TImgBtn() {
  Resize(kInitialSide, kInitialSide);
  for (skin::Picture* picture : {&overPict_, &downPict_, &upPict_, &disPict_}) {
    picture->SetOnChange([this](const skin::Picture& sender) { OnChange(sender); });
  }
}

void TImgBtn::SetPicture(const PngImage& image) {
  // The button's own rectangle, and only that, is repainted.
  if (TakePicture(image)) Notify(ControlChange::Look);
}

bool TImgBtn::TakePicture(const PngImage& image) {
  // A tick of a still picture shows the very pixels shown already: nothing
  // on screen changes, so nothing is repainted.
  const bool samePixels = image.Pixels().Key() == picture_.Pixels().Key();
  picture_ = image;
  FitPicture();
  return !samePixels;
}

void TImgBtn::SetAutoSize(bool on) {
  autoSize_ = on;
  FitPicture();
}

void TImgBtn::FitPicture() {
  // Showing nothing keeps the size the control has.
  if (autoSize_ && !picture_.Empty()) Resize(picture_.Width(), picture_.Height());
}

void TImgBtn::SetEnabled(bool enabled) {
  if (enabled) {
    SetPicture(upPict_.Image());
    state_ = isUp;
  } else {
    SetPicture(disPict_.Image());
    state_ = isDisabled;
  }
  enabled_ = enabled;
}

void TImgBtn::SetFramesCount(std::uint32_t count) {
  frameIndex_ = 0;
  if (count == 0) {
    framesCount_ = 1;
  } else {
    framesCount_ = count;
    framesReady_ = false;
  }
}

void TImgBtn::SetInterval(std::uint32_t milliseconds) {
  interval_ = milliseconds;
  Notify(ControlChange::Timer);
}

void TImgBtn::SetFramePresenter(std::unique_ptr<FramePresenter> presenter) {
  presenter_ = std::move(presenter);
}

void TImgBtn::SetUpPict(const PngImage& image) {
  upPict_.Assign(image);
  Preprocess(image, upFrames_);
}

skin::Picture& TImgBtn::OverPict() {
  DecodeOverPict();
  return overPict_;
}

void TImgBtn::SetOverPict(const PngImage& image) {
  pendingOver_ = nullptr;
  overPict_.Assign(image);
  Preprocess(image, overFrames_);
}

void TImgBtn::SetDownPict(const PngImage& image) {
  downPict_.Assign(image);
  Preprocess(image, downFrames_);
}

void TImgBtn::SetDisPict(const PngImage& image) {
  disPict_.Assign(image);
  Preprocess(image, disFrames_);
}

void TImgBtn::SetOverPictLater(std::function<PngImage()> decode) {
  pendingOver_ = std::move(decode);
}

void TImgBtn::DecodeOverPict() {
  if (!pendingOver_) return;
  const std::function<PngImage()> decode = std::move(pendingOver_);
  pendingOver_ = nullptr;
  try {
    SetOverPict(decode());
  } catch (const std::exception& error) {
    platform::ShowException(error);
  }
}

void TImgBtn::OnTimer() {
  if (!framesReady_) {
    framesReady_ = true;
    Preprocess(overPict_.Image(), overFrames_);
    Preprocess(downPict_.Image(), downFrames_);
    Preprocess(upPict_.Image(), upFrames_);
    Preprocess(disPict_.Image(), disFrames_);
  }
  switch (state_) {
    case isDisabled:
      ShowFrameOr(disFrames_, disPict_);
      break;
    case isDown:
      ShowFrameOr(downFrames_, downPict_);
      break;
    case isOver:
      DecodeOverPict();
      ShowFrameOr(overFrames_, overPict_);
      break;
    case isUp:
      ShowFrameOr(upFrames_, upPict_);
      break;
  }
  frameIndex_ = (frameIndex_ + 1) % framesCount_;
}

void TImgBtn::OnChange(const skin::Picture& sender) {
  if (&sender == &overPict_) {
    Preprocess(sender.Image(), overFrames_);
  } else if (&sender == &downPict_) {
    Preprocess(sender.Image(), downFrames_);
  } else if (&sender == &upPict_) {
    Preprocess(sender.Image(), upFrames_);
  } else if (&sender == &disPict_) {
    Preprocess(sender.Image(), disFrames_);
  } else {
    throw platform::Exception("Invalid picture!");
  }
}

void TImgBtn::MouseDown(MouseButton button) {
  if (button != MouseButton::Left || !enabled_) return;
  ShowFrameOr(downFrames_, downPict_);
  pressed_ = true;
  state_ = isDown;
}

void TImgBtn::MouseUp(MouseButton button) {
  if (button == MouseButton::Left && enabled_) {
    ShowFrameOr(upFrames_, upPict_);
    state_ = isUp;
  }
  pressed_ = false;
}

void TImgBtn::MouseEnter() {
  if (!enabled_ || pressed_) return;
  DecodeOverPict();
  ShowFrameOr(overFrames_, overPict_);
  state_ = isOver;
}

void TImgBtn::MouseLeave() {
  if (!enabled_ || pressed_) return;
  ShowFrameOr(upFrames_, upPict_);
  state_ = isUp;
}

void TImgBtn::MousePress(MouseButton button) {
  if (button == MouseButton::Left) clickArmed_ = enabled_;
  MouseDown(button);
}

void TImgBtn::MouseRelease(MouseButton button, bool inside) {
  MouseUp(button);
  if (button != MouseButton::Left) return;
  const bool click = clickArmed_ && enabled_ && inside;
  clickArmed_ = false;
  if (click && onClick_) onClick_();
}

void TImgBtn::Preprocess(const PngImage& picture, StripFrames& frames) {
  frames = StripFrames();
  if (picture.Empty()) return;
  const int width = Width();
  const int height = Height();
  if (picture.Width() == width && picture.Height() == height) return;
  // PngImage holds 8-bit RGBA whatever the file's layout (palette, grey,
  // 16-bit channels), so every strip arrives here as truecolour.
  const std::int64_t stripHeight = static_cast<std::int64_t>(framesCount_) * height;
  if (picture.Width() == width && picture.Height() == stripHeight) {
    frames = StripFrames(picture, width, height, framesCount_);
    return;
  }
  const std::u16string name = platform::Utf8ToUtf16(Name());
  platform::ShowMessage(
      u"Wymiarowości się nie zgadzają w \"" + name + u"\".",
      platform::DecimalText(picture.Width()) + u"x" + platform::DecimalText(picture.Height()) +
          u"; " + platform::DecimalText(width) + u"x" + platform::DecimalText(stripHeight),
      platform::MessageIcon::None);
}

void TImgBtn::ShowFrameOr(StripFrames& frames, const skin::Picture& picture) {
  if (frames.Empty()) {
    SetPicture(picture.Image());
  } else {
    // A list holds FramesCount frames as they were cut; a new count restarts
    // the index at 0 and recuts before the index moves on.
    LAUNCHER_ASSERT(frameIndex_ < frames.Count());
    // Let go of the frame on show first: the next one is then built in its
    // pixels, not in a copy of them, on every tick.
    picture_ = PngImage();
    // A new frame always differs from the empty picture just left.
    const PngImage& frame = frames.Frame(frameIndex_);
    TakePicture(frame);
    if (!presenter_ || !presenter_->Show(frames.StripKey(), frameIndex_, frame)) {
      Notify(ControlChange::Look);
    }
  }
}

}  // namespace skin
