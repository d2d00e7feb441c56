/*
 * Plays the tricks of a hand on the table, from the first lead to the cards' return to the deck.
 * Tick steps a nested state machine held in the table's play record: play_state picks the trick or
 * its end, and trick_state or end_state picks the step. A seat's card goes to the server through
 * its client, and the server's copy then confirms it; the local player's card flies at once, other
 * cards only after that confirmation. Steps wait for animations to finish and for delays that
 * SetTimes draws, so SetTimes has to run on entering a timed step. Animation callbacks carry on
 * the chains that move piles card by card or pile by pile.
 */
#include "Playing.h"

#include <cstring>
#include <memory>
#include <vector>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngRandom.h"
#include "Hearts.h"
#include "HeartsRules.h"
#include "Passing.h"

// Both claim waits are in seconds and count from the claimer's start_, which the step before each
// wait resets through SetTimes.
const double Playing::kClaimTurnWait = 2.0;
const double Playing::kClaimCollectWait = 3.0;

namespace {
const float kClaimTurnSpeed = 0.5f;
const float kClaimCollectSpeed = 0.3f;
const float kNoPointsSpeed = 0.3f;
const float kScorePileSpeed = 2.2f;
const float kDeckSpeed = 2.0f;
const double kNetworkScoresHide = 10.0;
// With nobody to click, a headless table shows the scores this long.
const double kHeadlessScoresShow = 1.0;

double Rand(double lo, double hi) { return EngMiscRandRangeDouble(lo, hi, 0); }

bool IsCard(const CardBasic& c, int suit, int rank) { return c.suit == suit && c.rank == rank; }

CardBasic Basic(const Card* c) { return {static_cast<EngInt8>(c->GetSuit()), static_cast<EngInt8>(c->GetRank())}; }

int Find(CardGroup* group, const CardBasic& card) { return group->GetCardNumberOfFirstCardThatIs(&card, 0); }

// The three name tables are indexed by the state's number, so their order must follow the state
// values; a state added in the middle needs its name at the same position.
const char* const kStateNames[] = {"NOT_SET", "AT_ROUND_START", "WAITING_TO_START_ROUND", "DOING_ROUND",
                                   "AT_ROUND_END", "DONE"};
const char* const kRoundNames[] = {"NOT_SET",
                                   "STARTING",
                                   "TAKE_ALL_TRICKS_SETUP",
                                   "TURNING_OVER_HANDS",
                                   "TURNING_OVER_HANDS_2",
                                   "MOVING_ALL_REMAINING_CARDS",
                                   "MOVING_ALL_REMAINING_CARDS_2",
                                   "WAITING_FOR_ALL_REMAINING_CARDS",
                                   "MOVING_FINAL_REMAINING_CARDS",
                                   "SELECTING_CARD_TO_PLAY",
                                   "WAIT_FOR_LOCAL_CARD_TO_PLAY_FROM_SERVER",
                                   "WAIT_FOR_OPP_CARD_TO_PLAY_FROM_SERVER",
                                   "MOVING_CARD_TO_RUN_PILE",
                                   "WAITING_FOR_CARD_TO_MOVE",
                                   "WAITING_FOR_CARD_TO_BE_SELECTED",
                                   "WAITING_TO_FINISH"};
const char* const kEndNames[] = {"NOT_SET",
                                 "STARTING",
                                 "WAIT_BEFORE_MOVING_CARDS_TO_WINNERS_PILE",
                                 "HOLDER_BEFORE_START_NEW_ROUND",
                                 "WAIT_BEFORE_STARTING_NEW_ROUND",
                                 "SHOWING_NO_POINT_CARDS_LEFT_MSG",
                                 "MOVING_CARDS_AS_NO_POINT_CARDS_LEFT",
                                 "CHECK_SHOOT_TYPE",
                                 "SHOW_SHOOT_POPUP",
                                 "WAIT_FOR_SHOOT_POPUP",
                                 "SHOW_SHOOT_MESSAGE",
                                 "GOT_SHOOT_TYPE",
                                 "WAIT_FOR_SERVER_TO_GET_SHOOT_TYPE",
                                 "HAND_DONE",
                                 "WAIT_FOR_USER_CLICK",
                                 "WAIT_FOR_SCORES_TO_FADE_OUT",
                                 "WAIT_FOR_CARDS_TO_BE_IN_DECK",
                                 "HOLDER_BEFORE_COMPLETE",
                                 "COMPLETE"};

// The array size is deduced for each table, so a number outside that table gives "?" instead of a
// read past its end.
template <size_t N>
const char* Name(const char* const (&names)[N], int i) {
  return (i >= 0 && i < static_cast<int>(N)) ? names[i] : "?";
}
}  // namespace

const char* Playing_GetStateStr(int state) { return Name(kStateNames, state); }
const char* Playing_GetRoundStateStr(int state) { return Name(kRoundNames, state); }
const char* Playing_GetRoundEndStateStr(int state) { return Name(kEndNames, state); }

Playing::Playing(Hearts* hearts) : hearts_(hearts) {
  DebugAssert(hearts != nullptr, __PRETTY_FUNCTION__, "No hearts");
  for (int s = 0; s < 5; s++) start_[s] = base_delay_[s] = extra_delay_[s] = start2_[s] = 0.0;
}

// The record belongs to the table's state, not to this object, so each method fetches it instead
// of keeping a pointer as a member.
PlayRecord* Playing::Rec() { return &hearts_->GetState()->play; }

// Turns a persona's speed into a multiplier for the extra delay: 2 gives 0.28, 5 gives 0.7 and 7
// gives 0.98. A higher number thus means a longer wait.
double Playing::ThinkingSpeedFactor(int speed) { return ((speed - 5) * 0.2 + 1.0) * 0.7; }

// A seat of 0 or more restarts that seat's timers only. A negative one restarts all of them and
// also draws the waits shared by the whole trick, which the steps at the end of a trick depend on.
void Playing::SetTimes(int seat) {
  const double now = eng_main_current_time;
  for (int s = 0; s < 5; s++) {
    if (seat >= 0 && s != seat) continue;
    start_[s] = now;
    base_delay_[s] = Rand(0.2, 1.5);
    extra_delay_[s] = 0.0;
    start2_[s] = now;
  }
  if (seat < 0) {
    // The first two are lengths that get added to start_[0]; the two after them are points on the
    // clock. The latter run out on their own, so SetTimes(-1) must be called just as the message
    // they time goes up.
    collect_wait_ = Rand(0.7, 1.2);
    next_trick_wait_ = Rand(0.1, 0.3);
    no_points_until_ = now + Rand(1.0, 1.5);
    moon_message_until_ = now + Rand(2.0, 3.0);
  }
}

void Playing::Init(char) {
  const GameServerVars* v = hearts_->GetVars();
  if (!v) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return;
  }
  InitFrom(v, v->pv);
}

// Sets the table to the start of the trick in pv. That may be an older trick than v->pv, as when
// CatchUpWithCopy passes the previous one; names and player types come from v either way.
void Playing::InitFrom(const GameServerVars* v, const GameServerPlayingVars& pv) {
  PlayRecord* r = Rec();
  // Clears the claims and moon choices too, so each trick's leader is looked up afresh in the
  // server's copy.
  memset(r, 0, sizeof(*r));
  r->num_players = v->num_players;
  r->trick_num = pv.trick_num;
  r->cur_player = pv.cur_player;
  r->leader = pv.leader;
  r->winner = pv.winner;
  // The copy may already be part-way through the trick. With leader 1 and current player 3, the
  // table still begins at seat 1 and shows the cards in the order they were played.
  if (r->leader >= 0 && r->leader != r->cur_player) r->cur_player = r->leader;
  for (int s = 0; s < 5; s++) {
    PlaySeatRecord& seat = r->seats[s];
    memcpy(seat.name, v->players[s].name, sizeof(seat.name));
    seat.type = v->players[s].type;
    // -1 means "not known yet"; it cannot be 0, because 0 is a real answer for claim and moon.
    seat.suit = seat.rank = seat.claim = seat.moon = -1;
    seat.think = 0;
  }
  r->play_state = PLAY_STATE_AT_ROUND_START;
  r->trick_state = TRICK_STARTING;
  r->end_state = END_NOT_SET;
  hearts_->GetPassing()->CancelHoverCardSelect();
  SetTimes(-1);
  idle_since_ = 0.0;
  hearts_->SetPlayersInactive(-1);
}

char Playing::AnyMoving() { return hearts_->IsAnyMoving(); }

