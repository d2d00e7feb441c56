// The Boards page.
#include "SetsCC.h"

#include <cstring>

#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngTexture.h"
#include "EngTga.h"
#include "EngWindow.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinWindow.h"
#include "Sets.h"
#include "SetsEditCC.h"

using namespace sets_layout;

namespace {

const euint kBoardEditorScreen = 0x6D534544;  // 'mSED'

// The popup calls a plain function, so the page travels as the data pointer and is cast back here.
// The page must therefore still exist when the popup is answered.
void AfterCreateTrampoline(MWin*, signed char result, void* data) {
  if (!data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data");
    return;
  }
  static_cast<SetsCC*>(data)->AfterCreatePopupCB(result);
}

void AfterDeleteTrampoline(MWin*, signed char result, void* data) {
  if (!data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data");
    return;
  }
  static_cast<SetsCC*>(data)->AfterDeleteCB(result);
}

// A language text, or the fallback when the token is missing.
const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringIfExists(token, fallback); }

}  // namespace

SetsCC::SetsCC(Sets* sets, const ModuleGameHooks* hooks, EngUInt8* texture_quality)
    : sets_(sets), hooks_(hooks), quality_(texture_quality) {
  if (!sets_) DebugErrorAlt(__PRETTY_FUNCTION__, "No sets");
  EngDeviceResetViewportStruct(&viewport_);
  new_name_[0] = 0;
}

SetsCC::~SetsCC() { DestroyGraphics(); }

const ENG_CHAR* SetsCC::SetsControlFillPanelCB(int entry, MWinButton*, void* user) {
  const Sets* sets = static_cast<const Sets*>(user);
  const char* name = sets ? sets->GetSetName(entry) : nullptr;
  return name ? name : "";
}

MWinButton* SetsCC::PreviewFrame() const {
  if (Control(RenderBg)) return Control(RenderBg);
  return editor_ ? editor_->Control(sets_edit_layout::RenderBg) : nullptr;
}

// Brings the page up once its controls are in the window, and runs again when the board editor
// hands the window back. The set list is read first because the buttons, the panel and the preview
// all depend on the count and the current index.
void SetsCC::StartingCB(void*) {
  MWinWindow* w = Control(Bg) ? Control(Bg)->GetWindow() : MainWin;
  if (!w) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No main window");
    return;
  }
  MainWin = w;
  if (!sets_) return;
  sets_->GetSetsDesktop();
  SetupButtons();
  // Without hooks the page acts as in state 2, the state in which RenderCB draws the live preview.
  char state = hooks_ ? hooks_->GameState() : 2;
  if (state == 2 && hooks_) {
    hooks_->UpdateLights();
    hooks_->SetCamera(10);
  }
  SetupPanel();
  if (MWinButton* q = Control(TexQual)) {
    q->ChoiceSetStringsLanguageToken(3, "Boards_TexQualList");
    // The choice is bound to the caller's own byte, so by the time ButtonsCallback sees this
    // control the new quality can be read through quality_.
    if (quality_) q->ChoiceRegisterCharVariable(reinterpret_cast<char*>(quality_), 0);
  }
  if (state == 2) {
    CreateGraphics(1);
    UpdateMenuBgTex();
  } else if (Control(RenderBg) && Control(Bg)) {
    // With no live preview the frame takes over the whole area of Bg and is hidden, which also
    // makes RenderCB skip it.
    Control(RenderBg)->SetOrigArea(Control(Bg)->GetOrigArea());
    Control(RenderBg)->Hide();
  }
  ModulePlaceInOptions(Control(Bg));
  view_flag_ = 0;
  if (state == 2) UpdateViewport();
}

void SetsCC::SetupButtons() {
  if (!sets_) return;
  EngInt16* cur = sets_->GetCurSetVarDesktop();
  // An index left outside the list, for example 7 when only 7 sets remain, falls back to the first
  // set before anything reads that set.
  if (*cur < 0 || *cur >= sets_->GetNumSets()) *cur = 0;
  sets_->GetSetsDesktop();
  char built_in = *cur < SETS_NUM_BUILT_IN;
  // Built-in sets come first in the list, so an index below SETS_NUM_BUILT_IN can be neither
  // deleted nor edited.
  for (int id : {Delete, Edit}) {
    if (MWinButton* b = Control(id)) built_in ? b->Disable() : b->Enable();
  }
  // The list holds at most 50 sets, indexes 0 to 49; with 49 sets one more can still be made.
  // CreateCB checks the same limit again, and EditCB and DeleteCB refuse an index above 49.
  if (MWinButton* b = Control(Create)) sets_->GetNumSets() > 49 ? b->Disable() : b->Enable();
}

void SetsCC::SetupPanel() {
  MWinButton* p = Control(Set);
  if (!p || !sets_) return;
  int n = sets_->GetNumSets();
  // The second count is capped at 10: 4 sets give 4, 23 sets give 10. The names are fetched
  // through the callback with sets_ as its user pointer, so the panel needs no copy of the list
  // here.
  p->PanelSetStringsCallback(n, n < 10 ? n : 10, SetsControlFillPanelCB, sets_);
  p->PanelRegisterInt16Variable(sets_->GetCurSetVarDesktop(), 0);
  p->PanelCenterToPosIfPossible();
}

char SetsCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  // Once EditCB has put the editor's controls into this window, this page has no Edit control and
  // the editor has its Which control. Clicks that still arrive here are then passed on to the
  // editor.
  if (!Control(Edit) && editor_ && editor_->Control(sets_edit_layout::Which)) {
    return editor_->ButtonsCallback(button, info);
  }
  if (!button) return 0;
  if (button == Control(Set)) {
    // The panel writes the chosen index into the registered variable itself, so what is left is to
    // refresh the buttons for that set and load its board.
    SetupButtons();
    UpdateBoard();
  } else if (button == Control(TexQual)) {
    if (sets_ && quality_) sets_->BoardSetupTableAndBackgroundTexturesQuality(*quality_);
    UpdateBoard();
  } else if (button == Control(TexQualInfo)) {
    if (mwin_) {
      mwin_->PopupMessage(Text("Boards_TexQualText", "Board Texture Quality"),
                          Text("Boards_TexQualTextMessage", ""));
    }
  } else if (button == Control(Create)) {
    CreateCB();
  } else if (button == Control(Edit)) {
    EditCB();
  } else if (button == Control(Delete)) {
    DeleteCB();
  } else if (MainWin && button == MainWin->GetHideButton()) {
    DoneCB(1);
  } else {
    return 0;
  }
  return 1;
}

void SetsCC::UpdateBoard() {
  if (!sets_) return;
  // The set must be loaded before the background and the table, since both are built from the
  // current set's fields.
  sets_->LoadCurSetDesktop();
  if (hooks_) hooks_->SetClearColour(255);
  UpdateBgTex();
  sets_->BoardLoadTable();
}

