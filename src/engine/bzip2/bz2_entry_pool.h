#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/bzip2/parallel_bz2_decoder.h"

// How one entry's stream ended (the fields as in Bz2StreamOutcome).
struct Bz2EntryOutcome {
  std::size_t index = 0;  // the entry's place in the order of Add calls, from 0
  Bz2StreamOutcome stream;
};

// Decodes whole small entries on a pool of workers, each entry's complete
// bzip2 stream at once (a batch reply cut by the entries' compressed sizes,
// which are exact), and reports them in the order they were added.
//
// Threading: one thread, the feeder, calls Add, Finish and the destructor;
// the completion callback runs on it, from inside Add and Finish, in entry
// order. OpenOutput runs on a worker, once per entry, before the entry's
// first byte; the sink it returns gets that entry's bytes on the same worker
// (where the entry's hashing and writing happen).
//
// Memory stays bounded: Add waits, reporting completions meanwhile, while
// the streams added and not yet decoded exceed the byte limit, or more than
// kMostPendingEntries entries are added and not yet reported. After the
// first entry that fails, the entries after it are not decoded (those
// already running are stopped at their next output piece) and not reported.
class Bz2EntryPool {
 public:
  using OpenOutput = std::function<Bz2OutputSink(std::size_t index)>;
  using Completed = std::function<void(const Bz2EntryOutcome& outcome)>;
  // Decodes a stream of another format on a worker, with the outcome told
  // as a bzip2 stream's would be; nothing when the stream is bzip2.
  using OtherFormat = std::function<std::optional<Bz2StreamOutcome>(const std::string& stream,
                                                                    const Bz2OutputSink& sink)>;
  // Makes one OtherFormat per worker, on that worker (each keeps its own state).
  using MakeOtherFormat = std::function<OtherFormat()>;

  static constexpr std::size_t kMostPendingEntries = 256;

  Bz2EntryPool(unsigned workers, std::size_t pendingByteLimit, OpenOutput open, Completed completed,
               MakeOtherFormat otherFormat = {});
  ~Bz2EntryPool();  // stops the workers; entries not reported are dropped
  Bz2EntryPool(const Bz2EntryPool&) = delete;
  Bz2EntryPool& operator=(const Bz2EntryPool&) = delete;

  // Adds the next entry's whole stream. Returns false once an entry has
  // failed: the caller stops adding and calls Finish.
  bool Add(std::string stream);

  // Reports the entries decoded so far, without waiting. Returns false once
  // an entry has failed.
  bool Poll();

  // Waits for the entries added and reports them. Returns false when one failed.
  bool Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
