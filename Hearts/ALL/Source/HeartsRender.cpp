// The table's drawing: the board, the cards of every pile in a fixed order,
// the cards in flight, the players' plates with their pictures, and the
// status line.
#include <cmath>
#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngFont.h"
#include "EngMainClock.h"
#include "EngWindow.h"
#include "Hearts.h"
#include "Playing.h"

namespace {
// The card sheet: 13 columns of ranks, 4 rows of suits, the back in row 4.
const int kSheetCols = 13;
const int kSheetRows = 5;
// The board's cloth colour.
const float kCloth[3] = {0.075f, 0.36f, 0.2f};
// Where the current (pointer-free) camera puts the table's text: a plate's
// picture and box are drawn in the virtual screen at the plate's place.
const float kPlateW = 96.0f, kPlateH = 22.0f, kPicture = 46.0f;

void SheetCell(int col, int row, float* s0, float* t0, float* s1, float* t1) {
  *s0 = static_cast<float>(col) / kSheetCols;
  *s1 = static_cast<float>(col + 1) / kSheetCols;
  *t0 = static_cast<float>(row) / kSheetRows;
  *t1 = static_cast<float>(row + 1) / kSheetRows;
}
}  // namespace

char Hearts::CreateGraphics() {
  status_tex_.Create();
  if (!status_tex_.LoadFromFile("Status.tga", 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load \"Status.tga\".");
    return 0;
  }
  cards_tex_.Create();
  if (!cards_tex_.LoadFromFile("TableCards.png", 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load \"TableCards.png\".");
    return 0;
  }
  graphics_ = 1;
  LoadPlayerTextures(0);
  return 1;
}

void Hearts::DestroyGraphics() {
  status_tex_.Destroy();
  cards_tex_.Destroy();
  DestroyPlayerTextures();
  graphics_ = 0;
}

void Hearts::DestroyPlayerTextures() {
  for (int s = 0; s < 5; s++) {
    if (picture_[s]) {
      picture_[s]->Destroy();
      delete picture_[s];
    }
    picture_[s] = nullptr;
    picture_persona_[s] = -1;
  }
}

char Hearts::LoadPlayerTextures(char keep) {
  if (!keep) DestroyPlayerTextures();
  if (!VarsOk() || !graphics_) return 1;
  char ok = 1;
  const int option = host_->GetPicturesOption();
  for (int s = 0; s < vars_->num_players; s++) {
    const bool computer = vars_->players[s].type == 1;
    if (option == 0 || (option == 2 && s == local_seat_) || !computer) {
      // The local player's photo and network avatars come with accounts and
      // network play; without them the plate shows no picture.
      if (picture_[s] && !(keep && picture_[s]->IsOk())) {
        picture_[s]->Destroy();
        delete picture_[s];
        picture_[s] = nullptr;
      }
      continue;
    }
    const int persona = GetCompPersonForPlayer(s, vars_);
    if (persona < 0 || persona >= PLAYERS_NUM_PERSONAS) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad comp player person %d for player %d.", persona, s);
      ok = 0;
      continue;
    }
    if (!picture_[s]) picture_[s] = new EngTexture();
    if (!picture_[s]->IsOk() || picture_persona_[s] != persona) {
      if (PlayersLoadAiTexture(persona, picture_[s])) {
        picture_persona_[s] = persona;
      } else {
        ok = 0;
      }
    }
    if (!picture_[s]->IsOk()) {
      delete picture_[s];
      picture_[s] = nullptr;
      picture_persona_[s] = -1;
    }
  }
  return ok;
}

void Hearts::DrawCard(const CardBasic& card, const HeartsCardPlace& place, float visible) {
  if (!cards_tex_.IsOk()) return;
  float s0, t0, s1, t1;
  if (place.face_up && card.suit >= 0 && card.suit < 4 && card.rank >= 1 && card.rank <= 14) {
    SheetCell(card.rank == 14 ? 0 : card.rank - 1, card.suit, &s0, &t0, &s1, &t1);
  } else {
    SheetCell(0, 4, &s0, &t0, &s1, &t1);
  }
  if (visible <= 0.0f || visible > 1.0f) visible = 1.0f;
  // A card covered by the next one in a hand is drawn only as its left strip.
  const float ax = -card_w_ / 2.0f, bx = ax + card_w_ * visible;
  const float ay = -card_h_ / 2.0f, by = card_h_ / 2.0f;
  const float sl = s1 - (s1 - s0) * visible;
  const float local[4][4] = {{ax, ay, s1, t0}, {bx, ay, sl, t0}, {ax, by, s1, t1}, {bx, by, sl, t1}};
  const float c = cosf(place.angle), sn = sinf(place.angle);
  for (const auto& l : local) {
    batch_xyz_.push_back(place.pos.x + l[0] * c - l[1] * sn);
    batch_xyz_.push_back(place.pos.y + l[0] * sn + l[1] * c);
    batch_xyz_.push_back(place.pos.z);
    batch_st_.push_back(l[2]);
    batch_st_.push_back(l[3]);
  }
}

