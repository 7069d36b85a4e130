/*
 * Computes the MD5 digest of a file by passing it through OpenSSL block by block, so memory use
 * does not grow with the file. A file that cannot be opened is also reported in a message box;
 * failures inside OpenSSL just return false.
 */
#include "engine/file_md5.h"

#include <openssl/evp.h>

#include <memory>
#include <string>

#include "platform/code_page.h"
#include "platform/file.h"
#include "platform/message_box.h"

namespace {

constexpr std::size_t kBlockSize = 65536;

struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

std::u16string Decimal(int value) {
  return platform::Utf8ToUtf16(std::to_string(value));
}

}  // namespace

bool ComputeFileMd5(const std::filesystem::path& path, std::array<std::uint8_t, 16>& digest) {
  platform::FileHandle file = platform::FileHandle::OpenForReading(path);
  if (!file.IsOpen()) {
    platform::ShowMessage(platform::Utf8ToUtf16(path.string()), Decimal(file.Error()),
                          platform::MessageIcon::None);
    return false;
  }

  const DigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return false;

  std::array<unsigned char, kBlockSize> block;
  for (;;) {
    // With full reads, a file of 150000 bytes arrives as 65536, 65536 and 18928 bytes, then 0 ends
    // the loop.
    const std::ptrdiff_t read = file.Read(block.data(), block.size());
    if (read <= 0) break;  // a read error ends the digest like the end of the file
    if (EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(read)) != 1) {
      return false;
    }
  }
  file.Close();

  // The digest is written only here, so the earlier false returns leave the caller's array
  // unchanged.
  return EVP_DigestFinal_ex(context.get(), digest.data(), nullptr) == 1;
}
