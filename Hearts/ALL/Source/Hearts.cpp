#include "Hearts.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "CardsDeckChoice.h"
#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngRandom.h"
#include "HeartsMp.h"
#include "HeartsRules.h"
#include "Passing.h"
#include "Playing.h"

namespace {
const double kFinishAnimsSeconds = 5.0;
const double kFinishStep = 1.0 / 60.0;
// Cards fly at twice the card engine's speed values (a flight at speed 1
// takes half a second), and the deal starts a card every sixteenth of a
// second: the table's pace.
const float kCardAnimSpeed = 2.0f;
const float kDealCardsPerSecond = 8.0f;
const float kDealSpeed = 0.5f;
// The timed moves' rate the engine starts with (the deal sets its own).
const float kTimedMovesPerSecond = 2.5f;
// How far past a flight's computed landing its tick is asked for (engine
// seconds): the flights add up their time in single precision.
const double kAnimWakeMargin = 0.001;

const char* const kGroupNames[HEARTS_NUM_SEAT_GROUPS] = {"Hand", "Pass", "PRec", "Play", "Win", "Score"};

enum {
  LOG_SERVER_TICK,
  LOG_WAIT_VARS,
  LOG_NO_CLIENT,
  LOG_STATE,
  LOG_WAIT_CLIENTS,
  LOG_WAIT_DEAL,
  LOG_WAIT_PLAY,
  LOG_ERROR,
};
}  // namespace

Hearts::Hearts(HeartsTableHost* host) : host_(host ? host : &default_host_) {
  memset(&setup_, 0, sizeof(setup_));
  RulesSetDefaultRules(&setup_.rules);
  PlayersSetDefaultSettings(&setup_.players);
  EngSafeStrcpy(setup_.local_name, "You", sizeof(setup_.local_name));
  setup_.local_seat = 0;
  memset(&state_, 0, sizeof(state_));
  state_.deal_step = 255;
  passing_.reset(new Passing(this));
  playing_.reset(new Playing(this));
  scripts_.reset(new Scripts(this));
  mp_.reset(new HeartsMp(this));
  cards_.reset(new Cards(CardsOwnerKey()));
  loader_.reset(new LoadCards(CardsOwnerKey(), cards_.get()));
  cards_->AcesAreHigh();
  cards_->UpdateSetCardAdjustmentsCallback(Hearts_SetCardAdjustment, this);
  cards_->AnimSetOverallSpeed(kCardAnimSpeed);
  cards_->AnimSetMoveOneByOneTimeSpeedMult(kTimedMovesPerSecond);
  // Until the table has its pictures nobody sees the cards move.
  cards_->AnimSetMotionDrawn(0);
  char name[32];
  snprintf(name, sizeof(name), "%s: Deck", GetGameName());
  deck_.reset(new CardGroup(cards_.get(), name));
  for (int s = 0; s < 5; s++) {
    for (int t = 0; t < HEARTS_NUM_SEAT_GROUPS; t++) {
      snprintf(name, sizeof(name), "%s: %s%d", GetGameName(), kGroupNames[t], s);
      groups_[s][t].reset(new CardGroup(cards_.get(), name));
    }
  }
  InitCardGroups();
  SetsSetDefaultOptions(&set_options_);
}

Hearts::~Hearts() {
  EndGame();
  mp_.reset();
  DestroyPlayerTextures();
  // The deck (drawn through the engine) goes before the engine.
  card_deck_.reset();
}

void Hearts::SetScriptFolder(int seat, const char* folder) { scripts_->SetScriptFolder(seat, folder); }

void Hearts::LogWaiting(double* next, double interval, const char* fmt, ...) {
  if (eng_main_current_time < *next) return;
  *next = eng_main_current_time + interval;
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof(text), fmt, ap);
  va_end(ap);
  DebugGameInfo(GetGameName(), "%s", text);
}

void Hearts::DeleteServerAndClients() {
  vars_ = nullptr;
  for (auto& c : clients_) c.reset();
  server_.reset();
}

// --- Set-up ------------------------------------------------------------------

char Hearts::SetupNewGame(char type) {
  DebugGameInfo(GetGameName(), "H> Setting up new game (type %d).", type);
  DeleteServerAndClients();
  memset(&state_, 0, sizeof(state_));
  game_over_said_ = 0;
  state_.deal_step = 255;
  InitCardGroups();
  state_.game_type = static_cast<EngUInt8>(type);
  state_.main_state = TABLE_MS_UNSET;
  net_seat_ = -1;
  if (type == HEARTS_GAME_NETWORK) {
    if (SetupNetworkGame()) return 1;
    AbortGame();
    return 0;
  }
  if (type != HEARTS_GAME_LOCAL) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad game type %d.", type);
    AbortGame();
    return 0;
  }
  const int n = setup_.players.num_seats;
  if (n < 1 || n > 5) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players %d.", n);
    AbortGame();
    return 0;
  }
  local_seat_ = setup_.local_seat >= 0 ? 0 : -1;
  view_seat_ = local_seat_ >= 0 ? local_seat_ : 0;
  UpdateCardPlacesNeeded();
  server_.reset(new GameServer(this));
  if (!server_->Setup(n, local_seat_)) {
    AbortGame();
    return 0;
  }
  if (reproducible_deals_) server_->SetReproducibleDeals(deal_seed_);
  for (int p = 0; p < n; p++) clients_[p].reset(new GameClient(this, p));
  vars_ = clients_[view_seat_]->GetVars();
  for (int p = 0; p < n; p++) {
    if (p == local_seat_) {
      server_->SetupPlayer(p, 0, setup_.local_name, setup_.local_user_id, 0);
    } else {
      server_->SetupPlayer(p, 0, nullptr, 0, 0);
    }
  }
  if (!server_->NewGame()) {
    AbortGame();
    return 0;
  }
  for (int p = 0; p < n; p++) clients_[p]->Setup();
  for (int s = 0; s < 5; s++) {
    plate_shown_[s] = 0;
    plate_shown_until_[s] = 0.0;
  }
  return 1;
}

