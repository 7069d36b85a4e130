#include "platform/output_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/descriptor.h"

namespace platform {
namespace {

// Gives `file` exactly `size` bytes with their blocks allocated. A mapping
// of a sparse file has its blocks allocated only as each page is written
// back, and a full disk then raises SIGBUS in the writer, so nothing is mapped
// without this. Where the file system has no fallocate, glibc's
// posix_fallocate writes a zero into each block instead; where even that
// fails, so does the output: there is no safe way to map an unreserved file.
// 0 or the error; a file that could not be reserved is emptied again, so
// that a full disk gets back what was taken.
int Reserve(int descriptor, std::uint64_t size) {
  if (size > static_cast<std::uint64_t>(INT64_MAX)) return EFBIG;
  const auto length = static_cast<off_t>(size);
  if (::ftruncate(descriptor, length) != 0) return errno;
  const int error = length == 0 ? 0 : ::posix_fallocate(descriptor, 0, length);
  if (error != 0) ::ftruncate(descriptor, 0);
  return error;
}

}  // namespace

OutputMapping OutputMapping::Create(const FileHandle& file, std::uint64_t size) {
  OutputMapping output;
  if (size > SIZE_MAX) {
    output.error_ = EFBIG;
    return output;
  }
  const int descriptor = Descriptor(file);
  if (const int error = Reserve(descriptor, size); error != 0) {
    output.error_ = error;
    return output;
  }
  if (size > 0) {
    void* const at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE,
                            MAP_SHARED, descriptor, 0);
    if (at == MAP_FAILED) {
      output.error_ = errno;
      return output;
    }
    output.data_ = at;
    output.size_ = static_cast<std::size_t>(size);
  }
  output.created_ = true;
  return output;
}

void OutputMapping::Release(std::size_t offset, std::size_t length) const {
  // Only the pages wholly inside the range: the pages at its ends may hold
  // bytes still being written. Dropping pages of a shared file mapping keeps
  // their content: dirty pages stay in the page cache and go to the file.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (offset >= size_) return;
  const std::size_t end = length < size_ - offset ? offset + length : size_;
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t last = end == size_ ? end : end / page * page;
  if (first >= last) return;
  // Advice: a refusal (none is expected for a range of this mapping) only
  // leaves the pages where they are.
  ::madvise(static_cast<char*>(data_) + first, last - first, MADV_DONTNEED);
}

void OutputMapping::Close() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  created_ = false;
}

}  // namespace platform
