#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/file.h"

// A file written through a temporary file beside its target, which replaces
// the target only when complete and on the disk: neither a reader nor a
// crash ever leaves it half written. The
// temporary file's name is unique in the process, so that several threads may
// write files that end under one name. Dropped without Commit, the temporary
// file is removed. Methods throw platform::Exception when the system refuses.
class PendingFile {
 public:
  explicit PendingFile(std::filesystem::path target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  void Write(const char* data, std::size_t size);
  std::uint64_t Written() const { return written_; }
  // Renames the complete file over the target given at construction.
  void Commit() { CommitAs(target_); }
  // Renames the complete file over another target in the same folder.
  void CommitAs(const std::filesystem::path& target);

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  platform::FileHandle output_;
  std::uint64_t written_ = 0;
  bool committed_ = false;
};
