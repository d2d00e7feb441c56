// The table's card groups on the card library: each seat's hand, pass pile,
// pass-receive pile, play pile, won-tricks pile and score pile and the deck,
// their places from the layout record, the moves between them through the
// card engine's animation slots, and the two converters between groups and
// the rules code's card arrays.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CardsDeckChoice.h"
#include "EngDebug.h"
#include "EngMainClock.h"
#include "Hearts.h"
#include "Passing.h"

namespace {

// Pi / 180. The layout record and the deck tables hold degrees while CardGroup::SetAngle is given
// radians, so 90 becomes about 1.5708.
const float kDegToRad = 0.017453292f;

// The deck's place by the dealer's place around a table of 3 or 4.
struct DeckPlace {
  // The angle is in degrees and is converted when the deck is placed.
  float x, y, angle;
};
// Indexed by the dealer's render place, not by seat number.
const DeckPlace kDeck3[3] = {{8.0f, -3.0f, 12.0f}, {-11.0f, 9.0f, 235.0f}, {12.8f, 8.7f, 140.0f}};
const DeckPlace kDeck4[4] = {{6.7f, -1.6f, 6.0f}, {-7.5f, 1.5f, 267.0f}, {-2.9f, 11.9f, 185.0f}, {8.0f, 5.4f, 90.0f}};

// Each seat group's name, maximum, layout kind, gap multiplier and first tag
// (added to the seat). The hand's maximum is the cards per hand and its gaps
// come from its fan; the pass-receive pile's and score pile's gaps from the
// layout record.
struct GroupKind {
  const char* name;
  int max;
  int align;
  float gap;
  int tag;
};
// Rows are read by group type, so their order must match the HEARTS_ group constants. A tag is the
// seat plus the row's first tag: seat 2's play pile gets 22. The two pass piles share the same
// tags.
const GroupKind kGroups[HEARTS_NUM_SEAT_GROUPS] = {
    {"Hand", 17, CARDS_ALIGN_SPREAD_FAN, 0.0f, 1},   {"Pass", 17, CARDS_ALIGN_HORZ_LEFT, 0.2f, 10},
    {"PRec", 17, CARDS_ALIGN_HORZ_LEFT, 0.2f, 10},   {"Play", 1, CARDS_ALIGN_HORZ_LEFT, 0.2f, 20},
    {"Win", 52, CARDS_ALIGN_STACK, 0.2f, 30},        {"Score", 15, CARDS_ALIGN_HORZ_CENTRED, 0.2f, 40},
};

// The place must be below the number of seats in play, since it indexes the chosen array without a
// check.
Vector2d Pick(bool four, const Vector2d* a4, const Vector2d* a3, int place) { return four ? a4[place] : a3[place]; }
float PickAng(bool four, const float* a4, const float* a3, int place) { return four ? a4[place] : a3[place]; }

}  // namespace

// --- Converters ------------------------------------------------------------------

char Hearts_FillCardGroupFromBasicCards(CardGroup* group, const CardBasic* cards, EngInt8 count, char face_up) {
  // Null cards are accepted with a count of 0. That call skips the in-place branch, which needs a
  // count above 0, and simply empties the group.
  if (!group || (!cards && count > 0) || count < 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (group->IsSetup() && group->GetNumCards() == count && count > 0) {
    // As many cards as wanted (the deck gathered after a hand): each takes
    // its new face in place, and the group realigns as after the adds.
    for (int i = 0; i < count; i++) {
      Card* c = group->GetCard(i);
      c->SetSuitAndRank(cards[i].suit, cards[i].rank);
      c->SetFaceUp(face_up);
      c->SetTwoSided(0);
      c->SetHidden(0);
    }
    group->InvalidateLayout();
    group->UpdateVars(1);
    return 1;
  }
  group->RemoveAllCards();
  for (int i = 0; i < count; i++) {
    // A refused card ends the fill at once: the cards added before it stay in the group and
    // UpdateVars is not run.
    if (!group->AddCard(face_up, cards[i].suit, cards[i].rank, 0, 0)) return 0;
  }
  group->UpdateVars(1);
  return 1;
}

// Copies suits and ranks in group order. A group that is too large still yields a usable part: 20
// cards with a max of 17 give 17 entries, a count of 17 and a return of 0, so the return value
// tells a full copy from a cut one.
char Hearts_FillBasicCardsFromCardGroup(CardBasic* out, EngInt8* count, CardGroup* group, EngInt8 max) {
  if (!out || !count || !group) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  const int n = group->GetNumCards();
  char ok = 1;
  int copied = n;
  if (n > max) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) %d cards, at most %d copied.", group->GetName(), n, max);
    copied = max;
    ok = 0;
  }
  for (int i = 0; i < copied; i++) {
    const Card* c = group->GetCard(i);
    out[i].suit = static_cast<EngInt8>(c->GetSuit());
    out[i].rank = static_cast<EngInt8>(c->GetRank());
  }
  *count = static_cast<EngInt8>(copied);
  return ok;
}

