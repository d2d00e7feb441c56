// The resume of a saved network game: before the players may start, the host
// asks each player in turn whether it has a saved game it wants to continue;
// when one does, it asks every other player to agree, fetches the saved game
// from its owner, hands it to everyone and, when all have accepted it, tells
// them that the room's game start resumes it. Any refusal or failure ends the
// negotiation for everyone and the room goes on with a new deal.
//
// The saved game travels compressed; its size may not exceed
// MP_PG_MAX_INFLATED bytes, and the host takes it only from the player whose
// saved game was agreed to.
//
// Every question has a time limit that its player sees counting down. A
// player who lets it run out ends the negotiation for everyone: the host
// says so in the chat, and an answer that comes after that changes nothing.
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngZlib.h"
#include "MpPreGame.h"

namespace {
// Pause before the host repeats a question the asked player has not answered. Repeats do not
// prolong the time limit, which counts from the first asking.
const double kTurnRetrySeconds = 20.0;
const double kDataRetrySeconds = 120.0;
// The ready message is repeated at this interval for as long as the host keeps ticking, which ends
// when StartSavedGame or a cancel turns the state to OFF.
const double kReadyRepeatSeconds = 10.0;
// Pace of the host's idle steps, so that waiting and its log lines happen about once a second and
// not on every tick.
const double kStepSeconds = 1.0;
const double kNoticeSeconds = 3.0;
// Real seconds, from the end of the questions, for the saved game to reach
// every player and for each to say it has it.
const double kDataSeconds = 60.0;

// Indexed directly by the state value, so the order must match the MP_PG_RESUME_ constants, with
// OFF last. A new state needs its name at the same position here.
const char* const kStateNames[] = {"UNSET",
                                   "NOT_CHECKED",
                                   "WAITING_FOR_TURN",
                                   "GOT_TURN",
                                   "WAITING_FOR_SERVER",
                                   "SHOWING_RESUME_POPUP",
                                   "SHOWING_REQUEST_POPUP",
                                   "AWAITING_READY_MSG",
                                   "READY_TO_RESUME",
                                   "OFF"};

}  // namespace

// The range check relies on MP_PG_RESUME_OFF being the highest state. Anything outside gives "?"
// and an error line, so the result can go straight into a format string.
const char* MpPgGetResumeGameStateString(EngInt32 state) {
  if (state < 0 || state > MP_PG_RESUME_OFF) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown state %d.", state);
    return "?";
  }
  return kStateNames[state];
}

// All the callbacks share one context. The get callback is called with 0 to find out whether a
// saved game exists and with 1 to fetch it for sending; both times the buffer it returns is freed
// here with EngFree. The check callback must return exactly 1 to accept a game, and a value above
// 1 is passed on as the error code.
void MpPreGameControl::SetupSavedGameCallbacks(MP_PG_GET_SAVED_GAME_CB get, MP_PG_SAVED_GAME_CB check,
                                               MP_PG_SAVED_GAME_CB start, MP_PG_SAVED_GAME_DECLINED_CB declined,
                                               void* context) {
  saved_get_cb_ = get;
  saved_check_cb_ = check;
  saved_start_cb_ = start;
  saved_declined_cb_ = declined;
  saved_context_ = context;
}

// The callback serves questions, timed notices and the closing of a question. While none is set,
// ResumeShowPopup answers every question with no.
void MpPreGameControl::SetResumePopupCallback(MP_PG_POPUP_CB cb, void* context) {
  popup_cb_ = cb;
  popup_context_ = context;
}

// Ends in UNSET, in which ResumeSavedGameTick does nothing. The state has to be set again after
// the reset, because ResumeResetVarsForNewGame leaves it at NOT_CHECKED.
void MpPreGameControl::ResumeInitVars() {
  resume_state_ = MP_PG_RESUME_UNSET;
  popup_up_ = 0;
  resume_data_.clear();
  resume_have_data_ = 0;
  memset(resume_header_, 0, sizeof(resume_header_));
  ResumeResetVarsForNewGame(1);
  resume_state_ = MP_PG_RESUME_UNSET;
}

// Without full, just the player's own side is cleared and the host's sweep (turn, proposal, ready
// flags, timers) stays. ResumeServerTick depends on that: it calls StopResumingGame in the middle
// of handling a refusal and goes on reading resume_turn_ and resume_proposal_ afterwards.
void MpPreGameControl::ResumeResetVarsForNewGame(char full) {
  resume_state_ = MP_PG_RESUME_NOT_CHECKED;
  // -1 stands for no player in these fields, since 0 is a valid seat.
  resume_turn_received_ = -1;
  resume_turn_proposed_ = -1;
  resume_requesting_player_ = -1;
  resume_answered_request_ = -1;
  resume_answer_deadline_ = 0;
  resume_send_game_ = 0;
  resume_ready_received_ = 0;
  resume_cancel_player_ = -1;
  resume_cancel_does_not_want_ = 0;
  resume_cancel_error_ = 0;
  resume_cancel_received_ = 0;
  if (!full) return;
  resume_turn_ = -1;
  resume_answer_player_ = -1;
  resume_answer_code_ = -1;
  resume_answer_set_ = 0;
  resume_proposal_ = -1;
  resume_proposer_wants_ = 0;
  memset(resume_ready_, 0, sizeof(resume_ready_));
  resume_all_ready_ = 0;
  // Zero lies before any current time, so the host's next step is due at once.
  resume_next_action_ = 0;
  resume_turn_asks_ = 0;
  resume_turn_first_ask_ = 0;
  resume_data_deadline_ = 0;
}

// Changes of state that the buttons must follow go through here. The reset methods write
// resume_state_ directly and so leave the buttons as they were.
void MpPreGameControl::SetResumeGameState(MpPgResumeGameState state) {
  resume_state_ = state;
  if (debug_resume_) DebugInfo("RSG> State is now %s.", MpPgGetResumeGameStateString(state));
  UpdateButtons(0);
}

