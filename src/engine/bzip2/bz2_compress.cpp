/*
 * Compresses a text held in memory with one libbz2 call, into a string first sized for the worst
 * case.
 */
#include "engine/bzip2/bz2_compress.h"

#include <bzlib.h>

#include "platform/exception.h"

std::string CompressBz2(std::string_view input, int blockSize, int verbosity, int workFactor) {
  // The output bound the bzip2 library documents: 1% more plus 600 bytes.
  std::string output(static_cast<std::size_t>(static_cast<double>(input.size()) * 1.01 + 1) + 600,
                     '\0');
  // Holds the room in output before the call and the compressed size after it.
  auto length = static_cast<unsigned int>(output.size());
  const int result = BZ2_bzBuffToBuffCompress(
      output.data(), &length, const_cast<char*>(input.data()),
      static_cast<unsigned int>(input.size()), blockSize, verbosity, workFactor);
  LAUNCHER_ASSERT(result == BZ_OK);
  output.resize(length);
  return output;
}
