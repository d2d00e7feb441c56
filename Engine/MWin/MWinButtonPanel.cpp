// The panel (list box) kind: N entries as rows, a page at a time, with a bar
// at the right when they do not fit; single or multiple selection (Shift
// ranges from the anchor, Ctrl toggles), type-ahead, wheel and keys.
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDevice.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {

// Keeps a scroll position, counted in rows and possibly fractional, between 0 and the start of the
// last full page. The zero test has to come second: 3 entries on a 10 row page give a maximum of
// -7, and the result must still be 0.
float ClampDisplay(float v, const MWinButtonPanel& p) {
  float max = static_cast<float>(p.num_entries - p.rows_per_page);
  if (v > max) v = max;
  if (v < 0) v = 0;
  return v;
}

// Compares without case by folding ASCII a-z to capitals on both sides; other bytes must match
// exactly. Null or empty text matches no key.
char FirstLetterMatches(const char* text, int key) {
  if (!text || !text[0]) return 0;
  int c = static_cast<unsigned char>(text[0]);
  if (c >= 'a' && c <= 'z') c -= 32;
  int k = key;
  if (k >= 'a' && k <= 'z') k -= 32;
  return c == k;
}

}  // namespace

// Takes the text from the first source that is set: callback, then string array, then language
// token. A null from any of them becomes "", so callers can use the result unchecked. The array is
// indexed directly, so n must already be in range.
const ENG_CHAR* MWinButton::GetEntryText(int n) {
  MWIN_STR_CB cb = nullptr;
  const ENG_CHAR** strings = nullptr;
  char language = 0;
  switch (kind_) {
    case MWIN_BT_CHOICE:
      cb = choice_.str_cb;
      strings = choice_.strings;
      language = choice_.language;
      break;
    case MWIN_BT_LIST:
      cb = list_.str_cb;
      strings = list_.strings;
      language = list_.language;
      break;
    case MWIN_BT_PANEL:
      cb = panel_.str_cb;
      strings = panel_.strings;
      language = panel_.language;
      break;
    default:
      return "";
  }
  const ENG_CHAR* t = nullptr;
  if (cb) {
    t = cb(n, this, str_cb_user_);
  } else if (strings) {
    t = strings[n];
  } else if (language && lang_token_num_ >= 0) {
    t = MWinSeamGetLangString(lang_token_num_, n);
  }
  return t ? t : "";
}

// The pointers are cleared as well as freed, because other methods test them to learn whether the
// arrays exist and because this can run several times in a row.
void MWinButton::PanelFree() {
  std::free(panel_.selected);
  panel_.selected = nullptr;
  std::free(panel_.entry_colours);
  panel_.entry_colours = nullptr;
}

// The arrays must be freed before the memset, which would otherwise wipe the only pointers to
// them. The -1 then sizes the page from the default button height.
void MWinButton::PanelReset() {
  PanelFree();
  std::memset(&panel_, 0, sizeof(panel_));
  kind_ = MWIN_BT_PANEL;
  panel_.show_selection = 1;
  panel_.rows_mode = 1;
  PanelUpdateNumPerPageVar(-1);
  PanelGetSidebarDimensions();
}

// Drops the old flags and entry colours, then makes zeroed flags, so nothing starts selected. A
// single selection or empty list needs no array and still returns 1; 0 means only that memory ran
// out.
static char PanelAllocateMultiPos(MWinButtonPanel* p) {
  std::free(p->selected);
  p->selected = nullptr;
  std::free(p->entry_colours);
  p->entry_colours = nullptr;
  if (p->multiple && p->num_entries > 0) {
    p->selected = static_cast<char*>(std::calloc(static_cast<size_t>(p->num_entries) + 1, 1));
    if (!p->selected) {
      DebugStandardError("PanelAllocateMultiPos", DebugStandardErrorNumber(EngFourCharID("MEMO")));
      return 0;
    }
  }
  return 1;
}

// Common path of the three string setters. Only the array pointer is stored and GetEntryText reads
// through it later, so the array must outlive its use by the panel. Selection flags and entry
// colours are lost, while the multiple selection setting stays.
char MWinButton::PanelSetStrings(int n, int rows, const ENG_CHAR** strings) {
  PanelFree();
  if (n < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid num entries %d (ID: %s)", n, m_id);
    return 0;
  }
  if (!strings && n > 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Null strings (ID: %s)", m_id);
    return 0;
  }
  // -1 stands for no current entry and is used only when allow_no_pos is set.
  panel_.pos = panel_.allow_no_pos ? -1 : 0;
  panel_.anchor = panel_.pos;
  panel_.num_entries = n;
  PanelUpdateNumPerPageVar(rows);
  panel_.strings = strings;
  panel_.str_cb = nullptr;
  panel_.language = 0;
  // Without memory for the flags the whole panel goes back to its reset state rather than keeping
  // a half set list.
  if (!PanelAllocateMultiPos(&panel_)) {
    PanelReset();
    return 0;
  }
  // A token bound for an earlier list must not stay attached to this one.
  // PanelSetStringsLanguageToken therefore binds its own token after this method has returned.
  if (lang_bound_) SetTextLanguageToken(nullptr);
  // The page size call above has already worked out the bar with the old scroll position, so the
  // layout is computed again once the list is back at its top.
  panel_.display_pos = 0;
  PanelGetSidebarDimensions();
  ready_ = 1;
  if (mwin_) mwin_->RenderNeeded();
  return 1;
}