// With restart the state becomes NOT_CHECKED and the player waits for a turn again; without it the
// state becomes OFF and the ticks stop. Nothing is sent to the others and an open question stays
// on screen, so a caller that needs either must do it itself.
void MpPreGameControl::StopResumingGame(char restart) {
  {
    EngMutexLock lock(mutex_);
    resume_data_.clear();
    // clear() alone keeps the vector's capacity, and a saved game can be large, so the memory is
    // offered back as well.
    resume_data_.shrink_to_fit();
    resume_have_data_ = 0;
    memset(resume_header_, 0, sizeof(resume_header_));
  }
  const MpPgResumeGameState state = restart ? MP_PG_RESUME_NOT_CHECKED : MP_PG_RESUME_OFF;
  ResumeResetVarsForNewGame(0);
  // Must follow the reset, which has just put the state to NOT_CHECKED whatever was asked for.
  SetResumeGameState(state);
}

// StopResumingGame drops the data but keeps the host's sweep, so a full reset follows to have the
// host begin again with the first player.
void MpPreGameControl::RestartResumeNegotiation() {
  StopResumingGame(1);
  ResumeResetVarsForNewGame(1);
}

// --- Sending -------------------------------------------------------------------------

char MpPreGameControl::SendTurnResponse(signed char code) {
  // The host answers itself inside the send and may end the negotiation
  // there, so the state moves on first.
  const MpPgResumeGameState before = resume_state_;
  SetResumeGameState(code == MP_PG_RESUME_ANSWER_READY ? MP_PG_RESUME_AWAITING_READY_MSG
                                                       : MP_PG_RESUME_WAITING_FOR_SERVER);
  // The code travels as one byte and is read back as a signed char on the host, so negative codes
  // survive the trip.
  const unsigned char m[2] = {static_cast<unsigned char>(local_player_), static_cast<unsigned char>(code)};
  if (!MessagesSendMessageToServer(MP_PG_RESUME_GAME_TURN_RESPONSE_S, m, 2, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Could not send resume game turn response message.");
    // Going back to the earlier state makes the next tick try again: a player without a saved game
    // looks for one once more, an answered question is shown again, and a received game is checked
    // again before READY is sent.
    SetResumeGameState(before);
    return 0;
  }
  return 1;
}

// Fetches the saved game, compresses it behind a header and sends it to the host. Byte 0 of the
// header is the owner's seat and bytes 4 to 7 hold the uncompressed size, high byte first; the
// receiver compares that size with what it unpacks. On 0 nothing was sent, and the caller must
// cancel the negotiation.
char MpPreGameControl::SendSavedGame() {
  if (!saved_get_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No callback.");
    return 0;
  }
  EngUInt32 size = 0;
  void* data = saved_get_cb_(this, &size, 1, saved_context_);
  if (!data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return 0;
  }
  // The receiving side refuses the same sizes, so such a game is stopped before it is compressed.
  // The buffer belongs to this method from here on and is freed on every way out.
  if (size == 0 || size > MP_PG_MAX_INFLATED) {
    EngFree(data, 0, __PRETTY_FUNCTION__);
    DebugErrorAlt(__PRETTY_FUNCTION__, size ? "Saved game too big (%u)." : "No data size.", size);
    return 0;
  }
  // Data that does not compress can grow a little, so a tenth and 64 bytes are added: a game of
  // 100000 bytes gets room for 110064.
  unsigned int room = size + size / 10 + 64;
  std::vector<unsigned char> m(MP_PG_RESUME_HEADER_SIZE + room, 0);
  const char ok = EngZlibDeflateData(data, size, m.data() + MP_PG_RESUME_HEADER_SIZE, &room, -1, 0);
  EngFree(data, 0, __PRETTY_FUNCTION__);
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not compress data.");
    return 0;
  }
  // room went in as the space available and came back as the compressed length, so the message is
  // cut to the bytes really used.
  m.resize(MP_PG_RESUME_HEADER_SIZE + room);
  m[0] = static_cast<unsigned char>(local_player_);
  MpPgWriteBE32(&m[4], size);
  if (!MessagesSendMessageToServer(MP_PG_RESUME_GAME_DATA_S, m.data(), static_cast<EngUInt32>(m.size()), 0)) {
    return 0;
  }
  if (debug_resume_) DebugInfo("MPPG> Sent saved game [%u kb] to server.", size / 1024);
  return 1;
}

// For a player that cannot supply or cannot accept the saved game. The host passes the three bytes
// on unchanged, and the flags decide which notice the others see. The callers in this file have
// already stopped their own negotiation by then.
char MpPreGameControl::SendCancelResumeGameProcessToServer(signed char player, char does_not_want, char error) {
  const unsigned char m[3] = {static_cast<unsigned char>(player), static_cast<unsigned char>(does_not_want),
                              static_cast<unsigned char>(error)};
  if (!MessagesSendMessageToServer(MP_PG_CANCEL_RESUME_GAME_S, m, 3, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Could not send cancel resume game message.");
    return 0;
  }
  return 1;
}

// --- The saved game's block ----------------------------------------------------------

char MpPreGameControl::SetResumeGameDataFromIncomingMessage(const unsigned char* message, EngUInt32 length) {
  // Used by the host for the owner's message and by the players for the copy passed on to them.
  // Nothing is stored until every check has passed, so a refused message leaves the data held
  // before as it was.
  if (!message) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return 0;
  }
  // A message of exactly the header's size has no compressed data and is refused too.
  if (length <= MP_PG_RESUME_HEADER_SIZE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length.");
    return 0;
  }
  const EngUInt32 size = MpPgReadBE32(message + 4);
  if (size == 0 || size > MP_PG_MAX_INFLATED) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Saved game size refused (%u).", size);
    return 0;
  }
  EngUInt32 n = 0;
  unsigned char* inflated =
      EngZlibInflateData(message + MP_PG_RESUME_HEADER_SIZE, length - MP_PG_RESUME_HEADER_SIZE, &n, 0);
  if (!inflated) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not uncompress data.");
    return 0;
  }
  // The size in the header and the size after unpacking must agree, otherwise the block was
  // damaged or cut short on its way.
  if (n != size) {
    EngFree(inflated, 0, __PRETTY_FUNCTION__);
    DebugErrorAlt(__PRETTY_FUNCTION__, "Size problem %u != %u.", n, size);
    return 0;
  }
  // Header, data and flag change together under the lock that StopResumingGame takes to clear
  // them.
  EngMutexLock lock(mutex_);
  memcpy(resume_header_, message, MP_PG_RESUME_HEADER_SIZE);
  resume_data_.assign(inflated, inflated + n);
  resume_have_data_ = 1;
  EngFree(inflated, 0, __PRETTY_FUNCTION__);
  return 1;
}

