#include "engine/run/fetch/large_entries_fetch.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/run/fetch/large_entry_fetch.h"
#include "engine/run/update_run.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest one wait for the network lasts: a due retry starts no later.
constexpr std::chrono::milliseconds kLongestWait{1'000};

struct InFlight {
  std::unique_ptr<LargeEntryFetch> fetch;
  bool added = false;       // its transfer is in the run's pool
  Clock::time_point due{};  // when not added: the next request's time
};

// The entries in flight, and the run's pool they are added to. Whatever way
// the fetch ends, nothing stays in the pool.
class Flights {
 public:
  explicit Flights(UpdateRun& run) : run_(run) {}
  ~Flights() {
    for (InFlight& flight : flights_) TakeOut(flight);
    run_.fileBarWriter = nullptr;
  }
  Flights(const Flights&) = delete;
  Flights& operator=(const Flights&) = delete;

  std::vector<InFlight>& All() { return flights_; }

  void Send(InFlight& flight) {
    flight.fetch->Request();
    run_.pool.Add(flight.fetch->Handle());
    flight.added = true;
  }

  void TakeOut(InFlight& flight) noexcept {
    if (flight.added) run_.pool.Remove(flight.fetch->Handle());
    flight.added = false;
  }

  InFlight* Find(void* handle) {
    for (InFlight& flight : flights_) {
      if (flight.fetch->Handle() == handle) return &flight;
    }
    return nullptr;
  }

  // The file bar follows the largest entry in flight.
  void ShowLargest() {
    const auto largest = std::max_element(
        flights_.begin(), flights_.end(), [](const InFlight& a, const InFlight& b) {
          return a.fetch->Entry().FetchSize() < b.fetch->Entry().FetchSize();
        });
    if (largest == flights_.end() || run_.fileBarWriter == &largest->fetch->Writer()) return;
    const StreamWriter& writer = largest->fetch->Writer();
    run_.fileBarWriter = &writer;
    run_.fields.SetFileMax(largest->fetch->Entry().FetchSize())
        .SetFilePosition(writer.EntryOpen() ? writer.EntryBytesIn() : 0);
  }

  // The first failure ends the others at once.
  void StopAll() {
    for (InFlight& flight : flights_) {
      TakeOut(flight);
      flight.fetch->Stop();
    }
  }

 private:
  UpdateRun& run_;
  std::vector<InFlight> flights_;
};

std::chrono::milliseconds Until(Clock::time_point due, Clock::time_point now) {
  return std::chrono::ceil<std::chrono::milliseconds>(std::max(due - now, Clock::duration{}));
}

}  // namespace

bool FetchLargeEntries(UpdateRun& run, File* entries, std::size_t count,
                       LargeEntriesFailure& failure) {
  const std::size_t limit = std::max(1U, run.settings.connections);
  bool stop = false;
  Flights flights(run);
  std::vector<InFlight>& all = flights.All();
  std::size_t next = 0;
  for (;;) {
    // Entries start in list order, as connections come free.
    while (all.size() < limit && next < count) {
      File& entry = entries[next];
      auto fetch = std::make_unique<LargeEntryFetch>(run, entry, next == 0, stop);
      ++next;
      if (!fetch->HasHandle()) {
        flights.StopAll();
        failure = {.path = entry.path, .reason = {}};
        return false;
      }
      if (!fetch->ReplaySaved()) continue;
      all.push_back({.fetch = std::move(fetch)});
      flights.Send(all.back());
    }
    if (all.empty()) return true;
    flights.ShowLargest();

    const Clock::time_point now = Clock::now();
    std::chrono::milliseconds wait = kLongestWait;
    for (InFlight& flight : all) {
      if (flight.added) continue;
      if (flight.due <= now) {
        flights.Send(flight);
      } else {
        wait = std::min(wait, Until(flight.due, now));
      }
    }

    const std::vector<TransferPool::Ended> ended = run.pool.Drive(wait);
    if (run.pendingError) std::rethrow_exception(std::exchange(run.pendingError, nullptr));
    for (const TransferPool::Ended& end : ended) {
      InFlight* flight = flights.Find(end.curl);
      if (flight == nullptr) continue;
      flights.TakeOut(*flight);
      switch (flight->fetch->Ended(end.code)) {
        case LargeEntryFetch::Next::Arrived:
          if (run.fileBarWriter == &flight->fetch->Writer()) run.fileBarWriter = nullptr;
          all.erase(all.begin() + (flight - all.data()));
          break;
        case LargeEntryFetch::Next::Again:
          flight->due = Clock::now() + flight->fetch->RetryDelay();
          break;
        case LargeEntryFetch::Next::Stopped:  // the failure that stopped it ends the fetch
          flight->due = Clock::time_point::max();
          break;
        case LargeEntryFetch::Next::Failed: {
          const LargeEntryFetch& failed = *flight->fetch;
          if (failed.Entry().form == Form::Patch) {
            // The entry comes whole later; the others go on.
            run.failedPatches.insert(&failed.Entry());
            if (run.fileBarWriter == &failed.Writer()) run.fileBarWriter = nullptr;
            all.erase(all.begin() + (flight - all.data()));
            break;
          }
          failure = {.path = failed.Entry().path,
                     .reason = FailureReason(failed.Failure(), failed.Address())};
          flights.StopAll();
          return false;
        }
      }
    }
  }
}
