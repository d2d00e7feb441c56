// The lobby server's handling of what players send: any message, from any
// of four connections, logged in or not, between connections, departures
// and ticks of the clock. Checks that the server only ever sends to a
// connection it has, a lobby message (number 71 to 126) of at least two
// bytes, and that its counts stay consistent.
//
// Input: operations of [op][connection][argument][length][bytes...]:
// 0 connect, 1 disconnect, 2 a message (byte 0 the number; the wire offset
// is added here), 3 a tick of argument seconds, 4 a well-formed login with
// user id and name taken from the argument, so that logged-in handling is
// reached at once.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "LobbyServer.h"

namespace {

const int kConnections = 4;

MpNetGuid GuidOf(int n) {
  MpNetGuid g = UNASSIGNED_RAKNET_GUID;
  g.g = 500 + static_cast<std::uint64_t>(n);
  return g;
}

class Checker : public LobbyServerTransport {
 public:
  bool Send(const MpNetGuid& to, const void* data, size_t length) override {
    if (!connected.count(to.g) || length < 1) abort();
    const unsigned char number = *static_cast<const unsigned char*>(data);
    if (number < 71 || number > 126 || (length < 2 && number != FHS_LOBBY_GAMES_UPDATED)) abort();
    return true;
  }
  void Close(const MpNetGuid& who) override {
    if (!connected.erase(who.g)) abort();
  }
  std::set<std::uint64_t> connected;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  Checker checker;
  LobbyServerConfig config;
  config.programs.push_back(LobbyProgram{"FernhollowHearts", 2820});
  config.news = "News";
  config.welcome = "Welcome";
  config.max_logins = 3;
  config.max_games_per_scope = 2;
  LobbyServer server(config, &checker, nullptr);
  double now = 1000;
  MpNetSystemAddress address;
  address.FromString("127.0.0.1|4000");
  size_t at = 0;
  while (at + 4 <= size) {
    const unsigned op = data[at] % 5, arg = data[at + 2];
    const int conn = data[at + 1] % kConnections;
    const size_t length = data[at + 3];
    at += 4;
    const MpNetGuid guid = GuidOf(conn);
    switch (op) {
      case 0:
        checker.connected.insert(guid.g);
        server.OnConnected(guid, address, now);
        break;
      case 1:
        server.OnDisconnected(guid, "gone", now);
        checker.connected.erase(guid.g);
        break;
      case 2: {
        if (at + length > size || length == 0) return 0;
        std::string m(reinterpret_cast<const char*>(data + at), length);
        at += length;
        m[0] = static_cast<char>(static_cast<unsigned char>(m[0]) + MPS_WIRE_OFFSET);
        if (checker.connected.count(guid.g))
          server.OnMessage(guid, address, reinterpret_cast<const unsigned char*>(m.data()), m.size(), now);
        break;
      }
      case 3:
        now += arg * 0.5;
        server.Tick(now);
        break;
      case 4: {
        char guid_text[32], name[2] = {static_cast<char>('A' + arg % 4), 0};
        guid.ToString(guid_text, sizeof(guid_text));
        MpsLoginV6Fields f;
        f.game_type = static_cast<unsigned char>(arg & 0x10 ? 3 : 2);
        f.program_name = "Fernhollow Hearts";
        f.network_program_name = "FernhollowHearts";
        f.version = 2.82f;
        f.user_id = static_cast<MpUserID>(1 + arg % 8);
        f.user_name = name;
        f.room = arg & 0x20 ? "Elm" : "";
        f.country_code = "GB";
        f.guid = guid_text;
        FhsLoginV6Msg m;
        MpsBuildLoginV6(f, &m);
        m.number = static_cast<unsigned char>(m.number + MPS_WIRE_OFFSET);
        if (checker.connected.count(guid.g))
          server.OnMessage(guid, address, reinterpret_cast<const unsigned char*>(&m), sizeof(m), now);
        break;
      }
    }
    if (server.NumLogins() > server.NumConnections() || server.NumLogins() > config.max_logins) abort();
  }
  return 0;
}