void Hearts_SetCardAdjustment(Card* card, void* hearts) {
  // Called for every card placed: the check stays in line.
  if (!card || !hearts) DebugAssert(0, __PRETTY_FUNCTION__, "Bad parameters.");
}

// --- Groups ------------------------------------------------------------------------

int Hearts::GetCardGroupMaximum(int type) {
  // For a hand this is the table's upper limit; PlaceGroup sets the real hand up with the cards
  // per hand of the current game.
  return (type >= 0 && type < HEARTS_NUM_SEAT_GROUPS) ? kGroups[type].max : 0;
}

float Hearts::GetCardWidth() const { return cards_->GetCardWidth(); }
float Hearts::GetCardHeight() const { return cards_->GetCardHeight(); }

void Hearts::InitCardGroups() {
  // Animations go first, because their slots refer to the groups that are reset below.
  cards_->AnimCancel();
  for (int s = 0; s < 4; s++) anim_concerns_[s] = 0;
  batch_slot_ = -1;
  deck_->Reset(cards_.get(), 1);
  for (auto& seat : groups_) {
    for (auto& g : seat) g->Reset(cards_.get(), 1);
  }
}

// Starts from the layout record's hand place and adds a shift that depends on the pictures option.
// The outputs are zeroed before any check, so the callers here that ignore the result place things
// at the table's centre when there is no layout record.
char Hearts::GetPlayersHandPos(int seat, float* x, float* y, float* angle) {
  *x = *y = *angle = 0.0f;
  if (!VarsOk()) {
    DebugNote(0, "Not setup.");
    return 0;
  }
  const int n = vars_->num_players;
  if (n != 3 && n != 4) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  if (seat < 0 || seat >= n) {
    DebugStandardError(__PRETTY_FUNCTION__, IER2);
    return 0;
  }
  const PlatformVars* pv = host_->GetPlatformVars();
  if (!pv) return 0;
  // The layout arrays go by the place around the drawn table, so the seat is translated before any
  // lookup.
  const int place = GetPlayerRenderNum(seat);
  const bool four = n == 4;
  const Vector2d pos = Pick(four, pv->players_hand_pos_4, pv->players_hand_pos_3, place);
  *x = pos.x;
  *y = pos.y;
  *angle = PickAng(four, pv->players_hand_ang_4, pv->players_hand_ang_3, place);
  const int pics = host_->GetPicturesOption();
  Vector2d add = {0, 0};
  // With pictures off the first shift applies whatever the side option says. The second covers
  // option 2 or an own-picture side choice; otherwise the shift stays zero.
  if (pics == 0) {
    add = Pick(four, pv->players_hand_pos_add_no_pics_4, pv->players_hand_pos_add_no_pics_3, place);
  } else if (pics == 2 || host_->GetOwnPictureSideOption()) {
    add = Pick(four, pv->players_hand_pos_add_no_upic_4, pv->players_hand_pos_add_no_upic_3, place);
  }
  *x += add.x;
  *y += add.y;
  return 1;
}

