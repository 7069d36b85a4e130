/*
 * Opens the built update-cli as a resource archive and checks that string 4 is there, without
 * which the strings-only check would also pass on an empty archive.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/resources.h"
#include "support/run_program.h"

namespace {

using platform::ResourceType;

TEST(UpdateCliResources, TheConsoleFrontEndCarriesTheTextsAndNothingOfTheWindow) {
  const platform::ResourceArchive archive =
      platform::ResourceArchive::ReadFrom(BuiltProgram("update-cli"));
  EXPECT_FALSE(archive.LoadString(4).empty());  // "Downloading"
  EXPECT_TRUE(std::ranges::all_of(archive.Resources(), [](const platform::Resource& resource) {
    return resource.type == ResourceType::String;
  }));
}

}  // namespace
