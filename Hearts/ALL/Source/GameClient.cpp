/*
 * Carries server messages for one seat through a chain of checks into vars_, the local copy of the
 * game state, and tells the table when that copy changes. IncomingMessageFromGameServer checks
 * order and size, HandleMessage picks the case, and a case that alters the copy tests its fields,
 * lets JudgeHost decide and then writes under lock_. Tick drains queue_ one message per call and,
 * with nothing queued, asks for a missing copy or sends a deferred request. Outgoing messages of
 * all kinds share last_send_time_, which spaces the repeated asks. Setup or JustTakenOverMpPlayer
 * has to run before Tick does anything.
 */
#include "EngMutex.h"
#include "GameClient.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "GameServer.h"
#include "GameTableLink.h"

namespace {
const double kLockSeconds = 5.0;
// While the copy is missing, the state is asked for again this often.
const double kAskAgainSeconds = 4.0;
const int kMaxQueue = 100;

}  // namespace

GameClient::GameClient(GameTableLink* table, int seat)
    : table_(table), seat_(static_cast<EngInt8>(seat)), replica_(table, seat) {
  DebugAssert(table != nullptr, __PRETTY_FUNCTION__, "No Hearts");
  DebugAssert(seat >= 0 && seat < GS_MAX_PLAYERS, __PRETTY_FUNCTION__, "Bad client num.");
  // Zeroing leaves vars_.valid at 0, which the rest of the class reads as a missing copy, so Tick
  // keeps asking until a whole state arrives.
  memset(&vars_, 0, sizeof(vars_));
  // A provisional tag: TakeServerVars adds the player's name once a state supplies it.
  snprintf(tag_, sizeof(tag_), "C%d", seat);
  lock_.Setup(kLockSeconds);
}

void GameClient::RequestState(int reason) {
  // The copy stays as it is until the answer comes: a slow link only makes
  // the table wait longer for what is new.
  GsMsgClientClientNeedsServerVars msg = {static_cast<EngUInt8>(reason)};
  SendMessageToGameServer(GS_MSG_CLIENT_NEEDS_SERVER_VARS, &msg, sizeof(msg));
}

// Asks for the state unless a copy is already there, for instance one put in place by
// SetVarsFromSavedGame.
void GameClient::Setup() {
  setup_ = 1;
  if (vars_.valid != 1) {
    GsMsgClientClientNeedsServerVars msg = {1};
    SendMessageToGameServer(GS_MSG_CLIENT_NEEDS_SERVER_VARS, &msg, sizeof(msg));
  }
  // This must follow the send, which stamps last_send_time_ with the current time. Set back by 3
  // seconds against kAskAgainSeconds of 4, it lets Tick repeat the first ask after 1 second.
  last_send_time_ = eng_main_current_time - 3.0;
}

// Unlike Setup, this asks for the state even when the copy is valid. The backdated send time again
// brings a repeat forward to 1 second if the copy is missing.
void GameClient::JustTakenOverMpPlayer() {
  setup_ = 1;
  RequestState(99);
  last_send_time_ = eng_main_current_time - 3.0;
}

int GameClient::Tick() {
  if (!setup_) return 0;
  // Looked at on every tick, so that a renewed link is noticed and the state asked for even while
  // the host sends nothing.
  if (IsGuest()) HostLinkGap();
  if (!queue_.empty()) {
    QueuedMessage m;
    {
      // The lock covers just the removal. Handling the message takes the lock again and may send,
      // and a send can come back into this client before it returns.
      EngMutexLock lock(lock_);
      m = std::move(queue_.front());
      queue_.pop_front();
    }
    // An entry with id 0 is dropped unhandled, though the call still returns 2. The last argument
    // marks the message as coming from the queue, so it is not put back behind those still
    // waiting.
    if (m.id) {
      IncomingMessageFromGameServer(m.id, m.payload.empty() ? nullptr : m.payload.data(),
                                    static_cast<EngUInt32>(m.payload.size()), 1);
    }
    return 2;
  }
  if (vars_.valid != 1) {
    if (eng_main_current_time - last_send_time_ >= kAskAgainSeconds) RequestState(1);
    EngMainTickNeededBy(last_send_time_ + kAskAgainSeconds);  // a resting loop wakes for the next ask
    return 0;
  }
  // Reached only with a valid copy and an empty queue, so a request deferred by
  // NeedToUpdateVarsFromServerSoon stays pending until both hold.
  if (update_wanted_) {
    update_wanted_ = 0;
    RequestState(update_reason_);
    update_reason_ = 0;
  }
  return 1;
}

