// The room's connection watch: pings and silences, disconnects and
// reconnects, departures and the take-over of a departed seat, the move of
// the host role, the votes to end the game or let a player leave, and the
// play watch. All timers run on the engine clock; a silence that ends a
// link needs real time too (Lasted).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DataQuery.h"
#include "EngDebug.h"
#include "EngInternet.h"
#include "EngMainClock.h"
#include "EngMiscSleep.h"
#include "EngSettings.h"
#include "MpPlayersTable.h"
#include "MpPreGame.h"

namespace {
const double kPingCheckSeconds = 2.0;
const double kPingSeconds = 10.0;
const double kDisconnectedPingSeconds = 1.0;
const double kSilentSeconds = 25.0;
const double kDisconnectedSilentSeconds = 6.0;
const int kSilencesUntilGone = 4;
const double kHostDeadlineSeconds = 25.0;
const int kMissedHostPingsUntilLeave = 3;
const double kReconnectSeconds = 4.0;
const double kEstablishedSeconds = 4.0;
const double kRequestSeconds = 40.0;
const double kRecentLossSeconds = 150.0;
const double kInactivityCheckSeconds = 5.0;
const double kInactivityGapSeconds = 10.0;
const double kPlayCheckSeconds = 1.0;
const double kPlayOverdueSeconds = 20.0;
const double kPumpUnitSeconds = 2.0;
const double kNoInternetLeaveSeconds = 60.0;
const double kInternetRecheckSeconds = 8.0;
const double kLossForgottenSeconds = 16.0;
const int kInternetCheckTimeOut = 5;
// A silence ends a link only once it has also lasted in real time as many
// of its seconds as this bound: a link that slows down is silent for as long
// as its new delay (a second or more on a bad line), and an engine clock
// that runs faster than real time (a headless game) must not make that a
// loss. At real speed the engine clock is real time and nothing changes.
const double kSlowLinkSeconds = 10.0;

// The watch's timers fall on whole seconds of the engine clock, so that the
// checks and pings due about the same time share one tick (and one wake-up
// of a resting loop) instead of each waking it apart.
const double kWatchGridSeconds = 1.0;

// A check's next instant: the first multiple of its period after now (the
// periods are whole seconds, so that the checks meet on the grid). Checks
// only sample: the times they judge are measured on their own.
double NextCheck(double now, double period) { return (std::floor(now / period) + 1.0) * period; }

// The first second of the grid at or after t: a wait that must not be
// shortened (a ping's) moves on the grid by less than a second.
double OnGrid(double t) { return std::ceil(t / kWatchGridSeconds) * kWatchGridSeconds; }
}  // namespace

char MpPgInternetCheckAddress(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  const char* page = EngSettingsGetString(MP_PG_SETTING_INTERNET_CHECK, nullptr);
  if (!page) return DataMakeWebServiceUrl("network", buffer, size);
  if (!page[0]) return 0;
  if (strncmp(page, "http://", 7) != 0 && strncmp(page, "https://", 8) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The internet check page is not a web address [%.60s].", page);
    return DataMakeWebServiceUrl("network", buffer, size);
  }
  if (strlen(page) >= static_cast<size_t>(size)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The internet check page's address is too long.");
    return 0;
  }
  memcpy(buffer, page, strlen(page) + 1);
  return 1;
}

void MpPreGameControl::SetInternetCheckAddress(const char* url) {
  internet_check_own_ = url ? 1 : 0;
  snprintf(internet_check_, sizeof(internet_check_), "%s", url ? url : "");
}

char MpPreGameControl::MessagesCheckIfInternetAccessAvailable() {
  char url[512];
  if (internet_check_own_) {
    if (!internet_check_[0]) return 1;
    snprintf(url, sizeof(url), "%s", internet_check_);
  } else if (!MpPgInternetCheckAddress(url, sizeof(url))) {
    return 1;
  }
  char buffer[256];
  EngUInt32 length = 0;
  const char r = EngInternetConnectAndReadURL(url, buffer, sizeof(buffer), &length, nullptr, nullptr,
                                              kInternetCheckTimeOut, 0);
  if (r == 1) {
    if (debug_messages_) DebugInfo("Connected to the internet.");
    return 1;
  }
  DebugNote(0, "MPPG> Could not connect to internet [%d].", r);
  return 0;
}

char MpPreGameControl::IsLeftReasonABadReason(MpPgPlayerLeftReason reason) {
  switch (reason) {
    case MP_PG_LEFT_QUIT: case MP_PG_LEFT_QUIT_COUNTS: case MP_PG_LEFT_DID_NOT_PLAY:
      return 1;
    case MP_PG_LEFT_NONE: case MP_PG_LEFT_AGREEMENT: case MP_PG_LEFT_NO_PENALTY: case MP_PG_LEFT_DISCONNECTED_GAME:
    case MP_PG_LEFT_DISCONNECTED_HOST: case MP_PG_LEFT_SETUP_ERROR: case MP_PG_LEFT_HOST_BROKE_RULES:
      return 0;
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown reason %d.", reason);
      return 0;
  }
}

const char* MpPreGameControl::LeftReasonText(MpPgPlayerLeftReason reason, char* buffer, size_t size) {
  switch (reason) {
    case MP_PG_LEFT_QUIT: case MP_PG_LEFT_AGREEMENT: case MP_PG_LEFT_QUIT_COUNTS: case MP_PG_LEFT_NO_PENALTY:
      return nullptr;
    case MP_PG_LEFT_DID_NOT_PLAY: snprintf(buffer, size, "The game was quit as you did not play."); break;
    case MP_PG_LEFT_DISCONNECTED_GAME: snprintf(buffer, size, "You got disconnected from the game."); break;
    case MP_PG_LEFT_DISCONNECTED_HOST: snprintf(buffer, size, "You got disconnected from the host."); break;
    case MP_PG_LEFT_SETUP_ERROR: snprintf(buffer, size, "An error occurred setting up the game."); break;
    case MP_PG_LEFT_HOST_BROKE_RULES: snprintf(buffer, size, "The host sent a move the rules do not allow."); break;
    default: snprintf(buffer, size, "An unknown error [%d] occurred.", reason); break;
  }
  return buffer;
}

// --- The watch's tick -------------------------------------------------------------

char MpPreGameControl::Lasted(double engine_since, double real_since, double limit) const {
  return eng_main_current_time - engine_since >= limit &&
         RealNow() - real_since >= std::min(limit, kSlowLinkSeconds);
}

double MpPreGameControl::GiveUpSeconds() {
  return messages_cb_ ? 40.0 : (HasAPlayerLeft() ? 10.0 : 20.0);
}

void MpPreGameControl::ArmHostDeadline() {
  host_ping_deadline_ = eng_main_current_time + kHostDeadlineSeconds;
  host_deadline_real_ = RealNow();
}

