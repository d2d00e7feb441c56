// Card animation: four slots of flying cards (moves between groups, group
// repositioning, swaps, insertions and custom animations), advanced once a
// frame by the frame time and drawn after the table.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Cards.h"
#include "EngDebug.h"
#include "EngMainClock.h"

// Runs card flights in a fixed set of slots. A set-up method fills the current slot with one
// record per moving card, holding its start card, end card and indices, and AnimSetFinalSettings
// then switches the slot on. Each tick passes the elapsed seconds to the routine for the slot's
// kind, which takes cards out of their groups, advances a fraction t from 0 to 1 and puts the
// cards into their end groups. AnimEnd clears the slot and then runs the callbacks, which may set
// up the next animation. When no running animation is drawn, the tick jumps from one start or
// landing to the next.
static const float kPi = 3.14159265358979f;

// Difference of two angles in (-pi, pi].
static float AngleDiff(float from, float to) {
  // Wraps the plain difference by whole turns so that a card takes the short way round. From 3.0
  // to -3.0 the raw difference is -6.0, and adding 2 pi gives about 0.28. Exactly -pi becomes +pi.
  float d = to - from;
  while (d > kPi) d -= 2 * kPi;
  while (d <= -kPi) d += 2 * kPi;
  return d;
}

void Cards::AnimResetVars() {
  overall_speed_ = 1;
  // The speed is read through a pointer, which starts out on the object's own value, so a caller's
  // variable can later take its place.
  overall_speed_src_ = &overall_speed_;
  for (int i = 0; i < CARDS_NUM_ANIMS; i++) {
    end_or_cancel_cb_[i] = nullptr;
    end_or_cancel_context_[i] = nullptr;
  }
  sound_cb_ = nullptr;
  sound_context_ = nullptr;
  sound_args_cb_ = nullptr;
  sound_args_context_ = nullptr;
  // Slot 0 receives set-ups until SetAnimationSetupNumber picks another.
  setup_slot_ = 0;
  // Timed moves start this many cards a second at overall speed 1.
  timed_rate_ = 3;
  rotate_direction_ = 0;
  extra_height_ = 3;
  pre_final_cb_ = nullptr;
  pre_final_arg_ = nullptr;
  started_ended_cb_ = nullptr;
  started_ended_context_ = nullptr;
}

char Cards::CheckSlot(int slot, const char* func) {
  if (slot < 0 || slot >= CARDS_NUM_ANIMS) {
    DebugErrorAlt(func, "Bad animation number %d", slot);
    return 0;
  }
  return 1;
}

char Cards::SetAnimationSetupNumber(int slot) {
  if (!CheckSlot(slot, __PRETTY_FUNCTION__)) return 0;
  // The slot stays selected for later set-up calls, and for the setters that take no slot number,
  // until it is changed again.
  setup_slot_ = slot;
  return 1;
}

void Cards::AnimSetOverallSpeed(float speed) {
  overall_speed_ = speed;
  // Setting a speed here also drops a variable registered earlier, which would otherwise go on
  // deciding the speed.
  overall_speed_src_ = &overall_speed_;
}

// Keeps the pointer, not the value, so changes to the caller's variable affect animations already
// running. The variable must therefore outlive its registration. Passing null goes back to the
// object's own speed.
void Cards::AnimRegisterOverallSpeedVariable(float* speed) { overall_speed_src_ = speed ? speed : &overall_speed_; }

void Cards::SetAnimPlaySoundCallback(CARDS_ANIM_PLAY_SOUND_CB cb, void* context) {
  sound_cb_ = cb;
  sound_context_ = context;
}

void Cards::SetAnimPlaySoundWithArgsCallback(CARDS_ANIM_PLAY_SOUND_ARGS_CB cb, void* context) {
  sound_args_cb_ = cb;
  sound_args_context_ = context;
}

// The callback is stored by slot outside the animation record, so it stays registered when AnimEnd
// clears the slot and serves later animations there too.
char Cards::RegisterOnEndOrCancelCB(int slot, CARDS_ANIM_FINISHED_CB cb, void* context) {
  if (!CheckSlot(slot, __PRETTY_FUNCTION__)) return 0;
  end_or_cancel_cb_[slot] = cb;
  end_or_cancel_context_[slot] = context;
  return 1;
}

char Cards::RegisterOnEndOrCancelCB(CARDS_ANIM_FINISHED_CB cb, void* context) {
  return RegisterOnEndOrCancelCB(setup_slot_, cb, context);
}

void Cards::AnimSetRotateDirectionForAllAnimations(char flag) {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Check horz card textures correct");
  rotate_direction_ = flag;
}

char Cards::AnimSetRotateDirectionForCurrentAnimation(char flag) {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Check horz card textures correct");
  if (!anims_[setup_slot_]->on) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Animation not on");
    return 0;
  }
  // AnimSetFinalSettings copies the general direction into the slot during set-up, so the override
  // for one animation has to come after it. That is why the slot must already be on.
  anims_[setup_slot_]->rotate_direction = flag;
  return 1;
}

void Cards::AnimSetPreFinalSetupCallback(CARDS_ANIM_PRE_FINAL_CB cb, void* arg) {
  // Holds for one animation: AnimSetFinalSettings forgets the callback just before calling it.
  pre_final_cb_ = cb;
  pre_final_arg_ = arg;
}

void Cards::AnimSetAnyAnimStartedOrEndedCallback(CARDS_ANIM_STARTED_ENDED_CB cb, void* context) {
  started_ended_cb_ = cb;
  started_ended_context_ = context;
}

// Call this after the set-up method, because set-up stores its own finished callback in the slot
// and would replace one set earlier. With only_if_none set, an existing callback is kept and 0 is
// returned; complain decides whether that is also logged.
char Cards::AnimSetFinishedCB(int slot, CARDS_ANIM_FINISHED_CB cb, void* context, char only_if_none, char complain) {
  if (!CheckSlot(slot, __PRETTY_FUNCTION__)) return 0;
  _CardsAnim* a = anims_[slot];
  if (only_if_none && a->finished_cb) {
    if (complain) DebugErrorAlt(__PRETTY_FUNCTION__, "Already set");
    return 0;
  }
  // A missing context gives a warning and nothing more; the callback is still stored.
  if (cb && !context) DebugWarning(__PRETTY_FUNCTION__, "Warning: no context.");
  a->finished_cb = cb;
  a->finished_context = context;
  return 1;
}

char Cards::AnimSetFinishedCB(CARDS_ANIM_FINISHED_CB cb, void* context, char only_if_none, char complain) {
  return AnimSetFinishedCB(setup_slot_, cb, context, only_if_none, complain);
}

// Follows the same rules as AnimSetFinishedCB. AnimEnd calls this one second, after the finished
// callback has returned.
char Cards::AnimSetPostFinishedCB(int slot, CARDS_ANIM_FINISHED_CB cb, void* context, char only_if_none,
                                  char complain) {
  if (!CheckSlot(slot, __PRETTY_FUNCTION__)) return 0;
  _CardsAnim* a = anims_[slot];
  if (only_if_none && a->post_finished_cb) {
    if (complain) DebugErrorAlt(__PRETTY_FUNCTION__, "Already set");
    return 0;
  }
  if (cb && !context) DebugWarning(__PRETTY_FUNCTION__, "Warning: no context.");
  a->post_finished_cb = cb;
  a->post_finished_context = context;
  return 1;
}

char Cards::AnimSetPostFinishedCB(CARDS_ANIM_FINISHED_CB cb, void* context, char only_if_none, char complain) {
  return AnimSetPostFinishedCB(setup_slot_, cb, context, only_if_none, complain);
}

char Cards::AnimIsFinishedCBSetup(int slot) {
  // An out-of-range number, such as -1, means the slot currently selected for set-up.
  if (slot < 0 || slot >= CARDS_NUM_ANIMS) slot = setup_slot_;
  return anims_[slot]->finished_cb != nullptr;
}

char Cards::AnimIsPostFinishedCBSetup(int slot) {
  if (slot < 0 || slot >= CARDS_NUM_ANIMS) slot = setup_slot_;
  return anims_[slot]->post_finished_cb != nullptr;
}

char Cards::AnimSetSoundsForAllCards(int start_sound, int end_sound) {
  // Works on the selected slot and needs it to be on, since the card records and their count are
  // filled by the set-up before that.
  _CardsAnim* a = anims_[setup_slot_];
  if (!a->on) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Animation not on");
    return 0;
  }
  for (int i = 0; i < a->num_cards; i++) {
    // Sounds are stored one higher so that 0 can mean silence. Sound 0 is stored as 1, sound 4 as
    // 5, and any negative number as 0. AnimDoPlaySound subtracts the one again.
    a->cards[i].start_sound = start_sound < 0 ? 0 : start_sound + 1;
    a->cards[i].end_sound = end_sound < 0 ? 0 : end_sound + 1;
  }
  return 1;
}

char Cards::AnimSetSoundsForAllCardsCB(CARDS_ANIM_GET_SOUND_NUM_CB start_cb, CARDS_ANIM_GET_SOUND_NUM_CB end_cb,
                                       void* context) {
  _CardsAnim* a = anims_[setup_slot_];
  if (!a->on) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Animation not on");
    return 0;
  }
  for (int i = 0; i < a->num_cards; i++) {
    // A missing callback counts as -1, which the lines below store as no sound. Otherwise the
    // callback picks a sound for each card from its record and index.
    const int s = start_cb ? start_cb(&a->cards[i], i, context) : -1;
    const int e = end_cb ? end_cb(&a->cards[i], i, context) : -1;
    a->cards[i].start_sound = s < 0 ? 0 : s + 1;
    a->cards[i].end_sound = e < 0 ? 0 : e + 1;
  }
  return 1;
}

