#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/manifest/file_record.h"

// Moves the entries that satisfy `front` ahead of the others by swapping:
// from the first entry that does not satisfy it (index k), every later entry
// that does is swapped with the entry at k, and k moves on. The moved entries
// keep their relative order; the others may change theirs.
template <typename Predicate>
void SwapToFront(std::vector<File>& list, Predicate front) {
  std::size_t k = 0;
  while (k < list.size() && front(list[k])) ++k;
  for (std::size_t j = k + 1; j < list.size(); ++j) {
    if (front(list[j])) std::swap(list[j], list[k++]);
  }
}