// The players still present and those of them who voted yes (2); the caller
// holds the mutex.
void MpPreGameControl::CountVotes(const char* votes, int* present, int* yes) const {
  for (int p = 0; p < num_players_; p++) {
    if (left_[p]) continue;
    (*present)++;
    if (votes[p] == 2) (*yes)++;
  }
}

char MpPreGameControl::LostAccessRecently(double now) const {
  return (recent_loss_time_ != 0 && now - recent_loss_time_ < kRecentLossSeconds) ||
         (slept_time_ != 0 && now - slept_time_ < kRecentLossSeconds);
}

void MpPreGameControl::MarkLeftLocked(int player, MpPgPlayerLeftReason reason) {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) return;
  left_[player] = 1;
  left_reason_[player] = reason;
  ClearSuspendedLocked(player);
  // A departure from a game under way holds the next game's start back
  // until the room is reset for it (HasAPlayerLeft).
  if (start_state_ != 0) game_departure_ = 1;
}

void MpPreGameControl::AnswerDepartedPlayer(int player) {
  if (!hosting_ || !network_ || player < 0 || player >= num_players_ || player == local_player_ || !left_[player]) {
    return;
  }
  const double real = RealNow();
  if (real < next_departed_answer_[player]) return;
  next_departed_answer_[player] = real + 1.0;
  // Its seat is gone (a computer plays it): it must not carry on a copy of
  // the game of its own, so it is told, although the room sends a departed
  // player nothing else.
  // A player who speaks again did not leave by agreement, even when its
  // reason became that for sparing a winning player the quit penalty.
  const MpPgPlayerLeftReason reason =
      left_reason_[player] == MP_PG_LEFT_AGREEMENT ? MP_PG_LEFT_DISCONNECTED_GAME : left_reason_[player];
  DebugInfo("MPPG> Player %d spoke after it left (r:%d): telling it so.", player, reason);
  unsigned char frame[6] = {MP_PG_FRAME_BYTE, MP_PG_PLAYER_LEFT_C, MP_PG_DIRECTION_FROM_HOST, 0,
                            static_cast<unsigned char>(player), static_cast<unsigned char>(reason)};
  if (!MpBaseSendMessageFromPeerToPeer(&peer_, &peer_ids_[player], frame, sizeof(frame), 1, 0)) {
    DebugNote(0, "MPPG> Could not tell player %d that it left.", player);
  }
}