// The pointer leads into resume_data_, which stays owned here: it is good until StopResumingGame
// clears the vector, so a caller that needs the bytes longer must copy them. The length must match
// exactly. With log at 0 just the message about not resuming is left out; missing data or a wrong
// size is still reported.
const unsigned char* MpPreGameControl::GetResumeGameData(EngUInt32 expected_length, char* ok, char log) {
  if (ok) *ok = 0;
  if (!AreWeResumingAGame()) {
    if (log) DebugErrorAlt(__PRETTY_FUNCTION__, "Not resuming.");
    return nullptr;
  }
  if (!resume_have_data_ || resume_data_.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data.");
    return nullptr;
  }
  if (resume_data_.size() != expected_length) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Data size problem (%d != %d)", static_cast<int>(resume_data_.size()),
                  static_cast<int>(expected_length));
    return nullptr;
  }
  if (ok) *ok = 1;
  return resume_data_.data();
}

// --- The host's side -----------------------------------------------------------------

void MpPreGameControl::ResumeAskTurn(int player) {
  // With an agreed proposer the question is whether to join that player's game; without one it is
  // whether the asked player has a game of its own. The 255 sent for no proposer arrives as the
  // signed value -1, which the player's side takes as none.
  const bool offer = resume_proposer_wants_ && resume_proposal_ >= 0 && resume_proposal_ < num_players_;
  const unsigned char m[2] = {static_cast<unsigned char>(player),
                              static_cast<unsigned char>(offer ? resume_proposal_ : 255)};
  resume_next_action_ = eng_main_current_time + kTurnRetrySeconds;
  // The time of the first asking is kept through the repeats, so a question sent again after 20
  // seconds does not give the player a fresh time limit.
  if (resume_turn_asks_++ == 0) resume_turn_first_ask_ = eng_main_current_time;
  if (!MessagesSendMessageFromServerToPlayer(static_cast<char>(player), MP_PG_RESUME_GAME_TURN_C, m, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Could not send resume game turn message.");
  }
}

// Ends the negotiation for everyone because of one player. The text in what completes a sentence
// that begins with the player's name, such as "left" or "did not answer in time".
void MpPreGameControl::ResumeGiveUpOnPlayer(int player, const char* what) {
  DebugInfo("RSG> Server> Player %d %s: not resuming.", player, what);
  // Everyone, the player included, stops asking; its question goes.
  StopResumingGame(0);
  ResumeClosePopup();
  // Both flags are 0, so the receivers stop without a popup of their own; the chat line below
  // gives the reason instead. The host is left out because it has already stopped itself above.
  const unsigned char m[3] = {static_cast<unsigned char>(player), 0, 0};
  if (!MessagesSendMessageFromServerToOtherPlayers(static_cast<char>(local_player_), MP_PG_CANCEL_RESUME_GAME_C, m,
                                                   3)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Could not send cancel resume game message to other clients.");
  }
  // A seat out of range or one without a name yet gets the general wording.
  const char* name = player >= 0 && player < num_players_ && details_[player].name[0] ? details_[player].name : nullptr;
  char line[160];
  if (name) {
    snprintf(line, sizeof(line), "%s %s, so the saved game is not resumed.", name, what);
  } else {
    snprintf(line, sizeof(line), "A player %s, so the saved game is not resumed.", what);
  }
  SendChatTextToAllPlayers(1, -1, -1, line);
}

// One step of the host: take in a waiting answer, move the sweep on, ask the player whose turn it
// is, and after the sweep fetch the game and wait for READY from all. With three players where
// player 1 has a game: 0 answers NONE, 1 answers WANT_OWN, the sweep restarts, 0 agrees, 1 is
// skipped, 2 agrees, and resume_turn_ is 3, which means done. It runs on ticks and directly when
// an answer arrives.
void MpPreGameControl::ResumeServerTick() {
  const double now = eng_main_current_time;
  const int np = num_players_;
  if (np <= 0) return;
  if (resume_turn_ == -1) {
    resume_turn_ = 0;
    if (debug_resume_) DebugInfo("RSG> Server> Switching to turn 0.");
  }
  if (resume_turn_ < np && left_[static_cast<int>(resume_turn_)]) resume_turn_ = static_cast<signed char>(np);
  if (resume_answer_set_) {
    const signed char p = resume_answer_player_, code = resume_answer_code_;
    // The answer is taken out before it is handled, so that it counts once.
    resume_answer_set_ = 0;
    resume_answer_player_ = -1;
    resume_answer_code_ = -1;
    if (p >= 0 && p < np && p == resume_turn_) {
      // The count and the first asking belong to the player who has just answered; the next one
      // starts with a full time limit.
      resume_turn_asks_ = 0;
      resume_turn_first_ask_ = 0;
      switch (code) {
        case MP_PG_RESUME_ANSWER_NONE: break;
        case MP_PG_RESUME_ANSWER_DECLINE_OWN:
          // -2 fails the same test as -1, so no proposal is valid and the step below tells
          // everyone to stop. Declining one's own game therefore ends the search: players later in
          // the order are not asked about theirs.
          resume_proposal_ = -2;
          resume_proposer_wants_ = 0;
          resume_turn_ = static_cast<signed char>(np);
          break;
        case MP_PG_RESUME_ANSWER_WANT_OWN:
          // The agreement sweep starts again with player 0.
          resume_proposal_ = p;
          resume_proposer_wants_ = 1;
          // The shared increment after the switch turns -1 into 0, the first seat of the new
          // sweep.
          resume_turn_ = -1;
          break;
        case MP_PG_RESUME_ANSWER_REFUSE: {
          // The middle byte says that the player does not want to resume, which makes the other
          // players' side show a notice with that name.
          const unsigned char m[3] = {static_cast<unsigned char>(p), 1, 0};
          if (details_[static_cast<int>(p)].state >= MP_PG_STATE_COMPLETE &&
              !MessagesSendMessageFromServerToOtherPlayers(static_cast<char>(local_player_),
                                                           MP_PG_CANCEL_RESUME_GAME_C, m, 3)) {
            DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Could not send cancel resume game message to other clients.");
          }
          // The refusing player's number replaces the proposer's, so the later log line names the
          // one who refused, and with the wish cleared no saved game is fetched.
          resume_proposal_ = p;
          resume_proposer_wants_ = 0;
          resume_turn_ = static_cast<signed char>(np);
          StopResumingGame(0);
          break;
        }
        // Nothing needs recording: the sweep moving past a player is its agreement, and reaching
        // the end means that nobody refused.
        case MP_PG_RESUME_ANSWER_AGREE: break;
        default: DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Bad turn response %d from player %d.", code, p);
      }
      // After a decline or a refusal the turn is already at the player count and must not move
      // further.
      if (resume_turn_ < np) {
        resume_turn_++;
        if (resume_turn_ < np) {
          if (debug_resume_) DebugInfo("RSG> Server> Going on to next player %d.", resume_turn_);
          resume_next_action_ = 0;
        } else if (debug_resume_) {
          DebugInfo("RSG> Server> All players done.");
        }
      } else if (debug_resume_) {
        DebugInfo("RSG> Server> All players done.");
      }
      // The last answer ends the waiting at once.
      if (resume_turn_ >= np) resume_next_action_ = 0;
    } else if (p >= 0 && p < np && resume_turn_ >= np && code == MP_PG_RESUME_ANSWER_READY) {
      // READY counts after the sweep, when each player has unpacked and accepted the game. Seats
      // whose player has left are not waited for: with three seats and seat 2 left, the flags of 0
      // and 1 are enough.
      resume_ready_[static_cast<int>(p)] = 1;
      resume_all_ready_ = 1;
      for (int i = 0; i < np; i++) {
        if (!left_[i] && !resume_ready_[i]) resume_all_ready_ = 0;
      }
      resume_next_action_ = now + kStepSeconds;
      if (debug_resume_) DebugInfo("RSG> Server> Player %d is ready to resume.", p);
    } else if (p >= 0 && p < resume_turn_ && p < np) {
      // A repeated answer of a player the sweep has passed.
      DebugInfo("RSG> Server> Ignoring answer %d from player %d, who has answered already.", code, p);
    } else {
      // The answer came from a seat the sweep has not reached, or from no valid seat, and is
      // dropped; the player at turn is still waited for.
      DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Got turn response %d from player %d but turn player is %d.", code,
                    p, resume_turn_);
    }
  }
  if (resume_turn_ == -1) resume_turn_ = 0;
  // The proposer needs no question about its own game. If it holds the last seat, this step
  // completes the sweep and the same tick goes on to fetch the game.
  while (resume_turn_ < np && resume_proposer_wants_ && resume_turn_ == resume_proposal_) {
    if (debug_resume_) DebugInfo("RSG> Server> Not asking player %d as he/she wants to resume.", resume_turn_);
    resume_turn_++;
  }
  if (resume_turn_ < np) {
    // A silent player cannot hold the room's start back.
    if (resume_turn_asks_ > 0 && now >= resume_turn_first_ask_ + kResumeAnswerSeconds + kResumeAnswerGraceSeconds) {
      ResumeGiveUpOnPlayer(resume_turn_, "did not answer in time");
      return;
    }
    const MpPgPlayerDetails& d = details_[static_cast<int>(resume_turn_)];
    // A player whose details are not complete yet is not asked, so its time limit has not begun
    // either.
    if (now < resume_next_action_ || d.state < MP_PG_STATE_COMPLETE) return;
    ResumeAskTurn(resume_turn_);
    return;
  }
  const bool valid = resume_proposal_ >= 0 && resume_proposal_ < np;
  // Checked before the pause below, so that an owner who leaves is noticed on the next tick and
  // not after the long wait for its data. A result of 1 means the negotiation has just been ended,
  // and nothing more may be done with it.
  if (valid && resume_proposer_wants_ && ResumeLostAPlayer()) return;
  if (now < resume_next_action_) return;
  if (!valid) {
    if (resume_state_ != MP_PG_RESUME_OFF) {
      DebugInfo("RSG> Server> No saved games to resume - telling others to stop resuming.");
      StopResumingGame(0);
      // With both flags at 0 the others stop quietly: having no saved game is the ordinary case
      // and needs no notice.
      const unsigned char m[3] = {0, 0, 0};
      if (!MessagesSendMessageFromServerToOtherPlayers(static_cast<char>(local_player_), MP_PG_CANCEL_RESUME_GAME_C, m,
                                                       3)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Could not send cancel resume game message.");
      }
    }
    resume_next_action_ = now + kStepSeconds;
  } else if (!resume_proposer_wants_) {
    DebugInfo("RSG> Server> Player %d does not want to resume.", resume_proposal_);
    resume_next_action_ = now + kStepSeconds;
  } else if (!resume_have_data_) {
    const MpPgPlayerDetails& d = details_[static_cast<int>(resume_proposal_)];
    if (d.state >= MP_PG_STATE_COMPLETE) {
      // READY answers must refer to the copy about to be fetched, so earlier ones are wiped before
      // the request goes out.
      memset(resume_ready_, 0, sizeof(resume_ready_));
      resume_all_ready_ = 0;
      resume_next_action_ = now + kDataRetrySeconds;
      if (!MessagesSendMessageFromServerToPlayer(resume_proposal_, MP_PG_WANT_RESUME_GAME_DATA_C, nullptr, 0)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Could not send want resume game data message.");
      }
    }
  } else if (resume_all_ready_) {
    // Every player, the host's own included, waits for this message.
    resume_next_action_ = now + kReadyRepeatSeconds;
    if (!MessagesSendMessageFromServerToPlayer(-1, MP_PG_RESUME_GAME_READY_C, nullptr, 0)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Could not send resume game ready message.");
    }
  } else {
    DebugInfo("RSG> Server> Waiting for players to get game data.");
    resume_next_action_ = now + kStepSeconds;
  }
}

