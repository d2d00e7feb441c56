/*
 * Follows the cards of one hand from the undealt deck and refuses moves that those cards or the
 * rules do not allow. TakeState deals the hands, CheckPass tests single passes, CheckPassingDone
 * moves the passed cards, and CheckCardsPlayed removes cards as they are played. The calls must
 * come in that order, with the copy as it stood before the played cards were applied. While known_
 * is false there are no hands to judge by, and the checks accept what they are given.
 */
#include "GameClientJudge.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "HeartsRules.h"

namespace {
bool SameCard(const CardBasic& a, const CardBasic& b) { return a.suit == b.suit && a.rank == b.rank; }
bool IsCard(const CardBasic& c) { return c.suit >= 0 && c.suit <= 3 && c.rank >= 2 && c.rank <= 14; }
bool HandHasAPass(const GameServerVars& v) { return v.pass_kind != GS_PASS_ALT_NONE && v.pass[0].target >= 0; }
}  // namespace

// Returns 0, so that a check can refuse and leave in one statement. The text stays in why_, cut to
// fit if it is too long.
char GameClientJudge::Refuse(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vsnprintf(why_, sizeof(why_), format, ap);
  va_end(ap);
  DebugErrorAlt(__PRETTY_FUNCTION__, "The host's move is refused: %s", why_);
  return 0;
}

void GameClientJudge::TakeState(const GameServerVars& v) {
  // Cleared first, so that each early return below leaves a judge that accepts moves instead of
  // one that uses the last hand's cards.
  known_ = false;
  const int n = v.num_players;
  // The deck must divide evenly, as 52 cards do into 4 hands of 13. Together with the hand limit
  // this keeps the dealing loop inside hands_.
  if (v.main_state != GS_MS_DEALING || n < 3 || n > 4 || v.cards_per_hand * n != v.deck_count ||
      v.cards_per_hand > GS_MAX_CARDS_IN_HAND || v.dealer < 0 || v.dealer >= n) {
    return;
  }
  for (int p = 0; p < n; p++) {
    const GameServerPileVars& pile = v.piles[p];
    if (pile.hand_count || pile.pass_count || pile.play_count || pile.win_count) return;
  }
  // Dealt as the server deals: from the top of the deck, one card a seat,
  // beginning with the seat after the dealer.
  memset(counts_, 0, sizeof(counts_));
  int seat = (v.dealer + 1) % n;
  // With 4 seats, dealer 3 and 52 cards, deck[51] goes to seat 0, deck[50] to seat 1, and deck[47]
  // to seat 0 again.
  for (int i = v.deck_count - 1; i >= 0; i--) {
    if (!IsCard(v.deck[i])) return;
    hands_[seat][counts_[seat]++] = v.deck[i];
    seat = (seat + 1) % n;
  }
  seats_ = n;
  known_ = true;
  passed_ = false;
  broken_ = false;
  why_[0] = 0;
}

bool GameClientJudge::InHand(int seat, const CardBasic& card) const {
  for (int i = 0; i < counts_[seat]; i++) {
    if (SameCard(hands_[seat][i], card)) return true;
  }
  return false;
}

// Fills the hole with the last card, so the order of a hand is not kept. A card that is not there
// changes nothing.
void GameClientJudge::RemoveFromHand(int seat, const CardBasic& card) {
  for (int i = 0; i < counts_[seat]; i++) {
    if (!SameCard(hands_[seat][i], card)) continue;
    hands_[seat][i] = hands_[seat][--counts_[seat]];
    return;
  }
}

char GameClientJudge::CheckPass(const GameServerVars& copy, const GsMsgClientsCardsToPass& pass) {
  if (!known_) return 1;
  const int seat = pass.seat;
  if (passed_ || seat < 0 || seat >= seats_ || !HandHasAPass(copy) || copy.pass[seat].target < 0) {
    return Refuse("P%d passes where the hand has no pass.", seat);
  }
  // A count below cards_to_pass is accepted here; CheckPassingDone demands the full number before
  // play begins.
  if (pass.count < 0 || pass.count > copy.cards_to_pass || pass.count > GS_MAX_CARDS_TO_PASS) {
    return Refuse("P%d passes %d cards.", seat, pass.count);
  }
  for (int i = 0; i < pass.count; i++) {
    const CardBasic& c = pass.cards[i];
    if (!IsCard(c) || !InHand(seat, c)) {
      return Refuse("P%d passes %s, which is not in its hand.", seat, CardsGetCardBasicAsString(&c));
    }
    // The hand is not changed by this check, so InHand alone would accept the same card twice.
    for (int j = 0; j < i; j++) {
      if (SameCard(pass.cards[j], c)) return Refuse("P%d passes %s twice.", seat, CardsGetCardBasicAsString(&c));
    }
  }
  return 1;
}

