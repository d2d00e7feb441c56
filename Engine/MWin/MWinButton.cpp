// The button base: construction, geometry, state, input, callbacks with the
// still-exists check, and registered variables. Texts, colours, backs and
// drawing are in MWinButtonDraw.cpp.
#include "MWinButton.h"

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinColour.h"
#include "MWinDesktop.h"
#include "MWinGroup.h"
#include "MWinScreens.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {

// Counts the buttons alive now, not all ever made: the constructor raises it as its last step and
// the destructor lowers it.
int buttons_created = 0;
// Set while Enable runs. Enable may pass through the window's mouse-move handling, and an Enable
// reached again from there returns at once instead of recursing. The flag is shared by all
// buttons.
char enable_guard = 0;

// What identifies a button for the still-exists check. The check finds the
// window again by ids and then compares pointers of live list members, so a
// deleted button is never read.
struct StillExistsInfo {
  // The ids are copied by value, so the look-up in CheckInfo needs nothing from the window or
  // collection, which may be gone by then.
  MWinID collection;
  MWinID window;
  MWinID button;
  MWin* mwin;
  // May dangle by the time of the check. It is only compared until ContainsButton has found it in
  // a live window.
  const MWinButton* self;
};

// Shared by all buttons: a later fill of a slot replaces what was there. Code that must survive
// nested callbacks therefore keeps its own StillExistsInfo on the stack. A slot that was never
// filled has a null self and fails the check.
StillExistsInfo still_exists_slots[MWIN_STILL_EXISTS_SLOTS];

// Takes the snapshot while the button is surely alive. Without a window or a collection the
// matching ids stay empty from the memset, and CheckInfo then answers 0, so a button outside a
// window cannot be confirmed as existing this way.
void FillInfo(StillExistsInfo* s, const MWinButton* b) {
  std::memset(s, 0, sizeof(*s));
  s->mwin = b->GetMWin();
  s->self = b;
  MWinCopyID(s->button, b->GetID());
  if (b->GetWindow()) {
    MWinCopyID(s->window, b->GetWindow()->GetID());
    if (b->GetWindow()->GetCollection()) {
      MWinCopyID(s->collection, b->GetWindow()->GetCollection()->GetID());
    }
  }
}

// Answers 1 only if the button can still be reached from the MWin. The order matters: the ids find
// the window, the window confirms the pointer, and only then is the button itself read. Empty ids
// are reported as an error, while a null self is a quiet 0.
char CheckInfo(const StillExistsInfo& s) {
  if (!s.self) return 0;
  if (!s.mwin || MWinIsIDEmpty(s.collection) || MWinIsIDEmpty(s.window) ||
      MWinIsIDEmpty(s.button)) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  if (!s.mwin->IsOn()) return 0;
  MWinWindow* w = s.mwin->GetWindowFromIDs(s.collection, s.window, 0);
  if (!w || !w->ContainsButton(s.self)) return 0;
  // The first access through self. It also refuses a button whose constructor has not finished or
  // whose destructor has run its last steps.
  return s.self->AreWeStillCreatedOk();
}

}  // namespace

int MWinButton::GetNumButtonsCreated() { return buttons_created; }

MWinButton::MWinButton(MWin* mwin, const char* id, MWinGroup* group, MWinButtonType kind,
                       const char* back_texbut, const ENG_CHAR* text, float x, float y, float w,
                       float h) {
  // Must come first, since the calls below read fields such as back_num_, kind_ and the text
  // pointers.
  ResetVars();
  DebugAssertAlt(mwin != nullptr, __PRETTY_FUNCTION__, "No mw");
  mwin_ = mwin;
  MWinCopyID(m_id, id ? id : "");
  DebugAssertAlt(group != nullptr, __PRETTY_FUNCTION__, "No Group");
  DebugAssertAlt(group && group->GetWindow(), __PRETTY_FUNCTION__, "No Window");
  group_ = group;
  window_ = group ? group->GetWindow() : nullptr;
  kind_ = kind;
  enabled_ = 1;
  shown = 1;
  may_bounce_ = 1;
  bounce_time_ = 0;
  bounce_strength_ = 1;
  if (mwin_) shrink_to_fit_ = mwin_->GetSettings()->shrink_text_to_fit;
  SetBackTexButToTexBut(back_texbut);
  MWinLayoutSettings* ls = GetLayoutSettings();
  // Without layout settings there is no default size to use, so position, font, colours and Reset
  // are all skipped.
  if (ls) {
    if (kind != MWIN_BT_PLAIN) {
      // Negative sizes and positions are requests for a default. The size is settled before the
      // position because centring needs it: in a window 400 wide, a button 100 wide with x = -1
      // gets x = (400 - 100) / 2 = 150.
      if (w < 0) w = ls->default_button_width;
      if (h < 0) h = ls->default_button_height;
    }
    if (window_) {
      Dimension* wo = window_->GetOrigArea();
      if (x < 0) x = (wo->width - w) / 2;
      if (y < 0) y = (wo->height - h) / 2;
    }
    relative_scale_ = 0;
    text_scale_x_ = text_scale_y_ = 1;
    align_ = MWIN_ALIGN_CENTRE;
    colour_state_ = 0;
    colour_ = ColourRGBA{1, 1, 1, 1};
    button_colour_set_ = 0;
    button_colour_ = combined_colour_ = ColourRGBA{1, 1, 1, 1};
    SetOrigPos(x, y, w, h);
    SetFont(MWIN_FONT_DEFAULT);
    text_colour_ = ColourRGBA{0, 0, 0, 1};
    Reset();
  }
  created_ = 1;
  // The first value lies in 1 to 65533 and the second is one more, so it lies in 2 to 65534 and
  // never wraps in 16 bits. AreWeStillCreatedOk tests this relation.
  signature_[0] = static_cast<EngUInt16>(std::rand() % 65533 + 1);
  signature_[1] = static_cast<EngUInt16>(signature_[0] + 1);
  lang_bound_ = 0;
  AllocAndSetText(0, text);
  SetTextLanguageToken("");
  buttons_created++;
}