// Called on every host tick once a game has been agreed to. Returns 1 when it ended the
// negotiation, either because the owner left or because time ran out.
char MpPreGameControl::ResumeLostAPlayer() {
  const int np = num_players_;
  // The owner of the saved game must be there to resume it: without it the
  // others would play on from a save that it still holds.
  if (left_[static_cast<int>(resume_proposal_)]) {
    ResumeGiveUpOnPlayer(resume_proposal_, "left");
    return 1;
  }
  // A player lost on the way is no longer waited for: the computer plays
  // its seat in the resumed game, as in any game it leaves.
  if (resume_have_data_) {
    // Counted again here because a player who leaves sends no answer that would start the count.
    // If seats 0 and 1 are ready and seat 2 was the missing one, its leaving completes the set.
    char all = 1;
    for (int i = 0; i < np; i++) {
      if (!left_[i] && !resume_ready_[i]) all = 0;
    }
    if (all && !resume_all_ready_) {
      DebugInfo("RSG> Server> Every player still here has the saved game.");
      resume_all_ready_ = 1;
      // Lifts the current pause, so the ready message goes out in this same tick.
      resume_next_action_ = 0;
    }
  }
  // The saved game reaches everyone, and each says so, in a bounded time.
  const double real = RealNow();
  // Zero means the limit has not started, so the first call after the questions starts it: begun
  // at real second 1000, it ends at 1060. Once all are ready the limit no longer applies.
  if (resume_data_deadline_ == 0) {
    resume_data_deadline_ = real + kDataSeconds;
  } else if (!resume_all_ready_ && real >= resume_data_deadline_) {
    // The one to name is the owner while its game has not arrived; after that it is the first seat
    // still present that has not reported ready.
    int late = resume_proposal_;
    for (int i = 0; resume_have_data_ && i < np; i++) {
      if (!left_[i] && !resume_ready_[i]) {
        late = i;
        break;
      }
    }
    ResumeGiveUpOnPlayer(late, "did not answer in time");
    return 1;
  }
  return 0;
}

