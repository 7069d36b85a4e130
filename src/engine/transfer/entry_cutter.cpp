#include "engine/transfer/entry_cutter.h"

#include <algorithm>
#include <utility>

#include "engine/zstd/zstd_format.h"

StreamStart CheckStreamStart(const std::string& bytes) {
  switch (CheckZstdStart(bytes)) {
    case ZstdStart::Zstd:
      return StreamStart::Zstd;
    case ZstdStart::Undecided:
      if (!bytes.empty()) return StreamStart::Undecided;
      break;
    case ZstdStart::Other:
      break;
  }
  static constexpr char kMagic[] = "BZh";
  const std::size_t magicLength = sizeof(kMagic) - 1;
  for (std::size_t at = 0; at < std::min(bytes.size(), magicLength); ++at) {
    if (bytes[at] != kMagic[at]) return StreamStart::NoStream;
  }
  if (bytes.size() <= magicLength) return StreamStart::Undecided;
  const char level = bytes[magicLength];
  return level >= '1' && level <= '9' ? StreamStart::Bzip2 : StreamStart::NoStream;
}

void EntryCutter::Start(std::size_t size, std::size_t zstdSize) {
  stream_.clear();
  bzip2Size_ = size;
  zstdSize_ = zstdSize;
  decided_ = zstdSize == 0;
  size_ = size;
  if (decided_) stream_.reserve(size);
}

std::size_t EntryCutter::Take(const char* data, std::size_t length) {
  std::size_t taken = 0;
  // Until the first bytes tell the form, they come one at a time: the
  // sizes of the two forms differ.
  while (!decided_ && taken < length) {
    stream_.push_back(data[taken++]);
    const ZstdStart start = CheckZstdStart(stream_);
    if (start == ZstdStart::Undecided) continue;
    decided_ = true;
    // A size shorter than the bytes that told the form is no stream's:
    // the entry takes them and fails as damaged.
    size_ = std::max(stream_.size(), start == ZstdStart::Zstd ? zstdSize_ : bzip2Size_);
  }
  const std::size_t more = std::min(length - taken, size_ - stream_.size());
  stream_.append(data + taken, more);
  return taken + more;
}

void EntryCutter::Restart() {
  stream_.clear();
  decided_ = zstdSize_ == 0;
  size_ = bzip2Size_;
}

std::string EntryCutter::Release() {
  std::string stream = std::move(stream_);
  stream_ = std::string();
  size_ = 0;
  return stream;
}
