#include "engine/run/fetch/large_entry_fetch.h"

#include <curl/curl.h>

#include <array>
#include <cctype>

#include "engine/run/download_phase.h"
#include "engine/run/fetch/entry_address.h"
#include "engine/run/fetch/entry_fetch.h"
#include "engine/run/fetch/file_write_callback.h"
#include "engine/run/update_run.h"
#include "platform/client_path.h"
#include "platform/code_page.h"
#include "platform/hex.h"

namespace {

constexpr std::size_t kReadBlock = 65536;
constexpr std::size_t kLongestHeader = 1024;
constexpr long kPartialContent = 206;
constexpr long kRangeNotSatisfiable = 416;

std::filesystem::path SavedPath(const File& entry) {
  return platform::ResolveClientPath({}, entry.path) += SavedStreamSuffix(entry.form);
}

// What the saved bytes' first line says they are for: the entry's digest,
// and for a patch the digest of the content it applies to.
std::string SavedFor(const File& entry) {
  std::string tag = platform::HexText(entry.hash);
  if (entry.form == Form::Patch) tag += "-" + platform::HexText(entry.patches[entry.patch].base);
  return tag + " ";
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

}  // namespace

const char* SavedStreamSuffix(Form form) {
  return kSavedStreamSuffixes[static_cast<std::size_t>(form)];
}

bool FetchedAlone(const File& entry) {
  return entry.form == Form::Patch || entry.FetchSize() > kLargeEntrySize;
}

bool MayBeFetchedAlone(const File& entry) {
  return !entry.patches.empty() || entry.size > kLargeEntrySize || entry.zsize > kLargeEntrySize;
}

struct LargeEntryFetch::Callbacks {
  static std::size_t SaveHeader(char* line, std::size_t size, std::size_t count, void* target) {
    auto& fetch = *static_cast<LargeEntryFetch*>(target);
    const std::string_view text(line, size * count);
    if (text.rfind("HTTP/", 0) == 0) {
      fetch.etag_.clear();
      fetch.lastModified_.clear();
    }
    HeaderValue(text, "etag:", fetch.etag_) ||
        HeaderValue(text, "last-modified:", fetch.lastModified_);
    return size * count;
  }

  static std::size_t SaveAndWrite(char* data, std::size_t size, std::size_t count, void* target) {
    auto& fetch = *static_cast<LargeEntryFetch*>(target);
    if (fetch.StoppedByAnother()) return 0;
    const std::size_t length = size * count;
    const std::size_t taken = GuardCallback(fetch.run_, [&] {
      if (!fetch.replyStarted_) fetch.StartReply();
      // An error page is not decoded: the status decides (a 5xx is tried
      // again, going on from what was received).
      if (fetch.errorReply_) return length;
      return WriteEntryChunk(fetch.run_, fetch.writer_, fetch.lastStep_, data, length);
    });
    if (taken != length) {
      fetch.refused_ = true;
      // A patch that cannot serve ends only its own transfer.
      if (fetch.entry_.form != Form::Patch) fetch.stop_ = true;
      return 0;
    }
    if (fetch.errorReply_) return length;
    // Only bytes the writer took are saved. The saved copy is a help, not a
    // need: a failed write only drops it.
    if (fetch.saved_.IsOpen() && fetch.saved_.Write(data, length) != length) fetch.DropSaved();
    return length;
  }

  // libcurl's progress function, called about once a second also while no
  // bytes come: a block-parallel entry's decoded blocks are written meanwhile.
  static int WriteDecoded(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& fetch = *static_cast<LargeEntryFetch*>(target);
    if (fetch.StoppedByAnother()) return 1;
    const std::size_t done = GuardCallback(fetch.run_, [&] {
      fetch.writer_.DeliverDecoded();
      return std::size_t{1};
    });
    return done == 1 ? 0 : 1;
  }
};

bool LargeEntryFetch::StoppedByAnother() {
  stopped_ = stopped_ || (stop_ && !refused_);
  return stopped_;
}

void LargeEntryFetch::HeaderListDeleter::operator()(curl_slist* list) const {
  curl_slist_free_all(list);
}

LargeEntryFetch::LargeEntryFetch(UpdateRun& run, File& entry, bool first, bool& stop)
    : run_(run),
      entry_(entry),
      stop_(stop),
      handle_(NewCurlEasy()),
      writer_(run.root, DecodeWorkers(run.settings)),
      savedPath_(SavedPath(entry)) {
  writer_.StartAlone(&entry, first, run.LauncherFileName());
  if (!handle_) return;
  address_ = EntryAddress(run, handle_.get(), entry);
}

std::string LargeEntryFetch::Validator() const {
  // A weak ETag cannot validate a range; Last-Modified can.
  if (!etag_.empty() && etag_.rfind("W/", 0) != 0) return etag_;
  return lastModified_;
}

void LargeEntryFetch::DropSaved() {
  saved_.Close();
  run_.root.Remove(savedPath_);
}

// The entry starts from its first byte: the saved bytes start anew.
void LargeEntryFetch::StartSaved() {
  savedValidator_ = Validator();
  if (savedValidator_.empty()) return DropSaved();  // nothing could validate them later
  saved_ = run_.root.OpenForWriting(savedPath_, false);
  const std::string header = SavedFor(entry_) + savedValidator_ + "\n";
  if (saved_.IsOpen() && saved_.Write(header.data(), header.size()) != header.size()) DropSaved();
}

// The first bytes of a reply: a range reply goes on where the entry stands; a
// whole one starts the entry again.
void LargeEntryFetch::StartReply() {
  replyStarted_ = true;
  long status = 0;
  curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status);
  errorReply_ = status >= 400;
  if (errorReply_ || (offset_ > 0 && status == kPartialContent)) return;
  if (offset_ > 0) RestartEntryOf(run_, writer_);
  offset_ = 0;
  StartSaved();
}

