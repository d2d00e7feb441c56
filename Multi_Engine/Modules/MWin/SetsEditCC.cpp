// The board editor.
#include "SetsEditCC.h"

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "MWinGroup.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinColour.h"
#include "MWinScrollbar.h"
#include "MWinWindow.h"
#include "Sets.h"
#include "SetsCC.h"

using namespace sets_edit_layout;

namespace {

const char* const kShapeNames[SETS_NUM_SHAPES] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
const char* const kPictureExtensions[] = {"bmp", "jpg", "tga", "png", "gif"};

const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringIfExists(token, fallback); }

void ShowIf(MWinButton* b, bool on) {
  if (!b) return;
  if (on) {
    b->Show();
  } else {
    b->Hide();
  }
}

// The colour picker edits the board's colour in place.
void BindColour(MWinButton* b, float* rgb) {
  // The picker writes straight through this pointer, so rgb must point into the current set's own
  // fields and stay valid while it is bound. A control without a picker is left unbound.
  if (MWinColour* picker = ModuleColourPicker(b)) picker->RegisterVariable(reinterpret_cast<ColourRGB*>(rgb));
}

}  // namespace

// part_ is usable even when the caller passes null, as it then points at this object's own byte;
// otherwise the caller's byte keeps the chosen part. photo_folder may be null, but a buffer given
// here must hold 512 bytes, since GetPicFilenameDone copies up to that size into it.
SetsEditCC::SetsEditCC(Sets* sets, SetsCC* boards, const ModuleGameHooks* hooks, EngUInt8* part, char* photo_folder)
    : sets_(sets), boards_(boards), hooks_(hooks), part_(part ? part : &own_part_), photo_folder_(photo_folder) {
  if (!sets_) DebugErrorAlt(__PRETTY_FUNCTION__, "No sets");
}

// The chooser holds this object as its callback context, so it is stopped before the object goes
// away.
SetsEditCC::~SetsEditCC() { chooser_.Stop(); }

void SetsEditCC::SetPart(EngUInt8 part) { *part_ = part; }

const ENG_CHAR* SetsEditCC::SetsEditControlTextureListFillCB(int entry, MWinButton*, void*) {
  const char* name = SetsGetStandardTextureName(entry);
  return name ? name : "";
}

// Fits a path into 14 characters, trying the whole path, then the part after the last separator,
// then an ellipsis with the end of the name. "C:/pics/table.png" has 17 characters and becomes
// "table.png"; "holiday_photo_01.jpg" has 20 and no separator, so it becomes "...hoto_01.jpg". A
// null name gives an empty text.
const char* SetsEditCC::ShortenFilename(const char* name, char* out, int size) {
  if (!name) name = "";
  size_t n = strlen(name);
  if (n < 15) {
    snprintf(out, static_cast<size_t>(size), "%s", name);
    return out;
  }
  const char* slash = strrchr(name, '/');
  const char* back = strrchr(name, '\\');
  // Paths can mix both kinds of slash, so the later of the two counts as the last separator.
  if (back && (!slash || back > slash)) slash = back;
  const char* tail = slash ? slash + 1 : name;
  if (strlen(tail) <= 14) {
    snprintf(out, static_cast<size_t>(size), "%s", tail);
  } else {
    // Three dots and the last 11 characters make 14; the name has at least 15 here, so the offset
    // stays inside it.
    snprintf(out, static_cast<size_t>(size), "...%s", name + n - 11);
  }
  return out;
}

void SetsEditCC::SetButtonWithFilename(MWinButton* button, const char* name) {
  if (!button) return;
  char shown[32];
  button->SetText(ShortenFilename(name, shown, sizeof(shown)));
}