// Set-up methods call this first, so that a running animation is refused before Prepare touches
// its records. The caller passes its own name for the log.
char Cards::AnimCheckCanSetup(const char* func) {
  if (anims_[setup_slot_]->on) {
    DebugErrorAlt(func, "Animation already on");
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Set-up

char Cards::AnimMoveCardsFromGroupToGroup(int count, int at_once, char timed, int order, CardGroup* from,
                                          CardGroup* to, int s, int face_up, float speed, CARDS_ANIM_FINISHED_CB cb,
                                          void* context, char call_adjust) {
  const char* fn = __PRETTY_FUNCTION__;
  if (!AnimCheckCanSetup(fn)) return 0;
  if (count <= 0 || speed <= 0) {
    DebugErrorAlt(fn, "Invalid num cards or speed");
    return 0;
  }
  // This check also guards the index arithmetic below, which counts back from the end of the from
  // group.
  if (!from || from->GetNumCards() < count) {
    DebugErrorAlt(fn, "Invalid from cards");
    return 0;
  }
  if (!to) {
    DebugErrorAlt(fn, "Invalid \"to\" cards (1)");
    return 0;
  }
  // A move within one group does not raise its count, so the room check applies to different
  // groups.
  if (to != from && to->GetNumCards() + count > to->GetMaxNumCards()) {
    DebugErrorAlt(fn, "Invalid \"to\" cards (2)");
    return 0;
  }
  if (!timed && at_once != 1 && s >= 0) {
    DebugErrorAlt(fn, "Can only move a bunch of cards together from the end of a group");
  }
  _CardsAnim* a = anims_[setup_slot_];
  a->Prepare(count);
  if (at_once < 1) at_once = 1;
  // An untimed move of several cards is flown as one block, so at_once has to equal the whole
  // count. The order is kept for the landing, where it decides which card joins the group first.
  if (at_once > 1 && !timed) {
    if (at_once != count) {
      DebugErrorAlt(fn, "Moving subset of cards not supported");
      return 0;
    }
    a->group_move = 1;
    a->group_order = static_cast<EngUInt8>(order);
  }
  a->timed = timed ? 1 : 0;
  const int Lf = from->GetNumCards(), Lt = to->GetNumCards();
  const bool same = from == to;
  for (int i = 0; i < count; i++) {
    int fi, ti;
    if (same) {
      // Within one group the targets run down from the last place. With ten cards, a count of 3
      // and s at 2, cards 2, 3 and 4 go to places 9, 8 and 7.
      fi = s < 0 ? Lf - 1 - i : s + i;
      ti = Lf - 1 - i;
    } else if (timed && order == 1) {
      // Keeps the cards in their order while they leave one by one. With ten cards in from, five
      // in to, a count of 3 and s negative, cards 7, 8 and 9 go to places 5, 6 and 7. With s at 2,
      // the cards are taken as 4, 3, 2 instead.
      fi = s < 0 ? Lf - count + i : s + count - 1 - i;
      ti = Lt + i;
    } else if (order == 2) {
      // Also keeps the order, but lists the cards from the top down: with the same ten and five
      // cards, 9, 8 and 7 go to 7, 6 and 5. The last record then has the lowest target, so a group
      // move adds the records in reverse.
      fi = s < 0 ? Lf - 1 - i : s + i;
      ti = Lt + count - 1 - i;
    } else {
      // Deals from the top so that the order is reversed: with ten and five cards, 9, 8 and 7 go
      // to places 5, 6 and 7.
      fi = s < 0 ? Lf - 1 - i : s + i;
      ti = Lt + i;
    }
    if (fi < 0 || fi >= Lf || ti < 0 || ti >= CARDS_GROUP_MAX_CARDS) {
      DebugErrorAlt(fn, "Internal error.");
      // Earlier passes may already have filled some records, so the slot is cleared before giving
      // up.
      a->Clear();
      return 0;
    }
    CardsAnimCard& c = a->cards[i];
    c.from_group = from;
    c.to_group = to;
    c.from_index = fi;
    c.to_index = ti;
    c.start_card.CopyFromOtherCard(from->GetCard(fi));
    c.start_card.SetOwner(this);
    // Between different groups this index is at or past the to group's present count, so the
    // record describes a place that the card will fill later.
    Card* slot = to->GetCard(ti, 1);
    c.end_card.CopyFromOtherCard(slot);
    c.end_card.SetOwner(this);
    if (call_adjust) CallCardAdjustments(slot);
    // A negative face_up keeps the face that the card has now; 0 and 1 set it. The copied end
    // record would otherwise bring its own face with it.
    c.end_card.SetFaceUp(face_up < 0 ? c.start_card.IsFaceUp() : static_cast<char>(face_up));
    c.speed = speed;
  }
  a->num_cards = count;
  a->cards_at_once = at_once;
  a->kind = CARDS_ANIM_MOVE;
  a->turn_direction = from->GetLayoutFlag();
  a->finished_cb = cb;
  a->finished_context = context;
  AnimSetFinalSettings(setup_slot_);
  return 1;
}

char Cards::AnimMoveCardsFromGroupToGroup(int count, int at_once, int order, CardGroup* from, CardGroup* to,
                                          int face_up, float speed, CARDS_ANIM_FINISHED_CB cb, void* context,
                                          char call_adjust) {
  return AnimMoveCardsFromGroupToGroup(count, at_once, 0, order, from, to, -1, face_up, speed, cb, context,
                                       call_adjust);
}

char Cards::AnimMoveSingleCardFromGroupToGroup(CardGroup* from, CardGroup* to, int face_up, float speed,
                                               CARDS_ANIM_FINISHED_CB cb, void* context, char call_adjust) {
  // Takes one card from the end of the from group, as the from index of -1 selects the last card,
  // and moves it untimed.
  return AnimMoveCardsFromGroupToGroup(1, 1, 0, 1, from, to, -1, face_up, speed, cb, context, call_adjust);
}

char Cards::AnimMoveSingleCardFromGroupToGroup(CardGroup* from, CardGroup* to, int from_index, int face_up,
                                               float speed, CARDS_ANIM_FINISHED_CB cb, void* context,
                                               char call_adjust) {
  return AnimMoveCardsFromGroupToGroup(1, 1, 0, 1, from, to, from_index, face_up, speed, cb, context, call_adjust);
}

// Opens a set-up in three steps: Begin fixes the count and speed, AddCard is called exactly count
// times, and End starts the flight. The slot is not on until End, so the prepared mark is what
// lets the other two calls through.
char Cards::AnimMoveCardsBetweenGroupsBegin(int count, int at_once, float speed, CARDS_ANIM_FINISHED_CB cb,
                                            void* context) {
  const char* fn = __PRETTY_FUNCTION__;
  if (!AnimCheckCanSetup(fn)) return 0;
  if (count <= 0 || count > CARDS_GROUP_MAX_CARDS) {
    DebugErrorAlt(fn, "Invalid num cards: %d", count);
    return 0;
  }
  if (speed <= 0) {
    DebugErrorAlt(fn, "Invalid speed: %f", static_cast<double>(speed));
    return 0;
  }
  _CardsAnim* a = anims_[setup_slot_];
  a->Prepare(count);
  if (at_once > 1) {
    if (at_once != count) {
      DebugErrorAlt(fn, "Moving subset of cards not supported");
      return 0;
    }
    // Cards that fly together are handled as a block. Order 1 means they join their groups in the
    // order in which they were added.
    a->group_move = 1;
    a->group_order = 1;
  }
  if (cb && !context) DebugWarning(fn, "Warning: no context.");
  a->kind = CARDS_ANIM_MOVE;
  a->num_cards = count;
  a->cards_at_once = at_once < 1 ? 1 : at_once;
  a->speed = speed;
  a->finished_cb = cb;
  a->finished_context = context;
  a->prepared = 1;
  // Until End is called, progress counts the cards added so far. Afterwards it follows the flight.
  a->progress = 0;
  return 1;
}

char Cards::AnimMoveCardsBetweenGroupsAddCard(CardGroup* from, int from_index, CardGroup* to, int to_index,
                                              int face_up, char call_adjust) {
  const char* fn = __PRETTY_FUNCTION__;
  _CardsAnim* a = anims_[setup_slot_];
  if (!a->prepared) {
    DebugErrorAlt(fn, "Not prepared");
    return 0;
  }
  if (!from || from_index < 0 || from_index >= from->GetNumCards()) {
    DebugErrorAlt(fn, "Invalid from card");
    return 0;
  }
  // An index of -1 is accepted and means that the place is not known yet. For a timed move,
  // AnimComputeTimedFinalPlaces replaces it with the next free place.
  if (!to || to_index < -1 || to_index > to->GetMaxNumCards() - 1) {
    DebugErrorAlt(fn, "Invalid \"to\" card");
    return 0;
  }
  if (a->progress >= a->num_cards) {
    DebugErrorAlt(fn, "Too many cards being added (%d)", a->progress);
    return 0;
  }
  if (from == to) {
    DebugErrorAlt(fn, "Same groups not supported.");
    return 0;
  }
  // The record is claimed after the checks on the arguments, so a refused call does not use up one
  // of the announced cards.
  CardsAnimCard& c = a->cards[a->progress++];
  c.from_group = from;
  c.to_group = to;
  c.from_index = from_index;
  c.to_index = to_index;
  c.start_card.CopyFromOtherCard(from->GetCard(from_index));
  c.start_card.SetOwner(this);
  if (to_index >= 0) {
    c.end_card.CopyFromOtherCard(to->GetCard(to_index, 1));
  } else {
    // With no target index there is no record to copy, so the end card starts blank and receives
    // just its face and any adjustments.
    c.end_card.Reset();
  }
  c.end_card.SetOwner(this);
  if (call_adjust) CallCardAdjustments(&c.end_card);
  // Set after the adjustments so that the requested face has the last word.
  c.end_card.SetFaceUp(face_up < 0 ? c.start_card.IsFaceUp() : static_cast<char>(face_up));
  c.speed = a->speed;
  return 1;
}

char Cards::AnimMoveCardsBetweenGroupsEnd(char timed) {
  const char* fn = __PRETTY_FUNCTION__;
  _CardsAnim* a = anims_[setup_slot_];
  if (!a->prepared) {
    DebugErrorAlt(fn, "Not prepared");
    return 0;
  }
  // Stopping short would leave records with no card in them, so the count must match the number
  // given to Begin.
  if (a->progress != a->num_cards) {
    DebugErrorAlt(fn, "Incorrect number of cards added");
    return 0;
  }
  // Closes the set-up, so a late AddCard is refused instead of writing into a running animation.
  a->prepared = 0;
  a->timed = timed ? 1 : 0;
  AnimSetFinalSettings(setup_slot_);
  return 1;
}

// Slides the cards of one group to the places of a fresh layout. The turn argument also changes
// faces: 1 flips each card, 2 turns them face down, 3 turns them face up, and other values leave
// them as they are.
char Cards::AnimRelaignCardsInGroup(CardGroup* group, float speed, int turn, CARDS_ANIM_FINISHED_CB cb,
                                    void* context, char call_adjust, char use_gaps, float g0, float g1, float g2,
                                    float g3) {
  const char* fn = __PRETTY_FUNCTION__;
  if (!AnimCheckCanSetup(fn)) return 0;
  if (!group) return 0;
  const int kind = group->GetAlignType();
  if (kind != CARDS_ALIGN_HORZ_CENTRED && kind != CARDS_ALIGN_ARC && kind != CARDS_ALIGN_ARC_MIRRORED &&
      kind != CARDS_ALIGN_SPREAD_FAN) {
    DebugErrorAlt(fn, "Not supported for that alignment");
    return 0;
  }
  if (speed <= 0) {
    DebugErrorAlt(fn, "Invalid speed");
    return 0;
  }
  const int n = group->GetNumCards();
  if (n == 0) {
    // An empty group has nothing to move, so the callback runs at once, before this method
    // returns, and the slot is not switched on.
    if (cb) cb(setup_slot_, context);
    return 1;
  }
  _CardsAnim* a = anims_[setup_slot_];
  if (!motion_drawn_) {
    // Nobody sees the cards slide: they take their new places and faces now,
    // and the first card times the animation.
    a->Prepare(1);
    group->RefreshAlignment(n, use_gaps, g0, g1, g2, g3);
    for (int i = 0; i < n; i++) {
      // These are the group's real records, so turns and adjustments take effect immediately
      // instead of at the end of a flight.
      Card* rec = group->GetCard(i);
      if (turn == 1) rec->SetFaceUp(!rec->IsFaceUp());
      if (turn == 2) rec->SetFaceUp(0);
      if (turn == 3) rec->SetFaceUp(1);
      if (call_adjust) CallCardAdjustments(rec);
    }
    CardsAnimCard& c = a->cards[0];
    c.from_group = c.to_group = group;
    c.speed = speed;
    a->num_cards = 1;
    a->kind = CARDS_ANIM_REPOSITION;
    a->realign_with_gaps = use_gaps;
    a->gaps[0] = g0;
    a->gaps[1] = g1;
    a->gaps[2] = g2;
    a->gaps[3] = g3;
    a->finished_cb = cb;
    a->finished_context = context;
    AnimSetFinalSettings(setup_slot_);
    return 1;
  }
  a->Prepare(n);
  // The old places are saved first, because RefreshAlignment overwrites them in the group's own
  // records.
  for (int i = 0; i < n; i++) {
    a->cards[i].start_card.CopyFromOtherCard(group->GetCard(i));
    a->cards[i].start_card.SetOwner(this);
  }
  // The real group is laid out to find out where the cards will end. The loop below copies those
  // places and then puts the records back.
  group->RefreshAlignment(n, use_gaps, g0, g1, g2, g3);
  for (int i = 0; i < n; i++) {
    CardsAnimCard& c = a->cards[i];
    Card* rec = group->GetCard(i);
    c.end_card.CopyFromOtherCard(rec);
    c.end_card.SetOwner(this);
    if (turn == 1) c.end_card.SetFaceUp(!c.end_card.IsFaceUp());
    if (turn == 2) c.end_card.SetFaceUp(0);
    if (turn == 3) c.end_card.SetFaceUp(1);
    if (call_adjust) CallCardAdjustments(&c.end_card);
    c.from_group = c.to_group = group;
    c.from_index = c.to_index = i;
    c.speed = speed;
    // Back to where the card was, so it moves from there (the layout changes
    // a record's place, turn and two-sided mark only).
    rec->SetPos(c.start_card.GetPos());
    rec->SetRot(c.start_card.GetRot());
    rec->SetTwoSided(c.start_card.IsTwoSided());
  }
  // The records are back at their old places and no longer match the layout just made, so the
  // group is told that its layout does not hold.
  group->InvalidateLayout();
  a->num_cards = n;
  a->kind = CARDS_ANIM_REPOSITION;
  a->realign_with_gaps = use_gaps;
  a->gaps[0] = g0;
  a->gaps[1] = g1;
  a->gaps[2] = g2;
  a->gaps[3] = g3;
  a->turn_direction = group->GetLayoutFlag();
  a->finished_cb = cb;
  a->finished_context = context;
  AnimSetFinalSettings(setup_slot_);
  return 1;
}

char Cards::AnimSwapTwoCardsInAGroup(CardGroup* group, int first, int second, CARDS_ANIM_FINISHED_CB cb,
                                     void* context, float speed, char call_adjust) {
  const char* fn = __PRETTY_FUNCTION__;
  if (!AnimCheckCanSetup(fn)) return 0;
  if (!group || first < 0 || second < 0 || first >= group->GetNumCards() || second >= group->GetNumCards() ||
      first == second) {
    DebugErrorAlt(fn, "Invalid Parameters");
    return 0;
  }
  // A stack is refused, so the end places below come from groups with some other alignment.
  if (group->GetAlignType() == CARDS_ALIGN_STACK) {
    DebugErrorAlt(fn, "Not supported for that alignment");
    return 0;
  }
  _CardsAnim* a = anims_[setup_slot_];
  a->Prepare(2);
  // Each card's target is the other card's index. With first 2 and second 5, record 0 goes from 2
  // to 5 and record 1 from 5 to 2.
  const int idx[2] = {first, second};
  for (int k = 0; k < 2; k++) {
    CardsAnimCard& c = a->cards[k];
    c.from_group = c.to_group = group;
    c.from_index = idx[k];
    c.to_index = idx[1 - k];
    c.start_card.CopyFromOtherCard(group->GetCard(idx[k]));
    c.start_card.SetOwner(this);
    c.end_card.CopyFromOtherCard(group->GetCard(idx[1 - k]));
    c.end_card.SetOwner(this);
    // The end record is a copy of the other card and carries that card's face, so the moving
    // card's own face is put back.
    c.end_card.SetFaceUp(c.start_card.IsFaceUp());
    if (call_adjust) CallCardAdjustments(&c.end_card);
    // Zero or negative speeds fall back to 1, that is one flight a second at overall speed 1.
    c.speed = speed > 0 ? speed : 1;
  }
  a->num_cards = 2;
  a->kind = CARDS_ANIM_SWAP;
  a->finished_cb = cb;
  a->finished_context = context;
  AnimSetFinalSettings(setup_slot_);
  return 1;
}

// Inserts the last card of one group into the middle of another. The to group's cards fly as well,
// since inserting can shift them all. Record 0 is the inserted card, and record k, from 1 on, is
// the to group's card k - 1.
char Cards::AnimInsertCardFromGroupIntoGroup(CardGroup* from, int from_index, CardGroup* to, int to_pos,
                                             int face_up, float speed, CARDS_ANIM_FINISHED_CB cb, void* context) {
  const char* fn = __PRETTY_FUNCTION__;
  if (!AnimCheckCanSetup(fn)) return 0;
  if (speed <= 0) {
    DebugErrorAlt(fn, "Invalid speed");
    return 0;
  }
  if (!from || from->GetNumCards() <= 0) {
    DebugErrorAlt(fn, "Invalid from cards");
    return 0;
  }
  if (from_index < 0) from_index = from->GetNumCards() - 1;
  // The first tick takes the card with RemoveCardFromEnd, so no card but the last will do.
  if (from_index != from->GetNumCards() - 1) {
    DebugErrorAlt(fn, "Invalid from card num %d", from_index);
    return 0;
  }
  if (!to) {
    DebugErrorAlt(fn, "Invalid \"to\" cards (1)");
    return 0;
  }
  if (to->GetNumCards() >= to->GetMaxNumCards()) {
    DebugErrorAlt(fn, "Invalid \"to\" cards (2)");
    return 0;
  }
  if (from == to) {
    DebugErrorAlt(fn, "Groups must be different");
    return 0;
  }
  const int Lt = to->GetNumCards();
  // A negative position appends the card after the to group's last one.
  if (to_pos < 0) to_pos = Lt;
  if (to_pos > Lt) {
    DebugErrorAlt(fn, "Invalid to card pos %d", to_pos);
    return 0;
  }
  _CardsAnim* a = anims_[setup_slot_];
  // One record for the inserted card and one for each card already in the to group.
  a->Prepare(Lt + 1);
  // The new layout: the card joins the to group for a moment.
  Card moving;
  moving.CopyFromOtherCard(from->GetCard(from_index));
  moving.SetOwner(this);
  if (face_up >= 0) moving.SetFaceUp(static_cast<char>(face_up));
  // The to group really takes the card here, so its layout gives the final place of every card.
  // The card is removed again below, once those places have been copied.
  to->InsertCard(&moving, to_pos, 0, 1, 1);
  for (int j = 0; j <= Lt; j++) {
    // Moving card 0 is the inserted card; 1.. the to group's cards in order.
    const int target = j;
    // Turns a final place into a record number. With four cards and to_pos 2, places 0 to 4 belong
    // to records 1, 2, 0, 3 and 4, so the old card 2, held in record 3, ends at place 3.
    const int k = j == to_pos ? 0 : (j < to_pos ? j + 1 : j);
    CardsAnimCard& c = a->cards[k];
    c.end_card.CopyFromOtherCard(to->GetCard(target));
    c.end_card.SetOwner(this);
    c.to_index = target;
  }
  // Takes the trial card out again, so the to group holds its own cards until the first tick.
  to->RemoveCard(to_pos, 1);
  CardsAnimCard& c0 = a->cards[0];
  c0.from_group = from;
  c0.to_group = to;
  c0.from_index = from_index;
  c0.start_card.CopyFromOtherCard(from->GetCard(from_index));
  c0.start_card.SetOwner(this);
  c0.speed = speed;
  for (int j = 0; j < Lt; j++) {
    CardsAnimCard& c = a->cards[j + 1];
    c.from_group = c.to_group = to;
    c.from_index = j;
    c.start_card.CopyFromOtherCard(to->GetCard(j));
    c.start_card.SetOwner(this);
    // Cards that just make room keep their face; face_up applies to the inserted card.
    c.end_card.SetFaceUp(c.start_card.IsFaceUp());
    c.speed = speed;
  }
  a->num_cards = Lt + 1;
  // Both the ticks and the drawing order need to know where the gap is.
  a->insert_pos = to_pos;
  a->kind = CARDS_ANIM_INSERT;
  a->turn_direction = from->GetLayoutFlag();
  a->finished_cb = cb;
  a->finished_context = context;
  AnimSetFinalSettings(setup_slot_);
  return 1;
}

char Cards::SetupCustomAnimation(int count, float speed, CARDS_ANIM_CB start_cb, CARDS_ANIM_CB frame_cb,
                                 CARDS_ANIM_CARD_CB card_start_cb, CARDS_ANIM_CARD_CB card_frame_cb,
                                 CARDS_ANIM_FINISHED_CB finished_cb, void* context, char /*flag*/) {
  const char* fn = __PRETTY_FUNCTION__;
  if (!AnimCheckCanSetup(fn)) return 0;
  if (count < 1 || count > CARDS_GROUP_MAX_CARDS) {
    DebugErrorAlt(fn, "Invalid num cards %d", count);
    return 0;
  }
  if (speed <= 0) {
    DebugErrorAlt(fn, "Invalid speed");
    return 0;
  }
  const int slot = setup_slot_;
  _CardsAnim* a = anims_[slot];
  a->Prepare(count);
  // No cards are copied in for a custom animation, so the records are emptied for the callbacks to
  // fill.
  a->ClearCardRecords(count);
  a->num_cards = count;
  a->kind = CARDS_ANIM_CUSTOM;
  a->speed = speed;
  a->custom_frame_cb = frame_cb;
  a->custom_frame_context = context;
  a->custom_card_cb = card_frame_cb;
  a->custom_card_context = context;
  a->finished_cb = finished_cb;
  a->finished_context = context;
  for (int i = 0; i < count; i++) a->cards[i].speed = speed;
  // This comes before the start callbacks because it resets progress, state and t. The callbacks
  // then find the slot already on, and what they write to the records is kept.
  AnimSetFinalSettings(slot);
  if (start_cb) start_cb(slot, context);
  if (card_start_cb) {
    for (int i = 0; i < count; i++) card_start_cb(i, &a->cards[i], context);
  }
  return 1;
}

char Cards::AnimComputeTimedFinalPlaces(_CardsAnim* a) {
  // Every moving card joins its to group for a moment, so that layouts that
  // re-centre see the final count; the places are read and the cards removed.
  CardGroup* touched[CARDS_GROUP_MAX_CARDS];
  int added[CARDS_GROUP_MAX_CARDS];
  int num_touched = 0;
  for (int i = 0; i < a->num_cards; i++) {
    CardsAnimCard& c = a->cards[i];
    // Cards that stay in their group do not change its count, so they need no trial place.
    if (!c.to_group || c.to_group == c.from_group) continue;
    // A given index must match the group's count at this moment, including cards that this loop
    // has already added. For a group of five, three cards must name 5, 6 and 7 in that order.
    if (c.to_index != -1 && c.to_index != c.to_group->GetNumCards()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unmatched to cards");
      return 0;
    }
    c.to_index = c.to_group->GetNumCards();
    if (!c.to_group->AddCard(&c.start_card, 0, 1, 0)) return 0;
    int t = 0;
    while (t < num_touched && touched[t] != c.to_group) t++;
    // Each to group is listed once, with the number of cards lent to it, so that it can be laid
    // out once and emptied of exactly those cards.
    if (t == num_touched) {
      touched[num_touched] = c.to_group;
      added[num_touched++] = 0;
    }
    added[t]++;
  }
  for (int t = 0; t < num_touched; t++) touched[t]->UpdateVars(1);
  for (int i = 0; i < a->num_cards; i++) {
    CardsAnimCard& c = a->cards[i];
    if (!c.to_group || c.to_group == c.from_group) continue;
    // The group's record was made from the start card and so has the old face. The face chosen at
    // set-up is saved across the copy.
    const char up = c.end_card.IsFaceUp();
    c.end_card.CopyFromOtherCard(c.to_group->GetCard(c.to_index));
    c.end_card.SetFaceUp(up);
  }
  for (int t = 0; t < num_touched; t++) {
    CardGroup* g = touched[t];
    // The lent cards are the last ones in the group, so removing from the end leaves the group's
    // own cards alone.
    for (int k = 0; k < added[t]; k++) g->RemoveCard(g->GetNumCards() - 1, 0);
    // Realigned as after the last removal from the end.
    g->UpdateVars(1);
  }
  return 1;
}

// The last step of the set-up methods: it resets the counters, works out the path of each group's
// place and angle, and switches the slot on.
void Cards::AnimSetFinalSettings(int slot) {
  _CardsAnim* a = anims_[slot];
  if (pre_final_cb_) {
    CARDS_ANIM_PRE_FINAL_CB cb = pre_final_cb_;
    // Forgotten before it is called, so the callback can register another one for the next
    // animation.
    pre_final_cb_ = nullptr;
    cb(slot, a, pre_final_arg_);
  }
  if (a->speed > 0) {
    for (int i = 0; i < a->num_cards; i++) {
      // A card's own speed wins; the animation's speed fills in where a card has none, for example
      // after the callback above has changed the records.
      if (a->cards[i].speed <= 0) a->cards[i].speed = a->speed;
    }
  }
  a->progress = 0;
  a->timed_clock = 0;
  a->rotate_direction = rotate_direction_;
  // With motion not drawn, the slot just keeps time and most path arithmetic is skipped. Swaps and
  // custom animations are left out of this and run in full.
  a->undrawn = !motion_drawn_ && a->kind != CARDS_ANIM_SWAP && a->kind != CARDS_ANIM_CUSTOM;
  if (a->kind == CARDS_ANIM_MOVE && a->timed) AnimComputeTimedFinalPlaces(a);
  for (int i = 0; i < a->num_cards; i++) {
    CardsAnimCard& c = a->cards[i];
    c.state = 0;
    c.t = 0;
    // The group places along the way are for drawing only.
    if (a->undrawn) continue;
    if (c.from_group) {
      c.group_start_pos = *c.from_group->GetPos();
      c.group_start_angle = c.from_group->GetAngle();
    } else {
      // A card with no from group starts from the origin with angle 0, and one with no to group
      // stays where it started.
      c.group_start_pos = {0, 0, 0};
      c.group_start_angle = 0;
    }
    if (c.to_group) {
      c.group_end_pos = *c.to_group->GetPos();
      c.group_end_angle = c.to_group->GetAngle();
    } else {
      c.group_end_pos = c.group_start_pos;
      c.group_end_angle = c.group_start_angle;
    }
    c.group_diff_pos = {c.group_end_pos.x - c.group_start_pos.x, c.group_end_pos.y - c.group_start_pos.y,
                        c.group_end_pos.z - c.group_start_pos.z};
    c.group_diff_angle = AngleDiff(c.group_start_angle, c.group_end_angle);
    // The end angle is rewritten as start plus the short way, so it may lie outside the usual
    // range. From 3.0 to -3.0 it becomes about 3.28.
    c.group_end_angle = c.group_start_angle + c.group_diff_angle;
    // Repositions and swaps move the groups' own records; the others draw
    // a card of their own.
    if (a->kind != CARDS_ANIM_REPOSITION && a->kind != CARDS_ANIM_SWAP) {
      c.cur_card.CopyFromOtherCard(&c.start_card);
      c.cur_card.SetOwner(this);
      // A card that turns over in flight shows both faces.
      c.cur_card.SetTwoSided(1);
    }
  }
  // Switched on last, so a callback that looks at the slot during set-up still finds it off.
  a->on = 1;
  if (started_ended_cb_) started_ended_cb_(slot, 1, 0, started_ended_context_);
}

// ---------------------------------------------------------------------------
// Running

void Cards::AnimDoPlaySound(_CardsAnim* a, CardsAnimCard* c, char start) {
  const int n = start ? c->start_sound : c->end_sound;
  // Stored numbers are one higher than the real ones, so 0 means that the card has no sound. If
  // both callbacks are registered, both are called.
  if (n <= 0 || (!sound_cb_ && !sound_args_cb_)) return;
  if (sound_cb_) sound_cb_(n - 1, sound_context_);
  if (sound_args_cb_) sound_args_cb_(n - 1, a->kind, c, start, sound_args_context_);
}

// Turns the fraction t into the place and turn to draw. The group's frame and the card's place
// within it move separately, because the two groups may lie at different places and angles.
void Cards::AnimTickGetCardRenderPosAndRots(_CardsAnim* a, CardsAnimCard* c, int index) {
  if (a->undrawn) return;
  const float t = c->t;
  c->group_cur_pos = {c->group_start_pos.x + t * c->group_diff_pos.x, c->group_start_pos.y + t * c->group_diff_pos.y,
                      c->group_start_pos.z + t * c->group_diff_pos.z};
  c->group_cur_angle = c->group_start_angle + t * c->group_diff_angle;
  c->cur_pos.x = c->start_pos.x + t * c->diff_pos.x;
  c->cur_pos.y = c->start_pos.y + t * c->diff_pos.y;
  c->cur_rot = {c->start_rot.x + t * c->diff_rot.x, c->start_rot.y + t * c->diff_rot.y,
                c->start_rot.z + t * c->diff_rot.z};
  const char up0 = c->start_card.IsFaceUp(), up1 = c->end_card.IsFaceUp();
  // A card that keeps its face while its group is realigned slides straight, with no lift.
  if (a->kind == CARDS_ANIM_REPOSITION && up0 == up1) {
    c->cur_pos.z = c->start_pos.z + t * c->diff_pos.z;
    return;
  }
  // The lift follows a half sine, so it is nothing at both ends and greatest halfway. With no
  // difference in z and an extra height of 3, a card is 3 higher at t 0.5.
  float H = c->diff_pos.z + extra_height_;
  if (a->rotate_direction) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Vert rotate not supported");
  } else {
    const char turn = a->turn_direction;
    // The y turn shows the face: 0 is face up and pi face down. Turning down goes from 0 to pi or
    // -pi, and turning up goes from pi to 0 or to 2 pi, with the layout flag choosing the side. A
    // card that stays face down has pi added.
    if (up0 && !up1) {
      c->cur_rot.y = turn ? t * kPi : -t * kPi;
    } else if (!up0 && up1) {
      c->cur_rot.y = turn ? kPi - t * kPi : kPi + t * kPi;
    } else if (!up0 && !up1) {
      c->cur_rot.y += kPi;
    }
    // A card that flips within its own group is lifted twice as high, 6 instead of 3 in the
    // example above.
    if (a->kind == CARDS_ANIM_REPOSITION && up0 != up1) H *= 2;
  }
  c->cur_card.SetSpareByte(1);
  float arc = H * sinf(kPi * t);
  if (a->kind == CARDS_ANIM_INSERT) {
    // In an insertion, the new card and those after the gap rise by a fifth of the normal arc,
    // while the cards before the gap stay flat. A lift of 3 becomes 0.6.
    const bool inserted_or_after = index == 0 || c->to_index > a->insert_pos;
    arc = inserted_or_after ? 0.2f * arc : 0;
  }
  c->cur_pos.z = c->start_pos.z + t * c->diff_pos.z + arc;
}

// Whether moving card i is the first of the slot's cards with its from group
// (from set) or its to group.
static bool FirstOfGroup(const _CardsAnim* a, int i, char from) {
  const CardGroup* g = from ? a->cards[i].from_group : a->cards[i].to_group;
  // Looks for an earlier record with the same group, so that a caller looping over the cards
  // handles each group once. A null group gives false.
  for (int k = 0; k < i; k++) {
    if ((from ? a->cards[k].from_group : a->cards[k].to_group) == g) return false;
  }
  return g != nullptr;
}

// Places the flight's start and end for a card that starts moving.
static void SetFlightEnds(CardsAnimCard* c, const Vector3d* end_pos, const Vector3d* end_rot) {
  c->start_pos = *c->start_card.GetPos();
  c->start_rot = *c->start_card.GetRot();
  c->end_pos = *end_pos;
  c->end_rot = *end_rot;
  c->diff_pos = {c->end_pos.x - c->start_pos.x, c->end_pos.y - c->start_pos.y, c->end_pos.z - c->start_pos.z};
  c->diff_rot = {c->end_rot.x - c->start_rot.x, c->end_rot.y - c->start_rot.y,
                 AngleDiff(c->start_rot.z, c->end_rot.z)};
}

// Takes the card out of its group and sets its path. With first set the card flies at once as
// state 1; otherwise it waits, unseen, as state 2. Returning 0 tells the caller to end the
// animation.
char Cards::AnimStartMovingCard(_CardsAnim* a, CardsAnimCard* c, char first) {
  c->state = first ? 1 : 2;
  c->visible = first;
  c->t = 0;
  CardGroup* from = c->from_group;
  if (!from || c->from_index < 0 || c->from_index >= from->GetNumCards()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad from card");
    return 0;
  }
  // The last card can leave at once. A card further down is just hidden, because removing it would
  // shift the indices that other moving cards still hold. DoAnimTick removes the hidden ones when
  // the move is over.
  if (c->from_index == from->GetNumCards() - 1) {
    from->RemoveCardFromEnd();
  } else {
    from->GetCard(c->from_index)->SetHidden(1);
  }
  Vector3d end_pos = {0, 0, 0}, end_rot = *c->end_card.GetRot();
  if (c->to_index >= 0) {
    // The place is read from the to group as the card starts, so it takes in changes that earlier
    // landings made to the layout.
    end_pos = *c->to_group->GetCard(c->to_index, 1)->GetPos();
  } else if (c->to_index != -1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad to num %d.", c->to_index);
    return 0;
  }
  // Timed cards may start before earlier ones have landed, so they use the places worked out in
  // advance for the final count.
  if (a->timed) end_pos = *c->end_card.GetPos();
  if (!a->undrawn) SetFlightEnds(c, &end_pos, &end_rot);
  AnimPlaySound(a, c, 1);
  return 1;
}

char Cards::AnimLandCard(_CardsAnim* a, CardsAnimCard* c) {
  c->visible = 0;
  CardGroup* to = c->to_group;
  const bool same = to == c->from_group;
  if (c->to_index >= 0 && !same && !a->timed) {
    const int n = to->GetNumCards();
    // The next free place in the to group must be the card's target, or one short of it. For
    // target 5 the group may hold 5 or 4 cards; other counts mean that the group changed during
    // the flight.
    if (n != c->to_index && n != c->to_index - 1) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unmatched to cards");
      return 0;
    }
  }
  // A timed move within one group overwrites a record instead of adding one, so a full group is no
  // obstacle there.
  if (to->GetNumCards() >= to->GetMaxNumCards() && !(a->timed && same)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Too many cards in to group");
    return 0;
  }
  // The start card is reused as the card that lands, so it takes the final face and loses the
  // marks it needed in flight.
  c->start_card.SetFaceUp(c->end_card.IsFaceUp());
  c->start_card.SetTwoSided(0);
  c->start_card.SetHidden(0);
  if (c->to_index >= 0) {
    c->start_card.SetOrigRot(c->end_card.GetOrigRot());
    c->start_card.SetRot(c->end_card.GetRot());
  }
  if (a->timed && same) {
    to->InvalidateLayout();
    Card* slot = to->GetCard(c->to_index, 1);
    // The copy replaces the whole record, so the slot's own group is saved and put back
    // afterwards.
    CardGroup* keep = slot->GetGroup();
    slot->CopyFromOtherCard(&c->start_card);
    slot->SetGroup(keep);
    slot->UpdateMatrix();
    return 1;
  }
  return to->AddCard(&c->start_card, 0, 1, 1);
}

