#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Paths to and from UTF-8 text on every system. A path made from a plain
// std::string takes its bytes in the system's narrow encoding, which on
// Windows is not UTF-8: manifest paths and messages go through these.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace platform
