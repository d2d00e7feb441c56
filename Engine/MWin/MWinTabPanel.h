// MWinTabPanel (kind 15): the toolkit's table. A heading row and rows of
// cells in columns; the owner supplies every cell text through a callback by
// row and column (row -1 is the heading). Row selection in three modes (0
// single, 1 multiple with Shift/Ctrl, 2 toggle), a sort marker in the heading
// and a child vertical scrollbar ("MWIN_TP_VS_ID") that exists only while the
// rows do not fit on one page.
//
// The table never sorts: a heading click records the sort column and
// direction (GetSortInfo) and calls the button's callback with
// tab_panel_flags[2] = 1; the owner re-orders its data and redraws. A row
// click or SelectRow calls back with tab_panel_row, tab_panel_flags[0] = the
// row's selected state and tab_panel_flags[1] = the reason (1 click, 2 double
// click, or the caller's value).
#pragma once

#include <vector>

#include "MWinButton.h"

class MWinTabPanel;
class MWinVertScrollbar;

typedef const ENG_CHAR* (*MWIN_TABPANEL_ENTRY_CB)(int row, int column, MWinTabPanel* table);
typedef const ColourRGBA* (*MWIN_TABPANEL_BG_CB)(int row, int column, char* texture_num, MWinTabPanel* table);
typedef const ColourRGBA* (*MWIN_TABPANEL_TEXT_COLOUR_CB)(int row, int column, MWinTabPanel* table);
typedef const Vector2d* (*MWIN_TABPANEL_TEXT_SCALE_CB)(int row, int column, MWinTabPanel* table);

struct MWinTabPanelRowInfo {
  char selected;
};

struct MWinTabPanelColumnInfo {
  unsigned char percentage;
  float width;
  float x;
  int align;  // -1: the button's own
  char has_scale;
  float scale_x, scale_y;
  char has_colour;
  ColourRGBA colour;
  char hidden;
};

struct MWinTabPanelSortInfo {
  int main_column;
  char main_direction;
  int previous_column;
  char previous_direction;
};

struct MWinTabPanelPreferences {
  char heading, alternating, fill, selection, multiple, heading_sorts;
  float heading_height;
};

struct MWinTabPanelRenderPreferences {
  char draw_back;
  float side_margin, top_bottom_margin, heading_top_offset;
  char draw_dividers;
  float divider_top_inset, divider_bottom_inset;
  char draw_unselected;
  float row_back_alpha;
  char draw_heading_back;
  float heading_back_alpha;
};

struct MWinTabTextStyle {
  float sx, sy;
  ColourRGBA c;
};

class MWinTabPanel : public MWinButton {
 public:
  MWinTabPanel(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, float x, float y, float w,
               float h);
  ~MWinTabPanel() override;

  // rows_per_page above 0 is fixed; -2 and -3 fit at 0.66 and 0.4 of the
  // standard row height; anything else fits at the standard row height.
  char SetEntryCallback(int rows, int columns, int rows_per_page, MWIN_TABPANEL_ENTRY_CB cb);
  char SetNumRows(int n);
  void RemoveAllRows();
  void RemoveEntryCallbacks();
  void Reset();
  void Free();
  void SetEntryBgColourCallback(MWIN_TABPANEL_BG_CB cb) { bg_cb_ = cb; }
  void SetEntryTextColourCallback(MWIN_TABPANEL_TEXT_COLOUR_CB cb) { text_colour_cb_ = cb; }
  void SetEntryTextScaleCallback(MWIN_TABPANEL_TEXT_SCALE_CB cb) { text_scale_cb_ = cb; }
  void SetPreferences(char heading, char alternating, char fill, char selection, char multiple, char heading_sorts,
                      float heading_height);
  void SetPreferences(const MWinTabPanelPreferences* p);
  void SetRenderPreferences(const MWinTabPanelRenderPreferences* p);
  const MWinTabPanelRenderPreferences* GetRenderPreferences() const { return &render_; }
  void AllowSelection(char on) { selection_ = on; }
  void AllowMultipleRowsSelection(char mode);
  void AutoCalcColumnWidths(char on);
  char SetColumnWidthPercentage(int column, int percent);
  char SetColumnTextAlign(int column, MWinTextAlign align);
  char HideColumn(int column, char hidden);
  void SetTitleTextStyle(float sx, float sy, float r, float g, float b, float a);
  void SetRowTextStyle(int which, float sx, float sy, float r, float g, float b, float a);
  char SetColumnTextStyle(int column, float sx, float sy, float r, float g, float b, float a);
  void SetMainSortColumn(int column, char direction, char keep_previous);

