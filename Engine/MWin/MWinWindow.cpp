/*
 * Runs one GUI window: its title bar with hide and extra buttons, its groups of buttons, its
 * content scrollbars, and the mouse and key events passed to them. Geometry is kept twice, as
 * orig_ in 640 by 480 design units and as actual_ after the screen ratio; SetOrigPos derives one
 * from the other and refreshes buttons, title bar and scrollbars. Events go to the active button
 * or the topmost one under the pointer, and most button actions are queued in MWin as messages.
 * Callbacks may delete the window, so handlers copy ids to locals and look the window up again
 * before touching members.
 */
#include "MWinWindow.h"

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinColour.h"
#include "MWinDesktop.h"
#include "MWinDevice.h"
#include "MWinFonts.h"
#include "MWinFrameButton.h"
#include "MWinGroup.h"
#include "MWinScreens.h"
#include "MWinScrollbar.h"
#include "MWinTextures.h"

namespace {
const char* kHideID = "STD_HIDE";
const char* kExtraID = "STD_EXTRA";
// Marks a creation x or y that the constructor replaces with a centred position. It is compared
// for exact equality, so callers must pass this very value.
const float kCentre = -9999;
}  // namespace

// Prepares a record that the constructor can take as it is. Zeroing first leaves the flags, texts
// and tokens empty, so only the area and the default looks need filling in. hide_texbut and
// extra_texbut stay empty, which the constructor reads as the default look.
void MWinInitWindowCreateInfo(MWinWindowCreateInfo* info, float x, float y, float w, float h) {
  if (!info) return;
  std::memset(info, 0, sizeof(*info));
  info->type = MWIN_WINDOW_NORMAL;
  info->x = x;
  info->y = y;
  info->w = w;
  info->h = h;
  MWinCopyID(info->title_texbut, MWIN_TEXBUT_DEFAULT);
  MWinCopyID(info->back_texbut, MWIN_TEXBUT_DEFAULT);
  MWinCopyID(info->title_font, MWIN_FONT_DEFAULT);
}

// The order matters. The first group comes first, since title buttons are made with it as their
// group; then the id, the resize flag and the checked copy of info; then the looks. The title
// buttons appear only in the closing SetOrigPos, through UpdateTitleBar, when the size and texture
// numbers are known.
MWinWindow::MWinWindow(MWin* mwin, const char* id, MWinCollection* collection,
                       const MWinWindowCreateInfo* info)
    : mwin_(mwin), collection_(collection) {
  DebugAssertAlt(mwin != nullptr, __PRETTY_FUNCTION__, "No mw");
  std::memset(scroll_, 0, sizeof(scroll_));
  scroll_[0].visible_ratio = scroll_[1].visible_ratio = 1;
  first_group_ = last_group_ = new MWinGroup(mwin, this);
  // MWinCopyID leaves its destination unchanged when it refuses an id that is null or has 32
  // characters or more, so the id is emptied first and such a window ends up with an empty id.
  id_[0] = 0;
  MWinCopyID(id_, id);
  UpdateAutoResizeFlag();
  if (info) {
    info_ = *info;
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No info passed in");
    MWinInitWindowCreateInfo(&info_, 10, 10, 50, 50);
  }
  // The record was copied whole from the caller, so the last byte of each text is forced to zero
  // before a string function reads it.
  info_.title_text[sizeof(info_.title_text) - 1] = 0;
  info_.hide_text[sizeof(info_.hide_text) - 1] = 0;
  info_.extra_text[sizeof(info_.extra_text) - 1] = 0;
  info_.title_token[sizeof(info_.title_token) - 1] = 0;
  info_.hide_token[sizeof(info_.hide_token) - 1] = 0;
  info_.extra_token[sizeof(info_.extra_token) - 1] = 0;
  // Negative sizes are replaced before the centring below, which needs the final size: a width of
  // 200 gives x = (640 - 200) / 2 = 220.
  if (info_.w < 0) info_.w = 100;
  if (info_.h < 0) info_.h = 100;
  if (info_.x == kCentre) info_.x = (640 - info_.w) / 2;
  if (info_.y == kCentre) info_.y = (480 - info_.h) / 2;
  type_ = info_.type;
  // Render draws the title buttons only together with a title bar, so without a bar the button
  // would exist but never be seen. The extra button is dropped further down for the same reason.
  if (info_.has_hide_button && !info_.has_title_bar) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Hide button but no title bar");
    info_.has_hide_button = 0;
  }
  if (info_.has_extra_button > 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "has_extra_button is %d - setting to 0.",
                  info_.has_extra_button);
    info_.has_extra_button = 0;
    info_.extra_text[0] = 0;
  }
  if (info_.has_extra_button && !info_.has_title_bar) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Extra button but no title bar");
    info_.has_extra_button = 0;
  }
  SetTitleLangToken(info_.title_token);
  SetTitleTexButToTexBut(info_.title_texbut);
  SetBackTexButToTexBut(info_.back_texbut);
  // An empty or unknown id falls back to the default look. For the title and background above, an
  // empty id also means the default, but an unknown one leaves the number as it was.
  if (MWinIsIDEmpty(info_.hide_texbut) || !SetHideTexButToTexBut(info_.hide_texbut)) {
    SetHideTexButToDefault();
  }
  if (MWinIsIDEmpty(info_.extra_texbut) || !SetExtraTexButToTexBut(info_.extra_texbut)) {
    SetExtraTexButToDefault();
  }
  // The 0 keeps the function from storing the id, which is already in info_.title_font.
  SetTitleFontFromFontID(info_.title_font, 0);
  // UpdateHideAndExtraButtons makes nothing until this is set, so it must come before SetOrigPos,
  // which then creates and places the title buttons.
  created_ = 1;
  SetOrigPos(info_.x, info_.y, info_.w, info_.h);
}

MWinWindow::~MWinWindow() {
  // From here on UpdateHideAndExtraButtons returns before it makes any button, and Render draws
  // nothing, so neither can act on a half-removed window.
  created_ = 0;
  // Groups go last first; each is unlinked after its deletion.
  while (first_group_) {
    MWinGroup* last = first_group_;
    while (last->GetNext()) last = last->GetNext();
    // The link is read before the deletion, since the group cannot be read afterwards.
    MWinGroup* prev = last->GetPrev();
    delete last;
    if (prev) {
      prev->SetNext(nullptr);
    } else {
      first_group_ = nullptr;
    }
    last_group_ = prev;
  }
  DestroyGraphicsObjects();
  DeleteTitleButton(&hide_button_);
  DeleteTitleButton(&extra_button_);
}

// Takes the address of the member so that the member itself ends up null. The escape and default
// pointers are cleared first if they name this button, as they would otherwise outlive it and be
// used by the next Escape or Return.
void MWinWindow::DeleteTitleButton(MWinButton** b) {
  if (!*b) return;
  MWinButton* x = *b;
  if (escape_button_ == x) escape_button_ = nullptr;
  if (default_button_ == x) default_button_ = nullptr;
  delete x;
  *b = nullptr;
}

// ---- appearance ----

void MWinWindow::SetTitleText(const ENG_CHAR* text) {
  EngSafeStrcpy(info_.title_text, text ? text : "", sizeof(info_.title_text));
  // Render prefers the token's string whenever title_token_num_ is 0 or more. Both the token and
  // its number must go, or the new text would never show.
  info_.title_token[0] = 0;
  title_token_num_ = -1;
}

// Keeps the token as well as its number, because the number is looked up again when the language
// changes. An empty token switches the title back to info_.title_text.
void MWinWindow::SetTitleLangToken(const char* token) {
  if (!token || !token[0]) {
    info_.title_token[0] = 0;
    title_token_num_ = -1;
    return;
  }
  // The constructor and NewLanguageSet pass the member itself; the test avoids copying a string
  // onto itself.
  if (token != info_.title_token) EngSafeStrcpy(info_.title_token, token, sizeof(info_.title_token));
  int n = 0;
  title_token_num_ = MWinSeamGetTokenNum(info_.title_token, &n);
}

// Looks the title token up again, lets the title buttons take their tokens again, and then passes
// the change on to the groups.
void MWinWindow::NewLanguageSet() {
  SetTitleLangToken(info_.title_token);
  UpdateHideAndExtraButtons(0, 0, 0);
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) g->NewLanguageSet();
}

namespace {
// Resolves a texture-button id: default slot, none, or a registered button.
// Answers 0 (and leaves *num) for an unknown id.
char ResolveTexBut(MWin* mwin, const char* id, int std_num, EngInt32* num) {
  MWinTextures* t = mwin ? mwin->GetTextures() : nullptr;
  // An empty id counts as the default. What gets stored is the number now in the slot, not the
  // slot itself, so a later change of the slot shows only when the look is set again. Without a
  // texture registry the result is -1, and the call still succeeds.
  if (MWinIsIDEmpty(id) || std::strcmp(id, MWIN_TEXBUT_DEFAULT) == 0) {
    *num = t ? t->GetStandardTexButNum(std_num) : -1;
    return 1;
  }
  if (std::strcmp(id, MWIN_TEXBUT_NONE) == 0) {
    *num = -1;
    return 1;
  }
  int n = t ? t->GetTexButNumFromID(id) : -1;
  if (n < 0) return 0;
  *num = n;
  return 1;
}
}  // namespace

