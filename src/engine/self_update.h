#pragma once

#include "engine/file_record.h"

class TDownloaderThread;

// Brings the launcher itself in step with the manifest's self entry, before
// any client file is checked, so that the newest launcher updates the client.
// Returns 0 when the launcher is current (or, for a front end that fetches it
// in place, once it has been fetched), 1 when the replacement is under way
// and the application has been asked to quit, -1 after a reported failure.
int SelfUpdate(TDownloaderThread& worker, const File& self);
