#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "engine/bzip2/bz2_block_job.h"
#include "engine/bzip2/bz2_boundary_finder.h"

// Reads a bzip2 stream as its bytes arrive, for the feeder of a
// ParallelBz2Decoder: checks the header, finds the magics, cuts out the bits
// from every block magic to the magic after it for a job to decode, and
// follows the blocks confirmed so far (decoded, in stream order): the bit
// after them and their combined CRC. Of the stream it keeps the bytes from
// the first block not confirmed on.
//
// Threading: the feeder's own; one thread, no lock.
class Bz2StreamCutter {
 public:
  enum class Taken {
    Fine,
    NotBzip2,    // the header is not "BZh" and a level digit
    WrongStart,  // the first magic does not follow the header at once
  };
  // Takes the next bytes of the stream and appends to cuts a cut for every
  // block magic whose next magic is in them.
  Taken Take(const std::uint8_t* data, std::size_t size, std::vector<Bz2BlockCut>& cuts);

  // The first magic has come, right after the header.
  bool Started() const { return started_; }
  // The bit after the blocks confirmed so far.
  std::uint64_t Confirmed() const { return confirmed_; }

  // The block at the confirmed bit decoded up to the cut: the bit after it is
  // confirmed and its CRC joins the combined one.
  void Confirm(const Bz2BlockCut& cut);
  // A cut proved wrong for the block at the confirmed bit: it goes on past
  // the magic at end, which was a chance match inside it. The block is to be
  // cut again at the next magic after that one.
  void CutProvedWrong(std::uint64_t end) { cutAgainAfter_ = end; }
  bool CuttingAgain() const { return cutAgainAfter_.has_value(); }
  // After CutProvedWrong: the block's cut up to the next magic, once that
  // has come within the longest block the stream's level holds.
  std::optional<Bz2BlockCut> TakeCutAgain();
  // More bits have come after the confirmed bit than the longest block holds.
  bool PastLongestBlock() const;

  // The end-of-stream marker stands at the confirmed bit.
  bool AtEndMarker() const { return confirmedKind_ == Bz2MagicKind::End; }
  // At the end marker: whether its CRC is the blocks' combined one; nothing
  // while its bits have not all come.
  std::optional<bool> EndMarkerMatches() const;
  // At the end marker: the stream's length in bytes, up to its CRC.
  std::uint64_t StreamBytes() const;
  // An end-of-stream magic is among those found at or after the confirmed bit.
  bool EndMagicAhead() const;

  // For bytes that end inside the block at the confirmed bit: the cut from
  // there to their end.
  Bz2BlockCut TailCut() const;
  // For bytes too short to have started: what follows the header is no
  // magic's start.
  bool FirstMagicWrong() const;

 private:
  static constexpr std::uint64_t kHeaderBits = 32;  // "BZh" and the level digit

  void AddCandidate(const Bz2Candidate& candidate, std::vector<Bz2BlockCut>& cuts);
  Taken CheckStart();
  Bz2BlockCut Cut(std::uint64_t first, std::uint64_t end, Bz2MagicKind endKind, bool isTail) const;
  std::uint64_t LongestBlockEnd() const;
  void DropBefore(std::uint64_t keepFrom);

  // The stream's bytes from byte bufferStart_ on.
  std::vector<std::uint8_t> buffer_;
  std::uint64_t bufferStart_ = 0;
  char levelDigit_ = 0;
  bool started_ = false;
  Bz2BoundaryFinder finder_;
  std::vector<Bz2Candidate> found_;  // in the bytes taken last

  std::uint64_t confirmed_ = kHeaderBits;
  Bz2MagicKind confirmedKind_ = Bz2MagicKind::Block;
  std::uint32_t combinedCrc_ = 0;
  std::deque<Bz2Candidate> candidates_;  // the magics found at or after confirmed_
  std::optional<std::uint64_t> cutAgainAfter_;
};