char Hearts::SetupNetworkGame() {
  HeartsMpGame* g = mp_->GetGame();
  if (!g) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mp game.");
    return 0;
  }
  const int n = g->GetNumSeats();
  const int humans = g->GetNumPlayers();
  net_seat_ = g->GetLocalPlayerNumber();
  if (n < 3 || n > 5 || humans < 1 || humans > n || net_seat_ < 0 || net_seat_ >= humans) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad seats %d, players %d, local %d.", n, humans, net_seat_);
    return 0;
  }
  setup_.players.num_seats = static_cast<EngUInt8>(n);
  local_seat_ = setup_.local_seat >= 0 ? net_seat_ : -1;
  view_seat_ = net_seat_;
  UpdateCardPlacesNeeded();
  if (!g->IsServer()) {
    // A guest: one client, fed by the host's server through the transport.
    clients_[net_seat_].reset(new GameClient(this, net_seat_));
    vars_ = clients_[net_seat_]->GetVars();
    clients_[net_seat_]->Setup();
    return 1;
  }
  server_.reset(new GameServer(this));
  if (!server_->Setup(n, local_seat_)) return 0;
  if (reproducible_deals_) server_->SetReproducibleDeals(deal_seed_);
  // A room player who left an earlier game keeps its seat, played by the
  // computer here.
  auto remote = [&](int p) { return p < humans && p != net_seat_ && !g->HasHumanPlayerLeft(p); };
  for (int p = 0; p < n; p++) {
    if (!remote(p)) clients_[p].reset(new GameClient(this, p));
  }
  vars_ = clients_[view_seat_]->GetVars();
  for (int p = 0; p < n; p++) {
    const MpPgPlayerInfo* info = p < humans ? g->GetPlayerDetails(p) : nullptr;
    if (p == local_seat_) {
      server_->SetupPlayer(p, 0, info ? info->name : setup_.local_name, info ? info->user_id : 0, 0);
    } else if (remote(p)) {
      server_->SetupPlayer(p, 1, info ? info->name : nullptr, info ? info->user_id : 0, 0);
    } else if (p == net_seat_ && info) {
      // This machine's seat played by its script is still its player's
      // seat, under the player's name.
      server_->SetupPlayer(p, 0, info->name, info->user_id, 0);
    } else {
      server_->SetupPlayer(p, 0, nullptr, 0, 0);
    }
  }
  if (resume_vars_) {
    if (!StartNetworkGameFromSavedState(*resume_vars_)) return 0;
  } else if (!server_->NewGame()) {
    return 0;
  }
  for (int p = 0; p < n; p++) {
    if (clients_[p]) clients_[p]->Setup();
  }
  // A headless host's clients do not move the table on their own: it is
  // put where the resumed state stands.
  if (resume_vars_ && state_.main_state == TABLE_MS_UNSET) UpdateStateFromServerVars(1);
  return 1;
}

char Hearts::StartNetworkGameFromSavedState(const GameServerVars& saved) {
  // The seats just set up say who plays each seat now (this machine, a
  // remote player of the room, a computer player); the game itself, its
  // cards and scores, is the saved one.
  const GameServerVars& fresh = *server_->GetVars();
  if (saved.num_players != fresh.num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The saved game has %d seats, the table %d.", saved.num_players,
                  fresh.num_players);
    return 0;
  }
  GameServerVars v = saved;
  v.valid = 1;
  v.program_version = fresh.program_version;
  v.network_version = fresh.network_version;
  for (int p = 0; p < v.num_players; p++) {
    GameServerPlayerVars& pl = v.players[p];
    const GameServerPlayerVars& now = fresh.players[p];
    if (strncmp(pl.name, now.name, sizeof(pl.name)) != 0) {
      DebugGameInfo(GetGameName(), "H> Seat %d was played by %.20s, now by %.20s.", p, pl.name, now.name);
    }
    GameServer_CopySeatPlayer(&pl, now);
  }
  DebugGameInfo(GetGameName(), "H> Resuming a saved network game (hand %d, trick %d).", v.hands_played,
                v.pv.num_tricks);
  return server_->UpdateFromVars(&v);
}

char Hearts::SendMessageToMpOpp(int seat, EngUInt8 id, const void* payload, EngUInt32 size) {
  return mp_->SendMessageToClient(seat, id, payload, size);
}

char Hearts::SendMessageFromGameClientToGameServer(int, EngUInt8 id, const void* payload, EngUInt32 size) {
  return mp_->SendMessageToServer(id, payload, size);
}

char Hearts::SetupGameClientForComputerPlayerReplacingMpOpp(int seat) {
  if (seat < 0 || seat >= 5) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d.", seat);
    return 0;
  }
  clients_[seat].reset(new GameClient(this, seat));
  clients_[seat]->JustTakenOverMpPlayer();
  return 1;
}

char Hearts::IncomingMessageFromGameClientForGameServer(int seat, EngUInt8 id, const void* data, EngUInt32 size) {
  if (!server_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game server.");
    return 0;
  }
  const GameServerVars* v = server_->GetVars();
  if (seat < 0 || seat >= v->num_players || v->players[seat].type != 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Message %d from seat %d that is not a remote seat.", id, seat);
    return 0;
  }
  return server_->IncomingMessageFromGameClient(seat, id, data, size);
}

char Hearts::IncomingMessageFromGameServerForLocalGameClient(EngUInt8 id, const void* data, EngUInt32 size) {
  GameClient* c = net_seat_ >= 0 ? clients_[net_seat_].get() : nullptr;
  if (!c) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No local client.");
    return 0;
  }
  return c->IncomingMessageFromGameServer(id, data, size, 0);
}

char Hearts::CanPlayerBeTakenOverAtThisTime() {
  // Not while cards fly or the deal is shown: the seat's client would start
  // from a state the table is still moving to.
  return !IsAnyMoving() && state_.main_state != TABLE_MS_DEALING;
}

char Hearts::WaitsForAnotherMachine() {
  if (state_.game_type != HEARTS_GAME_NETWORK || !VarsOk() || IsAnyMoving()) return 0;
  if (state_.main_state == TABLE_MS_PASSING) {
    const PassBlock& b = state_.pass;
    if (b.phase != PASS_STATE_CHOOSING) return 0;
    const int ctp = vars_->cards_to_pass;
    char others_choosing = 0;
    for (int s = 0; s < vars_->num_players && s < 5; s++) {
      const PassSeatRecord& r = b.seats[s];
      if (!HasGameClient(s)) {
        if (r.showing_step == 1 || vars_->pass[s].count > r.count) return 0;
        if (r.count < ctp) others_choosing = 1;
      } else if (s == local_seat_) {
        if (r.count < ctp || r.send_time != 0.0 || r.undo_step != 0) return 0;
      } else if (vars_->players[s].type == 1) {
        if (r.choose_step != 6) return 0;
      } else if (r.count < ctp || r.showing_step != 2) {
        return 0;
      }
    }
    return others_choosing;
  }
  if (state_.main_state != TABLE_MS_PLAYING) return 0;
  const PlayRecord& p = state_.play;
  const int cur = p.cur_player;
  if (p.play_state != PLAY_STATE_DOING_ROUND || p.trick_state != TRICK_WAIT_FOR_OPP_CARD || cur < 0 ||
      cur >= vars_->num_players || HasGameClient(cur)) {
    return 0;
  }
  const GameServerPlayingVars* spv = playing_->GetServerPlayVars();
  return spv && !spv->players[cur].played ? 1 : 0;
}

const GameServerVars* Hearts::GetGameRecord(GameSeatDepartures* departures) {
  if (server_) {
    if (departures) *departures = server_->GetDepartures();
    return server_->GetVars()->valid == 1 ? server_->GetVars() : nullptr;
  }
  GameClient* own = net_seat_ >= 0 && net_seat_ < 5 ? clients_[net_seat_].get() : nullptr;
  const GameServerVars* record = own ? own->GetHostState() : nullptr;
  if (!record || record->valid != 1) return nullptr;
  if (departures) *departures = own->GetDepartures();
  return record;
}