// On an unknown id the answer is 0 and the present look stays.
char MWinWindow::SetTitleTexButToTexBut(const char* id) {
  return ResolveTexBut(mwin_, id, MWIN_STD_TEX_WIN_TITLE, &title_texbut_);
}
void MWinWindow::SetTitleTexButToDefault() { SetTitleTexButToTexBut(MWIN_TEXBUT_DEFAULT); }
void MWinWindow::SetTitleTexButToNone() { title_texbut_ = -1; }

char MWinWindow::SetBackTexButToTexBut(const char* id) {
  return ResolveTexBut(mwin_, id, MWIN_STD_TEX_WIN_BACK, &back_texbut_);
}
void MWinWindow::SetBackTexButToDefault() { SetBackTexButToTexBut(MWIN_TEXBUT_DEFAULT); }
void MWinWindow::SetBackTexButToNone() { back_texbut_ = -1; }

char MWinWindow::SetHideTexButToTexBut(const char* id) {
  // A title button that exists already is given the same id; one made later gets its look from the
  // stored number in MakeTitleButton.
  if (!ResolveTexBut(mwin_, id, MWIN_STD_TEX_PUSH_BUTTON, &hide_texbut_)) return 0;
  if (hide_button_) hide_button_->SetBackTexButToTexBut(id);
  return 1;
}
void MWinWindow::SetHideTexButToDefault() { SetHideTexButToTexBut(MWIN_TEXBUT_DEFAULT); }
void MWinWindow::SetHideTexButToNone() { SetHideTexButToTexBut(MWIN_TEXBUT_NONE); }

char MWinWindow::SetExtraTexButToTexBut(const char* id) {
  if (!ResolveTexBut(mwin_, id, MWIN_STD_TEX_PUSH_BUTTON, &extra_texbut_)) return 0;
  if (extra_button_) extra_button_->SetBackTexButToTexBut(id);
  return 1;
}
void MWinWindow::SetExtraTexButToDefault() { SetExtraTexButToTexBut(MWIN_TEXBUT_DEFAULT); }
void MWinWindow::SetExtraTexButToNone() { SetExtraTexButToTexBut(MWIN_TEXBUT_NONE); }

// Turns an id into a font number: empty or none gives no title text, the default id gives the
// standard font, and other ids are looked up. With keep set the id is stored too, and
// UpdateHideAndExtraButtons later hands that stored id to the title buttons, so without keep they
// stay with the earlier font.
void MWinWindow::SetTitleFontFromFontID(const char* id, char keep) {
  if (MWinIsIDEmpty(id) || std::strcmp(id, MWIN_FONT_NONE) == 0) {
    title_font_ = MWIN_FONT_NUM_NONE;
  } else if (std::strcmp(id, MWIN_FONT_DEFAULT) == 0) {
    title_font_ = MWIN_FONT_NUM_STANDARD;
  } else {
    title_font_ = mwin_ && mwin_->GetFonts() ? mwin_->GetFonts()->GetFontNumFromID(id)
                                             : MWIN_FONT_NUM_NONE;
  }
  if (keep && id) MWinCopyID(info_.title_font, id);
}

void MWinWindow::SetTitleTextColour(float r, float g, float b, float a) {
  title_colour_ = ColourRGBA{r, g, b, a};
  // The title buttons share the title's colour, so they are refreshed at once.
  UpdateHideAndExtraButtons(0, 0, 0);
}

void MWinWindow::SetTitleTextColour(const ColourRGBA* c) {
  if (c) SetTitleTextColour(c->r, c->g, c->b, c->a);
}

void MWinWindow::SetTitleTextScale(float x, float y) {
  title_scale_x_ = x;
  title_scale_y_ = y;
  UpdateHideAndExtraButtons(0, 0, 0);
}

// Null turns tinting off; Render then passes no colour at all to the texture drawing.
void MWinWindow::SetColour(const ColourRGBA* c) {
  if (!c) {
    colour_set_ = 0;
    return;
  }
  colour_set_ = 1;
  colour_ = *c;
}

void MWinWindow::SetColour(float r, float g, float b, float a) {
  ColourRGBA c{r, g, b, a};
  SetColour(&c);
}

// A colour without alpha replaces only red, green and blue, so a transparency set earlier
// survives. Null switches the tint off and resets the stored colour to opaque white.
void MWinWindow::SetColour(const ColourRGB* c) {
  if (!c) {
    colour_set_ = 0;
    colour_ = ColourRGBA{1, 1, 1, 1};
    return;
  }
  colour_set_ = 1;
  colour_.r = c->r;
  colour_.g = c->g;
  colour_.b = c->b;
}

// Full opacity on a window without a colour changes nothing, so the window is left untinted. Any
// other value turns tinting on, since the alpha travels with the colour.
void MWinWindow::SetTransparency(float a) {
  if (a == 1 && !colour_set_) return;
  colour_set_ = 1;
  colour_.a = a;
}

// Answers white rather than null for an untinted window, so callers can read the result without a
// test. The static object outlives the call.
const ColourRGBA* MWinWindow::GetColour() const {
  static const ColourRGBA white{1, 1, 1, 1};
  return colour_set_ ? &colour_ : &white;
}

float MWinWindow::GetTransparency() const { return colour_set_ ? colour_.a : 1; }

// Size 0 is full size, 1 is 0.8 and 2 is 0.6 of the normal title button; UpdateHideAndExtraButtons
// applies the factor. Other values are reported and change nothing.
void MWinWindow::MakeExtraButtonSmaller(char size) {
  if (size < 0 || size > 2) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  extra_button_size_ = size;
  UpdateHideAndExtraButtons(0, 0, 0);
}

void MWinWindow::RemoveHideButton() {
  // Clearing the flag is what removes the button: the update deletes a title button whose flag is
  // off and does not make it again.
  info_.has_hide_button = 0;
  UpdateHideAndExtraButtons(0, 0, 0);
}

void MWinWindow::RemoveExtraButton() {
  info_.has_extra_button = 0;
  UpdateHideAndExtraButtons(0, 0, 0);
}

// A plain callback goes before the controller when the hide button is clicked, and it is also used
// when Escape acts on the hide button.
void MWinWindow::SetHideButtonPlainCallback(void (*cb)(void*), void* user) {
  hide_plain_cb_ = cb;
  hide_plain_user_ = user;
}

void MWinWindow::SetExtraButtonPlainCallback(void (*cb)(void*), void* user) {
  extra_plain_cb_ = cb;
  extra_plain_user_ = user;
}

// ---- geometry ----

MWinLayoutSettings* MWinWindow::GetScreenLayout() const {
  if (!mwin_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwin");
    return nullptr;
  }
  if (!collection_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parent");
    return nullptr;
  }
  // The metrics belong to the collection's layout, so a window needs both a toolkit and a
  // collection. Callers have to test for null; SetOrigPos, for one, then leaves the geometry as it
  // was.
  return mwin_->GetLayoutSettingsOf(collection_->GetScreenLayout());
}

// Decides whether actual_ differs from orig_ by the screen ratio. A window without a collection
// resizes, but a toolkit with widescreen adjustment off overrules everything. The flag is read
// whenever positions are computed, so a change shows only after the next SetOrigPos.
void MWinWindow::UpdateAutoResizeFlag() {
  auto_resize_ = collection_ ? collection_->IsCollectionAutoResizeOn() : 1;
  if (mwin_ && !mwin_->IsWidescreenAdjustOn()) auto_resize_ = 0;
}

float MWinWindow::GetAutoResizeScaleX() const {
  return auto_resize_ ? MWinSeamWidescreenRatio() : 1.0f;
}

float MWinWindow::GetAutoResizeScaleY() const {
  return auto_resize_ ? MWinSeamNarrowscreenRatio() : 1.0f;
}

void MWinWindow::GetVirtualSize(float* w, float* h, char) const {
  if (!mwin_) DebugErrorAlt(__PRETTY_FUNCTION__, "No mwin");
  if (w) *w = 640;
  if (h) *h = 480;
}

// Sets size and position in design units. The size is stored first because the position step needs
// it to keep the window centred under the screen ratio. Sizes below 1 become 1.
void MWinWindow::SetOrigPos(float x, float y, float w, float h) {
  MWinLayoutSettings* ls = GetScreenLayout();
  if (!ls) return;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  // Keeps the title bar, which lies above y, from leaving the top of the screen: with a reach of
  // 20, a y of 5 becomes 20. The two-argument form does not apply this limit.
  if (info_.has_title_bar && y < TitleBarReach(ls)) y = TitleBarReach(ls);
  orig_.width = w;
  orig_.height = h;
  actual_.width = w * GetAutoResizeScaleX();
  actual_.height = h * GetAutoResizeScaleY();
  SetOrigPos(x, y);
}

