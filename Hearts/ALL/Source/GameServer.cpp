/*
 * Runs the host's side of a game: it holds the whole state in vars_, deals, and moves the game on
 * as the seats answer. Setup comes first, then SetupPlayer for the seats, then NewGame, which
 * prepares the first hand and sends the state out. Answers come in through
 * IncomingMessageFromGameClient and mark the state; Tick then takes the game from dealing to
 * passing to playing once the seats are done, and re-sends when nothing moves. State copies for
 * messages are taken under lock_ and sent after its release, since a client on this machine is
 * called directly and may act on the server at once.
 */
#include "EngMutex.h"
#include "GameServer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CardGroup.h"
#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngMemory.h"
#include "EngRandom.h"
#include "GameClient.h"
#include "GameRules.h"
#include "GameTableLink.h"
#include "HeartsRules.h"

namespace {
const double kLockSeconds = 5.0;

bool SameCard(const CardBasic& a, const CardBasic& b) { return a.suit == b.suit && a.rank == b.rank; }

}  // namespace

// Type -1 marks a seat that nobody has set up. vars_.valid stays 0 here, so Tick and SetupPlayer
// refuse to work until Setup has run.
GameServer::GameServer(GameTableLink* table) : table_(table) {
  DebugAssert(table != nullptr, __PRETTY_FUNCTION__, "No Hearts");
  memset(&vars_, 0, sizeof(vars_));
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    vars_.players[p].type = -1;
    vars_.players[p].first_type = -1;
  }
  lock_.Setup(kLockSeconds);
}

const GameRules* GameServer::Rules() { return table_ ? table_->GetRules() : nullptr; }

// The seed is also kept, because SetupForNewDeal mixes it with the hand's number for each shuffle
// instead of relying on the generator's position.
void GameServer::SetReproducibleDeals(EngUInt32 seed) {
  EngRandomInitWithSeed(seed);
  deal_seed_ = seed;
  reproducible_deals_ = 1;
}

// The deck is used by the next SetupForNewDeal in place of a shuffle. The copy has the size of
// next_deck_, not of count, so deck must point to a full-size array even when count is 51.
void GameServer::SetNextDeck(const CardBasic* deck, int count) {
  if (!deck || count < 1 || count > GS_DECK_SIZE) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  memcpy(next_deck_, deck, sizeof(next_deck_));
  next_deck_count_ = count;
}

// Wipes the whole state, the noted departures included, so it must run before any SetupPlayer.
// local_seat is kept outside vars_ and later decides which seat gets type 0.
char GameServer::Setup(int num_players, int local_seat) {
  DebugGameInfo(table_->GetGameName(), "S> Setup> np: %d, lpn: %d", num_players, local_seat);
  local_seat_ = static_cast<EngInt8>(local_seat);
  EngMutexLock lock(lock_);
  memset(&vars_, 0, sizeof(vars_));
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    vars_.players[p].type = -1;
    vars_.players[p].first_type = -1;
  }
  GameServer_ClearDepartures(&departures_);
  vars_.valid = 1;
  vars_.program_version = GS_PROGRAM_VERSION;
  vars_.network_version = GS_NETWORK_VERSION;
  vars_.num_players = static_cast<EngInt8>(num_players);
  return 1;
}

// Runs on every successful SetupPlayer, whatever its mode, so a seat set up again gets newly drawn
// styles.
void GameServer::SetupPlayersPlayingStyles(int seat) {
  if (seat < 0 || seat >= GS_MAX_PLAYERS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad pnum %d.", seat);
    return;
  }
  static const int kRanges[5][2] = {{4, 7}, {1, 5}, {7, 11}, {5, 9}, {7, 10}};
  for (int i = 0; i < 5; i++) {
    vars_.players[seat].style[i] = static_cast<EngInt8>(EngMiscRandRangeInt(kRanges[i][0], kRanges[i][1], 0));
  }
}

