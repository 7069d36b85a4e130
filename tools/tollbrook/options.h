#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The part of a command line after the command: the launcher, then
// "--name value" pairs.
struct Options {
  std::filesystem::path launcher;
  std::optional<std::filesystem::path> out;   // --out: write a copy there
  std::map<std::string, std::string> values;  // every other option, by name without "--"
  std::string error;                          // why the command line was refused

  bool Has(std::string_view name) const { return values.count(std::string(name)) != 0; }
};

// Takes argv[first] as the launcher and the rest as options out of `known`
// (and --out). Sets `error` for a missing launcher, an unknown or repeated
// option, or an option without its value.
Options ParseOptions(int argc, const char* const* argv, int first,
                     std::span<const std::string_view> known);
