/*
 * Turns a game state record into a decision on which cards a seat may play, and puts a score on
 * single cards. A play context is filled first, as a snapshot of one seat's turn; the legality
 * check then judges one card against it, and the legal-card list runs that check over the whole
 * hand. The context borrows its hand and rules by pointer, so both must outlive it, and it has to
 * be filled again once the state changes. Nothing is kept between calls.
 */
#include "HeartsRules.h"

#include "EngDebug.h"

const char* const kHeartsReasonTwoOfClubs = "You must lead with the two of clubs";
const char* const kHeartsReasonFollowSuit = "You must follow suit.";
const char* const kHeartsReasonFirstTrick = "Cannot lead a point card on the first trick.";
const char* const kHeartsReasonNotBroken = "Hearts are not broken yet.";

namespace {
bool IsTwoOfClubs(const CardBasic* c) { return c->suit == CARDS_SUIT_CLUBS && c->rank == 2; }
bool IsQueenOfSpades(const CardBasic* c) { return c->suit == CARDS_SUIT_SPADES && c->rank == 12; }
bool IsHeartOrQueen(const CardBasic* c) { return c->suit == CARDS_SUIT_HEARTS || IsQueenOfSpades(c); }

bool HandHasSuit(const HeartsPlayContext* ctx, int suit) {
  for (int i = 0; i < ctx->hand_count; i++) {
    if (ctx->hand[i].suit == suit) return true;
  }
  return false;
}

// Always returns false, so a rule can set its text and refuse in one return statement.
bool Refuse(const char** reason, const char* text) {
  if (reason) *reason = text;
  return false;
}
}  // namespace

char HeartsDoesCardBreakHearts(const GameRules* rules, const CardBasic* card) {
  if (!card) return 0;
  if (card->suit == CARDS_SUIT_HEARTS) return 1;
  // Without rules the queen does not break hearts, while a heart still does.
  return IsQueenOfSpades(card) && rules && rules->qs_breaks;
}

char HeartsCanPlayCard(const HeartsPlayContext* ctx, const CardBasic* card, const char** reason) {
  if (reason) *reason = nullptr;
  if (!ctx || !card || !ctx->rules || (!ctx->hand && ctx->hand_count > 0)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The two of clubs opens the hand when the rules say so.
  if (RulesDoesGameStartWithTheTwoOfClubs(ctx->rules)) {
    if (IsTwoOfClubs(card)) return 1;
    const CardBasic two = {CARDS_SUIT_CLUBS, 2};
    // No trick number is needed: once the two has left the hand this test stops matching and the
    // other rules take over.
    if (CardsIsCardBasicInCardBasicGroup(ctx->hand, static_cast<signed char>(ctx->hand_count), &two)) {
      return Refuse(reason, kHeartsReasonTwoOfClubs);
    }
  }
  // A led suit of -1 means no card to follow, so the suit rule is skipped.
  const bool following = !ctx->leading && ctx->led.suit >= 0;
  if (following && HandHasSuit(ctx, ctx->led.suit)) {
    // Following suit is always allowed, also with points in the first trick.
    if (card->suit != ctx->led.suit) return Refuse(reason, kHeartsReasonFollowSuit);
    return 1;
  }
  if (ctx->trick_num == 0 && !RulesCanPointsBePlayedInTheFirstTrick(ctx->rules) && IsHeartOrQueen(card)) {
    for (int i = 0; i < ctx->hand_count; i++) {
      // One card that is neither a heart nor the queen is enough to refuse; a hand of nothing else
      // falls through.
      if (!IsHeartOrQueen(&ctx->hand[i])) return Refuse(reason, kHeartsReasonFirstTrick);
    }
  }
  if (ctx->leading && RulesDoHeartsHaveToBeBroken(ctx->rules) && HeartsDoesCardBreakHearts(ctx->rules, card) &&
      !ctx->hearts_broken) {
    for (int i = 0; i < ctx->hand_count; i++) {
      // With qs_breaks off, a hand of hearts and the queen of spades must lead the queen, as she
      // does not break hearts herself.
      if (!HeartsDoesCardBreakHearts(ctx->rules, &ctx->hand[i])) return Refuse(reason, kHeartsReasonNotBroken);
    }
  }
  return 1;
}

// The caller's array needs room for hand_count cards, since every card may be legal.
int HeartsGetLegalCards(const HeartsPlayContext* ctx, CardBasic* legal) {
  if (!ctx || !legal) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  int n = 0;
  for (int i = 0; i < ctx->hand_count; i++) {
    if (HeartsCanPlayCard(ctx, &ctx->hand[i], nullptr)) legal[n++] = ctx->hand[i];
  }
  if (n == 0 && ctx->hand_count > 0) {
    // Cannot happen under the rules above; kept so that play never hangs.
    DebugErrorAlt(__PRETTY_FUNCTION__, "No legal card in a hand of %d; allowing every card.", ctx->hand_count);
    for (int i = 0; i < ctx->hand_count; i++) legal[n++] = ctx->hand[i];
  }
  return n;
}

char HeartsFillPlayContext(HeartsPlayContext* ctx, const GameServerVars* vars, const GameRules* rules, int seat) {
  if (!ctx || !vars || !rules || seat < 0 || seat >= vars->num_players || seat >= GS_MAX_PLAYERS) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const GameServerPlayingVars& pv = vars->pv;
  ctx->rules = rules;
  ctx->hand = vars->piles[seat].hand;
  ctx->hand_count = vars->piles[seat].hand_count;
  ctx->leading = pv.leader == seat;
  ctx->led.suit = -1;
  ctx->led.rank = -1;
  // Until the leader's card is down, the led suit stays -1.
  if (!ctx->leading && pv.leader >= 0 && pv.leader < GS_MAX_PLAYERS && pv.players[pv.leader].played) {
    ctx->led.suit = pv.players[pv.leader].suit;
    ctx->led.rank = pv.players[pv.leader].rank;
  }
  ctx->trick_num = pv.trick_num;
  ctx->hearts_broken = 0;
  for (int p = 0; p < vars->num_players && !ctx->hearts_broken; p++) {
    const GameServerPileVars& pile = vars->piles[p];
    for (int i = 0; i < pile.win_count; i++) {
      if (HeartsDoesCardBreakHearts(rules, &pile.win[i])) {
        ctx->hearts_broken = 1;
        break;
      }
    }
  }
  return 1;
}

char HeartsFillPlayContextWithHand(HeartsPlayContext* ctx, const GameServerVars* vars, const GameRules* rules,
                                   int seat, const CardBasic* hand, int hand_count, char hearts_broken) {
  // Must run before the assignments below, because it writes the same three fields from the
  // record.
  if (!HeartsFillPlayContext(ctx, vars, rules, seat)) return 0;
  ctx->hand = hand;
  ctx->hand_count = hand_count;
  ctx->hearts_broken = hearts_broken;
  return 1;
}

int HeartsGetScoreValueOfCard(const GameRules* rules, const CardBasic* card) {
  if (!card || !rules) return 0;
  // Tested first, so a heart that is the bonus card counts -10 and not its heart value.
  if (RulesIsCardTheBonusCard(rules, card)) return -10;
  if (card->suit == CARDS_SUIT_HEARTS) return rules->pip_values ? card->rank : 1;
  if (IsQueenOfSpades(card)) return rules->pip_values ? 25 : 13;
  return 0;
}

char HeartsIsPointCard(const GameRules* rules, const CardBasic* card) {
  // The bonus card, at -10, is therefore not a point card, nor is a null card, which scores 0.
  return HeartsGetScoreValueOfCard(rules, card) > 0;
}
