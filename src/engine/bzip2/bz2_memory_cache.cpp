/*
 * Recycles libbz2's allocations by exact byte size: a freed block moves from the in-use list to
 * the free list, and a later request for the same size takes it before malloc is tried. Nothing
 * here locks, so calls on one cache must not overlap.
 */
#include "engine/bzip2/bz2_memory_cache.h"

#include <bzlib.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A decompressor allocates three sizes at most; more than this many kept
// pieces means sizes that do not come back.
constexpr std::size_t kMaxKept = 4;

}  // namespace

// libbz2 takes its memory from allocator callbacks that hand out raw blocks.
// NOLINTBEGIN(cppcoreguidelines-no-malloc)
Bz2MemoryCache::~Bz2MemoryCache() {
  for (const auto& [size, memory] : free_) std::free(memory);
  // Blocks a stream still holds are released too, so no stream may be used or ended after its
  // cache is gone.
  for (const auto& [memory, size] : inUse_) std::free(memory);
}

void Bz2MemoryCache::UseFor(void* bzStream) {
  auto* stream = static_cast<bz_stream*>(bzStream);
  stream->bzalloc = &Allocate;
  stream->bzfree = &Free;
  stream->opaque = this;
}

void* Bz2MemoryCache::Allocate(void* opaque, int count, int size) {
  auto& cache = *static_cast<Bz2MemoryCache*>(opaque);
  // Widened before multiplying, so the product is not computed in int.
  const auto bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
  void* memory = nullptr;
  const auto kept = std::find_if(cache.free_.begin(), cache.free_.end(),
                                 [&](const auto& piece) { return piece.first == bytes; });
  if (kept != cache.free_.end()) {
    memory = kept->second;
    cache.free_.erase(kept);
  } else {
    memory = std::malloc(bytes);
    if (memory == nullptr) return nullptr;
  }
  cache.inUse_.emplace_back(memory, bytes);
  return memory;
}

void Bz2MemoryCache::Free(void* opaque, void* memory) {
  auto& cache = *static_cast<Bz2MemoryCache*>(opaque);
  // libbz2 passes no size when freeing, so it comes from the in-use record.
  const auto used = std::find_if(cache.inUse_.begin(), cache.inUse_.end(),
                                 [&](const auto& piece) { return piece.first == memory; });
  if (used == cache.inUse_.end()) return;
  const std::size_t bytes = used->second;
  cache.inUse_.erase(used);
  if (cache.free_.size() >= kMaxKept) {
    // With four kept, the one kept longest makes room.
    std::free(cache.free_.front().second);
    cache.free_.erase(cache.free_.begin());
  }
  cache.free_.emplace_back(bytes, memory);
}
// NOLINTEND(cppcoreguidelines-no-malloc)
