/*
 * Shows a scrollable table of rows and columns, with an optional heading, whose texts are fetched
 * from an entry callback whenever they are needed; the panel itself keeps just the selection,
 * column layout and styles. SetEntryCallback has to come first, since it creates the rows and
 * columns the other calls work on. Changes of size, row count or margins run through
 * UpdateNumPerPageVar, GetSidebarDimensions and UpdateColumnWidths in that order, and drawing and
 * hit testing both read the geometry these leave behind. The scroll position first_row_ is a float
 * shared with the scrollbar, so the top row may be partly scrolled away. Mouse, wheel and keys end
 * in a scroll or in SelectRow, which reports to the button's callback.
 */
#include "MWinTabPanel.h"

#include <algorithm>
#include <cstring>

#include "EngDebug.h"
#include "MWin.h"
#include "MWinDevice.h"
#include "MWinScrollbar.h"
#include "MWinTextures.h"
#include "MWinWindow.h"

namespace {

// The standard row height of each screen layout.
const float kRowHeights[ENG_NUM_LAYOUTS] = {20, 32, 44, 18, 26};


}  // namespace

// The base is given the tab panel kind, which SelectRow checks before it touches a row.
MWinTabPanel::MWinTabPanel(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, float x, float y,
                           float w, float h)
    : MWinButton(mwin, id, group, MWIN_BT_TAB_PANEL, texbut, nullptr, x, y, w, h) {
  Reset();
}

MWinTabPanel::~MWinTabPanel() { DeleteBar(); }

// Returns the panel to its state before SetEntryCallback: rows, columns and entry callbacks are
// gone, and the selection, width and stripe flags come from the toolkit's settings, or are 1
// without them.
void MWinTabPanel::Reset() {
  rows_.clear();
  cols_.clear();
  rows_per_page_ = 0;
  rows_mode_ = 1;
  heading_ = 0;
  heading_style_ = MWinTabTextStyle{1, 1, {1, 1, 1, 1}};
  row_style_[0] = row_style_[1] = heading_style_;
  MWinSettings* s = mwin_ ? mwin_->GetSettings() : nullptr;
  char sel = s ? s->tab_panel_flags[0] : 1, widths = s ? s->tab_panel_flags[1] : 1;
  char full = s ? s->tab_panel_flags[2] : 1, alt = s ? s->tab_panel_flags[3] : 1;
  selection_ = sel;
  auto_widths_ = widths;
  full_width_ = full;
  alternating_ = alt;
  multiple_ = 0;
  heading_sorts_ = 1;
  fill_ = 1;
  MWinLayoutSettings* ls = GetLayoutSettings();
  render_ = MWinTabPanelRenderPreferences{1, 2, 2, 0, 1, ls ? ls->tab_divider_top_inset : 0,
                                          ls ? ls->tab_divider_bottom_inset : 0, 1, 0.75f, 1, 1};
  // Column -1 means no sorting: GetColumn then answers null and RenderTableBacks draws no arrow.
  sort_ = MWinTabPanelSortInfo{-1, 0, -1, 0};
  entry_cb_ = nullptr;
  bg_cb_ = nullptr;
  text_colour_cb_ = nullptr;
  text_scale_cb_ = nullptr;
  first_row_ = 0;
  row_height_ = 0;
  heading_height_ = 0;
  scrolling_ = 0;
  heading_pressed_ = 0;
  DeleteBar();
  if (mwin_ && mwin_->GetTextures()) {
    MakeBar();
    bar_->Hide();
  }
}

// Leaves the callbacks in place. With no columns left, SetNumRows refuses to work until
// SetEntryCallback has run again.
void MWinTabPanel::Free() {
  rows_.clear();
  cols_.clear();
}

// Does nothing when a bar exists, so GetSidebarDimensions can call it on each update. The position
// and range given here are placeholders which that method replaces.
void MWinTabPanel::MakeBar() {
  if (bar_ || !group_) return;
  bar_ = new MWinVertScrollbar(mwin_, "MWIN_TP_VS_ID", group_, MWIN_TEXBUT_DEFAULT, nullptr, 0, 0, 10, 10);
  bar_->SetValuesDouble(0, 1, 0.1, 0.01);
  bar_->SetPosDouble(0, 0, 0, 0);
}

// Clearing bar_ is essential, as the other methods test it to learn whether there is a bar.
void MWinTabPanel::DeleteBar() {
  if (!bar_) return;
  bar_->RemoveAllCallbacks();
  delete bar_;
  bar_ = nullptr;
}

// The old rows and columns go before the arguments are checked, so a failed call leaves an empty
// table. On success nothing is selected and the view starts at row 0.
char MWinTabPanel::SetEntryCallback(int rows, int columns, int rows_per_page, MWIN_TABPANEL_ENTRY_CB cb) {
  Free();
  if (columns < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid num cols %d (ID: %s)", columns, m_id);
    return 0;
  }
  if (rows < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "invalid num rows %d (ID: %s)", rows, m_id);
    return 0;
  }
  // A null cb keeps the callback from an earlier call, which lets a caller change the table's size
  // alone.
  if (cb) entry_cb_ = cb;
  if (!entry_cb_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Null callback entry (ID: %s)", m_id);
    return 0;
  }
  MWinTabPanelColumnInfo col{0, 0, 0, -1, 0, 1, 1, 0, {1, 1, 1, 1}, 0};
  cols_.assign(static_cast<size_t>(columns), col);
  rows_.assign(static_cast<size_t>(rows), MWinTabPanelRowInfo{0});
  // A positive count is fixed and the rows stretch to fill the area. Otherwise the count follows
  // the panel's height: -2 and -3 choose the two denser spacings in UpdateNumPerPageVar, other
  // values the standard one.
  if (rows_per_page > 0) {
    rows_per_page_ = rows_per_page;
    rows_mode_ = 0;
  } else {
    rows_mode_ = rows_per_page == -2 ? 2 : rows_per_page == -3 ? 3 : 1;
  }
  SetTextLanguageToken(nullptr);
  first_row_ = 0;
  UpdateNumPerPageVar();
  ready_ = 1;
  return 1;
}