// With a server on this machine the message is delivered by a direct call, and its answer may
// arrive here before the call returns, so callers must not hold lock_. Otherwise the table sends
// it on. The time is stamped first and for every message, so any send also postpones the next
// timed request for the state.
char GameClient::SendMessageToGameServer(EngUInt8 id, const void* payload, EngUInt32 size) {
  last_send_time_ = eng_main_current_time;
  GameServer* server = table_->GetGameServer();
  if (server) {
    server->IncomingMessageFromGameClient(seat_, id, payload, size);
    return 1;
  }
  return table_->SendMessageFromGameClientToGameServer(seat_, id, payload, size);
}

// Copies the payload, so the caller's buffer may go away afterwards. A null or zero-length payload
// is stored empty, and Tick hands it on as null. Returns 0 when the queue is too long, in which
// case the message is dropped.
char GameClient::AddMessageToQueue(EngUInt8 id, const void* payload, EngUInt32 size) {
  if (static_cast<int>(queue_.size()) > kMaxQueue) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Messages queue too big.");
    return 0;
  }
  EngMutexLock lock(lock_);
  QueuedMessage m;
  m.id = id;
  if (size && payload) {
    const unsigned char* p = static_cast<const unsigned char*>(payload);
    m.payload.assign(p, p + size);
  }
  queue_.push_back(std::move(m));
  return 1;
}

char GameClient::IsGuest() { return table_->GetGameServer() ? 0 : 1; }

// Compares two marks: links_seen_ is the renewal count last looked at, links_synced_ the count
// when the replica last took a whole state. If the first look finds 2, both become 2 and there is
// no gap. When the count turns 3, links_seen_ becomes 3, the state is asked for once, and the
// result stays 1 until JudgeHost brings links_synced_ up to 3.
char GameClient::HostLinkGap() {
  const int links = table_->HostLinkRenewals();
  if (links_seen_ < 0) links_seen_ = links_synced_ = links;
  if (links != links_seen_) {
    links_seen_ = links;
    // With no state in the replica there is nothing to bring up to date here; Tick already asks
    // while the copy is missing.
    if (replica_.HasState()) {
      DebugGameNote(0, tag_, __PRETTY_FUNCTION__, "%s> The link to the host is new: asking for its state.", tag_);
      NeedToUpdateVarsFromServer(7, 0);  // reason 7: a game error
    }
  }
  return links_synced_ != links_seen_;
}

