// Card group layouts: gaps, the placing of the slots by layout kind,
// squeezing against table limits, the trailing motion of a dragged group, and
// the group's hit tests and bounds. A layout places every slot up to the
// group's maximum, occupied or not, so that a card added later lands in its
// place; slots past the maximum can take no card and are left as they are
// (a table realigns its groups for every card that moves).
#include <cmath>
#include <cstring>

#include "CardGroup.h"
#include "Cards.h"
#include "EngDebug.h"
#include "EngMainClock.h"

static const float kPi = 3.14159265358979f;
static const float kDegToRad = 0.017453292f;

// The height counts the cards held, not the slots, so it must be refreshed whenever num_cards_ or
// the card thickness changes. 52 cards of thickness 0.01 give 0.52.
void CardGroup::UpdateStackHeight() {
  if (!owner_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No cards class", name_);
    return;
  }
  stack_height_ = static_cast<float>(num_cards_) * owner_->GetCardThickness();
}

// The conflict test comes before any write, so a failed call leaves both gaps as they were. The
// stored multipliers are only read here. The owner must be set, because a multiplier is turned
// into a distance through the owner's card size.
char CardGroup::ChooseGaps(float up_mult, float up_gap, float down_mult, float down_gap) {
  if ((up_mult > 0 && up_gap > 0) || (down_mult > 0 && down_gap > 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Specify only one gap parameter", name_);
    return 0;
  }
  // Neither value for a gap: both follow the stored multipliers, so gaps keep
  // their proportion to the card size.
  const bool up_none = !(up_mult > 0) && !(up_gap > 0);
  const bool down_none = !(down_mult > 0) && !(down_gap > 0);
  // One missing value is enough to replace both: a value passed for the other gap is dropped too,
  // provided both stored multipliers are above 0. Otherwise the missing gap keeps its present
  // distance and the given one is applied.
  if ((up_none || down_none) && gap_mult_up_ > 0 && gap_mult_down_ > 0) {
    up_mult = gap_mult_up_;
    down_mult = gap_mult_down_;
    up_gap = down_gap = 0;
  }
  const float mults[2] = {up_mult, down_mult};
  const float gaps[2] = {up_gap, down_gap};
  float* out[2] = {&face_up_gap_, &face_down_gap_};
  for (int k = 0; k < 2; k++) {
    if (mults[k] > 0) {
      // A multiplier is a share of the card size along the layout's direction: 0.25 with cards 2
      // wide gives a gap of 0.5 in a row. Piles, arcs and the kinds without a layout keep the gap
      // they had.
      switch (align_type_) {
        case CARDS_ALIGN_HORZ_LEFT:
        case CARDS_ALIGN_HORZ_RIGHT:
        case CARDS_ALIGN_HORZ_CENTRED:
        case CARDS_ALIGN_SPREAD_FAN:
          *out[k] = mults[k] * owner_->GetCardWidth();
          break;
        case CARDS_ALIGN_VERT:
          *out[k] = mults[k] * owner_->GetCardHeight();
          break;
        default:
          break;
      }
    } else if (gaps[k] > 0) {
      *out[k] = gaps[k];
    }
  }
  return 1;
}

// Works in a fixed order: gaps first, then the spacing count, then the slots, since PlaceSlots
// reads both. A count of 0 or less keeps the stored one. A result of 1 does not mean that slots
// moved: they may have been up to date, or the owner may not compute places.
char CardGroup::UpdateAlignment(int cards_for_spacing, float up_mult, float up_gap, float down_mult,
                                float down_gap) {
  if (!setup_) return 0;
  if (!owner_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No cards class", name_);
    return 0;
  }
  const char places = owner_->ArePlacesComputed();
  // A pile's and a spread fan's places follow only the key's values, not the
  // cards: when they and the slots are as last placed, nothing moves. (With
  // no new gaps and the card size in the key, the gaps stay as they are.)
  const bool keyed = align_type_ == CARDS_ALIGN_STACK || align_type_ == CARDS_ALIGN_SPREAD_FAN;
  const bool no_new_values = up_mult <= 0 && up_gap <= 0 && down_mult <= 0 && down_gap <= 0;
  PlacedKey key;
  // This early test needs no gap work, so it holds only when the call brings neither a new gap nor
  // a different count. placed_ok_ must be set, or placed_key_ describes slots that have since been
  // moved.
  if (places && keyed && placed_ok_ && no_new_values &&
      (cards_for_spacing <= 0 || cards_for_spacing == cards_for_spacing_)) {
    GetPlacedKey(&key);
    if (memcmp(&key, &placed_key_, sizeof(key)) == 0) return 1;
  }
  if (!ChooseGaps(up_mult, up_gap, down_mult, down_gap)) return 0;
  if (cards_for_spacing > 0) cards_for_spacing_ = cards_for_spacing;
  // Gaps and count are stored even when no places are computed. Dropping placed_ok_ makes the next
  // call that does compute them place every slot.
  if (!places) {
    placed_ok_ = 0;
    return 1;
  }
  // The second test catches calls that passed gaps or a count but left the key the same. A fan
  // given new gaps, for example, stores them but need not move, as its places come from fan_ and
  // not from the gaps.
  if (keyed) {
    GetPlacedKey(&key);
    if (placed_ok_ && memcmp(&key, &placed_key_, sizeof(key)) == 0) return 1;
  }
  // Cleared before placing, so that a PlaceSlots that fails cannot leave an old key counting as
  // valid.
  placed_ok_ = 0;
  // Placing a slot marks its card's matrix for rebuilding.
  if (!PlaceSlots()) return 0;
  if (keyed) {
    placed_key_ = key;
    placed_ok_ = 1;
  }
  return 1;
}

// Every value that a pile's or a fan's placing reads has to be in this key. If a new input is
// added to the placing but not here, UpdateAlignment will skip a needed realignment. The owner
// must be set.
void CardGroup::GetPlacedKey(PlacedKey* k) const {
  // The keys are compared with memcmp, so padding bytes and the fields a pile leaves unfilled must
  // be zero; otherwise equal layouts would compare as different.
  memset(k, 0, sizeof(*k));
  k->kind = align_type_;
  k->max = max_cards_;
  k->spacing = cards_for_spacing_;
  k->w = owner_->GetCardWidth();
  k->h = owner_->GetCardHeight();
  k->t = owner_->GetCardThickness();
  if (align_type_ != CARDS_ALIGN_SPREAD_FAN) return;
  // The fan's limits follow the group's place.
  for (int i = 0; i < 4; i++) k->fan[i] = fan_[i];
  k->pos_x = pos_.x;
  k->pos_y = pos_.y;
  k->rel_x = relative_x_extent_;
  k->rel_y = relative_y_extent_;
  k->max_x = max_render_x_;
  k->max_y = max_render_y_;
  k->max_x_set = max_render_x_set_;
  k->max_y_set = max_render_y_set_;
  k->end_x_set = owner_->IsEndOfTableXSet();
  k->end_y_set = owner_->IsEndOfTableYSet();
  k->end_x = owner_->GetEndOfTableX();
  k->end_y = owner_->GetEndOfTableY();
}

// Squeezes a column (axis_kind 2), a row from the left (3) or from the right
// (4) so that the last card stays one card size inside the limit.
void CardGroup::SqueezeLine(int axis_kind) {
  // Slot places are relative to the group, while limits are table coordinates, hence p + last in
  // the tests. The limit comes from the first source that is set: the relative extent, the group's
  // own render maximum, then the end of the table.
  const float w = owner_->GetCardWidth(), h = owner_->GetCardHeight();
  const int last_i = num_cards_ - 1;
  if (axis_kind == CARDS_ALIGN_VERT) {
    const float p = pos_.y;
    float base;
    if (relative_y_extent_ != 0) {
      base = p - relative_y_extent_;
    } else if (max_render_y_set_) {
      base = max_render_y_;
    } else if (owner_->IsEndOfTableYSet()) {
      base = owner_->GetEndOfTableY();
    } else {
      v_limit_active_ = 0;
      return;
    }
    const float L = base + h;
    // The limit is recorded before the card count is checked, because the drop test in
    // IsScreenPointInsideGroupArea needs it for short and empty columns too.
    v_limit_ = L;
    v_limit_active_ = 1;
    if (num_cards_ < 2) return;
    const float last = cards_[last_i].GetPos()->y;
    // Columns run towards negative y. With p = 0, L = -8 and the last card at -12, f is 8/12 and
    // the last card lands on -8. The floor of 0.1 keeps the cards in order and apart when the
    // group itself is at or past the limit; the last card may then still cross it.
    if (last < 0 && p + last < L) {
      float f = fmaxf(0.1f, (L - p) / last);
      // The factor is measured on the last card held but applied to every slot up to the maximum,
      // so free slots keep the same proportions as the occupied ones.
      for (int i = 0; i < max_cards_; i++) {
        Card& c = cards_[i];
        Vector3d v = *c.GetPos();
        v.y *= f;
        c.SetPos(&v);
      }
    }
    return;
  }
  const float p = pos_.x;
  float L;
  if (axis_kind == CARDS_ALIGN_HORZ_LEFT) {
    float base;
    if (relative_x_extent_ != 0) {
      base = p + relative_x_extent_;
    } else if (max_render_x_set_) {
      base = max_render_x_;
    } else if (owner_->IsEndOfTableXSet()) {
      base = owner_->GetEndOfTableX();
    } else {
      h_limit_active_ = 0;
      return;
    }
    L = base - w;
    h_limit_ = L;
    h_limit_active_ = 1;
    if (num_cards_ < 2) return;
    const float last = cards_[last_i].GetPos()->x;
    // Only a row that overruns the limit is scaled; a shorter row is never stretched to reach it.
    // With p = 2, L = 8 and the last card at 12, f is 6/12 and the last card lands at 6, which is
    // 8 on the table.
    if (!(last > 0 && p + last > L)) return;
    const float f = fmaxf(0.1f, (L - p) / last);
    for (int i = 0; i < max_cards_; i++) {
      Card& c = cards_[i];
      Vector3d v = *c.GetPos();
      v.x *= f;
      c.SetPos(&v);
    }
    return;
  }
  if (num_cards_ < 2) return;
  float base;
  if (relative_x_extent_ != 0) {
    base = p - relative_x_extent_;
  } else if (max_render_x_set_) {
    base = max_render_x_;
  } else if (owner_->IsEndOfTableXSet()) {
    // The table is taken as symmetric about x = 0, so its left end is the negated right end. For
    // an end of 10 and cards 2 wide, L is -8; a row at p = 4 whose last card is at -15 gets f =
    // 12/15 and ends at -12, which is -8 on the table.
    base = -owner_->GetEndOfTableX();
  } else {
    return;
  }
  L = base + w;
  const float last = cards_[last_i].GetPos()->x;
  if (!(last < 0 && p + last < L)) return;
  const float f = fmaxf(0.1f, (L - p) / last);
  for (int i = 0; i < max_cards_; i++) {
    Card& c = cards_[i];
    Vector3d v = *c.GetPos();
    v.x *= f;
    c.SetPos(&v);
  }
}

// Places the slots on a circle of radius R whose centre lies R below the group's position, with
// the middle of n cards upright at the top. An n of 0 lays the fan out for the full 156 cards.
char CardGroup::SetupHorzSpreadFanAlignment(int n) {
  if (n < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid num cards for aligning", name_);
    return 0;
  }
  if (n == 0) n = CARDS_GROUP_MAX_CARDS;
  const float w = owner_->GetCardWidth(), h = owner_->GetCardHeight();
  const float R = fan_[1] * h;
  // The step is the angle, seen from the circle's centre, that covers fan_[0] card widths at a
  // card's outer edge, half a card height beyond R. With w = 2, h = 3, a gap of 0.5 and a radius
  // of 4, R is 12 and the step is atan(1 / 13.5), about 4.2 degrees.
  float step = atanf(fan_[0] * w / (h / 2 + R));
  // fan_[2] caps the whole spread in degrees, and 0 means no cap. Ten cards at 4.2 degrees exceed
  // a cap of 30, so the step becomes 30 / 9, about 3.3 degrees. The n > 1 test also keeps the
  // division from n - 1 = 0.
  if (fan_[2] > 0 && n > 1) {
    const float S = fan_[2] * kDegToRad;
    if (S < static_cast<float>(n) * step) step = S / static_cast<float>(n - 1);
  }
  const float half = static_cast<float>(n - 1) / 2.0f;
  float squeeze = 1.0f;
  // Both flags are cleared first, so a fan of fewer than two cards, or one without a limit source,
  // does not keep limits from an earlier layout.
  h_limit_active_ = 0;
  v_limit_active_ = 0;
  if (n >= 2) {
    char have = 1;
    float L = 0;
    if (relative_x_extent_ != 0) {
      L = relative_x_extent_ + pos_.x - w;
    } else if (max_render_x_set_) {
      L = max_render_x_ - w;
    } else if (owner_->IsEndOfTableXSet()) {
      L = owner_->GetEndOfTableX() - w;
    } else {
      have = 0;
    }
    if (have) {
      h_limit_ = L;
      h_limit_active_ = 1;
      const float x_last = R * sinf(half * step);
      // The ratio of x distances is applied to the angle step and not to x, so the cards stay on
      // the circle. The last card therefore comes near the limit rather than exactly onto it.
      if (x_last > 0 && pos_.x + x_last > L) squeeze = (L - pos_.x) / x_last;
    }
    have = 1;
    float V = 0;
    if (relative_y_extent_ != 0) {
      V = relative_y_extent_ + pos_.y;
    } else if (max_render_y_set_) {
      V = max_render_y_;
    } else if (owner_->IsEndOfTableYSet()) {
      V = owner_->GetEndOfTableY();
    } else {
      have = 0;
    }
    // The vertical limit is only recorded; it does not change the fan's angles.
    if (have) {
      v_limit_ = V - h;
      v_limit_active_ = 1;
    }
  }
  // The slots' angles step evenly: their sines and cosines follow by the
  // angle-sum rule from the first slot's and the step's.
  const float d = step * squeeze;
  float sb, cb, sd, cd;
  sincosf(-half * d, &sb, &cb);
  sincosf(d, &sd, &cd);
  for (int i = 0; i < max_cards_; i++) {
    Card& c = cards_[i];
    // For n = 5, half is 2 and the slots get -2d, -d, 0, d and 2d. Slots from n up to the maximum
    // carry on along the same circle. The card's turn is the negative of this angle, so it leans
    // with its place on the arc.
    const float b = (static_cast<float>(i) - half) * d;
    Vector3d p = *c.GetPos();
    p.x = R * sb;
    p.y = R * cb - R;
    Vector3d r = {0, 0, -b};
    c.SetPos(&p);
    c.SetRot(&r);
    c.SetTwoSided(0);
    // The new sine is held back because the cosine on the next line still needs the old one.
    const float next_s = sb * cd + cb * sd;
    cb = cb * cd - sb * sd;
    sb = next_s;
  }
  return 1;
}

// Places are relative to the group's position, so moving the group needs no new placing unless a
// limit is involved. Returns 0 for an unusable spacing count or a kind without a layout, and
// UpdateAlignment then does not mark the slots as placed.
char CardGroup::PlaceSlots() {
  const float w = owner_->GetCardWidth(), h = owner_->GetCardHeight(), t = owner_->GetCardThickness();
  const int n = cards_for_spacing_;
  switch (align_type_) {
    case CARDS_ALIGN_STACK:
      for (int i = 0; i < max_cards_; i++) {
        Vector3d p = {0, 0, static_cast<float>(i) * t};
        cards_[i].SetPos(&p);
      }
      return 1;
    case CARDS_ALIGN_VERT: {
      float y = 0;
      for (int i = 0; i < max_cards_; i++) {
        Card& c = cards_[i];
        Vector3d p = {0, y, 0};
        c.SetPos(&p);
        // The gap after a card follows that card's own face. With gaps of 0.5 up and 0.2 down, the
        // cards down, down, up lie at 0, -0.2 and -0.4, and the next slot at -0.9. A factor of 0
        // counts as not set and leaves the plain gap.
        const float gap = c.IsFaceUp() ? face_up_gap_ : face_down_gap_;
        y -= c.GetVGapFactor() != 0 ? gap * c.GetVGapFactor() : gap;
      }
      // Squeezing comes last because it measures the last card's finished place.
      SqueezeLine(CARDS_ALIGN_VERT);
      return 1;
    }
    case CARDS_ALIGN_HORZ_LEFT:
    case CARDS_ALIGN_HORZ_RIGHT: {
      const float dir = align_type_ == CARDS_ALIGN_HORZ_LEFT ? 1.0f : -1.0f;
      float x = 0;
      for (int i = 0; i < max_cards_; i++) {
        Card& c = cards_[i];
        Vector3d p = {x, 0, 0};
        c.SetPos(&p);
        const float gap = c.IsFaceUp() ? face_up_gap_ : face_down_gap_;
        const float step = c.GetHGapFactor() != 0 ? gap * c.GetHGapFactor() : gap;
        x += dir * step + c.GetExtraSpacingX();
      }
      SqueezeLine(align_type_);
      return 1;
    }
    case CARDS_ALIGN_HORZ_CENTRED: {
      if (n < 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid num cards for spacing", name_);
        return 0;
      }
      // The row is centred for n cards, which need not be the number held, and uses the face-up
      // gap whatever the cards show. For n = 5, a gap of 1 and w = 2, total is 6 and s is -2, so
      // the card centres run from -2 to 2.
      float total = n < 2 ? w : static_cast<float>(n - 1) * face_up_gap_ + w;
      for (int i = 0; i < num_cards_; i++) total += cards_[i].GetExtraSpacingX();
      float s = w / 2 - total / 2;
      for (int i = 0; i < max_cards_; i++) {
        // s accumulates, so a card's extra spacing shifts that card and all slots after it.
        s += cards_[i].GetExtraSpacingX();
        Vector3d p = {s + static_cast<float>(i) * face_up_gap_, 0, 0};
        cards_[i].SetPos(&p);
      }
      return 1;
    }
    case CARDS_ALIGN_ARC:
    case CARDS_ALIGN_ARC_MIRRORED: {
      if (n <= 0) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Invalid num cards for spacing", name_);
        return 0;
      }
      const Vector3d zero = {0, 0, 0};
      // A single card sits unturned at the group's position; the formula below would divide by (n
      // - 1) / 2 = 0.
      if (n == 1) {
        for (int i = 0; i < max_cards_; i++) cards_[i].SetPosAndRot(&zero, &zero);
        return 1;
      }
      const float fn = static_cast<float>(n);
      const float A = 0.4f * fn * w, B = 0.3f * fn * h;
      for (int i = 0; i < max_cards_; i++) {
        // The angle runs evenly from 6n to -6n degrees over the n cards. For n = 5, slot 0 gets
        // 30, slot 2 gets 0 and slot 4 gets -30. On the plain arc slot 0 then lies at x = -w and
        // about 0.2h below the middle card; the mirrored arc keeps x but raises the ends instead.
        const float a = -((static_cast<float>(i) + 0.5f - fn / 2) / ((fn - 1) / 2)) * 6 * fn * kDegToRad;
        const float r = align_type_ == CARDS_ALIGN_ARC ? a : -a;
        Vector3d p, rot = {0, 0, r};
        if (align_type_ == CARDS_ALIGN_ARC) {
          p = {-A * sinf(r), B * (cosf(r) - 1), 0};
        } else {
          p = {A * sinf(r), -B * (cosf(r) - 1), 0};
        }
        cards_[i].SetPos(&p);
        cards_[i].SetRot(&rot);
      }
      return 1;
    }
    case CARDS_ALIGN_SPREAD_FAN:
      return SetupHorzSpreadFanAlignment(n);
    default:
      return 0;
  }
}