char Hearts::TakeOverGameServerRole(int old_host_seat) {
  HeartsMpGame* g = mp_->GetGame();
  GameClient* own = net_seat_ >= 0 ? clients_[net_seat_].get() : nullptr;
  if (!g || !own || server_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  // The host's state as of its last message here, every pile as the host
  // held it (this machine's replica of its server). The table's own cards
  // may be ahead of it (a card of this seat played here and sent, which the
  // lost host never took) or behind it (passes still being handed over):
  // the table follows the new server's state once it has it.
  const GameServerVars* host_state = own->GetHostState();
  if (!host_state || host_state->valid != 1 || own->GetVars()->valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No state to take over.");
    return 0;
  }
  GameServerVars copy = *host_state;
  const int n = copy.num_players;
  // Once this table is past the deal, every seat has shown it: the reports
  // of it went to the old host, and the new server must not wait for them.
  if (state_.main_state > TABLE_MS_DEALING) {
    for (int p = 0; p < n && p < GS_MAX_PLAYERS; p++) {
      copy.players[p].deal_state = copy.main_state == GS_MS_DEALING ? 1 : 2;
    }
  }
  // Who plays each seat now: this machine's player, the other players still
  // in the room, and computer players for the rest (the old host's seat too).
  const int humans = g->GetNumPlayers();
  for (int p = 0; p < n; p++) {
    const bool remote_human = p < humans && p != net_seat_ && p != old_host_seat &&
                              !g->GetRoom()->HasPlayerLeft(static_cast<signed char>(p));
    copy.players[p].type = p == local_seat_ ? 0 : (remote_human ? 2 : 1);
  }
  server_.reset(new GameServer(this));
  if (!server_->Setup(n, local_seat_)) return 0;
  // The state goes in whole before any client hears from the new server,
  // with the seats the old host gave away and those given away now.
  *server_->GetVarsForChange() = copy;
  // A seat the computer plays from now on plays (and shows) as a computer.
  for (int p = 0; p < n; p++) {
    if (copy.players[p].type == 1 && host_state->players[p].type != 1) server_->GiveComputerPersona(p);
  }
  GameSeatDepartures departures = own->GetDepartures();
  GameServer_NoteDepartures(host_state->players, copy, &departures);
  server_->SetDepartures(departures);
  for (int p = 0; p < n; p++) {
    if (copy.players[p].type == 1 && !clients_[p]) {
      clients_[p].reset(new GameClient(this, p));
      clients_[p]->JustTakenOverMpPlayer();
    }
  }
  DebugGameInfo(GetGameName(), "H> Took over the game server from seat %d.", old_host_seat);
  server_->TellAllClientsToUpdateTheirServerVars();
  // A hand the old host scored but never followed with a deal starts now
  // (this table may have started it already as it took the state); every
  // client is then told the new hand's state as one to follow.
  const GameServerVars* now = server_->GetVars();
  if (now->main_state == GS_MS_HAND_DONE && !now->game_over && state_.main_state == TABLE_MS_WAITING_TO_DEAL) {
    server_->ReadyToStartNextNewHand(0);
  }
  if (now->hands_played != copy.hands_played || now->main_state != copy.main_state) {
    server_->TellAllClientsToUpdateTheirServerVars();
  }
  return 1;
}

void Hearts::AbortGame() {
  host_->ReturnToMainMenu();
  DeleteServerAndClients();
  host_->ShowErrorPopup("Sorry",
                        "The game had to be aborted.\n\nCheck the logs in the \"About\" screen for more information.");
}

void Hearts::EndGame() {
  if (server_ || vars_) DebugNote(0, "H> Ending game.");
  cards_->AnimCancel();
  DeleteServerAndClients();
}

void Hearts::GameLoaded() {
  char status[256];
  EngSafeStrcpy(status, state_.status, sizeof(status));
  SetStatusBarText(status);
  if (state_.main_state == TABLE_MS_DEALING) deal_start_time_ = eng_main_current_time + 0.5;
  // The engine clock restarts near zero with each run, so a pending pass sent
  // at an old session's time would wait that long: it goes out now instead.
  for (int s = 0; s < 5; s++) {
    if (state_.pass.seats[s].send_time != 0.0) state_.pass.seats[s].send_time = eng_main_current_time;
  }
  passing_->SetTimes(-1);
  playing_->SetTimes(-1);
}

void Hearts::UpdateTimeVars() {
  passing_->UpdateTimeVars();
  playing_->UpdateTimeVars();
}

void Hearts::ResolutionChanged() {
  char status[256];
  EngSafeStrcpy(status, state_.status, sizeof(status));
  SetStatusBarText(status);
}

// --- Per frame ---------------------------------------------------------------

void Hearts::Tick() {
  if (version_mismatch_) {
    version_mismatch_ = 0;
    host_->ReturnToMainMenu();
    state_.game_type = HEARTS_GAME_LOCAL;
    host_->ShowErrorPopup("", "The game was ended as versions are not compatible.");
    return;
  }
  if (host_broke_rules_) {
    // The room ends the game for this machine (the table's game with it), so
    // nothing of this tick goes on.
    host_broke_rules_ = 0;
    mp_->HostBrokeTheRules();
    return;
  }
  MainTick();
  // Flights nobody sees are not drawn frame by frame: the next tick is
  // wanted when the first of them ends (the table's steps wait for that;
  // the tick catches up the starts and landings before it), or, when their
  // sounds are heard, when one of them next starts or lands (a little after,
  // so that the tick's time surely reaches it). Seen ones move every frame.
  if (cards_->AnimAreAnyAnimsOn()) {
    const float left = cards_->AnimIsMotionDrawn()          ? 0.0f
                       : cards_->AnimHasPlaySoundCallback() ? cards_->AnimSecondsToNextChange()
                                                            : SecondsToUnseenFlightsEnd();
    EngMainTickNeededBy(eng_main_current_time + (left > 0 ? left + kAnimWakeMargin : 0.0));
  }
}

// The first end of the flights nobody sees, a card's flight to or from a
// hand counted with the hand's re-alignment that its landing starts: at the
// landing itself nothing else waits (the seat is still moving), and the tick
// at the re-alignment's end catches up both.
float Hearts::SecondsToUnseenFlightsEnd() {
  float next = 1.0e30f;
  for (int slot = 0; slot < CARDS_NUM_ANIMS; slot++) {
    const float end = cards_->AnimSecondsToEnd(slot);
    if (end < 1.0e30f) next = std::min(next, end + passing_->SecondsOfRealignAfterLanding(slot));
  }
  return next;
}

char Hearts::ClockReached(double when) {
  if (eng_main_current_time >= when) return 1;
  EngMainTickNeededBy(when);
  return 0;
}

void Hearts::MainTick() {
  if (game_over_pending_) game_over_pending_ = 0;
  mp_->Tick();
  if (server_ && !server_->Tick()) {
    LogWaiting(&next_log_[LOG_SERVER_TICK], 2.0, "Game server Tick failed.");
    return;
  }
  if (!VarsOk()) {
    LogWaiting(&next_log_[LOG_WAIT_VARS], 2.0, "Hearts> Waiting for vars...");
    if (clients_[view_seat_]) clients_[view_seat_]->Tick();
    return;
  }
  if (server_) {
    for (int p = 0; p < vars_->num_players; p++) {
      if (clients_[p]) clients_[p]->Tick();
    }
  } else if (clients_[view_seat_]) {
    clients_[view_seat_]->Tick();
  } else {
    LogWaiting(&next_log_[LOG_NO_CLIENT], 1.0, "No local client.");
    return;
  }
  // The card animations run on the engine clock: each tick advances them by
  // the time since the last one, as the flights before them did.
  const double now = eng_main_current_time;
  const float step = anim_time_ >= 0.0 && now > anim_time_ ? static_cast<float>(now - anim_time_) : 0.0f;
  anim_time_ = now;
  if (cards_->AnimAreAnyAnimsOn()) {
    cards_->AnimTickBy(step);
    host_->MovementOccurred();
  }
  scripts_->Tick();
  if (!VarsOk()) return;
  for (int s = 0; s < 5; s++) {
    if (plate_shown_[s] && eng_main_current_time >= plate_shown_until_[s]) plate_shown_[s] = 0;
    if (plate_shown_[s]) EngMainTickNeededBy(plate_shown_until_[s]);
  }
  const GameServerVars* v = vars_;
  switch (state_.main_state) {
    case TABLE_MS_UNSET: LogWaiting(&next_log_[LOG_STATE], 3.0, "Hearts> State unset..."); break;
    case TABLE_MS_WAITING_TO_DEAL: {
      const bool can_deal = v->main_state == GS_MS_DEALING || v->main_state == GS_MS_PASSING ||
                            (v->main_state == GS_MS_PLAYING && v->pass_kind == GS_PASS_ALT_NONE && v->pv.num_tricks == 0);
      if (!can_deal) {
        LogWaiting(&next_log_[LOG_WAIT_DEAL], 3.0, "Hearts> Waiting to deal (%d)...", v->main_state);
        break;
      }
      bool ready = true;
      for (int p = 0; p < v->num_players; p++) {
        if (clients_[p] && !IsClientReadyForDealing(p)) ready = false;
      }
      if (ready) {
        passing_->Init();
        playing_->Init(1);
        StartDealing();
      } else {
        LogWaiting(&next_log_[LOG_WAIT_CLIENTS], 3.0, "Hearts> Waiting for clients (%d)...", v->main_state);
      }
      break;
    }
    case TABLE_MS_DEALING:
      if (deal_start_time_ > 0.0 && ClockReached(deal_start_time_)) {
        deal_start_time_ = 0.0;
        DoDealAnims();
      }
      break;
    case TABLE_MS_PASSING:
      if (!server_ || server_->IsReadyForPassing()) {
        if (v->main_state == GS_MS_PASSING || v->main_state == GS_MS_PLAYING) {
          if (passing_->Tick()) state_.main_state = TABLE_MS_READY_TO_PLAY;
        } else {
          LogWaiting(&next_log_[LOG_WAIT_DEAL], 1.0, "Hearts> Waiting for server to be ready for passing (%d)...",
                     v->main_state);
        }
      } else {
        LogWaiting(&next_log_[LOG_WAIT_DEAL], 1.0, "Hearts> Server not ready for passing yet (%d)...", v->main_state);
      }
      break;
    case TABLE_MS_READY_TO_PLAY:
      if (v->ready_to_play && v->main_state == GS_MS_PLAYING) {
        DebugGameInfo(GetGameName(), "Hearts> Ready to play (lp:%d  nh:%d  l:%d  cp:%d  nr:%d).", local_seat_,
                      v->hands_played, v->pv.leader, v->pv.cur_player, v->pv.num_tricks);
        state_.main_state = TABLE_MS_PLAYING;
        playing_->Init(1);
      } else {
        LogWaiting(&next_log_[LOG_WAIT_PLAY], 3.0, "Hearts> Waiting to play...");
      }
      break;
    case TABLE_MS_PLAYING:
      if (playing_->Tick()) {
        DebugGameInfo(GetGameName(), "Hearts> Playing done.");
        if (vars_->game_over || vars_->main_state == GS_MS_GAME_OVER) {
          state_.main_state = TABLE_MS_GAME_OVER;
        } else if (!server_ || server_->ReadyToStartNextNewHand(0)) {
          state_.main_state = TABLE_MS_WAITING_TO_DEAL;
        } else {
          LogWaiting(&next_log_[LOG_WAIT_PLAY], 1.0, "Hearts> Waiting for server to be ready for next hand (%d,%d)...",
                     vars_->main_state, vars_->hands_played);
        }
      }
      break;
    case TABLE_MS_GAME_OVER:
      // A state the table stays in, not a wait: said once.
      if (!game_over_said_) DebugGameInfo(GetGameName(), "Hearts> Game is over.");
      game_over_said_ = 1;
      break;
    default: break;
  }
}

void Hearts::MoveMouseOnTable(float x, float y) {
  table_x_ = x;
  table_y_ = y;
  has_table_point_ = 1;
  if (state_.main_state == TABLE_MS_PLAYING) {
    playing_->MoveMouse(0);
  } else if (state_.main_state == TABLE_MS_PASSING) {
    passing_->MoveMouse();
  }
}

void Hearts::MouseButtonPressed(char button, char pressed) {
  if (VarsOk() && has_table_point_) {
    for (int s = 0; s < vars_->num_players; s++) {
      float px, py, a;
      GetPlatePlace(s, &px, &py, &a);
      if (fabsf(table_x_ - px) <= 4.0f && table_y_ <= py && table_y_ >= py - 2.5f) {
        if (!pressed && !plate_shown_[s]) {
          plate_shown_[s] = 1;
          plate_shown_until_[s] = eng_main_current_time + 1.5;
        }
        return;
      }
      plate_shown_[s] = 0;
    }
  }
  if (state_.main_state == TABLE_MS_PLAYING) {
    playing_->MouseButtonPressed(button, pressed, 0);
  } else if (state_.main_state == TABLE_MS_PASSING) {
    passing_->MouseButtonPressed(button, pressed, 0);
  }
}

int Hearts::GetCardNumberInGroupThatCursorIsOver(CardGroup* group) {
  if (!group || !has_table_point_) return -1;
  return group->GetCardNumberThatPointIsInside(table_x_, table_y_);
}

// --- State -------------------------------------------------------------------

char Hearts::ReadyToStartDealing() {
  const int ms = state_.main_state;
  if (ms == TABLE_MS_UNSET || ms == TABLE_MS_WAITING_TO_DEAL) {
    state_.main_state = TABLE_MS_WAITING_TO_DEAL;
    DebugGameInfo(GetGameName(), "H> Ready to start dealing.");
    return 1;
  }
  if (ms == TABLE_MS_PLAYING) {
    for (int s = 0; s < 5; s++) {
      for (int t : {HEARTS_HAND, HEARTS_PASS, HEARTS_PLAY, HEARTS_WIN}) {
        if (groups_[s][t]->GetNumCards()) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Not starting dealing as still cards on table for P%d.", s);
          return 0;
        }
      }
    }
    state_.main_state = TABLE_MS_WAITING_TO_DEAL;
    DebugGameInfo(GetGameName(), "H> Ready to start dealing.");
    return 1;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Not starting dealing as main vars state is %d.", ms);
  return 0;
}

char Hearts::IsClientReadyForDealing(int seat) {
  if (seat < 0 || seat > 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad client num %d.", seat);
    return 0;
  }
  GameClient* c = clients_[seat].get();
  if (!c) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No client %d.", seat);
    return 0;
  }
  auto count = [this, seat](int type) { return groups_[seat][type]->GetNumCards(); };
  const bool empty = !count(HEARTS_HAND) && !count(HEARTS_PASS) && !count(HEARTS_PLAY) && !count(HEARTS_WIN);
  if (c->IsReadyForDealing() && state_.main_state <= TABLE_MS_WAITING_TO_DEAL && VarsOk() &&
      vars_->main_state <= GS_MS_PASSING && !IsAnyMoving() && empty) {
    return 1;
  }
  if (VarsOk() && count(HEARTS_HAND) == vars_->cards_per_hand && deck_->GetNumCards() <= 2 && !count(HEARTS_PASS) &&
      !count(HEARTS_PLAY) && !count(HEARTS_WIN)) {
    DebugNote(0, "H> Looks like dealing has already finished.");
    c->NeedToUpdateVarsFromServerSoon(vars_->main_state, 0);
  }
  return 0;
}