// Derives actual_ from orig_ again, so a position reached by dragging, which changes only actual_,
// is replaced. Buttons follow the window and must be updated after actual_ is final;
// UpdateTitleBar then does the same for the bar, the title buttons and the scrollbars.
void MWinWindow::SetOrigPos(float x, float y) {
  orig_.x = x;
  orig_.y = y;
  if (auto_resize_) {
    actual_.x = MWinApplyWidescreenRatioToXPos(x, orig_.width);
    actual_.y = MWinApplyNarrowscreenRatioToYPos(y, orig_.height);
  } else {
    actual_.x = x;
    actual_.y = y;
  }
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) g->UpdateButtonsActualAreas();
  UpdateTitleBar(0);
}

void MWinWindow::GetOrigPos(float* x, float* y, float* w, float* h) const {
  if (x) *x = orig_.x;
  if (y) *y = orig_.y;
  if (w) *w = orig_.width;
  if (h) *h = orig_.height;
}

void MWinWindow::GetActualPos(float* x, float* y, float* w, float* h) const {
  if (x) *x = actual_.x;
  if (y) *y = actual_.y;
  if (w) *w = actual_.width;
  if (h) *h = actual_.height;
}

// Pushes the window back into the 640 by 480 area and answers 1 if it had to move. The right and
// bottom tests come last and so win for a window that is too large: with a width of 700, x ends at
// 640 - 700 = -60.
char MWinWindow::EnsureOnScreen() {
  float x = orig_.x, y = orig_.y;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x + orig_.width > 640) x = 640 - orig_.width;
  if (y + orig_.height > 480) y = 480 - orig_.height;
  if (x == orig_.x && y == orig_.y) return 0;
  SetOrigPos(x, y, orig_.width, orig_.height);
  return 1;
}

void MWinWindow::UpdateTitleBar(char keep_buttons) {
  MWinLayoutSettings* ls = GetScreenLayout();
  if (ls && info_.has_title_bar) {
    // The bar is relative to the window's top left corner, hence the negative y; Render adds
    // actual_ when drawing.
    title_bar_ = Dimension{0, -TitleBarReach(ls), actual_.width, ls->title_bar_height};
    title_text_area_ = title_bar_;
    if (info_.has_hide_button || info_.has_extra_button) {
      // Room is taken from both ends even if only one title button exists, so the title text stays
      // centred on the bar. With a button of 20 and a margin of 2, the text starts 22 further in
      // and is 44 narrower.
      float in = ls->title_button_width + ls->title_button_margin;
      title_text_area_.x += in;
      title_text_area_.width -= 2 * in;
    }
    if (!keep_buttons) UpdateHideAndExtraButtons(0, 0, 0);
  } else {
    title_bar_ = Dimension{0, 0, 0, 0};
    title_text_area_ = Dimension{0, 0, 0, 0};
  }
  client_ = Dimension{0, 0, actual_.width, actual_.height};
  // The scrollbars are laid out from actual_, so they are recomputed whenever the title bar is.
  UpdateExtraSizeInfo();
}

// Does nothing if the button exists already, so it can be called on each update. The constructor
// wants a texture button id, so the stored number is turned back into one. The 10 by 10 area is
// only a start value, as the caller sets the real one directly afterwards.
void MWinWindow::MakeTitleButton(MWinButton** b, const char* id, int texbut_num) {
  if (*b || !first_group_) return;
  const char* texbut = MWIN_TEXBUT_NONE;
  MWinTextures* t = mwin_ ? mwin_->GetTextures() : nullptr;
  if (t && texbut_num >= 0) texbut = t->GetIDFromTexButNum(texbut_num, 1);
  *b = new MWinButton(mwin_, id, first_group_, MWIN_BT_PLAIN, texbut, "", 0, 0, 10, 10);
}

void MWinWindow::SetTitleBarGap(float gap) {
  // A negative gap counts as none. The title bar and its buttons are placed again at once, since
  // both depend on the gap.
  title_gap_ = gap > 0 ? gap : 0;
  UpdateTitleBar(0);
}

// Brings the title buttons in line with info_: removes those whose flag is off, makes missing
// ones, and sets place, font, colour, scale and text again. The remove arguments force a button to
// be deleted and made afresh. Safe to repeat, and called after each change of looks or geometry.
void MWinWindow::UpdateHideAndExtraButtons(char remove_hide, char remove_extra, char) {
  if (hide_button_ && !info_.has_hide_button) DeleteTitleButton(&hide_button_);
  if (extra_button_ && !info_.has_extra_button) DeleteTitleButton(&extra_button_);
  MWinLayoutSettings* ls = GetScreenLayout();
  if (!ls || !created_) return;
  float bw = ls->title_button_width, bh = ls->title_button_height, m = ls->title_button_margin;
  // The extra button normally sits at the right end and the hide button at the left; the layout
  // may swap them. Both positions are measured from the window's left edge, one margin in.
  float far_x = actual_.width - m - bw;
  float hide_x = m, extra_x = far_x;
  if (ls->title_buttons_swapped == 1) {
    hide_x = far_x;
    extra_x = m;
  }
  // Relative to the window top, so negative: starts from the middle of the bar above the gap and
  // goes up by half the button. With no gap, a bar of 20, a button of 16 and no offset, y is -10 -
  // 8 = -18.
  float y = -title_gap_ - ls->title_bar_height / 2 - bh / 2 + ls->title_button_y_offset;
  if (remove_hide) DeleteTitleButton(&hide_button_);
  if (remove_extra) DeleteTitleButton(&extra_button_);
  if (info_.has_hide_button) MakeTitleButton(&hide_button_, kHideID, hide_texbut_);
  if (info_.has_extra_button) MakeTitleButton(&extra_button_, kExtraID, extra_texbut_);
  const char* font_id = info_.title_font;
  if (hide_button_) {
    hide_button_->SetOrigPos(hide_x, y, bw, bh);
    if (!MWinIsIDEmpty(font_id)) hide_button_->SetFont(font_id);
    hide_button_->SetTextColour(&title_colour_);
    hide_button_->SetTextScale(0.8f * title_scale_x_, 0.8f * title_scale_y_);
    // A token wins over plain text. Plain text is set only if it differs from what the button
    // shows, and an empty text is passed as null.
    if (info_.hide_token[0]) {
      hide_button_->SetTextLanguageToken(info_.hide_token);
    } else if (!hide_button_->HasText() || std::strcmp(hide_button_->GetTextP(), info_.hide_text)) {
      hide_button_->SetText(info_.hide_text[0] ? info_.hide_text : nullptr);
    }
  }
  if (extra_button_) {
    // A smaller button is also moved. With a width and height of 20, a margin of 2 and size 1, it
    // becomes 16 by 16, starts 2 right of extra_x so that its right edge is 2 inside the full
    // button's, and sits 2 lower.
    float f = extra_button_size_ == 1 ? 0.8f : extra_button_size_ == 2 ? 0.6f : 1.0f;
    float w = bw * f, h = bh * f;
    float x = extra_x;
    float ey = y;
    if (f != 1.0f) {
      // Keep the vertical centre and move the right edge one margin further in.
      x = extra_x + bw - m - w;
      ey = y + (bh - h) / 2;
    }
    extra_button_->SetOrigPos(x, ey, w, h);
    if (!MWinIsIDEmpty(font_id)) extra_button_->SetFont(font_id);
    // Unlike the hide button, a colour the extra button already has is left alone.
    if (!extra_button_->HasTextColour()) extra_button_->SetTextColour(&title_colour_);
    extra_button_->SetTextScale(0.8f * f * title_scale_x_, 0.8f * f * title_scale_y_);
    if (info_.extra_token[0]) {
      extra_button_->SetTextLanguageToken(info_.extra_token);
    } else if (!extra_button_->HasText() ||
               std::strcmp(extra_button_->GetTextP(), info_.extra_text)) {
      extra_button_->SetText(info_.extra_text[0] ? info_.extra_text : nullptr);
    }
  }
}

// ---- state ----

void MWinWindow::SetType(MWinWindowType t) {
  // The collection is told, since the type decides between a normal and a modal window.
  type_ = t;
  if (collection_) collection_->WindowsChanged();
}

// Hiding deactivates first, so no button stays active or pressed and no drag goes on in a window
// that is out of sight.
void MWinWindow::Show(char show) {
  if (!show) Deactivate();
  shown_ = show;
  if (collection_) collection_->WindowsChanged();
}

void MWinWindow::Activate() {
  active_ = 1;
  // Replays the pointer position, so a button already under the pointer becomes active without
  // waiting for a real move.
  HandleMouseMove();
}

// Drops all input state. Pressed marks are cleared on all group buttons, not just the active one,
// so a release that arrives later finds nothing half pressed.
void MWinWindow::Deactivate() {
  active_ = 0;
  dragging_ = 0;
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    for (MWinButton* b = g->GetFirstButton(); b; b = b->GetNext()) {
      b->pressed = 0;
      if (b->IsActive()) b->Deactivate();
    }
  }
  if (hide_button_ && hide_button_->IsActive()) hide_button_->Deactivate();
  if (extra_button_ && extra_button_->IsActive()) extra_button_->Deactivate();
}

void MWinWindow::SetController(MWinCollectionController* c) {
  controller_ = c;
  // Set even when c is null, in which case GetController answers null and a title button click
  // calls no controller.
  use_controller_ = 1;
}

MWinCollectionController* MWinWindow::GetController(char must) const {
  MWinCollectionController* c = use_controller_ ? controller_ : nullptr;
  if (must) DebugAssertAlt(c != nullptr, __PRETTY_FUNCTION__, "No controller");
  return c;
}

