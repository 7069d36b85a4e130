#pragma once

#include <functional>

#include <QWidget>

#include "window/main_form_controls.h"

// Animated buttons that lie on the background picture alone show their
// frames through the X server (x11_frame_presenter.h), over the background's
// pixels beneath them; where an opaque control covers part of a button, that
// part is left to the control. Call once the controls' widgets exist and
// show their pictures; widgetOf gives the widget that shows a control (null
// for none).
using WidgetLookup = std::function<QWidget*(const skin::Control& control)>;
void PresentFramesOnServer(const MainFormControls& controls, const WidgetLookup& widgetOf);
