// Headless network games through the lobby: this process signs in to its
// online account at the web service, logs in to the lobby server (both named
// by the settings) for competitive play (without an account: to the private
// room "Selfplay" under its name as given), and either creates the lobby game
// and starts it once the other players have joined, or finds the game in the
// lobby and joins it. The lobby network control hands the started game to
// the facade, whose room is this table's (HeartsMpRoom); the games are
// played as by address, and every player submits each game's result.
#include "SelfPlayLobby.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "Account.h"
#include "AccountRequests.h"
#include "EngDebug.h"
#include "EngEncryption.h"
#include "EngMainClock.h"
#include "EngSettings.h"
#include "Hearts.h"
#include "HeartsMpRoom.h"
#include "Mp.h"
#include "MpPreGame.h"
#include "MpResultOutbox.h"
#include "MpSystem.h"
#include "NetworkControl.h"
#include "NetworkControlThread.h"
#include "NetworkGameHost.h"
#include "PrefFolder.h"
#include "UserInfo.h"

namespace {

// How long the program waits at its end for the web service to take its
// results (real seconds).
const double kResultsFlushSeconds = 30.0;

// The game as the facade sees it: the online account, no window.
class LobbyGame : public NetworkGameHost {
 public:
  LobbyGame(Hearts* hearts, Account* account, const SelfPlayNetOptions& o, const GameRules& rules)
      : hearts_(hearts), account_(account), options_(o), rules_(rules) {}
  UserClass* GetUser() override { return nullptr; }
  Account* GetAccount() override { return account_; }
  MWin* GetMWin() override { return nullptr; }
  MWinScreens* GetScreens() override { return nullptr; }
  EngFont* GetFont() override { return nullptr; }
  MpSounds* GetMpSounds() override { return nullptr; }
  NetworkGame* GetNetworkGame() override { return nullptr; }
  euint GetMainScreenID() override { return 0; }
  euint GetOptionsScreenID() override { return 0; }
  char IsMultiplayerGame() override { return 1; }
  void ReturnToMainMenu() override {}
  void OptionsScreenDone() override {}
  void AskForVersionCheckAtNextStart() override {}
  // The room of the started game: this table's side registers with it; the
  // host shares its settings.
  char SetupPreMpGame(MpPreGameControl* room) override {
    room->SetDebugLevels(1, 1, 0, 1);
    room->SetInternetCheckAddress(options_.internet_check.c_str());
    // Online games cache the others' pictures under their names.
    room->AvatarsSetSources(options_.avatar.c_str(), 0,
                            options_.avatar_cache.empty() ? nullptr : options_.avatar_cache.c_str(), 1);
    room->SetChatLineCallback(SelfPlayNetLogChatLine, &games_announced);
    mp_room.reset(new HeartsMpRoom(hearts_, room));
    mp_room->SetFacade(mp);
    SelfPlayNetShareSettings(options_, rules_, mp_room.get());
    return 1;
  }
  static char SetupPreMpGameCB(void* context) {
    LobbyGame* self = static_cast<LobbyGame*>(context);
    MpPreGameControl* room = self->mp ? self->mp->GetMpPreGameControl(1) : nullptr;
    return room ? self->SetupPreMpGame(room) : 0;
  }

  Mp* mp = nullptr;
  std::unique_ptr<HeartsMpRoom> mp_room;
  long games_announced = 0;

 private:
  Hearts* hearts_;
  Account* account_;
  const SelfPlayNetOptions& options_;
  GameRules rules_;
};

// A question to the lobby client, answered on the lobby thread.
class LobbyQuestion {
 public:
  explicit LobbyQuestion(NetworkControl* nc) : nc_(nc) {}
  // Posts the question once and returns the last answer (-1 before any).
  int Ask(int (*question)(MpSystem*)) {
    if (!asked_.exchange(true)) {
      auto state = state_;
      nc_->PostLobbyRequest([state, question](MpSystem* mps) {
        const int v = question(mps);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->value = v;
        state->answered = true;
      });
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->answered) return -1;
    state_->answered = false;
    asked_ = false;
    return state_->value;
  }