void SetsEditCC::StartingCB(void*) {
  MWinWindow* w = Control(Which) ? Control(Which)->GetWindow() : MainWin;
  MainWin = w;
  // Colour and tiling callbacks that arrive while the controls are being bound are answered
  // without a rebuild as long as this is set.
  starting_ = 1;
  if (sets_) sets_->GetSetsDesktop();
  SetupButtons();
  char state = hooks_ ? hooks_->GameState() : 2;
  if (state == 2) {
    ModulePlaceInOptions(Control(Bg));
    if (hooks_) {
      hooks_->UpdateLights();
      hooks_->SetCamera(10);
    }
    if (boards_) {
      // The Boards page owns the swatch and the viewport. Its PreviewFrame finds the editor's
      // frame once its own is gone, so these calls prepare the preview for the editor's frame.
      boards_->CreateGraphics(1);
      boards_->UpdateMenuBgTex();
      boards_->UpdateViewport();
    }
  } else {
    if (Control(RenderBg) && Control(Bg)) {
      Control(RenderBg)->SetOrigArea(Control(Bg)->GetOrigArea());
      Control(RenderBg)->Hide();
    }
    ModulePlaceInOptions(Control(Bg));
    if (hooks_) hooks_->SetClearColour(0);
  }
  if (w && Control(Close)) w->SetEscapeButton(Control(Close));
  starting_ = 0;
}

// The chooser is driven from here, so it makes progress only while this page is ticked.
void SetsEditCC::TickCB() { chooser_.Tick(); }

