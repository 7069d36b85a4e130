#include "engine/run/fetch/object_gets.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "engine/run/fetch/entry_address.h"
#include "engine/run/fetch/file_write_callback.h"
#include "engine/run/fetch/transfer.h"
#include "engine/run/update_run.h"
#include "engine/transfer/curl_handle.h"
#include "platform/code_page.h"

namespace {

using Clock = std::chrono::steady_clock;

// Replies asked for or waiting for the writer: at most this many compressed
// bytes (one entry more when a single one is larger) and this many requests.
constexpr std::int64_t kWindowBytes = std::int64_t{16} << 20;
constexpr std::size_t kMostRequests = 256;
// Replies handed to the writer together are copied into one chunk of at most
// this many bytes.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// The longest one wait for the network lasts: a due retry starts no later.
constexpr std::chrono::milliseconds kLongestWait{1'000};
constexpr long kHttpOk = 200;

// One entry's GET and its reply.
struct ObjectGet {
  File* entry = nullptr;
  CurlEasyHandle handle;
  std::string address;
  std::string body;
  TransferErrorBuffer errors{};
  bool added = false;       // in the run's pool
  bool arrived = false;     // the whole reply is in `body`
  bool tooLong = false;     // the reply went past the entry's size
  bool errorReply = false;  // an HTTP error status: the body is no part of the entry
  int tries = 1;
  Clock::time_point due{};  // when not added and not arrived: the next request's time
};

// The write function of a GET. It cannot raise: the body's room is reserved
// for the entry's size before the request, and more is refused.
std::size_t CollectReply(char* data, std::size_t size, std::size_t count, void* target) {
  auto& get = *static_cast<ObjectGet*>(target);
  const std::size_t length = size * count;
  if (get.body.empty() && !get.errorReply) {
    long status = 0;
    curl_easy_getinfo(get.handle.get(), CURLINFO_RESPONSE_CODE, &status);
    get.errorReply = status >= 400;
  }
  if (get.errorReply) return length;
  const auto expected = static_cast<std::size_t>(get.entry->FetchSize());
  if (length > expected - get.body.size()) {
    get.tooLong = true;
    return 0;
  }
  get.body.append(data, length);
  return length;
}

class ObjectGets {
 public:
  explicit ObjectGets(UpdateRun& run) : run_(run) {}
  ~ObjectGets() {
    for (ObjectGet& get : window_) TakeOut(get);
  }
  ObjectGets(const ObjectGets&) = delete;
  ObjectGets& operator=(const ObjectGets&) = delete;

  bool Run(File* first) {
    next_ = first;
    for (;;) {
      if (!HandOverArrived() || !Fill()) return false;
      if (window_.empty()) return Finish();
      for (const TransferPool::Ended& end : run_.pool.Drive(StartDue())) {
        ObjectGet* get = Find(end.curl);
        if (get != nullptr && !Ended(*get, end.code)) return false;
      }
    }
  }

 private:
  // Asks for the next entries while the window has room. False once the
  // phase has failed for want of a handle.
  bool Fill() {
    while (!next_->IsEndMarker() && window_.size() < kMostRequests &&
           (window_.empty() || windowBytes_ + next_->FetchSize() <= kWindowBytes)) {
      ObjectGet& get = window_.emplace_back();
      get.entry = next_++;
      get.handle = TakeHandle();
      if (!get.handle) return Fail(get, u"");
      get.address = EntryAddress(run_, get.handle.get(), *get.entry);
      windowBytes_ += get.entry->FetchSize();
      Send(get);
    }
    return true;
  }

  CurlEasyHandle TakeHandle() {
    if (spare_.empty()) return NewCurlEasy();
    CurlEasyHandle handle = std::move(spare_.back());
    spare_.pop_back();
    return handle;
  }

  void Send(ObjectGet& get) {
    void* curl = get.handle.get();
    curl_easy_reset(curl);
    SetUpTransfer(run_, curl, get.address, &CollectReply);
    UseErrorBuffer(curl, get.errors);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &get);
    // The requests started together wait to learn whether they can share the
    // first connection as HTTP/2 streams before opening more.
    curl_easy_setopt(curl, CURLOPT_PIPEWAIT, 1L);
    // Thousands of short transfers: libcurl sets no SIGPIPE handler around
    // each (it sends with MSG_NOSIGNAL where the system has it).
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    get.body.clear();
    get.body.reserve(static_cast<std::size_t>(get.entry->FetchSize()));
    get.tooLong = false;
    get.errorReply = false;
    run_.pool.Add(curl);
    get.added = true;
  }

  void TakeOut(ObjectGet& get) noexcept {
    if (get.added) run_.pool.Remove(get.handle.get());
    get.added = false;
  }

  ObjectGet* Find(void* curl) {
    for (ObjectGet& get : window_) {
      if (get.handle.get() == curl) return &get;
    }
    return nullptr;
  }

  // Sends the retries that are due; how long the network may be waited for.
  std::chrono::milliseconds StartDue() {
    const Clock::time_point now = Clock::now();
    std::chrono::milliseconds wait = kLongestWait;
    for (ObjectGet& get : window_) {
      if (get.added || get.arrived) continue;
      if (get.due <= now) {
        Send(get);
      } else {
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(get.due - now));
      }
    }
    return wait;
  }

