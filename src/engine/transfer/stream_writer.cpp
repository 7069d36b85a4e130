/*
 * Turns the chunks of a download into finished files, walking the entry list from current_ to its
 * end marker. In the stream modes, an entry's decoder takes its bytes, Output digests and writes
 * them, and FinishEntry compares digests, commits the file and opens the next. In batch mode, the
 * cutter collects whole compressed streams and HandOver gives them to a BatchEntryWriter, whose
 * results wait in finished_ until TellFinished passes them to the listener. An open file_ means
 * that current_ has been started; Abandon drops all work in progress but keeps the position, so a
 * later Write opens that entry again.
 */
#include "engine/transfer/stream_writer.h"

#include <bzlib.h>

#include <array>
#include <utility>

#include "engine/transfer/block_parallel_entry.h"
#include "engine/transfer/patch_entry.h"
#include "engine/zstd/zstd_format.h"
#include "engine/zstd/zstd_stream_decoder.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/exception.h"

namespace {

constexpr std::size_t kBufferSize = 65536;

// Bytes after the phase's last stream, as a decompressor that has ended
// sees them.
constexpr StreamOutcome kBytesAfterLastStream{.step = StreamStep::DecodeError,
                                              .decoderResult = BZ_PARAM_ERROR};

// The whole message of the exception raised when libbz2 cannot allocate a
// fresh decompressor after a reply that was no stream: the run cannot go on,
// and the exception box shows this code alone.
constexpr const char* kNoFreshDecompressor = "309";

// The entry after `entry` whose stream a reply brings: an empty entry has
// none (the check writes it), and the end marker closes the list.
File* NextSent(File* entry) {
  // From the first of entries sized 10, 0, 0 and 7 this goes to the fourth. The end marker is
  // tested too, or a list ending in empty entries would be overrun.
  do {
    ++entry;
  } while (entry->size == 0 && !entry->IsEndMarker());
  return entry;
}

}  // namespace

StreamWriter::StreamWriter(const platform::RootFolder& root, unsigned decodeWorkers)
    : root_(root), decodeWorkers_(decodeWorkers) {}

StreamWriter::~StreamWriter() = default;

void StreamWriter::Start(Mode mode, File* first, bool firstOfPhase, std::u16string launcherName) {
  // Clears what an earlier run left before the mode and position change.
  Abandon();
  mode_ = mode;
  current_ = first;
  alone_ = mode == Mode::Alone ? first : nullptr;
  launcherName_ = std::move(launcherName);
  firstPending_ = firstOfPhase;
}

void StreamWriter::StartStreams(File* first, std::u16string launcherName) {
  Start(Mode::Streams, first, true, std::move(launcherName));
}

void StreamWriter::StartBatches(File* first, std::u16string launcherName) {
  Start(Mode::Batches, first, true, std::move(launcherName));
}

void StreamWriter::StartAlone(File* entry, bool first, std::u16string launcherName) {
  Start(Mode::Alone, entry, first, std::move(launcherName));
}

void StreamWriter::ContinueAt(File* entry) {
  Abandon();
  current_ = entry;
  // The entry continued at is not announced as the phase's first, and its target gets no ".new".
  firstPending_ = false;
}

std::int64_t StreamWriter::EntryBytesIn() const {
  // Counts the entry being collected, without those already handed over.
  if (mode_ == Mode::Batches) return static_cast<std::int64_t>(cutter_.Collected());
  if (patch_) return patch_->BytesIn();
  // zstd_ is kept for reuse after its entry ends, so its presence alone does not tell that the
  // current entry uses it.
  if (current_ != nullptr && current_->form == Form::Zst && zstd_) return zstd_->TotalIn();
  return parallel_ ? parallel_->BytesIn() : decoder_.TotalIn();
}

std::filesystem::path StreamWriter::TargetOf(const File& entry) const {
  std::u16string path = entry.path;
  // While the phase's first entry is still to be opened, a path equal to the launcher's gets a
  // suffix: "a.exe" becomes "a.exe.new".
  if (firstPending_ && &entry == current_ && path == launcherName_) path += u".new";
  return platform::ResolveClientPath({}, path);
}

StreamOutcome StreamWriter::OpenCurrent(Listener& listener) {
  const bool first = firstPending_;
  file_ = platform::PendingFile::Begin(root_, TargetOf(*current_), kPartSuffix, folders_);
  if (!file_.IsOpen()) {
    StreamOutcome failed{.step = StreamStep::OpenFailed, .systemError = file_.Error()};
    failed.firstEntry = first;
    return failed;
  }
  // Cleared after TargetOf has read it, and only once the file is open, so a retry after a failed
  // open uses the same target and still counts as the first.
  firstPending_ = false;
  if (mode_ == Mode::Batches) {
    cutter_.Start(static_cast<std::size_t>(current_->size),
                  static_cast<std::size_t>(current_->zsize));
  } else {
    StartDecoding();
  }
  listener.EntryStarted(*current_, first);
  return {};
}

