/*
 * Sets each entry to its whole stream first, then switches to a patch that fits the local content
 * and is smaller.
 */
#include "engine/run/fetch_forms.h"

void ChooseForms(std::vector<File>& list) {
  for (File& entry : list) {
    if (entry.IsEndMarker()) continue;
    TakeWhole(entry);
    if (!entry.localMd5) continue;
    // Taken after TakeWhole and before any switch to a patch.
    const std::int64_t whole = entry.FetchSize();
    for (std::size_t i = 0; i < entry.patches.size(); ++i) {
      if (entry.patches[i].base == *entry.localMd5 && entry.patches[i].size < whole) {
        entry.form = Form::Patch;
        entry.patch = i;
        break;
      }
    }
  }
}

void TakeWhole(File& entry) {
  entry.form = entry.zsize > 0 ? Form::Zst : Form::Bz2;
  entry.patch = 0;
}