// Moves the cards of tricks first up to, but not including, end to their winners: first 3 and end
// 5 cover tricks 3 and 4. All the work is done on copies, and the groups are rewritten only after
// every card was found, so a return of 0 leaves the table as it was.
char Playing::PutTricksOnWinnersPiles(const GameServerPlayingVars& pv, int first, int end, bool report) {
  const int n = Rec()->num_players;
  std::vector<CardBasic> held[GS_MAX_PLAYERS], played[GS_MAX_PLAYERS], won[GS_MAX_PLAYERS];
  auto read = [this](int seat, int type, std::vector<CardBasic>* out) {
    CardGroup* g = hearts_->GetCardGroup(seat, type);
    for (int i = 0; i < g->GetNumCards(); i++) out->push_back(Basic(g->GetCard(i)));
  };
  for (int s = 0; s < n; s++) {
    read(s, HEARTS_HAND, &held[s]);
    read(s, HEARTS_PLAY, &played[s]);
    read(s, HEARTS_WIN, &won[s]);
  }
  auto take = [](std::vector<CardBasic>* from, const CardBasic& c) {
    for (auto it = from->begin(); it != from->end(); ++it) {
      if (IsCard(*it, c.suit, c.rank)) {
        from->erase(it);
        return true;
      }
    }
    return false;
  };
  for (int t = first; t < end && t < GS_MAX_TRICKS; t++) {
    const GameServerTrickRecord& rec = pv.tricks[t];
    // A trick without a valid winner has no pile to go to, so the whole attempt fails here.
    if (rec.winner < 0 || rec.winner >= n) return 0;
    for (int s = 0; s < n; s++) {
      const CardBasic& c = rec.cards[s];
      if (c.suit < 0) continue;  // a claim's trick a short hand had no card for
      // The play pile is searched first because the table may have stopped in the middle of a
      // trick, with some of its cards already played and the others still in hand.
      if (!take(&played[s], c) && !take(&held[s], c)) {
        if (report) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "P%d's %s of trick %d is not on the table.", s,
                        CardsGetCardBasicAsString(&c), t);
        }
        return 0;
      }
      won[rec.winner].push_back(c);
    }
  }
  // Everything matched, so the groups are now refilled from the copies: played cards face up, won
  // cards face down, and hands as the table shows that seat.
  for (int s = 0; s < n; s++) {
    Hearts_FillCardGroupFromBasicCards(hearts_->GetCardGroup(s, HEARTS_HAND), held[s].data(),
                                       static_cast<EngInt8>(held[s].size()), hearts_->IsHandFaceUp(s));
    Hearts_FillCardGroupFromBasicCards(hearts_->GetCardGroup(s, HEARTS_PLAY), played[s].data(),
                                       static_cast<EngInt8>(played[s].size()), 1);
    Hearts_FillCardGroupFromBasicCards(hearts_->GetCardGroup(s, HEARTS_WIN), won[s].data(),
                                       static_cast<EngInt8>(won[s].size()), 0);
  }
  return 1;
}

// A return of 1 means this tick is used up, either by a jump or by waiting for the server's state,
// and the caller must not go on with the trick. With the table in trick 3, a copy in trick 4
// returns 0, while a copy in trick 6 puts tricks 3 and 4 on their piles and starts the table at
// trick 5.
char Playing::CatchUpWithCopy(int first) {
  // One trick behind is the table's way: it plays out the trick the copy
  // has just finished from the copy's record of it. Further behind (moves
  // that came together after a long wait), the copy no longer holds the
  // trick the table is in: the tricks before the copy's last go at once to
  // their winners, and the last is played out.
  const GameServerVars* v = hearts_->GetVars();
  PlayRecord* r = Rec();
  if (!v || v->main_state < GS_MS_PLAYING || v->main_state > GS_MS_GAME_OVER || v->pv.trick_num <= r->trick_num + 1 ||
      AnyMoving()) {
    return 0;
  }
  // The previous trick's record is used only when it directly precedes the current one; otherwise
  // the table jumps to the copy's current trick.
  const GameServerPlayingVars& last = v->prev_pv.trick_num == v->pv.trick_num - 1 ? v->prev_pv : v->pv;
  // A catch-up that failed waits for the host's whole state (asked for at
  // most every few seconds) and is tried again each tick: said only once.
  const int attempt = (v->hands_played * GS_MAX_TRICKS + last.trick_num) * GS_MAX_TRICKS + r->trick_num;
  // The number above combines the hand, the trick aimed at and the table's own trick, so a change
  // in one of them makes the next failure be reported again.
  const bool report = attempt != failed_catch_up_;
  if (report) DebugInfo("Play> Catching up from trick %d to trick %d.", r->trick_num, last.trick_num);
  if (!PutTricksOnWinnersPiles(v->pv, first, last.trick_num, report)) {
    failed_catch_up_ = attempt;
    // The jump failed, so the whole state is requested. Returning 1 keeps the trick standing
    // still, since playing on from here would use records the copy no longer has.
    hearts_->SendNeedSyncMessageToServer();
    return 1;
  }
  failed_catch_up_ = -1;
  hearts_->SetStatusBarText(nullptr);
  InitFrom(v, last);
  return 1;
}

// Finds the server's record of the trick the table is showing, as the server may be one trick
// ahead. With the table in trick 4, a copy in trick 4 gives pv, one in trick 5 gives prev_pv, and
// one in trick 6 gives null with a logged error.
const GameServerPlayingVars* Playing::GetServerPlayVars() {
  const GameServerVars* v = hearts_->GetVars();
  if (!v) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return nullptr;
  }
  const int t = Rec()->trick_num;
  if (v->pv.trick_num == t) return &v->pv;
  if (v->pv.trick_num == t + 1) return &v->prev_pv;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Bad round num %d (%d).", t, v->pv.trick_num);
  return nullptr;
}

// Advances play by at most one step and returns 1 once the hand is done. The check on cur_player
// comes first because that number indexes seat arrays and card groups in everything below.
char Playing::Tick() {
  PlayRecord* r = Rec();
  if (r->cur_player < 0 || r->cur_player >= r->num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad cur player %d (%d).", r->cur_player, r->num_players);
    return 0;
  }
  switch (r->play_state) {
    case PLAY_STATE_AT_ROUND_START: r->play_state = PLAY_STATE_DOING_ROUND; break;
    case PLAY_STATE_WAITING_TO_START_ROUND:
      hearts_->SetPlayersActive(r->cur_player, 1);
      r->play_state = PLAY_STATE_DOING_ROUND;
      break;
    case PLAY_STATE_DOING_ROUND:
      // Catching up is tried before each trick step; when it used the tick, the trick step is left
      // out.
      if (!CatchUpWithCopy(r->trick_num)) DoTrick();
      break;
    case PLAY_STATE_AT_ROUND_END: DoingEndRoundTick(); break;
    default: break;
  }
  return r->play_state == PLAY_STATE_DONE ? 1 : 0;
}

// Looks at won piles only, so a heart in the trick still on the table does not count yet.
// AreHeartsBrokenYet is the wider test, which also covers cards in play.
char Playing::AreHeartsBrokenOnTable() {
  for (int s = 0; s < hearts_->NumPlayers(); s++) {
    CardGroup* win = hearts_->GetCardGroup(s, HEARTS_WIN);
    for (int i = 0; i < win->GetNumCards(); i++) {
      const CardBasic c = Basic(win->GetCard(i));
      if (HeartsDoesCardBreakHearts(hearts_->Rules(), &c)) return 1;
    }
  }
  return 0;
}

// Applies the rules to a card of the local hand, given by its index. It returns 0 when this
// machine has no local seat or the index is outside the hand. When show_reason is set, a refusal
// leaves its text in the table's message, where the mouse code picks it up.
char Playing::CanPlayCard(int index, char show_reason, int) {
  const int local = hearts_->GetLocalSeat();
  if (local < 0) return 0;
  CardGroup* hand = hearts_->GetCardGroup(local, HEARTS_HAND);
  if (index < 0 || index >= hand->GetNumCards()) return 0;
  CardBasic cards[GS_MAX_CARDS_IN_HAND];
  EngInt8 count = 0;
  Hearts_FillBasicCardsFromCardGroup(cards, &count, hand, GS_MAX_CARDS_IN_HAND);
  // Checked again because the copy holds at most GS_MAX_CARDS_IN_HAND cards, which might be fewer
  // than the group has.
  if (index >= count) return 0;
  PlayRecord* r = Rec();
  HeartsPlayContext ctx;
  ctx.rules = hearts_->Rules();
  ctx.hand = cards;
  ctx.hand_count = count;
  ctx.leading = r->leader == local;
  // A suit of -1 tells the rules that no card has been led; it stays so when the local player
  // leads or the leader's pile is empty.
  ctx.led.suit = -1;
  ctx.led.rank = -1;
  if (!ctx.leading && r->leader >= 0) {
    CardGroup* led = hearts_->GetCardGroup(r->leader, HEARTS_PLAY);
    if (led->GetNumCards() > 0) ctx.led = Basic(led->GetCard(0));
  }
  ctx.trick_num = r->trick_num;
  ctx.hearts_broken = AreHeartsBrokenOnTable();
  const char* reason = nullptr;
  const char ok = HeartsCanPlayCard(&ctx, &cards[index], &reason);
  if (!ok && show_reason) hearts_->SetMessageStr(reason);
  return ok;
}