bool LargeEntryFetch::ReplaySaved() {
  platform::FileHandle file = run_.root.OpenForReading(savedPath_);
  if (!file.IsOpen()) return true;
  std::string block(kReadBlock, '\0');
  const std::ptrdiff_t first = file.Read(block.data(), block.size());
  const std::size_t lineEnd =
      first > 0 ? std::string_view(block.data(), static_cast<std::size_t>(first)).find('\n')
                : std::string::npos;
  const std::string prefix = SavedFor(entry_);
  // No line end at all (npos) is longer than any header too.
  if (lineEnd > kLongestHeader || block.compare(0, prefix.size(), prefix) != 0 ||
      lineEnd == prefix.size()) {
    // Saved for another version of the entry, or damaged: of no more use.
    file.Close();
    DropSaved();
    return true;
  }
  savedValidator_ = block.substr(prefix.size(), lineEnd - prefix.size());
  std::size_t start = lineEnd + 1;
  for (std::ptrdiff_t read = first; read > 0; read = file.Read(block.data(), block.size())) {
    const auto length = static_cast<std::size_t>(read) - start;
    if (length > 0 &&
        WriteEntryChunk(run_, writer_, lastStep_, block.data() + start, length) != length) {
      // Damaged bytes: the entry starts from zero.
      file.Close();
      DropSaved();
      RestartEntryOf(run_, writer_);
      return true;
    }
    start = 0;
    if (writer_.Current() != &entry_) {
      file.Close();
      DropSaved();
      return false;
    }
  }
  saved_ = run_.root.OpenForWriting(savedPath_, true);
  return true;
}

void LargeEntryFetch::Request() {
  void* curl = handle_.get();
  offset_ = writer_.EntryOpen() ? writer_.EntryBytesIn() : 0;
  if (offset_ > 0 && savedValidator_.empty()) {
    RestartEntryOf(run_, writer_);  // nothing to validate a range with
    offset_ = 0;
  }
  curl_easy_reset(curl);
  SetUpTransfer(run_, curl, address_, &Callbacks::SaveAndWrite);
  UseErrorBuffer(curl, errorBuffer_);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Callbacks::SaveHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Callbacks::WriteDecoded);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  // Where the server may offer HTTP/2, the entries started together wait to
  // learn whether they can share the first connection before opening more.
  curl_easy_setopt(curl, CURLOPT_PIPEWAIT, 1L);
  headers_.reset();
  if (offset_ > 0) {
    range_ = std::to_string(offset_) + "-";
    ifRange_ = "If-Range: " + savedValidator_;
    curl_easy_setopt(curl, CURLOPT_RANGE, range_.c_str());
    headers_.reset(curl_slist_append(nullptr, ifRange_.c_str()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers_.get());
  }
  replyStarted_ = false;
  errorReply_ = false;
  stopped_ = false;
  refused_ = false;
  lastStep_ = StreamStep::Accepted;
}

bool LargeEntryFetch::Again(std::optional<std::chrono::milliseconds> pause) {
  if (!pause) return false;
  retryDelay_ = *pause;
  ++tries_;
  return true;
}

LargeEntryFetch::Next LargeEntryFetch::Ended(int code) {
  failure_ = EndedTransfer(handle_.get(), code, errorBuffer_);
  if (stopped_) return Next::Stopped;
  const bool answered = failure_.Completed() && failure_.httpStatus < 400;
  if (answered && writer_.Current() != &entry_) {
    DropSaved();
    return Next::Arrived;
  }
  if (failure_.httpStatus == kRangeNotSatisfiable && offset_ > 0) {
    DropSaved();  // the saved bytes do not fit the entry on the server
    savedValidator_.clear();
    if (Again(RetryPause(run_, tries_))) return Next::Again;
  }
  const bool cutShort = answered && lastStep_ == StreamStep::Accepted;
  // A refused write or a reply that was no stream leaves nothing to go on from.
  if ((failure_.Broken() || cutShort) && Again(RetryPause(run_, tries_))) return Next::Again;
  saved_.Close();
  if (lastStep_ != StreamStep::Accepted) DropSaved();
  return Next::Failed;
}

void LargeEntryFetch::Stop() {
  saved_.Close();
  writer_.Abandon();
}
