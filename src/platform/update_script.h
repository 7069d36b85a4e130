#pragma once

#include <filesystem>
#include <string>

namespace platform {

// What the update script must do once the launcher has quit: swap in the
// launcher that was downloaded beside it and start it.
struct UpdateScriptPlan {
  int processId = 0;               // the running launcher, asked to end
  std::string runningFileName;     // its executable's file name, deleted
  std::filesystem::path launcher;  // the new launcher, relative to the client root
  bool replacementExists = false;  // "<launcher>.new" was written and is renamed into place
};

// The script's file name in the launcher's folder: "update.sh" on POSIX
// systems, "update.bat" on Windows.
extern const char* const kUpdateScriptName;

// The script's text: a POSIX shell script that asks the launcher to end (no
// force), waits about two seconds, deletes the old executable, renames the
// new one into place when it exists, makes it executable, starts it detached
// in the client root and deletes itself. Every name is quoted for the shell,
// so no file name can add a command.
std::string ComposeUpdateScript(const UpdateScriptPlan& plan);

// Runs the script detached, without a terminal, in the working folder.
bool RunUpdateScript(const std::filesystem::path& script,
                     const std::filesystem::path& workingFolder);

}  // namespace platform
