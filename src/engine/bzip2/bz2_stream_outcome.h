#pragma once

#include <cstdint>

// How one bzip2 stream ended, whichever decoder read it.
enum class Bz2StreamStatus {
  Complete,       // the end-of-stream marker came and every CRC matched
  Incomplete,     // the bytes ended before the end-of-stream marker
  Damaged,        // a block or the combined CRC failed, or a block did not decode
  NotBzip2,       // the bytes do not start with a bzip2 header
  OutputRefused,  // the sink returned false
};

// bzResult is what libbz2's own decompressor, fed the same bytes one after
// another, ends with, so that a caller reports it exactly as it reports a
// serial decoder's result.
struct Bz2StreamOutcome {
  Bz2StreamStatus status = Bz2StreamStatus::Incomplete;
  // 4 (BZ_STREAM_END) when complete, 0 (BZ_OK) when incomplete, -4
  // (BZ_DATA_ERROR) when damaged, -5 (BZ_DATA_ERROR_MAGIC) when not bzip2.
  int bzResult = 0;
  std::uint64_t streamBytes = 0;    // the stream's length, when complete
  std::uint64_t trailingBytes = 0;  // bytes after the stream's end
  std::uint64_t outputBytes = 0;    // bytes given to the sink
};
