/*
 * Remembers across runs which temporary files may lie in the client folder. The constructor loads
 * the names an earlier run listed, Sweep drops those without further use, Record adds the coming
 * downloads' names, and Clear forgets them all. They share one set of names, which is written back
 * to disk whenever Sweep or Record changes its size.
 */
#include "engine/run/partial_files.h"

#include <cerrno>
#include <string_view>

#include "engine/run/download_phase.h"
#include "engine/run/fetch/large_entry_fetch.h"
#include "engine/transfer/stream_writer.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/utf8_path.h"

namespace {

constexpr std::string_view kPart = ".part";
constexpr std::size_t kReadBlock = 65536;

std::string SlashPath(const File& entry) {
  return platform::Utf16ToUtf8(platform::WithSlashes(entry.path));
}

// Names are kept apart by NUL, which no file name holds.
std::set<std::string> ReadList(const platform::RootFolder& root) {
  std::set<std::string> names;
  platform::FileHandle file = root.OpenForReading(PartialFiles::kListFileName);
  if (!file.IsOpen()) return names;
  std::string text;
  std::string block(kReadBlock, '\0');
  for (std::ptrdiff_t read = file.Read(block.data(), block.size()); read > 0;
       read = file.Read(block.data(), block.size())) {
    text.append(block.data(), static_cast<std::size_t>(read));
  }
  for (std::size_t start = 0; start < text.size();) {
    // A last name without its closing NUL is still taken, and empty names are skipped.
    const std::size_t end = std::min(text.find('\0', start), text.size());
    if (end > start) names.insert(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace

// Only a reference to the root is kept, so the root must outlive this object.
PartialFiles::PartialFiles(const platform::RootFolder& root)
    : root_(root), names_(ReadList(root)) {}

void PartialFiles::Sweep(const std::vector<File>& entries, const File& self) {
  if (names_.empty()) return;
  std::set<std::string> entryPaths;
  std::set<std::string> resumable;
  const auto note = [&](const File& entry) {
    if (entry.IsEndMarker()) return;
    const std::string path = SlashPath(entry);
    entryPaths.insert(path);
    if (!MayBeFetchedAlone(entry)) return;
    // Every suffix is kept whatever the entry's present form, so a stream saved in another form
    // survives the sweep as well.
    for (const char* suffix : kSavedStreamSuffixes) resumable.insert(path + suffix);
  };
  for (const File& entry : entries) note(entry);
  // The self entry is passed apart from the list and needs the same protection.
  note(self);

  const std::size_t listed = names_.size();
  for (auto name = names_.begin(); name != names_.end();) {
    if (resumable.contains(*name)) {
      ++name;
      continue;
    }
    // A name that fails this test leaves the list while its file stays on disk, such as an entry
    // that is itself called "x.part".
    if (!entryPaths.contains(*name) && name->ends_with(kPart))
      root_.Remove(platform::PathFromUtf8(*name));
    // erase returns the next position, so the iterator moves on by itself only for names that
    // stay.
    name = names_.erase(name);
  }
  // Sweep only takes names away, so an equal count means an unchanged list and saves the write.
  if (names_.size() != listed) Save();
}

void PartialFiles::Record(const std::vector<File>& entries, const std::u16string& launcherName) {
  const std::size_t listed = names_.size();
  for (const File& entry : entries) {
    // A NUL inside a path would be read back as two names.
    if (entry.IsEndMarker() || entry.path.find(u'\0') != std::u16string::npos) continue;
    const std::string path = SlashPath(entry);
    names_.insert(path + StreamWriter::kPartSuffix);
    if (entry.path == launcherName) names_.insert(path + ".new" + StreamWriter::kPartSuffix);
    if (entry.form == Form::Patch) names_.insert(path + StreamWriter::kPatchSpoolSuffix);
    if (FetchedAlone(entry)) names_.insert(path + SavedStreamSuffix(entry.form));
  }
  // The set ignores names it already holds, so recording the same entries again writes nothing.
  if (names_.size() != listed) Save();
}

void PartialFiles::Clear() {
  names_.clear();
  root_.Remove(kListFileName);
}

void PartialFiles::Save() {
  // An empty list is removed rather than written; Clear does not call Save, so the two cannot
  // loop.
  if (names_.empty()) return Clear();
  std::string text;
  for (const std::string& name : names_) {
    text += name;
    text += '\0';
  }
  // A list that cannot be written costs only a later run's clean-up: the
  // download that follows meets the same full disk and says so.
  root_.WriteAtomically(kListFileName, text, ".tmp");
}