// Picks how much longer a computer seat hesitates, in seconds before the speed factor. The first
// matching case wins: the queen of spades or bonus card, played or captured; then the first card
// to break hearts; then a card that follows a queen or high spade. Any other card adds nothing.
// For the first case at speed 5, the range 0.4 to 1.3 becomes 0.28 to 0.91.
void Playing::GetExtraDelayRange(int seat, const CardBasic* card, double* lo, double* hi) {
  static const CardBasic kQueen = {CARDS_SUIT_SPADES, 12};
  const GameRules* rules = hearts_->Rules();
  *lo = *hi = 0.0;
  // Type 2 makes the ten of diamonds the bonus card and other types the jack. With type 0 there is
  // no bonus card, and bonus_on keeps this value from being used.
  CardBasic bonus = {CARDS_SUIT_DIAMONDS, static_cast<EngInt8>(RulesGetBonusCardType(rules) == 2 ? 10 : 11)};
  const bool bonus_on = RulesGetBonusCardType(rules) != 0;
  if (IsCard(*card, kQueen.suit, kQueen.rank) || WillCardWinInThisTrick(seat, card, &kQueen) ||
      (bonus_on && (IsCard(*card, bonus.suit, bonus.rank) || WillCardWinInThisTrick(seat, card, &bonus)))) {
    *lo = 0.4;
    *hi = 1.3;
  } else if (RulesDoHeartsHaveToBeBroken(rules) && HeartsDoesCardBreakHearts(rules, card) && !AreHeartsBrokenYet(seat)) {
    *lo = 0.2;
    *hi = 1.0;
  } else {
    const int just = HasQSOrHighAceJustBeenPlayed();
    if (just == 2) {
      *lo = 0.2;
      *hi = 0.8;
    } else if (just == 1) {
      *lo = 0.1;
      *hi = 0.5;
    }
  }
}

// Joins two sources: the tricks recorded in the server's copy and the cards now in the other
// seats' play piles. The given seat's own pile is skipped so that its card, once landed, is not
// taken as proof that hearts were broken before it. Without a server record only the piles count.
char Playing::AreHeartsBrokenYet(int seat) {
  const GameServerPlayingVars* spv = GetServerPlayVars();
  const GameRules* rules = hearts_->Rules();
  if (spv) {
    for (int t = 0; t < spv->num_tricks && t < GS_MAX_TRICKS; t++) {
      for (int p = 0; p < GS_MAX_PLAYERS; p++) {
        if (spv->tricks[t].cards[p].suit >= 0 && HeartsDoesCardBreakHearts(rules, &spv->tricks[t].cards[p])) return 1;
      }
    }
  }
  for (int s = 0; s < hearts_->NumPlayers(); s++) {
    if (s == seat) continue;
    CardGroup* play = hearts_->GetCardGroup(s, HEARTS_PLAY);
    if (play->GetNumCards() == 0) continue;
    const CardBasic c = Basic(play->GetCard(0));
    if (HeartsDoesCardBreakHearts(rules, &c)) return 1;
  }
  return 0;
}

// Looks at the card of the seat just before the current one. It returns 2 for the queen of spades,
// 1 for the king or ace of spades while no recorded trick holds the queen, and 0 otherwise. The
// leader has nobody before it in the trick and gets 0.
int Playing::HasQSOrHighAceJustBeenPlayed() {
  PlayRecord* r = Rec();
  const int n = r->num_players;
  // Adding n before the remainder keeps the result from going negative: for seat 0 of 4 it gives
  // 3.
  const int before = (r->cur_player - 1 + n) % n;
  CardGroup* play = hearts_->GetCardGroup(before, HEARTS_PLAY);
  if (r->cur_player == r->leader) return 0;
  if (play->GetNumCards() == 0) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Last player has not played yet.");
    return 0;
  }
  const CardBasic c = Basic(play->GetCard(0));
  if (IsCard(c, CARDS_SUIT_SPADES, 12)) return 2;
  if (c.suit == CARDS_SUIT_SPADES && (c.rank == 13 || c.rank == 14)) {
    const GameServerPlayingVars* spv = GetServerPlayVars();
    if (spv) {
      for (int t = 0; t < spv->num_tricks && t < GS_MAX_TRICKS; t++) {
        for (int p = 0; p < GS_MAX_PLAYERS; p++) {
          if (IsCard(spv->tricks[t].cards[p], CARDS_SUIT_SPADES, 12)) return 0;
        }
      }
    }
    return 1;
  }
  return 0;
}

// Tells whether the card would take the target as the trick stands; seats still to play are not
// considered. The target must lie in the trick, and the card must follow the led suit and not rank
// below the best of it. With spades led and the queen (12) on the table as the highest, the king
// (13) gives 1 and the ten gives 0.
char Playing::WillCardWinInThisTrick(int, const CardBasic* card, const CardBasic* target) {
  PlayRecord* r = Rec();
  CardGroup* lead = hearts_->GetCardGroup(r->leader, HEARTS_PLAY);
  if (lead->GetNumCards() == 0) return 0;
  const int suit = lead->GetCard(0)->GetSuit();
  if (card->suit != suit) return 0;
  bool holds = false;
  int best = 0;
  for (int s = 0; s < r->num_players; s++) {
    CardGroup* play = hearts_->GetCardGroup(s, HEARTS_PLAY);
    if (play->GetNumCards() == 0) continue;
    const CardBasic c = Basic(play->GetCard(0));
    if (IsCard(c, target->suit, target->rank)) holds = true;
    if (c.suit == suit && c.rank > best) best = c.rank;
  }
  return holds && card->rank >= best;
}

// Starts the flight of the card stored in the seat's record, so suit and rank have to be set
// before the call. It returns 0 when the card is not in the hand, the seat is still moving or no
// animation slot was given.
char Playing::PassCardToPlayPile(int seat) {
  PlaySeatRecord& sr = Rec()->seats[seat];
  const CardBasic card = {sr.suit, sr.rank};
  CardGroup* hand = hearts_->GetCardGroup(seat, HEARTS_HAND);
  const int index = Find(hand, card);
  if (index < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find card %s in P%d hand", CardsGetCardBasicAsString(&card), seat);
    hearts_->SendNeedSyncMessageToServer();
    return 0;
  }
  if (hearts_->IsSeatMoving(seat)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Animation already on");
    return 0;
  }
  // On landing the hand it left is re-aligned and the card's effects start.
  Passing* passing = hearts_->GetPassing();
  const int slot = hearts_->AnimMoveCard(seat, Hearts::SeatBit(seat), hand, index, hearts_->GetCardGroup(seat, HEARTS_PLAY),
                                         1, static_cast<float>(Rand(0.8, 1.8)), Passing::RearrageHand_Static, passing);
  if (slot < 0) return 0;
  // The landing callback receives only a slot number and finds the seat through this record, so it
  // must be filled as soon as the slot is known.
  passing->Block()->seats[slot].anim_seat = static_cast<EngInt8>(seat);
  return 1;
}

// Expects exactly one card in the seat's play pile. Anything else means the table has gone out of
// step, and the server is asked for its state instead of an effect being shown.
void Playing::AfterRearrangeHand(int seat) {
  CardGroup* play = hearts_->GetCardGroup(seat, HEARTS_PLAY);
  if (play->GetNumCards() != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No play pile card");
    hearts_->SendNeedSyncMessageToServer();
    return;
  }
  HeartsTableHost* host = hearts_->GetHost();
  host->MovementOccurred();
  // The table's effects for the card that has just landed.
  const GameRules* rules = hearts_->Rules();
  const CardBasic card = Basic(play->GetCard(0));
  // Both tests are needed for the effect to mark the first break only: one looks at the won piles,
  // the other at recorded tricks and the other seats' cards in play.
  if (HeartsDoesCardBreakHearts(rules, &card) && RulesDoHeartsHaveToBeBroken(rules) && !AreHeartsBrokenOnTable() &&
      !AreHeartsBrokenYet(seat)) {
    host->CardEffect(HEARTS_EFFECT_BROKEN, seat);
  }
  // The effects do not exclude each other: a card that meets several of these conditions sets off
  // an effect for each.
  if (IsCard(card, CARDS_SUIT_SPADES, 12)) host->CardEffect(HEARTS_EFFECT_BLACK_LADY, seat);
  if (RulesGetBonusCardType(rules) != 0 && RulesIsCardTheBonusCard(rules, &card)) {
    host->CardEffect(HEARTS_EFFECT_BONUS, seat);
  }
}

