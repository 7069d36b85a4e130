#pragma once

#include <vector>

#include "engine/manifest/file_record.h"
#include "engine/run/checker_thread.h"

struct UpdateRun;

// The check phase: decides with one checker thread per logical processor
// which entries of the work list are missing or outdated. On return the list
// holds exactly the entries to download, critical ones first, followed by one
// end marker when it is not empty, and run.bytesToReceive is the sum of
// their sizes. A run asked to stop leaves the list untouched.
// Runs on the worker thread.
void CheckFiles(UpdateRun& run, std::vector<File>& list, CheckMode mode, double storedTimestamp);
