/*
 * Runs PercentEncodePath over a table of paths and compares each result with the address expected
 * for it, one curl handle serving all rows.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/run/fetch/transfer.h"
#include "engine/transfer/curl_handle.h"

namespace {

TEST(PercentEncodePath, EachNameIsEncodedOnItsOwnAndTheSlashesStay) {
  const CurlEasyHandle curl = NewCurlEasy();
  // Non-ASCII text is escaped byte by byte, so the two UTF-8 bytes C3 BC become %C3%BC.
  const struct {
    std::string path;
    std::string address;
  } cases[] = {
      {"", ""},
      {"game.pak", "game.pak"},
      {"maps/the world.pak", "maps/the%20world.pak"},
      {"\xC3\xBC/a+b/c", "%C3%BC/a%2Bb/c"},
      {"a%2Fb/c", "a%252Fb/c"},  // a name that holds an encoded slash stays one name
      {"a//b/", "a//b/"},
  };
  for (const auto& [path, address] : cases) {
    EXPECT_EQ(PercentEncodePath(curl.get(), path), address) << path;
  }
}

}  // namespace
