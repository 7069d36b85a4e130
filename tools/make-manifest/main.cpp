// make-manifest: publishes a game client folder for the launcher (see --help).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "cache_location.h"
#include "command_line.h"
#include "key_generation.h"
#include "manifest_build.h"
#include "path_list.h"
#include "platform/processors.h"
#include "report.h"

namespace {

// Runs inside the try block of main, so a path list that fails to load by throwing ends the run
// with exit code 1.
BuildSettings SettingsFrom(const CommandLine& line) {
  BuildSettings settings;
  settings.clientFolder = line.clientFolder;
  settings.outputFolder = line.outputFolder;
  settings.launcher = line.launcher;
  if (line.criticalList) settings.critical = ReadPathList(*line.criticalList);
  if (line.onceList) settings.once = ReadPathList(*line.onceList);
  // 0 stands for no number given and becomes one job per logical processor, such as 8 on a machine
  // with 8.
  settings.jobs = line.jobs != 0 ? line.jobs : platform::LogicalProcessorCount();
  // Made absolute, so that a cache named without a folder has one to create.
  settings.cacheFile = std::filesystem::absolute(
      line.cacheFile ? *line.cacheFile : DefaultCacheFile(line.outputFolder));
  settings.secretKey = line.secretKey;
  settings.expiresDays = line.expiresDays;
  settings.allowUnconfigured = line.allowUnconfigured;
  settings.zstd = line.zstd;
  // Unlike jobs, the kept versions and releases are optional values, so a number that was given is
  // passed on as it is.
  settings.versionsKept = line.versionsKept.value_or(kDefaultVersionsKept);
  settings.objects = line.objects;
  settings.releasesKept = line.releasesKept.value_or(kDefaultReleasesKept);
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  // The exit code is 0 for success or help, 2 for a command line that was not understood and 1 for
  // a run that failed.
  switch (line.action) {
    case CommandLine::Action::ShowHelp:
      std::fputs(kUsageText, stdout);
      return 0;
    case CommandLine::Action::Fail:
      ReportError(line.error + " (make-manifest --help shows the usage)");
      return 2;
    // Both do work that can throw, so they leave the switch and run inside the try block below.
    case CommandLine::Action::GenerateKey:
    case CommandLine::Action::Build:
      break;
  }
  try {
    if (line.action == CommandLine::Action::GenerateKey) {
      // Just the public line is printed; the secret half stays in its file.
      std::printf("%s\n", GenerateKeyPair(line.keyPrefix).c_str());
      return 0;
    }
    const BuildSummary summary = BuildManifest(SettingsFrom(line));
    std::printf("%zu files, %zu recompressed, %zu removed, %llu bytes\n", summary.files,
                summary.recompressed, summary.removed,
                static_cast<unsigned long long>(summary.bytes));
    // Signed releases are numbered from 1, so 0 can stand for an unsigned one.
    if (summary.release != 0) {
      std::printf("signed release %llu\n", static_cast<unsigned long long>(summary.release));
    }
    return 0;
  } catch (const std::exception& error) {
    // File-system errors that BuildManifest lets through are caught here as well.
    ReportError(error.what());
    return 1;
  }
}
