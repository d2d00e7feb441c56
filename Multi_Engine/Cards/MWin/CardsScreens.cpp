/*
 * Runs the card-deck screens: choosing a deck and a card back, making files for printing, and
 * editing a deck's element pictures and settings; it also registers them, with the upload screen,
 * at the screen manager. Controls come from static tables and most are bound to the address of a
 * setting, so the control stores the new value itself and the button callback only reacts:
 * regenerate card files, reload textures, refresh the buttons. The screens share one
 * CardsScreensHost with the settings, the game state and the LoadCards object. The Decks and deck
 * generator screens keep the game state they found on entry and must give it back before another
 * screen starts, since that screen would otherwise keep the wrong one.
 */
#include "CardsScreens.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CardsFiles.h"
#include "CardsPrint.h"
#include "CardsPublish.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngLanguages.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "EngWindow.h"
#include "GetFileWin.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinColour.h"
#include "MWinDesktop.h"
#include "MWinScrollbar.h"
#include "MWinWindow.h"
#include "OptionsCC.h"
#include "PrefFolder.h"
#include "ScreenLayout.h"

// The token is also the fallback, so a text missing from the language shows up as its token
// instead of leaving a button or popup blank.
const char* CardsText(const char* token) { return EngLanguagesGetStringIfExists(token, token); }

// Turns a table of control definitions into buttons of one window and gives each the shared font
// and text colour. A control that cannot be added is skipped and the rest still follow, so a
// result of 0 can mean a partly filled window; code that looks controls up by ID therefore tests
// for null.
char CardsAddControls(MWinWindow* window, const CardsControlDef* defs, int count) {
  if (!window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window");
    return 0;
  }
  char ok = 1;
  for (int i = 0; i < count; i++) {
    const CardsControlDef& d = defs[i];
    MWinButton* b = window->AddButton(d.id, d.kind, d.texbut, d.text, d.x, d.y, d.w, d.h);
    if (!b) {
      ok = 0;
      continue;
    }
    b->SetFont("Main");
    b->SetTextColour(1, 1, 1, 0.7f);
    b->SetTextScale(d.sx, d.sy);
    b->SetTextAlign(d.align);
  }
  if (!ok) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add button(s) to window");
  return ok;
}

namespace {

// Short names that keep the layout tables below to about one line a control.
const MWinTextAlign L = MWIN_ALIGN_LEFT, C = MWIN_ALIGN_CENTRE, R = MWIN_ALIGN_RIGHT;
const char* const DEF = "MWIN_TEXBUT_DEFAULT";
const char* const NONE = "MWIN_TEXBUT_NONE";

MWinWindow* AddMainWindow(MWinCollectionController* cc, MWinCollection* coll, const char* title, float title_sy,
                          const char* hide_text, const char* extra_text) {
  return ScreenLayoutAddTitledWindow(coll, cc, title, nullptr, title_sy, hide_text, nullptr, extra_text);
}

// ---- Decks screen layout ----------------------------------------------------

const char* const kSamples[7] = {"as", "3d", "5h", "tc", "jd", "qh", "ks"};

// Each row is ID, kind, button texture, text, x, y, width, height, text alignment and the two text
// scales, placed on a 640 by 480 layout. BackBg and CardSel carry a dummy 10 by 10 area:
// StartingCB and UpdateCB set the real one from the back panel's layout.
const CardsControlDef kDecksControls[] = {
    {"Bg", MWIN_BT_PUSH, "Back1", "", 88, 10, 465, 312, C, 1.1f, 1.2f},
    {"Set", MWIN_BT_CHOICE, DEF, "", 99, 20, 443, 27, C, 1.1f, 1.2f},
    {"Deck", MWIN_BT_PANEL, DEF, "Unset", 99, 55, 181, 162, C, 1.1f, 1.2f},
    {"New", MWIN_BT_PUSH, DEF, "Create New Deck", 287, 55, 129, 22, C, 1.1f, 1.2f},
    {"Edit", MWIN_BT_PUSH, DEF, "Edit", 455, 55, 41, 22, C, 1.1f, 1.2f},
    {"Delete", MWIN_BT_PUSH, DEF, "Delete", 504, 55, 37, 22, C, 0.9f, 0.95f},
    {"CardsBg", MWIN_BT_PUSH, "Black", "", 285, 80, 257, 136, C, 1.1f, 1.2f},
    {"Print", MWIN_BT_PUSH, DEF, "Print Deck", 292.66f, 160, 63, 22, C, 1.1f, 1.2f},
    {"Upload", MWIN_BT_PUSH, DEF, "Upload", 292.66f, 185, 63, 22, C, 1.1f, 1.2f},
    {"FourColsLockText", MWIN_BT_PUSH, NONE, "Use 4 Colours when applicable", 143.94f, 230, 214.52f, 21, R, 1, 1},
    {"FourColsLock", MWIN_BT_CHOICE, DEF, "Unset", 362.57f, 230, 105.06f, 21, C, 1, 1},
    {"FourColsLockInfo", MWIN_BT_PUSH, DEF, "?", 476.06f, 230, 20, 21, C, 1, 1},
    {"TexQualText", MWIN_BT_PUSH, NONE, "Deck Texture Quality", 95.56f, 265, 151.57f, 21, C, 1.1f, 1.2f},
    {"TexQual", MWIN_BT_CHOICE, DEF, "Prev", 247.29f, 265, 271.78f, 21, C, 1.1f, 1.2f},
    {"TexQualNote", MWIN_BT_PUSH, NONE,
     "( note: good graphics cards are needed to use the higher texture qualities)", 101, 295, 439, 23, C, 0.9f,
     0.95f},
    {"TexQualInfo", MWIN_BT_PUSH, DEF, "?", 527.35f, 265, 20, 21, C, 1.1f, 1.2f},
    {"BackBg", MWIN_BT_PUSH, "Back1", "", 0, 0, 10, 10, C, 1.1f, 1.2f},
    {"CardSel", MWIN_BT_PUSH, DEF, "", 0, 0, 10, 10, C, 1.1f, 1.2f},
};
// The controls that belong to the deck page alone; UpdateCB hides them while the card backs are
// shown. Bg and Set are left out because both pages need them. A control added to the deck page
// has to be listed here too, or it stays visible over the backs.
const char* const kDeckPage[] = {"Deck", "New", "Edit", "Delete", "CardsBg", "Print", "Upload", "FourColsLockText",
                                 "FourColsLock", "FourColsLockInfo", "TexQualText", "TexQual", "TexQualNote",
                                 "TexQualInfo"};

// Reads the zero-based slot out of a control ID whose tail must equal the suffix exactly.
// "Card12Edit" with "Edit" gives 11 and "Card3" with an empty suffix gives 2, while "Card3Edit"
// with an empty suffix gives -1. "CardsBg" has no number after "Card" and gives -1 as well.
int SlotFromId(const char* id, const char* suffix) {
  int n = 0;
  char rest[16] = {0};
  // With no text after the number only one field is read and rest keeps its zeroes, which is why
  // one field is enough here and the comparison below decides.
  if (sscanf(id, "Card%d%15s", &n, rest) < 1) return -1;
  if (strcmp(rest, suffix) != 0) return -1;
  return n - 1;
}

}  // namespace

DecksCC::DecksCC(MWinScreens* screens, CardsScreensHost* host) : host_(host) {
  SetScreens(screens);
  memset(&panel_, 0, sizeof(panel_));
}

DecksCC::~DecksCC() {
  DestroyGraphics();
  delete chooser_;
}

void DecksCC::TickCB() {
  if (chooser_) chooser_->Tick();
}

// Looks a control up in the window that holds the page now. That may be the options screen's
// window, so window_ goes before the screen's own MainWin; the result is null when there is no
// window or no such control.
MWinButton* DecksCC::B(const char* id) const {
  MWinWindow* w = window_ ? window_ : MainWin;
  return w ? w->GetButtonFromID(id, 0) : nullptr;
}

// Fails only when the collection or its window cannot be made. Missing buttons are logged and the
// screen is still created.
char DecksCC::CreateCollection(MWin* mwin) {
  if (!mwin || !mwin->GetDesktop()) return 0;
  collection_ = mwin->GetDesktop()->AddCollection("Decks");
  if (!collection_) return 0;
  MainWin = AddMainWindow(this, collection_, "Card Decks", 1, "Back", nullptr);
  if (!MainWin) return 0;
  if (!AddMainWinWindowButtonsToWindowNormal(MainWin)) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
  return 1;
}

// Adds the fixed controls, then one card button for each back slot, then an Edit button for the
// player's own slots only. IDs count from 1 while slots count from 0, so slot 0 is "Card1";
// SlotFromId turns this round again.
char DecksCC::AddMainWinWindowButtonsToWindowNormal(MWinWindow* window) {
  if (!window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window");
    return 0;
  }
  // The screen's controls live in this window: its own, or the options
  // screen's when the screen is shown as the options' Decks page.
  window_ = window;
  char ok = CardsAddControls(window, kDecksControls, static_cast<int>(sizeof(kDecksControls) / sizeof(kDecksControls[0])));
  char id[24];
  for (int i = 0; i < DECKS_NUM_BACK_SLOTS; i++) {
    snprintf(id, sizeof(id), "Card%d", i + 1);
    const CardsControlDef d = {id, MWIN_BT_PUSH, "Main", "", 0, 0, 10, 10, C, 1.1f, 1.2f};
    ok &= CardsAddControls(window, &d, 1);
  }
  for (int i = DECKS_NUM_STANDARD_BACK_SLOTS; i < DECKS_NUM_BACK_SLOTS; i++) {
    snprintf(id, sizeof(id), "Card%dEdit", i + 1);
    const CardsControlDef d = {id, MWIN_BT_PUSH, "Main", "+", 0, 0, 10, 10, C, 1.3f, 1.42f};
    if (CardsAddControls(window, &d, 1)) {
      // The lookup needs no null test here because the control was added a moment ago under this
      // same ID.
      window->GetButtonFromID(id, 0)->SetTextColour(1, 1, 1, 0.75f);
    } else {
      ok = 0;
    }
  }
  return ok;
}

// Lets the options screen put the page into its own window through a plain controller pointer. The
// cast is unchecked, so the pointer passed must really be a DecksCC.
char DecksCC::AddPageControls(MWinCollectionController* decks, MWinWindow* window) {
  return static_cast<DecksCC*>(decks)->AddMainWinWindowButtonsToWindowNormal(window);
}

// Closes the page without moving to another screen: the options screen that contains it stays
// open.
void DecksCC::PageDone(MWinCollectionController* decks) { static_cast<DecksCC*>(decks)->DoneCB(0); }

// Only forgets the pointers and deletes nothing; from here on B finds no control until a window is
// added again.
void DecksCC::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  window_ = nullptr;
}

void DecksCC::RestoreGameState() {
  // Leaving the page after going to the generator, the print or the upload
  // screen restores once more: nothing is saved then, and nothing is wrong.
  if (saved_state_ < 0) return;
  if (host_->game_state) *host_->game_state = saved_state_;
  saved_state_ = -1;
}

void DecksCC::Notice(const char* token) {
  if (mwin_) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, CardsText(token));
}

namespace {
// The callback DecksCheckIfDeckChanged reports through, with the MWin as its context. The popup
// takes itself away, so the call with on at 0 has nothing to do. Mode 2 words the notice as a
// change of card back, other modes as a new deck.
void DecksNotice(int mode, char on, void* ctx) {
  MWin* mwin = static_cast<MWin*>(ctx);
  if (!on || !mwin) return;
  mwin->PopupNoticeShowItAndRemoveIt(nullptr, CardsText(mode == 2 ? "Decks_ChangingCardBack" : "Decks_ApplyingNewDeck"));
}
}  // namespace

void DecksCC::Apply(int mode) { DecksCheckIfDeckChanged(host_->lc, mode, DecksNotice, mwin_); }