MWinButton::~MWinButton() {
  // Queued messages hold on to this button, so they are removed before anything is freed. This
  // needs a running MWin and a complete chain up to the collection.
  if (mwin_ && mwin_->IsOn() && window_ && window_->GetCollection()) {
    mwin_->RemoveAnyQueuedMessagesForButton(this, window_, window_->GetCollection());
  }
  if (scroll_text_) std::free(scroll_text_);
  scroll_text_ = nullptr;
  FreeTexts();
  FreeKindSections();
  DestroyGraphicsObjects();
  // FreeTexts has run by now, so the count must be back at 0; anything else means a text
  // allocation and its release did not match.
  if (texts_allocated_ != 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Text alloc count: %d", texts_allocated_);
  created_ = 0;
  // Breaks the signature for good: with 0 here the second value would have to be 1, and the
  // constructor never stores less than 2 there.
  signature_[0] = 0;
  buttons_created--;
}

// Frees the heap blocks held inside the per-kind sections. The pointers are nulled as well, so a
// second call frees nothing twice.
void MWinButton::FreeKindSections() {
  std::free(text_edit_.buffer);
  text_edit_.buffer = nullptr;
  std::free(panel_.selected);
  panel_.selected = nullptr;
  std::free(panel_.entry_colours);
  panel_.entry_colours = nullptr;
}

// Puts the fields into a known state and frees nothing. The section memsets and the text pointers
// would simply drop any allocated block, so call it only before something has been allocated, as
// the constructor does.
void MWinButton::ResetVars() {
  created_ = 0;
  signature_[0] = signature_[1] = 0;
  ready_ = active_ = 0;
  pressed = 0;
  enabled_ = 1;
  shown = 1;
  may_bounce_ = 1;
  on_screen_ = text_being_edited_ = 0;
  std::memset(&text_edit_, 0, sizeof(text_edit_));
  std::memset(&list_, 0, sizeof(list_));
  std::memset(&checkbox_, 0, sizeof(checkbox_));
  std::memset(&choice_, 0, sizeof(choice_));
  std::memset(&panel_, 0, sizeof(panel_));
  std::memset(&picture_, 0, sizeof(picture_));
  std::memset(&pie_, 0, sizeof(pie_));
  std::memset(&range_, 0, sizeof(range_));
  // Zero is a valid index for these, so "nothing chosen" and "nothing shown" need -1 after the
  // memsets above.
  choice_.selection = choice_.highlighted = -1;
  list_.first_shown = list_.end_shown = -1;
  list_.highlight_y = -1;
  panel_.show_selection = 1;
  text_edit_.max_length = MWIN_MAX_TEXT_LENGTH;
  str_cb_user_ = nullptr;
  cb_ = nullptr;
  cb2_ = nullptr;
  plain_cb_ = nullptr;
  plain_cb2_ = nullptr;
  cb_user_ = nullptr;
  wheel_cb_ = nullptr;
  title_plain_cb_ = 0;
  var_type_ = MWIN_VAR_NONE;
  var_ptr_ = var_ptr2_ = nullptr;
  drag_state_ = 0;
  custom_back_ = default_back_ = 0;
  std::memset(custom_, 0, sizeof(custom_));
  override_state_ = MWIN_TEX_STATE_NONE;
  key_down_cb_ = nullptr;
  texts_[0] = texts_[1] = nullptr;
  text_len_[0] = text_len_[1] = 0;
  texts_allocated_ = 0;
  extra_render_cb_ = nullptr;
  m_id[0] = 0;
  back_id_[0] = 0;
  font_id_[0] = 0;
  back_num_ = -1;
  font_num_ = -1;
  kind_ = MWIN_BT_INVALID;
  lang_token_[0] = 0;
  lang_token_num_ = -1;
  lang_num_sub_texts_ = 0;
}

// Needs both the flag and the signature pair. A button that has only been through ResetVars fails
// too: its pair is 0 and 0, not 0 and 1.
char MWinButton::AreWeStillCreatedOk() const {
  return created_ == 1 && signature_[1] == static_cast<EngUInt16>(signature_[0] + 1);
}

// Changes the kind only; setting up the parts of that kind is the work of Reset. A value out of
// range is not ignored but leaves the button as MWIN_BT_INVALID.
char MWinButton::SetType(MWinButtonType kind) {
  if (kind < 0 || kind >= MWIN_BT_NUM_TYPES) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Type %d", kind);
    kind_ = MWIN_BT_INVALID;
    return 0;
  }
  kind_ = kind;
  return 1;
}

void MWinButton::Reset() {
  bounce_time_ = 0;
  // Kinds 0 to 2 are ready at once; the other kinds become ready through
  // their own set-up (a display button never does).
  switch (kind_) {
    case MWIN_BT_PLAIN:
    case MWIN_BT_PUSH:
    case MWIN_BT_STATIC: ready_ = 1; break;
    case MWIN_BT_TEXT_EDIT: TextEditReset(); break;
    case MWIN_BT_LIST: ListReset(); break;
    case MWIN_BT_CHECKBOX: CheckboxReset(); break;
    case MWIN_BT_CHOICE: ChoiceReset(); break;
    case MWIN_BT_PANEL: PanelReset(); break;
    case MWIN_BT_PIE: PieReset(); break;
    case MWIN_BT_RANGE: RangeReset(); break;
    default: break;
  }
}

