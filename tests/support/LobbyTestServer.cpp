#include "LobbyTestServer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "MpNetTestPeers.h"

std::string TestToolPath(const char* name) {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
  std::string dir = ".";
  if (len > 0) {
    self[len] = 0;
    dir = self;
    dir = dir.substr(0, dir.rfind('/'));
  }
  return dir + "/" + name;
}

LobbyTestServer::LobbyTestServer(const std::vector<std::string>& extra_args) {
  std::vector<std::string> args = {TestToolPath("fernhollow-lobby"), "--address", "127.0.0.1", "--port", "0",
                                   "--nat-port", "0", "--exit-with-parent", "--max-seconds", "900"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  process_.reset(new ChildProcess(args));
  if (!process_->running()) return;
  const std::string port = process_->WaitForLine("PORT ", 30.0);
  port_ = static_cast<std::uint16_t>(atoi(port.c_str()));
  nat_port_ = static_cast<std::uint16_t>(atoi(process_->WaitForLine("NATPORT ", 30.0).c_str()));
}

MpSystemUserInfo LobbyTestUserDetails(const char* name, MpUserID id, MpSystemServerIP* server_ip) {
  MpSystemUserInfo u;
  std::memset(&u, 0, sizeof(u));
  u.game_type = 10;
  snprintf(u.program_name, sizeof(u.program_name), "Fernhollow Hearts");
  u.version = 2.82f;
  snprintf(u.network_program_name, sizeof(u.network_program_name), "FernhollowHearts");
  snprintf(u.room, sizeof(u.room), "Oak");
  u.server_ip = server_ip;
  u.user_id = id;
  snprintf(u.user_name, sizeof(u.user_name), "%s", name);
  snprintf(u.country_code, sizeof(u.country_code), "FR");
  u.port = MpTestUnusedPort();
  u.min_players = 2;
  u.max_players = 4;
  return u;
}

std::string LobbyTestSettingsJson(std::uint16_t port) {
  // No router is asked to open ports: a test machine has none to ask.
  return "{\"LobbyServerAddress\":\"127.0.0.1\",\"LobbyServerPort\":\"" + std::to_string(port) +
         "\",\"OpenPortsOnRouter\":\"0\"" LOBBY_TEST_NO_STUN_SERVERS "}";
}

LobbyTestPlayer::LobbyTestPlayer(const char* name, MpUserID id, std::uint16_t port)
    : client(name), server_ip_{"127.0.0.1"}, details_(LobbyTestUserDetails(name, id, &server_ip_)), port_(port) {
  client.SetIncomingChatTextCB([](void* context, const char* from, const char* text) {
    static_cast<LobbyTestPlayer*>(context)->heard.push_back(std::string(from) + ": " + text);
  }, this);
}

LobbyTestPlayer::LobbyTestPlayer(const char* name, MpUserID id, std::uint16_t port, const char* network_program)
    : LobbyTestPlayer(name, id, port) {
  snprintf(details_.network_program_name, sizeof(details_.network_program_name), "%s", network_program);
}

void LobbyTestPlayer::SetGame(char game_type, const char* room, const char* extra_user_info) {
  details_.game_type = game_type;
  snprintf(details_.room, sizeof(details_.room), "%s", room ? room : "");
  snprintf(details_.extra_user_info, sizeof(details_.extra_user_info), "%s", extra_user_info ? extra_user_info : "");
}

bool LobbyTestPlayer::LogIn() {
  MpSystemSetLobbyServerPort(port_);
  MpSystemUserInfoP p = &details_;
  return client.ControlSetup(&p) == 1 && client.ControlLoginUser(1) && client.GetListOfPlayersOnline();
}
