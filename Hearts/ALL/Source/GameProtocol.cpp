/*
 * Holds what both ends of a network game share about messages and state: byte order, message
 * sizes, checks on received data and small operations on the server's variables. The Verify
 * functions test a single client message by itself, while GameServer_AreVarsSound walks a whole
 * state and reports through a GameStateCheck, which keeps the reason for a refusal. The checks
 * read numbers in this machine's byte order, so a state from the network has to be converted
 * before it is checked. The remaining functions reset the trick variables, sort cards, compare
 * totals, follow seats that people have left, and take back unfinished passes and plays.
 */
#include "GameProtocol.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"

namespace {
// Swapped as unsigned, so the sign bit moves like any other bit: 1 becomes 0x01000000, and a
// second swap gives 1 again.
EngInt32 Swap32(EngInt32 v) { return static_cast<EngInt32>(__builtin_bswap32(static_cast<EngUInt32>(v))); }
EngInt16 Swap16(EngInt16 v) { return static_cast<EngInt16>(__builtin_bswap16(static_cast<EngUInt16>(v))); }

// Looked up by message id minus one, so the order must follow the ids 1 to 21.
const char* const kMessageNames[21] = {
    "CLIENT_NEEDS_SERVER_VARS", "SERVER_VARS",          "SERVER_VARS_NEED",      "CLIENT_DEALING_DONE",
    "READY_FOR_PASSING",        "CLIENT_CARDS_TO_PASS", "CARDS_TO_PASS",         "READY_TO_PLAY",
    "CLIENT_PLAY_CARD",         "CARD_PLAYED",          "CLIENT_TOOK_ALL_TRICKS", "HAND_DONE",
    "CLIENT_SHOOT_TYPE",        "NEED_DEALING_DONE",    "NEED_CARDS_PASSED",     "CLIENT_NEED_CARDS_PASSED",
    "CLIENT_NEED_READY_TO_PLAY", "NEED_CARD_PLAYED",    "NEED_TOOK_ALL_TRICKS",  "NEED_SHOOT_TYPE",
    "CLIENT_NEEDS_SYNC",
};
}  // namespace

// Swaps the listed fields in place. A swap undoes itself, so both directions run the same code and
// the direction argument is not used. Each state must be converted once per direction: a history
// count of 3 reads as 768 after one swap and as 3 again after two. After converting for sending,
// the caller's copy holds swapped numbers and cannot be used as a live state.
char GameServer_ConvertVarsForNetwork(GameServerVars* vars, char /*to_network*/) {
  if (!vars) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return 0;
  }
  vars->program_version = Swap32(vars->program_version);
  vars->network_version = Swap32(vars->network_version);
  vars->history_count = Swap16(vars->history_count);
  vars->hands_played = Swap16(vars->hands_played);
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    GameServerPlayerVars& pl = vars->players[p];
    pl.total_score = Swap32(pl.total_score);
    for (int h = 0; h < GS_HISTORY_SIZE; h++) pl.hand_scores[h] = Swap16(pl.hand_scores[h]);
  }
  return 1;
}

const char* GameServer_GetMessageID(int id) {
  // One buffer serves all unknown ids: the text lasts only until the next unknown id is named, so
  // it must not be kept.
  static char unknown[64];
  if (id >= 1 && id <= 21) return kMessageNames[id - 1];
  snprintf(unknown, sizeof(unknown), "(Unknown msg %d)", id);
  return unknown;
}