// The one element array serves only to pass the null check in PanelSetStrings. The real source is
// set afterwards because that method clears str_cb.
char MWinButton::PanelSetStringsCallback(int n, int rows, MWIN_STR_CB cb, void* user) {
  // A null user leaves an earlier user value in place.
  if (user) str_cb_user_ = user;
  if (n < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid num entries %d (ID: %s)", n, m_id);
    return 0;
  }
  static const ENG_CHAR* none[1] = {nullptr};
  if (!PanelSetStrings(n, rows, none)) return 0;
  panel_.strings = nullptr;
  panel_.str_cb = cb;
  return 1;
}

// Needs at least one entry, while the other two setters also accept an empty list. The language
// flag and the token must follow PanelSetStrings, which clears the flag and drops a bound token.
char MWinButton::PanelSetStringsLanguageToken(int n, int rows, const char* token) {
  if (n < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid num entries %d (ID: %s)", n, m_id);
    return 0;
  }
  if (!token || !token[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Null token (ID: %s)", m_id);
    return 0;
  }
  static const ENG_CHAR* none[1] = {nullptr};
  if (!PanelSetStrings(n, rows, none)) return 0;
  panel_.strings = nullptr;
  panel_.language = 1;
  SetTextLanguageToken(token);
  return 1;
}

// Sets the page size. One or more fixes the row count, -1 fits rows of the default button height,
// -2 fits rows of 0.66 of it, and -99 works the size out again in the present mode. For a height
// of 200 and a default of 20, -1 gives 10 rows and -2 gives 200 / 13.2, cut to 15.
void MWinButton::PanelUpdateNumPerPageVar(int rows) {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls) return;
  // In fixed mode -99 turns into the stored count, so a change of height alters the height of the
  // rows and not their number.
  if (rows == -99) rows = (panel_.rows_mode == 1 || panel_.rows_mode == 2) ? -99 : panel_.rows_per_page;
  if (rows >= 1) {
    panel_.rows_per_page = rows;
    panel_.rows_mode = 0;
  } else {
    float h = ls->default_button_height;
    if (h <= 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No default button height");
      return;
    }
    char mode = rows == -99 ? panel_.rows_mode : static_cast<char>(-rows);
    float row = mode == 2 ? 0.66f * h : h;
    // The cast drops a partial row. A box lower than one row gives 0, which is why the drawing and
    // mouse code test rows_per_page before using it.
    panel_.rows_per_page = static_cast<EngInt32>(actual_.height / row);
    panel_.rows_mode = mode;
  }
  PanelGetSidebarDimensions();
}

// Derives row height, text width, bar and thumb from the box, the counts and display_pos. It has
// to run after a change to any of them, since drawing and hit tests read the stored results.
void MWinButton::PanelGetSidebarDimensions() {
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!ls) return;
  MWinButtonPanel& p = panel_;
  // Rows are stretched to fill the box: 15 rows in a height of 200 are 13.33 high each.
  p.row_height = p.rows_per_page >= 1 ? actual_.height / static_cast<float>(p.rows_per_page) : actual_.height;
  // With no bar the text gets the full width. The bar and thumb fields keep their old values, so
  // bar_shown must be checked before they are read.
  if (p.rows_per_page >= p.num_entries || p.num_entries <= 1) {
    p.bar_shown = 0;
    p.text_width = actual_.width;
    return;
  }
  p.bar_shown = 1;
  p.bar_width = ls->sidebar_total_width;
  p.bar_x = actual_.x + actual_.width - p.bar_width;
  p.bar_y = actual_.y;
  p.bar_height = actual_.height;
  p.bar_right = p.bar_x + p.bar_width;
  p.bar_bottom = p.bar_y + p.bar_height;
  p.text_width = actual_.width - p.bar_width;
  p.thumb_width = ls->sidebar_width;
  p.thumb_x = p.bar_x + (p.bar_width - p.thumb_width) / 2;
  p.track_top = actual_.y + ls->vert_scroll_margin;
  p.track_bottom = actual_.y + actual_.height - ls->vert_scroll_margin;
  p.track_length = p.track_bottom - p.track_top;
  float n = static_cast<float>(p.num_entries);
  // The thumb takes the same share of the track as the page takes of the list: 10 rows of 40
  // entries on a track of 200 give 50.
  p.thumb_height_unclamped = static_cast<float>(p.rows_per_page) * p.track_length / n;
  p.thumb_height = p.thumb_height_unclamped;
  // What the minimum height adds to the thumb is taken off the length used for its travel. A
  // computed height of 5 with a minimum of 20 gives an extra of 15, so a track of 200 is scaled as
  // 185.
  float extra = 0;
  if (p.thumb_height < ls->sidebar_min_thumb_height) {
    extra = ls->sidebar_min_thumb_height - p.thumb_height;
    p.thumb_height = ls->sidebar_min_thumb_height;
  }
  float shown = static_cast<float>(p.num_entries - p.rows_per_page);
  float d = p.display_pos > 0 ? p.display_pos : 0;
  if (d > shown) d = shown;
  // With 40 entries, 10 rows, a track of 200 and no extra, the last page starts at 30, so the
  // thumb of 50 begins at 150 and ends exactly at the track's bottom.
  p.thumb_top = p.track_top + (p.track_length - extra) * d / n;
  p.thumb_bottom = p.thumb_top + p.thumb_height;
}