// Opens the page in a fixed order: find the window, lay out the back panel, keep the game state,
// load the pictures, then bind the lists and refresh. Loading can move the choice to another deck,
// so the deck list is bound only after the deck number has settled.
void DecksCC::StartingCB(void*) {
  LoadCards* lc = host_->lc;
  Cards* cards = lc->GetCards();
  if (!window_) window_ = MainWin;
  if (MWinButton* b = B("FourColsLock")) {
    // Takes the window from the control itself, so later lookups go to the window that really
    // holds the page.
    window_ = b->GetWindow();
    b->ChoiceSetStringsLanguageToken(2, "Common_NoYesList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(host_->four_colour), 0);
  }
  // The back panel from the page background and the page choice.
  Dimension bg{88, 10, 465, 312}, set{99, 20, 443, 27};
  // The two literals above are the areas from the layout table and serve only when a control is
  // absent; otherwise its own area replaces them.
  if (MWinButton* b = B("Bg")) b->GetOrigArea(&bg);
  if (MWinButton* b = B("Set")) b->GetOrigArea(&set);
  DecksLayOutBackPanel(&bg, &set, &panel_);
  if (MWinButton* b = B("BackBg")) b->SetOrigArea(&panel_.area);
  char id[24];
  for (int i = 0; i < DECKS_NUM_BACK_SLOTS; i++) {
    snprintf(id, sizeof(id), "Card%d", i + 1);
    if (MWinButton* b = B(id)) b->SetOrigArea(&panel_.slot[i]);
    snprintf(id, sizeof(id), "Card%dEdit", i + 1);
    if (MWinButton* b = B(id)) b->SetOrigArea(&panel_.own_button[i]);
  }
  cards->DecksGetDecksDesktop();
  DeckOptionsNew* o = lc->GetOptions();
  // Read after the desktop deck has been fetched, so the comparison further down sees only a
  // change made while loading the graphics.
  const EngInt16 kept = o->deck_desktop;
  saved_state_ = host_->game_state ? *host_->game_state : -1;
  // CreateGraphics loads pictures when the state is CARDS_STATE_DECKS, so the state has to change
  // before it is called. Only a running game is switched; another state is left as it is.
  if (host_->game_state && *host_->game_state == CARDS_STATE_PLAYING) *host_->game_state = CARDS_STATE_DECKS;
  CreateGraphics();
  // The chosen deck was replaced during loading. The state is put back and the page starts again
  // for the deck now chosen, so the state is not saved twice. The repeat ends once a load leaves
  // the number alone.
  if (o->deck_desktop != kept) {
    RestoreGameState();
    StartingCB(nullptr);
    return;
  }
  if (DecksVars* v = lc->GetDecksVars()) {
    v->deck_num = o->deck_desktop;
    v->quality = host_->texture_quality ? *host_->texture_quality : 0;
  }
  // The upper bound is applied first and the lower one after it. With 9 decks a stored 12 becomes
  // 8; with no decks at all it becomes -1 and the next line lifts it to 0.
  if (o->deck_desktop >= cards->DecksGetNumDecks()) o->deck_desktop = static_cast<EngInt16>(cards->DecksGetNumDecks() - 1);
  if (o->deck_desktop < 0) o->deck_desktop = 0;
  SetupPanel();
  if (MWinButton* b = B("Set")) {
    b->ChoiceSetStringsLanguageToken(2, "Decks_SetList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(host_->decks_page), 0);
  }
  if (MWinButton* b = B("TexQual")) {
    b->ChoiceSetStringsLanguageToken(4, "Decks_TexQualList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(host_->texture_quality), 0);
  }
  for (int i = 0; i < DECKS_NUM_BACK_SLOTS; i++) {
    snprintf(id, sizeof(id), "Card%d", i + 1);
    if (MWinButton* b = B(id)) b->SetBackTexButToNone();
  }
  UpdateCB();
  // Shown as the options' Decks page, the page is laid out under the
  // category choice; on its own screen this does nothing.
  if (OptionsCC* options = OptionsCCGet()) options->MoveButtons(B("Bg"));
}

namespace {
// Supplies the text of a row of the deck list on request; a row's number is the deck's number, and
// user is the Cards object given in SetupPanel.
const ENG_CHAR* DeckNameCB(int entry, MWinButton*, void* user) {
  return static_cast<Cards*>(user)->DecksGetDeckNameDesktop(entry);
}
}  // namespace

// The list gets the number of decks as a plain value, so this has to run again whenever decks are
// added or deleted. The selected row is written straight into deck_desktop.
void DecksCC::SetupPanel() {
  MWinButton* b = B("Deck");
  if (!b) return;
  Cards* cards = host_->lc->GetCards();
  b->PanelSetStringsCallback(cards->DecksGetNumDecks(), 6, DeckNameCB, cards);
  b->PanelRegisterInt16Variable(&host_->lc->GetOptions()->deck_desktop, 0);
}

// Brings the whole page in line with the options: page 0 shows the deck controls, any other page
// the card backs. It reads the current settings and textures and loads nothing, so a caller that
// changed a picture must load it first.
void DecksCC::UpdateCB() {
  const char page = host_->decks_page ? *host_->decks_page : 0;
  for (const char* id : kDeckPage) {
    if (MWinButton* b = B(id)) page == 0 ? b->Show() : b->Hide();
  }
  MWinButton* back_bg = B("BackBg");
  MWinButton* sel = B("CardSel");
  if (back_bg) page != 0 ? back_bg->Show() : back_bg->Hide();
  if (sel) page != 0 ? sel->Show() : sel->Hide();
  DeckOptionsNew* o = host_->lc->GetOptions();
  char id[24];
  if (page != 0) {
    // An index outside the slots is corrected in the options themselves and not just for the
    // display, because the frame and the slot array below are indexed with it.
    if (o->back_desktop < 0 || o->back_desktop >= DECKS_NUM_BACK_SLOTS) o->back_desktop = 0;
    if (sel) {
      Dimension frame = DecksChosenBackFrame(&panel_, o->back_desktop);
      // The options screen moves the page after it is laid out: the frame
      // follows the chosen card where it now is.
      snprintf(id, sizeof(id), "Card%d", o->back_desktop + 1);
      if (MWinButton* card = B(id)) {
        // Adds how far the card has been moved since the layout. A slot laid out at x 100 whose
        // card now stands at 130 shifts the frame by 30; on an unmoved page the shift is 0.
        frame.x += card->GetOrigArea()->x - panel_.slot[o->back_desktop].x;
        frame.y += card->GetOrigArea()->y - panel_.slot[o->back_desktop].y;
      }
      sel->SetOrigArea(&frame);
    }
  }
  for (int i = 0; i < DECKS_NUM_BACK_SLOTS; i++) {
    snprintf(id, sizeof(id), "Card%d", i + 1);
    MWinButton* card = B(id);
    snprintf(id, sizeof(id), "Card%dEdit", i + 1);
    // Standard slots have no Edit button, so none is looked up for them.
    MWinButton* edit = i >= DECKS_NUM_STANDARD_BACK_SLOTS ? B(id) : nullptr;
    if (page == 0) {
      if (card) card->Hide();
      if (edit) edit->Hide();
      continue;
    }
    if (edit) edit->Show();
    if (backs_[i].IsOk()) {
      if (card) {
        card->PictureAttachTextureToButton(&backs_[i], 0);
        card->Show();
      }
      // The sign tells what CardEditCB will do. "-" stands on a loaded back that is not in use and
      // empties the slot; "+" opens the file chooser, for an empty slot or for the back in use,
      // which can be replaced but not removed.
      if (edit) edit->SetText(i == o->back_desktop ? "+" : "-");
    } else {
      if (card) {
        // The texture is detached before the card is hidden, so the button does not go on pointing
        // at a picture that has been destroyed. A hidden card also cannot be clicked as a choice.
        card->PictureRemoveTextureFromButton();
        card->Hide();
      }
      if (edit) edit->SetText("+");
    }
  }
  if (page == 0) {
    Cards* cards = host_->lc->GetCards();
    // Which of the four buttons are on depends on the deck chosen and the two deck counts, so this
    // must be worked out anew after every change of either.
    const DecksPageButtons s = DecksGetPageButtons(cards->DecksGetNumDecks(), cards->DecksGetNumStandardDecks(), o->deck_desktop);
    auto set = [&](const char* bid, char on) {
      if (MWinButton* b = B(bid)) on ? b->Enable() : b->Disable();
    };
    set("New", s.new_on);
    set("Edit", s.edit_on);
    set("Delete", s.delete_on);
    set("Upload", s.upload_on);
  }
}

// Makes sure the chosen deck's card files exist for the present quality and colour setting, then
// loads seven sample cards and all the backs. It returns 0 when generation fails, and the former
// pictures then stay loaded. Generation may also change deck_desktop; callers notice a deck that
// failed by comparing the number before and after.
char DecksCC::LoadDeckGraphics() {
  LoadCards* lc = host_->lc;
  Cards* cards = lc->GetCards();
  const int n = lc->GetOptions()->deck_desktop;
  // Quality and colour setting go in before the check, so that the check and the generation after
  // it work with the same values.
  lc->SetTextureQuality(host_->texture_quality ? *host_->texture_quality : 0);
  cards->DecksSetFourColourSetting(lc->IsFourColorDeckNeeded());
  // Asks first whether there is anything to generate: below 0 is an error, above 0 means work is
  // due and a notice is worth showing. A deck number out of range counts as work due, leaving the
  // call below to deal with it.
  const int need = (n >= 0 && n < cards->DecksGetNumDecks()) ? cards->DecksGenerateDeckIfNeeded(n, 0, 1) : 1;
  if (need < 0) return 0;
  if (need > 0 && mwin_) {
    mwin_->PopupNotice(nullptr, CardsText("Decks_GenDeckMessage"));
    // The generation that follows blocks this thread, so frames with the notice are drawn and
    // swapped by hand beforehand.
    EngMiscRenderAndSwapBuffers(1, 0);
    EngMiscRenderAndSwapBuffers(1, 0);
  }
  const int r = lc->GenerateDeckIfNeeded(1, 0, 1);
  // Taken down before the result is tested, so a failed generation does not leave the notice
  // standing.
  if (need > 0 && mwin_) mwin_->PopupTurnOff();
  if (r < 0) return 0;
  char path[1024];
  char folder[1024];
  EngSafeStrcpy(folder, cards->DecksGetDeckGenPath(), sizeof(folder));
  const char* name = DeckGenGetCurrentDeckName(lc);
  for (int k = 0; k < 7; k++) {
    previews_[k].Destroy();
    // For example <folder>/<deck name>/as.tga. A picture that does not load is no failure here:
    // its texture stays unset and RenderCB leaves that card out of the fan.
    snprintf(path, sizeof(path), "%s/%s/%s.tga", folder, name, kSamples[k]);
    previews_[k].LoadFromFile(path, 1, 0);
  }
  for (int i = 0; i < DECKS_NUM_BACK_SLOTS; i++) LoadCardBackDesktop(i);
  return 1;
}

// Reloads one back picture. Standard slots take their name from the built-in table, the others
// from the player's options. It returns 1 only with a texture loaded; an empty slot gives 0
// quietly, after its old texture has been destroyed, which is how CardEditCB clears a slot.
char DecksCC::LoadCardBackDesktop(int slot) {
  if (slot < 0 || slot >= DECKS_NUM_BACK_SLOTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num %d (%d)", slot, DECKS_NUM_BACK_SLOTS);
    return 0;
  }
  backs_[slot].Destroy();
  DeckOptionsNew* o = host_->lc->GetOptions();
  char path[1024];
  if (slot < DECKS_NUM_STANDARD_BACK_SLOTS) {
    snprintf(path, sizeof(path), "%s/%s", ".", cards_standard_backs[slot]);
  } else {
    snprintf(path, sizeof(path), "%s", o->custom_backs[slot - DECKS_NUM_STANDARD_BACK_SLOTS]);
  }
  // Only an empty slot of the player's own stops here, since a standard path begins with "./".
  if (!path[0]) return 0;
  // Names are kept without their extension; the file system is case-sensitive,
  // so each kind is tried as written in lower case, capitalised and upper case.
  const size_t base = strlen(path);
  static const char* const kExts[] = {".tga", ".Tga", ".TGA", ".bmp", ".Bmp", ".BMP", ".jpg", ".Jpg", ".JPG",
                                      ".png", ".Png", ".PNG", ".gif", ".Gif", ".GIF"};
  for (const char* ext : kExts) {
    // Leaves room for the extension and the closing zero. A name of 1019 characters plus 4 still
    // fits the 1024 bytes, one of 1020 does not.
    if (base + strlen(ext) >= sizeof(path)) break;
    strcpy(path + base, ext);
    if (EngFileExists(path, 0)) {
      // The first file that exists decides. If it cannot be read the search stops, and a file of
      // the same name in another format is not tried.
      if (backs_[slot].LoadFromFile(path, 1, 0)) return 1;
      break;
    }
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load card back %d", slot);
  // An own picture that cannot be loaded is also forgotten in the options, so the slot counts as
  // empty from now on.
  if (slot >= DECKS_NUM_STANDARD_BACK_SLOTS) o->custom_backs[slot - DECKS_NUM_STANDARD_BACK_SLOTS][0] = 0;
  return 0;
}

// Loads the pictures only while the page can be seen: by game state, as the current screen, or as
// the Decks page of the options. It returns 1 even when loading fails or is skipped, so callers
// look at deck_desktop to learn whether the deck was replaced.
char DecksCC::CreateGraphics() {
  OptionsCC* options = OptionsCCGet();
  const char showing = (host_->game_state && *host_->game_state == CARDS_STATE_DECKS) ||
                       (screens_ && screens_->GetCurrentScreen() == CARDS_DECKS_SCREEN_ID) ||
                       (options && options->GetMainWin() && options->IsCurrentMenuTypeDecks());
  if (showing) {
    // Remembers the deck asked for before loading may replace it; AfterDeletePopupCB uses the
    // number to get back to that deck.
    deck_before_load_ = host_->lc->GetOptions()->deck_desktop;
    LoadDeckGraphics();
  }
  return 1;
}

// Calling this twice is harmless to the page: textures that are not loaded are skipped when
// drawing and loaded again by CreateGraphics.
void DecksCC::DestroyGraphics() {
  for (EngTexture& t : previews_) t.Destroy();
  for (EngTexture& t : backs_) t.Destroy();
}

// Draws what the buttons cannot show: the file chooser while it is open, otherwise the fan of
// seven sample cards on the deck page. While the chooser is on it replaces the fan entirely.
void DecksCC::RenderCB(MWinRenderStage stage) {
  if (stage != 1 || !eng_main_device) return;
  if (chooser_ && chooser_->IsOn()) {
    chooser_->Render();
    return;
  }
  if (host_->decks_page && *host_->decks_page != 0) return;
  // Drawn after the GUI, so not while a popup is over it.
  if (mwin_ && mwin_->PopupIsOn()) return;
  eng_main_device->PrepareFor2D(1);
  eng_main_device->EnableBlendingType(0);
  for (int k = 0; k < 7; k++) {
    EngTexture& t = previews_[k];
    // The turn depends on k, so a missing card leaves a gap and the others keep their places.
    if (!t.IsOk()) continue;
    // A fan on the black backdrop right of the Print and Upload buttons: each
    // card turned by (k - 3) x 0.12 radians about a point below the fan. The
    // backdrop is where the screen or the options screen placed it, and as
    // wide as the window's shape makes it: the fan's widths follow the
    // widescreen ratio, so that it keeps its shape inside the backdrop.
    float cx = 452, cy = (saved_state_ == CARDS_STATE_PLAYING) ? 180.0f : 172.0f;
    if (MWinButton* backdrop = B("CardsBg")) {
      const Dimension* a = backdrop->GetActualArea();
      // The fan's centre at 452 lies 167 units into a backdrop that starts at 285 and is 257 wide.
      // The same share, about 65 percent, is taken of the backdrop's actual width.
      cx = a->x + a->width * (452.0f - 285.0f) / 257.0f;
      // The starting height is meant for a backdrop at y 110. One at 130 moves the fan down by 20,
      // from 172 to 192.
      cy += a->y - 110.0f;
    }
    const float ratio = eng_main_window_x_widescreen_ratio;
    const float w = 54, h = 76, radius = 70;
    // Cards 0 to 6 get turns from -0.36 to 0.36 radians, and card 3 in the middle stands upright.
    const float angle = (k - 3) * 0.12f;
    const float ca = cosf(angle), sa = sinf(angle);
    // The pivot lies 70 below the centre of the upright card. With cy at 172 it is at 242, and the
    // middle card, 76 high, reaches from 134 down to 210.
    const float px0 = cx, py0 = cy + radius;
    // Corners relative to the pivot, in triangle-strip order: bottom-left,
    // bottom-right, top-left, top-right.
    const float corners[4][2] = {{-w / 2, -radius + h / 2}, {w / 2, -radius + h / 2}, {-w / 2, -radius - h / 2},
                                 {w / 2, -radius - h / 2}};
    EngTextureCornersInfo info;
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
    // Asks the texture which part of it holds the picture; the whole range from 0 to 1 is only the
    // starting value. The corner list below pairs t1 with the two bottom corners and t0 with the
    // top ones.
    t.GetTCs(&s0, &t0, &s1, &t1);
    const float tcs[4][2] = {{s0, t1}, {s1, t1}, {s0, t0}, {s1, t0}};
    for (int c = 0; c < 4; c++) {
      const float dx = corners[c][0], dy = corners[c][1];
      // The turn is worked out first and the widescreen ratio applied to the x offset afterwards.
      // Scaling before the turn would mix the ratio into y and skew the tilted cards.
      const float x = px0 + (dx * ca - dy * sa) * ratio, y = py0 + dx * sa + dy * ca;
      // From the 640 by 480 layout with y going down to device coordinates from -1 to 1 with y
      // going up: x 320 becomes 0, y 0 becomes 1 and y 480 becomes -1.
      info.pos[c][0] = x / 320.0f - 1.0f;
      info.pos[c][1] = (480.0f - y) / 240.0f - 1.0f;
      info.pos[c][2] = 1;
      info.tc[c][0] = tcs[c][0];
      info.tc[c][1] = tcs[c][1];
      for (int j = 0; j < 4; j++) info.col[c][j] = 1;
    }
    t.DrawSpecifyingCorners(&info);
  }
  eng_main_device->RestoreAfter2D();
}

// Sends a control's event to its handler by ID and returns 1 when it was one of this page's. The
// handlers read the new value from the setting the control is bound to, so a control without a
// binding needs its value fetched some other way.
char DecksCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!button) return 0;
  const char* id = button->GetID();
  if (button->IsHideButtonOfParentWindow()) {
    DoneCB(1);
    return 1;
  }
  if (!strcmp(id, "FourColsLock")) {
    FourColorsCB();
  } else if (!strcmp(id, "FourColsLockInfo")) {
    if (mwin_) mwin_->PopupMessage(CardsText("Decks_Lock4ColsText"), CardsText("Decks_Lock4ColsMessageStd"));
  } else if (!strcmp(id, "Set")) {
    UpdateCB();
  } else if (!strcmp(id, "Deck")) {
    DeckCB();
  } else if (!strcmp(id, "New")) {
    NewCB();
  } else if (!strcmp(id, "Edit")) {
    EditCB();
  } else if (!strcmp(id, "Delete")) {
    DeleteCB();
  } else if (!strcmp(id, "Print")) {
    PrintCB();
  } else if (!strcmp(id, "Upload")) {
    UploadCB();
  } else if (!strcmp(id, "TexQual")) {
    TexQualCB();
  } else if (!strcmp(id, "TexQualInfo")) {
    if (mwin_) mwin_->PopupMessage(CardsText("Decks_TexQualText"), CardsText("Decks_TexQualMessage"));
  } else if (SlotFromId(id, "") >= 0 && SlotFromId(id, "") < DECKS_NUM_BACK_SLOTS) {
    // "Card3" arrives here as slot 2. "Card3Edit" fails the test with the empty suffix and goes on
    // to the next one.
    CardCB(info, SlotFromId(id, ""));
  } else if (SlotFromId(id, "Edit") >= DECKS_NUM_STANDARD_BACK_SLOTS && SlotFromId(id, "Edit") < DECKS_NUM_BACK_SLOTS) {
    CardEditCB(SlotFromId(id, "Edit"));
  } else {
    return 0;
  }
  return 1;
}

// Reacts to a new choice in the deck list. A standard deck is simply loaded. For a deck of the
// player's own the number is compared before and after: if loading moved the choice elsewhere the
// deck is faulty, and the player is asked whether to delete it.
void DecksCC::DeckCB() {
  Notice("Decks_PleaseWait");
  LoadCards* lc = host_->lc;
  DeckOptionsNew* o = lc->GetOptions();
  if (o->deck_desktop < lc->GetCards()->DecksGetNumStandardDecks()) {
    LoadDeckGraphics();
    UpdateCB();
    return;
  }
  const EngInt16 kept = o->deck_desktop;
  LoadDeckGraphics();
  if (o->deck_desktop != kept) {
    // Keeps the number of the deck that failed, because deck_desktop already names its
    // replacement.
    deck_before_load_ = kept;
    if (mwin_) {
      mwin_->PopupYesNo(nullptr, CardsText("Decks_ErrorLoadingDeckDelete"),
                        [](MWin*, signed char r, void* d) {
                          DecksCC* cc = static_cast<DecksCC*>(d);
                          // The answer is recoded as 2 or -2, so that AfterDeletePopupCB can tell
                          // it from the 1 of the ordinary Delete question.
                          if (r == 1) {
                            cc->AfterDeletePopupCB(2);
                          } else {
                            cc->AfterDeletePopupCB(-2);
                          }
                        },
                        this);
    }
    return;
  }
  UpdateCB();
}

// Compares the kind of deck needed now with the kind the cards are set to, and not the option with
// its old value. Changing the option while it makes no difference to the deck costs nothing.
void DecksCC::FourColorsCB() {
  LoadCards* lc = host_->lc;
  if (lc->IsFourColorDeckNeeded() == lc->GetCards()->DecksGetFourColourSetting()) return;
  lc->GenerateDeckIfNeeded(1, 0, 1);
  lc->LoadCardFaces(-1);
  CreateGraphics();
  UpdateCB();
}

// Marks the cards as due first and then runs the usual loading, which passes the new quality on
// and generates.
void DecksCC::TexQualCB() {
  host_->lc->GetCards()->SetCardsNeedGeneratingFlag();
  LoadDeckGraphics();
}

// The name is collected in a member and not in a local buffer, because the popup answers through a
// callback after this method has returned. It is cleared so the field starts empty.
void DecksCC::NewCB() {
  memset(new_name_, 0, sizeof(new_name_));
  if (!mwin_) return;
  mwin_->PopupGetText(CardsText("Decks_CreateNewDeck"), CardsText("Decks_EnterNameForNewDeck"), new_name_,
                      sizeof(new_name_),
                      [](MWin*, signed char r, void* d) { static_cast<DecksCC*>(d)->AfterNewPopupCB(r); }, this);
}

// Creates the deck, finds its number and goes to the deck generator with it chosen. An answer
// other than 1 changes nothing, and a refused name or a failed creation ends in a message with the
// old choice kept.
void DecksCC::AfterNewPopupCB(signed char result) {
  if (result != 1) return;
  // The name becomes a folder: only names that stay inside the decks folder.
  if (!new_name_[0] || new_name_[0] == '\t' || new_name_[0] == ' ' || !CardsIsDeckNameSafe(new_name_)) {
    if (mwin_) mwin_->PopupMessage(nullptr, CardsText("Decks_InvalidNewDeckName"));
    return;
  }
  LoadCards* lc = host_->lc;
  // The result has four cases: -1 the name is taken, -2 or less the folder could not be made, 0
  // another failure, and anything above 0 success. The tests below rely on this order.
  const int r = DeckGenCreateNewDeck(lc, new_name_);
  if (r == -1) {
    if (mwin_) mwin_->PopupMessage(nullptr, CardsText("Decks_ErrorNameAlreadyExists"));
    return;
  }
  if (r <= -2) {
    if (mwin_)
      mwin_->PopupMessage(EngLanguagesGetStringIfExists("Common_Error", "Error"),
                          CardsText("Decks_ErrorCantCreateDirSeeLog"));
    return;
  }
  if (r == 0) {
    if (mwin_) mwin_->PopupMessage(nullptr, CardsText("Decks_ErrorCreatingNewDeckDirSeeLog"));
    return;
  }
  // The list of decks is read again before the lookup, since the new folder has no number until
  // then.
  DeckGenSearchForDecks(lc);
  DeckOptionsNew* o = lc->GetOptions();
  const EngInt16 kept = o->deck_desktop;
  const int n = DeckGenGetDeckNumFromName(lc, new_name_);
  Cards* cards = lc->GetCards();
  if (n >= cards->DecksGetNumStandardDecks() && n < cards->DecksGetNumDecks()) {
    // Set only for a number among the player's own decks, because the generator refuses standard
    // ones and would go straight back.
    o->deck_desktop = static_cast<EngInt16>(n);
    Apply(0);
    DestroyGraphics();
    // Must come before the change of screen: the generator saves the state it finds on entry, and
    // would otherwise save this page's state and return to it in place of the game's.
    RestoreGameState();
    if (screens_) screens_->GotoScreen(CARDS_DECKGEN_SCREEN_ID, nullptr);
  } else {
    o->deck_desktop = kept;
  }
}

// Leaves in the same order as after creating a deck: apply the choice, drop the textures, return
// the state, change screen.
void DecksCC::EditCB() {
  Apply(0);
  DestroyGraphics();
  RestoreGameState();
  if (screens_) screens_->GotoScreen(CARDS_DECKGEN_SCREEN_ID, nullptr);
}

// Only asks; the deletion happens in ConfirmedDelete after the answer. The range is tested again
// here, so a standard deck is refused whatever the button's state was.
void DecksCC::DeleteCB() {
  LoadCards* lc = host_->lc;
  Cards* cards = lc->GetCards();
  cards->DecksGetDecksDesktop();
  const int n = lc->GetOptions()->deck_desktop;
  if (n < cards->DecksGetNumStandardDecks() || n >= cards->DecksGetNumDecks()) return;
  if (mwin_) {
    mwin_->PopupOkCancel(CardsText("Decks_DeleteDeck"), CardsText("Decks_DeleteDeckMessage"),
                         [](MWin*, signed char r, void* d) { static_cast<DecksCC*>(d)->AfterDeletePopupCB(r); },
                         this);
  }
}

// Takes the answers of two questions. 1 confirms the Delete button; 2 and -2 come from DeckCB,
// where a deck failed to load and is to be deleted or kept. Other values mean the player
// cancelled.
void DecksCC::AfterDeletePopupCB(signed char result) {
  if (result == -2) {  // the deck that failed to load is kept
    SetupPanel();
    UpdateCB();
    return;
  }
  // ConfirmedDelete removes the current deck, and loading has moved the choice to another one, so
  // the faulty deck is made current again first.
  if (result == 2) host_->lc->GetOptions()->deck_desktop = deck_before_load_;
  if (result == 1 || result == 2) ConfirmedDelete();
}

// After the deletion the replacement deck is applied and its pictures loaded, then the list is set
// up with the smaller number of decks. The buttons come last because they depend on both the
// choice and the count.
void DecksCC::ConfirmedDelete() {
  DeckGenDeleteCurrentDeck(host_->lc);
  Apply(0);
  DestroyGraphics();
  CreateGraphics();
  SetupPanel();
  UpdateCB();
}

// The state goes back before the screen changes, for the same reason as on the way to the
// generator.
void DecksCC::PrintCB() {
  RestoreGameState();
  if (screens_) screens_->GotoScreen(CARDS_PRINT_SCREEN_ID, nullptr);
}

// Opens the upload screen only for a deck with at least one picture of the player's own; without
// one it explains why there is nothing to send.
void DecksCC::UploadCB() {
  RestoreGameState();
  const CardsDeckChoices* c = host_->lc->GetCards()->DecksGetCurrentChoices();
  // Type 1 means an own picture, except for the aces, where any type above 0 does. Testing the
  // kings covers the queens and jacks too, because the deck generator gives the three courts one
  // type.
  const char own = c->kings_type == 1 || c->aces_type > 0 || c->base_type == 1 || c->suits_type == 1 ||
                   c->ranks_type == 1;
  if (!mwin_) return;
  if (!own) {
    mwin_->PopupMessage(CardsText("DeckGen_SendDeckToFH"), CardsText("DeckGen_SendDeckNeedImages"));
    return;
  }
  if (screens_) screens_->GotoScreen(CARDS_UPLOAD_SCREEN_ID, nullptr);
}

// Puts a new back on the chosen deck by generating two single cards instead of the whole deck.
// Each step runs only if the one before it worked. On success the change is reported with mode 2,
// the backs of the other decks are updated as well and the frame moves to the new card.
void DecksCC::CardCB(MWinButtonCallbackInfo* info, int n) {
  LoadCards* lc = host_->lc;
  DeckOptionsNew* o = lc->GetOptions();
  // Choosing the back already in use costs nothing. CardEditFileChosenCB gets past this test by
  // setting the choice to -1 first.
  if (n == o->back_desktop) return;
  const EngInt16 old = o->back_desktop;
  o->back_desktop = static_cast<EngInt16>(n);
  Cards* cards = lc->GetCards();
  // Records whether the first part was loaded, since a failure before that point leaves nothing to
  // clean up.
  char shape_loaded = 0;
  char ok = DecksSetupElementPathsForCardBackAndDeckSide(lc, 0);
  if (ok) ok = shape_loaded = cards->GenerateLoadElementPart(CARDS_ELEMENT_SHAPE);
  if (ok) ok = cards->GenerateLoadElementPart(CARDS_ELEMENT_BASE);
  if (ok) ok = cards->GenerateLoadElementPart(CARDS_ELEMENT_BACK);
  if (ok) ok = cards->GenerateLoadElementPart(CARDS_ELEMENT_SIDE);
  if (ok) ok = cards->DecksUpdateGeneratedPathForDeck(o->deck_desktop);
  if (ok) ok = cards->GenerateASingleCard(0, 0);
  if (ok) ok = cards->GenerateASingleCard(0, -1);
  if (!ok) {
    // Returns to the former back. When the choice was -1 on entry there is none to return to, so
    // the new slot stays chosen and the index remains valid.
    o->back_desktop = old < 0 ? static_cast<EngInt16>(n) : old;
    if (shape_loaded) cards->GenerateCleanupAfterGenerating();
    return;
  }
  cards->GenerateCleanupAfterGenerating();
  // A click passes its info and gets the notice. The call made after picking a file passes null
  // and changes the back without one.
  DecksCheckIfDeckChanged(lc, 2, info ? DecksNotice : nullptr, mwin_);
  cards->DecksUpdateCardBacksAndSidesForAllDecksWithCurrentDecksCardBack();
  UpdateCB();
}

// Handles the small button of an own slot. A loaded back that is not in use is removed from the
// options; for an empty slot or the back in use a file chooser opens, and CardEditFileChosenCB
// takes the result.
void DecksCC::CardEditCB(int n) {
  DeckOptionsNew* o = host_->lc->GetOptions();
  if (n < DECKS_NUM_STANDARD_BACK_SLOTS || n >= DECKS_NUM_BACK_SLOTS) return;
  if (backs_[n].IsOk() && n != o->back_desktop) {
    o->custom_backs[n - DECKS_NUM_STANDARD_BACK_SLOTS][0] = 0;
    // With its path emptied the slot cannot load, so this call merely destroys the old texture and
    // lets UpdateCB show the slot as empty.
    LoadCardBackDesktop(n);
    UpdateCB();
    return;
  }
  card_edit_num_ = n;
  // The first visit starts in the desktop folder; later ones use the folder kept from the last
  // choice.
  if (host_->picture_folder && !host_->picture_folder[0]) {
    const char* desktop = PrefFolderGetDesktopFolder();
    if (desktop) EngSafeStrcpy(host_->picture_folder, desktop, 512);
  }
  RestoreGameState();
  // The previous chooser is kept after it finishes and is deleted here, or in DoneCB or the
  // destructor, and not from inside its own callback.
  delete chooser_;
  chooser_ = new GetFileWin();
  // The same five formats that LoadCardBackDesktop searches for. A format offered here but unknown
  // there could be chosen and then not be found again.
  static const char* const kExts[] = {"bmp", "jpg", "tga", "png", "gif"};
  chooser_->StartGetFile(mwin_, CardsText("Decks_SelectCardBackPic"), host_->picture_folder, 1, 0,
                         [](GetFile* browser, char result, void* cc) {
                           static_cast<DecksCC*>(cc)->CardEditFileChosenCB(browser, result);
                         },
                         this, kExts, 5);
}

// Stores the chosen file in the slot noted by CardEditCB, without its extension, and makes it the
// deck's back at once. A cancelled choice or a name of unusable length just stops the chooser.
void DecksCC::CardEditFileChosenCB(GetFile*, char result) {
  if (!chooser_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  if (result == 1) {
    // The folder is kept only when it fits its 512-byte field.
    const char* dir = chooser_->GetLastDir();
    if (host_->picture_folder && dir && strlen(dir) < 512) EngSafeStrcpy(host_->picture_folder, dir, 512);
    const char* file = chooser_->GetFilename();
    const size_t len = file ? strlen(file) : 0;
    // At least 5 characters, so that something is left once the 4 of the extension are cut off.
    if (card_edit_num_ >= DECKS_NUM_STANDARD_BACK_SLOTS && card_edit_num_ < DECKS_NUM_BACK_SLOTS && len >= 5 &&
        len < 512) {
      char* own = host_->lc->GetOptions()->custom_backs[card_edit_num_ - DECKS_NUM_STANDARD_BACK_SLOTS];
      EngSafeStrcpy(own, file, CARDS_CUSTOM_BACK_PATH);
      // "/a/sea.png" has 10 characters; a zero at index 6 leaves "/a/sea". The cut counts on a dot
      // and three letters, which the five formats offered have.
      own[len - 4] = 0;  // kept without its extension, which loading finds again
      chooser_->Stop();
      if (LoadCardBackDesktop(card_edit_num_)) {
        // The slot may already be the chosen one with its old picture. -1 makes CardCB see a
        // change and generate the back again.
        host_->lc->GetOptions()->back_desktop = -1;
        CardCB(nullptr, card_edit_num_);
      } else {
        own[0] = 0;
      }
      return;
    }
  }
  chooser_->Stop();
}

// Closes the page: the chosen deck is checked and applied, textures and chooser are dropped, and
// the game state is returned. Moving on comes last, because the next screen may start at once and
// must find all this done.
void DecksCC::DoneCB(char leave) {
  LoadCards* lc = host_->lc;
  lc->SetTextureQuality(host_->texture_quality ? *host_->texture_quality : 0);
  DecksEnsureUsingCorrectDeck(lc);
  Apply(0);
  DestroyGraphics();
  delete chooser_;
  chooser_ = nullptr;
  RestoreGameState();
  // With leave at 0 the caller decides what is shown next. Otherwise the host's own callback goes
  // before the ordinary step back.
  if (leave) {
    if (host_->options_screen_done) {
      host_->options_screen_done(host_->context);
    } else if (screens_) {
      screens_->GoBack();
    }
  }
}

// Closes the page from outside without changing screens. No saved state means it has not been
// started or is already closed, so there is nothing to undo.
void DecksCC::Exit() {
  if (saved_state_ < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Save game state not set.");
    return;
  }
  DoneCB(0);
}

// ---- Print screen -------------------------------------------------------------

namespace {
// The texts here are the defaults; CreateCollection replaces those listed in kPrintTokens when the
// language has them.
const CardsControlDef kPrintControls[] = {
    {"Bg", MWIN_BT_PUSH, "Back1", "", 86, 5, 465, 311, C, 1, 1.1f},
    {"Info", MWIN_BT_PUSH, "Back1", "", 94, 10, 449, 155, C, 1, 1.1f},
    {"CardShapeText", MWIN_BT_PUSH, NONE, "Cards Background", 101.22f, 175, 144.78f, 21, R, 1, 1.1f},
    {"CardShape", MWIN_BT_LIST, DEF, "Row 1", 245, 175, 210, 21, C, 1, 1.1f},
    {"CardShapeInfo", MWIN_BT_PUSH, DEF, "?", 463, 175, 23.02f, 21, C, 1, 1.1f},
    {"ImagesSizeText", MWIN_BT_PUSH, NONE, "Images Size", 101.22f, 200, 144.78f, 21, R, 1, 1.1f},
    {"ImagesSize", MWIN_BT_CHOICE, DEF, "", 245, 200, 210, 21, C, 1, 1.1f},
    {"ImagesSizeInfo", MWIN_BT_PUSH, DEF, "?", 463, 200, 23.02f, 21, C, 1, 1.1f},
    {"BlurCardsText", MWIN_BT_PUSH, NONE, "Apply Blur to Cards", 101.22f, 225, 144.78f, 21, R, 1, 1.1f},
    {"BlurCards", MWIN_BT_CHOICE, DEF, "Prev", 245, 225, 210, 21, C, 1, 1.1f},
    {"BlurInfo", MWIN_BT_PUSH, DEF, "?", 463, 225, 23.02f, 21, C, 1, 1.1f},
    {"CreateFiles", MWIN_BT_PUSH, DEF, "Create Files for Printing", 226.5f, 255, 187, 28, C, 1, 1.1f},
    {"Note1", MWIN_BT_PUSH, NONE, "Note: The file creation process can take some time.", 89, 290, 465, 18, C, 1,
     1.1f},
};
// Controls whose default text a language token replaces.
const char* const kPrintTokens[][2] = {{"CardShapeText", "Print_CardShapeText"},
                                       {"ImagesSizeText", "Print_ImagesSizeText"},
                                       {"BlurCardsText", "Print_BlurCardsText"},
                                       {"CreateFiles", "Print_CreateFiles"},
                                       {"Note1", "Print_Note1"}};

// Progress callback of PrintDeck, with the MWin as its context. An arg above 0 is worked into the
// text as a number; 0 or less uses the plain text. The text is copied into a local buffer, cut to
// 255 characters, so that the allocated string can be freed at once.
void PrintNotice(const char* token, int arg, void* context) {
  MWin* mwin = static_cast<MWin*>(context);
  if (!mwin) return;
  char text[256];
  if (arg > 0) {
    char number[64];
    snprintf(number, sizeof(number), "%d", arg);
    char* with = EngLanguagesAllocAndSetStringFromTokenWithArg(token, number);
    EngSafeStrcpy(text, with ? with : CardsText(token), sizeof(text));
    if (with) EngFree(with, 1, __PRETTY_FUNCTION__);
  } else {
    EngSafeStrcpy(text, CardsText(token), sizeof(text));
  }
  mwin->PopupNotice(nullptr, text);
  // PrintDeck keeps the thread busy, so the frames that show the notice are drawn here by hand.
  // The popup is switched off straight after, and none is left open when the printing ends.
  for (int i = 0; i < 4; i++) EngMiscRenderAndSwapBuffers(1, 0);
  mwin->PopupTurnOff();
}
}  // namespace

PrintCC::PrintCC(MWinScreens* screens, CardsScreensHost* host) : host_(host) { SetScreens(screens); }

char PrintCC::CreateCollection(MWin* mwin) {
  if (!mwin || !mwin->GetDesktop()) return 0;
  collection_ = mwin->GetDesktop()->AddCollection("Print");
  if (!collection_) return 0;
  MainWin = AddMainWindow(this, collection_, "Print Card Deck", 1.1f, "Back", nullptr);
  if (!MainWin) return 0;
  CardsAddControls(MainWin, kPrintControls, static_cast<int>(sizeof(kPrintControls) / sizeof(kPrintControls[0])));
  for (const auto& t : kPrintTokens) {
    if (MWinButton* b = MainWin->GetButtonFromID(t[0], 0)) {
      // The test for the token keeps the table's text in place when the language lacks it, instead
      // of showing the token's name.
      if (EngLangTokenExists(t[1], 0)) b->SetText(EngLanguagesGetString(t[1]));
    }
  }
  return 1;
}

void PrintCC::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
}

// Goes back at once when no valid deck is chosen, before anything is bound. The three choices
// write directly into the host's print settings, which DoCreateFiles hands to PrintDeck.
void PrintCC::StartingCB(void*) {
  LoadCards* lc = host_->lc;
  const int n = DecksGetCurDeckNum(lc);
  if (n < 0 || n >= DecksGetNumDecks(lc, 0)) {
    if (screens_) screens_->GoBack();
    return;
  }
  if (!MainWin) return;
  if (MWinButton* b = MainWin->GetButtonFromID("Info", 0)) b->SetMultilineText(CardsText("Print_MainMessage"));
  if (MWinButton* b = MainWin->GetButtonFromID("CardShape", 0)) {
    b->ListSetStringsLanguageToken(3, "Print_ShapeList");
    b->ListRegisterCharVariable(reinterpret_cast<char*>(&host_->print->shape));
  }
  if (MWinButton* b = MainWin->GetButtonFromID("ImagesSize", 0)) {
    b->ChoiceSetStringsLanguageToken(2, "Print_ImagesSizeList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&host_->print->size), 0);
  }
  if (MWinButton* b = MainWin->GetButtonFromID("BlurCards", 0)) {
    b->ChoiceSetStringsLanguageToken(2, "Common_NoYesList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(&host_->print->blur), 0);
  }
}

char PrintCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  const char* id = button->GetID();
  if (button->IsHideButtonOfParentWindow()) {
    if (screens_) screens_->GoBack();
  } else if (!strcmp(id, "CreateFiles")) {
    DoCreateFiles();
  } else if (!strcmp(id, "CardShapeInfo")) {
    if (mwin_) mwin_->PopupMessage(CardsText("Print_CardsBg"), CardsText("Print_ShapeInfoMessage"));
  } else if (!strcmp(id, "ImagesSizeInfo")) {
    if (mwin_) mwin_->PopupMessage(CardsText("Print_ImagesSizeText"), CardsText("Print_ImagesSizeMessage"));
  } else if (!strcmp(id, "BlurInfo")) {
    if (mwin_) mwin_->PopupMessage(CardsText("Print_Blur"), CardsText("Print_BlurMessage"));
  } else {
    return 0;
  }
  return 1;
}

// Works out a name for the output, an output folder and a work folder, and then has PrintDeck
// write the files while the caller waits. Both folders must be non-empty, so one that could not be
// had ends in the error popup with nothing printed. Without a GUI the result is only returned.
char PrintCC::DoCreateFiles() {
  char name[PRINT_OUT_NAME_SIZE];
  char work[1024];
  out_folder_[0] = 0;
  char ok = PrintMakeOutputFolderName(host_->game_name, name, sizeof(name));
  if (ok) {
    // A base folder set by the host is used as given; otherwise the files go into a subfolder of
    // the player's downloads folder.
    if (host_->print_out_base) {
      snprintf(out_folder_, sizeof(out_folder_), "%s/%s", host_->print_out_base, name);
    } else {
      const char* dl = PrefFolderGetDownloadsSubFolder(name, 1);
      EngSafeStrcpy(out_folder_, dl ? dl : "", sizeof(out_folder_));
    }
    const char* w = host_->print_work_folder ? host_->print_work_folder : PrefFolderGetSubFolder("PrintDeckGen", 1);
    EngSafeStrcpy(work, w ? w : "", sizeof(work));
    ok = out_folder_[0] && work[0];
  }
  host_->lc->SetTextureQuality(host_->texture_quality ? *host_->texture_quality : 0);
  if (ok) ok = PrintDeck(host_->lc, host_->print, work, out_folder_, PrintNotice, mwin_);
  if (!mwin_) return ok;
  if (ok) {
    // The allocated text belongs to this method and is freed after the popup call. When it could
    // not be made, the message appears without the folder's name.
    char* text = EngLanguagesAllocAndSetStringFromTokenWithArg("Print_CreatedOkMessageInDownloads", name);
    mwin_->PopupMessage(nullptr, text ? text : CardsText("Print_CreatedOkMessageInDownloads"));
    if (text) EngFree(text, 1, __PRETTY_FUNCTION__);
  } else {
    mwin_->PopupMessage("ERROR", "Problem generating deck");
  }
  return ok;
}

// ---- Deck generator layout ------------------------------------------------------

namespace {
const char* const B2 = "Back2";
const char* const B3 = "Back3";
// The card buttons come in three sizes that share one area: fourteen small, four big and two
// biggest. UpdateButtonPictures fills one group at a time, so the overlap does not show.
const CardsControlDef kDeckGenControls[] = {
    {"NameText", MWIN_BT_PUSH, NONE, "Name", 15, 6, 114, 19, R, 1, 1},
    {"Name", MWIN_BT_PUSH, B3, "Unset", 132, 6, 169, 19, C, 1, 1},
    {"TexQualText", MWIN_BT_PUSH, NONE, "Texture Quality", 14, 29, 115, 19, R, 1, 1},
    {"TexQual", MWIN_BT_CHOICE, DEF, "", 132, 29, 347, 19, C, 1, 1},
    {"FadeText", MWIN_BT_PUSH, NONE, "Fade", 501.02f, 29, 34.66f, 19, R, 1, 1},
    {"Fade", MWIN_BT_HORZ_SCROLLBAR, DEF, "", 535.12f, 29, 97.88f, 19, C, 1, 1},
    {"EditText", MWIN_BT_PUSH, NONE, "Edit", 15, 53, 114, 19, R, 1, 1},
    {"EditSet", MWIN_BT_CHOICE, DEF, "Unset", 132, 53, 501, 19, C, 1, 1},
    {"CardsBg", MWIN_BT_PUSH, NONE, "", 6, 160, 65, 23, C, 1, 1},
    {"ElemName", MWIN_BT_PUSH, B2, "Unset", 6, 240, 93, 19, C, 1, 1},
    {"EditElem", MWIN_BT_PUSH, DEF, "Edit", 105, 240, 30, 19, C, 1, 1},
    {"Pic", MWIN_BT_PUSH, B3, "", 6, 265, 129, 182, C, 1, 1},
    {"CardPic1", MWIN_BT_PUSH, DEF, "", 141, 265, 52, 90, C, 1, 1},
    {"CardPic2", MWIN_BT_PUSH, DEF, "", 194, 265, 52, 90, C, 1, 1},
    {"CardPic3", MWIN_BT_PUSH, DEF, "", 247, 265, 52, 90, C, 1, 1},
    {"CardPic4", MWIN_BT_PUSH, DEF, "", 300, 265, 52, 90, C, 1, 1},
    {"CardPic5", MWIN_BT_PUSH, DEF, "", 353, 265, 52, 90, C, 1, 1},
    {"CardPic6", MWIN_BT_PUSH, DEF, "", 406, 265, 52, 90, C, 1, 1},
    {"CardPic7", MWIN_BT_PUSH, DEF, "", 459, 265, 52, 90, C, 1, 1},
    {"CardPic8", MWIN_BT_PUSH, DEF, "", 141, 355, 52, 90, C, 1, 1},
    {"CardPic9", MWIN_BT_PUSH, DEF, "", 194, 355, 52, 90, C, 1, 1},
    {"CardPic10", MWIN_BT_PUSH, DEF, "", 247, 355, 52, 90, C, 1, 1},
    {"CardPic11", MWIN_BT_PUSH, DEF, "", 300, 355, 52, 90, C, 1, 1},
    {"CardPic12", MWIN_BT_PUSH, DEF, "", 353, 355, 52, 90, C, 1, 1},
    {"CardPic13", MWIN_BT_PUSH, DEF, "", 406, 355, 52, 90, C, 1, 1},
    {"CardPic14", MWIN_BT_PUSH, DEF, "", 459.11f, 355, 52, 90, C, 1, 1},
    {"CardBigPic1", MWIN_BT_PUSH, DEF, "", 146, 280, 88, 149, C, 1, 1},
    {"CardBigPic2", MWIN_BT_PUSH, DEF, "", 237, 280, 88, 149, C, 1, 1},
    {"CardBigPic3", MWIN_BT_PUSH, DEF, "", 328, 280, 88, 149, C, 1, 1},
    {"CardBigPic4", MWIN_BT_PUSH, DEF, "", 419, 280, 88, 149, C, 1, 1},
    {"CardBiggestPic1", MWIN_BT_PUSH, DEF, "", 187, 270, 129, 176, C, 1, 1},
    {"CardBiggestPic2", MWIN_BT_PUSH, DEF, "", 333, 270, 129, 176, C, 1, 1},
    {"Note", MWIN_BT_PUSH, NONE, "This deck is located in <>", 305, 5, 330, 15, R, 0.75f, 0.9f},
};

// This and the five tables after it hold the controls of one subject each. They end up in one
// window and reuse the same area, so UpdateButtons has to hide those that do not belong to the
// current selection.
const CardsControlDef kPipsPanel[] = {
    {"MainPipsType", MWIN_BT_CHOICE, DEF, "", 132, 80, 384, 20, C, 1, 1},
    {"MainPipW", MWIN_BT_HORZ_SCROLLBAR, DEF, "Main Pip Width", 132, 103, 190, 20, C, 1, 1},
    {"MainPipH", MWIN_BT_HORZ_SCROLLBAR, DEF, "Main Pip Height", 132, 125, 190, 20, C, 1, 1},
    {"MainPipsW", MWIN_BT_HORZ_SCROLLBAR, DEF, "Main Pips Width", 326, 103, 190, 20, C, 1, 1},
    {"MainPipsH", MWIN_BT_HORZ_SCROLLBAR, DEF, "Main Pips Height", 326, 125, 190, 20, C, 1, 1},
    {"MainPipsX", MWIN_BT_HORZ_SCROLLBAR, DEF, "Main Pips X Pos", 132, 147, 190, 20, C, 1, 1},
    {"MainPipsY", MWIN_BT_HORZ_SCROLLBAR, DEF, "Main Pips Y Pos", 326, 147, 190, 20, C, 1, 1},
    {"SidePipsType", MWIN_BT_CHOICE, DEF, "", 132, 182, 384, 20, C, 1, 1},
    {"SidePipsX", MWIN_BT_HORZ_SCROLLBAR, DEF, "Side Pips X", 132, 205, 190, 20, C, 1, 1},
    {"SidePipsY", MWIN_BT_HORZ_SCROLLBAR, DEF, "Side Pips Y", 132, 227, 190, 20, C, 1, 1},
    {"SidePipsW", MWIN_BT_HORZ_SCROLLBAR, DEF, "Side Pips Width", 326, 205, 190, 20, C, 1, 1},
    {"SidePipsH", MWIN_BT_HORZ_SCROLLBAR, DEF, "Side Pips Height", 326, 227, 190, 20, C, 1, 1},
};
const CardsControlDef kShapesPanel[] = {
    {"ShapeText", MWIN_BT_PUSH, NONE, "Shape", 15, 80, 114, 19, R, 1, 1.1f},
    {"Shape", MWIN_BT_CHOICE, DEF, "", 132, 80, 384, 19, C, 1, 1.1f},
    {"SysShape", MWIN_BT_PANEL, DEF, "Default Shapes", 524, 80, 109, 355, L, 1, 1.1f},
};
const CardsControlDef kBasePanel[] = {
    {"SysBase", MWIN_BT_PANEL, DEF, "Default Bases", 524, 80, 109, 355, L, 1, 1.1f},
    {"BaseText", MWIN_BT_PUSH, NONE, "Base", 14.87f, 79.8f, 114, 19, R, 1, 1.1f},
    {"Base", MWIN_BT_CHOICE, DEF, "", 131.87f, 79.8f, 384, 19, C, 1, 1.1f},
    {"BaseColText", MWIN_BT_PUSH, NONE, "Base Colour", 131.87f, 113, 262.19f, 14, C, 1, 1.1f},
    {"BaseCol", MWIN_BT_COLOUR, DEF, "", 131.87f, 130, 262.19f, 45.64f, C, 1, 1.1f},
    {"UseBaseColText", MWIN_BT_PUSH, NONE, "Enable", 409.39f, 126.67f, 98.76f, 19, C, 1, 1.1f},
    {"UseBaseCol", MWIN_BT_CHOICE, DEF, "Unset", 409.39f, 151.33f, 98.76f, 19, C, 1, 1.1f},
};
const CardsControlDef kSuitsPanel[] = {
    {"SysSuits", MWIN_BT_PANEL, DEF, "Default Suits", 524, 80, 109, 355, L, 1, 1.1f},
    {"SuitsText", MWIN_BT_PUSH, NONE, "Suits", 68.32f, 79.93f, 60.75f, 19, R, 1, 1.1f},
    {"Suits", MWIN_BT_CHOICE, DEF, "", 132.07f, 79.93f, 384, 19, C, 1, 1.1f},
    {"SuitColsText", MWIN_BT_PUSH, NONE, "Keep Colours", 134, 107, 73.51f, 19, R, 1, 1.1f},
    {"SuitCols", MWIN_BT_CHOICE, DEF, "", 204.74f, 107, 84.24f, 19, C, 1, 1.1f},
    {"SuitTransText", MWIN_BT_PUSH, NONE, "Transparent Part:", 302, 107, 114.51f, 19, R, 1, 1.1f},
    {"SuitTrans", MWIN_BT_CHOICE, DEF, "", 417.76f, 107, 99.24f, 19, C, 1, 1.1f},
    {"HeartsColText", MWIN_BT_PUSH, NONE, "Hearts Colour", 136, 136, 155, 15, C, 1, 1.1f},
    {"HeartsCol", MWIN_BT_COLOUR, NONE, "", 136, 151, 155, 43, C, 1, 1.1f},
    {"DiamondsColText", MWIN_BT_PUSH, NONE, "Diamonds Colour", 300, 136, 155, 15, C, 1, 1.1f},
    {"DiamondsCol", MWIN_BT_COLOUR, NONE, "", 301, 151, 155, 43, C, 1, 1.1f},
    {"SpadesColText", MWIN_BT_PUSH, NONE, "Spades Colour", 136, 201.27f, 155, 15, C, 1, 1.1f},
    {"SpadesCol", MWIN_BT_COLOUR, NONE, "", 136, 216.27f, 155, 43.46f, C, 1, 1.1f},
    {"ClubsColText", MWIN_BT_PUSH, NONE, "Clubs Colour", 301.78f, 201.27f, 155, 15, C, 1, 1.1f},
    {"ClubsCol", MWIN_BT_COLOUR, NONE, "", 301.78f, 216.27f, 155, 43.46f, C, 1, 1.1f},
    {"DiamondsLock", MWIN_BT_CHECKBOX, DEF, "Lock", 468, 156, 51, 19, L, 0.9f, 0.95f},
    {"ClubsLock", MWIN_BT_CHECKBOX, DEF, "Lock", 468, 216.27f, 51, 19, L, 0.9f, 0.95f},
    {"FourColNote", MWIN_BT_PUSH, NONE,
     "The Diamonds and Clubs colours are for when four colour decks are being used.", 135.99f, 265.53f, 381.42f,
     17, C, 1, 1.1f},
};
const CardsControlDef kRanksPanel[] = {
    {"SysRanks", MWIN_BT_PANEL, DEF, "Default Ranks", 524, 80, 109, 355, L, 1, 1.1f},
    {"RanksText", MWIN_BT_PUSH, NONE, "Ranks", 15.41f, 80.07f, 114, 19, R, 1, 1.1f},
    {"Ranks", MWIN_BT_CHOICE, DEF, "", 132.41f, 80.07f, 384, 19, C, 1, 1.1f},
    {"RanksOn", MWIN_BT_CHOICE, DEF, "Rank X Pos", 132, 111, 384, 20, C, 1, 1.1f},
    {"RankTrans", MWIN_BT_CHOICE, DEF, "", 417.76f, 236, 99.24f, 20, C, 1, 1.1f},
    {"RankTransText", MWIN_BT_PUSH, NONE, "Transparent Part:", 302, 236, 114.51f, 20, R, 1, 1.1f},
    {"RankX", MWIN_BT_HORZ_SCROLLBAR, DEF, "Rank X Pos", 132, 139, 384, 20, C, 1, 1.1f},
    {"RankY", MWIN_BT_HORZ_SCROLLBAR, DEF, "Rank Y Pos", 132, 162.33f, 384, 20, C, 1, 1.1f},
    {"RankW", MWIN_BT_HORZ_SCROLLBAR, DEF, "Rank Width", 132, 185.67f, 384, 20, C, 1, 1.1f},
    {"RankH", MWIN_BT_HORZ_SCROLLBAR, DEF, "Rank Height", 132, 209, 384, 20, C, 1, 1.1f},
};
const CardsControlDef kAcesPanel[] = {
    {"AcesText", MWIN_BT_PUSH, NONE, "Aces", 15, 80, 114, 19, R, 1, 1.1f},
    {"Aces", MWIN_BT_CHOICE, DEF, "", 132, 80, 384, 19, C, 1, 1.1f},
    {"SysAces", MWIN_BT_PANEL, DEF, "Default Aces", 524, 80, 109, 355, L, 1, 1.1f},
    {"AcesCenterPipText", MWIN_BT_PUSH, NONE, "Center Pip", 126, 114, 73, 19, C, 1, 1.1f},
    {"AcesCenterPip", MWIN_BT_CHOICE, DEF, "", 203, 114, 110, 19, C, 1, 1.1f},
};
// The lists and the type choices of jacks, queens and kings lie exactly on top of each other, so
// only one of the three may be shown at a time.
const CardsControlDef kCourtsPanel[] = {
    {"SysJacks", MWIN_BT_PANEL, DEF, "Default Jacks", 524, 80, 109, 355, L, 1, 1.1f},
    {"SysQueens", MWIN_BT_PANEL, DEF, "Default Queens", 524, 80, 109, 355, L, 1, 1.1f},
    {"SysKings", MWIN_BT_PANEL, DEF, "Default Kings", 524, 80, 109, 355, L, 1, 1.1f},
    {"KingsText", MWIN_BT_PUSH, NONE, "Kings", 15.2f, 76.87f, 114, 19, R, 1, 1.1f},
    {"QueensText", MWIN_BT_PUSH, NONE, "Queens", 15.2f, 76.87f, 114, 19, R, 1, 1.1f},
    {"JacksText", MWIN_BT_PUSH, NONE, "Jacks", 15.2f, 76.87f, 114, 19, R, 1, 1.1f},
    {"Kings", MWIN_BT_CHOICE, DEF, "", 132.2f, 79.87f, 384, 19, C, 1, 1.1f},
    {"Queens", MWIN_BT_CHOICE, DEF, "", 132.2f, 79.87f, 384, 19, C, 1, 1.1f},
    {"Jacks", MWIN_BT_CHOICE, DEF, "", 132.2f, 79.87f, 384, 19, C, 1, 1.1f},
    {"CourtWidth", MWIN_BT_HORZ_SCROLLBAR, DEF, "Pictures Width", 133, 114, 182, 20, C, 1, 1.1f},
    {"CourtHeight", MWIN_BT_HORZ_SCROLLBAR, DEF, "Pictures Height", 133, 137, 182, 20, C, 1, 1.1f},
    {"CourtX", MWIN_BT_HORZ_SCROLLBAR, DEF, "Pictures X Pos", 133, 160.33f, 182, 20, C, 1, 1.1f},
    {"CourtY", MWIN_BT_HORZ_SCROLLBAR, DEF, "Pictures Y Pos", 133, 183.67f, 182, 20, C, 1, 1.1f},
    {"CourtMirror", MWIN_BT_CHOICE, DEF, "", 133, 207, 182, 20, C, 1, 1.1f},
    {"CourtPips", MWIN_BT_CHOICE, DEF, "", 329, 114, 182, 20, C, 1, 1.1f},
    {"CourtPipsX", MWIN_BT_HORZ_SCROLLBAR, DEF, "Pips X Pos", 329, 137, 182, 20, C, 1, 1.1f},
    {"CourtPipsY", MWIN_BT_HORZ_SCROLLBAR, DEF, "Pips Y Pos", 329, 160.33f, 182, 20, C, 1, 1.1f},
    {"CourtPipsW", MWIN_BT_HORZ_SCROLLBAR, DEF, "Pips Width", 329, 183.67f, 182, 20, C, 1, 1.1f},
    {"CourtPipsH", MWIN_BT_HORZ_SCROLLBAR, DEF, "Pips Height", 329, 207, 182, 20, C, 1, 1.1f},
};

// Takes the count from the table itself, so a row can be added without changing a number. It works
// only on a real array; a pointer would give a wrong count.
#define PANEL(name, table) {name, table, static_cast<int>(sizeof(table) / sizeof(table[0]))}
struct PanelTable {
  const char* name;
  const CardsControlDef* defs;
  int count;
};
// The DeckGenCC constructor makes one panel controller from each entry, in this order, so the size
// has to match its panels_ array.
const PanelTable kPanels[7] = {PANEL("DeckGenPips", kPipsPanel),     PANEL("DeckGenShapes", kShapesPanel),
                               PANEL("DeckGenBase", kBasePanel),     PANEL("DeckGenSuits", kSuitsPanel),
                               PANEL("DeckGenRanks", kRanksPanel),   PANEL("DeckGenAces", kAcesPanel),
                               PANEL("DeckGenCourts", kCourtsPanel)};
#undef PANEL

// The order matters: entries 0 and 1 are the biggest pictures, 2 to 15 the small ones and 16 to 19
// the big ones. UpdateButtonPictures picks a group by its first index.
const char* const kPreviewButtons[] = {"CardBiggestPic1", "CardBiggestPic2", "CardPic1",    "CardPic2",
                                       "CardPic3",        "CardPic4",        "CardPic5",    "CardPic6",
                                       "CardPic7",        "CardPic8",        "CardPic9",    "CardPic10",
                                       "CardPic11",       "CardPic12",       "CardPic13",   "CardPic14",
                                       "CardBigPic1",     "CardBigPic2",     "CardBigPic3", "CardBigPic4"};

// Each control's reaction, by kind.
enum Reaction { R_NONE, R_ELEMENT, R_STANDARD, R_REGEN, R_SETTLED, R_REGEN_UPDATE, R_COURT, R_SYS_COURT, R_USE_BASE };
struct ControlReaction {
  const char* id;
  Reaction r;
};
// Maps each bound control to what must be redone after a change. Sliders and colours are
// R_SETTLED, so that cards are not generated for every step of a drag. R_COURT, R_SYS_COURT and
// R_USE_BASE do some extra work first and then go on as one of the general kinds. A control that
// is not listed here is reported as not handled.
const ControlReaction kReactions[] = {
    {"Shape", R_ELEMENT},          {"SysShape", R_STANDARD},       {"SysBase", R_STANDARD},
    {"Base", R_ELEMENT},           {"BaseCol", R_SETTLED},         {"UseBaseCol", R_USE_BASE},
    {"SysSuits", R_STANDARD},      {"Suits", R_ELEMENT},           {"SuitCols", R_ELEMENT},
    {"SuitTrans", R_ELEMENT},      {"HeartsCol", R_SETTLED},       {"DiamondsCol", R_SETTLED},
    {"SpadesCol", R_SETTLED},      {"ClubsCol", R_SETTLED},        {"DiamondsLock", R_REGEN_UPDATE},
    {"ClubsLock", R_REGEN_UPDATE}, {"SysRanks", R_STANDARD},       {"Ranks", R_ELEMENT},
    {"RanksOn", R_REGEN_UPDATE},   {"RankTrans", R_ELEMENT},       {"RankX", R_SETTLED},
    {"RankY", R_SETTLED},          {"RankW", R_SETTLED},           {"RankH", R_SETTLED},
    {"Aces", R_ELEMENT},           {"SysAces", R_STANDARD},        {"AcesCenterPipText", R_STANDARD},
    {"AcesCenterPip", R_STANDARD}, {"MainPipsType", R_REGEN_UPDATE}, {"SidePipsType", R_REGEN_UPDATE},
    {"MainPipW", R_SETTLED},       {"MainPipH", R_SETTLED},        {"MainPipsW", R_SETTLED},
    {"MainPipsH", R_SETTLED},      {"MainPipsX", R_SETTLED},       {"MainPipsY", R_SETTLED},
    {"SidePipsX", R_SETTLED},      {"SidePipsY", R_SETTLED},       {"SidePipsW", R_SETTLED},
    {"SidePipsH", R_SETTLED},      {"SysKings", R_SYS_COURT},      {"SysQueens", R_SYS_COURT},
    {"SysJacks", R_SYS_COURT},     {"Kings", R_COURT},             {"Queens", R_COURT},
    {"Jacks", R_COURT},            {"CourtWidth", R_SETTLED},      {"CourtHeight", R_SETTLED},
    {"CourtX", R_SETTLED},         {"CourtY", R_SETTLED},          {"CourtMirror", R_REGEN},
    {"CourtPips", R_REGEN},        {"CourtPipsX", R_SETTLED},      {"CourtPipsY", R_SETTLED},
    {"CourtPipsW", R_SETTLED},     {"CourtPipsH", R_SETTLED},      {"Fade", R_SETTLED},
};

// The user pointer is not an address but the element type's number, packed in by BindPanels, so it
// must only be cast back and not followed.
const ENG_CHAR* StandardNameCB(int entry, MWinButton*, void* user) {
  return CardsDecksGetTypeStr(static_cast<int>(reinterpret_cast<intptr_t>(user)), entry);
}
}  // namespace

DeckGenPanelCC::DeckGenPanelCC(MWinScreens* screens, DeckGenCC* owner, const char* name, const CardsControlDef* defs,
                               int count)
    : owner_(owner), name_(name), defs_(defs), count_(count) {
  // ButtonsCallback passes events to the owner without a test, so a panel cannot work without one.
  DebugAssertAlt(owner != nullptr, __PRETTY_FUNCTION__, "No owner");
  SetScreens(screens);
}

// Gives the panel a window of its own, 640 by 480, filled from its table. The deck generator does
// not depend on it: it adds the same controls to its main window on its first start.
char DeckGenPanelCC::CreateCollection(MWin* mwin) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return 0;
  }
  if (!mwin->GetDesktop()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get default desktop");
    return 0;
  }
  collection_ = mwin->GetDesktop()->AddCollection(name_);
  if (!collection_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create collection <%s>", name_);
    return 0;
  }
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 0, 0, 640, 480);
  MainWin = collection_->AddWindow("MainWin", &info);
  if (!MainWin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add window");
    return 0;
  }
  MainWin->SetController(this);
  return AddMainWinWindowButtonsToWindowNormal(MainWin);
}

