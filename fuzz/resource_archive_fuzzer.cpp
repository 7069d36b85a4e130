// The resource archive at the end of an executable, as the launcher, the
// console front end and resource-pack read it.

#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/resources.h"

namespace {

constexpr std::size_t kMagicSize = 8;

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The input's body and index behind a trailer that checks out (sizes, CRC and
// the magic of an archive the writer made), so that the fuzzer reaches the
// index: the first byte chooses where the index starts.
std::string WithTrailer(std::string_view input) {
  static const std::string kEmpty = platform::ResourceArchive().Serialize();
  const std::string_view magic = std::string_view(kEmpty).substr(kEmpty.size() - kMagicSize);
  const std::size_t trailerSize = kEmpty.size();

  const std::string_view body = input.substr(1);
  const std::size_t indexOffset =
      body.empty() ? 0 : static_cast<unsigned char>(input[0]) % (body.size() + 1);
  std::string archive(body);
  PutNumber(archive, indexOffset, 8);
  PutNumber(archive, body.size() - indexOffset, 8);
  PutNumber(archive, body.size() + trailerSize, 8);
  PutNumber(archive, crc32_z(0, reinterpret_cast<const Bytef*>(body.data()), body.size()), 4);
  archive += magic;
  return archive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path kProgram =
      std::filesystem::temp_directory_path() /
      ("resource_archive_fuzzer." + std::to_string(::getpid()) + ".bin");
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(kProgram, std::ios::binary | std::ios::trunc);
    out << "program bytes";
    // An odd last byte: the input exactly as it would end a file.
    out << (data[size - 1] % 2 != 0 ? std::string(input) : WithTrailer(input));
  }
  const platform::ResourceArchive archive = platform::ResourceArchive::ReadFrom(kProgram);
  for (const platform::Resource& resource : archive.Resources()) {
    archive.Find(resource.type, resource.name);
  }
  archive.LoadString(1);
  return 0;
}