// Copies the look and placing of another button into this one, which keeps its own window and
// group. With all set, it also copies the texts and takes over the default and escape roles.
// Callbacks and registered variables are not copied in either case.
char MWinButton::CopyFromOtherButton(MWinButton* other, char all) {
  if (!other) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No button.");
    return 0;
  }
  MWinCopyID(m_id, other->m_id);
  SetBackTexButToTexBut(other->back_id_);
  Dimension* o = other->GetOrigArea();
  SetOrigPos(o->x, o->y, o->width, o->height);
  // Works one way only: a shown source does not show a button that is already hidden.
  if (!other->shown) Hide();
  if (other->enabled_) {
    Enable();
  } else {
    Disable();
  }
  if (all) {
    // The role is tested in the other button's window but given in this button's own window, which
    // may be a different one.
    if (other->window_ && other->window_->GetDefaultButton() == other) SetDefaultButtonForParentWindow();
    if (other->window_ && other->window_->GetEscapeButton() == other) SetEscapeButtonForParentWindow();
    SetType(other->kind_);
    SetFont(other->font_id_);
    SetTexts(other->HasText(0) ? other->texts_[0] : nullptr,
             other->HasText(1) ? other->texts_[1] : nullptr);
  } else {
    kind_ = other->kind_;
    SetFont(other->font_id_);
  }
  multiline_ = other->multiline_;
  if (other->lang_bound_) SetTextLanguageToken(other->lang_token_);
  text_colour_ = other->text_colour_;
  text_scale_x_ = other->text_scale_x_;
  text_scale_y_ = other->text_scale_y_;
  relative_scale_ = other->relative_scale_;
  align_ = other->align_;
  SetColour(&other->colour_);
  if (all) UpdateTextFontColourAndScale();
  return 1;
}

// ---- geometry ----

MWinLayoutSettings* MWinButton::GetLayoutSettings() const {
  if (!mwin_) return nullptr;
  // A window belongs to a collection with its own screen layout, and that layout's settings go
  // first. The MWin's current settings serve only a button without window or collection. The
  // result is null without an MWin.
  if (window_ && window_->GetCollection()) {
    return mwin_->GetLayoutSettingsOf(window_->GetCollection()->GetScreenLayout());
  }
  return mwin_->GetLayoutSettings();
}

// Sets the unscaled position within the window. A negative size means the layout's default, and
// then each side is raised to at least 2. So a width of -1 becomes the default width, while 0 or 1
// becomes 2. Without an MWin or settings nothing changes.
void MWinButton::SetOrigPos(float x, float y, float w, float h) {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!mwin_ || !ls) return;
  if (w < 0) w = ls->default_button_width;
  if (h < 0) h = ls->default_button_height;
  if (w < 2) w = 2;
  if (h < 2) h = 2;
  orig_ = Dimension{x, y, w, h};
  UpdateActualArea();
}

// Stores the values as they are, with no defaults and no minimum, and works without layout
// settings too. UpdateActualArea still raises the actual size to 2 for a button in a window.
void MWinButton::SetOrigPosNoBoundsCheck(float x, float y, float w, float h) {
  orig_ = Dimension{x, y, w, h};
  UpdateActualArea();
}

void MWinButton::SetOrigPosNoBoundsCheck(const Dimension* d) {
  if (d) SetOrigPosNoBoundsCheck(d->x, d->y, d->width, d->height);
}

// Sets the edges rather than the size; -9999 keeps an edge where it is. For x = 10 and width = 50,
// passing only left = 20 keeps the right edge at 60, so the width becomes 40. A right edge left of
// the left edge gives a negative width, which SetOrigPos turns into the default.
void MWinButton::SetOrigBoundingBox(int left, int top, int right, int bottom) {
  float l = left == -9999 ? orig_.x : static_cast<float>(left);
  float t = top == -9999 ? orig_.y : static_cast<float>(top);
  float r = right == -9999 ? orig_.x + orig_.width : static_cast<float>(right);
  float b = bottom == -9999 ? orig_.y + orig_.height : static_cast<float>(bottom);
  SetOrigPos(l, t, r - l, b - t);
}

// The far edges are added up as floats before the cut to int. With x = 10.6 and width = 20.6 the
// right edge is 31, where adding the cut values would give 30. Null outputs are skipped.
void MWinButton::GetOrigBoundingBox(int* left, int* top, int* right, int* bottom) const {
  if (left) *left = static_cast<int>(orig_.x);
  if (top) *top = static_cast<int>(orig_.y);
  if (right) *right = static_cast<int>(orig_.x + orig_.width);
  if (bottom) *bottom = static_cast<int>(orig_.y + orig_.height);
}

void MWinButton::GetOrigPos(float* x, float* y, float* w, float* h) const {
  if (x) *x = orig_.x;
  if (y) *y = orig_.y;
  if (w) *w = orig_.width;
  if (h) *h = orig_.height;
}

// Each value is cut toward zero on its own, so x + w can fall short of the edge that
// GetOrigBoundingBox gives.
void MWinButton::GetOrigPos(int* x, int* y, int* w, int* h) const {
  if (x) *x = static_cast<int>(orig_.x);
  if (y) *y = static_cast<int>(orig_.y);
  if (w) *w = static_cast<int>(orig_.width);
  if (h) *h = static_cast<int>(orig_.height);
}

char MWinButton::GetOrigArea(Dimension* d) const {
  if (!d) return 0;
  *d = orig_;
  return 1;
}

void MWinButton::GetActualPos(float* x, float* y, float* w, float* h) const {
  if (x) *x = actual_.x;
  if (y) *y = actual_.y;
  if (w) *w = actual_.width;
  if (h) *h = actual_.height;
}

void MWinButton::GetActualPos(int* x, int* y, int* w, int* h) const {
  if (x) *x = static_cast<int>(actual_.x);
  if (y) *y = static_cast<int>(actual_.y);
  if (w) *w = static_cast<int>(actual_.width);
  if (h) *h = static_cast<int>(actual_.height);
}

char MWinButton::GetActualArea(Dimension* d) const {
  if (!d) return 0;
  *d = actual_;
  return 1;
}

float MWinButton::GetAutoResizeScaleX() const {
  return window_ ? window_->GetAutoResizeScaleX() : 1.0f;
}

float MWinButton::GetAutoResizeScaleY() const {
  return window_ ? window_->GetAutoResizeScaleY() : 1.0f;
}