// Mode 0 is a first setup: it clears the seat's record and notes first_type. Other modes keep the
// record, with its scores, name (unless a new one is given) and first_type, and change only who
// plays the seat. Mode 2 also picks a persona that no other computer seat uses.
char GameServer::SetupPlayer(int seat, char remote, const char* name, EngUInt16 user_id, int mode) {
  if (vars_.valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars are not setup.");
    return 0;
  }
  if (!SeatOk(seat)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", seat, vars_.num_players);
    return 0;
  }
  GameServerPlayerVars& pl = vars_.players[seat];
  if (mode == 0) {
    if (pl.type != -1) DebugWarning(__PRETTY_FUNCTION__, "Warning: Player %d was already setup (t:%d).", seat, pl.type);
    memset(&pl, 0, sizeof(pl));
  } else if (pl.type == -1) {
    DebugWarning(__PRETTY_FUNCTION__, "Warning: Player %d was not setup.", seat);
  }
  // Type 0 is this machine's player, 1 a computer and 2 a remote player. The local seat wins over
  // the remote flag.
  const EngInt8 type = seat == local_seat_ ? 0 : (remote ? 2 : 1);
  pl.type = type;
  if (mode == 0) pl.first_type = type;
  if (type == 1) {
    if (mode == 2) {
      pl.persona = FreeComputerPersonaIndex(seat);
    } else {
      // The persona is the number of computer seats below this one, so seats should be set up in
      // ascending order. With computers at seats 1 and 3, seat 1 gets 0 and seat 3 gets 1.
      int before = 0;
      for (int p = 0; p < seat; p++) {
        if (vars_.players[p].type == 1) before++;
      }
      pl.persona = static_cast<EngInt8>(before);
    }
  } else {
    pl.persona = -1;
  }
  // A null or empty name leaves the record's own name alone. After mode 0 that name is empty, and
  // the branches below fill it in.
  if (name && name[0]) EngSafeStrcpy(pl.name, name, sizeof(pl.name));
  pl.user_id = user_id;
  if (type == 2) {
    pl.ai_level = 0;
    if (!pl.name[0]) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Name should be set.");
      EngSafeStrcpy(pl.name, "Opponent", sizeof(pl.name));
    }
  } else if (type == 1) {
    GameTablePersona persona;
    memset(&persona, 0, sizeof(persona));
    // The seat's type and persona index are already in vars_ at this call, so the table is handed
    // a state that shows them.
    if (table_->GetAIPlayerForPlayer(seat, &vars_, &persona)) {
      // A seat given a name keeps it (a network player's seat its script plays).
      if (persona.name[0] && !(name && name[0])) EngSafeStrcpy(pl.name, persona.name, sizeof(pl.name));
      pl.ai_level = persona.ai_level;
      pl.speed = persona.speed;
    }
  } else {
    pl.ai_level = 1;
    if (!pl.name[0]) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Name should be set.");
      EngSafeStrcpy(pl.name, "You", sizeof(pl.name));
    }
  }
  SetupPlayersPlayingStyles(seat);
  DebugGameInfo(table_->GetGameName(), "S> Player %d>  Name: [%s]  Type: %d  AIL: %d  CPI: %d.", seat, pl.name,
                pl.type, pl.ai_level, pl.persona);
  return 1;
}

char GameServer::NewGame() {
  DebugGameInfo(table_->GetGameName(), "S> New game.");
  if (vars_.valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars are noy setup.");
    return 0;
  }
  if (vars_.num_players < 1 || vars_.num_players > 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num players %d.", vars_.num_players);
    return 0;
  }
  {
    EngMutexLock lock(lock_);
    // SetupForNewHand moves the dealer on by one before it deals, so the first hand's dealer is
    // the seat after the one drawn here.
    vars_.dealer = static_cast<EngInt8>(rand() % vars_.num_players);
    const int passing = RulesGetPassingSystem(Rules());
    // An alternating game starts from the kind without passing because SetupForNewHand steps the
    // kind before each hand: the first hand then passes left.
    vars_.pass_kind = passing == 1 ? GS_PASS_LEFT : (passing == 2 ? GS_PASS_RIGHT : GS_PASS_ALT_NONE);
    // Four seats share 52 cards, 13 each. Three seats get 17 each, 51 in all, and SetupForNewDeal
    // sets the odd card aside.
    vars_.cards_per_hand = vars_.num_players == 4 ? 13 : 17;
    vars_.cards_to_pass = 3;
    for (int h = 0; h < GS_HISTORY_SIZE; h++) vars_.moon_history[h] = -1;
    for (int p = 0; p < GS_MAX_PLAYERS; p++) {
      vars_.players[p].total_score = 0;
      memset(vars_.players[p].hand_scores, 0, sizeof(vars_.players[p].hand_scores));
    }
    vars_.history_count = 0;
    vars_.hands_played = 0;
    vars_.game_over = 0;
  }
  const char ok = SetupForNewHand();
  DebugGameInfo(table_->GetGameName(), "S> New game done.");
  return ok;
}

