// The card engine object: construction, its own settings and picking.
#include "Cards.h"

#include <cstring>

#include "CardsAtlas.h"
#include "EngDebug.h"

// Builds, clears and frees the animation slots and keeps the card engine's sizes, layout ranges,
// table ends and hooks. A slot starts with touched at the full array size, so its first Clear
// wipes every moving-card record; after that, Prepare notes how many records an animation may
// write and the next Clear wipes just those. The Cards constructor makes the slots and atlas,
// resets the settings, then runs Init. The setters store values for the getters, the two Call
// functions run the stored hooks, and picking is passed to the main device.
_CardsAnim::_CardsAnim() : num_cards(0), group(nullptr, nullptr), touched(CARDS_GROUP_MAX_CARDS) {
  ClearCardRecords(CARDS_GROUP_MAX_CARDS);
  Clear();
}

void _CardsAnim::ClearCardRecords(int count) {
  for (int i = 0; i < count && i < CARDS_GROUP_MAX_CARDS; i++) {
    CardsAnimCard& c = cards[i];
    c.start_card.Reset();
    c.end_card.Reset();
    c.cur_card.Reset();
    c.start_card.SetOwner(nullptr);
    c.end_card.SetOwner(nullptr);
    c.cur_card.SetOwner(nullptr);
  }
}

_CardsAnim::~_CardsAnim() = default;

void _CardsAnim::Prepare(int count) {
  // Must come before touched is overwritten below: Clear needs the previous animation's count to
  // know which records to wipe.
  if (!clean) Clear();
  clean = 0;
  touched = count < 0 ? 0 : count > CARDS_GROUP_MAX_CARDS ? CARDS_GROUP_MAX_CARDS : count;
}

void _CardsAnim::Clear() {
  // Covers a slot whose num_cards ended above the count given to Prepare.
  if (num_cards > touched) touched = num_cards;
  on = 0;
  kind = 0;
  num_cards = 0;
  for (int i = 0; i < touched; i++) {
    // Every field before and after the three card records: groups, indices,
    // places, progress, speed and sounds, all zero.
    CardsAnimCard& c = cards[i];
    char* head = reinterpret_cast<char*>(&c);
    // The two memsets depend on field order: a field added between start_card and state would not
    // be cleared, and one added elsewhere must accept all-zero bytes as its empty value.
    memset(head, 0, static_cast<size_t>(reinterpret_cast<char*>(&c.start_card) - head));
    char* tail = reinterpret_cast<char*>(&c.state);
    memset(tail, 0, static_cast<size_t>(head + sizeof(c) - tail));
  }
  touched = 0;
  // The scratch group only carries each drawn card's group place, which is
  // set before every card is drawn.
  group.SetPos(0, 0, 0);
  group.SetAngle(0);
  rotate_direction = turn_direction = 0;
  progress = 0;
  timed_clock = 0;
  cards_at_once = 0;
  group_move = group_order = timed = all_landed = 0;
  speed = 0;
  finished_cb = post_finished_cb = nullptr;
  finished_context = post_finished_context = nullptr;
  custom_frame_cb = nullptr;
  custom_frame_context = nullptr;
  custom_card_cb = nullptr;
  custom_card_context = nullptr;
  realign_with_gaps = 0;
  gaps[0] = gaps[1] = gaps[2] = gaps[3] = 0;
  prepared = 0;
  insert_pos = 0;
  undrawn = 0;
  clean = 1;
}

Cards::Cards(Game* game) : atlas_(new CardsAtlas()), deck_side_() {
  for (int i = 0; i < CARDS_NUM_ANIMS; i++) anims_[i] = new _CardsAnim();
  DebugAssertAlt(game != nullptr, __PRETTY_FUNCTION__, "No game");
  game_ = game;
  ResetVars();
  Init();
}

// The slots and the atlas are owned through plain pointers, so they are deleted by hand.
Cards::~Cards() {
  for (int i = CARDS_NUM_ANIMS - 1; i >= 0; i--) {
    delete anims_[i];
    anims_[i] = nullptr;
  }
  ReleaseAll();
  delete atlas_;
  atlas_ = nullptr;
}

