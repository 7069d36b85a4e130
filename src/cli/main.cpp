// update-cli: brings a client folder in step with the game server, headless.
//
// Exit status: 0 when the client folder is in step with the manifest (and for
// --help), 1 for a start-up error or when another update of the folder is
// running, 2 for a reported failure (status "Could not update files",
// an invalid manifest, a digest mismatch, a refused signed release, an
// escaped exception).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_window.h"
#include "engine/binding/texts.h"
#include "engine/run/download_settings.h"
#include "engine/run/downloader_thread.h"
#include "engine/run/state_file.h"
#include "platform/code_page.h"
#include "platform/console.h"
#include "platform/exception.h"
#include "platform/resources.h"
#include "platform/root_folder.h"

namespace {

constexpr int kInStep = 0;
constexpr int kStartupError = 1;
constexpr int kFailed = 2;

int Fail(const std::string& message) {
  std::fprintf(stderr, "update-cli: %s\n", message.c_str());
  return kStartupError;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetApplicationTitle(u"update-cli");
  platform::PrepareConsoleOutput();
  std::string error;
  const auto line = ParseCommandLine(platform::CommandLineArguments(argc, argv), error);
  if (!line) return Fail(error + "\n" + kUsage);
  if (line->help) {
    std::fputs(kUsage, stdout);
    return kInStep;
  }

  std::error_code ignored;
  // The folder's name is UTF-8: a path made from a plain string would read it
  // in the system's narrow encoding, which on Windows is not UTF-8.
  const std::filesystem::path clientRoot = std::filesystem::absolute(
      std::u8string(line->clientRoot.begin(), line->clientRoot.end()), ignored);
  if (!std::filesystem::is_directory(clientRoot)) {
    return Fail("no such folder: " + line->clientRoot);
  }

  if (!line->caFile.empty() &&
      !std::filesystem::is_regular_file(std::u8string(line->caFile.begin(), line->caFile.end()),
                                        ignored)) {
    return Fail("no such file: " + line->caFile);
  }

  // The status texts come from the string table carried by this executable.
  Texts texts;
  const platform::ResourceArchive& resources = platform::ResourceArchive::Own();
  texts.LoadBlock(0, [&](std::uint32_t id) { return resources.LoadString(id); });
  if (texts.Count() == 0) return Fail("this executable carries no text catalogue");

  DownloadSettings settings;
  settings.baseAddress = platform::Utf8ToUtf16(line->baseAddress);
  settings.gamePath = platform::Utf8ToUtf16(line->gamePath);
  settings.fullCheck = line->fullCheck;
  settings.texts = &texts;
  settings.clientRoot = clientRoot;
  settings.selfUpdate = SelfUpdateMode::FetchInPlace;
  settings.connectTimeout = std::chrono::seconds(line->connectTimeout);
  settings.stallTimeout = std::chrono::seconds(line->stallTimeout);
  settings.publicKeys = line->publicKeys;
  settings.decodeWorkers = line->decodeWorkers;
  settings.connections = line->connections;
  settings.caFile = line->caFile;

  double storedTimestamp = 0.0;
  try {
    storedTimestamp = ReadStoredTimestamp(platform::RootFolder::Open(clientRoot),
                                          StateFilePath({}, settings.gamePath));
  } catch (const platform::Exception& readError) {
    return Fail(readError.what());
  }

  ConsoleWindow window(platform::StandardErrorIsTerminal());
  settings.binding = &window;
  TDownloaderThread worker(settings, storedTimestamp);
  worker.Start();
  worker.WaitFor();
  window.Finish();

  if (const auto exit = window.requestedExit())
    return *exit == kStartupError ? kStartupError : kFailed;
  return worker.ending() == TDownloaderThread::Ending::EndPhase && worker.ClientInStep() ? kInStep
                                                                                         : kFailed;
}