// Carries the current player through one step of its turn per tick. Most steps first wait until
// nothing moves, then change trick_state and return, so the next step sees a settled table.
void Playing::DoTrick() {
  PlayRecord* r = Rec();
  const int cur = r->cur_player;
  PlaySeatRecord& sr = r->seats[cur];
  const GameServerVars* v = hearts_->GetVars();
  const int local = hearts_->GetLocalSeat();
  const int n = r->num_players;
  const double now = eng_main_current_time;
  switch (r->trick_state) {
    case TRICK_STARTING:
      if (AnyMoving()) return;
      SetTimes(cur);
      // A leader with more than two cards may claim all the remaining tricks. The step stays here
      // until the server's copy holds the answer for the leader: 1 starts the claim, and any other
      // answer leads to normal play. Other seats and shorter hands pass straight on to choosing a
      // card.
      if (cur == r->leader && r->seats[cur].claim == -1 && hearts_->GetCardGroup(cur, HEARTS_HAND)->GetNumCards() > 2) {
        const GameServerPlayingVars* spv = GetServerPlayVars();
        if (spv && spv->players[cur].claim >= 0) {
          r->seats[cur].claim = spv->players[cur].claim;
          SetTimes(cur);
          r->trick_state = r->seats[cur].claim == 1 ? TRICK_TAKE_ALL_TRICKS_SETUP : TRICK_SELECTING_CARD_TO_PLAY;
        } else {
          DebugNoteAlt(0, __PRETTY_FUNCTION__, "Take all tricks not set for leader %d.", cur);
        }
        return;
      }
      r->trick_state = TRICK_SELECTING_CARD_TO_PLAY;
      return;
    case TRICK_TAKE_ALL_TRICKS_SETUP:
      if (AnyMoving()) return;
      TurnHandFaceUp(cur);
      r->trick_state = TRICK_TURNING_OVER_HANDS;
      // Only a machine that holds this seat's client tells the server; the others just show the
      // claim.
      if (hearts_->HasGameClient(cur)) {
        hearts_->GetGameClient(cur)->SendMessageToGameServer(GS_MSG_CLIENT_TOOK_ALL_TRICKS, nullptr, 0);
      }
      return;
    case TRICK_TURNING_OVER_HANDS:
      if (AnyMoving()) return;
      if (cur == local) {
        hearts_->SetStatusBarText("You take all the remaining tricks.");
      } else {
        hearts_->StatusBarPrintf("%s takes all the remaining tricks.", v->players[cur].name);
      }
      SetTimes(cur);
      r->trick_state = TRICK_TURNING_OVER_HANDS_2;
      return;
    case TRICK_TURNING_OVER_HANDS_2:
      // Two seconds after the message went up, the other hands are turned over as well.
      if (!hearts_->ClockReached(start_[cur] + kClaimTurnWait)) return;
      for (int s = 0; s < n; s++) {
        if (s != cur) TurnHandFaceUp(s);
      }
      r->trick_state = TRICK_MOVING_ALL_REMAINING_CARDS;
      return;
    case TRICK_MOVING_ALL_REMAINING_CARDS:
      if (AnyMoving()) return;
      hearts_->SetStatusBarText(nullptr);
      SetTimes(cur);
      r->trick_state = TRICK_MOVING_ALL_REMAINING_CARDS_2;
      return;
    case TRICK_MOVING_ALL_REMAINING_CARDS_2:
      if (!hearts_->ClockReached(start_[cur] + kClaimCollectWait)) return;
      {
        // The other hands' cards fly together into the claimer's won pile.
        CardGroup* win = hearts_->GetCardGroup(cur, HEARTS_WIN);
        // The animation needs the number of cards and the set of hands before it begins. Both
        // leave out the claimer: with four seats holding five cards each, 15 cards fly from three
        // hands.
        int count = 0;
        unsigned seats = 0;
        for (int s = 0; s < n; s++) {
          if (s == cur) continue;
          count += hearts_->GetCardGroup(s, HEARTS_HAND)->GetNumCards();
          seats |= Hearts::SeatBit(s);
        }
        // When no animation can be started the state stays the same, so the next tick tries again.
        // With no cards to move, the animation is left out altogether.
        if (count > 0 && hearts_->AnimMoveCardsBegin(cur, seats, count, kClaimCollectSpeed, nullptr, nullptr) < 0) return;
        for (int s = 0; s < n && count > 0; s++) {
          CardGroup* hand = hearts_->GetCardGroup(s, HEARTS_HAND);
          for (int i = 0; s != cur && i < hand->GetNumCards(); i++) hearts_->AnimMoveCardsAdd(hand, i, win, 0);
        }
        if (count > 0) hearts_->AnimMoveCardsEnd();
      }
      r->trick_state = TRICK_WAITING_FOR_ALL_REMAINING_CARDS;
      return;
    case TRICK_WAITING_FOR_ALL_REMAINING_CARDS: {
      if (AnyMoving()) return;
      CardGroup* hand = hearts_->GetCardGroup(cur, HEARTS_HAND);
      // The claimer's own cards follow only after the others have landed. A failed start again
      // leaves the state as it is for another try.
      if (hand->GetNumCards() > 0 &&
          hearts_->AnimMoveAllCards(cur, Hearts::SeatBit(cur), hand, hearts_->GetCardGroup(cur, HEARTS_WIN), 0,
                                    kClaimCollectSpeed, nullptr, nullptr) < 0) {
        return;
      }
      r->trick_state = TRICK_MOVING_FINAL_REMAINING_CARDS;
      return;
    }
    case TRICK_MOVING_FINAL_REMAINING_CARDS:
      if (AnyMoving()) return;
      SetTimes(cur);
      r->trick_state = TRICK_WAITING_TO_FINISH;
      return;
    case TRICK_SELECTING_CARD_TO_PLAY: {
      if (AnyMoving()) return;
      // A card already lying in the play pile means this seat has had its turn, so it goes to the
      // end of the turn and does not choose a second card.
      if (hearts_->GetCardGroup(cur, HEARTS_PLAY)->GetNumCards() > 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "(Play:SCTP) Player %d has already selected a card.", cur);
        r->trick_state = TRICK_WAITING_TO_FINISH;
        return;
      }
      if (cur == local) {
        if (cur == r->leader) {
          if (r->trick_num > 0) {
            hearts_->SetStatusBarText("Your Lead");
          } else if (RulesDoesGameStartWithTheTwoOfClubs(hearts_->Rules())) {
            hearts_->SetStatusBarText("Lead the 2 of Clubs");
          } else {
            hearts_->SetStatusBarText("Your turn to lead");
          }
        }
        // The local player's idle time starts with the turn; without this reset it would include
        // the time spent waiting for the others.
        idle_since_ = 0.0;
        r->trick_state = TRICK_WAITING_FOR_CARD_TO_BE_SELECTED;
        hearts_->SetPlayersActive(cur, 1);
        return;
      }
      // A computer seat run on this machine. Its script is asked on each tick until it reports a
      // choice, which is then read from the seat's record.
      if (v->players[cur].type == 1 && hearts_->HasGameClient(cur)) {
        // Scales the wait before the card moves: 3 takes three tenths of the base delay, so a base
        // of 1.0 gives 0.3 seconds.
        sr.think = 3;
        hearts_->SetPlayersActive(cur, 1);
        if (!hearts_->GetScripts()->GetCardToPlay(cur, 0)) return;
        const CardBasic card = {sr.suit, sr.rank};
        // A choice that is not in the hand is not sent; the script is asked again on the next
        // tick.
        if (Find(hearts_->GetCardGroup(cur, HEARTS_HAND), card) < 0) return;
        SetTimes(cur);
        // Even a card chosen here waits for the server's copy to show it as played. SetTimes has
        // just restarted the seat's clock, so the thinking time counts from the choice.
        r->trick_state = TRICK_WAIT_FOR_OPP_CARD;
        GsMsgClientPlayCard msg = {r->trick_num, static_cast<EngInt8>(cur), card.suit, card.rank};
        hearts_->GetGameClient(cur)->SendMessageToGameServer(GS_MSG_CLIENT_PLAY_CARD, &msg, sizeof(msg));
        return;
      }
      if (hearts_->GetGameType() == HEARTS_GAME_NETWORK || cur != r->leader) {
        hearts_->SetStatusBarText(nullptr);
      } else {
        hearts_->StatusBarPrintf("Waiting for %s to lead", v->players[cur].name);
      }
      SetTimes(cur);
      r->trick_state = TRICK_WAIT_FOR_OPP_CARD;
      hearts_->SetPlayersActive(cur, 1);
      return;
    }
    case TRICK_WAIT_FOR_LOCAL_CARD:
    case TRICK_WAIT_FOR_OPP_CARD: {
      const GameServerPlayingVars* spv = GetServerPlayVars();
      if (!spv || !spv->players[cur].played) return;
      // The server's word replaces whatever was chosen here, so the card that flies for another
      // seat is the one the server accepted.
      sr.suit = spv->players[cur].suit;
      sr.rank = spv->players[cur].rank;
      if (v->players[cur].type == 1) {
        const CardBasic card = {sr.suit, sr.rank};
        double lo, hi;
        GetExtraDelayRange(cur, &card, &lo, &hi);
        // The hesitation is worked out now because it depends on the card, and before the card
        // moves because it looks at the trick as it lay until then.
        extra_delay_[cur] = (hi > 0.0 ? Rand(lo, hi) : 0.0) * ThinkingSpeedFactor(v->players[cur].speed);
      }
      // The local player's card took off at the click, so that turn only has to finish; the other
      // seats' cards still have to fly.
      r->trick_state = r->trick_state == TRICK_WAIT_FOR_LOCAL_CARD ? TRICK_WAITING_TO_FINISH : TRICK_MOVING_CARD_TO_RUN_PILE;
      return;
    }
    case TRICK_MOVING_CARD_TO_RUN_PILE: {
      if (hearts_->GetCardGroup(cur, HEARTS_PLAY)->GetNumCards() > 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "(Play:MCTRP) Player %d already has selected a card.", cur);
        r->trick_state = TRICK_WAITING_TO_FINISH;
        return;
      }
      if (v->players[cur].type == 1 && hearts_->HasGameClient(cur)) {
        // With think 3, a base delay of 1.0 and an extra delay of 0.5, the card leaves 0.8 seconds
        // after it was chosen.
        if (!hearts_->ClockReached(start_[cur] + sr.think / 10.0 * base_delay_[cur] + extra_delay_[cur])) return;
      } else {
        if (sr.suit < 0) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Play> No card to play for pnum %d.", cur);
          r->trick_state = TRICK_SELECTING_CARD_TO_PLAY;
          return;
        }
        if (hearts_->IsSeatMoving(cur)) return;
      }
      // If the flight does not start, the state stays and the next tick tries again.
      if (PassCardToPlayPile(cur)) r->trick_state = TRICK_WAITING_FOR_CARD_TO_MOVE;
      return;
    }
    case TRICK_WAITING_FOR_CARD_TO_MOVE:
      start_[cur] = now;
      // fall through
    case TRICK_WAITING_FOR_CARD_TO_BE_SELECTED:
      // While the local player is choosing, nothing happens here; DoPlayLocalPlayersCard moves the
      // turn on when a card is clicked.
      if (r->trick_state == TRICK_WAITING_FOR_CARD_TO_BE_SELECTED && cur == local) return;
      // The card has landed when the seat is still and its play pile holds exactly one card.
      if (hearts_->IsSeatMoving(cur) || hearts_->GetCardGroup(cur, HEARTS_PLAY)->GetNumCards() != 1) return;
      hearts_->SetPlayersInactive(cur);
      hearts_->SetStatusBarText(nullptr);
      r->trick_state = TRICK_WAITING_TO_FINISH;
      return;
    case TRICK_WAITING_TO_FINISH: {
      if (AnyMoving()) return;
      // The trick goes on while some seat has cards in hand and none in play. Seats with an empty
      // hand are not waited for, and a claim by the leader ends the trick at once, since nobody
      // else plays to it.
      bool someone_to_play = false;
      for (int s = 0; s < n; s++) {
        if (hearts_->GetCardGroup(s, HEARTS_HAND)->GetNumCards() > 0 &&
            hearts_->GetCardGroup(s, HEARTS_PLAY)->GetNumCards() == 0) {
          someone_to_play = true;
        }
      }
      if (someone_to_play && !(r->seats[r->leader].claim == 1)) {
        if (!GetServerPlayVars()) return;
        hearts_->SetStatusBarText(nullptr);
        // The turn passes to the next seat number and wraps around: after seat 3 of 4 comes seat
        // 0.
        r->cur_player = static_cast<EngInt8>((cur + 1) % n);
        r->trick_state = TRICK_STARTING;
        SetTimes(r->cur_player);
        hearts_->SetPlayersActive(r->cur_player, 1);
        return;
      }
      const int winner = TrickWinner();
      if (winner < 0) return;
      r->winner = static_cast<EngInt8>(winner);
      r->play_state = PLAY_STATE_AT_ROUND_END;
      r->end_state = END_WAIT_BEFORE_MOVING_CARDS_TO_WINNERS_PILE;
      // The end-of-trick steps count from start_[0] and use the shared waits, so all the timers
      // are drawn afresh here, not just one seat's.
      SetTimes(-1);
      hearts_->SetPlayersActive(winner, 2);
      return;
    }
    default: return;
  }
}

