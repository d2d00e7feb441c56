// The lobby client's lobby games: the games list the server announces, the
// creation, update and end of our own game, invitations, the game details
// the host sends its players, the lobby tick that carries out the overlay's
// requests, and the dispatcher of lobby messages 80 to 98.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "MpSystem.h"
#include "MpSystemJoinSearch.h"

namespace {
// Each announcement of a changed games list moves the request this far ahead, so a burst costs one
// request: announcements at 5.00 and 5.06 lead to a single one at about 5.16.
const double kGamesUpdateDelay = 0.1;
}

// Never returns null. A status without a text here, such as MPS_GP_FAILED, gives an empty string;
// the reason of a failure is in the slot's result, see MpSystemLobbyJoinResultText.
const char* MpSystemLobbyGamePlayerStatusText(int status) {
  switch (status) {
    case MPS_GP_HOST: return "Hosting.";
    case MPS_GP_INIT: return "Initialising...";
    case MPS_GP_CONNECTING: return "Connecting...";
    case MPS_GP_ESTABLISHING: return "Establishing...";
    case MPS_GP_WAITING: return "Waiting...";
    case MPS_GP_AWAITING_HOST: return "Awaiting host...";
    case MPS_GP_CONNECTED: return "Connected.";
    case MPS_GP_PREPARING: return "Perparing...";
    case MPS_GP_CONTACTING: return "Contacting...";
    default: return "";
  }
}

// Callers must be ready for null: it stands for the two results that have no text of their own,
// accepted and refused by the host. Unknown values get a general error text.
const char* MpSystemLobbyJoinResultText(int result) {
  switch (result) {
    case FHS_JOIN_ACCEPTED: return nullptr;
    case FHS_JOIN_ERROR: return "Problem connecting.";
    case FHS_JOIN_BUSY: return "Busy with other connection.";
    case FHS_JOIN_REFUSED: return "Does not want to play.";
    case FHS_JOIN_LATER: return "Prefers to play later.";
    case FHS_JOIN_NO_ANSWER: return "No response.";
    case FHS_JOIN_TIMED_OUT: return "Could not connect.";
    case FHS_JOIN_HOST_REFUSED: return nullptr;
    case FHS_JOIN_ENDED: return "Ended the connection.";
    default: return "Unknown Error.";
  }
}

namespace {
// Seconds on a steady clock, which a change of the system time does not move. LobbyTick measures
// the wait for the game id with it.
double RealNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// Every reported change passes through here. On the host a game details event first sends the game
// to the connected players and then reaches the callback, so code that changes a slot only has to
// raise the event. A game with the host alone, or one that is starting, is not sent.
void MpSystem::Event(int event, int value) {
  // The host's players see every change of its game.
  if (event == MPS_EVENT_GAME_DETAILS && created_ && !starting_ && game_.num_players > 1)
    LobbySendGameDetailsToAllClients();
  if (event_cb_) event_cb_(event_cb_context_, event, value);
}

// Null clears the text; a text too long for the field is cut.
void MpSystem::SetStatusText(const char* text) {
  snprintf(status_text_, sizeof(status_text_), "%s", text ? text : "");
  Event(MPS_EVENT_STATUS_TEXT);
}

// ---- requests from the main thread

void MpSystem::LobbyRequestCreateGame() {
  // The request functions only leave a flag for LobbyTick, which does the work. Two calls before
  // the tick gets to it count as one. The release store pairs with the acquire exchange there.
  req_create_.store(1, std::memory_order_release);
  RequestPosted();
}

void MpSystem::LobbyRequestJoinGame(int index) {
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    // The index is stored before the flag is raised, so a tick that sees the flag finds the index
    // that belongs to it.
    req_join_index_ = index;
  }
  req_join_.store(1, std::memory_order_release);
  RequestPosted();
}

// indices are positions in the players list. They are copied, so the caller's array need not
// outlive the call, and at most MPS_MAX_PLAYERS_ONLINE are kept. Whether each one is still valid
// is tested when LobbyInvitePlayersCB runs.
void MpSystem::LobbyRequestInvitePlayers(const signed char* indices, int count) {
  if (!indices || count < 1) return;
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    req_invite_count_ = count < MPS_MAX_PLAYERS_ONLINE ? count : MPS_MAX_PLAYERS_ONLINE;
    memcpy(req_invite_list_, indices, static_cast<size_t>(req_invite_count_));
  }
  req_invite_.store(1, std::memory_order_release);
  RequestPosted();
}

void MpSystem::LobbyRequestStartGame() {
  req_start_.store(1, std::memory_order_release);
  RequestPosted();
}

void MpSystem::LobbyRequestEndGame() {
  req_end_.store(1, std::memory_order_release);
  RequestPosted();
}

// Used for the player's answer and, with timed_out set, by DoMainTick3 when the deadline passes.
// Both values change under one lock, so the tick can't read the accept of one answer with the
// timed_out of another.
void MpSystem::LobbyAcceptOrRejectCurrentConnectionRequest(char accept, char timed_out) {
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    req_accept_ = accept;
    req_timed_out_ = timed_out;
  }
  req_answer_.store(1, std::memory_order_release);
  RequestPosted();
}

// ---- state

void MpSystem::ZeroCurrentGame() {
  // The zero fill must come first, since it would overwrite the unassigned peer ids that the loop
  // then writes into every slot.
  memset(&game_, 0, sizeof(game_));
  for (MpSystemLobbyGamePlayer& p : game_.players) MpBaseResetPeerID(&p.peer_id);
}

