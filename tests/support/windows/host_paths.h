#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Wine shows the Linux file system as drive Z: (Z:\tmp\x is /tmp/x). The
// programs and servers the tests start on the Linux side get Linux paths,
// and what they print names the tests' files in their Windows form again;
// every conversion is here.

// The Linux form of a path on drive Z: ("Z:\tmp\x" -> "/tmp/x"); a relative
// path stays relative, with "/" between its parts. Throws for a path on
// another drive, which the Linux side cannot name.
std::string ToHostPath(const std::filesystem::path& path);

// The arguments of a program run on the Linux side: each that is an
// absolute Windows path in its Linux form.
std::vector<std::string> ToHostArguments(const std::vector<std::string>& arguments);

// A Linux program's output with each path into the tests' folders
// (LAUNCHER_TEST_TMPDIR) in its Windows form. A path ends at a ':', a quote
// or the end of its line, as the tools print them.
std::string ToWindowsOutput(std::string output);