// All rows are made anew, so the selection is lost even when the count stays the same. A negative
// n counts as 0.
char MWinTabPanel::SetNumRows(int n) {
  if (cols_.empty() || !entry_cb_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  rows_.assign(static_cast<size_t>(n < 0 ? 0 : n), MWinTabPanelRowInfo{0});
  // Pulls the view back when it would run past the new end: with 10 rows per page and first_row_
  // at 5, going to 12 rows gives 2, and going to 8 rows gives 0.
  if (first_row_ > 0 && first_row_ > static_cast<float>(n - rows_per_page_)) {
    first_row_ = n - rows_per_page_ > 0 ? static_cast<float>(n - rows_per_page_) : 0;
  }
  UpdateNumPerPageVar();
  return 1;
}

// Columns and callbacks stay, so SetNumRows can fill the table again. The recalculation finds that
// everything fits and removes the scrollbar.
void MWinTabPanel::RemoveAllRows() {
  rows_.clear();
  first_row_ = 0;
  GetSidebarDimensions();
}

// Rows and columns go too, so SetEntryCallback must be called with a real callback before the
// panel shows anything again.
void MWinTabPanel::RemoveEntryCallbacks() {
  entry_cb_ = nullptr;
  bg_cb_ = nullptr;
  text_colour_cb_ = nullptr;
  text_scale_cb_ = nullptr;
  Free();
  ready_ = 0;
}

void MWinTabPanel::SetPreferences(char heading, char alternating, char fill, char selection, char multiple,
                                  char heading_sorts, float heading_height) {
  heading_ = heading;
  alternating_ = alternating;
  fill_ = fill;
  selection_ = selection;
  AllowMultipleRowsSelection(multiple);
  heading_sorts_ = heading_sorts;
  MWinLayoutSettings* ls = GetLayoutSettings();
  // A height above 0 wins, otherwise the earlier height stays, and the layout's default is used if
  // there was none. Switching the heading off sets the height to 0, so switching it on again
  // without a height takes the default.
  if (heading_height > 0) {
    heading_height_ = heading_height;
  } else if (heading_height_ <= 0 && ls) {
    heading_height_ = ls->tab_heading_height;
  }
  if (!heading_) heading_height_ = 0;
  UpdateNumPerPageVar();
}

void MWinTabPanel::SetPreferences(const MWinTabPanelPreferences* p) {
  if (!p) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  SetPreferences(p->heading, p->alternating, p->fill, p->selection, p->multiple, p->heading_sorts,
                 p->heading_height);
}

// A negative value keeps the present one, so a caller can change a single field by setting the
// others to -1. The geometry is rebuilt at the end because the margins are part of it.
void MWinTabPanel::SetRenderPreferences(const MWinTabPanelRenderPreferences* p) {
  if (!p) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  auto keep_c = [](char v, char* dst) {
    if (v >= 0) *dst = v;
  };
  auto keep_f = [](float v, float* dst) {
    if (v >= 0) *dst = v;
  };
  keep_c(p->draw_back, &render_.draw_back);
  keep_f(p->side_margin, &render_.side_margin);
  keep_f(p->top_bottom_margin, &render_.top_bottom_margin);
  keep_f(p->heading_top_offset, &render_.heading_top_offset);
  keep_c(p->draw_dividers, &render_.draw_dividers);
  keep_f(p->divider_top_inset, &render_.divider_top_inset);
  keep_f(p->divider_bottom_inset, &render_.divider_bottom_inset);
  keep_c(p->draw_unselected, &render_.draw_unselected);
  keep_f(p->row_back_alpha, &render_.row_back_alpha);
  keep_c(p->draw_heading_back, &render_.draw_heading_back);
  keep_f(p->heading_back_alpha, &render_.heading_back_alpha);
  UpdateNumPerPageVar();
}

// A real change of mode drops the selection, while setting the same mode again keeps it. Mode 2
// makes each click toggle its row; keyboard movement and double clicks act on the selection only
// in mode 0.
void MWinTabPanel::AllowMultipleRowsSelection(char mode) {
  if (mode == multiple_) return;
  multiple_ = mode;
  for (MWinTabPanelRowInfo& r : rows_) r.selected = 0;
}

// Switching this off has no lasting effect while the visible columns' percentages are all 0,
// because UpdateColumnWidths then turns it on again.
void MWinTabPanel::AutoCalcColumnWidths(char on) {
  auto_widths_ = on;
  UpdateColumnWidths();
}

// A percentage of 0 marks a column that shares what the others leave over. The sum need not be
// 100, as UpdateColumnWidths scales it. Setting one ends the automatic widths.
char MWinTabPanel::SetColumnWidthPercentage(int column, int percent) {
  if (column < 0 || column >= GetNumColumns()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Column does not exist [%d]", column);
    return 0;
  }
  if (percent < 0 || percent > 100) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid percentage: [%d]", percent);
    return 0;
  }
  cols_[static_cast<size_t>(column)].percentage = static_cast<unsigned char>(percent);
  auto_widths_ = 0;
  UpdateColumnWidths();
  return 1;
}

char MWinTabPanel::SetColumnTextAlign(int column, MWinTextAlign align) {
  if (column < 0 || column >= GetNumColumns()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Column does not exist [%d]", column);
    return 0;
  }
  cols_[static_cast<size_t>(column)].align = align;
  return 1;
}

// A hidden column keeps its number and percentage, so the callbacks' column numbers don't shift.
// Its width becomes 0 and the visible columns share the space.
char MWinTabPanel::HideColumn(int column, char hidden) {
  if (column < 0 || column >= GetNumColumns()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Column does not exist [%d]", column);
    return 0;
  }
  cols_[static_cast<size_t>(column)].hidden = hidden;
  UpdateColumnWidths();
  return 1;
}

// Negative values keep what is set. Red, green and blue change together or not at all, while alpha
// is independent.
void MWinTabPanel::SetTitleTextStyle(float sx, float sy, float r, float g, float b, float a) {
  if (sx >= 0) heading_style_.sx = sx;
  if (sy >= 0) heading_style_.sy = sy;
  if (r >= 0 && g >= 0 && b >= 0) {
    heading_style_.c.r = r;
    heading_style_.c.g = g;
    heading_style_.c.b = b;
  }
  if (a >= 0) heading_style_.c.a = a;
}

// Style 0 is for even rows and 1 for odd ones; -1 sets both. Unlike the heading's style, the
// values are stored as given, so a negative one does not mean keep.
void MWinTabPanel::SetRowTextStyle(int which, float sx, float sy, float r, float g, float b, float a) {
  for (int i = 0; i < 2; i++) {
    if (which != -1 && which != i) continue;
    row_style_[i] = MWinTabTextStyle{sx, sy, {r, g, b, a}};
  }
}

