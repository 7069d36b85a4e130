// update-cli's safety where only Windows sets the scene: the folder's lock
// taken with LockFileEx.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/update_cli_safety_fixture.h"
#include "support/php_server.h"
#include "support/run_program.h"

namespace {

using namespace update_cli_safety;
using ::testing::HasSubstr;

TEST_F(UpdateCliSafety, ASecondRunOnTheSameFolderDoesNotStart) {
  site_.Publish();
  PhpServer server(site_.root());
  // The handle shares reading, writing and deletion, so update-cli can still open the file. What
  // stops it is the lock, not a sharing violation.
  const HANDLE held =
      CreateFileW((player_ / ".update.lock").wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  OVERLAPPED at{};
  // Locks the first byte exclusively. LOCKFILE_FAIL_IMMEDIATELY makes the test fail instead of
  // hang if the lock is not free.
  ASSERT_TRUE(LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at));

  const ProgramResult second = RunProgram(Arguments(server.BaseAddress()));
  // Closing the handle gives up the lock but leaves the file, so the later run also shows that a
  // leftover .update.lock blocks nobody.
  CloseHandle(held);

  EXPECT_EQ(second.exitCode, 1);
  EXPECT_THAT(second.err, HasSubstr("Another update of this folder is running"));
  EXPECT_EQ(second.out, "");

  const ProgramResult later = RunProgram(Arguments(server.BaseAddress()));
  EXPECT_EQ(later.exitCode, 0) << later.err;
}

}  // namespace
