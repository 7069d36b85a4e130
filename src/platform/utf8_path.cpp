/*
 * Passes the bytes through char8_t, the type std::filesystem reads and writes as UTF-8 whatever
 * the narrow encoding; neither direction checks them.
 */
#include "platform/utf8_path.h"

namespace platform {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace platform