void MpPreGameControl::MessagesGetMessagesTick() {
  const double now = eng_main_current_time;
  if (!set_up_) return;
  // 1. A long gap between ticks (the computer slept, or the program was
  // stopped) counts as a loss of access. The gap is real time: an engine
  // clock that runs fast must not make a busy moment look like a sleep.
  const double real = RealNow();
  if (last_tick_ == 0) {
    last_tick_ = now;
    next_inactivity_check_ = NextCheck(now, kInactivityCheckSeconds);
  } else if (now >= next_inactivity_check_) {
    if (real - last_tick_real_ > kInactivityGapSeconds) {
      DebugInfo("MPPG> Local player has been inactive for some time.");
      recent_loss_time_ = slept_time_ = now;
    }
    next_inactivity_check_ = NextCheck(now, kInactivityCheckSeconds);
  }
  last_tick_ = now;
  last_tick_real_ = real;

  // 2. Without internet access the watch waits for it to come back, and
  // leaves after a minute.
  if (no_internet_) {
    if (now - internet_lost_time_ >= kNoInternetLeaveSeconds) {
      DebugInfo("MPPG> Disconnecting due to no internet access.");
      recent_loss_time_ = now;
      LocalPlayerLeft(MP_PG_LEFT_DISCONNECTED_GAME, 0, nullptr, nullptr);
      return;
    }
    if (now >= next_internet_check_) {
      if (MessagesCheckIfInternetAccessAvailable()) {
        DebugInfo("MPPG> Have internet access again.");
        EngMutexLock lock(mutex_);
        if (now - internet_lost_time_ < kLossForgottenSeconds) {
          DebugInfo("MPPG> Clearing last lost access time flag.");
          recent_loss_time_ = 0;
        }
        no_internet_ = 0;
        internet_lost_time_ = next_internet_check_ = 0;
      } else {
        DebugInfo("MPPG> Still no internet access.");
        EngMutexLock lock(mutex_);
        next_internet_check_ = now + kInternetRecheckSeconds;
        recent_loss_time_ = now;
      }
    }
    if (cb_.play_timed_out) cb_.play_timed_out(this, 1, cb_context_);
    return;
  }

  // 3. An end-game request.
  if (end_request_open_) {
    int present = 0, yes = 0;
    char requester = -1;
    {
      EngMutexLock lock(mutex_);
      CountVotes(end_votes_, &present, &yes);
      requester = end_requester_;
    }
    if (present < 2 * yes) {
      DebugInfo("MPPG> Most players have agreed to end the game.");
      CloseEndRequest();
      if (hosting_) {
        DebugInfo("MPPG> Sending game ended message.");
        const unsigned char r = static_cast<unsigned char>(requester);
        MessagesSendMessageToServer(MP_PG_GAME_ENDED_S, &r, 1, 0);
      }
    } else if (now >= end_deadline_) {
      DebugInfo("MPPG> End game request timeout.");
      CloseEndRequest();
      ShowChatLine(nullptr, "End game request denied.");
    }
  }
  // 4. A leave request.
  if (leave_request_open_) {
    int present = 0, yes = 0;
    char leaver = -1;
    {
      EngMutexLock lock(mutex_);
      CountVotes(leave_votes_, &present, &yes);
      leaver = leaving_player_;
    }
    if (present > 0 && yes == present) {
      DebugInfo("MPPG> All players have agreed to let player leave.");
      CloseLeaveRequest();
      if (hosting_) {
        DebugInfo("MPPG> Sending player left message.");
        const unsigned char msg[2] = {static_cast<unsigned char>(leaver), MP_PG_LEFT_AGREEMENT};
        MessagesSendMessageToServer(MP_PG_PLAYER_LEFT_S, msg, 2, 0);
      }
      if (leaver == local_player_) {
        LocalPlayerLeft(MP_PG_LEFT_AGREEMENT, 0, nullptr, nullptr);
        if (cb_.play_timed_out) cb_.play_timed_out(this, 1, cb_context_);
        return;
      }
    } else if (now >= leave_deadline_) {
      DebugInfo("MPPG> Leave request timeout.");
      CloseLeaveRequest();
      ShowChatLine(nullptr, "Leave request denied.");
    }
  }
  if (local_departure_state_ || num_players_ <= 0) return;

  // 5. Pings.
  if (hosting_) {
    for (int p = 0; p < num_players_; p++) {
      if (p == host_player_ || left_[p] || now < next_ping_[p]) continue;
      {
        EngMutexLock lock(mutex_);
        next_ping_[p] = OnGrid(now + (disconnect_time_[p] != 0.0 ? kDisconnectedPingSeconds : kPingSeconds));
        if (last_sign_of_life_[p] == 0) {
          last_sign_of_life_[p] = now;
          last_sign_real_[p] = real;
        }
      }
      if (debug_messages_ > 1) DebugInfo("MPPG> Sending ping to player %d.", p);
      const unsigned char n = static_cast<unsigned char>(p);
      MessagesSendMessageFromServerToPlayer(static_cast<char>(p), MP_PG_PING_C, &n, 1);
    }
    if (next_ping_check_ == 0) {
      next_ping_check_ = NextCheck(now, kPingCheckSeconds);
    } else if (now >= next_ping_check_) {
      next_ping_check_ = NextCheck(now, kPingCheckSeconds);
      for (int p = 0; p < num_players_; p++) {
        if (p == host_player_ || left_[p] || last_sign_of_life_[p] == 0) continue;
        const double limit = disconnect_time_[p] != 0.0 ? kDisconnectedSilentSeconds : kSilentSeconds;
        if (!Lasted(last_sign_of_life_[p], last_sign_real_[p], limit)) continue;
        missed_pings_[p]++;
        // A player whose machine the peer layer still hears is slow, not gone;
        // and a host that hears nobody else either lost its room, not them.
        if (missed_pings_[p] < kSilencesUntilGone || LinkUp(p) || !MayGiveUpPlayer(p)) {
          DebugNote(0, "MPPG> (%.1f) No ping response from player %d [%d].", now - setup_time_, p, missed_pings_[p]);
          MessagesAPlayerHasBeenDisconnected(static_cast<char>(p));
          last_sign_of_life_[p] = 0;
        } else {
          DebugInfo("MPPG> (%.1f) Server: No pings received for player %d.", now - setup_time_, p);
          MessagesAPlayerHasBeenDisconnected(static_cast<char>(p));
          last_sign_of_life_[p] = 0;
          PlayerLeft(static_cast<char>(p), MP_PG_LEFT_DISCONNECTED_GAME, 0, 0, nullptr, nullptr);
        }
      }
    }
  } else if (!local_reconnecting_ && host_ping_deadline_ != 0 && !waiting_initial_ &&
             Lasted(host_ping_deadline_ - kHostDeadlineSeconds, host_deadline_real_, kHostDeadlineSeconds)) {
    missed_host_pings_++;
    ArmHostDeadline();
    if (missed_host_pings_ < kMissedHostPingsUntilLeave) {
      DebugInfo("MPPG> (%.1f) Client: No ping received in a while [%d].", now - setup_time_, missed_host_pings_);
      MessagesLocalPlayerWasDisconnected();
    } else {
      DebugInfo("MPPG> (%.1f) Client: No pings received.", now - setup_time_);
      MessagesLocalPlayerWasDisconnected();
      LocalPlayerLeft(MP_PG_LEFT_DISCONNECTED_HOST, 0, nullptr, nullptr);
      return;
    }
  }
  const double give_up = GiveUpSeconds();
  // 6. A machine that lost its host (or, the host, every other player) asks
  // the others where the game is; a guest tries its host again meanwhile.
  if (AgreeTick(now, real)) {
    if (cb_.play_timed_out) cb_.play_timed_out(this, 1, cb_context_);
    return;
  }
  if (!hosting_ && local_reconnecting_ && now >= next_local_reconnect_) {
    next_local_reconnect_ = now + kReconnectSeconds;
    if (LinkUp(host_player_)) {
      DebugInfo("MPPG> The link to the host is up: waiting for its messages.");
    } else {
      DebugInfo("MPPG> Local player trying to reconnect.");
      if (network_ && MpBaseIsAddressOk(&host_address_)) MpBaseConnectPeer(&peer_, &host_address_);
      DebugInfo("MPPG> Local player is disconnected.");
    }
  }
  // 7. The host with disconnected players.
  if (hosting_ && host_reconnecting_) {
    int gone = -1;
    // Asked before the room's lock: the peer layer has its own.
    char link_up[MP_PG_MAX_PLAYERS], may_give_up[MP_PG_MAX_PLAYERS];
    for (int p = 0; p < MP_PG_MAX_PLAYERS; p++) {
      link_up[p] = p < num_players_ && LinkUp(p);
      may_give_up[p] = p < num_players_ && MayGiveUpPlayer(p);
    }
    {
      EngMutexLock lock(mutex_);
      host_reconnecting_ = 0;
      for (int p = 0; p < num_players_; p++) {
        if (reconnected_time_[p] != 0 && now - reconnected_time_[p] >= kEstablishedSeconds) {
          DebugInfo("MPPG> Player %d's connection has been established.", p);
          reconnected_time_[p] = 0;
          break;
        }
        if (disconnect_time_[p] != 0 && !left_[p]) {
          host_reconnecting_ = 1;
          if (!link_up[p] && may_give_up[p] && Lasted(disconnect_time_[p], disconnect_real_[p], give_up)) {
            DebugInfo("MPPG> Giving up trying to reconnect to player %d.", p);
            gone = p;
          } else if (now >= next_reconnect_time_[p]) {
            next_reconnect_time_[p] = now + kReconnectSeconds;
          }
          break;
        }
      }
    }
    if (gone >= 0) PlayerLeft(static_cast<char>(gone), MP_PG_LEFT_DISCONNECTED_GAME, 0, 0, nullptr, nullptr);
  }
  // 8. The play watch.
  if (cb_.play_timed_out && local_player_ >= 0 && now >= next_play_check_) {
    next_play_check_ = NextCheck(now, kPlayCheckSeconds);
    if (!CanGameProcessInput()) {
      play_watch_state_ = 0;
      cb_.play_timed_out(this, 1, cb_context_);
    } else if (!cb_.play_timed_out(this, 0, cb_context_)) {
      play_watch_state_ = 0;
    } else if (play_watch_state_ == 0) {
      play_watch_state_ = 1;
      play_wait_start_ = now;
    } else if (now - play_wait_start_ >= kPlayOverdueSeconds) {
      DebugInfo("MPPG> Local player has not played for some time.");
      LocalPlayerLeft(MP_PG_LEFT_DID_NOT_PLAY, 0, nullptr, nullptr);
    } else {
      play_watch_state_ = 2;
    }
  }
}

