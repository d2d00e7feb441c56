/*
 * Keeps a fixed array of card slots together with the values that lay them out, and offers
 * filling, adding, removing, shuffling, copying and saving of those cards. The first num_cards_
 * slots are the cards in the group; later slots keep an owner but have no group. A group must pass
 * through Setup, a copy or a compact record before cards can be added, because setup_ gates the
 * adding methods. Adding and removing change the slots first and then the count, and end in
 * UpdateVars, which refreshes stack height, layout and matrix. The free functions at the top do
 * similar work on plain card arrays and compact records.
 */
#include "CardGroup.h"
#include "Cards.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngRandom.h"

// Checks a compact record before its cards are used. Only the first num_cards entries are
// examined, so unused slots may hold values outside the card ranges, such as the -1 suit and rank
// that Setup gives to empty slots.
char CardGroup_IsCompactCardGroupOK(const CardGroupCompact* group) {
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card group.");
    return 0;
  }
  if (group->num_cards < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards %d.", group->num_cards);
    return 0;
  }
  if (group->max_cards < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad max cards %d.", group->max_cards);
    return 0;
  }
  // Testing against CARDS_GROUP_MAX_CARDS as well as the record's own maximum keeps the loop below
  // inside the array, since max_cards itself has no upper limit here.
  if (group->num_cards > group->max_cards || group->num_cards > CARDS_GROUP_MAX_CARDS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "To many cards %d (%d).", group->num_cards, group->max_cards);
    return 0;
  }
  for (int i = 0; i < group->num_cards; i++) {
    const CardCompact& c = group->cards[i];
    // Ranks run from 1 to 14 because an ace may be stored as 1 or, when aces are high, as 14.
    if (c.suit < 0 || c.suit > 3 || c.rank < 1 || c.rank > 14) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad card %d: [%d %d].", i, c.suit, c.rank);
      return 0;
    }
  }
  return 1;
}

// Writes one or two ordered decks, suit by suit. For 104 cards, entry 52 is reached with s = 4, so
// s % 4 returns to suit 0 and the second deck repeats the first. The array must have room for
// count entries.
char CardGroup_FillAFullDeckOrDecks(CardBasic* cards, int count, char aces_high) {
  if (!cards) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards");
    return 0;
  }
  if (count != 52 && count != 104) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid num cards to fill for deck");
    return 0;
  }
  int n = 0;
  // The end is tested only between suits. This cannot overrun, because 52 and 104 are both
  // multiples of the 13 cards written each time.
  for (int s = 0; n < count; s++) {
    for (int r = 1; r <= 13; r++) {
      cards[n].suit = static_cast<EngInt8>(s % 4);
      cards[n].rank = static_cast<EngInt8>((r == 1 && aces_high) ? 14 : r);
      n++;
    }
  }
  return 1;
}

// keep_random_state outranks use_seed: when it is set the generator carries on from where it is
// and the seed is ignored.
static void SeedForShuffle(char use_seed, EngUInt32 seed, char keep_random_state) {
  if (keep_random_state) return;
  if (use_seed) {
    EngRandomInitWithSeed(seed);
  } else {
    EngRandomInit();
  }
}

// Shuffles in place by walking down from the end and swapping the last open entry with a random
// one at or below it. With 5 cards, r is drawn from 0 to 4 and swapped with entry 4, then from 0
// to 3 and swapped with entry 3, and so on down to two entries.
char CardGroup_ShuffleNew(CardBasic* cards, int count, char use_seed, EngUInt32 seed, char keep_random_state) {
  if (!cards) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards.");
    return 0;
  }
  // Fewer than two cards count as success, and the generator is then neither seeded nor advanced.
  if (count < 2) return 1;
  SeedForShuffle(use_seed, seed, keep_random_state);
  for (int n = count; n >= 2; n--) {
    const int r = static_cast<int>(EngRandomUnsigned() % static_cast<EngUInt32>(n));
    const CardBasic t = cards[n - 1];
    cards[n - 1] = cards[r];
    cards[r] = t;
  }
  return 1;
}

