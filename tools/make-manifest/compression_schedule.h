#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Files from this size up are compressed one at a time, libzstd spreading
// each over every thread: a zstd job at level 19 takes 32 MiB, so a smaller
// file would keep one thread busy only. The others are compressed side by
// side, one thread each, which keeps the memory of level 19 (about 100 MiB a
// thread) to one context per thread either way.
inline constexpr std::uint64_t kSharedThreadsSize = std::uint64_t{64} << 20;

// Runs compress(i, workers) for the content of every size in sizes, on
// `threads` threads as said above: workers is the number of libzstd's own
// threads (0: it compresses on the calling one). The first exception is
// rethrown once every thread has ended.
void CompressBySize(const std::vector<std::uint64_t>& sizes, unsigned threads,
                    const std::function<void(std::size_t, unsigned)>& compress);
