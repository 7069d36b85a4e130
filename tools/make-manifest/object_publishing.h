#pragma once

#include <string>
#include <vector>

#include "build_cache.h"
#include "client_tree.h"
#include "file_publishing.h"

// Publishes new and changed files in a static site: each content once as the
// objects named by its SHA-256 (its .bz2, its .zst and its patches, see
// site_files.h), whichever paths hold it. An object that exists already is
// never written again (a cache may hold it): its size is read from the disk.
// Returns the files' new cache entries in the order given, their timestamps
// still to be decided. Compresses on `threads` threads. Throws
// platform::Exception when a file cannot be read or written, or changed while
// it was read.
std::vector<CachedEntry> PublishObjects(const std::vector<const SourceFile*>& changed,
                                        unsigned threads, const SiteFormat& site,
                                        const BuildCache& published);

// Writes the launcher's .bz2 object under the launcher's own path as well, as
// a path-named site has it: launchers of earlier versions know no objects,
// and must still be able to update themselves. Throws platform::Exception
// when it cannot.
void CopyLauncherBz2(const SiteFormat& site, const std::string& manifestPath,
                     const CachedEntry& launcher);