// Gives the size a message must have for its id and direction. 0 is a proper answer, for a message
// without a body; -1 means that the id is not expected from that side. The shoot type message is
// the one id that both sides send, and its size is looked up separately for each.
int GameServer_GetMessageSize(int id, char from_client) {
  if (from_client) {
    switch (id) {
      case GS_MSG_CLIENT_NEEDS_SERVER_VARS: return 1;
      case GS_MSG_CLIENT_DEALING_DONE: return 0;
      case GS_MSG_CLIENT_CARDS_TO_PASS: return 8;
      case GS_MSG_CLIENT_PLAY_CARD: return 4;
      case GS_MSG_CLIENT_TOOK_ALL_TRICKS: return 0;
      case GS_MSG_CLIENT_SHOOT_TYPE: return 3;
      case GS_MSG_CLIENT_NEED_CARDS_PASSED: return 0;
      case GS_MSG_CLIENT_NEED_READY_TO_PLAY: return 0;
      case GS_MSG_CLIENT_NEEDS_SYNC: return 1;
      default: return -1;
    }
  }
  switch (id) {
    case GS_MSG_SERVER_VARS:
    case GS_MSG_SERVER_VARS_NEED:
    case GS_MSG_HAND_DONE: return static_cast<int>(sizeof(GameServerVars));
    case GS_MSG_READY_FOR_PASSING: return static_cast<int>(sizeof(GsMsgReadyForPassing));
    case GS_MSG_CARDS_TO_PASS: return static_cast<int>(sizeof(GsMsgClientsCardsToPass));
    case GS_MSG_READY_TO_PLAY: return static_cast<int>(sizeof(GsMsgReadyToPlay));
    case GS_MSG_CARD_PLAYED: return static_cast<int>(sizeof(GsMsgCardPlayed));
    case GS_MSG_CLIENT_SHOOT_TYPE: return static_cast<int>(sizeof(GsMsgClientShootType));
    case GS_MSG_NEED_DEALING_DONE: return 0;
    case GS_MSG_NEED_CARDS_PASSED: return static_cast<int>(sizeof(GsMsgNeedCardsPassed));
    case GS_MSG_NEED_CARD_PLAYED: return static_cast<int>(sizeof(GsMsgNeedCardPlayed));
    case GS_MSG_NEED_TOOK_ALL_TRICKS: return 0;
    case GS_MSG_NEED_SHOOT_TYPE: return 0;
    default: return -1;
  }
}

// Tests only that the message is well formed: a seat in the game, one to GS_MAX_CARDS_TO_PASS
// cards, and real cards. Whether the seat holds them, or names one twice, is not tested here. The
// count is checked before the loop because the loop reads that many entries.
char GameServer_VerifyCardsToPassMessageOk(const GsMsgClientsCardsToPass* msg, int num_players) {
  if (!msg) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (msg->seat < 0 || msg->seat >= num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", msg->seat, num_players);
    return 0;
  }
  if (msg->count < 1 || msg->count > GS_MAX_CARDS_TO_PASS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards %d.", msg->count);
    return 0;
  }
  for (int i = 0; i < msg->count; i++) {
    const CardBasic& c = msg->cards[i];
    if (c.suit < 0 || c.suit > 3 || c.rank < 2 || c.rank > 14) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad cards %d (%d,%d).", i, c.suit, c.rank);
      return 0;
    }
  }
  return 1;
}

// Checks the seat and the card's range only; whose turn it is and whether the seat holds the card
// are not looked at.
char GameServer_VerifyPlayCardMessageOk(const GsMsgClientPlayCard* msg, int num_players) {
  if (!msg) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (msg->seat < 0 || msg->seat >= num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player num %d (%d).", msg->seat, num_players);
    return 0;
  }
  if (msg->suit < 0 || msg->suit > 3 || msg->rank < 1 || msg->rank > 14) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad card (%d,%d) in cpc message from player %d.", msg->suit, msg->rank,
                  msg->seat);
    return 0;
  }
  return 1;
}

char GameServer_VerifyShootTypeMessageOk(const GsMsgClientShootType* msg, int num_players) {
  if (!msg) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (msg->trick_num < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad round num %d.", msg->trick_num);
    return 0;
  }
  if (msg->shooter < 0 || msg->shooter >= num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad burner %d (%d).", msg->shooter, num_players);
    return 0;
  }
  if (msg->choice < 0 || msg->choice > 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad shoot type %d in message (burner %d).", msg->choice, msg->shooter);
    return 0;
  }
  return 1;
}

void GameStateCheck::Fail(const char* what, int value) {
  // Written only while Ok() still holds, so later failures do not replace the first reason.
  if (Ok()) snprintf(why_, sizeof(why_), "%s %d", what, value);
}

