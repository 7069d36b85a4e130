#include "engine/transfer/entry_cutter.h"

#include <algorithm>
#include <utility>

StreamStart CheckStreamStart(const std::string& bytes) {
  static constexpr char kMagic[] = "BZh";
  const std::size_t magicLength = sizeof(kMagic) - 1;
  for (std::size_t at = 0; at < std::min(bytes.size(), magicLength); ++at) {
    if (bytes[at] != kMagic[at]) return StreamStart::NotBzip2;
  }
  if (bytes.size() <= magicLength) return StreamStart::Undecided;
  const char level = bytes[magicLength];
  return level >= '1' && level <= '9' ? StreamStart::Bzip2 : StreamStart::NotBzip2;
}

void EntryCutter::Start(std::size_t size) {
  stream_.clear();
  stream_.reserve(size);
  size_ = size;
}

std::size_t EntryCutter::Take(const char* data, std::size_t length) {
  const std::size_t taken = std::min(length, size_ - stream_.size());
  stream_.append(data, taken);
  return taken;
}

std::string EntryCutter::Release() {
  std::string stream = std::move(stream_);
  stream_ = std::string();
  size_ = 0;
  return stream;
}
