#pragma once

#include <string>

#include "build_cache.h"
#include "client_tree.h"

// The newest timestamp the previous run published (0.0 when there was none).
double NewestTimestamp(const BuildCache& published);

// The timestamp files.xml gives a file that was compressed in this run.
//
// A launcher that ran a quick check only fetches files whose timestamp is
// newer than the newest it has downloaded. So content that was not published
// before under its path gets its modification time only when that is newer
// than every published timestamp, and otherwise the next double above them
// (a restored backup, an archive unpacked with its old times). Content that
// is unchanged keeps its published timestamp, so touching a file makes no
// launcher fetch it again.
double PublishedTimestamp(const SourceFile& file, const std::string& md5Hex,
                          const BuildCache& published, double newestPublished);
