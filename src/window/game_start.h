#pragma once

#include <filesystem>
#include <string>

// Starts the game: the launcher's folder followed by the game path ("\"
// separators become "/"), run directly as a program of its own (no shell, so
// spaces or shell characters in the path are just characters) in the
// launcher's folder. A game file without execute permission gets it first:
// files fetched by the update arrive without it. Whether the game started is
// not looked at: the launcher closes all the same.
void StartGame(const std::filesystem::path& launcherFolder, const std::u16string& gamePath);
