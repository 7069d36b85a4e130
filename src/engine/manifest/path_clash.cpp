/*
 * Builds a tree of folded names as paths arrive, and compares each name's spelling with the one
 * stored first.
 */
#include "engine/manifest/path_clash.h"

#include <functional>
#include <vector>

#include "engine/manifest/case_fold.h"
#include "engine/manifest/path_rules.h"

std::size_t PathClashFinder::KeyHash::operator()(const Key& key) const {
  return std::hash<std::u16string>{}(key.folded) * 31 + key.folder;
}

std::optional<PathClash> PathClashFinder::Add(std::u16string_view path) {
  const std::size_t index = paths_.size();
  // The names below are views into this stored copy, which outlives the caller's text.
  const std::u16string& own = paths_.emplace_back(path);
  std::uint32_t folder = 0;
  Name* name = nullptr;
  for (const std::u16string_view part : PathNames(own)) {
    // Ids start at 1, as 0 is the root: "Maps/a.pak" added first stores Maps as 1 under 0 and
    // a.pak as 2 under 1.
    const auto id = static_cast<std::uint32_t>(names_.size() + 1);
    auto [found, added] =
        names_.try_emplace(Key{folder, FoldCase(part)}, Name{id, part, index, std::nullopt});
    name = &found->second;
    if (!added && name->spelling != part) {
      return PathClash{paths_[name->firstPath], own, u"one name in two letter cases"};
    }
    folder = name->id;
  }
  if (name == nullptr) return std::nullopt;  // the client folder itself
  if (!name->file) {
    name->file = index;
    return std::nullopt;
  }
  if (paths_[*name->file] == own) {
    // No stored name views this copy, as its names were all found, so it can go.
    paths_.pop_back();  // the same entry again: it added no name
    return std::nullopt;
  }
  return PathClash{paths_[*name->file], own, u"two spellings of one file"};
}
