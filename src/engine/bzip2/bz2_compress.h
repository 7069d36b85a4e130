#pragma once

#include <string>
#include <string_view>

// One-shot bzip2 compression of a short text (a batch request's list).
std::string CompressBz2(std::string_view input, int blockSize, int verbosity, int workFactor);
