/*
 * Connects the hearts table to a network room: it starts a networked game, carries the rules
 * messages both ways and times the return to the menus. HeartsMp lives with the table and owns at
 * most one HeartsMpGame, which copies the players' details from the room and registers itself for
 * the room's messages. Outgoing messages pass from HeartsMp through the game to the room. Incoming
 * ones arrive at the static callback and are sorted by number to the chat, the room, the game term
 * listener or the table's server or client side. The room must outlive the game, whose destructor
 * takes the callbacks back.
 */
#include "HeartsMp.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "GameProtocol.h"
#include "Hearts.h"

namespace {
const double kReturnDelaySeconds = 10.0;

// GAME_TERM is the table's own message, so it is named here; other numbers are left to the rules
// protocol's lookup.
const char* MessageName(unsigned char number, void*) {
  return number == HEARTS_MP_MSG_GAME_TERM ? "GAME_TERM" : GameServer_GetMessageID(number);
}
}  // namespace

// --- HeartsMpGame ---------------------------------------------------------------------

HeartsMpGame::HeartsMpGame(Hearts* hearts, MpPreGameControl* room, int seats) : hearts_(hearts), room_(room) {
  // Cleared first, so a player whose details the room cannot give reads as an empty name and
  // rating.
  memset(players_, 0, sizeof(players_));
  if (!room_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cc.");
    return;
  }
  local_seat_ = room_->GetLocalPlayerNum();
  server_seat_ = room_->GetHostPlayerNum();
  num_humans_ = room_->GetNumPlayers();
  num_seats_ = seats;
  for (int p = 0; p < num_humans_ && p < MP_PG_MAX_PLAYERS; p++) {
    const MpPgPlayerDetails* d = room_->GetPlayerDetails(static_cast<char>(p));
    if (!d) continue;
    if (d->user_id == 0) DebugInfo("User id is %u.", d->user_id);
    players_[p].user_id = d->user_id;
    memcpy(players_[p].name, d->name, sizeof(players_[p].name));
    // The copied bytes may fill the whole array, so the last one is made the terminator.
    players_[p].name[sizeof(players_[p].name) - 1] = 0;
    memcpy(players_[p].country_code, d->country_code, sizeof(players_[p].country_code));
    players_[p].platform = d->platform;
    // Left empty in an unrated room, which makes GetPlateDetailsText fall back to "Human".
    if (room_->IsRated())
      snprintf(players_[p].rating, sizeof(players_[p].rating), "Level %u", static_cast<unsigned>(d->rating));
  }
  room_->SetupUserMessageCallbacks(MessagesCB_Static, MessageName, this);
}

HeartsMpGame::~HeartsMpGame() {
  // The room holds a plain pointer to this object, so it must be taken back before the object
  // goes.
  if (room_) room_->SetupUserMessageCallbacks(nullptr, nullptr, nullptr);
  DebugInfo("~HeartsMpGame");
}

// The new server must be one of the human seats, and a server seat must already be known.
char HeartsMpGame::SetServerPlayerNumber(int seat) {
  if (!room_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (server_seat_ < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not already setup.");
    return 0;
  }
  if (seat < 0 || seat >= num_humans_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pl %d (%d)", seat, num_humans_);
    return 0;
  }
  server_seat_ = seat;
  return 1;
}

char HeartsMpGame::HasHumanPlayerLeft(int seat) {
  if (seat < 0 || seat >= num_seats_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d (%d).", seat, num_seats_);
    return 0;
  }
  // Humans fill the first seats and computer players the rest: with 2 humans at 4 seats, seats 0
  // and 1 ask the room, while 2 and 3 are logged and answer 0.
  if (seat >= num_humans_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d is not human.", seat);
    return 0;
  }
  return room_->HasPlayerLeft(static_cast<signed char>(seat));
}

// The pointer leads into this object's own array, so it is good only until the game is stopped or
// replaced.
const MpPgPlayerInfo* HeartsMpGame::GetPlayerDetails(int seat) {
  if (seat < 0 || seat >= num_humans_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", seat, num_humans_);
    return nullptr;
  }
  return &players_[seat];
}

char HeartsMpGame::SendMessageToServer(EngUInt8 id, const void* data, EngUInt32 size) {
  if (!room_->MessagesSendMessageToServer(id, data, size, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send msg %s to server.", GameServer_GetMessageID(id));
    return 0;
  }
  return 1;
}

char HeartsMpGame::SendMessageToOtherPlayer(int seat, EngUInt8 id, const void* data, EngUInt32 size) {
  if (seat < 0 || seat >= num_humans_ || !room_->GetPlayerDetails(static_cast<char>(seat))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send msg %s to player %d (no details).", GameServer_GetMessageID(id),
                  seat);
    return 0;
  }
  if (!room_->MessagesSendMessageFromServerToPlayer(static_cast<char>(seat), id, data, size)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not send msg %s to player %d (%s).", GameServer_GetMessageID(id), seat,
                  players_[seat].name);
    return 0;
  }
  return 1;
}