char CardGroup::RefreshAlignment(int cards_for_spacing, char use_gaps, float up_mult, float up_gap,
                                 float down_mult, float down_gap) {
  if (!setup_) return 0;
  // An empty group without a count has nothing to space, which counts as success. With a count it
  // is still laid out, ready for cards to come.
  if (cards_for_spacing <= 0 && num_cards_ == 0) return 1;
  if (use_gaps) return UpdateAlignment(cards_for_spacing, up_mult, up_gap, down_mult, down_gap);
  return UpdateAlignment(cards_for_spacing, 0, 0, 0, 0);
}

// The home places are read after the realignment, so they hold the new layout. They are set for
// every slot even when the realignment is skipped or fails, and then repeat the current places.
void CardGroup::UpdateAligmentAndSetOrigPosAndRots(int n) {
  if (n < 0) n = num_cards_;
  if (setup_ && (n > 0 || num_cards_ > 0)) UpdateAlignment(n, 0, 0, 0, 0);
  for (int i = 0; i < max_cards_; i++) {
    Card& c = cards_[i];
    c.SetOrigPos(c.GetPos()->x, c.GetPos()->y, c.GetPos()->z, 0);
    c.SetOrigRot(c.GetRot());
    if (align_type_ != CARDS_ALIGN_STACK && owner_) owner_->CallCardAdjustments(&c);
  }
}

