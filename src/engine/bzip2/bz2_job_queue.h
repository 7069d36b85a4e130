#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "engine/bzip2/bz2_block_job.h"

// The jobs of one ParallelBz2Decoder on their way from its feeder to its
// workers, and the pieces of output on their way back.
//
// One mutex guards all of it, and the changing part of every job given to
// the queue (the fields of Bz2BlockJob after its cut):
//   - the jobs waiting for a worker, in stream order;
//   - the head: the job of the block the feeder delivers next;
//   - how many jobs have started and are not retired, and how many workers
//     wait with their job's output at the cap;
//   - the spare pieces, for the workers to fill again;
//   - whether the queue is closed.
// Each role waits on a condition variable of its own:
//   - jobReady: the workers, for a job they may start, or for the close;
//   - room: a worker whose job holds kJobOutputCap bytes, for the feeder to
//     take some, for its job to become the head or be retired, or for the
//     head to wait for a worker (the job is then handed back);
//   - headNews: the feeder, for the head to be done or to have output that
//     may reach the sink.
//
// Threading: one thread, the feeder, calls the feeder's members; any number
// of workers call theirs. Every member takes the lock itself and calls
// nothing outside the queue while it holds it.
class Bz2JobQueue {
 public:
  // Jobs started and not retired, per worker: enough to keep every worker
  // busy while the head is delivered, few enough to bound the input held.
  static constexpr unsigned kPendingPerWorker = 2;
  static constexpr std::size_t kPieceSize = std::size_t{64} * 1024;  // output handed over at a time
  static constexpr std::size_t kJobOutputCap = std::size_t{2} * 1024 * 1024;  // output held back

  explicit Bz2JobQueue(unsigned workers);

  unsigned Workers() const { return workers_; }

  // ---- the feeder

  // Gives a job to the workers, behind the ones given before it.
  void Add(const Bz2BlockJobPtr& job);
  // A job given before becomes the head.
  void MakeHead(const Bz2BlockJobPtr& job);
  // A job made again for the head's block, after a cut that proved wrong:
  // it becomes the head and the next job a worker takes.
  void AddHead(const Bz2BlockJobPtr& job);
  // The feeder is done with the job: it leaves the queue, and its worker
  // stops at its next piece.
  void Retire(const Bz2BlockJobPtr& job);
  // The outcome is known: no job starts any more, running ones stop at their
  // next piece, and the workers' TakeJob returns null.
  void Close();

  // What the feeder learns of the head once it has taken the output there
  // is for now.
  struct HeadState {
    bool done = false;        // no more output comes
    bool streamed = false;    // its output reached the sink before it was done
    Bz2BlockVerdict verdict;  // when done
  };
  // Moves the head's next piece of output that may reach the sink into piece;
  // the piece passed in (delivered since the last call) goes to the spare
  // ones. False when there is none for now: state then holds the head's.
  bool TakeHeadOutput(std::vector<char>& piece, HeadState& state);
  // Waits until the head is done or has output that may reach the sink.
  void WaitForHead();

  // ---- the workers

  // Waits for a job the worker may start and marks it running; null once
  // the queue is closed.
  Bz2BlockJobPtr TakeJob();
  // Marks the job the worker ran to its end done, with its verdict, then
  // takes the next as TakeJob does. Both in one step: a worker goes on with
  // the next job waiting before the feeder, told of this one, can act.
  Bz2BlockJobPtr FinishAndTakeJob(Bz2BlockJob& finished, const Bz2BlockVerdict& verdict);

  enum class AfterPiece {
    GoOn,
    Stop,      // retired, handed back to the queue, or the queue closed
    WrongCut,  // the head, at the cap, whose block did not end exactly at the cut
  };
  // Keeps the produced bytes of a job's output, written in piece, for the
  // feeder and puts a fresh piece in their place; then tells whether to
  // decode on, waiting while the job holds kJobOutputCap bytes. endsAtCut:
  // the block is known to end exactly at the cut, so that it may stream
  // once it is the head.
  AfterPiece Hand(const Bz2BlockJobPtr& job, std::vector<char>& piece, std::size_t produced,
                  bool endsAtCut);
  // Keeps the last produced bytes of a job's output, as Hand does, without
  // asking whether to go on.
  void KeepLast(Bz2BlockJob& job, std::vector<char>& piece, std::size_t produced);

 private:
  bool MayStart(const Bz2BlockJob& job) const;
  Bz2BlockJobPtr WaitForJob(std::unique_lock<std::mutex>& lock);
  void Keep(Bz2BlockJob& job, std::vector<char>& piece, std::size_t produced);
  AfterPiece WaitForRoom(const Bz2BlockJobPtr& job, bool endsAtCut,
                         std::unique_lock<std::mutex>& lock);
  void HandBack(const Bz2BlockJobPtr& job);
  std::vector<char> NewPiece();

  const unsigned workers_;

  std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable room_;
  std::condition_variable headNews_;

  std::deque<Bz2BlockJobPtr> waiting_;  // for a worker, in stream order
  Bz2BlockJobPtr head_;
  unsigned started_ = 0;       // taken by a worker and not retired since
  unsigned blockedAtCap_ = 0;  // workers waiting in WaitForRoom
  // Pieces the sink has taken: their number stays at the most ever held at
  // once, and no piece is allocated twice.
  std::vector<std::vector<char>> spare_;
  bool closed_ = false;
};
