/*
 * Decodes many bzip2 streams at once on worker threads and reports their results in the order they
 * were added. Add puts an entry into two lists: queue, from which workers take it, and inOrder,
 * from which it is reported once it and those before it are done. Output goes to the entry's sink
 * on the worker's thread, while completed runs on the thread that calls Add, Poll or Finish. The
 * failure with the lowest index decides the run: earlier entries are still decoded and reported,
 * later ones never are.
 */
#include "engine/bzip2/bz2_entry_pool.h"

#include <bzlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/bzip2/bz2_block_decoder.h"
#include "engine/bzip2/bz2_memory_cache.h"
#include "engine/bzip2/bz2_whole_stream.h"

namespace {

constexpr std::size_t kPieceSize = std::size_t{64} * 1024;

struct Entry {
  std::size_t index = 0;
  std::string stream;
  std::optional<Bz2StreamOutcome> outcome;  // set when decoded
};

// Decodes one whole stream with libbz2's serial decompressor, the first
// skip bytes of its output dropped (given already). stopped is polled
// between pieces; piece is the worker's output buffer.
Bz2StreamOutcome DecodeWithLibbz2(const std::string& stream, std::uint64_t skip,
                                  const Bz2OutputSink& sink, Bz2MemoryCache& memory,
                                  std::vector<char>& piece, const std::function<bool()>& stopped) {
  Bz2StreamOutcome outcome;
  bz_stream state{};
  memory.UseFor(&state);
  if (const int init = BZ2_bzDecompressInit(&state, 0, 0); init != BZ_OK) {
    outcome.status = Bz2StreamStatus::Damaged;
    outcome.bzResult = init;
    return outcome;
  }
  state.next_in = const_cast<char*>(stream.data());
  state.avail_in = static_cast<unsigned>(stream.size());
  while (true) {
    state.next_out = piece.data();
    state.avail_out = static_cast<unsigned>(piece.size());
    const int result = BZ2_bzDecompress(&state);
    std::size_t produced = piece.size() - state.avail_out;
    // With skip at 100000, a first full piece of 65536 bytes is dropped whole and leaves 34464; a
    // second full one passes on its last 31072.
    const std::size_t skipped = std::min<std::uint64_t>(skip, produced);
    skip -= skipped;
    if (produced > skipped) {
      if (!sink(piece.data() + skipped, produced - skipped)) {
        outcome.status = Bz2StreamStatus::OutputRefused;
        break;
      }
      outcome.outputBytes += produced - skipped;
    }
    outcome.bzResult = result;
    if (result == BZ_STREAM_END) {
      outcome.status = Bz2StreamStatus::Complete;
      outcome.streamBytes = stream.size() - state.avail_in;
      outcome.trailingBytes = state.avail_in;
      break;
    }
    if (result != BZ_OK) {
      outcome.status =
          result == BZ_DATA_ERROR_MAGIC ? Bz2StreamStatus::NotBzip2 : Bz2StreamStatus::Damaged;
      break;
    }
    // Out of input, libbz2 goes on returning BZ_OK without output, so the loop would not end
    // without this test.
    if (produced == 0 && state.avail_in == 0) break;  // incomplete
    if (stopped()) break;
  }
  BZ2_bzDecompressEnd(&state);
  return outcome;
}

// Decodes one whole stream with the engine's block decoder, with the result
// libbz2's serial decompressor would give; a stream with a randomised block
// goes to libbz2 from there on.
Bz2StreamOutcome DecodeWhole(const std::string& stream, const Bz2OutputSink& sink,
                             Bz2BlockDecoder& decoder, Bz2MemoryCache& memory,
                             std::vector<char>& piece, const std::function<bool()>& stopped) {
  Bz2StreamOutcome outcome;
  bool refused = false;
  const Bz2WholeStreamResult whole =
      DecodeWholeBz2Stream(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(),
                           decoder, {reinterpret_cast<std::uint8_t*>(piece.data()), piece.size()},
                           [&](const std::uint8_t* data, std::size_t size) {
                             refused = !sink(reinterpret_cast<const char*>(data), size);
                             if (refused) return false;
                             outcome.outputBytes += size;
                             return !stopped();
                           });
  // libbz2 has to start again at the stream's first byte, so it decodes the earlier blocks a
  // second time; the bytes the sink already took are skipped there and added back to the count.
  if (whole.stoppedAtRandomisedBlock) {
    Bz2StreamOutcome rest =
        DecodeWithLibbz2(stream, outcome.outputBytes, sink, memory, piece, stopped);
    rest.outputBytes += outcome.outputBytes;
    return rest;
  }
  // The sink returns false also when the entry is stopped: only a refusal is one.
  outcome.status = whole.status == Bz2StreamStatus::OutputRefused && !refused
                       ? Bz2StreamStatus::Incomplete
                       : whole.status;
  outcome.bzResult = whole.bzResult;
  if (whole.status == Bz2StreamStatus::Complete) {
    outcome.streamBytes = whole.streamBytes;
    outcome.trailingBytes = stream.size() - whole.streamBytes;
  }
  return outcome;
}

}  // namespace

// What the feeder and the workers share. The mutex guards the fields from stopping down to
// failedAt, but not threads, which just the constructor and destructor use. Workers call open and
// makeOtherFormat without the lock, so several calls may run at the same time.
struct Bz2EntryPool::State {
  State(std::size_t limit, OpenOutput openOutput, Completed onCompleted, MakeOtherFormat other)
      : pendingByteLimit(limit),
        open(std::move(openOutput)),
        completed(std::move(onCompleted)),
        makeOtherFormat(std::move(other)) {}

