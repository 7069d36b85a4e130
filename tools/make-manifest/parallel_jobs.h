#pragma once

#include <cstddef>
#include <functional>

// Runs job(i) for every i below count on up to `threads` threads, each taking
// the next index when it is free. The first exception a job throws stops the
// taking of further jobs and is rethrown once every thread has ended.
void RunInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t)>& job);
