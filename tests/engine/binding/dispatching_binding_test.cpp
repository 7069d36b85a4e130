/*
 * Checks what a window hands to its controls, from queued Fields or from calls posted to its own
 * thread, by reading what the recording controls kept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "support/test_window.h"

namespace {

using ::testing::ElementsAre;

TEST(ApplyFields, PushesOnlyFlaggedItemsInOrderAndLastValueWins) {
  TestWindow window;
  Fields fields;
  // The controls get the items in their own fixed order, not in the order set here: fileMax comes
  // first although it was set last.
  fields.SetStatusText(u"first").SetSpeedText(u"1 KB/s").SetStatusText(u"second").SetFileMax(7);

  window.ApplyFields(fields);
  window.ApplyFields(fields);  // nothing flagged any more: changes nothing

  EXPECT_THAT(window.controls().Log(),
              ElementsAre("fileMax: 7", "status: second", "speed: 1 KB/s"));
}

TEST(ApplyFields, TaskbarGetsTheNewPositionWithThePreviousMaximum) {
  TestWindow window;
  Fields fields;
  fields.SetTotalMax(500).SetTotalPosition(40);

  window.ApplyFields(fields);

  using Progress = std::pair<std::int64_t, std::int64_t>;
  // The pair holds 100, not 500: the position reaches the taskbar while the old maximum still
  // stands, and totalMax changes afterwards.
  EXPECT_THAT(window.controls().Snapshot().taskbarProgress, ElementsAre(Progress(40, 100)));
  EXPECT_EQ(window.controls().Snapshot().totalMax, 500);
}

TEST(ApplyFields, WithoutTaskbarTheBarsStillUpdate) {
  TestWindow window(/*hasTaskbar=*/false);
  Fields fields;
  fields.SetTotalPosition(3);

  window.ApplyFields(fields);
  window.SetTaskbarState(TaskbarState::Normal);

  const RecordingControls::State state = window.controls().Snapshot();
  EXPECT_EQ(state.totalPosition, 3);
  EXPECT_TRUE(state.taskbarProgress.empty());
  EXPECT_FALSE(state.taskbarState.has_value());
}

TEST(ShowCheckProgress, PostedCallReadsTheIndexWhenItRuns) {
  TestWindow window;
  auto index = std::make_shared<std::atomic<std::int64_t>>(5);
  // Hold the window's thread so that the posted call waits behind the gate.
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  window.windowThread().Post([gate] { gate.wait(); });

  window.ShowCheckProgress(index, false);
  // The index is 5 at the call and 9 once the gate opens, so a value copied at the call would show
  // up as 5.
  index->store(9);
  release.set_value();
  window.Drain();

  EXPECT_EQ(window.controls().Snapshot().totalPosition, 9);
}

}  // namespace