void Hearts::FillDeckFromVars() {
  Hearts_FillCardGroupFromBasicCards(deck_.get(), vars_->deck, vars_->deck_count, 0);
}

void Hearts::StartDealing() {
  if (!vars_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return;
  }
  if (vars_->valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars are not setup (%d).", vars_->valid);
    return;
  }
  StatusBarPrintf("%s is dealing", vars_->players[vars_->dealer].name);
  state_.main_state = TABLE_MS_DEALING;
  state_.deal_step = 0;
  deal_start_time_ = eng_main_current_time + EngMiscRandRangeDouble(0.1, 0.3, 0);
  SetPlayersInactive(-1);
  LoadPlayerTextures(1);
  // The groups of a new game are set up; a later hand's are re-placed (the
  // pass piles follow the hand's pass). The deck takes the server's order.
  if (groups_[0][HEARTS_HAND]->IsSetup() && deck_->IsSetup()) {
    UpdateCardGroups();
  } else {
    SetupCardGroups();
  }
  FillDeckFromVars();
  DebugGameInfo(GetGameName(), "H> Starting dealing.");
}

void Hearts::DoDealAnims() {
  if (!vars_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return;
  }
  if (vars_->valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars are not setup.");
    return;
  }
  if (state_.deal_step != 0) {
    DealAnimsDone();
    return;
  }
  const int n = vars_->num_players;
  const int total = vars_->cards_per_hand * n;
  if (deck_->GetNumCards() < total) FillDeckFromVars();
  // The local seat's cards arrive sorted: they are collected in deal order,
  // sorted, and written back into the same deck positions.
  if (local_seat_ >= 0) {
    CardBasic mine[GS_MAX_CARDS_IN_HAND];
    int at[GS_MAX_CARDS_IN_HAND];
    int m = 0;
    for (int k = 1; k <= total && m < GS_MAX_CARDS_IN_HAND; k++) {
      if ((k + vars_->dealer) % n != local_seat_) continue;
      at[m] = total - k;
      const Card* c = deck_->GetCard(total - k);
      mine[m++] = {static_cast<EngInt8>(c->GetSuit()), static_cast<EngInt8>(c->GetRank())};
    }
    GameServer_SortCardBasicGroup(mine, m);
    for (int i = 0; i < m; i++) deck_->GetCard(at[i])->SetSuitAndRank(mine[i].suit, mine[i].rank);
  }
  // One card at a time from the top of the deck, each to its seat's next place.
  cards_->AnimSetMoveOneByOneTimeSpeedMult(kDealCardsPerSecond);
  if (ClaimAnimSlot(0, 0) < 0 || !cards_->AnimMoveCardsBetweenGroupsBegin(total, 1, kDealSpeed, DoDealAnims_Static, this)) {
    DealAnimsDone();
    return;
  }
  for (int k = 1; k <= total; k++) {
    const int seat = (k + vars_->dealer) % n;
    cards_->AnimMoveCardsBetweenGroupsAddCard(deck_.get(), total - k, groups_[seat][HEARTS_HAND].get(), (k - 1) / n,
                                              IsHandFaceUp(seat), 1);
  }
  cards_->AnimMoveCardsBetweenGroupsEnd(1);
  AnimSetAnimationSounds(1);
  state_.deal_step = 2;
}