// The plate hangs off the hand's final place, so it already contains the hand's picture shift and
// adds its own. These offsets are table units, unlike the pile offsets further down, which are
// multiplied by the card size.
void Hearts::GetPlatePlace(int seat, float* x, float* y, float* angle_rad) {
  float hx, hy, ha;
  *x = *y = *angle_rad = 0.0f;
  if (!GetPlayersHandPos(seat, &hx, &hy, &ha)) return;
  // Not null here: GetPlayersHandPos succeeds only with a layout record.
  const PlatformVars* pv = host_->GetPlatformVars();
  const int place = GetPlayerRenderNum(seat);
  const bool four = vars_->num_players == 4;
  Vector2d off = Pick(four, pv->players_name_pos_4, pv->players_name_pos_3, place);
  const int pics = host_->GetPicturesOption();
  Vector2d add = {0, 0};
  if (pics == 0) {
    add = Pick(four, pv->players_name_pos_add_no_pics_4, pv->players_name_pos_add_no_pics_3, place);
  } else if (pics == 2 || host_->GetOwnPictureSideOption()) {
    add = Pick(four, pv->players_name_pos_add_no_upic_4, pv->players_name_pos_add_no_upic_3, place);
  }
  *x = hx + off.x + add.x;
  *y = hy + off.y + add.y;
  // Without pictures the plate turns with the hand. With them, only the other players' plates at a
  // table of three are turned: a hand at 90 degrees with an extra of 0 gives 270 degrees, about
  // 4.71 radians. In the remaining cases the angle stays 0.
  if (pics == 0) {
    *angle_rad = ha * kDegToRad;
  } else if (!four && seat != local_seat_) {
    *angle_rad = (pv->players_name_pos_ang_add_3[place] + ha + 180.0f) * kDegToRad;
  }
  const int side = host_->GetOwnPictureSideOption();
  // Side 1 takes the first entry of the pair and side 2 the second; other values add nothing.
  if (seat == local_seat_ && pics != 0 && (side == 1 || side == 2)) {
    const Vector2d* pair = four ? pv->player_own_picture_side_pos_4 : pv->player_own_picture_side_pos_3;
    *x += pair[side - 1].x;
    *y += pair[side - 1].y;
  }
}

// --- Layout ------------------------------------------------------------------------

const PlatformVars* Hearts::LayoutVars() {
  // A table without a layout record (self-play, tests) still sets its groups
  // up, all at the table's centre.
  static const PlatformVars kNone = {};
  const PlatformVars* pv = host_->GetPlatformVars();
  return pv ? pv : &kNone;
}

void Hearts::SetupCardGroups() { LayOutCardGroups(1); }

// Moves what is already set up and leaves the rest alone, so it can run before the first
// SetupCardGroups.
void Hearts::UpdateCardGroups() { LayOutCardGroups(0); }

void Hearts::UpdateCardPlacesNeeded() {
  // Places are seen in a window and pointed at by the local player; a table
  // of computer players without a window needs none.
  const char on = graphics_ || local_seat_ >= 0;
  if (on == cards_->ArePlacesComputed()) return;
  // The switch comes before the update, so that the new layout is worked out with places on.
  // Turning places off needs no layout.
  cards_->SetPlacesComputed(on);
  if (on && VarsOk()) UpdateCardGroups();
}

// The order matters: card sizes come first because the pile offsets are multiplied by them, then
// hands and piles, then the deck, and the per-card adjustments last, when the cards are where they
// belong.
void Hearts::LayOutCardGroups(char setup) {
  if (!VarsOk()) return;
  DebugGameInfo(GetGameName(), "H> %s card groups.", setup ? "Setting up" : "Updating");
  // A raised card's saved place belongs to the layout being replaced.
  passing_->CancelHoverCardSelect();
  SetCardSizes();
  SetupHandsCardGroups(setup);
  SetupPassPiles(setup);
  SetupPlayPiles(setup);
  SetupWinPiles(setup);
  SetupScoresPiles(setup);
  if (setup) {
    // Set up full; the server's order fills it before a deal.
    char name[32];
    snprintf(name, sizeof(name), "%s: Deck", GetGameName());
    deck_->Setup(cards_.get(), name, 52, 52, 0, 1, deck_x_, deck_y_, 0, 1, CARDS_ALIGN_STACK, 0, 0, 0, 0, 0, 1, -1, 0);
  }
  // 0 puts the deck by the current dealer. It also replaces the remembered place that the Setup
  // above was given, which may belong to an earlier dealer.
  SetDeckPosAndAngle(0);
  // Groups laid out at another card size take the new one; at the same size
  // they already have it (the pass runs at every deal).
  const float size[3] = {cards_->GetCardWidth(), cards_->GetCardHeight(), cards_->GetCardThickness()};
  // A byte comparison is enough: a difference merely costs one more pass over the groups.
  if (memcmp(size, laid_out_size_, sizeof(size)) != 0) {
    UpdateCardGroupsCardSizes();
    memcpy(laid_out_size_, size, sizeof(size));
  }
  UpdateAllCardGroupZRots();
}

