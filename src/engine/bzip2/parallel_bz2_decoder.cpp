#include "engine/bzip2/parallel_bz2_decoder.h"

#include <bzlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/bzip2/bz2_bits.h"
#include "engine/bzip2/bz2_block_decoder.h"
#include "engine/bzip2/bz2_block_wrap.h"
#include "engine/bzip2/bz2_boundary_finder.h"
#include "engine/bzip2/bz2_memory_cache.h"
#include "engine/bzip2/bz2_whole_stream.h"

namespace {

constexpr std::uint64_t kHeaderBits = 32;
constexpr std::uint64_t kMagicBits = 48;
constexpr std::uint64_t kCrcBits = 32;
constexpr std::size_t kPieceSize = std::size_t{64} * 1024;           // output handed over at a time
constexpr std::size_t kJobOutputCap = std::size_t{2} * 1024 * 1024;  // output a block may hold back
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

// One attempt at decoding a block: the bits from a block magic (first) to a
// cut (end), where the next magic is believed to start.
struct Job {
  enum class Phase { Queued, Running, Done };

  std::uint64_t first = 0;
  std::uint64_t end = 0;
  Bz2MagicKind endKind = Bz2MagicKind::Block;
  bool open = false;  // the rest of the bytes, without end marker: decoded only for its result
  char levelDigit = 0;
  std::uint32_t crc = 0;
  // A copy of the stream's bytes that hold the block, from the byte of its
  // first bit on: the feeder may drop them from its buffer meanwhile.
  std::vector<std::uint8_t> bytes;

  std::uint64_t FirstBit() const { return first % 8; }
  std::uint64_t EndBit() const { return end - first / 8 * 8; }

  Phase phase = Phase::Queued;
  bool cancelled = false;
  bool released = false;  // the head whose output may reach the sink before it is done
  std::deque<std::vector<char>> pieces;
  std::size_t held = 0;
  // Whether the block's data ends exactly at the cut, so that its output may
  // stream before the block is done; known once output comes.
  bool endsAtCut = false;
  bool endsBeforeCut = false;  // its data ended before the cut: damage
  bool succeeded = false;
  int result = BZ_OK;
  // On failure: it came on bits before the cut (damage), not after (the cut
  // may be a chance match of the magic inside the block).
  bool failedBeforeCut = false;
};

using JobPtr = std::shared_ptr<Job>;

}  // namespace

struct ParallelBz2Decoder::State {
  State(unsigned workerCount, Bz2OutputSink outputSink)
      : workers(std::max(1U, workerCount)), sink(std::move(outputSink)) {}

  const unsigned workers;
  Bz2OutputSink sink;

  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t generation = 0;  // counts the changes, so that the feeder misses none
  std::vector<std::thread> threads;
  bool stopping = false;

  // The stream's bytes from byte bufferStart on; bits count from the stream's start.
  std::vector<std::uint8_t> buffer;
  std::uint64_t bufferStart = 0;
  std::uint64_t pushed = 0;
  char levelDigit = 0;
  bool startChecked = false;  // the first magic stands right after the header
  bool finished = false;
  Bz2BoundaryFinder finder;
  std::vector<Bz2Candidate> found;

  // Confirmed so far: the blocks before bit confirmed, and their combined CRC.
  std::uint64_t confirmed = kHeaderBits;
  Bz2MagicKind confirmedKind = Bz2MagicKind::Block;
  std::uint32_t combined = 0;
  std::deque<Bz2Candidate> candidates;      // at or after confirmed
  std::optional<std::uint64_t> mergeAfter;  // the head failed at this cut: cut further

  JobPtr head;                // the block at confirmed
  std::deque<JobPtr> ahead;   // the jobs after the head, by position
  std::deque<JobPtr> queue;   // waiting for a worker, by position
  unsigned started = 0;       // started and not yet retired
  unsigned blockedAtCap = 0;  // workers waiting for their output to be taken

  std::optional<Bz2StreamOutcome> outcome;
  std::uint64_t outputBytes = 0;
  // Pieces the sink has taken, for the workers to fill again: their number
  // stays at the most ever held at once, and no piece is allocated twice.
  std::vector<std::vector<char>> spare;

  std::vector<char> NewPiece() {
    if (spare.empty()) return std::vector<char>(kPieceSize);
    std::vector<char> piece = std::move(spare.back());
    spare.pop_back();
    piece.resize(kPieceSize);
    return piece;
  }

  void Notify() {
    ++generation;
    changed.notify_all();
  }
  // Feeder: waits for a change after the one it has seen, then resolves.
  void WaitAndResolve(std::uint64_t& seen, std::unique_lock<std::mutex>& lock) {
    changed.wait(lock, [&] { return generation != seen; });
    seen = generation;
    Resolve(lock);
  }

  // ---- feeder side, under the mutex

  void Take(const char* data, std::size_t size, std::unique_lock<std::mutex>& lock);
  void CheckStart();
  void AddCandidate(const Bz2Candidate& candidate);
  JobPtr NewJob(std::uint64_t first, std::uint64_t end, Bz2MagicKind endKind, bool open);
  void Enqueue(const JobPtr& job);
  void Retire(const JobPtr& job);
  void Resolve(std::unique_lock<std::mutex>& lock);
  bool FormHead();
  bool Deliver(Job& job, std::unique_lock<std::mutex>& lock);
  void Advance(const Job& job);
  void DropBefore(std::uint64_t keepFrom);
  void FinishOpen(std::unique_lock<std::mutex>& lock);
  void Decide(Bz2StreamStatus status, int bzResult);
  bool OverLimit() const;

  // ---- workers

  void WorkerLoop();
  bool StartAllowed(const JobPtr& job) const;
  void Run(Job& job, Bz2BlockDecoder& decoder, Bz2MemoryCache& memory,
           std::unique_lock<std::mutex>& lock);
  void RunWithLibbz2(Job& job, Bz2MemoryCache& memory, std::unique_lock<std::mutex>& lock);
  void Keep(Job& job, std::vector<char>& piece, std::size_t produced);
  bool GoOn(Job& job, std::unique_lock<std::mutex>& lock);
  bool WaitForRoom(Job& job, std::unique_lock<std::mutex>& lock);
};

namespace {

// Jobs pending per worker: enough to keep every worker busy while the head
// is delivered, few enough to bound the input held in memory.
constexpr unsigned kPendingPerWorker = 2;

}  // namespace

void ParallelBz2Decoder::State::Decide(Bz2StreamStatus status, int bzResult) {
  if (outcome) return;
  outcome = Bz2StreamOutcome{status, bzResult, 0, 0, 0};
  for (const JobPtr& job : ahead) job->cancelled = true;
  if (head) head->cancelled = true;
  ahead.clear();
  queue.clear();
  head.reset();
  Notify();
}

void ParallelBz2Decoder::State::Take(const char* data, std::size_t size,
                                     std::unique_lock<std::mutex>& lock) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  const std::uint64_t before = pushed;
  pushed += size;
  if (outcome) return;
  // The header, checked byte by byte as libbz2 does: "BZh" and a level 1-9.
  for (std::uint64_t at = before; at < 4 && at < pushed; ++at) {
    const std::uint8_t byte = bytes[at - before];
    const bool fits =
        at < 3 ? byte == static_cast<std::uint8_t>("BZh"[at]) : byte >= '1' && byte <= '9';
    if (!fits) return Decide(Bz2StreamStatus::NotBzip2, BZ_DATA_ERROR_MAGIC);
    if (at == 3) levelDigit = static_cast<char>(byte);
  }
  // Bytes before the head's block are needed no more: dropped before the
  // buffer would have to grow, it holds little more than the blocks in work.
  if (buffer.size() + size > buffer.capacity()) {
    DropBefore(std::min(confirmed / 8, bufferStart + buffer.size()));
  }
  buffer.insert(buffer.end(), bytes, bytes + size);
  found.clear();
  finder.Scan(bytes, size, found);
  for (const Bz2Candidate& candidate : found) {
    if (candidate.bit >= kHeaderBits) AddCandidate(candidate);
  }
  CheckStart();
  Resolve(lock);
}

// The first magic must follow the header at once (libbz2 stops there too).
void ParallelBz2Decoder::State::CheckStart() {
  if (startChecked || outcome || finder.BitsScanned() < kHeaderBits + kMagicBits) return;
  startChecked = true;
  if (candidates.empty() || candidates.front().bit != kHeaderBits) {
    Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
    return;
  }
  confirmedKind = candidates.front().kind;
}

void ParallelBz2Decoder::State::AddCandidate(const Bz2Candidate& candidate) {
  // Every block magic gets a job, started ahead, up to the next magic of either kind.
  if (!candidates.empty() && candidates.back().kind == Bz2MagicKind::Block) {
    Enqueue(NewJob(candidates.back().bit, candidate.bit, candidate.kind, false));
  }
  candidates.push_back(candidate);
}

JobPtr ParallelBz2Decoder::State::NewJob(std::uint64_t first, std::uint64_t end,
                                         Bz2MagicKind endKind, bool open) {
  auto job = std::make_shared<Job>();
  job->first = first;
  job->end = end;
  job->endKind = endKind;
  job->open = open;
  job->levelDigit = levelDigit;
  const std::uint64_t base = bufferStart * 8;
  if (end - first >= kMagicBits + kCrcBits) {
    job->crc = static_cast<std::uint32_t>(ReadBits(buffer.data(), first + kMagicBits - base, 32));
  }
  const auto from = static_cast<std::ptrdiff_t>(first / 8 - bufferStart);
  const auto to = static_cast<std::ptrdiff_t>((end + 7) / 8 - bufferStart);
  job->bytes.assign(buffer.begin() + from, buffer.begin() + to);
  return job;
}

void ParallelBz2Decoder::State::Enqueue(const JobPtr& job) {
  ahead.push_back(job);
  queue.push_back(job);
  Notify();
}

void ParallelBz2Decoder::State::Retire(const JobPtr& job) {
  if (job->phase != Job::Phase::Queued) --started;
  job->cancelled = true;
  std::erase(queue, job);
  Notify();
}

// Without a head, the block at confirmed waits for bytes still to come (a
// cut there proved wrong and no magic follows yet): the feeder must not
// wait for the workers then, however many jobs are ahead.
bool ParallelBz2Decoder::State::OverLimit() const {
  return !outcome && head && ahead.size() > kPendingPerWorker * workers + 1;
}

// The head is the job for the block at confirmed: the job ahead that
// starts there, or, after a cut that proved wrong, a job up to the next magic.
bool ParallelBz2Decoder::State::FormHead() {
  const std::uint64_t limit = confirmed + MaxBlockBits(levelDigit);
  if (mergeAfter) {
    const auto next = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const Bz2Candidate& c) { return c.bit > *mergeAfter; });
    if (next == candidates.end() || next->bit > limit) {
      if (finder.BitsScanned() > limit + kMagicBits)
        Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
      return false;
    }
    mergeAfter.reset();
    head = NewJob(confirmed, next->bit, next->kind, false);
    queue.push_front(head);
    Notify();
    return true;
  }
  if (!ahead.empty() && ahead.front()->first == confirmed) {
    head = ahead.front();
    ahead.pop_front();
    Notify();
    return true;
  }
  if (finder.BitsScanned() > limit + kMagicBits) Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
  return false;
}

// Hands the head's pieces to the sink, without the lock. False when the sink refused.
bool ParallelBz2Decoder::State::Deliver(Job& job, std::unique_lock<std::mutex>& lock) {
  while (!job.pieces.empty() && !outcome) {
    std::vector<char> piece = std::move(job.pieces.front());
    job.pieces.pop_front();
    job.held -= piece.size();
    Notify();
    lock.unlock();
    const bool accepted = sink(piece.data(), piece.size());
    lock.lock();
    if (!accepted) {
      Decide(Bz2StreamStatus::OutputRefused, BZ_OK);
      return false;
    }
    outputBytes += piece.size();
    spare.push_back(std::move(piece));
  }
  return !outcome;
}

// The head decoded: the block is confirmed and the next magic becomes the start.
void ParallelBz2Decoder::State::Advance(const Job& job) {
  combined = NextCombinedCrc(combined, job.crc);
  confirmed = job.end;
  confirmedKind = job.endKind;
  while (!candidates.empty() && candidates.front().bit < confirmed) candidates.pop_front();
  // Jobs that started inside the block were chance matches.
  while (!ahead.empty() && ahead.front()->first < confirmed) {
    Retire(ahead.front());
    ahead.pop_front();
  }
  if (confirmed / 8 - bufferStart >= kCompactAt) DropBefore(confirmed / 8);
}

void ParallelBz2Decoder::State::DropBefore(std::uint64_t keepFrom) {
  buffer.erase(buffer.begin(),
               buffer.begin() + static_cast<std::ptrdiff_t>(keepFrom - bufferStart));
  bufferStart = keepFrom;
}

// The bytes ended inside a block: decode the rest once, as libbz2 would, to
// tell a damaged block from a cut-off one.
void ParallelBz2Decoder::State::FinishOpen(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t endBit = finder.BitsScanned();
  const JobPtr job = NewJob(confirmed, endBit, Bz2MagicKind::Block, true);
  job->released = true;
  job->phase = Job::Phase::Running;
  ++started;
  Bz2BlockDecoder decoder;
  Bz2MemoryCache memory;
  Run(*job, decoder, memory, lock);
  --started;
  if (outcome) return;
  if (job->result < 0) return Decide(Bz2StreamStatus::Damaged, job->result);
  Decide(Bz2StreamStatus::Incomplete, BZ_OK);
}

void ParallelBz2Decoder::State::Resolve(std::unique_lock<std::mutex>& lock) {
  while (!outcome && startChecked) {
    if (confirmedKind == Bz2MagicKind::End) {
      // The end-of-stream marker: its CRC closes the stream.
      const std::uint64_t crcEnd = confirmed + kMagicBits + kCrcBits;
      if (finder.BitsScanned() >= crcEnd) {
        const auto stored = static_cast<std::uint32_t>(
            ReadBits(buffer.data(), confirmed + kMagicBits - bufferStart * 8, 32));
        if (stored != combined) return Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
        Decide(Bz2StreamStatus::Complete, BZ_STREAM_END);
        outcome->streamBytes = (crcEnd + 7) / 8;
        return;
      }
      if (finished) Decide(Bz2StreamStatus::Incomplete, BZ_OK);
      return;
    }
    if (!head && !FormHead()) {
      if (finished && !outcome) FinishOpen(lock);
      return;
    }
    const JobPtr job = head;
    // Read before delivering: a job that was done has no more pieces to come.
    const bool done = job->phase == Job::Phase::Done;
    if ((job->released || (done && job->succeeded)) && !Deliver(*job, lock)) return;
    if (!done) {
      // Deliver lets go of the lock: a job done meanwhile told no one who
      // waited, so it is looked at again now.
      if (job->phase == Job::Phase::Done) continue;
      return;  // its worker will tell
    }
    head.reset();
    Retire(job);
    if (job->succeeded) {
      Advance(*job);
      continue;
    }
    // A failure before the cut is damage; at or after it, the cut may have
    // been a chance match inside the block: cut at the next magic instead.
    if (job->released || job->failedBeforeCut) {
      return Decide(Bz2StreamStatus::Damaged, job->result < 0 ? job->result : BZ_DATA_ERROR);
    }
    mergeAfter = job->end;
  }
}

// ---------------------------------------------------------------- workers

bool ParallelBz2Decoder::State::StartAllowed(const JobPtr& job) const {
  return job == head || started < kPendingPerWorker * workers;
}

void ParallelBz2Decoder::State::WorkerLoop() {
  Bz2BlockDecoder decoder;
  Bz2MemoryCache memory;
  std::unique_lock lock(mutex);
  while (true) {
    changed.wait(lock, [&] { return stopping || (!queue.empty() && StartAllowed(queue.front())); });
    if (stopping) return;
    const JobPtr job = queue.front();
    queue.pop_front();
    job->phase = Job::Phase::Running;
    ++started;
    Run(*job, decoder, memory, lock);
  }
}

