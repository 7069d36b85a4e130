/*
 * Compares the progress, speed and manifest texts with exact strings, at the values where the unit
 * or the rounding changes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/binding/progress_text.h"
#include "platform/code_page.h"

namespace {

using platform::Utf16ToUtf8;

TEST(ProgressText, DownloadAmountSwitchesToGigabytesAboveOneBillionBytes) {
  struct Case {
    std::int64_t received, toReceive;
    const char* shown;
  };
  // Each amount picks its own unit, so one line can mix MB and GB. Exactly 1,000,000,000 bytes
  // still shows as 1000 MB; one byte more gives 1.0 GB.
  for (const Case& c : {
           Case{5'400'000, 20'000'000, "5 MB of 20 MB (27%)"},
           Case{1'000'000'000, 3'000'000'000, "1000 MB of 3.0 GB (33%)"},
           Case{1'000'000'001, 3'000'000'000, "1.0 GB of 3.0 GB (33%)"},
           Case{0, 1'000'000'000, "0 MB of 1000 MB (0%)"},
           Case{30, 20, "0 MB of 0 MB (150%)"},  // not capped
           Case{10, 0, "0 MB of 0 MB (100%)"},   // nothing announced
       }) {
    EXPECT_EQ(Utf16ToUtf8(DownloadAmountText(c.received, c.toReceive)), c.shown);
  }
}

TEST(ProgressText, SpeedTakesTheLargestUnitItHasReached) {
  struct Case {
    double speed;
    const char* shown;
  };
  // Unlike the download amounts, a speed changes unit on reaching the limit: exactly 1,000 is
  // already 1 KB/s.
  for (const Case& c : {
           Case{999.4, "999 B/s"},
           Case{1'000, "1 KB/s"},
           Case{999'499, "999 KB/s"},
           Case{1'000'000, "1.0 MB/s"},
           Case{12'345'678, "12.3 MB/s"},
       }) {
    EXPECT_EQ(Utf16ToUtf8(SpeedText(c.speed)), c.shown);
  }
}

TEST(ProgressText, ManifestAmountShowsOneDecimalOfMegabytes) {
  EXPECT_EQ(Utf16ToUtf8(ManifestAmountText(1'250'000, 2'000'000)), "1.2 MB of 2.0 MB");
  EXPECT_EQ(Utf16ToUtf8(ManifestAmountText(500, 100)), "0.0 MB of 0.0 MB");
}

}  // namespace
