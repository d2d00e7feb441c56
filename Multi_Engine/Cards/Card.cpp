/*
 * Turns card identities into texture numbers, values and letters, edits small counted arrays of
 * cards, and keeps one table card's identity, placement and transform. A card is made by setting
 * its owner, clearing it with Reset and filling it with Init, which also draws its random layout
 * values. Changes of place only mark the transform as stale, and GetMatrix rebuilds it when it is
 * next asked for. The hit tests do not use that matrix: they work out centre and angle from the
 * card and its group, and take the card size from the owner. The copy and swap functions at the
 * end move whole records and then put back the placements that should stay where they were.
 */
#include "Card.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>

#include "CardGroup.h"
#include "Cards.h"
#include "EngDebug.h"
#include "EngRandom.h"

// The low and the high ace share a number: spades (1) with rank 14 gives 1 * 14 + 1 = 15, the same
// as rank 1. A rank below 1 returns -1 before the suit is looked at, so a blank or back card logs
// nothing.
EngInt16 CardsGetNumberFromSuitAndRank(CardsSuit suit, CardsRank rank) {
  if (rank < 1) return -1;
  if (suit < 0 || suit > 3 || rank > 14) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid suit/rank [%d/%d]", suit, rank);
    return -1;
  }
  return static_cast<EngInt16>(suit * 14 + (rank == 14 ? 1 : rank));
}

// The table is indexed by rank + 1 so that rank -1 lands on entry 0. King 13 reads entry 14 and
// gives 13, while high ace 14 reads entry 15 and gives 1.
int CardsGetRankValueAces1(CardsRank rank) {
  static const int kValues[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1};
  if (rank < -1 || rank > 14) return 0;
  return kValues[rank + 1];
}

// Same indexing as above, but ranks 11 to 13 read entries 12 to 14, which hold 10.
int CardsGetRankValueAces1Courts10(CardsRank rank) {
  static const int kValues[16] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 1};
  if (rank < -1 || rank > 14) return 0;
  return kValues[rank + 1];
}

// Suit and rank are narrowed to 8 bits without a range check, so the caller must pass values that
// fit.
char CardsSetCardTiny(CardTiny* card, CardsSuit suit, CardsRank rank, char deck) {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  card->suit = static_cast<EngInt8>(suit);
  card->rank = static_cast<EngInt8>(rank);
  card->deck = static_cast<EngUInt8>(deck);
  return 1;
}

char CardsCopyCardTiny(CardTiny* to, const CardTiny* from) {
  if (!to || !from) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  *to = *from;
  return 1;
}

char CardsSwapCardsTiny(CardTiny* a, CardTiny* b) {
  if (!a || !b) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  const CardTiny t = *a;
  *a = *b;
  *b = t;
  return 1;
}

char CardsCopyCardBasic(CardBasic* to, const CardBasic* from) {
  if (!to || !from) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  *to = *from;
  return 1;
}

char CardsCopyCardFacedBasic(CardFacedBasic* to, const CardFacedBasic* from) {
  if (!to || !from) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  *to = *from;
  return 1;
}

char CardsGetSuitAsChar(CardsSuit suit) {
  static const char kSuits[] = "hsdc";
  return (suit >= 0 && suit <= 3) ? kSuits[suit] : '?';
}

// The case of the letter tells the aces apart: rank 1 gives 'a' and rank 14 gives 'A'.
char CardsGetRankAsChar(CardsRank rank) {
  static const char kRanks[] = "a23456789TJQKA";
  return (rank >= 1 && rank <= 14) ? kRanks[rank - 1] : '?';
}

// A null card returns the constant and leaves out untouched, so use the returned pointer rather
// than out.
const char* CardsGetCardBasicAsString(const CardBasic* card, char* out) {
  if (!card) return "??";
  out[0] = CardsGetRankAsChar(card->rank);
  out[1] = CardsGetSuitAsChar(card->suit);
  out[2] = 0;
  return out;
}

const char* CardsGetCardBasicAsString(const CardBasic* card) {
  static char buffer[3];
  return CardsGetCardBasicAsString(card, buffer);
}