void SetsCC::UpdateBgTex() {
  if (!sets_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  sets_->BoardLoadBackgroundTexture();
  UpdateMenuBgTex();
}

char SetsCC::CreateGraphics(char reload_list) {
  if (!sets_) return 1;
  if (reload_list) sets_->GetSetsDesktop();
  // The swatch is made only for a plain background, when there is a device and no usable swatch
  // yet. If the texture cannot be created the swatch stays not OK, and the users of it test IsOk
  // before touching it.
  if (sets_->GetCurrentSetDesktop()->bg_type == 0 && (!swatch_ || !swatch_->IsOk()) && eng_main_device) {
    if (!swatch_) swatch_ = new EngTexture();
    // The object may be left over from a texture that is no longer usable, so it is emptied before
    // being created again.
    swatch_->Destroy();
    if (swatch_->CreateEmptyTexture(256, 256, 1)) {
      EngTga grey(256, 256, 32, 0.5f, 0.5f, 0.5f, 1);
      grey.FillTexture(swatch_);
    }
  }
  return 1;
}

void SetsCC::DestroyGraphics() {
  delete swatch_;
  swatch_ = nullptr;
}

void SetsCC::UpdateMenuBgTex() {
  // The frame's picture: the colour swatch for a plain background, else the
  // background texture; RenderCB draws it inside the frame.
  if (!sets_ || !PreviewFrame()) return;
  const SetDesktop* s = sets_->GetCurrentSetDesktop();
  if (s->bg_type == 0) {
    // Makes the swatch if needed, without reading the set list again; the fill below then paints
    // it in the set's first background colour.
    CreateGraphics(0);
    if (swatch_ && swatch_->IsOk()) {
      swatch_->SetColour(1, 1, 1, 1);
      EngTga fill(256, 256, 32, s->bg_col1[0], s->bg_col1[1], s->bg_col1[2], 1);
      fill.FillTexture(swatch_);
    }
  }
}

EngDeviceViewport SetsCC::ComputeViewport(int x, int y, int w, int h, int window_width, int window_height) {
  EngDeviceViewport v;
  EngDeviceResetViewportStruct(&v);
  // The 4 units come off in 640 x 480 space, before scaling, and the multiplication comes before
  // the integer division so that small values do not drop to 0. A frame at 20, 40 of 200 x 150 in
  // a 1280 x 960 window gives x 24 * 1280 / 640 = 48, y 88, width 384 and height 284.
  x += 4;
  y += 4;
  w -= 8;
  h -= 8;
  v.x = x * window_width / 640;
  v.y = y * window_height / 480;
  v.width = w * window_width / 640;
  v.height = h * window_height / 480;
  v.min_depth = 0;
  v.max_depth = 1;
  return v;
}

void SetsCC::UpdateViewport() {
  MWinButton* frame = PreviewFrame();
  if (!frame) return;
  int x, y, w, h;
  frame->GetActualPos(&x, &y, &w, &h);
  viewport_ = ComputeViewport(x, y, w, h, eng_main_window_width, eng_main_window_height);
}

void SetsCC::RenderCB(MWinRenderStage stage) {
  if (stage != 1 || !eng_main_device || (hooks_ && hooks_->GameState() != 2)) return;
  // While the editor has the window and its file chooser is open, the preview is left out.
  if (!Control(Edit) && editor_ && editor_->IsChoosingFile()) return;
  MWinButton* frame = PreviewFrame();
  if (!frame || !frame->shown) return;
  // The frame's picture: the background (or its colour) behind the table.
  EngTexture* picture = nullptr;
  if (sets_ && sets_->GetCurrentSetDesktop()->bg_type == 0) {
    picture = swatch_;
  } else if (sets_) {
    picture = sets_->GetBackgroundTexture();
  }
  if (picture && picture->IsOk()) {
    float x, y, w, h;
    frame->GetActualPos(&x, &y, &w, &h);
    eng_main_device->PrepareFor2D(1);
    picture->PositionRatioedAndDraw(x + 4, y + 4, w - 8, h - 8);
    eng_main_device->RestoreAfter2D();
    // The background texture was squeezed into the frame for this draw, so it goes back to the
    // full 640 x 480 area. The swatch is used for the preview alone and needs no such step. A
    // picture implies that sets_ is not null.
    if (sets_->GetCurrentSetDesktop()->bg_type != 0) picture->PositionRatioed(0, 0, 640, 480);
  }
  // The table is drawn through the viewport last worked out by UpdateViewport, so that must run
  // again when the frame or the window size changes. Full screen is restored afterwards for
  // whatever draws next.
  eng_main_device->SetViewportToViewportStruct(&viewport_);
  if (hooks_) hooks_->RenderBoardOnly();
  eng_main_device->SetViewportFullScreen();
}

void SetsCC::RestoreBgTex() {
  if (!sets_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No sets");
    return;
  }
  if (EngTexture* t = sets_->GetBackgroundTexture()) {
    if (t->IsOk()) t->PositionRatioed(0, 0, 640, 480);
  }
}

void SetsCC::CreateCB() {
  if (!sets_ || !mwin_) return;
  sets_->GetSetsDesktop();
  if (sets_->GetNumSets() > 49) {
    mwin_->PopupMessage(Text("Boards_CreateNew", "Create New Board"), Text("Boards_NoMoreBoards", ""));
    return;
  }
  new_name_[0] = 0;
  mwin_->PopupGetTextSetType_Mobile(0, 0, 1);
  // The name arrives later, in AfterCreatePopupCB, so the popup writes into a member buffer and
  // not a local one.
  mwin_->PopupGetText(Text("Boards_CreateNew", "Create New Board"), Text("Boards_EnterName", "Enter a name:"),
                      new_name_, sizeof(new_name_), AfterCreateTrampoline, this);
}

void SetsCC::AfterCreatePopupCB(signed char result) {
  if (result != 1 || !sets_) return;
  sets_->GetSetsDesktop();
  if (new_name_[0] == 0 || new_name_[0] == '\t' || new_name_[0] == ' ') {
    if (mwin_) mwin_->PopupMessage(nullptr, "Invalid new board name");
    return;
  }
  int made = sets_->CreateNewSetDesktop(new_name_);
  if (made == -1) {
    if (mwin_) mwin_->PopupMessage(nullptr, "This board already exists.\n\nChoose another name.");
    return;
  }
  if (made == 0) {
    // The name may also have failed the file-name rule, which the log names.
    if (mwin_) mwin_->PopupMessage(nullptr, "Error creating new board.\n\nSee log file for more details.");
    return;
  }
  // The list is read again so that the lookup by name and the count below include the new set.
  sets_->GetSetsDesktop();
  EngInt16* cur = sets_->GetCurSetVarDesktop();
  EngInt16 remembered = *cur;
  int n = sets_->GetSetNumFromNameDesktop(new_name_);
  if (n >= SETS_NUM_BUILT_IN && n < sets_->GetNumSets()) {
    *cur = static_cast<EngInt16>(n);
    UpdateBoard();
    // Part 1 is the table, so the editor opens on the new set's table and not on its background.
    if (editor_) editor_->SetPart(1);
    EditCB();
  } else {
    *cur = remembered;
  }
}

void SetsCC::EditCB() {
  if (!sets_) return;
  int cur = *sets_->GetCurSetVarDesktop();
  if (cur < SETS_NUM_BUILT_IN || cur > 49) return;
  RestoreBgTex();
  if (hooks_ && hooks_->GameState() == 3) {
    // In state 3 the editor is a screen of its own, so this page's controls are left alone.
    hooks_->GoToScreen(kBoardEditorScreen);
    return;
  }
  MWinWindow* w = MainWin;
  if (!w || !editor_) return;
  // The editor's controls take this page's place in the same window.
  for (int i = 0; i < kCount; i++) {
    if (Control(i)) w->RemoveButton(Control(i));
  }
  // The window is kept in w across RemoveVars and put back afterwards, because StartingCB falls
  // back on MainWin when the page has no Bg control.
  SetsCollectionController::RemoveVars();
  MainWin = w;
  if (!editor_->AddMainWinWindowButtonsToWindowNormal(w)) return;
  editor_->StartingCB(nullptr);
}

void SetsCC::DeleteCB() {
  if (!sets_ || !mwin_) return;
  sets_->GetSetsDesktop();
  int cur = *sets_->GetCurSetVarDesktop();
  if (cur < SETS_NUM_BUILT_IN || cur > 49) return;
  mwin_->PopupOkCancel(nullptr, Text("Boards_DeleteThisBoardSet", "Delete this board set?"), AfterDeleteTrampoline,
                       this);
}

void SetsCC::AfterDeleteCB(signed char result) {
  if (result != 1 || !sets_) return;
  sets_->GetSetsDesktop();
  sets_->DeleteCurrentSetDesktop();
  SetupPanel();
  // This brings the index into range before UpdateBoard loads the set: index 11 with 11 sets left
  // becomes 0.
  SetupButtons();
  UpdateBoard();
}

void SetsCC::DoneCB(char end_options) {
  RestoreBgTex();
  if (end_options && hooks_) hooks_->OptionsScreenDone();
}