// Reports the problem and ends the animation with its callbacks, so a game waiting for the
// finished callback can still go on. The message goes through "%s", so a percent sign in it is not
// taken as a format.
void Cards::AnimFail(int slot, const char* func, const char* message) {
  DebugErrorAlt(func, "%s", message);
  AnimEnd(slot, 1);
}

void Cards::AnimTickMoveOneByOne(int slot) {
  _CardsAnim* a = anims_[slot];
  const float dt = anim_dt_ * AnimOverallSpeed();
  const int first = a->progress;
  // The window holds up to cards_at_once cards from progress on, cut off at the last card. With
  // five cards, a window of 3 and progress 3, it covers cards 3 and 4.
  const int last = first + a->cards_at_once - 1 < a->num_cards - 1 ? first + a->cards_at_once - 1 : a->num_cards - 1;
  for (int i = first; i <= last && a->on; i++) {
    CardsAnimCard* c = &a->cards[i];
    if (c->state == 0) {
      // The front card flies in this same tick, because the state 1 test below follows at once.
      // Cards behind it start out waiting.
      if (!AnimStartMovingCard(a, c, i == first)) {
        AnimEnd(slot, 1);
        return;
      }
    } else if (c->state == 2 && i > first) {
      // A waiting card sets off once the one before it has covered its share of the way, a quarter
      // with four at once, or has landed.
      if (a->cards[i - 1].t > 1.0f / static_cast<float>(a->cards_at_once) || a->cards[i - 1].state == 3) {
        c->state = 1;
        c->visible = 1;
      }
    } else if (c->state == 2 && i == first) {
      // With the cards before it landed, a card that reaches the front has nothing left to wait
      // for.
      c->state = 1;
      c->visible = 1;
    }
    if (c->state == 1) {
      c->t += dt * c->speed;
      if (c->t < 1) {
        AnimTickGetCardRenderPosAndRots(a, c, i);
      } else {
        c->t = 1;
        if (!AnimLandCard(a, c)) {
          AnimEnd(slot, 1);
          return;
        }
        c->state = 3;
        AnimPlaySound(a, c, 0);
      }
    }
  }
  while (a->progress < a->num_cards && a->cards[a->progress].state == 3) a->progress++;
}