// Call this after a message's own checks and before writing to vars_: a message the replica takes
// moves the replica on, so a later rejection would leave the copy behind it.
char GameClient::JudgeHost(EngUInt8 id, const void* payload, EngUInt32 size) {
  if (from_local_server_ || missed_move_ || !IsGuest()) return 1;
  const bool whole = id == GS_MSG_SERVER_VARS || id == GS_MSG_SERVER_VARS_NEED;
  // Read before Take, because this call refreshes links_seen_, which a whole state then copies
  // into links_synced_.
  const char gap = HostLinkGap();
  switch (replica_.Take(id, payload, size)) {
    case GameReplica::kTaken: {
      if (whole) links_synced_ = links_seen_;
      // A state of the next hand that skipped the end of this one (its
      // moves lost with the host that made them): the copy passes through
      // them first, as if they had come, so that whoever watches it sees
      // the hand end before the state is taken.
      const std::vector<GameReplica::Message> missed = replica_.TakeMissedMoves();
      // The replica has already moved past these messages, so the nested HandleMessage calls must
      // not judge them again; the mark makes the inner JudgeHost return 1 at once. The whole state
      // that led here is still waiting in its caller and is written after them.
      missed_move_ = 1;
      for (const GameReplica::Message& m : missed) {
        DebugGameNote(0, tag_, __PRETTY_FUNCTION__, "%s> Taking the missed %s.", tag_, GetMessageID(m.id));
        HandleMessage(m.id, m.data.empty() ? nullptr : m.data.data(), static_cast<EngUInt32>(m.data.size()));
      }
      missed_move_ = 0;
      return 1;
    }
    case GameReplica::kNothingToJudge:
      DebugGameNote(0, tag_, __PRETTY_FUNCTION__, "%s> Not taking %s before the host's state.", tag_,
                    GetMessageID(id));
      return 0;
    case GameReplica::kRefused: break;
  }
  // A whole state is judged from the deals the guest saw, whatever it
  // missed; a move after a lost stretch of the stream waits for one.
  if (gap && !whole) {
    // The message is dropped without blaming the host: refused_host_ stays 0, and the state asked
    // for by HostLinkGap will settle the matter.
    DebugGameNote(0, tag_, __PRETTY_FUNCTION__, "%s> Not taking %s until the host's state comes: %s", tag_,
                  GetMessageID(id), replica_.Why());
    return 0;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "The host's move is refused: %s (%s)", replica_.Why(), GetMessageID(id));
  // Set before the table is told, so that messages arriving during that call are already dropped
  // and the table hears of it once.
  if (!refused_host_) {
    refused_host_ = 1;
    table_->HostBrokeTheRules();
  }
  return 0;
}

char GameClient::IncomingMessageFromGameServer(EngUInt8 id, const void* payload, EngUInt32 size, char from_queue) {
  if (refused_host_) {
    DebugGameNote(0, tag_, __PRETTY_FUNCTION__, "%s> Dropping %s: the host broke the rules.", tag_, GetMessageID(id));
    return 0;
  }
  // A fresh message must not overtake those still waiting, so it joins the end of the queue. One
  // that Tick has just taken out is exempt, as queuing it again would put it behind later ones.
  if (!from_queue && !queue_.empty()) {
    DebugGameNote(0, tag_, __PRETTY_FUNCTION__, "%s> Queuing message %s (%d).", tag_, GetMessageID(id),
                  static_cast<int>(queue_.size()));
    return AddMessageToQueue(id, payload, size);
  }
  // The handlers copy a fixed-size struct out of the payload without looking at its length, so the
  // exact size has to be settled here. An unknown id gives a negative size; a message of size 0
  // may come with a null payload.
  const int need = GameServer_GetMessageSize(id, 0);
  if (need < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected message %s from server.", GetMessageID(id));
    return 0;
  }
  if (static_cast<EngUInt32>(need) != size || (need > 0 && !payload)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s> Problem in msg %s from server.", tag_, GetMessageID(id));
    return 0;
  }
  return HandleMessage(id, payload, size);
}

char GameClient::IncomingMessageFromLocalGameServer(EngUInt8 id, const void* payload, EngUInt32 size) {
  // Sends re-enter: a message handled within this one keeps this one's mark.
  const char was = from_local_server_;
  from_local_server_ = 1;
  const char ok = IncomingMessageFromGameServer(id, payload, size, 0);
  from_local_server_ = was;
  return ok;
}

// A game has three or four seats; every seat a later message names is checked
// against the count, so a record from the host with any other count is
// refused before it becomes the client's copy.
static char PlayerCountOk(int num_players) {
  if (num_players == 3 || num_players == 4) return 1;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Bad number of players %d.", num_players);
  return 0;
}