// Puts the lobby back to having no game, no join and no pending request. It does not close
// connections; LobbyExit does that first.
void MpSystem::LobbyInitVars() {
  games_.clear();
  requested_name_[0] = 0;
  created_ = joined_ = starting_ = false;
  ZeroCurrentGame();
  search_->RemoveAllClients();
  game_id_wait_until_ = 0;
  next_peer_join_ = -1;
  next_slot_punch_ = 0;
  memset(&request_, 0, sizeof(request_));
  MpBaseResetPeerID(&request_.peer_id);
  // Join clients are numbered from 0, so the zero from the memset above would name the first one;
  // -1 stands for none.
  request_.join_client = -1;
  details_request_ = games_update_ = false;
  details_request_time_ = games_update_time_ = 0;
  // A request posted before the reset must not be carried out on the state after it.
  for (std::atomic<char>* f : {&req_create_, &req_join_, &req_invite_, &req_start_, &req_end_, &req_answer_})
    f->store(0);
  start_waiting_ = false;
  start_game_ = nullptr;
  status_text_[0] = 0;
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Vars reset.", name_);
}

// The full way out, used when the host ends its game. Peers are removed before the variables are
// reset, while game_ still holds their ids. The result passed in is not used.
void MpSystem::LobbyExit(int) {
  LobbyRemovePeers();
  games_.clear();
  LobbyInitVars();
}

// Clears our part in one game but keeps the games list and the other requests. A waiting start
// request is dropped, because it was meant for the game that is now gone.
void MpSystem::LobbyRemoveCurrentGame() {
  LobbyRemovePeers();
  ZeroCurrentGame();
  created_ = joined_ = starting_ = false;
  req_start_.store(0);
}

// For a game that ended without our asking. The flags are cleared first, so the details sent to
// the server no longer show a game, and the game details event does not try to reach clients.
void MpSystem::DropCurrentGame() {
  LobbyRemoveCurrentGame();
  SendPlayersDetails();
  Event(MPS_EVENT_BUTTONS);
  Event(MPS_EVENT_GAME_DETAILS);
}

// A result of 0 keeps the slot's earlier result, so a plain status change does not erase a reason
// already stored. The time is renewed on each call, even when the status stays the same.
void MpSystem::SetSlotStatus(MpSystemLobbyGamePlayer* slot, int status, int result) {
  slot->status = status;
  if (result) slot->result = result;
  slot->status_time = EngMainUpdateCurrentTime();
}

// Marks the slot as failed but leaves it in the game. No event is raised here, so telling the
// display and the clients is up to the caller.
void MpSystem::LobbySetGamePlayersStatusToJoinFailed(int slot, int result) {
  if (slot < 0 || slot >= game_.num_players || slot >= MPS_MAX_GAME_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid gp num %d", name_, slot);
    return;
  }
  SetSlotStatus(&game_.players[slot], MPS_GP_FAILED, result);
}

// ---- lookups

const MpSystemLobbyGame* MpSystem::LobbyGetGame(int index) const {
  if (index < 0 || index >= static_cast<int>(games_.size())) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad game number: %lu", static_cast<unsigned long>(index));
    return nullptr;
  }
  // The pointer leads into games_ and is good only until the list is cleared or filled again,
  // which a games list request does.
  return &games_[static_cast<size_t>(index)];
}

bool MpSystem::LobbyHasUserCreatedAGame() const { return ControlIsUserLoggedIn() && created_; }

bool MpSystem::LobbyHasPlayerStartedGame() const { return ControlIsUserLoggedIn() && created_ && starting_; }

// Counts the host and the connected players only. A game with its host, one connected player and
// one still waiting gives 2, although num_players is 3.
int MpSystem::LobbyGetNumPlayersThatHaveJoinedGame(const MpSystemLobbyGame* game) const {
  if (!game || !ControlIsUserLoggedIn()) return 0;
  int n = 0;
  for (int i = 0; i < game->num_players && i < MPS_MAX_GAME_PLAYERS; i++)
    if (game->players[i].status == MPS_GP_CONNECTED || game->players[i].status == MPS_GP_HOST) n++;
  return n;
}

// Gives the slot in the current game, or -1. With report 0 a missing player is no error, which
// suits callers that only ask whether someone is in the game.
int MpSystem::LobbyGetPlayerNumberInLobbyGame(EngUInt16 table_id, MpUserID user_id, char report) const {
  if (!user_id) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad user id");
    return -1;
  }
  if (!created_ && !joined_) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No lobby game.");
    return -1;
  }
  for (int i = 0; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++)
    if (game_.players[i].table_id == table_id && game_.players[i].user_id == user_id) return i;
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Player [%u:%u] not found in lobby game.", table_id, user_id);
  return -1;
}

// Searches the same slots as LobbyGetPlayerNumberInLobbyGame but does not ask whether we created
// or joined a game. The pointer leads into game_, so it may mean another player once slots are
// removed or rewritten.
MpSystemLobbyGamePlayer* MpSystem::LobbyGetCurrentGamePlayerFromIDs(EngUInt16 table_id, MpUserID user_id,
                                                                   char report) {
  if (!table_id || !user_id) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid ids [%u][%u]", name_, table_id, user_id);
    return nullptr;
  }
  for (int i = 0; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++)
    if (game_.players[i].table_id == table_id && game_.players[i].user_id == user_id) return &game_.players[i];
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not find player %u>%u in game", name_, table_id, user_id);
  return nullptr;
}

