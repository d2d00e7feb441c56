/*
 * Draws small player figures, each layered from cells of one texture, and offers separate star and
 * hourglass drawing on a texture the caller passes in. PlayerIcons owns the players and the
 * texture; each player holds its chosen parts and colours, and works out the rectangles of its
 * parts whenever its position, size or hair style changes. Render then walks the players and lets
 * each draw itself. Part number 0 means that the part is left out, so the cell tables are read at
 * the number less one.
 */
#include "PlayerIcons.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMainClock.h"
#include "EngWindow.h"

namespace {

const TexCoords pi_body_tcs[2] = {{0, 0, 0.25f, 0.25f}, {0.25f, 0, 0.5f, 0.25f}};
const TexCoords pi_head_tcs = {0.5f, 0, 0.625f, 0.125f};
// The last face cell is the same as the last badge cell, so a change to that corner of the picture
// shows in both.
const TexCoords pi_face_tcs[8] = {{0, 0.5f, 0.125f, 0.625f},     {0.125f, 0.5f, 0.25f, 0.625f},
                                  {0.25f, 0.5f, 0.375f, 0.625f}, {0.375f, 0.5f, 0.5f, 0.625f},
                                  {0.5f, 0.5f, 0.625f, 0.625f},  {0.625f, 0.5f, 0.75f, 0.625f},
                                  {0.75f, 0.5f, 0.875f, 0.625f}, {0.875f, 0.875f, 1, 1}};
const TexCoords pi_badge_tcs[9] = {{0, 0.75f, 0.125f, 0.875f},     {0.125f, 0.75f, 0.25f, 0.875f},
                                   {0.25f, 0.75f, 0.375f, 0.875f}, {0.375f, 0.75f, 0.5f, 0.875f},
                                   {0.5f, 0.75f, 0.625f, 0.875f},  {0.625f, 0.75f, 0.75f, 0.875f},
                                   {0.75f, 0.75f, 0.875f, 0.875f}, {0.875f, 0.75f, 1, 0.875f},
                                   {0.875f, 0.875f, 1, 1}};
// One entry for each hair style from 1 to 19; the last is an empty cell.
const TexCoords pi_hair_tcs[19] = {
    {0, 0.32f, 0.125f, 0.375f},         {0.125f, 0.32f, 0.25f, 0.375f},    {0.25f, 0.34f, 0.375f, 0.375f},
    {0, 0.25f, 0.125f, 0.32f},          {0.125f, 0.25f, 0.25f, 0.32f},     {0.25f, 0.25f, 0.375f, 0.34f},
    {0.625f, 0.375f, 0.75f, 0.5f},      {0.375f, 0.25f, 0.5f, 0.375f},     {0.25f, 0.375f, 0.375f, 0.5f},
    {0.5f, 0.25f, 0.625f, 0.375f},      {0.625f, 0.25f, 0.75f, 0.375f},    {0.75f, 0.25f, 0.875f, 0.375f},
    {0.875f, 0.25f, 1, 0.375f},         {0, 0.375f, 0.125f, 0.5f},         {0.125f, 0.375f, 0.25f, 0.5f},
    {0.375f, 0.375f, 0.5f, 0.5f},       {0.5f, 0.375f, 0.625f, 0.5f},      {0.75f, 0.375f, 0.875f, 0.5f},
    {0, 0, 0, 0}};
// Indexed by the hair style itself, 0 included, so it has one row more than the cells. Each row
// holds the width and height as multiples of the head's, then a shift to the right in head widths
// and a shift upwards in head heights.
const float pi_hair_adjusts[20][4] = {
    {1, 1, 0, 0},          {1.1f, 0.6f, 0, 0.02f},   {1.2f, 0.6f, 0, 0.01f},   {1.3f, 0.35f, 0, -0.13f},
    {1.1f, 0.7f, 0, 0},    {1.2f, 0.7f, 0, 0},       {1.2f, 0.76f, 0, -0.08f}, {1.18f, 1.1f, 0.02f, 0.05f},
    {1.2f, 0.8f, 0, 0},    {1.2f, 1.5f, 0, 0.15f},   {1.3f, 1.6f, 0.04f, 0.08f}, {1.8f, 1.6f, 0.03f, 0},
    {1.3f, 1.8f, 0, 0.1f}, {1.4f, 1.5f, 0, 0.25f},   {1.1f, 1.5f, 0.01f, 0.12f}, {1.6f, 2, 0, 0.15f},
    {1.6f, 1.8f, 0, 0.23f}, {1.3f, 1.6f, 0, 0.15f},  {1.5f, 2.2f, 0.01f, 0},   {0, 0, 0, 0}};
const unsigned char pi_skin_colours[16][3] = {
    {255, 229, 200}, {255, 218, 190}, {255, 206, 180}, {255, 195, 170}, {240, 184, 160}, {225, 172, 150},
    {210, 161, 140}, {195, 149, 130}, {180, 138, 120}, {165, 126, 110}, {150, 114, 100}, {135, 103, 90},
    {120, 92, 80},   {105, 80, 70},   {90, 69, 60},    {75, 57, 50}};
const unsigned char pi_hair_colours[24][3] = {
    {9, 8, 6},       {44, 34, 43},    {59, 48, 36},    {78, 67, 63},    {80, 68, 68},    {106, 78, 66},
    {85, 72, 56},    {167, 133, 108}, {184, 151, 120}, {220, 208, 186}, {222, 188, 153}, {151, 121, 97},
    {230, 206, 168}, {229, 200, 168}, {165, 107, 70},  {145, 85, 61},   {83, 61, 50},    {113, 99, 90},
    {186, 166, 158}, {214, 196, 194}, {255, 245, 225}, {202, 191, 177}, {141, 74, 67},   {181, 82, 57}};

void DrawCell(EngTexture* t, const Dimension& area, const TexCoords& cell, const ColourRGBA& c) {
  t->PositionRatioed(&area);
  t->DrawPartWithColour(cell.s0, cell.t0, cell.s1, cell.t1, c.r, c.g, c.b, c.a);
}

// The callers use eng_main_device and the texture straight after this, so both must pass here
// first. func is the caller's name, so the log shows which drawing function was refused.
char CheckTexture(EngTexture* texture, const char* func) {
  if (!eng_main_device) {
    DebugErrorAlt(func, "No device.");
    return 0;
  }
  if (!texture) {
    DebugErrorAlt(func, "No tex.");
    return 0;
  }
  if (!texture->IsOk()) {
    DebugErrorAlt(func, "Tex is not ok.");
    return 0;
  }
  return 1;
}

}  // namespace

