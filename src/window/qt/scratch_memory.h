#pragma once

// Hands the memory that start-up freed (decoded PNG files, conversions, the
// pack's reading) back to the system. The C library otherwise keeps freed
// heap pages for later use, and the launcher then sits idle with them for as
// long as it runs.
void ReturnScratchMemory();