// Returns 1 for a message that was handled or ignored on purpose and 0 for one that is malformed
// or does not belong here.
char MpPreGameControl::ResumeIncomingMessageForServer(char player, unsigned char number, const unsigned char* data,
                                                      EngUInt32 length) {
  if (!hosting_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  // Once the negotiation is over, late or stray answers and saved games
  // change nothing.
  if ((number == MP_PG_RESUME_GAME_TURN_RESPONSE_S || number == MP_PG_RESUME_GAME_DATA_S) &&
      (resume_state_ == MP_PG_RESUME_UNSET || resume_state_ == MP_PG_RESUME_OFF)) {
    DebugInfo("RSG> Server> Ignoring %s from player %d as not resuming.", MessageNameCB(number), player);
    return 1;
  }
  switch (number) {
    case MP_PG_RESUME_GAME_TURN_RESPONSE_S:
      if (length != 2) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (rgtr).");
        return 0;
      }
      {
        EngMutexLock lock(mutex_);
        resume_answer_player_ = static_cast<signed char>(data[0]);
        resume_answer_code_ = static_cast<signed char>(data[1]);
        resume_answer_set_ = 1;
      }
      // There is room for one waiting answer, so it is worked off right here and does not wait for
      // the next tick. This also means that sending an answer from the host's own seat can end the
      // negotiation before the send returns.
      ResumeServerTick();
      return 1;
    case MP_PG_RESUME_GAME_DATA_S: {
      if (length < MP_PG_RESUME_HEADER_SIZE) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (rgg).");
        return 0;
      }
      // Only the player whose saved game everyone agreed to sends it.
      if (!resume_proposer_wants_ || player != resume_proposal_ || static_cast<signed char>(data[0]) != player) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Resume data from player %d (fpl: %d) who did not propose it (%d).", player,
                      static_cast<signed char>(data[0]), resume_proposal_);
        return 0;
      }
      const EngUInt32 size = MpPgReadBE32(data + 4);
      // A second copy can arrive when the host has repeated its request. The first one stays, as
      // players may already have accepted it.
      if (resume_have_data_) {
        DebugInfo("Server> Ignoring RESUME_GAME_DATA message (fpl: %d size: %uk).", data[0], size / 1024);
        return 1;
      }
      // The host keeps its own copy first, where its player side will find it, since the message
      // passed on below leaves the host out. The bytes go on unchanged, so every player runs the
      // same size checks.
      if (!SetResumeGameDataFromIncomingMessage(data, length)) return 0;
      DebugInfo("Server> Sending game data (fpl: %d size: %uk) to non-server players...", data[0], size / 1024);
      MessagesSendMessageFromServerToOtherPlayers(static_cast<char>(local_player_), MP_PG_RESUME_GAME_DATA_C, data,
                                                  length);
      return 1;
    }
    // Cancels are handled even when the host's state is already OFF. That is needed because the
    // host's own player side stops itself before sending its cancel, and the other players still
    // have to hear of it.
    case MP_PG_CANCEL_RESUME_GAME_S:
      if (length != 3) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (crg).");
        return 0;
      }
      if (!MessagesSendMessageFromServerToOtherPlayers(static_cast<char>(local_player_), MP_PG_CANCEL_RESUME_GAME_C,
                                                       data, 3)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "RSG> Server> Could not send cancel resume game message to other clients.");
      }
      StopResumingGame(0);
      if (saved_cancelled_cb_) {
        saved_cancelled_cb_(this, static_cast<signed char>(data[0]), static_cast<char>(data[1]),
                            static_cast<char>(data[2]), saved_context_);
      }
      return 1;
    default: break;
  }
  DebugStandardError(__PRETTY_FUNCTION__, IERR);
  return 0;
}