void StreamWriter::StartDecoding() {
  // Needed for every form, not just bzip2: the digests live in decoder_, whichever decoder
  // produces the bytes.
  decoder_.Start();
  parallel_.reset();
  patch_.reset();
  zstdHead_.clear();
  if (current_->form == Form::Patch) {
    patch_ = std::make_unique<PatchEntry>(
        root_, *current_, file_,
        [this](const char* data, std::size_t size) { decoder_.HashUpdate(data, size); });
    return;
  }
  if (current_->form == Form::Zst) {
    if (!zstd_) zstd_ = std::make_unique<ZstdStreamDecoder>();
    zstd_->Start();
    return;
  }
  if (decodeWorkers_ < 2 || current_->size < kParallelDecodeSize) return;
  parallel_ = std::make_unique<BlockParallelEntry>(
      decodeWorkers_, current_->size,
      [this](const char* data, std::size_t size) { return Output(data, size); });
}

StreamOutcome StreamWriter::Output(const char* data, std::size_t size) {
  // The whole piece is digested even if the write falls short. That entry has failed, and
  // RestartEntry starts the digests anew before it is tried again.
  decoder_.HashUpdate(data, size);
  const std::size_t written = file_.Write(data, size);
  if (written == size) return {};
  return {.step = StreamStep::WriteFailed,
          .systemError = file_.Error(),
          .written = written,
          .attempted = size};
}

StreamOutcome StreamWriter::Write(const char* data, std::size_t length, Listener& listener) {
  return mode_ == Mode::Batches ? WriteBatches(data, length, listener)
                                : WriteStreams(data, length, listener);
}

// The chunk may hold the end of one entry's stream and the start of the
// next, or several whole streams: each entry's decoder takes its own bytes
// and leaves the rest to the next.
StreamOutcome StreamWriter::WriteStreams(const char* data, std::size_t length, Listener& listener) {
  int lastResult = BZ_OK;  // of the decoder whose stream ended last; failures after it carry it
  for (std::size_t used = 0;;) {  // the bytes that earlier streams took
    // The single entry is done and bytes remain. If its stream ended at byte 90 of a 100-byte
    // chunk, consumed is 90.
    if (mode_ == Mode::Alone && current_ != alone_) {
      return {.step = StreamStep::NotBzip2, .decoderResult = lastResult, .consumed = used};
    }
    if (current_->IsEndMarker()) {
      if (used == length) return {.decoderResult = BZ_OK};
      Abandon();
      return kBytesAfterLastStream;
    }
    // Opens the run's first entry, or the current one after Abandon; otherwise FinishEntry has
    // already opened it.
    if (!file_.IsOpen()) {
      if (StreamOutcome opened = OpenCurrent(listener); opened.step != StreamStep::Accepted) {
        return opened;
      }
    }
    EntryDecoded decoded = patch_ ? patch_->Decode(data + used, length - used)
                           : current_->form == Form::Zst ? DecodeZstd(data + used, length - used)
                           : parallel_ ? parallel_->Decode(data + used, length - used)
                                       : DecodeSerially(data + used, length - used);
    StreamOutcome& outcome = decoded.outcome;
    // The decoder counts from where its own bytes began; adding `used` makes the count relative to
    // the chunk.
    if (outcome.step == StreamStep::NotBzip2) outcome.consumed += used;
    // Damage drops the file. After NotBzip2 or a failed write it stays open, and RestartEntry can
    // rewind it.
    if (outcome.step == StreamStep::DecodeError) Abandon();
    if (outcome.step != StreamStep::Accepted || !decoded.ended) return outcome;

    used += decoded.used;
    lastResult = outcome.decoderResult;
    if (StreamOutcome finished = FinishEntry(listener); finished.step != StreamStep::Accepted) {
      finished.decoderResult = lastResult;
      return finished;
    }
    if (used == length) return {.decoderResult = BZ_OK};
  }
}

