#include "engine/bzip2/bz2_job_queue.h"

#include <algorithm>
#include <utility>

Bz2JobQueue::Bz2JobQueue(unsigned workers) : workers_(std::max(1U, workers)) {}

// ---------------------------------------------------------------- feeder

void Bz2JobQueue::Add(const Bz2BlockJobPtr& job) {
  const std::lock_guard lock(mutex_);
  waiting_.push_back(job);
  jobReady_.notify_all();
}

void Bz2JobQueue::MakeHead(const Bz2BlockJobPtr& job) {
  const std::lock_guard lock(mutex_);
  head_ = job;
  jobReady_.notify_all();  // the head starts whatever else has started
  room_.notify_all();      // its worker may stream, or hand back another job
}

void Bz2JobQueue::AddHead(const Bz2BlockJobPtr& job) {
  const std::lock_guard lock(mutex_);
  waiting_.push_front(job);
  head_ = job;
  jobReady_.notify_all();
  room_.notify_all();  // a worker waiting at the cap may hand its job back
}

void Bz2JobQueue::Retire(const Bz2BlockJobPtr& job) {
  const std::lock_guard lock(mutex_);
  if (job->phase != Bz2BlockJob::Phase::Queued) --started_;
  job->cancelled = true;
  std::erase(waiting_, job);
  if (head_ == job) head_.reset();
  jobReady_.notify_all();
  room_.notify_all();
}

void Bz2JobQueue::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  waiting_.clear();
  head_.reset();
  jobReady_.notify_all();
  room_.notify_all();
}

bool Bz2JobQueue::TakeHeadOutput(std::vector<char>& piece, HeadState& state) {
  const std::lock_guard lock(mutex_);
  if (!piece.empty()) spare_.push_back(std::move(piece));
  Bz2BlockJob& head = *head_;
  const bool done = head.phase == Bz2BlockJob::Phase::Done;
  // A head that is not streaming has its output checked whole first.
  const bool deliverable = head.streaming || (done && head.verdict.succeeded);
  if (deliverable && !head.pieces.empty()) {
    piece = std::move(head.pieces.front());
    head.pieces.pop_front();
    head.held -= piece.size();
    room_.notify_all();
    return true;
  }
  state = {.done = done, .streamed = head.streaming, .verdict = head.verdict};
  return false;
}

void Bz2JobQueue::WaitForHead() {
  std::unique_lock lock(mutex_);
  headNews_.wait(lock, [&] {
    return head_->phase == Bz2BlockJob::Phase::Done || (head_->streaming && !head_->pieces.empty());
  });
}

// ---------------------------------------------------------------- workers

Bz2BlockJobPtr Bz2JobQueue::TakeJob() {
  std::unique_lock lock(mutex_);
  return WaitForJob(lock);
}

Bz2BlockJobPtr Bz2JobQueue::FinishAndTakeJob(Bz2BlockJob& finished,
                                             const Bz2BlockVerdict& verdict) {
  std::unique_lock lock(mutex_);
  finished.phase = Bz2BlockJob::Phase::Done;
  finished.verdict = verdict;
  if (&finished == head_.get()) headNews_.notify_one();
  return WaitForJob(lock);
}

bool Bz2JobQueue::MayStart(const Bz2BlockJob& job) const {
  return &job == head_.get() || started_ < kPendingPerWorker * workers_;
}

Bz2BlockJobPtr Bz2JobQueue::WaitForJob(std::unique_lock<std::mutex>& lock) {
  jobReady_.wait(lock,
                 [&] { return closed_ || (!waiting_.empty() && MayStart(*waiting_.front())); });
  if (closed_) return nullptr;
  Bz2BlockJobPtr job = std::move(waiting_.front());
  waiting_.pop_front();
  job->phase = Bz2BlockJob::Phase::Running;
  ++started_;
  return job;
}

Bz2JobQueue::AfterPiece Bz2JobQueue::Hand(const Bz2BlockJobPtr& job, std::vector<char>& piece,
                                          std::size_t produced, bool endsAtCut) {
  std::unique_lock lock(mutex_);
  if (produced > 0) Keep(*job, piece, produced);
  AfterPiece after = AfterPiece::GoOn;
  if (job->cancelled || closed_) {
    after = AfterPiece::Stop;
  } else if (job->held >= kJobOutputCap) {
    after = WaitForRoom(job, endsAtCut, lock);
  }
  if (produced > 0) piece = NewPiece();
  return after;
}

void Bz2JobQueue::KeepLast(Bz2BlockJob& job, std::vector<char>& piece, std::size_t produced) {
  const std::lock_guard lock(mutex_);
  Keep(job, piece, produced);
  piece = NewPiece();
}

void Bz2JobQueue::Keep(Bz2BlockJob& job, std::vector<char>& piece, std::size_t produced) {
  piece.resize(produced);
  job.held += produced;
  job.pieces.push_back(std::move(piece));
  if (job.streaming) headNews_.notify_one();
}

// Called with the job's output at the cap.
Bz2JobQueue::AfterPiece Bz2JobQueue::WaitForRoom(const Bz2BlockJobPtr& job, bool endsAtCut,
                                                 std::unique_lock<std::mutex>& lock) {
  bool blocked = false;  // counted in blockedAtCap_
  const auto leave = [&](AfterPiece after) {
    if (blocked) --blockedAtCap_;
    return after;
  };
  while (true) {
    if (job->cancelled || closed_) return leave(AfterPiece::Stop);
    if (job == head_ && !job->streaming) {
      // The head may stream only if its block ended exactly at the cut.
      if (!endsAtCut) return leave(AfterPiece::WrongCut);
      job->streaming = true;
      headNews_.notify_one();  // the feeder delivers its pieces from now on
    }
    if (job->held < kJobOutputCap) return leave(AfterPiece::GoOn);
    // When every other worker waits too and the head waits for one, give
    // this job back rather than hold up the head.
    const bool headWaits = head_ && head_->phase == Bz2BlockJob::Phase::Queued;
    if (job != head_ && headWaits && blockedAtCap_ + (blocked ? 0 : 1) >= workers_) {
      HandBack(job);
      return leave(AfterPiece::Stop);
    }
    if (!blocked) {
      blocked = true;
      ++blockedAtCap_;
    }
    room_.wait(lock);
  }
}

// Puts a running job back among the waiting ones, in its place by stream
// position, with its output dropped: it is decoded again from its start.
void Bz2JobQueue::HandBack(const Bz2BlockJobPtr& job) {
  job->pieces.clear();
  job->held = 0;
  job->phase = Bz2BlockJob::Phase::Queued;
  --started_;
  const auto at = std::find_if(waiting_.begin(), waiting_.end(), [&](const Bz2BlockJobPtr& other) {
    return other->cut.first > job->cut.first;
  });
  waiting_.insert(at, job);
  jobReady_.notify_all();
}

std::vector<char> Bz2JobQueue::NewPiece() {
  if (spare_.empty()) return std::vector<char>(kPieceSize);
  std::vector<char> piece = std::move(spare_.back());
  spare_.pop_back();
  piece.resize(kPieceSize);
  return piece;
}