// A claiming leader wins outright, without a look at the play piles. Otherwise the highest card of
// the led suit wins: of the 9 of diamonds led, the 12 of diamonds, the 14 of clubs and the 4 of
// diamonds, the 12 takes the trick. A return of -1 makes the caller try again on the next tick.
int Playing::TrickWinner() {
  PlayRecord* r = Rec();
  if (r->seats[r->leader].claim == 1) return r->leader;
  CardGroup* lead = hearts_->GetCardGroup(r->leader, HEARTS_PLAY);
  if (lead->GetNumCards() == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No lead card (P%d).", r->leader);
    return -1;
  }
  const int suit = lead->GetCard(0)->GetSuit();
  int winner = -1, best = -1;
  for (int s = 0; s < r->num_players; s++) {
    CardGroup* play = hearts_->GetCardGroup(s, HEARTS_PLAY);
    if (play->GetNumCards() == 0) continue;
    const CardBasic c = Basic(play->GetCard(0));
    if (c.suit == suit && c.rank > best) {
      best = c.rank;
      winner = s;
    }
  }
  if (winner < 0) DebugErrorAlt(__PRETTY_FUNCTION__, "No winner.");
  return winner;
}

void Playing::TurnHandFaceUp(int seat) {
  // The hand shows its faces at once and spreads out for the turn's time.
  hearts_->GetCardGroup(seat, HEARTS_HAND)->TurnAllCardsFaceUp(1);
  hearts_->AnimRealignHand(seat, kClaimTurnSpeed, nullptr, nullptr);
}

// Called when the trick's cards have landed. Until then the end state rests at
// END_HOLDER_BEFORE_START_NEW_ROUND, where the tick does nothing, so this call is what lets play
// go on.
void Playing::TrickCollected_Static(int, void* playing) {
  DebugAssert(playing != nullptr, __PRETTY_FUNCTION__, "No playing");
  Playing* p = static_cast<Playing*>(playing);
  p->SetTimes(-1);
  p->Rec()->end_state = END_WAIT_BEFORE_STARTING_NEW_ROUND;
}

void Playing::CollectTrick() {
  PlayRecord* r = Rec();
  const int n = r->num_players;
  const int winner = r->winner;
  int left = 0;
  for (int s = 0; s < n; s++) left += hearts_->GetCardGroup(s, HEARTS_PLAY)->GetNumCards();
  // There may be nothing to collect, as when a claim has sent the hands straight to the won pile.
  // No flight means no callback, so the next state is set here directly.
  if (left == 0) {
    SetTimes(-1);
    r->end_state = END_WAIT_BEFORE_STARTING_NEW_ROUND;
    return;
  }
  // The trick's cards fly together to the winner's pile, the card after the
  // winner's first.
  CardGroup* win = hearts_->GetCardGroup(winner, HEARTS_WIN);
  if (hearts_->AnimMoveCardsBegin(winner, Hearts::SeatBit(winner), left, static_cast<float>(Rand(0.6, 1.2)),
                                  TrickCollected_Static, this) < 0) {
    // Goes back to the waiting state, so that a later tick starts the collection again; staying in
    // the holder state would leave play stuck.
    r->end_state = END_WAIT_BEFORE_MOVING_CARDS_TO_WINNERS_PILE;
    return;
  }
  // Starts after the winner and ends with the winner: for winner 2 of 4 seats the order is 3, 0,
  // 1, 2.
  for (int k = 1; k <= n; k++) {
    CardGroup* play = hearts_->GetCardGroup((winner + k) % n, HEARTS_PLAY);
    for (int i = 0; i < play->GetNumCards(); i++) hearts_->AnimMoveCardsAdd(play, i, win, 0);
  }
  hearts_->AnimMoveCardsEnd();
}

