// The check phase meets what only POSIX systems have in a client folder:
// sockets and named pipes.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/run/check_phase_fixture.h"

namespace {

using namespace check_phase_test;

// A Unix socket: the file exists, but opening it fails (ENXIO) even for root.
void MakeUnopenableFile(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  ASSERT_EQ(bound, 0);
}

TEST_F(CheckPhaseTest, FileThatCannotBeOpenedIsReportedAndDownloaded) {
  MakeUnopenableFile(folder / "socket");
  const std::vector<File> list = Check({Entry(u"socket", 5)}, CheckMode::Full);

  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"socket", u""}));
  EXPECT_EQ(messages.Lines(),
            std::vector<std::string>{std::to_string(ENXIO) + ": " + (folder / "socket").string() +
                                     "\nNo such device or address"});
  EXPECT_EQ(messages.Messages().at(0).icon, platform::MessageIcon::None);
}

TEST_F(CheckPhaseTest, NothingCanHoldTheCheckUp) {
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);  // no writer: a read open would wait
  std::filesystem::create_symlink("pipe", folder / "to-pipe");

  const std::vector<File> list = Check({Entry(u"pipe", 3), Entry(u"to-pipe", 4)}, CheckMode::Full);

  EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"pipe", u"to-pipe", u""}));
  EXPECT_TRUE(messages.Lines().empty());
}

}  // namespace
