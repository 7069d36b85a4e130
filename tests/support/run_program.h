#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Runs a program to its end and keeps what it wrote.
struct ProgramResult {
  int exitCode = -1;  // -1 when it did not end normally
  std::string out;
  std::string err;
};

// On Windows, a program whose name does not end in ".exe" is one of the
// Linux side (an operator tool of the host build, minisign): the server
// broker runs it there, with the arguments that are Windows paths in their
// Linux form, and its output names them in their Windows form again.
ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingFolder = {});

// A program built by this project: bin/<name>; on Windows bin\<name>.exe,
// or, for the tools not built for Windows, the host build's bin/<name>.
std::string BuiltProgram(const std::string& name);
