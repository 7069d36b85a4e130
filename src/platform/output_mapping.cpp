#include "platform/output_mapping.h"

#include <utility>

// What holds for every system: the ownership of a mapping. Making, releasing
// and unmapping it are each system's own (posix/, windows/).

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

}  // namespace platform
