#pragma once

#include <cstddef>
#include <string>

#include "engine/transfer/stream_writer.h"

struct UpdateRun;

// The write function of every file transfer, with the run as its data. It
// hands each chunk to the run's streaming writer, turns the writer's outcome
// into what the user sees, and makes the end-of-chunk progress report.
// Returns the chunk's length, or 0 to make libcurl abort the transfer.
std::size_t FileWriteCallback(char* data, std::size_t size, std::size_t count, void* run);

// What the write function does with a chunk, through any writer of the run:
// `lastStep` is set to the writer's outcome. Raises what the writer raises.
std::size_t WriteEntryChunk(UpdateRun& run, StreamWriter& writer, StreamStep& lastStep,
                            const char* data, std::size_t length);

// Waits until the run's writer has finished the entries cut from the reply
// and reports the first that failed as the write function would have (the
// run's last step is its step then). False after such a report.
bool FinishCutEntries(UpdateRun& run);

// The last reply chunk that was not a bzip2 stream (a server's message):
// kept for the whole process, never cleared. Worker thread only.
std::u16string& LastServerMessage();
