/*
 * Runs the card-passing phase of a hand, from choosing cards to sorting the received ones. Tick
 * steps a shared PassBlock through start, choosing, delivering, sorting and done, while small step
 * counters in each seat's record let the seats advance independently. Moves are animations: a
 * flight lands in RearrageHand, which re-aligns the hand, and DoneRearragingHand then counts the
 * card, so a seat's count lags behind its pile. Init must run before the first Tick. Mouse
 * handlers only set up choices and undo requests for the local seat, and server prompts are
 * answered by resending or repairing the pass.
 */
#include "Passing.h"

#include <cmath>
#include <cstring>

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngRandom.h"
#include "Hearts.h"
#include "Playing.h"

// Counted from the local player's latest chosen card. Until it runs out the card can still be
// taken back, since nothing has been sent.
const double Passing::kSendDelay = 2.0;
// How long a computer seat waits for the server's state to show its card before it asks the server
// and sends again.
const double Passing::kEchoWait = 3.0;

namespace {
const float kRearrangeSpeed = 2.0f;
const float kSortSpeed = 2.0f;
// In a network game the received cards are accepted without a click after this long, so one absent
// player cannot hold up the table.
const double kNetworkAcceptDelay = 10.0;
const float kRaise = 3.0f;

double Rand(double lo, double hi) { return EngMiscRandRangeDouble(lo, hi, 0); }

// Hearts, spades, diamonds, clubs; within a suit the ace first.
bool SortsBefore(const CardBasic& a, const CardBasic& b) {
  if (a.suit != b.suit) return a.suit < b.suit;
  return a.rank > b.rank;
}

CardBasic Basic(const Card* c) { return {static_cast<EngInt8>(c->GetSuit()), static_cast<EngInt8>(c->GetRank())}; }

// Callers take a negative result to mean the group does not hold the card.
int Find(CardGroup* group, const CardBasic& card) { return group->GetCardNumberOfFirstCardThatIs(&card, 0); }

// Finds the first card that should come after the new one, so the hand must already be in
// SortsBefore order. With ace, nine of hearts and king of spades in hand, the jack of hearts gets
// index 1. A card that sorts last, or an empty hand, gives the card count, which means append.
int SortedInsertIndex(CardGroup* hand, const CardBasic& card) {
  for (int i = 0; i < hand->GetNumCards(); i++) {
    if (SortsBefore(card, Basic(hand->GetCard(i)))) return i;
  }
  return hand->GetNumCards();
}

// Compares the two groups together with a list, whichever group holds each card. Equal totals plus
// every listed card being found prove the sets equal only if the list has no duplicates.
bool SameSets(CardGroup* a, CardGroup* b, const CardBasic* cards, int count) {
  if (a->GetNumCards() + b->GetNumCards() != count) return false;
  for (int i = 0; i < count; i++) {
    if (Find(a, cards[i]) < 0 && Find(b, cards[i]) < 0) return false;
  }
  return true;
}
}  // namespace

// Keeps a plain pointer to the table and reads all state through it. The timers start at zero
// here, and the pass block itself is not touched until Init.
Passing::Passing(Hearts* hearts) : hearts_(hearts) {
  DebugAssert(hearts != nullptr, __PRETTY_FUNCTION__, "No hearts");
  for (int s = 0; s < 5; s++) start_[s] = choose_delay_[s] = card_delay_[s] = delivery_delay_[s] = arrival_delay_[s] = 0;
}

PassBlock* Passing::Block() { return &hearts_->GetState()->pass; }

// Falls back to 3 before the server state exists. A seat's chosen array also has three places,
// which limits what the rest of the code can pass.
int Passing::CardsToPass() const {
  const GameServerVars* v = hearts_->GetVars();
  return v ? v->cards_to_pass : 3;
}

int Passing::Target(int seat) const {
  const GameServerVars* v = hearts_->GetVars();
  return v ? v->pass[seat].target : -1;
}

char Passing::SeatMoving(int seat) const { return hearts_->IsSeatMoving(seat); }

// The reverse of Target: if seat 0 passes to seat 1, Giver(1) is 0. A seat that targets itself is
// skipped, and -1 means nobody passes to this seat or there is no server state.
int Passing::Giver(int seat) const {
  const GameServerVars* v = hearts_->GetVars();
  for (int s = 0; v && s < v->num_players; s++) {
    if (s != seat && v->pass[s].target == seat) return s;
  }
  return -1;
}

// Restarts the clock and draws new random delays for one seat, or for all five when seat is
// negative. start_ is shared by the choosing and delivery steps, so each step that waits measures
// from the latest call here.
void Passing::SetTimes(int seat) {
  const double now = eng_main_current_time;
  for (int s = 0; s < 5; s++) {
    if (seat >= 0 && s != seat) continue;
    start_[s] = now;
    choose_delay_[s] = Rand(0.5, 1.5);
    card_delay_[s] = Rand(0.1, 1.2);
    delivery_delay_[s] = Rand(0.0, 0.1);
    arrival_delay_[s] = 0.1;
  }
}

// Prepares a new passing phase. It leaves chosen_ alone, so a computer's remembered pass outlives
// a restart of the phase and TakeChosenPass decides whether it still fits.
void Passing::Init() {
  PassBlock* b = Block();
  memset(b, 0, sizeof(*b));
  b->phase = PASS_STATE_START;
  b->raised = -1;
  for (int s = 0; s < 5; s++) {
    // Filling with 0xFF makes each suit and rank -1, the mark for "no card chosen" that SendCards
    // and TickComputer test for.
    memset(b->seats[s].chosen, 0xFF, sizeof(b->seats[s].chosen));
    b->seats[s].anim_seat = static_cast<EngInt8>(s);
  }
  hearts_->SetPlayersInactive(-1);
  SetTimes(-1);
  idle_since_ = 0.0;
  received_prompt_ = false;
}