// Two numberings are in use: a slot counts within the current game, a player number within the
// players list. This goes from slot to player number by way of the ids, and gives -1 for a player
// who is not in the list.
int MpSystem::LobbyGetPlayerNumForLobbyGamePlayerNum(int slot) const {
  if (slot < 0 || slot >= game_.num_players || slot >= MPS_MAX_GAME_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d", slot);
    return -1;
  }
  const int n = GetPlayerNumberFromIDs(game_.players[slot].table_id, game_.players[slot].user_id, 1, 0);
  if (n < 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d not in players list", slot);
  return n;
}

// Relies on the rule that slot 0 is the host.
int MpSystem::LobbyGetCurrentGameHostsPlayerNumber() const {
  if (game_.num_players < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No players in game");
    return -1;
  }
  const int n = GetPlayerNumberFromIDs(game_.players[0].table_id, game_.players[0].user_id, 1, 0);
  if (n < 0)
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot find host %u>%u in player list", game_.players[0].table_id,
                  game_.players[0].user_id);
  return n;
}

// A plain search by our ids, without regard to the slot found.
// LobbyGetOurGamePlayerNumberInCurrentGame also tests that the slot fits our role.
int MpSystem::LobbyGetOurPlayerNumberInLobbyGame(char report) const {
  if (!info_) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No info.");
    return -1;
  }
  if (!created_ && !joined_) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No lobby game.");
    return -1;
  }
  for (int i = 0; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++)
    if (game_.players[i].table_id == table_id_ && game_.players[i].user_id == info_->user_id) return i;
  if (report)
    DebugErrorAlt(__PRETTY_FUNCTION__, "Out player [%u:%u] was not found in lobby game.", table_id_, info_->user_id);
  return -1;
}

// Finds our slot and checks it against our role: the creator must be in slot 0 and a guest in any
// other. A slot that breaks the rule gives -1 just like a missing one, so callers can rely on the
// role of what they get.
int MpSystem::LobbyGetOurGamePlayerNumberInCurrentGame(char report) const {
  if (!info_ || (!created_ && !joined_)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Did not join or create a game", name_);
    return -1;
  }
  for (int i = 0; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++) {
    if (game_.players[i].table_id != table_id_ || game_.players[i].user_id != info_->user_id) continue;
    if (created_ && i != 0) {
      if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Found ourself not as host", name_);
      return -1;
    }
    if (joined_ && i == 0) {
      if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Found ourself as host", name_);
      return -1;
    }
    return i;
  }
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not find ourself in game", name_);
  return -1;
}

MpSystemLobbyGamePlayer* MpSystem::LobbyGetOurPlayerInCurrentGame(char report) {
  const int i = LobbyGetOurGamePlayerNumberInCurrentGame(report);
  return i < 0 ? nullptr : &game_.players[i];
}

// ---- games list

bool MpSystem::LobbyReadyForRequest(const char* func) const {
  // Common gate of everything that asks the server for something: logged in with a table id, and
  // no other exchange running. func is the caller's name, so that the log shows who was turned
  // away.
  if (!LoggedInWithTableId()) {
    DebugErrorAlt(func, info_ ? "Not logged in" : "Not setup ok");
    return false;
  }
  if (state_ != MPS_STATE_IDLE) {
    DebugErrorAlt(func, "State is %d", state_);
    return false;
  }
  return true;
}

bool MpSystem::LobbyGetGamesListFromFhServer() {
  if (!LobbyReadyForRequest(__PRETTY_FUNCTION__)) {
    // A failed attempt clears the update flag here; LobbyTick sets it again with a delay of one
    // second, while other callers leave it cleared.
    games_update_ = false;
    return false;
  }
  // The old list goes before the answer arrives, so games_ is empty until ProcessGamesList fills
  // it.
  games_.clear();
  FhsLobbyGetGamesListMsg m;
  m.number = FHS_LOBBY_GET_GAMES_LIST;
  m.zero = 0;
  m.table_id.Set(table_id_);
  m.user_id.Set(info_->user_id);
  if (!SendMessageToFhServer(&m, sizeof(m))) {
    games_update_ = false;
    return false;
  }
  return true;
}