  const std::size_t pendingByteLimit;
  OpenOutput open;
  Completed completed;
  MakeOtherFormat makeOtherFormat;

  std::mutex mutex;
  std::condition_variable work;      // workers wait for entries
  std::condition_variable progress;  // the feeder waits for entries taken and decoded
  std::vector<std::thread> threads;
  bool stopping = false;

  std::deque<std::shared_ptr<Entry>> inOrder;  // added, not yet reported
  std::deque<std::shared_ptr<Entry>> queue;    // not yet started
  std::size_t queuedBytes = 0;
  std::size_t added = 0;
  std::optional<std::size_t> failedAt;  // the first entry that failed

  void WorkerLoop();
  // Reports the finished entries at the front; false once one failed.
  bool Report(std::unique_lock<std::mutex>& lock);
};

void Bz2EntryPool::State::WorkerLoop() {
  Bz2BlockDecoder decoder;
  Bz2MemoryCache memory;
  std::vector<char> piece(kPieceSize);
  const OtherFormat otherFormat = makeOtherFormat ? makeOtherFormat() : OtherFormat();
  std::unique_lock lock(mutex);
  while (true) {
    work.wait(lock, [&] { return stopping || !queue.empty(); });
    if (stopping) return;
    const std::shared_ptr<Entry> entry = queue.front();
    queue.pop_front();
    queuedBytes -= entry->stream.size();
    progress.notify_one();
    // An entry before the known failure is still decoded, since it may fail too and become the
    // first.
    const bool skip = failedAt && *failedAt < entry->index;
    lock.unlock();
    Bz2StreamOutcome outcome;
    if (!skip) {
      const Bz2OutputSink sink = open(entry->index);
      std::optional<Bz2StreamOutcome> other;
      if (otherFormat) other = otherFormat(entry->stream, sink);
      outcome = other ? *other : DecodeWhole(entry->stream, sink, decoder, memory, piece, [&] {
        const std::lock_guard guard(mutex);
        return stopping || (failedAt && *failedAt < entry->index);
      });
    }
    lock.lock();
    // Frees the input now, as the entry may wait long in inOrder for an earlier one.
    entry->stream = std::string();
    entry->outcome = outcome;
    // Bytes left over after a complete stream count as a failure too.
    const bool failed =
        !skip && (outcome.status != Bz2StreamStatus::Complete || outcome.trailingBytes != 0);
    // Entries can fail in any order: if 5 fails and then 3, failedAt becomes 3, and a bzip2 entry
    // 4 still running stops at its next poll.
    if (failed && (!failedAt || entry->index < *failedAt)) failedAt = entry->index;
    progress.notify_one();
  }
}

bool Bz2EntryPool::State::Report(std::unique_lock<std::mutex>& lock) {
  while (!inOrder.empty() && inOrder.front()->outcome) {
    const std::shared_ptr<Entry> entry = inOrder.front();
    if (failedAt && entry->index > *failedAt) {
      inOrder.clear();  // after the failure: never reported
      break;
    }
    // Popped before the lock is released, so that it cannot be reported twice. Workers can go on
    // while completed runs.
    inOrder.pop_front();
    lock.unlock();
    completed({entry->index, *entry->outcome});
    lock.lock();
  }
  // False even while the failed entry itself still waits for earlier ones to finish.
  return !failedAt;
}

Bz2EntryPool::Bz2EntryPool(unsigned workers, std::size_t pendingByteLimit, OpenOutput open,
                           Completed completed, MakeOtherFormat otherFormat)
    : state_(std::make_unique<State>(pendingByteLimit, std::move(open), std::move(completed),
                                     std::move(otherFormat))) {
  // The threads hold a bare pointer to State, valid because the destructor joins them before
  // state_ is released.
  for (unsigned i = 0; i < std::max(1U, workers); ++i) {
    state_->threads.emplace_back([state = state_.get()] { state->WorkerLoop(); });
  }
}

// Queued entries are not started, and a bzip2 entry stops at its next poll. One in the other
// format is not polled: the join waits until it returns.
Bz2EntryPool::~Bz2EntryPool() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->work.notify_all();
  }
  for (std::thread& thread : state_->threads) thread.join();
}

bool Bz2EntryPool::Add(std::string stream) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  // After a failure the stream is dropped and takes no index.
  if (!s.Report(lock)) return false;
  auto entry = std::make_shared<Entry>();
  entry->index = s.added++;
  entry->stream = std::move(stream);
  s.queuedBytes += entry->stream.size();
  s.inOrder.push_back(entry);
  s.queue.push_back(entry);
  s.work.notify_one();
  // One entry larger than the limit still goes through alone.
  while (((s.queuedBytes > s.pendingByteLimit && s.queue.size() > 1) ||
          s.inOrder.size() > kMostPendingEntries) &&
         !s.failedAt) {
    // Workers shrink queue, but only Report shrinks inOrder, so it has to run after each wake-up
    // or the entry count would never fall below its limit.
    s.progress.wait(lock);
    s.Report(lock);
  }
  return s.Report(lock);
}

bool Bz2EntryPool::Poll() {
  std::unique_lock lock(state_->mutex);
  return state_->Report(lock);
}

bool Bz2EntryPool::Finish() {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  while (true) {
    const bool fine = s.Report(lock);
    // Entries after the failure are not waited for: with failedAt at 4, an unfinished 3 keeps the
    // loop going, an unfinished 5 does not.
    const bool pending = std::any_of(s.inOrder.begin(), s.inOrder.end(), [&](const auto& entry) {
      return !entry->outcome && !(s.failedAt && entry->index > *s.failedAt);
    });
    if (!pending) {
      s.Report(lock);
      return fine && !s.failedAt;
    }
    s.progress.wait(lock);
  }
}
