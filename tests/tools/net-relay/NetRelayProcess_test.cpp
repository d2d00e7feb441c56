// The net-relay program between real UDP sockets on 127.0.0.1: every machine
// sees every other at that one's door, a datagram crosses the sender's link
// and the receiver's, and a line added to the control file changes a link
// while the relay runs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "EngTestFiles.h"
#include "EngTestWebService.h"
#include "LobbyTestServer.h"

namespace {

const double kDeadlineSeconds = 30.0;

// A UDP socket on 127.0.0.1 and a port the system chose.
class Udp {
 public:
  Udp() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~Udp() { close(fd_); }
  int port() const { return port_; }
  bool SendTo(int port, const std::string& text) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a)) ==
           static_cast<ssize_t>(text.size());
  }
  // The next datagram and the port it came from; "" after the deadline.
  std::string Receive(int* from_port, double seconds = kDeadlineSeconds) const {
    pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return "";
    char buffer[2048];
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    const ssize_t n = recvfrom(fd_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&a), &len);
    if (n <= 0) return "";
    *from_port = ntohs(a.sin_port);
    return std::string(buffer, static_cast<size_t>(n));
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// The door's port at the end of a relay line "... through 127.0.0.1:PORT".
int DoorOf(const std::string& line) {
  const size_t colon = line.rfind(':');
  return colon == std::string::npos ? 0 : atoi(line.c_str() + colon + 1);
}

TEST(NetRelayProcess, MachinesMeetAtEachOthersDoorsThroughTheirLinksAndALinkChangesWhileItRuns) {
  TempDir dir;
  Udp host, a, b, c;
  ASSERT_GT(host.port(), 0);
  ChildProcess relay({TestToolPath("net-relay"), "--to", "127.0.0.1:" + std::to_string(host.port()), "--control",
                      dir / "control", "--link", "2=out.delay=300", "--link", "3=out.loss=100"});
  const int door0 = DoorOf(relay.WaitForLine("relay: machine 0 at ", kDeadlineSeconds));
  ASSERT_GT(door0, 0);

  // Machine 1 reaches the host at door 0; the host sees it at its own door
  // and answers there.
  int from = 0;
  ASSERT_TRUE(a.SendTo(door0, "from a"));
  EXPECT_EQ(host.Receive(&from), "from a");
  const int door1 = DoorOf(relay.WaitForLine("relay: machine 1 at ", kDeadlineSeconds));
  EXPECT_EQ(from, door1);
  ASSERT_TRUE(host.SendTo(door1, "to a"));
  EXPECT_EQ(a.Receive(&from), "to a");
  EXPECT_EQ(from, door0);

  // Machine 2's link delays what it sends; it reaches machine 1 at the door
  // the host knows machine 1 by, and machine 1 sees it at machine 2's door.
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(b.SendTo(door0, "from b"));
  EXPECT_EQ(host.Receive(&from), "from b");
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 0.3);
  const int door2 = DoorOf(relay.WaitForLine("relay: machine 2 at ", kDeadlineSeconds));
  EXPECT_EQ(from, door2);
  ASSERT_TRUE(b.SendTo(door1, "b to a"));
  EXPECT_EQ(a.Receive(&from), "b to a");
  EXPECT_EQ(from, door2);

  // Machine 3's link loses everything until a line of the control file
  // makes it clean.
  for (int i = 0; i < 5; i++) ASSERT_TRUE(c.SendTo(door0, "lost"));
  EXPECT_NE(relay.WaitForLine("relay: machine 3 at ", kDeadlineSeconds), "");
  std::ofstream(dir / "control") << "3=\n";
  std::string line;
  while (!(line = relay.WaitForLine("relay: ", kDeadlineSeconds)).empty() && line.find("change") == std::string::npos) {
  }
  EXPECT_NE(line.find("change \"3=\""), std::string::npos) << line;
  ASSERT_TRUE(c.SendTo(door0, "kept"));
  EXPECT_EQ(host.Receive(&from), "kept");
}

}  // namespace