// Derives three things from orig_: actual_ is the scaled and scrolled area on the screen, drawn_
// is that area with the texture's extra border and clipped to the window, and text_margin_ is the
// room kept beside the text. It must run again whenever the window moves, scrolls or resizes, or
// when the back changes. Before the MWin has textures it leaves everything as it was.
void MWinButton::UpdateActualArea() {
  if (!mwin_ || !mwin_->GetTextures()) return;
  // Kept to find out at the end whether anything really changed.
  const Dimension old_actual = actual_, old_drawn = drawn_;
  const char old_on_screen = on_screen_;
  const float old_text_margin = text_margin_;
  MWinLayoutSettings* ls = GetLayoutSettings();
  // The window's hide and extra buttons do not belong to the scrolled content: they ignore the
  // scroll position, are not scaled in height and are not clipped to the window below.
  char title_button = window_ && (window_->GetHideButton() == this || window_->GetExtraButton() == this);
  if (!window_) {
    actual_ = orig_;
  } else {
    Dimension* wa = window_->GetActualArea();
    Dimension* wo = window_->GetOrigArea();
    Vector2d scroll = title_button ? Vector2d{0, 0} : window_->GetVirtualPos();
    float cx = wa->x + window_->GetClientArea()->x + scroll.x;
    float cy = wa->y + window_->GetClientArea()->y + scroll.y;
    actual_ = Dimension{cx + orig_.x, cy + orig_.y, orig_.width, orig_.height};
    if (window_->IsAutoResizeOn() && wo->width > 0) {
      float r = wa->width / wo->width;
      // Both edges are scaled and the width is their difference. With cx = 100, x = 20, width = 50
      // and a window grown from 200 to 300, r is 1.5, the left edge is 130, the right edge 205 and
      // the width 75. Neighbours that share an edge before scaling so share it afterwards.
      float l = cx + orig_.x * r;
      actual_.x = l;
      actual_.width = cx + (orig_.x + orig_.width) * r - l;
      if (wo->height > 0 && !title_button) {
        float ry = wa->height / wo->height;
        float t = cy + orig_.y * ry;
        actual_.y = t;
        actual_.height = cy + (orig_.y + orig_.height) * ry - t;
      }
    }
    if (actual_.width < 2) actual_.width = 2;
    if (actual_.height < 2) actual_.height = 2;
  }
  drawn_ = actual_;
  MWinTextures* tex = mwin_->GetTextures();
  if (back_num_ >= 0 && kind_ != MWIN_BT_PANEL && kind_ != MWIN_BT_SCRIPT) {
    float ex, et, eb;
    // The texture may draw outside the button by ex on both sides, et above and eb below. With ex
    // = 4, drawn_ starts 4 further left and is 8 wider; actual_ stays as it is.
    tex->GetTextureButtonExtraRenderSize(back_num_, &ex, &et, &eb);
    drawn_.x -= ex;
    drawn_.width += 2 * ex;
    drawn_.y -= et;
    drawn_.height += et + eb;
  }
  if (window_ && !title_button) {
    Dimension* wa = window_->GetActualArea();
    Dimension* wo = window_->GetOrigArea();
    float l = wa->x, t = wa->y, r = wa->x + wa->width, b = wa->y + wa->height;
    // The crop margins apply per axis and only to a window whose original size is below 640 wide
    // or 480 high. A larger one is clipped at its own edge.
    if (window_->IsCroppingWithMargins() && window_->GetBackTexButNum() >= 0 && ls) {
      if (wo->width < 640) {
        l += ls->window_crop_margin_x;
        r -= ls->window_crop_margin_x;
      }
      if (wo->height < 480) {
        t += ls->window_crop_margin_y;
        b -= ls->window_crop_margin_y;
      }
    }
    // Clipping at the top or left must move the origin and also shorten the side, or the far edge
    // would shift. With t = 100, y = 90 and height = 30, the result is y = 100 and height = 20.
    if (drawn_.y < t) {
      drawn_.height -= t - drawn_.y;
      drawn_.y = t;
    }
    if (drawn_.y + drawn_.height > b) drawn_.height = b - drawn_.y;
    if (drawn_.x < l) {
      if (drawn_.width > 0) drawn_.width -= l - drawn_.x;
      drawn_.x = l;
    }
    if (drawn_.x + drawn_.width > r) drawn_.width = r - drawn_.x;
    // If nothing is left on one axis, both sizes become 0, so that no negative size gets out.
    if (drawn_.width <= 0 || drawn_.height <= 0) drawn_.width = drawn_.height = 0;
  }
  if (ls) {
    text_margin_ = ls->text_margin;
    if ((kind_ == MWIN_BT_PUSH || kind_ == MWIN_BT_STATIC || kind_ == MWIN_BT_HORZ_SCROLLBAR) &&
        (back_num_ >= 0 || custom_back_)) {
      // A button with a back keeps its text further from the border the wider it is. With a margin
      // of 4, a fraction of 0.05 and a width of 100, the result is 9. It uses the original width,
      // so window scaling has no effect on it.
      text_margin_ = ls->text_margin + ls->text_margin_fraction * orig_.width;
    }
  }
  // Tests the actual area, not the clipped one, against the 640 by 480 layout space. An area that
  // just touches an edge still counts as on the screen.
  on_screen_ = actual_.y + actual_.height >= 0 && actual_.y <= 480 && actual_.x + actual_.width >= 0 &&
               actual_.x <= 640;
  // Some controls place their parts again while they draw (the script
  // button's bar): only a real change asks for another frame.
  position_unchanged_ = std::memcmp(&old_actual, &actual_, sizeof(actual_)) == 0 &&
                        std::memcmp(&old_drawn, &drawn_, sizeof(drawn_)) == 0 && old_on_screen == on_screen_ &&
                        old_text_margin == text_margin_;
  PositionUpdated();
  // The flag holds only during the call above. Cleared again, it lets a direct call of
  // PositionUpdated always ask for a new frame.
  position_unchanged_ = 0;
}