int Passing::GetRaised() const { return hearts_->GetState()->pass.raised; }

// Advances the phase by one step and gives 1 once it is done, in the same call that finishes it.
// The check for server state here covers the tick helpers below, which use the pointer without
// testing it.
char Passing::Tick() {
  const GameServerVars* v = hearts_->GetVars();
  if (!v) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No vars.");
    return 0;
  }
  PassBlock* b = Block();
  switch (b->phase) {
    case PASS_STATE_START: {
      // With no passing this hand the phase ends at once, and no seat is made active.
      if (v->pass_kind == GS_PASS_ALT_NONE) {
        b->phase = PASS_STATE_DONE;
        break;
      }
      const int local = hearts_->GetLocalSeat();
      if (local >= 0) {
        const int target = Target(local);
        hearts_->StatusBarPrintf("Pass %d cards to %s", CardsToPass(), target >= 0 ? v->players[target].name : "?");
      }
      for (int s = 0; s < v->num_players; s++) hearts_->SetPlayersActive(s, 1);
      b->phase = PASS_STATE_CHOOSING;
      break;
    }
    case PASS_STATE_CHOOSING: TickChoosing(); break;
    case PASS_STATE_DELIVERING: TickDelivering(); break;
    case PASS_STATE_SORTING: SortHands(); break;
    default: break;
  }
  return b->phase == PASS_STATE_DONE ? 1 : 0;
}

// Looks at the landed counts rather than the piles, so a card still in flight does not complete a
// seat's pass.
char Passing::AllSeatsChosen() {
  const GameServerVars* v = hearts_->GetVars();
  for (int s = 0; s < v->num_players; s++) {
    if (Block()->seats[s].count < CardsToPass()) return 0;
  }
  return 1;
}

// Picks a driver for each seat: the local player by clicks, a computer seat with a game client
// here by script, and the others by showing what the server reports.
void Passing::TickChoosing() {
  const GameServerVars* v = hearts_->GetVars();
  const int local = hearts_->GetLocalSeat();
  for (int s = 0; s < v->num_players; s++) {
    if (s == local) {
      TickLocal(s);
    } else if (v->players[s].type == 1 && hearts_->HasGameClient(s)) {
      TickComputer(s);
    } else {
      TickShown(s);
    }
  }
  PassBlock* b = Block();
  if (b->phase != PASS_STATE_CHOOSING) return;
  if (local >= 0) {
    const PassSeatRecord& r = b->seats[local];
    // A full local pass is not enough to go on. The last card may still be moving, be on its way
    // back through an undo, or be waiting for its send delay, and delivering now would take away
    // the undo and skip the message.
    if (SeatMoving(local) || r.undo_step || r.send_time != 0.0) return;
  }
  if (AllSeatsChosen()) {
    // Each seat's delivery starts from step 0, and new times are drawn so that the delays of the
    // choosing phase do not carry over.
    for (int s = 0; s < 5; s++) b->seats[s].delivery_step = 0;
    SetTimes(-1);
    hearts_->SetStatusBarText(nullptr);
    b->phase = PASS_STATE_DELIVERING;
  }
}

// Passes a computer's cards one at a time: choose (0), send (1), wait for the server to show it
// (2), move the card (3), wait for it to land (4), then go on or finish (5). With three cards to
// pass, the messages carry one, two and then three cards.
void Passing::TickComputer(int seat) {
  PassSeatRecord& r = Block()->seats[seat];
  const GameServerVars* v = hearts_->GetVars();
  const double now = eng_main_current_time;
  const int ctp = CardsToPass();
  // A pass that is already complete, for example after the server's cards were put in place, skips
  // to step 5, which makes the seat inactive instead of sending again.
  if (r.count >= ctp && r.choose_step < 4) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Warning: Computer %d has already passed cards.", seat);
    r.choose_step = 5;
  }
  switch (r.choose_step) {
    case 0: {
      if (!hearts_->ClockReached(start_[seat] + choose_delay_[seat]) || SeatMoving(seat)) return;
      // An earlier choice for the same cards is preferred, and the script runs only when there is
      // none. If the script fails or leaves a gap in its picks, the step stays 0 and the next tick
      // tries again.
      if (!TakeChosenPass(seat)) {
        if (!hearts_->GetScripts()->CalcCardsToPass(seat, 0)) return;
        for (int i = 0; i < ctp; i++) {
          if (r.chosen[i].suit < 0) return;
        }
        KeepCardsPassedAlready(seat);
        RememberChosenPass(seat);
      }
      r.choose_step = 1;
      return;
    }
    case 1:
      // The message includes the next card although it has not moved yet, hence count + 1. A
      // failed send goes back to choosing.
      if (!SendCards(seat, r.count + 1)) {
        r.choose_step = 0;
        return;
      }
      r.choose_step = 2;
      SetTimes(seat);
      return;
    case 2:
      // The card moves on this table only after the server's count has passed ours, so the table
      // does not show a card the server has not taken.
      if (v->pass[seat].count > r.count) {
        r.choose_step = 3;
      } else if (hearts_->ClockReached(start_[seat] + kEchoWait)) {
        r.choose_step = 1;
        GameClient* c = hearts_->GetGameClient(seat);
        if (c) c->SendMessageToGameServer(GS_MSG_CLIENT_NEED_CARDS_PASSED, nullptr, 0);
      }
      return;
    case 3:
      if (!hearts_->ClockReached(start_[seat] + card_delay_[seat]) || SeatMoving(seat)) return;
      // The step changes only if the flight started, so a refused move is tried again on the next
      // tick. DoneRearragingHand is what later turns step 4 into 5.
      if (PassCardToDiscardPile(seat)) r.choose_step = 4;
      return;
    case 4: start_[seat] = now; return;
    case 5:
      if (SeatMoving(seat)) return;
      if (r.count < ctp) {
        SetTimes(seat);
        r.choose_step = 1;
      } else {
        hearts_->SetPlayersInactive(seat);
        r.choose_step = 6;
      }
      return;
    default: return;
  }
}

