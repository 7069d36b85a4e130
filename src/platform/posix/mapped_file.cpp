#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/posix/descriptor.h"

namespace platform {

MappedFile::MappedFile(const std::filesystem::path& file)
    : MappedFile(FileHandle::OpenForReading(file)) {}

MappedFile::MappedFile(const FileHandle& file) {
  if (!file.IsOpen()) return;
  struct stat status {};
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
  // The pages were only read: dropping them loses nothing, and a refusal
  // (none is expected for this mapping) only leaves them where they are.
  if (data_ != nullptr) ::madvise(data_, size_, MADV_DONTNEED);
}

}  // namespace platform
