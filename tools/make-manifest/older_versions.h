#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "build_cache.h"
#include "version_store.h"

// How many versions of a path make-manifest keeps by default, the current one
// included: patches lead from the two before it.
inline constexpr unsigned kDefaultVersionsKept = 3;

// Whether content of this size is kept as a version. Patches are made from
// and to kept versions only, so both ends lie between kSmallestPatchedFile and
// kLargestPatchedFile.
bool IsKeptAsVersion(std::uint64_t size);

// The older versions a path keeps once its content is currentMd5Hex, newest
// first: the content it had before (when that differs), then those it kept
// already; never the current content, none twice, only those the store
// holds, and at most versionsKept - 1 of them. Their patches are still to be
// made (patch size 0).
std::vector<OlderVersion> OlderVersionsAfterChange(const CachedEntry* previous,
                                                   const std::string& currentMd5Hex,
                                                   unsigned versionsKept,
                                                   const VersionStore& store);

// An unchanged path's older versions with their published patches, cut to
// what versionsKept allows.
std::vector<OlderVersion> OlderVersionsKept(std::vector<OlderVersion> older, unsigned versionsKept);