void Cards::AnimTickMoveGroup(int slot) {
  _CardsAnim* a = anims_[slot];
  if (!a->cards[0].to_group) {
    AnimFail(slot, __PRETTY_FUNCTION__, "Internal error.");
    return;
  }
  const float dt = anim_dt_ * AnimOverallSpeed();
  if (a->cards[0].state == 0) {
    // Remove from the highest index down so the other indices stay valid.
    for (int pass = 0; pass < a->num_cards; pass++) {
      int best = -1;
      for (int i = 0; i < a->num_cards; i++) {
        // Picks the highest index among cards not yet taken. Indices 4, 7 and 5 are removed as 7,
        // 5, 4, so each removal leaves the lower ones valid.
        if (a->cards[i].state == 0 && (best < 0 || a->cards[i].from_index > a->cards[best].from_index)) best = i;
      }
      CardsAnimCard* c = &a->cards[best];
      c->state = 1;
      c->visible = 1;
      c->t = 0;
      CardGroup* from = c->from_group;
      if (c->from_index < 0 || c->from_index >= from->GetNumCards()) {
        AnimFail(slot, __PRETTY_FUNCTION__, "Bad from card");
        return;
      }
      from->RemoveCard(c->from_index, 0);
      if (!a->undrawn) SetFlightEnds(c, c->end_card.GetPos(), c->end_card.GetRot());
      AnimPlaySound(a, c, 1);
    }
    // Each group the cards left realigns once, as after its last removal.
    for (int i = 0; i < a->num_cards; i++) {
      if (FirstOfGroup(a, i, 1)) a->cards[i].from_group->UpdateVars(1);
    }
  }
  for (int i = 0; i < a->num_cards; i++) {
    CardsAnimCard* c = &a->cards[i];
    c->t += dt * c->speed;
    if (c->t > 1) c->t = 1;
    AnimTickGetCardRenderPosAndRots(a, c, i);
  }
  // The first card sets the time for the whole block: when it lands, the others are put at their
  // ends as well, whatever their own t.
  if (a->cards[0].t < 1) return;
  for (int k = 0; k < a->num_cards; k++) {
    // Cards join at the end of the group, so the one with the lowest target must come first. Order
    // 1 lists them that way; otherwise three cards are added as 2, 1, 0.
    const int i = a->group_order == 1 ? k : a->num_cards - 1 - k;
    CardsAnimCard* c = &a->cards[i];
    // The moving card's own record, placed at its end, joins the group.
    Card& card = c->start_card;
    card.SetOwner(this);
    // The home position first: setting it moves the current one too.
    card.SetOrigPos(c->end_card.GetOrigPos()->x, c->end_card.GetOrigPos()->y, c->end_card.GetOrigPos()->z, 0);
    card.SetPosAndRot(c->end_card.GetPos(), c->end_card.GetRot());
    card.SetOrigRot(c->end_card.GetOrigRot());
    card.SetFaceUp(c->end_card.IsFaceUp());
    card.SetTwoSided(0);
    if (!c->to_group->AddCard(&card, 1, 1, 0)) {
      AnimFail(slot, __PRETTY_FUNCTION__, "Too many cards in to group");
      return;
    }
    c->visible = 0;
    c->state = 3;
  }
  // Each group the cards joined realigns once, as after its last card.
  for (int i = 0; i < a->num_cards; i++) {
    if (FirstOfGroup(a, i, 0)) a->cards[i].to_group->UpdateVars(1);
  }
  // Tells DoAnimTick that the move is over. The block plays one landing sound, that of its first
  // card.
  a->progress = a->num_cards;
  AnimPlaySound(a, &a->cards[0], 0);
}

