/*
 * Decodes small entries on worker threads while the feeder finishes them in the order they were
 * added. Add queues a Job and then hands its stream to the pool; a worker finds the Job through
 * JobAt and sends decoded pieces to Put. When the feeder calls into the pool, Complete takes the
 * front Job, compares digests, commits or drops the file and reports through done_. The mutex
 * guards the queue and firstJob_; after a failure, later entries are taken off the queue without a
 * report.
 */
#include "engine/transfer/batch_entry_writer.h"

#include <bzlib.h>

#include <memory>
#include <optional>
#include <utility>

#include "engine/zstd/zstd_format.h"
#include "engine/zstd/zstd_stream_decoder.h"
#include "platform/exception.h"
#include "platform/md5.h"
#include "platform/sha256.h"

// Lives on the heap, so the pointer a worker holds stays good while the deque grows and shrinks.
// The worker fills it through Put; the feeder reads it in Complete.
struct BatchEntryWriter::Job {
  File* entry = nullptr;
  platform::PendingFile file;
  platform::Md5 md5;
  platform::Sha256 sha256;
  bool digestsTookAll = true;
  StreamOutcome refused;  // why the worker refused the output

  // On the entry's worker: digests and writes a decoded piece.
  bool Put(const char* data, std::size_t size) {
    // Holds the result of the latest piece, so no piece may follow a refused one.
    digestsTookAll = md5.Add(data, size) && sha256.Add(data, size);
    const std::size_t written = file.Write(data, size);
    if (digestsTookAll && written == size) return true;
    if (written != size) {
      refused = {.step = StreamStep::WriteFailed,
                 .systemError = file.Error(),
                 .written = written,
                 .attempted = size};
    }
    return false;
  }

  DigestCheck Check() {
    platform::Md5Digest md5Digest{};
    LAUNCHER_ASSERT(md5.Finish(md5Digest));
    if (md5Digest != entry->hash) return DigestCheck::WrongMd5;
    if (!entry->sha256) return DigestCheck::Matched;
    platform::Sha256Digest sha256Digest{};
    LAUNCHER_ASSERT(sha256.Finish(sha256Digest));
    return sha256Digest == *entry->sha256 ? DigestCheck::Matched : DigestCheck::WrongSha256;
  }
};

namespace {

// Decodes an entry's whole .zst stream, its outcome told in the words of a
// bzip2 stream's.
Bz2EntryPool::OtherFormat ZstdEntries() {
  // Copies of the returned callable share this one decoder.
  auto decoder = std::make_shared<ZstdStreamDecoder>();
  return [decoder](const std::string& stream,
                   const Bz2OutputSink& sink) -> std::optional<Bz2StreamOutcome> {
    if (CheckZstdStart(stream) != ZstdStart::Zstd) return std::nullopt;
    const ZstdResult result = decoder->DecodeWhole(stream, sink);
    Bz2StreamOutcome outcome;
    switch (result.status) {
      case ZstdStatus::Complete:
        outcome.status = Bz2StreamStatus::Complete;
        outcome.bzResult = BZ_STREAM_END;
        outcome.streamBytes = stream.size();
        break;
      case ZstdStatus::OutputRefused:
        outcome.status = Bz2StreamStatus::OutputRefused;
        break;
      // The whole stream was given at once, so a frame that still wants input was cut short and
      // counts as damaged.
      case ZstdStatus::Going:
      case ZstdStatus::Damaged:
        outcome.status = Bz2StreamStatus::Damaged;
        outcome.bzResult = BZ_DATA_ERROR;
        break;
    }
    return outcome;
  };
}

// A stream that is damaged, or does not end exactly at its entry's size.
StreamOutcome Damaged(int decoderResult) {
  return {.step = StreamStep::DecodeError, .decoderResult = decoderResult};
}

}  // namespace

BatchEntryWriter::BatchEntryWriter(unsigned workers, Done done)
    : done_(std::move(done)),
      pool_(std::make_unique<Bz2EntryPool>(
          workers, kPendingBytesPerWorker * workers,
          [this](std::size_t index) -> Bz2OutputSink {
            // The lock is taken once per entry here, not for each decoded piece. With 8 workers,
            // the limit above is 8 * 4 MiB = 32 MiB of waiting streams.
            Job* job = JobAt(index);
            return [job](const char* data, std::size_t size) { return job->Put(data, size); };
          },
          [this](const Bz2EntryOutcome& outcome) { Complete(outcome); }, &ZstdEntries)) {}

// Defined here because destroying the queue needs Job's full definition.
BatchEntryWriter::~BatchEntryWriter() = default;

BatchEntryWriter::Job* BatchEntryWriter::JobAt(std::size_t index) {
  const std::lock_guard lock(jobsMutex_);
  // The pool counts entries from its start, while the queue loses its finished front: with
  // firstJob_ at 5, index 7 is jobs_[2].
  return jobs_.at(index - firstJob_).get();
}

void BatchEntryWriter::Add(File& entry, platform::PendingFile file, std::string stream) {
  if (failed_) return;
  auto job = std::make_unique<Job>();
  job->entry = &entry;
  job->file = std::move(file);
  LAUNCHER_ASSERT(job->md5.Start());
  LAUNCHER_ASSERT(job->sha256.Start());
  {
    // The Job has to be queued before the pool learns of the stream, as a worker may look it up at
    // once.
    const std::lock_guard lock(jobsMutex_);
    jobs_.push_back(std::move(job));
  }
  // The pool's answer shows in the entries finished: the first that failed
  // comes with its failure.
  static_cast<void>(pool_->Add(std::move(stream)));
}

void BatchEntryWriter::Poll() {
  static_cast<void>(pool_->Poll());
}

void BatchEntryWriter::FinishAll() {
  static_cast<void>(pool_->Finish());
}

void BatchEntryWriter::Complete(const Bz2EntryOutcome& outcome) {
  std::unique_ptr<Job> job;
  {
    // Popping and counting go together under the lock, and happen after a failure too, or JobAt
    // would find the wrong Job.
    const std::lock_guard lock(jobsMutex_);
    job = std::move(jobs_.front());
    jobs_.pop_front();
    ++firstJob_;
  }
  if (failed_) return;  // after a failure nothing more is finished
  // A digest that failed leaves `refused` at Accepted, so without this check the entry would be
  // reported as matched.
  LAUNCHER_ASSERT(job->digestsTookAll);
  Finished finished;
  finished.entry = job->entry;
  const Bz2StreamOutcome& stream = outcome.stream;
  switch (stream.status) {
    case Bz2StreamStatus::Complete:
      // Bytes left after the stream's end mean that it is shorter than its entry's size.
      if (stream.trailingBytes != 0) {
        finished.failure = Damaged(BZ_DATA_ERROR);
        break;
      }
      finished.check = job->Check();
      if (finished.check != DigestCheck::Matched) {
        job->file.Abandon();
      } else if (const int error = job->file.Commit(); error == platform::kInUse) {
        finished.notReplaced = error;
      } else if (error != 0) {
        finished.failure = {.step = StreamStep::WriteFailed, .systemError = error};
      }
      break;
    case Bz2StreamStatus::OutputRefused:
      finished.failure = job->refused;
      break;
    case Bz2StreamStatus::Incomplete:
      finished.failure = Damaged(BZ_DATA_ERROR);
      break;
    case Bz2StreamStatus::Damaged:
    case Bz2StreamStatus::NotBzip2:  // the feeder looked at the header already
      finished.failure = Damaged(stream.bzResult);
      break;
  }
  failed_ = finished.failure.step != StreamStep::Accepted;
  done_(finished);
}
