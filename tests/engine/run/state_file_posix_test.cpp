#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/run/state_file.h"
#include "platform/exception.h"
#include "support/temp_folder.h"

namespace {

// A named pipe in the state file's place is not read (an open for reading
// would wait until a writer came) and raises, as a file that cannot be
// opened does.
TEST(StateFile, ANamedPipeIsNotReadAndRaises) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "data.dat").c_str(), 0600), 0);

  EXPECT_THROW(ReadStoredTimestamp(platform::RootFolder::Open(folder.path()), "data.dat"),
               platform::Exception);
}

}  // namespace