// Works from the passes recorded in the copy and runs once a hand: passed_ makes later calls
// return at once, and also closes the hand to further passes. It is set even when the hand has no
// pass.
char GameClientJudge::CheckPassingDone(const GameServerVars& copy) {
  if (!known_ || passed_) return 1;
  passed_ = true;
  if (!HandHasAPass(copy)) return 1;
  for (int p = 0; p < seats_; p++) {
    const GameServerPassVars& pass = copy.pass[p];
    if (pass.count != copy.cards_to_pass || pass.target < 0 || pass.target >= seats_) {
      return Refuse("Play begins with P%d's pass of %d cards.", p, pass.count);
    }
    for (int i = 0; i < pass.count; i++) {
      if (!InHand(p, pass.cards[i])) return Refuse("P%d's pass is not from its hand.", p);
    }
  }
  // Every pass leaves its giver before any arrives.
  CardBasic moved[GS_MAX_PLAYERS][GS_MAX_CARDS_TO_PASS];
  for (int p = 0; p < seats_; p++) {
    for (int i = 0; i < copy.pass[p].count; i++) {
      moved[p][i] = copy.pass[p].cards[i];
      RemoveFromHand(p, moved[p][i]);
    }
  }
  // By now the givers' cards are out, so a receiver that held a full hand has room. Adding first
  // could hit the hand limit and lose cards.
  for (int p = 0; p < seats_; p++) {
    const int to = copy.pass[p].target;
    for (int i = 0; i < copy.pass[p].count && counts_[to] < GS_MAX_CARDS_IN_HAND; i++) {
      hands_[to][counts_[to]++] = moved[p][i];
    }
  }
  return 1;
}

char GameClientJudge::PlayCard(int seat, const CardBasic& card, int trick, int leader, const CardBasic& led,
                               const GameRules* rules) {
  if (!IsCard(card) || !InHand(seat, card)) {
    return Refuse("P%d plays %s, which is not in its hand.", seat, CardsGetCardBasicAsString(&card));
  }
  HeartsPlayContext ctx;
  ctx.rules = rules;
  ctx.hand = hands_[seat];
  ctx.hand_count = counts_[seat];
  ctx.leading = seat == leader;
  // The leader has no led card to follow, so the context gets a card with no suit or rank.
  ctx.led = ctx.leading ? CardBasic{-1, -1} : led;
  ctx.trick_num = trick;
  ctx.hearts_broken = broken_;
  const char* reason = nullptr;
  if (!HeartsCanPlayCard(&ctx, &card, &reason)) {
    return Refuse("P%d may not play %s: %s", seat, CardsGetCardBasicAsString(&card), reason ? reason : "");
  }
  RemoveFromHand(seat, card);
  return 1;
}

