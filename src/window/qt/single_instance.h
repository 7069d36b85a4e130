#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <QLocalServer>
#include <QString>

// One running launcher per launcher file (and so per client folder). The
// first start holds a lock and listens on a local socket, both named after
// the launcher's full path in the user's runtime folder; a later start finds
// the lock taken, tells the running one to come to the front and goes away.
class SingleInstance {
 public:
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Claims the launcher file for this process: onLaterStart runs on the main
  // thread each time another start of it asks for the front. Null when a
  // launcher of that file runs already; it has been asked for the front then.
  static std::unique_ptr<SingleInstance> Claim(const std::filesystem::path& launcherPath,
                                               std::function<void()> onLaterStart);

  // The local socket a launcher file's running instance listens on.
  static QString SocketPath(const std::filesystem::path& launcherPath);

 private:
  explicit SingleInstance(int lockFile) : lockFile_(lockFile) {}

  int lockFile_;
  QLocalServer server_;
};