// This buffer is separate from the one of CardsGetCardBasicAsString, but two calls to this
// function within one expression still end up showing the same card.
const char* CardsGetCardBasicDisplayString(const CardBasic* card) {
  static char buffer[3];
  if (!card) return "??";
  buffer[0] = card->rank == -1 ? '-' : CardsGetRankAsChar(card->rank);
  buffer[1] = card->suit == -1 ? '-' : CardsGetSuitAsChar(card->suit);
  buffer[2] = 0;
  return buffer;
}

// A count of zero or below skips the loop and gives 0 without a log line.
char CardsIsCardBasicInCardBasicGroup(const CardBasic* group, signed char count, const CardBasic* card) {
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group");
    return 0;
  }
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  for (int i = 0; i < count; i++) {
    if (group[i].suit == card->suit && group[i].rank == card->rank) return 1;
  }
  return 0;
}

// The card goes in at index *count and the count grows afterwards. As the count is a signed 8-bit
// value, max must not be above 127.
char CardsAddCardBasicToCardBasicGroup(const CardBasic* card, CardBasic* group, signed char* count, int max) {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group");
    return 0;
  }
  if (!count) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group num cards");
    return 0;
  }
  // A negative count is refused here too, as it would index before the array.
  if (*count < 0 || *count >= max) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No space in group.");
    return 0;
  }
  group[*count] = *card;
  (*count)++;
  return 1;
}

char CardsRemoveCardBasicFromCardBasicGroup(const CardBasic* card, CardBasic* group, signed char* count) {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group");
    return 0;
  }
  if (!count) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group num cards");
    return 0;
  }
  if (*count <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards in group.");
    return 0;
  }
  // Searching from the end makes the last of several equal cards go. The cards behind it move down
  // one place, so order is kept: with 5 cards and a match at index 2, 5 - 1 - 2 = 2 records move,
  // and with a match at index 4 none do.
  for (int i = *count - 1; i >= 0; i--) {
    if (group[i].suit == card->suit && group[i].rank == card->rank) {
      memmove(&group[i], &group[i + 1], sizeof(CardBasic) * static_cast<size_t>(*count - 1 - i));
      (*count)--;
      return 1;
    }
  }
  // A local buffer is used so that logging does not overwrite a text the caller got from the
  // static-buffer form.
  char text[3];
  DebugErrorAlt(__PRETTY_FUNCTION__, "Card %s not in group.", CardsGetCardBasicAsString(card, text));
  return 0;
}

// The destination's capacity is not known here, so the caller must provide room for count records.
// A count of 0 is valid and empties the destination's count.
char CardsCopyCardBasicGroup(CardBasic* to, signed char* to_count, const CardBasic* from, signed char count) {
  if (!to || !to_count || !from || count < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  // memmove allows the two arrays to overlap.
  memmove(to, from, sizeof(CardBasic) * static_cast<size_t>(count));
  *to_count = count;
  return 1;
}

char CardsPrintCardGroup(const char* label, const char* name, const CardBasic* group, signed char count,
                         char skip_if_empty) {
  if (!group) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No group");
    return 0;
  }
  if (count < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num cards %d.", count);
    return 0;
  }
  // Skipping an empty group counts as success, so 0 is returned only for bad arguments.
  if (skip_if_empty && count == 0) return 1;
  char line[512];
  if (label && name) {
    snprintf(line, sizeof(line), "%s: %s (%d): ", label, name, count);
  } else if (label || name) {
    snprintf(line, sizeof(line), "%s: (%d): ", label ? label : name, count);
  } else {
    snprintf(line, sizeof(line), "(%d): ", count);
  }
  // Each card is appended at the current end of the line. snprintf cuts off and terminates what
  // does not fit, so len stays below 512 and the remaining size is at least 1; a long label
  // shortens the list instead of overrunning the line.
  for (int i = 0; i < count; i++) {
    const size_t len = strlen(line);
    snprintf(line + len, sizeof(line) - len, "%s%s", i ? " " : "", CardsGetCardBasicDisplayString(&group[i]));
  }
  DebugInfo("%s", line);
  return 1;
}

// ---------------------------------------------------------------------------
// Card