 private:
  struct State {
    std::mutex mutex;
    bool answered = false;
    int value = -1;
  };
  NetworkControl* nc_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::atomic<bool> asked_{false};
};

int NumGames(MpSystem* mps) { return mps->GetNumGames(); }
int IncomingJoin(MpSystem* mps) { return mps->GetIncomingRequest().kind == MPS_REQUEST_JOIN ? 1 : 0; }
int LobbyGamePlayers(MpSystem* mps) { return mps->GetCurrentGame().num_players; }
int Created(MpSystem* mps) { return mps->LobbyHasCreatedGame() ? 1 : 0; }
// Our slot's status in the lobby game; -2 when we are in none (-1 is the
// question's "no answer yet").
int Joined(MpSystem* mps) {
  const MpSystemLobbyGamePlayer* p = mps->LobbyGetOurPlayerInCurrentGame(0);
  return p ? static_cast<int>(p->status) : -2;
}

// How a guest joined, for the tools that measure it: the joins that got a
// slot in the game (at least the one that joined) and the real seconds.
void PrintJoined(int joins, double seconds) {
  printf("lobby game joined\njoined at attempt %d after %.2f s\n", joins > 0 ? joins : 1, seconds);
  fflush(stdout);
}

// A UDP port of this machine that nothing uses (bound for a moment): every
// process on one machine needs its own lobby port.
EngUInt16 FreePort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a;
  memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof(a);
  EngUInt16 port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

}  // namespace

