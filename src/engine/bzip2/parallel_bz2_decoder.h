#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// How one bzip2 stream ended. bzResult is what libbz2's own decompressor,
// fed the same bytes one after another, ends with, so that a caller reports
// it exactly as it reports a serial decoder's result.
enum class Bz2StreamStatus {
  Complete,       // the end-of-stream marker came and every CRC matched
  Incomplete,     // the bytes ended before the end-of-stream marker
  Damaged,        // a block or the combined CRC failed, or a block did not decode
  NotBzip2,       // the bytes do not start with a bzip2 header
  OutputRefused,  // the sink returned false
};

struct Bz2StreamOutcome {
  Bz2StreamStatus status = Bz2StreamStatus::Incomplete;
  // 4 (BZ_STREAM_END) when complete, 0 (BZ_OK) when incomplete, -4
  // (BZ_DATA_ERROR) when damaged, -5 (BZ_DATA_ERROR_MAGIC) when not bzip2.
  int bzResult = 0;
  std::uint64_t streamBytes = 0;    // the stream's length, when complete
  std::uint64_t trailingBytes = 0;  // bytes pushed after the stream's end
  std::uint64_t outputBytes = 0;    // bytes given to the sink
};

// Receives the decoded bytes in stream order. Returning false stops the
// decoding with OutputRefused (a write failed; the sink reports it itself).
using Bz2OutputSink = std::function<bool(const char* data, std::size_t size)>;

// Decodes one bzip2 stream on several threads while its bytes arrive.
//
// Threading: one thread, the feeder, calls Push, Finish and the destructor;
// the sink runs on that thread too, from inside Push and Finish, so hashing
// and writing stay where the transfer runs. The workers only decode.
//
// The feeder pushes the stream's bytes in chunks of any size. Each chunk is
// searched for block boundaries, every block is decoded and its CRC checked
// by a Bz2BlockDecoder on one of the workers (libbz2 takes the obsolete
// randomised blocks, re-wrapped as streams of their own), and the outputs go
// to the sink in stream order; the stream's combined CRC is
// checked from the block CRCs. A chance match of the block magic inside
// compressed data is told from a real boundary by decoding: a block cut
// there does not decode, and the block is decoded again up to the next match.
//
// Memory stays bounded whatever the stream's length: Push waits (delivering
// output meanwhile) while the workers are behind, and a block whose output
// is large is streamed to the sink in pieces.
class ParallelBz2Decoder {
 public:
  ParallelBz2Decoder(unsigned workers, Bz2OutputSink sink);
  ~ParallelBz2Decoder();  // stops the workers; safe at any point
  ParallelBz2Decoder(const ParallelBz2Decoder&) = delete;
  ParallelBz2Decoder& operator=(const ParallelBz2Decoder&) = delete;

  // Takes the next bytes of the stream. Returns false once the stream has
  // failed (damaged, not bzip2, output refused): the caller stops feeding
  // and calls Finish for the outcome. Bytes after the stream's end are taken
  // and counted as trailing.
  bool Push(const char* data, std::size_t size);

  // Tells whether the stream has ended in the bytes pushed so far, without
  // ending it: when they hold an end-of-stream magic not yet passed, waits
  // until every block before it is decoded and delivered. Between magics it
  // returns at once. True once the outcome is known; Finish then returns it
  // without waiting. Lets a feeder that does not know the stream's length
  // find its end where libbz2 would, and go on pushing otherwise.
  bool Settle();

  // Hands the sink what the workers have decoded since the feeder's last
  // call, without waiting: while no bytes arrive (a stalled transfer), the
  // output still reaches the sink.
  void DeliverDecoded();

  // No more bytes come: waits until every block is decoded and delivered
  // and returns the outcome. Called once.
  Bz2StreamOutcome Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