// --- The player's side ---------------------------------------------------------------

char MpPreGameControl::ResumeIncomingMessageForClient(unsigned char number, const unsigned char* data,
                                                      EngUInt32 length) {
  // Mostly this just notes what has arrived; ResumeSavedGameTick acts on it in a fixed order, with
  // a cancel before a turn and a turn before the saved game.
  switch (number) {
    case MP_PG_RESUME_GAME_TURN_C: {
      if (length != 2) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (rgr).");
        return 0;
      }
      const signed char p = static_cast<signed char>(data[0]);
      if (p != local_player_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num in turn message %d (%d).", p, local_player_);
        return 0;
      }
      EngMutexLock lock(mutex_);
      resume_turn_received_ = p;
      const signed char proposed = static_cast<signed char>(data[1]);
      // A value outside the seats in use, including the 255 for no proposal, becomes -1 and is
      // taken as the question about this player's own game.
      resume_turn_proposed_ = proposed >= 0 && proposed < num_players_ ? proposed : -1;
      return 1;
    }
    case MP_PG_WANT_RESUME_GAME_DATA_C: resume_send_game_ = 1; return 1;
    case MP_PG_RESUME_GAME_DATA_C: {
      if (length <= MP_PG_RESUME_HEADER_SIZE) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (rgd).");
        return 0;
      }
      // The saved game must be the one this player agreed to, or its own.
      const signed char owner = static_cast<signed char>(data[0]);
      if (owner != resume_requesting_player_ && owner != local_player_) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Saved game of player %d that was not agreed to (%d).", owner,
                      resume_requesting_player_);
        return 0;
      }
      // Copies that come twice or after the end are not errors, so they count as handled and the
      // data already held is not replaced.
      if (resume_have_data_ || resume_state_ == MP_PG_RESUME_UNSET || resume_state_ == MP_PG_RESUME_OFF) {
        DebugInfo("RSG> Ignoring resume game data of player %d (state %s).", owner,
                  MpPgGetResumeGameStateString(resume_state_));
        return 1;
      }
      if (!SetResumeGameDataFromIncomingMessage(data, length)) return 0;
      server_vars_received_ = 0;  // the game's state is asked for again
      return 1;
    }
    case MP_PG_RESUME_GAME_READY_C: resume_ready_received_ = 1; return 1;
    case MP_PG_CANCEL_RESUME_GAME_C: {
      if (length != 3) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad length (rgr).");
        return 0;
      }
      EngMutexLock lock(mutex_);
      resume_cancel_player_ = static_cast<signed char>(data[0]);
      resume_cancel_does_not_want_ = static_cast<char>(data[1]);
      resume_cancel_error_ = static_cast<char>(data[2]);
      resume_cancel_received_ = 1;
      return 1;
    }
    default: break;
  }
  DebugStandardError(__PRETTY_FUNCTION__, IERR);
  return 0;
}

// Shows a timed notice or a question. For a question the seconds passed in are replaced by the
// time left until the answer deadline.
void MpPreGameControl::ResumeShowPopup(char question, const char* text, double seconds) {
  if (question) {
    popup_up_ = 1;
    // The question's time runs from when the host's question came.
    seconds = resume_answer_deadline_ > 0 ? resume_answer_deadline_ - eng_main_current_time : 0;
    // 0 is what goes out when there is no deadline, so a question shown after its deadline gets a
    // very short time instead. With the deadline at 130 and the clock at 105 the player sees 25
    // seconds.
    if (resume_answer_deadline_ > 0 && seconds < 0.01) seconds = 0.01;
  }
  if (popup_cb_) {
    popup_cb_(this, question, text, seconds, 0, popup_context_);
    return;
  }
  // Without a screen to ask the player, the answer is no.
  DebugInfo("RSG> %s", text);
  if (!question) return;
  // The state tells which question was meant, and each answer method accepts just its own state.
  if (resume_state_ == MP_PG_RESUME_SHOWING_RESUME_POPUP) {
    ResumeOwnGamePopupAnswer(0);
  } else if (resume_state_ == MP_PG_RESUME_SHOWING_REQUEST_POPUP) {
    ResumeRequestPopupAnswer(0);
  }
}

// Just questions set popup_up_, so a notice on screen is left to run out. The flag is cleared
// before the callback, so a call made from inside it does nothing.
void MpPreGameControl::ResumeClosePopup() {
  if (!popup_up_) return;
  popup_up_ = 0;
  if (popup_cb_) popup_cb_(this, 0, nullptr, 0, 1, popup_context_);
}

void MpPreGameControl::ResumeOwnGamePopupAnswer(char yes) {
  // An answer can come in after a cancel has already moved the state on; it must then send
  // nothing.
  if (resume_state_ != MP_PG_RESUME_SHOWING_RESUME_POPUP) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not showing popup.");
    return;
  }
  // The popup is gone once answered. If the send then fails, the cleared flag lets the next tick
  // show the question again.
  popup_up_ = 0;
  if (yes) {
    SendTurnResponse(MP_PG_RESUME_ANSWER_WANT_OWN);
    return;
  }
  if (saved_declined_cb_) saved_declined_cb_(this, saved_context_);
  SendTurnResponse(MP_PG_RESUME_ANSWER_DECLINE_OWN);
}

