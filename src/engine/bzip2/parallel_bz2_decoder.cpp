#include "engine/bzip2/parallel_bz2_decoder.h"

#include <bzlib.h>

#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/bzip2/bz2_block_job.h"
#include "engine/bzip2/bz2_block_job_runner.h"
#include "engine/bzip2/bz2_job_queue.h"
#include "engine/bzip2/bz2_stream_cutter.h"

// The feeder's side of the decoder: the cutter reads the arriving stream and
// cuts it into jobs, the queue hands them to the workers, and the feeder
// delivers the head's output and confirms block after block. Everything here
// but the queue is the feeder thread's alone and takes no lock; the queue,
// shared with the workers, guards itself.
class ParallelBz2Decoder::Feeder {
 public:
  Feeder(unsigned workerCount, Bz2OutputSink outputSink);
  ~Feeder();  // closes the queue and waits for the workers
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;

  // As ParallelBz2Decoder's members.
  bool Push(const char* data, std::size_t size);
  bool OutcomeKnown();
  void DeliverDecoded() { Resolve(); }
  Bz2StreamOutcome Finish();

 private:
  void Take(const char* data, std::size_t size);
  void Resolve();
  void WaitForHeadAndResolve();
  bool OverLimit() const;
  bool FormHead();
  void RefuseIfTooLong();
  bool Deliver(Bz2JobQueue::HeadState& state);
  void Advance(const Bz2BlockJob& job);
  void EndAtMarker();
  void DecodeTail();
  void Decide(Bz2StreamStatus status, int bzResult);

  Bz2OutputSink sink_;
  Bz2JobQueue queue_;
  std::vector<std::thread> workers_;

  Bz2StreamCutter cutter_;
  std::vector<Bz2BlockCut> cuts_;     // made from the bytes taken last
  Bz2BlockJobPtr head_;               // the job of the block at the confirmed bit
  std::deque<Bz2BlockJobPtr> ahead_;  // the jobs after the head, in stream order
  std::optional<Bz2StreamOutcome> outcome_;
  std::uint64_t pushed_ = 0;
  std::uint64_t outputBytes_ = 0;
  bool finished_ = false;  // no more bytes come
};

namespace {

// A worker's life: the jobs the queue gives it, one after another.
void Work(Bz2JobQueue& queue) {
  Bz2BlockJobRunner runner(queue);
  Bz2BlockJobPtr job = queue.TakeJob();
  while (job != nullptr) {
    const std::optional<Bz2BlockVerdict> verdict = runner.Run(job);
    job = verdict ? queue.FinishAndTakeJob(*job, *verdict) : queue.TakeJob();
  }
}

}  // namespace

ParallelBz2Decoder::Feeder::Feeder(unsigned workerCount, Bz2OutputSink outputSink)
    : sink_(std::move(outputSink)), queue_(workerCount) {
  for (unsigned i = 0; i < queue_.Workers(); ++i) {
    workers_.emplace_back([this] { Work(queue_); });
  }
}

ParallelBz2Decoder::Feeder::~Feeder() {
  queue_.Close();
  for (std::thread& worker : workers_) worker.join();
}

bool ParallelBz2Decoder::Feeder::Push(const char* data, std::size_t size) {
  pushed_ += size;
  if (!outcome_) Take(data, size);
  while (OverLimit()) WaitForHeadAndResolve();
  return !outcome_ || outcome_->status == Bz2StreamStatus::Complete;
}

bool ParallelBz2Decoder::Feeder::OutcomeKnown() {
  Resolve();
  // Without a head, the blocks before the end need bytes still to come.
  while (!outcome_ && head_ && cutter_.EndMagicAhead()) WaitForHeadAndResolve();
  return outcome_.has_value();
}

Bz2StreamOutcome ParallelBz2Decoder::Feeder::Finish() {
  finished_ = true;
  if (!outcome_ && !cutter_.Started()) {
    // Too short for the first magic: cut off, unless what came is no stream
    // or its first bytes after the header are no magic's.
    if (cutter_.FirstMagicWrong()) {
      Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
    } else {
      Decide(Bz2StreamStatus::Incomplete, BZ_OK);
    }
  }
  // Resolve leaves a head behind unless the outcome is known.
  Resolve();
  while (!outcome_) WaitForHeadAndResolve();
  Bz2StreamOutcome result = *outcome_;
  result.outputBytes = outputBytes_;
  if (result.status == Bz2StreamStatus::Complete) {
    result.trailingBytes = pushed_ - result.streamBytes;
  }
  return result;
}

void ParallelBz2Decoder::Feeder::Take(const char* data, std::size_t size) {
  cuts_.clear();
  switch (cutter_.Take(reinterpret_cast<const std::uint8_t*>(data), size, cuts_)) {
    case Bz2StreamCutter::Taken::NotBzip2:
      return Decide(Bz2StreamStatus::NotBzip2, BZ_DATA_ERROR_MAGIC);
    case Bz2StreamCutter::Taken::WrongStart:
      return Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
    case Bz2StreamCutter::Taken::Fine:
      break;
  }
  // Every block magic gets a job, started ahead.
  for (Bz2BlockCut& cut : cuts_) {
    auto job = std::make_shared<Bz2BlockJob>(std::move(cut));
    queue_.Add(job);
    ahead_.push_back(std::move(job));
  }
  Resolve();
}

// The first outcome decided is the stream's; the workers stop.
void ParallelBz2Decoder::Feeder::Decide(Bz2StreamStatus status, int bzResult) {
  if (outcome_) return;
  outcome_ = Bz2StreamOutcome{status, bzResult, 0, 0, 0};
  queue_.Close();
  ahead_.clear();
  head_.reset();
}