double MpPreGameControl::WatchNextTime(double now) const {
  // Timers still to come; one already due was this tick's (or is not
  // looked at in the state the watch is in).
  double next = now + kTableRestSeconds;
  auto at = [&](double t) {
    if (t > now && t < next) next = t;
  };
  if (!set_up_) return next;
  if (last_tick_ == 0) return now;
  // The inactivity check asks for no tick of its own: the gap it looks for
  // is seen at the tick that ends it, whenever that comes.
  if (no_internet_) {
    at(internet_lost_time_ + kNoInternetLeaveSeconds);
    at(next_internet_check_);
    return next;
  }
  if (end_request_open_) at(end_deadline_);
  if (leave_request_open_) at(leave_deadline_);
  if (local_departure_state_ || num_players_ <= 0) return next;
  // The shortest give-up (MessagesGetMessagesTick's is 10 s or more).
  const double give_up = 10.0;
  if (hosting_) {
    for (int p = 0; p < num_players_; p++) {
      if (p == host_player_ || left_[p]) continue;
      at(next_ping_[p]);
      if (host_reconnecting_) {
        if (reconnected_time_[p] != 0) at(reconnected_time_[p] + kEstablishedSeconds);
        if (disconnect_time_[p] != 0) {
          at(disconnect_time_[p] + give_up);
          at(next_reconnect_time_[p]);
        }
      }
    }
    // The ping check asks for a tick of its own only once a silence may have
    // lasted its limit (on the engine clock, which Lasted needs too): before
    // that it finds nothing, whichever tick runs it. Unarmed (0), it is armed
    // at the next tick.
    double silence = 0;
    for (int p = 0; p < num_players_; p++) {
      if (p == host_player_ || left_[p] || last_sign_of_life_[p] == 0) continue;
      const double limit = disconnect_time_[p] != 0.0 ? kDisconnectedSilentSeconds : kSilentSeconds;
      if (silence == 0 || last_sign_of_life_[p] + limit < silence) silence = last_sign_of_life_[p] + limit;
    }
    if (next_ping_check_ != 0 && silence != 0) {
      at(std::max(next_ping_check_, std::ceil(silence / kPingCheckSeconds) * kPingCheckSeconds));
    }
  } else if (local_reconnecting_) {
    at(local_disconnect_time_ + give_up);
    at(next_local_reconnect_);
    if (lost_since_ != 0) at(lost_since_ + give_up);
  } else if (host_ping_deadline_ != 0 && !waiting_initial_) {
    at(host_ping_deadline_);
  }
  if (cb_.play_timed_out && local_player_ >= 0) at(next_play_check_);
  return next;
}

// --- Signs of life, disconnects, reconnects ----------------------------------------------------

void MpPreGameControl::MessagesServerGotAValidMessageFromClient(char player) {
  if (!hosting_ || player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  if (debug_messages_ > 1) DebugInfo("MPPG> Server got a valid message from client %d.", player);
  {
    EngMutexLock lock(mutex_);
    last_sign_of_life_[static_cast<int>(player)] = eng_main_current_time;
    last_sign_real_[static_cast<int>(player)] = RealNow();
    missed_pings_[static_cast<int>(player)] = 0;
  }
  // Announced outside the mutex: the host delivers its own messages at once.
  if (any_suspended_) ResumeOnSignOfLife(player);
}

void MpPreGameControl::MessagesClientGotAValidMessage() {
  if (debug_messages_ > 1) DebugInfo("MPPG> Client got a valid message.");
  {
    EngMutexLock lock(mutex_);
    ArmHostDeadline();
    missed_host_pings_ = 0;
  }
  if (any_suspended_) ResumeOnSignOfLife(static_cast<signed char>(host_player_));
}

// --- Players who went away ----------------------------------------------------------------------

char MpPreGameControl::ClearSuspendedLocked(int player) {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS || !suspended_[player]) return 0;
  suspended_[player] = 0;
  suspend_time_[player] = 0;
  any_suspended_ = 0;
  for (char s : suspended_) any_suspended_ |= s;
  return 1;
}

char MpPreGameControl::ClearPlayerSuspendedFlagIfSet(signed char player) {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d [%d]", player, num_players_);
    return 0;
  }
  EngMutexLock lock(mutex_);
  return ClearSuspendedLocked(player);
}

void MpPreGameControl::ResumeOnSignOfLife(signed char sender) {
  // On the host the sender is back, and a sign of life from anyone shows
  // that the host's own machine is awake again; on a guest the host's
  // message shows both the host and this machine awake. A guest may speak
  // only for its own seat: the host announces its own return itself.
  const signed char local = local_player_;
  if (sender >= 0 && sender < MP_PG_MAX_PLAYERS && suspended_[static_cast<int>(sender)])
    GameWasSuspended(sender, 0, hosting_ ? 2 : 1, 0, nullptr, nullptr);
  if (local >= 0 && local != sender && suspended_[static_cast<int>(local)])
    GameWasSuspended(local, 0, 2, 0, nullptr, nullptr);
}

char MpPreGameControl::GameWasSuspended(char player, char suspended, char from_message, char delay,
                                        MP_PG_DELAY_TICK_CB cb, void* context) {
  if (!set_up_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d.", player);
    return 0;
  }
  suspended = suspended ? 1 : 0;
  if (suspended_[static_cast<int>(player)] == suspended) {
    DebugInfo("MPPG> Ignoring game suspended (p:%d, s:%d, im:%d) as have already.", player, suspended, from_message);
    return 1;
  }
  DebugInfo("MPPG> Player suspended (p:%d, s:%d, m:%d).", player, suspended, from_message);
  {
    EngMutexLock lock(mutex_);
    if (suspended) {
      suspended_[static_cast<int>(player)] = 1;
      suspend_time_[static_cast<int>(player)] = eng_main_current_time;
      any_suspended_ = 1;
    } else {
      ClearSuspendedLocked(player);
    }
  }
  update_buttons_later_ = 1;
  if (from_message == 1) return 1;
  DebugInfo("MPPG> Sending game was suspended (p:%d, s:%d) message (hosting:%d).", player, suspended, hosting_);
  const unsigned char msg[2] = {static_cast<unsigned char>(player), static_cast<unsigned char>(suspended)};
  if (hosting_) {
    MessagesSendMessageFromServerToOtherPlayers(player, MP_PG_GAME_SUSPENDED_C, msg, 2);
  } else if (!MessagesSendMessageToServer(MP_PG_GAME_SUSPENDED_S, msg, 2, 0)) {
    // Already marked here, as the host's word of it would have done.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Client could not send suspended message to server. Doing suspend locally.");
  }
  if (delay) Pump(1, cb, context);
  return 1;
}

char MpPreGameControl::LocalPlayerSuspendedGame(char suspended, char delay, MP_PG_DELAY_TICK_CB cb, void* context) {
  if (!set_up_ || local_player_ < 0) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (suspended) {
    DebugInfo("MPPG> Local player suspended");
    return GameWasSuspended(static_cast<char>(local_player_), 1, 0, delay, cb, context);
  }
  if (IsAnotherPlayerPresent()) {
    // The first sign of life from another machine announces it.
    DebugInfo("MPPG> Ignoring local player resumed");
    return 1;
  }
  DebugInfo("MPPG> Local player resumed");
  return GameWasSuspended(static_cast<char>(local_player_), 0, 0, delay, cb, context);
}