// The answer concerns this value alone, not earlier failures, so callers can use it to decide
// whether a count may bound a loop.
bool GameStateCheck::In(const char* what, int value, int min, int max) {
  if (value >= min && value <= max) return true;
  Fail(what, value);
  return false;
}

bool GameStateCheck::Number(const char* what, double value, double min, double max) {
  // A value that is not a number fails both comparisons and so is refused. The cast to int below
  // is made only inside the int range, since converting anything else is undefined.
  if (value >= min && value <= max) return true;
  // The kept text says which field; a value that is no number shows as 0.
  Fail(what, value >= -2147483648.0 && value <= 2147483647.0 ? static_cast<int>(value) : 0);
  return false;
}

bool GameStateCheck::Card(const char* what, const CardBasic& card, bool may_be_none) {
  // "No card" is exactly -1 for both suit and rank; a half-empty card such as suit -1 with rank 5
  // is refused.
  if (may_be_none && card.suit == -1 && card.rank == -1) return true;
  if (card.suit >= 0 && card.suit <= 3 && card.rank >= 2 && card.rank <= 14) return true;
  // Packs the card into one number for the text: suit 4 with rank 7 shows as 407.
  Fail(what, card.suit * 100 + card.rank);
  return false;
}

// Reads count entries without a limit of its own, so the caller must have checked the count
// against the array's size.
bool GameStateCheck::Cards(const char* what, const CardBasic* cards, int count) {
  for (int i = 0; i < count; i++)
    if (!Card(what, cards[i], false)) return false;
  return true;
}

bool GameStateCheck::Text(const char* what, const char* text, size_t size) {
  // The terminator has to lie within the field, otherwise later string calls would read on past
  // its end.
  if (memchr(text, 0, size)) return true;
  Fail(what, static_cast<int>(size));
  return false;
}

// Checks one block of trick variables for a game of n seats. A failure does not stop the walk, and
// the result is c's overall state, so it is 0 also when c had already failed before the call.
char GameServer_ArePlayingVarsSound(const GameServerPlayingVars* block, int n, char playing, GameStateCheck* c) {
  if (!block || !c) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const GameServerPlayingVars& pv = *block;
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    const GameServerPlayerPlayVars& pp = pv.players[p];
    // The card counts once the seat has played.
    if (c->In("played", pp.played, 0, 1) && pp.played) c->Card("played card", {pp.suit, pp.rank}, false);
    c->In("claim", pp.claim, -1, 1);
    c->In("moon", pp.moon, -1, 1);
  }
  c->In("trick", pv.trick_num, 0, GS_MAX_TRICKS);
  c->In("trick count", pv.num_tricks, 0, GS_MAX_TRICKS);
  // While a hand is played the trick's leader and the seat to play index the
  // seats directly.
  c->In("leader", pv.leader, playing ? 0 : -1, n - 1);
  c->In("current player", pv.cur_player, playing ? 0 : -1, n - 1);
  c->In("trick winner", pv.winner, -1, n - 1);
  c->In("shooter", pv.waiting_for_shoot, 0, n);
  // The second limit is needed because a num_tricks refused above does not end the function;
  // without it a damaged count would run past the tricks array.
  for (int t = 0; t < pv.num_tricks && t < GS_MAX_TRICKS; t++) {
    c->In("leader of a trick", pv.tricks[t].leader, -1, n - 1);
    c->In("winner of a trick", pv.tricks[t].winner, -1, n - 1);
    for (const CardBasic& card : pv.tricks[t].cards) c->Card("card of a trick", card, true);
  }
  return c->Ok() ? 1 : 0;
}

