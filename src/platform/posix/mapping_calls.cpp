#include "platform/mapping_calls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor.h"

namespace platform::mapping_calls {

// A mapping of a sparse file has its blocks allocated only as each page is
// written back, so every block is allocated first. Where the file system has
// no fallocate, glibc's posix_fallocate writes a zero into each block
// instead; where even that fails, so does the output. A file that could not
// be reserved is emptied again, so that a full disk gets back what was taken.
int Reserve(const FileHandle& file, std::uint64_t size) {
  const int descriptor = Descriptor(file);
  const auto length = static_cast<off_t>(size);
  if (::ftruncate(descriptor, length) != 0) return errno;
  const int error = length == 0 ? 0 : ::posix_fallocate(descriptor, 0, length);
  if (error != 0) ::ftruncate(descriptor, 0);
  return error;
}

void* MapForWriting(const FileHandle& file, std::size_t size, int& error) {
  void* const at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, Descriptor(file), 0);
  if (at != MAP_FAILED) return at;
  error = errno;
  return nullptr;
}

void Unmap(void* at, std::size_t size) {
  ::munmap(at, size);
}

std::size_t PageSize() {
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Dropping pages of a file mapping keeps their content: dirty pages of a
// shared one stay in the page cache and go to the file.
void ReleasePages(void* at, std::size_t length) {
  ::madvise(at, length, MADV_DONTNEED);
}

}  // namespace platform::mapping_calls