char MWinButton::IsMouseVieportCursorInButton() const {
  // Passes the actual area, so neither the texture's extra border nor the clipping to the window
  // alters where the button reacts.
  return mwin_ && mwin_->IsMouseViewportCursorInArea(&actual_, nullptr);
}

// ---- virtual slots ----

char MWinButton::CreateGraphicsObjects() {
  // The result is that of the custom texture alone. The areas are worked out again in either case,
  // since UpdateActualArea does nothing while the MWin has no textures.
  char ok = CreateCustomTexBut();
  UpdateActualArea();
  return ok;
}

void MWinButton::DestroyGraphicsObjects() { DestroyCustomTexBut(); }

void MWinButton::PositionUpdated() {
  if (kind_ == MWIN_BT_PANEL) PanelUpdateNumPerPageVar(-99);
  if (mwin_ && !position_unchanged_) mwin_->RenderNeeded();
}

char MWinButton::Tick() {
  if (!ShouldTick()) return 0;
  switch (kind_) {
    case MWIN_BT_TEXT_EDIT: return TextEditTick();
    case MWIN_BT_LIST: return ListTick();
    case MWIN_BT_PANEL: return 0;
    default: return PictureTick();
  }
}

char MWinButton::HandleMouseButtonPressed(char button, char down, char) {
  if (!ready_) return 0;
  // A button that went inactive, disabled or hidden between press and release must forget the
  // press, or a later release would fire the callback.
  if (!active_ || !enabled_ || !shown) {
    pressed = 0;
    drag_state_ = 0;
    return 0;
  }
  if (button != 0) return 0;
  if (mwin_) mwin_->RenderNeeded();
  // The kinds with parts of their own return from here and never reach the common press and
  // release steps below.
  switch (kind_) {
    case MWIN_BT_LIST: ListHandleMouseButtonPressed(button, down); return 1;
    case MWIN_BT_CHECKBOX: CheckboxHandleMouseButtonPressed(button, down); return 1;
    case MWIN_BT_CHOICE: return ChoiceHandleMouseButtonPressed(button, down);
    case MWIN_BT_PANEL: PanelHandleMouseButtonPressed(button, down); return 1;
    case MWIN_BT_RANGE: RangeHandleMouseButtonPressed(button, down); return 1;
    default: break;
  }
  // A release that ends a drag is not a click, so no callback runs.
  if (!down && drag_state_) {
    drag_state_ = 0;
    return 0;
  }
  if (down) {
    pressed = 1;
    // The callback may delete this button, so no member is read after it.
    if (call_on_press) CallCallback();
    return 1;
  }
  // The press began elsewhere or was cancelled: the release is taken but does nothing.
  if (!pressed) return 1;
  // Cleared before the call, because the button may no longer exist afterwards.
  pressed = 0;
  if (kind_ == MWIN_BT_TEXT_EDIT) {
    TextEditHandleMousePress();
  } else {
    CallCallback();
  }
  return 1;
}

char MWinButton::HandleMouseButtonDoubleClicked(char button) {
  if (!ShouldHandleMouseButtonDoubleClicked(button)) return 0;
  if (kind_ == MWIN_BT_PUSH) {
    // The second click of a quick pair counts as a full press and release, so fast clicking on a
    // push button loses nothing. The press may already run the callback and delete the button,
    // hence the check before the release.
    StillExistsInfo snap;
    FillInfo(&snap, this);
    HandleMouseButtonPressed(0, 1, 0);
    if (!CheckInfo(snap)) return 1;
    HandleMouseButtonPressed(0, 0, 0);
    return 1;
  }
  switch (kind_) {
    case MWIN_BT_CHECKBOX: return CheckboxHandleMouseButtonDoubleClicked(button);
    case MWIN_BT_CHOICE: return ChoiceHandleMouseButtonPressed(button, 1);
    case MWIN_BT_PANEL: return PanelHandleMouseButtonDoubleClicked(button);
    default: return 0;
  }
}

void MWinButton::HandleMouseButtonPressCanceled() {
  if (!ready_) return;
  pressed = 0;
  drag_state_ = 0;
}

// While a drag is on, the movement goes only to the dragged part. For a kind other than panel or
// range, a leftover drag state is dropped here.
void MWinButton::HandleMouseMove() {
  if (!ready_ || !shown) return;
  if (drag_state_) {
    if (kind_ == MWIN_BT_PANEL) {
      PanelHandleDrag();
    } else if (kind_ == MWIN_BT_RANGE) {
      RangeHandleDragging();
    } else {
      drag_state_ = 0;
    }
    return;
  }
  if (kind_ == MWIN_BT_LIST && list_.open) ListHandleMouseMove();
  if (kind_ == MWIN_BT_CHOICE) ChoiceHandleMouseMove();
}

char MWinButton::HandleMouseWheel(int amount) {
  if (!ShouldHandleMouseWheel()) return 0;
  // A wheel callback replaces the kind's own wheel handling, and its answer is passed on
  // unchanged.
  if (wheel_cb_) return wheel_cb_(amount);
  if (kind_ == MWIN_BT_PANEL) return PanelHandleMouseWheel(amount);
  if (kind_ == MWIN_BT_LIST) return ListHandleMouseWheel(amount);
  return 0;
}

char MWinButton::PushButtonHandleKeyDown(int key) {
  if (key != MWIN_KEY_SPACE && key != MWIN_KEY_RETURN) return 0;
  MWinButtonCallbackInfo info;
  FillCallbackInfo(&info);
  // Runs the callback directly without setting pressed, so there is no matching key-up step to
  // wait for.
  CallCallback(&info);
  return 1;
}

