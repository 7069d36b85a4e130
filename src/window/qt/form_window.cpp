#include "window/qt/form_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include "window/form_description.h"
#include "window/qt/control_widgets.h"
#include "window/qt/input_shape.h"
#include "window/qt/qt_launcher.h"
#include "window/qt/qt_pixels.h"
#include "window/qt/scratch_memory.h"
#include "window/qt/server_frames.h"

namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FormWindow::FormWindow(TMainForm& form, QtLauncher& launcher, FormWindow* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), form_(form), launcher_(launcher) {
  if (owner) {
    // Owned by the main window: kept above it, no taskbar entry of its own.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  }
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(Utf8(kMainForm.caption));
  setFixedSize(form_.Width(), form_.Height());
  QFont font(Utf8(kMainForm.fontFace));
  font.setPixelSize(kMainForm.fontPixelSize);
  setFont(font);
  // The widgets come with the controls, before the creation handler runs:
  // the buttons' animation ticks then run from the start, as the form's
  // worker (which the handler starts) may enable Start at any moment, and
  // a button cuts its frames at its first tick.
  if (!form_.IsBackground()) MakeControlWidgets();
}

FormWindow::~FormWindow() {
  // The browser shows on this window: it goes first.
  news_.reset();
}

QWidget* FormWindow::WidgetOf(const skin::Control& control) const {
  const auto found = widgets_.find(&control);
  return found == widgets_.end() ? nullptr : found->second;
}

void FormWindow::ShowForm() {
  setFixedSize(form_.Width(), form_.Height());
  if (form_.IsBackground()) {
    // Presses on fully transparent pixels go to whatever lies behind.
    if (!form_.Layer().Empty()) setMask(QtRegionOf(form_.LayerMask()));
    update();
    return;
  }
  ShowControls();
}

void FormWindow::MakeControlWidgets() {
  for (const MainFormControls::Entry& entry : form_.Controls().list) {
    skin::Control& control = *entry.control;
    QWidget* widget = nullptr;
    switch (entry.description->kind) {
      case ControlKind::Picture:
        widget = new PictureWidget(dynamic_cast<TPictureBox&>(control), *this);
        break;
      case ControlKind::ProgressBar:
        widget = new BarWidget(dynamic_cast<skin::TALProgressBar&>(control), *this);
        break;
      case ControlKind::ImageButton:
        widget = new ButtonWidget(dynamic_cast<skin::TImgBtn&>(control), *this);
        break;
      case ControlKind::Label:
        widget = new LabelWidget(dynamic_cast<TLabel&>(control), *this);
        break;
      case ControlKind::Panel:
        widget = new ControlWidget(control, *this);
        break;
    }
    widgets_[&control] = widget;
  }
}

void FormWindow::ShowControls() {
  const MainFormControls& controls = form_.Controls();
  PresentFramesOnServer(controls,
                        [this](const skin::Control& control) { return WidgetOf(control); });
  ShapeAlphaWindow(*this, QtRegionOf(form_.Region()), QtRegionOf(form_.Drawn()));
  const LauncherEnvironment& environment = form_.Environment();
  news_ =
      std::make_unique<NewsPanel>(*this, *WidgetOf(*controls.Panel1), environment.LauncherFolder(),
                                  [open = environment.openAddress](const QUrl& address) {
                                    open(address.toString().toStdU16String());
                                  });
  // Once the windows are up, what setting them up freed goes back.
  QTimer::singleShot(0, this, &ReturnScratchMemory);
}

void FormWindow::paintEvent(QPaintEvent*) {
  if (!form_.IsBackground() || form_.Layer().Empty()) return;
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, QtImageOf(form_.Layer(), true));
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton ||
      form_.WMNCHitTest(at.x(), at.y()) != TMainForm::HitTest::Caption) {
    event->ignore();
    return;
  }
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  manualDragOffset_ = event->globalPosition().toPoint() - pos();
}

void FormWindow::mouseMoveEvent(QMouseEvent* event) {
  if (manualDragOffset_) move(event->globalPosition().toPoint() - *manualDragOffset_);
}

void FormWindow::mouseReleaseEvent(QMouseEvent*) {
  manualDragOffset_.reset();
}

void FormWindow::moveEvent(QMoveEvent*) {
  launcher_.Follow(*this);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  // Closing the main window ends the application.
  if (form_.IsBackground()) QCoreApplication::quit();
}