namespace {
const Vector3d kZero = {0.0f, 0.0f, 0.0f};
const Vector3d kOne = {1.0f, 1.0f, 1.0f};
}  // namespace

// The owner has to be set in the initialiser because Reset leaves it alone.
Card::Card() : owner_(nullptr) {
  matrix_.SetIdentityMatrix();
  Reset();
}

// The matrix is not copied; the assignment marks it stale, so GetMatrix fills it before returning
// it.
Card::Card(const Card& other) { *this = other; }

Card& Card::operator=(const Card& other) {
  if (this != &other) {
    // Copies the bytes of the members declared before matrix_, owner and group pointers included.
    // A new member must therefore stand before matrix_ to be copied, and must be plain data that
    // can be copied bytewise.
    memcpy(static_cast<void*>(this), &other, offsetof(Card, matrix_));
    matrix_dirty_ = 1;
  }
  return *this;
}

Card::Card(Cards* owner) : owner_(owner) {
  matrix_.SetIdentityMatrix();
  Reset();
}

// Reset must come before Init, because Init does not set the group, scale, trailing position, or
// the two-sided, hidden and selected flags. With no group yet, the random angle stays 0.
Card::Card(Cards* owner, char face_up, CardsSuit suit, CardsRank rank, unsigned char deck) : owner_(owner) {
  matrix_.SetIdentityMatrix();
  Reset();
  Init(owner, face_up, suit, rank, deck, 0.0f, 0.0f, 0.0f);
}

// Without an owner the random layout values stay 0, and the hit tests fail until SetOwner is
// called.
Card::Card(CardsSuit suit, CardsRank rank, unsigned char deck) : owner_(nullptr) {
  matrix_.SetIdentityMatrix();
  Reset();
  Init(nullptr, 1, suit, rank, deck, 0.0f, 0.0f, 0.0f);
}

// A null record leaves a blank card with suit and rank -1.
Card::Card(const CardTiny* tiny) : owner_(nullptr) {
  matrix_.SetIdentityMatrix();
  Reset();
  if (tiny) Init(nullptr, 1, tiny->suit, tiny->rank, tiny->deck, 0.0f, 0.0f, 0.0f);
}

Card::Card(const CardBasic* basic) : owner_(nullptr) {
  matrix_.SetIdentityMatrix();
  Reset();
  if (basic) Init(nullptr, 1, basic->suit, basic->rank, 0, 0.0f, 0.0f, 0.0f);
}

void Card::Reset() {
  actual_pos_ = kZero;
  display_[0] = '?';
  display_[1] = '?';
  display_[2] = 0;
  group_ = nullptr;
  suit_ = -1;
  rank_ = -1;
  deck_ = 0;
  face_up_ = 0;
  two_sided_ = 0;
  home_pos_ = pos_ = trailing_pos_ = home_rot_ = rot_ = spare_vector_ = kZero;
  scaled_ = 0;
  scale_ = kOne;
  h_gap_factor_ = v_gap_factor_ = h_jitter_ = v_jitter_ = random_angle_ = 0.0f;
  extra_spacing_x_ = extra_spacing_y_ = 0.0f;
  texture_num_ = -1;
  hidden_ = 0;
  selected_ = 0;
  spare_byte_ = 0;
  spare_word1_ = spare_word2_ = 0;
  UpdateMatrix();
}

// Suit and rank are stored as given, so unlike SetSuitAndRank this can set -1 or the back rank 0.
// The texture number needs both already stored, and the random values need the new owner, which
// fixes the order of the steps. A card already in a group stays in it.
void Card::Init(Cards* owner, char face_up, CardsSuit suit, CardsRank rank, unsigned char deck, float x, float y,
                float z) {
  owner_ = owner;
  face_up_ = face_up;
  suit_ = suit;
  rank_ = rank;
  deck_ = deck;
  InitTextureNumber();
  home_pos_ = {x, y, z};
  pos_ = home_pos_;
  spare_byte_ = 0;
  home_rot_ = rot_ = kZero;
  h_gap_factor_ = v_gap_factor_ = h_jitter_ = v_jitter_ = random_angle_ = 0.0f;
  extra_spacing_x_ = extra_spacing_y_ = 0.0f;
  InitRandomAligments();
  UpdateMatrix();
}