// The flags are built anew, so a call clears the selection and the entry colours even if the mode
// is unchanged. With toggle set, a chosen entry flips without a modifier key. If memory runs out,
// the list itself is reset too.
char MWinButton::PanelAllowMultisel(char multi, char toggle) {
  panel_.multiple = multi;
  panel_.toggle_on_press = toggle;
  if (!PanelAllocateMultiPos(&panel_)) {
    PanelReset();
    return 0;
  }
  return 1;
}

// Creates the colour array on first use. A negative component keeps its present value, so {-1,
// 0.5, -1, -1} changes only green. A null colour changes nothing.
void MWinButton::PanelSetEntryColour(int entry, const ColourRGBA* c) {
  if (!c && !panel_.entry_colours) return;
  if (entry < 0 || entry >= panel_.num_entries) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid entry num %d (%d)", entry, panel_.num_entries);
    return;
  }
  if (!panel_.entry_colours) {
    panel_.entry_colours =
        static_cast<ColourRGBA*>(std::malloc(sizeof(ColourRGBA) * static_cast<size_t>(panel_.num_entries)));
    if (!panel_.entry_colours) {
      DebugStandardError(__PRETTY_FUNCTION__, DebugStandardErrorNumber(EngFourCharID("MEMO")));
      return;
    }
    // Once the array exists PanelRenderText takes the colour of every row from it, so the entries
    // not set here need the button's text colour.
    for (int i = 0; i < panel_.num_entries; i++) panel_.entry_colours[i] = text_colour_;
  }
  if (!c) return;
  ColourRGBA& e = panel_.entry_colours[entry];
  if (c->r >= 0) e.r = c->r;
  if (c->g >= 0) e.g = c->g;
  if (c->b >= 0) e.b = c->b;
  if (c->a >= 0) e.a = c->a;
}

// Removes the entries but keeps the page size and the selection mode for the next list. With no
// entries PanelSetPos returns at once, so pos stays 0 until strings are set again.
void MWinButton::PanelEmpty() {
  PanelFree();
  panel_.pos = panel_.anchor = 0;
  panel_.num_entries = 0;
  panel_.display_pos = 0;
  panel_.strings = nullptr;
  panel_.str_cb = nullptr;
  PanelGetSidebarDimensions();
}

