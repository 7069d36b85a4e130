#pragma once

#include <optional>
#include <string>
#include <vector>

// update-cli [--full] [--game-path REL] [--dir CLIENT_ROOT] BASE_ADDRESS
struct CommandLine {
  bool fullCheck = false;
  std::string gamePath = "game";
  std::string clientRoot = ".";
  std::string baseAddress;
};

constexpr const char* kUsage =
    "usage: update-cli [--full] [--game-path REL] [--dir CLIENT_ROOT] BASE_ADDRESS\n";

// The parsed command line, or nothing (with the reason in `error`).
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error);