// Looks at the hands only, and returns 1 for empty hands too, so the caller first checks that
// cards are left.
char Playing::NoPointCardsLeftInHands() {
  for (int s = 0; s < hearts_->NumPlayers(); s++) {
    CardGroup* hand = hearts_->GetCardGroup(s, HEARTS_HAND);
    for (int i = 0; i < hand->GetNumCards(); i++) {
      const CardBasic c = Basic(hand->GetCard(i));
      if (HeartsGetScoreValueOfCard(hearts_->Rules(), &c) != 0) return 0;
    }
  }
  return 1;
}

int Playing::GetCardScoreValue(const CardBasic* card) { return HeartsGetScoreValueOfCard(hearts_->Rules(), card); }

// Returns the one seat with counting cards in its score pile, or -1 when there is none or more
// than one. A pile that holds just the bonus card is passed over, so another seat with that card
// alone does not spoil a shoot. The result means something only after the counting cards have
// reached the score piles.
int Playing::GetBurnerIfAny() {
  const GameRules* rules = hearts_->Rules();
  int found = -1, count = 0;
  for (int s = 0; s < hearts_->NumPlayers(); s++) {
    CardGroup* score = hearts_->GetCardGroup(s, HEARTS_SCORE);
    if (score->GetNumCards() == 0) continue;
    if (RulesGetBonusCardType(rules) != 0 && score->GetNumCards() == 1) {
      const CardBasic c = Basic(score->GetCard(0));
      if (RulesIsCardTheBonusCard(rules, &c)) continue;
    }
    found = s;
    count++;
  }
  return count < 2 ? found : -1;
}

// Starts one chain of flights per seat; the chains run side by side, and each goes on through its
// own landing callback.
void Playing::MoveAllCardsToScorePiles() {
  for (int s = 0; s < hearts_->NumPlayers(); s++) MoveNextCountingCard(s);
}

void Playing::MoveNextCountingCard_Static(int slot, void* playing) {
  DebugAssert(playing != nullptr, __PRETTY_FUNCTION__, "No playing");
  Playing* p = static_cast<Playing*>(playing);
  // Several seats' chains run at once, so the seat has to come from the slot that landed.
  p->MoveNextCountingCard(p->hearts_->GetAnimSeat(slot));
}

// Sends the first counting card of the won pile to the score pile and stops. Its landing calls
// this again, and the search starts over because the pile has changed. Cards worth 0 stay where
// they are, and when no counting card is left no flight starts, which ends the chain.
void Playing::MoveNextCountingCard(int seat) {
  CardGroup* win = hearts_->GetCardGroup(seat, HEARTS_WIN);
  if (!win) return;
  for (int i = 0; i < win->GetNumCards(); i++) {
    const CardBasic c = Basic(win->GetCard(i));
    if (GetCardScoreValue(&c) == 0) continue;
    hearts_->AnimMoveCard(seat, Hearts::SeatBit(seat), win, i, hearts_->GetCardGroup(seat, HEARTS_SCORE), 1,
                          kScorePileSpeed, MoveNextCountingCard_Static, this);
    return;
  }
}

void Playing::GoOnToNextHand() {
  if (!hearts_->GetVars()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return;
  }
  // The deck is placed before the first pile sets off towards it.
  hearts_->SetDeckPosAndAngle(1);
  MoveNextPileToDeck();
}

void Playing::MoveNextPileToDeck_Static(int, void* playing) {
  DebugAssert(playing != nullptr, __PRETTY_FUNCTION__, "No playing");
  static_cast<Playing*>(playing)->MoveNextPileToDeck();
}

// Sends one pile at a time to the deck, score piles before won piles. Each landing calls this
// again, and the search for a pile that still has cards begins anew; when all are empty nothing
// starts and the table comes to rest.
void Playing::MoveNextPileToDeck() {
  const int n = hearts_->NumPlayers();
  for (int type : {HEARTS_SCORE, HEARTS_WIN}) {
    for (int s = 0; s < n; s++) {
      CardGroup* pile = hearts_->GetCardGroup(s, type);
      if (pile->GetNumCards() == 0) continue;
      hearts_->AnimMoveAllCards(s, Hearts::SeatBit(s), pile, hearts_->GetDeckGroup(), 0, kDeckSpeed,
                                MoveNextPileToDeck_Static, this);
      return;
    }
  }
}

