#pragma once

#include <cstdint>
#include <vector>

#include "engine/manifest/file_record.h"

struct UpdateRun;

// Entries whose stream (in the form they are fetched in) is above this size
// are fetched one request each, as are patches; smaller ones travel in
// batches through download.php.
inline constexpr std::int64_t kLargeEntrySize = 9'437'184;
// A batch is sent once the running size of its entries exceeds this.
inline constexpr std::uint32_t kBatchSize = 18'874'368;

// Orders the work list for the download: patches first, then the entries
// fetched alone for their size, then those that go in batches (swap
// partitions; the end marker stays last).
void OrderForDownload(std::vector<File>& list);

// Creates the missing folders of the entries' paths, parents first.
void PrepareDirectories(UpdateRun& run, const std::vector<File>& list);

// Fetches every entry of the work list (ended by its end marker) and writes
// it through the streaming writer. True when every entry was written, or
// there was nothing to download; false after the failure has been reported.
bool DownloadFiles(UpdateRun& run, std::vector<File>& list);
