#include "image_list.h"

#include <charconv>
#include <string>

#include "platform/exception.h"
#include "platform/resource_list.h"
#include "skin/png_image.h"

namespace png_pack {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

void AddListLine(std::vector<skin::PackedImage>& images, std::string_view line,
                 const std::filesystem::path& folder) {
  const std::size_t space = line.find_first_of(" \t");
  const std::string_view idText = line.substr(0, space);
  const std::string_view file =
      space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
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
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return id;
}

skin::PackedImage LoadImage(std::int32_t id, const std::filesystem::path& file) {
  std::string bytes = platform::ReadSourceFile(file);
  if (skin::PngFileLength(bytes) != bytes.size()) {
    throw platform::Exception(file.string() + ": not a single PNG file");
  }
  try {
    skin::PngImage::Read(bytes);
  } catch (const platform::Exception& problem) {
    throw platform::Exception(file.string() + ": " + problem.what());
  }
  return skin::PackedImage{id, std::move(bytes)};
}

void AddImage(std::vector<skin::PackedImage>& images, skin::PackedImage image) {
  for (const skin::PackedImage& present : images) {
    if (present.id == image.id) {
      throw platform::Exception("image id " + std::to_string(image.id) + " listed twice");
    }
  }
  images.push_back(std::move(image));
}

std::vector<skin::PackedImage> ReadImageList(const std::filesystem::path& list) {
  const std::string content = platform::ReadSourceFile(list);
  std::string_view source = content;
  const std::filesystem::path folder = list.parent_path();
  std::vector<skin::PackedImage> images;
  std::size_t lineNumber = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    const std::string_view line = Trim(source.substr(0, end));
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    try {
      AddListLine(images, line, folder);
    } catch (const platform::Exception& problem) {
      throw platform::Exception(list.string() + ":" + std::to_string(lineNumber) + ": " +
                                problem.what());
    }
  }
  return images;
}

}  // namespace png_pack