void Hearts::SetCardSizes() {
  const PlatformVars* pv = LayoutVars();
  // A count other than 4 takes the three-seat scale.
  const Vector2d scale = vars_->num_players == 4 ? pv->card_scale_4 : pv->card_scale_3;
  loader_->SetupDimensions(scale.x, scale.y);
}

// With setup the group is set up anew with its name, maximum, alignment and gaps; without it, a
// group never set up is skipped. Both ways end in the same angle and position calls, so a group is
// placed alike on a first layout and on an update.
void Hearts::PlaceGroup(int seat, int type, char setup, float x, float y, float angle_deg) {
  CardGroup* g = groups_[seat][type].get();
  if (setup) {
    const GroupKind& k = kGroups[type];
    const PlatformVars* pv = LayoutVars();
    float gap = k.gap;
    // The record's value multiplies the common gap: 1.5 would give 0.3.
    if (type == HEARTS_PASS_REC) gap = 0.2f * pv->local_player_pass_rec_spread_mult;
    if (type == HEARTS_SCORE) {
      const int n = vars_->num_players;
      // Entry 0 is for four seats and entry 1 for three.
      gap = n == 4 ? pv->players_score_piles_spreads[0] : n == 3 ? pv->players_score_piles_spreads[1] : 1.0f;
    }
    const bool hand = type == HEARTS_HAND;
    char name[32];
    snprintf(name, sizeof(name), "%s: %s%d", GetGameName(), k.name, seat);
    // A hand's maximum is the cards dealt to it, not the row's 17. SetupHandsCardGroups relies on
    // this when it compares the maximum with cards_per_hand to see whether a hand still fits the
    // game.
    g->Setup(cards_.get(), name, hand ? vars_->cards_per_hand : k.max, 0, hand ? IsHandFaceUp(seat) : 0, 1, x, y, 0, 1,
             k.align, hand ? vars_->cards_per_hand : 0, gap, 0, gap, 0, 0, seat + k.tag, 0);
  } else if (!g->IsSetup()) {
    return;
  }
  g->SetAngle(angle_deg * kDegToRad);
  g->SetPos(x, y, 0);
}