// The pointers come first because the next two steps read the card size through owner_. Passing no
// gaps makes ChooseGaps work them out again from the stored multipliers, so they grow or shrink
// with the cards.
void CardGroup::UpdateAfterScaleChange(Cards* owner) {
  UpdatePointers(owner);
  UpdateStackHeight();
  if (setup_) UpdateAlignment(0, 0, 0, 0, 0);
  UpdateMatrix();
}

// x is where the last slot of a full group should lie. For 5 slots with a gap of 2 and x = 10, the
// group is put at 2. It uses the gaps stored now, without squeezing, so they must be set
// beforehand.
void CardGroup::SetPosRightAlignedToMaxCards(float x, float y, float z, char face_up) {
  if (max_cards_ > 1) x -= static_cast<float>(max_cards_ - 1) * (face_up ? face_up_gap_ : face_down_gap_);
  SetPos(x, y, z);
}

// Only stores the limit, which takes effect at the next realignment. Clearing the flag leaves the
// old value in place but unused by the layouts; a relative extent other than 0 takes precedence
// over it.
void CardGroup::SetMaxRenderY(char flag, float y) {
  max_render_y_set_ = flag;
  if (flag) max_render_y_ = y;
}

void CardGroup::SetMaxRenderX(char flag, float x) {
  max_render_x_set_ = flag;
  if (flag) max_render_x_ = x;
}

