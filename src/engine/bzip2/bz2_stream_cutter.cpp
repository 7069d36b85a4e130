#include "engine/bzip2/bz2_stream_cutter.h"

#include <algorithm>

#include "engine/bzip2/bz2_bits.h"
#include "engine/bzip2/bz2_whole_stream.h"

namespace {

constexpr std::uint64_t kHeaderBytes = 4;
constexpr std::uint64_t kMagicBits = 48;
constexpr std::uint64_t kCrcBits = 32;
constexpr std::size_t kCompactAt = std::size_t{1024} * 1024;  // consumed input dropped at once

// The longest block a valid stream of this level can hold, in bits: every
// symbol of a full block at the longest code length, with room for the
// tables. A cut that would make a block longer marks the stream damaged.
std::uint64_t MaxBlockBits(char levelDigit) {
  return static_cast<std::uint64_t>(levelDigit - '0') * 2'000'000 + 1'000'000;
}

std::uint32_t NextCombinedCrc(std::uint32_t combined, std::uint32_t blockCrc) {
  return ((combined << 1) | (combined >> 31)) ^ blockCrc;
}

}  // namespace

Bz2StreamCutter::Taken Bz2StreamCutter::Take(const std::uint8_t* data, std::size_t size,
                                             std::vector<Bz2BlockCut>& cuts) {
  const std::uint64_t before = bufferStart_ + buffer_.size();
  // The header, checked byte by byte as libbz2 does: "BZh" and a level 1-9.
  for (std::uint64_t at = before; at < kHeaderBytes && at < before + size; ++at) {
    const std::uint8_t byte = data[at - before];
    const bool fits =
        at < 3 ? byte == static_cast<std::uint8_t>("BZh"[at]) : byte >= '1' && byte <= '9';
    if (!fits) return Taken::NotBzip2;
    if (at == 3) levelDigit_ = static_cast<char>(byte);
  }
  // Bytes before the first block not confirmed are needed no more: dropped
  // before the buffer would have to grow, it holds little more than the
  // blocks in work.
  if (buffer_.size() + size > buffer_.capacity()) {
    DropBefore(std::min(confirmed_ / 8, bufferStart_ + buffer_.size()));
  }
  buffer_.insert(buffer_.end(), data, data + size);
  found_.clear();
  finder_.Scan(data, size, found_);
  for (const Bz2Candidate& candidate : found_) {
    if (candidate.bit >= kHeaderBits) AddCandidate(candidate, cuts);
  }
  return CheckStart();
}

// Every block magic gets a cut up to the next magic of either kind, for a
// job started ahead.
void Bz2StreamCutter::AddCandidate(const Bz2Candidate& candidate, std::vector<Bz2BlockCut>& cuts) {
  if (!candidates_.empty() && candidates_.back().kind == Bz2MagicKind::Block) {
    cuts.push_back(Cut(candidates_.back().bit, candidate.bit, candidate.kind, false));
  }
  candidates_.push_back(candidate);
}

// The first magic must follow the header at once (libbz2 stops there too).
Bz2StreamCutter::Taken Bz2StreamCutter::CheckStart() {
  if (started_ || finder_.BitsScanned() < kHeaderBits + kMagicBits) return Taken::Fine;
  started_ = true;
  if (candidates_.empty() || candidates_.front().bit != kHeaderBits) return Taken::WrongStart;
  confirmedKind_ = candidates_.front().kind;
  return Taken::Fine;
}

Bz2BlockCut Bz2StreamCutter::Cut(std::uint64_t first, std::uint64_t end, Bz2MagicKind endKind,
                                 bool isTail) const {
  Bz2BlockCut cut;
  cut.first = first;
  cut.end = end;
  cut.endKind = endKind;
  cut.isTail = isTail;
  cut.levelDigit = levelDigit_;
  const std::uint64_t base = bufferStart_ * 8;
  if (end - first >= kMagicBits + kCrcBits) {
    cut.storedCrc =
        static_cast<std::uint32_t>(ReadBits(buffer_.data(), first + kMagicBits - base, kCrcBits));
  }
  const auto from = static_cast<std::ptrdiff_t>(first / 8 - bufferStart_);
  const auto to = static_cast<std::ptrdiff_t>((end + 7) / 8 - bufferStart_);
  cut.bytes.assign(buffer_.begin() + from, buffer_.begin() + to);
  return cut;
}

void Bz2StreamCutter::Confirm(const Bz2BlockCut& cut) {
  combinedCrc_ = NextCombinedCrc(combinedCrc_, cut.storedCrc);
  confirmed_ = cut.end;
  confirmedKind_ = cut.endKind;
  while (!candidates_.empty() && candidates_.front().bit < confirmed_) candidates_.pop_front();
  if (confirmed_ / 8 - bufferStart_ >= kCompactAt) DropBefore(confirmed_ / 8);
}

std::optional<Bz2BlockCut> Bz2StreamCutter::TakeCutAgain() {
  const auto next = std::find_if(candidates_.begin(), candidates_.end(),
                                 [&](const Bz2Candidate& c) { return c.bit > *cutAgainAfter_; });
  if (next == candidates_.end() || next->bit > LongestBlockEnd()) return std::nullopt;
  cutAgainAfter_.reset();
  return Cut(confirmed_, next->bit, next->kind, false);
}

bool Bz2StreamCutter::PastLongestBlock() const {
  return finder_.BitsScanned() > LongestBlockEnd() + kMagicBits;
}

std::uint64_t Bz2StreamCutter::LongestBlockEnd() const {
  return confirmed_ + MaxBlockBits(levelDigit_);
}

std::optional<bool> Bz2StreamCutter::EndMarkerMatches() const {
  if (finder_.BitsScanned() < confirmed_ + kMagicBits + kCrcBits) return std::nullopt;
  const auto stored = static_cast<std::uint32_t>(
      ReadBits(buffer_.data(), confirmed_ + kMagicBits - bufferStart_ * 8, kCrcBits));
  return stored == combinedCrc_;
}

std::uint64_t Bz2StreamCutter::StreamBytes() const {
  return (confirmed_ + kMagicBits + kCrcBits + 7) / 8;
}

bool Bz2StreamCutter::EndMagicAhead() const {
  return std::any_of(candidates_.begin(), candidates_.end(),
                     [](const Bz2Candidate& c) { return c.kind == Bz2MagicKind::End; });
}

Bz2BlockCut Bz2StreamCutter::TailCut() const {
  return Cut(confirmed_, finder_.BitsScanned(), Bz2MagicKind::Block, true);
}

// The buffer may have dropped the header's bytes already.
bool Bz2StreamCutter::FirstMagicWrong() const {
  const std::uint64_t base = bufferStart_ * 8;
  return bufferStart_ + buffer_.size() > kHeaderBytes &&
         ReadNextMagic(buffer_.data(), kHeaderBits - base, buffer_.size() * 8) ==
             Bz2NextMagic::Wrong;
}

void Bz2StreamCutter::DropBefore(std::uint64_t keepFrom) {
  buffer_.erase(buffer_.begin(),
                buffer_.begin() + static_cast<std::ptrdiff_t>(keepFrom - bufferStart_));
  bufferStart_ = keepFrom;
}
