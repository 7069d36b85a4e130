/*
 * Broadcasts a progress fraction and its visibility as a session bus signal. Each setter updates
 * its own half of the state and then Send transmits both halves, so a receiver needs no earlier
 * signal to know the full state.
 */
#include "window/qt/dbus_taskbar_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace {

constexpr char kObjectPath[] = "/com/canonical/unity/launcherentry/launcher";
constexpr char kInterface[] = "com.canonical.Unity.LauncherEntry";

}  // namespace

std::unique_ptr<TaskbarProgress> DbusTaskbarProgress::Create(const QString& desktopEntryName) {
  if (!QDBusConnection::sessionBus().isConnected()) return nullptr;
  return std::unique_ptr<TaskbarProgress>(
      new DbusTaskbarProgress("application://" + desktopEntryName + ".desktop"));
}

void DbusTaskbarProgress::SetState(TaskbarState state) {
  // Every state other than Normal hides the progress; the fraction is kept for when it shows
  // again.
  visible_ = state == TaskbarState::Normal;
  Send();
}

void DbusTaskbarProgress::SetValue(std::int64_t position, std::int64_t max) {
  // A maximum of zero or less gives 0 and avoids the division. 50 of 200 gives 0.25, and 300 of
  // 200 gives 1.5, which is cut to 1.
  fraction_ = max > 0 ? static_cast<double>(position) / static_cast<double>(max) : 0.0;
  if (fraction_ < 0) fraction_ = 0;
  if (fraction_ > 1) fraction_ = 1;
  Send();
}

void DbusTaskbarProgress::Send() {
  QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kInterface, "Update");
  signal << applicationUri_ << QVariantMap{{"progress", fraction_}, {"progress-visible", visible_}};
  QDBusConnection::sessionBus().send(signal);
}