// Each hand takes one of three ways: a first setup, a plain move when it is empty and of the right
// size, or a new setup with its cards saved and put back.
void Hearts::SetupHandsCardGroups(char setup) {
  const int n = vars_->num_players;
  if (n != 3 && n != 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not setup yet for %d players", n);
    return;
  }
  const PlatformVars* pv = LayoutVars();
  const bool four = n == 4;
  for (int s = 0; s < n; s++) {
    float x, y, angle;
    GetPlayersHandPos(s, &x, &y, &angle);
    CardGroup* hand = groups_[s][HEARTS_HAND].get();
    if (!setup && !hand->IsSetup()) continue;
    // The local seat fans its cards by the record's "up" values and the other seats by the "down"
    // ones.
    const float* fan = s == local_seat_ ? (four ? pv->players_hand_spread_up_4 : pv->players_hand_spread_up_3)
                                        : (four ? pv->players_hand_spread_down_4 : pv->players_hand_spread_down_3);
    // The maximum is tested too: if the cards per hand went from 13 to 17, the group must be set
    // up again, even when it is empty, to have room for them.
    if (!setup && hand->GetNumCards() == 0 && hand->GetMaxNumCards() == vars_->cards_per_hand) {
      // An empty hand of the right size (at every deal) only moves.
      PlaceGroup(s, HEARTS_HAND, 0, x, y, angle);
      hand->SetSpreadFanVars(fan);
      // Aligned as for a full hand, so the fan is ready for the cards about to be dealt.
      hand->RefreshAlignment(vars_->cards_per_hand, 0, 0, 0, 0, 0);
      continue;
    }
    // A hand re-placed keeps its cards, in order and each with its face.
    CardFacedBasic kept[GS_MAX_CARDS_IN_HAND];
    int count = 0;
    if (!setup) {
      count = hand->GetNumCards();
      // The copy goes into a fixed array, so the count is cut to its size before the loop.
      if (count > GS_MAX_CARDS_IN_HAND) {
        DebugStandardError(__PRETTY_FUNCTION__, IERR);
        count = GS_MAX_CARDS_IN_HAND;
      }
      for (int i = 0; i < count; i++) {
        const Card* c = hand->GetCard(i);
        kept[i] = {static_cast<EngInt8>(c->GetSuit()), static_cast<EngInt8>(c->GetRank()),
                   static_cast<EngUInt8>(c->IsFaceUp())};
      }
    }
    // Setup is 1 even on an update, because the maximum can change only there. This is why the
    // cards were copied out above.
    PlaceGroup(s, HEARTS_HAND, 1, x, y, angle);
    hand->SetSpreadFanVars(fan);
    for (int i = 0; i < count; i++) hand->AddCard(kept[i].face_up, kept[i].suit, kept[i].rank, 0, 0);
    // A hand with 5 cards left is fanned as 5, while an empty one is spread for the full deal.
    hand->RefreshAlignment(count > 0 ? count : vars_->cards_per_hand, 0, 0, 0, 0, 0);
  }
}

// Both pass piles are placed relative to their seat's hand, with offsets chosen by the pass
// direction. With no passing the offsets stay zero and the angles stay the hand's, so the piles
// lie on the hand. It must therefore run again when the pass kind changes.
void Hearts::SetupPassPiles(char setup) {
  const PlatformVars* pv = LayoutVars();
  const int n = vars_->num_players;
  if (n != 3 && n != 4) return;
  const bool four = n == 4;
  const int kind = vars_->pass_kind;
  // Passing across at three seats never happens: the piles stay on the hands.
  const bool none = kind == GS_PASS_ALT_NONE || (kind == GS_PASS_ALT_ACROSS && !four);
  const float w = GetCardWidth(), h = GetCardHeight();
  for (int s = 0; s < n; s++) {
    const int place = GetPlayerRenderNum(s);
    float hx, hy, ha;
    GetPlayersHandPos(s, &hx, &hy, &ha);
    Vector2d pass_off = {0, 0}, rec_off = {0, 0};
    float pass_ang = ha, rec_ang = ha;
    if (!none) {
      if (kind == GS_PASS_LEFT || kind == GS_PASS_ALT_LEFT) {
        pass_off = Pick(four, pv->players_pass_pile_pos_left_4, pv->players_pass_pile_pos_left_3, place);
        pass_ang = PickAng(four, pv->players_pass_pile_ang_left_4, pv->players_pass_pile_ang_left_3, place);
        // The receive offset and angle are one value for the table, not one per place, so each
        // seat's receive pile sits at the same offset from its own hand.
        rec_off = four ? pv->local_player_passing_left_rec_pos_4 : pv->local_player_passing_left_rec_pos_3;
        rec_ang = four ? pv->local_player_passing_left_rec_ang_4 : pv->local_player_passing_left_rec_ang_3;
      } else if (kind == GS_PASS_RIGHT || kind == GS_PASS_ALT_RIGHT) {
        pass_off = Pick(four, pv->players_pass_pile_pos_right_4, pv->players_pass_pile_pos_right_3, place);
        pass_ang = PickAng(four, pv->players_pass_pile_ang_right_4, pv->players_pass_pile_ang_right_3, place);
        rec_off = four ? pv->local_player_passing_right_rec_pos_4 : pv->local_player_passing_right_rec_pos_3;
        rec_ang = four ? pv->local_player_passing_right_rec_ang_4 : pv->local_player_passing_right_rec_ang_3;
      } else {
        // Reached by a pass kind that is neither none, left nor right. The record has these arrays
        // for four seats alone.
        pass_off = pv->players_pass_pile_pos_opp_4[place];
        pass_ang = pv->players_pass_pile_ang_opp_4[place];
        rec_off = pv->local_player_passing_opp_rec_pos_4;
        rec_ang = pv->local_player_passing_opp_rec_ang_4;
      }
    }
    // Offsets are in card sizes: with cards 2 units wide, an x offset of 1.5 puts the pile 3 units
    // from the hand. The layout thus holds when the card scale changes.
    PlaceGroup(s, HEARTS_PASS, setup, hx + pass_off.x * w, hy + pass_off.y * h, pass_ang);
    PlaceGroup(s, HEARTS_PASS_REC, setup, hx + rec_off.x * w, hy + rec_off.y * h, rec_ang);
  }
}