// These factors multiply the row's style and leave the heading alone. The two flags let drawing
// skip the multiplication when all factors are 1.
char MWinTabPanel::SetColumnTextStyle(int column, float sx, float sy, float r, float g, float b, float a) {
  if (column < 0 || column >= GetNumColumns()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Column does not exist [%d]", column);
    return 0;
  }
  MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(column)];
  c.scale_x = sx;
  c.scale_y = sy;
  c.has_scale = sx != 1 || sy != 1;
  c.colour = ColourRGBA{r, g, b, a};
  c.has_colour = r != 1 || g != 1 || b != 1 || a != 1;
  return 1;
}

// This just records the order; the rows don't move, so the entry callback has to deliver them
// sorted. A negative column clears both sort levels and a negative direction keeps the present
// one.
void MWinTabPanel::SetMainSortColumn(int column, char direction, char keep_previous) {
  if (column < 0) {
    sort_ = MWinTabPanelSortInfo{-1, 0, -1, 0};
    return;
  }
  // The old main column becomes the second sort key: from column 2 in direction 1, a call with
  // column 4 and direction 0 leaves 4/0 as main and 2/1 as previous. Naming the same column again
  // must not overwrite the previous one.
  if (keep_previous && sort_.main_column != column && sort_.main_column >= 0) {
    sort_.previous_column = sort_.main_column;
    sort_.previous_direction = sort_.main_direction;
  }
  sort_.main_column = column;
  if (direction >= 0) sort_.main_direction = direction;
}

// The callback receives the row, its selected state after the change and the reason: 1 for a
// click, 2 for a double click, 0 for keys, the wheel and registered variables.
void MWinTabPanel::CallRow(int row, char reason) {
  if (!HasCallback()) return;
  MWinButtonCallbackInfo info;
  FillCallbackInfo(&info);
  info.tab_panel_row = row;
  info.tab_panel_flags[0] = row >= 0 && row < GetNumRows() ? rows_[static_cast<size_t>(row)].selected : 0;
  info.tab_panel_flags[1] = reason;
  CallCallback(&info);
}

// Changes this one row and leaves the others alone, so callers that want a single selection clear
// the old one first. A how of 1 or more selects, 0 deselects and a negative value toggles.
char MWinTabPanel::SelectRow(int row, int how, char callback, char reason) {
  if (kind_ != MWIN_BT_TAB_PANEL) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Button is not a panel");
    return 0;
  }
  if (rows_.empty()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No rows");
    return 0;
  }
  if (row < 0 || row >= GetNumRows()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad row number [%d]", row);
    return 0;
  }
  char& sel = rows_[static_cast<size_t>(row)].selected;
  sel = how >= 1 ? 1 : how == 0 ? 0 : !sel;
  // Scrolls just far enough to bring the row into view. With 5 rows per page, row 12 makes row 8
  // the first, so 8 to 12 are shown; a top row that is partly scrolled away is brought back whole.
  if (row < first_row_) {
    SetFirstRowDisplayed(row);
  } else if (rows_per_page_ > 0 && row >= first_row_ + rows_per_page_) {
    SetFirstRowDisplayed(row - rows_per_page_ + 1);
  }
  // The row number is written whatever the row's new state is. It has to fit the variable: row 300
  // in an unsigned char becomes 44.
  if (var_ptr_) {
    if (var_type_ == MWIN_VAR_CHAR) *static_cast<char*>(var_ptr_) = static_cast<char>(row);
    if (var_type_ == MWIN_VAR_UCHAR) *static_cast<unsigned char*>(var_ptr_) = static_cast<unsigned char>(row);
    if (var_type_ == MWIN_VAR_INT) *static_cast<int*>(var_ptr_) = row;
  }
  if (mwin_) mwin_->RenderNeeded();
  // The callback comes last because it may delete the panel; no member is used after it.
  if (callback) CallRow(row, reason);
  return 1;
}

// Neither the callback nor the registered variable hears of this change.
void MWinTabPanel::ClearSel() {
  for (MWinTabPanelRowInfo& r : rows_) r.selected = 0;
  if (mwin_) mwin_->RenderNeeded();
}

void MWinTabPanel::SelectAll() {
  for (MWinTabPanelRowInfo& r : rows_) r.selected = 1;
  if (mwin_) mwin_->RenderNeeded();
}

int MWinTabPanel::GetNumSelectedRows() const {
  int n = 0;
  for (const MWinTabPanelRowInfo& r : rows_) n += r.selected ? 1 : 0;
  return n;
}

int MWinTabPanel::GetFirstSelectedRow() const { return GetNthSelectedRowNumber(0); }

// n goes down only at selected rows, because the test before it fails for the others: with rows 2,
// 5 and 7 selected, n = 1 gives 5. Too few selected rows give -1.
int MWinTabPanel::GetNthSelectedRowNumber(int n) const {
  for (int i = 0; i < GetNumRows(); i++) {
    if (rows_[static_cast<size_t>(i)].selected && n-- == 0) return i;
  }
  return -1;
}

char MWinTabPanel::IsRowSelected(int row) const {
  return row >= 0 && row < GetNumRows() && rows_[static_cast<size_t>(row)].selected;
}

// Row -1 asks for the column's heading. The result is never null, so callers can compare or draw
// it directly.
const ENG_CHAR* MWinTabPanel::GetEntryString(int row, int column) {
  if (!entry_cb_ || column < 0 || column >= GetNumColumns() || row < -1 || row >= GetNumRows()) return "";
  const ENG_CHAR* t = entry_cb_(row, column, this);
  return t ? t : "";
}

// Selects the first row whose text matches exactly, without a callback. Rows selected earlier stay
// selected.
char MWinTabPanel::SetFirstSelectedRowNumberToColumnString(int column, const ENG_CHAR* text) {
  if (!text) return 0;
  for (int r = 0; r < GetNumRows(); r++) {
    if (std::strcmp(GetEntryString(r, column), text) == 0) {
      SelectRow(r, 1, 0, 0);
      return 1;
    }
  }
  return 0;
}

// The variable's present value is selected at once, so it should hold a valid row beforehand. With
// a bad row the call answers 0, yet the variable stays registered.
char MWinTabPanel::RegisterIntVariable(int* v, char callback) {
  if (!selection_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Selection not active");
    return 0;
  }
  if (!MWinButton::RegisterIntVariable(v, 1)) return 0;
  return UpdateFromRegisteredVariable(callback);
}