// The single route by which clicks, keys, type-ahead and registered variables change the current
// entry. A call of 0 stays silent, 1 reports a move and 2 an activation, passed on as 0 and 1.
// Source is 1 for a click, 2 for movement keys and double clicks, and 0 otherwise.
void MWinButton::PanelSetPos(int pos, char call, char source) {
  if (kind_ != MWIN_BT_PANEL) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Button is not a panel");
    return;
  }
  MWinButtonPanel& p = panel_;
  if (p.num_entries <= 0) return;
  // Callers may overshoot: a page down from entry 35 of 40 asks for 45 and lands on 39.
  if (pos > p.num_entries - 1) pos = p.num_entries - 1;
  if (pos < 0) pos = p.allow_no_pos ? -1 : 0;
  p.pos = pos;
  if (p.multiple && p.selected && pos >= 0) {
    char shift = MWinSeamIsKeyDown(MWIN_KEY_SHIFT), command = MWinSeamIsKeyDown(MWIN_KEY_COMMAND);
    char range = 0, toggle = 0;
    // With source 2, Shift wins over toggling. For other sources toggling wins, so Shift makes a
    // range only if neither toggle_on_press nor the command key applies.
    if (source == 2 && shift) {
      range = 1;
    } else if (p.toggle_on_press || command) {
      toggle = 1;
    } else if (shift) {
      range = 1;
    }
    if (toggle) {
      p.selected[pos] = !p.selected[pos];
    } else if (range) {
      // A range that ends on its own anchor leaves the flags alone. Otherwise source 2 adds to the
      // selection and other sources replace it; anchor 2 and pos 5 mark 2 to 5 either way.
      if (pos != p.anchor) {
        if (source != 2) std::memset(p.selected, 0, static_cast<size_t>(p.num_entries));
        if (p.anchor >= 0 && p.anchor <= p.num_entries) {
          int a = p.anchor < pos ? p.anchor : pos, b = p.anchor < pos ? pos : p.anchor;
          for (int i = a; i <= b && i < p.num_entries; i++) p.selected[i] = 1;
        }
      }
    } else {
      std::memset(p.selected, 0, static_cast<size_t>(p.num_entries));
      p.selected[pos] = 1;
    }
  }
  // The anchor follows each move, also after a range. A Shift click on 5 after 2 marks 2 to 5, and
  // a further one on 8 marks 5 to 8.
  p.anchor = pos;
  // Scrolls only as far as needed. With 10 rows from display position 0, entry 12 moves the start
  // to 3 and becomes the bottom row; an entry above the start becomes the top row.
  if (pos >= p.display_pos + p.rows_per_page) {
    p.display_pos = static_cast<float>(pos - p.rows_per_page + 1);
  } else if (pos < p.display_pos) {
    p.display_pos = pos < 0 ? 0 : static_cast<float>(pos);
  }
  PanelGetSidebarDimensions();
  // The variable gets the limited position, not the requested one, and gets it before the callback
  // runs, so the callback can read the new value there.
  if (var_ptr_) {
    switch (var_type_) {
      case MWIN_VAR_CHAR: *static_cast<char*>(var_ptr_) = static_cast<char>(pos); break;
      case MWIN_VAR_UCHAR: *static_cast<unsigned char*>(var_ptr_) = static_cast<unsigned char>(pos); break;
      case MWIN_VAR_INT: *static_cast<int*>(var_ptr_) = pos; break;
      case MWIN_VAR_INT16: *static_cast<EngInt16*>(var_ptr_) = static_cast<EngInt16>(pos); break;
      case MWIN_VAR_UINT16: *static_cast<EngUInt16*>(var_ptr_) = static_cast<EngUInt16>(pos); break;
      case MWIN_VAR_INT8: *static_cast<signed char*>(var_ptr_) = static_cast<signed char>(pos); break;
      case MWIN_VAR_UINT8: *static_cast<unsigned char*>(var_ptr_) = static_cast<unsigned char>(pos); break;
      default: break;
    }
  }
  if (mwin_) mwin_->RenderNeeded();
  // The callback has to be the last step, because it may destroy this button. Callers that go on
  // afterwards check for that with DoWeStillExist.
  if (call && HasCallback()) {
    MWinButtonCallbackInfo info;
    FillCallbackInfo(&info);
    info.panel_activation = call - 1;
    info.panel_pos = pos;
    info.panel_source = source;
    CallCallback(&info);
  }
}

// Changes just the flag. The current entry, the anchor and the registered variable stay as they
// are, and no callback runs.
void MWinButton::PanelSelectItem(int entry, char on) {
  if (!panel_.multiple || !panel_.selected || entry < 0 || entry >= panel_.num_entries) return;
  panel_.selected[entry] = on ? 1 : 0;
  if (mwin_) mwin_->RenderNeeded();
}

char MWinButton::PanelIsItemSelected(int entry) const {
  if (!panel_.multiple || !panel_.selected || entry < 0 || entry >= panel_.num_entries) return 0;
  return panel_.selected[entry];
}

// Counts flags, so a single selection list gives 0 even when it has a current entry.
int MWinButton::PanelGetNumSelectedItems() const {
  if (!panel_.multiple || !panel_.selected) return 0;
  int n = 0;
  for (int i = 0; i < panel_.num_entries; i++) n += panel_.selected[i] ? 1 : 0;
  return n;
}

// n counts from 0 among the selected entries. The decrement runs only on a selected one: with 3, 7
// and 9 selected and n = 1, entry 3 lowers n to 0 and entry 7 is returned.
int MWinButton::PanelGetNthSelectedItemNum(int n) const {
  if (!panel_.multiple || !panel_.selected) return -1;
  for (int i = 0; i < panel_.num_entries; i++) {
    if (panel_.selected[i] && n-- == 0) return i;
  }
  return -1;
}

void MWinButton::PanelClearAllSelectedItems() {
  if (!panel_.multiple || !panel_.selected) return;
  std::memset(panel_.selected, 0, static_cast<size_t>(panel_.num_entries));
  if (mwin_) mwin_->RenderNeeded();
}

// Adds the range check that GetEntryText leaves to its callers.
const ENG_CHAR* MWinButton::PanelGetStringAtPos(int pos) {
  if (pos < 0 || pos >= panel_.num_entries) return "";
  return GetEntryText(pos);
}

