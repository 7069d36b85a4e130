#pragma once

#include <string>

#include "engine/transfer.h"

// The compressed bytes of a large entry received so far are kept beside its
// target as <target>.bz2.part, after one line naming the entry's digest and
// the server's validator of the reply (its ETag, or Last-Modified).
inline constexpr const char* kSavedStreamSuffix = ".bz2.part";

// One GET of the run's current entry, a large one, that survives breaks: a
// broken transfer is continued with a range request from the compressed
// bytes already received, and a run that was killed or closed leaves those
// bytes beside the target, so that the next run decodes them again locally
// and asks only for the rest. The request carries the validator (If-Range),
// so an entry changed on the server comes whole and starts again from zero;
// so does a server that ignores ranges. Saved bytes of another digest are
// removed. True once the writer has moved past the entry; otherwise `failure`
// says why.
bool FetchLargeEntry(UpdateRun& run, void* curl, const std::string& address,
                     TransferResult& failure);