void MWinWindow::SetEscapeButton(MWinButton* b) {
  escape_button_ = b;
  // The collection learns which window handles Escape, so the button and the window are registered
  // together.
  if (collection_) collection_->SetEscapeWindow(this);
}

// ---- buttons and groups ----

MWinButton* MWinWindow::AddButton(const char* id, MWinButtonType kind, const char* texbut,
                                  const ENG_CHAR* text, float x, float y, float w, float h) {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  // The kinds with a class of their own are made as that class, so that a
  // layout naming only the kind gets a working slider, colour picker or frame.
  switch (kind) {
    case MWIN_BT_HORZ_SCROLLBAR: return AddHorzScrollbar(id, texbut, text, x, y, w, h);
    case MWIN_BT_VERT_SCROLLBAR: return AddVertScrollbar(id, texbut, text, x, y, w, h);
    case MWIN_BT_COLOUR: return AddColour(id, texbut, text, x, y, w, h);
    case MWIN_BT_FRAME: return AddFrameButton(id, texbut, text, x, y, w, h);
    default: return first_group_->AddButton(id, kind, texbut, text, x, y, w, h);
  }
}

MWinButton* MWinWindow::AddButton(const char* id, MWinButtonType kind, const char* texbut,
                                  const ENG_CHAR* text, float x, float y, float w, float h,
                                  MWIN_BUTTON_CB cb, int i1, int i2) {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return first_group_->AddButton(id, kind, texbut, text, x, y, w, h, cb, i1, i2);
}

MWinButton* MWinWindow::AddButton(const char* id, MWinButtonType kind, const char* texbut,
                                  const ENG_CHAR* text, float x, float y, float w, float h,
                                  MWIN_BUTTON_PLAIN_CB cb) {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return first_group_->AddButton(id, kind, texbut, text, x, y, w, h, cb);
}

MWinFrameButton* MWinWindow::AddFrameButton(const char* id, const char* texbut,
                                            const ENG_CHAR* text, float x, float y, float w,
                                            float h) {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  return first_group_->AddFrameButton(id, texbut, text, x, y, w, h);
}

// The escape and default pointers are cleared before the button goes, so a later key press cannot
// reach a deleted button. The removal itself is the work of the button's own group.
char MWinWindow::RemoveButton(MWinButton* b) {
  if (!b || !b->GetGroup()) return 0;
  if (escape_button_ == b) escape_button_ = nullptr;
  if (default_button_ == b) default_button_ = nullptr;
  return b->GetGroup()->RemoveButton(b);
}

char MWinWindow::RemoveAllButtonsAfterButton(MWinButton* b) {
  if (!b || !b->GetGroup()) return 0;
  return b->GetGroup()->RemoveAllButtonsAfterButton(b);
}

// Deletes the groups from the back but keeps the first one, emptied, because AddButton and
// MakeTitleButton need it.
void MWinWindow::RemoveAllButtons() {
  escape_button_ = nullptr;
  default_button_ = nullptr;
  while (first_group_ && first_group_->GetNext()) {
    MWinGroup* last = last_group_;
    // Cannot be null here: the loop runs only while the first group has a successor.
    MWinGroup* prev = last->GetPrev();
    delete last;
    prev->SetNext(nullptr);
    last_group_ = prev;
  }
  if (first_group_) first_group_->RemoveAllButtons();
}

// Appends an empty group and answers its index, which suits GetNthGroup: the second group gets 1.
// The list must end at last_group_; otherwise an internal error is reported and -1 is returned.
int MWinWindow::CreateNewGroup() {
  if (!first_group_ || !last_group_ || last_group_->GetNext()) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return -1;
  }
  MWinGroup* g = new MWinGroup(mwin_, this);
  last_group_->SetNext(g);
  g->SetPrev(last_group_);
  last_group_ = g;
  return GetNumGroups() - 1;
}

int MWinWindow::GetNumGroups() const {
  int n = 0;
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) n++;
  return n;
}

MWinGroup* MWinWindow::GetNthGroup(int n) const {
  int i = 0;
  for (MWinGroup* g = first_group_; g; g = g->GetNext(), i++) {
    if (i == n) return g;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Group %d not found.", n);
  return nullptr;
}

int MWinWindow::GetNumButtons() const {
  int n = 0;
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) n += g->GetNumButtons();
  return n;
}

// Counts from 0 through the groups in order, as if their buttons formed one list. An index past
// the end is reported and gives null.
MWinButton* MWinWindow::GetNthButton(int n) const {
  int i = 0;
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    for (MWinButton* b = g->GetFirstButton(); b; b = b->GetNext(), i++) {
      if (i == n) return b;
    }
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Button %d not found.", n);
  return nullptr;
}

MWinButton* MWinWindow::GetFirstButton() const {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  // Empty groups are skipped, so null means that no group holds a button.
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    if (g->GetFirstButton()) return g->GetFirstButton();
  }
  return nullptr;
}

MWinButton* MWinWindow::GetLastButton() const {
  for (MWinGroup* g = last_group_; g; g = g->GetPrev()) {
    if (g->GetLastButton()) return g->GetLastButton();
  }
  return nullptr;
}

// Steps through the buttons of all groups as one list: past the end of a group it goes on with the
// first button of the next group that has one. It does not wrap; after the last button comes null.
MWinButton* MWinWindow::GetNextButton(const MWinButton* b) const {
  if (!b) return nullptr;
  if (b->GetNext()) return b->GetNext();
  for (MWinGroup* g = b->GetGroup() ? b->GetGroup()->GetNext() : nullptr; g; g = g->GetNext()) {
    if (g->GetFirstButton()) return g->GetFirstButton();
  }
  return nullptr;
}

MWinButton* MWinWindow::GetPrevButton(const MWinButton* b) const {
  if (!b) return nullptr;
  if (b->GetPrev()) return b->GetPrev();
  for (MWinGroup* g = b->GetGroup() ? b->GetGroup()->GetPrev() : nullptr; g; g = g->GetPrev()) {
    if (g->GetLastButton()) return g->GetLastButton();
  }
  return nullptr;
}

// Looks at the title buttons first, then the escape button, then the groups from the first on. If
// an id occurs twice, the earliest of these wins. Failure is logged only when report is set, so
// code that merely tests for a button passes 0.
MWinButton* MWinWindow::GetButtonFromID(const char* id, char report) const {
  if (MWinIsIDEmpty(id)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No Button ID");
    return nullptr;
  }
  if (hide_button_ && std::strcmp(hide_button_->GetID(), id) == 0) return hide_button_;
  if (extra_button_ && std::strcmp(extra_button_->GetID(), id) == 0) return extra_button_;
  // Ownership is checked before the id is read, so an escape button that belongs to another window
  // is not returned.
  if (escape_button_ && ContainsButton(escape_button_) &&
      std::strcmp(escape_button_->GetID(), id) == 0) {
    return escape_button_;
  }
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    for (MWinButton* b = g->GetFirstButton(); b; b = b->GetNext()) {
      if (std::strcmp(b->GetID(), id) == 0) return b;
    }
  }
  if (report) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Button <%s> not found in window <%s> of collection <%s>",
                  id, id_, collection_ ? collection_->GetID() : "(none)");
  }
  return nullptr;
}

char MWinWindow::ContainsButton(const MWinButton* b) const {
  if (!b) return 0;
  if (b == hide_button_ || b == extra_button_) return 1;
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    if (g->ContainsButton(b)) return 1;
  }
  return 0;
}

char MWinWindow::SetButtonCallback(const char* id, MWIN_BUTTON_CB cb, int i1, int i2) {
  MWinButton* b = GetButtonFromID(id, 1);
  return b ? b->SetCallback(cb, i1, i2, 1) : 0;
}

// Searches from the last group and the last button backwards, the reverse of the drawing order of
// the groups, so the uppermost active button wins. Hidden windows and groups have no active
// button.
MWinButton* MWinWindow::GetActiveButton() const {
  if (!shown_) return nullptr;
  for (MWinGroup* g = last_group_; g; g = g->GetPrev()) {
    if (!g->IsCreated()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Group not created ok.");
      return nullptr;
    }
    if (!g->IsShown()) continue;
    for (MWinButton* b = g->GetLastButton(); b; b = b->GetPrev()) {
      if (!b->AreWeStillCreatedOk()) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Button not created ok.");
        return nullptr;
      }
      if (b->IsActive()) return b;
    }
  }
  return nullptr;
}

char MWinWindow::KeepFocusOnMouseMove() const {
  MWinButton* b = GetActiveButton();
  return b && b->KeepFocusOnMouseMove();
}

void MWinWindow::ButtonsChanged() {
  if (mwin_) mwin_->RenderNeeded();
}

void MWinWindow::UpdateButtonsTextStylesFromFontStyleID(const char* style) {
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    g->UpdateButtonsTextStylesFromFontStyleID(style);
  }
}