// Shared by the play, win and score piles, which differ just in the arrays passed in and the group
// type.
void Hearts::PlaceSeatPiles(int type, char setup, const PileKeys& k) {
  const int n = vars_->num_players;
  if (n != 3 && n != 4) return;
  const bool four = n == 4;
  const int pics = host_->GetPicturesOption();
  // The same test as in GetPlayersHandPos. The two must agree, or the piles would be shifted for
  // another picture setting than the hand they hang on.
  const bool no_upic = pics == 2 || host_->GetOwnPictureSideOption();
  for (int s = 0; s < n; s++) {
    const int place = GetPlayerRenderNum(s);
    float hx, hy, ha;
    GetPlayersHandPos(s, &hx, &hy, &ha);
    // The pile's offset from its hand, in card sizes: its own, plus the one
    // for pictures off or for the local picture not on its plate.
    Vector2d off = Pick(four, k.pos4, k.pos3, place);
    if (pics == 0 || no_upic) {
      const Vector2d add =
          pics == 0 ? Pick(four, k.no_pics4, k.no_pics3, place) : Pick(four, k.no_upic4, k.no_upic3, place);
      off.x += add.x;
      off.y += add.y;
    }
    // The pile's angle comes from its own array and is not added to the hand's.
    PlaceGroup(s, type, setup, hx + off.x * GetCardWidth(), hy + off.y * GetCardHeight(),
               PickAng(four, k.ang4, k.ang3, place));
  }
}

// The braces fill PileKeys by position. Two position arrays swapped here would still compile, so
// keep the order: positions, no-pictures shifts, no-own-picture shifts, angles, each with four
// seats before three.
void Hearts::SetupPlayPiles(char setup) {
  const PlatformVars* pv = LayoutVars();
  PlaceSeatPiles(HEARTS_PLAY, setup,
                 {pv->players_play_pile_pos_4, pv->players_play_pile_pos_3, pv->players_play_pile_pos_add_no_pics_4,
                  pv->players_play_pile_pos_add_no_pics_3, pv->players_play_pile_pos_add_no_upic_4,
                  pv->players_play_pile_pos_add_no_upic_3, pv->players_play_pile_ang_4, pv->players_play_pile_ang_3});
}

void Hearts::SetupWinPiles(char setup) {
  const PlatformVars* pv = LayoutVars();
  PlaceSeatPiles(HEARTS_WIN, setup,
                 {pv->players_win_pile_pos_4, pv->players_win_pile_pos_3, pv->players_win_pile_pos_add_no_pics_4,
                  pv->players_win_pile_pos_add_no_pics_3, pv->players_win_pile_pos_add_no_upic_4,
                  pv->players_win_pile_pos_add_no_upic_3, pv->players_win_pile_ang_4, pv->players_win_pile_ang_3});
}

void Hearts::SetupScoresPiles(char setup) {
  const PlatformVars* pv = LayoutVars();
  PlaceSeatPiles(HEARTS_SCORE, setup,
                 {pv->players_score_pile_pos_4, pv->players_score_pile_pos_3,
                  pv->players_score_pile_pos_add_no_pics_4, pv->players_score_pile_pos_add_no_pics_3,
                  pv->players_score_pile_pos_add_no_upic_4, pv->players_score_pile_pos_add_no_upic_3,
                  pv->players_score_pile_ang_4, pv->players_score_pile_ang_3});
}

