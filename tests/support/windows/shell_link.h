#pragma once

#include <filesystem>
#include <string>

// What a shell link (.lnk) holds, read back as the shell reads it.
struct LinkFields {
  std::wstring target;
  std::wstring workingFolder;
  std::wstring description;
  std::wstring iconFile;
  int iconIndex = -1;
};

// Reads the link through IShellLinkW and IPersistFile; every step the shell
// refuses fails the running test.
LinkFields ReadLink(const std::filesystem::path& file);