// The match is exact, including case, and the first of several equal entries wins. The callback
// runs even if that entry was already current.
char MWinButton::PanelSetPosToString(const ENG_CHAR* text) {
  if (!text) return 0;
  for (int i = 0; i < panel_.num_entries; i++) {
    if (std::strcmp(GetEntryText(i), text) == 0) {
      PanelSetPos(i, 1, 0);
      return 1;
    }
  }
  return 0;
}

// Moves the panel to the variable's value and, through PanelSetPos, writes the limited value back:
// 50 with 10 entries becomes 9. The entries must be set first, because PanelSetPos ignores an
// empty list.
char MWinButton::PanelRegisterIntVariable(int* v, char call) {
  if (kind_ != MWIN_BT_PANEL || !RegisterIntVariable(v, 1)) return 0;
  if (v) PanelSetPos(*v, call, 0);
  return 1;
}
char MWinButton::PanelRegisterInt16Variable(EngInt16* v, char call) {
  if (kind_ != MWIN_BT_PANEL || !RegisterInt16Variable(v, 1)) return 0;
  if (v) PanelSetPos(*v, call, 0);
  return 1;
}
// A signed 8 bit variable holds entry numbers up to 127 only, which covers a list of 128 entries.
char MWinButton::PanelRegisterInt8Variable(signed char* v, char call) {
  if (kind_ != MWIN_BT_PANEL || !RegisterInt8Variable(v)) return 0;
  if (v) PanelSetPos(*v, call, 0);
  return 1;
}
char MWinButton::PanelRegisterCharVariable(char* v, char call) {
  if (kind_ != MWIN_BT_PANEL || !RegisterCharVariable(v)) return 0;
  if (v) PanelSetPos(*v, call, 0);
  return 1;
}

// Widens the variable to int. A separate ok flag is needed because 0 and -1 are both valid
// positions and cannot signal a failure.
static int ReadIntVariable(MWinVarType type, void* p, char* ok) {
  *ok = 1;
  switch (type) {
    case MWIN_VAR_CHAR: return *static_cast<char*>(p);
    case MWIN_VAR_UCHAR: return *static_cast<unsigned char*>(p);
    case MWIN_VAR_INT: return *static_cast<int*>(p);
    case MWIN_VAR_INT16: return *static_cast<EngInt16*>(p);
    case MWIN_VAR_UINT16: return *static_cast<EngUInt16*>(p);
    case MWIN_VAR_INT8: return *static_cast<signed char*>(p);
    case MWIN_VAR_UINT8: return *static_cast<unsigned char*>(p);
    case MWIN_VAR_LONG: return *static_cast<EngInt32*>(p);
    default: *ok = 0; return 0;
  }
}

// Long variables are left out, in line with PanelSetPos, which has no case that writes them.
// PanelSetPos also corrects the variable if its value was out of range.
void MWinButton::PanelUpdateFromRegisteredVariable(char call) {
  char ok = 0;
  if (!var_ptr_ || var_type_ == MWIN_VAR_LONG) return;
  int v = ReadIntVariable(var_type_, var_ptr_, &ok);
  if (ok) PanelSetPos(v, call, 0);
}

// Asks for the callback, which runs even if the variable has not changed.
void MWinButton::PanelRefresh() { PanelUpdateFromRegisteredVariable(1); }

// A position outside the list is refused, while one inside it but past the last page start is
// pulled back. With 40 entries and 10 rows, 35 becomes 30 and 40 does nothing.
void MWinButton::PanelSetDisplayPos(float pos) {
  if (pos < 0 || panel_.num_entries <= 0 || pos >= panel_.num_entries) return;
  panel_.display_pos = ClampDisplay(pos, panel_);
  PanelGetSidebarDimensions();
  if (mwin_) mwin_->RenderNeeded();
}

// Puts half a page above the current entry: entry 20 with 10 rows starts the page at 15, and entry
// 3 would give -2, so it starts at 0. No redraw is requested here.
void MWinButton::PanelCenterToPosIfPossible() {
  int p = panel_.pos > 0 ? panel_.pos : 0;
  panel_.display_pos = ClampDisplay(static_cast<float>(p - panel_.rows_per_page / 2), panel_);
  PanelGetSidebarDimensions();
}

// Works with whole rows. An entry above the page becomes its first row and one at or past end its
// last; otherwise nothing moves.
void MWinButton::PanelEnsurePosIsVisible() {
  int first = 0, end = 0;
  PanelGetStartAndEndDisplayPos(&first, &end);
  DebugInfoAlt(__PRETTY_FUNCTION__, "%d %.1f [%d %d]", panel_.pos, panel_.display_pos, first, end);
  if (panel_.pos == -1 || panel_.rows_per_page < 1) return;
  if (panel_.pos < first) {
    PanelSetDisplayPos(static_cast<float>(panel_.pos));
  } else if (panel_.pos >= end) {
    PanelSetDisplayPos(static_cast<float>(panel_.pos - panel_.rows_per_page + 1));
  }
}