char MWinTabPanel::RegisterCharVariable(char* v, char callback) {
  if (!selection_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Selection not active");
    return 0;
  }
  if (!MWinButton::RegisterCharVariable(v)) return 0;
  return UpdateFromRegisteredVariable(callback);
}

// Reads the row in the variable's own type and adds it to the selection, scrolling to it if
// needed. Other selected rows are not cleared.
char MWinTabPanel::UpdateFromRegisteredVariable(char callback) {
  if (!selection_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Selection not active");
    return 0;
  }
  if (!var_ptr_) return 0;
  int row = var_type_ == MWIN_VAR_INT ? *static_cast<int*>(var_ptr_)
            : var_type_ == MWIN_VAR_UCHAR ? *static_cast<unsigned char*>(var_ptr_)
                                          : *static_cast<char*>(var_ptr_);
  return SelectRow(row, 1, callback, 0);
}

// Places a whole row at the top, dropping any fraction. The bar holds its own position, so it has
// to be told.
void MWinTabPanel::SetFirstRowDisplayed(int row) {
  if (row < 0 || row >= GetNumRows()) return;
  first_row_ = static_cast<float>(row);
  if (bar_ && scrolling_) bar_->SetPosDouble(first_row_, 0, 0, 0);
  if (mwin_) mwin_->RenderNeeded();
}

int MWinTabPanel::GetFirstDisplayedRow() const { return first_row_ < 0 ? 0 : static_cast<int>(first_row_); }

// Counts from the whole part of first_row_, so an extra row partly visible at the bottom is left
// out. First row 3 with 5 per page gives 7 in a table of 20 rows; an empty table gives -1, which
// makes GetNumDisplayedRows 0.
int MWinTabPanel::GetLastDisplayedRow() const {
  int last = GetFirstDisplayedRow() + rows_per_page_;
  if (last > GetNumRows()) last = GetNumRows();
  return last - 1;
}

int MWinTabPanel::GetNumDisplayedRows() const { return GetLastDisplayedRow() - GetFirstDisplayedRow() + 1; }

// With 50 rows and 10 per page, row 20 puts 15 at the top, row 48 is held at 40 and row 2 at 0.
// The test against 0 has to be last, since the one before goes negative when the table is shorter
// than a page.
void MWinTabPanel::CenterToRowIfPossible(int row) {
  if (row < 0 || row >= GetNumRows()) return;
  int first = row - rows_per_page_ / 2;
  if (first > GetNumRows() - rows_per_page_) first = GetNumRows() - rows_per_page_;
  if (first < 0) first = 0;
  first_row_ = static_cast<float>(first);
  if (bar_ && scrolling_) bar_->SetPosDouble(first_row_, 0, 0, 0);
}

// A row on the first page shows the table from its start instead of centring: with 10 per page,
// row 7 leaves row 0 at the top.
void MWinTabPanel::ShowFirstSelectedRow() {
  int row = GetFirstSelectedRow();
  if (row < 0) return;
  if (row < rows_per_page_) {
    first_row_ = 0;
    if (bar_ && scrolling_) bar_->SetPosDouble(0, 0, 0, 0);
  } else {
    CenterToRowIfPossible(row);
  }
}

const MWinTabPanelColumnInfo* MWinTabPanel::GetColumn(int c) const {
  if (c < 0 || c >= GetNumColumns()) return nullptr;
  return &cols_[static_cast<size_t>(c)];
}

// One row beyond each end is accepted, because a fractional scroll shows parts of such rows. The
// area is not clipped: with the rows' area at y = 100, rows 20 high and first_row_ at 2.5, row 3
// lies at 110 and row 2 at 90.
char MWinTabPanel::GetEntryDisplayedArea(int row, int column, Dimension* d) const {
  if (!d || column < 0 || column >= GetNumColumns()) return 0;
  if (row < GetFirstDisplayedRow() - 1 || row > GetLastDisplayedRow() + 1) return 0;
  const MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(column)];
  float frac = first_row_ - static_cast<float>(static_cast<int>(first_row_));
  *d = Dimension{rows_area_.x + render_.side_margin + c.x,
                 rows_area_.y + (static_cast<float>(row - static_cast<int>(first_row_)) - frac) * row_height_,
                 c.width, row_height_};
  return 1;
}

char MWinTabPanel::GetNthDisplayedRowDimensionForColumn(int n, int column, Dimension* d) const {
  if (column < 0 || column >= GetNumColumns()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Column does not exist");
    return 0;
  }
  if (rows_per_page_ <= 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s: NUM PER PAGE <= 0", m_id);
    return 0;
  }
  return GetEntryDisplayedArea(GetFirstDisplayedRow() + n, column, d);
}

// With below_heading off, the area begins higher by heading_height_ and so takes in the heading.
// Pair each call with RestoreAfterCrop.
char MWinTabPanel::CropToTableRowsArea(char below_heading) {
  if (!mwin_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwin.");
    return 0;
  }
  float top = below_heading ? rows_area_.y : rows_area_.y - heading_height_;
  MWinDeviceCropToArea(rows_area_.x, top, rows_area_.width, rows_area_.y + rows_area_.height - top);
  return 1;
}

// A panel that is itself cropped goes back to its drawn area instead of to no crop, so what is
// drawn next stays inside it.
void MWinTabPanel::RestoreAfterCrop() {
  if (NeedsCrop()) {
    MWinDeviceCropToArea(drawn_.x, drawn_.y, drawn_.width, drawn_.height);
  } else {
    MWinDeviceCropOff();
  }
}

// Derives the page size from the panel's height unless SetEntryCallback fixed it. In layout 0 a
// height of 200 gives 10 rows at the standard 20, and 15 in mode 2, where a row is 13.2. The
// result can be 0 for a very low panel, which the code that divides by it or draws with it must
// handle.
void MWinTabPanel::UpdateNumPerPageVar() {
  if (rows_mode_ != 0) {
    int layout = mwin_ ? mwin_->GetScreenLayout() : 0;
    float std_h = kRowHeights[layout >= 0 && layout < ENG_NUM_LAYOUTS ? layout : 0];
    float f = rows_mode_ == 2 ? (layout == 0 ? 0.66f : 0.8f) : rows_mode_ == 3 ? (layout == 0 ? 0.4f : 0.6f) : 1;
    rows_per_page_ = static_cast<int>(actual_.height / (std_h * f));
  }
  GetSidebarDimensions();
}