// Checks every range that later code relies on when it uses the state for indexes and counts. Most
// failures are only noted and the walk goes on; the answer comes from c at the end.
char GameServer_AreVarsSound(const GameServerVars* v, GameStateCheck* c) {
  if (!v || !c) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  c->In("state flag", v->valid, 1, 1);
  // The one field that ends the check at once, since the ranges for seats, cards and winners below
  // are all built from it.
  if (!c->In("seat count", v->num_players, 3, 4)) return 0;
  const int n = v->num_players;
  // The server deals 13 cards to four seats and 17 to three (none yet before
  // its first game).
  const int per_hand = n == 4 ? 13 : 17;
  // Zero cards per hand passes only before set-up. Otherwise 4 seats need 13 (52 cards in all) and
  // 3 seats need 17 (51 cards).
  if (v->main_state != GS_MS_NOT_SETUP || v->cards_per_hand != 0)
    c->In("cards per hand", v->cards_per_hand, per_hand, per_hand);
  c->In("cards to pass", v->cards_to_pass, 0, GS_MAX_CARDS_TO_PASS);
  if (c->In("deck count", v->deck_count, 0, GS_DECK_SIZE)) c->Cards("deck card", v->deck, v->deck_count);
  c->In("dealer", v->dealer, 0, n - 1);
  // The error state is let through by name, as it need not lie between the two ends of the range.
  if (v->main_state != GS_MS_ERROR) c->In("server state", v->main_state, GS_MS_NOT_SETUP, GS_MS_GAME_OVER);
  c->In("pass kind", v->pass_kind, GS_PASS_LEFT, GS_PASS_ALT_NONE);
  // Every seat's record, the empty ones too: some loops run over all five.
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    const GameServerPlayerVars& pl = v->players[p];
    c->Text("name", pl.name, sizeof(pl.name));
    c->In("player type", pl.type, -1, 2);
    c->In("deal state", pl.deal_state, 0, 2);
    // Totals are summed further: far beyond any game's scores is damage.
    c->In("total score", pl.total_score, -1000000, 1000000);
    const GameServerPileVars& pile = v->piles[p];
    // For each pile the cards are read only when the count fits its array, and entries beyond the
    // count are not looked at.
    if (c->In("hand count", pile.hand_count, 0, GS_MAX_CARDS_IN_HAND)) c->Cards("hand card", pile.hand, pile.hand_count);
    if (c->In("pass pile count", pile.pass_count, 0, GS_MAX_CARDS_TO_PASS))
      c->Cards("pass pile card", pile.pass, pile.pass_count);
    if (c->In("play pile count", pile.play_count, 0, 1)) c->Cards("play pile card", pile.play, pile.play_count);
    if (c->In("win pile count", pile.win_count, 0, GS_DECK_SIZE)) c->Cards("win pile card", pile.win, pile.win_count);
    const GameServerPassVars& pass = v->pass[p];
    c->In("pass target", pass.target, -1, n - 1);
    if (c->In("pass count", pass.count, 0, v->cards_to_pass)) c->Cards("passed card", pass.cards, pass.count);
  }
  GameServer_ArePlayingVarsSound(&v->pv, n, v->main_state == GS_MS_PLAYING, c);
  // The previous block is not in play, so a leader or current player of -1 is accepted there.
  GameServer_ArePlayingVarsSound(&v->prev_pv, n, 0, c);
  if (c->In("winner count", v->num_winners, 0, n))
    for (int i = 0; i < v->num_winners; i++) c->In("winner", v->winners[i], 0, n - 1);
  if (c->In("loser count", v->num_losers, 0, n))
    for (int i = 0; i < v->num_losers; i++) c->In("loser", v->losers[i], 0, n - 1);
  c->In("history count", v->history_count, 0, GS_HISTORY_SIZE);
  c->In("hands played", v->hands_played, 0, 32767);
  return c->Ok() ? 1 : 0;
}

void GameServer_ClearPlayingVars(GameServerPlayingVars* pv) {
  if (!pv) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  // The zeroing must come first, as it would wipe out the -1 marks set after it. Those marks are
  // needed because 0 is a real seat and a real suit.
  memset(pv, 0, sizeof(*pv));
  GameServer_ClearPlaysAndTricks(pv);
  pv->leader = -1;
  pv->cur_player = -1;
  pv->winner = -1;
}

