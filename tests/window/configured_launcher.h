#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "window/settings_resource.h"
#include "window/settings_texts.h"

// The launcher as built, configured for an unreachable server, in a folder of
// its own.
inline std::filesystem::path ConfiguredLauncher(const TempFolder& folder) {
  const std::filesystem::path launcher = folder / "launcher";
  std::filesystem::copy_file(BuiltProgram("launcher"), launcher);
  SettingsTexts settings{.baseAddress = u"http://127.0.0.1:9/", .iconSwitch = u"1"};
  EXPECT_EQ(
      platform::ReplaceResource(launcher, {platform::ResourceType::RcData, kSettingsResourceId,
                                           ComposeSettingsResource(settings)}),
      0);
  return launcher;
}