// Puts the cards already in the pass pile at the front of the chosen list, then fills up with the
// script's picks that are not in the pile. With the queen of spades in the pile and picks of ace
// of hearts, king of hearts and two of clubs, the result is queen, ace, king, and the two is
// dropped.
void Passing::KeepCardsPassedAlready(int seat) {
  // The seat's pass so far (the server's, as a new host's state or a reset
  // gave it) lies in its pass pile: it stays the start of the pass, and the
  // script's picks from the hand complete it. Each message then carries the
  // same first cards, as the server and every other table have them.
  PassSeatRecord& r = Block()->seats[seat];
  CardGroup* pile = hearts_->GetCardGroup(seat, HEARTS_PASS);
  const int ctp = CardsToPass();
  const int kept = pile->GetNumCards() < ctp ? pile->GetNumCards() : ctp;
  if (kept == 0) return;
  CardBasic chosen[3];
  memset(chosen, 0xFF, sizeof(chosen));
  int n = 0;
  for (int i = 0; i < kept; i++) chosen[n++] = Basic(pile->GetCard(i));
  for (int i = 0; i < ctp && n < ctp; i++) {
    if (Find(pile, r.chosen[i]) < 0) chosen[n++] = r.chosen[i];
  }
  memcpy(r.chosen, chosen, sizeof(r.chosen));
}

// Reuses the pass remembered for this seat and gives false if it does not apply. The hand and pile
// together must still hold exactly the cards they held at the time of the choice, and each card in
// the pile must belong to that choice. A different deal fails the first test.
bool Passing::TakeChosenPass(int seat) {
  // The script, asked again, would choose from the cards left in the hand
  // and could complete the pass with another card than the one the seat
  // sent to the host that was lost, which the other tables may have seen.
  const ChosenPass& c = chosen_[seat];
  const int ctp = CardsToPass();
  if (c.held_count == 0 || ctp > 3) return false;
  CardGroup* hand = hearts_->GetCardGroup(seat, HEARTS_HAND);
  CardGroup* pile = hearts_->GetCardGroup(seat, HEARTS_PASS);
  if (!hand || !pile || !SameSets(hand, pile, c.held, c.held_count)) return false;
  for (int i = 0; i < pile->GetNumCards(); i++) {
    const CardBasic card = Basic(pile->GetCard(i));
    bool chosen = false;
    for (int k = 0; k < ctp; k++) chosen = chosen || (c.cards[k].suit == card.suit && c.cards[k].rank == card.rank);
    if (!chosen) return false;
  }
  PassSeatRecord& r = Block()->seats[seat];
  memcpy(r.chosen, c.cards, sizeof(r.chosen));
  // The pile may have its cards in another order than the remembered choice. Its cards must come
  // first, because count is used as the index of the next card to pass.
  KeepCardsPassedAlready(seat);
  return true;
}

// Stores the choice along with every card the seat held, in hand and pile, so that TakeChosenPass
// can recognise the same deal. held_count stays 0, meaning nothing remembered, when a group is
// absent or the cards would not fit.
void Passing::RememberChosenPass(int seat) {
  ChosenPass& c = chosen_[seat];
  CardGroup* hand = hearts_->GetCardGroup(seat, HEARTS_HAND);
  CardGroup* pile = hearts_->GetCardGroup(seat, HEARTS_PASS);
  c.held_count = 0;
  if (!hand || !pile || hand->GetNumCards() + pile->GetNumCards() > GS_MAX_CARDS_IN_HAND) return;
  for (CardGroup* g : {hand, pile}) {
    for (int i = 0; i < g->GetNumCards(); i++) c.held[c.held_count++] = Basic(g->GetCard(i));
  }
  memcpy(c.cards, Block()->seats[seat].chosen, sizeof(c.cards));
}

// Handles the local seat between clicks: first a requested undo, then a send that is due, then a
// check of the counts. It waits out any animation, because count is only correct after the card
// has landed and the hand is re-aligned.
void Passing::TickLocal(int seat) {
  PassBlock* b = Block();
  PassSeatRecord& r = b->seats[seat];
  if (SeatMoving(seat)) return;
  const int ctp = CardsToPass();
  if (r.undo_step == 1) {
    // The pending send is dropped before the card goes back, so the server is not told of a card
    // the player has withdrawn.
    r.send_time = 0.0;
    if (!MovePassedCardBackToHand(seat)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not undo passed card.");
      r.undo_step = 0;
    }
    return;
  }
  // Zero means no send is pending. Each chosen card moves the time on, so cards picked in quick
  // succession share a message: picks at 10.0 and 11.5 are sent at 13.5 at the earliest.
  if (r.send_time != 0.0 && hearts_->ClockReached(r.send_time)) {
    r.send_time = 0.0;
    if (!SendCards(seat, r.count)) return;
    if (r.count >= ctp) {
      if (hearts_->GetGameType() == HEARTS_GAME_NETWORK) idle_since_ = 0.0;
      bool others_waiting = false;
      const GameServerVars* v = hearts_->GetVars();
      for (int s = 0; s < v->num_players; s++) {
        if (s != seat && hearts_->GetCardGroup(s, HEARTS_PASS)->GetNumCards() < ctp) others_waiting = true;
      }
      hearts_->SetStatusBarText(others_waiting ? "Waiting for other players to pass cards" : nullptr);
      hearts_->SetPlayersInactive(seat);
    }
    return;
  }
  // While the pass is incomplete and nothing moves, the pile must hold exactly count cards. Any
  // difference means this table has lost track, so the server's state is asked for.
  if (r.count < ctp && hearts_->GetCardGroup(seat, HEARTS_PASS)->GetNumCards() != r.count) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem in our number of passed cards.");
    hearts_->SendNeedSyncMessageToServer();
  }
}

