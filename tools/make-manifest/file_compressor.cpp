#include "file_compressor.h"

#include <memory>
#include <string_view>
#include <vector>

#include "bz2_stream.h"
#include "pending_file.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/hex.h"
#include "platform/md5.h"
#include "platform/sha256.h"
#include "system_failure.h"
#include "zstd_frame.h"

namespace {

constexpr std::size_t kChunkSize = 65536;

// Everything one read of the content feeds.
class ContentOutputs {
 public:
  explicit ContentOutputs(const CompressionJob& job) : bz2File_(job.bz2Target) {
    LAUNCHER_ASSERT(md5_.Start() && sha256_.Start());
    if (job.zstdTarget) {
      zstdFile_ = std::make_unique<PendingFile>(*job.zstdTarget);
      ZstdFrameSettings settings;
      settings.contentSize = job.size;
      settings.workers = job.zstdWorkers;
      zstd_ = std::make_unique<ZstdFrameCompressor>(settings);
    }
    if (job.keepIn) {
      keepIn_ = job.keepIn;
      copy_ = std::make_unique<PendingFile>(keepIn_->Location("incoming"));
    }
  }

  void Add(std::string_view piece, bool last) {
    LAUNCHER_ASSERT(md5_.Add(piece.data(), piece.size()));
    LAUNCHER_ASSERT(sha256_.Add(piece.data(), piece.size()));
    bz2_.Compress(piece, last,
                  [&](const char* data, std::size_t size) { bz2File_.Write(data, size); });
    if (zstd_) {
      zstd_->Compress(piece, last, [&](const char* data, std::size_t size) {
        zstdFile_->Write(data, size);
        return true;
      });
    }
    if (copy_) copy_->Write(piece.data(), piece.size());
  }

  CompressedFile Commit() {
    platform::Md5Digest md5{};
    platform::Sha256Digest sha256{};
    LAUNCHER_ASSERT(md5_.Finish(md5) && sha256_.Finish(sha256));
    CompressedFile result{platform::HexText(md5), platform::HexText(sha256), bz2File_.Written(),
                          zstdFile_ ? zstdFile_->Written() : 0};
    bz2File_.Commit();
    if (zstdFile_) zstdFile_->Commit();
    if (copy_) copy_->CommitAs(keepIn_->Location(result.md5Hex));
    return result;
  }

 private:
  platform::Md5 md5_;
  platform::Sha256 sha256_;
  Bz2StreamCompressor bz2_;
  PendingFile bz2File_;
  std::unique_ptr<ZstdFrameCompressor> zstd_;
  std::unique_ptr<PendingFile> zstdFile_;
  const VersionStore* keepIn_ = nullptr;
  std::unique_ptr<PendingFile> copy_;
};

}  // namespace

CompressedFile CompressFile(const CompressionJob& job) {
  platform::FileHandle input = platform::FileHandle::OpenForReading(job.source);
  if (!input.IsOpen()) ThrowSystemFailure("cannot read", job.source, input.Error());
  ContentOutputs outputs(job);
  std::vector<char> chunk(kChunkSize);
  std::uint64_t total = 0;
  for (;;) {
    const std::ptrdiff_t read = input.Read(chunk.data(), chunk.size());
    if (read < 0) ThrowSystemFailure("cannot read", job.source, input.Error());
    total += static_cast<std::uint64_t>(read);
    if (total > job.size || (read == 0 && total != job.size)) {
      throw platform::Exception(job.source.string() +
                                " changed while it was read; run make-manifest again");
    }
    outputs.Add({chunk.data(), static_cast<std::size_t>(read)}, read == 0);
    if (read == 0) return outputs.Commit();
  }
}
