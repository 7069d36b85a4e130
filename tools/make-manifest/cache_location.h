#pragma once

#include <filesystem>

// Where make-manifest keeps what it published for an output folder: never
// inside that folder, which the web server hands out to anyone. The default
// is a file of its own per output folder in the user's state folder
// ($XDG_STATE_HOME/make-manifest, or ~/.local/state/make-manifest). Throws
// platform::Exception when neither variable is set.
std::filesystem::path DefaultCacheFile(const std::filesystem::path& outputFolder);

// An earlier make-manifest kept its cache inside the output folder. Moves it
// to cacheFile when there is none there yet, and removes it from the
// published folder in any case. Throws platform::Exception when it cannot.
void MoveCacheOutOfOutput(const std::filesystem::path& outputFolder,
                          const std::filesystem::path& cacheFile);