void Hearts::FlushCards() {
  const int quads = static_cast<int>(batch_st_.size() / 8);
  if (quads > 0 && eng_main_device) {
    // One call draws every card in order: each draw call costs a software
    // rasterizer far more than a card's pixels.
    eng_main_device->SetTransformMatrixIdentity();
    cards_tex_.DrawQuadBatch(batch_xyz_.data(), batch_st_.data(), quads);
  }
  batch_xyz_.clear();
  batch_st_.clear();
}

void Hearts::RenderPile(HeartsPile* pile, int first, int last) {
  if (!pile) return;
  if (last > pile->Count()) last = pile->Count();
  const bool fan = pile->GetKind() == HEARTS_PILE_FAN;
  const int raised = pile->GetRaised();
  for (int i = first < 0 ? 0 : first; i < last; i++) {
    float visible = 1.0f;
    if (fan && i + 1 < pile->Count() && i != raised && i + 1 != raised) {
      // The next card covers all but the gap; a margin covers the fan's turn
      // and the round corners.
      visible = pile->GetGap() + (pile->IsTurnedFan() ? 0.14f : 0.06f);
    }
    DrawCard(pile->Get(i).card, pile->GetCardPlace(i), visible);
  }
}

void Hearts::RenderBoard() {
  if (!eng_main_device) return;
  // A plain-colour board: the cloth is the clear colour, which costs nothing
  // to fill, so an idle table stays cheap under software rendering.
  eng_main_device->SetClearColour(kCloth[0], kCloth[1], kCloth[2]);
  eng_main_device->ClearScreen();
  eng_main_device->TurnOffLighting();
  // Cards are flat quads seen from either side.
  eng_main_device->ShowTwoSidedPolygons(1);
}

void Hearts::RenderCards() {
  if (!VarsOk() || !eng_main_device) return;
  const int n = vars_->num_players;
  eng_main_device->TurnOffLighting();
  eng_main_device->EnableBlendingType(0);
  const int local = local_seat_ >= 0 ? local_seat_ : -1;
  auto hand_part = [this](int s, int* first_pass) {
    const int count = piles_[s][HEARTS_HAND].Count();
    const int fp = state_.seats[s].first_pass;
    *first_pass = (fp >= 0 && fp < count) ? fp : count;
  };
  for (int s = 0; s < n; s++) {
    if (s == local) continue;
    RenderPile(&piles_[s][HEARTS_WIN], 0, 52);
    RenderPile(&piles_[s][HEARTS_SCORE], 0, 52);
    int first;
    hand_part(s, &first);
    RenderPile(&piles_[s][HEARTS_HAND], 0, first);
    RenderPile(&piles_[s][HEARTS_PASS], 0, 52);
  }
  const int leader = state_.play.leader >= 0 && state_.play.leader < n ? state_.play.leader : 0;
  for (int k = 0; k < n; k++) RenderPile(&piles_[(leader + k) % n][HEARTS_PLAY], 0, 1);
  RenderPile(&deck_, 0, 52);
  if (local >= 0) {
    RenderPile(&piles_[local][HEARTS_PASS], 0, 52);
    RenderPile(&piles_[local][HEARTS_PASS_REC], 0, 52);
    RenderPile(&piles_[local][HEARTS_WIN], 0, 52);
    RenderPile(&piles_[local][HEARTS_SCORE], 0, 52);
    int first;
    hand_part(local, &first);
    RenderPile(&piles_[local][HEARTS_HAND], 0, first);
  }
  const bool dealing = state_.main_state == TABLE_MS_DEALING;
  auto flights = [this] {
    for (const HeartsMotion::Flight& f : motion_.GetFlights()) {
      DrawCard(f.card.card, motion_.GetFlightPlace(f, eng_main_current_time), 1.0f);
    }
  };
  if (!dealing) flights();
  for (int s = n - 1; s >= 0; s--) {
    int first;
    hand_part(s, &first);
    if (first < piles_[s][HEARTS_HAND].Count()) RenderPile(&piles_[s][HEARTS_HAND], first, 52);
  }
  if (dealing) flights();
  FlushCards();
  eng_main_device->DisableBlending();
  eng_main_device->SetTransformMatrixIdentity();
}

