// tollbrook: writes a launcher build's settings and link addresses into its
// executable. See kUsage below; exit codes in report.h.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "commands.h"
#include "engine/signing/public_keys.h"
#include "report.h"

namespace {

// No newline at the end, since puts adds one.
constexpr char kUsage[] =
    "usage: tollbrook show LAUNCHER\n"
    "       tollbrook set LAUNCHER [--out FILE] [--spare-text T] [--base-address URL]\n"
    "                 [--shortcut-name NAME] [--icon-switch T] [--spare-switch T]\n"
    "                 [--game-path PATH] [--public-key KEY]\n"
    "       tollbrook links LAUNCHER [--out FILE] [--website URL] [--account URL]\n"
    "                 [--discord URL] [--youtube URL] [--instagram URL] [--facebook URL]\n"
    "show prints the six settings texts; set replaces the texts given and keeps\n"
    "the others (icon-switch \"0\": the launcher makes a desktop shortcut on every\n"
    "start). --public-key makes the launcher accept only releases signed with\n"
    "that minisign key (\"RW...\", the second line of the .pub file); several\n"
    "keys, separated by blanks, are accepted alike (for a key rotation). links\n"
    "without options prints the link addresses, with options replaces the ones\n"
    "given. --out writes a copy and leaves LAUNCHER as it is.\n"
    "       tollbrook --help: this text.";

// Returns the exit code, so a branch of Run can report a problem and leave in one statement.
int Usage(const std::string& problem) {
  ReportError(problem + "\n" + kUsage);
  return kWrongCommandLine;
}

int Run(std::string_view command, int argc, const char* const* argv) {
  if (command == "--help" || command == "-h" || command == "help") {
    std::puts(kUsage);
    return kDone;
  }
  if (command == "show") {
    // argc counts the program, the command and the launcher, so exactly 3 leaves no room for --out
    // or other options.
    if (argc != 3) return Usage("show takes the launcher only");
    Options options;
    options.launcher = argv[2];
    return ShowSettings(options);
  }
  if (command == "set") {
    const Options options = ParseOptions(argc, argv, 2, kSetOptions);
    if (!options.error.empty()) return Usage(options.error);
    const auto publicKey = options.values.find("public-key");
    // Checked before SetSettings, which asserts that the keys parse; a bad key thus ends with
    // kWrongCommandLine before the launcher is touched.
    if (publicKey != options.values.end() && !ParsePublicKeyList(publicKey->second)) {
      return Usage("--public-key needs minisign public keys (\"RW...\"), not \"" +
                   publicKey->second + "\"");
    }
    return SetSettings(options);
  }
  if (command == "links") {
    const Options options = ParseOptions(argc, argv, 2, kLinksOptions);
    if (!options.error.empty()) return Usage(options.error);
    // Only a bare launcher prints. With --out alone SetLinks runs without replacements and writes
    // a copy that keeps the stored addresses.
    if (!options.out && options.values.empty()) return ShowLinks(options);
    return SetLinks(options);
  }
  return Usage(command.empty() ? "no command" : "unknown command \"" + std::string(command) + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Without arguments the command is empty, which Run reports as "no command".
    return Run(argc > 1 ? argv[1] : "", argc, argv);
  } catch (const std::exception& error) {
    // Command line problems come back from Run as kWrongCommandLine; exceptions, such as the one
    // for a launcher that does not exist, end here as kFailed.
    ReportError(error.what());
    return kFailed;
  }
}
