#include "pending_file.h"

#include <atomic>
#include <string>
#include <system_error>

#include "system_failure.h"

namespace fs = std::filesystem;

namespace {

fs::path TemporaryName(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path temporary = target;
  temporary += ".tmp" + std::to_string(counter++);
  return temporary;
}

}  // namespace

PendingFile::PendingFile(fs::path target)
    : target_(std::move(target)),
      temporary_(TemporaryName(target_)),
      output_(platform::FileHandle::Create(temporary_)) {
  if (!output_.IsOpen()) ThrowSystemFailure("cannot create", temporary_, output_.Error());
}

PendingFile::~PendingFile() {
  if (committed_) return;
  output_.Close();
  std::error_code ignored;  // the failure that dropped the file is being reported
  fs::remove(temporary_, ignored);
}

void PendingFile::Write(const char* data, std::size_t size) {
  if (output_.Write(data, size) != size) {
    ThrowSystemFailure("cannot write", temporary_, output_.Error());
  }
  written_ += size;
}

void PendingFile::CommitAs(const fs::path& target) {
  // On the disk before it has its name: a file of a static site is never
  // written again once it exists, so it must never exist half written.
  if (const int failure = output_.Flush(); failure != 0) {
    ThrowSystemFailure("cannot write", temporary_, failure);
  }
  output_.Close();
  std::error_code error;
  fs::rename(temporary_, target, error);
  if (error) ThrowSystemFailure("cannot write", target, error.value());
  committed_ = true;
}
