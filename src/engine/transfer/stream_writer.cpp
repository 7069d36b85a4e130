#include "engine/transfer/stream_writer.h"

#include <bzlib.h>

#include <array>

#include "engine/bzip2/parallel_bz2_decoder.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/exception.h"

namespace {

constexpr std::size_t kBufferSize = 65536;

}  // namespace

StreamWriter::StreamWriter(const platform::RootFolder& root, unsigned decodeWorkers)
    : root_(root), decodeWorkers_(decodeWorkers) {}

StreamWriter::~StreamWriter() = default;

std::int64_t StreamWriter::EntryBytesIn() const {
  if (cutting_) return static_cast<std::int64_t>(cutter_.Collected());
  return parallel_ ? parallelIn_ : decoder_.TotalIn();
}

void StreamWriter::StartParallel() {
  parallel_.reset();
  parallelIn_ = 0;
  if (decodeWorkers_ < 2 || current_->size < kParallelDecodeSize) return;
  parallel_ = std::make_unique<ParallelBz2Decoder>(
      decodeWorkers_, [this](const char* data, std::size_t size) {
        decoder_.HashUpdate(data, size);
        sinkFailure_ = Put(data, size);
        return sinkFailure_.step == StreamStep::Accepted;
      });
}

void StreamWriter::StartPhase(File* first, std::u16string launcherName) {
  Abandon();
  cutting_ = false;
  current_ = first;
  launcherName_ = std::move(launcherName);
  firstPending_ = true;
  alone_ = nullptr;
}

void StreamWriter::StartAlone(File* entry, bool first, std::u16string launcherName) {
  StartPhase(entry, std::move(launcherName));
  firstPending_ = first;
  alone_ = entry;
}

void StreamWriter::ContinueAt(File* entry) {
  Abandon();
  current_ = entry;
  firstPending_ = false;
}

void StreamWriter::StartBatches() {
  cutting_ = true;
  // The entry after one fetched alone was opened for a decoder; nothing has
  // come for it yet.
  if (file_.IsOpen()) {
    decoder_.EndDecompressor();
    parallel_.reset();
    cutter_.Start(static_cast<std::size_t>(current_->size));
  }
}

std::filesystem::path StreamWriter::TargetOf(const File& entry) const {
  std::u16string path = entry.path;
  if (firstPending_ && &entry == current_ && path == launcherName_) path += u".new";
  return platform::Utf16ToUtf8(platform::WithSlashes(path));
}

StreamOutcome StreamWriter::OpenCurrent(Listener& listener) {
  const bool first = firstPending_;
  file_ = platform::PendingFile::Begin(root_, TargetOf(*current_), kPartSuffix, folders_);
  if (!file_.IsOpen()) {
    StreamOutcome failed{.step = StreamStep::OpenFailed, .systemError = file_.Error()};
    failed.firstEntry = first;
    return failed;
  }
  firstPending_ = false;
  if (cutting_) {
    cutter_.Start(static_cast<std::size_t>(current_->size));
  } else {
    decoder_.Start();
    StartParallel();
  }
  listener.EntryStarted(*current_, first);
  return {};
}

StreamOutcome StreamWriter::Put(const char* bytes, std::size_t count) {
  const std::size_t written = file_.Write(bytes, count);
  if (written == count) return {};
  return {.step = StreamStep::WriteFailed,
          .systemError = file_.Error(),
          .written = written,
          .attempted = count};
}

StreamOutcome StreamWriter::Finish(Listener& listener) {
  const File& finished = *current_;
  const bool md5Matched = decoder_.HashFinish() == finished.hash;
  const bool sha256Matched = !finished.sha256 || decoder_.Sha256Finish() == *finished.sha256;
  const DigestCheck check = !md5Matched      ? DigestCheck::WrongMd5
                            : !sha256Matched ? DigestCheck::WrongSha256
                                             : DigestCheck::Matched;
  decoder_.EndDecompressor();
  parallel_.reset();
  if (check == DigestCheck::Matched) {
    if (const int error = file_.Commit(); error != 0) {
      return {.step = StreamStep::WriteFailed, .systemError = error};
    }
  } else {
    file_.Abandon();
  }
  listener.EntryFinished(finished, check);
  if (alone_ != nullptr) {
    ++current_;
    return {};
  }
  do {
    ++current_;
  } while (current_->size == 0 && !current_->path.empty());
  if (current_->IsEndMarker()) return {};
  return OpenCurrent(listener);
}

StreamOutcome StreamWriter::Write(const char* data, std::size_t length, Listener& listener) {
  if (alone_ != nullptr && current_ != alone_) return {.step = StreamStep::NotBzip2};
  if (cutting_) return WriteCut(data, length, listener);
  if (!file_.IsOpen() && !current_->IsEndMarker()) {
    if (StreamOutcome opened = OpenCurrent(listener); opened.step != StreamStep::Accepted) {
      return opened;
    }
  }
  return parallel_ ? WriteParallel(data, length, listener) : WriteSerial(data, length, listener);
}

