#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "window/taskbar_progress.h"

// The launcher's progress on its dock or task-manager entry: the session
// bus's launcher-entry "Update" signal (com.canonical.Unity.LauncherEntry),
// which docks and task managers read for the entry of a desktop file. It
// stands where a taskbar button's progress would be.
class DbusTaskbarProgress final : public TaskbarProgress {
 public:
  // Nothing when there is no session bus: the window then has no taskbar.
  static std::unique_ptr<TaskbarProgress> Create(const QString& desktopEntryName);

  void SetState(TaskbarState state) override;
  void SetValue(std::int64_t position, std::int64_t max) override;

 private:
  explicit DbusTaskbarProgress(QString applicationUri)
      : applicationUri_(std::move(applicationUri)) {}
  void Send();

  QString applicationUri_;
  bool visible_ = false;
  double fraction_ = 0;
};