// Runs the steps after a trick: collect it, then start the next trick or finish the hand.
// Finishing sorts out the counting cards, settles a shoot if there was one, shows the scores and
// returns the cards to the deck.
void Playing::DoingEndRoundTick() {
  PlayRecord* r = Rec();
  const GameServerVars* v = hearts_->GetVars();
  const int local = hearts_->GetLocalSeat();
  HeartsTableHost* host = hearts_->GetHost();
  switch (r->end_state) {
    case END_WAIT_BEFORE_MOVING_CARDS_TO_WINNERS_PILE:
      if (!hearts_->ClockReached(start_[0] + collect_wait_) || AnyMoving()) return;
      // Set before the call because CollectTrick may replace it, either when there is nothing to
      // collect or when the flight cannot start.
      r->end_state = END_HOLDER_BEFORE_START_NEW_ROUND;
      CollectTrick();
      return;
    case END_HOLDER_BEFORE_START_NEW_ROUND: return;
    case END_WAIT_BEFORE_STARTING_NEW_ROUND: {
      const int winner = r->winner;
      if (winner < 0 || winner >= r->num_players) {
        DebugNoteAlt(0, __PRETTY_FUNCTION__, "Round winner not ok %d.", winner);
        return;
      }
      // The short pause applies only when somebody else won; a local winner goes on at once.
      if (winner != local && !hearts_->ClockReached(start_[0] + next_trick_wait_)) return;
      // The trick just shown is already on its pile, so catching up starts with the one after it.
      if (AnyMoving() || CatchUpWithCopy(r->trick_num + 1)) return;
      hearts_->SetPlayersInactive(-1);
      // A table without a local player takes seat 0's hand as the measure of how many cards are
      // left.
      const int view = local >= 0 ? local : 0;
      // Play is cut short only with more than one card in hand, so a last single card is still
      // played as a normal trick.
      if (hearts_->GetCardGroup(view, HEARTS_HAND)->GetNumCards() > 1 && NoPointCardsLeftInHands()) {
        hearts_->SetStatusBarText("No point cards left.");
        SetTimes(-1);
        r->end_state = END_SHOWING_NO_POINT_CARDS_LEFT_MSG;
      } else if (hearts_->GetCardGroup(winner, HEARTS_HAND)->GetNumCards() > 0) {
        // Cards are left, so the next trick begins from the server's current copy.
        Init(1);
      } else {
        MoveAllCardsToScorePiles();
        r->end_state = END_CHECK_SHOOT_TYPE;
      }
      return;
    }
    case END_SHOWING_NO_POINT_CARDS_LEFT_MSG:
      if (!hearts_->ClockReached(no_points_until_) || AnyMoving()) return;
      // Each hand goes to its own seat's won pile, all at the same time. These cards score
      // nothing, so the result is the same whichever pile they join.
      for (int s = 0; s < r->num_players; s++) {
        CardGroup* hand = hearts_->GetCardGroup(s, HEARTS_HAND);
        if (hand->GetNumCards() == 0) continue;
        hearts_->AnimMoveAllCards(s, Hearts::SeatBit(s), hand, hearts_->GetCardGroup(s, HEARTS_WIN), 0, kNoPointsSpeed,
                                  nullptr, nullptr);
      }
      r->end_state = END_MOVING_CARDS_AS_NO_POINT_CARDS_LEFT;
      return;
    case END_MOVING_CARDS_AS_NO_POINT_CARDS_LEFT:
      if (AnyMoving()) return;
      hearts_->SetStatusBarText(nullptr);
      MoveAllCardsToScorePiles();
      r->end_state = END_CHECK_SHOOT_TYPE;
      return;
    case END_CHECK_SHOOT_TYPE: {
      // The score piles are filled card by card, and the test for a single scorer is right only
      // after the last card has landed.
      if (AnyMoving()) return;
      const int shooter = GetBurnerIfAny();
      if (shooter < 0) {
        r->end_state = END_HAND_DONE;
        return;
      }
      host->CardEffect(HEARTS_EFFECT_MOON, shooter);
      const int rule = RulesGetShootScoringType(hearts_->Rules());
      PlaySeatRecord& sr = r->seats[shooter];
      // Any rule but 2 settles the matter without a question and is itself stored as the choice.
      // Rule 2 leaves it to the shooter: 0 gives points to the others, and 1 lowers the shooter's
      // own score.
      if (rule != 2) {
        sr.moon = static_cast<EngInt8>(rule);
        r->end_state = END_HAND_DONE;
        return;
      }
      const int type = v->players[shooter].type;
      if (shooter == local) {
        sr.moon = -1;
        r->end_state = END_SHOW_SHOOT_POPUP;
      } else if (type == 1 && hearts_->HasGameClient(shooter)) {
        int choice = hearts_->GetScripts()->GetComputerShootType(shooter);
        // A negative answer from the script is taken as 0, points to everyone else.
        if (choice < 0) choice = 0;
        hearts_->StatusBarPrintf(choice ? "%s chooses to reduce his or her score."
                                        : "%s chooses to give points to everyone else.",
                                 v->players[shooter].name);
        sr.moon = static_cast<EngInt8>(choice ? 1 : 0);
        SetTimes(-1);
        r->end_state = END_SHOW_SHOOT_MESSAGE;
      } else if (type == 1 || type == 2) {
        r->end_state = END_WAIT_FOR_SERVER_TO_GET_SHOOT_TYPE;
      } else {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player type %d for burner %d.", type, shooter);
        sr.moon = 0;
        r->end_state = END_HAND_DONE;
      }
      return;
    }
    case END_SHOW_SHOOT_POPUP:
      // The state moves on only once the host has put the popup up; until then it is asked again
      // on each tick.
      if (host->ShowShootPopup()) r->end_state = END_WAIT_FOR_SHOOT_POPUP;
      return;
    case END_WAIT_FOR_SHOOT_POPUP: {
      if (host->IsShootPopupOn() || local < 0) return;
      PlaySeatRecord& sr = r->seats[local];
      // The popup has closed without AfterShowShootPopup storing a choice, so it is shown again.
      if (sr.moon < 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Local player %d shoot type not set.", local);
        r->end_state = END_SHOW_SHOOT_POPUP;
        return;
      }
      hearts_->SetStatusBarText(sr.moon ? "You choose to reduce your score." : "You choose to give points to everyone else.");
      SetTimes(-1);
      r->end_state = END_SHOW_SHOOT_MESSAGE;
      return;
    }
    case END_SHOW_SHOOT_MESSAGE:
      if (!hearts_->ClockReached(moon_message_until_) || AnyMoving()) return;
      hearts_->SetStatusBarText(nullptr);
      r->end_state = END_GOT_SHOOT_TYPE;
      return;
    case END_GOT_SHOOT_TYPE: {
      const int shooter = GetBurnerIfAny();
      // Only a machine with the shooter's client sends the choice. All machines then wait for the
      // server's copy, so the hand ends with the same choice everywhere.
      if (shooter >= 0 && hearts_->HasGameClient(shooter)) {
        PlaySeatRecord& sr = r->seats[shooter];
        if (sr.moon < 0) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Burner not set for P%d (%d).", shooter, sr.moon);
          if (shooter == local) r->end_state = END_SHOW_SHOOT_POPUP;
          return;
        }
        GsMsgClientShootType msg = {r->trick_num, static_cast<EngInt8>(shooter), sr.moon};
        hearts_->GetGameClient(shooter)->SendMessageToGameServer(GS_MSG_CLIENT_SHOOT_TYPE, &msg, sizeof(msg));
      }
      r->end_state = END_WAIT_FOR_SERVER_TO_GET_SHOOT_TYPE;
      return;
    }
    case END_WAIT_FOR_SERVER_TO_GET_SHOOT_TYPE: {
      const int shooter = GetBurnerIfAny();
      if (shooter < 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "No burner.");
        return;
      }
      if (!v) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
        return;
      }
      // The server has already closed the hand, so there is no point in waiting for the choice to
      // show up in its record.
      if (v->main_state >= GS_MS_HAND_DONE) {
        r->end_state = END_HAND_DONE;
        return;
      }
      const GameServerPlayingVars* spv = GetServerPlayVars();
      if (spv && spv->players[shooter].moon >= 0) {
        r->seats[shooter].moon = spv->players[shooter].moon;
        r->end_state = END_HAND_DONE;
      }
      return;
    }
    case END_HAND_DONE:
      // The scores appear only after the server has left its playing state.
      if (AnyMoving() || v->main_state == GS_MS_PLAYING) return;
      host->ShowScores();
      // The next step measures how long the scores have been up from this seat's start_, so the
      // clock restarts here.
      SetTimes(r->cur_player);
      r->end_state = END_WAIT_FOR_USER_CLICK;
      if (v->main_state == GS_MS_GAME_OVER) {
        hearts_->GameHasFinishedPlaying();
        r->play_state = PLAY_STATE_DONE;
      }
      return;
    case END_WAIT_FOR_USER_CLICK:
      if (hearts_->IsGameOver()) return;
      // The click itself is handled in MouseButtonPressed; this step covers only the timed ways
      // on. The scores close after 1 second without a local player and after 10 seconds in a
      // network game, while other games wait for the click.
      if (local < 0) {
        if (hearts_->ClockReached(start_[r->cur_player] + kHeadlessScoresShow)) {
          host->HideScores();
          r->end_state = END_WAIT_FOR_SCORES_TO_FADE_OUT;
        }
      } else if (hearts_->GetGameType() == HEARTS_GAME_NETWORK &&
                 hearts_->ClockReached(start_[r->cur_player] + kNetworkScoresHide)) {
        host->HideScores();
        r->end_state = END_WAIT_FOR_SCORES_TO_FADE_OUT;
      }
      return;
    case END_WAIT_FOR_SCORES_TO_FADE_OUT:
      if (host->AreScoresShown() || hearts_->IsGameOver()) return;
      // The state changes before the piles start to move; the next step then only has to wait
      // until nothing moves any more.
      r->end_state = END_WAIT_FOR_CARDS_TO_BE_IN_DECK;
      GoOnToNextHand();
      return;
    case END_WAIT_FOR_CARDS_TO_BE_IN_DECK:
      if (AnyMoving()) return;
      r->end_state = END_HOLDER_BEFORE_COMPLETE;
      r->play_state = PLAY_STATE_DONE;
      return;
    default: return;
  }
}

// Raises the card under the pointer during the local player's turn and lowers it again if the
// rules forbid it, so that only a playable card stays raised. MouseButtonPressed relies on this
// when it plays the raised card.
void Playing::MoveMouse(char) {
  const int local = hearts_->GetLocalSeat();
  PlayRecord* r = Rec();
  if (local < 0 || hearts_->IsSeatMoving(local)) return;
  if (r->play_state != PLAY_STATE_DOING_ROUND || r->cur_player != local ||
      r->trick_state != TRICK_WAITING_FOR_CARD_TO_BE_SELECTED) {
    return;
  }
  Passing* passing = hearts_->GetPassing();
  passing->SelectCardUnderMouse();
  const int raised = passing->GetRaised();
  if (raised < 0) return;
  if (CanPlayCard(raised, 1, -1)) {
    hearts_->SetMessageStr(nullptr);
  } else {
    passing->CancelHoverCardSelect();
  }
}

void Playing::MouseButtonPressed(char button, char pressed, char) {
  if (button != 0 || !pressed) return;
  PlayRecord* r = Rec();
  const int local = hearts_->GetLocalSeat();
  if (r->play_state == PLAY_STATE_AT_ROUND_END &&
      (r->end_state == END_WAIT_FOR_USER_CLICK || r->end_state == END_WAIT_FOR_SCORES_TO_FADE_OUT) &&
      !hearts_->IsGameOver()) {
    // In a network game a click does not close the scores; they go when their time is up.
    if (hearts_->GetGameType() != HEARTS_GAME_NETWORK) {
      hearts_->GetHost()->HideScores();
      r->end_state = END_WAIT_FOR_SCORES_TO_FADE_OUT;
    }
    return;
  }
  if (local < 0 || r->play_state != PLAY_STATE_DOING_ROUND || r->cur_player != local) return;
  hearts_->GetHost()->MovementOccurred();
  CardGroup* hand = hearts_->GetCardGroup(local, HEARTS_HAND);
  const int raised = hearts_->GetPassing()->GetRaised();
  if (r->trick_state != TRICK_WAITING_FOR_CARD_TO_BE_SELECTED || hearts_->IsSeatMoving(local)) return;
  // The rules are asked again at the click, since the card may have been raised before the trick
  // changed.
  if (raised >= 0 && CanPlayCard(raised, 1, -1)) {
    DoPlayLocalPlayersCard(raised);
    return;
  }
  // A card that may not be played does not rise; a click on it says why in
  // the status line, so the player is not left guessing.
  const int under = hearts_->GetCardNumberInGroupThatCursorIsOver(hand);
  // The order within this line matters: CanPlayCard stores the reason for its refusal as the
  // table's message, and the status line then shows that message.
  if (under >= 0 && !CanPlayCard(under, 1, -1)) hearts_->SetStatusBarText(hearts_->GetMessageStr());
}