// Checks the whole message before it touches games_, then fills the list from it. False means that
// the message was malformed; a list set aside for want of the players list still counts as
// handled.
bool MpSystem::ProcessGamesList(const unsigned char* data, EngUInt32 length) {
  if (length < sizeof(FhsLobbyGamesListHeader)) return false;
  FhsLobbyGamesListHeader h;
  memcpy(&h, data, sizeof(h));
  const unsigned n = h.count.Get();
  // First pass: the entries must end exactly at the message's end. An entry
  // with a bad player count is 36 bytes long here, so that a list holding
  // one is refused whole.
  size_t at = sizeof(h);
  // The test at <= length keeps the unsigned subtraction below from wrapping around when an entry
  // claims more records than the message holds.
  for (unsigned i = 0; i < n && at <= length; i++) {
    if (length - at < sizeof(FhsLobbyGameEntryHeader)) {
      // One past the end can never equal length, so a cut-off entry header fails the size test
      // after the loop.
      at = length + 1;
      break;
    }
    FhsLobbyGameEntryHeader e;
    memcpy(&e, data + at, sizeof(e));
    const unsigned p = e.num_players.Get();
    at += sizeof(e);
    if (p == 0 || p > 10) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num players in games list entry [%d]", static_cast<int>(p));
      continue;
    }
    at += p * sizeof(FhsLobbyGamePlayerRecord);
  }
  if (at != length) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in games list message");
    LobbyCheckCurrentGameStillOk();
    return false;
  }
  // Without the players list every entry's players would count as unknown
  // and our own game would be dropped: the list is asked again as soon as
  // the players list is in.
  if (!players_loaded_) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Games list set aside until the players list is in", name_);
    return true;
  }
  // Second pass: keep the entries whose players are all online.
  games_.clear();
  at = sizeof(h);
  for (unsigned i = 0; i < n; i++) {
    FhsLobbyGameEntryHeader e;
    memcpy(&e, data + at, sizeof(e));
    at += sizeof(e);
    const unsigned p = e.num_players.Get();
    // An entry with a bad count can still pass the size test when no player records follow it. It
    // is left out here, and at already stands behind its header, as in the first pass.
    if (p == 0 || p > 10) continue;
    MpSystemLobbyGame g;
    memset(&g, 0, sizeof(g));
    MpsReadText(g.name, e.name);
    g.kind = e.kind;
    g.num_players = static_cast<EngInt32>(p);
    bool ok = true;
    for (unsigned k = 0; k < p; k++) {
      FhsLobbyGamePlayerRecord r;
      memcpy(&r, data + at + k * sizeof(r), sizeof(r));
      MpSystemLobbyGamePlayer& s = g.players[k];
      s.table_id = r.table_id.Get();
      s.user_id = r.user_id.Get();
      s.status = r.status;
      MpBaseResetPeerID(&s.peer_id);
      // User id 0 is treated as unknown without a lookup. One unknown player is enough to leave
      // out the whole game.
      const int pn = s.user_id ? GetPlayerNumberFromIDs(s.table_id, s.user_id, 1, 0) : -1;
      if (pn < 0) {
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "Game %d has unknown player %d: %u:%u", static_cast<int>(i),
                     static_cast<int>(k), s.table_id, s.user_id);
        ok = false;
        break;
      }
      // The message carries ids only, so the GUID needed to reach the player comes from the
      // players list.
      MpBaseSetPeerIDFromGuid(&s.peer_id, players_[pn].guid);
    }
    // Moves on by all p records even when the loop stopped at an unknown player; otherwise the
    // next entry would be read from the middle of this one.
    at += p * sizeof(FhsLobbyGamePlayerRecord);
    if (ok) games_.push_back(g);
  }
  Event(MPS_EVENT_GAMES_LIST);
  // Runs after games_ is filled, since it looks for our game in the new list.
  LobbyCheckCurrentGameStillOk();
  return true;
}

// Looks for our game in the list by name and host together, and drops it when it is gone. The name
// alone is not enough: every game created without a name is called "Standard", so two hosts can
// have the same one. The other slots are not compared. True also when we are in no game.
bool MpSystem::LobbyCheckCurrentGameStillOk() {
  if (!created_ && !joined_) return true;
  // An invitation accepted before the host's game was listed: its details
  // name it.
  if (joined_ && !game_.name[0]) return true;
  for (const MpSystemLobbyGame& g : games_) {
    if (strcmp(g.name, game_.name) != 0 || g.num_players < 1) continue;
    if (GetPlayerNumberFromIDs(g.players[0].table_id, g.players[0].user_id, 1, 0) >= 0 &&
        g.players[0].table_id == game_.players[0].table_id && g.players[0].user_id == game_.players[0].user_id)
      return true;
  }
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Current game is not ok anymore", name_);
  DropCurrentGame();
  return false;
}

// ---- create, update, end

bool MpSystem::LobbyCreateNewGame(const char* name) {
  // Only asks the server. The game exists once FHS_LOBBY_CREATE_GAME_RESULT reports success;
  // created_ and game_ stay untouched until then.
  if (!LobbyReadyForRequest(__PRETTY_FUNCTION__)) return false;
  const char* refusal = joined_ ? "Already joining a game"
                        : created_ ? "Already created a game"
                        : starting_ ? "Already starting a game"
                                    : nullptr;
  if (refusal) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", refusal);
    return false;
  }
  // Kept until the result arrives, because the new game's name is then taken from here.
  snprintf(requested_name_, sizeof(requested_name_), "%s", name && name[0] ? name : "Standard");
  FhsLobbyCreateGameMsg m;
  memset(&m, 0, sizeof(m));
  m.number = FHS_LOBBY_CREATE_GAME;
  m.user_id.Set(info_->user_id);
  m.table_id.Set(table_id_);
  MpsWriteText(m.name, requested_name_);
  return SendMessageToFhServer(&m, sizeof(m));
}

// Sends the server the present slots of our game with their statuses, host first. Nothing here
// changes game_.
bool MpSystem::LobbyTellFhServerOurGameHasBeenUpdated() {
  if (!created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) We have not created a game.", name_);
    return false;
  }
  if (game_.num_players < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No players.", name_);
    return false;
  }
  if (!info_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No info.", name_);
    return false;
  }
  // Limits the count to the slots that exist, which also bounds the buffer below.
  const int p = game_.num_players < MPS_MAX_GAME_PLAYERS ? game_.num_players : MPS_MAX_GAME_PLAYERS;
  unsigned char m[sizeof(FhsLobbyUpdateGameHeader) + MPS_MAX_GAME_PLAYERS * sizeof(FhsLobbyGamePlayerRecord)];
  memset(m, 0, sizeof(m));
  FhsLobbyUpdateGameHeader h;
  memset(&h, 0, sizeof(h));
  h.number = FHS_LOBBY_UPDATE_GAME;
  MpsWriteText(h.name, game_.name);
  h.kind = game_.kind;
  h.num_players.Set(static_cast<EngUInt16>(p));
  memcpy(m, &h, sizeof(h));
  for (int i = 0; i < p; i++) {
    FhsLobbyGamePlayerRecord r;
    r.table_id.Set(game_.players[i].table_id);
    r.user_id.Set(game_.players[i].user_id);
    r.status = static_cast<unsigned char>(game_.players[i].status);
    r.unused = 0;
    memcpy(m + sizeof(h) + static_cast<size_t>(i) * sizeof(r), &r, sizeof(r));
  }
  // Only the used part of the buffer is sent: with 3 players that is the header and three records,
  // however many the buffer could hold.
  return SendMessageToFhServer(m, sizeof(h) + static_cast<size_t>(p) * sizeof(FhsLobbyGamePlayerRecord));
}