// Shuffles by 70000 swaps of random pairs. For 52 cards span is 51, so j lies in 1 to 51 and i in
// 0 to 50. The number of random draws varies, because i is redrawn until it is below j.
char CardGroup_ShuffleOld(CardBasic* cards, int count, char use_seed, EngUInt32 seed, char keep_random_state) {
  if (!cards) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards.");
    return 0;
  }
  if (count < 2) return 1;
  SeedForShuffle(use_seed, seed, keep_random_state);
  const EngUInt32 span = static_cast<EngUInt32>(count - 1);
  for (int k = 0; k < 70000; k++) {
    const EngUInt32 j = 1 + EngRandomUnsigned() % span;
    EngUInt32 i;
    // This ends because j is at least 1, so i = 0 is always accepted. With two cards span is 1,
    // which gives j = 1 and i = 0 at once.
    do {
      i = EngRandomUnsigned() % span;
    } while (i >= j);
    const CardBasic t = cards[i];
    cards[i] = cards[j];
    cards[j] = t;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// CardGroup

CardGroup::CardGroup(Cards* owner, const char* name) { OnConstruction(owner, name); }

CardGroup::~CardGroup() {
  ClearHead(0);
  name_[0] = 0;
}

// ClearHead has to run before UpdatePointers, which reads num_cards_ to decide which slots belong
// to the group. With the count at zero, every slot starts without a group.
void CardGroup::OnConstruction(Cards* owner, const char* name) {
  marker1_ = 11;
  marker2_ = 22;
  owner_ = owner;
  EngSafeStrcpy(name_, name ? name : "", sizeof(name_));
  ClearHead(0);
  // ClearHead does not touch this value, so a later Reset leaves it as it is.
  loose_motion_ = 0;
  UpdatePointers(owner);
  UpdateMatrix();
}

// Returns the counts, layout values and limits to their defaults. The name, the owner and the
// cards in the slots are left alone; the cards merely stop being counted. keep_tags lets the three
// tags survive.
void CardGroup::ClearHead(char keep_tags) {
  placed_ok_ = 0;
  EngInt16 kept[3] = {static_cast<EngInt16>(tags_[0]), static_cast<EngInt16>(tags_[1]),
                      static_cast<EngInt16>(tags_[2])};
  setup_ = 0;
  max_cards_ = CARDS_GROUP_MAX_CARDS;
  num_cards_ = 0;
  pos_ = {0.0f, 0.0f, 0.0f};
  stack_height_ = 0.0f;
  align_type_ = 0;
  angle_ = 0.0f;
  fan_[0] = 1.0f;
  fan_[1] = fan_[2] = fan_[3] = 0.0f;
  face_up_gap_ = face_down_gap_ = 0.0f;
  cards_for_spacing_ = 0;
  draw_space_ = 0;
  handheld_space_picture_ = 0;
  for (int i = 0; i < 3; i++) tags_[i] = keep_tags ? kept[i] : 0;
  layout_flag_ = 0;
  gap_mult_up_ = gap_mult_down_ = 0.0f;
  h_limit_active_ = v_limit_active_ = 0;
  h_limit_ = v_limit_ = 0.0f;
  max_render_y_set_ = max_render_x_set_ = 0;
  max_render_y_ = max_render_x_ = 0.0f;
  relative_y_extent_ = relative_x_extent_ = 0.0f;
}

// Empties the group but keeps its name. The count is cleared first, so UpdatePointers then
// detaches every slot from the group.
void CardGroup::Reset(Cards* owner, char keep_tags) {
  ClearHead(keep_tags);
  UpdatePointers(owner);
}

// Sets the owner on every slot and the group on the counted ones only. Call it after changing
// num_cards_ directly or overwriting slots in bulk, or cards may point to the wrong group. It also
// drops the space model and texture, so callers lose those on each call.
void CardGroup::UpdatePointers(Cards* owner) {
  space_model_num_ = -1;
  space_texture_ = nullptr;
  for (Card& c : cards_) {
    c.SetOwner(owner);
    c.SetGroup(nullptr);
  }
  for (int i = 0; i < num_cards_ && i < CARDS_GROUP_MAX_CARDS; i++) cards_[i].SetGroup(this);
  owner_ = owner;
}

// Only marks the matrix as stale; GetMatrix rebuilds it on the next request. Code that changes
// pos_ or angle_ must end up here, or the old matrix stays in use.
void CardGroup::UpdateMatrix() { matrix_dirty_ = 1; }

// Rebuilds the matrix from pos_ and angle_ if it is marked stale, even though the method is const.
// The returned pointer refers to the member itself, so its contents change with a later rebuild.
const EngMatrix* CardGroup::GetMatrix() const {
  if (matrix_dirty_) {
    matrix_dirty_ = 0;
    EngMatrix turn;
    matrix_.SetTranslateMatrix(&pos_);
    if (angle_ != 0.0f) matrix_.PreMultiplyByMatrix(turn.SetRotateZMatrix(angle_));
  }
  return &matrix_;
}

// Common last step after a change to the cards. An empty group is not realigned, so when the last
// card goes the slots keep the layout made for one card. Passing realign as 0 lets a caller make
// several changes and realign once at the end.
void CardGroup::UpdateVars(char realign) {
  if (owner_) UpdateStackHeight();
  if (realign && setup_ && num_cards_ > 0) UpdateAlignment(0, 0, 0, 0, 0);
  UpdateMatrix();
}

// Prepares the group for use. Some arguments mean "keep the present value": a max_cards of 0 or
// less, and a negative num_cards or tag. A null name, however, clears the old one. A return of 0
// can come after the name and counts have already been stored.
char CardGroup::Setup(Cards* owner, const char* name, int max_cards, int num_cards, char face_up, char set_pos,
                      float x, float y, float z, char set_alignment, int align_type, int cards_for_spacing,
                      float face_up_mult, float face_up_gap, float face_down_mult, float face_down_gap,
                      char fill_deck, int tag1, int tag2) {
  owner_ = owner;
  if (name) {
    EngSafeStrcpy(name_, name, sizeof(name_));
  } else {
    if (name_[0]) DebugWarning(__PRETTY_FUNCTION__, "Warning removing old name: %s", name_);
    name_[0] = 0;
  }
  if (max_cards > 0) max_cards_ = max_cards;
  if (num_cards >= 0) num_cards_ = num_cards;
  if (set_alignment) align_type_ = align_type;
  if (max_cards_ < 1 || max_cards_ > CARDS_GROUP_MAX_CARDS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid max cards num [%d]", name_, max_cards_);
    return 0;
  }
  // Too many cards are cut to the maximum rather than refused: with a maximum of 20, a request for
  // 30 gives 20.
  if (num_cards_ > max_cards_) num_cards_ = max_cards_;
  placed_ok_ = 0;
  if (set_pos) pos_ = {x, y, z};
  // Slots past the maximum can take no card: only the others are prepared
  // (the owner of every slot is set by UpdatePointers below).
  if (fill_deck) {
    if (!FillAFullDeckOrDecks(num_cards_, face_up, x, y, z)) return 0;
  } else {
    for (int i = 0; i < max_cards_; i++) cards_[i].Init(owner, face_up, -1, -1, 0, x, y, z);
  }
  if (tag1 >= 0) tags_[0] = tag1;
  if (tag2 >= 0) tags_[1] = tag2;
  gap_mult_up_ = face_up_mult;
  gap_mult_down_ = face_down_mult;
  // This must be set before UpdateVars below, which skips the realignment while setup_ is 0.
  setup_ = 1;
  UpdatePointers(owner);
  if (set_alignment && !UpdateAlignment(cards_for_spacing, face_up_mult, face_up_gap, face_down_mult,
                                         face_down_gap)) {
    return 0;
  }
  // The original place is recorded after the alignment above, so it includes what the layout did
  // to the card and not just the x, y, z given to Init.
  for (int i = 0; i < num_cards_; i++) {
    Card& c = cards_[i];
    if (set_pos) {
      c.SetOrigPos(c.GetPos()->x, c.GetPos()->y, c.GetPos()->z, 0);
      c.SetOrigRot(c.GetRot());
    }
    if (align_type_ != CARDS_ALIGN_STACK && owner_) owner_->CallCardAdjustments(&c);
  }
  // Sets owner and group again, whatever the adjustments above did to the cards they were handed.
  UpdatePointers(owner);
  UpdateVars(1);
  UpdateMatrix();
  if (owner_) owner_->CallAfterGroupSetup(this);
  return 1;
}

// Fills the slots with one or two full decks and marks the second with deck number 1, so entry 52
// is the ace of suit 0 in deck 1. Setup passes a count already cut to the maximum: asking for 104
// cards with a maximum of 60 arrives here as 60 and is refused.
char CardGroup::FillAFullDeckOrDecks(int count, char face_up, float x, float y, float z) {
  placed_ok_ = 0;
  if (count != 52 && count != 104) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid num cards to fill for deck", name_);
    return 0;
  }
  char aces_high = owner_ ? owner_->AreAcesHigh() : 0;
  int n = 0;
  for (int i = 0; n < count; i++) {
    CardsSuit suit = i % 4;
    for (int r = 1; r <= 13 && n < count; r++) {
      CardsRank rank = (r == 1 && aces_high) ? 14 : r;
      cards_[n].Init(owner_, face_up, suit, rank, n >= 52 ? 1 : 0, x, y, z);
      n++;
    }
  }
  for (int i = n; i < max_cards_; i++) cards_[i].Init(owner_, face_up, -1, -1, 0, x, y, z);
  num_cards_ = count;
  return 1;
}

