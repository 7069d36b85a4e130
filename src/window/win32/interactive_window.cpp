/*
 * Shows the form's controls in a window cut to the form's region and turns mouse and timer
 * messages into calls on its image buttons. ShowForm sizes the window, makes the canvas and
 * attaches a ControlPresence to every control; a control that changes tells its presence, which
 * invalidates its area or restarts its timer. WM_PAINT composes the damaged area on the canvas in
 * list order and copies it to the screen. Pointer messages go to the top-most button, or to the
 * held one while a press lasts. Messages not handled here go on to FormWindow.
 */
#include "window/win32/interactive_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>

#include "skin/progress_bar.h"
#include "window/label.h"
#include "window/picture_box.h"
#include "window/win32/last_error.h"

namespace {

RECT RectOf(const skin::Rect& rect) {
  return {rect.left, rect.top, rect.Right(), rect.Bottom()};
}

// Ends the paint whatever happens while painting: a paint left open would be
// asked for again and again.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { dc_ = BeginPaint(window_, &paint_); }
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC Dc() const { return dc_; }
  skin::Rect Area() const {
    const RECT& area = paint_.rcPaint;
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
  }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace

// Remembers the rectangle the control was last shown in, empty when hidden, and registers as the
// control's view. A timer of 0 means the control has none; ShowForm passes other values only for
// image buttons, which is what makes the casts to TImgBtn valid.
InteractiveWindow::ControlPresence::ControlPresence(InteractiveWindow& window,
                                                    skin::Control& control, UINT_PTR timer)
    : window_(window),
      control_(control),
      shown_(control.Visible() ? control.Geometry() : skin::Rect{}),
      timer_(timer) {
  control_.SetView(this);
  if (timer_ == 0) return;
  auto& button = static_cast<skin::TImgBtn&>(control_);
  window_.StartTimer(button, timer_);
  // The first tick at once: a button cuts its frames at its first tick, at
  // the size it has then, and the worker's enabling of Start (which the
  // message loop brings, maybe before the timer's first tick) gives it the
  // whole strip's size.
  button.OnTimer();
}

InteractiveWindow::ControlPresence::~ControlPresence() {
  control_.SetView(nullptr);
  // The window may be gone before its presences, and its timers ended with it.
  if (timer_ != 0 && window_.Handle()) KillTimer(window_.Handle(), timer_);
}

void InteractiveWindow::ControlPresence::ControlChanged(skin::ControlChange change) {
  switch (change) {
    case skin::ControlChange::Look:
      window_.Invalidate(shown_);
      break;
    case skin::ControlChange::Geometry:
    case skin::ControlChange::Visibility:
      // The old and the new place both need redrawing, and shown_ still holds the old one here.
      // Hiding a control leaves the second rectangle empty, which Invalidate ignores.
      window_.Invalidate(shown_);
      shown_ = control_.Visible() ? control_.Geometry() : skin::Rect{};
      window_.Invalidate(shown_);
      break;
    case skin::ControlChange::Timer:
      if (timer_ != 0) window_.StartTimer(static_cast<const skin::TImgBtn&>(control_), timer_);
      break;
  }
}

InteractiveWindow::InteractiveWindow(TMainForm& form, Win32Launcher& launcher, HWND owner)
    : FormWindow(form, launcher) {
  Create(0, owner);
}

InteractiveWindow::~InteractiveWindow() {
  // Done before the other members go, as the presences refer to this window and use its handle to
  // stop their timers.
  presences_.clear();
}

void InteractiveWindow::ShowForm() {
  FitToForm();
  canvas_ = std::make_unique<DibSection>(form_.Width(), form_.Height());
  for (const MainFormControls::Entry& entry : form_.Controls().list) {
    UINT_PTR timer = 0;
    if (entry.description->kind == ControlKind::ImageButton) {
      timed_.push_back(static_cast<skin::TImgBtn*>(entry.control.get()));
      // Ids start at 1 because 0 stands for no timer: the first button gets id 1 and sits at
      // timed_[0].
      timer = timed_.size();
    }
    presences_.push_back(std::make_unique<ControlPresence>(*this, *entry.control, timer));
  }
  Shape();
  InvalidateRect(Handle(), nullptr, FALSE);
}

void InteractiveWindow::Shape() {
  const std::vector<skin::Rect> rects = form_.Region().Rects();
  // One buffer holds the header followed directly by the rectangles: three rectangles take 32 + 3
  // * 16 = 80 bytes.
  std::vector<std::uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  auto* region = reinterpret_cast<RGNDATA*>(data.data());
  region->rdh.dwSize = sizeof(RGNDATAHEADER);
  region->rdh.iType = RDH_RECTANGLES;
  region->rdh.nCount = static_cast<DWORD>(rects.size());
  region->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  region->rdh.rcBound = {0, 0, form_.Width(), form_.Height()};
  auto* out = reinterpret_cast<RECT*>(region->Buffer);
  for (const skin::Rect& rect : rects) *out++ = RectOf(rect);
  const HRGN shape = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
  if (!shape) ThrowLastError("ExtCreateRegion");
  // The window owns the region from here on.
  if (!SetWindowRgn(Handle(), shape, TRUE)) {
    DeleteObject(shape);
    ThrowLastError("SetWindowRgn");
  }
}

void InteractiveWindow::Invalidate(const skin::Rect& rect) {
  if (rect.Empty() || !Handle()) return;
  const RECT area = RectOf(rect);
  InvalidateRect(Handle(), &area, FALSE);
}

void InteractiveWindow::StartTimer(const skin::TImgBtn& button, UINT_PTR timer) {
  if (!Handle()) return;
  // Brings the interval within the range SetTimer works with: 0 becomes USER_TIMER_MINIMUM, which
  // is 10 ms.
  const auto interval = static_cast<UINT>(
      std::clamp<std::uint32_t>(button.Interval(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
  SetTimer(Handle(), timer, interval, nullptr);
}

void InteractiveWindow::Paint() {
  const PaintScope paint(Handle());
  const skin::Rect area = paint.Area().Intersected(canvas_->Bounds());
  if (area.Empty()) return;
  // What lies outside the region is cut away: black under the picture's
  // see-through pixels shows nowhere.
  FillBlack(area, *canvas_);
  // List order is back to front: later controls are drawn over earlier ones, and ButtonAt searches
  // the other way round.
  for (const MainFormControls::Entry& entry : form_.Controls().list) {
    const skin::Control& control = *entry.control;
    if (!control.Visible()) continue;
    const skin::Rect clip = control.Geometry().Intersected(area);
    if (clip.Empty()) continue;
    PaintControl(*entry.control, entry.description->kind, clip);
  }
  BitBlt(paint.Dc(), area.left, area.top, area.width, area.height, canvas_->Dc(), area.left,
         area.top, SRCCOPY);
}

void InteractiveWindow::PaintControl(skin::Control& control, ControlKind kind,
                                     const skin::Rect& clip) {
  const skin::Rect& place = control.Geometry();
  switch (kind) {
    case ControlKind::Picture:
      BlendPremultiplied(static_cast<TPictureBox&>(control).Premultiplied(), place.left, place.top,
                         clip, *canvas_);
      break;
    case ControlKind::ProgressBar:
      CopyPixels(static_cast<skin::TALProgressBar&>(control).WorkBitmap(), place.left, place.top,
                 clip, *canvas_);
      break;
    case ControlKind::ImageButton:
      BlendStraight(static_cast<skin::TImgBtn&>(control).Picture().Pixels(), place.left, place.top,
                    clip, *canvas_);
      break;
    case ControlKind::Label: {
      const auto& label = static_cast<TLabel&>(control);
      LabelFace& face = FaceOf(label.Font());
      const HDC dc = canvas_->Dc();
      const bool rightToLeft = label.RightToLeft();
      const std::u16string shown = label.ShownText(
          [&](std::u16string_view text) { return face.Width(dc, text, rightToLeft); });
      face.Draw(dc, shown, rightToLeft, place, clip, label.StartsAtTheRight(), label.Colour());
      break;
    }
    case ControlKind::Panel:
      break;
  }
}

// Faces are made on first use and kept, so labels with equal fonts share one. They sit behind
// unique_ptr, so a returned reference stays valid when the list grows.
LabelFace& InteractiveWindow::FaceOf(const LabelFont& font) {
  for (const std::unique_ptr<LabelFace>& face : faces_) {
    if (face->Font() == font) return *face;
  }
  faces_.push_back(std::make_unique<LabelFace>(font));
  return *faces_.back();
}

skin::TImgBtn* InteractiveWindow::ButtonAt(int x, int y) {
  const std::vector<MainFormControls::Entry>& list = form_.Controls().list;
  // Runs from the top-most control down. Pictures are passed over, so a button lying under a
  // picture still gets the pointer.
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
    const skin::Control& control = *entry->control;
    if (entry->description->kind == ControlKind::Picture || !control.Visible() ||
        !control.Geometry().Contains(x, y)) {
      continue;
    }
    // The top-most control there takes the pointer, a button or not.
    if (entry->description->kind != ControlKind::ImageButton) return nullptr;
    return static_cast<skin::TImgBtn*>(entry->control.get());
  }
  return nullptr;
}

void InteractiveWindow::MouseMove(int x, int y) {
  // The system reports leaving once per request, so tracking is asked for again after each
  // WM_MOUSELEAVE.
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  skin::TImgBtn* under = ButtonAt(x, y);
  // While a button is held, it alone hears of the pointer coming and going.
  if (pressed_) under = pressed_->Geometry().Contains(x, y) ? pressed_ : nullptr;
  if (under == hovered_) return;
  skin::TImgBtn* left = hovered_;
  // Updated before the handlers run, so a pointer move arriving from within them is compared with
  // the new state.
  hovered_ = under;
  if (left) left->MouseLeave();
  if (under) under->MouseEnter();
}

void InteractiveWindow::MouseLeft() {
  trackingLeave_ = false;
  // During a hold hovered_ stays as it is; the release settles it through MouseMove.
  if (pressed_) return;
  skin::TImgBtn* left = hovered_;
  hovered_ = nullptr;
  if (left) left->MouseLeave();
}

void InteractiveWindow::MousePress(skin::MouseButton which, int x, int y) {
  // A second mouse button pressed during a hold goes to the held button, wherever the pointer is;
  // only the first press takes the capture and is stored in pressedWith_.
  skin::TImgBtn* button = pressed_ ? pressed_ : ButtonAt(x, y);
  if (!button) return;
  if (!pressed_) {
    pressed_ = button;
    pressedWith_ = which;
    SetCapture(Handle());
  }
  button->MousePress(which);
}

void InteractiveWindow::MouseRelease(skin::MouseButton which, int x, int y) {
  skin::TImgBtn* button = pressed_;
  if (!button) return;
  // Only the mouse button that began the hold ends it: with left held, a right release still
  // reaches the control but the hold goes on. The state is cleared before ReleaseCapture, which
  // sends WM_CAPTURECHANGED at once.
  if (pressedWith_ == which) {
    pressed_ = nullptr;
    pressedWith_.reset();
    ReleaseCapture();
  }
  // A click may close the windows: nothing of the window is used after it
  // but the pointer's new place.
  button->MouseRelease(which, button->Geometry().Contains(x, y));
  if (Handle()) MouseMove(x, y);
}

LRESULT InteractiveWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Signed, since a captured pointer can be left of or above the window. The values mean something
  // only in the mouse cases below; for other messages lParam holds something else.
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_PAINT:
      if (!canvas_) return Default(message, wParam, lParam);
      Paint();
      return 0;
    case WM_TIMER:
      // The range check comes before the subtraction, so id 0 and ids beyond the list never index
      // it.
      if (wParam >= 1 && wParam <= timed_.size()) timed_[wParam - 1]->OnTimer();
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(x, y);
      return 0;
    case WM_MOUSELEAVE:
      MouseLeft();
      return 0;
    case WM_LBUTTONDOWN:
      MousePress(skin::MouseButton::Left, x, y);
      return 0;
    case WM_RBUTTONDOWN:
      MousePress(skin::MouseButton::Right, x, y);
      return 0;
    case WM_MBUTTONDOWN:
      MousePress(skin::MouseButton::Middle, x, y);
      return 0;
    case WM_LBUTTONUP:
      MouseRelease(skin::MouseButton::Left, x, y);
      return 0;
    case WM_RBUTTONUP:
      MouseRelease(skin::MouseButton::Right, x, y);
      return 0;
    case WM_MBUTTONUP:
      MouseRelease(skin::MouseButton::Middle, x, y);
      return 0;
    case WM_CAPTURECHANGED:
      // Capture taken away (a box came up): the press is forgotten.
      if (reinterpret_cast<HWND>(lParam) != Handle()) {
        pressed_ = nullptr;
        pressedWith_.reset();
      }
      return 0;
    default:
      return FormWindow::OnMessage(message, wParam, lParam);
  }
}