// Ends the game for a host and leaves it for a guest. The host tells the server and resets the
// whole lobby state; a guest sends no end message and drops only the current game.
bool MpSystem::LobbyEndGameCB() {
  if (!LobbyReadyForRequest(__PRETTY_FUNCTION__)) return false;
  if (!created_ && !joined_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Have not created or joined a game");
    return false;
  }
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Ending game.", name_);
  // Running joins are stopped while the game they belong to still exists.
  for (int i = 0; i < MPS_MAX_JOIN_CLIENTS; i++)
    if (GetJoinClient(i)->used) LobbyRemoveJoinClient(i);
  if (created_) {
    FhsLobbyEndGameMsg m;
    memset(&m, 0, sizeof(m));
    m.number = FHS_LOBBY_END_GAME;
    m.user_id.Set(info_->user_id);
    m.table_id.Set(table_id_);
    // The name has to be copied before LobbyExit below wipes game_.
    MpsWriteText(m.name, game_.name);
    SendMessageToFhServer(&m, sizeof(m));
    LobbyExit(FHS_JOIN_ENDED);
  } else {
    LobbyRemoveCurrentGame();
  }
  Event(MPS_EVENT_BUTTONS);
  Event(MPS_EVENT_GAME_DETAILS);
  Event(MPS_EVENT_GAMES_LIST);
  // Comes after the flags are cleared, so the server learns that we are in no game.
  SendPlayersDetails();
  return true;
}

// ---- invitations

bool MpSystem::LobbyInvitePlayersCB() {
  // Adds a slot in the state MPS_GP_PREPARING for each chosen player; no invitation is sent from
  // here. Players who can't be added are passed over, and the call still succeeds.
  if (!LobbyReadyForRequest(__PRETTY_FUNCTION__)) return false;
  const char* refusal = joined_ ? "Already joining a game"
                        : starting_ ? "Already starting a game"
                        : (!created_ || game_.num_players < 1) ? "Did not create a game"
                        : game_.num_players >= info_->max_players ? "Already have max players allowed"
                        : num_players_ < 1 ? "Nobody online"
                                           : nullptr;
  if (refusal) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s", refusal);
    return false;
  }
  signed char chosen[MPS_MAX_PLAYERS_ONLINE];
  int count;
  {
    std::lock_guard<std::mutex> lock(request_mutex_);
    count = req_invite_count_;
    // Copied under the lock and used after it, so the main thread can post the next list while the
    // slots are filled.
    memcpy(chosen, req_invite_list_, sizeof(chosen));
  }
  for (int k = 0; k < count; k++) {
    const int n = chosen[k];
    // The positions were chosen earlier and the list may have become shorter since, so each is
    // tested against the present count.
    if (n < 0 || n >= num_players_) continue;
    const MpSystemPlayerList& p = players_[n];
    // This also catches a player chosen twice, because the first pass has already put them into
    // the game.
    if (LobbyGetPlayerNumberInLobbyGame(p.table_id, p.user_id, 0) >= 0) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "Ignoring player %d (%s) as have already", n, p.name);
      continue;
    }
    // Tested for each player, as the game grows within the loop. With max_players 4 and 3 in the
    // game, the first of two chosen players gets slot 3 and the second is passed over.
    if (!info_ || game_.num_players >= info_->max_players || game_.num_players >= MPS_MAX_GAME_PLAYERS) continue;
    MpSystemLobbyGamePlayer& s = game_.players[game_.num_players++];
    memset(&s, 0, sizeof(s));
    s.table_id = p.table_id;
    s.user_id = p.user_id;
    MpBaseSetPeerIDFromGuid(&s.peer_id, p.guid);
    SetSlotStatus(&s, MPS_GP_PREPARING, 0);
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Inviting player %d (%s %u:%u)", n, p.name, p.table_id, p.user_id);
  }
  Event(MPS_EVENT_GAME_DETAILS);
  return true;
}

// ---- game details

bool MpSystem::LobbySendExternalMessageToPeer(const MpBasePeerID* to, unsigned char sub_type, const void* payload,
                                              EngUInt32 length) {
  // Sends one player-to-player message: a header with our ids and the sub type, then the payload.
  // A payload of length 0 may be null, as with the request for game details.
  if (!to || !MpBaseIsPeerIDOk(to)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No peer.", name_);
    return false;
  }
  // Sized for the largest payload in use, the compact game record; the length test below refuses
  // anything longer.
  unsigned char m[sizeof(FhsExternalMsg) + sizeof(MpSystemLobbyGameCompact)];
  if (length > sizeof(m) - sizeof(FhsExternalMsg) || (length && !payload) || !info_) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return false;
  }
  FhsExternalMsg h;
  h.number = FHS_EXTERNAL_MESSAGE;
  h.sub_type = sub_type;
  h.table_id.Set(table_id_);
  h.user_id.Set(info_->user_id);
  memcpy(m, &h, sizeof(h));
  if (length) memcpy(m + sizeof(h), payload, length);
  // The send call gets the address of a local copy, so the caller's const id stays out of its
  // reach.
  MpBasePeerID target = *to;
  if (!PeerWorks() || !MpBaseSendMessageFromPeerToPeer(&peer_, &target, m, sizeof(h) + length, 1, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Could not message [%s].", name_, LobbyGetStringForExtMsgType(sub_type));
    return false;
  }
  return true;
}

