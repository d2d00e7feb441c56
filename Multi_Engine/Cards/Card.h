// Card identities and the small card records used in arrays, messages, saved
// games and the rules code, with the functions on arrays of CardBasic that
// carry a separate signed 8-bit count. The card library knows no game rules.
#pragma once
#include <cstddef>

#include "EngMath.h"
#include "EngTypes.h"

typedef EngInt32 CardsSuit;  // -1 none, 0 hearts, 1 spades, 2 diamonds, 3 clubs
typedef EngInt32 CardsRank;  // -1 none, 0 back, 1 low ace, 2..13, 14 high ace

enum {
  CARDS_SUIT_NONE = -1,
  CARDS_SUIT_HEARTS = 0,
  CARDS_SUIT_SPADES = 1,
  CARDS_SUIT_DIAMONDS = 2,
  CARDS_SUIT_CLUBS = 3,
};

#pragma pack(push, 1)
struct CardBasic {
  EngInt8 suit;
  EngInt8 rank;
};
struct CardTiny {
  EngInt8 suit;
  EngInt8 rank;
  EngUInt8 deck;
};
struct CardFacedBasic {
  EngInt8 suit;
  EngInt8 rank;
  EngUInt8 face_up;
};

// The 140-byte saved form of one table card, little-endian, zero-filled.
struct CardCompact {
  EngInt8 suit;
  EngInt8 rank;
  EngUInt8 deck;
  EngUInt8 face_up;
  EngUInt8 two_sided;
  EngUInt8 zero1[3];
  float home_pos[3];
  float pos[3];
  float trailing_pos[3];
  float home_rot[3];
  float rot[3];
  float spare_vector[3];
  EngUInt8 scaled;
  EngUInt8 zero2[3];
  float scale[3];
  float h_gap_factor;
  float v_gap_factor;
  float h_jitter;
  float v_jitter;
  float random_angle;
  float extra_spacing_x;
  float extra_spacing_y;
  EngInt16 texture_num;
  EngUInt8 hidden;
  EngUInt8 selected;
  EngUInt8 spare_byte;
  EngUInt8 zero3[3];
  EngInt32 spare_word1;
  EngInt32 spare_word2;
};
#pragma pack(pop)

static_assert(sizeof(CardBasic) == 2, "CardBasic is 2 bytes");
static_assert(sizeof(CardTiny) == 3, "CardTiny is 3 bytes");
static_assert(sizeof(CardFacedBasic) == 3, "CardFacedBasic is 3 bytes");
static_assert(sizeof(CardCompact) == 140, "CardCompact is 140 bytes");
static_assert(offsetof(CardCompact, two_sided) == 4, "layout");
static_assert(offsetof(CardCompact, home_pos) == 8, "layout");
static_assert(offsetof(CardCompact, pos) == 20, "layout");
static_assert(offsetof(CardCompact, trailing_pos) == 32, "layout");
static_assert(offsetof(CardCompact, home_rot) == 44, "layout");
static_assert(offsetof(CardCompact, rot) == 56, "layout");
static_assert(offsetof(CardCompact, spare_vector) == 68, "layout");
static_assert(offsetof(CardCompact, scaled) == 80, "layout");
static_assert(offsetof(CardCompact, scale) == 84, "layout");
static_assert(offsetof(CardCompact, h_gap_factor) == 96, "layout");
static_assert(offsetof(CardCompact, v_gap_factor) == 100, "layout");
static_assert(offsetof(CardCompact, h_jitter) == 104, "layout");
static_assert(offsetof(CardCompact, v_jitter) == 108, "layout");
static_assert(offsetof(CardCompact, random_angle) == 112, "layout");
static_assert(offsetof(CardCompact, extra_spacing_x) == 116, "layout");
static_assert(offsetof(CardCompact, extra_spacing_y) == 120, "layout");
static_assert(offsetof(CardCompact, texture_num) == 124, "layout");
static_assert(offsetof(CardCompact, hidden) == 126, "layout");
static_assert(offsetof(CardCompact, selected) == 127, "layout");
static_assert(offsetof(CardCompact, spare_byte) == 128, "layout");
static_assert(offsetof(CardCompact, spare_word1) == 132, "layout");
static_assert(offsetof(CardCompact, spare_word2) == 136, "layout");