// Prepares a hand up to the point where the seats show the deal. Only the deck is ready then; the
// hands stay empty until StartPassingOnceDealt fills them, after every seat has reported.
// main_state stays at not set up until the deck is done, so a failed deal never looks like one in
// progress.
char GameServer::SetupForNewHand() {
  DebugGameInfo(table_->GetGameName(), "S> SetupForNewHand.");
  {
    EngMutexLock lock(lock_);
    const int n = vars_.num_players;
    for (int p = 0; p < GS_MAX_PLAYERS; p++) {
      vars_.players[p].deal_state = 0;
      memset(&vars_.pass[p], 0, sizeof(vars_.pass[p]));
    }
    vars_.ready_to_play = 0;
    vars_.dealer = static_cast<EngInt8>((vars_.dealer + 1) % n);
    // A fixed left or right system keeps its kind for the whole game; only the alternating kinds
    // step. With three seats the step after right goes straight to the hand without passing, as
    // there is no seat across.
    if (vars_.pass_kind >= GS_PASS_ALT_LEFT) {
      if (vars_.pass_kind == GS_PASS_ALT_NONE) {
        vars_.pass_kind = GS_PASS_ALT_LEFT;
      } else if (vars_.pass_kind == GS_PASS_ALT_RIGHT && n == 3) {
        vars_.pass_kind = GS_PASS_ALT_NONE;
      } else {
        vars_.pass_kind++;
      }
    }
    for (int p = 0; p < n; p++) {
      int target;
      switch (vars_.pass_kind) {
        case GS_PASS_LEFT:
        case GS_PASS_ALT_LEFT: target = p + 1; break;
        case GS_PASS_RIGHT:
        // Adding n keeps the number from going negative before the remainder is taken: seat 0 of 4
        // gives 3, so it passes to seat 3. To the left, seat 3 gives 4, which wraps to seat 0.
        case GS_PASS_ALT_RIGHT: target = p - 1 + n; break;
        case GS_PASS_ALT_ACROSS: target = n == 4 ? p + 2 : -1; break;
        default: target = -1; break;
      }
      vars_.pass[p].target = static_cast<EngInt8>(target < 0 ? -1 : target % n);
    }
    GameServer_ClearPlayingVars(&vars_.pv);
    GameServer_ClearPlayingVars(&vars_.prev_pv);
    vars_.main_state = GS_MS_NOT_SETUP;
    CardGroup_FillAFullDeckOrDecks(vars_.deck, GS_DECK_SIZE, 1);
    vars_.deck_count = GS_DECK_SIZE;
  }
  if (!SetupForNewDeal()) return 0;
  // The state must change before the sends: an unforced send with this reason returns 1 without
  // sending anything while main_state is below it.
  vars_.main_state = GS_MS_DEALING;
  for (int p = 0; p < vars_.num_players; p++) SendGameServerVarsToClient(p, GS_MS_DEALING, 0);
  return table_->ReadyToStartDealing();
}

// A hand's own seed in reproducible deals: the game's seed mixed with the
// hand's number, so that every hand of a game (a resumed one too) has its
// own deal and no hand's shuffle depends on what was drawn before it.
static EngUInt32 HandSeed(EngUInt32 seed, int hand) {
  // Unsigned arithmetic wraps modulo 2^32 by definition, so the same seed and hand number give the
  // same result on every machine. The added constant makes sure that hand 0 is not mixed with a
  // plain zero.
  EngUInt32 h = seed ^ (static_cast<EngUInt32>(hand) * 0x9E3779B9U + 0x7F4A7C15U);
  h ^= h >> 16;
  h *= 0x85EBCA6BU;
  h ^= h >> 13;
  h *= 0xC2B2AE35U;
  h ^= h >> 16;
  return h;
}

// Leaves the deck in dealing order. A deck given through SetNextDeck serves one hand only: its
// count is cleared here, so the hand after it is shuffled again.
char GameServer::SetupForNewDeal() {
  DebugGameInfo(table_->GetGameName(), "S> SetupForNewDeal.");
  EngMutexLock lock(lock_);
  if (next_deck_count_ > 0) {
    // The deck as another server dealt it, the three-seat game's order with
    // its two of diamonds set aside included.
    memcpy(vars_.deck, next_deck_, sizeof(vars_.deck));
    vars_.deck_count = static_cast<EngInt8>(next_deck_count_);
    next_deck_count_ = 0;
    return 1;
  }
  CardGroup_ShuffleNew(vars_.deck, vars_.deck_count, reproducible_deals_, HandSeed(deal_seed_, vars_.hands_played), 0);
  if (vars_.num_players == 3) {
    if (vars_.deck_count != GS_DECK_SIZE) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Card in deal: %d", vars_.deck_count);
      return 0;
    }
    const CardBasic two = {CARDS_SUIT_DIAMONDS, 2};
    int at = -1;
    for (int i = 0; i < vars_.deck_count; i++) {
      if (SameCard(vars_.deck[i], two)) at = i;
    }
    if (at < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Card not found");
      return 0;
    }
    // Closes the gap left by the two of diamonds and puts that card last. If it was at index 10,
    // the 41 cards behind it move down by one and it lands at index 51. The count of 51 then keeps
    // it out of the deal, though the array still holds all 52 cards.
    memmove(&vars_.deck[at], &vars_.deck[at + 1], sizeof(CardBasic) * static_cast<size_t>(GS_DECK_SIZE - 1 - at));
    vars_.deck[GS_DECK_SIZE - 1] = two;
    vars_.deck_count = GS_DECK_SIZE - 1;
  }
  return 1;
}

