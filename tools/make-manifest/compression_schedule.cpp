/*
 * Sorts the indices into two groups by size and finishes the small files before the first large
 * one starts, so the two ways of using the threads do not overlap.
 */
#include "compression_schedule.h"

#include "parallel_jobs.h"

void CompressBySize(const std::vector<std::uint64_t>& sizes, unsigned threads,
                    const std::function<void(std::size_t, unsigned)>& compress) {
  std::vector<std::size_t> small;
  std::vector<std::size_t> large;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    (sizes[i] < kSharedThreadsSize ? small : large).push_back(i);
  }
  RunInParallel(small.size(), threads, [&](std::size_t i) { compress(small[i], 0); });
  for (const std::size_t i : large) compress(i, threads);
}
