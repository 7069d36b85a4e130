#pragma once

#include "engine/manifest/file_record.h"

struct UpdateRun;

enum class SelfUpdateOutcome {
  Current,   // the launcher is current (or, fetched in place, now is)
  Quitting,  // the replacement is under way and the application asked to quit
  Failed,    // the failure has been reported
};

// Brings the launcher itself in step with the manifest's self entry, before
// any client file is checked, so that the newest launcher updates the client.
SelfUpdateOutcome SelfUpdate(UpdateRun& run, const File& self);
