#pragma once

#include <filesystem>
#include <string>

// Starts the game: the launcher's folder followed by the game path ("\"
// separators become "/"), run directly as a program of its own (no shell, so
// spaces or shell characters in the path are just characters) in the
// launcher's folder. A game file without execute permission gets it first:
// files fetched by the update arrive without it. Returns 0 when the game
// started, otherwise the system error code of why not (ENOENT: missing,
// EISDIR: a folder, EPERM or EACCES: may not be made executable or run,
// ENOEXEC: not a program).
int StartGame(const std::filesystem::path& launcherFolder, const std::u16string& gamePath);

// The game's full path, as StartGame runs it.
std::filesystem::path GameFile(const std::filesystem::path& launcherFolder,
                               const std::u16string& gamePath);

// The text of the box that says the game could not be started: its path and
// the reason.
std::u16string GameStartFailureText(const std::filesystem::path& game, int error);
