// The fernhollow-lobby program itself on 127.0.0.1 and a free port, with
// three players on real peers: logins, who sees whom join and leave, chat
// with its echo, and the program's stop; its usage on request and its
// refusal of a web-service key too short to be one or not read as the web
// service reads it, and of a plain-HTTP service beyond this machine.
#include <memory>
#include <string>

#include "EngTestFiles.h"
#include "LobbyTestServer.h"
#include "MpNetTestPeers.h"
#include "MpSystemMessages.h"

namespace {

template <typename Record>
std::string Bytes(const Record& r) {
  return LobbyTestBytes(r);
}

// One player of the test: its peer and the raw lobby connection over it. lobby is built from
// peer.get(), so peer must stay declared before it; members are initialized in the order of their
// declaration.
struct Player {
  MpTestPeer peer;
  LobbyRawPlayer lobby{peer.get()};
  EngUInt16 table_id = 0;
  MpUserID user_id = 0;

  bool Send(const std::string& message) { return lobby.Send(message); }
  bool WaitFor(unsigned char number, std::string* out) { return lobby.WaitFor(number, out); }
  // Both ids are stored only once the login has succeeded, so after a failed one they keep their
  // old values, 0 for a new Player.
  bool LogIn(std::uint16_t port, const char* name, MpUserID id) {
    if (!lobby.LogIn("127.0.0.1", port, name, id, "Oak", 10, "Hello")) return false;
    table_id = lobby.table_id;
    user_id = id;
    return true;
  }
  // Reads a two-byte number, high byte first: the bytes 0x01 0x2C give 300. The casts to unsigned
  // char keep bytes from 0x80 up from turning negative where char is signed. There is no bounds
  // check, so callers assert the message's size first.
  static EngUInt16 BE(const std::string& m, size_t at) {
    return static_cast<EngUInt16>((static_cast<unsigned char>(m[at]) << 8) | static_cast<unsigned char>(m[at + 1]));
  }
};

TEST(LobbyServerProcess, ThreePlayersSeeEachOtherChatAndLeave) {
  LobbyTestServer server({"--news", "Hello"});
  const std::uint16_t port = server.Port();
  ASSERT_NE(port, 0);

  std::unique_ptr<Player> players[3];
  const char* names[3] = {"Rowan", "Ash", "Birch"};
  // Each login has to succeed before the next player is made. That fixes the order in which Rowan
  // hears of the others, which the loop below relies on.
  for (int i = 0; i < 3; i++) {
    players[i].reset(new Player);
    ASSERT_TRUE(players[i]->LogIn(port, names[i], static_cast<MpUserID>(200 + i))) << names[i];
  }
  // Rowan heard of Ash and Birch joining, in that order.
  std::string m;
  for (int i = 1; i < 3; i++) {
    ASSERT_TRUE(players[0]->WaitFor(FHS_PLAYER_JOINED, &m));
    // Checked before the fixed offsets are read: the table id is at bytes 2 and 3, the name starts
    // at byte 6.
    ASSERT_EQ(m.size(), sizeof(FhsPlayerRecord));
    EXPECT_EQ(Player::BE(m, 2), players[i]->table_id);
    EXPECT_STREQ(m.c_str() + 6, names[i]);
  }

  // Birch's chat line reaches everyone, Birch included.
  FhsChatTextMsg chat;
  // The echo is compared byte for byte below, so no byte of the record may be left undefined.
  memset(&chat, 0, sizeof(chat));
  chat.number = FHS_CHAT_TEXT;
  chat.table_id.Set(players[2]->table_id);
  chat.user_id.Set(players[2]->user_id);
  MpsWriteText(chat.text, "Good evening");
  ASSERT_TRUE(players[2]->Send(Bytes(chat)));
  for (auto& p : players) {
    ASSERT_TRUE(p->WaitFor(FHS_CHAT_TEXT, &m));
    EXPECT_EQ(m, Bytes(chat));
  }

  // Ash logs out, Birch's connection closes: Rowan hears both leave.
  FhsLogoutMsg out = {FHS_LOGOUT_V3_TO_V6, 0, {}, {}};
  out.user_id.Set(players[1]->user_id);
  ASSERT_TRUE(players[1]->Send(Bytes(out)));
  // Birch sends no logout message, so this departure has to be noticed from the closed connection
  // alone.
  players[2]->peer->CloseConnection(players[2]->lobby.server, true);
  EngUInt16 left[2];
  for (EngUInt16& id : left) {
    ASSERT_TRUE(players[0]->WaitFor(FHS_PLAYER_LEFT, &m));
    ASSERT_EQ(m.size(), 6u);
    id = Player::BE(m, 2);
  }
  // The two departures come over separate connections, so either may be handled first. Both orders
  // pass, but the same id twice does not.
  EXPECT_TRUE((left[0] == players[1]->table_id && left[1] == players[2]->table_id) ||
              (left[1] == players[1]->table_id && left[0] == players[2]->table_id));
}

TEST(LobbyServerProcess, HelpIsTheUsageOnStandardOutputAndABadKeyOrUsedTicketsFileStopsTheStart) {
  const std::string program = TestToolPath("fernhollow-lobby");
  ChildProcess help({program, "--help"});
  EXPECT_NE(help.WaitForLine("usage: fernhollow-lobby", 30.0), "");
  // A second run, because the first only looks for the usage line; this one checks the exit
  // status.
  const char* const help_argv[] = {program.c_str(), "--help", nullptr};
  EXPECT_EQ(RunProgram(help_argv), 0);

  TempDir dir;
  const std::string short_key = dir.path() + "/short.key", good_key = dir.path() + "/good.key";
  const std::string used = dir.path() + "/used";
  // Trimmed, the first line has 9 characters. The second would be long enough, so a program that
  // counted the whole file would wrongly accept this key.
  WriteFileBytes(short_key, "  too-short  \nsecond line that is long enough\n");
  const std::string form_feed_key = dir.path() + "/ff.key";
  WriteFileBytes(good_key, "0123456789abcdef\n");
  // The good key's 16 characters and a form feed, which one reader may trim as white space and
  // another keep as a 17th character.
  WriteFileBytes(form_feed_key, "0123456789abcdef\f\n");
  // Each case spoils one thing and leaves the other arguments usable, so that a refusal can be put
  // down to what it names.
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"a key of 9 characters",
       {"--web-service", "http://127.0.0.1:9", "--web-service-key-file", short_key, "--used-tickets", used}},
      {"no key file",
       {"--web-service", "http://127.0.0.1:9", "--web-service-key-file", dir.path() + "/none", "--used-tickets", used}},
      {"no key file named", {"--web-service", "http://127.0.0.1:9", "--used-tickets", used}},
      {"an address that is not http",
       {"--web-service", "ftp://127.0.0.1:9", "--web-service-key-file", good_key, "--used-tickets", used}},
      {"plain http beyond this machine",
       {"--web-service", "http://192.0.2.7:9", "--web-service-key-file", good_key, "--used-tickets", used}},
      {"a key another reader takes otherwise",
       {"--web-service", "http://127.0.0.1:9", "--web-service-key-file", form_feed_key, "--used-tickets", used}},
      {"no used tickets' file named", {"--web-service", "http://127.0.0.1:9", "--web-service-key-file", good_key}},
      {"the key file named as the used tickets' file",
       {"--web-service", "http://127.0.0.1:9", "--web-service-key-file", good_key, "--used-tickets", good_key}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {program.c_str(), "--address", "127.0.0.1", "--port", "0", "--nat-port", "-1"};
    // argv holds only pointers into c.args and program, which both outlive the run.
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    EXPECT_EQ(RunProgram(argv.data()), 2) << c.what;
  }
  EXPECT_EQ(ReadFileBytes(good_key), "0123456789abcdef\n") << "a file that holds no used tickets is left alone";
  // Six of the cases name this path, and a refused start must not leave the file behind.
  EXPECT_FALSE(FileExistsAt(used));
}

}  // namespace