void CardGroup::SetSpreadFanVars(float gap, float radius, float max_spread_deg, float spare) {
  const float v[4] = {gap, radius, max_spread_deg, spare};
  SetSpreadFanVars(v);
}

// Null leaves the values alone. Nothing is realigned here, but the values are part of the placed
// key, so the next UpdateAlignment sees the change.
void CardGroup::SetSpreadFanVars(const float* values) {
  if (!values) return;
  for (int i = 0; i < 4; i++) fan_[i] = values[i] < 0 ? 1.0f : values[i];
}

// The kind is this group's, but the range comes from the card's own owner. A null card or one
// without an owner gives 0.
float CardGroup::GetZAngleRandomAdjustment(const Card* card) const {
  const Cards* c = card ? card->GetOwner() : nullptr;
  if (!c) return 0;
  switch (align_type_) {
    case 0:
    case CARDS_ALIGN_STACK:
    case CARDS_ALIGN_VERT:
    case CARDS_ALIGN_VERT_8:
    case CARDS_ALIGN_VERT_9:
      return c->IsStackAngleRangeOn() ? c->GetStackAngleRange() : 0;
    case CARDS_ALIGN_SPREAD_FAN:
      return c->IsFanAngleRangeOn() ? c->GetFanAngleRange() : 0;
    default:
      return c->IsRowAngleRangeOn() ? c->GetRowAngleRange() : 0;
  }
}

