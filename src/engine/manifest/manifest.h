#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/manifest/file_record.h"

using ManifestSet = std::set<File, FileLess>;

// Reads the body of files.xml into the manifest set (emptied and refilled) and
// the self entry (overwritten; a default File when there is none). Returns
// false after reporting a manifest it does not accept ("Error in XML file!");
// the set is then left as it was. Raises platform::Exception for an invalid
// digest and platform::ConvertError for a timestamp that is not hexadecimal.
// Runs on the update worker thread; reports go to the process's message sink.
bool ParseManifest(std::string_view body, ManifestSet& manifest, File& self);

// The same, and the folder of a static site's objects (the root's `objects`
// attribute, relative to the base address and ending with "/"; empty for a
// site whose streams lie under their entries' paths). A static site names
// every stream by its content's SHA-256, so every entry of one must carry
// it; a folder that could leave the base address makes the manifest invalid.
bool ParseManifest(std::string_view body, ManifestSet& manifest, File& self, std::string& objects);
