/*
 * Reads a text file into a sorted set of manifest paths, so repeated lines collapse.
 */
#include "path_list.h"

#include <fstream>

#include "engine/manifest/manifest_codec.h"
#include "platform/exception.h"

std::set<std::string> ReadPathList(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw platform::Exception("cannot read the list " + file.string());
  std::set<std::string> paths;
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    // Lists saved by Windows editors may carry a byte-order mark and CR LF.
    if (first && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    // Done before the empty test, so a line holding only CR counts as blank.
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty()) continue;
    paths.insert(ManifestPath(line));
  }
  // The loop ends alike at the end of the file and on a read error; this keeps a partial list from
  // being returned.
  if (in.bad()) throw platform::Exception("cannot read the list " + file.string());
  return paths;
}