// Works for any window: the panel's own, or the generator's main window when DeckGenCC::StartingCB
// calls it.
char DeckGenPanelCC::AddMainWinWindowButtonsToWindowNormal(MWinWindow* window) {
  if (!window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window");
    return 0;
  }
  return CardsAddControls(window, defs_, count_);
}

// The panel has no behaviour of its own; the generator handles its controls by ID wherever they
// are shown.
char DeckGenPanelCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  return owner_->ButtonsCallback(button, info);
}

// The panel controllers belong to this object and are deleted in its destructor.
DeckGenCC::DeckGenCC(MWinScreens* screens, CardsScreensHost* host) : host_(host) {
  SetScreens(screens);
  for (int i = 0; i < 7; i++) panels_[i] = new DeckGenPanelCC(screens, this, kPanels[i].name, kPanels[i].defs, kPanels[i].count);
}

DeckGenCC::~DeckGenCC() {
  delete chooser_;
  for (DeckGenPanelCC* p : panels_) delete p;
  for (auto& row : previews_)
    for (EngTexture& t : row) t.Destroy();
  element_.Destroy();
}

MWinButton* DeckGenCC::B(const char* id) const { return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr; }

// A stored number past the last selection falls back to 0, because the result indexes the table of
// preview textures.
int DeckGenCC::Selection() const {
  const int s = host_->edit_selection ? *host_->edit_selection : 0;
  return s < DECKGEN_NUM_SELECTIONS ? s : 0;
}