// The texture number comes from the merged result: passing (-1, 5) to a card of suit 2 keeps the
// suit and gives 2 * 14 + 5 = 33.
void Card::SetSuitAndRank(CardsSuit suit, CardsRank rank) {
  if (suit >= 0) suit_ = suit;
  if (rank > 0) rank_ = rank;
  InitTextureNumber();
}

// A positive rank with the suit still at -1 reaches the lookup, which logs an error and returns
// -1.
void Card::InitTextureNumber() { texture_num_ = rank_ <= 0 ? -1 : CardsGetNumberFromSuitAndRank(suit_, rank_); }

// A gap factor near 1 from a range r strictly between 0 and 1: 1 - [0, r),
// inverted half of the time so that gaps grow as often as they shrink.
static float RandomGapFactor(float r) {
  float f = 1.0f - EngMiscRandFloat(r, 0);
  // The chance is drawn before f is tested, so the number of draws does not depend on f. With r =
  // 0.2, f lies above 0.8 and up to 1, and its inverse runs from 1 to just under 1.25. The test on
  // f guards the division.
  if (EngMiscRandChance(1) && f > 0.0f) f = 1.0f / f;
  return f;
}

// Leaves early without drawing when there is no owner, so such cards do not advance the shared
// generator.
void Card::InitRandomAligments() {
  h_gap_factor_ = v_gap_factor_ = h_jitter_ = v_jitter_ = random_angle_ = 0.0f;
  if (!owner_) return;
  // The draws run in a fixed order on the shared generator: vertical factor,
  // horizontal factor, the two jitters, the angle.
  float rv = owner_->IsVerticalGapRangeOn() ? owner_->GetVerticalGapRange() : 0.0f;
  float rh = owner_->IsHorizontalGapRangeOn() ? owner_->GetHorizontalGapRange() : 0.0f;
  // A range that is off, 0 or not below 1 skips its draws and leaves the factor at 0. A drawn
  // factor is above 0, so 0 means that none was drawn.
  const bool v_ok = rv > 0.0f && rv < 1.0f;
  const bool h_ok = rh > 0.0f && rh < 1.0f;
  if (v_ok) v_gap_factor_ = RandomGapFactor(rv);
  if (h_ok) h_gap_factor_ = RandomGapFactor(rh);
  if (h_ok) h_jitter_ = EngMiscRandRangeFloat(0.0f, rh, 1);
  if (v_ok) v_jitter_ = EngMiscRandRangeFloat(0.0f, rv, 1);
  // The largest angle comes from the group, so call this again after SetGroup if the card should
  // get a random angle.
  if (group_) {
    float a = group_->GetZAngleRandomAdjustment(this);
    random_angle_ = a > 0.0f ? EngMiscRandRangeFloat(0.0f, a, 1) : 0.0f;
  }
}

// Works on the table plane only: z and the rotations about x and y are ignored. Without a group
// the card's own position and turn are the result.
void Card::GetTableCentreAndAngle(Vector2d* centre, float* angle) const {
  float gx = 0.0f, gy = 0.0f, ga = 0.0f;
  if (group_) {
    gx = group_->GetPos()->x;
    gy = group_->GetPos()->y;
    ga = group_->GetAngle();
  }
  // The card's place turns with its group, as the group's matrix draws it.
  float c = cosf(ga), s = sinf(ga);
  // Turns the position about the group's origin and then adds the group's position. For a group at
  // (10, 5) turned by a quarter (pi / 2), a card at (2, 0) has its centre at (10, 7).
  centre->x = gx + c * pos_.x - s * pos_.y;
  centre->y = gy + s * pos_.x + c * pos_.y;
  *angle = rot_.z + random_angle_ + ga;
}