// Face texture number: suit * 14 + rank with the high ace counted as 1; -1 for
// a rank below 1; an invalid suit or rank logs "Invalid suit/rank [%d/%d]".
EngInt16 CardsGetNumberFromSuitAndRank(CardsSuit suit, CardsRank rank);

// Rank values indexed by rank (-1 to 14); any other rank gives 0.
int CardsGetRankValueAces1(CardsRank rank);
int CardsGetRankValueAces1Courts10(CardsRank rank);

// Small record helpers; 1 on success, 0 with a log line on bad arguments.
char CardsSetCardTiny(CardTiny* card, CardsSuit suit, CardsRank rank, char deck);
char CardsCopyCardTiny(CardTiny* to, const CardTiny* from);
char CardsSwapCardsTiny(CardTiny* a, CardTiny* b);
char CardsCopyCardBasic(CardBasic* to, const CardBasic* from);
char CardsCopyCardFacedBasic(CardFacedBasic* to, const CardFacedBasic* from);

// Letters: "hsdc" for suits, "a23456789TJQKA" for ranks 1..14, '?' otherwise.
char CardsGetSuitAsChar(CardsSuit suit);
char CardsGetRankAsChar(CardsRank rank);
// Rank letter, suit letter and terminator into out (at least 3 characters);
// a null card gives the constant "??". The one-argument form writes a static
// buffer that the next call overwrites.
const char* CardsGetCardBasicAsString(const CardBasic* card, char* out);
const char* CardsGetCardBasicAsString(const CardBasic* card);
// As above but '-' for -1 (display texts).
const char* CardsGetCardBasicDisplayString(const CardBasic* card);

// Arrays of CardBasic with a signed 8-bit count.
char CardsIsCardBasicInCardBasicGroup(const CardBasic* group, signed char count, const CardBasic* card);
char CardsAddCardBasicToCardBasicGroup(const CardBasic* card, CardBasic* group, signed char* count, int max);
// Removes the last entry equal in suit and rank.
char CardsRemoveCardBasicFromCardBasicGroup(const CardBasic* card, CardBasic* group, signed char* count);
char CardsCopyCardBasicGroup(CardBasic* to, signed char* to_count, const CardBasic* from, signed char count);
// One info line: label, name, count and the cards.
char CardsPrintCardGroup(const char* label, const char* name, const CardBasic* group, signed char count,
                         char skip_if_empty);

// ---------------------------------------------------------------------------
// One card on the table. A plain record with no virtual operations, copied
// byte for byte: whole-record copies are how cards move between group slots.
class Cards;
class CardGroup;

class Card {
 public:
  Card();
  // Copies carry every field but the transform, which the copy rebuilds
  // when it is next asked for.
  Card(const Card& other);
  Card& operator=(const Card& other);
  explicit Card(Cards* owner);
  Card(Cards* owner, char face_up, CardsSuit suit, CardsRank rank, unsigned char deck);
  Card(CardsSuit suit, CardsRank rank, unsigned char deck);
  explicit Card(const CardTiny* tiny);
  explicit Card(const CardBasic* basic);

  // Clears every field but the owner; the display text reads "??".
  void Reset();
  void Init(Cards* owner, char face_up, CardsSuit suit, CardsRank rank, unsigned char deck, float x, float y,
            float z);
  // A negative suit or a rank of 0 or below keeps the old value.
  void SetSuitAndRank(CardsSuit suit, CardsRank rank);
  void InitTextureNumber();
  // The random layout values; without an owner (or its ranges) they are 0.
  void InitRandomAligments();
  // Marks the transform for rebuilding (after a change of place, turn or scale).
  void UpdateMatrix() { matrix_dirty_ = 1; }