// Moves the group while its cards stay where they are on the table; TickAlignment then draws them
// after it. A card at 3 in a group moved from 0 to 5 gets the relative place -2. All 156 slots are
// converted, not just the occupied ones.
void CardGroup::SetPosLoosely(float x, float y, float z) {
  placed_ok_ = 0;
  // Used as the length of a frame and not as a rate: a larger value makes a larger step.
  const float dt = eng_main_frames_per_second;
  for (Card& c : cards_) {
    Vector3d tp = {pos_.x + c.GetPos()->x, pos_.y + c.GetPos()->y, pos_.z + c.GetPos()->z};
    c.SetTrailingPos(&tp);
  }
  if (align_type_ == CARDS_ALIGN_VERT) {
    const float e = x - pos_.x;
    if (e != 0) {
      // A column leans against its sideways motion, so the angle has the opposite sign to e. A
      // lean left over from the other direction is dropped at once instead of being worked off.
      // The square root damps fast moves: e = 4 with dt = 0.02 changes the angle by about -0.03.
      if ((e < 0 && angle_ < 0) || (e > 0 && angle_ > 0)) angle_ = 0;
      const float sign = e > 0 ? 1.0f : -1.0f;
      angle_ += -sign * sqrtf(fabsf(e)) * (kPi / 2) * 0.5f * dt;
      angle_ = fminf(1.0f, fmaxf(-1.0f, angle_));
    }
  }
  pos_ = {x, y, z};
  for (Card& c : cards_) {
    const Vector3d* tp = c.GetTrailingPos();
    Vector3d p = {tp->x - pos_.x, tp->y - pos_.y, tp->z - pos_.z};
    c.SetPos(&p);
  }
  UpdateMatrix();
  loose_motion_ = 1;
}

