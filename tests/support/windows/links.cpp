/*
 * Has the broker make symbolic links, with target and link both given as Linux paths.
 */
#include "support/links.h"

#include "support/windows/host_broker.h"
#include "support/windows/host_paths.h"

void MakeSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
  AskBroker({"symlink", ToHostPath(target), ToHostPath(link)});
}