EntryDecoded StreamWriter::DecodeSerially(const char* data, std::size_t length) {
  // The decompressor fills it; zeroing it for every chunk would be waste.
  std::array<char, kBufferSize> buffer;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  decoder_.SetInput(data, length);
  for (;;) {
    // One call may fill the buffer before the input is used up, so the loop goes on until no input
    // is left or the stream ends.
    const std::size_t used = length - decoder_.InputLeft();
    if (used == length) return {.used = used, .outcome = {.decoderResult = BZ_OK}};
    std::size_t produced = 0;
    const int result = decoder_.Decompress(buffer.data(), buffer.size(), produced);
    if (result == BZ_DATA_ERROR_MAGIC) {
      // The entry stays open with its digest, for the stream to come in a
      // later reply.
      if (!decoder_.RestartDecompressor()) throw platform::Exception(kNoFreshDecompressor);
      return {.outcome = {.step = StreamStep::NotBzip2, .decoderResult = result, .consumed = used}};
    }
    if (result != BZ_OK && result != BZ_STREAM_END) {
      return {.outcome = {.step = StreamStep::DecodeError, .decoderResult = result}};
    }
    StreamOutcome output = Output(buffer.data(), produced);
    // Set on a failed write too, so the outcome carries the decompressor's last code.
    output.decoderResult = result;
    if (output.step != StreamStep::Accepted || result == BZ_STREAM_END) {
      // If the stream ends with 360 of 1000 bytes unread, used is 640 and WriteStreams gives the
      // 360 to the next entry.
      return {.used = length - decoder_.InputLeft(),
              .ended = result == BZ_STREAM_END,
              .outcome = output};
    }
  }
}

// A zstd frame, taken as it arrives. The entry's size bounds it: a frame
// that has not ended once that many bytes have come is damaged.
EntryDecoded StreamWriter::DecodeZstd(const char* data, std::size_t length) {
  if (zstdHead_.size() < kZstdMagic.size()) {
    // A copy kept for the check alone, since the magic may be split between chunks; the decoder
    // still gets the whole chunk below.
    zstdHead_.append(data, std::min(length, kZstdMagic.size() - zstdHead_.size()));
    if (CheckZstdStart(zstdHead_) == ZstdStart::Other) {
      // The entry stays open with its digest, for the stream to come in a
      // later reply.
      zstdHead_.clear();
      zstd_->Start();
      return {.outcome = {.step = StreamStep::NotBzip2, .decoderResult = BZ_DATA_ERROR_MAGIC}};
    }
  }
  StreamOutcome output;
  const ZstdResult result = zstd_->Decode(data, length, [&](const char* piece, std::size_t size) {
    // The decoder learns just yes or no, so the reason for a refusal is kept here for the
    // OutputRefused case.
    output = Output(piece, size);
    return output.step == StreamStep::Accepted;
  });
  switch (result.status) {
    case ZstdStatus::Complete:
      return {.used = result.used, .ended = true, .outcome = {.decoderResult = BZ_STREAM_END}};
    case ZstdStatus::Going:
      // With a size of 1000, chunks of 400 and 600 that bring no frame end make the second call
      // fail as damaged.
      if (zstd_->TotalIn() < current_->FetchSize()) {
        return {.used = length, .outcome = {.decoderResult = BZ_OK}};
      }
      break;
    case ZstdStatus::OutputRefused:
      return {.outcome = output};
    case ZstdStatus::Damaged:
      break;
  }
  return {.outcome = {.step = StreamStep::DecodeError, .decoderResult = BZ_DATA_ERROR}};
}

StreamOutcome StreamWriter::FinishEntry(Listener& listener) {
  const File& finished = *current_;
  // The MD5 is finished before the SHA-256, which is left unfinished when the entry names none.
  const bool md5Matched = decoder_.HashFinish() == finished.hash;
  const bool sha256Matched = !finished.sha256 || decoder_.Sha256Finish() == *finished.sha256;
  const DigestCheck check = !md5Matched      ? DigestCheck::WrongMd5
                            : !sha256Matched ? DigestCheck::WrongSha256
                                             : DigestCheck::Matched;
  decoder_.EndDecompressor();
  parallel_.reset();
  patch_.reset();
  if (check == DigestCheck::Matched) {
    // A target in use is told to the listener and the run goes on; other commit errors end it.
    if (const int error = file_.Commit(); error == platform::kInUse) {
      listener.EntryNotReplaced(finished, error);
    } else if (error != 0) {
      return {.step = StreamStep::WriteFailed, .systemError = error};
    } else {
      listener.EntryFinished(finished, check);
    }
  } else {
    file_.Abandon();
    listener.EntryFinished(finished, check);
  }
  if (mode_ == Mode::Alone) {
    // Moves off alone_, which is how WriteStreams knows that further bytes belong to no entry.
    ++current_;
    return {};
  }
  current_ = NextSent(current_);
  if (current_->IsEndMarker()) return {};
  // The next file is opened at once, even if the chunk is used up, so the listener hears of its
  // start now and a failed open is returned from here.
  return OpenCurrent(listener);
}