// Overwrites one slot without checking the index or changing num_cards_; callers must have made
// sure of room and adjust the count themselves.
char CardGroup::PlaceCardInSlot(int slot, const Card* card, char keep_placement, char keep_layout_values) {
  // A card that brings its own place or turn leaves the slot's layout, unless
  // it is the slot's own (a card landing where the layout put its slot).
  if (keep_placement ? !card->HasSamePlaceAs(&cards_[slot])
                     : keep_layout_values && memcmp(card->GetRot(), cards_[slot].GetRot(), sizeof(Vector3d)) != 0) {
    placed_ok_ = 0;
  }
  Card& dst = cards_[slot];
  // The comparison above has to come before this copy, since it needs the place and turn the slot
  // had until now.
  CardsCopyCard(&dst, card, keep_placement, 0);
  // Set after the copy, so the slot belongs to this group whatever owner and group the source card
  // had.
  dst.SetOwner(owner_);
  dst.SetGroup(this);
  if (!keep_layout_values) dst.InitRandomAligments();
  dst.UpdateMatrix();
  return 1;
}

// Appends to slot num_cards_ and raises the count before UpdateVars, so that the layout takes the
// new card into account. A group that is not set up, or a null card, fails silently; a full group
// is reported.
char CardGroup::AddCard(const Card* card, char keep_placement, char keep_layout_values, char realign) {
  if (!setup_ || !card) return 0;
  if (num_cards_ >= max_cards_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Too many cards in group", name_);
    return 0;
  }
  PlaceCardInSlot(num_cards_, card, keep_placement, keep_layout_values);
  num_cards_++;
  UpdateVars(realign);
  return 1;
}

// Both keep flags are 0, so the temporary card brings no place or turn of its own and placed_ok_
// is left as it was.
char CardGroup::AddCard(char face_up, CardsSuit suit, CardsRank rank, unsigned char deck, char realign) {
  if (!setup_) return 0;
  Card card(owner_, face_up, suit, rank, deck);
  return AddCard(&card, 0, 0, realign);
}

// An index at or past the end appends, and a negative one inserts at the front.
char CardGroup::InsertCard(const Card* card, int index, char keep_placement, char keep_layout_values, char realign) {
  if (!setup_ || !card) return 0;
  if (index >= num_cards_) return AddCard(card, keep_placement, keep_layout_values, realign);
  if (num_cards_ >= max_cards_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Too many cards in group", name_);
    return 0;
  }
  if (index < 0) index = 0;
  placed_ok_ = 0;
  // Moves from the end downwards so that no card is overwritten before it is copied. Inserting at
  // 2 among 5 cards moves slots 4, 3 and 2 to 5, 4 and 3, which frees slot 2.
  for (int i = num_cards_; i > index; i--) {
    cards_[i] = cards_[i - 1];
    cards_[i].SetGroup(this);
  }
  PlaceCardInSlot(index, card, keep_placement, keep_layout_values);
  num_cards_++;
  UpdateVars(realign);
  return 1;
}

// The slot keeps its suit, rank and place; it only loses its group and two-sided mark and falls
// outside the count. This version always asks for a realignment, which UpdateVars skips once the
// group is empty.
char CardGroup::RemoveCardFromEnd() {
  if (num_cards_ <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No cards in group", name_);
    return 0;
  }
  Card& last = cards_[num_cards_ - 1];
  last.SetGroup(nullptr);
  last.SetTwoSided(0);
  num_cards_--;
  UpdateVars(1);
  return 1;
}

char CardGroup::RemoveCard(int index, char realign) {
  if (num_cards_ <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No cards in group", name_);
    return 0;
  }
  if (index < 0 || index >= num_cards_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Card num invalid %d [%d]", name_, index, num_cards_);
    return 0;
  }
  // The last card goes as from the end, realigning when asked (a caller
  // removing several cards realigns once after the last).
  if (index == num_cards_ - 1 && realign) return RemoveCardFromEnd();
  // Later cards move down a slot, taking their places with them.
  if (index < num_cards_ - 1) placed_ok_ = 0;
  // Removing index 1 from 5 cards copies slots 2, 3 and 4 into 1, 2 and 3. Slot 4 then still holds
  // a copy of the last card, which is why it is detached below. For the last index the loop does
  // nothing.
  for (int i = index; i < num_cards_ - 1; i++) {
    cards_[i] = cards_[i + 1];
    cards_[i].SetGroup(this);
  }
  Card& vacated = cards_[num_cards_ - 1];
  vacated.SetGroup(nullptr);
  vacated.SetTwoSided(0);
  num_cards_--;
  UpdateVars(realign);
  return 1;
}

// Searches from the end, so if the same suit, rank and deck occur twice the later card is removed.
char CardGroup::RemoveCard(CardsSuit suit, CardsRank rank, unsigned char deck, char realign) {
  if (!setup_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Card group not setup", name_);
    return 0;
  }
  if (num_cards_ <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No cards in group", name_);
    return 0;
  }
  for (int i = num_cards_ - 1; i >= 0; i--) {
    if (cards_[i].Is(suit, rank, deck)) return RemoveCard(i, realign);
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Card (%d:%d:%d) not found in group", name_, suit, rank, deck);
  return 0;
}

char CardGroup::RemoveAllCards() {
  if (!setup_) return 0;
  // As removing the cards from the end one by one: each vacated slot loses
  // its group and two-sided mark, and the layout the slots keep is the one
  // for a single card (the last realignment such removals make).
  const int had = num_cards_;
  while (num_cards_ > 1) {
    Card& last = cards_[num_cards_ - 1];
    last.SetGroup(nullptr);
    last.SetTwoSided(0);
    num_cards_--;
  }
  // One card is left here, so this leaves the single-card layout in the slots. A group that began
  // with one card needs no such pass, because nothing was taken away above.
  if (had >= 2) UpdateVars(1);
  // An empty group counts as success; testing for it first avoids the error RemoveCardFromEnd
  // would report.
  return num_cards_ == 0 || RemoveCardFromEnd();
}

// Changes the limit, taking surplus cards off the end. Zero is accepted here although Setup needs
// at least 1, and values above the slot capacity are cut to it.
char CardGroup::SetMaxNumCards(int n) {
  if (n < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  if (n > CARDS_GROUP_MAX_CARDS) n = CARDS_GROUP_MAX_CARDS;
  if (num_cards_ > n) {
    DebugWarning(__PRETTY_FUNCTION__, "Warning: Have to remove cards.");
    while (num_cards_ > n) RemoveCardFromEnd();
  }
  // Compared before max_cards_ is overwritten on the next line.
  const char more = n > max_cards_;
  max_cards_ = n;
  // The slots a larger maximum opens are placed by the layout.
  if (more && setup_) UpdateAlignment(0, 0, 0, 0, 0);
  return 1;
}

// Takes over the cards and layout of another group but keeps this group's owner, and its name
// unless copy_name is set. src must not be this group, because Reset would empty it before it is
// read.
char CardGroup::CopyFromOtherCardGroup(const CardGroup* src, char copy_name, char keep_source_placement,
                                       char take_source_rotation) {
  if (!src) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No cg.", name_);
    return 0;
  }
  if (src->max_cards_ < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid max cards in card group", name_);
    return 0;
  }
  if (src->num_cards_ < 0 || src->num_cards_ > src->max_cards_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid num cards in card group", name_);
    return 0;
  }
  Reset(owner_, 0);
  setup_ = src->setup_;
  max_cards_ = src->max_cards_ > 0 ? src->max_cards_ : 0;
  num_cards_ = src->num_cards_;
  pos_ = src->pos_;
  stack_height_ = src->stack_height_;
  align_type_ = src->align_type_;
  angle_ = src->angle_;
  memcpy(fan_, src->fan_, sizeof(fan_));
  face_up_gap_ = src->face_up_gap_;
  face_down_gap_ = src->face_down_gap_;
  cards_for_spacing_ = src->cards_for_spacing_;
  draw_space_ = src->draw_space_;
  handheld_space_picture_ = src->handheld_space_picture_;
  memcpy(tags_, src->tags_, sizeof(tags_));
  layout_flag_ = src->layout_flag_;
  gap_mult_up_ = src->gap_mult_up_;
  gap_mult_down_ = src->gap_mult_down_;
  h_limit_active_ = src->h_limit_active_;
  h_limit_ = src->h_limit_;
  v_limit_active_ = src->v_limit_active_;
  v_limit_ = src->v_limit_;
  max_render_y_set_ = src->max_render_y_set_;
  max_render_y_ = src->max_render_y_;
  relative_y_extent_ = src->relative_y_extent_;
  max_render_x_set_ = src->max_render_x_set_;
  max_render_x_ = src->max_render_x_;
  relative_x_extent_ = src->relative_x_extent_;
  // Copies every slot up to the maximum, not just the counted cards, so empty slots take over
  // their state too. A different owner is reported but does not stop the copy.
  for (int i = 0; i < max_cards_ && i < CARDS_GROUP_MAX_CARDS; i++) {
    if (cards_[i].GetOwner() != src->cards_[i].GetOwner()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Cards class not the same [%d].", name_, i);
    }
    CardsCopyCard(&cards_[i], &src->cards_[i], keep_source_placement, take_source_rotation);
  }
  // Needed after the copy so that cards point to this group and its owner instead of those of the
  // source.
  UpdatePointers(owner_);
  UpdateMatrix();
  if (copy_name) EngSafeStrcpy(name_, src->name_, sizeof(name_));
  return 1;
}

// Any slot within capacity is returned, even past num_cards_, so a non-null result does not prove
// the card is in the group. quiet only suppresses the note about that.
Card* CardGroup::GetCard(int index, char quiet) {
  if (index < 0 || index >= CARDS_GROUP_MAX_CARDS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Bad card num %d", name_, index);
    return nullptr;
  }
  if (index >= num_cards_ && !quiet) {
    DebugNote(0, "CardGroup::GetCard > No card %d (num cards: %d)", index, num_cards_);
  }
  return &cards_[index];
}

// Compares suit and rank only, so a card from another deck matches too. Use the overload with a
// deck number to tell two decks apart.
char CardGroup::HasCard(const Card* card) const {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  return HasCard(card->GetSuit(), card->GetRank());
}

char CardGroup::HasCard(CardsSuit suit, CardsRank rank, unsigned char deck) const {
  for (int i = 0; i < num_cards_; i++) {
    if (cards_[i].Is(suit, rank, deck)) return 1;
  }
  return 0;
}

char CardGroup::HasCard(CardsSuit suit, CardsRank rank) const {
  for (int i = 0; i < num_cards_; i++) {
    if (cards_[i].Is(suit, rank)) return 1;
  }
  return 0;
}

char CardGroup::HasSuit(CardsSuit suit) const {
  for (int i = 0; i < num_cards_; i++) {
    if (cards_[i].GetSuit() == suit) return 1;
  }
  return 0;
}

// An empty group gives 1, as no card is face down.
char CardGroup::AreAllCardsFaceUp() const {
  for (int i = 0; i < num_cards_; i++) {
    if (!cards_[i].IsFaceUp()) return 0;
  }
  return 1;
}

// Returns the lowest matching index, or -1. RemoveCard by suit and rank searches from the other
// end, so with equal cards at 3 and 7 this gives 3 while that one removes 7. log governs only the
// not-found message; bad parameters are reported regardless.
int CardGroup::GetCardNumberOfFirstCardThatIs(const CardBasic* card, char log) const {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return -1;
  }
  if (!setup_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup.");
    return -1;
  }
  for (int i = 0; i < num_cards_; i++) {
    if (cards_[i].Is(card)) return i;
  }
  if (log) {
    if (num_cards_ == 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Card %d:%d not in empty group.", card->suit, card->rank);
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Card %d:%d not in group.", card->suit, card->rank);
    }
  }
  return -1;
}

// The counts must agree before any card is compared. With same_order each position must match;
// otherwise each listed card need only be somewhere in the group, whatever its deck. An empty list
// matches an empty group.
char CardGroup::IsSameAsCardBasicGroup(const CardBasic* cards, signed char count, char same_order, char log) const {
  if (!cards || count < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  if (count != num_cards_) {
    if (log) DebugErrorAlt(__PRETTY_FUNCTION__, "Num cards not the same (%d != %d).", num_cards_, count);
    return 0;
  }
  for (int i = 0; i < count; i++) {
    if (same_order) {
      if (!cards_[i].Is(&cards[i])) {
        if (log) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Card %d is [%d:%d] not [%d:%d].", i, cards_[i].GetSuit(),
                        cards_[i].GetRank(), cards[i].suit, cards[i].rank);
        }
        return 0;
      }
    } else if (!HasCard(cards[i].suit, cards[i].rank)) {
      if (log) DebugErrorAlt(__PRETTY_FUNCTION__, "Card %d [%d:%d] not in our group.", i, cards[i].suit, cards[i].rank);
      return 0;
    }
  }
  return 1;
}

// Runs to the maximum instead of the card count, so a selected empty slot is cleared as well, such
// as slot 0 of an empty group.
void CardGroup::ClearSelectedCardsOrSpace() {
  for (int i = 0; i < max_cards_ && i < CARDS_GROUP_MAX_CARDS; i++) cards_[i].SetSelected(0);
}

// All cards are turned before the single UpdateVars call, so the layout is worked out once, from
// the final state.
void CardGroup::TurnAllCardsFaceUp(char face_up) {
  placed_ok_ = 0;
  for (int i = 0; i < num_cards_; i++) {
    cards_[i].SetFaceUp(face_up);
    cards_[i].UpdateMatrix();
  }
  UpdateVars(1);
}

void CardGroup::Print(const char* label, char skip_if_empty) const {
  if (skip_if_empty && num_cards_ == 0) return;
  char line[1024];
  if (label) {
    snprintf(line, sizeof(line), "%s: %s (%d): ", label, name_, num_cards_);
  } else {
    snprintf(line, sizeof(line), "%s (%d): ", name_, num_cards_);
  }
  for (int i = 0; i < num_cards_; i++) {
    Card c = cards_[i];
    const size_t len = strlen(line);
    // Appends at the current end of the text. snprintf terminates within the given size, so len
    // stays at 1023 or less and the remaining size never reaches zero; a long list is simply cut
    // off.
    snprintf(line + len, sizeof(line) - len, "%s%s", i ? " " : "", c.GetDisplayString());
  }
  DebugInfo("%s", line);
}

// Writes the group as a plain record for SetupFromCompactCardGroup. A group that is not set up is
// still written, with its setup_ value, which the reader then tests. A value other than 0 or 1
// gives a warning even when warn is off.
char CardGroup::FillCompactCardGroup(CardGroupCompact* out, char warn) const {
  if (!out) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  if (setup_ != 1 && (warn || setup_ != 0)) DebugWarning(__PRETTY_FUNCTION__, "Warning: Not setup [%d]", setup_);
  // Clears the whole record first, so bytes not assigned below are zero and not leftovers.
  memset(out, 0, sizeof(*out));
  EngSafeStrcpy(out->name, name_, sizeof(out->name));
  out->setup = static_cast<EngUInt8>(setup_);
  out->max_render_y_set = static_cast<EngUInt8>(max_render_y_set_);
  out->max_render_y = max_render_y_;
  out->relative_y_extent = relative_y_extent_;
  out->max_render_x_set = static_cast<EngUInt8>(max_render_x_set_);
  out->max_render_x = max_render_x_;
  out->relative_x_extent = relative_x_extent_;
  out->num_cards = static_cast<EngInt16>(num_cards_);
  out->max_cards = static_cast<EngInt16>(max_cards_);
  out->pos[0] = pos_.x;
  out->pos[1] = pos_.y;
  out->pos[2] = pos_.z;
  out->stack_height = stack_height_;
  out->align_type = align_type_;
  out->angle = angle_;
  memcpy(out->fan, fan_, sizeof(out->fan));
  out->face_up_gap = face_up_gap_;
  out->face_down_gap = face_down_gap_;
  out->cards_for_spacing = static_cast<EngInt16>(cards_for_spacing_);
  out->draw_space = static_cast<EngUInt8>(draw_space_);
  out->handheld_space_picture = handheld_space_picture_;
  out->tag1 = tags_[0];
  out->tag2 = tags_[1];
  out->tag3 = tags_[2];
  // Stored in the record but not read back: loading ends in UpdatePointers, which sets the number
  // to -1.
  out->space_model_num = static_cast<EngInt16>(space_model_num_);
  out->layout_flag = layout_flag_;
  out->h_limit_active = static_cast<EngUInt8>(h_limit_active_);
  out->h_limit = h_limit_;
  out->v_limit_active = static_cast<EngUInt8>(v_limit_active_);
  out->v_limit = v_limit_;
  // Every slot is written, including those past num_cards_, so empty places survive saving and
  // loading.
  for (int i = 0; i < CARDS_GROUP_MAX_CARDS; i++) cards_[i].FillCompactCard(&out->cards[i]);
  return 1;
}

// Loads a record made by FillCompactCardGroup. A record that is not set up either resets this
// group with its tags kept and returns 1, or returns 0, depending on reset_if_not_setup. The count
// checks come before any field is stored, so a refused record changes nothing but placed_ok_.
char CardGroup::SetupFromCompactCardGroup(Cards* owner, const CardGroupCompact* in, char warn,
                                          char reset_if_not_setup) {
  placed_ok_ = 0;
  if (!in) return 0;
  if (in->setup != 1) {
    if (warn || in->setup != 0) DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Not setup [%d]", name_, in->setup);
    if (reset_if_not_setup) {
      Reset(owner, 1);
      return 1;
    }
    return 0;
  }
  if (in->num_cards < 0 || in->num_cards > CARDS_GROUP_MAX_CARDS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid num cards in compact card group", name_);
    return 0;
  }
  if (in->max_cards < 0 || in->max_cards > CARDS_GROUP_MAX_CARDS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid max cards in compact card group (%d,%d)", name_, in->max_cards,
                  CARDS_GROUP_MAX_CARDS);
    return 0;
  }
  // The limits that protect the slot array were enforced above; this fuller check, which also
  // looks at suits and ranks, only warns and loading goes on.
  if (!CardGroup_IsCompactCardGroupOK(in)) DebugWarning(__PRETTY_FUNCTION__, "(%s) Warning: Card group is not ok.", name_);
  char name[16];
  // The stored name may fill all 16 bytes without a terminator, so it goes through a local copy
  // whose last byte is forced to zero. At most 15 characters survive.
  memcpy(name, in->name, sizeof(name));
  name[15] = 0;
  EngSafeStrcpy(name_, name, sizeof(name_));
  setup_ = 1;
  max_render_y_set_ = static_cast<char>(in->max_render_y_set);
  max_render_y_ = in->max_render_y;
  relative_y_extent_ = in->relative_y_extent;
  max_render_x_set_ = static_cast<char>(in->max_render_x_set);
  max_render_x_ = in->max_render_x;
  relative_x_extent_ = in->relative_x_extent;
  num_cards_ = in->num_cards;
  max_cards_ = in->max_cards;
  pos_ = {in->pos[0], in->pos[1], in->pos[2]};
  stack_height_ = in->stack_height;
  align_type_ = in->align_type;
  angle_ = in->angle;
  memcpy(fan_, in->fan, sizeof(fan_));
  face_up_gap_ = in->face_up_gap;
  face_down_gap_ = in->face_down_gap;
  cards_for_spacing_ = in->cards_for_spacing;
  draw_space_ = static_cast<char>(in->draw_space);
  handheld_space_picture_ = in->handheld_space_picture;
  tags_[0] = in->tag1;
  tags_[1] = in->tag2;
  tags_[2] = in->tag3;
  layout_flag_ = in->layout_flag;
  h_limit_active_ = static_cast<char>(in->h_limit_active);
  h_limit_ = in->h_limit;
  v_limit_active_ = static_cast<char>(in->v_limit_active);
  v_limit_ = in->v_limit;
  for (int i = 0; i < CARDS_GROUP_MAX_CARDS; i++) cards_[i].SetupFromCompactCard(&in->cards[i]);
  // Has to follow the loading of both num_cards_ and the cards, because it attaches exactly the
  // counted slots to this group.
  UpdatePointers(owner);
  UpdateMatrix();
  return 1;
}

// Shuffles exchange only suit, rank, face-up flag and face texture: deck
// numbers and placements stay with their slots.
static void ExchangeFaces(Card* a, Card* b) {
  const CardsSuit s = a->GetSuit();
  const CardsRank r = a->GetRank();
  const char up = a->IsFaceUp();
  a->SetSuitAndRank(b->GetSuit(), b->GetRank());
  a->SetFaceUp(b->IsFaceUp());
  b->SetSuitAndRank(s, r);
  b->SetFaceUp(up);
}

// Makes the same draws as CardGroup_ShuffleNew, so the same count and generator state give the
// same order of suits and ranks. A group that is not set up or has fewer than two cards returns 1
// without touching the generator.
char CardGroup::ShuffleNew(char use_seed, EngUInt32 seed, char keep_random_state) {
  if (!setup_ || num_cards_ < 2) return 1;
  SeedForShuffle(use_seed, seed, keep_random_state);
  for (int n = num_cards_; n >= 2; n--) {
    const int r = static_cast<int>(EngRandomUnsigned() % static_cast<EngUInt32>(n));
    // Skipping a swap of a slot with itself does not skip the draw, so the random sequence stays
    // in step.
    if (r != n - 1) ExchangeFaces(&cards_[n - 1], &cards_[r]);
  }
  return 1;
}

// Same pair choice as CardGroup_ShuffleOld, with 70000 swaps of i below j. Since only faces are
// exchanged, the layout stays valid and no UpdateVars call follows.
char CardGroup::ShuffleOld(char use_seed, EngUInt32 seed, char keep_random_state) {
  if (!setup_ || num_cards_ < 2) return 1;
  SeedForShuffle(use_seed, seed, keep_random_state);
  const EngUInt32 span = static_cast<EngUInt32>(num_cards_ - 1);
  for (int k = 0; k < 70000; k++) {
    const EngUInt32 j = 1 + EngRandomUnsigned() % span;
    EngUInt32 i;
    do {
      i = EngRandomUnsigned() % span;
    } while (i >= j);
    ExchangeFaces(&cards_[i], &cards_[j]);
  }
  return 1;
}

// Adds to the target first and removes from the source only if that worked, so a refused card, for
// instance when the target is not set up, stays where it was. Both groups are realigned.
char CardsMoveCardFromEndOfGroupToEndOfGroup(CardGroup* to, CardGroup* from, char keep_placement) {
  if (!to || !from) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  if (to->GetNumCards() >= to->GetMaxNumCards()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Too many cards in \"to\" group");
    return 0;
  }
  if (from->GetNumCards() <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards in \"from\" group");
    return 0;
  }
  // A copy by value, so the card being moved does not depend on the source slot while the target
  // is changed.
  const Card moving = *from->GetTopCard();
  if (!to->AddCard(&moving, keep_placement, 1, 1)) return 0;
  return from->RemoveCardFromEnd();
}
