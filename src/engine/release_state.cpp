/*
 * Keeps one release number as a decimal line in a file beside the state file. Reading treats a
 * missing file as release 0, but an unreadable or malformed one raises, so that damage is not
 * mistaken for a first run.
 */
#include "engine/release_state.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/exception.h"
#include "platform/file.h"

std::filesystem::path ReleaseStatePath(const std::filesystem::path& stateFile) {
  return stateFile.parent_path() / "release.dat";
}

std::uint64_t ReadAcceptedRelease(const std::filesystem::path& releaseFile) {
  if (!platform::FileExists(releaseFile)) return 0;
  std::ifstream in(releaseFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Tested before parsing, since a failed open also leaves the text empty and would otherwise be
  // reported as damage.
  if (!in.is_open() || in.bad()) {
    throw platform::Exception("Cannot read file \"" + releaseFile.string() + "\"");
  }
  std::uint64_t release = 0;
  const char* end = text.data() + text.size();
  if (text.ends_with('\n')) --end;
  const auto [stop, error] = std::from_chars(text.data(), end, release);
  // The number must fill the text up to the optional final LF: "12\n" gives 12, while an empty
  // file, "12 \n" or a value beyond 64 bits raises.
  if (error != std::errc() || stop != end) {
    throw platform::Exception("Damaged file \"" + releaseFile.string() + "\"");
  }
  return release;
}

void WriteAcceptedRelease(const std::filesystem::path& releaseFile, std::uint64_t release) {
  const int error = platform::WriteFileAtomically(releaseFile, std::to_string(release) + "\n");
  if (error != 0) {
    throw platform::Exception("Cannot create file \"" + releaseFile.string() + "\". System error " +
                              std::to_string(error));
  }
}
