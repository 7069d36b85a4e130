/*
 * Downloads a single entry by GET and repeats the request while the transfer breaks or ends early,
 * taking the entry's partial bytes off the run's total before each new try.
 */
#include "engine/run/fetch/entry_fetch.h"

#include <curl/curl.h>

#include "engine/run/fetch/file_write_callback.h"
#include "platform/counter.h"

void RestartCurrentEntry(UpdateRun& run) {
  RestartEntryOf(run, run.writer);
}

void RestartEntryOf(UpdateRun& run, StreamWriter& writer) {
  run.bytesReceived -= writer.EntryBytesIn();
  writer.RestartEntry();
}

bool FetchEntry(UpdateRun& run, void* curl, const std::string& address, TransferResult& failure) {
  const File* entry = run.writer.Current();
  for (int tries = 1;; ++tries) {
    curl_easy_reset(curl);
    SetUpTransfer(run, curl, address, &FileWriteCallback);
    // Reset for each try: when no chunk arrives the write callback never runs, and a step left by
    // an earlier request would hide a reply cut short.
    run.lastStep = StreamStep::Accepted;
    failure = PerformTransfer(run, curl);
    const bool answered = failure.Completed() && failure.httpStatus < 400;
    if (answered && run.writer.Current() != entry) return true;
    // A reply that ended before the entry's stream did was cut short.
    const bool cutShort = answered && run.lastStep == StreamStep::Accepted;
    if (!(failure.Broken() || cutShort) || !PauseBeforeRetry(run, tries)) return false;
    RestartCurrentEntry(run);
  }
}