void CardGroup::TickAlignment() {
  // Trailing cards are away from their layout places. Without this, UpdateAlignment could skip a
  // fan as already placed, and the targets read below would be the trailing places themselves.
  placed_ok_ = 0;
  if (!setup_ || !loose_motion_ || num_cards_ <= 0 || max_cards_ <= 0) return;
  // A pile does not trail: it is put together in one step and the motion ends.
  if (align_type_ == 0 || align_type_ == CARDS_ALIGN_STACK) {
    UpdateAlignment(0, 0, 0, 0, 0);
    loose_motion_ = 0;
    return;
  }
  const float dt = eng_main_frames_per_second;
  // The trailing place now holds the old place relative to the group, whereas SetPosLoosely stores
  // table coordinates in it. It must be saved before UpdateAlignment overwrites the current place
  // with the target.
  for (int k = 0; k < num_cards_; k++) cards_[k].SetTrailingPos(cards_[k].GetPos());
  UpdateAlignment(0, 0, 0, 0, 0);
  char moved = 0;
  const float m = static_cast<float>(max_cards_);
  for (int k = 0; k < num_cards_; k++) {
    Card& c = cards_[k];
    Vector3d r = *c.GetTrailingPos();
    if (k > 0) {
      // The reference moves with the card before it.
      const Vector3d* prev_t = cards_[k - 1].GetTrailingPos();
      const Vector3d* prev_new = cards_[k - 1].GetPos();
      // The pull is reduced by what the previous card has just moved. If that card went from 0 to
      // 1, a card at 3 with its target at 6 is measured from 4 and pulled by 2, not 3. This needs
      // the cards handled in rising order.
      r.x = r.x - prev_t->x + prev_new->x;
      r.y = r.y - prev_t->y + prev_new->y;
    }
    const Vector3d target = *c.GetPos();
    const float dx = target.x - r.x, dy = target.y - r.y;
    Vector3d np = *c.GetTrailingPos();
    // Close enough counts as arrived: the card goes back to its old place, up to 0.01 off the
    // target, and does not prolong the motion.
    if (fabsf(dx) < 0.01f && fabsf(dy) < 0.01f) {
      c.SetPos(&np);
      continue;
    }
    // Earlier cards follow faster. In a full group of 10, f is 0.95 for the first card before its
    // 0.7 damping, 0.87 for the second and 0.23 for the last before its 1.1 boost. A single card
    // gets both factors.
    float f = (m / static_cast<float>(num_cards_)) * (0.15f + 0.8f * (m - static_cast<float>(k)) / m);
    if (k == 0) f *= 0.7f;
    if (k == num_cards_ - 1) f *= 1.1f;
    // A step past the target would swing wider every frame (a group holding
    // far fewer cards than its maximum, or a long frame): it stops there.
    const float k_step = fminf(1.0f, f * dt * 30);
    np.x += dx * k_step;
    np.y += dy * k_step;
    np.z = target.z;
    c.SetPos(&np);
    moved = 1;
  }
  if (align_type_ == CARDS_ALIGN_VERT && angle_ != 0) {
    // The lean decays in proportion to itself. The bound at 0 stops a long frame from swinging it
    // to the other side: at dt = 0.2 the step would be 1.2 times the angle.
    if (angle_ > 0) {
      angle_ = fmaxf(0.0f, angle_ - 6 * angle_ * dt);
    } else {
      angle_ = fminf(0.0f, angle_ - 6 * angle_ * dt);
    }
    if (angle_ != 0) moved = 1;
    UpdateMatrix();
  }
  if (!moved) loose_motion_ = 0;
}

