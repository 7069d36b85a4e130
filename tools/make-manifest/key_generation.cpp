/*
 * Creates a minisign key pair as two new files, the secret one first, and returns the public line
 * for the caller to print.
 */
#include "key_generation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "engine/signing/minisign_sign.h"
#include "system_failure.h"

namespace {

// Creates the file (never an existing one) with the given mode and writes it whole.
void WriteNewFile(const std::filesystem::path& file, const std::string& text, mode_t mode) {
  // O_EXCL makes the existence check and the creation one step, so a file that appears at the last
  // moment is still not overwritten.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) ThrowSystemFailure("cannot create", file, errno);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      ThrowSystemFailure("cannot write", file, error);
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ThrowSystemFailure("cannot write", file, errno);
}

}  // namespace

std::string GenerateKeyPair(const std::string& prefix) {
  const MinisignSecretKey key = NewMinisignKey();
  const std::filesystem::path secretFile = prefix + ".sec";
  const std::filesystem::path publicFile = prefix + ".pub";
  std::error_code error;
  // Checked before the secret file is written, so a leftover .pub does not leave a new .sec
  // without its partner. An error of the check itself is ignored here, since O_EXCL decides later.
  if (std::filesystem::exists(publicFile, error))
    ThrowSystemFailure("cannot create", publicFile, EEXIST);
  WriteNewFile(secretFile, ComposeMinisignSecretKey(key), S_IRUSR | S_IWUSR);
  WriteNewFile(publicFile, MinisignPublicKeyFile(PublicHalf(key)), 0644);
  return MinisignPublicKeyLine(PublicHalf(key));
}
