/*
 * Builds a resource archive from list files. ForEachListLine splits a list into lines and passes
 * the useful ones to a handler, here AddEntry, which reads the files a line names and stores their
 * contents through Add. The lists share one archive, so Add finds duplicates across them as well
 * as within one. Problems travel as Exceptions that gain context on the way up: the catalogue's
 * file in AddEntry, then the list and line number in ForEachListLine.
 */
#include "platform/resource_list.h"

#include <limits>
#include <system_error>
#include <vector>

#include "platform/code_page.h"
#include "platform/exception.h"
#include "platform/file.h"
#include "platform/string_catalogue.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The carriage return is cut only at the end, where a CRLF line leaves one after the split at
  // the newline.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The first word of `text`; `text` keeps what follows it.
std::string_view TakeWord(std::string_view& text) {
  // Called twice on "RCDATA 5 my file.bin", this gives "RCDATA" and then "5", leaving "my
  // file.bin": spaces inside a file name survive because the rest is never split further.
  text = Trim(text);
  const std::size_t end = text.find_first_of(" \t");
  const std::string_view word = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : Trim(text.substr(end));
  return word;
}

void Add(ResourceArchive& archive, Resource resource) {
  // Looked up before Put, so that a second entry stops the build with a message naming the
  // resource.
  if (archive.Find(resource.type, resource.name)) {
    const std::string kind = resource.type == ResourceType::String ? "string id " : "resource ";
    const std::string name = std::holds_alternative<std::uint32_t>(resource.name)
                                 ? std::to_string(std::get<std::uint32_t>(resource.name))
                                 : Utf16ToUtf8(std::get<std::u16string>(resource.name));
    throw Exception(kind + name + " listed twice");
  }
  archive.Put(std::move(resource));
}

void AddEntry(ResourceArchive& archive, std::string_view line,
              const std::filesystem::path& folder) {
  const std::string_view type = TakeWord(line);
  if (type == "STRING") {
    if (line.empty()) throw Exception("STRING needs a file");
    const std::filesystem::path file = folder / line;
    const std::string source = ReadSourceFile(file);
    std::vector<Resource> texts;
    // Only parsing is inside the try: ReadSourceFile already names the file in its own message,
    // and Add's duplicates are reported by list line alone.
    try {
      texts = ParseStringCatalogue(source);
    } catch (const Exception& problem) {
      throw Exception(file.string() + ": " + problem.what());
    }
    for (Resource& text : texts) Add(archive, std::move(text));
  } else if (type == "RCDATA") {
    const std::string_view name = TakeWord(line);
    if (name.empty() || line.empty()) throw Exception("RCDATA needs an id or name and a file");
    Add(archive,
        Resource{ResourceType::RcData, ParseResourceName(name), ReadSourceFile(folder / line)});
  } else {
    throw Exception("unknown resource type \"" + std::string(type) + "\" (STRING or RCDATA)");
  }
}

}  // namespace

ResourceName ParseResourceName(std::string_view text) {
  if (text.empty()) throw Exception("empty resource name");
  std::uint64_t id = 0;
  for (const char c : text) {
    // Tested before multiplying, this limit keeps id far below the 64-bit range however long the
    // text is. 4294967295 passes, as the value before its last digit is 429496729, exactly the
    // limit. 4294967296 passes here too and is turned into a name by the check after the loop.
    if (c < '0' || c > '9' || id > std::numeric_limits<std::uint32_t>::max() / 10) {
      return Utf8ToUtf16(text);
    }
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (id > std::numeric_limits<std::uint32_t>::max()) return Utf8ToUtf16(text);
  return static_cast<std::uint32_t>(id);
}

void ForEachListLine(const std::filesystem::path& listFile, const ListLineHandler& handle) {
  const std::string content = ReadSourceFile(listFile);
  // The lines are views into content, so a handler must copy whatever it keeps beyond its call.
  std::string_view source = content;
  const std::filesystem::path folder = listFile.parent_path();
  std::size_t lineNumber = 0;
  while (!source.empty()) {
    const std::size_t end = source.find('\n');
    const std::string_view line = Trim(source.substr(0, end));
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    // Counted before blank lines and comments are skipped, so the number in a message matches the
    // one an editor shows.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    try {
      handle(line, folder);
    } catch (const Exception& problem) {
      throw Exception(listFile.string() + ":" + std::to_string(lineNumber) + ": " + problem.what());
    }
  }
}

std::string ReadSourceFile(const std::filesystem::path& file) {
  FileHandle handle = FileHandle::OpenForReading(file);
  std::string content;
  if (handle.IsOpen()) {
    char buffer[1 << 16];
    std::ptrdiff_t n = 0;
    while ((n = handle.Read(buffer, sizeof buffer)) > 0) content.append(buffer, n);
    // Zero is the end of the file, and an empty file gives an empty string. A negative count falls
    // through to the same exception as a failed open, and what was read so far is discarded.
    if (n == 0) return content;
  }
  throw Exception("cannot read " + file.string() + ": " +
                  std::generic_category().message(handle.Error()));
}

ResourceArchive BuildArchiveFromList(const std::filesystem::path& listFile) {
  return BuildArchiveFromLists({listFile});
}

ResourceArchive BuildArchiveFromLists(const std::vector<std::filesystem::path>& listFiles) {
  ResourceArchive archive;
  for (const std::filesystem::path& listFile : listFiles) {
    ForEachListLine(listFile, [&](std::string_view line, const std::filesystem::path& folder) {
      AddEntry(archive, line, folder);
    });
  }
  return archive;
}

}  // namespace platform