// Gives a half-open range: position 3.5 with 10 rows and 40 entries gives 3 to 13, and 13 is not
// part of it. With no rows it returns 0 and leaves both outputs untouched.
char MWinButton::PanelGetStartAndEndDisplayPos(int* first, int* end) const {
  if (panel_.rows_per_page < 1) return 0;
  int f = static_cast<int>(panel_.display_pos);
  if (f < 0) f = 0;
  if (f > panel_.num_entries) f = panel_.num_entries;
  int e = f + panel_.rows_per_page;
  if (e < 0) e = 0;
  if (e > panel_.num_entries) e = panel_.num_entries;
  if (first) *first = f;
  if (end) *end = e;
  return 1;
}

int MWinButton::PanelGetNumDisplayedItems() const {
  int f = 0, e = 0;
  if (!PanelGetStartAndEndDisplayPos(&f, &e)) return 0;
  return e - f;
}

// n is not checked, so callers should keep it below PanelGetNumDisplayedItems.
int MWinButton::PanelGetNthDisplayedItemsItemNumber(int n) const {
  int f = 0, e = 0;
  if (!PanelGetStartAndEndDisplayPos(&f, &e)) return -1;
  return f + n;
}

char MWinButton::PanelGetNthDisplayedItemsDimension(int n, Dimension* d) const {
  int f = 0, e = 0;
  if (!d || !PanelGetStartAndEndDisplayPos(&f, &e) || n < 0 || n > e - f) return 0;
  float frac = panel_.display_pos - static_cast<float>(static_cast<int>(panel_.display_pos));
  *d = Dimension{actual_.x, actual_.y + (static_cast<float>(n) - frac) * panel_.row_height, panel_.text_width,
                 panel_.row_height};
  return 1;
}

char MWinButton::PanelGetNthItemsDimension(int entry, Dimension* d) const {
  int f = 0, e = 0;
  if (!PanelGetStartAndEndDisplayPos(&f, &e) || entry < f || entry > e) return 0;
  return PanelGetNthDisplayedItemsDimension(entry - f, d);
}

// Thumb position on the scale of PanelGetYPosFromScreen, its inverse once half a thumb height is
// added. It divides by the span plus one, so it differs from thumb_top: 40 entries, 10 rows, a
// track of 200, a thumb of 50 and position 15 give 72.6 here and 75 there.
float MWinButton::PanelGetScreenYPos() const {
  const MWinButtonPanel& p = panel_;
  int span = p.num_entries - p.rows_per_page;
  if (span < 0) return p.track_top;
  float d = p.display_pos > 0 ? p.display_pos : 0;
  if (d > span) d = static_cast<float>(span);
  return p.track_top + (p.track_length - p.thumb_height) * d / static_cast<float>(span + 1);
}

float MWinButton::PanelGetYPosFromScreen(float y) const {
  const MWinButtonPanel& p = panel_;
  // A thumb as long as its track has nowhere to go, and the division below would be by zero.
  if (p.track_length == p.thumb_height) return 0;
  float v = static_cast<float>(p.num_entries - p.rows_per_page + 1) * (y - p.thumb_height / 2 - p.track_top) /
            (p.track_length - p.thumb_height);
  return ClampDisplay(v, p);
}

