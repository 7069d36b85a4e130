/*
 * Carries the parsed command line as plain values: the action tells which of the other fields
 * count, and an empty optional means that its option was not given.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct CommandLine {
  enum class Action { Build, GenerateKey, ShowHelp, Fail };
  // Starts as Fail, so a result that was not completed is not taken for an order to build.
  Action action = Action::Fail;
  std::string error;  // why the command line was refused (Action::Fail)

  std::filesystem::path clientFolder;
  std::filesystem::path outputFolder;
  std::optional<std::filesystem::path> launcher;
  std::optional<std::filesystem::path> criticalList;
  std::optional<std::filesystem::path> onceList;
  std::optional<std::filesystem::path> cacheFile;
  std::optional<std::filesystem::path> secretKey;  // --sign
  std::optional<unsigned> expiresDays;
  bool allowUnconfigured = false;
  std::string keyPrefix;  // --generate-key
  unsigned jobs = 0;      // 0: one per logical processor
  bool zstd = true;       // false: --no-zstd
  // May hold 0, which differs from empty: the option was given.
  std::optional<unsigned> versionsKept;
  bool objects = false;  // --static
  std::optional<unsigned> releasesKept;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

extern const char* const kUsageText;