char MWinButton::HandleKeyDown(int key) {
  if (!ShouldHandleKeyDown()) return 0;
  // Slot 0 is for code that asks with DoWeStillExist(0) during the key handling. The local
  // snapshot is the one relied on below, since nested key handling may refill the slot.
  FillStillExistsCheckInfo(0);
  StillExistsInfo snap;
  FillInfo(&snap, this);
  char handled = 0;
  switch (kind_) {
    case MWIN_BT_PUSH: handled = PushButtonHandleKeyDown(key); break;
    case MWIN_BT_TEXT_EDIT: handled = TextEditHandleKeyDown(key); break;
    case MWIN_BT_LIST: handled = ListHandleKeyDown(key); break;
    case MWIN_BT_CHOICE: handled = ChoiceHandleKeyDown(key); break;
    case MWIN_BT_PANEL: handled = PanelHandleKeyDown(key); break;
    case MWIN_BT_RANGE: handled = RangeHandleKeyDown(key); break;
    default: break;
  }
  // PostHandleKeyDown reads key_down_cb_, so it may be called only while the button exists. If it
  // is gone, the handler's own answer is returned.
  if (!CheckInfo(snap)) return handled;
  return PostHandleKeyDown(key, handled);
}

// The key callback sees only the keys that the kind itself did not use.
char MWinButton::PostHandleKeyDown(int key, char handled) {
  if (handled) return 1;
  if (key_down_cb_) return key_down_cb_(key, this);
  return 0;
}

char MWinButton::HandleKeyDownUChar(unsigned char c) {
  if (!ShouldHandleKeyDownUChar() || kind_ != MWIN_BT_TEXT_EDIT) return 0;
  return TextEditHandleKeyDownUChar(c);
}
char MWinButton::HandleKeyUp(int) { return 0; }

// Answers 1 while the button is in the middle of something that the mouse leaving it must not end:
// a text being edited, an open list or a drag.
char MWinButton::KeepFocusOnMouseMove() {
  if (!ready_ || !active_) return 0;
  if (kind_ == MWIN_BT_TEXT_EDIT && text_being_edited_) return 1;
  if (kind_ == MWIN_BT_LIST && list_.open) return 1;
  if ((kind_ == MWIN_BT_PANEL || kind_ == MWIN_BT_SCRIPT || kind_ == MWIN_BT_RANGE) && drag_state_) {
    return 1;
  }
  return 0;
}

void MWinButton::Activate() {
  if (active_) return;
  active_ = 1;
  if (mwin_) mwin_->RenderNeeded();
}

void MWinButton::Deactivate() {
  if (kind_ == MWIN_BT_PANEL) PanelDeactivate();
  if (kind_ == MWIN_BT_LIST && list_.open) {
    // The close may run a callback that deletes this button.
    StillExistsInfo snap;
    FillInfo(&snap, this);
    ListClose(0, 1);
    if (!CheckInfo(snap)) return;
  }
  if (kind_ == MWIN_BT_TEXT_EDIT) {
    StillExistsInfo snap;
    FillInfo(&snap, this);
    // Ending the edit gets the same check as the list close above: if the button is gone, nothing
    // below may touch it.
    TextEditDeactivate();
    if (!CheckInfo(snap)) return;
  }
  HandleMouseButtonPressCanceled();
  // Not covered by the call above in every case: that one returns early for a button that is not
  // ready.
  drag_state_ = 0;
  if (active_) {
    active_ = 0;
    if (mwin_) mwin_->RenderNeeded();
  }
}

// Not a pure question: for an inactive, disabled or hidden button it also drops a press or drag
// under way, as HandleMouseButtonPressed does.
char MWinButton::ShouldHandleMouseButtonPressed(char button, char, char) {
  if (!ready_) return 0;
  if (active_ && enabled_ && shown) return button == 0;
  pressed = 0;
  drag_state_ = 0;
  return 0;
}

char MWinButton::ShouldHandleMouseButtonDoubleClicked(char button) const {
  return ready_ && active_ && shown && enabled_ && button == 0;
}

// ---- state ----

MWinTextureState MWinButton::GetRenderState() const {
  // The order sets the priority: a forced state wins over all, then disabled, pressed and active.
  // A disabled button therefore never looks pressed unless the override says so.
  if (override_state_ >= 0) return override_state_;
  if (!enabled_) return MWIN_TEX_STATE_DISABLED;
  if (pressed) return MWIN_TEX_STATE_PRESSED;
  if (active_) return MWIN_TEX_STATE_ACTIVE;
  return MWIN_TEX_STATE_NORMAL;
}

char MWinButton::IsATabStop() const {
  if (!enabled_ || !shown) return 0;
  if (kind_ == MWIN_BT_STATIC || kind_ == MWIN_BT_FRAME) return 0;
  // A push button that would do nothing is left out. HasCallback also counts a window controller,
  // so with one every enabled and shown push button is a stop.
  if (kind_ == MWIN_BT_PUSH && !HasCallback()) return 0;
  return 1;
}

void MWinButton::Hide() {
  if (active_) Deactivate();
  if (shown) {
    shown = 0;
    if (mwin_) mwin_->RenderNeeded();
  }
}

void MWinButton::Enable() {
  if (enabled_ || enable_guard) return;
  enable_guard = 1;
  enabled_ = 1;
  // The cursor may already rest on the button. Passing a mouse move to the window lets it notice
  // the button at once, without waiting for the mouse to move.
  if (shown && IsMouseVieportCursorInButton() && window_) window_->HandleMouseMove();
  if (mwin_) mwin_->RenderNeeded();
  enable_guard = 0;
}

void MWinButton::Disable() {
  if (!enabled_) return;
  if (active_) Deactivate();
  enabled_ = 0;
  if (mwin_) mwin_->RenderNeeded();
}

char MWinButton::SetEscapeButtonForParentWindow() {
  if (!window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parent");
    return 0;
  }
  window_->SetEscapeButton(this);
  return 1;
}

char MWinButton::SetDefaultButtonForParentWindow() {
  if (!window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parent");
    return 0;
  }
  window_->SetDefaultButton(this);
  return 1;
}

// A 0 means either "not the escape button" or "no window"; the second case is also reported as an
// error. The three questions below work the same way.
char MWinButton::IsEscapeButtonOfParentWindow() const {
  if (!window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parent");
    return 0;
  }
  return window_->GetEscapeButton() == this;
}

