/*
 * Turns the text of a string catalogue into string-table resources, line by line. A line holds a
 * decimal id, blanks and a quoted text, as in 7 "Ready"; blank lines and those starting with # are
 * passed over. The readers share one position in the line: each starts where the one before
 * stopped and moves it on. They throw on bad input, and the line loop puts the line number in
 * front, so the first bad line ends the whole parse.
 */
#include "platform/string_catalogue.h"

#include <set>
#include <string>

#include "platform/code_page.h"
#include "platform/exception.h"

namespace platform {
namespace {

constexpr std::uint32_t kLastStringId = 0xFFFF;

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

void SkipSpaces(std::string_view line, std::size_t& position) {
  while (position < line.size() && IsSpace(line[position])) ++position;
}

std::uint32_t ReadId(std::string_view line, std::size_t& position) {
  const std::size_t start = position;
  std::uint32_t id = 0;
  while (position < line.size() && line[position] >= '0' && line[position] <= '9') {
    id = id * 10 + static_cast<std::uint32_t>(line[position] - '0');
    // Tested after each digit, so id never exceeds 65535 * 10 + 9 = 655359 and cannot wrap,
    // however long the number.
    if (id > kLastStringId) throw Exception("string id above 65535");
    ++position;
  }
  if (position == start) throw Exception("a line must start with a string id");
  return id;
}

std::string ReadQuotedText(std::string_view line, std::size_t& position) {
  if (position >= line.size() || line[position] != '"') {
    throw Exception("the text must stand in double quotes");
  }
  ++position;
  std::string text;
  for (; position < line.size(); ++position) {
    const char c = line[position];
    if (c == '"') {
      ++position;
      return text;
    }
    if (c != '\\') {
      text.push_back(c);
      continue;
    }
    // A backslash at the end of the line escapes nothing and ends in the missing-quote error.
    if (++position == line.size()) break;
    switch (line[position]) {
      case 'n':
        text.push_back('\n');
        break;
      case 't':
        text.push_back('\t');
        break;
      case '"':
        text.push_back('"');
        break;
      case '\\':
        text.push_back('\\');
        break;
      default:
        throw Exception(std::string("unknown escape \\") + line[position]);
    }
  }
  throw Exception("the closing quote is missing");
}

}  // namespace

std::vector<Resource> ParseStringCatalogue(std::string_view source) {
  std::vector<Resource> resources;
  std::set<std::uint32_t> seen;
  std::size_t lineNumber = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    // A last line without a newline leaves the source empty, which ends the loop.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::size_t position = 0;
    SkipSpaces(line, position);
    if (position == line.size() || line[position] == '#') continue;
    try {
      const std::uint32_t id = ReadId(line, position);
      if (position == line.size() || !IsSpace(line[position])) {
        throw Exception("the string id must be followed by a space");
      }
      SkipSpaces(line, position);
      const std::string text = ReadQuotedText(line, position);
      SkipSpaces(line, position);
      if (position != line.size()) throw Exception("unexpected text after the closing quote");
      if (!seen.insert(id).second) throw Exception("string id " + std::to_string(id) + " repeated");
      // An empty text makes no resource, as LoadString gives an empty text for an absent id
      // anyway; its id still counts as seen, so repeating it fails.
      if (!text.empty()) resources.push_back(StringResource(id, Utf8ToUtf16(text)));
    } catch (const Exception& problem) {
      throw Exception("line " + std::to_string(lineNumber) + ": " + problem.what());
    }
  }
  return resources;
}

}  // namespace platform