StreamOutcome StreamWriter::WriteBatches(const char* data, std::size_t length, Listener& listener) {
  for (std::size_t used = 0;;) {
    // Comes before the test for the chunk's end, so the entry after the last one cut is opened and
    // announced in this call.
    if (!file_.IsOpen() && !current_->IsEndMarker()) {
      if (StreamOutcome opened = OpenCurrent(listener); opened.step != StreamStep::Accepted) {
        return AfterEarlierEntries(opened, listener);
      }
    }
    if (used == length) break;
    if (current_->IsEndMarker()) return AfterEarlierEntries(kBytesAfterLastStream, listener);
    const std::size_t taken = cutter_.Take(data + used, length - used);
    used += taken;
    // Tested before Complete, so that an error message as long as the entry is not handed to a
    // worker. If 300 bytes went to an earlier entry and the next 200 are no stream, consumed is
    // 500 - 200 = 300.
    if (cutter_.Start() == StreamStart::NoStream) {
      // The entry's file stays open, so that a retried batch goes on into it.
      cutter_.Restart();
      return AfterEarlierEntries({.step = StreamStep::NotBzip2,
                                  .decoderResult = BZ_DATA_ERROR_MAGIC,
                                  .consumed = used - taken},
                                 listener);
    }
    if (cutter_.Complete()) {
      if (StreamOutcome handed = HandOver(listener); handed.step != StreamStep::Accepted) {
        return handed;
      }
    }
  }
  // Collects what the workers have done so far without waiting for the rest.
  if (batch_) batch_->Poll();
  StreamOutcome told = TellFinished(listener);
  if (told.step == StreamStep::Accepted) told.decoderResult = BZ_OK;
  return told;
}

StreamOutcome StreamWriter::HandOver(Listener& listener) {
  // Made for the first complete stream, and again after Abandon has dropped it.
  if (!batch_) {
    batch_ = std::make_unique<BatchEntryWriter>(
        decodeWorkers_,
        [this](const BatchEntryWriter::Finished& finished) { finished_.push_back(finished); });
  }
  batch_->Add(*current_, std::move(file_), cutter_.Release());
  current_ = NextSent(current_);
  return TellFinished(listener);
}

StreamOutcome StreamWriter::TellFinished(Listener& listener) {
  for (const BatchEntryWriter::Finished& finished : finished_) {
    if (finished.failure.step != StreamStep::Accepted) {
      // The failed entry is the one to name; those after it are dropped.
      const StreamOutcome failure = finished.failure;
      current_ = finished.entry;
      Abandon();
      return failure;
    }
    if (finished.notReplaced != 0) {
      listener.EntryNotReplaced(*finished.entry, finished.notReplaced);
    } else {
      listener.EntryFinished(*finished.entry, finished.check);
    }
  }
  finished_.clear();
  return {};
}

StreamOutcome StreamWriter::FinishCutEntries(Listener& listener) {
  if (batch_) batch_->FinishAll();
  return TellFinished(listener);
}

StreamOutcome StreamWriter::AfterEarlierEntries(const StreamOutcome& outcome, Listener& listener) {
  // Waits for the entries already cut, which come before the one with this outcome. If one of them
  // failed, its failure is returned instead, so the earliest failure in entry order is named.
  const StreamOutcome finished = FinishCutEntries(listener);
  return finished.step != StreamStep::Accepted ? finished : outcome;
}

void StreamWriter::DeliverDecoded() {
  // The other decoders put out their bytes during Write and have nothing waiting between chunks.
  if (parallel_) parallel_->DeliverDecoded();
}

void StreamWriter::RestartEntry() {
  if (!file_.IsOpen()) return;
  // If the file cannot be rewound it is dropped, and the next Write opens the entry anew.
  if (file_.Rewind() != 0) {
    Abandon();
    return;
  }
  if (mode_ == Mode::Batches) {
    // Nothing of a batch entry is in its file before HandOver, so dropping the collected bytes is
    // enough; entries already handed over go on.
    cutter_.Restart();
  } else {
    StartDecoding();
  }
}

void StreamWriter::Abandon() {
  // Goes before finished_, which its callback fills. Results not yet told are dropped without a
  // word to the listener.
  batch_.reset();
  finished_.clear();
  cutter_.Restart();
  // The patch holds a reference to file_, so it goes first.
  patch_.reset();
  file_.Abandon();
  decoder_.EndDecompressor();
  parallel_.reset();
}
