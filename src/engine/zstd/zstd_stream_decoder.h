#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Receives decoded bytes in order. Returning false stops the decoding with
// OutputRefused (a write failed; the sink reports it itself).
using ZstdSink = std::function<bool(const char* data, std::size_t size)>;

enum class ZstdStatus {
  Going,          // every byte taken, the frame has not ended yet
  Complete,       // the frame ended and its checksum (when it has one) matched
  Damaged,        // not a zstd frame, a frame beyond the limits, or bytes that do not decode
  OutputRefused,  // the sink returned false
};

struct ZstdResult {
  ZstdStatus status = ZstdStatus::Going;
  // Complete: the bytes of the frame among those given; the rest is not its.
  // Otherwise the bytes taken.
  std::size_t used = 0;
  // Damaged: libzstd's name for what was wrong, or the decoder's own ("not a
  // zstd frame", and from DecodeWhole a cut or bytes after the frame).
  std::string error;
};

// One .zst stream (a single zstd frame) decoded as its bytes arrive, its
// window limited to 2^kZstdStreamWindowLog bytes so that no stream can make
// the decoder hold more. Output comes in pieces of at most 128 KiB.
//
// Threading: one thread uses an object at a time.
class ZstdStreamDecoder {
 public:
  ZstdStreamDecoder();
  ~ZstdStreamDecoder();
  ZstdStreamDecoder(const ZstdStreamDecoder&) = delete;
  ZstdStreamDecoder& operator=(const ZstdStreamDecoder&) = delete;

  // Starts a fresh frame (also after a failure).
  void Start();
  // Takes the next bytes of the frame. After Complete, Damaged or
  // OutputRefused, Start comes before the next Decode.
  ZstdResult Decode(const char* data, std::size_t length, const ZstdSink& sink);
  // The frame's bytes taken since Start.
  std::int64_t TotalIn() const { return totalIn_; }

  // A whole stream held in memory, decoded on the caller's thread: Complete
  // only when it is exactly one frame, nothing cut off and nothing after it.
  // The decoder is reused (one per worker thread).
  ZstdResult DecodeWhole(std::string_view stream, const ZstdSink& sink);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  std::int64_t totalIn_ = 0;
};