// Shows the pass of a seat that is not driven here. Step 0 starts the flight of the next card the
// server knows of, step 1 waits for it to land, and step 2 is the end. If the server's count jumps
// from 0 to 3, the cards still move one after another.
void Passing::TickShown(int seat) {
  PassSeatRecord& r = Block()->seats[seat];
  const GameServerVars* v = hearts_->GetVars();
  switch (r.showing_step) {
    case 0: {
      if (SeatMoving(seat)) return;
      const int in_pile = hearts_->GetCardGroup(seat, HEARTS_PASS)->GetNumCards();
      if (in_pile != r.count) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "NCP:%d != PP:%d for P%d", r.count, in_pile, seat);
        hearts_->SendNeedSyncMessageToServer();
        return;
      }
      // The server's pass of the seat goes on from the cards shown here; one
      // that changed them (the seat passed anew) is shown from the state.
      const GameServerPassVars& passed = v->pass[seat];
      bool goes_on = passed.count >= r.count;
      for (int i = 0; goes_on && i < r.count; i++) {
        goes_on = passed.cards[i].suit == r.chosen[i].suit && passed.cards[i].rank == r.chosen[i].rank;
      }
      if (!goes_on) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "P%d's pass of %d card(s) is not the %d shown.", seat, passed.count,
                      r.count);
        hearts_->SendNeedSyncMessageToServer();
        return;
      }
      if (v->pass[seat].count > r.count) {
        // PassCardToDiscardPile takes its card from chosen at index count, so the server's card
        // has to be written there first.
        r.chosen[r.count] = v->pass[seat].cards[r.count];
        if (PassCardToDiscardPile(seat)) r.showing_step = 1;
      }
      return;
    }
    case 1:
      if (SeatMoving(seat)) return;
      if (r.count < CardsToPass()) {
        r.showing_step = 0;
      } else {
        hearts_->SetPlayersInactive(seat);
        r.showing_step = 2;
      }
      return;
    default: return;
  }
}

// Sends the first count chosen cards, the whole pass so far and not just the newest card, so a
// repeated message does no more than restate it. Gives 0 if one of those places is empty or the
// seat has no game client here.
char Passing::SendCards(int seat, int count) {
  PassSeatRecord& r = Block()->seats[seat];
  GsMsgClientsCardsToPass msg;
  // Places beyond count stay -1, so a message with two cards has an empty third place.
  memset(&msg, 0xFF, sizeof(msg));
  msg.seat = static_cast<EngInt8>(seat);
  msg.count = static_cast<EngInt8>(count);
  for (int i = 0; i < count && i < 3; i++) {
    if (r.chosen[i].suit < 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No card to pass (%d).", i);
      return 0;
    }
    msg.cards[i] = r.chosen[i];
  }
  GameClient* c = hearts_->GetGameClient(seat);
  if (!c) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game client for player %d.", seat);
    return 0;
  }
  return c->SendMessageToGameServer(GS_MSG_CLIENT_CARDS_TO_PASS, &msg, sizeof(msg));
}

// Starts the flight of the chosen card at index count from hand to pass pile. count itself does
// not change here but in DoneRearragingHand, after landing and re-alignment. Gives 0 if no flight
// started; a card missing from the hand also asks the server for its state.
char Passing::PassCardToDiscardPile(int seat) {
  PassSeatRecord& r = Block()->seats[seat];
  CardGroup* hand = hearts_->GetCardGroup(seat, HEARTS_HAND);
  const CardBasic card = r.chosen[r.count];
  const int index = Find(hand, card);
  if (index < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find card %s in hand (nc:%d) of P%d (%d)",
                  CardsGetCardBasicAsString(&card), hand->GetNumCards(), seat, r.count);
    hearts_->SendNeedSyncMessageToServer();
    return 0;
  }
  if (SeatMoving(seat)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Animation already on");
    return 0;
  }
  // The local human sees the cards chosen; the others' lie face down.
  const int slot = hearts_->AnimMoveCard(seat, Hearts::SeatBit(seat), hand, index,
                                         hearts_->GetCardGroup(seat, HEARTS_PASS), hearts_->IsHandFaceUp(seat),
                                         static_cast<float>(Rand(1.0, 2.0)), RearrageHand_Static, this);
  if (slot < 0) return 0;
  // The landing callback is given only the animation slot, so the seat is noted under the slot's
  // index. This entry of seats is not necessarily the record of the seat that passed.
  Block()->seats[slot].anim_seat = static_cast<EngInt8>(seat);
  return 1;
}

// Undoes the latest pass only: the card at count - 1 must also be the last one in the pile. It
// flies to its sorted place in the hand, while count and the chosen entry stay as they are until
// DoneRearragingHand.
char Passing::MovePassedCardBackToHand(int seat) {
  PassSeatRecord& r = Block()->seats[seat];
  if (r.count <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards passed");
    return 0;
  }
  CardGroup* pile = hearts_->GetCardGroup(seat, HEARTS_PASS);
  CardGroup* hand = hearts_->GetCardGroup(seat, HEARTS_HAND);
  const CardBasic card = r.chosen[r.count - 1];
  const int index = Find(pile, card);
  if (index < 0 || index != pile->GetNumCards() - 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find card %s in pass_pile (nc:%d) of P%d (%d)",
                  CardsGetCardBasicAsString(&card), pile->GetNumCards(), seat, r.count);
    hearts_->SendNeedSyncMessageToServer();
    return 0;
  }
  const int slot = hearts_->AnimInsertCard(seat, Hearts::SeatBit(seat), pile, hand, SortedInsertIndex(hand, card), 1,
                                           static_cast<float>(Rand(1.0, 2.0)), RearrageHand_Static, this);
  if (slot < 0) return 0;
  // Marks the undo as under way. DoneRearragingHand reads the 2 to count down instead of up.
  r.undo_step = 2;
  Block()->seats[slot].anim_seat = static_cast<EngInt8>(seat);
  return 1;
}

