#pragma once

#include <cstddef>
#include <string_view>

// What a site's zstd streams look like to the engine, for both sides: the
// publisher writes them within these limits and the engine refuses anything
// beyond them.

// Every zstd frame starts with these four bytes (28 B5 2F FD).
inline constexpr std::string_view kZstdMagic{"\x28\xB5\x2F\xFD", 4};

// A whole file's <path>.zst is one frame whose window is at most 2^23 bytes
// (8 MiB, what level 19 uses): a stream decoded as it arrives then holds at
// most that much history, and a frame asking for more is damaged.
inline constexpr int kZstdStreamWindowLog = 23;

// A patch (<path>.<old-md5>.zpatch) is one frame made with the old content as
// its reference prefix; its window must reach back over that content, up to
// zstd's largest window (2 GiB). It is decoded into a mapped output file, so
// its window costs no memory.
inline constexpr int kZstdPatchWindowLogMax = 31;

// The largest file a patch is made for: the old and the new content together
// fit the largest window.
inline constexpr std::size_t kLargestPatchedFile = std::size_t{1} << 30;

// How the first bytes of a stream look: a zstd frame's magic, too few bytes
// to tell (all of them the magic's first bytes), or something else.
enum class ZstdStart { Zstd, Undecided, Other };
ZstdStart CheckZstdStart(std::string_view bytes);