char DeckGenCC::CreateCollection(MWin* mwin) {
  if (!mwin || !mwin->GetDesktop()) return 0;
  collection_ = mwin->GetDesktop()->AddCollection("DeckGen");
  if (!collection_) return 0;
  MainWin = AddMainWindow(this, collection_, "Edit Deck", 1, "Back", "Config");
  if (!MainWin) return 0;
  CardsAddControls(MainWin, kDeckGenControls, static_cast<int>(sizeof(kDeckGenControls) / sizeof(kDeckGenControls[0])));
  return 1;
}

void DeckGenCC::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
}

// Reports a call with nothing saved as an error, unlike the Decks screen, so each call needs an
// earlier save by StartingCB or GetEditorFileDoneCB.
void DeckGenCC::RestoreGameState() {
  if (saved_state_ < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not set.");
    return;
  }
  if (host_->game_state) *host_->game_state = saved_state_;
  saved_state_ = -1;
}

// Starts editing the chosen deck: adds the panels' controls once, checks the deck, loads its
// settings and pictures, binds the controls to them and begins to watch the element's file.
void DeckGenCC::StartingCB(void*) {
  if (!MainWin) return;
  // ShapeText comes from a panel's table, so finding it means an earlier start has already added
  // the panels' controls. Without the test each visit would add them again.
  if (!B("ShapeText")) {
    for (DeckGenPanelCC* p : panels_) {
      if (!p->AddMainWinWindowButtonsToWindowNormal(MainWin)) return;
    }
  }
  for (const char* id : {"HeartsColText", "DiamondsColText", "SpadesColText", "ClubsColText"})
    if (MWinButton* b = B(id)) b->SetBackTexButToNone();
  LoadCards* lc = host_->lc;
  const int n = DecksGetCurDeckNum(lc);
  // Only the player's own decks can be edited. Numbers below the count of standard decks are
  // refused as well as those outside the list.
  if (n < 0 || n >= DecksGetNumDecks(lc, 0) || n < DecksGetNumDecks(lc, 1)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid deck num %d", n);
    if (screens_) screens_->GoBack();
    return;
  }
  // If the state is already the generator's, the settings in memory are kept. Loading them again
  // would throw away changes not yet saved.
  if (!host_->game_state || *host_->game_state != CARDS_STATE_DECKGEN) {
    DeckGenLoadSettings(lc);
    saved_state_ = host_->game_state ? *host_->game_state : static_cast<EngInt8>(CARDS_STATE_MENUS);
    if (host_->game_state) *host_->game_state = CARDS_STATE_DECKGEN;
    CreateGraphics();
    // Loading moved the choice to another deck. The state is returned first, so the second pass
    // takes this branch again, loads that deck's settings and saves the right state.
    if (DecksGetCurDeckNum(lc) != n) {
      RestoreGameState();
      StartingCB(nullptr);
      return;
    }
  }
  deck_changed_ = 0;
  if (MWinButton* b = B("Name")) b->SetText(DeckGenGetCurrentDeckName(lc));
  if (MWinButton* b = B("Note")) b->Hide();
  if (MWinButton* b = B("EditSet")) {
    b->ChoiceSetStringsLanguageToken(9, "DeckGen_EditList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(host_->edit_selection), 0);
  }
  BindPanels();
  for (const char* id : kPreviewButtons)
    if (MWinButton* b = B(id)) b->SetBackTexButToNone();
  // Drops what was known of an earlier file and takes the present one as the starting point, so
  // opening the screen does not count as a change.
  watch_.Forget();
  watch_.Reset(ElementPath());
  UpdateButtons();
  UpdateButtonPictures();
}

// Binds each control to its field in the current settings or choices, with its range. From then on
// the controls write into those fields directly and ButtonsCallback only has to react. The
// pointers lead into the Cards object, so it must outlive the controls.
void DeckGenCC::BindPanels() {
  Cards* cards = host_->lc->GetCards();
  CardsGenSettings* s = cards->DecksGetCurrentSettings();
  CardsDeckChoices* c = cards->DecksGetCurrentChoices();
  // There is a helper for 32-bit and one for 8-bit fields. The registered width has to match the
  // field, or a choice would overwrite its neighbours.
  auto choice32 = [&](const char* id, int n, const char* token, EngInt32* v) {
    if (MWinButton* b = B(id)) {
      b->ChoiceSetStringsLanguageToken(n, token);
      b->ChoiceRegisterLongVariable(v, 0);
    }
  };
  auto choice8 = [&](const char* id, int n, const char* token, EngInt8* v) {
    if (MWinButton* b = B(id)) {
      b->ChoiceSetStringsLanguageToken(n, token);
      b->ChoiceRegisterInt8Variable(v, 0);
    }
  };
  auto bar = [&](const char* id, float lo, float hi, float page, float line, float* v) {
    if (auto* b = static_cast<MWinScrollbar*>(B(id))) {
      b->SetValuesFloat(lo, hi, page, line);
      b->RegisterFloatVariable(v, 1, 0);
    }
  };
  auto colour = [&](const char* id, float* v) {
    // Treats the float array as a ColourRGB, so the array's values must be laid out in the same
    // order as that type's.
    if (auto* b = static_cast<MWinColour*>(B(id))) b->RegisterVariable(reinterpret_cast<ColourRGB*>(v));
  };
  auto list = [&](const char* id, int type, int* v) {
    MWinButton* b = B(id);
    if (!b) return;
    const int n = CardsDecksGetNumStandardType(type);
    // Short lists get one row an entry and long ones 18 rows: 7 entries give 7 rows, 30 give 18.
    // The type's number travels in the user pointer to StandardNameCB.
    b->PanelSetStringsCallback(n, n < 19 ? n : 18, StandardNameCB, reinterpret_cast<void*>(static_cast<intptr_t>(type)));
    b->PanelRegisterIntVariable(v, 0);
  };
  // Standard lists; the shapes list takes the hidden shape choice's place.
  list("SysShape", 0, &c->shape);
  list("SysBase", 1, &c->base);
  list("SysSuits", 2, &c->suits);
  list("SysRanks", 3, &c->ranks);
  list("SysAces", 4, &c->aces);
  // Kings, queens and jacks draw on the same list of type 5 but keep three fields; ButtonsCallback
  // sets them equal.
  list("SysKings", 5, &c->kings);
  list("SysQueens", 5, &c->queens);
  list("SysJacks", 5, &c->jacks);
  if (MWinButton* b = B("SysShape")) {
    // 19 units a row, so 12 rows make 228. At least one row is counted, which keeps an empty list
    // from getting a height of 0.
    b->SetOrigPos(132, 80, 150, 19.0f * (b->PanelGetNumEntriesPerPage() > 0 ? b->PanelGetNumEntriesPerPage() : 1));
  }
  for (const char* id : {"SysSuits", "SysRanks", "SysAces", "SysKings"}) {
    if (MWinButton* b = B(id)) {
      Dimension d;
      b->GetOrigArea(&d);
      d.height = 19.0f * (b->PanelGetNumEntriesPerPage() > 0 ? b->PanelGetNumEntriesPerPage() : 1);
      b->SetOrigArea(&d);
    }
  }
  // 342 is 18 rows of 19, the greatest height the other lists can reach.
  if (MWinButton* b = B("SysBase")) b->SetOrigHeight(342);
  Dimension kings{524, 80, 109, 355};
  // Read after the kings' list has got its final height, so that the queens' and jacks' lists
  // match it exactly.
  if (MWinButton* b = B("SysKings")) b->GetOrigArea(&kings);
  for (const char* id : {"SysQueens", "SysJacks"})
    if (MWinButton* b = B(id)) b->SetOrigArea(&kings);
  if (MWinButton* b = B("Shape")) {
    b->ChoiceSetStringsLanguageToken(1, "DeckGen_ShapeList");
    // The choice has a single entry and is bound to no field, so its selection is set by hand.
    b->ChoiceSetSel(0);
  }
  choice32("Base", 2, "DeckGen_BaseList", &c->base_type);
  colour("BaseCol", s->base_col);
  choice8("UseBaseCol", 2, "Common_NoYesList", &s->use_base_col);
  choice32("Suits", 2, "DeckGen_SuitsList", &c->suits_type);
  choice8("SuitCols", 2, "Common_NoYesList", &s->suits_no_colours);
  choice8("SuitTrans", 2, "DeckGen_WhiteBlackList", &s->suits_trans);
  colour("HeartsCol", s->hearts_col);
  colour("DiamondsCol", s->diamonds_col);
  colour("SpadesCol", s->spades_col);
  colour("ClubsCol", s->clubs_col);
  choice32("Ranks", 2, "DeckGen_RanksList", &c->ranks_type);
  choice32("RanksOn", 3, "DeckGen_RanksOnList", &s->ranks_on);
  choice8("RankTrans", 2, "DeckGen_WhiteBlackList", &s->rank_trans);
  bar("RankX", 0, 1, 0, 0, &s->rank_x);
  bar("RankY", 0, 1, 0, 0, &s->rank_y);
  bar("RankW", 0.3f, 4, 0, 0, &s->rank_w);
  bar("RankH", 0.3f, 4, 0, 0, &s->rank_h);
  choice32("Aces", 3, "DeckGen_AcesList", &c->aces_type);
  choice8("AcesCenterPip", 2, "Common_NoYesList", &c->aces_have_center_pip);
  choice32("MainPipsType", 2, "DeckGen_MainPipsList", &s->main_pips_on);
  bar("MainPipW", 0.1f, 2, 0.1f, 0.0025f, &s->main_pip_w);
  bar("MainPipH", 0.1f, 2, 0.1f, 0.0025f, &s->main_pip_h);
  bar("MainPipsW", 0.2f, 1.5f, 0.1f, 0.0025f, &s->main_pips_w);
  bar("MainPipsH", 0.2f, 1.5f, 0.1f, 0.0025f, &s->main_pips_h);
  bar("MainPipsX", -1, 1, 0.1f, 0.0025f, &s->main_pips_x);
  bar("MainPipsY", -1, 1, 0.1f, 0.0025f, &s->main_pips_y);
  choice32("SidePipsType", 4, "DeckGen_SidePipsList", &s->side_pips_on);
  bar("SidePipsX", 0, 1.2f, 0.1f, 0.0025f, &s->side_x);
  bar("SidePipsY", -0.2f, 1, 0.1f, 0.0025f, &s->side_y);
  bar("SidePipsW", 0.2f, 5, 0.1f, 0.0025f, &s->side_w);
  bar("SidePipsH", 0.2f, 5, 0.1f, 0.0025f, &s->side_h);
  choice32("Kings", 2, "DeckGen_CourtList", &c->kings_type);
  choice32("Queens", 2, "DeckGen_CourtList", &c->queens_type);
  choice32("Jacks", 2, "DeckGen_CourtList", &c->jacks_type);
  bar("CourtWidth", 0.2f, 1.05f, 0, 0, &s->court_w);
  bar("CourtHeight", 0.2f, 1.05f, 0, 0, &s->court_h);
  bar("CourtX", -1, 1, 0, 0, &s->court_x);
  bar("CourtY", -1, 1, 0, 0, &s->court_y);
  choice8("CourtMirror", 2, "DeckGen_MirroredList", &s->court_mirrored);
  choice8("CourtPips", 4, "DeckGen_CourtPipsList", &s->add_pips_to_courts);
  bar("CourtPipsX", -0.5f, 1.5f, 0.1f, 0.01f, &s->court_pips_x);
  bar("CourtPipsY", -0.5f, 1.5f, 0.1f, 0.01f, &s->court_pips_y);
  bar("CourtPipsW", 0.1f, 2.5f, 0, 0, &s->court_pips_w);
  bar("CourtPipsH", 0.1f, 2.5f, 0, 0, &s->court_pips_h);
  bar("Fade", 0, 1, 0.1f, 0.0025f, &s->fade_level);
  if (MWinButton* b = B("TexQual")) {
    b->ChoiceSetStringsLanguageToken(4, "Decks_TexQualList");
    b->ChoiceRegisterCharVariable(reinterpret_cast<char*>(host_->texture_quality), 0);
  }
}

// Gives the picture file of the current selection if it is the player's own, otherwise an empty
// string: selections below 2 and standard elements have nothing to edit or watch. The result lies
// in a member that the next call overwrites, and TickCB calls this on every tick, so it should not
// be kept.
const char* DeckGenCC::ElementPath() {
  element_path_[0] = 0;
  const int sel = Selection();
  if (sel < 2) return element_path_;
  Cards* cards = host_->lc->GetCards();
  if (DeckGenGetSelectionElementType(cards->DecksGetCurrentChoices(), sel) == 0) return element_path_;
  // The file names follow the current choices only after this call, so it has to come before the
  // name is asked for.
  DeckGenApplyFilenameSettings(host_->lc, 0);
  const char* p = cards->GenerateGetElementFilename(DeckGenGetSelectionElement(sel), 0);
  if (p) EngSafeStrcpy(element_path_, p, sizeof(element_path_));
  return element_path_;
}

// Does nothing outside the generator's state, and still returns 1. Otherwise it generates the deck
// if due, with a notice only when there is work to do, and loads the previews of the current
// selection alone.
char DeckGenCC::CreateGraphics() {
  if (!host_->game_state || *host_->game_state != CARDS_STATE_DECKGEN) return 1;
  LoadCards* lc = host_->lc;
  Cards* cards = lc->GetCards();
  lc->SetTextureQuality(host_->texture_quality ? *host_->texture_quality : 0);
  cards->DecksSetFourColourSetting(lc->IsFourColorDeckNeeded());
  if (cards->DecksGenerateDeckIfNeeded(DecksGetCurDeckNum(lc), 0, 1) > 0 && mwin_) {
    mwin_->PopupNotice(nullptr, CardsText("DeckGen_GenDeckMessage"));
    EngMiscRenderAndSwapBuffers(1, 0);
    EngMiscRenderAndSwapBuffers(1, 0);
    lc->GenerateDeckIfNeeded(1, 0, 1);
    mwin_->PopupTurnOff();
  } else {
    lc->GenerateDeckIfNeeded(1, 0, 1);
  }
  LoadCardGraphics(0);
  LoadElementTexture();
  return 1;
}

// Besides dropping the textures it saves the settings while the state is still the generator's. A
// caller that wants them saved here must therefore not return the state first.
void DeckGenCC::DestroyGraphics() {
  if (host_->game_state && *host_->game_state == CARDS_STATE_DECKGEN) DeckGenSaveSettings(host_->lc);
  for (auto& row : previews_)
    for (EngTexture& t : row) t.Destroy();
  element_.Destroy();
}

// With all at 0 only the current selection's previews are loaded; the others keep what they had.
// The old texture is destroyed before the file is looked for, so a missing file leaves the card
// without a picture and not with an old one.
void DeckGenCC::LoadCardGraphics(char all) {
  Cards* cards = host_->lc->GetCards();
  char folder[1024];
  EngSafeStrcpy(folder, cards->DecksGetDeckGenPath(), sizeof(folder));
  const char* name = DeckGenGetCurrentDeckName(host_->lc);
  char path[1024];
  for (int sel = 0; sel < DECKGEN_NUM_SELECTIONS; sel++) {
    if (!all && sel != Selection()) continue;
    for (int k = 0; k < DeckGenGetNumPreviewCards(sel); k++) {
      previews_[sel][k].Destroy();
      snprintf(path, sizeof(path), "%s/%s/%s.tga", folder, name, DeckGenGetPreviewCard(sel, k));
      if (EngFileExists(path, 0)) previews_[sel][k].LoadFromFile(path, 1, 0);
    }
  }
}

// Makes only the cards that the current selection previews, so a change shows quickly. The rest of
// the deck is then out of date: deck_changed_ records that, and GenerateIfNeeded makes the whole
// deck on leaving.
void DeckGenCC::RegeneateCurrentCards() {
  LoadCards* lc = host_->lc;
  Cards* cards = lc->GetCards();
  DeckGenApplyFilenameSettings(lc, 0);
  cards->DecksUpdateGeneratedPathForDeck(DecksGetCurDeckNum(lc));
  // When single cards cannot be prepared, the whole deck is made again in their place.
  if (cards->GeneratePrepareForGenerating() <= 0) {
    RegenerateDeck();
    return;
  }
  const int sel = Selection();
  for (int k = 0; k < DeckGenGetNumPreviewCards(sel); k++) {
    const char* cell = DeckGenGetPreviewCard(sel, k);
    // The first letter of a preview name gives the rank and the second the suit: "th" becomes rank
    // 10 and suit 0, "7c" rank 7 and suit 3. An unknown first letter gives 0 and the card is
    // skipped.
    int rank = 0;
    switch (cell[0]) {
      case 'a': rank = 1; break;
      case 't': rank = 10; break;
      case 'j': rank = 11; break;
      case 'q': rank = 12; break;
      case 'k': rank = 13; break;
      default: rank = (cell[0] >= '2' && cell[0] <= '9') ? cell[0] - '0' : 0;
    }
    // Spades are 1, diamonds 2 and clubs 3; any other letter counts as 0, the number used for
    // hearts.
    const int suit = cell[1] == 's' ? 1 : cell[1] == 'd' ? 2 : cell[1] == 'c' ? 3 : 0;
    if (rank > 0) cards->GenerateASingleCard(suit, rank);
  }
  cards->GenerateCleanupAfterGenerating();
  LoadCardGraphics(0);
  deck_changed_ = 1;
  regenerations_++;
}

// Saves the settings and deletes the deck's generated files, so that CreateGraphics finds them
// missing and makes all of them from the new settings.
void DeckGenCC::RegenerateDeck() {
  DeckGenSaveSettings(host_->lc);
  DeckGenDeleteGeneratedFilesForCurrentDeck(host_->lc);
  DestroyGraphics();
  CreateGraphics();
  UpdateButtons();
  UpdateButtonPictures();
}

// Loads the picture shown for the selected element and writes its file name on the label.
// Selection 0 has no element, and aces without a picture type have no file, so both leave the
// texture empty.
void DeckGenCC::LoadElementTexture() {
  element_.Destroy();
  const int sel = Selection();
  if (sel < 1) return;
  Cards* cards = host_->lc->GetCards();
  if (sel == 5 && cards->DecksGetCurrentChoices()->aces_type <= 0) return;
  DeckGenApplyFilenameSettings(host_->lc, 0);
  const char* p = cards->GenerateGetElementFilename(DeckGenGetSelectionElement(sel), 0);
  if (!p || !p[0] || !element_.LoadFromFile(p, 1, 0)) return;
  const char* slash = strrchr(p, '/');
  const char* back = strrchr(p, '\\');
  // A path may contain both kinds of slash, and the later one starts the name: "a\b/c.tga" gives
  // "c.tga". Without any slash the whole path is shown.
  if (back && (!slash || back > slash)) slash = back;
  if (MWinButton* b = B("ElemName")) b->SetText(slash ? slash + 1 : p);
}

void DeckGenCC::UpdateButtonPictures() {
  if (!MainWin) return;
  if (MWinButton* b = B("Pic")) {
    if (element_.IsOk()) {
      b->PictureAttachTextureToButton(&element_, 0);
    } else {
      b->PictureRemoveTextureFromButton();
    }
  }
  // All the groups are cleared first, because the former selection may have used a different one.
  for (const char* id : kPreviewButtons)
    if (MWinButton* b = B(id)) b->PictureRemoveTextureFromButton();
  const int sel = Selection();
  // Selection 1 uses the two biggest buttons, 2 and 4 the fourteen small ones, the others the four
  // big ones. The number of preview cards of a selection must not exceed its group, or the index
  // would run into the next group or past the table.
  const int first = sel == 1 ? 0 : (sel == 2 || sel == 4) ? 2 : 16;
  for (int k = 0; k < DeckGenGetNumPreviewCards(sel); k++) {
    MWinButton* b = B(kPreviewButtons[first + k]);
    if (b && previews_[sel][k].IsOk()) b->PictureAttachTextureToButton(&previews_[sel][k], 0);
  }
}

// Asks for the lists of shown and enabled controls that suit the selection and the current
// choices, and applies them to every panel control. It has to run after any change that affects
// which controls make sense.
void DeckGenCC::UpdateButtons() {
  if (!collection_ || !MainWin) return;
  Cards* cards = host_->lc->GetCards();
  const DeckGenControlState st =
      DeckGenGetControlState(Selection(), cards->DecksGetCurrentChoices(), cards->DecksGetCurrentSettings(),
                             cards->DecksGetFourColourSetting());
  auto has = [](const std::vector<std::string>& v, const std::string& id) {
    for (const std::string& s : v)
      if (s == id) return true;
    return false;
  };
  std::vector<std::string> ids = DeckGenGetPanelControlIds();
  // These two stand in the main table and not in a panel, but they depend on the selection in the
  // same way.
  ids.push_back("ElemName");
  ids.push_back("EditElem");
  for (const std::string& id : ids) {
    MWinButton* b = B(id.c_str());
    if (!b) continue;
    has(st.shown, id) ? b->Show() : b->Hide();
    // Only a control that is shown but not listed as enabled is switched off. Hidden ones are
    // switched on, so none carries an old disabled state into its next appearance.
    has(st.enabled, id) || !has(st.shown, id) ? b->Enable() : b->Disable();
  }
  cards->DecksGetAcesTypeAndCenterPipSettingsForCurrentDeckSettings();
}

// Handles the events of the main window and of the panels. Close, Config, EditSet, TexQual and
// EditElem have their own branches; the other controls go through kReactions. The first switch
// does the extra work of courts and base colour and turns them into a general reaction, which the
// second switch carries out.
char DeckGenCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!button) return 0;
  const char* id = button->GetID();
  if (button->IsHideButtonOfParentWindow()) {
    DoneCB();
    return 1;
  }
  if (button->IsExtraButtonOfParentWindow()) {
    ConfigCB();
    return 1;
  }
  if (!strcmp(id, "EditSet")) {
    // The previews of the newly chosen selection may have been made before the latest edits, so
    // they are generated again if anything has changed.
    if (deck_changed_) RegeneateCurrentCards();
    LoadCardGraphics(0);
    LoadElementTexture();
    UpdateButtons();
    UpdateButtonPictures();
    watch_.Reset(ElementPath());
    return 1;
  }
  if (!strcmp(id, "TexQual")) {
    // The new quality must reach the generation details before the cards are made, or they would
    // come out in the old one.
    host_->lc->SetTextureQuality(host_->texture_quality ? *host_->texture_quality : 0);
    host_->lc->UpdateGenerationDetailsWithTextureQuality(0);
    RegeneateCurrentCards();
    return 1;
  }
  if (!strcmp(id, "EditElem")) {
    EditElemCB();
    return 1;
  }
  Reaction r = R_NONE;
  char found = 0;
  for (const ControlReaction& c : kReactions) {
    if (!strcmp(c.id, id)) {
      r = c.r;
      found = 1;
      break;
    }
  }
  if (!found) return 0;
  CardsDeckChoices* c = host_->lc->GetCards()->DecksGetCurrentChoices();
  switch (r) {
    case R_COURT: {
      // The three courts always share one type: the changed one leads.
      const EngInt32 v = !strcmp(id, "Kings") ? c->kings_type : !strcmp(id, "Queens") ? c->queens_type : c->jacks_type;
      c->kings_type = c->queens_type = c->jacks_type = v;
      // The other two choices are moved along so that they show the shared type when they come
      // into view.
      for (const char* other : {"Kings", "Queens", "Jacks"})
        if (MWinButton* b = B(other)) b->ChoiceSetSel(v, 0);
      r = R_ELEMENT;
      break;
    }
    case R_SYS_COURT: {
      const EngInt32 v = !strcmp(id, "SysKings") ? c->kings : !strcmp(id, "SysQueens") ? c->queens : c->jacks;
      // The changed list decides for all three courts. The other lists then read their selection
      // again from their fields.
      c->kings = c->queens = c->jacks = v;
      for (const char* other : {"SysKings", "SysQueens", "SysJacks"})
        if (MWinButton* b = B(other)) b->PanelUpdateFromRegisteredVariable(0);
      r = R_STANDARD;
      break;
    }
    case R_USE_BASE:
      // The colour control is switched here directly, because R_REGEN does not call UpdateButtons.
      if (MWinButton* b = B("BaseCol")) host_->lc->GetCards()->DecksGetCurrentSettings()->use_base_col ? b->Enable() : b->Disable();
      r = R_REGEN;
      break;
    default:
      break;
  }
  switch (r) {
    case R_ELEMENT:
      RegeneateCurrentCards();
      LoadElementTexture();
      UpdateButtons();
      UpdateButtonPictures();
      // The choice may have led to another file. Taking it as the new starting point keeps TickCB
      // from treating the switch as an outside edit and generating once more.
      watch_.Reset(ElementPath());
      break;
    case R_STANDARD:
      watch_.Reset(ElementPath());
      RegeneateCurrentCards();
      LoadElementTexture();
      UpdateButtons();
      UpdateButtonPictures();
      break;
    case R_REGEN:
      RegeneateCurrentCards();
      UpdateButtonPictures();
      break;
    case R_SETTLED:
      // While a slider or colour is still being dragged nothing is generated; the value is stored
      // already, and the cards follow once it has settled. BaseCol is marked separately for this
      // test.
      if (DeckGenIsSettled(info, !strcmp(id, "BaseCol"))) {
        RegeneateCurrentCards();
        UpdateButtonPictures();
      }
      break;
    case R_REGEN_UPDATE:
      RegeneateCurrentCards();
      UpdateButtons();
      UpdateButtonPictures();
      break;
    default:
      break;
  }
  return 1;
}