void Cards::AnimTickMoveOneByOneTimed(int slot) {
  _CardsAnim* a = anims_[slot];
  if (a->cards_at_once != 1) {
    AnimFail(slot, __PRETTY_FUNCTION__, "Only one card at a time supported");
    return;
  }
  const float overall = AnimOverallSpeed();
  // The clock counts cards, not seconds. At the rate of 3 and overall speed 1, a tick of 0.1
  // seconds adds 0.3.
  a->timed_clock += timed_rate_ * overall * anim_dt_;
  // A card starts each time the clock passes a whole number, so the first one waits until it
  // reaches 1. A long frame can start several: at 2.5, cards 0 and 1 are both on their way.
  while (a->progress < a->num_cards && static_cast<float>(a->progress) < floorf(a->timed_clock)) {
    CardsAnimCard* c = &a->cards[a->progress];
    if (!AnimStartMovingCard(a, c, 1)) {
      AnimEnd(slot, 1);
      return;
    }
    a->progress++;
  }
  char all = a->progress == a->num_cards;
  // All cards fly at the first card's speed, so they land in the order in which they started, as
  // joining at the end of the group requires.
  const float speed0 = a->cards[0].speed;
  for (int i = 0; i < a->progress; i++) {
    CardsAnimCard* c = &a->cards[i];
    if (c->state != 1) continue;
    c->t += anim_dt_ * overall * speed0;
    if (c->t < 1) {
      AnimTickGetCardRenderPosAndRots(a, c, i);
      all = 0;
      continue;
    }
    c->t = 1;
    if (!AnimLandCard(a, c)) {
      AnimEnd(slot, 1);
      return;
    }
    // In timed moves state 2 means landed, unlike the untimed move, where it means waiting.
    c->state = 2;
    AnimPlaySound(a, c, 0);
  }
  // The slot is finished when each card has been started and has landed, so one that is still to
  // start also holds it open.
  for (int i = 0; i < a->num_cards; i++) {
    if (a->cards[i].state != 2) all = 0;
  }
  a->all_landed = all;
}