// Draws an optional back for the whole box, then the rows, then the bar, each over the one before.
// The settings flags decide whether rows follow the active look and whether the whole back is
// drawn.
void MWinButton::PanelRenderBack(MWinTextureState state) {
  MWinTextures* tex = mwin_ ? mwin_->GetTextures() : nullptr;
  MWinSettings* s = mwin_ ? mwin_->GetSettings() : nullptr;
  if (!tex || !s) return;
  char follow = s->panel_back_flags[0], whole = s->panel_back_flags[1], whole_active = s->panel_back_flags[2];
  const ColourRGBA* tint = GetBackTint();
  if (whole) {
    MWinTextureState st = follow ? state
                          : whole_active ? MWIN_TEX_STATE_ACTIVE
                          : enabled_     ? MWIN_TEX_STATE_NORMAL
                                         : MWIN_TEX_STATE_DISABLED;
    RenderNormalBack(st);
  }
  MWinButtonPanel& p = panel_;
  if (p.rows_per_page < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s: NUM PER PAGE <= 0", m_id);
    return;
  }
  int first = static_cast<int>(p.display_pos);
  if (first < 0) first = 0;
  float frac = p.display_pos - static_cast<float>(static_cast<int>(p.display_pos));
  // One row more than a page is visited, since a fractional position shows part of a row at both
  // ends.
  for (int j = first; j <= first + p.rows_per_page; j++) {
    int st;
    char selected = j < p.num_entries && (p.multiple && p.selected ? p.selected[j] : j == p.pos);
    // Picks the row's texture state. Selected rows rank one above the others, and -1 marks a row
    // beyond the list that is to be skipped.
    if (active_ && follow) {
      st = !p.show_selection ? 1 : selected ? 2 : 1;
      if (j >= p.num_entries) st = 0;
    } else {
      st = !p.show_selection ? 0 : selected ? 1 : 0;
      if (j >= p.num_entries) st = whole ? -1 : 3;
    }
    if (!enabled_ && p.show_selection && j != p.pos) st = 3;
    if (st < 0) continue;
    if (j >= p.num_entries && !whole) continue;
    // Over a whole back a disabled panel draws no rows at all, so row_render_cb is not called
    // either.
    if (!enabled_ && whole) continue;
    Dimension row{actual_.x, actual_.y + (static_cast<float>(j - first) - frac) * p.row_height, p.text_width,
                  p.row_height};
    if (back_num_ >= 0) tex->DrawTextureButton(back_num_, static_cast<MWinTextureState>(st), &row, tint);
    // j can lie past the last entry when the panel is active and both the follow and whole flags
    // are set, so the callback must check it before using it as an index.
    if (p.row_render_cb) p.row_render_cb(this, &row, static_cast<MWinTextureState>(st), j, p.row_render_user);
  }
  if (p.bar_shown) {
    tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BACK), state, p.bar_x, p.bar_y,
                           p.bar_width, p.bar_height, tint);
    tex->DrawTextureButton(tex->GetStandardTexButNum(MWIN_STD_TEX_VSCROLL_BUTTON), MWIN_TEX_STATE_NORMAL,
                           p.thumb_x, p.thumb_top, p.thumb_width, p.thumb_height, tint);
  }
}

void MWinButton::PanelRenderText() {
  MWinLayoutSettings* ls = GetLayoutSettings();
  MWinButtonPanel& p = panel_;
  if (!ls || !mwin_) return;
  if (p.rows_per_page < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s: NUM PER PAGE <= 0", m_id);
    return;
  }
  float row_h = actual_.height / static_cast<float>(p.rows_per_page);
  int first = static_cast<int>(p.display_pos);
  if (first < 0) first = 0;
  // Includes the partly visible row at the bottom, but stops at the list's end because
  // GetEntryText does not check its index.
  int last = first + p.rows_per_page + 1;
  if (last > p.num_entries) last = p.num_entries;
  float frac = p.display_pos - static_cast<float>(static_cast<int>(p.display_pos));
  float left = 0, right = 0;
  GetTextXLimits(&left, &right, ls->panel_text_margin);
  if (p.bar_shown) right -= p.bar_width;
  float box_w = right - left;
  if (box_w <= 0) return;
  // Half rows at the top and bottom would spill out of the box, so drawing is cropped to the text
  // area and set back to the button's drawn area afterwards. The early return for an empty width
  // comes before this, so it has nothing to restore.
  if (NeedsCrop()) {
    float t = drawn_.y, b = drawn_.y + drawn_.height;
    MWinDeviceCropToArea(left, t, box_w, b - t);
  }
  EngFont* font = GetTextFont();
  for (int j = first; j < last; j++) {
    if (p.entry_colours && font) UpdateTextFontColour(font, &p.entry_colours[j]);
    const ENG_CHAR* t = GetEntryText(j);
    mwin_->RenderTextPart(font_num_, align_, ls->panel_text_margin, left,
                          actual_.y + (static_cast<float>(j - first) - frac) * row_h, box_w, row_h, nullptr, t,
                          p.max_string_length, 0, 1, shrink_to_fit_);
  }
  if (p.entry_colours && font) UpdateTextFontColour(font, nullptr);
  if (NeedsCrop()) MWinDeviceCropToArea(drawn_.x, drawn_.y, drawn_.width, drawn_.height);
}

