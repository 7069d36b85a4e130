#pragma once

#include <string>

#include "engine/run/fetch/transfer.h"

// One GET of the run's current entry (<address>) through the streaming
// writer, on a handle that holds no options. A broken transfer, or a reply
// that ends before the entry's stream does, is tried again (the entry from
// its first byte) with growing pauses until the tries are used up. True once
// the writer has moved past the entry; otherwise `failure` says why.
bool FetchEntry(UpdateRun& run, void* curl, const std::string& address, TransferResult& failure);

// After a broken transfer: the current entry starts again from its first
// byte, and the bytes counted for it so far are taken off the total.
void RestartCurrentEntry(UpdateRun& run);
// The same for the current entry of another of the run's writers.
void RestartEntryOf(UpdateRun& run, StreamWriter& writer);