int CardGroup::GetCardNumberThatPointIsInside(float x, float y) {
  if (!setup_ || num_cards_ <= 0) return -1;
  // In a pile only the top card is tested, so a point that misses it gives -1 even if a lower card
  // sticks out there.
  if (align_type_ == CARDS_ALIGN_STACK) {
    return cards_[num_cards_ - 1].IsPointInside(x, y) ? num_cards_ - 1 : -1;
  }
  for (int i = num_cards_ - 1; i >= 0; i--) {
    if (cards_[i].IsPointInside(x, y)) return i;
  }
  return -1;
}

int CardGroup::GetCardNumberThatPointIsInside(const Vector2d* p) {
  if (!p) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return -1;
  }
  return GetCardNumberThatPointIsInside(p->x, p->y);
}

// The same search as for a table point, but with each card's cursor test; the order and the pile
// rule should stay alike in both.
int CardGroup::GetCardNumberThatCursorIsInside(int x, int y) {
  if (!setup_ || num_cards_ <= 0) return -1;
  if (align_type_ == CARDS_ALIGN_STACK) {
    return cards_[num_cards_ - 1].IsCursorInside(x, y) ? num_cards_ - 1 : -1;
  }
  for (int i = num_cards_ - 1; i >= 0; i--) {
    if (cards_[i].IsCursorInside(x, y)) return i;
  }
  return -1;
}