// Gives out the deck once. A deck count other than 51 or 52 is accepted only when each seat
// already holds a full hand, which makes a repeated call succeed without dealing. Otherwise each
// seat's hand, pass, play and win piles must be empty, or the deal is refused before any card
// moves.
char GameServer::FillHandsFromDeal() {
  const int n = vars_.num_players;
  if (vars_.deck_count != 51 && vars_.deck_count != 52) {
    bool filled = true;
    for (int p = 0; p < n; p++) {
      if (vars_.piles[p].hand_count != vars_.cards_per_hand) filled = false;
    }
    if (filled) {
      DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__, "S> Hands filled already.");
      return 1;
    }
    DebugErrorAlt(__PRETTY_FUNCTION__, "%d card(s) in deck.", vars_.deck_count);
    return 0;
  }
  for (int p = 0; p < n; p++) {
    const GameServerPileVars& pile = vars_.piles[p];
    if (pile.hand_count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards (%d) in hand of player %d.", pile.hand_count, p);
      return 0;
    }
    if (pile.pass_count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Pass pile for player %d not empty (%d).", p, pile.pass_count);
      return 0;
    }
    if (pile.play_count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Play pile for player %d not empty (%d).", p, pile.play_count);
      return 0;
    }
    if (pile.win_count) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Win pile for player %d not empty (%d).", p, pile.win_count);
      return 0;
    }
  }
  EngMutexLock lock(lock_);
  // Dealing starts at the seat after the dealer and reads the deck from its end. With four seats
  // and dealer 2, deck[51] goes to seat 3, deck[50] to seat 0, and deck[0], the last card, to the
  // dealer.
  int seat = (vars_.dealer + 1) % n;
  for (int i = vars_.deck_count - 1; i >= 0; i--) {
    GameServerPileVars& pile = vars_.piles[seat];
    if (!CardsAddCardBasicToCardBasicGroup(&vars_.deck[i], pile.hand, &pile.hand_count, GS_MAX_CARDS_IN_HAND)) {
      return 0;
    }
    seat = (seat + 1) % n;
  }
  for (int p = 0; p < n; p++) {
    if (vars_.piles[p].hand_count != vars_.cards_per_hand) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards (%d) in hand of player %d.", vars_.piles[p].hand_count, p);
      return 0;
    }
  }
  // The zero count is what sends a second call to the check for filled hands at the top.
  vars_.deck_count = 0;
  return 1;
}

// With a counter, only state 1 (shown, hands not yet filled) counts, and it is added to the
// counter, which the caller must zero first. Without one, state 2 (passing already started) is
// accepted as well.
char GameServer::IsReadyForPassing(int* counter) {
  if (vars_.num_players <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No players.");
    return 0;
  }
  char all = 1;
  for (int p = 0; p < vars_.num_players; p++) {
    const int ds = vars_.players[p].deal_state;
    if (counter) {
      if (ds == 1) {
        (*counter)++;
      } else {
        all = 0;
      }
    } else if (ds != 1 && ds != 2) {
      all = 0;
    }
  }
  return all;
}

// Sums the game up in one number so that Tick can notice a stall. Each main state has its own
// band, which TryToUnfreezeGame reads back: dealing from 100, passing from 200, playing from 300,
// hand done 600, game over 700.
int GameServer::GetProgressNumber() {
  const int n = vars_.num_players;
  switch (vars_.main_state) {
    case GS_MS_DEALING: {
      int shown = 0;
      for (int p = 0; p < n; p++) shown += vars_.players[p].deal_state == 1;
      return 100 + shown;
    }
    case GS_MS_PASSING: {
      if (vars_.pass_kind == GS_PASS_ALT_NONE) return 200;
      int passed = 0;
      for (int p = 0; p < n; p++) passed += vars_.pass[p].count;
      return 200 + passed;
    }
    case GS_MS_PLAYING: {
      int progress = 300;
      for (int p = 0; p < n; p++) {
        // A card that leaves a hand for the play pile adds 2 + 1. After the first trick of four
        // seats the number is 300 + 4 * 3 = 312, and 308 once the play piles are emptied, so
        // taking in a trick also shows as a change.
        progress += 2 * (vars_.cards_per_hand - vars_.piles[p].hand_count) + vars_.piles[p].play_count;
      }
      return progress;
    }
    case GS_MS_HAND_DONE: return 600;
    case GS_MS_GAME_OVER: return 700;
    default: return 0;
  }
}

