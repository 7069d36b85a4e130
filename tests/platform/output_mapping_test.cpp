#include "platform/output_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/root_folder.h"
#include "support/temp_folder.h"

namespace {

// Bytes that differ from their neighbours and from zeros, so that a page
// read back from the wrong place, or dropped and read back empty, shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + (i * 31) % 251);
  return bytes;
}

// Where two byte strings first differ (their common length when one is the
// other's start), or npos: a failure names one offset rather than printing
// a quarter of a megabyte.
std::size_t FirstDifference(std::string_view got, std::string_view expected) {
  if (got == expected) return std::string_view::npos;
  const auto [at, unused] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  return static_cast<std::size_t>(at - got.begin());
}

// The way the engine uses it: a pending file sized and mapped, written at
// addresses, mostly released while still mapped, then unmapped and moved
// over its target. Every byte survives the release, the file has exactly
// the size asked for (the sizes cross no, one and several pages and end in
// a partial one), and the commit works once the mapping is closed.
TEST(OutputMapping, WrittenBytesSurviveAReleaseAndACommitAtTheExactSize) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3 * 65536 + 123}}) {
    SCOPED_TRACE(size);
    TempFolder folder;
    const platform::RootFolder root = platform::RootFolder::Open(folder.path());
    platform::PendingFile pending = platform::PendingFile::Begin(root, "out.bin", ".part");
    ASSERT_TRUE(pending.IsOpen()) << pending.Error();
    platform::OutputMapping output = platform::OutputMapping::Create(pending.Handle(), size);
    ASSERT_TRUE(output.IsOpen()) << output.Error();
    ASSERT_EQ(output.Bytes().size(), size);

    const std::string expected = Pattern(size);
    // Back to front, as a decoder's window is not written in order.
    for (std::size_t i = size; i-- > 0;) output.Bytes()[i] = expected[i];
    output.Release(1, size);  // all but the first page
    output.Release(0, size / 2);
    EXPECT_EQ(FirstDifference({output.Bytes().data(), size}, expected), std::string_view::npos);
    output.Close();

    ASSERT_EQ(pending.Commit(), 0);
    const std::string written = ReadFileBytes(folder / "out.bin");
    EXPECT_EQ(written.size(), size);
    EXPECT_EQ(FirstDifference(written, expected), std::string_view::npos);
  }
}

}  // namespace