namespace {
// Collects in list order the buttons that are shown in shown groups; hidden ones neither count for
// the layout nor get moved.
void ShownListOf(MWinGroup* first, std::vector<MWinButton*>* out) {
  for (MWinGroup* g = first; g; g = g->GetNext()) {
    if (!g->IsShown()) continue;
    for (MWinButton* b = g->GetFirstButton(); b; b = b->GetNext()) {
      if (b->shown) out->push_back(b);
    }
  }
}
}  // namespace

// Moves all shown buttons by one common distance, so their arrangement is kept. In a window 200
// wide, buttons spanning 10 to 110 have their middle at 60 and move by 100 - 60 = 40, to 50 to
// 150. h and v choose the axes.
void MWinWindow::CenterAllShownButtons(char h, char v) {
  std::vector<MWinButton*> list;
  ShownListOf(first_group_, &list);
  if (list.empty()) return;
  // Start values beyond any real position, so the first button replaces all four.
  float l = 1e9f, t = 1e9f, r = -1e9f, bo = -1e9f;
  for (MWinButton* b : list) {
    Dimension* d = b->GetOrigArea();
    if (d->x < l) l = d->x;
    if (d->y < t) t = d->y;
    if (d->x + d->width > r) r = d->x + d->width;
    if (d->y + d->height > bo) bo = d->y + d->height;
  }
  float dx = h ? orig_.width / 2 - (l + r) / 2 : 0;
  float dy = v ? orig_.height / 2 - (t + bo) / 2 : 0;
  for (MWinButton* b : list) {
    Dimension* d = b->GetOrigArea();
    b->SetOrigPos(d->x + dx, d->y + dy, d->width, d->height);
  }
}

// Centres the buttons of a list that ends with a null pointer. Hidden ones are left out of both
// the bounds and the move.
void MWinWindow::CenterGroupOfButtons(MWinButton** list, char h, char v) {
  if (!list) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No buttons");
    return;
  }
  std::vector<MWinButton*> shown;
  for (int i = 0; list[i]; i++) {
    if (list[i]->shown) shown.push_back(list[i]);
  }
  if (shown.empty()) return;
  float l = 1e9f, t = 1e9f, r = -1e9f, bo = -1e9f;
  for (MWinButton* b : shown) {
    Dimension* d = b->GetOrigArea();
    if (d->x < l) l = d->x;
    if (d->y < t) t = d->y;
    if (d->x + d->width > r) r = d->x + d->width;
    if (d->y + d->height > bo) bo = d->y + d->height;
  }
  MWinLayoutSettings* ls = GetScreenLayout();
  float target_y = orig_.height / 2;
  // With a title bar the target lies half a bar higher, so that the buttons look centred in bar
  // and content together: a height of 200 and a bar of 20 give 100 - 10 = 90.
  if (info_.has_title_bar && ls) target_y -= ls->title_bar_height / 2;
  float dx = h ? orig_.width / 2 - (l + r) / 2 : 0;
  float dy = v ? target_y - (t + bo) / 2 : 0;
  for (MWinButton* b : shown) {
    Dimension* d = b->GetOrigArea();
    b->SetOrigPos(d->x + dx, d->y + dy, d->width, d->height);
  }
}

void MWinWindow::CenterGroupOfButtons(const std::vector<MWinButton*>& list, char h, char v) {
  std::vector<MWinButton*> copy(list);
  // The pointer form finds its end by a null entry, which a vector does not have; the copy leaves
  // the caller's list unchanged.
  copy.push_back(nullptr);
  CenterGroupOfButtons(copy.data(), h, v);
}

// Evens out the gaps between neighbours in list order, so the list should run from left to right
// or top to bottom. At scale 1, buttons 10 wide at 0, 15 and 45 have gaps of 5 and 20; the mean of
// 12.5 puts them at 0, 22.5 and 45, so both ends stay put.
void MWinWindow::SpaceGroupOfButtons(MWinButton** list, char h, char v) {
  if (!list) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No buttons");
    return;
  }
  std::vector<MWinButton*> shown;
  for (int i = 0; list[i]; i++) {
    if (list[i]->shown) shown.push_back(list[i]);
  }
  // Two buttons have a single gap, which is its own mean, so there is nothing to even out.
  if (shown.size() < 3) return;
  float gx = 0, gy = 0;
  for (size_t i = 1; i < shown.size(); i++) {
    Dimension* a = shown[i - 1]->GetActualArea();
    Dimension* b = shown[i]->GetActualArea();
    gx += b->x - (a->x + a->width);
    gy += b->y - (a->y + a->height);
  }
  gx /= static_cast<float>(shown.size() - 1);
  gy /= static_cast<float>(shown.size() - 1);
  // Gaps are measured on screen; positions are stored in design units.
  float sx = GetAutoResizeScaleX(), sy = GetAutoResizeScaleY();
  // Each button is placed from its predecessor's new position, so the loop has to run forwards.
  // Dividing by the scale turns the measured gap back into design units.
  for (size_t i = 1; i < shown.size(); i++) {
    Dimension* a = shown[i - 1]->GetOrigArea();
    Dimension* b = shown[i]->GetOrigArea();
    float x = h ? a->x + a->width + gx / sx : b->x;
    float y = v ? a->y + a->height + gy / sy : b->y;
    shown[i]->SetOrigPos(x, y, b->width, b->height);
  }
}

void MWinWindow::SpaceGroupOfButtons(const std::vector<MWinButton*>& list, char h, char v) {
  std::vector<MWinButton*> copy(list);
  copy.push_back(nullptr);
  SpaceGroupOfButtons(copy.data(), h, v);
}

void MWinWindow::SpaceAllShownButtons(char h, char v) {
  std::vector<MWinButton*> list;
  ShownListOf(first_group_, &list);
  SpaceGroupOfButtons(list, h, v);
}

// Puts a click into the message queue instead of running the callback here, which lets event
// handlers finish before the window can change. Answers 0 for a button that is foreign, hidden or
// disabled; a foreign one is always logged, a hidden one only with report.
char MWinWindow::SendButtonCallCallbackMessage(MWinButton* b, char report) {
  if (!b || !ContainsButton(b) || !collection_ || !mwin_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid button");
    return 0;
  }
  if (!b->shown) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Button [%s] is not shown.", b->GetID());
    return 0;
  }
  if (!b->IsEnabled()) return 0;
  // The message names the collection, window and button by id, not by pointer.
  return mwin_->AddMessageToQueue(collection_->GetID(), id_, b->GetID(), 0);
}

// ---- events ----

char MWinWindow::IsMouseCursorInWindow() const {
  if (!mwin_) return 0;
  Dimension d = actual_;
  MWinLayoutSettings* ls = GetScreenLayout();
  // The title bar counts as part of the window. With y 100, a height of 50 and a reach of 20, the
  // tested area runs from 80 to 130 + 20 = 150.
  if (info_.has_title_bar && ls) {
    d.y -= TitleBarReach(ls);
    d.height += TitleBarReach(ls);
  }
  return mwin_->IsMouseViewportCursorInArea(&d, nullptr);
}

// Activates the title button under the pointer and deactivates the other. A click needs this,
// because HandleButtonPressed fires a title button only if it is active.
char MWinWindow::TitleButtonsTakeMove() {
  char over = 0;
  MWinButton* bs[2] = {hide_button_, extra_button_};
  for (MWinButton* b : bs) {
    if (!b || !b->shown || !b->IsEnabled()) continue;
    if (b->IsMouseVieportCursorInButton()) {
      if (!b->IsActive()) b->Activate();
      over = 1;
    } else if (b->IsActive()) {
      b->Deactivate();
    }
  }
  return over;
}

// Handles a move in order of priority: a window drag takes it all, then an active button that
// keeps its focus, such as one in use, and only then does the button under the pointer become
// active. The answer is 1 if the move was used up.
char MWinWindow::HandleMouseMove() {
  if (!shown_ || !mwin_) return 0;
  if (dragging_) {
    float px, py;
    mwin_->GetMousePos(&px, &py);
    // Computed from where the drag began, not from the last move, so ignored moves cause no drift:
    // pressed at 100 with the window at 50, a pointer at 130 gives 80.
    float x = drag_win_x_ + (px - drag_pointer_x_);
    float y = drag_win_y_ + (py - drag_pointer_y_);
    MWinLayoutSettings* ls = GetScreenLayout();
    float min_y = info_.has_title_bar && ls ? TitleBarReach(ls) : 0;
    // A step is taken only if the whole window with its title bar stays on the screen; otherwise
    // the window remains where it was. Only actual_ changes, so orig_ keeps the design position.
    if (x >= 0 && x <= 640 - actual_.width && y >= min_y && y <= 480 - actual_.height) {
      actual_.x = x;
      actual_.y = y;
      for (MWinGroup* g = first_group_; g; g = g->GetNext()) g->UpdateButtonsActualAreas();
      UpdateTitleBar(0);
    }
    return 1;
  }
  MWinButton* active = GetActiveButton();
  if (active && active->KeepFocusOnMouseMove()) {
    active->HandleMouseMove();
    return 1;
  }
  TitleButtonsTakeMove();
  MWinButton* under = nullptr;
  // From the last group and button backwards, so where buttons overlap, the uppermost is found
  // first.
  for (MWinGroup* g = last_group_; g && !under; g = g->GetPrev()) {
    if (!g->IsShown()) continue;
    for (MWinButton* b = g->GetLastButton(); b; b = b->GetPrev()) {
      if (b->shown && b->IsMouseVieportCursorInButton()) {
        under = b;
        break;
      }
    }
  }
  char newly = 0;
  if (under && !under->IsActive()) {
    under->Activate();
    newly = 1;
    // The sound belongs to the desktop layout, number 0, and only to buttons that can be used and
    // reached with Tab.
    if (mwin_->GetScreenLayout() == 0 && under->IsEnabled() && under->IsATabStop()) {
      mwin_->PlaySound(MWIN_SOUND_OVER);
    }
  }
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    for (MWinButton* b = g->GetFirstButton(); b; b = b->GetNext()) {
      // At most the button under the pointer stays active, and a pressed mark does not survive on
      // a button that has lost its activity, so releasing elsewhere does not click it.
      if (b != under && b->IsActive()) b->Deactivate();
      if (!b->IsActive()) b->pressed = 0;
    }
  }
  // The move that activates a button is not passed on to it; it receives moves from the next one
  // on.
  if (newly) return 0;
  active = GetActiveButton();
  if (!active) return 0;
  active->HandleMouseMove();
  return 1;
}