  const Vector3d* GetPos() const { return &pos_; }
  void GetPos(Vector3d* out) const { *out = pos_; }
  const Vector3d* GetRot() const { return &rot_; }
  void GetRot(Vector3d* out) const { *out = rot_; }
  const Vector3d* GetOrigPos() const { return &home_pos_; }
  const Vector3d* GetOrigRot() const { return &home_rot_; }
  void SetPos(const Vector3d* pos) {
    if (!pos) return;
    pos_ = *pos;
    UpdateMatrix();
  }
  void SetRot(const Vector3d* rot) {
    if (!rot) return;
    rot_ = *rot;
    UpdateMatrix();
  }
  void SetPosAndRot(const Vector3d* pos, const Vector3d* rot);
  void SetPosRotAndScale(const Vector3d* pos, const Vector3d* rot, const Vector3d* scale);
  // keep_offset moves the current position with the home one.
  void SetOrigPos(float x, float y, float z, char keep_offset);
  void SetExtraSpacingWithinGroup(float x, float y);
  // Position plus the group's position (the group's angle not applied).
  void GetActualPos(Vector3d* out);
  Vector3d* GetActualPos();
  Vector3d* GetActualPosNoCalc() { return &actual_pos_; }

  char Is(CardsSuit suit, CardsRank rank) const { return suit_ == suit && rank_ == rank; }
  char Is(CardsSuit suit, CardsRank rank, unsigned char deck) const { return Is(suit, rank) && deck_ == deck; }
  char Is(const CardTiny* c) const { return c && Is(c->suit, c->rank, c->deck); }
  char Is(const CardBasic* c) const { return c && Is(c->suit, c->rank); }
  char Is(const Card* c) const { return c && Is(c->suit_, c->rank_); }

  int GetRankValueAces1() const { return CardsGetRankValueAces1(rank_); }
  int GetRankValueAces1Courts10() const { return CardsGetRankValueAces1Courts10(rank_); }
  // Rank and suit letters ('-' for -1) into the card's display text.
  const char* GetDisplayString();

  // Record conversions; a null record logs "No card." and returns 0.
  char FillCardTiny(CardTiny* out) const;
  char SetFromCardTiny(const CardTiny* in);
  char FillCardBasic(CardBasic* out) const;
  char SetFromCardBasic(const CardBasic* in);
  char FillCardFacedBasic(CardFacedBasic* out) const;
  char SetFromCardFacedBasic(const CardFacedBasic* in);
  // The 140-byte saved form, zero-filled; null returns 0 silently.
  char FillCompactCard(CardCompact* out) const;
  char SetupFromCompactCard(const CardCompact* in);
  // Copies the whole record but keeps this card's owner and group.
  char CopyFromOtherCard(const Card* other);

  CardsSuit GetSuit() const { return suit_; }
  CardsRank GetRank() const { return rank_; }
  unsigned char GetDeck() const { return deck_; }
  char IsFaceUp() const { return face_up_; }
  void SetFaceUp(char up) { face_up_ = up; }
  char IsHidden() const { return hidden_; }
  void SetHidden(char h) { hidden_ = h; }
  char IsSelected() const { return selected_; }
  void SetSelected(char s) { selected_ = s; }
  char IsTwoSided() const { return two_sided_; }
  void SetTwoSided(char t) { two_sided_ = t; }
  EngInt16 GetTextureNumber() const { return texture_num_; }
  float GetExtraSpacingX() const { return extra_spacing_x_; }
  Cards* GetOwner() const { return owner_; }
  void SetOwner(Cards* owner) { owner_ = owner; }
  CardGroup* GetGroup() const { return group_; }
  void SetGroup(CardGroup* group) { group_ = group; }
  // The card's transform (translation, then its turns and scale), rebuilt
  // when first asked for after a change.
  const EngMatrix* GetMatrix() const;
  char IsScaled() const { return scaled_; }
  const Vector3d* GetScale() const { return &scale_; }
  void SetOrigRot(const Vector3d* rot) { home_rot_ = rot ? *rot : Vector3d{0, 0, 0}; }
  const Vector3d* GetTrailingPos() const { return &trailing_pos_; }
  void SetTrailingPos(const Vector3d* p) { trailing_pos_ = *p; }
  float GetHGapFactor() const { return h_gap_factor_; }
  float GetVGapFactor() const { return v_gap_factor_; }
  float GetHJitter() const { return h_jitter_; }
  float GetVJitter() const { return v_jitter_; }
  float GetRandomAngle() const { return random_angle_; }
  unsigned char GetSpareByte() const { return spare_byte_; }
  void SetSpareByte(unsigned char b) { spare_byte_ = b; }