// Works out the rows' area first, then the row height, then whether a bar is needed, and the
// column widths last. A height of 222 with a heading of 20, no top offset and a bottom margin of 2
// leaves 200, so 10 rows are 20 high each.
void MWinTabPanel::GetSidebarDimensions() {
  MWinLayoutSettings* ls = GetLayoutSettings();
  float t = heading_ ? render_.heading_top_offset : render_.top_bottom_margin;
  float m = render_.side_margin, b = render_.top_bottom_margin;
  float H = heading_ ? heading_height_ : 0;
  rows_area_ = Dimension{actual_.x + m, actual_.y + t + H, actual_.width - 2 * m, actual_.height - t - H - b};
  row_height_ = rows_per_page_ >= 1 ? rows_area_.height / static_cast<float>(rows_per_page_) : rows_area_.height;
  // When all rows fit, the view must return to row 0, as there is no bar left to scroll back with.
  if (rows_per_page_ >= GetNumRows()) {
    scrolling_ = 0;
    first_row_ = 0;
    DeleteBar();
  } else if (ls) {
    scrolling_ = 1;
    MakeBar();
    if (bar_) {
      float bw = ls->sidebar_total_width;
      Dimension* o = GetOrigArea();
      // The bar is placed in the panel's original coordinates, not in actual_, because it works
      // out its own actual area before it is drawn.
      bar_->SetOrigPos(o->x + o->width - m - bw, o->y + t + H, bw, o->height - t - b - H);
      bar_->Show();
      // The range ends where the last page begins: 30 rows with 10 per page scroll from 0 to 20.
      bar_->SetValuesDouble(0, GetNumRows() - rows_per_page_, rows_per_page_, 1);
      // The bar works directly on first_row_, which is how dragging it moves the table and how
      // fractions get in.
      bar_->RegisterFloatVariable(&first_row_, 1, 0);
      // Narrowed before the widths are worked out, so that columns and row clicks end where the
      // bar begins.
      rows_area_.width -= bw;
      if (active_) bar_->Activate();
    }
  }
  UpdateColumnWidths();
}

// Shares the rows' width between the visible columns. Percentages are relative weights once they
// pass 100 or no column is left at 0.
void MWinTabPanel::UpdateColumnWidths() {
  float W = rows_area_.width - 2 * render_.side_margin;
  int visible = 0, zero = 0, sum = 0;
  for (const MWinTabPanelColumnInfo& c : cols_) {
    if (c.hidden) continue;
    visible++;
    sum += c.percentage;
    if (c.percentage == 0) zero++;
  }
  // With no percentages at all the sum would be a zero divisor, so the panel falls back to equal
  // widths.
  if (!auto_widths_ && sum == 0) auto_widths_ = 1;
  for (MWinTabPanelColumnInfo& c : cols_) {
    if (c.hidden || visible == 0) {
      c.width = 0;
    } else if (auto_widths_) {
      c.width = W / static_cast<float>(visible);
    } else if (sum < 100 && zero > 0) {
      // Columns at 0 split the rest evenly: a width of 400 with 50, 0 and 0 percent gives 200, 100
      // and 100.
      c.width = c.percentage > 0 ? c.percentage * W / 100
                                 : static_cast<float>(100 - sum) / static_cast<float>(zero) * W / 100;
    } else {
      // Scaled so that the columns fill the width exactly: 60 and 90 percent of 400 give 160 and
      // 240. A column at 0 gets no width here.
      c.width = c.percentage * W / static_cast<float>(sum);
    }
  }
  // Offsets count from the left edge of the first column, not from the panel. Hidden columns have
  // width 0 and leave no gap.
  float x = 0;
  for (MWinTabPanelColumnInfo& c : cols_) {
    c.x = x;
    x += c.width;
  }
}

void MWinTabPanel::PositionUpdated() {
  UpdateNumPerPageVar();
  MWinButton::PositionUpdated();
}

// Two side margins from the panel's edge is where drawing puts column 0, so hits and pictures
// agree. The right edge belongs to the next column; margins and the scrollbar give -1.
int MWinTabPanel::ColumnAt(float px) const {
  float x = actual_.x + render_.side_margin * 2;
  for (int i = 0; i < GetNumColumns(); i++) {
    const MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(i)];
    if (c.hidden) continue;
    if (px >= x + c.x && px < x + c.x + c.width) return i;
  }
  return -1;
}

// Offers the event to the scrollbar first, then to the heading, then to the rows. A bar being
// dragged gets it even when the usual checks refuse, so that a release outside the panel still
// ends the drag.
char MWinTabPanel::HandleMouseButtonPressed(char button, char down, char c) {
  if (!ShouldHandleMouseButtonPressed(button, down, c) && !(bar_ && bar_->IsDragging())) return 0;
  if (!mwin_) return 0;
  if (bar_ && (bar_->IsDragging() || (bar_->shown && bar_->IsMouseVieportCursorInButton()))) {
    bar_->Activate();
    char r = bar_->HandleMouseButtonPressed(button, down, c);
    drag_state_ = bar_->IsDragging();
    return r;
  }
  float px = 0, py = 0;
  mwin_->GetMousePos(&px, &py);
  // A heading click counts only when press and release both land on the heading; heading_pressed_
  // remembers the press. The release acts, the press is merely taken.
  if (heading_ && py < rows_area_.y && py >= actual_.y + render_.heading_top_offset && !drag_state_) {
    if (down) {
      heading_pressed_ = 1;
      return 1;
    }
    if (!heading_pressed_) return 1;
    heading_pressed_ = 0;
    int col = ColumnAt(px);
    if (col < 0) return 1;
    if (heading_sorts_) {
      // A second click on the same column reverses its direction. A new column starts in direction
      // 0 and the old one becomes the previous key.
      if (sort_.main_column == col) {
        sort_.main_direction = static_cast<char>(!sort_.main_direction);
      } else {
        SetMainSortColumn(col, 0, 1);
      }
    }
    // Also called when heading clicks don't sort. Row -1 and the third flag tell the receiver that
    // this was the heading and not a row.
    if (HasCallback()) {
      MWinButtonCallbackInfo info;
      FillCallbackInfo(&info);
      info.tab_panel_row = -1;
      info.tab_panel_flags[2] = 1;
      CallCallback(&info);
    }
    return 1;
  }
  heading_pressed_ = 0;
  char in_rows = px >= rows_area_.x && px < rows_area_.x + rows_area_.width && py >= rows_area_.y &&
                 py < rows_area_.y + rows_area_.height;
  if (!in_rows) return 0;
  if (down) return 1;
  if (drag_state_ || !selection_ || row_height_ <= 0) return 1;
  // The fraction of first_row_ takes part: at 2.5, a click 30 below the top with rows 20 high
  // gives 2.5 + 1.5, row 4. Clicks on the empty rows after the last one are taken but select
  // nothing.
  int row = static_cast<int>(first_row_ + (py - rows_area_.y) / row_height_);
  if (row < 0 || row >= GetNumRows()) return 1;
  if (multiple_ != 2 && !MWinSeamIsKeyDown(MWIN_KEY_SHIFT) && !MWinSeamIsKeyDown(MWIN_KEY_COMMAND)) {
    for (MWinTabPanelRowInfo& r : rows_) r.selected = 0;
  }
  // In mode 2 the -1 toggles the clicked row; otherwise the row is selected. Reason 1 marks a
  // mouse click.
  SelectRow(row, multiple_ == 2 ? -1 : 1, 1, 1);
  return 1;
}