  char SelectRow(int row, int how, char callback, char reason);
  void ClearSel();
  void SelectAll();
  int GetNumRows() const { return static_cast<int>(rows_.size()); }
  int GetNumColumns() const { return static_cast<int>(cols_.size()); }
  int GetNumSelectedRows() const;
  int GetFirstSelectedRow() const;
  int GetNthSelectedRowNumber(int n) const;
  char IsRowSelected(int row) const;
  char SetFirstSelectedRowNumberToColumnString(int column, const ENG_CHAR* text);
  const ENG_CHAR* GetEntryString(int row, int column);
  char RegisterIntVariable(int* v, char callback);
  char RegisterCharVariable(char* v, char callback);
  char UpdateFromRegisteredVariable(char callback);

  void SetFirstRowDisplayed(int row);
  int GetFirstDisplayedRow() const;
  int GetLastDisplayedRow() const;
  int GetNumDisplayedRows() const;
  int GetNthDisplayedRowNumber(int n) const { return GetFirstDisplayedRow() + n; }
  float GetFirstShownRow() const { return first_row_; }
  void CenterToRowIfPossible(int row);
  void CenterToFirstSelectedRowIfPossible() { CenterToRowIfPossible(GetFirstSelectedRow()); }
  void ShowFirstSelectedRow();
  char GetEntryDisplayedArea(int row, int column, Dimension* d) const;
  char GetNthDisplayedRowDimensionForColumn(int n, int column, Dimension* d) const;
  MWinTabPanelSortInfo* GetSortInfo() { return &sort_; }
  const MWinTabPanelColumnInfo* GetColumn(int c) const;
  const Dimension* GetRowsArea() const { return &rows_area_; }
  int GetRowsPerPage() const { return rows_per_page_; }
  float GetRowHeight() const { return row_height_; }
  MWinVertScrollbar* GetScrollbar() const { return bar_; }
  char CropToTableRowsArea(char below_heading);
  void RestoreAfterCrop();
  // Columns whose texts (heading and rows) a caller draws apart from the
  // rest of the table, over a picture of it (RenderTextsApart): Render
  // leaves them out while this is set. Null: none.
  void SetTextsApart(char (*apart)(int column, void* data), void* data);
  // The texts of the columns set apart, placed and clipped as Render places
  // and clips them; nothing when none are set apart.
  void RenderTextsApart();
  // The window pixels (x, y, width, height from the bottom left) holding all
  // that RenderTextsApart draws: the cells of the columns set apart, to which
  // it crops their texts. 0 when none are set apart or texts are not cropped.
  char GetTextsApartBox(int* box);
  void GetSidebarDimensions();
  void UpdateColumnWidths();
  void UpdateNumPerPageVar();
  char WantsScrollingInput(char flag) const { return flag == 1 && bar_ != nullptr; }

  void PositionUpdated() override;
  void Render() override;
  char HandleMouseButtonPressed(char button, char down, char c) override;
  char HandleMouseButtonDoubleClicked(char button) override;
  void HandleMouseButtonPressCanceled() override;
  void HandleMouseMove() override;
  char HandleMouseWheel(int amount) override;
  char HandleKeyDown(int key) override;
  char KeepFocusOnMouseMove() override;
  void Activate() override;
  void Deactivate() override;

 private:
  void RenderTableBacks();
  // The texts of the columns not set apart (apart_pass 0) or only of those (1).
  void RenderTableTexts(char apart_pass = 0);
  void MakeBar();
  void DeleteBar();
  void MoveSelection(int step);
  int ColumnAt(float px) const;
  void CallRow(int row, char reason);

  std::vector<MWinTabPanelRowInfo> rows_;
  std::vector<MWinTabPanelColumnInfo> cols_;
  int rows_per_page_ = 0;
  char rows_mode_ = 1;
  char heading_ = 0;
  MWinTabTextStyle heading_style_{1, 1, {1, 1, 1, 1}};
  MWinTabTextStyle row_style_[2] = {{1, 1, {1, 1, 1, 1}}, {1, 1, {1, 1, 1, 1}}};
  char selection_ = 1, multiple_ = 0, heading_sorts_ = 1, auto_widths_ = 1, full_width_ = 1, alternating_ = 1,
       fill_ = 1;
  MWinTabPanelRenderPreferences render_{1, 2, 2, 0, 1, 0, 0, 1, 0.75f, 1, 1};
  MWinTabPanelSortInfo sort_{-1, 0, -1, 0};
  char (*texts_apart_)(int column, void* data) = nullptr;
  void* texts_apart_data_ = nullptr;
  MWIN_TABPANEL_ENTRY_CB entry_cb_ = nullptr;
  MWIN_TABPANEL_BG_CB bg_cb_ = nullptr;
  MWIN_TABPANEL_TEXT_COLOUR_CB text_colour_cb_ = nullptr;
  MWIN_TABPANEL_TEXT_SCALE_CB text_scale_cb_ = nullptr;
  float first_row_ = 0;
  float row_height_ = 0;
  float heading_height_ = 0;
  Dimension rows_area_{0, 0, 0, 0};
  char scrolling_ = 0;
  char heading_pressed_ = 0;
  MWinVertScrollbar* bar_ = nullptr;
};