char HeartsMpGame::MessagesCB_Static(char for_server, MpPgMessageType type, const MpPgMessageInfo* info,
                                     void* context) {
  return static_cast<HeartsMpGame*>(context)->MessagesCB(for_server, type, info);
}

// The tests run from single numbers to the whole range of room messages, so a new special number
// in that range must be tested above it. What is left at the end belongs to the rules protocol.
char HeartsMpGame::MessagesCB(char for_server, MpPgMessageType type, const MpPgMessageInfo* info) {
  if (type != MP_PG_MESSAGE_TYPE_USER) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected message type %d.", type);
    return 0;
  }
  if (!info || !room_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (info->number == MP_PG_CHAT_C) return room_->ProcessClientIncomingChatMessage(info->data, info->length);
  if (info->number == MP_PG_CHAT_S) return room_->ProcessServerChatMessage(info->player, info->data, info->length);
  // The host's answer to a room message this machine sent just before its
  // game started: expected, and nothing to do.
  if (info->number == MP_PG_IN_GAME) return 1;
  if (info->number >= MP_PG_FIRST_ROOM_MESSAGE) {
    // Once the game is over, a room message means the room is moving on without this table, so the
    // return to the menus is started instead of handling the message here.
    if (hearts_->IsGameOver() || hearts_->GetMainState() == TABLE_MS_GAME_OVER) {
      DebugInfo("Got Pre game message %d from player %d - returning to pre game screen soon.", info->number,
                info->player);
      hearts_->GetMp()->ReturnToMenusSoon();
      return 1;
    }
    DebugNote(0, "Game: Unexpected PreMpGame message %d from player %d.", info->number, info->player);
    return room_->ProcessIncomingMessageWhilePlaying(for_server, info->player, info->number, info->data, info->length);
  }
  if (info->number == HEARTS_MP_MSG_GAME_TERM) {
    // The host's alone (the transport checked that it came from the host).
    if (for_server || info->player != room_->GetHostPlayerNum()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "GAME_TERM from player %d, who is not the host.", info->player);
      return 0;
    }
    hearts_->GetMp()->IncomingGameTerm(info->data, info->length);
    return 1;
  }
  // for_server selects the rules server's side, which is told the sender's seat. The client side
  // is given no sender.
  if (for_server) return hearts_->IncomingMessageFromGameClientForGameServer(info->player, info->number, info->data,
                                                                             info->length);
  return hearts_->IncomingMessageFromGameServerForLocalGameClient(info->number, info->data, info->length);
}

// --- HeartsMp ---------------------------------------------------------------------------

HeartsMp::~HeartsMp() { game_.reset(); }

// Checks the room and seats before touching the running game, so a refused call leaves that game
// in place. The seats may exceed the room's players, up to HEARTS_MP_MAX_SEATS.
char HeartsMp::SetupAndStartGame(MpPreGameControl* room, int seats, const GameServerVars* resume) {
  if (!room) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cc.");
    return 0;
  }
  const int local = room->GetLocalPlayerNum();
  if (local < 0 || local >= room->GetNumPlayers()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad local player num %d.", local);
    return 0;
  }
  if (seats < room->GetNumPlayers() || seats > HEARTS_MP_MAX_SEATS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num seats %d (%d).", seats, room->GetNumPlayers());
    return 0;
  }
  // The old game must be gone before the new one is made: its destructor clears the room's
  // callbacks, and run later it would wipe those the new game had just registered.
  game_.reset();
  return_state_ = 0;
  return_deadline_ = 0;
  game_.reset(new HeartsMpGame(hearts_, room, seats));
  // Handed over just for the length of SetupNewGame and only on the server. It is cleared
  // afterwards whatever the result, so a later game cannot resume from it.
  hearts_->SetNetworkGameToResume(game_->IsServer() ? resume : nullptr);
  const char ok = hearts_->SetupNewGame(HEARTS_GAME_NETWORK);
  hearts_->SetNetworkGameToResume(nullptr);
  if (!ok) {
    game_.reset();
    return 0;
  }
  return 1;
}

