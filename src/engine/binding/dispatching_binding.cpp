/*
 * Wraps each window operation in a task for thread_, so that controls_ is touched only inside
 * those tasks. The caller waits in Run until its task is done, except for check progress sent with
 * wait = false. That wait is what lets the tasks use the caller's arguments and locals by
 * reference.
 */
#include "engine/binding/dispatching_binding.h"

void DispatchingBinding::ApplyFields(Fields& fields) {
  thread_.Run([&] {
    if (fields.filePositionChanged) {
      controls_.SetFilePosition(fields.filePosition);
      fields.filePositionChanged = false;
    }
    if (fields.fileMaxChanged) {
      controls_.SetFileMax(fields.fileMax);
      fields.fileMaxChanged = false;
    }
    if (fields.totalPositionChanged) {
      controls_.SetTotalPosition(fields.totalPosition);
      // The taskbar gets the bar as it stands: a maximum set in this same
      // batch is applied only below.
      if (controls_.HasTaskbar()) {
        controls_.SetTaskbarProgress(controls_.TotalPosition(), controls_.TotalMax());
      }
      fields.totalPositionChanged = false;
    }
    // A new maximum alone leaves the taskbar as it was; the value reaches it with a later position
    // change.
    if (fields.totalMaxChanged) {
      controls_.SetTotalMax(fields.totalMax);
      fields.totalMaxChanged = false;
    }
    if (fields.statusTextChanged) {
      controls_.SetStatusCaption(fields.statusText);
      fields.statusTextChanged = false;
    }
    if (fields.downloadTextChanged) {
      controls_.SetDownloadCaption(fields.downloadText);
      fields.downloadTextChanged = false;
    }
    if (fields.speedTextChanged) {
      controls_.SetSpeedCaption(fields.speedText);
      fields.speedTextChanged = false;
    }
  });
}

void DispatchingBinding::SetButtonsEnabled(bool enabled) {
  thread_.Run([&] {
    controls_.SetStartEnabled(enabled);
    controls_.SetFullCheckEnabled(enabled);
  });
}

void DispatchingBinding::SetStatusId(int tag) {
  thread_.Run([&] { controls_.SetStatusTag(tag); });
}

void DispatchingBinding::ShowTransferLabels(bool visible) {
  thread_.Run([&] {
    controls_.SetDownloadLabelVisible(visible);
    controls_.SetSpeedLabelVisible(visible);
  });
}

void DispatchingBinding::ShowSpeedLabel() {
  thread_.Run([&] { controls_.SetSpeedLabelVisible(true); });
}

void DispatchingBinding::SetTaskbarState(TaskbarState state) {
  thread_.Run([&] {
    if (controls_.HasTaskbar()) controls_.SetTaskbarState(state);
  });
}

std::int64_t DispatchingBinding::TotalMax() {
  std::int64_t max = 0;
  thread_.Run([&] { max = controls_.TotalMax(); });
  return max;
}

void DispatchingBinding::ShowCheckProgress(std::shared_ptr<const std::atomic<std::int64_t>> index,
                                           bool wait) {
  // The task holds its own copy of the pointer, since a posted task can run after this call has
  // returned. It loads the counter only when it runs: if the count goes from 5 to 9 before then,
  // the bar goes straight to 9.
  auto show = [this, index = std::move(index)] { controls_.SetTotalPosition(index->load()); };
  if (wait) {
    thread_.Run(show);
  } else {
    thread_.Post(show);
  }
}