void DeckGenCC::RenderCB(MWinRenderStage stage) {
  if (stage == 1 && chooser_ && chooser_->IsOn()) chooser_->Render();
}

// Lets the player pick the picture editor through a file chooser. The game state is returned for
// as long as the chooser is open, and GetEditorFileDoneCB takes it again.
void DeckGenCC::ConfigCB() {
  // Programs live in the system's program folder on Linux.
  EngSafeStrcpy(editor_folder_, "/usr/bin", sizeof(editor_folder_));
  RestoreGameState();
  delete chooser_;
  chooser_ = new GetFileWin();
  chooser_->StartGetFile(mwin_, CardsText("DeckGen_SelectPhotoEditor"), editor_folder_, 1, 0,
                         [](GetFile* browser, char result, void* cc) {
                           static_cast<DeckGenCC*>(cc)->GetEditorFileDoneCB(browser, result);
                         },
                         this, nullptr, 0);
}

// Takes the game state back before looking at the result, because ConfigCB returned it and a
// cancelled choice leads back to the generator as well. The editor's path is stored only when it
// is not empty and fits the 512 bytes of its field.
void DeckGenCC::GetEditorFileDoneCB(GetFile*, char result) {
  saved_state_ = host_->game_state ? *host_->game_state : static_cast<EngInt8>(CARDS_STATE_MENUS);
  if (host_->game_state) *host_->game_state = CARDS_STATE_DECKGEN;
  if (!chooser_) return;
  if (result != 1) {
    chooser_->Stop();
    return;
  }
  const char* dir = chooser_->GetLastDir();
  if (dir && strlen(dir) < sizeof(editor_folder_)) EngSafeStrcpy(editor_folder_, dir, sizeof(editor_folder_));
  const char* file = chooser_->GetFilename();
  if (host_->editor && file && file[0] && strlen(file) < 512) EngSafeStrcpy(host_->editor, file, 512);
  chooser_->Stop();
  UpdateButtons();
}

