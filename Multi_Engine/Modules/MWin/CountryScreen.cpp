/*
 * Builds the country list screen, places it for the current borders, draws flags beside the
 * visible rows and hands the chosen code on. CreateCollection makes the four buttons and must
 * succeed before StartingCB can fill the list from country_infos, select the local country and
 * load the flag graphics that RenderCB draws. Both the Continue button and an activated row end in
 * CountryControlContinueCB, which reads the panel's position, stores the code and leaves. The
 * saved positions and the chosen code are globals, so they outlive a single visit to the screen.
 */
#include "CountryScreen.h"

#include "Country.h"
#include "EngDebug.h"
#include "EngDevice.h"
#include "EngLanguages.h"
#include "EngLayouts.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinWindow.h"
#include "ScreenLayout.h"

char country_code_selected[3] = {0};

namespace {

// These three tables run in parallel and are indexed by Layout(), so a new layout needs an entry
// in all of them and a higher limit there. y_extras is added to the flag's height and half of it
// to its top.
const float flag_widths[5] = {20, 70, 40, 45, 30};
const float flag_heights[5] = {20, 35, 40, 22, 30};
const float y_extras[5] = {-1, 4, 4, 4, 4};

// The laid-out positions, taken the first time the screen starts so that the
// border offsets always apply to them and never add up.
char first_time = 1;
struct {
  float title_y, country_y, note_y, continue_y, country_h;
} save_yhs;

const char* Text(const char* token, const char* fallback) { return EngLanguagesGetStringIfExists(token, fallback); }

// A layout number outside 0..4 falls back to 0, which keeps the table lookups in bounds.
int Layout() {
  int layout = EngLayoutsGetLayout(ENG_LAYOUT_CURRENT);
  return (layout >= 0 && layout < 5) ? layout : 0;
}

// Changes the vertical place alone: the area is read first so that x, width and height are written
// back as they were. A null button is ignored.
void MoveY(MWinButton* b, float y) {
  if (!b) return;
  Dimension d;
  b->GetOrigArea(&d);
  d.y = y;
  b->SetOrigArea(&d);
}

}  // namespace

const char* CountryFillCountryPanel(int row, MWinButton*, void*) {
  if (row < 0 || row >= COUNTRY_NUM_COUNTRIES) return "";
  return country_infos[row].name;
}

char CountryCollectionController::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, "Country");
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (!MainWin) return 0;
  // All four buttons are centred on x = 320, for example 189 + 262 / 2 and 169.5 + 301 / 2. A new
  // width needs a new x to keep that.
  Title = MainWin->AddButton("Title", MWIN_BT_STATIC, "MWIN_TEXBUT_NONE", Text("Country_Title", "SELECT YOUR COUNTRY"),
                             189, 18, 262, 18);
  Continue = MainWin->AddButton("Continue", MWIN_BT_PUSH, "MWIN_TEXBUT_DEFAULT",
                                Text("Common_ButtonContinue", "Continue"), 250, 425, 140, 35);
  Country = MainWin->AddButton("Country", MWIN_BT_PANEL, "MWIN_TEXBUT_DEFAULT", " unset", 169.5f, 50, 301, 323);
  Note = MainWin->AddButton("Note", MWIN_BT_STATIC, "MWIN_TEXBUT_NONE",
                            Text("Country_Note", "Your country is displayed in network games."), 40, 380, 560, 33);
  if (!Title || !Continue || !Country || !Note) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 0;
  }
  for (MWinButton* b : {Title, Continue, Country, Note}) {
    b->SetFont("Main");
    b->SetTextColour(1, 1, 1, 0.7f);
    b->SetTextScale(1, 1.1f);
    b->SetTextAlign(MWIN_ALIGN_CENTRE);
  }
  // The title's own colour and scale must follow the loop, which would otherwise overwrite them.
  Title->SetTextColour(1, 1, 1, 0.75f);
  Title->SetTextScale(1.3f, 1.42f);
  return 1;
}

void CountryCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  Title = Continue = Country = Note = nullptr;
}

CountryCC::CountryCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

