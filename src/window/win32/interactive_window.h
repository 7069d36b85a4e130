#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "skin/control.h"
#include "skin/image_button.h"
#include "window/win32/dib_section.h"
#include "window/win32/form_window.h"
#include "window/win32/label_face.h"

// The interactive window: owned by the background window (so above it and
// without a taskbar button of its own), cut down to the form's region, and
// showing the form's controls. It paints them itself, double-buffered: the
// background picture, then each visible control in list order in its
// rectangle; a control that changes repaints its rectangle alone. Image
// buttons get their animation timers and the mouse.
class InteractiveWindow final : public FormWindow {
 public:
  InteractiveWindow(TMainForm& form, Win32Launcher& launcher, HWND owner);
  ~InteractiveWindow() override;

  void ShowForm() override;

 private:
  // How a control reaches this window: its changes repaint, move or retime.
  class ControlPresence final : public skin::ControlView {
   public:
    ControlPresence(InteractiveWindow& window, skin::Control& control, UINT_PTR timer);
    ~ControlPresence() override;
    ControlPresence(const ControlPresence&) = delete;
    ControlPresence& operator=(const ControlPresence&) = delete;

    void ControlChanged(skin::ControlChange change) override;

   private:
    InteractiveWindow& window_;
    skin::Control& control_;
    skin::Rect shown_;
    // The button's animation timer, 0 for every other control.
    UINT_PTR timer_;
  };

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Shape();
  void Invalidate(const skin::Rect& rect);
  void StartTimer(const skin::TImgBtn& button, UINT_PTR timer);
  void Paint();
  void PaintControl(skin::Control& control, ControlKind kind, const skin::Rect& clip);
  LabelFace& FaceOf(const LabelFont& font);

  // The top-most visible button at (x, y), if any.
  skin::TImgBtn* ButtonAt(int x, int y);
  void MouseMove(int x, int y);
  void MousePress(skin::MouseButton which, int x, int y);
  void MouseRelease(skin::MouseButton which, int x, int y);
  void MouseLeft();

  std::unique_ptr<DibSection> canvas_;
  std::vector<std::unique_ptr<ControlPresence>> presences_;
  std::vector<std::unique_ptr<LabelFace>> faces_;
  // The buttons' timers by id (id - 1 is the index).
  std::vector<skin::TImgBtn*> timed_;
  skin::TImgBtn* hovered_ = nullptr;
  skin::TImgBtn* pressed_ = nullptr;
  std::optional<skin::MouseButton> pressedWith_;
  bool trackingLeave_ = false;
};
