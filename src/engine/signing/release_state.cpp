/*
 * Keeps the newest accepted release number in a small text file below the client root. Reading
 * tells a missing file, which means 0, from an unreadable or damaged one, which raises an
 * exception. Writing creates the folder first and then replaces the file.
 */
#include "engine/signing/release_state.h"

#include <cerrno>
#include <charconv>
#include <string>

#include "platform/exception.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/utf8_path.h"

namespace {

// A release number is at most 20 digits; anything longer is damage.
constexpr std::size_t kLongestFile = 32;

// An error of 0 means there is no system error to report, as with damaged content.
[[noreturn]] void Fail(const std::string& what, const platform::RootFolder& root,
                       const std::filesystem::path& releaseFile, int error) {
  throw platform::Exception(what + " \"" + platform::PathToUtf8(root.path() / releaseFile) + "\"" +
                            (error != 0 ? ". System error " + std::to_string(error) : ""));
}

}  // namespace

std::filesystem::path ReleaseStatePath(const std::filesystem::path& stateFile) {
  return stateFile.parent_path() / "release.dat";
}

std::uint64_t ReadAcceptedRelease(const platform::RootFolder& root,
                                  const std::filesystem::path& releaseFile) {
  platform::FileHandle file = root.OpenForReading(releaseFile);
  if (!file.IsOpen()) {
    // Only a missing file counts as no release; a denied access, for example, must not reset the
    // number to 0.
    if (file.Error() == ENOENT) return 0;
    Fail("Cannot open file", root, releaseFile, file.Error());
  }
  // At most 33 bytes are read, however large the file is.
  std::string text(kLongestFile + 1, '\0');
  std::size_t filled = 0;
  // A read may return fewer bytes than asked for, so the loop goes on until the end of the file or
  // a full buffer.
  for (std::ptrdiff_t n = 0; filled < text.size(); filled += static_cast<std::size_t>(n)) {
    n = file.Read(text.data() + filled, text.size() - filled);
    if (n < 0) Fail("Cannot read file", root, releaseFile, file.Error());
    if (n == 0) break;
  }
  text.resize(filled);
  const char* end = text.data() + text.size();
  if (text.ends_with('\n')) --end;
  std::uint64_t release = 0;
  const auto [stop, error] = std::from_chars(text.data(), end, release);
  // The number must fill the text up to one optional line feed: "42\n" gives 42, while "42\r\n",
  // an empty file or an overflowing number is damage.
  if (error != std::errc() || stop != end) Fail("Damaged file", root, releaseFile, 0);
  return release;
}

void WriteAcceptedRelease(const platform::RootFolder& root,
                          const std::filesystem::path& releaseFile, std::uint64_t release) {
  int error = releaseFile.has_parent_path() ? root.CreateFolders(releaseFile.parent_path()) : 0;
  if (error == 0) {
    // The process id keeps two launchers from sharing a temporary file.
    const std::string suffix = "." + std::to_string(platform::CurrentProcessId()) + ".tmp";
    error = root.WriteAtomically(releaseFile, std::to_string(release) + "\n", suffix);
  }
  if (error != 0) Fail("Cannot create file", root, releaseFile, error);
}