// Joins the bounds of the cards held. Each output pointer may be null, and on failure all the
// outputs given are set to 0. Measuring an empty group adds and removes a card, so the call is not
// free of side effects.
char CardGroup::GetMinMaxPoints(float* min_x, float* min_y, float* max_x, float* max_y, int empty_mode) {
  float v[4] = {0, 0, 0, 0};
  char ok = 0;
  if (num_cards_ >= 1) {
    ok = cards_[0].GetMinMaxPoints(&v[0], &v[1], &v[2], &v[3]);
    for (int i = 1; i < num_cards_ && ok; i++) {
      float w[4];
      ok = cards_[i].GetMinMaxPoints(&w[0], &w[1], &w[2], &w[3]);
      v[0] = fminf(v[0], w[0]);
      v[1] = fminf(v[1], w[1]);
      v[2] = fmaxf(v[2], w[2]);
      v[3] = fmaxf(v[3], w[3]);
    }
  } else if (empty_mode != 0 && setup_) {
    // Measure where a first card would lie, then leave the group empty.
    const int saved_max = max_cards_;
    // With a maximum of 1, a realignment during the measuring places slot 0 only. The real maximum
    // has to be back before UpdateVars runs.
    max_cards_ = 1;
    Card king(owner_, empty_mode == 2 ? 1 : 0, CARDS_SUIT_HEARTS, 13, 0);
    if (AddCard(&king, 0, 0, 1)) {
      ok = cards_[0].GetMinMaxPoints(&v[0], &v[1], &v[2], &v[3]);
      RemoveCardFromEnd();
    }
    max_cards_ = saved_max;
    UpdateVars(1);
  } else {
    // An empty group with mode 0, or one not set up, succeeds with all bounds 0, so a result of 1
    // does not prove that there are cards.
    ok = 1;
  }
  if (!ok) v[0] = v[1] = v[2] = v[3] = 0;
  if (min_x) *min_x = v[0];
  if (min_y) *min_y = v[1];
  if (max_x) *max_x = v[2];
  if (max_y) *max_y = v[3];
  return ok;
}

// Gives the lower corner followed by width and height, not two corners: bounds from -1 to 3 in x
// become -1 and 4.
char CardGroup::GetMinMaxPoints(Dimension* out, int empty_mode) {
  if (!out) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return 0;
  }
  float v[4];
  if (!GetMinMaxPoints(&v[0], &v[1], &v[2], &v[3], empty_mode)) {
    *out = {0, 0, 0, 0};
    return 0;
  }
  *out = {v[0], v[1], v[2] - v[0], v[3] - v[1]};
  return 1;
}

char CardGroup::GetCornerPoints() {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Not implemented.");
  return 0;
}

// x and y are the point tested; drop_x and drop_y only supply the coordinate that is free along
// the layout, the other one coming from the group. The outputs are written on a hit only. The
// limits used are those recorded by the last realignment.
char CardGroup::IsScreenPointInsideGroupArea(float x, float y, float drop_x, float drop_y, float* out_x,
                                             float* out_y) {
  if (!setup_ || max_cards_ == 0) return 0;
  if (!owner_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No cards class", name_);
    return 0;
  }
  const float gx = pos_.x, gy = pos_.y;
  const float hw = owner_->GetHalfCardWidth(), hh = owner_->GetHalfCardHeight();
  char in = 0;
  float ox = 0, oy = 0;
  switch (align_type_) {
    case CARDS_ALIGN_STACK:
      in = x >= gx - hw && x < gx + hw && y > gy - hh && y <= gy + hh;
      ox = gx;
      oy = gy;
      break;
    // A column is open downwards, so a card can be dropped well below the last one. Only an active
    // limit ends the area, half a card above v_limit_.
    case CARDS_ALIGN_VERT:
      in = x >= gx - hw && x < gx + hw && y <= gy + hh && (!v_limit_active_ || y > v_limit_ + hh);
      ox = gx;
      oy = drop_y;
      break;
    case CARDS_ALIGN_HORZ_LEFT:
      in = x >= gx - hw && y >= gy - hh && y < gy + hh && (!h_limit_active_ || x < h_limit_ - hw);
      ox = drop_x;
      oy = gy;
      break;
    // The area reaches from the first card's left edge to the last card's right edge, so an empty
    // centred row takes no drop.
    case CARDS_ALIGN_HORZ_CENTRED:
      in = y >= gy - hh && y < gy + hh && num_cards_ > 0 && x >= cards_[0].GetPos()->x + gx - hw &&
           x <= gx + cards_[num_cards_ - 1].GetPos()->x + hw;
      ox = drop_x;
      oy = gy;
      break;
    case CARDS_ALIGN_HORZ_RIGHT:
    case CARDS_ALIGN_ARC:
    case CARDS_ALIGN_ARC_MIRRORED:
    case CARDS_ALIGN_VERT_8:
    case CARDS_ALIGN_VERT_9:
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) Group alignment %d not implemented yet", name_, align_type_);
      return 0;
    // Spread fans and groups of kind 0 end here and report no hit without a log line.
    default:
      return 0;
  }
  if (in) {
    if (out_x) *out_x = ox;
    if (out_y) *out_y = oy;
  }
  return in;
}

void CardGroup::Render() {
  if (!owner_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) No cards class", name_);
    return;
  }
  owner_->RenderCardGroup(this);
}