// Watches the element's file so that a picture saved in an outside editor appears by itself: the
// element is loaded again and the preview cards are made from it.
void DeckGenCC::TickCB() {
  if (chooser_) chooser_->Tick();
  if (watch_.Tick(ElementPath())) {
    LoadElementTexture();
    RegeneateCurrentCards();
    UpdateButtonPictures();
    // A change made outside the program: nothing else asks for a frame.
    if (mwin_) mwin_->RenderNeeded();
  }
}

void DeckGenCC::EditElemCB() {
  // The editor opens beside the game: from full screen, switch to a window
  // first; the player presses Edit again.
  if (eng_main_window && !eng_main_window_windowed) {
    if (mwin_) {
      mwin_->PopupYesNo(nullptr, CardsText("DeckGen_SwitchToWindowedMode"),
                        [](MWin*, signed char r, void* cc) {
                          // The window is tested again because it may have been closed or switched
                          // while the question stood open. The settings are saved before the
                          // switch.
                          if (r != 1 || !eng_main_window || eng_main_window_windowed) return;
                          DeckGenSaveSettings(static_cast<DeckGenCC*>(cc)->GetHost()->lc);
                          eng_main_window->ToggleFullscreenMode(0);
                        },
                        this);
    }
    return;
  }
  const char* path = ElementPath();
  if (!path[0]) return;
  // Static, so the explanation appears once in a run of the program and not once for each visit.
  static char explained = 0;
  // An editor that is not set, or whose file no longer exists, is passed on as an empty name.
  const char* editor = (host_->editor && host_->editor[0] && EngFileExists(host_->editor, 0)) ? host_->editor : "";
  if (!explained && mwin_) {
    explained = 1;
    char text[1024];
    snprintf(text, sizeof(text), "%s\n\n%s", CardsText("DeckGen_FileOpenedExternally"),
             CardsText("DeckGen_ChangeToPngFiles"));
    mwin_->PopupMessage(nullptr, text);
  }
  DeckGenOpenInEditor(editor, path);
}