// Packs the current game into the fixed-size form that is sent to players. The zero fill leaves
// unused slots empty instead of holding whatever was in memory. GUIDs are not included; the
// receiver finds them in its own players list.
void MpSystem::BuildCompact(MpSystemLobbyGameCompact* out) const {
  memset(out, 0, sizeof(*out));
  MpsWriteText(out->name, game_.name);
  out->kind = game_.kind;
  out->num_players.Set(static_cast<EngUInt16>(game_.num_players));
  for (int i = 0; i < game_.num_players && i < MPS_MAX_GAME_PLAYERS; i++) {
    out->players[i].table_id.Set(game_.players[i].table_id);
    out->players[i].user_id.Set(game_.players[i].user_id);
    out->players[i].status = static_cast<unsigned char>(game_.players[i].status);
    out->players[i].result = static_cast<unsigned char>(game_.players[i].result);
  }
}

// Both sides use this check: the host before it sends (strict 1) and the guest on what it receives
// (strict 0). We must appear exactly once and nobody else twice. A player missing from our list
// fails the check only when strict, since a guest's list can lag behind the host's.
bool MpSystem::LobbyCheckGameCompactMessageOk(const MpSystemLobbyGameCompact* g, char strict) const {
  if (!g || !info_) return false;
  const int n = g->num_players.Get();
  // Has to come before the loop, which uses the count from the message as its bound on players.
  if (n < 1 || n > MPS_MAX_GAME_PLAYERS) {
    char name[MPS_GAME_NAME_SIZE];
    MpsReadText(name, g->name);
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid game details received [%s][%d][%c]", name, n, g->kind);
    return false;
  }
  int ourselves = 0;
  int seen[MPS_MAX_PLAYERS_ONLINE] = {0};
  bool ok = true;
  for (int i = 0; i < n; i++) {
    const EngUInt16 t = g->players[i].table_id.Get(), u = g->players[i].user_id.Get();
    if (t == table_id_ && u == info_->user_id) {
      ourselves++;
      continue;
    }
    bool found = false;
    for (int k = 0; k < num_players_; k++)
      if (players_[k].table_id == t && players_[k].user_id == u) {
        // Counted by position in the players list. A game naming us once and another player twice
        // brings that player's count to 2, and the loop at the end refuses it.
        seen[k]++;
        found = true;
      }
    if (!found) {
      if (strict) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Cannot find game details player %u>%u in player list", name_, t, u);
        ok = false;
      } else {
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "(%s) Cannot find game details player %u>%u in player list", name_, t,
                     u);
      }
    }
  }
  if (ourselves != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "We appear %d times in game details", ourselves);
    ok = false;
  }
  for (int k = 0; k < num_players_; k++)
    if (seen[k] > 1) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d [%u>%u] appears %d times in game details", k, players_[k].table_id,
                    players_[k].user_id, seen[k]);
      ok = false;
    }
  return ok;
}

// n is a position in the players list, not a slot; the slot is looked up from the ids. True means
// that the message was handed to the peer.
bool MpSystem::LobbySendGameDetailsToClient(int n) {
  if (!LoggedInWithTableId()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not logged in");
    return false;
  }
  if (!created_ || game_.num_players < 1 || game_.players[0].status != MPS_GP_HOST) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not hosting game");
    return false;
  }
  if (n < 0 || n >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Opp not int players list [%d,%d]", n, num_players_);
    return false;
  }
  const int slot = LobbyGetPlayerNumberInLobbyGame(players_[n].table_id, players_[n].user_id, 0);
  if (slot < 0 || !MpBaseIsPeerIDOk(&game_.players[slot].peer_id)) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "Game player %d not connected anymore", slot);
    return false;
  }
  MpSystemLobbyGameCompact c;
  BuildCompact(&c);
  // The receiver's checks, seen from the host: everyone is online and we
  // (the host) appear once.
  if (!LobbyCheckGameCompactMessageOk(&c, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Game compact message to be sent is not ok.");
    return false;
  }
  if (!LobbySendExternalMessageToPeer(&game_.players[slot].peer_id, MPS_EXT_GAME_DETAILS, &c, sizeof(c)))
    return false;
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "Sent game details to client");
  return true;
}

// The host's broadcast, reached through Event. It first removes players who went offline, so
// nobody is sent a game naming them, and then sends only to slots in the state MPS_GP_CONNECTED.
void MpSystem::LobbySendGameDetailsToAllClients() {
  if (!created_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not hosting");
    return;
  }
  // Players missing from the players list have gone offline, but only a
  // loaded list says so: until a list request is answered (and after one
  // that a login or logout cut short) the list may lack anyone, ourselves
  // included. Slot 0 is ourselves, the host, and always stays: the server
  // takes an update of our game only with its creator first.
  for (int i = 1; players_loaded_ && i < game_.num_players;) {
    if (GetPlayerNumberFromIDs(game_.players[i].table_id, game_.players[i].user_id, 1, 0) >= 0) {
      i++;
      continue;
    }
    // i is not advanced, because the next player is expected to have moved into this place. The
    // loop relies on RemoveSlot lowering num_players.
    RemoveSlot(i);
  }
  if (game_.num_players < 1) {
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > No game players anymore.", name_);
    LobbyEndGameCB();
    return;
  }
  for (int i = 1; i < game_.num_players; i++) {
    if (game_.players[i].status != MPS_GP_CONNECTED) continue;
    const int n = GetPlayerNumberFromIDs(game_.players[i].table_id, game_.players[i].user_id, 1, 0);
    if (n < 0) {
      DebugNoteAlt(1, __PRETTY_FUNCTION__, "Could not get player num for GP %d", i);
      continue;
    }
    LobbySendGameDetailsToClient(n);
  }
}

