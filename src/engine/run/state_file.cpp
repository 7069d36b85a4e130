/*
 * Keeps one timestamp on disk as the eight raw bytes of a double, in a file beneath the client's
 * root folder. The path is worked out first; reading and replacing then go through the root
 * handle, whose failures arrive as error numbers. Those become exceptions that carry the path,
 * except that a missing file reads as 0.0. Flushing the root is a separate call, to be made before
 * the timestamp that vouches for the written files is stored.
 */
#include "engine/run/state_file.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/utf8_path.h"

static_assert(std::endian::native == std::endian::little, "data.dat holds a little-endian double");

std::filesystem::path StateFilePath(const std::filesystem::path& clientRoot,
                                    const std::u16string& gamePath) {
  // Both separators count, and the last one stays in the folder: bin\game.exe gives bin\, while a
  // bare game.exe gives an empty folder.
  const std::size_t separator = gamePath.find_last_of(u"\\/");
  const std::u16string folder =
      separator == std::u16string::npos ? std::u16string() : gamePath.substr(0, separator + 1);
  return platform::ResolveClientPath(clientRoot, folder) / "data.dat";
}

double ReadStoredTimestamp(const platform::RootFolder& root,
                           const std::filesystem::path& stateFile) {
  platform::FileHandle file = root.OpenForReading(stateFile);
  // Nothing there, or a file where a folder of the path should be.
  if (!file.IsOpen() && (file.Error() == ENOENT || file.Error() == ENOTDIR)) return 0.0;
  const std::string shown = platform::PathToUtf8(root.path() / stateFile);
  if (!file.IsOpen()) {
    throw platform::Exception("Cannot open file \"" + shown + "\". System error " +
                              std::to_string(file.Error()));
  }
  // A shorter file leaves the missing high bytes zero.
  unsigned char bytes[8] = {};
  std::size_t filled = 0;
  // One read may return fewer bytes than asked for, so reading goes on until eight are there or
  // the file ends; later bytes are ignored.
  while (filled < sizeof bytes) {
    const std::ptrdiff_t n = file.Read(bytes + filled, sizeof bytes - filled);
    if (n < 0) {
      throw platform::Exception("Cannot read file \"" + shown + "\". System error " +
                                std::to_string(file.Error()));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  double timestamp = 0.0;
  std::memcpy(&timestamp, bytes, sizeof timestamp);
  return timestamp;
}

void WriteStoredTimestamp(const platform::RootFolder& root, const std::filesystem::path& stateFile,
                          double timestamp) {
  char bytes[8];
  std::memcpy(bytes, &timestamp, sizeof bytes);
  // Process 4312 uses the suffix .4312.tmp.
  const std::string suffix = "." + std::to_string(platform::CurrentProcessId()) + ".tmp";
  const int error = root.WriteAtomically(stateFile, std::string_view(bytes, sizeof bytes), suffix);
  if (error != 0) throw platform::FileFailure("Cannot create file", root.path() / stateFile, error);
}

void FlushWrittenFiles(const platform::RootFolder& root) {
  const int error = root.FlushWrites();
  if (error != 0)
    throw platform::FileFailure("Cannot put on the disk the files written in", root.path(), error);
}
