#pragma once

struct UpdateRun;

// Fetches the entries from the run writer's current one to the end marker
// from a static site, each by a GET of its own object: as many at once as
// the connections carry (streams of one connection where the server speaks
// HTTP/2, one request after another on each kept-alive connection where it
// does not). Each reply is kept whole in memory, a bounded amount of them
// ahead of the writer, and handed to the writer in list order, as though the
// replies were one batch reply; its pool decodes them. A broken GET is asked
// for again with the run's tries and pauses. An error status, a reply of
// another length than the entry's, or a reply the writer refuses ends the
// phase with a report naming the entry: false then.
bool FetchObjectsByGet(UpdateRun& run);