PlayerIconsPlayer::PlayerIconsPlayer(PlayerIcons* owner) : owner_(owner) {
  body_colour = {1, 1, 1, 1};
  skin_colour = {1, 1, 1, 1};
  hair_colour = {0, 0, 0, 1};
  // Gives the areas values that match the starting position, size and hair style, before any
  // setter is called.
  ComputeAreas();
}

// Every area is a share of the icon's box, with the head centred across it. At 0, 0 with w 90 and
// h 120 the head is 50 wide and 48.5 high and starts at x 20, while the body starts at y 36, so
// the head overlaps it.
void PlayerIconsPlayer::ComputeAreas() {
  const float cx = x_ + w_ / 2.0f;
  const float hw = 0.5555556f * w_, hh = 0.40416667f * h_;
  const float* adj = pi_hair_adjusts[hair_style];
  body_area = {x_, y_ + 0.3f * h_, w_, 0.7f * h_};
  head_area = {cx - hw / 2.0f, y_, hw, hh};
  // In that 90 by 120 box, style 3 gives hair 65 wide from x 12.5, and its shift of -0.13 moves
  // the top down from -6 to about 0.3.
  hair_area = {cx - adj[0] * hw / 2.0f + adj[2] * hw, y_ - 0.05f * h_ - adj[3] * hh, adj[0] * hw, adj[1] * hh};
  face_area = {cx - 0.276f * hw, y_ + 0.25f * hh, 0.6f * hw, 0.6f * hh};
  badge_area = {cx - 0.225f * w_, y_ + 0.48f * h_, 0.45f * w_, 0.4f * h_};
}