char Card::GetCornerPoints(Vector2d* a, Vector2d* b, Vector2d* c, Vector2d* d) {
  if (!owner_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards class");
    return 0;
  }
  Vector2d ctr;
  float th;
  GetTableCentreAndAngle(&ctr, &th);
  const float hw = owner_->GetHalfCardWidth(), hh = owner_->GetHalfCardHeight();
  Vector2d p[4];
  if (th == 0.0f) {
    p[0] = {ctr.x - hw, ctr.y + hh};
    p[1] = {ctr.x - hw, ctr.y - hh};
    p[2] = {ctr.x + hw, ctr.y + hh};
    p[3] = {ctr.x + hw, ctr.y - hh};
  } else {
    // e is half the card's diagonal and al its angle above the width axis; half sizes 3 and 4 give
    // e = 5 and al of about 0.93. Adding and subtracting the same vector gives two opposite
    // corners, so two vectors are enough for four corners.
    const float al = hw != 0.0f ? atanf(hh / hw) : 0.0f;
    const float e = sqrtf(hw * hw + hh * hh);
    const Vector2d u = {e * cosf(th + al), e * sinf(th + al)};
    const Vector2d v = {e * cosf(th - al), e * sinf(th - al)};
    p[0] = {ctr.x + u.x, ctr.y + u.y};
    p[1] = {ctr.x - u.x, ctr.y - u.y};
    p[2] = {ctr.x + v.x, ctr.y + v.y};
    p[3] = {ctr.x - v.x, ctr.y - v.y};
  }
  if (a) *a = p[0];
  if (b) *b = p[1];
  if (c) *c = p[2];
  if (d) *d = p[3];
  return 1;
}

// Gives the upright box around the card, turned or not. Without an owner GetCornerPoints logs and
// fails, and the outputs are still written, as zeros.
char Card::GetMinMaxPoints(float* min_x, float* min_y, float* max_x, float* max_y) {
  Vector2d p[4];
  float v[4] = {0, 0, 0, 0};
  char ok = GetCornerPoints(&p[0], &p[1], &p[2], &p[3]);
  if (ok) {
    v[0] = v[2] = p[0].x;
    v[1] = v[3] = p[0].y;
    for (int i = 1; i < 4; i++) {
      v[0] = fminf(v[0], p[i].x);
      v[1] = fminf(v[1], p[i].y);
      v[2] = fmaxf(v[2], p[i].x);
      v[3] = fmaxf(v[3], p[i].y);
    }
  }
  if (min_x) *min_x = v[0];
  if (min_y) *min_y = v[1];
  if (max_x) *max_x = v[2];
  if (max_y) *max_y = v[3];
  return ok;
}

char Card::IsPointInside(float x, float y) {
  if (!owner_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards class");
    return 0;
  }
  Vector2d c;
  float th;
  GetTableCentreAndAngle(&c, &th);
  const float hw = owner_->GetHalfCardWidth(), hh = owner_->GetHalfCardHeight();
  // The half-open test keeps two unturned cards lying edge to edge from both claiming a point on
  // the shared edge: with half width 3 and centre 0, x = -3 is inside and x = 3 is not.
  if (th == 0.0f) return x >= c.x - hw && x < c.x + hw && y >= c.y - hh && y < c.y + hh;
  const float dx = x - c.x, dy = y - c.y;
  // Turns the offset back by the card's angle, so that u runs along its width and v along its
  // height. With half sizes 3 and 4 and a quarter turn, the offset (3.5, 0) gives u near 0 and v
  // near -3.5: inside, though it would miss the unturned card.
  const float u = dx * cosf(th) + dy * sinf(th);
  const float v = -dx * sinf(th) + dy * cosf(th);
  return fabsf(u) <= hw && fabsf(v) <= hh;
}

char Card::IsCursorInside(int x, int y) {
  if (!owner_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No cards class");
    return 0;
  }
  // The pixel is projected onto the plane at the card's height, its own z plus its group's. A
  // group that is not set up is logged, and the test goes on with the card's z alone.
  float h = pos_.z;
  if (group_) {
    if (group_->IsSetup()) {
      h += group_->GetPos()->z;
    } else {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Parent Not Ok");
    }
  }
  float tx, ty;
  if (!owner_->Get3dPointUnderCursor(x, y, h, &tx, &ty)) return 0;
  return IsPointInside(tx, ty);
}

