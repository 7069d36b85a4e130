#pragma once

#include "engine/manifest/manifest.h"

struct UpdateRun;

// The run's steps for a launcher that carries public keys (the settings'
// publicKeys is not empty). Both run on the worker thread, before anything is
// written, and end the run's hopes the same way on a refusal: the status line
// shows "Could not update files" and one report says what was wrong.

// Fetches files.xml.minisig and checks it against the manifest body in
// run.manifestBuffer (see CheckSignedRelease). An accepted release newer
// than the one recorded beside data.dat is recorded. False after a refusal.
bool AcceptSignedRelease(UpdateRun& run);

// Every entry of a signed release, the self entry included, must name its
// SHA-256. False after a refusal.
bool RequireSha256(UpdateRun& run, const ManifestSet& manifest, const File& self);