void Hearts::DrawStatusBox(float x, float y, float w, float h, float r, float g, float b, float a, char blend) {
  if (!status_tex_.IsOk()) return;
  if (blend && eng_main_device) eng_main_device->EnableBlendingType(0);
  status_tex_.PositionRatioed(x, y, w, h);
  status_tex_.SetColour(r, g, b, a);
  status_tex_.DrawInParts(10.0f, 10.0f, 0.25f, 0.25f, 1);
  status_tex_.RestoreColour();
  if (blend && eng_main_device) eng_main_device->DisableBlending();
}

void Hearts::Render() {
  if (!VarsOk() || !font_ || !eng_main_device) return;
  const int n = vars_->num_players;
  // The plates are drawn in the virtual screen at their places on the table,
  // so names stay upright and readable from any camera.
  Vector2d at[5];
  char shown[5] = {0, 0, 0, 0, 0};
  for (int s = 0; s < n; s++) {
    float px, py, pa;
    GetPlatePlace(s, &px, &py, &pa);
    const Vector3d p = {px, py, 0.0f};
    shown[s] = eng_main_device->Convert3DPointTo2D(&p, &at[s], 1);
  }
  eng_main_device->TurnOffLighting();
  eng_main_device->PrepareFor2D(1);
  eng_main_device->EnableBlendingType(0);
  for (int s = 0; s < n; s++) {
    if (!shown[s]) continue;
    const int plate = state_.seats[s].plate;
    const bool picture = picture_[s] && picture_[s]->IsOk();
    const float shade = plate ? 1.0f : (picture ? 0.8f : 0.6f);
    const float alpha = plate ? 1.0f : 0.85f;
    if (picture) {
      const float palpha = plate == 2 ? 1.0f : (plate ? 0.9f : 0.8f);
      DrawStatusBox(at[s].x - kPicture / 2 - 3, at[s].y - kPlateH / 2 - kPicture - 4, kPicture + 6, kPicture + 6, shade,
                    shade, shade, alpha, 0);
      picture_[s]->SetColour(1.0f, 1.0f, 1.0f, palpha);
      picture_[s]->PositionRatioedAndDraw(at[s].x - kPicture / 2, at[s].y - kPlateH / 2 - kPicture - 1, kPicture,
                                          kPicture);
      picture_[s]->RestoreColour();
    }
    DrawStatusBox(at[s].x - kPlateW / 2, at[s].y - kPlateH / 2, kPlateW, kPlateH, shade, shade, shade, alpha, 0);
  }
  char prepared = 0;
  EngFontPrepareForDrawingIfNeeded(1, &prepared);
  font_->SetScale(0.42f, 0.42f);
  for (int s = 0; s < n; s++) {
    if (!shown[s]) continue;
    const int plate = state_.seats[s].plate;
    const char* text = vars_->players[s].name;
    if (plate_shown_[s]) {
      text = vars_->players[s].type == 1 ? "Computer" : "Human";
      font_->SetColour(1.0f, 0.9255f, 0.8902f, 0.5f);
    } else if (plate == 2) {
      font_->SetColour(0.8f, 1.0f, 0.9f, 1.0f);
    } else if (plate == 1) {
      font_->SetColour(1.0f, 1.0f, 1.0f, 0.85f);
    } else {
      font_->SetColour(0.6f, 0.6f, 0.6f, 0.7f);
    }
    font_->DrawStringAlign(at[s].x, at[s].y, 1, 1, text, 0);
  }
  EngFontRestoreAfterDrawingIfNeeded();
  eng_main_device->DisableBlending();
  eng_main_device->RestoreAfter2D();
}

void Hearts::RenderStatusText() {
  if (!state_.status[0] || !font_ || !eng_main_device) return;
  const PlatformVars* pv = host_->GetPlatformVars();
  if (!pv) return;
  const float* v = state_.game_over ? pv->status_bg_box_values_2 : pv->status_bg_box_values_1;
  const Vector2d scale = pv->status_text_scale;
  eng_main_device->TurnOffLighting();
  eng_main_device->PrepareFor2D(1);
  font_->SetScale(scale.x, scale.y);
  const float width = font_->GetStringWidth(state_.status) + 15.0f;
  DrawStatusBox(320.0f - v[0] * width / 2.0f, v[1], width * v[2], v[3], 1.0f, 1.0f, 1.0f, 1.0f, 1);
  char prepared = 0;
  EngFontPrepareForDrawingIfNeeded(1, &prepared);
  font_->SetScale(scale.x, scale.y);
  font_->SetColour(0.0f, 0.0f, 0.0f, 0.85f);
  font_->DrawStringAlign(321.0f, v[4] + 1.5f, 1, 1, state_.status, 0);
  font_->SetColour(0.8831f, 0.564f, 0.212f, 0.85f);
  font_->DrawStringAlign(320.0f, v[4], 1, 1, state_.status, 0);
  EngFontRestoreAfterDrawingIfNeeded();
  eng_main_device->RestoreAfter2D();
}