void Passing::RearrageHand_Static(int slot, void* passing) {
  DebugAssert(passing != nullptr, __PRETTY_FUNCTION__, "No passing");
  static_cast<Passing*>(passing)->RearrageHand(slot);
}

void Passing::DoneRearragingHand_Static(int slot, void* passing) {
  DebugAssert(passing != nullptr, __PRETTY_FUNCTION__, "No passing");
  static_cast<Passing*>(passing)->DoneRearragingHand(slot);
}

// Closes the gaps in a seat's hand. While cards are being chosen, the end of a re-alignment counts
// as a card passed or taken back, so an extra call in that phase would upset count.
void Passing::RealignHand(int seat) {
  // The raised card is remembered by its index in the hand, so it is lowered before the layout
  // changes.
  CancelHoverCardSelect();
  const int slot = hearts_->AnimRealignHand(seat, kRearrangeSpeed, DoneRearragingHand_Static, this);
  if (slot >= 0) Block()->seats[slot].anim_seat = static_cast<EngInt8>(seat);
}

// Runs when a flight lands: looks up the seat noted for the slot and starts the second stage, the
// re-alignment. A flight can also land when the table is already in play, and then the playing
// code is told.
void Passing::RearrageHand(int slot) {
  if (slot < 0 || slot >= CARDS_NUM_ANIMS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid anim num %d", slot);
    return;
  }
  const int seat = Block()->seats[slot].anim_seat;
  if (seat < 0 || seat >= 5) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid hand num: %d", seat);
    return;
  }
  RealignHand(seat);
  if (hearts_->GetMainState() == TABLE_MS_PLAYING) hearts_->GetPlaying()->AfterRearrangeHand(seat);
}

// Tells how much longer a seat's hand will be moving after the flight in this slot lands. Gives 0
// for a slot that is idle or whose flight does not end in this object's RearrageHand.
float Passing::SecondsOfRealignAfterLanding(int slot) {
  Cards* cards = hearts_->GetCards();
  const _CardsAnim* a = cards->GetAnimSlot(slot);
  if (!a || !a->on || a->finished_cb != RearrageHand_Static || a->finished_context != this) return 0;
  const int seat = Block()->seats[slot].anim_seat;
  CardGroup* hand = seat >= 0 && seat < 5 ? hearts_->GetCardGroup(seat, HEARTS_HAND) : nullptr;
  if (!hand) return 0;
  // The cards of the flight that have not left the hand yet are not re-aligned.
  int left_in_hand = hand->GetNumCards();
  for (int i = 0; i < a->num_cards; i++) {
    // Cards still waiting to leave are counted in the hand although they will be gone. A hand of
    // 10 with one such card leaves 9 to re-align; a hand whose last card is leaving comes to 0 and
    // adds no time.
    if (a->cards[i].state == 0 && a->cards[i].from_group == hand) left_in_hand--;
  }
  // An empty hand is not re-aligned (AnimRelaignCardsInGroup ends at once);
  // nobody seeing it, a re-alignment lasts one whole flight at its speed.
  const float realign = cards->AnimSecondsOfFlight(kRearrangeSpeed);
  // The upper limit keeps a practically endless flight time from being returned as a real
  // duration.
  return left_in_hand > 0 && realign < 1.0e30f ? realign : 0.0f;
}

// The end of a pass or an undo, and the place where count follows the cards. From a count of 2, a
// pass gives 3, while an undo gives 1 and empties chosen[1]. The seat stays active only while it
// has cards left to pass.
void Passing::DoneRearragingHand(int slot) {
  if (slot < 0 || slot >= CARDS_NUM_ANIMS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid anim num %d", slot);
    return;
  }
  const int seat = Block()->seats[slot].anim_seat;
  if (seat < 0 || seat >= 5) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid hand num: %d", seat);
    return;
  }
  if (hearts_->GetMainState() != TABLE_MS_PASSING) {
    if (hearts_->GetMainState() != TABLE_MS_PLAYING) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected play state %d", hearts_->GetMainState());
    }
    return;
  }
  PassBlock* b = Block();
  PassSeatRecord& r = b->seats[seat];
  // Hands are re-aligned during delivery and sorting too, but those cards are not new choices, so
  // count must stay as it is.
  if (b->phase == PASS_STATE_DELIVERING || b->phase == PASS_STATE_SORTING) return;
  if (b->phase != PASS_STATE_CHOOSING) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unexpected pc state %d", b->phase);
    return;
  }
  const int ctp = CardsToPass();
  const int count = r.count + (r.undo_step == 2 ? -1 : 1);
  if (count < 0 || count > ctp) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal error [%d,%d].", count, ctp);
    return;
  }
  if (r.undo_step == 2) {
    r.undo_step = 0;
    r.send_time = 0.0;
    r.chosen[count].suit = -1;
    r.chosen[count].rank = -1;
  }
  r.count = static_cast<EngInt8>(count);
  hearts_->SetPlayersActive(seat, r.count < ctp ? 1 : 0);
  // Releases a computer seat that was waiting in step 4 for its card to land.
  if (r.choose_step == 4) r.choose_step = 5;
}

