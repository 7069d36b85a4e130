#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file.h"

// The system's own calls behind the file mappings (mapped_file.h,
// output_mapping.h): posix/mapping_calls.cpp and windows/mapping_calls.cpp.
namespace platform::mapping_calls {

// Gives `file` exactly `size` bytes with their space reserved on the disk.
// 0 or the error; a file that could not be reserved is left empty.
int Reserve(const FileHandle& file, std::uint64_t size);
// Maps the first `size` bytes of `file` for reading and writing, shared with
// the file. Nothing, with `error` set, when it cannot.
void* MapForWriting(const FileHandle& file, std::size_t size, int& error);
void Unmap(void* at, std::size_t size);

std::size_t PageSize();
// Takes these whole pages out of the process's memory; their content stays
// in the file and is read back when they are next touched. Advice: a
// refusal only leaves the pages where they are.
void ReleasePages(void* at, std::size_t length);

}  // namespace platform::mapping_calls
