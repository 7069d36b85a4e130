#pragma once

#include <filesystem>
#include <string_view>

// Throws platform::Exception "<action> <path>: <system message>", for
// instance "cannot write out/files.xml: No space left on device".
[[noreturn]] void ThrowSystemFailure(std::string_view action, const std::filesystem::path& path,
                                     int error);