// The bar reacts to the press and the entries to the release. Leaving the button before the
// release cancels both a drag and a choice.
void MWinButton::PanelHandleMouseButtonPressed(char button, char down) {
  if (button != 0 || !mwin_) return;
  MWinButtonPanel& p = panel_;
  if (!IsMouseVieportCursorInButton() || p.rows_per_page < 1) {
    drag_state_ = 0;
    return;
  }
  float px = 0, py = 0;
  mwin_->GetMousePos(&px, &py);
  if (p.bar_shown && px >= p.bar_x) {
    if (!down) {
      drag_state_ = 0;
      return;
    }
    if (py >= p.thumb_top && py <= p.thumb_top + p.thumb_height) {
      // Remembers where the thumb was gripped. The offset must be measured from PanelGetScreenYPos
      // and not thumb_top, because PanelHandleDrag converts back on that scale and the list would
      // otherwise jump at the first movement.
      drag_offset_ = (py - PanelGetScreenYPos()) - p.thumb_height / 2;
      drag_state_ = 1;
    } else {
      // A press beside the thumb moves one full page towards the cursor.
      float step = py < p.thumb_top ? -static_cast<float>(p.rows_per_page) : static_cast<float>(p.rows_per_page);
      p.display_pos = ClampDisplay(p.display_pos + step, p);
      PanelGetSidebarDimensions();
    }
    mwin_->PlaySound(MWIN_SOUND_SELECTION);
    mwin_->RenderNeeded();
    return;
  }
  if (down) {
    drag_state_ = 0;
    return;
  }
  // A release that ends a thumb drag over the rows must not choose the entry under the cursor.
  if (drag_state_) {
    drag_state_ = 0;
    return;
  }
  // Turns the cursor into an entry: 30 below the top with rows 20 high and position 3.5 gives 1.5
  // + 3.5, entry 5. Space below the last entry is ignored.
  int entry = static_cast<int>((py - actual_.y) / p.row_height + p.display_pos);
  if (entry >= 0 && entry < p.num_entries) {
    mwin_->PlaySound(MWIN_SOUND_SELECTION);
    PanelSetPos(entry, 1, 1);
  }
}

// Sets a fractional position, so the list glides instead of stepping by rows. The drag ends if the
// bar has gone, for instance after a shorter list was set.
void MWinButton::PanelHandleDrag() {
  if (drag_state_ == 1 && !panel_.bar_shown) {
    drag_state_ = 0;
    return;
  }
  float px = 0, py = 0;
  if (mwin_) mwin_->GetMousePos(&px, &py);
  panel_.display_pos = PanelGetYPosFromScreen(py - drag_offset_);
  PanelGetSidebarDimensions();
  if (mwin_) mwin_->RenderNeeded();
}

// Sends the current entry again as an activation. The callback may destroy the button, so mwin_ is
// copied first and members are left alone unless DoWeStillExist agrees.
char MWinButton::PanelHandleMouseButtonDoubleClicked(char) {
  PanelGetSidebarDimensions();
  MWin* mw = mwin_;
  FillStillExistsCheckInfo(1);
  PanelSetPos(panel_.pos, 2, 2);
  if (DoWeStillExist(1) && mw) mw->PlaySound(MWIN_SOUND_SELECTION);
  return 1;
}

// One unit is one row, and a positive amount moves towards the first entry. The current entry does
// not change.
char MWinButton::PanelHandleMouseWheel(int amount) {
  panel_.display_pos = ClampDisplay(panel_.display_pos - static_cast<float>(amount), panel_);
  PanelGetSidebarDimensions();
  if (mwin_) mwin_->RenderNeeded();
  return 1;
}

// Returns 1 for a key it used. At either end of the list the arrow and page keys run no callback
// but still count as used and play the sound.
char MWinButton::PanelHandleKeyDown(int key) {
  MWinButtonPanel& p = panel_;
  MWin* mw = mwin_;
  FillStillExistsCheckInfo(1);
  char letter = 0;
  switch (key) {
    case MWIN_KEY_RETURN:
      PanelSetPos(p.pos, 2, 0);
      break;
    case MWIN_KEY_UP:
      if (p.pos > 0) PanelSetPos(p.pos - 1, 1, 2);
      break;
    case MWIN_KEY_DOWN:
      if (p.pos < p.num_entries - 1) PanelSetPos(p.pos + 1, 1, 2);
      break;
    case MWIN_KEY_PAGE_UP:
      if (p.pos > 0) PanelSetPos(p.pos - p.rows_per_page, 1, 2);
      break;
    case MWIN_KEY_PAGE_DOWN:
      if (p.pos < p.num_entries - 1) PanelSetPos(p.pos + p.rows_per_page, 1, 2);
      break;
    default: {
      // Type-ahead would replace a multiple selection, so such panels leave other keys unhandled.
      if (p.multiple) return 0;
      int found = -1;
      // Searches after the current entry and then wraps round, so repeating a letter walks through
      // its matches: with matches at 2, 5 and 9, entry 5 goes to 9 and then to 2. From entry 0 no
      // wrap is needed, as only the current entry was left out.
      for (int i = p.pos + 1; i < p.num_entries && found < 0; i++) {
        if (FirstLetterMatches(GetEntryText(i), key)) found = i;
      }
      for (int i = 0; p.pos > 0 && i <= p.pos && found < 0; i++) {
        if (FirstLetterMatches(GetEntryText(i), key)) found = i;
      }
      if (found < 0) return 0;
      letter = 1;
      PanelSetPos(found, 1, 0);
      // The callback inside PanelSetPos may have removed the button, and centring would then touch
      // freed members.
      if (!DoWeStillExist(1)) return 1;
      PanelCenterToPosIfPossible();
      break;
    }
  }
  if (!DoWeStillExist(1)) return letter;
  if (mw) mw->PlaySound(MWIN_SOUND_SELECTION);
  return 1;
}
