#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/manifest/file_record.h"
#include "engine/transfer/batch_entry_writer.h"
#include "engine/transfer/entry_cutter.h"
#include "engine/transfer/stream_decoder.h"
#include "engine/transfer/stream_outcome.h"
#include "platform/root_folder.h"

class ParallelBz2Decoder;

// Decodes the bzip2 streams of one or more replies, one stream per entry,
// back to back: decode, digest (MD5 and SHA-256 over the same bytes), write
// to a temporary file beside the entry's target, and move it into place only
// when the stream has ended and its digests matched. Until then the target keeps its previous
// content; an entry that fails or mismatches leaves it untouched. It shows nothing: each step is an
// outcome, and the listener hears of entries as they start and end.
// Runs on the worker thread.
//
// With more than one decode worker, an entry of kParallelDecodeSize
// compressed bytes or more is decoded block-parallel on that many threads;
// its stream ends, fails and continues after a break as a serially decoded
// one does, and its output is hashed and written here, in order. Its
// compressed size counts: once that many bytes have come, a stream that has
// not ended is damaged (a damaged last block shows only then).
//
// Batch replies are cut instead (StartBatches): each entry's bytes are
// collected up to its compressed size, and its whole stream is decoded,
// digested and written by a pool of decodeWorkers threads while the next
// entries arrive. A stream that does not end exactly at its size is damaged.
// The entries start in order as their bytes arrive and finish in order as the
// pool is done with them; the first one that fails becomes the current entry
// and its failure the outcome, as though its chunk had failed.
class StreamWriter {
 public:
  class Listener {
   public:
    // The entry's file is open and its stream is about to start. `first` for
    // the phase's first entry.
    virtual void EntryStarted(const File& entry, bool first) = 0;
    // The entry's stream has ended; a mismatching digest left the target alone.
    virtual void EntryFinished(const File& entry, DigestCheck check) = 0;

    virtual ~Listener() = default;
  };

  // The temporary name of an entry's file: its target's name with this added.
  static constexpr const char* kPartSuffix = ".part";

  // Two blocks of the largest level: below that, one worker would decode
  // the entry alone anyway.
  static constexpr std::int64_t kParallelDecodeSize = std::int64_t{2} * 900'000;

  StreamWriter(const platform::RootFolder& root, unsigned decodeWorkers);
  ~StreamWriter();
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // Starts a phase at `first`, in a list closed by its end marker. When the
  // first entry's path equals `launcherName`, it is written as "<path>.new".
  void StartPhase(File* first, std::u16string launcherName);
  // Starts a writer of the one entry `entry` of a phase, as StartPhase would
  // when `first`. Once its stream has ended, Current() is the entry after it,
  // which the writer does not open: bytes beyond the stream are no stream.
  void StartAlone(File* entry, bool first, std::u16string launcherName);
  // Moves a writer that stands between entries on to `entry`, a later one of
  // the same phase, when other writers have written the entries before it.
  void ContinueAt(File* entry);
  File* Current() const { return current_; }

  // The entries from the current one on come in batch replies: they are cut
  // and decoded on the pool, until the next phase starts.
  void StartBatches();

  StreamOutcome Write(const char* data, std::size_t length, Listener& listener);
  // Waits until the pool has finished every entry cut so far, telling the
  // listener. The outcome of the first that failed, or Accepted.
  StreamOutcome Settle(Listener& listener);

  // Writes what a block-parallel entry's workers have decoded so far, while
  // no bytes arrive; a write that fails here fails the next Write.
  void DeliverDecoded();

  // After a broken transfer: the current entry starts again from its first
  // byte (its file emptied, a fresh decompressor and digest).
  void RestartEntry();
  // Drops the current entry's temporary file; its target stays as it was.
  void Abandon();

  // Compressed bytes consumed for the current entry.
  std::int64_t EntryBytesIn() const;
  bool EntryOpen() const { return file_.IsOpen(); }
  // The file-system path an entry is written to.
  std::filesystem::path TargetOf(const File& entry) const;

 private:
  StreamOutcome OpenCurrent(Listener& listener);
  StreamOutcome Finish(Listener& listener);
  StreamOutcome Put(const char* bytes, std::size_t count);
  StreamOutcome WriteSerial(const char* data, std::size_t length, Listener& listener);
  StreamOutcome WriteParallel(const char* data, std::size_t length, Listener& listener);
  StreamOutcome WriteCut(const char* data, std::size_t length, Listener& listener);
  // Hands the current entry's complete stream to the pool and moves on.
  StreamOutcome HandOver(Listener& listener);
  // Tells the listener of the entries the pool has finished; a failed one
  // ends the batch.
  StreamOutcome TellFinished(Listener& listener);
  // An outcome of the feeder's own, unless an entry before it failed.
  StreamOutcome AfterEarlierEntries(const StreamOutcome& outcome, Listener& listener);
  // A fresh block-parallel decoder when the current entry is large enough.
  void StartParallel();

  const platform::RootFolder& root_;
  platform::FolderCache folders_;  // the folder of the entry opened last
  StreamDecoder decoder_;          // the digest always; the decompressor of serial entries
  unsigned decodeWorkers_;
  std::unique_ptr<ParallelBz2Decoder> parallel_;  // the current entry's, when block-parallel
  std::int64_t parallelIn_ = 0;                   // bytes pushed into it
  StreamOutcome sinkFailure_;                     // why its output was refused
  bool cutting_ = false;                          // batch replies: entries cut and pooled
  EntryCutter cutter_;                            // the current entry's bytes, when cutting
  std::unique_ptr<BatchEntryWriter> batch_;
  std::vector<BatchEntryWriter::Finished> finished_;  // by the pool, not yet told
  File* current_ = nullptr;
  std::u16string launcherName_;
  bool firstPending_ = false;  // the phase's first entry has not been opened yet
  File* alone_ = nullptr;      // StartAlone: the entry after which the writer stops
  platform::PendingFile file_;
};
