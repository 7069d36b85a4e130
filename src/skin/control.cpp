/*
 * Stores a control's rectangle and visibility, and notifies the view only after a value has really
 * changed.
 */
#include "skin/control.h"

namespace skin {

void Control::SetGeometry(const Rect& geometry) {
  if (geometry == geometry_) return;
  geometry_ = geometry;
  Notify(ControlChange::Geometry);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(ControlChange::Visibility);
}

}  // namespace skin