// Walks each seat from step 0 to 10 on its own: a short delay, the flight of its pile, the local
// player's acceptance, then the arrival of the cards meant for it. Sorting begins only when all
// seats in play have reached 10.
void Passing::TickDelivering() {
  PassBlock* b = Block();
  const GameServerVars* v = hearts_->GetVars();
  const int n = v->num_players;
  const int local = hearts_->GetLocalSeat();
  for (int s = 0; s < n; s++) {
    PassSeatRecord& r = b->seats[s];
    switch (r.delivery_step) {
      case 0:
        r.delivery_step = 1;
        SetTimes(s);
        break;
      case 1:
        if (hearts_->ClockReached(start_[s] + delivery_delay_[s]) && !SeatMoving(s)) r.delivery_step = 2;
        break;
      case 2:
        if (SeatMoving(s)) break;
        DeliverPile(s);
        r.delivery_step = 3;
        break;
      case 3:
        if (SeatMoving(s)) break;
        // Restarts the clock once the seat's own pile has landed, so the time the local player has
        // to accept runs from here.
        SetTimes(s);
        r.delivery_step = 4;
        if (s == local) {
          hearts_->SetPlayersActive(s, 1);
          received_prompt_ = false;
        }
        break;
      case 4:
        if (s != local) {
          r.delivery_step = 5;
          break;
        }
        // The received cards, once landed, wait for a click: the player is told so.
        if (!received_prompt_) {
          const int giver = Giver(s);
          if (giver >= 0 && !SeatMoving(giver) &&
              hearts_->GetCardGroup(s, HEARTS_PASS_REC)->GetNumCards() == CardsToPass()) {
            hearts_->StatusBarPrintf("%s passed you these cards. Click to continue", v->players[giver].name);
            received_prompt_ = true;
          }
        }
        if (hearts_->GetGameType() == HEARTS_GAME_NETWORK && hearts_->ClockReached(start_[s] + kNetworkAcceptDelay)) {
          hearts_->SetPlayersInactive(s);
          hearts_->SetStatusBarText(nullptr);
          r.delivery_step = 5;
        }
        break;
      case 5: r.delivery_step = 6; break;
      case 6:
        if (SeatMoving(s)) break;
        SetTimes(s);
        r.delivery_step = 7;
        break;
      case 7:
        if (SeatMoving(s)) break;
        // A pile that did not leave is tried again from step 1.
        r.delivery_step = hearts_->GetCardGroup(s, HEARTS_PASS)->GetNumCards() == 0 ? 8 : 1;
        break;
      case 8: {
        // The local seat's cards stop in the receive pile, while other seats get theirs straight
        // into the hand. With 13 cards per hand and 3 passed, such a hand drops to 10 and has
        // arrived at 13.
        const bool arrived = s == local ? hearts_->GetCardGroup(s, HEARTS_PASS_REC)->GetNumCards() >= CardsToPass()
                                        : hearts_->GetCardGroup(s, HEARTS_HAND)->GetNumCards() >= v->cards_per_hand;
        if (arrived) r.delivery_step = 9;
        break;
      }
      case 9:
        if (hearts_->ClockReached(start_[s] + arrival_delay_[s])) r.delivery_step = 10;
        break;
      default: break;
    }
  }
  for (int s = 0; s < n; s++) {
    if (b->seats[s].delivery_step != 10) return;
  }
  for (int s = 0; s < 5; s++) b->seats[s].sorting_step = 0;
  SetTimes(-1);
  b->phase = PASS_STATE_SORTING;
}

// Sends a seat's whole pass pile to its target in one flight. Whether the cards are face up
// depends on the receiver's hand, not the giver's. With a bad target or an empty pile nothing
// moves.
void Passing::DeliverPile(int seat) {
  const int target = Target(seat);
  const GameServerVars* v = hearts_->GetVars();
  if (target < 0 || target >= v->num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid to pass player: %d", target);
    return;
  }
  CardGroup* from = hearts_->GetCardGroup(seat, HEARTS_PASS);
  if (from->GetNumCards() == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards to move");
    return;
  }
  const bool to_local = target == hearts_->GetLocalSeat();
  CardGroup* to = hearts_->GetCardGroup(target, to_local ? HEARTS_PASS_REC : HEARTS_HAND);
  const int slot = hearts_->AnimMoveAllCards(seat, Hearts::SeatBit(seat), from, to, hearts_->IsHandFaceUp(target),
                                             static_cast<float>(Rand(0.4, 1.2)), RearrageHand_Static, this);
  // The target is noted, not the giver, because the receiver's hand is the one to re-align after
  // landing.
  if (slot >= 0) Block()->seats[slot].anim_seat = static_cast<EngInt8>(target);
}

// Puts the local player's received cards into the hand one by one, going between steps 0 and 2
// until the receive pile is empty. The other seats already have their cards in hand and just step
// through 1 and 3 to 4. The phase is done when each seat in play is at 4.
void Passing::SortHands() {
  PassBlock* b = Block();
  const GameServerVars* v = hearts_->GetVars();
  const int n = v->num_players;
  const int local = hearts_->GetLocalSeat();
  for (int s = 0; s < n; s++) {
    PassSeatRecord& r = b->seats[s];
    if (SeatMoving(s)) continue;
    switch (r.sorting_step) {
      case 0:
        if (s == local) {
          CardGroup* rec = hearts_->GetCardGroup(s, HEARTS_PASS_REC);
          if (rec->GetNumCards() == 0) {
            r.sorting_step = 4;
            break;
          }
          CardGroup* hand = hearts_->GetCardGroup(s, HEARTS_HAND);
          const CardBasic card = Basic(rec->GetTopCard());
          // No landing callback is given, since step 2 re-aligns the hand itself. If the animation
          // cannot start, the step stays 0 and the same card is tried again.
          if (hearts_->AnimInsertCard(s, Hearts::SeatBit(s), rec, hand, SortedInsertIndex(hand, card), 1, kSortSpeed,
                                      nullptr, nullptr) >= 0) {
            r.sorting_step = 2;
          }
        } else {
          CardBasic* list = r.hand_list;
          memset(list, 0xFF, sizeof(r.hand_list));
          CardGroup* hand = hearts_->GetCardGroup(s, HEARTS_HAND);
          for (int i = 0; i < hand->GetNumCards() && i < GS_MAX_CARDS_IN_HAND; i++) list[i] = Basic(hand->GetCard(i));
          r.sorting_step = 1;
        }
        break;
      case 1: r.sorting_step = 3; break;
      case 2:
        RealignHand(s);
        r.sorting_step = 0;
        break;
      case 3: r.sorting_step = 4; break;
      default: break;
    }
  }
  for (int s = 0; s < n; s++) {
    if (b->seats[s].sorting_step != 4) return;
  }
  b->phase = PASS_STATE_DONE;
}

