#pragma once

#include <filesystem>
#include <string>

namespace platform {

// What the update script must do once the launcher has quit: swap in the
// launcher that was downloaded beside it and start it.
struct UpdateScriptPlan {
  int processId = 0;               // the running launcher, asked to end
  std::string runningFileName;     // its executable's file name (UTF-8), deleted
  std::filesystem::path launcher;  // the new launcher, relative to the client root
  bool replacementExists = false;  // "<launcher>.new" was written and is renamed into place
};

// The script's file name in the launcher's folder: "update.sh" on POSIX
// systems, "update.bat" on Windows.
extern const char* const kUpdateScriptName;

// The script's text. Its relative names resolve against its working
// folder, the client root.
//
// POSIX systems: a shell script that asks the launcher to end (no force),
// waits about two seconds, deletes the old executable, renames the new one
// into place when it exists, makes it executable, starts it detached in the
// client root and deletes itself. Every name is single-quoted for the shell
// (a quote inside as '\''), so no file name can add a command.
//
// Windows: a batch file, UTF-8 without a byte-order mark, every line ending
// in CR LF. It turns delayed expansion off, switches the console to UTF-8
// (chcp 65001), asks the launcher to end (taskkill /PID, no force), then,
// when the replacement exists, tries `move /Y "<launcher>.new" "<launcher>"`
// once a second (ping -n 2 127.0.0.1) until the launcher is there and the
// replacement gone, at most 30 times: the move fails as long as the
// launcher runs from the file it replaces, so the old launcher stays until
// the new one has taken its place. A running executable of another name is
// deleted only after that, again retried until it is gone; when the swap
// never succeeds it is kept. Nothing is deleted when the names are not
// found. Then `start ""` starts whichever launcher is there (the new one, or
// the old one of another name when the swap failed), and the script deletes
// itself. Every name is
// written as "..." with "%" doubled and ".\" before a relative name; inside
// the quotation marks & | < > ^ ( ) ! and blanks are plain characters. A
// name holding what no Windows file name may hold (a quotation mark, a
// control character, * ? < > |) raises Exception. (Wine 8's cmd reads batch
// files in the OEM code page whatever chcp says: there a non-ASCII name is
// not found and nothing is moved or deleted.)
std::string ComposeUpdateScript(const UpdateScriptPlan& plan);

// The Windows batch file above, composed on any system (ComposeUpdateScript
// on Windows), so that its text can be checked anywhere.
std::string ComposeBatchUpdateScript(const UpdateScriptPlan& plan);

// Runs the script detached, without a terminal (on Windows with cmd.exe /c
// in a console window that is never shown), in the working folder.
bool RunUpdateScript(const std::filesystem::path& script,
                     const std::filesystem::path& workingFolder);

}  // namespace platform
