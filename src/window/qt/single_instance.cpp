#include "window/qt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int kConnectAttempts = 50;
constexpr auto kConnectPause = std::chrono::milliseconds(100);
constexpr int kWaitMilliseconds = 1000;

// The user's runtime folder and a name made from the launcher's full path.
QString InstanceBase(const std::filesystem::path& launcherPath) {
  std::error_code ignored;
  const std::filesystem::path full = std::filesystem::weakly_canonical(launcherPath, ignored);
  const QByteArray key = QCryptographicHash::hash(
      QByteArray::fromStdString((full.empty() ? launcherPath : full).string()),
      QCryptographicHash::Sha1);
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + "/tarnwick-launcher-" + QString::fromLatin1(key.toHex().left(20));
}

// The running instance holds the lock until its process ends, however it ends.
int TakeLock(const QString& lockPath) {
  const int file = ::open(lockPath.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return -1;
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    ::close(file);
    return -1;
  }
  return file;
}

// Asks the running instance for the front. It may just have taken the lock
// and not yet listen: the attempts go on for a few seconds.
void AskForTheFront(const QString& socketPath) {
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(kWaitMilliseconds)) {
      socket.write("front\n");
      socket.waitForBytesWritten(kWaitMilliseconds);
      socket.disconnectFromServer();
      return;
    }
    std::this_thread::sleep_for(kConnectPause);
  }
}

}  // namespace

QString SingleInstance::SocketPath(const std::filesystem::path& launcherPath) {
  return InstanceBase(launcherPath) + ".socket";
}

std::unique_ptr<SingleInstance> SingleInstance::Claim(const std::filesystem::path& launcherPath,
                                                      std::function<void()> onLaterStart) {
  const QString socketPath = SocketPath(launcherPath);
  const int lock = TakeLock(InstanceBase(launcherPath) + ".lock");
  if (lock < 0) {
    AskForTheFront(socketPath);
    return nullptr;
  }
  std::unique_ptr<SingleInstance> instance(new SingleInstance(lock));
  // A socket left by an instance that ended abruptly is in the way.
  QLocalServer::removeServer(socketPath);
  QLocalServer& server = instance->server_;
  server.setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(&server, &QLocalServer::newConnection, &server,
                   [&server, onLaterStart = std::move(onLaterStart)] {
                     while (QLocalSocket* socket = server.nextPendingConnection()) {
                       QObject::connect(socket, &QLocalSocket::disconnected, socket,
                                        &QObject::deleteLater);
                       onLaterStart();
                     }
                   });
  server.listen(socketPath);
  return instance;
}

SingleInstance::~SingleInstance() {
  server_.close();
  ::close(lockFile_);
}
