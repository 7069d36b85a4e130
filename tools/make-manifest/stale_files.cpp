#include "stale_files.h"

#include <system_error>

#include "client_tree.h"
#include "report.h"

namespace fs = std::filesystem;

bool RemoveStaleFile(const fs::path& outputFolder, const std::string& manifestPath) {
  const fs::path location = CompressedLocation(outputFolder, manifestPath);
  std::error_code error;
  const bool removed = fs::remove(location, error);
  if (error) {
    ReportWarning("cannot remove " + location.string() + ": " + error.message());
    return false;
  }
  const fs::path root = fs::weakly_canonical(outputFolder);
  for (fs::path folder = location.parent_path(); fs::weakly_canonical(folder) != root;
       folder = folder.parent_path()) {
    if (!fs::is_empty(folder, error) || error) break;
    if (!fs::remove(folder, error)) {
      ReportWarning("cannot remove " + folder.string() + ": " + error.message());
      break;
    }
  }
  return removed;
}