// Rebuilds the whole deck on leaving if previews were generated since the start, because only the
// previewed cards are up to date by then. It deletes the card pictures for both colour settings,
// then generates the set in use; the other folder stays empty.
void DeckGenCC::GenerateIfNeeded() {
  if (!deck_changed_) return;
  if (mwin_) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, CardsText("DeckGen_GenDeckMessage"));
  LoadCards* lc = host_->lc;
  Cards* cards = lc->GetCards();
  const int n = DecksGetCurDeckNum(lc);
  // Both colour folders of the deck lose their pictures.
  for (int pass = 0; pass < 2; pass++) {
    const char four = cards->DecksGetFourColourSetting();
    // With the setting at 1, the first pass clears the folder for 1, the second switches to 0,
    // clears that folder and goes back to 1. The path has to be updated after each switch, or the
    // same folder would be listed twice.
    if (pass == 1) cards->DecksSetFourColourSetting(1 - four);
    cards->DecksUpdateGeneratedPathForDeck(n);
    char folder[1024];
    EngSafeStrcpy(folder, cards->GenerateGetGeneratedCardsPath(), sizeof(folder));
    if (folder[0]) {
      DIR_LIST_NEW_NAME_MATCH_CB none = nullptr;
      for (const std::string& f : CardsListFolder(folder, none, nullptr)) {
        // Only names that end in lower-case ".tga" with something before it are deleted: "as.tga"
        // goes, other files in the folder stay.
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".tga") == 0) EngFileDelete((std::string(folder) + "/" + f).c_str(), 1);
      }
    }
    if (pass == 1) cards->DecksSetFourColourSetting(four);
    cards->DecksUpdateGeneratedPathForDeck(n);
  }
  // Marks the cards as due, so that the generation below runs for the emptied folder.
  cards->SetCardsNeedGeneratingFlag();
  lc->GenerateDeckIfNeeded(1, 0, 1);
  DecksCheckIfDeckChanged(lc, 1, DecksNotice, mwin_);
  deck_changed_ = 0;
}

