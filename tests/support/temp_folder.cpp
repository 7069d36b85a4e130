/*
 * Builds paths below the test's folder and moves whole files to and from strings, byte for byte.
 */
#include "support/temp_folder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::filesystem::path TempFolder::operator/(std::string_view relative) const {
  // A char8_t string makes path read the bytes as UTF-8 on every platform.
  return path_ / std::u8string(relative.begin(), relative.end());
}

std::filesystem::path TempFolder::Write(std::string_view relative, std::string_view content) const {
  const std::filesystem::path file = *this / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open also ends here, because writing to an unopened stream sets its error state.
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
