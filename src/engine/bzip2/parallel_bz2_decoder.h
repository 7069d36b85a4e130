#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/bzip2/bz2_stream_outcome.h"

// Receives the decoded bytes in stream order. Returning false stops the
// decoding with OutputRefused (a write failed; the sink reports it itself).
using Bz2OutputSink = std::function<bool(const char* data, std::size_t size)>;

// Decodes one bzip2 stream on several threads while its bytes arrive.
//
// Threading: one thread, the feeder, calls every member and the destructor;
// the sink runs on that thread too, from inside them, so hashing and writing
// stay where the transfer runs. The workers only decode.
//
// The feeder pushes the stream's bytes in chunks of any size. Each chunk is
// searched for block boundaries, every block is decoded and its CRC checked
// by a Bz2BlockDecoder on one of the workers (libbz2 takes the obsolete
// randomised blocks, re-wrapped as streams of their own), and the outputs go
// to the sink in stream order; the stream's combined CRC is checked from the
// block CRCs. A chance match of the block magic inside compressed data is
// told from a real boundary by decoding: a block cut there does not decode,
// and the block is decoded again up to the next match.
//
// Memory stays bounded whatever the stream's length and content: Push waits
// (delivering output meanwhile) while the workers are behind; a block whose
// output is large is streamed to the sink in pieces, and one decoded ahead of
// its turn holds back at most 2 MB of output; and a block that goes on past
// the longest one the stream's level allows, without a magic after it, is
// refused as damage.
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

  // Whether the outcome is known from the bytes pushed so far (Finish then
  // returns it without waiting), without ending the stream: when they hold
  // an end-of-stream magic not yet passed, waits until every block before it
  // is decoded and delivered; between magics it returns at once. Lets a
  // feeder that does not know the stream's length find its end where libbz2
  // would, and go on pushing otherwise.
  bool OutcomeKnown();

  // Hands the sink what the workers have decoded since the feeder's last
  // call, without waiting: while no bytes arrive (a stalled transfer), the
  // output still reaches the sink.
  void DeliverDecoded();

  // No more bytes come: waits until every block is decoded and delivered
  // and returns the outcome. Called once.
  Bz2StreamOutcome Finish();

 private:
  class Feeder;
  std::unique_ptr<Feeder> feeder_;
};