void Hearts::DoDealAnims_Static(int, void* hearts) {
  DebugAssert(hearts != nullptr, __PRETTY_FUNCTION__, "No hearts");
  static_cast<Hearts*>(hearts)->DoDealAnims();
}

void Hearts::DealAnimsDone() {
  DebugGameInfo(GetGameName(), "H> Deal animations done.");
  if (!vars_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return;
  }
  SetStatusBarText(nullptr);
  state_.deal_step = 255;
  SetPlayersInactive(-1);
  deck_->RemoveAllCards();
  state_.main_state = TABLE_MS_PASSING;
  passing_->Init();
  for (int p = 0; p < 5; p++) {
    if (clients_[p]) clients_[p]->DealingDone();
  }
}

char Hearts::HasShownTheDeal(const GameServerVars* v, CardBasic (*dealt)[GS_MAX_CARDS_IN_HAND]) {
  const int n = v->num_players;
  const int total = v->cards_per_hand * n;
  if (v->main_state != GS_MS_DEALING || v->deck_count != total || total > GS_DECK_SIZE) return 0;
  // Dealt as the server deals: from the top of the deck, from the seat after
  // the dealer.
  for (int k = 0; k < total; k++) dealt[(v->dealer + 1 + k) % n][k / n] = v->deck[total - 1 - k];
  for (int s = 0; s < n; s++) {
    CardBasic held[GS_MAX_CARDS_IN_HAND + GS_MAX_CARDS_TO_PASS];
    int count = std::max(0, GetTableCardGroup(TABLE_GROUP_HAND, s, held, GS_MAX_CARDS_IN_HAND));
    count += std::max(0, GetTableCardGroup(TABLE_GROUP_PASS, s, held + count, GS_MAX_CARDS_TO_PASS));
    if (count != v->cards_per_hand) return 0;
    for (int i = 0; i < count; i++) {
      if (!CardsIsCardBasicInCardBasicGroup(dealt[s], static_cast<signed char>(v->cards_per_hand), &held[i])) return 0;
    }
  }
  return 1;
}

