/*
 * Translates between the Windows paths the tests use and the Linux paths of the programs run for
 * them. Arguments are converted on the way out and printed paths on the way back.
 */
#include "support/windows/host_paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace {

bool IsAbsoluteWindowsPath(const std::string& text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) != 0 &&
         text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

}  // namespace

std::string ToHostPath(const std::filesystem::path& path) {
  std::string text = path.string();
  std::replace(text.begin(), text.end(), '\\', '/');
  // Without a drive only the separators change, so a relative path stays relative.
  if (!path.has_root_name()) return text;
  if (text.size() < 3 || (text[0] != 'Z' && text[0] != 'z') || text[1] != ':' || text[2] != '/') {
    throw std::runtime_error(path.string() + " is not on drive Z:, the Linux side cannot see it");
  }
  return text.substr(2);
}

std::vector<std::string> ToHostArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> host;
  for (const std::string& argument : arguments) {
    host.push_back(IsAbsoluteWindowsPath(argument) ? ToHostPath(argument) : argument);
  }
  return host;
}

std::string ToWindowsOutput(std::string output) {
  const char* root = std::getenv("LAUNCHER_TEST_TMPDIR");
  if (root == nullptr || *root == '\0') return output;
  // The final slash keeps a root such as /tmp/t from matching inside /tmp/t2.
  const std::string hostRoot = ToHostPath(root) + "/";
  for (std::size_t at = output.find(hostRoot); at != std::string::npos;
       at = output.find(hostRoot, at)) {
    // With no end mark left, find_first_of gives npos, and the minimum makes the path run to the
    // end of the output.
    const std::size_t end = std::min(output.find_first_of(":'\"\n", at), output.size());
    std::string path = output.substr(at, end - at);
    std::replace(path.begin(), path.end(), '/', '\\');
    output.replace(at, end - at, "Z:" + path);
    // The search goes on behind the rewritten path: /tmp/t/a has 8 characters and its Windows form
    // 10, the two more being "Z:".
    at += path.size() + 2;
  }
  return output;
}
