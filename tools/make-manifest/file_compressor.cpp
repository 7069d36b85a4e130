/*
 * Reads a source once and feeds each chunk to two digests, the requested compressors and an
 * optional plain copy. CompressFile drives this: it checks the length read against the job's size,
 * passes the chunks to ContentOutputs and ends with an empty last piece. The results go to pending
 * files, which are committed only after the length and, where the job names one, the SHA-256
 * digest have matched. A change noticed this way therefore stops the job before its first commit.
 */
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

[[noreturn]] void ThrowChanged(const std::filesystem::path& source) {
  throw platform::Exception(source.string() +
                            " changed while it was read; run make-manifest again");
}

// Everything one read of the content feeds.
class ContentOutputs {
 public:
  explicit ContentOutputs(const CompressionJob& job) : job_(job) {
    LAUNCHER_ASSERT(md5_.Start() && sha256_.Start());
    if (job.bz2Target) {
      bz2File_ = std::make_unique<PendingFile>(*job.bz2Target);
      bz2_ = std::make_unique<Bz2StreamCompressor>();
    }
    if (job.zstdTarget) {
      zstdFile_ = std::make_unique<PendingFile>(*job.zstdTarget);
      ZstdFrameSettings settings;
      // The frame is set up for exactly this many bytes; the length check in CompressFile upholds
      // that.
      settings.contentSize = job.size;
      settings.workers = job.zstdWorkers;
      zstd_ = std::make_unique<ZstdFrameCompressor>(settings);
    }
    // The copy gets a provisional name, because the MD5 that names it is known only at the end.
    if (job.keepIn) copy_ = std::make_unique<PendingFile>(job.keepIn->Location("incoming"));
  }

  void Add(std::string_view piece, bool last) {
    LAUNCHER_ASSERT(md5_.Add(piece.data(), piece.size()));
    LAUNCHER_ASSERT(sha256_.Add(piece.data(), piece.size()));
    if (bz2_) {
      bz2_->Compress(piece, last,
                     [&](const char* data, std::size_t size) { bz2File_->Write(data, size); });
    }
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
    CompressedFile result{platform::HexText(md5), platform::HexText(sha256),
                          bz2File_ ? bz2File_->Written() : 0, zstdFile_ ? zstdFile_->Written() : 0};
    // Must stay ahead of the commits, so that a mismatch leaves every target uncommitted. An empty
    // digest in the job means there is nothing to compare with.
    if (!job_.sha256Hex.empty() && result.sha256Hex != job_.sha256Hex) ThrowChanged(job_.source);
    if (bz2File_) bz2File_->Commit();
    if (zstdFile_) zstdFile_->Commit();
    if (copy_) copy_->CommitAs(job_.keepIn->Location(result.md5Hex));
    return result;
  }

 private:
  // Only a reference, so the job must outlive this object.
  const CompressionJob& job_;
  platform::Md5 md5_;
  platform::Sha256 sha256_;
  std::unique_ptr<Bz2StreamCompressor> bz2_;
  std::unique_ptr<PendingFile> bz2File_;
  std::unique_ptr<ZstdFrameCompressor> zstd_;
  std::unique_ptr<PendingFile> zstdFile_;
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
    // Extra bytes are noticed at once, missing ones only at the end of the file. With a size of
    // 100000 and full reads, the totals are 65536 and 100000, and the next read gives 0 and ends
    // the loop.
    if (total > job.size || (read == 0 && total != job.size)) ThrowChanged(job.source);
    // The empty piece at the end of the file is what closes the compressed streams. An empty
    // source passes through with that piece alone.
    outputs.Add({chunk.data(), static_cast<std::size_t>(read)}, read == 0);
    if (read == 0) return outputs.Commit();
  }
}