// The server's regular step, and the place where dealing and passing end: message handlers for
// those phases need only record the answers. Returns 0 when there is no game to run or it is in
// the error state.
char GameServer::Tick() {
  if (vars_.valid != 1) return 0;
  // NeedSync only sets the flag, so the state goes out from here, to all seats, before the game is
  // moved on. The time noted is what NeedSync measures its pause from.
  if (sync_pending_) {
    DebugGameInfo(table_->GetGameName(), "S> Syncing.");
    sync_pending_ = 0;
    last_sync_time_ = eng_main_current_time;
    for (int p = 0; p < vars_.num_players; p++) SendGameServerVarsToClient(p, GS_MS_ERROR, 0);
  }
  switch (vars_.main_state) {
    case GS_MS_NOT_SETUP:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup");
      return 0;
    case GS_MS_DEALING:
      StartPassingOnceDealt();
      if (vars_.main_state == GS_MS_ERROR) return 0;
      break;
    case GS_MS_PASSING:
      StartPlayingOncePassed();
      if (vars_.main_state == GS_MS_ERROR) return 0;
      break;
    case GS_MS_PLAYING:
    case GS_MS_HAND_DONE:
    case GS_MS_GAME_OVER: break;
    case GS_MS_ERROR: return 0;
    default:
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad main state %d.", vars_.main_state);
      return 0;
  }
  const int progress = GetProgressNumber();
  // Any change of the number, up or down, counts as progress, restarts the waiting period and lets
  // the next stall be logged again.
  if (progress != last_progress_) {
    last_progress_ = progress;
    unfreeze_quiet_ = 0;
    watchdog_deadline_ = eng_main_current_time + watchdog_period_;
  } else if (eng_main_current_time >= watchdog_deadline_) {
    // A nudge that fails falls back to a sync of all seats, which a later tick sends unless
    // NeedSync finds that one went out too recently.
    if (!TryToUnfreezeGame(progress)) {
      if (!unfreeze_quiet_) DebugGameInfo(table_->GetGameName(), "S> Cannot un-freeze.");
      NeedSync();
    }
    // The stall was said; its later re-sends are quiet until the game moves.
    unfreeze_quiet_ = 1;
    watchdog_deadline_ = eng_main_current_time + watchdog_period_;
  }
  // A loop that rests between ticks wakes for the watchdog.
  EngMainTickNeededBy(watchdog_deadline_);
  return 1;
}

// Only seats still at 0 are raised. A seat at 2 has passed this stage and must not be set back.
void GameServer::MarkDealShownByAll() {
  EngMutexLock lock(lock_);
  for (int p = 0; p < vars_.num_players; p++) {
    if (vars_.players[p].deal_state == 0) vars_.players[p].deal_state = 1;
  }
}

// Waits until every seat is at state 1, then fills the hands before telling the seats that passing
// may start. If the hands can't be filled, the game goes to the error state, where Tick stops.
char GameServer::StartPassingOnceDealt() {
  if (vars_.main_state != GS_MS_DEALING) return 0;
  int counter = 0;
  IsReadyForPassing(&counter);
  if (counter != vars_.num_players) return 0;
  DebugGameInfo(table_->GetGameName(), "S> Dealing finished.");
  if (!FillHandsFromDeal()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not fill hands from deal.");
    vars_.main_state = GS_MS_ERROR;
    return 0;
  }
  GsMsgReadyForPassing msg;
  {
    EngMutexLock lock(lock_);
    // State 2 tells a late dealing-done message apart from a repeated one, and leaves no seat at 1
    // to be counted again.
    for (int p = 0; p < vars_.num_players; p++) vars_.players[p].deal_state = 2;
    vars_.main_state = GS_MS_PASSING;
    msg.main_state = vars_.main_state;
    memcpy(msg.pass, vars_.pass, sizeof(msg.pass));
    msg.pass_kind = vars_.pass_kind;
  }
  SendMessageToAllGameClients(GS_MSG_READY_FOR_PASSING, &msg, sizeof(msg));
  return 1;
}

// Checking seat 0's target is enough to see that nobody passes, because SetupForNewHand gives
// either all playing seats a target or none. Otherwise one seat short of cards_to_pass keeps the
// game here, and no card moves until all seats have passed.
char GameServer::StartPlayingOncePassed() {
  if (vars_.main_state != GS_MS_PASSING) return 0;
  if (vars_.pass_kind == GS_PASS_ALT_NONE || vars_.pass[0].target < 0) {
    DebugGameInfo(table_->GetGameName(), "S> No passing needed.");
  } else {
    for (int p = 0; p < vars_.num_players; p++) {
      if (vars_.pass[p].count < vars_.cards_to_pass) return 0;
    }
    DebugGameInfo(table_->GetGameName(), "S> Passing finished.");
    if (!MovePassedCardsAround()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not move passed cards.");
      vars_.main_state = GS_MS_ERROR;
      return 0;
    }
  }
  vars_.main_state = GS_MS_PLAYING;
  InitPlayingVars();
  return 1;
}

