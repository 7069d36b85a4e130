/*
 * Digests a file block by block, so memory use stays the same for any file size. The path version
 * only opens the file and reports a failure to do so; the handle version does the reading.
 */
#include "engine/run/file_md5.h"

#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/md5.h"
#include "platform/message_box.h"
#include "platform/utf8_path.h"

namespace {

constexpr std::size_t kBlockSize = 65536;

}  // namespace

bool ComputeFileMd5(const std::filesystem::path& path, std::array<std::uint8_t, 16>& digest) {
  platform::FileHandle file = platform::FileHandle::OpenForReading(path);
  if (!file.IsOpen()) {
    platform::ShowMessage(platform::Utf8ToUtf16(platform::PathToUtf8(path)),
                          platform::DecimalText(file.Error()), platform::MessageIcon::None);
    return false;
  }
  return ComputeMd5(file, digest);
}

bool ComputeMd5(platform::FileHandle& file, std::array<std::uint8_t, 16>& digest) {
  platform::Md5 md5;
  if (!md5.Start()) return false;

  std::array<unsigned char, kBlockSize> block{};
  for (;;) {
    // Only the bytes read are added, as a block may be partly filled: 70000 bytes can come as
    // 65536 and 4464, then 0 ends the loop. An empty file adds nothing and gives the digest of no
    // bytes.
    const std::ptrdiff_t read = file.Read(block.data(), block.size());
    if (read <= 0) break;  // a read error ends the digest like the end of the file
    if (!md5.Add(block.data(), static_cast<std::size_t>(read))) return false;
  }
  file.Close();

  return md5.Finish(digest);
}