char MWinTabPanel::HandleMouseButtonDoubleClicked(char button) {
  if (!ShouldHandleMouseButtonDoubleClicked(button)) return 0;
  if (bar_ && bar_->shown && bar_->IsMouseVieportCursorInButton()) return bar_->HandleMouseButtonDoubleClicked(button);
  // Reports the row that is already selected, with reason 2, instead of working out a row from the
  // pointer.
  if (selection_ && multiple_ == 0) SelectRow(GetFirstSelectedRow(), 1, 1, 2);
  return 1;
}

// Forgets a half-finished click or drag, so that a later release over the heading doesn't sort.
void MWinTabPanel::HandleMouseButtonPressCanceled() {
  if (bar_) bar_->HandleMouseButtonPressCanceled();
  heading_pressed_ = 0;
  drag_state_ = 0;
  pressed = 0;
}

void MWinTabPanel::HandleMouseMove() {
  if (bar_ && bar_->IsDragging()) bar_->HandleMouseMove();
}

// Serves single selection only. With nothing selected, a step down starts at the first row and a
// step up at the last. Steps are held at the ends: from row 3 of 8, a step of 10 reaches row 7.
void MWinTabPanel::MoveSelection(int step) {
  if (!selection_ || multiple_ != 0 || rows_.empty()) return;
  int old = GetFirstSelectedRow();
  int row = old + step;
  if (old < 0) row = step > 0 ? 0 : GetNumRows() - 1;
  if (row < 0) row = 0;
  if (row > GetNumRows() - 1) row = GetNumRows() - 1;
  // At either end nothing changes, so no callback is made.
  if (row == old) return;
  // SelectRow leaves other rows alone, so the old one has to be cleared here.
  if (old >= 0) rows_[static_cast<size_t>(old)].selected = 0;
  SelectRow(row, 1, 1, 0);
}

// Scrolls when there is a bar and otherwise moves the selection by one row, where a positive
// amount means up.
char MWinTabPanel::HandleMouseWheel(int amount) {
  if (!ShouldHandleMouseWheel()) return 0;
  if (bar_ && scrolling_) {
    bar_->Activate();
    char r = bar_->HandleMouseWheel(amount);
    // The bar has changed first_row_ through its registered variable, so the geometry is brought
    // up to date.
    GetSidebarDimensions();
    return r;
  }
  MoveSelection(amount > 0 ? -1 : 1);
  return 1;
}

// The arrow and page keys scroll the view in a table that has a bar, leaving the selection as it
// is, and move the selection in one that fits. Other keys go straight to PostHandleKeyDown.
char MWinTabPanel::HandleKeyDown(int key) {
  if (!ShouldHandleKeyDown()) return 0;
  int step = 0;
  switch (key) {
    case MWIN_KEY_UP: step = -1; break;
    case MWIN_KEY_DOWN: step = 1; break;
    case MWIN_KEY_PAGE_UP: step = -rows_per_page_; break;
    case MWIN_KEY_PAGE_DOWN: step = rows_per_page_; break;
    default: return PostHandleKeyDown(key, 0);
  }
  // Has to be noted before the key acts, because the callback from MoveSelection may delete this
  // panel. The check below then returns without using a member.
  FillStillExistsCheckInfo(0);
  if (scrolling_) {
    float f = first_row_ + static_cast<float>(step);
    float max = static_cast<float>(GetNumRows() - rows_per_page_);
    if (f > max) f = max;
    if (f < 0) f = 0;
    if (f != first_row_) {
      first_row_ = f;
      if (bar_) bar_->SetPosDouble(f, 0, 0, 0);
      GetSidebarDimensions();
    }
  } else {
    MoveSelection(step);
  }
  if (!DoesButtonStillExist(0, this)) return 1;
  return PostHandleKeyDown(key, 1);
}

// During a drag the pointer may leave the panel without the bar losing it.
char MWinTabPanel::KeepFocusOnMouseMove() { return bar_ && bar_->IsDragging(); }

void MWinTabPanel::Activate() {
  MWinButton::Activate();
  if (bar_ && scrolling_) bar_->Activate();
}

void MWinTabPanel::Deactivate() {
  if (bar_) bar_->Deactivate();
  heading_pressed_ = 0;
  MWinButton::Deactivate();
}

// Draws from back to front: panel, rows, texts, the extra callback's picture, then the bar. Past
// the first test, the crop set up by PrepareForRender must be undone at the end.
void MWinTabPanel::Render() {
  if (!on_screen_ || !PrepareForRender()) return;
  MWinTextureState state = GetRenderState();
  if (render_.draw_back) RenderNormalBack(state);
  RenderTableBacks();
  RenderTableTexts();
  if (extra_render_cb_) extra_render_cb_(this, &actual_, state, extra_render_int_, extra_render_user_);
  if (bar_ && bar_->shown) {
    // The table passes and the extra callback may have changed the crop, so it is set again before
    // the bar is drawn.
    bar_->UpdateActualArea();
    CropRenderAreaToWindow();
    bar_->Render();
  }
  RestoreAfterRenderAreaCrop();
}

