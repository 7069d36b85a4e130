#pragma once

#include <optional>
#include <string_view>
#include <vector>

// What makes a text a usable entry path. A manifest serves Linux and Windows
// players alike, so an entry path must name one file inside the client folder
// on both: Windows refuses some names outright and reads others as devices or
// as streams of another file, and these are refused on every system. Folders
// are separated by "\" or "/".

// The names a path steps through, the file's last; empty names and "." steps,
// which name no folder, are left out.
std::vector<std::u16string_view> PathNames(std::u16string_view path);

// Why path cannot be an entry's path, as a short phrase ("outside the client
// folder", "a device name on Windows", ...), or nothing when it can.
std::optional<std::u16string_view> PathFault(std::u16string_view path);
