#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/file.h"

namespace platform {

// A whole file mapped read-only for as long as the object lives, so that its
// bytes are read where the file lies, with no copy first. Empty when the file
// cannot be mapped (or is empty).
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& file);
  // An open file (one opened beneath a root folder, say); the mapping does
  // not need the handle once made.
  explicit MappedFile(const FileHandle& file);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view Bytes() const { return {static_cast<const char*>(data_), size_}; }
  // Lets the system take the mapped pages out of the process's memory; they
  // are read from the file again when next touched.
  void Release() const;

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform
