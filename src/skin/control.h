#pragma once

#include <string>

#include "skin/pixel_mask.h"

namespace skin {

// What changed about a control, for the window that shows it.
enum class ControlChange {
  Look,        // its pixels: repaint its rectangle
  Geometry,    // its place or size
  Visibility,  // shown or hidden
  Timer,       // its animation interval
};

// How a control reaches the window that shows it. Each toolkit (Qt, Win32)
// gives every control one: the control says what changed, the toolkit
// repaints, moves, shows or hides its own window object.
class ControlView {
 public:
  virtual ~ControlView() = default;
  virtual void ControlChanged(ControlChange change) = 0;
};

// Mouse buttons as controls see them.
enum class MouseButton { Left, Right, Middle };

// What every control of the window description has: a name, a rectangle in
// the window, a visibility and a Tag (which the status protocol and the drag
// areas read). No toolkit: the behaviour lives here, the toolkit draws.
class Control {
 public:
  Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  const Rect& Geometry() const { return geometry_; }
  int Width() const { return geometry_.width; }
  int Height() const { return geometry_.height; }
  void SetGeometry(const Rect& geometry);
  void Resize(int width, int height) {
    SetGeometry({geometry_.left, geometry_.top, width, height});
  }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // The view hears of every later change; null detaches it.
  void SetView(ControlView* view) { view_ = view; }

 protected:
  void Notify(ControlChange change) {
    if (view_ != nullptr) view_->ControlChanged(change);
  }

 private:
  std::string name_;
  Rect geometry_;
  bool visible_ = true;
  int tag_ = 0;
  ControlView* view_ = nullptr;
};

}  // namespace skin