// The pointer is to the card's own matrix, whose contents change at the next rebuild after a move.
const EngMatrix* Card::GetMatrix() const {
  if (matrix_dirty_) ComputeMatrix();
  return &matrix_;
}

// The order of the products matters, since rotations about different axes do not commute. The
// random angle is added to the z turn here and is not part of rot_. The group's transform is not
// included, so the matrix places the card within its group.
void Card::ComputeMatrix() const {
  matrix_dirty_ = 0;
  matrix_.SetTranslateMatrix(&pos_);
  EngMatrix m;
  if (rot_.x != 0.0f) matrix_.PreMultiplyByMatrix(m.SetRotateXMatrix(rot_.x));
  if (rot_.z != 0.0f || random_angle_ != 0.0f) matrix_.PreMultiplyByMatrix(m.SetRotateZMatrix(rot_.z + random_angle_));
  if (rot_.y != 0.0f) matrix_.PreMultiplyByMatrix(m.SetRotateYMatrix(rot_.y));
  if (scaled_) matrix_.PreMultiplyByMatrix(m.SetScaleMatrix(&scale_));
}

// A null argument means zero here, whereas SetPos and SetRot ignore null. Scaling is switched off
// but scale_ keeps its old value, so read GetScale only while IsScaled is set.
void Card::SetPosAndRot(const Vector3d* pos, const Vector3d* rot) {
  pos_ = pos ? *pos : kZero;
  rot_ = rot ? *rot : kZero;
  scaled_ = 0;
  UpdateMatrix();
}

void Card::SetPosRotAndScale(const Vector3d* pos, const Vector3d* rot, const Vector3d* scale) {
  pos_ = pos ? *pos : kZero;
  rot_ = rot ? *rot : kZero;
  // A null scale or one of exactly 1 on each axis counts as unscaled, which spares ComputeMatrix a
  // product.
  if (!scale || (scale->x == 1.0f && scale->y == 1.0f && scale->z == 1.0f)) {
    scaled_ = 0;
    scale_ = kOne;
  } else {
    scaled_ = 1;
    scale_ = *scale;
  }
  UpdateMatrix();
}

void Card::SetOrigPos(float x, float y, float z, char keep_offset) {
  // The offset is taken from the old home position, so home_pos_ must be changed afterwards. With
  // home x 10 and current x 12, a new home x of 15 moves the card to 17 and keeps the offset of 2.
  if (keep_offset) {
    pos_.x += x - home_pos_.x;
    pos_.y += y - home_pos_.y;
    pos_.z += z - home_pos_.z;
  } else {
    pos_ = {x, y, z};
  }
  home_pos_ = {x, y, z};
  UpdateMatrix();
}

// The matrix stays valid because ComputeMatrix does not use these values.
void Card::SetExtraSpacingWithinGroup(float x, float y) {
  extra_spacing_x_ = x;
  extra_spacing_y_ = y;
}

// Writes the card's own buffer, so texts of different cards can be used together. The back rank 0
// shows as '?'.
const char* Card::GetDisplayString() {
  display_[0] = rank_ == -1 ? '-' : CardsGetRankAsChar(rank_);
  display_[1] = suit_ == -1 ? '-' : CardsGetSuitAsChar(suit_);
  display_[2] = 0;
  return display_;
}

char Card::FillCardTiny(CardTiny* out) const {
  if (!out) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  out->suit = static_cast<EngInt8>(suit_);
  out->rank = static_cast<EngInt8>(rank_);
  out->deck = deck_;
  return 1;
}

// A negative suit or a rank of 0 or below in the record keeps the card's present one, so a blank
// record does not blank the card; the deck is taken over regardless.
char Card::SetFromCardTiny(const CardTiny* in) {
  if (!in) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  SetSuitAndRank(in->suit, in->rank);
  deck_ = in->deck;
  return 1;
}

char Card::FillCardBasic(CardBasic* out) const {
  if (!out) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  out->suit = static_cast<EngInt8>(suit_);
  out->rank = static_cast<EngInt8>(rank_);
  return 1;
}

// The record carries no deck, so the card's deck stays as it was.
char Card::SetFromCardBasic(const CardBasic* in) {
  if (!in) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  SetSuitAndRank(in->suit, in->rank);
  return 1;
}