void Cards::AnimTickRepositionAll(int slot) {
  _CardsAnim* a = anims_[slot];
  const float dt = anim_dt_ * AnimOverallSpeed();
  char busy = 0;
  CardGroup* group = a->cards[0].from_group;
  if (a->undrawn) {
    // The cards are in place: the animation only keeps its time.
    CardsAnimCard* c = &a->cards[0];
    c->t += dt * c->speed;
    if (c->t < 1) return;
    // The gaps are applied once more at the end, so that the final layout uses the same spacing as
    // the flight.
    if (a->realign_with_gaps && group) {
      group->RefreshAlignment(0, 1, a->gaps[0], a->gaps[1], a->gaps[2], a->gaps[3]);
    }
    AnimEnd(slot, 1);
    return;
  }
  // A card goes through as many states as the tick's time allows, so the
  // animation ends in the tick in which its last cards land.
  for (int i = 0; i < a->num_cards; i++) {
    CardsAnimCard* c = &a->cards[i];
    // The cards stay in their group here, and the flight moves the group's own records. A record
    // that cannot be had ends the animation.
    Card* rec = group ? group->GetCard(c->from_index, 1) : nullptr;
    if (!rec) {
      AnimFail(slot, __PRETTY_FUNCTION__, "No cards");
      return;
    }
    if (c->state == 0) {
      SetFlightEnds(c, c->end_card.GetPos(), c->end_card.GetRot());
      rec->SetPos(&c->start_pos);
      rec->SetRot(&c->start_rot);
      // A card about to flip shows its back on the way, so its record is marked two-sided until it
      // lands.
      if (c->start_card.IsFaceUp() != c->end_card.IsFaceUp()) rec->SetTwoSided(1);
      AnimPlaySound(a, c, 1);
      c->state = 1;
    }
    if (c->state == 1) {
      c->t += dt * c->speed;
      if (c->t < 1) {
        busy = 1;
        AnimTickGetCardRenderPosAndRots(a, c, i);
        rec->SetPos(&c->cur_pos);
        rec->SetRot(&c->cur_rot);
      } else {
        c->t = 1;
        c->state = 2;
      }
    }
    if (c->state == 2) {
      // The record becomes the end card: the layout changed only its place,
      // its turn and its face.
      rec->SetPos(c->end_card.GetPos());
      rec->SetRot(c->end_card.GetRot());
      rec->SetFaceUp(c->end_card.IsFaceUp());
      rec->SetTwoSided(0);
      c->state = 3;
      AnimPlaySound(a, c, 0);
    }
  }
  if (!busy) {
    if (a->realign_with_gaps && group) {
      group->RefreshAlignment(0, 1, a->gaps[0], a->gaps[1], a->gaps[2], a->gaps[3]);
    }
    // This kind ends itself, while moves are ended by DoAnimTick.
    AnimEnd(slot, 1);
  }
}

void Cards::AnimTickSwapTwoCards(int slot) {
  _CardsAnim* a = anims_[slot];
  const float dt = anim_dt_ * AnimOverallSpeed();
  // The slot ends one tick after the records were exchanged.
  if (a->cards[0].state == 3 && a->cards[1].state == 3) {
    AnimEnd(slot, 1);
    return;
  }
  CardGroup* group = a->cards[0].from_group;
  // The ticks place the records by hand, away from the group's layout, so the layout is marked as
  // not holding.
  group->InvalidateLayout();
  for (int k = 0; k < 2; k++) {
    CardsAnimCard* c = &a->cards[k];
    Card* rec = group->GetCard(c->from_index, 1);
    if (c->state == 0) {
      // The first tick just sets the path; movement begins with the next one.
      SetFlightEnds(c, c->end_card.GetPos(), c->end_card.GetRot());
      AnimPlaySound(a, c, 1);
      c->state = 1;
    } else if (c->state == 1) {
      c->t += dt * c->speed;
      if (c->t < 1) {
        AnimTickGetCardRenderPosAndRots(a, c, k);
        rec->SetPosAndRot(&c->cur_pos, &c->cur_rot);
      } else {
        c->t = 1;
        c->state = 2;
      }
    }
  }
  // The records are exchanged together, after both cards have arrived. Each is written from the
  // copy saved at set-up, so overwriting the first record does not lose the card that was in it.
  if (a->cards[0].state == 2 && a->cards[1].state == 2) {
    for (int k = 0; k < 2; k++) {
      CardsAnimCard* c = &a->cards[k];
      Card* dst = group->GetCard(c->to_index, 1);
      // Copying would bring the moving card's group along, so the record's own one is saved and
      // put back.
      CardGroup* keep = dst->GetGroup();
      Card placed;
      placed.CopyFromOtherCard(&c->start_card);
      placed.SetOwner(this);
      placed.SetOrigPos(c->end_card.GetOrigPos()->x, c->end_card.GetOrigPos()->y, c->end_card.GetOrigPos()->z, 0);
      placed.SetPosAndRot(c->end_card.GetPos(), c->end_card.GetRot());
      placed.SetOrigRot(c->end_card.GetOrigRot());
      dst->CopyFromOtherCard(&placed);
      dst->SetGroup(keep);
      dst->UpdateMatrix();
      c->state = 3;
      AnimPlaySound(a, c, 0);
    }
  }
}

