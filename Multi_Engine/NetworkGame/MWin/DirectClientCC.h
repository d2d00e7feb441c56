// The direct client screen 'mpDC': connects to a host on the direct server
// screen by IP address and port, without the lobby. The player picks an
// address from a named list kept in "<data folder>/<player>_IPs.txt", or
// types or pastes one; Search starts the connection attempt and the status
// line follows it. Once connected the screen waits for the host to start:
// the hand-over takes the player to the game's pre-game room
// (NetworkGameHost::StartRoomFromConnectedGame).
//
// The list file is the player's own text: line 1 the current address, line 2
// the port, then one "_<ip>_ _<name>_ <port>" line per entry (at most 128).
// Its reader takes nothing on trust: texts are bounded, ports clamped and bad
// lines skipped with a logged error.
//
// Main thread only.
#pragma once

#include <string>

#include "EngTypes.h"
#include "MWinScreens.h"

class MpDirectGame;
class NetworkGameHost;
struct MpOptions;
struct OptionsGameHooks;

enum {
  DIRECT_CLIENT_MAX_ENTRIES = 128,
  DIRECT_CLIENT_IP_SIZE = 64,
  DIRECT_CLIENT_NAME_SIZE = 32,
  DIRECT_CLIENT_LINE_SIZE = 112,
};

struct DirectClientIpEntry {
  char ip[DIRECT_CLIENT_IP_SIZE];
  int port;
  char name[DIRECT_CLIENT_NAME_SIZE];
};

struct DirectClientIpList {
  char current_ip[DIRECT_CLIENT_IP_SIZE];
  int port;  // 0 when the file had no port line
  int count;
  DirectClientIpEntry entries[DIRECT_CLIENT_MAX_ENTRIES];
};

// Reads the list file's text (size bytes, no terminator needed) into list,
// which starts empty; the port line is raised to at least 1024. Lines longer
// than 111 characters continue as the next line. 1 when the text was read.
char DirectClientParseIpList(const char* text, size_t size, DirectClientIpList* list);
// The file's text for a list.
std::string DirectClientFormatIpList(const DirectClientIpList& list);
// The address check: 7 or more characters, not starting or ending with '.',
// commas read as dots (rewritten in ip), only digits and exactly three dots,
// four numbers up to 255.
bool DirectClientIsIpValid(char* ip);
// Keeps only the digits and dots of a pasted text, in order (at most 63).
void DirectClientFilterPastedIp(const char* pasted, char out[DIRECT_CLIENT_IP_SIZE]);

class DirectClientCollectionController : public MWinCollectionController {
 public:
  enum {
    SelectText, Search, IpList, Status, EnterText, Ip, IpAdd, IpDel, Paste, Port, PortText, IpListCurrent, Quit,
    IpListPrev, IpListNext, Title, kNumControls
  };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }

 protected:
  ~DirectClientCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

typedef const char* (*DIRECT_CLIENT_PLAYER_NAME_CB)(void* context);

class DirectClientCC final : public DirectClientCollectionController {
 public:
  DirectClientCC(MWinScreens* screens, const OptionsGameHooks* hooks);
  ~DirectClientCC();
  void SetHooks(const OptionsGameHooks* hooks) { hooks_ = hooks; }
  // The loaded player's name, which names the list file.
  void SetPlayerNameCB(DIRECT_CLIENT_PLAYER_NAME_CB cb, void* context) {
    player_name_cb_ = cb;
    player_name_context_ = context;
  }
  void SetDebugLevels(char info, char connection, char transport);
  // The game whose room the player goes to.
  void SetGame(NetworkGameHost* game) { game_host_ = game; }

  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage) override {}
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  // The list file's path, or null without a player.
  const char* GetIpListFilename();
  void SaveIpList();
  void SetupButtons();
  void PortCB();
  bool IsIpValid();
  const char* FillIpListCB(int row);
  bool SearchForGame();
  void ExitDirectClientCC();
  void SearchCB();
  void IpCB();
  void PasteIpCB();
  void IpListCB();
  void IpAddCB();
  void IpAddAfterPopupCB(char result);
  void IpDelCB();
  void QuitCB();

  const DirectClientIpList& GetList() const { return list_; }
  char IsSearching() const { return searching_; }
  char IsConnected() const { return connected_; }
  MpDirectGame* GetClient() const { return client_; }

 private:
  MpOptions* Options() const;

  const OptionsGameHooks* hooks_;
  DIRECT_CLIENT_PLAYER_NAME_CB player_name_cb_ = nullptr;
  void* player_name_context_ = nullptr;
  DirectClientIpList list_;
  char list_text_[104] = {0};
  char path_[256] = {0};
  char temp_name_[DIRECT_CLIENT_NAME_SIZE] = {0};
  char invalid_ip_ = 0, searching_ = 0, connected_ = 0;
  char info_ = 0, connection_debug_ = 0, transport_debug_ = 0;
  double next_status_time_ = 0;
  unsigned char step_ = 0;
  MpDirectGame* client_ = nullptr;
  NetworkGameHost* game_host_ = nullptr;
  char status_[160] = {0};
};
