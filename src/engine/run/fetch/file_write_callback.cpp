/*
 * Feeds the bytes libcurl receives to a StreamWriter and turns what comes back into window
 * updates, error boxes and flags on the run. FileWriteCallback passes each chunk to
 * WriteEntryChunk, whose writer calls EntryReports as entries start and end. A refused chunk goes
 * to ReportRefusal unless it belongs to a patch, and the zero returned makes libcurl end the
 * transfer. The step left behind tells the fetch loops whether to retry. FinishCutEntries does the
 * same work once a batch transfer is over.
 */
#include "engine/run/fetch/file_write_callback.h"

#include <string>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "engine/run/fetch/transfer.h"
#include "engine/run/fetch/transfer_progress.h"
#include "engine/run/update_run.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/root_folder.h"

namespace {

using platform::MessageIcon;

// Shows the entries as the writer starts and ends them.
// The status line names the entry started last; the file bar follows the
// writer the run shows in it.
class EntryReports final : public StreamWriter::Listener {
 public:
  EntryReports(UpdateRun& run, const StreamWriter& writer) : run_(run), writer_(writer) {}

  void EntryStarted(const File& entry, bool first) override {
    // Several writers can be at work, so only the one shown may move the file bar; otherwise their
    // positions would overwrite each other.
    const bool shown = &run_.FileBarWriter() == &writer_;
    if (first) {
      run_.SetStatus(text_id::kDownloading, entry.path);
      run_.Binding().ShowTransferLabels(true);
      if (shown) run_.fields.SetFilePosition(0).SetFileMax(entry.FetchSize());
      run_.fields.SetSpeedText(u"");
      run_.Binding().ApplyFields(run_.fields);
      run_.bytesAtSample = 0;
      return;
    }
    run_.fields.SetStatusText(ComposeStatus(run_.Text(text_id::kDownloading), entry.path));
    if (shown) run_.fields.SetFilePosition(0).SetFileMax(entry.FetchSize());
  }

  void EntryFinished(const File& entry, DigestCheck check) override {
    if (check == DigestCheck::Matched) return;
    // A patch made for other content: the entry comes whole instead.
    if (entry.form == Form::Patch) {
      // Keyed by the entry's address, so the work list must not be reordered or shrunk until
      // FetchPatches has looked its entries up and cleared the set.
      run_.failedPatches.insert(&entry);
      return;
    }
    // The transfer goes on after a mismatch; the flag is read at the end of the run, where it
    // keeps the newest timestamp from being stored.
    run_.hashMismatch = true;
    if (check == DigestCheck::WrongMd5) {
      run_.Report(u"Hashes mismatch!", entry.path, MessageIcon::Error);
    } else {
      run_.Report(u"Wrong SHA-256: " + entry.path, u"Hashes mismatch!", MessageIcon::Error);
    }
  }

  // The entry came whole, but a running program (the game, most likely)
  // holds its file: this entry fails, the others go on, and the next run
  // replaces it.
  void EntryNotReplaced(const File& entry, int error) override {
    run_.entryNotReplaced = true;
    run_.Report(run_.Text(text_id::kFileInUse) + u"\n\n" + entry.path + u": " +
                    platform::FileErrorText(
                        error, platform::ResolveClientPath(run_.root.path(), entry.path)),
                platform::DecimalText(error), MessageIcon::Error);
  }

 private:
  UpdateRun& run_;
  const StreamWriter& writer_;
};

// "<path>: <reason>" of a failed file operation.
std::u16string FileReason(const File& entry, int error) {
  return entry.path + u": " + platform::SystemErrorText(error);
}

void ReportRefusal(UpdateRun& run, const File& entry, const StreamOutcome& outcome,
                   const char* data, std::size_t length) {
  switch (outcome.step) {
    case StreamStep::OpenFailed:
      if (outcome.firstEntry) {
        run.Report(run.Text(text_id::kFileInUse) + u"\n\n" + FileReason(entry, outcome.systemError),
                   platform::DecimalText(outcome.systemError), MessageIcon::Error);
      } else {
        run.Report(entry.path + u"\n" + platform::SystemErrorText(outcome.systemError),
                   platform::DecimalText(outcome.systemError), MessageIcon::None);
      }
      return;
    case StreamStep::WriteFailed:
      run.Report(u"n = " + platform::DecimalText(static_cast<long long>(outcome.written)) +
                     u", sizeof(buffer) - strm.avail_out = " +
                     platform::DecimalText(static_cast<long long>(outcome.attempted)) + u"\n" +
                     FileReason(entry, outcome.systemError),
                 platform::DecimalText(outcome.systemError), MessageIcon::Error);
      return;
    case StreamStep::NotBzip2:
      // Shows no box: the reply is kept for FailOnServerMessage, since FetchInBatches may first
      // ask once more. From FinishCutEntries the text is empty.
      LastServerMessage() = platform::FromAnsi(std::string_view(data, length));
      // WriteEntryChunk adds nothing for a refused chunk, so the part of it that was consumed is
      // counted here.
      run.bytesReceived += static_cast<std::int64_t>(outcome.consumed);
      return;
    case StreamStep::DecodeError:
      run.Report(platform::FromAnsi(std::string_view(data, length)),
                 u"BZ_Error: " + platform::DecimalText(outcome.decoderResult), MessageIcon::None);
      return;
    case StreamStep::Accepted:
      return;
  }
}

}  // namespace

// Returns the full length or zero, nothing between: a chunk of 16384 bytes gives 16384 when
// accepted and 0 when refused, which libcurl reports as a write error.
std::size_t WriteEntryChunk(UpdateRun& run, StreamWriter& writer, StreamStep& lastStep,
                            const char* data, std::size_t length) {
  EntryReports reports(run, writer);
  const StreamOutcome outcome = writer.Write(data, length, reports);
  lastStep = outcome.step;
  if (outcome.step != StreamStep::Accepted) {
    // A patch that cannot serve is no failure yet: the entry comes whole.
    if (writer.Current()->form != Form::Patch) {
      ReportRefusal(run, *writer.Current(), outcome, data, length);
    }
    return 0;
  }
  // Counts bytes as received, before decoding, the same measure as the FetchSize sums behind the
  // total bar.
  run.bytesReceived += static_cast<std::int64_t>(length);
  ReportChunkProgress(run);
  return length;
}

std::u16string& LastServerMessage() {
  static std::u16string message;
  return message;
}

// Overwrites run.lastStep only on failure, so after success the caller still sees the step the
// transfer itself ended with.
bool FinishCutEntries(UpdateRun& run) {
  EntryReports reports(run, run.writer);
  const StreamOutcome outcome = run.writer.FinishCutEntries(reports);
  if (outcome.step == StreamStep::Accepted) return true;
  run.lastStep = outcome.step;
  ReportRefusal(run, *run.writer.Current(), outcome, nullptr, 0);
  return false;
}

std::size_t FileWriteCallback(char* data, std::size_t size, std::size_t count, void* target) {
  auto& run = *static_cast<UpdateRun*>(target);
  // An exception must not unwind through libcurl's C code, so the work runs inside GuardCallback.
  return GuardCallback(
      run, [&] { return WriteEntryChunk(run, run.writer, run.lastStep, data, size * count); });
}
