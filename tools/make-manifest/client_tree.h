#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One file of the client folder as the manifest will name it.
struct SourceFile {
  std::string manifestPath;        // UTF-8, "\" between folders
  std::filesystem::path location;  // where the content is read from
  std::uint64_t size = 0;          // bytes of the content
  std::int64_t modifiedNs = 0;     // modification time, nanoseconds since the Unix epoch
};

// Every regular file below folder, links to files and folders followed,
// sorted by manifest path (byte order). Dangling links, link loops, special
// files and names that cannot be written into a manifest are reported as
// warnings and left out. Throws platform::Exception when a folder cannot be
// listed, and for a file whose path launchers refuse (engine/manifest's
// path_rules.h) or that clashes with another's (path_clash.h): the operator
// must rename it.
std::vector<SourceFile> ListClientFiles(const std::filesystem::path& folder);

// One named file (links followed). Throws platform::Exception when it is
// not a readable regular file or its name cannot be a manifest path or is one
// that launchers refuse.
SourceFile DescribeFile(const std::filesystem::path& file, std::string manifestPath);
