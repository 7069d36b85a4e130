#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's arguments after its own name, as UTF-8 text. POSIX systems
// hand them over as they are (argv[1] on); on Windows they are read from the
// process's Unicode command line (GetCommandLineW, split by
// CommandLineToArgvW), since argv holds them in the ANSI code page, which
// loses every character it lacks.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes standard output and standard error take UTF-8 text: nothing to do on
// POSIX systems; on Windows a console is switched to UTF-8 output (and to
// escape sequences) for as long as the program runs, and redirected streams
// are put in binary mode, so that the bytes arrive as they are written.
// Call once, before the first output.
void PrepareConsoleOutput();

// True when standard error is a terminal that follows the "\r" and
// "\033[K" of a progress line (on Windows: a console with virtual terminal
// processing, after PrepareConsoleOutput).
bool StandardErrorIsTerminal();

}  // namespace platform
