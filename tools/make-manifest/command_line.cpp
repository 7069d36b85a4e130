#include "command_line.h"

#include <charconv>
#include <string_view>
#include <vector>

const char* const kUsageText =
    R"(Usage: make-manifest [OPTIONS] CLIENT_FOLDER OUTPUT_FOLDER

Publishes a game client for the launcher: writes OUTPUT_FOLDER/files.xml and,
beside it, every file of CLIENT_FOLDER compressed with bzip2 as <path>.bz2.
Put download.php into OUTPUT_FOLDER as well and serve the folder under the
launcher's base address.

Run it again after changing the client: files whose size and modification
time are unchanged are not compressed again, the .bz2 files of files that are
gone are removed, and files.xml is replaced in one step. What the last run
published is kept in OUTPUT_FOLDER/.make-manifest-cache.

Options:
  --launcher FILE   the launcher's executable: compressed to
                    OUTPUT_FOLDER/<its name>.bz2 and named by the manifest's
                    self entry; a file of that name at the top of
                    CLIENT_FOLDER is not listed as a client file
  --critical LIST   text file of paths, one per line ("\" or "/" between
                    folders): these files are verified by their digest on
                    every start
  --once LIST       text file of paths: these files are only fetched when
                    missing, never replaced
  --jobs N          compress on N threads (default: one per processor)
  --help            show this text

Links are followed; dangling links, special files and names that cannot be
manifest paths (holding "\" or control characters, or not UTF-8) are reported
and left out. The summary line counts the .bz2 files of the tree, the
launcher's included, those compressed in this run, those removed, and the
bytes of the whole tree.

Exit status: 0 on success, 1 when the manifest could not be built, 2 for a
wrong command line.
)";

namespace {

bool ParseJobs(std::string_view text, unsigned& jobs) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  return error == std::errc() && end == text.data() + text.size() && jobs > 0;
}

CommandLine Refuse(std::string error) {
  CommandLine refused;
  refused.error = std::move(error);
  return refused;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  std::vector<std::string_view> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::ShowHelp;
      return line;
    }
    if (!argument.starts_with("--")) {
      folders.push_back(argument);
      continue;
    }
    if (i + 1 == argc) return Refuse(std::string(argument) + " needs a value");
    const std::string_view value = argv[++i];
    if (argument == "--launcher") {
      line.launcher = value;
    } else if (argument == "--critical") {
      line.criticalList = value;
    } else if (argument == "--once") {
      line.onceList = value;
    } else if (argument == "--jobs") {
      if (!ParseJobs(value, line.jobs)) return Refuse("--jobs needs a number above 0");
    } else {
      return Refuse("unknown option " + std::string(argument));
    }
  }
  if (folders.size() != 2) return Refuse("expected CLIENT_FOLDER and OUTPUT_FOLDER");
  line.clientFolder = folders[0];
  line.outputFolder = folders[1];
  line.action = CommandLine::Action::Build;
  return line;
}
