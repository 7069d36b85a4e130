/*
 * Claims launcher paths through SingleInstance and checks who gets an object and who gets null. A
 * refused claim reaches the first holder as a message, so its callback runs only when this thread
 * pumps messages; the claim lasts as long as the returned object.
 */
#include "window/win32/single_instance.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "support/temp_folder.h"

namespace {

// Runs the calling thread's messages until `done` holds, a bounded number of
// rounds (the messages awaited are already posted).
template <typename Condition>
void PumpMessagesUntil(Condition done) {
  // At most 100 rounds with 10 ms of sleep, about a second, so a message that never comes fails
  // the test instead of hanging it.
  for (int round = 0; round < 100 && !done(); ++round) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!done()) Sleep(10);
  }
}

std::wstring UpperCase(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
  return text;
}

TEST(SingleInstance, ALaterStartOfTheSameLauncherFileIsRefusedAndCallsTheFirstToTheFront) {
  TempFolder folder;
  // No file is written at this path: the claim goes by the path alone.
  const std::filesystem::path launcher = folder / "game/launcher.exe";
  int laterStarts = 0;
  const std::unique_ptr<SingleInstance> first =
      SingleInstance::Claim(launcher, [&] { ++laterStarts; });
  ASSERT_NE(first, nullptr);

  // The same file spelled otherwise: other letter case, "/" between folders,
  // a ".." step.
  const std::filesystem::path sameFile =
      UpperCase((folder / "game/other/../launcher.exe").generic_wstring());
  int laterStartsOfTheSecond = 0;
  EXPECT_EQ(SingleInstance::Claim(sameFile, [&] { ++laterStartsOfTheSecond; }), nullptr);
  // Still 0 because no messages have been pumped since the second claim.
  EXPECT_EQ(laterStarts, 0) << "only the first one's message loop runs it";

  PumpMessagesUntil([&] { return laterStarts > 0; });
  EXPECT_EQ(laterStarts, 1);
  EXPECT_EQ(laterStartsOfTheSecond, 0);
}

TEST(SingleInstance, AnotherLauncherFileIsClaimedAlongsideAndAReleasedOneAgain) {
  TempFolder folder;
  const std::filesystem::path launcher = folder / "one/launcher.exe";
  std::unique_ptr<SingleInstance> first = SingleInstance::Claim(launcher, [] {});
  ASSERT_NE(first, nullptr);
  // The returned object is a temporary, so this claim ends with the statement while the first one
  // is still held.
  EXPECT_NE(SingleInstance::Claim(folder / "two/launcher.exe", [] {}), nullptr);
  EXPECT_NE(SingleInstance::InstanceName(launcher),
            SingleInstance::InstanceName(folder / "two/launcher.exe"));

  // Destroying the object gives up the claim, so the same path can be claimed again.
  first.reset();
  EXPECT_NE(SingleInstance::Claim(launcher, [] {}), nullptr) << "the first one ended";
}

}  // namespace