void MpSystem::LobbyClientNeedsGameDetails(char delayed) {
  // Only notes the wish; LobbyTick sends the request when its time has come. Several calls before
  // that make one request, at the time set by the last.
  details_request_ = true;
  details_request_time_ = EngMainUpdateCurrentTime() + (delayed ? 1.0 : 0.0);
}

// A guest takes over the host's view of the game: name, kind and all slots. Details that fail the
// check end our part in the game, while a wrong size or state only refuses the message.
bool MpSystem::LobbyProcessIncomingGameDetails(const void* message, EngUInt32 length) {
  if (!LoggedInWithTableId()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not logged in");
    return false;
  }
  if (!joined_ || game_.num_players < 1 || game_.players[0].status != MPS_GP_HOST) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem in lobby game.");
    return false;
  }
  if (length != sizeof(FhsExternalMsg) + sizeof(MpSystemLobbyGameCompact)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid data size");
    return false;
  }
  MpSystemLobbyGameCompact c;
  memcpy(&c, static_cast<const unsigned char*>(message) + sizeof(FhsExternalMsg), sizeof(c));
  if (!LobbyCheckGameCompactMessageOk(&c, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Game compact message received is not ok.");
    DropCurrentGame();
    return false;
  }
  MpsReadText(game_.name, c.name);
  game_.kind = c.kind;
  const int n = c.num_players.Get();
  // Connections this player holds stay with their slots.
  MpSystemLobbyGame old = game_;
  // old was copied before this, so it still has the former count and slots. If the player in slot
  // 1 left and the one from slot 2 moved up, their peer id is found in old slot 2 and goes along
  // to slot 1.
  game_.num_players = n;
  for (int i = 0; i < n; i++) {
    MpSystemLobbyGamePlayer& s = game_.players[i];
    const EngUInt16 t = c.players[i].table_id.Get(), u = c.players[i].user_id.Get();
    MpBasePeerID keep;
    MpBaseResetPeerID(&keep);
    for (int k = 0; k < old.num_players && k < MPS_MAX_GAME_PLAYERS; k++)
      if (old.players[k].table_id == t && old.players[k].user_id == u) keep = old.players[k].peer_id;
    // Compared before the slot is overwritten. The status time restarts only on a real change, so
    // repeated details don't keep resetting it.
    const bool changed = s.table_id != t || s.user_id != u || s.status != c.players[i].status;
    s.table_id = t;
    s.user_id = u;
    s.status = c.players[i].status;
    s.result = c.players[i].result;
    if (changed) s.status_time = EngMainUpdateCurrentTime();
    s.peer_id = keep;
    // A player new to the game has no id in old, so one is made from the GUID in the players list.
    // If they are not there either, the id stays unassigned.
    if (!MpBaseIsPeerIDOk(&s.peer_id)) {
      const int pn = GetPlayerNumberFromIDs(t, u, 1, 0);
      if (pn >= 0) MpBaseSetPeerIDFromGuid(&s.peer_id, players_[pn].guid);
    }
  }
  Event(MPS_EVENT_GAME_DETAILS);
  DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Received GAME_DETAILS from host.", name_);
  return true;
}

// ---- dispatch

int MpSystem::LobbyProcessIncomingMessage(const MpBasePeerID* from, unsigned char number, const void* message,
                                          EngUInt32 length) {
  // Sorts lobby messages by number. The join protocol looks first, and what it handles does not
  // reach the switch. A message with a wrong size leaves the switch by break and ends in the error
  // at the bottom.
  const unsigned char* data = static_cast<const unsigned char*>(message);
  int result = MPS_TICK_NOTHING;
  if (LobbyJoinProcessIncomingMessage(from, number, message, length, &result)) return result;
  switch (number) {
    case FHS_LOBBY_GAMES_LIST:
      // ProcessGamesList logs its own errors except for a message shorter than the header, which
      // is reported here.
      if (!ProcessGamesList(data, length) && length < sizeof(FhsLobbyGamesListHeader))
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad size in games list message");
      return MPS_TICK_NOTHING;
    case FHS_LOBBY_GAMES_UPDATED:
      if (length != 1) break;
      games_update_ = true;
      // Waits a moment for further announcements; LobbyTick sends the request.
      games_update_time_ = EngMainUpdateCurrentTime() + kGamesUpdateDelay;
      return MPS_TICK_NOTHING;
    case FHS_LOBBY_CREATE_GAME_RESULT: {
      FhsLobbyCreateGameResultMsg r;
      if (!MpsReadExact(data, length, &r)) break;
      // A players list asked for meanwhile is part of being idle: the result
      // answers our request and is not asked again, so it must not be lost.
      if (state_ != MPS_STATE_IDLE && state_ != MPS_STATE_GETTING_PLAYERS_LIST &&
          state_ != MPS_STATE_DONE_GETTING_PLAYERS_LIST) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "State is %s", GetStateAsString(state_));
        return MPS_TICK_NOTHING;
      }
      if (r.result == FHS_CREATE_GAME_OK) {
        // A result that comes when we have meanwhile logged out or entered another game must not
        // replace that game.
        if (!LoggedInWithTableId() || joined_ || created_ || starting_) return MPS_TICK_NOTHING;
        LobbyRemovePeers();
        ZeroCurrentGame();
        game_.hosting = 1;
        snprintf(game_.name, sizeof(game_.name), "%s", requested_name_);
        game_.num_players = 1;
        game_.players[0].table_id = table_id_;
        game_.players[0].user_id = info_->user_id;
        SetSlotStatus(&game_.players[0], MPS_GP_HOST, 0);
        // Set once slot 0 holds us as the host, because the events and the details sent below read
        // both the flag and the slot.
        created_ = true;
        SetGameId("");
        Event(MPS_EVENT_BUTTONS);
        Event(MPS_EVENT_GAME_DETAILS);
        SendPlayersDetails();
        DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Created game ok.", name_);
      } else {
        SetStatusText(r.result == FHS_CREATE_GAME_ERROR ? "Error creating game" : "Could not create a new game");
      }
      return MPS_TICK_NOTHING;
    }
    case FHS_LOBBY_GAME_ID:
      ProcessGameId(data, length);
      return MPS_TICK_NOTHING;
    case FHS_EXTERNAL_MESSAGE:
      if (length > sizeof(FhsExternalMsg) - 1) {
        LobbyProcessIncomingExternalMessage(from, message, length);
        return MPS_TICK_NOTHING;
      }
      break;
    default:
      break;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Did not process event (%s, %s)", name_,
                MpSystemGetFhServerMessageNumberAsString(number), GetStateAsString(state_));
  return MPS_TICK_NOTHING;
}