void Cards::AnimTickInsertCardFromGroupIntoGroup(int slot) {
  _CardsAnim* a = anims_[slot];
  const float dt = anim_dt_ * AnimOverallSpeed();
  CardGroup* to = a->cards[0].to_group;
  if (a->cards[0].state == 0) {
    CardsAnimCard* c0 = &a->cards[0];
    if (c0->from_group->GetNumCards() <= 0) {
      AnimFail(slot, __PRETTY_FUNCTION__, "Not enough cards");
      return;
    }
    c0->from_group->RemoveCardFromEnd();
    // The to group's cards leave without realignment, so it empties.
    to->SetNumCardsRaw(0);
    // From here until they land, the to group's cards exist just in these records, and the landing
    // step below adds them back one by one.
    for (int i = 0; i < a->num_cards; i++) {
      CardsAnimCard* c = &a->cards[i];
      if (!a->undrawn) SetFlightEnds(c, c->end_card.GetPos(), c->end_card.GetRot());
      c->state = 1;
      c->visible = 1;
      c->t = 0;
    }
    AnimPlaySound(a, c0, 1);
  }
  char all = 1;
  for (int i = 0; i < a->num_cards; i++) {
    CardsAnimCard* c = &a->cards[i];
    if (c->state != 1) continue;
    c->t += dt * c->speed;
    if (c->t < 1) {
      AnimTickGetCardRenderPosAndRots(a, c, i);
      all = 0;
      continue;
    }
    c->t = 1;
    c->visible = 0;
    Card card;
    card.CopyFromOtherCard(&c->start_card);
    card.SetOwner(this);
    // The home position first: setting it moves the current one too.
    card.SetOrigPos(c->end_card.GetOrigPos()->x, c->end_card.GetOrigPos()->y, c->end_card.GetOrigPos()->z, 0);
    card.SetPosAndRot(c->end_card.GetPos(), c->end_card.GetRot());
    card.SetOrigRot(c->end_card.GetOrigRot());
    card.SetFaceUp(c->end_card.IsFaceUp());
    card.SetTwoSided(0);
    card.SetHidden(0);
    // Added without realigning, because the records are not in their final order yet. UpdateVars
    // does it once at the end.
    if (!to->AddCard(&card, 1, 1, 0)) {
      AnimFail(slot, __PRETTY_FUNCTION__, "Too many cards in to group");
      return;
    }
    c->state = 3;
    // The insertion sounds like one card landing, so the cards that made room stay silent.
    if (i == 0) AnimPlaySound(a, c, 0);
  }
  for (int i = 0; i < a->num_cards; i++) {
    if (a->cards[i].state != 3) all = 0;
  }
  if (!all) return;
  // The cards landed in moving-card order (inserted card first): rotate the
  // first record to the insertion position.
  to->InvalidateLayout();
  // Moves the inserted card up by swapping neighbours. With insert_pos 2, the order X A B C
  // becomes A X B C and then A B X C.
  for (int j = 0; j < a->insert_pos; j++) CardsSwapCards(to->GetCard(j), to->GetCard(j + 1), 1);
  to->UpdateVars(1);
  AnimEnd(slot, 1);
}

void Cards::DoAnimTick(int slot) {
  _CardsAnim* a = anims_[slot];
  if (!a->on) return;
  switch (a->kind) {
    case CARDS_ANIM_MOVE:
      if (a->group_move) {
        AnimTickMoveGroup(slot);
      } else if (a->timed) {
        AnimTickMoveOneByOneTimed(slot);
      } else {
        AnimTickMoveOneByOne(slot);
      }
      // The tick may have failed and ended the slot, and its callbacks have then run already.
      // Going on would end it a second time.
      if (!a->on) return;
      // Timed moves raise progress when a card starts, so they need the landed mark. The other
      // moves raise it on landing, so reaching the count is enough.
      if ((a->timed && !a->group_move) ? a->all_landed : a->progress >= a->num_cards) {
        // Cards hidden in place while flying leave their groups now.
        for (int i = 0; i < a->num_cards; i++) {
          CardGroup* from = a->cards[i].from_group;
          if (!from) continue;
          // Runs from the end so that a removal does not shift the cards still to be looked at.
          for (int k = from->GetNumCards() - 1; k >= 0; k--) {
            if (from->GetCard(k)->IsHidden()) from->RemoveCard(k, 0);
          }
        }
        AnimEnd(slot, 1);
      }
      break;
    case CARDS_ANIM_REPOSITION:
      AnimTickRepositionAll(slot);
      break;
    case CARDS_ANIM_SWAP:
      AnimTickSwapTwoCards(slot);
      break;
    case CARDS_ANIM_INSERT:
      AnimTickInsertCardFromGroupIntoGroup(slot);
      break;
    case CARDS_ANIM_CUSTOM:
      // Nothing here ends a custom animation; it runs until a callback or other code ends or
      // cancels it. The loop over the cards checks the slot again each time, since a callback may
      // do just that.
      if (a->custom_frame_cb) a->custom_frame_cb(slot, a->custom_frame_context);
      if (a->custom_card_cb) {
        for (int i = 0; i < a->num_cards && a->on; i++) a->custom_card_cb(i, &a->cards[i], a->custom_card_context);
      }
      break;
    default:
      AnimFail(slot, __PRETTY_FUNCTION__, "Unknown anim type");
      break;
  }
}

namespace {
// Stands for no change at all. It is larger than real waiting times, so std::min drops it, and
// callers compare with >= to recognise it.
const float kNoChange = 1.0e30f;
// Catching up flights nobody sees: each step ends this far past the change
// it reaches (seconds of animation time), and there are at most so many.
const float kCatchUpMargin = 1.0e-5f;
const int kMaxCatchUpSteps = 2048;

// The seconds until a card flying at rate (t a second) lands: 0 when it is
// not flying at all (rate 0 never lands).
float SecondsToLand(const CardsAnimCard& c, float rate) {
  if (rate <= 0) return kNoChange;
  return c.t >= 1 ? 0 : (1 - c.t) / rate;
}
}  // namespace

// Tells how long a tick may be without skipping over a start or a landing. It must follow the same
// states and speeds as the tick routines, and 0 means that the very next tick changes something.
float Cards::SlotSecondsToNextChange(const _CardsAnim* a) const {
  const float overall = AnimOverallSpeed();
  float next = kNoChange;
  if (a->num_cards <= 0) return 0;
  const CardsAnimCard* cards = a->cards;
  switch (a->kind) {
    case CARDS_ANIM_MOVE:
      if (a->group_move) {
        if (cards[0].state == 0) return 0;
        next = std::min(next, SecondsToLand(cards[0], overall * cards[0].speed));
      } else if (a->timed) {
        // The next card starts when the clock passes the next whole
        // number; the flying ones land on their own.
        if (a->progress < a->num_cards) {
          const float rate = timed_rate_ * overall;
          // With progress 1, the clock at 1.25 and 3 cards a second, the next start is due at 2,
          // which is 0.75 / 3 or 0.25 seconds away.
          const float left = static_cast<float>(a->progress + 1) - a->timed_clock;
          next = std::min(next, left <= 0 ? 0 : rate > 0 ? left / rate : kNoChange);
        }
        for (int i = 0; i < a->progress; i++) {
          // Uses the first card's speed, as the timed tick does for each card.
          if (cards[i].state == 1) next = std::min(next, SecondsToLand(cards[i], overall * cards[0].speed));
        }
      } else {
        const int first = a->progress;
        const int last = std::min(first + a->cards_at_once - 1, a->num_cards - 1);
        for (int i = first; i <= last; i++) {
          const CardsAnimCard& c = cards[i];
          if (c.state == 0 || (c.state == 2 && i == first)) return 0;
          if (c.state == 1) next = std::min(next, SecondsToLand(c, overall * c.speed));
          if (c.state == 2) {
            // It starts once the card before it is a share of its way on.
            const CardsAnimCard& before = cards[i - 1];
            const float share = 1.0f / static_cast<float>(a->cards_at_once);
            const float rate = overall * before.speed;
            if (before.state != 1 || before.t > share) return 0;
            // The time until the card before has covered its share. With four at once, that card
            // at t 0.1 and a rate of 2, it is (0.25 - 0.1) / 2 or 0.075 seconds.
            next = std::min(next, rate > 0 ? (share - before.t) / rate : kNoChange);
          }
        }
        if (first >= a->num_cards) return 0;
      }
      break;
    case CARDS_ANIM_REPOSITION:
    case CARDS_ANIM_SWAP:
    case CARDS_ANIM_INSERT: {
      // Undrawn, a reposition only keeps its first card's time.
      if (a->kind == CARDS_ANIM_REPOSITION && a->undrawn) {
        next = std::min(next, SecondsToLand(cards[0], overall * cards[0].speed));
        break;
      }
      float flying = kNoChange;
      for (int i = 0; i < a->num_cards; i++) {
        const CardsAnimCard& c = cards[i];
        if (c.state == 0) return 0;
        if (c.state == 1) flying = std::min(flying, SecondsToLand(c, overall * c.speed));
      }
      // Both cards have arrived, and what is left, exchanging the records or ending the slot,
      // takes no more time.
      if (a->kind == CARDS_ANIM_SWAP && cards[0].state >= 2 && cards[1].state >= 2) return 0;
      if (flying >= kNoChange) return 0;  // nothing flying: it ends with the next tick
      next = std::min(next, flying);
      break;
    }
    default:
      // Custom callbacks give no hint of their next change, so they are called about sixty times a
      // second.
      next = std::min(next, 1.0f / 60.0f);
      break;
  }
  return next;
}

float Cards::AnimSecondsToNextChange() const {
  float next = kNoChange;
  for (int slot = 0; slot < CARDS_NUM_ANIMS; slot++) {
    if (anims_[slot]->on) next = std::min(next, SlotSecondsToNextChange(anims_[slot]));
  }
  return next;
}

float Cards::SlotSecondsToEnd(const _CardsAnim* a) const {
  // The full forecast is made just for undrawn moves. Others return the time to their next change,
  // so a caller asks again after that.
  if (!a->undrawn || a->kind != CARDS_ANIM_MOVE || a->num_cards <= 0) return SlotSecondsToNextChange(a);
  const float overall = AnimOverallSpeed();
  const CardsAnimCard* cards = a->cards;
  // A card that has not started flies its whole way.
  auto whole = [this](float speed) { return AnimSecondsOfFlight(speed); };
  if (a->group_move) return cards[0].state == 0 ? whole(cards[0].speed) : SecondsToLand(cards[0], overall * cards[0].speed);
  if (a->timed) {
    // The last card lands last: each flies as long, after the one before.
    // One that starts within a step flies from the step's start, the change
    // before it, at most a card's interval earlier: the end comes no sooner
    // than this, and the tick then asks for the last landing's time.
    if (a->all_landed) return 0;
    const float flight = whole(cards[0].speed);
    if (a->progress < a->num_cards) {
      const float rate = timed_rate_ * overall;
      if (rate <= 0 || flight >= kNoChange) return kNoChange;
      // The last card starts when the clock reaches the card count. With five cards, the clock at
      // 2 and a rate of 3, that is 1 second away. A flight of 0.5 then gives 1 + 0.5 - 0.33, about
      // 1.17 seconds.
      const float last_start = std::max(0.0f, static_cast<float>(a->num_cards) - a->timed_clock) / rate;
      return last_start + flight - std::min(last_start, 1.0f / rate);
    }
    float end = 0;
    for (int i = 0; i < a->num_cards; i++) {
      if (cards[i].state == 1) end = std::max(end, SecondsToLand(cards[i], overall * cards[0].speed));
    }
    return end;
  }
  // One at a time: each starts as the one before lands.
  if (a->cards_at_once != 1) return SlotSecondsToNextChange(a);
  // Flights follow one another, so their times add up. With three cards at rate 2 and the first
  // halfway, it is 0.25 + 0.5 + 0.5 or 1.25 seconds.
  float end = 0;
  for (int i = a->progress; i < a->num_cards; i++) {
    const float left = cards[i].state == 1 ? SecondsToLand(cards[i], overall * cards[i].speed) : whole(cards[i].speed);
    if (left >= kNoChange) return kNoChange;
    end += left;
  }
  return end;
}

float Cards::AnimSecondsToEnd(int slot) const {
  // An idle or unknown slot has no end to wait for, so it does not affect the minimum in
  // AnimSecondsToNextEnd.
  if (slot < 0 || slot >= CARDS_NUM_ANIMS || !anims_[slot]->on) return kNoChange;
  return SlotSecondsToEnd(anims_[slot]);
}

float Cards::AnimSecondsOfFlight(float speed) const {
  const float rate = AnimOverallSpeed() * speed;
  // Speed is in flights a second, so speed 2 at overall speed 1 takes half a second. A rate of
  // zero does not arrive at all.
  return rate > 0 ? 1.0f / rate : kNoChange;
}

float Cards::AnimSecondsToNextEnd() const {
  float next = kNoChange;
  for (int slot = 0; slot < CARDS_NUM_ANIMS; slot++) next = std::min(next, AnimSecondsToEnd(slot));
  return next;
}

// AnimTickBy takes seconds, so this variable is used as the time that the frame took.
void Cards::AnimTick() { AnimTickBy(eng_main_frames_per_second); }

void Cards::AnimStep(float seconds) {
  // Negative time counts as zero, so cards do not fly backwards. A step of zero still starts cards
  // that are due.
  anim_dt_ = seconds > 0 ? seconds : 0;
  for (int i = 0; i < CARDS_NUM_ANIMS; i++) {
    // Each slot is tested when its turn comes, so an animation that a callback starts in a later
    // slot already moves in this step.
    if (anims_[i]->on) DoAnimTick(i);
  }
}

void Cards::AnimTickBy(float seconds) {
  bool undrawn = true;
  for (int i = 0; i < CARDS_NUM_ANIMS; i++) {
    // One drawn animation is enough to choose the single step for all slots, since they share the
    // same time.
    if (anims_[i]->on && !anims_[i]->undrawn) undrawn = false;
  }
  if (!undrawn) {
    AnimStep(seconds);
    return;
  }
  // Step by step to each start and landing (a hair past it, so that it
  // surely happens), then the rest of the time; an animation that ends may
  // start the next, which takes the time after it.
  float left = seconds > 0 ? seconds : 0;
  for (int n = 0; n < kMaxCatchUpSteps; n++) {
    const float next = AnimSecondsToNextChange();
    // A wait of 0 gives a step of no length, which lets a due start or end happen without using up
    // time.
    const float step = next > 0 ? next + kCatchUpMargin : 0;
    // With 0.5 seconds left and a change in 0.2, the step is 0.20001 and 0.29999 remains. Once the
    // next change lies beyond what is left, the rest is spent in one step.
    if (step >= left) {
      AnimStep(left);
      return;
    }
    AnimStep(step);
    left -= step;
    if (!AnimAreAnyAnimsOn()) return;
  }
  // The step limit was reached, so the remaining time goes into one step and the loop cannot go on
  // for ever.
  AnimStep(left);
}

void Cards::AnimDoRenderCard(_CardsAnim* a, CardsAnimCard* c) {
  if (!c->visible) return;
  // The slot has a group of its own that stands in for the place between the two real groups, and
  // the card is drawn relative to it.
  a->group.SetPos(c->group_cur_pos.x, c->group_cur_pos.y, c->group_cur_pos.z);
  a->group.SetAngle(c->group_cur_angle);
  // A scale of zero in x or y means that none was set, so the card is drawn at its normal size.
  if (c->scale.x != 0 && c->scale.y != 0) {
    c->cur_card.SetPosRotAndScale(&c->cur_pos, &c->cur_rot, &c->scale);
  } else {
    c->cur_card.SetPosAndRot(&c->cur_pos, &c->cur_rot);
  }
  RenderCard(&a->group, 0, &c->cur_card);
}

void Cards::AnimDoRender(int slot) {
  _CardsAnim* a = anims_[slot];
  if (!a->on) return;
  switch (a->kind) {
    case CARDS_ANIM_INSERT:
      // Drawn in the order of the final places: the cards before the gap, then the inserted one,
      // then those after it.
      for (int i = 1; i < a->num_cards; i++) {
        if (a->cards[i].to_index < a->insert_pos) AnimDoRenderCard(a, &a->cards[i]);
      }
      AnimDoRenderCard(a, &a->cards[0]);
      for (int i = 1; i < a->num_cards; i++) {
        if (a->cards[i].to_index > a->insert_pos) AnimDoRenderCard(a, &a->cards[i]);
      }
      break;
    case CARDS_ANIM_MOVE:
      if (a->group_move) {
        for (int i = a->num_cards - 1; i >= 0; i--) AnimDoRenderCard(a, &a->cards[i]);
      } else if (a->timed) {
        // For timed moves progress counts started cards, so this covers the ones in flight; landed
        // cards are skipped by their visible mark.
        for (int i = 0; i < a->progress; i++) AnimDoRenderCard(a, &a->cards[i]);
      } else {
        const int last = a->progress + a->cards_at_once;
        for (int i = a->progress; i < last && i < a->num_cards; i++) AnimDoRenderCard(a, &a->cards[i]);
      }
      break;
    default:
      // Repositions and swaps move the groups' own records, so there is no separate card to draw
      // for them.
      break;
  }
}

void Cards::AnimRender() {
  if (!eng_main_device) return;
  for (int i = 0; i < CARDS_NUM_ANIMS; i++) AnimDoRender(i);
}

void Cards::AnimEnd(int slot, char call_callbacks) {
  if (!CheckSlot(slot, __PRETTY_FUNCTION__)) return;
  _CardsAnim* a = anims_[slot];
  // The slot is cleared before the callbacks run, so they may start the
  // next animation in it.
  CARDS_ANIM_FINISHED_CB fin = a->finished_cb, post = a->post_finished_cb;
  void* fin_ctx = a->finished_context;
  void* post_ctx = a->post_finished_context;
  a->Clear();
  // The flag covers the finished and post-finished callbacks. The end-or-cancel and
  // started-or-ended callbacks below run either way.
  if (call_callbacks) {
    if (fin) fin(slot, fin_ctx);
    if (post) post(slot, post_ctx);
  }
  if (end_or_cancel_cb_[slot]) end_or_cancel_cb_[slot](slot, end_or_cancel_context_[slot]);
  if (started_ended_cb_) started_ended_cb_(slot, 0, 1, started_ended_context_);
}

// Stops a slot without calling its finished or post-finished callbacks, so whatever was to follow
// the animation does not start.
void Cards::AnimCancel(int slot) {
  if (!CheckSlot(slot, __PRETTY_FUNCTION__)) return;
  _CardsAnim* a = anims_[slot];
  if (a->on) {
    // Source cards hidden in place while they fly are shown again, so a
    // cancelled move never leaves invisible cards in a group.
    for (int i = 0; i < a->num_cards; i++) {
      CardGroup* from = a->cards[i].from_group;
      if (!from) continue;
      for (int k = 0; k < from->GetNumCards(); k++) from->GetCard(k)->SetHidden(0);
    }
  }
  a->Clear();
  if (started_ended_cb_) started_ended_cb_(slot, 0, 1, started_ended_context_);
}

void Cards::AnimCancel() {
  for (int i = 0; i < CARDS_NUM_ANIMS; i++) AnimCancel(i);
}

char Cards::AnimIsOn(int slot) {
  if (slot < 0 || slot >= CARDS_NUM_ANIMS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad animation number %d", slot);
    // For a bad slot number the answer is whether anything is running at all.
    return AnimAreAnyAnimsOn();
  }
  return anims_[slot]->on;
}


