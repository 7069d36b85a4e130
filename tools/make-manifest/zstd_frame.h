#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/zstd/zstd_format.h"

// How every frame of a site is compressed: zstd's strongest level whose
// window stays within the stream limit (higher levels only gain with larger
// windows). The frame carries its content size and a checksum.
inline constexpr int kZstdLevel = 19;

struct ZstdFrameSettings {
  std::uint64_t contentSize = 0;  // pledged in the frame header
  int windowLog = kZstdStreamWindowLog;
  bool longDistanceMatching = false;
  unsigned workers = 0;        // libzstd's worker threads; 0: the calling thread compresses
  std::string_view reference;  // content the frame refers back to (a patch's old content)
};

// Receives compressed bytes in order; false stops the compression.
using ZstdOutput = std::function<bool(const char* data, std::size_t size)>;

// One zstd frame compressed from content given piece by piece. The reference
// must stay unchanged until the last piece is compressed. Throws
// platform::Exception when libzstd refuses (for instance when the content is
// not of the pledged size).
class ZstdFrameCompressor {
 public:
  explicit ZstdFrameCompressor(const ZstdFrameSettings& settings);
  ~ZstdFrameCompressor();
  ZstdFrameCompressor(const ZstdFrameCompressor&) = delete;
  ZstdFrameCompressor& operator=(const ZstdFrameCompressor&) = delete;

  // Compresses the next piece of the content, the last one when `last`, and
  // hands what is ready to output. False when output stopped it.
  bool Compress(std::string_view piece, bool last, const ZstdOutput& output);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};
