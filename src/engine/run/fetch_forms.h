#pragma once

#include <vector>

#include "engine/manifest/file_record.h"

// Picks the form each entry of the work list is fetched in, by what it costs:
// a patch from the content its file has now (its MD5 is known from the
// check), else the .zst stream, else the .bz2 one. A site published without
// them offers neither, and every entry comes as .bz2.
void ChooseForms(std::vector<File>& list);

// After its patch could not serve: the entry comes whole.
void TakeWhole(File& entry);
