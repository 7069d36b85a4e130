#include "cli/command_line.h"

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error) {
  CommandLine line;
  bool haveAddress = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool takesValue =
        argument == "--game-path" || argument == "--dir" || argument == "--public-key";
    if (takesValue && i + 1 >= arguments.size()) {
      error = argument + " needs a value";
      return std::nullopt;
    }
    if (argument == "--full") {
      line.fullCheck = true;
    } else if (argument == "--game-path") {
      line.gamePath = arguments[++i];
    } else if (argument == "--dir") {
      line.clientRoot = arguments[++i];
    } else if (argument == "--public-key") {
      // An empty key must not quietly turn the signature check off.
      const std::string& key = arguments[++i];
      if (key.find_first_not_of(" \t\r\n") == std::string::npos) {
        error = "--public-key needs a key";
        return std::nullopt;
      }
      line.publicKeys += (line.publicKeys.empty() ? "" : " ") + key;
    } else if (argument.rfind("--", 0) == 0) {
      error = "unknown option " + argument;
      return std::nullopt;
    } else if (haveAddress) {
      error = "more than one base address";
      return std::nullopt;
    } else {
      line.baseAddress = argument;
      haveAddress = true;
    }
  }
  if (!haveAddress) {
    error = "no base address";
    return std::nullopt;
  }
  return line;
}