void HeartsMp::StopGame() {
  game_.reset();
  return_state_ = 0;
}

char HeartsMp::IsServer() {
  if (game_) return game_->IsServer();
  return 0;
}

int HeartsMp::GetLocalPlayerNumber() {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mp game.");
    return 0;
  }
  return game_->GetLocalPlayerNumber();
}

int HeartsMp::GetNumPlayers() {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mp game.");
    return 0;
  }
  return game_->GetNumPlayers();
}

char HeartsMp::HasHumanPlayerLeft(int seat) {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mp game.");
    return 0;
  }
  return game_->HasHumanPlayerLeft(seat);
}

const MpPgPlayerInfo* HeartsMp::GetPlayersDetails(int seat) {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mp game.");
    return nullptr;
  }
  return game_->GetPlayerDetails(seat);
}

const char* HeartsMp::GetPlateDetailsText(int seat) {
  // The range is tested here first, so a computer player's seat gets the default text without the
  // logged error of GetPlayerDetails.
  const MpPgPlayerInfo* p = game_ && seat >= 0 && seat < game_->GetNumPlayers() ? game_->GetPlayerDetails(seat) : nullptr;
  return p && p->rating[0] ? p->rating : "Human";
}

char HeartsMp::SendMessageToServer(EngUInt8 id, const void* data, EngUInt32 size) {
  if (!game_) return 0;
  // The observer sees the message before it is sent, so it is also told of one that then fails to
  // go out.
  if (send_observer_) send_observer_(id, data, size, send_observer_context_);
  return game_->SendMessageToServer(id, data, size);
}

char HeartsMp::SendMessageToClient(int seat, EngUInt8 id, const void* data, EngUInt32 size) {
  return game_ ? game_->SendMessageToOtherPlayer(seat, id, data, size) : 0;
}

char HeartsMp::SendChatTextToAllPlayers(char kind, const char* text) {
  if (!game_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cc.");
    return 0;
  }
  return game_->GetRoom()->SendChatTextToAllPlayers(kind, -1, -1, text);
}

void HeartsMp::HostBrokeTheRules() {
  MpPreGameControl* room = game_ ? game_->GetRoom() : nullptr;
  if (!room) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mp game.");
    return;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "The host sent a move the rules do not allow: leaving the game.");
  // Leaves through the room with a reason code. game_ is not released here; that is left to
  // StopGame or the next start.
  room->LocalPlayerLeft(MP_PG_LEFT_HOST_BROKE_RULES, 0, nullptr, nullptr);
}

int HeartsMp::HostLinkRenewals() {
  MpPreGameControl* room = game_ ? game_->GetRoom() : nullptr;
  return room ? room->HostLinkRenewals() : 0;
}

void HeartsMp::IncomingGameTerm(const void* data, EngUInt32 size) {
  if (game_term_listener_) {
    game_term_listener_(data, size, game_term_context_);
  } else {
    DebugInfo("H> GAME_TERM with nobody to keep it.");
  }
}

// return_state_ goes from 0 (none) to 1 (waiting) to 2 (due). A first call at time 100 sets the
// deadline to 110; further calls before then do not push it back, and one at 110 or later makes
// the return due.
void HeartsMp::ReturnToMenusSoon() {
  if (return_state_ == 0) {
    return_state_ = 1;
    return_deadline_ = eng_main_current_time + kReturnDelaySeconds;
  } else if (return_state_ == 1 && eng_main_current_time >= return_deadline_) {
    return_state_ = 2;
  }
}

void HeartsMp::Tick() {
  // Makes the return due even when no further message arrives to call ReturnToMenusSoon again.
  if (return_state_ == 1 && eng_main_current_time >= return_deadline_) return_state_ = 2;
  if (return_state_ == 1) EngMainTickNeededBy(return_deadline_);  // a resting loop wakes for it
}