// Offers a press or release in turn to a running drag, the content scrollbars, the title buttons,
// the active button, the uppermost button under the pointer, and last to the window itself, which
// may start a drag or call the empty press callback. The first taker ends the search.
char MWinWindow::HandleButtonPressed(char button, char down, char c, char) {
  if (!shown_ || !mwin_) return 0;
  if (dragging_) {
    // Only the release of the left button ends the drag, but all other button events are swallowed
    // while it lasts.
    if (button == 0 && !down) dragging_ = 0;
    return 1;
  }
  if (ExtraSizeScrollbarsHandleButtonPressed(button, down, c, 0)) return 1;

  // Title buttons.
  MWinButton* title[2] = {hide_button_, extra_button_};
  for (int i = 0; i < 2; i++) {
    MWinButton* b = title[i];
    if (!b || !b->shown || !b->IsMouseVieportCursorInButton()) continue;
    // A title button acts on release, and only if the pointer made it active. The press itself,
    // and other mouse buttons, are used up without effect so that they do not start a drag
    // beneath.
    if (button == 0 && !down && b->IsActive() && b->IsEnabled()) {
      void (*plain)(void*) = i == 0 ? hide_plain_cb_ : extra_plain_cb_;
      void* user = i == 0 ? hide_plain_user_ : extra_plain_user_;
      MWinID cid, wid;
      MWinCopyID(cid, collection_ ? collection_->GetID() : "");
      MWinCopyID(wid, id_);
      // The callback may change screens, which deletes this window: only
      // locals are read after it.
      MWin* mwin = mwin_;
      MWinDesktop* desk = mwin->GetDesktop();
      int ncoll = desk ? desk->GetNumCollections() : 0;
      char sounded = 0;
      if (plain) {
        // The plain callback is stored on the button and runs later through the message queue,
        // while a controller is called directly.
        b->SetTitlePlainCallback(plain, user);
        sounded = SendButtonCallCallbackMessage(b, 1);
      } else if (use_controller_ && controller_) {
        MWinButtonCallbackInfo info;
        b->FillCallbackInfo(&info);
        sounded = controller_->ButtonsCallback(b, &info);
      }
      // The sound is played only if the same window is still found under its ids and no collection
      // came or went. Comparing with this reads no member, so it is allowed even after the window
      // is gone.
      if (sounded && mwin->IsOn() && mwin->GetWindowFromIDs(cid, wid, 0) == this && desk &&
          desk->GetNumCollections() == ncoll) {
        mwin->PlaySound(MWIN_SOUND_PRESS);
      }
    }
    return 1;
  }

  MWinButton* active = GetActiveButton();
  // A release goes to the active button even if the pointer has left it, so the button can finish
  // what the press began.
  if (!down && active) return active->HandleMouseButtonPressed(button, 0, c);
  if (down && active && active->KeepFocusOnMouseMove()) {
    return active->HandleMouseButtonPressed(button, down, c);
  }
  for (MWinGroup* g = last_group_; g; g = g->GetPrev()) {
    if (!g->IsShown()) continue;
    for (MWinButton* b = g->GetLastButton(); b; b = b->GetPrev()) {
      if (!b->shown) continue;
      if (b->IsMouseVieportCursorInButton()) return b->HandleMouseButtonPressed(button, down, c);
      // A text edit met before the pressed button in this walk loses its focus, which ends its
      // editing.
      if (b->IsTextBeingEdited()) b->Deactivate();
    }
  }
  if (button == 0 && down) {
    MWinLayoutSettings* ls = GetScreenLayout();
    char in_title = 0;
    if (info_.has_title_bar && ls) {
      Dimension t{actual_.x, actual_.y - TitleBarReach(ls), actual_.width, ls->title_bar_height};
      in_title = mwin_->IsMouseViewportCursorInArea(&t, nullptr);
    }
    // Mode 1 drags by the title bar only, mode 2 by any place that no button took. The pointer and
    // window positions are stored as the fixed start for HandleMouseMove.
    if ((info_.drag_mode == 1 && in_title) || info_.drag_mode == 2) {
      dragging_ = 1;
      mwin_->GetMousePos(&drag_pointer_x_, &drag_pointer_y_);
      drag_win_x_ = actual_.x;
      drag_win_y_ = actual_.y;
      return 1;
    }
    if (empty_press_cb_) return empty_press_cb_(this, empty_press_user_);
  }
  return 0;
}

void MWinWindow::HandleMouseButtonPressCanceled() {
  MWinButton* b = GetActiveButton();
  if (b) b->HandleMouseButtonPressCanceled();
  // A page step waits for the release, so a cancelled press must drop it.
  scroll_[0].paging = scroll_[1].paging = 0;
}

char MWinWindow::HandleMouseButtonDoubleClicked(char button) {
  MWinButton* b = GetActiveButton();
  return b ? b->HandleMouseButtonDoubleClicked(button) : 0;
}

char MWinWindow::HandleMouseWheel(int delta) {
  MWinButton* b = GetActiveButton();
  // The active button has the first call on the wheel, such as a list that can scroll; the
  // window's content scrolls only if the button declines.
  if (b && b->HandleMouseWheel(delta)) return 1;
  return ExtraSizeScrollbarsHandleMouseWheel(delta);
}

// Finds the next tab stop in the given direction, starting from the active button, or from one end
// of the window if none is active. Group ends are crossed and the walk wraps round.
MWinButton* MWinWindow::TabWalk(char backwards) {
  MWinButton* start = GetActiveButton();
  MWinGroup* g;
  MWinButton* b;
  if (start) {
    b = start;
    g = start->GetGroup();
  } else if (!backwards) {
    g = first_group_;
    b = g ? g->GetFirstButton() : nullptr;
  } else {
    g = last_group_;
    b = g ? g->GetLastButton() : nullptr;
  }
  if (!g || !b) return nullptr;
  // The limit ends the walk in a window whose buttons include no tab stop, where wrapping would
  // otherwise go on for ever.
  for (int step = 0; step < 1000; step++) {
    MWinButton* n = backwards ? b->GetPrev() : b->GetNext();
    while (!n) {
      g = backwards ? g->GetPrev() : g->GetNext();
      if (!g) g = backwards ? last_group_ : first_group_;
      if (!g->IsShown()) continue;
      n = backwards ? g->GetLastButton() : g->GetFirstButton();
      if (!n) return nullptr;  // an empty group ends the walk
    }
    b = n;
    if (b->IsATabStop()) return b;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__,
                backwards ? "Coult not get prev button" : "Could not get next button");
  return nullptr;
}