// Splits the number by the bands of GetProgressNumber and hands on the rest: 305 becomes
// PlayUnfreeze(5). A finished game has nothing to nudge and counts as success, so it never leads
// to a sync.
char GameServer::TryToUnfreezeGame(int progress) {
  if (progress < 100) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unset (%d).", progress);
    return 0;
  }
  if (progress < 200) return DealingUnfreeze(progress - 100);
  if (progress < 300) return PassUnfreeze(progress - 200);
  if (progress < 600) return PlayUnfreeze(progress - 300);
  if (progress < 700) return NextHandUnfreeze(progress - 600);
  return 1;
}

// Tick sets unfreeze_quiet_ after the first nudge of a stall, so the re-sends that follow log
// nothing here until the game moves. Text longer than the buffer is cut off.
void GameServer::UnfreezeNote(const char* func, const char* fmt, ...) {
  if (unfreeze_quiet_) return;
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof(text), fmt, ap);
  va_end(ap);
  DebugGameNote(0, table_->GetGameName(), func, "%s", text);
}

// Only the seats that haven't reported are asked. Their dealing-done answer raises deal_state to
// 1, which is what StartPassingOnceDealt waits for.
char GameServer::DealingUnfreeze(int progress) {
  UnfreezeNote(__PRETTY_FUNCTION__, "S> (DealingUnfreeze) Frozen while dealing (%d).", progress);
  for (int p = 0; p < vars_.num_players; p++) {
    if (vars_.players[p].deal_state == 0) SendMessageToGameClient(p, GS_MSG_NEED_DEALING_DONE, nullptr, 0);
  }
  return 1;
}

// The message carries the whole state. It is converted for the network in a copy, so vars_ itself
// is left as the server uses it.
char GameServer::SendHandDoneToAll() {
  GameServerVars copy;
  {
    EngMutexLock lock(lock_);
    copy = vars_;
  }
  GameServer_ConvertVarsForNetwork(&copy, 1);
  return SendMessageToAllGameClients(GS_MSG_HAND_DONE, &copy, sizeof(copy));
}

// The hand-done message is sent again to all seats; the server doesn't start the next hand by
// itself here.
char GameServer::NextHandUnfreeze(int progress) {
  UnfreezeNote(__PRETTY_FUNCTION__, "S> (NextHandUnfreeze) Frozen while waiting for next hand (%d).", progress);
  SendHandDoneToAll();
  return 1;
}

// Asks Tick for a sync instead of sending one. Requests within 15 seconds of the last sync are
// dropped, not kept for later: after a sync at 100, a request at 110 does nothing and one at 115
// is accepted. A last time of 0 means that none has been sent yet.
void GameServer::NeedSync() {
  if (sync_pending_) {
    DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__, "S> Going to sync already.");
  } else if (last_sync_time_ > 0.0 && eng_main_current_time - last_sync_time_ < 15.0) {
    DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__, "S> Sync'd recently.");
  } else {
    DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__, "S> Going to sync soon.");
    sync_pending_ = 1;
  }
}

// Accepted only once a hand is done, so a second call, or one after the game's end, starts
// nothing. With report 0 a caller can try without logging an error.
char GameServer::ReadyToStartNextNewHand(char report) {
  if (vars_.main_state != GS_MS_HAND_DONE) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Main state is %d.", vars_.main_state);
    return 0;
  }
  {
    EngMutexLock lock(lock_);
    for (int p = 0; p < GS_MAX_PLAYERS; p++) {
      // FillHandsFromDeal refuses to deal while a seat still has won cards, so the win piles must
      // be emptied before the next hand.
      vars_.piles[p].win_count = 0;
      memset(&vars_.pass[p], 0, sizeof(vars_.pass[p]));
    }
  }
  return SetupForNewHand();
}

// The checks come before vars_ is touched, so a refused state leaves the running game as it was.
// An accepted one replaces everything and is then sent to all seats.
char GameServer::UpdateFromVars(const GameServerVars* vars) {
  if (!vars) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (vars->valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars are not setup.");
    return 0;
  }
  // A state from elsewhere (a copy taken over, a resumed game) is judged
  // here: the clients on this machine take the server's messages as they are.
  GameStateCheck check;
  if (!GameServer_AreVarsSound(vars, &check)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad state (%s).", check.Why());
    return 0;
  }
  {
    EngMutexLock lock(lock_);
    vars_ = *vars;
  }
  TellAllClientsToUpdateTheirServerVars();
  return 1;
}

// The seat's own index doesn't count as used, so it may get the same one again. NewGame allows at
// most four seats, so the other seats can hold at most three of the six indexes.
EngInt8 GameServer::FreeComputerPersonaIndex(int seat) const {
  for (int index = 0; index < 6; index++) {
    bool used = false;
    for (int p = 0; p < vars_.num_players; p++) {
      if (p != seat && vars_.players[p].type == 1 && vars_.players[p].persona == index) used = true;
    }
    if (!used) return static_cast<EngInt8>(index);
  }
  return 0;
}

