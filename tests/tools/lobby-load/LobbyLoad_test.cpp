// The lobby-load tool itself: its usage on request, and a run beside
// another program that holds the facilitator's default port (61122), as a
// second run of the tool does: its server listens on ports of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "EngTestWebService.h"
#include "LobbyTestServer.h"

namespace {

TEST(LobbyLoad, HelpIsTheUsageOnStandardOutput) {
  const std::string program = TestToolPath("lobby-load");
  ChildProcess help({program, "--help"});
  EXPECT_NE(help.WaitForLine("usage: lobby-load", 30.0), "");
  const char* const argv[] = {program.c_str(), "--help", nullptr};
  EXPECT_EQ(RunProgram(argv), 0);
}

TEST(LobbyLoad, ARunBesideAnotherOnTheFacilitatorsDefaultPortUsesPortsOfItsOwn) {
  // Held here, or by whoever else has it: taken either way.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(61122);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  const std::string program = TestToolPath("lobby-load");
  ChildProcess run({program, "--clients", "2", "--seconds", "0.5"});
  const std::string ports = run.WaitForLine("fernhollow-lobby on port ", 60.0);
  ASSERT_NE(ports, "");
  const size_t at = ports.find("facilitator on port ");
  ASSERT_NE(at, std::string::npos) << ports;
  const int nat_port = atoi(ports.c_str() + at + 20);
  EXPECT_GT(nat_port, 0);
  EXPECT_NE(nat_port, 61122);
  EXPECT_NE(run.WaitForLine("clients 2, rooms of 50", 60.0), "");
  close(fd);
}

}  // namespace
