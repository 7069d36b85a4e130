#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/file.h"

namespace platform {

// An open file given an exact size and mapped for writing, for output that
// is written at addresses rather than in order (a patch's output is its
// decoder's window). The size is reserved on the disk first, so that writing
// through the mapping cannot fail for want of space: a disk without room
// fails Create instead.
class OutputMapping {
 public:
  OutputMapping() = default;
  ~OutputMapping();  // unmaps; what was written stays in the file
  OutputMapping(OutputMapping&& other) noexcept;
  OutputMapping& operator=(OutputMapping&& other) noexcept;
  OutputMapping(const OutputMapping&) = delete;
  OutputMapping& operator=(const OutputMapping&) = delete;

  // Sets `file` (open for writing, empty) to `size` bytes, reserves them and
  // maps them. Check IsOpen; Error() then names the system's reason.
  static OutputMapping Create(const FileHandle& file, std::uint64_t size);

  // An empty output is open with no bytes mapped.
  bool IsOpen() const { return created_; }
  int Error() const { return error_; }
  std::span<char> Bytes() const { return {static_cast<char*>(data_), size_}; }

  // Lets the system take these mapped pages out of the process's memory;
  // their content stays, and touching them again reads it back.
  void Release(std::size_t offset, std::size_t length) const;
  // Unmaps now.
  void Close();

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  int error_ = 0;
  bool created_ = false;
};

}  // namespace platform