// Turns a remote seat into a computer's. The order matters: the type changes first, because
// GiveComputerPersona accepts only type 1, and the table sets up the seat's client before the
// state goes out, because a seat that is no longer remote can be reached only through a client on
// this machine.
char GameServer::TakeOverFromDisconnectedPlayer(int seat) {
  if (vars_.valid != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vars are not setup.");
    return 0;
  }
  if (!SeatOk(seat)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", seat, vars_.num_players);
    return 0;
  }
  if (vars_.players[seat].type != 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Player %d has type %d.", seat, vars_.players[seat].type);
    return 0;
  }
  // The game's end is decided: who sat where at its end is part of its
  // result, the same on every machine, so a later departure changes nothing.
  if (vars_.game_over) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The game is over: player %d keeps the seat.", seat);
    return 0;
  }
  {
    EngMutexLock lock(lock_);
    // The seats as they were are kept so that GameServer_NoteDepartures gets both the old types
    // and the new state.
    GameServerPlayerVars before[GS_MAX_PLAYERS];
    memcpy(before, vars_.players, sizeof(before));
    vars_.players[seat].type = 1;
    GameServer_NoteDepartures(before, vars_, &departures_);
    if (vars_.main_state == GS_MS_PASSING) GameServer_PutAllPassedCardsBackIntoPlayersHands(&vars_);
  }
  // The computer plays the seat as one of the game's computer players.
  GiveComputerPersona(seat);
  if (vars_.main_state == GS_MS_HAND_DONE || vars_.main_state < 1 || vars_.main_state > 5) {
    DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  }
  if (!table_->SetupGameClientForComputerPlayerReplacingMpOpp(seat)) return 0;
  TellAllClientsToUpdateTheirServerVars();
  DebugGameInfo(table_->GetGameName(), "S> Player %d is now a computer player.", seat);
  return 1;
}

// Unlike SetupPlayer, this takes only the level and speed from the persona, so the seat keeps its
// name.
char GameServer::GiveComputerPersona(int seat) {
  if (!SeatOk(seat) || vars_.players[seat].type != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Seat %d is not a computer's.", seat);
    return 0;
  }
  EngMutexLock lock(lock_);
  GameServerPlayerVars& pl = vars_.players[seat];
  pl.persona = FreeComputerPersonaIndex(seat);
  GameTablePersona persona;
  memset(&persona, 0, sizeof(persona));
  if (table_->GetAIPlayerForPlayer(seat, &vars_, &persona)) {
    pl.ai_level = persona.ai_level;
    pl.speed = persona.speed;
  }
  return 1;
}

// A seat matches only when both the id and the exact name agree. Id 0 and empty names are refused
// before the search; -1 means that no seat was found.
int GameServer::GetPlayerNumForUserIdAndName(EngUInt16 user_id, const char* name) {
  if (user_id == 0 || !name || !name[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  if (vars_.valid != 1) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return -1;
  }
  if (vars_.num_players <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No players.");
    return -1;
  }
  for (int p = 0; p < vars_.num_players; p++) {
    if (vars_.players[p].user_id == user_id && strcmp(vars_.players[p].name, name) == 0) return p;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find player (%s:%u) in players...", name, user_id);
  for (int p = 0; p < vars_.num_players; p++) {
    DebugInfo("   Player %d: [%s] [%u]", p, vars_.players[p].name, vars_.players[p].user_id);
  }
  return -1;
}

// A client on this machine comes first and is called directly, so it has handled the message, and
// may have changed the game, before this returns. Without one, only a seat of type 2 can be
// reached, through the table.
char GameServer::SendMessageToGameClient(int seat, EngUInt8 id, const void* payload, EngUInt32 size) {
  GameClient* client = table_->GetGameClientForSeat(seat);
  if (client) return client->IncomingMessageFromLocalGameServer(id, payload, size);
  if (SeatOk(seat) && vars_.players[seat].type == 2) return table_->SendMessageToMpOpp(seat, id, payload, size);
  DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player type %d or no client for P%d.",
                SeatOk(seat) ? vars_.players[seat].type : -1, seat);
  return 0;
}

// A failed send doesn't stop the loop, so the seats after it still get the message; the result is
// 0 if any send failed.
char GameServer::SendMessageToAllGameClients(EngUInt8 id, const void* payload, EngUInt32 size) {
  char ok = 1;
  for (int p = 0; p < vars_.num_players; p++) {
    if (!SendMessageToGameClient(p, id, payload, size)) ok = 0;
  }
  return ok;
}

// An unforced reason of 1 to 3 names the main state the client is waiting for. If the server isn't
// there yet, as with reason 3 in state 2, nothing is sent and the result is still 1. Reasons 7 and
// 99 send in any state, and other values are refused. A forced send skips these checks and uses a
// message id of its own.
char GameServer::SendGameServerVarsToClient(int client, int reason, char forced) {
  if (!SeatOk(client)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad client num %d (%d).", client, vars_.num_players);
    return 0;
  }
  if (!forced) {
    if (reason >= 1 && reason <= 3) {
      if (vars_.main_state < reason) return 1;
    } else if (reason == 7) {
      DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__,
                    "S> Sending server vars due to game error [client:%d].", client);
    } else if (reason == 99) {
      DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__,
                    "S> Sending server vars to taken over client (not verified correctly) [client:%d].", client);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected for what in message [client:%d].", client);
      return 0;
    }
  }
  PlayCheckVarsIntegrity();
  GameServerVars copy;
  {
    EngMutexLock lock(lock_);
    copy = vars_;
  }
  GameServer_ConvertVarsForNetwork(&copy, 1);
  return SendMessageToGameClient(client, forced ? GS_MSG_SERVER_VARS_NEED : GS_MSG_SERVER_VARS, &copy, sizeof(copy));
}