void MpPreGameControl::ResumeRequestPopupAnswer(char yes) {
  if (resume_state_ != MP_PG_RESUME_SHOWING_REQUEST_POPUP) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not showing popup.");
    StopResumingGame(0);
    return;
  }
  popup_up_ = 0;
  const signed char r = resume_requesting_player_;
  // Between question and answer the requesting player may have gone, so its seat and details are
  // checked again before anything is agreed to. If they no longer hold, this side stops without
  // sending an answer.
  if (r < 0 || r >= num_players_ || r == local_player_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    StopResumingGame(0);
    return;
  }
  const MpPgPlayerDetails& d = details_[static_cast<int>(r)];
  if (d.state < MP_PG_STATE_COMPLETE || !d.name[0] || d.player_id == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error (no pd).");
    StopResumingGame(0);
    return;
  }
  // Noted before the send, because on the host the send can reset these fields; set afterwards, it
  // would leave an old request behind in the cleared state. With it a repeated request is
  // recognised as answered.
  resume_answered_request_ = r;
  if (yes) {
    SendTurnResponse(MP_PG_RESUME_ANSWER_AGREE);
    return;
  }
  SendTurnResponse(MP_PG_RESUME_ANSWER_REFUSE);
  if (saved_declined_cb_) saved_declined_cb_(this, saved_context_);
}

