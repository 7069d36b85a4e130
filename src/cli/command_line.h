#pragma once

#include <optional>
#include <string>
#include <vector>

// update-cli [--full] [--game-path REL] [--dir CLIENT_ROOT] [--public-key KEY]... BASE_ADDRESS
struct CommandLine {
  bool fullCheck = false;
  std::string publicKeys;  // every --public-key, blank-separated
  std::string gamePath = "game";
  std::string clientRoot = ".";
  std::string baseAddress;
};

constexpr const char* kUsage =
    "usage: update-cli [--full] [--game-path REL] [--dir CLIENT_ROOT] [--public-key KEY]...\n"
    "                  BASE_ADDRESS\n"
    "--public-key: accept only releases signed with this minisign key (\"RW...\");\n"
    "give it more than once to accept any of several keys.\n";

// The parsed command line, or nothing (with the reason in `error`).
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error);