void MWinTabPanel::RenderTableBacks() {
  MWinTextures* tex = mwin_ ? mwin_->GetTextures() : nullptr;
  MWinLayoutSettings* ls = GetLayoutSettings();
  if (!tex || !ls) return;
  float m = render_.side_margin;
  auto std_num = [&](int n) { return tex->GetStandardTexButNum(static_cast<MWinStdTexBut>(n)); };
  if (heading_) {
    if (render_.draw_heading_back) {
      ColourRGBA white{1, 1, 1, render_.heading_back_alpha};
      tex->DrawTextureButton(std_num(MWIN_STD_TEX_TABPANEL_HEADING),
                             enabled_ ? MWIN_TEX_STATE_NORMAL : MWIN_TEX_STATE_DISABLED, actual_.x + m,
                             actual_.y + render_.heading_top_offset, actual_.width - 2 * m, heading_height_, &white);
    }
    const MWinTabPanelColumnInfo* c = GetColumn(sort_.main_column);
    if (c && !c->hidden) {
      // The arrow is a third of the heading's height, centred, and ends 4 short of the column's
      // right edge. A heading 21 high gives an arrow of 7 placed 7 below its top.
      float s = heading_height_ / 3;
      float x = actual_.x + 2 * m + c->x + c->width - s - 4;
      float y = actual_.y + render_.heading_top_offset + (heading_height_ - s) / 2;
      tex->DrawTextureButton(std_num(sort_.main_direction ? MWIN_STD_TEX_UP_ARROW : MWIN_STD_TEX_DOWN_ARROW),
                             MWIN_TEX_STATE_NORMAL, x, y, s, s, nullptr);
    }
  }
  if (rows_per_page_ < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "%s: NUM PER PAGE <= 0", m_id);
    return;
  }
  char crop = MWinDeviceOn() && mwin_->IsCropButtonsOn();
  // A fractional scroll draws the first row starting above the area and the last one ending below
  // it; the crop cuts both.
  if (crop) MWinDeviceCropToArea(rows_area_.x, rows_area_.y, rows_area_.width, rows_area_.height);
  int first = static_cast<int>(first_row_);
  float frac = first_row_ - static_cast<float>(first);
  const ColourRGBA* tint = nullptr;
  ColourRGBA alpha{1, 1, 1, render_.row_back_alpha};
  if (render_.row_back_alpha >= 0 && render_.row_back_alpha < 1) tint = &alpha;
  // Runs one row past the page to fill the gap at the bottom: first_row_ at 2.5 with 10 per page
  // draws rows 2 to 12.
  for (int r = first; r <= first + rows_per_page_; r++) {
    int num;
    if (r < GetNumRows()) {
      num = rows_[static_cast<size_t>(r)].selected ? MWIN_STD_TEX_TABPANEL_ROW_SEL
            : (alternating_ && (r % 2))            ? MWIN_STD_TEX_TABPANEL_ROW_BACK_2
                                                   : MWIN_STD_TEX_TABPANEL_ROW_BACK_1;
      // Skipping an unselected row also skips its bg_cb_ calls further down.
      if (num != MWIN_STD_TEX_TABPANEL_ROW_SEL && !render_.draw_unselected) continue;
    } else {
      if (!fill_ || !render_.draw_unselected) continue;
      num = MWIN_STD_TEX_TABPANEL_ROW_EMPTY;
    }
    float y = (static_cast<float>(r - first) - frac) * row_height_ + rows_area_.y;
    if (full_width_) {
      tex->DrawTextureButton(std_num(num), MWIN_TEX_STATE_NORMAL, rows_area_.x, y, rows_area_.width, row_height_,
                             tint);
    } else {
      for (const MWinTabPanelColumnInfo& c : cols_) {
        if (c.hidden) continue;
        tex->DrawTextureButton(std_num(num), MWIN_TEX_STATE_NORMAL, rows_area_.x + m + c.x, y, c.width,
                               row_height_, tint);
      }
    }
    if (bg_cb_ && r < GetNumRows()) {
      for (int ci = 0; ci < GetNumColumns(); ci++) {
        const MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(ci)];
        if (c.hidden) continue;
        char t = static_cast<char>(255);
        const ColourRGBA* col = bg_cb_(r, ci, &t, this);
        // Read as unsigned because the preset 255 would be -1 in a signed char and pass the range
        // test. Left unset, it is meant to draw nothing.
        unsigned char tn = static_cast<unsigned char>(t);
        if (col && tn < MWIN_NUM_STD_TEXBUTS) {
          tex->DrawTextureButton(std_num(tn), MWIN_TEX_STATE_NORMAL, rows_area_.x + m + c.x, y, c.width,
                                 row_height_, col);
        }
      }
    }
  }
  // The rows' crop has to end here, since the dividers reach up into the heading.
  if (crop) RestoreAfterCrop();
  if (render_.draw_dividers && full_width_ && GetNumColumns() > 1 && ls->tab_divider_width > 0) {
    ColourRGBA half{1, 1, 1, 0.5f};
    float top = heading_ ? actual_.y + render_.heading_top_offset : rows_area_.y;
    float bottom = rows_area_.y + rows_area_.height;
    for (int ci = 0; ci + 1 < GetNumColumns(); ci++) {
      const MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(ci)];
      if (c.hidden) continue;
      // Centres the line on the column's right edge: an edge at 150 with a width of 2 covers 149
      // to 151.
      float x = rows_area_.x + m + c.x + c.width - ls->tab_divider_width / 2;
      tex->DrawTextureButton(std_num(MWIN_STD_TEX_TABPANEL_VERT_DIV), MWIN_TEX_STATE_NORMAL, x,
                             top + render_.divider_top_inset, ls->tab_divider_width,
                             bottom - top - render_.divider_top_inset - render_.divider_bottom_inset, &half);
    }
  }
}

// For columns where apart answers nonzero, Render leaves the texts out and RenderTextsApart draws
// them. A null function puts all texts back into Render. The data pointer is kept and passed to
// each call, so it must stay valid as long as the function is set.
void MWinTabPanel::SetTextsApart(char (*apart)(int column, void* data), void* data) {
  texts_apart_ = apart;
  texts_apart_data_ = data;
}

// Sets up 2D drawing and the crop itself, so it doesn't depend on being called from Render.
// MWinDeviceEnd2D needs the answer from MWinDeviceBegin2D, also when preparing fails.
void MWinTabPanel::RenderTextsApart() {
  if (!texts_apart_ || !on_screen_) return;
  const char switched = MWinDeviceBegin2D();
  if (PrepareForRender()) {
    RenderTableTexts(1);
    RestoreAfterRenderAreaCrop();
  }
  MWinDeviceEnd2D(switched);
}

