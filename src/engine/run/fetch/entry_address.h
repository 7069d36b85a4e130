#pragma once

#include <string>

#include "engine/manifest/file_record.h"

struct UpdateRun;

// Where the site keeps an entry's stream in the form the run fetches it in.
// A site that publishes under paths has it at <base><path><suffix>, the
// path with "/" between its folders and each name percent-encoded; a static
// site names it by the content's SHA-256, never reused for other bytes:
// <base><objects folder><first two hex digits>/<sha256><suffix>. `curl` is
// any easy handle, for the percent-encoding.
std::string EntryAddress(const UpdateRun& run, void* curl, const File& entry);
