// The peer layer between separate processes on 127.0.0.1: a host and three
// players, each player its own process with its own peer, exchanging
// messages; two players leave with a close, the third is killed and its
// silence is noticed on the host's engine clock.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "MpNetPeer.h"
#include "MpNetTestPeers.h"

namespace {

const int kPlayers = 3;
const size_t kBig = 300000;

std::string Pattern(int player) {
  std::string m(kBig, '\0');
  m[0] = static_cast<char>(203);
  for (size_t i = 1; i < m.size(); i++) m[i] = static_cast<char>((i * 7 + static_cast<size_t>(player)) & 0xFF);
  return m;
}

// A player process: connects to the host's port, says who it is, checks the
// host's big message, acknowledges it, and then closes or waits to be killed.
// The exit code tells the parent how far it got.
int PlayerMain(int player, int port_pipe) {
  std::uint16_t port = 0;
  if (read(port_pipe, &port, sizeof(port)) != sizeof(port)) return 10;
  MpNetPeer* peer = MpNetPeer::GetInstance();
  MpNetSocketDescriptor socket;
  strcpy(socket.hostAddress, "127.0.0.1");
  if (peer->Startup(2, &socket, 1) != RAKNET_STARTED) return 11;
  if (peer->Connect("127.0.0.1", port) != CONNECTION_ATTEMPT_STARTED) return 12;
  MpTestPacket p;
  if (!MpTestWaitForId(peer, ID_CONNECTION_REQUEST_ACCEPTED, &p)) return 13;
  const MpNetGuid host = p.guid;
  const std::string hello = {static_cast<char>(200), 'H', static_cast<char>(player)};
  if (!peer->Send(hello.data(), 3, HIGH_PRIORITY, RELIABLE_ORDERED, 0, host)) return 14;
  if (!MpTestNextPacket(peer, &p) || p.data != Pattern(player) || p.guid != host) return 15;
  if (!MpTestNextPacket(peer, &p) || p.data.size() != 2 || p.id != 201) return 16;
  const char command = p.data[1];
  const std::string ack = {static_cast<char>(202), static_cast<char>(player)};
  if (!peer->Send(ack.data(), 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, host)) return 17;
  if (command == 'C') {
    // Wait until the host has the acknowledgement (it answers), then close.
    if (!MpTestNextPacket(peer, &p) || p.id != 204) return 18;
    peer->CloseConnection(host, true);
    peer->Shutdown(1000);
    MpNetPeer::DestroyInstance(peer);
    return 0;
  }
  // Keep the connection until killed (a parent that went away leaves us a minute).
  for (int i = 0; i < 60; i++) MpTestNextPacket(peer, &p, 1.0);
  return 19;
}

// Kills and reaps the players still running when the test ends early.
struct Reaper {
  pid_t* pids;
  ~Reaper() {
    for (int i = 0; i < kPlayers; i++) {
      if (pids[i] <= 0) continue;
      kill(pids[i], SIGKILL);
      waitpid(pids[i], nullptr, 0);
    }
  }
};

TEST(MpNetProcesses, PlayersInTheirOwnProcessesTalkToAHostLeaveAndAreLost) {
  // The players are forked before this process starts any thread of its own.
  pid_t pids[kPlayers] = {0, 0, 0};
  Reaper reaper{pids};
  int pipes[kPlayers][2];
  for (int i = 0; i < kPlayers; i++) {
    ASSERT_EQ(pipe(pipes[i]), 0);
    pids[i] = fork();
    ASSERT_GE(pids[i], 0);
    if (pids[i] == 0) {
      close(pipes[i][1]);
      _exit(PlayerMain(i, pipes[i][0]));
    }
    close(pipes[i][0]);
  }
  MpTestClock clock;
  MpTestPeer host(8);
  const std::uint16_t port = host.Port();
  for (auto& p : pipes) {
    ASSERT_EQ(write(p[1], &port, sizeof(port)), static_cast<ssize_t>(sizeof(port)));
    close(p[1]);
  }
  // Each player: its connection, then its hello, in whatever order they come.
  std::map<std::uint64_t, int> player_of;
  std::map<std::uint64_t, bool> connected;
  while (player_of.size() < kPlayers) {
    MpTestPacket p;
    ASSERT_TRUE(MpTestNextPacket(host.get(), &p));
    if (p.id == ID_NEW_INCOMING_CONNECTION) {
      connected[p.guid.g] = true;
    } else {
      ASSERT_EQ(p.data.size(), 3u);
      ASSERT_EQ(p.data.substr(0, 2), std::string("\xC8H"));
      ASSERT_TRUE(connected[p.guid.g]) << "a message before its connection";
      player_of[p.guid.g] = p.data[2];
    }
  }
  MpNetGuid guid_of[kPlayers];
  for (const auto& e : player_of) guid_of[e.second] = MpNetGuid{e.first, MPNET_UNASSIGNED_SYSTEM_INDEX};
  for (int i = 0; i < kPlayers; i++) {
    const std::string big = Pattern(i);
    ASSERT_TRUE(host->Send(big.data(), static_cast<int>(big.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0, guid_of[i]));
    const std::string command = {static_cast<char>(201), i < 2 ? 'C' : 'W'};
    ASSERT_TRUE(host->Send(command.data(), 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, guid_of[i]));
  }
  // Each acknowledges; the two that close are told to go on and then close.
  int acks = 0, closes = 0;
  while (acks < kPlayers || closes < 2) {
    MpTestPacket p;
    ASSERT_TRUE(MpTestNextPacket(host.get(), &p)) << acks << " acks, " << closes << " closes";
    if (p.id == ID_DISCONNECTION_NOTIFICATION) {
      EXPECT_TRUE(p.guid == guid_of[0] || p.guid == guid_of[1]);
      closes++;
      continue;
    }
    ASSERT_EQ(p.id, 202);
    const int i = p.data[1];
    ASSERT_EQ(p.guid, guid_of[i]);
    acks++;
    if (i < 2) {
      const char go = static_cast<char>(204);
      ASSERT_TRUE(host->Send(&go, 1, HIGH_PRIORITY, RELIABLE_ORDERED, 0, guid_of[i]));
    }
  }
  for (int i = 0; i < 2; i++) {
    int status = 0;
    ASSERT_EQ(waitpid(pids[i], &status, 0), pids[i]);
    pids[i] = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "player " << i << " status " << status;
  }
  EXPECT_EQ(host->NumberOfConnections(), 1);
  // The third player's process dies without a word.
  ASSERT_EQ(kill(pids[2], SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pids[2], &status, 0), pids[2]);
  pids[2] = 0;
  EXPECT_TRUE(WIFSIGNALED(status));
  MpTestPacket p;
  ASSERT_TRUE(MpTestAdvanceUntilId(clock, host.get(), ID_CONNECTION_LOST, &p));
  EXPECT_EQ(p.guid, guid_of[2]);
  EXPECT_EQ(host->NumberOfConnections(), 0);
}

}  // namespace