// One step of the player's side, returning 1 while the negotiation goes on and 0 once it is over,
// idle or ready to start. On the host the host's side runs first, and it keeps running in
// READY_TO_RESUME so that the ready message is still repeated to the others.
char MpPreGameControl::ResumeSavedGameTick() {
  if (hosting_ && resume_state_ != MP_PG_RESUME_UNSET && resume_state_ != MP_PG_RESUME_OFF) ResumeServerTick();
  // 1. Nothing to do.
  if (resume_state_ == MP_PG_RESUME_READY_TO_RESUME || resume_state_ == MP_PG_RESUME_OFF ||
      resume_state_ == MP_PG_RESUME_UNSET) {
    return 0;
  }
  const char* state_name = MpPgGetResumeGameStateString(resume_state_);
  // 2. A cancel.
  if (resume_cancel_received_) {
    ResumeClosePopup();
    const signed char p = resume_cancel_player_;
    const bool named = p >= 0 && p < num_players_ && details_[static_cast<int>(p)].name[0];
    // A notice appears for another player's refusal or for an error, and just when there is a name
    // to show. The player who refused knows it already.
    if (((resume_cancel_does_not_want_ && p != local_player_) || resume_cancel_error_) && named) {
      char text[160];
      if (resume_cancel_does_not_want_) {
        snprintf(text, sizeof(text), "%s does not want to resume the game.", details_[static_cast<int>(p)].name);
      } else {
        snprintf(text, sizeof(text), "An error (%s:%d) occurred while trying to resume the game.",
                 details_[static_cast<int>(p)].name, resume_cancel_error_);
      }
      ResumeShowPopup(0, text, kNoticeSeconds);
    } else {
      DebugInfo("RSG> Got cancel message.");
    }
    // StopResumingGame clears the cancel fields, so the values for the callback are copied first.
    const char does_not_want = resume_cancel_does_not_want_, error = resume_cancel_error_;
    StopResumingGame(0);
    if (saved_cancelled_cb_) saved_cancelled_cb_(this, p, does_not_want, error, saved_context_);
    return 0;
  }
  // 3. A turn. The host repeats an unanswered question now and then: the
  // question on screen stays with its countdown, and one answered already is
  // not asked again.
  if (resume_turn_received_ >= 0) {
    switch (resume_state_) {
      case MP_PG_RESUME_NOT_CHECKED:
      case MP_PG_RESUME_WAITING_FOR_TURN:
        if (debug_resume_) DebugInfo("RSG> Got our turn.");
        // The countdown starts when the turn is taken up, before the saved game is looked for or
        // the question is shown.
        resume_answer_deadline_ = eng_main_current_time + kResumeAnswerSeconds;
        SetResumeGameState(MP_PG_RESUME_GOT_TURN);
        break;
      case MP_PG_RESUME_WAITING_FOR_SERVER:
        // This is the usual way to a request for a player asked earlier in the first sweep: it
        // answered NONE, waits for the server, and now gets a turn with a proposer. If the
        // proposer is the one already answered, it is just the host's repeat.
        if (resume_turn_proposed_ >= 0 && resume_turn_proposed_ == resume_answered_request_) {
          DebugInfo("RSG> Got the request of player %d again: answered already.", resume_turn_proposed_);
        } else if (resume_turn_proposed_ >= 0) {
          resume_requesting_player_ = resume_turn_proposed_;
          resume_answer_deadline_ = eng_main_current_time + kResumeAnswerSeconds;
          SetResumeGameState(MP_PG_RESUME_SHOWING_REQUEST_POPUP);
        } else {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Got turn in state %s with no game request.", state_name);
        }
        break;
      case MP_PG_RESUME_SHOWING_RESUME_POPUP:
      case MP_PG_RESUME_SHOWING_REQUEST_POPUP:
        if (debug_resume_) DebugInfo("RSG> Got our turn again while asking the player.");
        break;
      default: DebugErrorAlt(__PRETTY_FUNCTION__, "Got turn in state %s.", state_name);
    }
    resume_turn_received_ = -1;
  }
  // 4 and 5. Out of order: start again.
  if (resume_send_game_ && resume_state_ != MP_PG_RESUME_WAITING_FOR_SERVER) {
    DebugNote(0, "Resetting as got want data and state is %s.", state_name);
    StopResumingGame(1);
    return 1;
  }
  // AWAITING_READY_MSG is allowed too, because the data stays here after it was accepted until the
  // game starts from it.
  if (resume_have_data_ && resume_state_ != MP_PG_RESUME_WAITING_FOR_SERVER &&
      resume_state_ != MP_PG_RESUME_AWAITING_READY_MSG) {
    DebugNote(0, "Resetting as got incoming resume game as state is %s.", state_name);
    StopResumingGame(1);
    return 1;
  }
  // 6. By state.
  switch (resume_state_) {
    case MP_PG_RESUME_NOT_CHECKED: SetResumeGameState(MP_PG_RESUME_WAITING_FOR_TURN); break;
    case MP_PG_RESUME_WAITING_FOR_TURN: break;
    case MP_PG_RESUME_GOT_TURN: {
      const signed char proposed = resume_turn_proposed_;
      resume_turn_received_ = -1;
      // A player whose first turn already carries a proposal sits after the proposer in the order.
      // It is not asked about a saved game of its own.
      if (proposed >= 0) {
        resume_requesting_player_ = proposed;
        if (debug_resume_) DebugInfo("RSG> Got resume request from player %d.", proposed);
        SetResumeGameState(MP_PG_RESUME_SHOWING_REQUEST_POPUP);
        break;
      }
      EngUInt32 size = 0;
      // Just the presence of a saved game matters here, so the buffer is freed at once;
      // SendSavedGame fetches it again when the host asks for it.
      void* data = saved_get_cb_ ? saved_get_cb_(this, &size, 0, saved_context_) : nullptr;
      if (data) {
        EngFree(data, 0, __PRETTY_FUNCTION__);
        if (debug_resume_) DebugInfo("RSG> Saved game found, asking if wish to resume.");
        SetResumeGameState(MP_PG_RESUME_SHOWING_RESUME_POPUP);
      } else {
        if (debug_resume_) DebugInfo("RSG> No saved game found.");
        SendTurnResponse(MP_PG_RESUME_ANSWER_NONE);
      }
      break;
    }
    case MP_PG_RESUME_WAITING_FOR_SERVER:
      if (resume_send_game_) {
        resume_send_game_ = 0;
        if (SendSavedGame()) {
          if (debug_resume_) DebugInfo("RSG> Sent game data to server.");
        } else {
          DebugInfo("RSG> No saved game data exists.");
          // This side stops before the cancel goes out. The error flag of 1 makes the others show
          // that resuming failed at this player.
          StopResumingGame(0);
          SendCancelResumeGameProcessToServer(static_cast<signed char>(local_player_), 0, 1);
          return 0;
        }
      } else if (resume_have_data_) {
        if (debug_resume_) {
          DebugInfo("RSG> Got resume game from player %d of size %u kb.", static_cast<signed char>(resume_header_[0]),
                    static_cast<unsigned>(resume_data_.size() / 1024));
        }
        const char verdict = saved_check_cb_ ? saved_check_cb_(this, resume_data_.data(),
                                                               static_cast<EngUInt32>(resume_data_.size()), 1,
                                                               saved_context_)
                                             : 1;
        if (verdict != 1) {
          // Without a check callback the game is accepted. A verdict of 5 goes out as error 5,
          // while 0 or a negative one becomes MP_PG_RESUME_ERROR_RECEIVING, the case in which this
          // player gets a notice.
          const char error = verdict > 1 ? verdict : static_cast<char>(MP_PG_RESUME_ERROR_RECEIVING);
          DebugErrorAlt(__PRETTY_FUNCTION__, "Resume game received not ok (%d).", error);
          StopResumingGame(0);
          SendCancelResumeGameProcessToServer(static_cast<signed char>(local_player_), 0, error);
          ResumeClosePopup();
          // A game played past is said in the chat by the game.
          if (error == MP_PG_RESUME_ERROR_RECEIVING) {
            ResumeShowPopup(0, "There was a problem receiving the saved game", kNoticeSeconds);
          }
          return 0;
        }
        // The send moves the state to AWAITING_READY_MSG, so the check is not run again for this
        // copy on the next tick.
        SendTurnResponse(MP_PG_RESUME_ANSWER_READY);
      }
      break;
    case MP_PG_RESUME_SHOWING_RESUME_POPUP:
      // popup_up_ keeps the question from being opened anew on every tick.
      if (!popup_up_) ResumeShowPopup(1, "Do you wish to continue a previous game you were playing?", 0);
      break;
    case MP_PG_RESUME_SHOWING_REQUEST_POPUP: {
      const signed char r = resume_requesting_player_;
      const MpPgPlayerDetails* d = r >= 0 && r < num_players_ ? &details_[static_cast<int>(r)] : nullptr;
      if (d && d->state >= MP_PG_STATE_COMPLETE && d->name[0]) {
        if (!popup_up_) {
          if (local_player_ >= 0) started_[local_player_] = 0;
          char text[200];
          snprintf(text, sizeof(text), "%s wishes to resume a previous game.\n\nDo you want to resume it?", d->name);
          ResumeShowPopup(1, text, 0);
        }
      } else {
        // The answer deadline is already running while the requesting player's details are
        // awaited, so a question shown late has a shorter countdown.
        DebugNote(0, "Cannot show request popup now - waiting [%d].", r);
      }
      break;
    }
    case MP_PG_RESUME_AWAITING_READY_MSG:
      if (resume_ready_received_) {
        if (debug_resume_) DebugInfo("RSG> Ready to resume.");
        SetResumeGameState(MP_PG_RESUME_READY_TO_RESUME);
        return 0;
      }
      break;
    default: break;
  }
  // The state is read afresh because an answer sent above from the host's own seat may have ended
  // the negotiation within this tick.
  return resume_state_ == MP_PG_RESUME_OFF || resume_state_ == MP_PG_RESUME_READY_TO_RESUME ? 0 : 1;
}

// Hands the agreed game to the start callback and returns 1 if that accepts it. The get callback
// must be set too, although it is not called here.
char MpPreGameControl::StartSavedGame() {
  if (!saved_get_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No get saved game callback.");
    return 0;
  }
  if (!saved_start_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No start saved game callback.");
    return 0;
  }
  LocalPlayerSettingsUpdated(0);
  buttons_ = 0;
  char ok = 0;
  if (!resume_have_data_ || resume_data_.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No resume game data.");
  } else if (saved_start_cb_(this, resume_data_.data(), static_cast<EngUInt32>(resume_data_.size()), 1,
                             saved_context_)) {
    ok = 1;
    DebugInfo("MPPG> Resumed game.");
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Start network saved game cb failed.");
  }
  if (!ok) DebugErrorAlt(__PRETTY_FUNCTION__, "Did not resume the game properly.");
  // Runs after success and failure alike, so a failed start cannot be tried again without a new
  // negotiation. It also clears the data, so the start callback must have copied whatever it wants
  // to keep.
  StopResumingGame(0);
  return ok;
}
