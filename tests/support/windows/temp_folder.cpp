#include "support/temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "support/windows/host_broker.h"
#include "support/windows/host_paths.h"

namespace {

// The test runner names a folder the Linux side sees as well (on drive Z:),
// so that the servers and host tools it starts there reach the tests' files.
std::filesystem::path TempRoot() {
  const char* root = std::getenv("LAUNCHER_TEST_TMPDIR");
  return root != nullptr && *root != '\0' ? std::filesystem::path(root)
                                          : std::filesystem::temp_directory_path();
}

}  // namespace

TempFolder::TempFolder() {
  static std::mt19937_64 names{std::random_device{}()};
  const std::filesystem::path root = TempRoot();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "launcher-test-%012llx",
                  static_cast<unsigned long long>(names() & 0xffffffffffffULL));
    // create_directory tells whether it made the folder: a name already
    // taken is tried again with another.
    if (std::filesystem::create_directory(root / name)) {
      path_ = root / name;
      return;
    }
  }
  throw std::runtime_error("no fresh folder in " + root.string());
}

// The Linux side removes the folder: MinGW's remove_all takes a link to a
// folder (made there by a test) for a folder, empties its target and then
// loops on it. A folder the broker cannot reach is left to the runner, which
// removes its whole scratch folder at the end.
TempFolder::~TempFolder() {
  try {
    AskBroker({"remove", ToHostPath(path_)});
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): see above
  }
}
