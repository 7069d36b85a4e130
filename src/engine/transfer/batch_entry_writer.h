#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/bzip2/bz2_entry_pool.h"
#include "engine/manifest/file_record.h"
#include "engine/transfer/stream_outcome.h"
#include "platform/root_folder.h"

// The small entries of batch replies, each decoded whole on a pool of
// workers. A worker decodes an entry's stream, digests what comes out and
// writes it to the entry's temporary file; then, in entry order on the
// feeder (the thread that adds), the digests are compared and the file is
// moved into place, or dropped when they differ.
//
// The first entry that fails ends it: the entries after it are stopped and
// dropped, their targets untouched, and none of them is reported.
class BatchEntryWriter {
 public:
  struct Finished {
    File* entry = nullptr;
    DigestCheck check = DigestCheck::Matched;
    StreamOutcome failure;  // its step is Accepted unless the entry failed
    int notReplaced = 0;    // platform::kInUse: the target is held by another program
  };
  // Hears of every finished entry, in entry order, on the feeder.
  using Done = std::function<void(const Finished& finished)>;

  // At most this many compressed bytes wait for a worker, per worker.
  static constexpr std::size_t kPendingBytesPerWorker = std::size_t{4} << 20;

  BatchEntryWriter(unsigned workers, Done done);
  ~BatchEntryWriter();  // stops the workers; entries not finished are dropped
  BatchEntryWriter(const BatchEntryWriter&) = delete;
  BatchEntryWriter& operator=(const BatchEntryWriter&) = delete;

  // Hands over an entry's complete stream and its open temporary file. Waits
  // while the workers are behind, finishing entries meanwhile.
  void Add(File& entry, platform::PendingFile file, std::string stream);
  // Finishes the entries the workers are done with.
  void Poll();
  // Waits for every entry handed over and finishes them.
  void FinishAll();

 private:
  struct Job;

  Job* JobAt(std::size_t index);
  void Complete(const Bz2EntryOutcome& outcome);

  Done done_;
  bool failed_ = false;
  std::mutex jobsMutex_;                   // the workers look their jobs up while the feeder adds
  std::deque<std::unique_ptr<Job>> jobs_;  // added, not yet finished
  std::size_t firstJob_ = 0;               // the index of jobs_.front()
  std::unique_ptr<Bz2EntryPool> pool_;     // last member: its workers use the others
};
