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

ProgramResult RunProgram(const std::vector<std::string>& argv,
                         const std::filesystem::path& workingFolder = {});

// A program built by this project (bin/<name>).
std::string BuiltProgram(const std::string& name);