// One message may cover several plays. If the copy has 5 tricks and three of four cards in the
// next, a message with 6 tricks and one new card has the fourth card judged, then the winner, then
// the new lead. A jump of more than one trick is judged as a claim.
char GameClientJudge::CheckCardsPlayed(const GameServerVars& copy, const GsMsgCardPlayed& played,
                                       const GameRules* rules) {
  if (!known_) return 1;
  if (!rules) return Refuse("No rules.");
  if (HandHasAPass(copy) && !passed_) return Refuse("Cards are played before the passes.");
  const int n = seats_;
  const GameServerPlayingVars& before = copy.pv;
  const GameServerPlayingVars& after = played.pv;
  if (after.num_tricks < before.num_tricks || after.num_tricks > copy.cards_per_hand) {
    return Refuse("The hand goes from %d tricks to %d.", before.num_tricks, after.num_tricks);
  }
  // The cards of one trick in turn from its leader: those the copy has seen
  // already must stay as they were, the rest are judged.
  auto trick = [&](const CardBasic* cards, const char* is_played, int leader, int number, bool whole,
                   bool seen_before) -> char {
    if (leader < 0 || leader >= n) return Refuse("Trick %d has no leader (%d).", number, leader);
    const CardBasic led = cards[leader];
    bool gap = false;
    // With leader 2 of 4 the order is 2, 3, 0, 1. Once a seat has not played, a card from a later
    // seat is out of turn.
    for (int k = 0; k < n; k++) {
      const int s = (leader + k) % n;
      if (!is_played[s]) {
        gap = true;
        continue;
      }
      if (gap) return Refuse("P%d plays out of turn in trick %d.", s, number);
      // A card seen before left the hand when it was first judged. Judging it again would find it
      // missing, so it is just compared.
      if (seen_before && before.players[s].played) {
        const CardBasic was = {before.players[s].suit, before.players[s].rank};
        if (!SameCard(was, cards[s])) return Refuse("P%d's card in trick %d changed.", s, number);
        continue;
      }
      if (!PlayCard(s, cards[s], number, leader, led, rules)) return 0;
    }
    if (whole && gap) return Refuse("Trick %d is taken unfinished.", number);
    return 1;
  };
  const bool claim = after.num_tricks - before.num_tricks > 1;
  if (claim) {
    // The leader took every remaining trick before anyone played.
    const int claimer = before.leader;
    for (int p = 0; p < n; p++) {
      if (before.players[p].played) return Refuse("A claim after cards were played.");
    }
    if (claimer < 0 || claimer >= n || before.players[claimer].claim != 1) return Refuse("P%d may not claim.", claimer);
    for (int t = before.num_tricks; t < after.num_tricks; t++) {
      const GameServerTrickRecord& rec = after.tricks[t];
      if (rec.leader != claimer || rec.winner != claimer) return Refuse("Claimed trick %d is not P%d's.", t, claimer);
      for (int p = 0; p < n; p++) {
        // Entries that are not cards are skipped here; a seat whose cards were left out this way
        // is caught below by its remaining count.
        if (!IsCard(rec.cards[p])) continue;
        if (!InHand(p, rec.cards[p])) return Refuse("Claimed card of P%d is not in its hand.", p);
        RemoveFromHand(p, rec.cards[p]);
      }
    }
    for (int p = 0; p < n; p++) {
      if (counts_[p]) return Refuse("A claim leaves P%d with cards.", p);
    }
    return 1;
  }
  if (after.num_tricks == before.num_tricks + 1) {
    const GameServerTrickRecord& rec = after.tricks[before.num_tricks];
    if (rec.leader != before.leader) return Refuse("Trick %d changed its leader.", before.num_tricks);
    const char all[GS_MAX_PLAYERS] = {1, 1, 1, 1, 1};
    // A finished trick's record has no played flags, so all are given as set. Cards the copy
    // already shows count as seen only if its block was on this same trick.
    if (!trick(rec.cards, all, rec.leader, before.num_tricks, true, before.trick_num == before.num_tricks)) return 0;
    int winner = rec.leader;
    for (int p = 0; p < n; p++) {
      // Only the led suit can win: after a led 9, a 12 of that suit beats a 14 of another.
      if (rec.cards[p].suit == rec.cards[rec.leader].suit && rec.cards[p].rank > rec.cards[winner].rank) winner = p;
    }
    if (rec.winner != winner) return Refuse("Trick %d goes to P%d, not P%d.", before.num_tricks, rec.winner, winner);
    for (int p = 0; p < n; p++) {
      // Updated after the whole trick is judged, so its plays are tested against the value from
      // before the trick.
      if (HeartsDoesCardBreakHearts(rules, &rec.cards[p])) broken_ = true;
    }
    // The hand ended with this trick when no points were left: the rest is
    // not played out and no next trick begins (the score clears the flag).
    if (after.no_points_left || after.trick_num == before.num_tricks) return 1;
    // With the hands empty there is no next trick to lead, so the leader is not compared.
    if (after.trick_num == after.num_tricks && after.leader != winner && counts_[0] > 0) {
      return Refuse("Trick %d is led by P%d, not its winner P%d.", after.num_tricks, after.leader, winner);
    }
  }
  if (after.trick_num != after.num_tricks) return Refuse("Trick %d is not the next (%d).", after.trick_num, after.num_tricks);
  CardBasic cards[GS_MAX_PLAYERS];
  char is_played[GS_MAX_PLAYERS] = {0, 0, 0, 0, 0};
  for (int p = 0; p < n; p++) {
    cards[p] = {after.players[p].suit, after.players[p].rank};
    is_played[p] = after.players[p].played ? 1 : 0;
  }
  // If a trick has just been completed, the copy's played flags belong to that one, so the cards
  // of the new trick must all be judged as fresh.
  const bool same = after.num_tricks == before.num_tricks;
  if (same && after.leader != before.leader) return Refuse("Trick %d changed its leader.", after.trick_num);
  return trick(cards, is_played, after.leader, after.trick_num, false, same);
}
