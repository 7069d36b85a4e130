/*
 * Reads image lists and single PNG files into the images of a pack. ReadImageList hands each line
 * to AddListLine, which splits it, loads the picture through LoadImage and adds it through
 * AddImage. Images keep the order of their lines, and since problems are thrown, one bad line
 * means no list is returned.
 */
#include "image_list.h"

#include <charconv>
#include <string>

#include "platform/exception.h"
#include "platform/resource_list.h"
#include "skin/png_image.h"

namespace png_pack {
namespace {

void AddListLine(std::vector<skin::PackedImage>& images, std::string_view line,
                 const std::filesystem::path& folder) {
  // Without a blank this is npos: the whole line becomes the id text and the file stays empty,
  // which is refused below.
  const std::size_t space = line.find_first_of(" \t");
  const std::string_view idText = line.substr(0, space);
  // Lines come trimmed: the file runs from the first non-blank after the id.
  const std::size_t fileStart = line.find_first_not_of(" \t", space);
  // Only the first run of blanks separates, so "12 a b.png" gives id 12 and file "a b.png".
  const std::string_view file =
      fileStart == std::string_view::npos ? std::string_view() : line.substr(fileStart);
  const std::optional<std::int32_t> id = ParseImageId(idText);
  if (!id) throw platform::Exception("a line must start with a 32-bit image id");
  if (file.empty()) throw platform::Exception("the id must be followed by a file");
  AddImage(images, LoadImage(*id, folder / file));
}

}  // namespace

std::optional<std::int32_t> ParseImageId(std::string_view text) {
  std::int32_t id = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, id);
  // Rejects "12x" because parsing stops early, and 2147483648 because it is out of range;
  // from_chars itself takes no plus sign or leading blank.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return id;
}

skin::PackedImage LoadImage(std::int32_t id, const std::filesystem::path& file) {
  std::string bytes = platform::ReadSourceFile(file);
  if (skin::PngFileLength(bytes) != bytes.size()) {
    throw platform::Exception(file.string() + ": not a single PNG file");
  }
  try {
    // The decoded picture is dropped; the call is made for the exception it throws on bad data.
    skin::PngImage::Read(bytes);
  } catch (const platform::Exception& problem) {
    throw platform::Exception(file.string() + ": " + problem.what());
  }
  return skin::PackedImage{id, std::move(bytes)};
}

void AddImage(std::vector<skin::PackedImage>& images, skin::PackedImage image) {
  // Checks every present image before appending, so a refused one leaves the vector unchanged.
  for (const skin::PackedImage& present : images) {
    if (present.id == image.id) {
      throw platform::Exception("image id " + std::to_string(image.id) + " listed twice");
    }
  }
  images.push_back(std::move(image));
}

std::vector<skin::PackedImage> ReadImageList(const std::filesystem::path& list) {
  std::vector<skin::PackedImage> images;
  platform::ForEachListLine(list, [&](std::string_view line, const std::filesystem::path& folder) {
    AddListLine(images, line, folder);
  });
  return images;
}

}  // namespace png_pack