// The order matters: the settings are saved while the state is still the generator's, the textures
// go before their files are deleted and made again, and the state is returned before the next
// screen opens.
void DeckGenCC::DoneCB() {
  delete chooser_;
  chooser_ = nullptr;
  DeckGenSaveSettings(host_->lc);
  DestroyGraphics();
  GenerateIfNeeded();
  RestoreGameState();
  if (host_->options_screen_done) {
    host_->options_screen_done(host_->context);
  } else if (screens_) {
    screens_->GoBack();
  }
}

// Closes the screen from outside, and does nothing but log when it is not open. Unlike the Decks
// screen's Exit it also moves on to the next screen, since DoneCB has no way to leave that out.
void DeckGenCC::Exit() {
  if (saved_state_ < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Save game state not set.");
    return;
  }
  DoneCB();
}

// ---- Registrar ----------------------------------------------------------------

CardsScreens::CardsScreens(MWinScreens* screens, CardsScreensHost* host)
    : screens_(screens),
      decks_(new DecksCC(screens, host)),
      print_(new PrintCC(screens, host)),
      deckgen_(new DeckGenCC(screens, host)),
      publish_(new PublishCC(screens, host)) {}

// The four controllers belong to this object, although AddScreens passes them on as plain
// pointers. The screen manager must not use them once this has run.
CardsScreens::~CardsScreens() {
  delete decks_;
  delete print_;
  delete deckgen_;
  delete publish_;
}

// Each screen is added even if one before it failed, and the result is 1 only if all four went in.
char CardsScreens::AddScreens() {
  if (!screens_) return 0;
  char ok = screens_->AddScreen(CARDS_DECKS_SCREEN_ID, decks_);
  ok &= screens_->AddScreen(CARDS_DECKGEN_SCREEN_ID, deckgen_);
  ok &= screens_->AddScreen(CARDS_PRINT_SCREEN_ID, print_);
  ok &= screens_->AddScreen(CARDS_UPLOAD_SCREEN_ID, publish_);
  return ok;
}

// Can be called whichever screen is open: both calls test for themselves whether their screen is
// showing, and load nothing if not.
void CardsScreens::CreateGraphics() {
  decks_->CreateGraphics();
  deckgen_->CreateGraphics();
}

// Also saves the deck's settings when the generator is open, as part of its DestroyGraphics.
void CardsScreens::DestroyGraphics() {
  decks_->DestroyGraphics();
  deckgen_->DestroyGraphics();
}
