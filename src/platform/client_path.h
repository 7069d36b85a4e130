#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Manifest paths are relative to the client root and separate folders with
// "\". True when the path stays inside the root: not absolute (no leading
// separator, no drive letter) and no ".." step.
bool StaysInsideRoot(std::u16string_view manifestPath);

// A manifest path with "/" between folders, as file systems and web
// addresses separate them.
std::u16string WithSlashes(std::u16string_view manifestPath);

// The file-system path of a manifest path below root ("\" becomes "/").
std::filesystem::path ResolveClientPath(const std::filesystem::path& root,
                                        std::u16string_view manifestPath);

}  // namespace platform