void Hearts::UpdateStateFromServerVars(char reload_pictures) {
  if (!VarsOk()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars not ok.");
    return;
  }
  if (IsAnyMoving()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Animations should not be on.");
    FinishAnyAnimations();
  }
  const GameServerVars* v = vars_;
  // A state of the deal this table has already shown (a new host's, taken
  // while the cards were dealt here): the hands stay as dealt, and the table
  // waits for the passes to begin instead of dealing the same cards again.
  CardBasic dealt[GS_MAX_PLAYERS][GS_MAX_CARDS_IN_HAND];
  const bool shown = (state_.main_state == TABLE_MS_PASSING || state_.main_state == TABLE_MS_READY_TO_PLAY) &&
                     HasShownTheDeal(v, dealt);
  SetupCardGroups();
  if (shown) {
    deck_->RemoveAllCards();
  } else {
    FillDeckFromVars();
  }
  for (int s = 0; s < v->num_players; s++) {
    const GameServerPileVars& pile = v->piles[s];
    CardBasic hand[GS_MAX_CARDS_IN_HAND];
    memcpy(hand, shown ? dealt[s] : pile.hand, sizeof(hand));
    const int held = shown ? v->cards_per_hand : pile.hand_count;
    const int hand_count = held < static_cast<int>(GS_MAX_CARDS_IN_HAND) ? held : static_cast<int>(GS_MAX_CARDS_IN_HAND);
    if (s == local_seat_) GameServer_SortCardBasicGroup(hand, hand_count);
    const std::unique_ptr<CardGroup>* g = groups_[s];
    Hearts_FillCardGroupFromBasicCards(g[HEARTS_HAND].get(), hand, static_cast<EngInt8>(hand_count), IsHandFaceUp(s));
    // The local human's chosen cards lie face up where they can see them.
    Hearts_FillCardGroupFromBasicCards(g[HEARTS_PASS].get(), pile.pass, pile.pass_count, IsHandFaceUp(s));
    g[HEARTS_PASS_REC]->RemoveAllCards();
    Hearts_FillCardGroupFromBasicCards(g[HEARTS_PLAY].get(), pile.play, pile.play_count, 1);
    Hearts_FillCardGroupFromBasicCards(g[HEARTS_WIN].get(), pile.win, pile.win_count, 0);
    g[HEARTS_SCORE]->RemoveAllCards();
  }
  passing_->Init();
  playing_->Init(1);
  for (int s = 0; s < v->num_players; s++) {
    state_.pass.seats[s].count = v->pass[s].count;
    memcpy(state_.pass.seats[s].chosen, v->pass[s].cards, sizeof(state_.pass.seats[s].chosen));
  }
  const int ss = v->main_state;
  bool no_complaint = false;
  if (state_.main_state == TABLE_MS_UNSET) ReadyToStartDealing();
  if (state_.main_state == TABLE_MS_DEALING) StatusBarPrintf("%s is dealing", v->players[v->dealer].name);
  if (shown) {
    state_.main_state = TABLE_MS_PASSING;
    no_complaint = true;
    DebugInfo("H> UpdateState: Keeping the deal shown here while the server waits for the others");
    // A new host's server counts the deal shown only from reports it had
    // itself.
    for (int p = 0; p < v->num_players; p++) {
      if (clients_[p] && v->players[p].deal_state == 0) clients_[p]->DealingDone();
    }
  } else if (state_.main_state == TABLE_MS_PASSING && ss == GS_MS_DEALING) {
    if (v->deck_count >= 50) {
      state_.main_state = TABLE_MS_WAITING_TO_DEAL;
      DebugInfo("H> UpdateState: Re-dealing as server is dealing and we are passing");
    } else {
      no_complaint = true;
      DebugInfo("H> UpdateState: Not re-dealing as looks like server is about to finish dealing");
    }
  }
  if (state_.main_state == TABLE_MS_WAITING_TO_DEAL) {
    if (ss == GS_MS_PASSING) {
      state_.main_state = TABLE_MS_PASSING;
      DebugInfo("H> UpdateState: Starting passing as server is passing and we are waiting for deal");
    } else if (ss == GS_MS_PLAYING) {
      state_.main_state = TABLE_MS_PASSING;
      DebugInfo("H> UpdateState: Going back to passing as server is passing and we are waiting for deal");
    } else if (ss == GS_MS_HAND_DONE) {
      if (server_) server_->ReadyToStartNextNewHand(0);
      DebugInfo("H> UpdateState: Telling server that we are ready to start hand.");
    }
  }
  // A new host's state from before the passes ended, which this table had
  // already been told of: the passes again, from the state's hands.
  if (state_.main_state == TABLE_MS_PLAYING && ss == GS_MS_PASSING) {
    state_.main_state = TABLE_MS_PASSING;
    DebugInfo("H> UpdateState: Going back to passing as server is passing and we are playing");
  }
  if (state_.main_state == TABLE_MS_READY_TO_PLAY && ss == GS_MS_PASSING) {
    state_.main_state = TABLE_MS_DEALING;
    DebugInfo("H> UpdateState: Going back to passing cards");
  }
  if (state_.main_state == TABLE_MS_DEALING) {
    if (ss == GS_MS_DEALING) {
      state_.main_state = TABLE_MS_WAITING_TO_DEAL;
      DebugInfo("H> UpdateState: Going back to waiting to deal");
    } else if (ss == GS_MS_PASSING) {
      state_.main_state = TABLE_MS_PASSING;
      DebugInfo("H> UpdateState: Going on to passing from dealing");
    } else if (ss == GS_MS_PLAYING) {
      state_.main_state = TABLE_MS_PLAYING;
      DebugInfo("H> UpdateState: Going on to playing from dealing");
    }
  }
  if ((state_.main_state == TABLE_MS_PASSING || state_.main_state == TABLE_MS_READY_TO_PLAY) && ss == GS_MS_PLAYING) {
    state_.main_state = TABLE_MS_PLAYING;
    DebugInfo("H> UpdateState: Starting playing as server is playing");
  }
  if (state_.main_state == TABLE_MS_PLAYING && (ss == GS_MS_HAND_DONE || ss == GS_MS_DEALING)) {
    if (v->game_over) {
      state_.main_state = TABLE_MS_GAME_OVER;
      DebugInfo("H> UpdateState: Going to game over from playing");
    } else {
      for (int s = 0; s < 5; s++) groups_[s][HEARTS_WIN]->RemoveAllCards();
      if (server_) server_->ReadyToStartNextNewHand(0);
      state_.main_state = TABLE_MS_WAITING_TO_DEAL;
      DebugInfo("H> UpdateState: Going on to next hand");
    }
  }
  if (state_.main_state == TABLE_MS_PLAYING && v->game_over) {
    state_.main_state = TABLE_MS_GAME_OVER;
    DebugInfo("H> UpdateState: Going from playing to game over");
  }
  static const int kExpected[7] = {-1, GS_MS_DEALING, -1, GS_MS_PASSING, -1, GS_MS_PLAYING, GS_MS_GAME_OVER};
  if (kExpected[state_.main_state] != ss && !no_complaint) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Our state is %d but server state is %d.", state_.main_state, ss);
  }
  if (state_.main_state == TABLE_MS_PLAYING && ss == GS_MS_PLAYING) {
    PlayRecord* r = &state_.play;
    r->num_players = v->num_players;
    r->trick_num = v->pv.trick_num;
    r->cur_player = v->pv.cur_player;
    r->leader = v->pv.leader;
    r->winner = v->pv.winner;
    if (r->cur_player >= 0 && v->pv.players[r->cur_player].played) {
      if (r->play_state <= PLAY_STATE_WAITING_TO_START_ROUND) playing_->SetState(PLAY_STATE_DOING_ROUND);
      if (r->play_state == PLAY_STATE_DOING_ROUND && r->trick_state <= TRICK_WAITING_TO_FINISH) {
        playing_->SetRoundState(TRICK_WAITING_TO_FINISH);
      } else {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Our play state is %d:%d", r->play_state, r->trick_state);
      }
    }
  }
  if (reload_pictures) LoadPlayerTextures(0);
}

