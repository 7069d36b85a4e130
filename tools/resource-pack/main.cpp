// resource-pack append <executable> <resources.list> [<resources.list>...]
//   Builds the resource archive from the lists (each list's paths relative to
//   its own file) and appends it to the executable, replacing the archive the
//   executable carried. A resource named in two lists is refused.
// resource-pack replace <executable> RCDATA|STRING <id-or-name> <file>
//   Replaces (or adds) one resource: RCDATA takes the file's bytes, STRING
//   takes the file's whole content as UTF-8 text under a string id.
//
// Exit codes: 0 done, 1 failed, 2 wrong command line.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/resource_list.h"
#include "platform/resources.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kWrongCommandLine = 2;
constexpr std::uint32_t kLastStringId = 0xFFFF;

void Report(const std::string& text, platform::MessageIcon icon = platform::MessageIcon::Error) {
  platform::ShowMessage(platform::Utf8ToUtf16(text), u"resource-pack", icon);
}

constexpr char kUsage[] =
    "usage: resource-pack append <executable> <resources.list> [<resources.list>...]\n"
    "       resource-pack replace <executable> RCDATA|STRING <id-or-name> <file>";

int Usage(const std::string& problem) {
  Report(problem + "\n" + kUsage);
  return kWrongCommandLine;
}

// Writes into the executable through `write`. A signed executable loses its
// signature on the way, and the operator has to sign it again.
int Written(const std::filesystem::path& executable, const std::function<int()>& write) {
  const bool wasSigned = platform::CarriesSignature(executable);
  const int error = write();
  if (error != 0) {
    Report("cannot write " + executable.string() + ": " + std::generic_category().message(error));
    return kFailed;
  }
  if (wasSigned) {
    Report(executable.string() + ": the Authenticode signature was removed; sign the file again",
           platform::MessageIcon::Warning);
  }
  return kDone;
}

int Append(const std::filesystem::path& executable,
           const std::vector<std::filesystem::path>& lists) {
  const platform::ResourceArchive archive = platform::BuildArchiveFromLists(lists);
  return Written(executable, [&] { return platform::WriteArchiveInto(executable, archive); });
}

int Replace(const std::filesystem::path& executable, std::string_view type,
            std::string_view nameText, const std::filesystem::path& file) {
  if (type != "RCDATA" && type != "STRING") {
    return Usage("unknown resource type \"" + std::string(type) + "\" (RCDATA or STRING)");
  }
  if (nameText.empty()) return Usage("empty resource id or name");
  const platform::ResourceName name = platform::ParseResourceName(nameText);
  platform::Resource resource;
  if (type == "RCDATA") {
    resource =
        platform::Resource{platform::ResourceType::RcData, name, platform::ReadSourceFile(file)};
  } else {
    const std::uint32_t* id = std::get_if<std::uint32_t>(&name);
    if (id == nullptr || *id > kLastStringId) {
      return Usage("a STRING resource needs a string id from 0 to 65535");
    }
    resource = platform::StringResource(*id, platform::Utf8ToUtf16(platform::ReadSourceFile(file)));
  }
  return Written(executable,
                 [&] { return platform::ReplaceResource(executable, std::move(resource)); });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (argc == 2 && (command == "--help" || command == "-h")) {
    std::puts(kUsage);
    return kDone;
  }
  try {
    if (command == "append" && argc >= 4) return Append(argv[2], {argv + 3, argv + argc});
    if (command == "replace" && argc == 6) return Replace(argv[2], argv[3], argv[4], argv[5]);
  } catch (const platform::Exception& error) {
    Report(error.what());
    return kFailed;
  }
  if (command == "append" || command == "replace") return Usage("wrong number of arguments");
  return Usage(command.empty() ? "no command" : "unknown command \"" + std::string(command) + "\"");
}