// Takes a whole state in stages: validity, conversion from network form, player count, version and
// soundness, then whether this seat is in the record, and last the replica's verdict. The copy is
// untouched until all have passed.
char GameClient::TakeServerVars(EngUInt8 id, const void* payload) {
  GameServerVars in;
  memcpy(&in, payload, sizeof(in));
  if (in.valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars not setup (%d).", in.valid);
    return 0;
  }
  GameServer_ConvertVarsForNetwork(&in, 0);
  if (!PlayerCountOk(in.num_players)) return 0;
  const float theirs = static_cast<float>(in.network_version) / 1000.0f;
  const float ours = static_cast<float>(GS_NETWORK_VERSION) / 1000.0f;
  // Versions are counted in thousandths, so neighbours such as 1203 and 1204 become 1.203 and
  // 1.204. Their difference of about 0.001 is well above the tolerance, which therefore absorbs
  // float rounding alone, and any real difference ends the game.
  if (std::fabs(theirs - ours) > 0.0001f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Network versions not the same [%f,%f].", theirs, ours);
    table_->EndGameBecauseVersionsDiffer();
    return 0;
  }
  // Every seat, count and index in the record is used as it stands.
  GameStateCheck check;
  if (!from_local_server_ && !GameServer_AreVarsSound(&in, &check)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad server state (%s).", check.Why());
    return 0;
  }
  // A record that does not yet include this seat is put back in the queue for a later tick. The
  // raw payload is queued, not the converted record, because the conversion runs again next time.
  // This comes before JudgeHost, so the replica has not yet taken a state that the copy puts off.
  if (seat_ >= in.num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Ignoring as we (%d) are not in players (%d).", seat_, in.num_players);
    return AddMessageToQueue(id, payload, sizeof(in));
  }
  if (!in.players[seat_].name[0] || in.players[seat_].type == -1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Ignoring as our client not setup yet.");
    return AddMessageToQueue(id, payload, sizeof(in));
  }
  if (!JudgeHost(id, payload, sizeof(in))) return 0;
  // The table follows the copy of the seat it shows: the local human's, or
  // without one the seat its script plays (on the host as on a guest). It
  // starts again from a state that is news to the game, one the server
  // insists on, one it asked for, or the first one; a repeat of the state
  // the game is in (an answer to a question asked before, which a slow link
  // brings late) leaves it as it stands.
  const bool local = seat_ == table_->GetLocalSeat() || seat_ == table_->GetScriptedSeat();
  const bool forced = id == GS_MSG_SERVER_VARS_NEED;
  const bool news = from_local_server_ || !IsGuest() || replica_.LastStateWasNews();
  const bool reset = local && (news || forced || vars_.valid != 1 || table_reset_wanted_);
  // Called while vars_ still holds the old state; UpdateStateFromServerVars follows once the new
  // one is in place.
  if (reset) table_->ServerVarsAboutToBeUpdated();
  {
    EngMutexLock lock(lock_);
    vars_ = in;
    snprintf(tag_, sizeof(tag_), "C%d %s", seat_, vars_.players[seat_].name);
  }
  // One accepted state answers the table's request, so the next repeat does not reset the table
  // again.
  table_reset_wanted_ = 0;
  DebugGameInfo(tag_, "%s> Got vars from server%s.", tag_, reset ? "" : " (as they stand)");
  // The record carries the server's view of who is local. It has to be turned into this machine's
  // view before the table reads the copy.
  UpdatePlayerTypesInServerVars();
  if (reset) table_->UpdateStateFromServerVars(forced);
  table_->ClientCopyChanged(seat_);
  return 1;
}

// Tests the trick blocks against the player count of the copy, since the message carries no count
// of its own. One GameStateCheck gathers the findings for both blocks, so a single Ok covers them.
char GameClient::CheckTrickSeats(const GameServerPlayingVars* pv, const GameServerPlayingVars* prev) {
  if (from_local_server_) return 1;
  const int n = vars_.num_players;
  GameStateCheck check;
  GameServer_ArePlayingVarsSound(pv, n, 1, &check);
  if (prev) GameServer_ArePlayingVarsSound(prev, n, 0, &check);
  if (check.Ok()) return 1;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Bad trick block (%s, %d players).", check.Why(), n);
  return 0;
}