// Raises a card along its own upright direction and stores its home position in saved, which needs
// room for three floats. An unrotated card moves by (0, 3); one turned a quarter counterclockwise
// moves by (-3, 0).
void Passing::ExtrudeCardFromHand(Card* card, float* saved) {
  if (!card || !saved) return;
  const Vector3d* home = card->GetOrigPos();
  saved[0] = home->x;
  saved[1] = home->y;
  saved[2] = home->z;
  const float a = card->GetRot()->z;
  card->SetOrigPos(home->x - kRaise * sinf(a), home->y + kRaise * cosf(a), home->z, 1);
  if (card->GetGroup()) card->GetGroup()->InvalidateLayout();
}

// Expects the values ExtrudeCardFromHand stored for this same card.
void Passing::RestoreExtrudedCardPos(Card* card, const float* saved) {
  if (!card || !saved) return;
  // The card moves back by what the raise moved it: its place in the hand's
  // fan is its own, not the saved home.
  card->SetOrigPos(saved[0], saved[1], saved[2], 1);
  if (card->GetGroup()) card->GetGroup()->InvalidateLayout();
}

// Moves the raise to the card under the pointer. Nothing happens while the pointer stays on the
// same card, so the card does not drop and rise again.
void Passing::SelectCardUnderMouse() {
  const int local = hearts_->GetLocalSeat();
  if (local < 0) return;
  CardGroup* hand = hearts_->GetCardGroup(local, HEARTS_HAND);
  PassBlock* b = Block();
  const int before = b->raised;
  // The raised card stays raised while the pointer is still on it.
  const int under = hearts_->GetCardNumberInGroupThatCursorIsOver(hand);
  if (under == before) return;
  // There is room for just one saved home position, so the old card has to be lowered before the
  // next one overwrites it.
  CancelHoverCardSelect();
  if (under >= 0) {
    ExtrudeCardFromHand(hand->GetCard(under), b->raised_home);
    b->raised = static_cast<EngInt8>(under);
  }
  hearts_->GetHost()->MovementOccurred();
}

// Safe to call with nothing raised. It finds the card by index, so it must run before the hand
// gains, loses or reorders cards.
void Passing::CancelHoverCardSelect() {
  PassBlock* b = Block();
  const int local = hearts_->GetLocalSeat();
  if (local >= 0 && b->raised >= 0) {
    RestoreExtrudedCardPos(hearts_->GetCardGroup(local, HEARTS_HAND)->GetCard(b->raised), b->raised_home);
  }
  b->raised = -1;
}

// Cards react to the pointer only while another one could be chosen. Both the pile and count are
// checked, because count falls behind the pile while a card is landing.
void Passing::MoveMouse() {
  const int local = hearts_->GetLocalSeat();
  PassBlock* b = Block();
  if (local < 0 || b->phase != PASS_STATE_CHOOSING) return;
  const PassSeatRecord& r = b->seats[local];
  const int ctp = CardsToPass();
  if (hearts_->GetCardGroup(local, HEARTS_PASS)->GetNumCards() < ctp && !SeatMoving(local) && r.undo_step == 0 &&
      r.count < ctp) {
    SelectCardUnderMouse();
  }
}

// A press does one of three things: accepts the received cards during delivery, passes the raised
// card, or asks for an undo by clicking the pass pile.
void Passing::MouseButtonPressed(char button, char pressed, char) {
  if (button != 0 || !pressed) return;
  const int local = hearts_->GetLocalSeat();
  if (local < 0) return;
  if (!hearts_->HasGameClient(local)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No client.");
    return;
  }
  hearts_->GetHost()->MovementOccurred();
  PassBlock* b = Block();
  PassSeatRecord& r = b->seats[local];
  const double now = eng_main_current_time;
  if (b->phase == PASS_STATE_DELIVERING) {
    if (r.delivery_step == 4) {
      hearts_->SetPlayersInactive(local);
      hearts_->SetStatusBarText(nullptr);
      r.delivery_step = 5;
    }
    return;
  }
  if (b->phase != PASS_STATE_CHOOSING) return;
  CardGroup* hand = hearts_->GetCardGroup(local, HEARTS_HAND);
  CardGroup* pile = hearts_->GetCardGroup(local, HEARTS_PASS);
  const int ctp = CardsToPass();
  // Kept in a local because CancelHoverCardSelect resets the block's value to -1 before the card
  // is read from the hand.
  const int raised = b->raised;
  if (raised >= 0 && raised < hand->GetNumCards()) {
    if (r.undo_step || SeatMoving(local) || pile->GetNumCards() >= ctp || r.count >= ctp) return;
    const bool first = r.count == 0;
    CancelHoverCardSelect();
    r.chosen[r.count] = Basic(hand->GetCard(raised));
    // Restarts the wait on each pick, so the send follows the latest card.
    r.send_time = now + kSendDelay;
    PassCardToDiscardPile(local);
    hearts_->SetPlayersInactive(local);
    if (first) {
      const GameServerVars* v = hearts_->GetVars();
      for (int s = 0; s < v->num_players; s++) {
        // At the local player's first pick, computer seats due to act soon are held back by 0.5. A
        // seat whose start already lies 0.5 or more ahead is left alone, which limits the push.
        if (s != local && v->players[s].type == 1 && hearts_->HasGameClient(s) && start_[s] < now + 0.5) {
          start_[s] += 0.5;
        }
      }
    }
    return;
  }
  // A nonzero send time means the newest card has not been sent yet. After the message has gone
  // the time is zero and a click on the pile does nothing. TickLocal carries out the undo.
  if (r.send_time != 0.0 && r.count >= 1 && hearts_->GetCardNumberInGroupThatCursorIsOver(pile) >= 0) {
    r.undo_step = 1;
  }
}

