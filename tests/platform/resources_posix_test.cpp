/*
 * Checks that writing an archive into a program, here a copy of /bin/true, leaves the file's
 * permissions as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/resources.h"
#include "support/temp_folder.h"

namespace {

TEST(ResourcesPosix, AnArchiveWrittenIntoAProgramKeepsItsMode) {
  TempFolder folder;
  const std::filesystem::path program = folder / "true";
  std::filesystem::copy_file("/bin/true", program);
  std::filesystem::permissions(program, std::filesystem::perms(0750));
  platform::ResourceArchive archive;
  archive.Put(platform::StringResource(1, u"one"));

  ASSERT_EQ(platform::WriteArchiveInto(program, archive), 0);

  struct stat info {};
  ASSERT_EQ(::stat(program.c_str(), &info), 0);
  // The mask drops the file type and keeps the set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0750u);
}

}  // namespace
