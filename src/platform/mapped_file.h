#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace platform {

// A whole file mapped read-only for as long as the object lives, so that its
// bytes are read where the file lies, with no copy first. Empty when the file
// cannot be mapped (or is empty).
class MappedFile {
 public:
  explicit MappedFile(const std::filesystem::path& file);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  std::string_view Bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform
