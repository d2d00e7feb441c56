// Card groups: the saved form of a group (CardGroupCompact) and its
// validation, full-deck filling and the two shuffles on CardBasic arrays.
// The game server deals with these; the table groups with their layouts build
// on the same record.
#pragma once
#include <cstddef>

#include "Card.h"

class EngTexture;

enum { CARDS_GROUP_MAX_CARDS = 156 };

#pragma pack(push, 1)
// The 21,964-byte saved form of a group, little-endian, zero-filled.
struct CardGroupCompact {
  char name[16];
  EngUInt8 setup;
  EngUInt8 max_render_y_set;
  EngUInt8 zero1[2];
  float max_render_y;
  float relative_y_extent;
  EngUInt8 max_render_x_set;
  EngUInt8 zero2[3];
  float max_render_x;
  float relative_x_extent;
  EngInt16 num_cards;
  EngInt16 max_cards;
  float pos[3];
  float stack_height;
  EngInt32 align_type;
  float angle;
  float fan[4];
  float face_up_gap;
  float face_down_gap;
  EngInt16 cards_for_spacing;
  EngUInt8 draw_space;
  EngInt8 handheld_space_picture;
  EngInt32 tag1;
  EngInt32 tag2;
  EngInt32 tag3;
  EngInt16 space_model_num;
  EngUInt8 layout_flag;
  EngUInt8 h_limit_active;
  float h_limit;
  EngUInt8 v_limit_active;
  EngUInt8 zero3[3];
  float v_limit;
  CardCompact cards[CARDS_GROUP_MAX_CARDS];
};
#pragma pack(pop)

static_assert(sizeof(CardGroupCompact) == 21964, "CardGroupCompact is 21,964 bytes");
static_assert(offsetof(CardGroupCompact, setup) == 16, "layout");
static_assert(offsetof(CardGroupCompact, max_render_y_set) == 17, "layout");
static_assert(offsetof(CardGroupCompact, max_render_y) == 20, "layout");
static_assert(offsetof(CardGroupCompact, relative_y_extent) == 24, "layout");
static_assert(offsetof(CardGroupCompact, max_render_x_set) == 28, "layout");
static_assert(offsetof(CardGroupCompact, max_render_x) == 32, "layout");
static_assert(offsetof(CardGroupCompact, relative_x_extent) == 36, "layout");
static_assert(offsetof(CardGroupCompact, num_cards) == 40, "layout");
static_assert(offsetof(CardGroupCompact, max_cards) == 42, "layout");
static_assert(offsetof(CardGroupCompact, pos) == 44, "layout");
static_assert(offsetof(CardGroupCompact, stack_height) == 56, "layout");
static_assert(offsetof(CardGroupCompact, align_type) == 60, "layout");
static_assert(offsetof(CardGroupCompact, angle) == 64, "layout");
static_assert(offsetof(CardGroupCompact, fan) == 68, "layout");
static_assert(offsetof(CardGroupCompact, face_up_gap) == 84, "layout");
static_assert(offsetof(CardGroupCompact, face_down_gap) == 88, "layout");
static_assert(offsetof(CardGroupCompact, cards_for_spacing) == 92, "layout");
static_assert(offsetof(CardGroupCompact, draw_space) == 94, "layout");
static_assert(offsetof(CardGroupCompact, handheld_space_picture) == 95, "layout");
static_assert(offsetof(CardGroupCompact, tag1) == 96, "layout");
static_assert(offsetof(CardGroupCompact, tag2) == 100, "layout");
static_assert(offsetof(CardGroupCompact, tag3) == 104, "layout");
static_assert(offsetof(CardGroupCompact, space_model_num) == 108, "layout");
static_assert(offsetof(CardGroupCompact, layout_flag) == 110, "layout");
static_assert(offsetof(CardGroupCompact, h_limit_active) == 111, "layout");
static_assert(offsetof(CardGroupCompact, h_limit) == 112, "layout");
static_assert(offsetof(CardGroupCompact, v_limit_active) == 116, "layout");
static_assert(offsetof(CardGroupCompact, v_limit) == 120, "layout");
static_assert(offsetof(CardGroupCompact, cards) == 124, "layout");

// Checks counts and the cards below the count (suit 0-3, rank 1-14); logs
// the first fault and returns 0.
char CardGroup_IsCompactCardGroupOK(const CardGroupCompact* group);

// Fills 52 or 104 cards in deck order (hearts, spades, diamonds, clubs; ace,
// 2..king within a suit; the ace as 14 when aces_high).
char CardGroup_FillAFullDeckOrDecks(CardBasic* cards, int count, char aces_high);

// Fisher-Yates from the end with EngRandomUnsigned. Unless keep_random_state,
// eng_random_main is re-seeded first: from seed with use_seed, else from the
// system. Fewer than 2 cards: nothing happens.
char CardGroup_ShuffleNew(CardBasic* cards, int count, char use_seed, EngUInt32 seed, char keep_random_state);
// The older shuffle: 70,000 random exchanges.
char CardGroup_ShuffleOld(CardBasic* cards, int count, char use_seed, EngUInt32 seed, char keep_random_state);

// ---------------------------------------------------------------------------
// A group of table cards (a hand, a trick, a pile, a deck): up to 156 Card
// records in fixed slots. Cards enter and leave by whole-record copies; slots
// beyond the last card keep their last records, so a card added later lands
// at the layout place computed for its slot. The layouts themselves (and the
// realignment after a change) are the group's layout operations below.
//
// Layout kinds (CardsGroupAlignType): 1 pile, 2 column from the top, 3 row
// from the left, 4 row from the right, 5 centred row, 6 arc, 7 mirrored arc,
// 8 and 9 vertical kinds without a layout, 10 spread fan. Every realignment
// places every slot up to the group's maximum, occupied or not.
typedef EngInt32 CardsGroupAlignType;
enum {
  CARDS_ALIGN_STACK = 1,
  CARDS_ALIGN_VERT = 2,
  CARDS_ALIGN_HORZ_LEFT = 3,
  CARDS_ALIGN_HORZ_RIGHT = 4,
  CARDS_ALIGN_HORZ_CENTRED = 5,
  CARDS_ALIGN_ARC = 6,
  CARDS_ALIGN_ARC_MIRRORED = 7,
  CARDS_ALIGN_VERT_8 = 8,
  CARDS_ALIGN_VERT_9 = 9,
  CARDS_ALIGN_SPREAD_FAN = 10,
};
class CardGroup {
 public:
  CardGroup(Cards* owner, const char* name);
  ~CardGroup();
  CardGroup(const CardGroup&) = delete;
  CardGroup& operator=(const CardGroup&) = delete;

  void Reset(Cards* owner, char keep_tags);
  void Exit() { Reset(owner_, 0); }
  void UpdatePointers(Cards* owner);
  // Sets the group up (see the card engine for the alignment kinds). Returns
  // 0 with a log line for a maximum outside 1..156.
  // With fill_deck the group is filled with 52 or 104 cards in deck order.
  // Ends with the owner's after-set-up callback.
  char Setup(Cards* owner, const char* name, int max_cards, int num_cards, char face_up, char set_pos, float x,
             float y, float z, char set_alignment, int align_type, int cards_for_spacing, float face_up_mult,
             float face_up_gap, float face_down_mult, float face_down_gap, char fill_deck, int tag1, int tag2);
  // Fills count (52 or 104) cards in deck order, all placed at x, y, z.
  char FillAFullDeckOrDecks(int count, char face_up, float x, float y, float z);

  char AddCard(const Card* card, char keep_placement, char keep_layout_values, char realign);
  char AddCard(char face_up, CardsSuit suit, CardsRank rank, unsigned char deck, char realign);
  char InsertCard(const Card* card, int index, char keep_placement, char keep_layout_values, char realign);
  char RemoveCard(int index, char realign);
  char RemoveCard(CardsSuit suit, CardsRank rank, unsigned char deck, char realign);
  char RemoveCardFromEnd();
  char RemoveAllCards();
  char SetMaxNumCards(int n);
  char CopyFromOtherCardGroup(const CardGroup* source, char copy_name, char keep_source_placement,
                              char take_source_rotation);

  Card* GetCard(int index) { return (index >= 0 && index < num_cards_) ? &cards_[index] : nullptr; }
  Card* GetCard(int index, char quiet);  // any slot 0..155
  Card* GetTopCard() { return num_cards_ > 0 ? &cards_[num_cards_ - 1] : nullptr; }
  char HasCard(const Card* card) const;
  char HasCard(CardsSuit suit, CardsRank rank, unsigned char deck) const;
  char HasCard(CardsSuit suit, CardsRank rank) const;
  char HasSuit(CardsSuit suit) const;
  char AreAllCardsFaceUp() const;
  int GetCardNumberOfFirstCardThatIs(const CardBasic* card, char log) const;
  char IsSameAsCardBasicGroup(const CardBasic* cards, signed char count, char same_order, char log) const;
  void ClearSelectedCardsOrSpace();
  void TurnAllCardsFaceUp(char face_up);
  void Print(const char* label, char skip_if_empty) const;

  char FillCompactCardGroup(CardGroupCompact* out, char warn) const;
  char SetupFromCompactCardGroup(Cards* owner, const CardGroupCompact* in, char warn, char reset_if_not_setup);

  char ShuffleNew(char use_seed, EngUInt32 seed, char keep_random_state);
  char ShuffleOld(char use_seed, EngUInt32 seed, char keep_random_state);

  void UpdateMatrix();
  // After a change: the stack height is updated, the group realigned when
  // asked (set up and holding cards) and the matrix rebuilt.
  void UpdateVars(char realign);

  // ---- Layouts ---------------------------------------------------------
  // Sets the gaps (a multiplier and a gap both above 0 fail) and places every
  // slot by the kind; 0 when not set up or for kinds without a layout.
  char UpdateAlignment(int cards_for_spacing, float up_mult, float up_gap, float down_mult, float down_gap);
  char RefreshAlignment(int cards_for_spacing, char use_gaps, float up_mult, float up_gap, float down_mult,
                        float down_gap);
  // Realigns for n cards (n < 0: the count), then every slot's home place
  // becomes its current one and (unless a pile) the adjustments hook runs.
  void UpdateAligmentAndSetOrigPosAndRots(int n);
  void UpdateAfterScaleChange(Cards* owner);
  void UpdateStackHeight();
  float GetStackHeight() const { return stack_height_; }
  void SetPosRightAlignedToMaxCards(float x, float y, float z, char face_up);
  void SetMaxRenderY(char flag, float y);
  void SetMaxRenderX(char flag, float x);
  void SetRelativeExtents(float x_extent, float y_extent) {
    relative_x_extent_ = x_extent;
    relative_y_extent_ = y_extent;
  }
  // Negative values become 1.
  void SetSpreadFanVars(float gap, float radius, float max_spread_deg, float spare);
  void SetSpreadFanVars(const float* values);
  const float* GetSpreadFanVars() const { return fan_; }
  char AlignmentIsHorizontal() const { return align_type_ >= 3 && align_type_ <= 7; }
  char AlignmentIsVertical() const { return align_type_ == 2 || align_type_ == 8 || align_type_ == 9; }
  // The owner's random turn range for this group's kind (0 when off).
  float GetZAngleRandomAdjustment(const Card* card) const;
  // Trailing motion of a dragged group.
  void SetPosLoosely(float x, float y, float z);
  void TickAlignment();
  char IsMovingLoosely() const { return loose_motion_; }
  // The card under a table point (top-most first), or -1.
  int GetCardNumberThatPointIsInside(float x, float y);
  int GetCardNumberThatPointIsInside(const Vector2d* p);
  int GetCardNumberThatCursorIsInside(int x, int y);
  // Bounds of the cards; mode 1/2 on an empty group measures a temporary
  // face-down/face-up card and leaves the group empty.
  char GetMinMaxPoints(float* min_x, float* min_y, float* max_x, float* max_y, int empty_mode);
  char GetMinMaxPoints(Dimension* out, int empty_mode);
  char GetCornerPoints();
  // Whether a table point lies where a dropped card would join the group.
  char IsScreenPointInsideGroupArea(float x, float y, float drop_x, float drop_y, float* out_x, float* out_y);
  void Render();

  float GetFaceUpGap() const { return face_up_gap_; }
  float GetFaceDownGap() const { return face_down_gap_; }
  int GetCardsForSpacing() const { return cards_for_spacing_; }
  char IsHorizontalLimitActive() const { return h_limit_active_; }
  float GetHorizontalLimit() const { return h_limit_; }
  char IsVerticalLimitActive() const { return v_limit_active_; }
  float GetVerticalLimit() const { return v_limit_; }
  void SetAngle(float a) {
    angle_ = a;
    UpdateMatrix();
  }
  void SetDrawSpace(char on) { draw_space_ = on; }
  char GetDrawSpace() const { return draw_space_; }
  void SetSpaceTexture(EngTexture* t) { space_texture_ = t; }
  EngTexture* GetSpaceTexture() const { return space_texture_; }
  unsigned char GetLayoutFlag() const { return layout_flag_; }
  void SetLayoutFlag(unsigned char f) { layout_flag_ = f; }
  // Raw slot count change without realignment (animations move records).
  void SetNumCardsRaw(int n) { num_cards_ = n; }
  // To be called after moving a slot's card through GetCard: the next
  // realignment then places every slot again. (A pile or a spread fan whose
  // layout inputs are unchanged skips placing slots it already placed.)
  void InvalidateLayout() { placed_ok_ = 0; }

  const char* GetName() const { return name_; }
  char IsSetup() const { return setup_; }
  int GetNumCards() const { return num_cards_; }
  int GetMaxNumCards() const { return max_cards_; }
  const Vector3d* GetPos() const { return &pos_; }
  void SetPos(float x, float y, float z) {
    pos_ = {x, y, z};
    UpdateMatrix();
  }
  float GetAngle() const { return angle_; }
  int GetAlignType() const { return align_type_; }
  int GetTag(int i) const { return (i >= 0 && i < 3) ? tags_[i] : 0; }
  int GetSpaceModelNum() const { return space_model_num_; }
  Cards* GetOwner() const { return owner_; }
  // Translation to the position, then the turn; rebuilt when first asked
  // for after a change.
  const EngMatrix* GetMatrix() const;

 private:
  void OnConstruction(Cards* owner, const char* name);
  void ClearHead(char keep_tags);
  char PlaceCardInSlot(int slot, const Card* card, char keep_placement, char keep_layout_values);
  char ChooseGaps(float up_mult, float up_gap, float down_mult, float down_gap);
  char PlaceSlots();
  // What a pile's or a spread fan's slot places follow: kept from the last
  // placing, so that an unchanged layout is not placed again.
  struct PlacedKey {
    int kind, max, spacing;
    float w, h, t;
    float fan[4];
    float pos_x, pos_y;
    float rel_x, rel_y, max_x, max_y, end_x, end_y;
    char max_x_set, max_y_set, end_x_set, end_y_set;
  };
  void GetPlacedKey(PlacedKey* key) const;
  void SqueezeLine(int axis_kind);
  char SetupHorzSpreadFanAlignment(int n);

  Cards* owner_;
  char name_[16];
  char loose_motion_;
  mutable EngMatrix matrix_;
  mutable char matrix_dirty_ = 1;
  unsigned char marker1_, marker2_;
  // The head, from the set-up flag through the relative x extent.
  char setup_;
  int max_cards_;
  int num_cards_;
  Vector3d pos_;
  float stack_height_;
  int align_type_;
  float angle_;
  float fan_[4];
  float face_up_gap_;
  float face_down_gap_;
  int cards_for_spacing_;
  char draw_space_;
  signed char handheld_space_picture_;
  int tags_[3] = {0, 0, 0};
  unsigned char layout_flag_;
  float gap_mult_up_, gap_mult_down_;
  char h_limit_active_;
  float h_limit_;
  char v_limit_active_;
  float v_limit_;
  char max_render_y_set_;
  float max_render_y_;
  float relative_y_extent_;
  char max_render_x_set_;
  float max_render_x_;
  float relative_x_extent_;
  // Not part of the head.
  int space_model_num_;
  EngTexture* space_texture_;
  PlacedKey placed_key_;
  char placed_ok_ = 0;
  Card cards_[CARDS_GROUP_MAX_CARDS];
};

char CardsMoveCardFromEndOfGroupToEndOfGroup(CardGroup* to, CardGroup* from, char keep_placement);