// ---- the lobby tick

void MpSystem::LobbyTick() {
  // Does at most one larger step per call and returns after it, so each step starts from the state
  // the last one left. Running joins come first, then the wait for a game id, the games list, the
  // posted requests and last the details request.
  if (!info_) return;
  // Once a game is starting only the start wait goes on; posted requests keep their flags.
  if (starting_) {
    if (start_waiting_) StartWaitStep();
    return;
  }
  UpdatePunchPartners();
  char search_result = 0;
  if (GetNumJoinClients() > 0 && LobbyJoinTick1(&search_result)) return;
  // Join clients are served above even while the server exchange is busy; everything below needs
  // the idle state. Requests are not lost by this, as their flags are taken only further down.
  if (state_ != MPS_STATE_IDLE) return;
  const double now = EngMainUpdateCurrentTime();
  if (game_id_wait_until_ > 0) {
    char gid[MPS_HEX32_SIZE];
    GetGameId(gid);
    // Keeps waiting only while there is no id, time is left and the game still exists. When the
    // time is up the game starts without an id.
    if (!gid[0] && RealNow() < game_id_wait_until_ && created_) return;
    if (!gid[0]) DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > No game id came: the game is not ranked.", name_);
    // Cleared before the start is tried, so a failed start is reported once and not repeated on
    // each tick.
    game_id_wait_until_ = 0;
    if (created_ && !LobbyStartGameCB()) SetStatusText("Could not start game.");
    return;
  }
  if (games_update_ && now >= games_update_time_) {
    if (LobbyGetGamesListFromFhServer()) {
      games_update_ = false;
      Event(MPS_EVENT_GAMES_LIST);
    } else {
      // LobbyGetGamesListFromFhServer may have cleared the flag on failure, so it is set again for
      // another try in a second.
      games_update_ = true;
      games_update_time_ = now + 1.0;
    }
    return;
  }
  // One request is taken per tick, in this fixed order. If an invitation and a start are posted
  // together, the invitation is handled now and the start on a later tick.
  if (req_create_.exchange(0, std::memory_order_acquire)) {
    if (!LobbyCreateNewGame(nullptr)) SetStatusText("Could not create new game.");
    return;
  }
  if (req_join_.exchange(0, std::memory_order_acquire)) {
    // No error text while request_ holds a connection request, even if the join returned false.
    if (!LobbyJoinGame() && request_.kind == MPS_REQUEST_NONE) SetStatusText("Could not join game.");
    return;
  }
  if (req_invite_.exchange(0, std::memory_order_acquire)) {
    if (!LobbyInvitePlayersCB()) SetStatusText("Could not invite players.");
    return;
  }
  if (req_start_.exchange(0, std::memory_order_acquire)) {
    // The host of an online room's game waits for the game id first.
    if (SendGameStarted()) {
      game_id_wait_until_ = RealNow() + kGameIdWaitSeconds;
      return;
    }
    if (!LobbyStartGameCB()) SetStatusText("Could not start game.");
    return;
  }
  if (req_end_.exchange(0, std::memory_order_acquire)) {
    if (!LobbyEndGameCB()) SetStatusText("Could not end game.");
    return;
  }
  if (req_answer_.exchange(0, std::memory_order_acquire)) {
    char accept, timed_out;
    {
      // Both values are copied under the lock, and the answer is carried out after it is released,
      // so the main thread is not held up.
      std::lock_guard<std::mutex> lock(request_mutex_);
      accept = req_accept_;
      timed_out = req_timed_out_;
    }
    LobbyDoAcceptOrRejectCurrentConnectionRequest(accept, timed_out);
    return;
  }
  char step_result = 0;
  if (LobbyJoinTick2(&step_result)) return;
  if (joined_ && !created_ && details_request_ && now >= details_request_time_) {
    // Cleared before sending: a failure is logged once and not repeated on every tick. A new
    // request needs another call of LobbyClientNeedsGameDetails.
    details_request_ = false;
    if (game_.num_players < 1 || !MpBaseIsPeerIDOk(&game_.players[0].peer_id)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Problem sending WANT_GAME_DETAILS [%d]", name_, game_.num_players);
      return;
    }
    DebugNoteAlt(1, __PRETTY_FUNCTION__, "%s:Lobby > Requesting game details.", name_);
    if (!LobbySendExternalMessageToPeer(&game_.players[0].peer_id, MPS_EXT_WANT_GAME_DETAILS, nullptr, 0))
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Problem sending WANT_GAME_DETAILS [%d]", name_, game_.num_players);
  }
}