void MpPreGameControl::MessagesAPlayerHasBeenDisconnected(char player) {
  if (!hosting_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d.", player);
    return;
  }
  if (player == host_player_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Should not be called for server (%d).", player);
    return;
  }
  const int p = player;
  const double now = eng_main_current_time;
  {
    EngMutexLock lock(mutex_);
    if (left_[p]) {
      DebugInfo("MPPG> Ignoring disconnect as player %d has left.", p);
      last_sign_of_life_[p] = disconnect_time_[p] = 0;
      return;
    }
    if (disconnect_time_[p] != 0) {
      DebugInfo("MPPG> Player %d has been disconnected already.", p);
      last_sign_of_life_[p] = 0;
      return;
    }
    if (no_internet_) {
      DebugInfo("MPPG> Ignoring disconnect of player %d as server has no internet access.", p);
      last_sign_of_life_[p] = next_reconnect_time_[p] = 0;
      return;
    }
  }
  // A disconnect while this machine cannot reach the internet is its own loss,
  // not the player's (the check reads a web page: not under the mutex).
  if (!MessagesCheckIfInternetAccessAvailable()) {
    DebugNote(0, "MPPG> Server: Ignoring disconnect of player %d as have no internet access.", p);
    EngMutexLock lock(mutex_);
    last_sign_of_life_[p] = next_reconnect_time_[p] = 0;
    no_internet_ = 1;
    internet_lost_time_ = now;
    next_internet_check_ = now + kInternetRecheckSeconds;
    return;
  }
  {
    EngMutexLock lock(mutex_);
    DebugInfo("MPPG> Player %d has been disconnected.", p);
    host_reconnecting_ = 1;
    disconnect_time_[p] = now;
    disconnect_real_[p] = RealNow();
    if (next_reconnect_time_[p] == 0) next_reconnect_time_[p] = now + kReconnectSeconds;
    next_ping_[p] = now + kDisconnectedPingSeconds;
    last_sign_of_life_[p] = reconnected_time_[p] = 0;
    ClearSuspendedLocked(p);
  }
  if (details_[p].name[0]) {
    char line[128];
    snprintf(line, sizeof(line), "Trying to connect to %s...", details_[p].name);
    SendChatTextToAllPlayers(1, -1, -1, line);
  }
}

void MpPreGameControl::MessagesLocalPlayerWasDisconnected() {
  if (hosting_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  if (local_reconnecting_) {
    DebugInfo("MPPG> Local player (%d) already disconnected.", local_player_);
    return;
  }
  const double now = eng_main_current_time;
  if (no_internet_) {
    DebugInfo("MPPG> Ignoring local player disconnected as have no internet access.");
    EngMutexLock lock(mutex_);
    local_disconnect_time_ = next_local_reconnect_ = 0;
    return;
  }
  if (!MessagesCheckIfInternetAccessAvailable()) {
    DebugInfo("MPPG> Client: No internet access.");
    EngMutexLock lock(mutex_);
    local_disconnect_time_ = next_local_reconnect_ = 0;
    no_internet_ = 1;
    internet_lost_time_ = recent_loss_time_ = now;
    next_internet_check_ = now + kInternetRecheckSeconds;
    return;
  }
  EngMutexLock lock(mutex_);
  local_reconnecting_ = 1;
  local_disconnect_time_ = eng_main_current_time;
  local_disconnect_real_ = RealNow();
  next_local_reconnect_ = eng_main_current_time + kReconnectSeconds;
  DebugInfo("MPPG> Local player (%d) disconnected (f:%d).", local_player_, 1);
}

void MpPreGameControl::MessasgesPlayerHasBeenReconnected(char player) {
  if (!hosting_ || player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  const int p = player;
  {
    EngMutexLock lock(mutex_);
    reconnected_time_[p] = eng_main_current_time;
    if (disconnect_time_[p] == 0) {
      DebugInfo("MPPG> Player %d has been reconnected already.", p);
      return;
    }
    last_sign_of_life_[p] = eng_main_current_time;
    last_sign_real_[p] = RealNow();
    disconnect_time_[p] = next_reconnect_time_[p] = 0;
    missed_pings_[p] = 0;
    host_reconnecting_ = 0;
    for (int q = 0; q < num_players_; q++) {
      if (q != p && !left_[q] && disconnect_time_[q] != 0) host_reconnecting_ = 1;
    }
    if (!host_reconnecting_) took_over_ = 0;
    ClearSuspendedLocked(p);
    DebugInfo("MPPG> Player %d is connected again.", p);
  }
  if (details_[p].name[0]) {
    char line[128];
    snprintf(line, sizeof(line), "Connected to %s.", details_[p].name);
    SendChatTextToAllPlayers(1, -1, -1, line);
  }
}

char MpPreGameControl::IncomingPing(char to_host, char sender, const unsigned char* data) {
  const signed char n = static_cast<signed char>(data[0]);
  if (!to_host) {
    if (local_player_ < 0) {
      DebugInfo("Client> Ignoring ping.");
      return 1;
    }
    unsigned char answer = static_cast<unsigned char>(n);
    if (n != local_player_) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Got ping but local player num %d not %d.", local_player_, n);
      answer = static_cast<unsigned char>(MP_PG_SYSTEM_SENDER);
    } else {
      if (debug_messages_ > 1) DebugInfo("Client> Got ping.");
      MessagesClientGotAValidMessage();
      {
        // The host reached us: this machine is on the internet.
        EngMutexLock lock(mutex_);
        no_internet_ = 0;
        internet_lost_time_ = recent_loss_time_ = next_internet_check_ = 0;
      }
      if (local_reconnecting_) {
        DebugInfo("Client> Local player not disconnected anymore.");
        EngMutexLock lock(mutex_);
        local_reconnecting_ = 0;
        local_disconnect_time_ = next_local_reconnect_ = 0;
      }
    }
    return MessagesSendMessageToServer(MP_PG_PING_S, &answer, 1, 0);
  }
  if (n == MP_PG_SYSTEM_SENDER) {
    DebugInfo("Server> Got incorrect ping response from player %d.", sender);
    return 1;
  }
  if (n < 0 || n >= num_players_ || n != sender) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d) in ping.", n, sender);
    return 0;
  }
  MessagesServerGotAValidMessageFromClient(n);
  if (n != local_player_) {
    EngMutexLock lock(mutex_);
    no_internet_ = 0;
    internet_lost_time_ = next_internet_check_ = 0;
  }
  if (disconnect_time_[static_cast<int>(n)] != 0) MessasgesPlayerHasBeenReconnected(n);
  if (debug_messages_ > 1) DebugInfo("Server> Got ping for player %d.", n);
  return 1;
}

// --- Departures ------------------------------------------------------------------------------------

char MpPreGameControl::HasPlayerLeft(signed char player) {
  if (player < 0 || player >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d (%d)", player, num_players_);
    return 0;
  }
  return left_[static_cast<int>(player)];
}

MpPgPlayerLeftReason MpPreGameControl::GetPlayerLeftReason(int player) {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS || !left_[player]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d has not left.", player);
    return MP_PG_LEFT_NONE;
  }
  return left_reason_[player];
}

char MpPreGameControl::HasPlayerLeftFromAgreement(signed char player) {
  return GetPlayerLeftReason(player) == MP_PG_LEFT_AGREEMENT ? 1 : 0;
}