char Card::FillCardFacedBasic(CardFacedBasic* out) const {
  if (!out) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  out->suit = static_cast<EngInt8>(suit_);
  out->rank = static_cast<EngInt8>(rank_);
  out->face_up = static_cast<EngUInt8>(face_up_);
  return 1;
}

char Card::SetFromCardFacedBasic(const CardFacedBasic* in) {
  if (!in) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  SetSuitAndRank(in->suit, in->rank);
  face_up_ = static_cast<char>(in->face_up);
  UpdateMatrix();
  return 1;
}

static void PutVector(float* out, const Vector3d& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

static Vector3d GetVector(const float* in) { return Vector3d{in[0], in[1], in[2]}; }

// Clearing the record first gives its filler bytes a fixed value. The owner, group, display text,
// cached actual position and matrix are not stored.
char Card::FillCompactCard(CardCompact* out) const {
  if (!out) return 0;
  memset(out, 0, sizeof(*out));
  out->suit = static_cast<EngInt8>(suit_);
  out->rank = static_cast<EngInt8>(rank_);
  out->deck = deck_;
  out->face_up = static_cast<EngUInt8>(face_up_);
  out->two_sided = static_cast<EngUInt8>(two_sided_);
  PutVector(out->home_pos, home_pos_);
  PutVector(out->pos, pos_);
  PutVector(out->trailing_pos, trailing_pos_);
  PutVector(out->home_rot, home_rot_);
  PutVector(out->rot, rot_);
  PutVector(out->spare_vector, spare_vector_);
  out->scaled = static_cast<EngUInt8>(scaled_);
  PutVector(out->scale, scale_);
  out->h_gap_factor = h_gap_factor_;
  out->v_gap_factor = v_gap_factor_;
  out->h_jitter = h_jitter_;
  out->v_jitter = v_jitter_;
  out->random_angle = random_angle_;
  out->extra_spacing_x = extra_spacing_x_;
  out->extra_spacing_y = extra_spacing_y_;
  out->texture_num = texture_num_;
  out->hidden = static_cast<EngUInt8>(hidden_);
  out->selected = static_cast<EngUInt8>(selected_);
  out->spare_byte = spare_byte_;
  out->spare_word1 = spare_word1_;
  out->spare_word2 = spare_word2_;
  return 1;
}

// Owner and group are left as they are, so the caller sets them separately. A record without a
// suit or rank keeps the card's present one; call Reset first if the card must end up blank.
char Card::SetupFromCompactCard(const CardCompact* in) {
  if (!in) return 0;
  SetSuitAndRank(in->suit, in->rank);
  deck_ = in->deck;
  face_up_ = static_cast<char>(in->face_up);
  two_sided_ = static_cast<char>(in->two_sided);
  home_pos_ = GetVector(in->home_pos);
  pos_ = GetVector(in->pos);
  trailing_pos_ = GetVector(in->trailing_pos);
  home_rot_ = GetVector(in->home_rot);
  rot_ = GetVector(in->rot);
  spare_vector_ = GetVector(in->spare_vector);
  scaled_ = static_cast<char>(in->scaled);
  scale_ = GetVector(in->scale);
  h_gap_factor_ = in->h_gap_factor;
  v_gap_factor_ = in->v_gap_factor;
  h_jitter_ = in->h_jitter;
  v_jitter_ = in->v_jitter;
  random_angle_ = in->random_angle;
  extra_spacing_x_ = in->extra_spacing_x;
  extra_spacing_y_ = in->extra_spacing_y;
  // Must follow SetSuitAndRank, which derives a texture number of its own; the saved one wins.
  texture_num_ = in->texture_num;
  hidden_ = static_cast<char>(in->hidden);
  selected_ = static_cast<char>(in->selected);
  spare_byte_ = in->spare_byte;
  spare_word1_ = in->spare_word1;
  spare_word2_ = in->spare_word2;
  UpdateMatrix();
  return 1;
}

char Card::CopyFromOtherCard(const Card* other) {
  if (!other) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  // The assignment overwrites both pointers, so they are kept aside and put back.
  Cards* owner = owner_;
  CardGroup* group = group_;
  *this = *other;
  owner_ = owner;
  group_ = group;
  return 1;
}

// Jitters, random angle, scale, extra spacing and trailing position are not part of a placement,
// so they travel with the card when records are copied or swapped.
Card::Placement Card::GetPlacement() const {
  return Placement{home_pos_, pos_, home_rot_, rot_, h_gap_factor_, v_gap_factor_};
}

static bool SameVector(const Vector3d& a, const Vector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The comparison is exact, with no tolerance, and covers neither scale nor gap factors. A null
// card gives 0.
char Card::HasSamePlaceAs(const Card* other) const {
  return other && SameVector(pos_, other->pos_) && SameVector(rot_, other->rot_) &&
         SameVector(home_pos_, other->home_pos_) && SameVector(home_rot_, other->home_rot_);
}

void Card::SetPlacement(const Placement& p) {
  home_pos_ = p.home_pos;
  pos_ = p.pos;
  home_rot_ = p.home_rot;
  rot_ = p.rot;
  h_gap_factor_ = p.h_gap;
  v_gap_factor_ = p.v_gap;
  UpdateMatrix();
}

// Decks are not compared, so the same card from two packs counts as equal, as do two blank cards.
// Low ace 1 and high ace 14 differ.
char CardsAreCardsTheSame(const Card* a, const Card* b) { return a && b && a->Is(b); }

// Positions are relative to a card's group, so cards in different groups can still lie at
// different places on the table afterwards.
char CardsSetCardPosToAnotherCardPos(Card* dst, Card* src) {
  if (!dst || !src) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  dst->SetPlacement(src->GetPlacement());
  return 1;
}

char CardsCopyCard(Card* dst, const Card* src, char keep_source_placement, char take_source_rotation) {
  if (!dst || !src) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  // Has to be taken before the assignment, which overwrites the destination's placement.
  const Card::Placement own = dst->GetPlacement();
  *dst = *src;
  if (!keep_source_placement) dst->SetPlacement(own);
  // Matters only when the destination kept its own placement: it then stays at its own position
  // but takes the source's turn and gap factors.
  if (take_source_rotation) {
    dst->home_rot_ = src->home_rot_;
    dst->rot_ = src->rot_;
    dst->h_gap_factor_ = src->h_gap_factor_;
    dst->v_gap_factor_ = src->v_gap_factor_;
    dst->UpdateMatrix();
  }
  return 1;
}

// Owner and group pointers change places along with the rest of the record, whatever
// keep_placements says.
char CardsSwapCards(Card* a, Card* b, char keep_placements) {
  if (!a || !b) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  // Both placements are read before the exchange. Putting them back leaves each slot where it was,
  // so only the cards in the slots change.
  const Card::Placement pa = a->GetPlacement(), pb = b->GetPlacement();
  const Card t = *a;
  *a = *b;
  *b = t;
  if (!keep_placements) {
    a->SetPlacement(pa);
    b->SetPlacement(pb);
  }
  return 1;
}

char CardsSetCardTinyFromCard(CardTiny* out, const Card* card) {
  if (!out || !card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return 0;
  }
  return card->FillCardTiny(out);
}

// Only suit and rank go into the array. A null group or count, or a full array, is caught and
// logged by the function called last.
char CardsAddCardToCardBasicGroup(const Card* card, CardBasic* group, signed char* count, int max) {
  if (!card) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No card.");
    return 0;
  }
  CardBasic basic;
  card->FillCardBasic(&basic);
  return CardsAddCardBasicToCardBasicGroup(&basic, group, count, max);
}

// For a turned group this differs from GetTableCentreAndAngle, which carries the position through
// the group's angle; this one adds the height as well.
void Card::GetActualPos(Vector3d* out) {
  if (!out) return;
  *out = pos_;
  if (group_) {
    const Vector3d* g = group_->GetPos();
    out->x += g->x;
    out->y += g->y;
    out->z += g->z;
  }
}

// The result is kept in the card, where GetActualPosNoCalc reads it later without following moves
// made since.
Vector3d* Card::GetActualPos() {
  GetActualPos(&actual_pos_);
  return &actual_pos_;
}
