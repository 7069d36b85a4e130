#include "support/links.h"

void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  // On POSIX systems a link to a folder is made as one to a file.
  std::filesystem::create_symlink(target, link);
}
