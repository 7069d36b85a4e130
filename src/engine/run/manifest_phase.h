#pragma once

struct UpdateRun;

// Fetches files.xml into run.manifestBuffer, with the progress of the
// manifest transfer. A broken transfer is tried again; an HTTP error status,
// a reply larger than the manifest limit or a failed transfer is reported
// ("Unable to download..." / "files.xml" with the reason) and gives false.
bool FetchManifest(UpdateRun& run);