void Hearts::SeatGivenToTheComputer(int seat) {
  const GameServerVars* v = server_ ? server_->GetVars() : nullptr;
  if (!v || seat < 0 || seat >= v->num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d.", seat);
    return;
  }
  // Every player hears it, as when a player leaves.
  char line[128];
  snprintf(line, sizeof(line), "The computer will play for %s.", v->players[seat].name);
  DebugInfo("%s", line);
  if (mp_->IsGameSetup()) mp_->SendChatTextToAllPlayers(1, line);
}

void Hearts::GameIsOver() {
  if (game_over_pending_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Already set.");
    return;
  }
  game_over_pending_ = 1;
}

void Hearts::GameHasFinishedPlaying() {
  if (!vars_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return;
  }
  const GameServerVars* v = vars_;
  int sound = 22;
  if (v->num_winners > 0 && v->winners[0] == local_seat_) sound = 21;
  else if (v->num_losers > 0 && v->losers[0] == local_seat_) sound = 23;
  state_.game_over = 0;
  const int w = v->num_winners;
  auto name = [v](int i) { return v->players[v->winners[i]].name; };
  if (w == 1) {
    if (v->winners[0] == local_seat_) {
      SetStatusBarText("You have won the game!");
    } else {
      StatusBarPrintf("%s has won the game", name(0));
    }
  } else if (w == 2) {
    if (v->winners[0] == local_seat_ || v->winners[1] == local_seat_) {
      StatusBarPrintf("You and %s have won the game!", name(v->winners[0] == local_seat_ ? 1 : 0));
    } else {
      StatusBarPrintf("%s and %s have won the game", name(0), name(1));
    }
  } else if (w == 3) {
    StatusBarPrintf("%s, %s and %s have won the game", name(0), name(1), name(2));
  } else if (w >= 4) {
    SetStatusBarText("You did not win the game");
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game winners [B:%d].", w);
  }
  state_.game_over = 1;
  host_->GameFinished(sound);
}

char Hearts::FinishAnyAnimations() {
  if (!IsAnyMoving()) return 1;
  DebugInfo("H> Finishing anims as updating state...");
  // Advances the clock in the loop: the cards fly on engine time.
  const double stop = eng_main_current_time + kFinishAnimsSeconds;
  while (IsAnyMoving() && eng_main_current_time < stop) {
    eng_main_current_time += kFinishStep;
    cards_->AnimTickBy(static_cast<float>(kFinishStep));
  }
  anim_time_ = eng_main_current_time;
  if (IsAnyMoving()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Animations still on.");
    return 0;
  }
  DebugInfo("H> Done finishing anims.");
  return 1;
}

void Hearts::AnimSetAnimationSounds(char deal) {
  // Without anyone to play them the cards need no sound numbers.
  if (!cards_->AnimHasPlaySoundCallback()) return;
  if (deal) {
    cards_->AnimSetSoundsForAllCardsCB(HeartsAnimGetCardDealSoundCB, HeartsAnimGetCardDealSoundCB, this);
  } else {
    cards_->AnimSetSoundsForAllCardsCB(HeartsAnimGetCardPickupSoundCB, HeartsAnimGetCardDropSoundCB, this);
  }
}

int Hearts::AnimGetCardDealSound() { return 10 + static_cast<int>(NextSoundRandom() % 5); }
int Hearts::AnimGetCardPickupSound() { return 5 + static_cast<int>(NextSoundRandom() % 5); }
int Hearts::AnimGetCardDropSound() { return static_cast<int>(NextSoundRandom() % 5); }

int Hearts::HeartsAnimGetCardDealSoundCB(CardsAnimCard*, int, void* hearts) {
  DebugAssert(hearts != nullptr, __PRETTY_FUNCTION__, "No hearts");
  return static_cast<Hearts*>(hearts)->AnimGetCardDealSound();
}

int Hearts::HeartsAnimGetCardPickupSoundCB(CardsAnimCard*, int, void* hearts) {
  DebugAssert(hearts != nullptr, __PRETTY_FUNCTION__, "No hearts");
  return static_cast<Hearts*>(hearts)->AnimGetCardPickupSound();
}

int Hearts::HeartsAnimGetCardDropSoundCB(CardsAnimCard*, int, void* hearts) {
  DebugAssert(hearts != nullptr, __PRETTY_FUNCTION__, "No hearts");
  return static_cast<Hearts*>(hearts)->AnimGetCardDropSound();
}

EngUInt32 Hearts::NextSoundRandom() {
  // A generator of its own, so that the sounds leave the game's draws (and
  // a seed's games) as they are.
  sound_random_ = sound_random_ * 1664525u + 1013904223u;
  return sound_random_ >> 16;
}

void Hearts::SetPlayersActive(int seat, char state) {
  if (seat < 0 || seat >= 5) {
    for (int s = 0; s < 5; s++) state_.seats[s].plate = state;
    return;
  }
  state_.seats[seat].plate = state;
}

char Hearts::IsCardInAnyWinPile(const CardBasic* card) {
  if (!card) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!VarsOk()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars not ok.");
    return 0;
  }
  for (int s = 0; s < vars_->num_players; s++) {
    if (CardsIsCardBasicInCardBasicGroup(vars_->piles[s].win, vars_->piles[s].win_count, card)) return 1;
  }
  return 0;
}

signed char Hearts::PunishLocalPlayerIfQuits() {
  if (state_.main_state != TABLE_MS_WAITING_TO_DEAL && state_.main_state != TABLE_MS_GAME_OVER) {
    DebugNote(1, "Not expecting in state %d.", state_.main_state);
    return -1;
  }
  if (!VarsOk()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return -1;
  }
  if (local_seat_ < 0 || local_seat_ >= vars_->num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad lpn.");
    return -1;
  }
  if (vars_->game_over || GameServer_IsPlayerWinning(vars_, local_seat_)) return 0;
  EngInt32 highest = 0;
  for (int s = 0; s < vars_->num_players; s++) {
    if (vars_->players[s].total_score > highest) highest = vars_->players[s].total_score;
  }
  return highest >= RulesGetGameLength(&setup_.rules) / 3 ? 1 : 0;
}