// Called with the output at the cap. Returns false when the decoding stops:
// cancelled, given back to the queue, or the head whose cut proved wrong.
bool ParallelBz2Decoder::State::WaitForRoom(Job& job, std::unique_lock<std::mutex>& lock) {
  bool counted = false;
  const auto stop = [&](bool value) {
    if (counted) --blockedAtCap;
    return value;
  };
  while (true) {
    if (job.cancelled || stopping) return stop(false);
    if (head.get() == &job && !job.released) {
      // The head may stream only if its block ended exactly at the cut.
      if (!job.endsAtCut) {
        job.result = BZ_DATA_ERROR;
        job.failedBeforeCut = job.endsBeforeCut;
        return stop(false);
      }
      job.released = true;
      Notify();  // the feeder delivers its pieces from now on
    }
    if (job.held < kJobOutputCap) return stop(true);
    // When every other worker waits too and the head has none, give this job
    // back rather than hold up the head.
    const bool headWaiting = head && head->phase == Job::Phase::Queued;
    if (head.get() != &job && headWaiting && blockedAtCap + (counted ? 0 : 1) >= workers) {
      job.pieces.clear();
      job.held = 0;
      job.phase = Job::Phase::Queued;
      --started;
      const auto at = std::find_if(queue.begin(), queue.end(),
                                   [&](const JobPtr& other) { return other->first > job.first; });
      const auto self = std::find_if(ahead.begin(), ahead.end(),
                                     [&](const JobPtr& other) { return other.get() == &job; });
      if (self != ahead.end()) queue.insert(at, *self);
      Notify();
      return stop(false);
    }
    if (!counted) {
      counted = true;
      ++blockedAtCap;
    }
    changed.wait(lock);
  }
}

// Decodes a job, the lock released while the decoder works.
void ParallelBz2Decoder::State::Run(Job& job, Bz2BlockDecoder& decoder, Bz2MemoryCache& memory,
                                    std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  const Bz2BlockDecoder::Prepared prepared =
      decoder.Prepare(job.bytes.data(), job.FirstBit(), job.EndBit(), job.levelDigit - '0');
  lock.lock();
  const auto fail = [&](bool beforeCut) {
    job.result = BZ_DATA_ERROR;
    job.failedBeforeCut = beforeCut;
  };
  switch (prepared) {
    case Bz2BlockDecoder::Prepared::Randomised:
      return RunWithLibbz2(job, memory, lock);
    case Bz2BlockDecoder::Prepared::NeedsMoreBits:
      // Cut off, for the open job; a cut too soon, for the others.
      job.result = BZ_OK;
      break;
    case Bz2BlockDecoder::Prepared::Damaged:
      fail(true);
      break;
    case Bz2BlockDecoder::Prepared::Done:
      if (!job.open && decoder.BlockEndBit() != job.EndBit()) {
        fail(true);  // the data ends before the cut, where no magic follows
        break;
      }
      job.endsAtCut = true;
      while (true) {
        std::vector<char> piece = NewPiece();
        lock.unlock();
        const std::size_t produced =
            decoder.Produce(reinterpret_cast<std::uint8_t*>(piece.data()), piece.size());
        lock.lock();
        if (produced == 0) {
          spare.push_back(std::move(piece));
          // A CRC that fails on a block read to the cut: the cut may still
          // be a chance match, as for a failure after it.
          job.succeeded = decoder.Intact();
          if (!job.succeeded) fail(false);
          break;
        }
        Keep(job, piece, produced);
        if (!GoOn(job, lock)) break;
      }
      // What follows the block in the bytes left: libbz2 reads it a byte at
      // a time as the next magic.
      if (job.open && job.succeeded &&
          ReadNextMagic(job.bytes.data(), decoder.BlockEndBit(), job.EndBit()) ==
              Bz2NextMagic::Wrong) {
        fail(true);
      }
      break;
  }
  if (job.phase == Job::Phase::Running) job.phase = Job::Phase::Done;
  Notify();
}

// Holds a piece of a job's output for the feeder (an open job's output is
// only decoded for its result).
void ParallelBz2Decoder::State::Keep(Job& job, std::vector<char>& piece, std::size_t produced) {
  if (job.open) {
    spare.push_back(std::move(piece));
    return;
  }
  piece.resize(produced);
  job.pieces.push_back(std::move(piece));
  job.held += produced;
  Notify();
}

// False when the decoding stops: cancelled, given back to the queue, or the
// head whose cut proved wrong.
bool ParallelBz2Decoder::State::GoOn(Job& job, std::unique_lock<std::mutex>& lock) {
  if (job.cancelled || stopping) return false;
  return job.held < kJobOutputCap || WaitForRoom(job, lock);
}

