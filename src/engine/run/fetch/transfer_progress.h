#pragma once

#include <cstddef>

struct UpdateRun;

// libcurl callbacks of the manifest transfer, with the run as their data.
// They always accept everything: no report can fail a transfer.
std::size_t HeaderCallback(char* line, std::size_t size, std::size_t count, void* run);
std::size_t ManifestWriteCallback(char* data, std::size_t size, std::size_t count, void* run);

// The report the streaming writer makes after each chunk of a file transfer:
// both bars, the amount line, and the speed at most once per second.
void ReportChunkProgress(UpdateRun& run);
