/*
 * Connects the form's controls to Qt widgets in both directions. A control reports a change
 * through ControlChanged, which turns it into a repaint, a move or a change of visibility, and the
 * paint handlers then read the current pixels or text from the control. The button widget also
 * passes its mouse and timer events to its control. The widgets hold plain references, so a
 * control must outlive its widget.
 */
#include "window/qt/control_widgets.h"

#include <algorithm>
#include <cstdint>

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "window/qt/qt_pixels.h"

namespace {

std::optional<skin::MouseButton> ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return skin::MouseButton::Left;
    case Qt::RightButton:
      return skin::MouseButton::Right;
    case Qt::MiddleButton:
      return skin::MouseButton::Middle;
    default:
      // Buttons without a counterpart yield nothing, and the mouse handlers then leave the control
      // alone.
      return std::nullopt;
  }
}

}  // namespace

ControlWidget::ControlWidget(skin::Control& control, QWidget& parent)
    : QWidget(&parent), control_(control) {
  setObjectName(QString::fromStdString(control.Name()));
  setGeometry(QtRectOf(control.Geometry()));
  setVisible(control.Visible());
  // Registered after the name, place and visibility have been taken over; from here on changes
  // arrive through ControlChanged.
  control_.SetView(this);
}

ControlWidget::~ControlWidget() {
  // The control must not keep a pointer to a widget that is gone.
  control_.SetView(nullptr);
}

void ControlWidget::ControlChanged(skin::ControlChange change) {
  switch (change) {
    case skin::ControlChange::Look:
      update();
      break;
    case skin::ControlChange::Geometry:
      setGeometry(QtRectOf(control_.Geometry()));
      break;
    case skin::ControlChange::Visibility:
      setVisible(control_.Visible());
      break;
    // Nothing to do for a general control; ButtonWidget handles this change in its own override.
    case skin::ControlChange::Timer:
      break;
  }
}

void PictureWidget::paintEvent(QPaintEvent* event) {
  const skin::RgbaImage& pixels = picture_.Premultiplied();
  if (pixels.Empty()) return;
  QPainter painter(this);
  // The same rectangle serves as source and target, so just the damaged part is blended and
  // nothing is scaled.
  const QRect area = event->rect();
  painter.drawImage(area, QtImageOf(pixels, true), area);
}

ButtonWidget::ButtonWidget(skin::TImgBtn& button, QWidget& parent)
    : ControlWidget(button, parent), button_(button) {
  connect(&animTimer_, &QTimer::timeout, this, [this] { button_.OnTimer(); });
  // Sets the interval from the control before the timer starts, through the same path that later
  // interval changes take.
  ControlChanged(skin::ControlChange::Timer);
  animTimer_.start();
}

void ButtonWidget::ControlChanged(skin::ControlChange change) {
  if (change == skin::ControlChange::Timer) {
    // QTimer takes an int: longer ticks than about 24 days wait that long.
    animTimer_.setInterval(
        static_cast<int>(std::min<std::uint32_t>(button_.Interval(), INT32_MAX)));
    return;
  }
  ControlWidget::ControlChanged(change);
}

void ButtonWidget::paintEvent(QPaintEvent* event) {
  const skin::PngImage& picture = button_.Picture();
  if (picture.Empty()) return;
  // Only the part to repaint is drawn (a whole strip on show is far larger
  // than what the window shows); the painter premultiplies it as it blends.
  const QImage pixels = QtImageOf(picture.Pixels());
  // Clipped to the picture: with a repaint 100 pixels wide from the left edge and a picture 60
  // wide, 60 columns are drawn, unscaled.
  const QRect area = event->rect().intersected(pixels.rect());
  QPainter painter(this);
  painter.drawImage(area.topLeft(), pixels, area);
}

void ButtonWidget::mousePressEvent(QMouseEvent* event) {
  if (const auto button = ButtonOf(event->button())) button_.MousePress(*button);
  // An accepted press stops here; otherwise Qt would offer it to the parent window, whose own
  // press handler can start dragging the window.
  event->accept();
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (const auto button = ButtonOf(event->button())) {
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // the control is told whether the pointer is still inside.
    button_.MouseRelease(*button, rect().contains(event->position().toPoint()));
  }
}

void ButtonWidget::enterEvent(QEnterEvent*) {
  button_.MouseEnter();
}

void ButtonWidget::leaveEvent(QEvent*) {
  button_.MouseLeave();
}

void BarWidget::paintEvent(QPaintEvent*) {
  const skin::RgbaImage& work = bar_.WorkBitmap();
  if (work.Empty()) return;
  QPainter painter(this);
  // The whole bitmap goes to the origin at its own size; Qt clips it to the area being repainted.
  painter.drawImage(0, 0, QtImageOf(work));
}

QFont LabelWidget::LabelFont() const {
  // The leading :: selects the global type, which the method of the same name hides inside this
  // class.
  const ::LabelFont& look = label_.Font();
  QStringList families;
  // The order matters: Qt tries the families from first to last.
  for (const std::u16string& family : look.families) {
    families.push_back(QString::fromStdU16String(family));
  }
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(look.pixelSize);
  font.setItalic(look.italic);
  return font;
}

std::u16string LabelWidget::ShownText() const {
  const QFontMetrics metrics(LabelFont());
  // The label chooses the text and calls back for the pixel width of a candidate. Measuring uses
  // the same font as paintEvent, so the measured text and the drawn text agree.
  return label_.ShownText([&metrics](std::u16string_view text) {
    return metrics.horizontalAdvance(
        QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  });
}

void LabelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(LabelFont());
  // Right-to-left text starts at the right and mirrors the alignment.
  painter.setLayoutDirection(label_.RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  painter.setPen(QColor::fromRgb(label_.Colour()));
  const Qt::Alignment alignment =
      (label_.RightAligned() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
  // The single-line flag makes Qt treat line breaks as spaces.
  painter.drawText(rect(), static_cast<int>(alignment) | Qt::TextSingleLine,
                   QString::fromStdU16String(ShownText()));
}