// Plays the clicked card without waiting for the server. The record's suit and rank are set first
// because PassCardToPlayPile reads the card from there, and the card is copied out of the hand
// before its flight. TRICK_WAIT_FOR_LOCAL_CARD then holds the turn until the server's copy
// confirms it.
void Playing::DoPlayLocalPlayersCard(int index) {
  PlayRecord* r = Rec();
  const int local = hearts_->GetLocalSeat();
  GameClient* client = hearts_->GetGameClient(local);
  if (!client) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No client.");
    return;
  }
  hearts_->SetMessageStr(nullptr);
  hearts_->GetPassing()->CancelHoverCardSelect();
  const CardBasic card = Basic(hearts_->GetCardGroup(local, HEARTS_HAND)->GetCard(index));
  PlaySeatRecord& sr = r->seats[local];
  sr.suit = card.suit;
  sr.rank = card.rank;
  GsMsgClientPlayCard msg = {r->trick_num, static_cast<EngInt8>(local), card.suit, card.rank};
  client->SendMessageToGameServer(GS_MSG_CLIENT_PLAY_CARD, &msg, sizeof(msg));
  PassCardToPlayPile(local);
  r->trick_state = TRICK_WAIT_FOR_LOCAL_CARD;
  hearts_->SetPlayersInactive(local);
}

void Playing::AfterShowShootPopup(int button) {
  const int local = hearts_->GetLocalSeat();
  if (local < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad local player %d", local);
    return;
  }
  // Button 1 stands for giving points to everyone else (0); any other button lowers the player's
  // own score (1).
  Rec()->seats[local].moon = static_cast<EngInt8>(button == 1 ? 0 : 1);
}

// Returns 1 after 120 seconds without a play on the local player's turn, in network games only. An
// idle_since_ of 0.0 means the clock is not running, and the first call after a reset starts it.
char Playing::LocalPlayerTimedOut(char reset) {
  if (reset) idle_since_ = 0.0;
  const double now = eng_main_current_time;
  if (idle_since_ == 0.0) idle_since_ = now;
  PlayRecord* r = Rec();
  if (hearts_->GetGameType() != HEARTS_GAME_NETWORK || hearts_->IsGameOver()) return 0;
  if (r->play_state != PLAY_STATE_DOING_ROUND || r->cur_player != hearts_->GetLocalSeat() ||
      r->trick_state != TRICK_WAITING_FOR_CARD_TO_BE_SELECTED) {
    return 0;
  }
  return now - idle_since_ >= 120.0 ? 1 : 0;
}

// Answers the server's request for a seat's card by comparing hands. If they match and a card was
// already chosen, it is sent again; if none was chosen, the seat is put back to choosing. If they
// differ, the server's hand replaces the one on the table.
void Playing::IncomingNeedCardPlayedMsgFromServer(const GsMsgNeedCardPlayed* msg) {
  const GameServerVars* v = hearts_->GetVars();
  if (!msg || !v || msg->seat < 0 || msg->seat >= v->num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player %d.", msg ? msg->seat : -1);
    return;
  }
  const int seat = msg->seat;
  // Requests go out through the local player's client, or through the asked seat's when this
  // machine has no local player.
  GameClient* local_client = hearts_->GetGameClient(hearts_->GetLocalSeat() >= 0 ? hearts_->GetLocalSeat() : seat);
  if (!v->ready_to_play || v->main_state <= GS_MS_PASSING) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, v->ready_to_play ? "GV not in playing state yet (%d)." : "Not ready to play yet.",
                 v->main_state);
    if (local_client) local_client->SendMessageToGameServer(GS_MSG_CLIENT_NEED_READY_TO_PLAY, nullptr, 0);
    return;
  }
  if (hearts_->GetMainState() != TABLE_MS_PLAYING) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "GV not in playing state yet (%d).", hearts_->GetMainState());
    // The table is still passing cards while the server has moved on, so the seat asks about the
    // pass instead of answering for a trick.
    if (hearts_->GetMainState() == TABLE_MS_PASSING && hearts_->HasGameClient(seat)) {
      hearts_->GetGameClient(seat)->SendMessageToGameServer(GS_MSG_CLIENT_NEED_CARDS_PASSED, nullptr, 0);
    }
    return;
  }
  PlayRecord* r = Rec();
  // A request for another trick is dropped, because the hand it carries cannot be compared with
  // the one on the table now.
  if (msg->trick_num != r->trick_num) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Not handled as playing in round %d not %d.", msg->trick_num, r->trick_num);
    return;
  }
  CardGroup* hand = hearts_->GetCardGroup(seat, HEARTS_HAND);
  // Flights are completed first, so that the comparison sees cards at rest in their groups and not
  // on the way.
  hearts_->FinishAnyAnimations();
  // The hands match when the counts are equal and each of the server's cards is found; the order
  // of the cards plays no part.
  bool same = hand->GetNumCards() == msg->hand_count;
  for (int i = 0; same && i < msg->hand_count; i++) same = Find(hand, msg->hand[i]) >= 0;
  PlaySeatRecord& sr = r->seats[seat];
  const CardBasic chosen = {sr.suit, sr.rank};
  if (same && sr.suit >= 0 && !hearts_->IsCardInAnyWinPile(&chosen)) {
    if (hearts_->HasGameClient(seat)) {
      GsMsgClientPlayCard out = {r->trick_num, static_cast<EngInt8>(seat), sr.suit, sr.rank};
      hearts_->GetGameClient(seat)->SendMessageToGameServer(GS_MSG_CLIENT_PLAY_CARD, &out, sizeof(out));
    }
    return;
  }
  if (same && sr.suit < 0) {
    // The first comparison relies on the order of the state values: states from
    // TRICK_WAIT_FOR_LOCAL_CARD on lie past the choice. Waiting for the local player's click is
    // excepted, because that player is already choosing.
    if (seat == r->cur_player && r->trick_state >= TRICK_WAIT_FOR_LOCAL_CARD &&
        r->trick_state != TRICK_WAITING_FOR_CARD_TO_BE_SELECTED) {
      DebugNoteAlt(0, __PRETTY_FUNCTION__, "Going back to selecting card to play state for player %d.", seat);
      r->trick_state = TRICK_SELECTING_CARD_TO_PLAY;
    } else if (seat != r->cur_player) {
      wrong_turn_count_++;
      DebugErrorAlt(__PRETTY_FUNCTION__, "[W%d] Server saying we need to play but current player is %d.",
                    wrong_turn_count_, r->cur_player);
      // The first request for a seat that is not on turn is only logged; the second asks the
      // server for its whole state and starts the count again.
      if (wrong_turn_count_ >= 2) {
        wrong_turn_count_ = 0;
        hearts_->SendNeedSyncMessageToServer();
      }
    }
    return;
  }
  DebugInfo("Play> Reverting to servers hand for P%d", seat);
  if (seat == hearts_->GetLocalSeat()) hearts_->GetPassing()->CancelHoverCardSelect();
  Hearts_FillCardGroupFromBasicCards(hand, msg->hand, msg->hand_count, hearts_->IsHandFaceUp(seat));
  // The old choice and the play pile are cleared along with the hand. Otherwise the seat would
  // seem to have played already, and TRICK_SELECTING_CARD_TO_PLAY would skip it.
  sr.suit = sr.rank = -1;
  hearts_->GetCardGroup(seat, HEARTS_PLAY)->RemoveAllCards();
  // The local seat's card has been taken back after the trick had ended here, so the trick is
  // reopened; in the end state its new card could not be played.
  if (r->play_state == PLAY_STATE_AT_ROUND_END && seat == hearts_->GetLocalSeat()) {
    DebugInfo("Play> Going back from round end to doing round.");
    r->play_state = PLAY_STATE_DOING_ROUND;
  }
  r->cur_player = static_cast<EngInt8>(seat);
  SetTimes(seat);
  r->trick_state = TRICK_SELECTING_CARD_TO_PLAY;
}

// Returns 1 when the choice has already been dealt with here, and sets the end state back so that
// it is sent once more. A return of 0 means the table is not playing or has not got that far yet.
char Playing::IncomingNeedShootTypeMsgFromServer(int) {
  PlayRecord* r = Rec();
  if (hearts_->GetMainState() != TABLE_MS_PLAYING) return 0;
  if (r->play_state > PLAY_STATE_AT_ROUND_END ||
      (r->play_state == PLAY_STATE_AT_ROUND_END && r->end_state >= END_GOT_SHOOT_TYPE)) {
    r->end_state = END_GOT_SHOOT_TYPE;
    return 1;
  }
  return 0;
}
