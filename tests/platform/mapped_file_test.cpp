#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/root_folder.h"
#include "support/temp_folder.h"

namespace {

// A file opened beneath a root folder is mapped from its handle, which may
// close at once; its bytes stay readable after the pages are released. An
// empty file maps to no bytes.
TEST(MappedFile, AFileMappedFromItsHandleReadsBackAfterARelease) {
  TempFolder folder;
  struct Case {
    std::string name;
    std::string content;
  };
  const Case cases[] = {{"data.bin", std::string(3 * 65536 + 77, 'x') + "end"}, {"empty.bin", ""}};
  const platform::RootFolder root = platform::RootFolder::Open(folder.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write(c.name, c.content);
    platform::FileHandle file = root.OpenForReading(c.name);
    ASSERT_TRUE(file.IsOpen()) << file.Error();
    const platform::MappedFile mapped(file);
    file.Close();

    mapped.Release();
    EXPECT_EQ(mapped.Bytes(), c.content);
  }
}

}  // namespace
