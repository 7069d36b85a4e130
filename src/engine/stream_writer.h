#pragma once

#include <cstddef>
#include <string>

// The write function of every file transfer, with the worker as its data.
// Replies are one or more bzip2 streams back to back, one per entry from
// worker.currentEntry on: each chunk is decompressed through one 64 KiB
// buffer, hashed and written while it arrives; at the end of a stream the
// digest is compared, the file closed and the next entry's file opened.
// Returns the chunk's length, or 0 to make libcurl abort the transfer.
std::size_t FileWriteCallback(char* data, std::size_t size, std::size_t count, void* worker);

// The last reply chunk that was not a bzip2 stream (a server's message):
// kept for the whole process, never cleared. Worker thread only.
std::u16string& LastServerMessage();
