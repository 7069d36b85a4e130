/*
 * With a pad of 0, malloc_trim keeps no extra room at the heap's top.
 */
#include "window/qt/scratch_memory.h"

#include <malloc.h>

void ReturnScratchMemory() {
  malloc_trim(0);
}
