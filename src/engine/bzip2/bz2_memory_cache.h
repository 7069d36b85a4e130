#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Keeps the memory libbz2 frees for its next decompressor on the same
// thread: a decompressor takes about 3.6 MB for a level-9 block, and getting
// fresh pages from the system for every block costs more than decoding a
// small one. One cache per thread; install it with UseFor.
class Bz2MemoryCache {
 public:
  Bz2MemoryCache() = default;
  ~Bz2MemoryCache();
  Bz2MemoryCache(const Bz2MemoryCache&) = delete;
  Bz2MemoryCache& operator=(const Bz2MemoryCache&) = delete;

  // Sets the allocator slots of a bz_stream (passed as void* so that bzip2's
  // header stays in the .cpp) before its Init call.
  void UseFor(void* bzStream);

 private:
  static void* Allocate(void* cache, int count, int size);
  static void Free(void* cache, void* memory);

  std::vector<std::pair<std::size_t, void*>> free_;  // kept for reuse
  std::vector<std::pair<void*, std::size_t>> inUse_;
};
