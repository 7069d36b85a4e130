#pragma once

#include <cstddef>
#include <string>

#include "engine/manifest/file_record.h"

struct UpdateRun;

// Why the large entries did not all arrive: the first entry that failed, and
// the failure in words (empty when the writer has already reported it).
struct LargeEntriesFailure {
  std::u16string path;
  std::u16string reason;
};

// Fetches the `count` large entries from `entries` on (the phase's first
// among them), each by its own GET (see LargeEntryFetch), as many at once as
// the run has connections; they are started in list order. The total bar
// counts the bytes of all of them, the status line names the entry started
// last, and the file bar follows the largest entry in flight. True once all
// have arrived; otherwise `failure` tells of the first that failed, and the
// others were stopped at once (their targets untouched, their received bytes
// saved for the next run). A patch that fails stops nothing: its entry goes
// to run.failedPatches, to be fetched whole.
bool FetchLargeEntries(UpdateRun& run, File* entries, std::size_t count,
                       LargeEntriesFailure& failure);