// Binds the controls to the fields of the current set for the part in *part_, 0 for the background
// and otherwise the table, and shows or greys them to suit its type and gradient. It runs again
// after a change of part, type, gradient or tiling, so it must undo whatever an earlier run
// switched off.
void SetsEditCC::SetupButtons() {
  if (!sets_) return;
  EngInt16* cur = sets_->GetCurSetVarDesktop();
  if (*cur < 0 || *cur >= sets_->GetNumSets()) *cur = 0;
  if (MWinButton* b = Control(Which)) {
    b->ChoiceSetStringsLanguageToken(2, "EditBoard_WhichList");
    // The choice writes the part into *part_ itself, which is why the Which callback has nothing
    // to do but run this method again.
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(part_), 0);
  }
  SetDesktop* s = sets_->GetCurrentSetDesktop();
  if (MWinButton* b = Control(Shape)) {
    b->ChoiceSetStrings(SETS_NUM_SHAPES, const_cast<const ENG_CHAR**>(kShapeNames));
    b->ChoiceRegisterLongVariable(&s->table_shape, 0);
  }
  if (MWinButton* b = Control(Gradient)) {
    b->ChoiceUseArrows(1, 0);  // eight long names: one at a time
    b->ChoiceSetStringsLanguageToken(8, "EditBoard_GradientList");
  }
  if (MWinButton* b = Control(Textures)) b->ListSetStringsCallback(SETS_NUM_STD_TEXTURES, SetsEditControlTextureListFillCB, nullptr);
  // These four start enabled on each run; the branches below only have to switch off what the type
  // and gradient rule out.
  for (int id : {Textures, Gradient, Colour1, Colour2}) MWinEnableButton(Control(id), true);
  // The texture list lies over the file row: x and width of "Shape", y and height of "Filename".
  if (Control(Textures) && Control(Shape) && Control(Filename)) {
    const Dimension* shape = Control(Shape)->GetOrigArea();
    const Dimension* file = Control(Filename)->GetOrigArea();
    Control(Textures)->SetOrigPos(shape->x, file->y, shape->width, file->height);
  }
  for (int id : {XTiling, YTiling}) {
    if (!Control(id)) continue;
    Control(id)->ChoiceUseArrows(1, 0);
    Control(id)->ChoiceSetStringsLanguageToken(5, "EditBoard_TilingList");
  }
  if (*part_ == 0) {
    MWinEnableButton(Control(Shape), false);
    if (MWinButton* b = Control(SeType)) {
      b->ChoiceSetStringsLanguageToken(3, "EditBoard_BgTypeList");
      b->ChoiceRegisterLongVariable(&s->bg_type, 0);
    }
    if (MWinButton* b = Control(Lit)) {
      // Lighting belongs to the table. For the background the control is greyed on the first entry
      // and no variable is bound to it in this branch.
      b->Disable();
      b->ChoiceSetStringsLanguageToken(2, "Common_NoYesList");
      b->ChoiceSetSel(0, 0);
    }
    // The set stores the texture by name, so the name is turned back into a list position here;
    // the Textures callback does the reverse.
    if (Control(Textures)) Control(Textures)->ListSetPos(Sets::GetStandardTextureNumDesktop(s->bg_std_tex), 0);
    SetButtonWithFilename(Control(Filename), s->bg_filename);
    BindColour(Control(Colour1), s->bg_col1);
    BindColour(Control(Colour2), s->bg_col2);
    if (Control(Gradient)) Control(Gradient)->ChoiceRegisterLongVariable(&s->bg_gradient_type, 0);
    // A plain background uses the first colour alone, so Colour1 stays enabled whatever the
    // gradient says.
    if (s->bg_type == 0) {
      for (int id : {Textures, Gradient, Colour2}) MWinEnableButton(Control(id), false);
      ShowIf(Control(Browse), false);
      ShowIf(Control(Filename), false);
      ShowIf(Control(Textures), true);
    } else {
      if (Control(FileText)) Control(FileText)->SetText(Text("EditBoard_File", "File"));
      ShowIf(Control(Browse), s->bg_type == 2);
      ShowIf(Control(Filename), s->bg_type == 2);
      ShowIf(Control(Textures), s->bg_type != 2);
      // Gradient 0 uses neither colour, 1 uses Colour1 alone, and 2 and up use both. The table
      // branch follows the same rule.
      MWinEnableButton(Control(Colour1), s->bg_gradient_type != 0);
      MWinEnableButton(Control(Colour2), s->bg_gradient_type >= 2);
      if (Control(XTiling)) Control(XTiling)->ChoiceRegisterLongVariable(&s->bg_tiling[0], 0);
      if (Control(YTiling)) Control(YTiling)->ChoiceRegisterLongVariable(&s->bg_tiling[1], 0);
    }
    MWinEnableButton(Control(XTiling), s->bg_type != 0);
    MWinEnableButton(Control(YTiling), s->bg_type != 0);
    for (int id : {ExtraWidth, ExtraHeight, ExtraWidthInfo}) MWinEnableButton(Control(id), false);
    return;
  }
  if (MWinButton* b = Control(SeType)) {
    b->ChoiceSetStringsLanguageToken(3, "EditBoard_TableTypeList");
    b->ChoiceRegisterLongVariable(&s->table_type, 0);
  }
  if (MWinButton* b = Control(Lit)) {
    b->Enable();
    b->ChoiceSetStringsLanguageToken(2, "Common_NoYesList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&s->table_lit), 0);
  }
  if (Control(Textures)) Control(Textures)->ListSetPos(Sets::GetStandardTextureNumDesktop(s->table_std_tex), 0);
  SetButtonWithFilename(Control(Filename), s->table_filename);
  BindColour(Control(Colour1), s->table_col1);
  BindColour(Control(Colour2), s->table_col2);
  if (Control(Gradient)) Control(Gradient)->ChoiceRegisterLongVariable(&s->table_gradient_type, 0);
  if (s->table_gradient_type == 1) MWinEnableButton(Control(Colour2), false);
  if (s->table_gradient_type == 0) {
    MWinEnableButton(Control(Colour1), false);
    MWinEnableButton(Control(Colour2), false);
  }
  if (s->table_type == 2) {
    MWinEnableButton(Control(Shape), true);
    if (Control(FileText)) Control(FileText)->SetText(Text("EditBoard_File", "File"));
    ShowIf(Control(Browse), true);
    ShowIf(Control(Filename), true);
    ShowIf(Control(Textures), false);
  } else if (s->table_type == 1) {
    MWinEnableButton(Control(Shape), true);
    if (Control(FileText)) Control(FileText)->SetText(Text("EditBoard_Texture", "Texture"));
    ShowIf(Control(Browse), false);
    ShowIf(Control(Filename), false);
    ShowIf(Control(Textures), true);
  } else {
    // Type 0 has no shape, texture or colours to edit. This comes after the gradient rules so that
    // it has the last word on the colour controls.
    MWinEnableButton(Control(Shape), false);
    ShowIf(Control(Browse), false);
    ShowIf(Control(Filename), false);
    ShowIf(Control(Textures), true);
    for (int id : {Textures, Gradient, Colour1, Colour2}) MWinEnableButton(Control(id), false);
  }
  if (s->table_type != 0) {
    if (Control(XTiling)) Control(XTiling)->ChoiceRegisterLongVariable(&s->table_tiling[0], 0);
    if (Control(YTiling)) Control(YTiling)->ChoiceRegisterLongVariable(&s->table_tiling[1], 0);
  }
  MWinEnableButton(Control(XTiling), s->table_type != 0);
  MWinEnableButton(Control(YTiling), s->table_type != 0);
  int extra[2] = {ExtraWidth, ExtraHeight};
  for (int k = 0; k < 2; k++) {
    // The cast relies on the layout making both of these controls as scrollbars.
    MWinScrollbar* bar = static_cast<MWinScrollbar*>(Control(extra[k]));
    if (!bar) continue;
    bar->Enable();
    bar->SetValuesDouble(0, 3, 0.01, 0.001);
    // Index 0 is the extra width and 1 the extra height, each between 0 and 3. The bar writes into
    // the set directly, so the callback only has to place the table again.
    bar->RegisterFloatVariable(&s->table_extra_size[k], 1, 0);
  }
  MWinEnableButton(Control(ExtraWidthInfo), true);
}