// dealer_ahead counts seats on from the dealer and wraps: at four seats, dealer 3 with 1 ahead
// gives seat 0. The place is kept in the members even when the deck is not set up yet, so that its
// Setup can use it.
void Hearts::SetDeckPosAndAngle(int dealer_ahead) {
  if (!VarsOk()) return;
  const int n = vars_->num_players;
  const int place = GetPlayerRenderNum((vars_->dealer + dealer_ahead) % n);
  const DeckPlace* p = n == 3 ? &kDeck3[place] : n == 4 ? &kDeck4[place] : nullptr;
  // Another number of seats leaves the remembered place as it was.
  if (!p) return;
  deck_x_ = p->x;
  deck_y_ = p->y;
  deck_angle_ = p->angle;
  if (!deck_->IsSetup()) return;
  deck_->SetAngle(p->angle * kDegToRad);
  deck_->SetPos(p->x, p->y, 0);
  if (deck_->GetNumCards() > 0) deck_->UpdateVars(1);
  deck_->UpdateAligmentAndSetOrigPosAndRots(-1);
}

void Hearts::UpdateCardGroupsCardSizes() {
  for (auto& seat : groups_) {
    for (auto& g : seat) {
      if (g->IsSetup()) g->UpdateAfterScaleChange(cards_.get());
    }
  }
  if (deck_->IsSetup()) deck_->UpdateAfterScaleChange(cards_.get());
}

// Runs the engine's card adjustments once more for each card in the deck and in the seat groups,
// since a new layout may have changed their places. An empty group costs nothing.
void Hearts::UpdateAllCardGroupZRots() {
  if (!VarsOk()) return;
  for (int i = 0; i < deck_->GetNumCards(); i++) cards_->CallCardAdjustments(deck_->GetCard(i));
  for (auto& seat : groups_) {
    for (auto& g : seat) {
      for (int i = 0; i < g->GetNumCards(); i++) cards_->CallCardAdjustments(g->GetCard(i));
    }
  }
}

// --- Animations --------------------------------------------------------------------

int Hearts::ClaimAnimSlot(int seat, unsigned concerns) {
  int slot = -1;
  // A seat prefers the slot of its own number; when that is busy or does not exist, the first free
  // one is taken. With slots 0 and 2 running, a move for seat 2 gets slot 1.
  if (seat >= 0 && seat < CARDS_NUM_ANIMS && !cards_->AnimIsOn(seat)) slot = seat;
  for (int i = 0; slot < 0 && i < CARDS_NUM_ANIMS; i++) {
    if (!cards_->AnimIsOn(i)) slot = i;
  }
  if (slot < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No free card animation for P%d.", seat);
    return -1;
  }
  // Tells the engine which slot the next animation call fills, so the claim has to come right
  // before that call.
  cards_->SetAnimationSetupNumber(slot);
  anim_seat_[slot] = seat;
  // The bits stay after the move ends, or if it never starts. IsSeatMoving therefore also asks
  // whether the slot is running.
  anim_concerns_[slot] = concerns;
  return slot;
}

// A move can concern several seats, such as giver and receiver, so the seat's bit is looked up in
// each slot's mask instead of looking at the slot's number.
char Hearts::IsSeatMoving(int seat) {
  const unsigned bit = SeatBit(seat);
  for (int i = 0; i < CARDS_NUM_ANIMS; i++) {
    if ((anim_concerns_[i] & bit) && cards_->AnimIsOn(i)) return 1;
  }
  return 0;
}

char Hearts::IsAnyMoving() { return cards_->AnimAreAnyAnimsOn(); }

