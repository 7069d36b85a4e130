#include "file_compressor.h"

#include <bzlib.h>

#include <memory>
#include <vector>

#include "platform/exception.h"
#include "platform/file.h"
#include "platform/hex.h"
#include "platform/md5.h"
#include "platform/sha256.h"
#include "system_failure.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunkSize = 65536;
constexpr int kBlockSize = 9;

class Bz2Compressor {
 public:
  Bz2Compressor() { LAUNCHER_ASSERT(BZ2_bzCompressInit(&stream_, kBlockSize, 0, 0) == BZ_OK); }
  ~Bz2Compressor() { BZ2_bzCompressEnd(&stream_); }
  Bz2Compressor(const Bz2Compressor&) = delete;
  Bz2Compressor& operator=(const Bz2Compressor&) = delete;

  bz_stream& stream() { return stream_; }

 private:
  bz_stream stream_{};
};

// Compresses everything source delivers into output; returns the content's
// digests (the compressed size is left to the caller).
CompressedFile CompressStream(platform::FileHandle& source, const fs::path& sourcePath,
                              platform::FileHandle& output, const fs::path& outputPath) {
  Bz2Compressor compressor;
  platform::Md5 digest;
  platform::Sha256 sha256;
  LAUNCHER_ASSERT(digest.Start());
  LAUNCHER_ASSERT(sha256.Start());
  bz_stream& stream = compressor.stream();
  std::vector<char> input(kChunkSize);
  std::vector<char> compressed(kChunkSize);
  for (;;) {
    const std::ptrdiff_t read = source.Read(input.data(), input.size());
    if (read < 0) ThrowSystemFailure("cannot read", sourcePath, source.Error());
    LAUNCHER_ASSERT(digest.Add(input.data(), static_cast<std::size_t>(read)));
    LAUNCHER_ASSERT(sha256.Add(input.data(), static_cast<std::size_t>(read)));
    const int action = read == 0 ? BZ_FINISH : BZ_RUN;
    stream.next_in = input.data();
    stream.avail_in = static_cast<unsigned int>(read);
    int result = BZ_OK;
    do {
      stream.next_out = compressed.data();
      stream.avail_out = static_cast<unsigned int>(compressed.size());
      result = BZ2_bzCompress(&stream, action);
      LAUNCHER_ASSERT(result == BZ_RUN_OK || result == BZ_FINISH_OK || result == BZ_STREAM_END);
      const std::size_t produced = compressed.size() - stream.avail_out;
      if (output.Write(compressed.data(), produced) != produced) {
        ThrowSystemFailure("cannot write", outputPath, output.Error());
      }
    } while (action == BZ_FINISH ? result != BZ_STREAM_END : stream.avail_in > 0);
    if (read == 0) {
      platform::Md5Digest finished{};
      platform::Sha256Digest finishedSha256{};
      LAUNCHER_ASSERT(digest.Finish(finished));
      LAUNCHER_ASSERT(sha256.Finish(finishedSha256));
      return {platform::HexText(finished), platform::HexText(finishedSha256), 0};
    }
  }
}

}  // namespace

CompressedFile CompressFile(const fs::path& source, const fs::path& target) {
  platform::FileHandle input = platform::FileHandle::OpenForReading(source);
  if (!input.IsOpen()) ThrowSystemFailure("cannot read", source, input.Error());
  fs::path temporary = target;
  temporary += ".tmp";
  platform::FileHandle output = platform::FileHandle::Create(temporary);
  if (!output.IsOpen()) ThrowSystemFailure("cannot create", temporary, output.Error());
  try {
    CompressedFile result = CompressStream(input, source, output, temporary);
    output.Close();
    result.compressedSize = fs::file_size(temporary);
    fs::rename(temporary, target);
    return result;
  } catch (...) {
    output.Close();
    std::error_code ignored;  // the failure itself is being reported
    fs::remove(temporary, ignored);
    throw;
  }
}