// Reloads just the part being edited. The background goes through the Boards page because its
// preview swatch has to be refilled along with the texture.
void SetsEditCC::RebuildPart() {
  if (!sets_) return;
  if (*part_ == 1) {
    sets_->BoardLoadTable();
  } else if (boards_) {
    boards_->UpdateBgTex();
  }
}

// Most controls have already written their new value into the set through a bound variable when
// this runs, so the branches mainly refresh the controls and rebuild what is drawn. It returns 1
// for a control of this page and 0 for a button it does not know.
char SetsEditCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!button) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!sets_) return 0;
  SetDesktop* s = sets_->GetCurrentSetDesktop();
  if (button == Control(Which)) {
    SetupButtons();
  } else if (button == Control(SeType)) {
    SetupButtons();
    if (hooks_) hooks_->SetClearColour(255);
    RebuildPart();
  } else if (button == Control(Shape)) {
    sets_->BoardLoadTable();
  } else if (button == Control(Textures)) {
    // A list event with state 0, or without info, changes nothing but still counts as handled.
    if (info && info->list_state != 0) {
      const char* name = button->ListGetString();
      // The list has no bound variable, so the chosen name is copied by hand into the field of the
      // part being edited.
      char* field = *part_ == 1 ? s->table_std_tex : s->bg_std_tex;
      EngSafeStrcpy(field, name ? name : "", SETS_STD_TEX_SIZE);
      RebuildPart();
    }
  } else if (button == Control(Gradient)) {
    SetupButtons();
    RebuildPart();
  } else if (button == Control(Browse)) {
    BrowseCB();
  } else if (button == Control(Colour1) || button == Control(Colour2)) {
    if (starting_) return 1;
    if (button == Control(Colour1) && hooks_) hooks_->SetClearColour(255);
    // The rebuild is left out for events that carry info->colour; the picker has the set's colour
    // bound in either case.
    if (!(info && info->colour)) RebuildPart();
  } else if (button == Control(XTiling) || button == Control(YTiling)) {
    if (starting_) return 1;
    SetupButtons();
    RebuildPart();
  } else if (button == Control(ExtraWidth) || button == Control(ExtraHeight)) {
    // A new extra size changes only how the table is placed, so its picture is not loaded again.
    sets_->BoardUpdateTablePosition();
  } else if (button == Control(ExtraWidthInfo)) {
    if (mwin_) {
      mwin_->PopupMessage(nullptr, "This allows you to increase the table size so that it can cover the entire "
                                   "screen.\n\nThis does not affect the layouts of the cards.");
    }
  } else if (button == Control(Close) || (MainWin && button == MainWin->GetHideButton())) {
    DoneCB(info);
  } else if (button == Control(Lit)) {
    // The choice is bound to table_lit, so the value is already stored and no rebuild is asked
    // for.
    return 1;
  } else {
    return 0;
  }
  return 1;
}

void SetsEditCC::BrowseCB() {
  const char* title;
  if (*part_ == 1) {
    // The flag records which part asked for the picture. The answer comes later, and the code that
    // takes it goes by this flag and not by *part_.
    choosing_table_ = 1;
    title = Text("EditBoard_ChooseTex", "Choose a Table Picture");
  } else {
    choosing_bg_ = 1;
    title = Text("EditBoard_ChooseBg", "Choose a Background Picture");
  }
  if (!GetPicFilename(title, photo_folder_)) {
    // Nothing is shown when the chooser cannot start: stop waiting for it.
    choosing_bg_ = choosing_table_ = 0;
  }
}