int SelfPlayLobbyRun(const SelfPlayNetOptions& o, const GameRules& rules, SelfPlayTable* table, SelfPlayStats* stats) {
  SelfPlayNetClock clock(o.speed);
  clock.Set();
  // The account's files live in this process's data folder (XDG_DATA_HOME).
  EngEncryptionInit(EngSettingsGetString(ENG_SETTINGS_ENCRYPTION_PASSWORD, ENG_SETTINGS_DEFAULT_ENCRYPTION_PASSWORD));
  PrefFolderSetup("Fernhollow Hearts", 0, nullptr, 1);
  Account_SetGlobalVariables(1, 1, 0, 1, 4);
  Hearts* hearts = table->GetTable();
  // The account is only stored with its game, never asked for it.
  Account account(reinterpret_cast<Game*>(hearts), "FernhollowHearts");
  // Without an account: a private room, under the player's name as given.
  const bool online = !o.account.empty();
  char name[20] = {0}, email[100] = {0}, country[3] = {0};
  if (online) {
    char status = 0;
    if (!Account_CheckUserAndPassword(nullptr, o.account.c_str(), o.password.c_str(), &status, 0) ||
        !Account_GetUserInfoFromServer(o.account.c_str(), name, email, country, nullptr) ||
        !account.SetupFromNetworkAccount(1, name, nullptr, nullptr, email, country, 0)) {
      fprintf(stderr, "hearts-selfplay: could not sign in as %s\n", o.account.c_str());
      return 1;
    }
  }
  EngUInt16 user_id = 0;
  SelfPlayNetName(o, name, sizeof(name), &user_id);
  LobbyGame game(hearts, &account, o, rules);
  static MpOptions options;
  MpOptionsSetDefaultOptions(&options);
  MpSetup s;
  s.game_type = online ? MP_GAME_TYPE_COMPETITIVE : MP_GAME_TYPE_PRIVATE;
  s.room = online ? "" : "Selfplay";
  s.user_id = user_id;
  s.user_name = name;
  s.country_code = "GB";
  s.program_id = "Fernhollow Hearts";
  s.version = 2.82f;
  s.options = &options;
  s.min_players = 2;
  s.max_players = static_cast<EngInt16>(o.seats);
  s.setup_pre_game = LobbyGame::SetupPreMpGameCB;
  s.pre_game_context = &game;
  // The login binds the lobby port: a port found free may be taken by
  // another program before that, so a failed login is made again on another.
  const int kLoginAttempts = 5;
  std::unique_ptr<Mp> mp;
  NetworkControl* nc = nullptr;
  for (int attempt = 1;; attempt++) {
    mp.reset();
    s.port = FreePort();
    mp.reset(new Mp(&game, s));
    game.mp = mp.get();
    nc = mp->GetNetworkControl(1);
    if (!nc || !nc->Login()) return 1;
    while (!nc->IsUserLoggedIn() && nc->GetThreadState() != NCT_STATE_LOGIN_FAILED) {
      clock.Set();
      if (clock.Real() > o.timeout) {
        fprintf(stderr, "hearts-selfplay: the lobby login did not end\n");
        return 1;
      }
      mp->Tick();
      usleep(2000);
    }
    if (nc->IsUserLoggedIn()) break;
    const std::string why = nc->GetLoginFailureText();
    fprintf(stderr, "hearts-selfplay: the lobby login on port %u failed (attempt %d): %s\n", s.port, attempt,
            why.c_str());
    if (attempt == kLoginAttempts) return 1;
  }
  if (o.host) {
    // Where the game's players (and strangers) reach this machine.
    printf("lobby port %u\n", s.port);
    fflush(stdout);
  }

  // The lobby: log in, make or find the game, gather the players, start.
  LobbyQuestion ask_created(nc), ask_games(nc), ask_players(nc), ask_request(nc), ask_joined(nc);
  // A join request made while the games list is being fetched again finds
  // no game; it is made again, a few times at most.
  const int kJoinAttempts = 8;
  int step = 0, join_attempts = 0;
  // The joins that got under way (a slot of ours in the game), the last one
  // the one that joined.
  int joins_started = 0;
  bool in_game = false;
  double next_list = 0, join_asked = 0;
  while (!mp->GetMpPreGameControl(1) || !game.mp_room) {
    clock.Set();
    if (clock.Real() > o.timeout) {
      fprintf(stderr, "hearts-selfplay: the lobby game did not start (step %d)\n", step);
      return 1;
    }
    mp->Tick();
    if (nc->GetConnectionState() != NetworkControl::CONNECTION_NONE) {
      usleep(1000);
      continue;
    }
    if (step == 0 && nc->IsUserLoggedIn()) {
      step = 1;
      if (o.host) nc->PostLobbyRequest([](MpSystem* mps) { mps->LobbyRequestCreateGame(); });
    } else if (step == 1 && o.host) {
      if (ask_created.Ask(Created) == 1) {
        printf("lobby game created\n");
        fflush(stdout);
        step = 2;
      }
    } else if (step == 1) {
      // The games list as it is now, asked for again every two seconds.
      if (clock.Real() >= next_list) {
        next_list = clock.Real() + 2.0;
        nc->PostLobbyRequest([](MpSystem* mps) { mps->LobbyGetGamesListFromFhServer(); });
      }
      if (ask_games.Ask(NumGames) >= 1) {
        if (++join_attempts > kJoinAttempts) {
          fprintf(stderr, "hearts-selfplay: could not join the lobby game\n");
          return 1;
        }
        nc->PostLobbyRequest([](MpSystem* mps) { mps->LobbyRequestJoinGame(0); });
        join_asked = clock.Real();
        step = 2;
      }
    } else if (step == 2 && o.host) {
      const int players = ask_players.Ask(LobbyGamePlayers);
      if (players >= o.players) {
        nc->PostLobbyRequest([](MpSystem* mps) { mps->LobbyRequestStartGame(); });
        step = 3;
      } else if (players > 0 && ask_request.Ask(IncomingJoin) == 1) {
        nc->PostLobbyRequest([](MpSystem* mps) { mps->LobbyAcceptOrRejectCurrentConnectionRequest(1, 0); });
      }
    } else if (step == 2) {
      const int status = ask_joined.Ask(Joined);
      if (status >= 0 && !in_game) {
        in_game = true;
        joins_started++;
      }
      if (status == MPS_GP_CONNECTED) {
        PrintJoined(joins_started, clock.Real());
        step = 3;
      } else if (status == -2 && (in_game || clock.Real() - join_asked > 3.0)) {
        // Not in the game (the request found no game, or the join ended
        // without a seat): the list is asked for and the request made again
        // (a request still pending is only made once).
        DebugInfo("Lobby> join request %d %s; asking again", join_attempts,
                  in_game ? "ended without a seat" : "found no game");
        in_game = false;
        next_list = 0;
        step = 1;
      }
    }
    usleep(2000);
  }
  // The host may start the game before our last look saw us seated.
  if (!o.host && step < 3) PrintJoined(joins_started, clock.Real());
  MpPreGameControl* room = mp->GetMpPreGameControl(0);
  room->OnStartingCB();
  const int result = SelfPlayNetPlayRoom(o, clock, room, game.mp_room.get(), table, stats, &game.games_announced,
                                         [&] { mp->Tick(); });
  // The games' results go to the web service before the program ends; what
  // it has not taken by then stays in the data folder for the next start.
  if (!MpResultOutboxFlush(kResultsFlushSeconds))
    fprintf(stderr, "hearts-selfplay: %zu result(s) not yet submitted\n", MpResultOutboxCount());
  MpResultOutboxStop();
  game.mp_room.reset();
  mp.reset();
  return result;
}