// The starting halves match the starting sizes of 1, a relation SetCardModelDimensionsForGame
// keeps.
void Cards::ResetVars() {
  use_3d_models_ = 0;
  aces_high_ = 0;
  width_ = height_ = thickness_ = 1;
  half_width_ = half_height_ = half_thickness_ = 0.5f;
  model_scale_ = {1, 1, 1};
  tex_alpha_flag_ = 0;
  tex_alpha_rule_ = 1;
  shadows_ = 0;
  after_setup_cb_ = nullptr;
  after_setup_context_ = nullptr;
  adjust_cb_ = nullptr;
  adjust_context_ = nullptr;
  picking_viewport_ = nullptr;
  end_y_set_ = end_x_set_ = 0;
  end_y_ = end_x_ = 0;
  v_gap_on_ = h_gap_on_ = 0;
  v_gap_range_ = h_gap_range_ = 0;
  row_angle_on_ = stack_angle_on_ = fan_angle_on_ = 0;
  row_angle_ = stack_angle_ = fan_angle_ = 0;
  AnimResetVars();
  DecksResetVars();
  GenerateResetVars();
  ModelsResetVars();
  RenderResetVars();
}

void Cards::Init() {
  RenderInit();
  GenerateInit();
  DecksInit();
  RenderAllCardsNormal();
}

void Cards::SetCardModelDimensionsForGame(float width, float height, float thickness, float sx, float sy,
                                          float sz) {
  if (width > 0) width_ = width;
  if (height > 0) height_ = height;
  if (thickness > 0) thickness_ = thickness;
  if (sx > 0) model_scale_.x = sx;
  if (sy > 0) model_scale_.y = sy;
  if (sz > 0) model_scale_.z = sz;
  half_width_ = width_ / 2;
  half_height_ = height_ / 2;
  half_thickness_ = thickness_ / 2;
  // Runs on each call, even when no value was above 0 and the sizes are unchanged.
  UpdateAllCardTextures();
}

float Cards::GetTopCardHeight(float base, int n) const {
  return n >= 2 ? base + static_cast<float>(n - 1) * thickness_ : base;
}

void Cards::SetCardAlignRandomGapMults(float horizontal, float vertical) {
  h_gap_on_ = horizontal > 0 && horizontal < 1;
  // A refused range is stored as 0, so 0.25 is kept while 1 or -0.5 reads back as 0.
  h_gap_range_ = h_gap_on_ ? horizontal : 0;
  v_gap_on_ = vertical > 0 && vertical < 1;
  v_gap_range_ = v_gap_on_ ? vertical : 0;
}

void Cards::SetCardAlignRandomAngleMultsDeg(float row, float stack, float fan) {
  // Pi / 180, so 90 degrees is stored as about 1.5708. Unlike the gap ranges, the angles have no
  // upper limit.
  const float k = 0.017453292f;
  row_angle_on_ = row > 0;
  row_angle_ = row > 0 ? row * k : 0;
  stack_angle_on_ = stack > 0;
  stack_angle_ = stack > 0 ? stack * k : 0;
  fan_angle_on_ = fan > 0;
  fan_angle_ = fan > 0 ? fan * k : 0;
}

// Clearing the flag leaves the old y in place, so callers must check IsEndOfTableYSet before using
// GetEndOfTableY.
void Cards::SetEndOfTableY(char flag, float y) {
  end_y_set_ = flag;
  if (flag) end_y_ = y;
}

void Cards::SetEndOfTableX(char flag, float x) {
  end_x_set_ = flag;
  if (flag) end_x_ = x;
}

// A null cb switches the hook off. The context is kept as a bare pointer and must stay valid while
// the hook is set.
void Cards::SetAfterCardGroupSetupCB(CARDS_AFTER_GROUP_SETUP_CB cb, void* context) {
  after_setup_cb_ = cb;
  after_setup_context_ = context;
}

void Cards::UpdateSetCardAdjustmentsCallback(CARDS_CARD_ADJUST_CB cb, void* context) {
  adjust_cb_ = cb;
  adjust_context_ = context;
}

void Cards::CallAfterGroupSetup(CardGroup* group) {
  if (after_setup_cb_) after_setup_cb_(group, after_setup_context_);
}

void Cards::CallCardAdjustments(Card* card) {
  if (adjust_cb_) adjust_cb_(card, adjust_context_);
}

// Without a main device the answer is 0 and out_x and out_y are left unwritten.
char Cards::Get3dPointUnderCursor(int x, int y, float height, float* out_x, float* out_y) {
  // Mouse positions arrive in the engine's window pixels, the space the
  // device's picking works in (the platform layer scales drawable pixels).
  if (!eng_main_device) return 0;
  // The viewport is null until SetViewportStructToUseForCursor is called, and again after
  // ResetVars.
  return eng_main_device->GetScreenPointInViewportStruct(picking_viewport_, static_cast<float>(x),
                                                         static_cast<float>(y), height, out_x, out_y);
}
