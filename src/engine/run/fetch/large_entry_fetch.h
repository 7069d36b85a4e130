#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/run/fetch/transfer.h"
#include "engine/transfer/curl_handle.h"
#include "engine/transfer/stream_writer.h"
#include "platform/file.h"

// The bytes of an entry fetched alone received so far are kept beside its
// target as <target>.bz2.part, .zst.part or .zpatch.part (by its form),
// after one line naming what they are for (the entry's digest, and a patch's
// base) and the server's validator of the reply (its ETag, or Last-Modified).
inline constexpr std::array<const char*, 3> kSavedStreamSuffixes{".bz2.part", ".zst.part",
                                                                 ".zpatch.part"};
const char* SavedStreamSuffix(Form form);
// Whether the entry is fetched alone in its form: a patch, or a stream above
// kLargeEntrySize.
bool FetchedAlone(const File& entry);
// Whether it may be in some form, so that saved bytes of it may be found.
bool MayBeFetchedAlone(const File& entry);

struct curl_slist;

// One GET of a large entry that survives breaks, on a handle and a writer of
// its own, so that several entries can arrive at once: a broken transfer is
// continued with a range request from the compressed bytes already received,
// and a run that was killed or closed leaves those bytes beside the target,
// so that the next run decodes them again locally and asks only for the
// rest. The request carries the validator (If-Range), so an entry changed on
// the server comes whole and starts again from zero; so does a server that
// ignores ranges. Saved bytes of another digest are removed.
//
// The caller runs the requests (Request, then the handle's transfer, then
// Ended) and the pauses between them.
class LargeEntryFetch {
 public:
  // What comes after a request.
  enum class Next {
    Arrived,  // the entry is in place (or failed its digest check, reported)
    Again,    // ask again after RetryDelay()
    Failed,   // Failure() says why
    Stopped,  // another entry fetched at the same time refused a chunk
  };

  // `first`: the entry is the phase's first. `stop` is shared by the entries
  // fetched at once: a refused chunk sets it, and once it is set every
  // transfer of them refuses its next chunk quietly.
  LargeEntryFetch(UpdateRun& run, File& entry, bool first, bool& stop);

  // False when no handle could be made.
  bool HasHandle() const { return handle_ != nullptr; }
  void* Handle() const { return handle_.get(); }
  const File& Entry() const { return entry_; }
  const StreamWriter& Writer() const { return writer_; }
  // <base><path with "/"> and the form's suffix
  const std::string& Address() const { return address_; }

  // Decodes the bytes an earlier run saved; true when the entry still needs
  // a request (false: it has arrived from them alone).
  bool ReplaySaved();
  // Sets the handle up for the next request, from where the entry stands.
  void Request();
  // After the request ended with libcurl's result `code`.
  Next Ended(int code);
  std::chrono::milliseconds RetryDelay() const { return retryDelay_; }
  const TransferResult& Failure() const { return failure_; }
  // Leaves the entry before it has arrived: its target stays as it was, and
  // the bytes received so far stay saved for the next run.
  void Stop();

 private:
  struct Callbacks;  // libcurl's functions of the transfer
  friend struct Callbacks;
  struct HeaderListDeleter {
    void operator()(curl_slist* list) const;
  };

  // True once another transfer's refused chunk has set `stop`: this one is
  // to end quietly.
  bool StoppedByAnother();
  std::string Validator() const;
  void DropSaved();
  void StartSaved();
  void StartReply();
  bool Again(std::optional<std::chrono::milliseconds> pause);

  UpdateRun& run_;
  File& entry_;
  bool& stop_;
  CurlEasyHandle handle_;
  StreamWriter writer_;
  StreamStep lastStep_ = StreamStep::Accepted;  // of the writer's last chunk
  TransferErrorBuffer errorBuffer_{};
  TransferResult failure_;
  std::string address_;
  std::filesystem::path savedPath_;
  platform::FileHandle saved_;  // the saved bytes, open for appending
  std::string savedValidator_;  // the validator the saved bytes were received under
  std::string etag_;
  std::string lastModified_;
  std::string range_;
  std::string ifRange_;
  std::unique_ptr<curl_slist, HeaderListDeleter> headers_;
  std::int64_t offset_ = 0;  // compressed bytes of the entry before the current reply
  bool replyStarted_ = false;
  bool errorReply_ = false;  // an HTTP error status: the body is no part of the entry
  bool stopped_ = false;     // the transfer was ended because another set `stop`
  bool refused_ = false;     // the writer refused a chunk of this transfer
  int tries_ = 1;
  std::chrono::milliseconds retryDelay_{0};
};