// Escape, Return and Tab are treated at window level first; other keys, and those cases that do
// not apply, go to the active button and at last to the key callback. The answer is 1 if the key
// was used.
char MWinWindow::HandleKeyDown(int key) {
  if (!shown_ || !mwin_) return 0;
  if (MWinSeamIsKeyDown(MWIN_KEY_COMMAND)) return 0;
  MWinButton* active = GetActiveButton();
  char list_open = active && active->IsListOpen();
  char editing = mwin_->IsTextBeingEdited();
  // While text is edited or a list is open, Escape belongs to that button. Otherwise it clicks the
  // escape button, or the hide button if none was set.
  if (key == MWIN_KEY_ESCAPE && !editing && !list_open) {
    MWinButton* esc = escape_button_ ? escape_button_ : hide_button_;
    if (esc && esc->shown && esc->IsEnabled()) {
      // The hide button's plain callback is put on the button first, as a mouse click does, so
      // that the queued message runs it.
      if (esc == hide_button_ && hide_plain_cb_) {
        esc->SetTitlePlainCallback(hide_plain_cb_, hide_plain_user_);
      }
      // The key is marked as up before the click is queued, so code that asks for the key state
      // does not see the same press again.
      MWinSeamSetKeyDown(MWIN_KEY_ESCAPE, 0);
      SendButtonCallCallbackMessage(esc, 1);
      return 1;
    }
  }
  if (key == MWIN_KEY_RETURN && !editing && !list_open && default_button_ &&
      default_button_->shown && default_button_->IsEnabled()) {
    MWinSeamSetKeyDown(MWIN_KEY_RETURN, 0);
    SendButtonCallCallbackMessage(default_button_, 1);
    return 1;
  }
  if (key == MWIN_KEY_TAB) {
    if (active && active->IsTextBeingEdited()) {
      // The field being left ends its editing first (it stays the active
      // button the walk starts from): its callback may enable the fields
      // after it (a form's next field), which the walk then reaches instead
      // of passing them by while they are still off.
      MWinID cid, wid;
      MWinCopyID(cid, collection_ ? collection_->GetID() : "");
      MWinCopyID(wid, id_);
      MWin* mwin = mwin_;
      active->TextEditTurnOffEditing(0);
      // The callback may have changed the screen.
      if (!mwin->IsOn() || mwin->GetWindowFromIDs(cid, wid, 0) != this) return 1;
    }
    // With Shift held the walk goes backwards.
    MWinButton* next = TabWalk(MWinSeamIsKeyDown(MWIN_KEY_SHIFT));
    if (!next) return 0;
    MoveFocusTo(next);
    return 1;
  }
  // The ids are copied before the key is passed on, because the handler may delete the window and
  // its members with it.
  MWinID cid;
  MWinCopyID(cid, collection_ ? collection_->GetID() : "");
  MWinID wid;
  MWinCopyID(wid, id_);
  MWin* mwin = mwin_;
  for (MWinGroup* g = last_group_; g; g = g->GetPrev()) {
    if (!g->IsShown()) continue;
    for (MWinButton* b = g->GetLastButton(); b; b = b->GetPrev()) {
      if (!b->IsActive()) continue;
      // Return ends the editing confirmed and then submits the form: the
      // window's default button acts as if Return had reached it.
      const char submit = key == MWIN_KEY_RETURN && b->GetType() == MWIN_BT_TEXT_EDIT && b->IsTextBeingEdited();
      MWinID bid;
      MWinCopyID(bid, b->GetID());
      if (b->HandleKeyDown(key)) {
        // The edit's callback may have changed the screen or removed the edit.
        if (submit && mwin->IsOn() && mwin->GetWindowFromIDs(cid, wid, 0) == this &&
            GetButtonFromID(bid, 0) == b) {
          ReturnEndedEdit(b);
        }
        return 1;
      }
      // The key handler may have changed the screen.
      if (!mwin->IsOn() || mwin->GetWindowFromIDs(cid, wid, 0) != this) return 0;
      // Leaves only the inner loop: after an active button has declined the key, the search goes
      // on in the group before it.
      break;
    }
  }
  // Last resort, reached only when no active button used the key.
  if (key_cb_ && key_cb_(key, this)) return 1;
  return 0;
}

// Submits the form once Return has ended an edit: with the default button enabled its click is
// queued, and with it disabled the focus goes to the next edit. Without a shown default button
// nothing follows.
void MWinWindow::ReturnEndedEdit(MWinButton* edit) {
  if (!default_button_ || !default_button_->shown) return;
  if (!default_button_->IsEnabled()) {
    // A form not yet complete: Return goes on to its next field.
    if (MWinButton* next = NextTextEditAfter(edit)) MoveFocusTo(next);
    return;
  }
  // The edit's own callback may have acted on Return already (the text popup
  // queues its OK): one message a frame.
  if (mwin_->GetNumQueuedMessages() > 0) return;
  MWinSeamSetKeyDown(MWIN_KEY_RETURN, 0);
  SendButtonCallCallbackMessage(default_button_, 1);
}

// Finds the next text edit that is ready and a tab stop, in list order through the shown groups.
// Unlike TabWalk it does not wrap, so after the last field the answer is null and the focus stays.
MWinButton* MWinWindow::NextTextEditAfter(MWinButton* from) const {
  if (!from || !from->GetGroup()) return nullptr;
  MWinGroup* g = from->GetGroup();
  for (MWinButton* b = from->GetNext();; b = b->GetNext()) {
    while (!b) {
      g = g->GetNext();
      if (!g) return nullptr;
      if (g->IsShown()) b = g->GetFirstButton();
    }
    if (b->GetType() == MWIN_BT_TEXT_EDIT && b->IsReady() && b->IsATabStop()) return b;
  }
}

void MWinWindow::MoveFocusTo(MWinButton* next) {
  MWinButton* active = GetActiveButton();
  // An edit still in progress has to end first: an active button that keeps its focus would take
  // the pointer move below, and the new button would not be activated.
  if (active && active != next && active->IsTextBeingEdited()) active->Deactivate();
  Dimension* a = next->GetActualArea();
  float cx = a->x + a->width / 2, cy = a->y + a->height / 2;
  MWinSeamSetCursorPosRatioed(cx, cy);
  // The pointer now lies on the new button; let the move handling activate it.
  mwin_->MoveMouse(cx, cy);
  // Into a text edit: its editing starts.
  if (next->GetType() == MWIN_BT_TEXT_EDIT && next->IsReady() && !next->IsTextBeingEdited()) {
    next->TextEditTurnOnEditing(1);
  }
}

char MWinWindow::HandleKeyDownUChar(unsigned char c) {
  if (!shown_) return 0;
  MWinButton* b = GetActiveButton();
  return b ? b->HandleKeyDownUChar(c) : 0;
}

char MWinWindow::HandleKeyUp(int key) {
  if (!shown_) return 0;
  MWinButton* b = GetActiveButton();
  return b ? b->HandleKeyUp(key) : 0;
}

// ---- content scrolling ----

void MWinWindow::SetExtraSize(float w, float h) {
  // The extra size is how far the content reaches beyond the window, not its full size. One of the
  // two may be 0 for scrolling along one axis; a negative value or two zeros turn scrolling off
  // and end a thumb drag.
  if (w < 0 || h < 0 || !mwin_ || (w == 0 && h == 0)) {
    extra_w_ = extra_h_ = 0;
    extra_on_ = 0;
    scroll_[0].dragging = scroll_[1].dragging = 0;
  } else {
    extra_w_ = w;
    extra_h_ = h;
    extra_on_ = 1;
  }
  // Leads to UpdateExtraSizeInfo, which lays the bars out again and pulls the scroll positions
  // into the new range.
  UpdateTitleBar(0);
}

void MWinWindow::ScrollToBottom() {
  // The largest position equals the extra height, as the window itself already shows the rest.
  scroll_[1].pos = extra_h_;
  UpdateExtraPos(1, 0);
}

// Lays out both scrollbars from actual_ and the extra sizes. All is reset first, so an axis
// without extra size is left with empty rectangles that the pointer cannot hit by a stale area.
void MWinWindow::UpdateExtraSizeInfo() {
  for (auto& s : scroll_) {
    s.bar = s.thumb = Dimension{0, 0, 0, 0};
    s.visible_ratio = 1;
    s.track = 0;
  }
  MWinLayoutSettings* ls = GetScreenLayout();
  if (!ls) return;
  const Dimension& a = actual_;
  if (extra_w_ > 0) {
    MWinWindowScrollbar& s = scroll_[0];
    s.bar = Dimension{a.x, a.y + a.height - ls->extra_horz_bar_height, a.width, ls->extra_horz_bar_height};
    // The thumb covers the visible share of the content. A width of 200 with 300 extra gives 200 /
    // 500 = 0.4, so the thumb is 80 long and the track it can travel is 120. The vertical axis
    // works the same way.
    s.visible_ratio = (extra_w_ + a.width) > 0 ? a.width / (extra_w_ + a.width) : 1;
    s.track = a.width - s.visible_ratio * a.width;
    s.thumb = Dimension{a.x, s.bar.y + (s.bar.height - ls->extra_horz_thumb_height) / 2,
                        s.visible_ratio * a.width, ls->extra_horz_thumb_height};
  }
  if (extra_h_ > 0) {
    MWinWindowScrollbar& s = scroll_[1];
    s.bar = Dimension{a.x + a.width - ls->extra_vert_bar_width, a.y, ls->extra_vert_bar_width, a.height};
    s.visible_ratio = (extra_h_ + a.height) > 0 ? a.height / (extra_h_ + a.height) : 1;
    s.track = a.height - s.visible_ratio * a.height;
    s.thumb = Dimension{s.bar.x + (s.bar.width - ls->extra_vert_thumb_width) / 2, a.y,
                        ls->extra_vert_thumb_width, s.visible_ratio * a.height};
  }
  UpdateExtraPos(0, 0);
  UpdateExtraPos(1, 0);
}

// The one place where a scroll position takes effect, so each change of pos must be followed by a
// call. It limits pos to 0 up to the extra size, places the thumb, sets the content offset and
// moves the buttons.
void MWinWindow::UpdateExtraPos(int axis, char) {
  MWinWindowScrollbar& s = scroll_[axis ? 1 : 0];
  float extra = axis ? extra_h_ : extra_w_;
  if (s.pos < 0) s.pos = 0;
  if (s.pos > extra) s.pos = extra;
  if (extra > 0) {
    // Maps the position to the thumb's travel: with a track of 120 and 300 extra, a pos of 150
    // puts the thumb 60 from the start.
    float off = s.track * s.pos / extra;
    if (axis) {
      s.thumb.y = actual_.y + off;
    } else {
      s.thumb.x = actual_.x + off;
    }
  }
  // Negative because scrolling forwards moves the content up or left. It must be stored before the
  // buttons' areas are updated below.
  float offset = extra > 0 ? -s.pos : 0;
  if (axis) {
    content_offset_y_ = offset;
  } else {
    content_offset_x_ = offset;
  }
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) g->UpdateButtonsActualAreas();
  if (hide_button_) hide_button_->UpdateActualArea();
  if (extra_button_) extra_button_->UpdateActualArea();
}