  // After a GET ended with libcurl's result `code`: false once the phase
  // has failed.
  bool Ended(ObjectGet& get, int code) {
    TakeOut(get);
    const TransferResult result = EndedTransfer(get.handle.get(), code, get.errors);
    const bool whole = result.Completed() && result.httpStatus == kHttpOk;
    if (whole && get.body.size() == static_cast<std::size_t>(get.entry->FetchSize())) {
      get.arrived = true;
      return true;
    }
    if (get.tooLong) return FailAt(get, "the reply is longer than the file's stream");
    // A whole reply that ended before the stream did was cut short.
    if (result.Broken() || whole) {
      if (const std::optional<std::chrono::milliseconds> pause = RetryPause(run_, get.tries)) {
        ++get.tries;
        get.due = Clock::now() + *pause;
        return true;
      }
      if (whole) return FailAt(get, "the reply is shorter than the file's stream");
    }
    // Nothing but the object itself serves: no partial or empty reply either.
    if (result.Completed() && result.httpStatus < 400) {
      return FailAt(get, "HTTP " + std::to_string(result.httpStatus));
    }
    return Fail(get, FailureReason(result, get.address));
  }

  // Ends the phase with the entry's path and `reason` in the box.
  bool Fail(const ObjectGet& get, const std::u16string& reason) {
    run_.FailUpdate(reason.empty() ? get.entry->path : get.entry->path + u"\n" + reason);
    return false;
  }
  // The same, the reason being "<address>: <what>".
  bool FailAt(const ObjectGet& get, const std::string& what) {
    return Fail(get, platform::FromAnsi(get.address + ": " + what));
  }

  // Hands the replies at the window's front that have arrived to the writer,
  // in list order, a few together as one chunk of at most kChunkBytes (or
  // one larger reply alone): the progress is reported once for them, as for
  // a chunk of a batch reply. False once the writer refused one (it has
  // reported why, or the reply was no stream of the entry).
  bool HandOverArrived() {
    while (!window_.empty() && window_.front().arrived) {
      std::size_t count = 1;
      std::size_t length = window_.front().body.size();
      while (count < window_.size() && window_[count].arrived &&
             length + window_[count].body.size() <= kChunkBytes) {
        length += window_[count++].body.size();
      }
      const char* data = window_.front().body.data();
      if (count > 1) {
        chunk_.clear();
        for (std::size_t i = 0; i < count; ++i) chunk_ += window_[i].body;
        data = chunk_.data();
      }
      if (WriteEntryChunk(run_, run_.writer, run_.lastStep, data, length) != length) {
        return Refused(count);
      }
      for (; count > 0; --count) {
        windowBytes_ -= window_.front().entry->FetchSize();
        spare_.push_back(std::move(window_.front().handle));
        window_.pop_front();
      }
    }
    return true;
  }

  // The writer refused a chunk of the first `count` replies: the phase fails.
  bool Refused(std::size_t count) {
    const File* refused = run_.writer.Current();
    const auto handed = window_.begin() + static_cast<std::ptrdiff_t>(count);
    const auto get = std::find_if(window_.begin(), handed,
                                  [&](const ObjectGet& g) { return g.entry == refused; });
    if (run_.lastStep == StreamStep::NotBzip2 && get != handed) {
      return FailAt(*get, "the reply is no stream");
    }
    run_.FailUpdate(u"");
    return false;
  }

  // Every reply has been handed over: waits for the pool to finish them.
  bool Finish() {
    if (FinishCutEntries(run_)) return true;
    run_.FailUpdate(u"");
    return false;
  }

  UpdateRun& run_;
  File* next_ = nullptr;  // the next entry to ask for
  std::deque<ObjectGet> window_;
  std::int64_t windowBytes_ = 0;
  std::vector<CurlEasyHandle> spare_;
  std::string chunk_;  // the replies handed over together
};

}  // namespace

bool FetchObjectsByGet(UpdateRun& run) {
  ObjectGets gets(run);
  if (!gets.Run(run.writer.Current())) return false;
  run.SetStatus(text_id::kDownloadComplete);
  run.Binding().ApplyFields(run.fields);
  return true;
}
