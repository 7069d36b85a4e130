#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Two entry paths that name one file or folder on one system and two on
// another. Windows ignores letter case, so "Maps/a.pak" and "maps/b.pak" would
// put two files in one folder there and in two folders on Linux; "a\b" and
// "a/b" name one file everywhere, as two entries.
struct PathClash {
  std::u16string first;   // the earlier path
  std::u16string second;  // the later one
  std::u16string_view reason;
};

// Finds the first clash among paths added one by one, in linear time: each
// name is looked up once, folded (case_fold.h), under its folder. A path
// added twice with the same spelling is no clash: it is the same entry.
class PathClashFinder {
 public:
  // path must be a usable entry path (PathFault finds nothing).
  std::optional<PathClash> Add(std::u16string_view path);

 private:
  struct Key {
    std::uint32_t folder;  // 0 for the client folder
    std::u16string folded;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Name {
    std::uint32_t id;                 // the folder this name is, for names below it
    std::u16string_view spelling;     // as the first path that used it spells it
    std::size_t firstPath;            // index in paths_
    std::optional<std::size_t> file;  // the path that names it as a file
  };

  std::deque<std::u16string> paths_;  // never moved, so spellings stay valid
  std::unordered_map<Key, Name, KeyHash> names_;
};