// Returns the slot used, or -1 when nothing was started. Parameters are checked before a slot is
// claimed, so a bad call leaves the slot records untouched.
int Hearts::AnimMoveCard(int seat, unsigned concerns, CardGroup* from, int index, CardGroup* to, int face_up,
                         float speed, CARDS_ANIM_FINISHED_CB cb, void* context) {
  if (!from || !to || from->GetNumCards() == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  const int slot = ClaimAnimSlot(seat, concerns);
  if (slot < 0) return -1;
  // A negative index means the last card: with 13 cards it becomes 12.
  if (index < 0) index = from->GetNumCards() - 1;
  if (!cards_->AnimMoveSingleCardFromGroupToGroup(from, to, index, face_up, speed, cb, context, 0)) return -1;
  AnimSetAnimationSounds(0);
  return slot;
}

// Moves the whole group as one animation in one slot, so the callback is handed over once for all
// the cards.
int Hearts::AnimMoveAllCards(int seat, unsigned concerns, CardGroup* from, CardGroup* to, int face_up, float speed,
                             CARDS_ANIM_FINISHED_CB cb, void* context) {
  if (!from || !to || from->GetNumCards() == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  const int n = from->GetNumCards();
  const int slot = ClaimAnimSlot(seat, concerns);
  if (slot < 0) return -1;
  // Order 2: the cards keep their order in the group they join.
  if (!cards_->AnimMoveCardsFromGroupToGroup(n, n, 2, from, to, face_up, speed, cb, context, 0)) return -1;
  AnimSetAnimationSounds(0);
  return slot;
}

// position is the place in the receiving group, which lets a card join the middle of a sorted hand
// instead of its end.
int Hearts::AnimInsertCard(int seat, unsigned concerns, CardGroup* from, CardGroup* to, int position, int face_up,
                           float speed, CARDS_ANIM_FINISHED_CB cb, void* context) {
  if (!from || !to || from->GetNumCards() == 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  const int slot = ClaimAnimSlot(seat, concerns);
  if (slot < 0) return -1;
  if (!cards_->AnimInsertCardFromGroupIntoGroup(from, -1, to, position, face_up, speed, cb, context)) return -1;
  AnimSetAnimationSounds(0);
  return slot;
}

int Hearts::AnimRealignHand(int seat, float speed, CARDS_ANIM_FINISHED_CB cb, void* context) {
  CardGroup* hand = GetCardGroup(seat, HEARTS_HAND);
  if (!hand) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  // Only the seat's own bit is set, since no other seat's cards take part.
  const int slot = ClaimAnimSlot(seat, SeatBit(seat));
  if (slot < 0) return -1;
  if (!cards_->AnimRelaignCardsInGroup(hand, speed, 0, cb, context, 0, 0, 0, 0, 0, 0)) return -1;
  return slot;
}

// Opens a batch whose cards may come from and go to different groups. The calls go Begin, then
// AnimMoveCardsAdd for each card, then AnimMoveCardsEnd, and batch_slot_ ties them together. It is
// cleared first, so after a failed Begin the adds return 0 and do nothing.
int Hearts::AnimMoveCardsBegin(int seat, unsigned concerns, int count, float speed, CARDS_ANIM_FINISHED_CB cb,
                               void* context) {
  batch_slot_ = -1;
  if (count <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  const int slot = ClaimAnimSlot(seat, concerns);
  if (slot < 0) return -1;
  // No other animation may be claimed before the End, because a claim changes the engine's setup
  // slot.
  if (!cards_->AnimMoveCardsBetweenGroupsBegin(count, count, speed, cb, context)) return -1;
  batch_slot_ = slot;
  return slot;
}

char Hearts::AnimMoveCardsAdd(CardGroup* from, int index, CardGroup* to, int face_up) {
  if (batch_slot_ < 0 || !to) return 0;
  // Each card lands in the next free slot of its group, after those added before it.
  _CardsAnim* a = cards_->GetAnimSlot(batch_slot_);
  // The cards added have not joined the group yet, so its count alone is too low. If the group
  // holds 3 and the batch already has 2 cards for it and 1 for another, the next index is 3 + 2 =
  // 5.
  int to_index = to->GetNumCards();
  for (int i = 0; i < a->progress; i++) to_index += a->cards[i].to_group == to;
  return cards_->AnimMoveCardsBetweenGroupsAddCard(from, index, to, to_index, face_up, 0);
}

char Hearts::AnimMoveCardsEnd() {
  // No open batch counts as success, so a caller may end without asking whether the Begin worked.
  if (batch_slot_ < 0) return 1;
  // Cleared before the engine's call, so the batch is closed here even when that call fails.
  batch_slot_ = -1;
  if (!cards_->AnimMoveCardsBetweenGroupsEnd(0)) return 0;
  AnimSetAnimationSounds(0);
  return 1;
}
