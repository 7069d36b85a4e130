#include "platform/console.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/code_page.h"

namespace platform {
namespace {

bool IsConsole(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// What PrepareConsoleOutput changed, given back when the program ends: the
// console outlives it (the shell that started it goes on using it).
UINT previousOutputCodePage = 0;
bool terminalOnError = false;

void RestoreConsole() {
  std::fflush(nullptr);
  if (previousOutputCodePage != 0) SetConsoleOutputCP(previousOutputCodePage);
}

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Not expected; the ANSI arguments are better than none.
    if (argc <= 1) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(Utf16ToUtf8(FromAnsi(argv[i])));
    return arguments;
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    arguments.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
  }
  LocalFree(wide);
  return arguments;
}

void PrepareConsoleOutput() {
  DWORD mode = 0;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  const bool outputIsConsole = IsConsole(output, mode);
  const bool errorIsConsole = IsConsole(error, mode);
  if (outputIsConsole || errorIsConsole) {
    const UINT previous = GetConsoleOutputCP();
    if (previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0) {
      previousOutputCodePage = previous;
      std::atexit(RestoreConsole);
    }
  }
  if (errorIsConsole) {
    // The progress line moves the cursor with escape sequences; a console
    // that cannot follow them gets no progress line.
    terminalOnError = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                      SetConsoleMode(error, mode | ENABLE_PROCESSED_OUTPUT |
                                                ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  // Redirected output gets the bytes as written, line feeds included, as on
  // POSIX systems.
  if (!outputIsConsole) _setmode(_fileno(stdout), _O_BINARY);
  if (!errorIsConsole) _setmode(_fileno(stderr), _O_BINARY);
}

bool StandardErrorIsTerminal() {
  return terminalOnError;
}

}  // namespace platform