void GameServer::TellAllClientsToUpdateTheirServerVars() {
  // The seats played elsewhere hear the state first: a client of this
  // machine may move the game on as it takes it (its table starts the next
  // hand of a scored state), and every seat must have the state before the
  // move that follows it.
  for (const bool here : {false, true}) {
    for (int p = 0; p < vars_.num_players; p++) {
      // The send is forced, so main_state as the reason is not checked and the state goes out in
      // whatever phase the game is.
      if ((table_->GetGameClientForSeat(p) != nullptr) == here) SendGameServerVarsToClient(p, vars_.main_state, 1);
    }
  }
}

// The one entry for the seats' messages. The size must match the id exactly, and a payload must be
// there when one is due, before any case reads it. Seat, id and size errors return 0 and leave the
// game alone.
char GameServer::IncomingMessageFromGameClient(int client, EngUInt8 id, const void* payload, EngUInt32 size) {
  if (!SeatOk(client)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad client num %d (%d) for msg %s.", client, vars_.num_players,
                  GameServer_GetMessageID(id));
    return 0;
  }
  if (id >= 70 && id <= 127) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Ignoring MpPmg message %d from client %d.", id, client);
    return 0;
  }
  const int need = GameServer_GetMessageSize(id, 1);
  if (need < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected message %s from client %d.", GameServer_GetMessageID(id), client);
    return 0;
  }
  if (static_cast<EngUInt32>(need) != size || (need > 0 && !payload)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Error in message %s of size %d from client %d.", GameServer_GetMessageID(id),
                  static_cast<int>(size), client);
    return 0;
  }
  switch (id) {
    case GS_MSG_CLIENT_NEEDS_SERVER_VARS:
      return SendGameServerVarsToClient(client, static_cast<const GsMsgClientClientNeedsServerVars*>(payload)->reason,
                                        0);
    case GS_MSG_CLIENT_DEALING_DONE: {
      GameServerPlayerVars& pl = vars_.players[client];
      // Only the first report changes the seat. A repeated or late one is logged but still
      // answered with 1, so a client that was asked twice does no harm. The move to passing is
      // left to the next Tick.
      if (pl.deal_state == 0) {
        EngMutexLock lock(lock_);
        pl.deal_state = 1;
      } else if (pl.deal_state == 1) {
        DebugGameNote(0, table_->GetGameName(), __PRETTY_FUNCTION__,
                      "S> Ignoring finished dealing message [p %d] as have already.", client);
      } else {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Got dealing done from client %d when var is %d.", client, pl.deal_state);
      }
      return 1;
    }
    case GS_MSG_CLIENT_CARDS_TO_PASS: {
      // The payload is copied into a struct of its own, so the handler doesn't depend on how the
      // incoming bytes are aligned.
      GsMsgClientsCardsToPass msg;
      memcpy(&msg, payload, sizeof(msg));
      return IncomingPassCardsFromClient(client, &msg);
    }
    case GS_MSG_CLIENT_PLAY_CARD: {
      GsMsgClientPlayCard msg;
      memcpy(&msg, payload, sizeof(msg));
      return IncomingClientPlayCardMsg(client, &msg);
    }
    case GS_MSG_CLIENT_TOOK_ALL_TRICKS: return PlayGotTookAllTricksMsg(client);
    case GS_MSG_CLIENT_SHOOT_TYPE: {
      GsMsgClientShootType msg;
      memcpy(&msg, payload, sizeof(msg));
      return IncomingClientShootTypeMsg(client, &msg);
    }
    case GS_MSG_CLIENT_NEED_CARDS_PASSED: return PlayClientNeedsCardsPassed(client);
    case GS_MSG_CLIENT_NEED_READY_TO_PLAY: return PlayClientNeedsReadyToPlay(client);
    // The result is 1 even when NeedSync drops the request, and an accepted one brings the state
    // to all seats, not only to the one that asked.
    case GS_MSG_CLIENT_NEEDS_SYNC: NeedSync(); return 1;
    default: return 0;
  }
}