char SetsEditCC::GetPicFilename(const char* title, const char* folder) {
  char desktop[512] = "";
  if (!folder || !folder[0]) {
    // Without a remembered photo folder the chooser opens on the desktop.
    EngMiscGetDesktopDirectory(desktop, sizeof(desktop));
    folder = desktop;
  }
  // The 5 is the number of entries in kPictureExtensions and has to change with that table.
  return chooser_.StartGetFile(mwin_, title, folder, 1, 0, GetPicFilenameDone_Static, this, kPictureExtensions, 5);
}

void SetsEditCC::GetPicFilenameDone_Static(GetFile* browser, char chosen, void* context) {
  if (context) static_cast<SetsEditCC*>(context)->GetPicFilenameDone(browser, chosen);
}

// Ends the choice either way. A chosen file is stored, its folder remembered, and the controls and
// picture refreshed; anything else just drops the waiting flags.
void SetsEditCC::GetPicFilenameDone(GetFile* browser, char chosen) {
  if (chosen == 1) {
    if (!browser) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "No get file");
    } else {
      // The file name and the folder are both taken from the browser before the chooser is
      // stopped.
      UpdateBoardOrTableFromChoosenFile(browser->GetFilename());
      // A folder too long for the photo folder keeps the old one.
      const char* dir = browser->GetLastDir();
      if (photo_folder_ && dir && strlen(dir) < 512) EngSafeStrcpy(photo_folder_, dir, 512);
    }
    chooser_.Stop();
    // This needs the flags still set, so it runs before they are cleared, which it does itself.
    // After a refused name it shows and reloads the file the set already had.
    DoneChoosingFile();
    return;
  }
  choosing_bg_ = choosing_table_ = 0;
  chooser_.Stop();
}

char SetsEditCC::UpdateBoardOrTableFromChoosenFile(const char* name) {
  if (!name || !name[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!sets_) return 0;
  // A path too long for the set's file-name field is refused, not cut.
  if (strlen(name) >= SETS_FILENAME_SIZE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File name too long <%s>", name);
    return 0;
  }
  SetDesktop* s = sets_->GetCurrentSetDesktop();
  if (choosing_bg_) EngSafeStrcpy(s->bg_filename, name, sizeof(s->bg_filename));
  if (choosing_table_) EngSafeStrcpy(s->table_filename, name, sizeof(s->table_filename));
  // The set is saved at once, so the new picture is kept even if the page is not closed through
  // DoneCB.
  sets_->SaveCurSetDesktop();
  return 1;
}

void SetsEditCC::DoneChoosingFile() {
  if (!sets_) return;
  const SetDesktop* s = sets_->GetCurrentSetDesktop();
  if (choosing_bg_) {
    SetButtonWithFilename(Control(Filename), s->bg_filename);
    if (boards_) boards_->UpdateBgTex();
  }
  if (choosing_table_) {
    SetButtonWithFilename(Control(Filename), s->table_filename);
    sets_->BoardLoadTable();
  }
  choosing_bg_ = choosing_table_ = 0;
}

void SetsEditCC::DoneCB(MWinButtonCallbackInfo* info) {
  if (sets_) sets_->SaveCurSetDesktop();
  // RemoveVars comes before the hand-over below, so the window is held in a local for it.
  MWinWindow* w = MainWin;
  controls_[RenderBg] = nullptr;
  if (boards_) boards_->RestoreBgTex();
  // Back to the Boards page in the same window.
  if (w) {
    for (int i = 0; i < kCount; i++) {
      if (controls_[i]) w->RemoveButton(controls_[i]);
    }
  }
  RemoveVars();
  // Without info the page is saved and taken down, but no other page is opened.
  if (!info) return;
  if (boards_ && w && hooks_ && hooks_->GameState() != 3) {
    // The Boards page gets its controls back in the same window, and StartingCB runs only if they
    // could be added. In state 3, where EditCB opened the editor as a screen of its own, the hooks
    // are told that the screen is done instead.
    if (boards_->AddMainWinWindowButtonsToWindowNormal(w)) boards_->StartingCB(nullptr);
  } else if (hooks_) {
    hooks_->OptionsScreenDone();
  }
}