// Clears the seats' plays and all tricks but leaves the leader, the current player, the winner and
// the trick numbers as they are; GameServer_ClearPlayingVars resets those too.
void GameServer_ClearPlaysAndTricks(GameServerPlayingVars* pv) {
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    pv->players[p].played = 0;
    pv->players[p].suit = -1;
    pv->players[p].rank = -1;
    pv->players[p].claim = -1;
    pv->players[p].moon = -1;
  }
  for (int t = 0; t < GS_MAX_TRICKS; t++) {
    pv->tricks[t].leader = -1;
    pv->tricks[t].winner = -1;
    // Filling with 0xFF makes every signed field -1, so each entry becomes the "no card" that
    // GameStateCheck::Card accepts.
    memset(pv->tricks[t].cards, 0xFF, sizeof(pv->tricks[t].cards));
  }
}

// Copies who sits in the seat and how they play. The scores and the deal state stay those of the
// target, so a seat can change its player and keep its place in the game.
void GameServer_CopySeatPlayer(GameServerPlayerVars* to, const GameServerPlayerVars& from) {
  to->type = from.type;
  to->first_type = from.first_type;
  to->persona = from.persona;
  to->ai_level = from.ai_level;
  to->speed = from.speed;
  memcpy(to->name, from.name, sizeof(to->name));
  to->user_id = from.user_id;
  memcpy(to->style, from.style, sizeof(to->style));
}

// Tells whether the deck is complete: the right number of cards, each real and none twice. With 51
// or 52 different cards out of exactly that many allowed ones, none can be missing. The answer is
// about the deck alone, so it can be 1 although c failed earlier.
char GameServer_IsDeckSound(const CardBasic* deck, int count, int num_players, GameStateCheck* c) {
  if (!deck || !c) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const int want = num_players == 3 ? GS_DECK_SIZE - 1 : GS_DECK_SIZE;
  // Must return here on a bad card, because suit and rank index the seen table below.
  if (!c->In("deck count", count, want, want) || !c->Cards("deck card", deck, count)) return 0;
  char seen[4][15];
  memset(seen, 0, sizeof(seen));
  for (int i = 0; i < count; i++) {
    const CardBasic& card = deck[i];
    // The three-seat game deals without the two of diamonds.
    if (seen[card.suit][card.rank] || (num_players == 3 && card.suit == CARDS_SUIT_DIAMONDS && card.rank == 2)) {
      // The range 0 to -1 is empty, so this always fails; it is there to record the card. A second
      // card of suit 2 and rank 12 is reported as 212.
      c->In("deck card twice", card.suit * 100 + card.rank, 0, -1);
      return 0;
    }
    seen[card.suit][card.rank] = 1;
  }
  return 1;
}

// Sorts in place by suit upwards and, within a suit, by rank downwards: (1,5) (0,3) (1,12) becomes
// (0,3) (1,12) (1,5). A count of 0 does nothing and answers 1. The plain exchange sort is enough
// for a hand, the largest group it takes.
char GameServer_SortCardBasicGroup(CardBasic* cards, int count) {
  if (!cards || count > GS_MAX_CARDS_IN_HAND) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  for (int pass = 0; pass < count; pass++) {
    for (int i = 0; i + 1 < count; i++) {
      const CardBasic& a = cards[i];
      const CardBasic& b = cards[i + 1];
      if (a.suit > b.suit || (a.suit == b.suit && a.rank < b.rank)) {
        // a and b refer to the slots themselves, so a copy is needed to keep the first card
        // through the exchange.
        const CardBasic t = cards[i];
        cards[i] = cards[i + 1];
        cards[i + 1] = t;
      }
    }
  }
  return 1;
}

// Answers 1 when no seat in the game has a total beyond this seat's, on the low or the high side.
// Ties count for everyone: with totals 40, 25, 25 and 60, seats 1 and 2 are both winning and seat
// 3 is losing. While all totals are equal, every seat is both. func makes the error text name the
// public function that was called.
static char TotalIsExtreme(const GameServerVars* vars, int seat, char lowest, const char* func) {
  if (!vars) {
    DebugStandardError(func, IERR);
    return 0;
  }
  if (seat < 0 || seat >= vars->num_players) return 0;
  const EngInt32 mine = vars->players[seat].total_score;
  for (int p = 0; p < vars->num_players; p++) {
    const EngInt32 t = vars->players[p].total_score;
    if (lowest ? t < mine : t > mine) return 0;
  }
  return 1;
}