// Tells whether the local player has gone 90 without completing the pass, in network games only.
// The first call starts the count, as zero means not started: begun at 100, it reports from 190
// on. Once all cards are passed it gives 0.
char Passing::LocalPlayerTimedOut(char reset) {
  if (reset) idle_since_ = 0.0;
  const int local = hearts_->GetLocalSeat();
  if (!hearts_->GetVars() || local < 0) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (hearts_->GetGameType() != HEARTS_GAME_NETWORK) return 0;
  const double now = eng_main_current_time;
  if (idle_since_ == 0.0) idle_since_ = now;
  if (Block()->seats[local].count >= CardsToPass()) return 0;
  return now - idle_since_ >= 90.0 ? 1 : 0;
}

// Answers the server's request for a seat's pass. The server's hand and pass cards are compared
// with this table's: if they agree, the pass made so far is sent again, and if not, the server's
// cards replace those here.
void Passing::IncomingNeedCardsPassedMsgFromServer(const GsMsgNeedCardsPassed* msg) {
  const GameServerVars* v = hearts_->GetVars();
  if (!msg || !v || msg->seat < 0 || msg->seat >= v->num_players) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad player %d.", msg ? msg->seat : -1);
    return;
  }
  const int seat = msg->seat;
  // The server would not ask for a pass before the deal is over, so the state held here is behind
  // and a newer one is requested.
  if (v->main_state <= GS_MS_DEALING) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Vars state is %d.", v->main_state);
    GameClient* c = hearts_->GetGameClient(hearts_->GetLocalSeat());
    if (c) c->NeedToUpdateVarsFromServer(2, 0);
    return;
  }
  // This table has passed and waits for play, but the server still asks
  // for this machine's seat's pass (it has an older one): the pass goes
  // again, as this table made it.
  PassSeatRecord& done = Block()->seats[seat];
  if (hearts_->GetMainState() == TABLE_MS_READY_TO_PLAY && v->main_state == GS_MS_PASSING &&
      hearts_->HasGameClient(seat) && done.count >= CardsToPass()) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Sending P%d's pass again.", seat);
    SendCards(seat, done.count);
    return;
  }
  if (hearts_->GetMainState() != TABLE_MS_PASSING) {
    DebugNoteAlt(0, __PRETTY_FUNCTION__, "Not in passing state yet (%d).", hearts_->GetMainState());
    return;
  }
  CardBasic all[GS_MAX_CARDS_IN_HAND + GS_MAX_CARDS_TO_PASS];
  int n = 0;
  for (int i = 0; i < msg->hand_count && i < GS_MAX_CARDS_IN_HAND; i++) all[n++] = msg->hand[i];
  for (int i = 0; i < msg->pass_count && i < GS_MAX_CARDS_TO_PASS; i++) all[n++] = msg->pass[i];
  CardGroup* hand = hearts_->GetCardGroup(seat, HEARTS_HAND);
  CardGroup* pile = hearts_->GetCardGroup(seat, HEARTS_PASS);
  // Hand and pass are compared as one set, so cards already passed here but unknown to the server
  // are no mismatch: 13 and 0 there agrees with 11 and 2 here. On a difference the animations are
  // finished first, as cards in flight may be the cause, and the test is repeated.
  if (!SameSets(hand, pile, all, n)) {
    hearts_->FinishAnyAnimations();
    if (hand->GetNumCards() + pile->GetNumCards() != n) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Num cards not ok (%d != %d)", hand->GetNumCards() + pile->GetNumCards(), n);
    }
  }
  PassSeatRecord& r = Block()->seats[seat];
  if (!SameSets(hand, pile, all, n)) {
    // Lowers the raised card while its index still refers to the old hand.
    if (seat == hearts_->GetLocalSeat()) CancelHoverCardSelect();
    Hearts_FillCardGroupFromBasicCards(hand, msg->hand, msg->hand_count, hearts_->IsHandFaceUp(seat));
    Hearts_FillCardGroupFromBasicCards(pile, msg->pass, msg->pass_count, hearts_->IsHandFaceUp(seat));
    memset(r.chosen, 0xFF, sizeof(r.chosen));
    for (int i = 0; i < msg->pass_count && i < 3; i++) r.chosen[i] = msg->pass[i];
    // count has to equal the new pile, or the checks in TickLocal and TickShown would report a
    // mismatch.
    r.count = msg->pass_count;
    repairs_in_row_++;
    DebugErrorAlt(__PRETTY_FUNCTION__, "[W%d] Hand not ok.", repairs_in_row_);
    // One repair is given a chance to work. A second in a row, with no matching request between
    // them, asks for the whole state instead.
    if (repairs_in_row_ >= 2) {
      repairs_in_row_ = 0;
      hearts_->SendNeedSyncMessageToServer();
    }
    return;
  }
  repairs_in_row_ = 0;
  if (r.count == 0) {
    if (seat != hearts_->GetLocalSeat()) {
      DebugNoteAlt(0, __PRETTY_FUNCTION__, "P%d has not passed any cards yet.", seat);
    } else {
      DebugNoteAlt(0, __PRETTY_FUNCTION__, "We (P%d) have not passed any cards yet.", seat);
      if (Block()->phase >= PASS_STATE_SORTING) {
        DebugNoteAlt(0, __PRETTY_FUNCTION__, "Reverting to previous passing state.");
        Block()->phase = PASS_STATE_DELIVERING;
      }
    }
    return;
  }
  if (!hearts_->HasGameClient(seat)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No game client for player %d.", seat);
    return;
  }
  SendCards(seat, r.count);
}
