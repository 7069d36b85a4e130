// StartDetached's starter, which tests replace, alike on every system.
#include <utility>

#include "platform/process.h"

namespace platform {
namespace {

// Reduces StartProgram's error number to the yes or no that a ProgramStarter returns.
bool StartForReal(const std::vector<std::string>& argv,
                  const std::filesystem::path& workingFolder) {
  return StartProgram(argv, workingFolder) == 0;
}

// A local static is built on first use, so a call during another file's static initialisation
// finds it ready.
ProgramStarter& CurrentStarter() {
  static ProgramStarter starter = StartForReal;
  return starter;
}

bool& StarterReplaced() {
  static bool replaced = false;
  return replaced;
}

}  // namespace

bool StartDetached(const std::vector<std::string>& argv,
                   const std::filesystem::path& workingFolder) {
  return CurrentStarter()(argv, workingFolder);
}

ProgramStarter InstallProgramStarter(ProgramStarter starter) {
  // Noted before the next line fills an empty starter, which would otherwise count as a
  // replacement.
  StarterReplaced() = static_cast<bool>(starter);
  if (!starter) starter = StartForReal;
  return std::exchange(CurrentStarter(), std::move(starter));
}

bool ProgramStarterReplaced() {
  return StarterReplaced();
}

}  // namespace platform