char MpPreGameControl::SetPlayerLeftFromAgreement(signed char player) {
  if (player < 0 || player >= MP_PG_MAX_PLAYERS || !left_[static_cast<int>(player)]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d has not left.", player);
    return 0;
  }
  DebugInfo("MPPG> Changing player left reason to agreement (was %d) for player %d.", left_reason_[player], player);
  left_reason_[static_cast<int>(player)] = MP_PG_LEFT_AGREEMENT;
  return 1;
}

void MpPreGameControl::Pump(int units, MP_PG_DELAY_TICK_CB cb, void* context) {
  if (units <= 0 || !network_ || !IsAnotherPlayerPresent()) return;
  // Real time, not the engine clock: nothing moves the engine clock while
  // this loop runs when a game drives it frame by frame.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(units * kPumpUnitSeconds));
  while (Clock::now() < end) {
    EngMainUpdateCurrentTime();
    OnTickCB();
    if (cb) cb(this, context);
    EngMiscCallPlatformSleepFunc(0.01);
  }
}

char MpPreGameControl::LocalPlayerLeft(MpPgPlayerLeftReason reason, char delay, MP_PG_DELAY_TICK_CB cb,
                                       void* context) {
  if (!set_up_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (local_departure_state_) {
    DebugInfo("MPPG> Ignoring local player left (reason:%d) as have already (reason:%d).", reason,
              local_departure_reason_);
    return 1;
  }
  DebugInfo("MPPG> Local player left [msgs - reason:%d].", reason);
  {
    EngMutexLock lock(mutex_);
    local_departure_state_ = 1;
    local_departure_reason_ = reason;
    leave_time_ = 0;
  }
  return PlayerLeft(static_cast<char>(local_player_), reason, 0, delay, cb, context);
}

char MpPreGameControl::PlayerLeft(char player, MpPgPlayerLeftReason reason, char from_message, char delay,
                                  MP_PG_DELAY_TICK_CB cb, void* context) {
  if (!set_up_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (player < 0 || player >= MP_PG_MAX_PLAYERS) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const int p = player;
  if (!from_message && p == local_player_) {
    DebugInfo("MPPG> Player left is local (r:%d, im:%d) so returning to screens.", reason, from_message);
    if (cb_.return_to_screen) {
      cb_.return_to_screen(this, cb_context_);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No return to screen cb setup.");
    }
  }
  if (left_[p]) {
    DebugInfo("MPPG> Ignoring player %d left (r:%d, im:%d) as have already (r:%d).", p, reason, from_message,
              left_reason_[p]);
    return 1;
  }
  DebugInfo("MPPG> Player %d left (r:%d, im:%d).", p, reason, from_message);
  if (from_message) {
    {
      EngMutexLock lock(mutex_);
      MarkLeftLocked(p, reason);
    }
    // The players table and the status line show the departure.
    update_buttons_later_ = 1;
    if (p == local_player_) {
      if (reason == MP_PG_LEFT_AGREEMENT) DebugInfo("MPPG> Local player has left [r:%d].", reason);
      if (local_departure_state_) return 1;
      // The host gave this machine's seat away (it heard nothing from it for
      // too long): this copy of the game ends here, it does not go on alone.
      DebugInfo("MPPG> The host says the local player has left [r:%d]: leaving.", reason);
      seat_given_away_ = reason != MP_PG_LEFT_AGREEMENT;
      return LocalPlayerLeft(reason, delay, cb, context);
    }
    if (LostAccessRecently(eng_main_current_time)) {
      DebugInfo("MPPG> Local player lost internet recently so making local quit.");
      return LocalPlayerLeft(MP_PG_LEFT_QUIT_COUNTS, delay, cb, context);
    }
    return RecoverFromPlayerLeft(player, reason);
  }
  const unsigned char msg[2] = {static_cast<unsigned char>(p), static_cast<unsigned char>(reason)};
  if (p != host_player_) {
    DebugInfo("MPPG> Sending player (not host) left message to ourself (p:%d, r:%d).", p, reason);
    if (!MessagesSendMessageToServer(MP_PG_PLAYER_LEFT_S, msg, 2, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Client could not send player left message to server. Processing it locally.");
      IncomingMessageForClient(static_cast<char>(host_player_ >= 0 ? host_player_ : 0), MP_PG_PLAYER_LEFT_C, msg, 2);
    }
    Pump(p == local_player_ ? 1 : delay, cb, context);
  } else if (!hosting_) {
    DebugInfo("MPPG> Sending player (host) left message to ourself (p:%d, r:%d).", p, reason);
    IncomingMessageForClient(player, MP_PG_PLAYER_LEFT_C, msg, 2);
    Pump(delay, cb, context);
  } else {
    DebugInfo("MPPG> Sending player (host) left message to all clients (p:%d, r:%d).", p, reason);
    MessagesSendMessageFromServerToPlayer(-1, MP_PG_PLAYER_LEFT_C, msg, 2);
    Pump(2, cb, context);
  }
  return 1;
}

char MpPreGameControl::RecoverFromPlayerLeft(char player, MpPgPlayerLeftReason reason) {
  // A second departure soon after another is taken like the first: the game
  // goes on while a human is left, however many machines were lost at once.
  // This machine's own loss of the network is told apart by the internet
  // check and the watch's gap (LostAccessRecently), not by the others'
  // departures.
  const int p = player;
  if (!cb_.take_over_player) {
    DebugInfo("MPPG> Not taking over players => ending game [P%d left with reason %d].", p, reason);
    if (cb_.player_left) {
      cb_.player_left(this, player, reason, cb_context_);
    } else if (cb_.return_to_screen) {
      cb_.return_to_screen(this, cb_context_);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Callbacks are not setup.");
    }
    if (messages_cb_) DebugErrorAlt(__PRETTY_FUNCTION__, "Messages cb still setup.");
    return 1;
  }
  if (!hosting_ && p == host_player_) {
    // The host the others agreed on (MpPreGameAgree.cpp), else the next in line.
    int next = agreed_host_ >= 0 && agreed_host_ < num_players_ && !left_[agreed_host_] ? agreed_host_ : -1;
    agreed_host_ = -1;
    for (int k = 1; next < 0 && k < num_players_; k++) {
      const int q = (p + k) % num_players_;
      if (!left_[q]) {
        next = q;
        break;
      }
      DebugInfo("MPPG> Player [%d] already left. Next server: %d.", q, (q + 1) % num_players_);
    }
    if (next < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No more players left to be server");
      return 0;
    }
    DebugInfo("MPPG> Server left. Moving to next server %d.", next);
    ServerChanged(static_cast<char>(next));
  }
  char line[128];
  snprintf(line, sizeof(line), "%s has left.", details_[p].name);
  ShowChatLine(nullptr, line);
  EngMutexLock lock(mutex_);
  if (p == local_player_) return 1;
  for (const PendingTakeOver& t : pending_take_overs_) {
    if (t.player == player) return 1;
  }
  pending_take_overs_.push_back({player, reason});
  return 1;
}

char MpPreGameControl::ServerChanged(char player) {
  if (player < 0 || player >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d.", player);
    return 0;
  }
  DebugInfo("MPPG> Going to change server to player %d.", player);
  pending_host_change_ = player;
  return 1;
}

char MpPreGameControl::DoChangeServer(char player) {
  const int n = player;
  DebugInfo("MPPG> Server now is player %d.", n);
  host_player_ = n;
  // A press of Start sent to the host that left is never answered.
  start_pressed_ = 0;
  if (n == local_player_) {
    DebugInfo("MPPG> We are now hosting.");
    {
      EngMutexLock lock(mutex_);
      local_reconnecting_ = 0;
      local_disconnect_time_ = next_local_reconnect_ = 0;
      MpBaseResetAddress(&host_address_);
      MpBaseSetPeerIDFromGuid(&host_peer_id_, own_guid_);
      hosting_ = 1;
      // The ratings and addresses the old host handed out are the new
      // host's to hand out, should it have to leave in turn.
      for (int p = 0; p < num_players_; p++) {
        extra_rating_[p] = details_[p].rating;
        extra_previous_rating_[p] = details_[p].previous_rating;
        MpBaseResetAddress(&extra_address_[p]);
        if (p != n && details_[p].address[0]) {
          MpBaseSetAddressIP(&extra_address_[p], details_[p].address);
          MpBaseSetAddressPort(&extra_address_[p], details_[p].port, 1);
        }
      }
    }
    for (int p = 0; p < num_players_; p++) {
      if (p != n && !left_[p]) MessagesAPlayerHasBeenDisconnected(static_cast<char>(p));
    }
    took_over_ = 1;
    // The players already linked here learn at once who hosts; the players
    // the others agreed were lost with the old host are announced as gone.
    TellViewToLinkedPlayers();
    const EngUInt16 gone = declare_left_;
    declare_left_ = 0;
    for (int p = 0; p < num_players_; p++) {
      if ((gone >> p) & 1) PlayerLeft(static_cast<char>(p), MP_PG_LEFT_DISCONNECTED_GAME, 0, 0, nullptr, nullptr);
    }
  } else {
    MpBaseResetAddress(&host_address_);
    MpBaseSetAddressIP(&host_address_, details_[n].address);
    MpBaseSetAddressPort(&host_address_, details_[n].port, 1);
    DebugInfo("MPPG> Player %d is now the host at [%s:%d].", n, host_address_.ip, host_address_.port);
    MpBaseCopyPeerIDs(&host_peer_id_, &peer_ids_[n]);
    local_reconnecting_ = 0;
    MessagesLocalPlayerWasDisconnected();
    next_local_reconnect_ = eng_main_current_time;  // the new host waits now
  }
  update_buttons_later_ = 1;
  return 1;
}

char MpPreGameControl::GetExternalToTakeOverPlayer(char player, MpPgPlayerLeftReason reason) {
  if (player < 0 || player >= num_players_) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (no_internet_) {
    DebugNotePeriodically(0, &next_take_over_note_, 1.0, "Room: ExtTakeOver(%d) > No internet access.", player);
    return 0;
  }
  // A new host takes the game over once the others are connected to it, so
  // that the state it sends reaches them.
  bool reconnecting = false;
  for (int p = 0; hosting_ && p < num_players_ && p < MP_PG_MAX_PLAYERS; p++) {
    if (p != host_player_ && !left_[p] && disconnect_time_[p] != 0) reconnecting = true;
  }
  if (reconnecting) {
    DebugNotePeriodically(0, &next_take_over_note_, 1.0, "Room: ExtTakeOver(%d) > Clients are disconnected still.",
                          player);
    return 0;
  }
  if (local_reconnecting_) {
    DebugNotePeriodically(0, &next_take_over_note_, 1.0, "Room: ExtTakeOver(%d) > Local player still disconnected.",
                          player);
    return 0;
  }
  DebugInfo("MPPG> Player %d needs to be taken over.", player);
  if (cb_.take_over_player) {
    if (!cb_.take_over_player(this, player, reason, 1, cb_context_)) {
      DebugNotePeriodically(0, &next_take_over_note_, 1.0,
                            "Room: ExtTakeOver(%d) > Cannot take over player at this time.", player);
      return 0;
    }
    if (cb_.take_over_player(this, player, reason, 0, cb_context_)) return 1;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Player leaving %d could not be taken over.", player);
  LocalPlayerLeft(MP_PG_LEFT_SETUP_ERROR, 0, nullptr, nullptr);
  return 0;
}

char MpPreGameControl::TickExternal() {
  if (pending_host_change_ >= 0) {
    int n = pending_host_change_;
    pending_host_change_ = -1;
    // The player chosen may have left too since (two machines lost at
    // once): the first present one from there on hosts.
    for (int k = 0; k < num_players_ && n >= 0 && n < num_players_ && left_[n]; k++) {
      DebugInfo("MPPG> Player [%d] already left. Next server: %d.", n, (n + 1) % num_players_);
      n = (n + 1) % num_players_;
    }
    if (n < 0 || n >= num_players_ || left_[n]) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No more players left to be server");
      return 1;
    }
    DoChangeServer(static_cast<char>(n));
    return 1;
  }
  if (!pending_take_overs_.empty()) {
    // One seat a tick, in the order the players left: the old host's first,
    // whose game server the new host takes over before any other seat.
    const PendingTakeOver next = pending_take_overs_.front();
    if (GetExternalToTakeOverPlayer(next.player, next.reason)) {
      EngMutexLock lock(mutex_);
      pending_take_overs_.erase(pending_take_overs_.begin());
      return 1;
    }
  }
  MessagesGetMessages();
  // A picture that arrives while the table plays is shown at once.
  DoGraphicsRequest();
  return 1;
}

// --- Requests and the end ------------------------------------------------------------------------------

void MpPreGameControl::CloseEndRequest() {
  EngMutexLock lock(mutex_);
  end_request_open_ = 0;
  end_requester_ = -1;
  end_deadline_ = 0;
  memset(end_votes_, 0, sizeof(end_votes_));
}

void MpPreGameControl::CloseLeaveRequest() {
  EngMutexLock lock(mutex_);
  leave_request_open_ = 0;
  leaving_player_ = -1;
  leave_deadline_ = 0;
  memset(leave_votes_, 0, sizeof(leave_votes_));
}

char MpPreGameControl::LocalPlayerRequestingGameEnd(char from_chat, char agree) {
  if (local_player_ < 0 || !local_user_name_[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!from_chat) agree = 1;
  char line[128];
  unsigned char msg[3];
  if (!end_request_open_) {
    snprintf(line, sizeof(line), "%s wants to end the game.", local_user_name_);
    SendChatTextToAllPlayers(1, -1, -1, line);
    SendChatTextToAllPlayers(1, -1, static_cast<char>(local_player_), "Enter  Y  into the chat to agree.");
    msg[0] = static_cast<unsigned char>(local_player_);
    msg[1] = 0xFF;
    msg[2] = 1;
  } else if (end_requester_ != local_player_) {
    snprintf(line, sizeof(line), agree ? "%s agrees to end the game." : "%s does not want to end the game.",
             local_user_name_);
    SendChatTextToAllPlayers(1, -1, -1, line);
    msg[0] = static_cast<unsigned char>(end_requester_);
    msg[1] = static_cast<unsigned char>(local_player_);
    msg[2] = static_cast<unsigned char>(agree);
  } else {
    DebugInfo("MPPG> Ignoring game end request from p:%d as already active.", local_player_);
    return 1;
  }
  DebugInfo("MPPG> Sending game end request [p:%d, a:%d] to server.", msg[0], msg[2]);
  return MessagesSendMessageToServer(MP_PG_GAME_END_REQUEST_S, msg, 3, 0);
}

char MpPreGameControl::LocalPlayerRequestingToLeaveGame(char from_chat, char agree) {
  if (local_player_ < 0 || !local_user_name_[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!from_chat) agree = 1;
  char line[128];
  unsigned char msg[3];
  if (!leave_request_open_) {
    snprintf(line, sizeof(line), "%s wants to leave the game.", local_user_name_);
    SendChatTextToAllPlayers(1, -1, -1, line);
    if (local_player_ == host_player_) {
      SendChatTextToAllPlayers(1, -1, static_cast<char>(local_player_), "The game will try to continue but may");
      SendChatTextToAllPlayers(1, -1, static_cast<char>(local_player_), "not succeed as player leaving is host.");
    } else {
      SendChatTextToAllPlayers(1, -1, static_cast<char>(local_player_),
                               "The game will be able to continue after the player leaves.");
    }
    SendChatTextToAllPlayers(1, -1, static_cast<char>(local_player_), "Enter  Y  into the chat to agree.");
    msg[0] = static_cast<unsigned char>(local_player_);
    msg[1] = 0xFF;
    msg[2] = 1;
  } else if (leaving_player_ != local_player_) {
    snprintf(line, sizeof(line), agree ? "%s agrees." : "%s does not agree.", local_user_name_);
    SendChatTextToAllPlayers(1, -1, -1, line);
    msg[0] = static_cast<unsigned char>(leaving_player_);
    msg[1] = static_cast<unsigned char>(local_player_);
    msg[2] = static_cast<unsigned char>(agree);
  } else {
    DebugInfo("MPPG> Ignoring player leave request from p:%d as already active.", local_player_);
    return 1;
  }
  DebugInfo("MPPG> Sending player leave request [p:%d] to server.", msg[0]);
  return MessagesSendMessageToServer(MP_PG_PLAYER_LEAVE_REQUEST_S, msg, 3, 0);
}

int MpPreGameControl::TakeRequestVote(char* open, signed char* subject, double* deadline, char* votes,
                                      char subject_in, char voter, char agree, const char* not_in_game) {
  if (subject_in < 0 || subject_in >= num_players_ || voter < -1 || voter >= num_players_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d,%d.", subject_in, voter);
    return -1;
  }
  char agree_now = 0;
  EngMutexLock lock(mutex_);
  if (!*open) {
    *open = 1;
    *subject = subject_in;
    *deadline = eng_main_current_time + kRequestSeconds;
    memset(votes, 0, MP_PG_MAX_PLAYERS);
    // Outside a game the request is agreed to at once.
    if (!messages_cb_ && subject_in != local_player_) {
      DebugNote(0, "%s", not_in_game);
      agree_now = 1;
    }
  }
  if (votes[static_cast<int>(*subject)] == 0) votes[static_cast<int>(*subject)] = 2;
  if (voter >= 0 && votes[static_cast<int>(voter)] == 0) votes[static_cast<int>(voter)] = agree ? 2 : 1;
  return agree_now;
}

char MpPreGameControl::GameEndRequest(char requester, char voter, char agree) {
  DebugInfo("MPPG> Game end request [%d,%d,%d].", requester, voter, agree);
  const int r = TakeRequestVote(&end_request_open_, &end_requester_, &end_deadline_, end_votes_, requester, voter,
                                 agree, "Got game end request when not in game.");
  if (r == 1) LocalPlayerRequestingGameEnd(0, 0);
  return r >= 0;
}

char MpPreGameControl::PlayerLeaveRequest(char leaver, char voter, char agree) {
  DebugInfo("MPPG> Player leave request [%d,%d,%d].", leaver, voter, agree);
  const int r = TakeRequestVote(&leave_request_open_, &leaving_player_, &leave_deadline_, leave_votes_, leaver, voter,
                                 agree, "Got player leave request when not in game.");
  if (r == 1) LocalPlayerRequestingToLeaveGame(0, 0);
  return r >= 0;
}

char MpPreGameControl::GameEnded(char requester, char) {
  if (!set_up_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (game_ended_) {
    DebugInfo("MPPG> Ignoring game ended (p:%d) as have already (p:%d).", requester, game_ended_by_);
    return 1;
  }
  DebugInfo("MPPG> Game ended (p:%d).", requester);
  EngMutexLock lock(mutex_);
  game_ended_ = 1;
  game_ended_by_ = requester;
  return 1;
}

// --- The status box over the table ----------------------------------------------------------

char MpPreGameControl::GetInGameStatus(const char** first, const char** second, char* light) {
  MpPreGameOverlayInputs in;
  // Asked before the room's lock: the peer layer has its own.
  const int next_host = HostLostToOthersToo(RealNow());
  {
    EngMutexLock lock(mutex_);
    const auto named = [this](int p) -> const char* {
      const MpPgPlayerDetails& d = details_[p];
      return p < num_players_ && d.state >= MP_PG_STATE_COMPLETE && d.name[0] ? d.name : nullptr;
    };
    in.no_internet = no_internet_;
    in.local_reconnecting = local_reconnecting_;
    if (next_host >= 0) {
      in.host_left = 1;
      in.next_host_name = next_host == local_player_ ? nullptr : named(next_host);
      if (next_host != local_player_ && !in.next_host_name) in.host_left = 0;
    }
    in.new_host_waiting = took_over_ && host_reconnecting_;
    if (host_reconnecting_) {
      int only = -1;
      for (int p = 0; p < num_players_; p++) {
        if (p == local_player_ || left_[p] || disconnect_time_[p] == 0.0) continue;
        in.host_reconnecting++;
        only = p;
      }
      if (in.host_reconnecting == 1) in.reconnecting_name = named(only);
      // The flag without a player to name still shows the box, unnamed.
      if (in.host_reconnecting == 0) in.host_reconnecting = 1;
    }
    int only = -1;
    for (int p = 0; p < MP_PG_MAX_PLAYERS; p++) {
      if (!suspended_[p]) continue;
      in.suspended++;
      only = p;
    }
    if (in.suspended == 1) in.suspended_name = named(only);
    in.local_turn_too_long = play_watch_state_ != 0;
  }
  return MpPreGameOverlayText(in, first, second, light);
}