// Without a head, the block at the confirmed bit waits for bytes still to
// come (a cut there proved wrong and no magic follows yet): the feeder must
// not wait for the workers then, however many jobs are ahead.
bool ParallelBz2Decoder::Feeder::OverLimit() const {
  return !outcome_ && head_ &&
         ahead_.size() > Bz2JobQueue::kPendingPerWorker * queue_.Workers() + 1;
}

// Takes the stream as far as the jobs done allow, without waiting: delivers
// the head's output, confirms its block and forms the next head, and decides
// the outcome once it is known.
void ParallelBz2Decoder::Feeder::Resolve() {
  while (!outcome_ && cutter_.Started()) {
    if (cutter_.AtEndMarker()) return EndAtMarker();
    if (!head_ && !FormHead()) {
      if (finished_ && !outcome_) DecodeTail();
      return;
    }
    Bz2JobQueue::HeadState state;
    if (!Deliver(state) || !state.done) return;  // not done: the queue tells of more
    const Bz2BlockJobPtr job = std::move(head_);
    queue_.Retire(job);
    if (state.verdict.succeeded) {
      Advance(*job);
      continue;
    }
    // A failure before the cut is damage; at or after it, the cut may have
    // been a chance match inside the block: cut at the next magic instead.
    if (state.streamed || state.verdict.failedBeforeCut) {
      const int result = state.verdict.result;
      return Decide(Bz2StreamStatus::Damaged, result < 0 ? result : BZ_DATA_ERROR);
    }
    cutter_.CutProvedWrong(job->cut.end);
  }
}

// Waits for news of the head, then resolves. Called only with a head.
void ParallelBz2Decoder::Feeder::WaitForHeadAndResolve() {
  queue_.WaitForHead();
  Resolve();
}

// The head is the job for the block at the confirmed bit: the job ahead
// that starts there, or, after a cut that proved wrong, a job up to the next
// magic. False while there is none.
bool ParallelBz2Decoder::Feeder::FormHead() {
  if (cutter_.CuttingAgain()) {
    std::optional<Bz2BlockCut> cut = cutter_.TakeCutAgain();
    if (!cut) {
      RefuseIfTooLong();
      return false;
    }
    head_ = std::make_shared<Bz2BlockJob>(std::move(*cut));
    queue_.AddHead(head_);
    return true;
  }
  if (!ahead_.empty() && ahead_.front()->cut.first == cutter_.Confirmed()) {
    head_ = std::move(ahead_.front());
    ahead_.pop_front();
    queue_.MakeHead(head_);
    return true;
  }
  RefuseIfTooLong();
  return false;
}

// The block at the confirmed bit has no cut yet: its end is in bytes still to
// come, unless more have come than the longest block holds.
void ParallelBz2Decoder::Feeder::RefuseIfTooLong() {
  if (cutter_.PastLongestBlock()) Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
}

// Hands the sink the head's output there is for now, without the queue's
// lock. False when the sink refused it; state then holds the head's.
bool ParallelBz2Decoder::Feeder::Deliver(Bz2JobQueue::HeadState& state) {
  std::vector<char> piece;
  while (queue_.TakeHeadOutput(piece, state)) {
    if (!sink_(piece.data(), piece.size())) {
      Decide(Bz2StreamStatus::OutputRefused, BZ_OK);
      return false;
    }
    outputBytes_ += piece.size();
  }
  return true;
}

// The head decoded: its block is confirmed, and the jobs that started inside
// it were chance matches.
void ParallelBz2Decoder::Feeder::Advance(const Bz2BlockJob& job) {
  cutter_.Confirm(job.cut);
  while (!ahead_.empty() && ahead_.front()->cut.first < cutter_.Confirmed()) {
    queue_.Retire(ahead_.front());
    ahead_.pop_front();
  }
}

// The end-of-stream marker: its CRC closes the stream.
void ParallelBz2Decoder::Feeder::EndAtMarker() {
  const std::optional<bool> matches = cutter_.EndMarkerMatches();
  if (!matches) {
    if (finished_) Decide(Bz2StreamStatus::Incomplete, BZ_OK);
    return;
  }
  if (!*matches) return Decide(Bz2StreamStatus::Damaged, BZ_DATA_ERROR);
  Decide(Bz2StreamStatus::Complete, BZ_STREAM_END);
  outcome_->streamBytes = cutter_.StreamBytes();
}

// The bytes ended inside a block: decode the rest once, as libbz2 would, to
// tell a damaged block from a cut-off one. Nothing the workers could still
// decode changes the outcome now.
void ParallelBz2Decoder::Feeder::DecodeTail() {
  queue_.Close();
  Bz2BlockJobRunner runner(queue_);
  // A tail job is never stopped: it always has a verdict.
  const std::optional<Bz2BlockVerdict> verdict =
      runner.Run(std::make_shared<Bz2BlockJob>(cutter_.TailCut()));
  if (verdict->result < 0) return Decide(Bz2StreamStatus::Damaged, verdict->result);
  Decide(Bz2StreamStatus::Incomplete, BZ_OK);
}

// ---------------------------------------------------------------- decoder

ParallelBz2Decoder::ParallelBz2Decoder(unsigned workers, Bz2OutputSink sink)
    : feeder_(std::make_unique<Feeder>(workers, std::move(sink))) {}

ParallelBz2Decoder::~ParallelBz2Decoder() = default;

bool ParallelBz2Decoder::Push(const char* data, std::size_t size) {
  return feeder_->Push(data, size);
}

bool ParallelBz2Decoder::OutcomeKnown() {
  return feeder_->OutcomeKnown();
}

void ParallelBz2Decoder::DeliverDecoded() {
  feeder_->DeliverDecoded();
}

Bz2StreamOutcome ParallelBz2Decoder::Finish() {
  return feeder_->Finish();
}
