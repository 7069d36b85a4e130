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

class BlockParallelEntry;
class PatchEntry;
class ZstdStreamDecoder;

// Writes a phase's entries from the streams of replies, one stream per entry,
// in the form the entry is fetched in (bzip2, zstd, or a patch applied to the
// file's content): decode, digest (MD5 and SHA-256 over the same bytes), write to a
// temporary file beside the entry's target, and move it into place only when
// the stream has ended and its digests matched. Until then the target keeps
// its previous content; an entry that fails or mismatches leaves it
// untouched. It shows nothing: each step is an outcome, and the listener
// hears of entries as they start and end.
//
// The call that starts a phase says how its entries arrive:
// - StartStreams: their streams back to back, each decoded as it arrives.
//   With more than one decode worker, an entry of kParallelDecodeSize
//   compressed bytes or more is decoded block-parallel on that many threads
//   (BlockParallelEntry), its output digested and written here, in order.
// - StartAlone: one entry's stream, decoded as StartStreams would, and
//   nothing after it. A zstd stream is decoded on the feeding thread (zstd
//   decodes several times faster than the network brings it); a patch is
//   kept until it has come whole and then applied (PatchEntry).
// - StartBatches: in batch replies, which are cut: each entry's bytes are
//   collected up to its compressed size (of the .zst form when its first
//   bytes are zstd's, of the .bz2 form otherwise), and its whole stream is decoded,
//   digested and written by a pool of decodeWorkers threads while the next
//   entries arrive. A stream that does not end exactly at its size is
//   damaged. The entries start in order as their bytes arrive and finish in
//   order as the pool is done with them; the first one that fails becomes
//   the current entry and its failure the outcome, as though its chunk had
//   failed.
//
// Threading: runs on the worker thread, which calls every member and on
// which the listener hears; the decode workers only decode.
class StreamWriter {
 public:
  class Listener {
   public:
    // The entry's file is open and its stream is about to start. `first` for
    // the phase's first entry.
    virtual void EntryStarted(const File& entry, bool first) = 0;
    // The entry's stream has ended; a mismatching digest left the target alone.
    virtual void EntryFinished(const File& entry, DigestCheck check) = 0;
    // The entry's stream has ended with its digest matched, but another
    // program holds the target (platform::kInUse): the target is left as it
    // was and the next entries go on.
    virtual void EntryNotReplaced(const File& entry, int error) = 0;

    virtual ~Listener() = default;
  };

  // The temporary name of an entry's file: its target's name with this added.
  static constexpr const char* kPartSuffix = ".part";
  // A patch's bytes until it has come whole: its target's name with this added.
  static constexpr const char* kPatchSpoolSuffix = ".zpatch.spool.part";

  // Two blocks of the largest level: below that, one worker would decode
  // the entry alone anyway.
  static constexpr std::int64_t kParallelDecodeSize = std::int64_t{2} * 900'000;

  StreamWriter(const platform::RootFolder& root, unsigned decodeWorkers);
  ~StreamWriter();
  StreamWriter(const StreamWriter&) = delete;
  StreamWriter& operator=(const StreamWriter&) = delete;

  // Each of these starts a phase at `first`, in a list closed by its end
  // marker. The phase's first entry, when its path equals `launcherName`, is
  // written as "<path>.new".
  // Streams back to back, until the end marker.
  void StartStreams(File* first, std::u16string launcherName);
  // Batch replies, until the end marker.
  void StartBatches(File* first, std::u16string launcherName);
  // The one entry `entry`, the phase's first or not. Once its stream has
  // ended, Current() is the entry after it, which the writer does not open:
  // bytes beyond the stream are no stream.
  void StartAlone(File* entry, bool first, std::u16string launcherName);

  // Moves a writer that stands between entries on to `entry`, a later one of
  // the same phase, when other writers have written the entries before it.
  void ContinueAt(File* entry);
  File* Current() const { return current_; }

  StreamOutcome Write(const char* data, std::size_t length, Listener& listener);
  // Batch replies: waits until the pool has finished every entry cut so far,
  // telling the listener. The outcome of the first that failed, or Accepted.
  StreamOutcome FinishCutEntries(Listener& listener);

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

 private:
  // How the phase's entries arrive: StartStreams, StartAlone or StartBatches.
  enum class Mode { Streams, Alone, Batches };

  void Start(Mode mode, File* first, bool firstOfPhase, std::u16string launcherName);
  // The file-system path an entry is written to.
  std::filesystem::path TargetOf(const File& entry) const;
  StreamOutcome OpenCurrent(Listener& listener);
  // A fresh decompressor and digests for the current entry; a block-parallel
  // decoder too when it is large enough.
  void StartDecoding();
  // Digests the current entry's decoded bytes and writes them to its file.
  StreamOutcome Output(const char* data, std::size_t size);

  StreamOutcome WriteStreams(const char* data, std::size_t length, Listener& listener);
  EntryDecoded DecodeSerially(const char* data, std::size_t length);
  EntryDecoded DecodeZstd(const char* data, std::size_t length);
  // The current entry's stream has ended: its file is moved into place when
  // its digests match, and, unless it was alone, the next entry is opened.
  StreamOutcome FinishEntry(Listener& listener);

  StreamOutcome WriteBatches(const char* data, std::size_t length, Listener& listener);
  // Hands the current entry's complete stream to the pool and moves on.
  StreamOutcome HandOver(Listener& listener);
  // Tells the listener of the entries the pool has finished; a failed one
  // ends the batch.
  StreamOutcome TellFinished(Listener& listener);
  // An outcome of the feeder's own, unless an entry before it failed.
  StreamOutcome AfterEarlierEntries(const StreamOutcome& outcome, Listener& listener);

  const platform::RootFolder& root_;
  platform::FolderCache folders_;  // the folder of the entry opened last
  unsigned decodeWorkers_;
  Mode mode_ = Mode::Streams;
  File* current_ = nullptr;
  File* alone_ = nullptr;  // Mode::Alone: the one entry
  std::u16string launcherName_;
  bool firstPending_ = false;  // the phase's first entry has not been opened yet
  platform::PendingFile file_;

  // Streams and Alone: the digests always, the decompressor of a serially
  // decoded bzip2 entry; the decoder of a block-parallel one, of a zstd one
  // (with the first bytes of its stream, to tell a reply that is no stream),
  // or the patch.
  StreamDecoder decoder_;
  std::unique_ptr<BlockParallelEntry> parallel_;
  std::unique_ptr<ZstdStreamDecoder> zstd_;
  std::string zstdHead_;
  std::unique_ptr<PatchEntry> patch_;

  // Batches: the current entry's bytes, and the pool with the entries it has
  // finished and not yet told of.
  EntryCutter cutter_;
  std::unique_ptr<BatchEntryWriter> batch_;
  std::vector<BatchEntryWriter::Finished> finished_;
};
