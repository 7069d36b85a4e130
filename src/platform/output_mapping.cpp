#include "platform/output_mapping.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/mapping_calls.h"

namespace platform {

OutputMapping::~OutputMapping() {
  Close();
}

OutputMapping::OutputMapping(OutputMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      error_(other.error_),
      created_(std::exchange(other.created_, false)) {}

OutputMapping& OutputMapping::operator=(OutputMapping&& other) noexcept {
  if (this != &other) {
    Close();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    error_ = other.error_;
    created_ = std::exchange(other.created_, false);
  }
  return *this;
}

// Nothing is mapped before its space is reserved: a page written back to a
// file without room fails where no caller can hear it (SIGBUS on POSIX
// systems).
OutputMapping OutputMapping::Create(const FileHandle& file, std::uint64_t size) {
  OutputMapping output;
  if (size > SIZE_MAX || size > static_cast<std::uint64_t>(INT64_MAX)) {
    output.error_ = EFBIG;
    return output;
  }
  if (const int error = mapping_calls::Reserve(file, size); error != 0) {
    output.error_ = error;
    return output;
  }
  if (size > 0) {
    const auto length = static_cast<std::size_t>(size);
    output.data_ = mapping_calls::MapForWriting(file, length, output.error_);
    if (output.data_ == nullptr) return output;
    output.size_ = length;
  }
  output.created_ = true;
  return output;
}

void OutputMapping::Release(std::size_t offset, std::size_t length) const {
  // Only the pages wholly inside the range: the pages at its ends may hold
  // bytes still being written. Written pages keep their content: they go to
  // the file.
  if (offset >= size_) return;
  const std::size_t page = mapping_calls::PageSize();
  const std::size_t end = length < size_ - offset ? offset + length : size_;
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t last = end == size_ ? end : end / page * page;
  if (first < last) mapping_calls::ReleasePages(static_cast<char*>(data_) + first, last - first);
}

void OutputMapping::Close() {
  if (data_ != nullptr) mapping_calls::Unmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  created_ = false;
}

}  // namespace platform