// Answers 0 when no visible column is drawn apart, or when cropping is off and the texts would
// have no fixed bounds. One box spans all such columns, including those between them: columns at
// 100 to 150 and 200 to 260 give 100 to 260.
char MWinTabPanel::GetTextsApartBox(int* box) {
  if (!texts_apart_ || !on_screen_ || !mwin_ || !MWinDeviceOn() || !mwin_->IsCropButtonsOn()) return 0;
  // The apart columns' cells as RenderTableTexts places them: the heading's
  // and the rows', which it clips to the rows' area.
  const float m = render_.side_margin;
  float x0 = 0, x1 = 0;
  char any = 0;
  for (int ci = 0; ci < GetNumColumns(); ci++) {
    const MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(ci)];
    if (c.hidden || !texts_apart_(ci, texts_apart_data_)) continue;
    const float left = rows_area_.x + m + c.x;
    // The first column found sets both ends; taking the minimum with the starting 0 would stretch
    // the box to the left edge.
    x0 = any ? std::min(x0, left) : left;
    x1 = any ? std::max(x1, left + c.width) : left + c.width;
    any = 1;
  }
  if (!any || x1 <= x0) return 0;
  float y0 = rows_area_.y;
  const float y1 = rows_area_.y + rows_area_.height;
  if (heading_) y0 = std::min(y0, actual_.y + render_.heading_top_offset);
  if (y1 <= y0) return 0;
  const char switched = MWinDeviceBegin2D();
  char ok = 0;
  // The box is asked for under the same preparation that RenderTextsApart draws with, so that the
  // two match.
  if (PrepareForRender()) {
    ok = MWinDeviceCropBoxOfArea(x0, y0, x1 - x0, y1 - y0, box);
    RestoreAfterRenderAreaCrop();
  }
  MWinDeviceEnd2D(switched);
  return ok;
}

// Draws one of two sets of columns: the ordinary ones, or with apart_pass the ones chosen through
// SetTextsApart. The font is shared, so its base scale is read first, each cell multiplies from
// that base, and the scale is put back at the end.
void MWinTabPanel::RenderTableTexts(char apart_pass) {
  EngFont* font = GetTextFont();
  if (!font || !mwin_ || cols_.empty() || (rows_.empty() && !heading_) || row_height_ <= 0) return;
  UpdateTextFontColourAndScale();
  float base_x = 1, base_y = 1;
  MWinDeviceFontGetScale(font, &base_x, &base_y);
  ColourRGBA base_c = GetEffectiveTextColour();
  float m = render_.side_margin;
  char crop = MWinDeviceOn() && mwin_->IsCropButtonsOn();
  auto draw_cell = [&](int row, int ci, const Dimension& cell, const Dimension& clip, const MWinTabTextStyle& style) {
    const char apart = texts_apart_ && texts_apart_(ci, texts_apart_data_);
    if (apart != apart_pass) return;
    const MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(ci)];
    float sx = base_x * style.sx, sy = base_y * style.sy;
    // Asked for the heading as well, with row -1, whereas the column's own factors apply to rows
    // only.
    const Vector2d* v = text_scale_cb_ ? text_scale_cb_(row, ci, this) : nullptr;
    if (v) {
      sx *= v->x;
      sy *= v->y;
    }
    if (row >= 0 && c.has_scale) {
      sx *= c.scale_x;
      sy *= c.scale_y;
    }
    // A colour from the callback replaces the base colour times the style. The column's colour
    // still tints it, but the callback's alpha is kept. Without a callback, red 0.8 with style 0.5
    // and column 0.5 becomes 0.2.
    const ColourRGBA* cc = text_colour_cb_ ? text_colour_cb_(row, ci, this) : nullptr;
    ColourRGBA col = cc ? *cc
                        : ColourRGBA{base_c.r * style.c.r, base_c.g * style.c.g, base_c.b * style.c.b,
                                     base_c.a * style.c.a};
    if (row >= 0 && c.has_colour) {
      col.r *= c.colour.r;
      col.g *= c.colour.g;
      col.b *= c.colour.b;
      if (!cc) col.a *= c.colour.a;
    }
    MWinDeviceFontSetScale(font, sx, sy);
    MWinDeviceFontSetColour(font, col);
    if (crop) MWinDeviceCropToArea(clip.x, clip.y, clip.width, clip.height);
    // A column without a valid alignment of its own uses the button's.
    MWinTextAlign a = c.align >= 0 && c.align <= 2 ? static_cast<MWinTextAlign>(c.align) : align_;
    mwin_->RenderText(font_num_, a, text_margin_, &cell, nullptr, GetEntryString(row, ci), 0, 1, shrink_to_fit_);
  };
  if (heading_) {
    for (int ci = 0; ci < GetNumColumns(); ci++) {
      const MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(ci)];
      if (c.hidden) continue;
      Dimension cell{rows_area_.x + m + c.x, actual_.y + render_.heading_top_offset, c.width, heading_height_};
      draw_cell(-1, ci, cell, cell, heading_style_);
    }
  }
  int first = static_cast<int>(first_row_);
  float frac = first_row_ - static_cast<float>(first);
  for (int r = first; r <= first + rows_per_page_ && r < GetNumRows(); r++) {
    float y = (static_cast<float>(r - first) - frac) * row_height_ + rows_area_.y;
    if (y < 0 || y >= 640 - row_height_) continue;
    for (int ci = 0; ci < GetNumColumns(); ci++) {
      const MWinTabPanelColumnInfo& c = cols_[static_cast<size_t>(ci)];
      if (c.hidden) continue;
      Dimension cell{rows_area_.x + m + c.x, y, c.width, row_height_};
      // Cuts a partly scrolled row at the area's edges: a cell from 90 to 110 in an area starting
      // at 100 is clipped to 100 to 110. The full cell still goes to draw_cell, so the text keeps
      // its place while it scrolls.
      float top = cell.y < rows_area_.y ? rows_area_.y : cell.y;
      float bottom = cell.y + cell.height > rows_area_.y + rows_area_.height ? rows_area_.y + rows_area_.height
                                                                             : cell.y + cell.height;
      Dimension clip{cell.x, top, cell.width, bottom - top};
      draw_cell(r, ci, cell, clip, row_style_[r % 2]);
    }
  }
  if (crop) RestoreAfterCrop();
  MWinDeviceFontSetScale(font, base_x, base_y);
  UpdateTextFontColourAndScale();
}