StreamOutcome StreamWriter::WriteParallel(const char* data, std::size_t length,
                                          Listener& listener) {
  parallelIn_ += static_cast<std::int64_t>(length);
  const bool going = parallel_->Push(data, length);
  // A damaged last block is told from a cut-off one only at the stream's
  // end: once the entry's size has come, its bytes are all there.
  if (going && !parallel_->Settle() && parallelIn_ < current_->size) {
    return {.decoderResult = BZ_OK};
  }
  const Bz2StreamOutcome ended = parallel_->Finish();
  switch (ended.status) {
    case Bz2StreamStatus::Complete: {
      StreamOutcome outcome = Finish(listener);
      // The bytes after the stream's end belong to the next entry.
      const std::size_t used = length - static_cast<std::size_t>(ended.trailingBytes);
      if (outcome.step == StreamStep::Accepted && used < length) {
        outcome = Write(data + used, length - used, listener);
        outcome.consumed += used;
      }
      return outcome;
    }
    case Bz2StreamStatus::OutputRefused:
      sinkFailure_.decoderResult = BZ_OK;
      return sinkFailure_;
    case Bz2StreamStatus::NotBzip2:
      // As with a serial entry: the file stays open and keeps its digest, so
      // that a retried batch goes on into it with a fresh decoder. The
      // stream started at the chunk's first byte.
      StartParallel();
      return {.step = StreamStep::NotBzip2, .decoderResult = ended.bzResult};
    case Bz2StreamStatus::Damaged:
    case Bz2StreamStatus::Incomplete:  // longer than its size says
      break;
  }
  Abandon();
  return {.step = StreamStep::DecodeError, .decoderResult = ended.bzResult};
}

StreamOutcome StreamWriter::WriteSerial(const char* data, std::size_t length, Listener& listener) {
  // The decompressor fills it; zeroing it for every chunk would be waste.
  std::array<char, kBufferSize> buffer;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  decoder_.SetInput(data, length);
  while (decoder_.InputLeft() > 0) {
    const std::size_t inputBefore = decoder_.InputLeft();
    std::size_t produced = 0;
    const int result = decoder_.Decompress(buffer.data(), buffer.size(), produced);
    StreamOutcome outcome;
    if (result == BZ_OK || result == BZ_STREAM_END) {
      decoder_.HashUpdate(buffer.data(), produced);
      outcome = Put(buffer.data(), produced);
      if (outcome.step == StreamStep::Accepted && result == BZ_STREAM_END) {
        outcome = Finish(listener);
        if (alone_ != nullptr && outcome.step == StreamStep::Accepted && decoder_.InputLeft() > 0) {
          outcome = {.step = StreamStep::NotBzip2, .consumed = length - decoder_.InputLeft()};
        }
        if (parallel_ && outcome.step == StreamStep::Accepted && decoder_.InputLeft() > 0) {
          // The next entry is decoded block-parallel: it takes the rest.
          const std::size_t used = length - decoder_.InputLeft();
          outcome = WriteParallel(data + used, length - used, listener);
          outcome.consumed += used;
          return outcome;
        }
      }
    } else if (result == BZ_DATA_ERROR_MAGIC) {
      // The entry's file stays open, so that a retried batch goes on into it.
      try {
        decoder_.RestartDecompressor();
      } catch (const platform::AssertionFailure&) {
        throw platform::Exception("309");
      }
      outcome = {.step = StreamStep::NotBzip2, .consumed = length - inputBefore};
    } else {
      Abandon();
      outcome = {.step = StreamStep::DecodeError};
    }
    outcome.decoderResult = result;
    if (outcome.step != StreamStep::Accepted) return outcome;
  }
  return {.decoderResult = BZ_OK};
}

StreamOutcome StreamWriter::WriteCut(const char* data, std::size_t length, Listener& listener) {
  for (std::size_t used = 0;;) {
    if (!file_.IsOpen() && !current_->IsEndMarker()) {
      if (StreamOutcome opened = OpenCurrent(listener); opened.step != StreamStep::Accepted) {
        return AfterEarlierEntries(opened, listener);
      }
    }
    if (used == length) break;
    if (current_->IsEndMarker()) {
      // Bytes after the last stream, as a decompressor that has ended sees them.
      return AfterEarlierEntries({.step = StreamStep::DecodeError, .decoderResult = BZ_PARAM_ERROR},
                                 listener);
    }
    const std::size_t taken = cutter_.Take(data + used, length - used);
    used += taken;
    if (cutter_.Start() == StreamStart::NotBzip2) {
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
  if (batch_) batch_->Poll();
  StreamOutcome told = TellFinished(listener);
  if (told.step == StreamStep::Accepted) told.decoderResult = BZ_OK;
  return told;
}

StreamOutcome StreamWriter::HandOver(Listener& listener) {
  if (!batch_) {
    batch_ = std::make_unique<BatchEntryWriter>(
        decodeWorkers_,
        [this](const BatchEntryWriter::Finished& finished) { finished_.push_back(finished); });
  }
  batch_->Add(*current_, std::move(file_), cutter_.Release());
  do {
    ++current_;
  } while (current_->size == 0 && !current_->path.empty());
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
    listener.EntryFinished(*finished.entry, finished.check);
  }
  finished_.clear();
  return {};
}

StreamOutcome StreamWriter::Settle(Listener& listener) {
  if (batch_) batch_->Settle();
  return TellFinished(listener);
}

StreamOutcome StreamWriter::AfterEarlierEntries(const StreamOutcome& outcome, Listener& listener) {
  const StreamOutcome settled = Settle(listener);
  return settled.step != StreamStep::Accepted ? settled : outcome;
}

void StreamWriter::DeliverDecoded() {
  if (parallel_) parallel_->DeliverDecoded();
}

void StreamWriter::RestartEntry() {
  if (!file_.IsOpen()) return;
  if (file_.Rewind() != 0) {
    Abandon();
    return;
  }
  if (cutting_) {
    cutter_.Restart();
    return;
  }
  decoder_.Start();
  StartParallel();
}

void StreamWriter::Abandon() {
  batch_.reset();
  finished_.clear();
  cutter_.Restart();
  file_.Abandon();
  decoder_.EndDecompressor();
  parallel_.reset();
}
