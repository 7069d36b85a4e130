/*
 * Maps a whole file privately for reading and unmaps it on destruction. Any failure leaves the
 * pointer null and the size zero, which callers see as empty bytes.
 */
#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/mapping_calls.h"
#include "platform/posix/descriptor.h"

namespace platform {

// The temporary handle closes once the other constructor returns; the mapping outlives it.
MappedFile::MappedFile(const std::filesystem::path& file)
    : MappedFile(FileHandle::OpenForReading(file)) {}

MappedFile::MappedFile(const FileHandle& file) {
  if (!file.IsOpen()) return;
  struct stat status {};
  // mmap refuses a length of zero, so an empty file stops here.
  if (::fstat(Descriptor(file), &status) != 0 || status.st_size <= 0) return;
  const auto size = static_cast<std::size_t>(status.st_size);
  void* const at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, Descriptor(file), 0);
  if (at == MAP_FAILED) return;
  data_ = at;
  size_ = size;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

void MappedFile::Release() const {
  if (data_ != nullptr) mapping_calls::ReleasePages(data_, size_);
}

}  // namespace platform
