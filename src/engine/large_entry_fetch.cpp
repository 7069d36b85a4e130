#include "engine/large_entry_fetch.h"

#include <curl/curl.h>

#include <array>
#include <cctype>
#include <memory>

#include "engine/entry_fetch.h"
#include "engine/file_write_callback.h"
#include "platform/client_path.h"
#include "platform/code_page.h"

namespace {

constexpr std::size_t kReadBlock = 65536;
constexpr std::size_t kLongestHeader = 1024;
constexpr long kPartialContent = 206;
constexpr long kRangeNotSatisfiable = 416;

std::filesystem::path SavedPath(const File& entry) {
  return platform::Utf16ToUtf8(platform::WithSlashes(entry.path)) + kSavedStreamSuffix;
}

std::string HexDigest(const std::array<std::uint8_t, 16>& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// The value of a header line named `name` (lower case, with ":"), or nothing.
bool HeaderValue(std::string_view line, std::string_view name, std::string& value) {
  if (line.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
  }
  line.remove_prefix(name.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
    line.remove_suffix(1);
  }
  value = line;
  return true;
}

struct LargeFetch {
  UpdateRun& run;
  const File& entry;
  void* curl;
  std::filesystem::path savedPath;
  platform::FileHandle saved{};  // the saved bytes, open for appending
  std::string savedValidator{};  // the validator the saved bytes were received under
  std::string etag{};
  std::string lastModified{};
  std::int64_t offset = 0;  // compressed bytes of the entry before the current reply
  bool replyStarted = false;
  bool errorReply = false;  // an HTTP error status: the body is no part of the entry

  std::string Validator() const {
    // A weak ETag cannot validate a range; Last-Modified can.
    if (!etag.empty() && etag.rfind("W/", 0) != 0) return etag;
    return lastModified;
  }

  void DropSaved() {
    saved.Close();
    run.root.Remove(savedPath);
  }

  // The entry starts from its first byte: the saved bytes start anew.
  void StartSaved() {
    savedValidator = Validator();
    if (savedValidator.empty()) return DropSaved();  // nothing could validate them later
    saved = run.root.OpenForWriting(savedPath, false);
    const std::string header = HexDigest(entry.hash) + " " + savedValidator + "\n";
    if (saved.IsOpen() && saved.Write(header.data(), header.size()) != header.size()) DropSaved();
  }

  // The first bytes of a reply: a range reply goes on where the entry
  // stands; a whole one starts the entry again.
  void StartReply() {
    replyStarted = true;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    errorReply = status >= 400;
    if (errorReply || (offset > 0 && status == kPartialContent)) return;
    if (offset > 0) RestartCurrentEntry(run);
    offset = 0;
    StartSaved();
  }
};

std::size_t SaveHeader(char* line, std::size_t size, std::size_t count, void* target) {
  auto& fetch = *static_cast<LargeFetch*>(target);
  const std::string_view text(line, size * count);
  if (text.rfind("HTTP/", 0) == 0) {
    fetch.etag.clear();
    fetch.lastModified.clear();
  }
  HeaderValue(text, "etag:", fetch.etag) || HeaderValue(text, "last-modified:", fetch.lastModified);
  return size * count;
}

std::size_t SaveAndWrite(char* data, std::size_t size, std::size_t count, void* target) {
  auto& fetch = *static_cast<LargeFetch*>(target);
  const std::size_t length = size * count;
  const std::size_t taken = GuardCallback(fetch.run, [&] {
    if (!fetch.replyStarted) fetch.StartReply();
    return length;
  });
  if (taken != length) return 0;
  // An error page is not decoded: the status decides (a 5xx is tried again,
  // going on from what was received).
  if (fetch.errorReply) return length;
  if (FileWriteCallback(data, size, count, &fetch.run) != length) return 0;
  // Only bytes the writer took are saved. The saved copy is a help, not a
  // need: a failed write only drops it.
  if (fetch.saved.IsOpen() && fetch.saved.Write(data, length) != length) fetch.DropSaved();
  return length;
}

// libcurl's progress function, called about once a second also while no
// bytes come: a block-parallel entry's decoded blocks are written meanwhile.
int WriteDecoded(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& fetch = *static_cast<LargeFetch*>(target);
  const std::size_t done = GuardCallback(fetch.run, [&] {
    fetch.run.writer.DeliverDecoded();
    return std::size_t{1};
  });
  return done == 1 ? 0 : 1;
}

// Decodes the bytes a previous run saved, so that only the rest is asked for.
void ReplaySaved(LargeFetch& fetch) {
  platform::FileHandle file = fetch.run.root.OpenForReading(fetch.savedPath);
  if (!file.IsOpen()) return;
  std::string block(kReadBlock, '\0');
  const std::ptrdiff_t first = file.Read(block.data(), block.size());
  const std::size_t lineEnd =
      first > 0 ? std::string_view(block.data(), static_cast<std::size_t>(first)).find('\n')
                : std::string::npos;
  const std::string prefix = HexDigest(fetch.entry.hash) + " ";
  // No line end at all (npos) is longer than any header too.
  if (lineEnd > kLongestHeader || block.compare(0, prefix.size(), prefix) != 0 ||
      lineEnd == prefix.size()) {
    // Saved for another version of the entry, or damaged: of no more use.
    file.Close();
    fetch.DropSaved();
    return;
  }
  fetch.savedValidator = block.substr(prefix.size(), lineEnd - prefix.size());
  std::size_t start = lineEnd + 1;
  for (std::ptrdiff_t read = first; read > 0; read = file.Read(block.data(), block.size())) {
    const auto length = static_cast<std::size_t>(read) - start;
    if (length > 0 && FileWriteCallback(block.data() + start, 1, length, &fetch.run) != length) {
      // Damaged bytes: the entry starts from zero.
      file.Close();
      fetch.DropSaved();
      RestartCurrentEntry(fetch.run);
      return;
    }
    start = 0;
    if (fetch.run.writer.Current() != &fetch.entry) break;
  }
  fetch.saved = fetch.run.root.OpenForWriting(fetch.savedPath, true);
}

}  // namespace

bool FetchLargeEntry(UpdateRun& run, void* curl, const std::string& address,
                     TransferResult& failure) {
  const File& entry = *run.writer.Current();
  LargeFetch fetch{.run = run, .entry = entry, .curl = curl, .savedPath = SavedPath(entry)};
  ReplaySaved(fetch);
  for (int tries = 1;; ++tries) {
    if (run.writer.Current() != &entry) break;
    fetch.offset = run.writer.EntryOpen() ? run.writer.EntryBytesIn() : 0;
    if (fetch.offset > 0 && fetch.savedValidator.empty()) {
      RestartCurrentEntry(run);  // nothing to validate a range with
      fetch.offset = 0;
    }
    curl_easy_reset(curl);
    SetUpTransfer(run, curl, address, &SaveAndWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetch);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &SaveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &fetch);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &WriteDecoded);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &fetch);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const std::string range = std::to_string(fetch.offset) + "-";
    const std::string ifRange = "If-Range: " + fetch.savedValidator;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr,
                                                                        &curl_slist_free_all);
    if (fetch.offset > 0) {
      curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
      headers.reset(curl_slist_append(nullptr, ifRange.c_str()));
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    }
    fetch.replyStarted = false;
    fetch.errorReply = false;
    run.lastStep = StreamStep::Accepted;
    failure = PerformTransfer(run, curl);
    curl_easy_reset(curl);

    const bool answered = failure.Completed() && failure.httpStatus < 400;
    if (answered && run.writer.Current() != &entry) break;
    if (failure.httpStatus == kRangeNotSatisfiable && fetch.offset > 0) {
      fetch.DropSaved();  // the saved bytes do not fit the entry on the server
      fetch.savedValidator.clear();
      if (PauseBeforeRetry(run, tries)) continue;
    }
    const bool cutShort = answered && run.lastStep == StreamStep::Accepted;
    // A refused write or a reply that was no stream leaves nothing to go on from.
    if (!(failure.Broken() || cutShort) || !PauseBeforeRetry(run, tries)) {
      fetch.saved.Close();
      if (run.lastStep != StreamStep::Accepted) fetch.DropSaved();
      return false;
    }
  }
  fetch.DropSaved();
  return true;
}