// Decodes a randomised block: libbz2 reads it as a stream of its own.
void ParallelBz2Decoder::State::RunWithLibbz2(Job& job, Bz2MemoryCache& memory,
                                              std::unique_lock<std::mutex>& lock) {
  const std::vector<std::uint8_t> input =
      WrapBlock(job.levelDigit, job.bytes.data(), job.FirstBit(), job.end - job.first, !job.open);
  const std::uint64_t dataEnd = WrappedBlockDataBytes(job.end - job.first);
  bz_stream stream{};
  memory.UseFor(&stream);
  const int init = BZ2_bzDecompressInit(&stream, 0, 0);
  if (init != BZ_OK) {
    job.result = init;
  } else {
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    stream.avail_in = static_cast<unsigned>(input.size());
    bool filled = false;
    while (true) {
      std::vector<char> piece = NewPiece();
      stream.next_out = piece.data();
      stream.avail_out = static_cast<unsigned>(piece.size());
      lock.unlock();
      const int result = BZ2_bzDecompress(&stream);
      lock.lock();
      const std::size_t produced = piece.size() - stream.avail_out;
      const std::uint64_t consumed = input.size() - stream.avail_in;
      if (!filled && produced > 0 && result == BZ_OK) {
        // A full piece: libbz2 has read the block's data, and no further.
        filled = true;
        job.endsAtCut = consumed == dataEnd;
        job.endsBeforeCut = consumed < dataEnd;
      }
      if (produced > 0) Keep(job, piece, produced);
      if (result == BZ_STREAM_END) {
        job.succeeded = true;
        break;
      }
      // An error, or input used up without the stream's end.
      if (result != BZ_OK || (produced == 0 && stream.avail_in == 0)) {
        job.result = result;
        job.failedBeforeCut = consumed < dataEnd;
        break;
      }
      if (!GoOn(job, lock)) break;
    }
    BZ2_bzDecompressEnd(&stream);
  }
  if (job.phase == Job::Phase::Running) job.phase = Job::Phase::Done;
  Notify();
}

// ---------------------------------------------------------------- decoder

ParallelBz2Decoder::ParallelBz2Decoder(unsigned workers, Bz2OutputSink sink)
    : state_(std::make_unique<State>(workers, std::move(sink))) {
  for (unsigned i = 0; i < state_->workers; ++i) {
    state_->threads.emplace_back([state = state_.get()] { state->WorkerLoop(); });
  }
}

ParallelBz2Decoder::~ParallelBz2Decoder() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->Notify();
  }
  for (std::thread& thread : state_->threads) thread.join();
}

bool ParallelBz2Decoder::Push(const char* data, std::size_t size) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  // Resolving hands output to the sink without the lock: a change made then
  // shows in the generation.
  std::uint64_t seen = s.generation;
  s.Take(data, size, lock);
  while (s.OverLimit()) s.WaitAndResolve(seen, lock);
  return !s.outcome || s.outcome->status == Bz2StreamStatus::Complete;
}

void ParallelBz2Decoder::DeliverDecoded() {
  std::unique_lock lock(state_->mutex);
  state_->Resolve(lock);
}

bool ParallelBz2Decoder::Settle() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  const auto endAhead = [&] {
    return std::any_of(s.candidates.begin(), s.candidates.end(),
                       [](const Bz2Candidate& c) { return c.kind == Bz2MagicKind::End; });
  };
  s.Resolve(lock);
  // Without a head, the blocks before the end need bytes still to come.
  while (!s.outcome && s.head && endAhead()) {
    s.changed.wait(lock);
    s.Resolve(lock);
  }
  return s.outcome.has_value();
}

Bz2StreamOutcome ParallelBz2Decoder::Finish() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  s.finished = true;
  if (!s.outcome && !s.startChecked) {
    // Too short for the first magic: cut off, unless what came is no stream
    // or its first bytes after the header are no magic's. The buffer may
    // have dropped the header's bytes already.
    const std::uint64_t base = s.bufferStart * 8;
    const bool wrong = s.pushed > kHeaderBits / 8 &&
                       ReadNextMagic(s.buffer.data(), kHeaderBits - base, s.pushed * 8 - base) ==
                           Bz2NextMagic::Wrong;
    if (wrong) {
      s.Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
    } else {
      s.Decide(Bz2StreamStatus::Incomplete, BZ_OK);
    }
  }
  std::uint64_t seen = s.generation;
  s.Resolve(lock);
  while (!s.outcome) s.WaitAndResolve(seen, lock);
  Bz2StreamOutcome result = *s.outcome;
  result.outputBytes = s.outputBytes;
  if (result.status == Bz2StreamStatus::Complete)
    result.trailingBytes = s.pushed - result.streamBytes;
  return result;
}
