// The Windows update script (update.bat), composed on every system so that
// its text can be tested anywhere; windows/update_script.cpp runs it.
#include <string_view>

#include "platform/exception.h"
#include "platform/update_script.h"  // NOLINT(llvm-include-order): the header of this file

namespace platform {
namespace {

// How long the script keeps trying to swap the files (or to delete the old
// launcher) while the launcher has not ended yet: one try a second.
constexpr int kTries = 30;

// A name as one quoted word of the batch file: "...", with every "%" doubled
// so that nothing expands, and ".\" before a relative name so that none can
// be taken for a switch. Inside the quotation marks, & | < > ^ ( ) and blanks
// are plain characters, and "!" is one because the script turns delayed
// expansion off. What no Windows file name can hold (a quotation mark, which
// would end the quoting, a line break, which would end the command, other
// control characters and * ? < > |) is refused: such a file cannot be there.
std::string Quoted(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '*' || c == '?' || c == '<' ||
        c == '>' || c == '|') {
      throw Exception("The update script cannot name the file \"" + std::string(name) + "\"");
    }
  }
  const bool absolute =
      name.size() >= 2 && (name[1] == ':' || (name[0] == '\\' && name[1] == '\\'));
  std::string quoted = absolute ? "\"" : "\".\\";
  for (const char c : name) {
    if (c == '%') {
      quoted += "%%";
    } else if (c == '/') {
      quoted += '\\';
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// ASCII letters compared without case, as Windows compares file names (for
// the names a launcher has, that is enough: a name that differs only in a
// non-ASCII letter's case is taken as another file, which only means the
// script tries to delete a file that is already gone).
bool SameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x == '/') x = '\\';
    if (y == '/') y = '\\';
    if (x != y) return false;
  }
  return true;
}

// The lines that try `command` until `done` holds, at most kTries times, one
// second apart, then go on at `next`, or at `giveUp` when it never held.
std::string RetryLoop(const std::string& label, const std::string& command, const std::string& done,
                      const std::string& next, const std::string& giveUp) {
  std::string lines;
  lines += "set launcher_update_tries=0\r\n";
  lines += ":" + label + "\r\n";
  lines += command + " >nul 2>&1\r\n";
  lines += "if " + done + " goto " + next + "\r\n";
  lines += "set /a launcher_update_tries+=1\r\n";
  lines += "if %launcher_update_tries% geq " + std::to_string(kTries) + " goto " + giveUp + "\r\n";
  lines += "ping -n 2 127.0.0.1 >nul\r\n";
  lines += "goto " + label + "\r\n";
  return lines;
}

}  // namespace

std::string ComposeBatchUpdateScript(const UpdateScriptPlan& plan) {
  const std::string launcherName = Utf8Name(plan.launcher.lexically_normal());
  const std::string launcher = Quoted(launcherName);
  const std::string running = Quoted(plan.runningFileName);
  const bool runningIsLauncher = SameFileName(plan.runningFileName, launcherName);

  std::string script = "@echo off\r\n";
  script += "setlocal DisableDelayedExpansion\r\n";
  // The names below are UTF-8, as this file is.
  script += "chcp 65001 >nul\r\n";
  script += "taskkill /PID " + std::to_string(plan.processId) + " >nul 2>&1\r\n";
  if (plan.replacementExists) {
    // The move fails as long as the launcher runs from the file it replaces;
    // the old file stays until the new one has taken its place.
    const std::string replacement = Quoted(launcherName + ".new");
    // Success is seen, not assumed: the launcher is there and the new file
    // gone (where cmd.exe reads the names wrongly, as Wine's does, which
    // reads every batch file in the OEM code page whatever chcp says, nothing
    // exists and nothing is deleted).
    // A swap that never succeeds keeps the old launcher, whatever its name.
    script += RetryLoop("swap", "move /Y " + replacement + " " + launcher,
                        "exist " + launcher + " if not exist " + replacement, "swapped", "start");
    script += ":swapped\r\n";
  }
  if (!runningIsLauncher) {
    // The old launcher goes once it has ended, and only once its successor
    // is in place.
    script += RetryLoop("remove", "del /F /Q " + running, "not exist " + running, "start", "start");
  } else if (!plan.replacementExists) {
    // Nothing to swap: the launcher starts again once the old one has had
    // time to end.
    script += "ping -n 3 127.0.0.1 >nul\r\n";
  }
  // Whichever launcher is there at the end starts: the new one, or the old
  // one when it could not be replaced.
  script += ":start\r\n";
  if (runningIsLauncher) {
    script += "start \"\" " + launcher + "\r\n";
  } else {
    script += "if exist " + launcher + " (start \"\" " + launcher + ") else start \"\" " + running +
              "\r\n";
  }
  script += "del \"%~f0\"\r\n";
  return script;
}

}  // namespace platform