  // Hit tests on the table plane. The centre is the card's position carried
  // through its group's position and turn; the angle is the card's own turn
  // (rotation z and random angle) plus the group's. An unturned card takes
  // lower edges inclusive and upper edges exclusive; a turned one tests its
  // turned rectangle with edges inclusive. No owner: "No cards class", 0.
  char IsPointInside(float x, float y);
  // The same for a window pixel, on the plane at the card's height.
  char IsCursorInside(int x, int y);
  // Corners in the order (-w,+h), (-w,-h), (+w,+h), (+w,-h) about the centre;
  // null outputs are skipped.
  char GetCornerPoints(Vector2d* a, Vector2d* b, Vector2d* c, Vector2d* d);
  char GetMinMaxPoints(float* min_x, float* min_y, float* max_x, float* max_y);
  // Where the card lies on the table plane: its centre carried through its
  // group's position and turn, and its total turn about the table normal
  // (its own, its random angle and its group's), as the hit tests see it.
  void GetTableCentreAndAngle(Vector2d* centre, float* angle) const;
  // Whether another card has this one's place and turn, current and home.
  char HasSamePlaceAs(const Card* other) const;

 private:
  friend char CardsSetCardPosToAnotherCardPos(Card* dst, Card* src);
  friend char CardsCopyCard(Card* dst, const Card* src, char keep_source_placement, char take_source_rotation);
  friend char CardsSwapCards(Card* a, Card* b, char keep_placements);
  struct Placement {
    Vector3d home_pos, pos, home_rot, rot;
    float h_gap, v_gap;
  };
  Placement GetPlacement() const;
  void SetPlacement(const Placement& p);

  Cards* owner_;
  Vector3d actual_pos_;
  char display_[3];
  CardGroup* group_;
  CardsSuit suit_;
  CardsRank rank_;
  unsigned char deck_;
  char face_up_;
  char two_sided_;
  mutable char matrix_dirty_ = 1;
  Vector3d home_pos_;
  Vector3d pos_;
  Vector3d trailing_pos_;
  Vector3d home_rot_;
  Vector3d rot_;
  Vector3d spare_vector_;
  char scaled_;
  Vector3d scale_;
  float h_gap_factor_;
  float v_gap_factor_;
  float h_jitter_;
  float v_jitter_;
  float random_angle_;
  float extra_spacing_x_;
  float extra_spacing_y_;
  EngInt16 texture_num_;
  char hidden_;
  char selected_;
  unsigned char spare_byte_;
  EngInt32 spare_word1_;
  EngInt32 spare_word2_;
  // Built on demand: a layout places every slot, most of which are never
  // drawn. Last, so that copies stop before it.
  mutable EngMatrix matrix_;
  void ComputeMatrix() const;
};

char CardsAreCardsTheSame(const Card* a, const Card* b);
// Copies home and current position and rotation and the gap factors.
char CardsSetCardPosToAnotherCardPos(Card* dst, Card* src);
// Copies the whole record (owner and group too); without keep_source_placement
// the destination keeps its own placement; with take_source_rotation the
// source's rotations and gap factors are then copied in again.
char CardsCopyCard(Card* dst, const Card* src, char keep_source_placement, char take_source_rotation);
// Exchanges two records; without keep_placements each takes the placement of
// the record that was in its place.
char CardsSwapCards(Card* a, Card* b, char keep_placements);
char CardsSetCardTinyFromCard(CardTiny* out, const Card* card);
char CardsAddCardToCardBasicGroup(const Card* card, CardBasic* group, signed char* count, int max);
