/*
 * One pass from left to right turns the arguments into a CommandLine, with the one argument that
 * is no option taken as the base address. The first problem met ends the parse with its reason in
 * `error`, so later arguments are never looked at. Numeric options share one digit parser, and the
 * two counts then apply their own tighter limit.
 */
#include "cli/command_line.h"

namespace {

constexpr long kMostDecodeWorkers = 256;
constexpr long kMostConnections = 16;

// A whole number from 1 to 86,400 (a day in seconds).
std::optional<long> PositiveNumber(const std::string& text) {
  constexpr long kDay = 86'400;
  // Five digits are enough for 86,400 and keep the sum at 99,999 or less, so it cannot overflow
  // before the range test. Leading zeros count towards the length: "00030" gives 30, "000030" is
  // refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kDay) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::string& error) {
  CommandLine line;
  bool haveAddress = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Each option that reads a value must be listed here as well as handled below, because the
    // branches advance `i` without a bounds check of their own. The next argument is taken
    // whatever it looks like: "--dir --full" names a folder "--full".
    const bool takesValue = argument == "--game-path" || argument == "--dir" ||
                            argument == "--connect-timeout" || argument == "--stall-timeout" ||
                            argument == "--public-key" || argument == "--decode-workers" ||
                            argument == "--connections" || argument == "--ca-file";
    if (takesValue && i + 1 >= arguments.size()) {
      error = argument + " needs a value";
      return std::nullopt;
    }
    // Returns before the check for a base address, so "--help" works alone.
    if (argument == "--help") {
      line.help = true;
      return line;
    }
    if (argument == "--connect-timeout" || argument == "--stall-timeout") {
      const std::string& value = arguments[++i];
      const std::optional<long> seconds = PositiveNumber(value);
      if (!seconds) {
        error = argument + " needs a whole number of seconds above 0, not '" + value + "'";
        return std::nullopt;
      }
      (argument == "--connect-timeout" ? line.connectTimeout : line.stallTimeout) = *seconds;
      continue;
    }
    if (argument == "--decode-workers") {
      const std::string& value = arguments[++i];
      const std::optional<long> count = PositiveNumber(value);
      // PositiveNumber lets through up to 86,400, so the upper limit is tested here. It refuses 0,
      // which leaves 0 to mean that the option was not given.
      if (!count || *count > kMostDecodeWorkers) {
        error = "--decode-workers needs a whole number from 1 to 256, not '" + value + "'";
        return std::nullopt;
      }
      line.decodeWorkers = static_cast<unsigned>(*count);
      continue;
    }
    if (argument == "--connections") {
      const std::string& value = arguments[++i];
      const std::optional<long> count = PositiveNumber(value);
      if (!count || *count > kMostConnections) {
        error = "--connections needs a whole number from 1 to 16, not '" + value + "'";
        return std::nullopt;
      }
      line.connections = static_cast<unsigned>(*count);
      continue;
    }
    if (argument == "--full") {
      line.fullCheck = true;
    } else if (argument == "--game-path") {
      line.gamePath = arguments[++i];
    } else if (argument == "--dir") {
      line.clientRoot = arguments[++i];
    } else if (argument == "--ca-file") {
      line.caFile = arguments[++i];
      // An empty caFile stands for the system's store, so an empty value must not pass as if a
      // file had been named.
      if (line.caFile.empty()) {
        error = "--ca-file needs a file";
        return std::nullopt;
      }
    } else if (argument == "--public-key") {
      // An empty key must not quietly turn the signature check off.
      const std::string& key = arguments[++i];
      if (key.find_first_not_of(" \t\r\n") == std::string::npos) {
        error = "--public-key needs a key";
        return std::nullopt;
      }
      // Repeated keys add up: "A" and then "B" give "A B".
      line.publicKeys += (line.publicKeys.empty() ? "" : " ") + key;
    } else if (argument.rfind("--", 0) == 0) {
      // Only a double dash marks an option; "-x" falls through and is taken as the base address.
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
