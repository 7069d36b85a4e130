#include "window/qt/server_frames.h"

#include <algorithm>

#include <QImage>
#include <QRegion>

#include "window/qt/qt_pixels.h"
#include "window/qt/x11_frame_presenter.h"

namespace {

// Whether every pixel of the premultiplied image is fully opaque.
bool Opaque(const QImage& pixels) {
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    if (!std::all_of(row, row + pixels.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; }))
      return false;
  }
  return true;
}

// The part of the button's rectangle, in its own coordinates, that shows the
// button over the background, or nothing when the frames must be painted: a
// control under the button would have to be part of each frame, and one over
// it that lets the frame show through would need the frame beneath it.
QRegion OwnPart(const MainFormControls& controls, const WidgetLookup& widgetOf,
                const skin::TImgBtn& button) {
  const QRect area = QtRectOf(button.Geometry());
  QRegion own(area);
  bool above = false;
  for (const MainFormControls::Entry& entry : controls.list) {
    const skin::Control& other = *entry.control;
    const QRect geometry = QtRectOf(other.Geometry());
    if (&other == &button) {
      above = true;
      continue;
    }
    if (&other == controls.background || !other.Visible() || !geometry.intersects(area)) continue;
    const QRect overlap = geometry.intersected(area);
    if (!above) return {};
    // What the control itself draws there, with nothing beneath it.
    QWidget* widget = widgetOf(other);
    if (!widget) return {};
    QImage look(overlap.size(), QImage::Format_ARGB32_Premultiplied);
    look.fill(Qt::transparent);
    widget->render(&look, QPoint(), QRegion(overlap.translated(-geometry.topLeft())),
                   QWidget::DrawChildren);
    if (!Opaque(look)) return {};
    own -= overlap;
  }
  return own.translated(-area.topLeft());
}

}  // namespace

void PresentFramesOnServer(const MainFormControls& controls, const WidgetLookup& widgetOf) {
  const TPictureBox& background = *controls.background;
  const QImage backdrop = QtImageOf(background.Premultiplied(), true);
  for (const MainFormControls::Entry& entry : controls.list) {
    auto* button = dynamic_cast<skin::TImgBtn*>(entry.control.get());
    QWidget* widget = button ? widgetOf(*button) : nullptr;
    if (!widget || button->FramesCount() < 2) continue;
    const QRegion own = OwnPart(controls, widgetOf, *button);
    if (own.isEmpty()) continue;
    const QRect area = QtRectOf(button->Geometry());
    const QPoint backgroundAt(background.Geometry().left, background.Geometry().top);
    button->SetFramePresenter(
        MakeX11FramePresenter(*widget, backdrop.copy(area.translated(-backgroundAt)), own));
  }
}
