#pragma once

#include <cstdint>
#include <string>

#include "engine/binding/window_binding.h"

// The controls the worker reports to, as the window's thread sees them.
// Every call happens on the window's thread.
class WindowControls {
 public:
  virtual ~WindowControls() = default;

  virtual void SetFilePosition(std::int64_t value) = 0;
  virtual void SetFileMax(std::int64_t value) = 0;
  virtual void SetTotalPosition(std::int64_t value) = 0;
  virtual void SetTotalMax(std::int64_t value) = 0;
  virtual std::int64_t TotalPosition() const = 0;
  virtual std::int64_t TotalMax() const = 0;

  virtual void SetStatusCaption(const std::u16string& text) = 0;
  virtual void SetStatusTag(int tag) = 0;
  virtual void SetDownloadCaption(const std::u16string& text) = 0;
  virtual void SetSpeedCaption(const std::u16string& text) = 0;
  virtual void SetDownloadLabelVisible(bool visible) = 0;
  virtual void SetSpeedLabelVisible(bool visible) = 0;

  virtual void SetStartEnabled(bool enabled) = 0;
  virtual void SetFullCheckEnabled(bool enabled) = 0;

  // False when the window has no taskbar interface.
  virtual bool HasTaskbar() const = 0;
  virtual void SetTaskbarProgress(std::int64_t position, std::int64_t max) = 0;
  virtual void SetTaskbarState(TaskbarState state) = 0;
};