char MWinButton::IsDefaultButtonOfParentWindow() const {
  if (!window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parent");
    return 0;
  }
  return window_->GetDefaultButton() == this;
}

char MWinButton::IsHideButtonOfParentWindow() const {
  if (!window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parent");
    return 0;
  }
  return window_->GetHideButton() == this;
}

char MWinButton::IsExtraButtonOfParentWindow() const {
  if (!window_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No parent");
    return 0;
  }
  return window_->GetExtraButton() == this;
}

void MWinButton::MoveCursorToButtonsCenter() {
  if (!mwin_ || mwin_->GetScreenLayout() != 0) return;
  float cx = actual_.x + actual_.width / 2, cy = actual_.y + actual_.height / 2;
  // Copied because moving the mouse can set off handlers: after the first MoveMouse no member of
  // this button is read.
  MWin* mw = mwin_;
  mw->MoveMouse(cx, cy);
  MWinSeamSetCursorPosRatioed(cx, cy);
  mw->MoveMouse(-1.0f, -1.0f);
}

// ---- callbacks ----

char MWinButton::SetCallback(MWIN_BUTTON_CB cb, int i1, int i2, char check) {
  // In a window with a controller, button events go to the controller, so a callback of the
  // button's own is refused unless check is 0. A null cb is let through, which makes it the way to
  // clear the callbacks. On refusal the old callback stays.
  if (cb && check && window_ && window_->GetController(0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Use controller");
    return 0;
  }
  // Keeps at most one of the four callback kinds set. It must run before the new values are
  // stored, as it clears the two ints and the user pointer too.
  RemoveAllCallbacks();
  cb_ = cb;
  cb_int1_ = i1;
  cb_int2_ = i2;
  return 1;
}

char MWinButton::SetCallback(MWIN_BUTTON_CB_2 cb, int i1, int i2, void* user, char check) {
  if (cb && check && window_ && window_->GetController(0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Use controller");
    return 0;
  }
  RemoveAllCallbacks();
  cb2_ = cb;
  cb_int1_ = i1;
  cb_int2_ = i2;
  cb_user_ = user;
  return 1;
}

char MWinButton::SetPlainCallback(MWIN_BUTTON_PLAIN_CB cb) {
  // Has no check argument, so a non-null callback is refused whenever the window has a controller.
  if (cb && window_ && window_->GetController(0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Use controller");
    return 0;
  }
  RemoveAllCallbacks();
  plain_cb_ = cb;
  return 1;
}

char MWinButton::SetPlainCallback(MWIN_BUTTON_PLAIN_CB_2 cb, void* user) {
  if (cb && window_ && window_->GetController(0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Use controller");
    return 0;
  }
  RemoveAllCallbacks();
  plain_cb2_ = cb;
  cb_user_ = user;
  return 1;
}

// Skips the controller test on purpose of its flag: with title_plain_cb_ set, CallCallback goes
// past the controller to this callback. The flag is set last because RemoveAllCallbacks clears it.
void MWinButton::SetTitlePlainCallback(MWIN_BUTTON_PLAIN_CB_2 cb, void* user) {
  RemoveAllCallbacks();
  plain_cb2_ = cb;
  cb_user_ = user;
  title_plain_cb_ = cb != nullptr;
}

// Covers the press callbacks only; the wheel, key and extra render callbacks stay set.
void MWinButton::RemoveAllCallbacks() {
  cb_ = nullptr;
  cb2_ = nullptr;
  plain_cb_ = nullptr;
  plain_cb2_ = nullptr;
  cb_user_ = nullptr;
  cb_int1_ = cb_int2_ = 0;
  title_plain_cb_ = 0;
}

void* MWinButton::GetContext(char assert_set) const {
  if (assert_set) DebugAssert(context_ != nullptr, "void *MWinButton::GetContext(char)", "No context");
  return context_;
}

char MWinButton::HasCallback() const {
  // A controller receives the events of its window's buttons, so it counts as a callback.
  if (window_ && window_->GetController(0)) return 1;
  return cb_ || cb2_ || plain_cb_ || plain_cb2_;
}

void MWinButton::SetExtraRenderCB(void (*cb)(MWinButton*, Dimension*, MWinTextureState, int, void*),
                                  int i, void* user) {
  extra_render_cb_ = cb;
  extra_render_int_ = i;
  extra_render_user_ = user;
}

void MWinButton::FillCallbackInfo(MWinButtonCallbackInfo* info) {
  if (!info) return;
  std::memset(info, 0, sizeof(*info));
  MWinCopyID(info->button_id, m_id);
  if (window_) MWinCopyID(info->window_id, window_->GetID());
  info->button = this;
}

// Sends a press to the window's controller or to the button's own callback. It returns 1 if one
// ran and the button still exists, and 0 if there was none or the button is gone. A caller that
// gets 0 must not assume the button is alive.
char MWinButton::CallCallback(MWinButtonCallbackInfo* info) {
  MWinButtonCallbackInfo local;
  if (!info) {
    FillCallbackInfo(&local);
    info = &local;
  }
  // Everything needed after the call is copied first: the callback may
  // delete this button, its window or its whole collection.
  MWin* mw = mwin_;
  MWinButtonType kind = kind_;
  // A colour picker's scrollbar is no member of its window: it lives as long
  // as the picker that owns it (its user pointer), which is checked instead.
  const char picker_bar = cb2_ == MWinColour_ScrollbarsCallback && cb_user_;
  StillExistsInfo snap;
  FillInfo(&snap, picker_bar ? static_cast<const MWinButton*>(cb_user_) : this);
  // Lets the callback's code ask with DoWeStillExist(2). A nested callback refills this slot, so
  // the checks here use the local snapshot.
  FillStillExistsCheckInfo(2);
  MWinCollectionController* ctrl = window_ ? window_->GetController(0) : nullptr;
  if (ctrl && !title_plain_cb_) {
    char r = ctrl->ButtonsCallback(this, info);
    if (!CheckInfo(snap)) return 0;
    // A colour picker's scrollbar goes on to its own callback, which moves
    // the picker's colour (and calls the controller for the picker).
    if (!picker_bar) {
      // The controller's answer decides only about the sound; the press counts as handled either
      // way. Only locals are used here.
      if (r && kind == MWIN_BT_PUSH) mw->PlaySound(MWIN_SOUND_PRESS);
      mw->RenderNeeded();
      return 1;
    }
  }
  // Read after the controller has run and the check has passed, so a callback changed by the
  // controller is the one that is called.
  MWIN_BUTTON_CB cb = cb_;
  MWIN_BUTTON_CB_2 cb2 = cb2_;
  MWIN_BUTTON_PLAIN_CB plain = plain_cb_;
  MWIN_BUTTON_PLAIN_CB_2 plain2 = plain_cb2_;
  void* user = cb_user_;
  int i1 = cb_int1_, i2 = cb_int2_;
  if (cb) {
    cb(mw, info, i1, i2);
  } else if (plain) {
    plain();
  } else if (plain2) {
    plain2(user);
  } else if (cb2) {
    cb2(mw, info, i1, i2, user);
  } else {
    return 0;
  }
  // From here on only the copies mw and kind are used. A deleted button gives no sound and no
  // redraw from this place.
  if (!CheckInfo(snap)) return 0;
  if (kind == MWIN_BT_PUSH) mw->PlaySound(MWIN_SOUND_PRESS);
  mw->RenderNeeded();
  return 1;
}

void MWinButton::FillStillExistsCheckInfo(char slot) {
  if (slot < 0 || slot >= MWIN_STILL_EXISTS_SLOTS) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  FillInfo(&still_exists_slots[static_cast<int>(slot)], this);
}

char MWinButton::DoWeStillExist(char slot) { return DoesButtonStillExist(slot, this); }

// Answers for the button last stored in the slot. Any other b gives 0, even if it is alive, so the
// slot must have been filled for the same button beforehand. A null b matches an empty slot and
// still gives 0 from CheckInfo.
char MWinButton::DoesButtonStillExist(char slot, const MWinButton* b) {
  if (slot < 0 || slot >= MWIN_STILL_EXISTS_SLOTS) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return 0;
  }
  const StillExistsInfo& s = still_exists_slots[static_cast<int>(slot)];
  // Only the slot is read: b is compared, never followed, until the look-up
  // has found it alive.
  if (s.self != b) return 0;
  return CheckInfo(s);
}

// ---- registered variables ----

namespace {
// Stores the address, not the value, so the variable must outlive the registration. A null v takes
// the registration back and counts as success.
template <typename T>
char Register(MWinButton* b, MWinVarType type, T* v, void** ptr, MWinVarType* out_type) {
  (void)b;
  if (!v) {
    *out_type = MWIN_VAR_NONE;
    *ptr = nullptr;
    return 1;
  }
  *out_type = type;
  *ptr = v;
  return 1;
}
}  // namespace

// Returns from the calling method before anything is stored, so after a refused zero the earlier
// registration still holds.
#define MWIN_ZERO_MULT_CHECK(mult)                                                  \
  if ((mult) == 0) {                                                                \
    DebugErrorAlt(__PRETTY_FUNCTION__, "ID: %s - 0 val passed as mult", m_id);      \
    return 0;                                                                       \
  }

char MWinButton::RegisterCharVariable(char* v) {
  return Register(this, MWIN_VAR_CHAR, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterUnsignedCharVariable(unsigned char* v) {
  return Register(this, MWIN_VAR_UCHAR, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterIntVariable(int* v, int mult) {
  MWIN_ZERO_MULT_CHECK(mult);
  // All the integer kinds share this one multiplier, so each registration replaces the one before.
  var_mult_int_ = mult;
  return Register(this, MWIN_VAR_INT, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterInt16Variable(EngInt16* v, EngInt16 mult) {
  MWIN_ZERO_MULT_CHECK(mult);
  var_mult_int_ = mult;
  return Register(this, MWIN_VAR_INT16, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterUInt16Variable(EngUInt16* v, EngUInt16 mult) {
  MWIN_ZERO_MULT_CHECK(mult);
  var_mult_int_ = mult;
  return Register(this, MWIN_VAR_UINT16, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterInt8Variable(signed char* v) {
  return Register(this, MWIN_VAR_INT8, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterUInt8Variable(unsigned char* v) {
  return Register(this, MWIN_VAR_UINT8, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterLongVariable(EngInt32* v, EngInt32 mult) {
  MWIN_ZERO_MULT_CHECK(mult);
  var_mult_int_ = mult;
  return Register(this, MWIN_VAR_LONG, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterUnsignedLongVariable(EngUInt32* v, EngUInt32 mult) {
  MWIN_ZERO_MULT_CHECK(mult);
  var_mult_int_ = static_cast<EngInt32>(mult);
  return Register(this, MWIN_VAR_ULONG, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterFloatVariable(float* v, float mult) {
  var_mult_float_ = mult;
  return Register(this, MWIN_VAR_FLOAT, v, &var_ptr_, &var_type_);
}
char MWinButton::RegisterTwoFloatVariables(float* a, float* b, float mult) {
  MWIN_ZERO_MULT_CHECK(mult);
  // The pair is registered as a whole: if either pointer is null, both are dropped and the result
  // is still 1.
  if (!a || !b) {
    var_type_ = MWIN_VAR_NONE;
    var_ptr_ = var_ptr2_ = nullptr;
    return 1;
  }
  var_mult_float_ = mult;
  var_ptr2_ = b;
  return Register(this, MWIN_VAR_TWO_FLOATS, a, &var_ptr_, &var_type_);
}
char MWinButton::RegisterColourRGBVariable(ColourRGB* v) {
  // Takes no multiplier, so the field is set to 1 to clear what an earlier float registration left
  // there.
  var_mult_float_ = 1;
  return Register(this, MWIN_VAR_COLOUR_RGB, v, &var_ptr_, &var_type_);
}
