#pragma once

#include <cstdint>
#include <string>

// The pending window update: what the worker wants the window to show next.
// Written only by the worker that owns it, read by ApplyFields while that
// worker waits, so it needs no lock. Each item carries a "changed" flag;
// ApplyFields pushes the flagged items and clears their flags.
struct Fields {
  std::int64_t filePosition = 0;
  std::int64_t fileMax = 0;
  std::int64_t totalPosition = 0;
  std::int64_t totalMax = 0;
  std::u16string statusText;
  std::u16string downloadText;
  std::u16string speedText;

  bool filePositionChanged = false;
  bool fileMaxChanged = false;
  bool totalPositionChanged = false;
  bool totalMaxChanged = false;
  bool statusTextChanged = false;
  bool downloadTextChanged = false;
  bool speedTextChanged = false;

  Fields& SetFilePosition(std::int64_t value) {
    return Store(filePosition, filePositionChanged, value);
  }
  Fields& SetFileMax(std::int64_t value) { return Store(fileMax, fileMaxChanged, value); }
  Fields& SetTotalPosition(std::int64_t value) {
    return Store(totalPosition, totalPositionChanged, value);
  }
  Fields& SetTotalMax(std::int64_t value) { return Store(totalMax, totalMaxChanged, value); }
  Fields& SetStatusText(std::u16string value) {
    return Store(statusText, statusTextChanged, std::move(value));
  }
  Fields& SetDownloadText(std::u16string value) {
    return Store(downloadText, downloadTextChanged, std::move(value));
  }
  Fields& SetSpeedText(std::u16string value) {
    return Store(speedText, speedTextChanged, std::move(value));
  }

 private:
  template <typename T>
  Fields& Store(T& item, bool& changed, T value) {
    item = std::move(value);
    changed = true;
    return *this;
  }
};