void PlayerIconsPlayer::SetPosAndSize(float x, float y, float w, float h) {
  x_ = x;
  y_ = y;
  w_ = w;
  h_ = h;
  ComputeAreas();
}

void PlayerIconsPlayer::SetPos(float x, float y) { SetPosAndSize(x, y, w_, h_); }

void PlayerIconsPlayer::SetSize(float w, float h) { SetPosAndSize(x_, y_, w, h); }

char PlayerIconsPlayer::SetHairStyle(int style) {
  if (style < 0 || style > 19) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  hair_style = style;
  // The hair's rectangle depends on the style, so it is worked out again here; the face, badge and
  // body setters change just the cell that is drawn.
  ComputeAreas();
  return 1;
}

char PlayerIconsPlayer::SetFaceType(int type) {
  // Out of range is logged and answers 0 with the old type kept. The upper limit must match the
  // number of face cells, since Draw indexes them without a check.
  if (type < 0 || type > 8) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  face_type = type;
  return 1;
}

char PlayerIconsPlayer::SetBadge(int value) {
  if (value < 0 || value > 9) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  badge = value;
  return 1;
}

char PlayerIconsPlayer::SetBodyType(int type) {
  if (type < 0 || type > 2) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  body_type = type;
  return 1;
}

void PlayerIconsPlayer::SetBodyColour(float r, float g, float b, float a) { body_colour = {r, g, b, a}; }

char PlayerIconsPlayer::SetSkinColour(int index, float alpha) {
  if (index < 0 || index > 15) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Table bytes become fractions of 1: index 0 gives 1.0, about 0.898 and about 0.784. The alpha
  // is taken as passed, with no range check.
  skin_colour = {pi_skin_colours[index][0] / 255.0f, pi_skin_colours[index][1] / 255.0f,
                 pi_skin_colours[index][2] / 255.0f, alpha};
  return 1;
}

char PlayerIconsPlayer::SetHairColour(int index, float alpha) {
  if (index < 0 || index > 23) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  hair_colour = {pi_hair_colours[index][0] / 255.0f, pi_hair_colours[index][1] / 255.0f,
                 pi_hair_colours[index][2] / 255.0f, alpha};
  return 1;
}

// The order makes the layers: the head covers the top of the body, the face and badge go over
// those, and the hair comes last. The face and badge are drawn in white at fixed alphas, so the
// player's colours do not affect them.
void PlayerIconsPlayer::Draw(EngTexture* t) const {
  if (body_type > 0) DrawCell(t, body_area, pi_body_tcs[body_type - 1], body_colour);
  DrawCell(t, head_area, pi_head_tcs, skin_colour);
  if (face_type > 0) DrawCell(t, face_area, pi_face_tcs[face_type - 1], {1, 1, 1, 0.7f});
  if (badge > 0) DrawCell(t, badge_area, pi_badge_tcs[badge - 1], {1, 1, 1, 0.9f});
  if (hair_style > 0) DrawCell(t, hair_area, pi_hair_tcs[hair_style - 1], hair_colour);
}

PlayerIcons::~PlayerIcons() { DestroyGraphics(); }

PlayerIconsPlayer* PlayerIcons::AddPlayer(int* index) {
  players_.emplace_back(this);
  // The index is that of the new last player, so the first one added gets 0. It can be given to
  // GetPlayer later.
  if (index) *index = static_cast<int>(players_.size()) - 1;
  return &players_.back();
}

PlayerIconsPlayer* PlayerIcons::GetPlayer(int index) {
  if (index < 0 || index >= static_cast<int>(players_.size())) return nullptr;
  return &players_[index];
}