char MWinWindow::ExtraSizeScrollbarsHandleMouseWheel(int delta) {
  if (extra_h_ <= 0 || scroll_[1].dragging) return 0;
  // One unit of delta moves 2 percent of the extra height, and a positive delta goes up: with 300
  // extra, a delta of 5 lowers pos by 30.
  scroll_[1].pos -= static_cast<float>(delta) * extra_h_ * 0.02f;
  UpdateExtraPos(1, 0);
  return 1;
}

char MWinWindow::ExtraSizeScrollbarsHandleButtonPressed(char button, char down, char, char) {
  if (!extra_on_ || button != 0 || !mwin_) return 0;
  float px, py;
  mwin_->GetMousePos(&px, &py);
  for (int axis = 0; axis < 2; axis++) {
    if (!ExtraOnAxis(axis)) continue;
    MWinWindowScrollbar& s = scroll_[axis];
    if (down) {
      // The thumb is tested before the bar, since it lies inside the bar and would otherwise never
      // be grabbed.
      if (mwin_->IsMouseViewportCursorInArea(&s.thumb, nullptr)) {
        s.dragging = 1;
        s.grab_pos = s.pos;
        s.grab_pointer = axis ? py : px;
        return 1;
      }
      if (mwin_->IsMouseViewportCursorInArea(&s.bar, nullptr)) {
        float p = axis ? py : px;
        float t = axis ? s.thumb.y : s.thumb.x;
        // Only the direction is noted here, from the side of the thumb that was hit; the page step
        // follows on release, and a cancelled press can still drop it.
        s.paging = p < t ? -1 : 1;
        return 1;
      }
    } else {
      if (s.dragging) {
        s.dragging = 0;
        return 1;
      }
      if (s.paging) {
        float page = axis ? actual_.height : actual_.width;
        // One page is the visible size of the window. UpdateExtraPos cuts a step that goes too
        // far.
        s.pos += static_cast<float>(s.paging) * page;
        s.paging = 0;
        UpdateExtraPos(axis, 0);
        return 1;
      }
    }
  }
  return 0;
}

char MWinWindow::ExtraSizeScrollbarsHandleMouseMove() {
  if (!extra_on_) {
    scroll_[0].dragging = scroll_[1].dragging = 0;
    return 0;
  }
  if (!mwin_) return 0;
  float px, py;
  mwin_->GetMousePos(&px, &py);
  for (int axis = 0; axis < 2; axis++) {
    MWinWindowScrollbar& s = scroll_[axis];
    if (!s.dragging) continue;
    float extra = axis ? extra_h_ : extra_w_;
    float p = axis ? py : px;
    // The reverse of the thumb placing in UpdateExtraPos, measured from the grab point so that the
    // thumb does not jump: with 300 extra and a track of 120, a pointer move of 40 adds 100. An
    // empty track leaves pos alone and avoids a division by zero.
    if (s.track > 0) s.pos = extra * (p - s.grab_pointer) / s.track + s.grab_pos;
    UpdateExtraPos(axis, 0);
    return 1;
  }
  return 0;
}

// ---- per frame ----

char MWinWindow::Tick() {
  if (!shown_) return 0;
  char r = 0;
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    // All groups get their tick; the result only records whether one of them answered yes.
    if (g->Tick()) r = 1;
  }
  return r;
}

// Goes on after a failure, so one bad button does not keep the others from getting their objects;
// the answer is 0 if anything failed.
char MWinWindow::CreateGraphicsObjects() {
  char ok = 1;
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) {
    if (!g->CreateGraphicsObjects()) ok = 0;
  }
  if (hide_button_ && !hide_button_->CreateGraphicsObjects()) ok = 0;
  if (extra_button_ && !extra_button_->CreateGraphicsObjects()) ok = 0;
  return ok;
}

void MWinWindow::DestroyGraphicsObjects() {
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) g->DestroyGraphicsObjects();
  if (hide_button_) hide_button_->DestroyGraphicsObjects();
  if (extra_button_) extra_button_->DestroyGraphicsObjects();
}

// Scale and colour are set on the font object, not passed with the text, so Render calls this
// directly before the title is drawn. Without a font nothing is set.
void MWinWindow::UpdateTitleFontColourAndScale() {
  MWinFonts* fonts = mwin_ ? mwin_->GetFonts() : nullptr;
  EngFont* f = fonts ? fonts->GetFont(title_font_) : nullptr;
  if (!f) return;
  float sx = title_scale_x_, sy = title_scale_y_;
  MWinLayoutSettings* ls = GetScreenLayout();
  // Layout scales are used only if both are positive, so a zero in a layout does not make the
  // title vanish.
  if (ls && ls->text_scale_x > 0 && ls->text_scale_y > 0) {
    sx *= ls->text_scale_x;
    sy *= ls->text_scale_y;
  }
  sx *= GetAutoResizeScaleX();
  sy *= GetAutoResizeScaleY();
  MWinDeviceFontSetScale(f, sx, sy);
  ColourRGBA c = title_colour_;
  // The window's tint multiplies the title colour: a title alpha of 0.8 in a window with alpha 0.5
  // gives 0.4.
  if (colour_set_) {
    c.r *= colour_.r;
    c.g *= colour_.g;
    c.b *= colour_.b;
    c.a *= colour_.a;
  }
  MWinDeviceFontSetColour(f, c);
}

// Draws each bar before its thumb, so that the thumb lies on top. The areas are already in screen
// position, unlike that of the title bar, so no offset is given. The caller has checked mwin_ and
// its textures.
void MWinWindow::RenderExtraScrollbars() {
  MWinTextures* t = mwin_->GetTextures();
  const ColourRGBA* c = colour_set_ ? &colour_ : nullptr;
  if (extra_w_ > 0) {
    t->DrawTextureButton(t->GetStandardTexButNum(MWIN_STD_TEX_SCROLL_BACK), MWIN_TEX_STATE_NORMAL,
                         &scroll_[0].bar, c);
    t->DrawTextureButton(t->GetStandardTexButNum(MWIN_STD_TEX_SCROLL_BUTTON), MWIN_TEX_STATE_NORMAL,
                         &scroll_[0].thumb, c);
  }
  if (extra_h_ > 0) {
    t->DrawTextureButton(t->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BACK), MWIN_TEX_STATE_NORMAL,
                         &scroll_[1].bar, c);
    t->DrawTextureButton(t->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BUTTON),
                         MWIN_TEX_STATE_NORMAL, &scroll_[1].thumb, c);
  }
}

// Draws from back to front: title bar, title text and title buttons, then the background, the
// scrollbars and the groups from first to last. The reverse walk in the mouse handling relies on
// this order, so the two must be changed together.
void MWinWindow::Render() {
  if (!created_ || !collection_ || !mwin_ || !mwin_->GetTextures() || !shown_) return;
  MWinTextures* t = mwin_->GetTextures();
  MWinTextureState state = active_ ? MWIN_TEX_STATE_ACTIVE : MWIN_TEX_STATE_NORMAL;
  const ColourRGBA* c = colour_set_ ? &colour_ : nullptr;
  MWinLayoutSettings* ls = GetScreenLayout();
  if (info_.has_title_bar) {
    // title_bar_ is relative to the window, so actual_ goes along as the offset.
    t->DrawTextureButton(title_texbut_, state, &title_bar_, &actual_, c);
    const ENG_CHAR* text = info_.title_text;
    if (title_token_num_ >= 0) text = MWinSeamGetLangString(title_token_num_, 0);
    if (text && text[0] && title_font_ != MWIN_FONT_NUM_NONE && ls) {
      UpdateTitleFontColourAndScale();
      // A copy is moved to the window's position; changing the member would shift the text further
      // with each frame.
      Dimension area = title_text_area_;
      area.x += actual_.x;
      area.y += actual_.y;
      mwin_->RenderText(title_font_, title_align_, ls->title_text_margin, &area, nullptr, text, 0,
                        1, 1);
    }
    if (hide_button_ && hide_button_->shown) hide_button_->RenderNoPrepare();
    if (extra_button_ && extra_button_->shown) extra_button_->RenderNoPrepare();
  }
  // A background number of -1 means none was wanted, and the content is drawn straight over what
  // lies behind the window.
  if (back_texbut_ >= 0) {
    Dimension back = actual_;
    if (ls && extra_h_ > 0) {
      back.width -= ls->extra_vert_bar_width;
    } else if (ls && extra_w_ > 0) {
      back.height -= ls->extra_horz_bar_height;
    }
    t->DrawTextureButton(back_texbut_, state, &back, c);
  }
  if (extra_on_) RenderExtraScrollbars();
  for (MWinGroup* g = first_group_; g; g = g->GetNext()) g->Render();
}