char GameServer_IsPlayerWinning(const GameServerVars* vars, int seat) {
  return TotalIsExtreme(vars, seat, 1, __PRETTY_FUNCTION__);
}

char GameServer_IsPlayerLosing(const GameServerVars* vars, int seat) {
  return TotalIsExtreme(vars, seat, 0, __PRETTY_FUNCTION__);
}

namespace {
bool IsHumanSeat(EngInt8 type) { return type == 0 || type == 2; }
}  // namespace

void GameServer_ClearDepartures(GameSeatDepartures* d) { memset(d, 0, sizeof(*d)); }

// Compares the seats before and after a change of state. A seat that goes from a human type to
// type 1 has been left, and whether it was winning is fixed now from the new totals, because later
// hands will change them. The before array needs an entry for every seat in the game.
void GameServer_NoteDepartures(const GameServerPlayerVars* before, const GameServerVars& after,
                               GameSeatDepartures* d) {
  for (int p = 0; p < after.num_players && p < GS_MAX_PLAYERS; p++) {
    if (IsHumanSeat(before[p].type) && after.players[p].type == 1)
      d->winning[p] = GameServer_IsPlayerWinning(&after, p) ? 1 : 0;
  }
}

// Gives 1 for a seat nobody left, and for a seat number out of range. For a seat that began as
// human and is now type 1 it gives 2 if it was winning when left, else 0. A departure that was
// never noted also gives 0, so d must be cleared at the start and kept up to date.
int GameServer_SeatEndState(const GameServerVars& v, const GameSeatDepartures& d, int seat) {
  if (seat < 0 || seat >= v.num_players || seat >= GS_MAX_PLAYERS) return 1;
  const GameServerPlayerVars& pl = v.players[seat];
  if (pl.type != 1 || !IsHumanSeat(pl.first_type)) return 1;
  return d.winning[seat] ? 2 : 0;
}

// Undoes a pass that has not been completed: each seat gets back the cards in its own pass pile.
// The pile and the pass record are emptied together, so that they go on agreeing; the pass target
// is kept.
char GameServer_PutAllPassedCardsBackIntoPlayersHands(GameServerVars* vars) {
  if (!vars) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    GameServerPileVars& pile = vars->piles[p];
    for (int i = 0; i < pile.pass_count; i++) {
      CardsAddCardBasicToCardBasicGroup(&pile.pass[i], pile.hand, &pile.hand_count, GS_MAX_CARDS_IN_HAND);
    }
    pile.pass_count = 0;
    vars->pass[p].count = 0;
  }
  return 1;
}

// Takes back the trick in progress so that it can be played again from its leader. Tricks already
// won stay in the win piles. When the hands turn out unequal it answers 0, but the cards have been
// moved by then.
char GameServer_PutAllPlayedCardsBackIntoPlayersHands(GameServerVars* vars) {
  if (!vars) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  for (int p = 0; p < GS_MAX_PLAYERS; p++) {
    GameServerPileVars& pile = vars->piles[p];
    for (int i = 0; i < pile.play_count; i++) {
      CardsAddCardBasicToCardBasicGroup(&pile.play[i], pile.hand, &pile.hand_count, GS_MAX_CARDS_IN_HAND);
    }
    pile.play_count = 0;
    // Only the flag is reset; the suit and rank left behind do not count while played is 0.
    vars->pv.players[p].played = 0;
  }
  vars->pv.cur_player = vars->pv.leader;
  if (vars->main_state >= GS_MS_PLAYING) {
    // With the open trick taken back, all seats must hold equally many cards. If two of four seats
    // had played, 9, 9, 10 and 10 become 10 each; any difference left means that a card was lost
    // or doubled.
    for (int p = 1; p < vars->num_players && p < GS_MAX_PLAYERS; p++) {
      if (vars->piles[p].hand_count != vars->piles[p - 1].hand_count) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Hands problem [%d != %d]", vars->piles[p].hand_count,
                      vars->piles[p - 1].hand_count);
        return 0;
      }
    }
  }
  return 1;
}
