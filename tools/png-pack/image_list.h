#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "skin/png_pack_writer.h"

namespace png_pack {

// A signed decimal 32-bit id ("-1", "150"); nothing for any other text.
std::optional<std::int32_t> ParseImageId(std::string_view text);

// The file's bytes, once they prove to be exactly one decodable PNG file.
// Raises platform::Exception naming the file otherwise.
skin::PackedImage LoadImage(std::int32_t id, const std::filesystem::path& file);

// Appends an image; an id that is already there is refused with
// platform::Exception, since the pack would silently show only one of them.
void AddImage(std::vector<skin::PackedImage>& images, skin::PackedImage image);

// The images of a list file, UTF-8, one a line:
//
//   <id> <file>
//
// File paths are relative to the list and run to the end of the line. Blank
// lines and lines starting with '#' are skipped. Raises platform::Exception
// "<list>:<line>: <problem>" on a line it cannot use.
std::vector<skin::PackedImage> ReadImageList(const std::filesystem::path& list);

}  // namespace png_pack
