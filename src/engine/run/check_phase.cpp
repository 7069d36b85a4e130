/*
 * Runs the check as a pool of threads that draw entries from one shared list, then reduces that
 * list to the download work. Critical entries are moved ahead before the pool starts, so they are
 * also checked first. The calling thread waits for the whole pool before it touches the list
 * again.
 */
#include "engine/run/check_phase.h"

#include <memory>
#include <mutex>
#include <utility>

#include "engine/binding/texts.h"
#include "engine/binding/window_binding.h"
#include "engine/manifest/work_list.h"
#include "engine/run/checker_thread.h"
#include "engine/run/update_run.h"
#include "platform/processors.h"

void CheckFiles(UpdateRun& run, std::vector<File>& list, CheckMode mode, double storedTimestamp) {
  if (run.terminated) return;

  SwapToFront(list, [](const File& entry) { return entry.critical; });

  run.SetStatus(text_id::kCheckingFiles);
  // Taken before the end marker is added, so the bar counts entries only.
  run.fields.SetTotalMax(static_cast<std::int64_t>(list.size())).SetTotalPosition(0);
  run.Binding().ApplyFields(run.fields);

  std::mutex lock;
  std::uint32_t nextIndex = 0;
  // Added before any checker starts, because growing the vector could move the entries they refer
  // to.
  list.emplace_back();  // every checker stops at this end marker

  // Declared after lock and nextIndex so that it is destroyed first: if WaitFor rethrows a
  // checker's exception, the remaining checkers are joined while what they share still exists.
  std::vector<std::unique_ptr<TCheckerThread>> pool;
  const unsigned checkers = platform::LogicalProcessorCount();
  for (unsigned n = 0; n < checkers; ++n) {
    pool.push_back(std::make_unique<TCheckerThread>(run.Binding(), lock, nextIndex, list, run.root,
                                                    mode, storedTimestamp));
  }
  while (!pool.empty()) {
    pool.back()->WaitFor();
    pool.pop_back();
  }

  // Drops the end marker, the entries found current and those that came with
  // size zero; the rest keeps its order.
  std::erase_if(list, [](const File& entry) { return entry.size == 0; });
  run.bytesToReceive = 0;
  for (const File& entry : list) run.bytesToReceive += entry.size;
  if (!list.empty()) list.emplace_back();

  run.fields.SetStatusText(u"");
  run.Binding().ApplyFields(run.fields);
}