char PlayerIcons::CreateGraphics() {
  // Frees an earlier texture first, so a repeated call loads the picture again instead of leaking
  // the old one.
  DestroyGraphics();
  texture_ = new EngTexture("PlayerIcons");
  if (!texture_->LoadFromFile("PlayerIcons.png", 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load <%s>", "PlayerIcons.png");
    DestroyGraphics();
    return 0;
  }
  return 1;
}

void PlayerIcons::DestroyGraphics() {
  delete texture_;
  texture_ = nullptr;
}

void PlayerIcons::Render() {
  // Returns before touching the device's state when there is nothing to draw.
  if (players_.empty() || !texture_ || !eng_main_device) return;
  const char switched = eng_main_device->PrepareFor2DIfNeeded(1);
  eng_main_device->EnableBlendingType(0);
  for (const PlayerIconsPlayer& p : players_) p.Draw(texture_);
  eng_main_device->DisableBlending();
  // 2D mode is undone only if this call switched to it, so a caller already in 2D stays there.
  if (switched) eng_main_device->RestoreAfter2D();
}

char ME_GraphicsDrawStar(EngTexture* texture, float x, float y, float w, float h, float alpha) {
  if (!CheckTexture(texture, __PRETTY_FUNCTION__)) return 0;
  const char was_on = eng_main_device->IsBlendingEnabled();
  // With blending already on, the caller's blending type is used and left on; otherwise it is
  // switched on just for this draw.
  if (!was_on) eng_main_device->EnableBlendingType(0);
  texture->PositionRatioed(x, y, w, h);
  texture->DrawPartWithColour(0, 0, 0.25f, 0.25f, 1, 1, 1, alpha);
  if (!was_on) eng_main_device->DisableBlending();
  return 1;
}

char ME_GraphicsDrawStar(EngTexture* texture, const Dimension* area, float alpha) {
  if (!area) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No area.");
    return 0;
  }
  return ME_GraphicsDrawStar(texture, area->x, area->y, area->width, area->height, alpha);
}

// Here x and y are the centre, as the cell is turned about its own middle. The angle is in radians
// and belongs to the caller, who keeps it between frames; null draws the hourglass upright and
// still.
char ME_GraphicsDrawHourglass(EngTexture* texture, float x, float y, float w, float h, float* angle, float alpha) {
  if (!CheckTexture(texture, __PRETTY_FUNCTION__)) return 0;
  const char was_on = eng_main_device->IsBlendingEnabled();
  if (!was_on) eng_main_device->EnableBlendingType(0);
  // The origin moves to (x, y) in pixels; the cell is drawn around it in pure units.
  const float px = x * eng_main_window_x_ratio, py = y * eng_main_window_y_ratio;
  eng_main_device->PushTransformMatrix();
  // Radians become degrees: an angle of 1.5708 turns the cell by 90.
  eng_main_device->SetTransformMatrixPosRotZDeg(px, py, 0, angle ? *angle * 57.29578f : 0.0f);
  // Half the size to each side of the origin, so a width of 64 runs from -32 to 32 and the turn
  // leaves the centre in place.
  texture->PositionPure(-w / 2.0f, -h / 2.0f, w, h);
  texture->DrawPartWithColourPure(0.25f, 0, 0.5f, 0.25f, 1, 1, 1, alpha);
  eng_main_device->PopTransformMatrix();
  eng_main_device->SetTransformMatrixIdentity();
  if (!was_on) eng_main_device->DisableBlending();
  if (angle) {
    *angle += 3.14159265f * eng_main_frames_per_second;
    // Takes off one full turn to keep the angle small: 6.5 becomes about 0.217.
    if (*angle > 6.2831853f) *angle -= 6.2831853f;
  }
  return 1;
}

char ME_GraphicsDrawHourglass(EngTexture* texture, const Dimension* area, float* angle, float alpha) {
  if (!area) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No area.");
    return 0;
  }
  // The area's x and y are passed on as the centre, not as a corner.
  return ME_GraphicsDrawHourglass(texture, area->x, area->y, area->width, area->height, angle, alpha);
}
