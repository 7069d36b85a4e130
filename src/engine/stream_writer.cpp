/*
 * Turns a stream of back-to-back bzip2 data into the files of a manifest. StartPhase sets the
 * first entry; each Write then decompresses its chunk, hashes and stores the output, and at the
 * end of a stream Finish checks the digests and opens the next entry. The open file, the decoder
 * and current_ carry the state from one chunk to the next, so chunks may be cut anywhere.
 */
#include "engine/stream_writer.h"

#include <bzlib.h>

#include <array>

#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/exception.h"

namespace {

constexpr std::size_t kBufferSize = 65536;

}  // namespace

// Opens nothing yet; the first Write does. first must point into an array closed by an end marker,
// because Finish steps through it by pointer.
void StreamWriter::StartPhase(File* first, std::u16string launcherName) {
  Abandon();
  current_ = first;
  launcherName_ = std::move(launcherName);
  firstPending_ = true;
}

std::filesystem::path StreamWriter::TargetOf(const File& entry) const {
  std::u16string path = entry.path;
  // Only the phase's first entry, and only until it is opened, gets the suffix: "launcher.exe"
  // becomes "launcher.exe.new" if that is launcherName.
  if (firstPending_ && &entry == current_ && path == launcherName_) path += u".new";
  return platform::Utf16ToUtf8(platform::WithSlashes(path));
}

StreamOutcome StreamWriter::OpenCurrent(Listener& listener) {
  const bool first = firstPending_;
  file_ = platform::PendingFile::Begin(root_, TargetOf(*current_), kPartSuffix);
  if (!file_.IsOpen()) {
    StreamOutcome failed{.step = StreamStep::OpenFailed, .systemError = file_.Error()};
    failed.firstEntry = first;
    return failed;
  }
  // Cleared only after TargetOf has used it and the file is open, so a retry after a failed open
  // still treats the entry as the first.
  firstPending_ = false;
  decoder_.Start();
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

// A wrong digest drops the file but still moves on with an Accepted outcome; only the listener
// learns of it. A failed commit returns before current_ advances.
StreamOutcome StreamWriter::Finish(Listener& listener) {
  const File& finished = *current_;
  const bool md5Matched = decoder_.HashFinish() == finished.hash;
  const bool sha256Matched = !finished.sha256 || decoder_.Sha256Finish() == *finished.sha256;
  const DigestCheck check = !md5Matched      ? DigestCheck::WrongMd5
                            : !sha256Matched ? DigestCheck::WrongSha256
                                             : DigestCheck::Matched;
  decoder_.EndDecompressor();
  if (check == DigestCheck::Matched) {
    if (const int error = file_.Commit(); error != 0) {
      return {.step = StreamStep::WriteFailed, .systemError = error};
    }
  } else {
    file_.Abandon();
  }
  listener.EntryFinished(finished, check);
  // Empty files have no stream in the reply, so they are passed over; the empty path stops the
  // loop at the end of the array.
  do {
    ++current_;
  } while (current_->size == 0 && !current_->path.empty());
  if (current_->IsEndMarker()) return {};
  return OpenCurrent(listener);
}

StreamOutcome StreamWriter::Write(const char* data, std::size_t length, Listener& listener) {
  if (!file_.IsOpen() && !current_->IsEndMarker()) {
    if (StreamOutcome opened = OpenCurrent(listener); opened.step != StreamStep::Accepted) {
      return opened;
    }
  }
  std::array<char, kBufferSize> buffer;
  decoder_.SetInput(data, length);
  // One chunk can end a stream and begin the next; Finish has then opened the next entry for the
  // remaining input.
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
      }
    } else if (result == BZ_DATA_ERROR_MAGIC) {
      // The entry's file stays open, so that a retried batch goes on into it.
      try {
        decoder_.RestartDecompressor();
      } catch (const platform::AssertionFailure&) {
        throw platform::Exception("309");
      }
      // The offset at which the failing call began: with 300 of 1000 bytes left, consumed is 700.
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

// Empties the current file so the entry can be received again from its start. If rewinding fails
// the file is given up, and the next Write opens it anew.
void StreamWriter::RestartEntry() {
  if (!file_.IsOpen()) return;
  if (file_.Rewind() != 0) {
    Abandon();
    return;
  }
  decoder_.Start();
}

void StreamWriter::Abandon() {
  file_.Abandon();
  decoder_.EndDecompressor();
}
