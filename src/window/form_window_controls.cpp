#include "window/form_window_controls.h"

#include <QCoreApplication>
#include <QMetaObject>

void FormWindowControls::SetStatusCaption(const std::u16string& text) {
  // The status Tag is set before its text: a negative one is text -Tag
  // followed by a file path.
  const int tag = c_.lblStatus->Tag();
  const std::size_t pathLength = tag < 0 ? StatusArgument(texts_.Get(-tag), text).size() : 0;
  c_.lblStatus->SetCaption(QString::fromStdU16String(text), static_cast<qsizetype>(pathLength));
}

void FormWindowControls::SetDownloadCaption(const std::u16string& text) {
  c_.downloadStatus->SetCaption(QString::fromStdU16String(text));
}

void FormWindowControls::SetSpeedCaption(const std::u16string& text) {
  c_.speedStatus->SetCaption(QString::fromStdU16String(text));
}

void FormWindowControls::SetTaskbarProgress(std::int64_t position, std::int64_t max) {
  taskbar_->SetValue(position, max);
}

void FormWindowControls::SetTaskbarState(TaskbarState state) {
  taskbar_->SetState(state);
}

FormBinding::FormBinding(QObject& mainThreadContext, const MainFormControls& controls,
                         const std::unique_ptr<TaskbarProgress>& taskbar, const Texts& texts,
                         std::function<void(int)> endProcess)
    : DispatchingBinding(windowThread_, formControls_),
      windowThread_(mainThreadContext),
      formControls_(controls, taskbar, texts),
      endProcess_(std::move(endProcess)) {}

void FormBinding::QuitApplication() {
  QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                            Qt::QueuedConnection);
}
