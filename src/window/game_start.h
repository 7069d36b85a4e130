#pragma once

#include <filesystem>
#include <string>

// Starts the game: the launcher's folder followed by the game path ("\"
// separators become "/"), run directly as a program of its own in the
// launcher's folder, never through a shell, so spaces or shell characters in
// the path are just characters (platform::StartProgram: a POSIX spawn, or
// CreateProcessW on Windows). On POSIX systems a game file without execute
// permission gets it first: files fetched by the update arrive without it.
// Returns 0 when the game started, otherwise the platform layer's error code
// of why not (ENOENT: missing, EISDIR: a folder, EPERM or EACCES: may not be
// made executable or run, ENOEXEC: not a program).
int StartGame(const std::filesystem::path& launcherFolder, const std::u16string& gamePath);

// The game's full path, as StartGame runs it.
std::filesystem::path GameFile(const std::filesystem::path& launcherFolder,
                               const std::u16string& gamePath);

// The text of the box that says the game could not be started: its path, with
// the system's folder separator, and the reason in the system's words.
std::u16string GameStartFailureText(const std::filesystem::path& game, int error);