// Replaces the whole copy under the lock, or leaves it alone and returns 0. func is the caller's
// name, so that an error is logged under the handler it came from.
char GameClient::CommitVars(const GameServerVars& next, const char* func) {
  GameStateCheck check;
  if (next.valid == 1 && !from_local_server_ && !GameServer_AreVarsSound(&next, &check)) {
    DebugErrorAlt(func, "Bad server state (%s).", check.Why());
    return 0;
  }
  EngMutexLock lock(lock_);
  vars_ = next;
  return 1;
}

// Cases that change the copy break out of the switch to reach ClientCopyChanged at the end, by
// which time their lock has gone out of scope. Cases that return directly either rejected the
// message, only dealt with the table or server, or, for a whole state, have told the table
// themselves. A new case has to pick the right exit.
char GameClient::HandleMessage(EngUInt8 id, const void* payload, EngUInt32 size) {
  switch (id) {
    case GS_MSG_SERVER_VARS:
    case GS_MSG_SERVER_VARS_NEED: return TakeServerVars(id, payload);
    case GS_MSG_READY_FOR_PASSING: {
      GsMsgReadyForPassing msg;
      memcpy(&msg, payload, sizeof(msg));
      // The message holds just the passing fields, so they are laid over a scratch copy that can
      // be tested as a whole state. The test comes before JudgeHost so that an unsound result
      // never reaches the replica.
      GameServerVars next = vars_;
      next.main_state = msg.main_state;
      memcpy(next.pass, msg.pass, sizeof(next.pass));
      next.pass_kind = msg.pass_kind;
      GameStateCheck check;
      if (next.valid == 1 && !from_local_server_ && !GameServer_AreVarsSound(&next, &check)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad server state (%s).", check.Why());
        return 0;
      }
      if (!JudgeHost(id, payload, size)) return 0;
      if (!CommitVars(next, __PRETTY_FUNCTION__)) return 0;
      DebugGameInfo(tag_, "%s> Got READY_TO_PASS.", tag_);
      break;
    }
    case GS_MSG_CARDS_TO_PASS: {
      if (vars_.valid != 1) {
        DebugStandardError(__PRETTY_FUNCTION__, NSTP);
        return 0;
      }
      GsMsgClientsCardsToPass msg;
      memcpy(&msg, payload, sizeof(msg));
      if (!GameServer_VerifyCardsToPassMessageOk(&msg, vars_.num_players)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Msg not ok.");
        return 0;
      }
      // The pass was judged by the server that sent it (on a guest, by the
      // replica of the host's): the copy's piles are as old as its last
      // whole state and may no longer hold the seat's cards.
      if (!JudgeHost(id, payload, size)) return 0;
      EngMutexLock lock(lock_);
      // Only the count and cards are replaced; the pass target set by the earlier passing message
      // stays.
      vars_.pass[msg.seat].count = msg.count;
      memcpy(vars_.pass[msg.seat].cards, msg.cards, sizeof(msg.cards));
      break;
    }
    case GS_MSG_READY_TO_PLAY: {
      GsMsgReadyToPlay msg;
      memcpy(&msg, payload, sizeof(msg));
      if (!CheckTrickSeats(&msg.pv, nullptr)) return 0;
      if (!JudgeHost(id, payload, size)) return 0;
      {
        EngMutexLock lock(lock_);
        // These fields change under one lock, so that a reader holding it cannot see the new main
        // state with the old trick block.
        vars_.ready_to_play = 1;
        vars_.main_state = msg.main_state;
        vars_.pv = msg.pv;
      }
      DebugGameInfo(tag_, "%s> Got READY_TO_PLAY (leader:%d cur:%d).", tag_, msg.pv.leader, msg.pv.cur_player);
      break;
    }
    case GS_MSG_CARD_PLAYED: {
      GsMsgCardPlayed msg;
      memcpy(&msg, payload, sizeof(msg));
      if (!CheckTrickSeats(&msg.pv, &msg.prev_pv)) return 0;
      if (!JudgeHost(id, payload, size)) return 0;
      EngMutexLock lock(lock_);
      // Both blocks come from the message instead of the old pv being shifted into prev_pv, so
      // taking the same message twice gives the same copy. The piles are not touched here.
      vars_.pv = msg.pv;
      vars_.prev_pv = msg.prev_pv;
      break;
    }
    case GS_MSG_HAND_DONE: {
      GameServerVars in;
      memcpy(&in, payload, sizeof(in));
      GameServer_ConvertVarsForNetwork(&in, 0);
      if (!PlayerCountOk(in.num_players)) return 0;
      if (in.main_state != GS_MS_HAND_DONE && in.main_state != GS_MS_GAME_OVER) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad msg (ms:%d).", in.main_state);
        return 0;
      }
      // While points are left a hand ends only when all cards are played, so a seat still holding
      // some contradicts the message. With no points left it may end early with cards in hand.
      if (!in.pv.no_points_left) {
        for (int p = 0; p < in.num_players && p < GS_MAX_PLAYERS; p++) {
          if (in.piles[p].hand_count) {
            DebugErrorAlt(__PRETTY_FUNCTION__, "P%d num cards in hand is %d.", p, in.piles[p].hand_count);
            return 0;
          }
        }
      }
      GameStateCheck check;
      if (!from_local_server_ && !GameServer_AreVarsSound(&in, &check)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad server state (%s).", check.Why());
        return 0;
      }
      if (!JudgeHost(id, payload, size)) return 0;
      if (!CommitVars(in, __PRETTY_FUNCTION__)) return 0;
      UpdatePlayerTypesInServerVars();
      break;
    }
    case GS_MSG_CLIENT_SHOOT_TYPE: {
      GsMsgClientShootType msg;
      memcpy(&msg, payload, sizeof(msg));
      if (!GameServer_VerifyShootTypeMessageOk(&msg, vars_.num_players)) return 0;
      if (!JudgeHost(id, payload, size)) return 0;
      GameServerPlayingVars* pv = nullptr;
      // The choice may belong to either trick block. With the copy at trick 6, a message for 6
      // goes to pv. One for 7 goes to pv if waiting_for_shoot names the shooter, stored as seat
      // plus one (3 for seat 2), and otherwise to prev_pv. Any other number is ignored, yet still
      // returns 1.
      if (msg.trick_num == vars_.pv.trick_num) {
        pv = &vars_.pv;
      } else if (msg.trick_num == vars_.pv.trick_num + 1) {
        pv = vars_.pv.waiting_for_shoot == msg.shooter + 1 ? &vars_.pv : &vars_.prev_pv;
      } else {
        DebugGameNote(0, tag_, __PRETTY_FUNCTION__, "%s> Ignoring shoot type for round %d (%d).", tag_, msg.trick_num,
                      vars_.pv.trick_num);
        return 1;
      }
      const EngInt8 choice = msg.choice ? 1 : 0;
      if (pv->players[msg.shooter].moon != choice) {
        EngMutexLock lock(lock_);
        pv->players[msg.shooter].moon = choice;
      }
      break;
    }
    case GS_MSG_NEED_DEALING_DONE:
      // The answer goes out only once the table has moved beyond main state 2. Until then, a copy
      // still showing a finished hand is behind the server, so the state is asked for, at most
      // once in 2 seconds.
      if (table_->GetTableMainState() > 2) return DealingDone();
      if (vars_.main_state == GS_MS_HAND_DONE && eng_main_current_time - last_send_time_ >= 2.0) RequestState(1);
      return 1;
    case GS_MSG_NEED_CARDS_PASSED: {
      GsMsgNeedCardsPassed msg;
      memcpy(&msg, payload, sizeof(msg));
      if (msg.seat != seat_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "[%s] Got NCsP msg for player %d (%d).", tag_, msg.seat, seat_);
        return 0;
      }
      if (!JudgeHost(id, payload, size)) return 0;
      table_->IncomingNeedCardsPassedMsgFromServer(this, &msg);
      return 1;
    }
    case GS_MSG_NEED_CARD_PLAYED: {
      GsMsgNeedCardPlayed msg;
      memcpy(&msg, payload, sizeof(msg));
      if (msg.seat != seat_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "[%s] Got NCP msg for player %d (%d).", tag_, msg.seat, seat_);
        return 0;
      }
      if (!JudgeHost(id, payload, size)) return 0;
      table_->IncomingNeedCardPlayedMsgFromServer(this, &msg);
      return 1;
    }
    case GS_MSG_NEED_TOOK_ALL_TRICKS: {
      const int ms = table_->GetTableMainState();
      // Answers at once when the table is outside main states 3 to 5, or in 5 with playing state
      // 5. In between, nothing is sent and the message just counts as handled.
      if (ms < 3 || ms > 5 || (ms == 5 && table_->GetPlayingState() == 5)) {
        return SendMessageToGameServer(GS_MSG_CLIENT_TOOK_ALL_TRICKS, nullptr, 0);
      }
      return 1;
    }
    case GS_MSG_NEED_SHOOT_TYPE: table_->IncomingNeedShootTypeMsgFromServer(this, seat_); return 1;
    default: DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected message %s from server.", GetMessageID(id)); return 0;
  }
  table_->ClientCopyChanged(seat_);
  return 1;
}