void CountryCC::StartingCB(void*) {
  if (!Country) {
    DebugStandardError(__PRETTY_FUNCTION__, DNEX);
    return;
  }
  Country->PanelSetStringsCallback(COUNTRY_NUM_COUNTRIES, -1, CountryFillCountryPanel, nullptr);
  // Row 0 is the starting choice when the local country is not found, that is, when its position
  // is negative.
  Country->PanelSetPos(0, 0, 0);
  const int local = CountryGetLocalCountryPos();
  if (local >= 0) {
    Country->PanelSetPos(local, 0, 0);
    Country->PanelCenterToPosIfPossible();
  }
  Dimension d;
  if (first_time) {
    first_time = 0;
    save_yhs.title_y = Title && Title->GetOrigArea(&d) ? d.y : 0;
    save_yhs.note_y = Note && Note->GetOrigArea(&d) ? d.y : 0;
    save_yhs.continue_y = Continue && Continue->GetOrigArea(&d) ? d.y : 0;
    Country->GetOrigArea(&d);
    save_yhs.country_y = d.y;
    save_yhs.country_h = d.height;
  }
  float y1 = 0, y2 = 0;
  CountryGetBorders(&y1, &y2);
  // The top border pushes the title and list down, the bottom one pulls the note and button up,
  // and the list gives up both. With borders of 10 and 20, a saved list height of 323 becomes 293.
  if (y1 != 0 || y2 != 0) {
    MoveY(Title, save_yhs.title_y + y1);
    Country->GetOrigArea(&d);
    d.y = save_yhs.country_y + y1;
    d.height = save_yhs.country_h - y1 - y2;
    Country->SetOrigArea(&d);
    MoveY(Note, save_yhs.note_y - y2);
    MoveY(Continue, save_yhs.continue_y - y2);
  }
  CountryCreateGraphics();
}

void CountryCC::RenderCB(MWinRenderStage stage) {
  if (stage != 1 || !eng_main_device || !Country) return;
  int first = 0, last = 0;
  if (!Country->PanelGetStartAndEndDisplayPos(&first, &last)) return;
  const char switched = eng_main_device->PrepareFor2DWithOrientationIfNeeded(1);
  eng_main_device->EnableBlendingType(0);
  const int layout = Layout();
  const float w = flag_widths[layout];
  // The flags stand left of the rows: widen the crop to them for the drawing.
  Dimension* actual = Country->GetActualArea();
  const Dimension area = *actual;
  actual->x -= 1.5f * w;
  // Widening by the same amount as the shift keeps the right edge in place. With a 20 wide flag
  // the area grows 30 to the left, enough for a flag that starts 21 left of its row.
  actual->width += 1.5f * w;
  // The crop reads the widened area, so the real one is put back straight after it and the panel
  // keeps its own size.
  const char cropped = Country->CropRenderAreaToButtonNew2();
  *actual = area;
  Dimension row;
  if (cropped && Country->PanelGetNthItemsDimension(first, &row)) {
    // The first visible row sets the flag height for all rows. In layout 0 a row at y 100 and 24
    // high gives hf = 20 and e = -1, so the flag is drawn at y 102, 19 high.
    const float hf = row.height < flag_heights[layout] ? row.height : flag_heights[layout];
    const float e = y_extras[layout];
    for (int i = first; i <= last && i < COUNTRY_NUM_COUNTRIES; i++) {
      if (!Country->PanelGetNthItemsDimension(i, &row)) continue;
      CountryDrawFlag(i, row.x - w - 1, row.y + row.height / 2 + e / 2 + 0.5f - hf / 2, w, hf + e);
    }
    Country->RestoreAfterRenderAreaCrop();
  }
  eng_main_device->DisableBlending();
  if (switched) eng_main_device->RestoreAfter2D();
}

char CountryCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!button) return 0;
  if (button == Country) {
    // An activation value of 1 acts like Continue; other list events are taken as handled and
    // leave the screen open.
    if (info && info->panel_activation == 1) CountryControlContinueCB(mwin_, this);
    return 1;
  }
  if (button == Continue) {
    CountryControlContinueCB(mwin_, this);
    return 1;
  }
  return 0;
}

void CountryControlContinueCB(MWin* mwin, CountryCC* controller) {
  DebugAssertAlt(mwin != nullptr, __PRETTY_FUNCTION__, "No mwin");
  DebugAssertAlt(controller != nullptr, __PRETTY_FUNCTION__, "No controller");
  if (!mwin || !controller) return;
  MWinButton* panel = controller->GetCountryPanel();
  if (!panel) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  // Row 0 is a country like any other: only a position outside the table is
  // no choice.
  const int row = panel->PanelGetPos();
  if (row < 0 || row >= COUNTRY_NUM_COUNTRIES) {
    mwin->PopupMessage(Text("Country_PleaseSelectACountryFirst", "Please select a country first"));
    return;
  }
  // The code is stored before the flags are destroyed and the callback runs, so the callback can
  // already read it.
  EngSafeStrcpy(country_code_selected, country_infos[row].code, sizeof(country_code_selected));
  if (CountryGetDestroyFlagsWhenDone()) CountryDestroyGraphics();
  void* context = nullptr;
  COUNTRY_CONTINUE_CB cb = CountryGetOnContinueCB(&context);
  if (cb) {
    cb(context);
  } else if (controller->GetScreens()) {
    controller->GetScreens()->GoBack();
  }
}