int Hearts::GetCompPersonForPlayer(int seat, const GameServerVars* vars) {
  if (!vars) vars = vars_;
  if (!vars) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return 0;
  }
  if (seat < 0 || seat >= vars->num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d (%d).", seat, vars->num_players);
    return -1;
  }
  // The server may hand a persona index up to 5 to a taken-over seat; the
  // settings hold five, so a larger one is clamped to the last.
  int index = vars->players[seat].persona;
  if (index == 5) index = 4;
  if (index < 0 || index > 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad comp person index %d for pnum %d.", index, seat);
    return -1;
  }
  const int persona = setup_.players.persona[index];
  if (persona >= PLAYERS_NUM_PERSONAS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad comp person %d for player %d (index:%d).", persona, seat, index);
    return -1;
  }
  return persona;
}

char Hearts::GetAIPlayerForPlayer(int seat, const GameServerVars* vars, GameTablePersona* out) {
  const AiPlayer* ai = PlayersGetAiPlayer(GetCompPersonForPlayer(seat, vars));
  if (!ai || !out) return 0;
  EngSafeStrcpy(out->name, ai->first_name, sizeof(out->name));
  out->ai_level = ai->ai_level;
  out->speed = ai->speed;
  return 1;
}

int Hearts::GetPlayerRenderNum(int seat) const {
  if (!vars_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return seat;
  }
  const int n = vars_->num_players;
  if (n <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "NP: %d", n);
    return seat;
  }
  const int local = local_seat_ >= 0 ? local_seat_ : 0;
  return (seat - local + n) % n;
}

void Hearts::AnswerShootPopup(int button) { playing_->AfterShowShootPopup(button); }

int Hearts::HostLinkRenewals() { return mp_ ? mp_->HostLinkRenewals() : 0; }

void Hearts::SendNeedSyncMessageToServer() {
  // The table disagrees with its copy of the server's state: it starts again
  // from the next whole state, which its client asks for now (the server
  // answers it alone at once; its re-send to everyone comes at most every
  // 15 s). A table that keeps disagreeing asks again after a while.
  GameClient* c = clients_[view_seat_].get();
  if (!c || eng_main_current_time < next_sync_request_) return;
  next_sync_request_ = eng_main_current_time + kSyncRequestSeconds;
  DebugInfo("H> Sending need sync message to server.");
  c->NeedToUpdateVarsFromServerSoon(7, 0);  // reason 7: a game error
  const EngUInt8 zero = 0;
  c->SendMessageToGameServer(GS_MSG_CLIENT_NEEDS_SYNC, &zero, 1);
}

void Hearts::IncomingNeedCardsPassedMsgFromServer(GameClient*, const GsMsgNeedCardsPassed* msg) {
  passing_->IncomingNeedCardsPassedMsgFromServer(msg);
}

void Hearts::IncomingNeedCardPlayedMsgFromServer(GameClient*, const GsMsgNeedCardPlayed* msg) {
  playing_->IncomingNeedCardPlayedMsgFromServer(msg);
}

void Hearts::IncomingNeedShootTypeMsgFromServer(GameClient*, int seat) {
  playing_->IncomingNeedShootTypeMsgFromServer(seat);
}

// --- Status line ----------------------------------------------------------------

void Hearts::SetStatusBarText(const char* text) {
  if (state_.game_over) return;
  EngSafeStrcpy(state_.status, text ? text : "", sizeof(state_.status));
  if (state_.status[0]) DebugGameInfo(GetGameName(), "Hearts> \"%s\"", state_.status);
}

void Hearts::StatusBarPrintf(const char* fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof(text), fmt, ap);
  va_end(ap);
  SetStatusBarText(text);
}

void Hearts::SetMessageStr(const char* text) { EngSafeStrcpy(message_, text ? text : "", sizeof(message_)); }

// --- Scripts' view of the table ----------------------------------------------

int Hearts::GetTableCardGroup(int type, int seat, CardBasic* cards, int max) {
  CardGroup* group = nullptr;
  switch (type) {
    case TABLE_GROUP_DECK: group = deck_.get(); break;
    case TABLE_GROUP_HAND: group = GetCardGroup(seat, HEARTS_HAND); break;
    case TABLE_GROUP_PASS: group = GetCardGroup(seat, HEARTS_PASS); break;
    case TABLE_GROUP_PLAY: group = GetCardGroup(seat, HEARTS_PLAY); break;
    case TABLE_GROUP_WIN: group = GetCardGroup(seat, HEARTS_WIN); break;
    case TABLE_GROUP_SCORE: group = GetCardGroup(seat, HEARTS_SCORE); break;
    default: break;
  }
  if (!group) return -1;
  const int n = group->GetNumCards() < max ? group->GetNumCards() : max;
  for (int i = 0; i < n; i++) {
    const Card* c = group->GetCard(i);
    cards[i].suit = static_cast<EngInt8>(c->GetSuit());
    cards[i].rank = static_cast<EngInt8>(c->GetRank());
  }
  return n;
}

void Hearts::SetChosenPassCard(int seat, int index, const CardBasic* card) {
  if (seat >= 0 && seat < 5 && index >= 0 && index < 3 && card) state_.pass.seats[seat].chosen[index] = *card;
}

void Hearts::GetChosenPassCard(int seat, int index, CardBasic* card) {
  if (seat >= 0 && seat < 5 && index >= 0 && index < 3 && card) *card = state_.pass.seats[seat].chosen[index];
}

void Hearts::SetChosenPlayCard(int seat, const CardBasic* card) {
  if (seat < 0 || seat >= 5 || !card) return;
  state_.play.seats[seat].suit = card->suit;
  state_.play.seats[seat].rank = card->rank;
}

void Hearts::GetChosenPlayCard(int seat, CardBasic* card) {
  if (seat < 0 || seat >= 5 || !card) return;
  card->suit = state_.play.seats[seat].suit;
  card->rank = state_.play.seats[seat].rank;
}

void Hearts::SetMoonChoice(int seat, int choice) {
  if (seat >= 0 && seat < 5) state_.play.seats[seat].moon = static_cast<EngInt8>(choice);
}

int Hearts::GetMoonChoice(int seat) { return (seat >= 0 && seat < 5) ? state_.play.seats[seat].moon : -1; }

void HeartsTickWatch::Before(Hearts* hearts) {
  memcpy(&table_, hearts->GetState(), sizeof(table_));
  has_vars_ = hearts->VarsOk();
  if (has_vars_) memcpy(&vars_, hearts->GetVars(), sizeof(vars_));
}

bool HeartsTickWatch::Stepped(Hearts* hearts) const {
  if (memcmp(&table_, hearts->GetState(), sizeof(table_)) != 0 || has_vars_ != (hearts->VarsOk() != 0)) return true;
  return has_vars_ && memcmp(&vars_, hearts->GetVars(), sizeof(vars_)) != 0;
}