// Before passing, the table may deal only when no queued message could still change the copy. A
// copy that shows a finished hand cannot be dealt from, so the next state is asked for every 2
// seconds.
char GameClient::IsReadyForDealing() {
  if (vars_.valid != 1) return 0;
  if (vars_.main_state < GS_MS_PASSING) return queue_.empty() ? 1 : 0;
  if (vars_.main_state == GS_MS_HAND_DONE) {
    if (eng_main_current_time - last_send_time_ >= 2.0) RequestState(1);
    EngMainTickNeededBy(last_send_time_ + 2.0);  // a resting loop wakes for the next ask
    return 0;
  }
  if (vars_.main_state == GS_MS_PASSING) {
    DebugGameNote(0, tag_, __PRETTY_FUNCTION__, "%s> Server is already passing.", tag_);
    return 1;
  }
  return 0;
}

char GameClient::DealingDone() { return SendMessageToGameServer(GS_MSG_CLIENT_DEALING_DONE, nullptr, 0); }

void GameClient::NeedToUpdateVarsFromServer(int reason, char only_if_stale) {
  if (only_if_stale && vars_.valid == 1) return;
  table_reset_wanted_ = 1;
  RequestState(reason);
}

// Leaves the sending to Tick. Several calls before that tick merge into one request that carries
// the last reason given.
void GameClient::NeedToUpdateVarsFromServerSoon(int reason, char only_if_stale) {
  if (only_if_stale && vars_.valid == 1) return;
  table_reset_wanted_ = 1;
  update_wanted_ = 1;
  update_reason_ = static_cast<EngInt8>(reason);
}

// Makes the local seat type 0 and the scripted seat 1, and turns a 0 elsewhere into 2; other
// values stay. With local seat 2 and no scripted seat, types 0, 1, 2, 1 become 2, 1, 0, 1. Run it
// after each whole state, which brings the server's values back.
void GameClient::UpdatePlayerTypesInServerVars() {
  const int local = table_->GetLocalSeat();
  const int scripted = table_->GetScriptedSeat();
  EngMutexLock lock(lock_);
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    if (p == local) {
      vars_.players[p].type = 0;
    } else if (p == scripted) {
      vars_.players[p].type = 1;
    } else if (vars_.players[p].type == 0) {
      vars_.players[p].type = 2;
    }
  }
}
