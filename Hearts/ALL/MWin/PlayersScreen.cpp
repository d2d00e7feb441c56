/*
 * Lets the player set the number of seats and the persona of each computer seat, and draws the
 * personas' pictures and flags. StartingCB loads the pictures, repairs the stored settings and
 * passes the lock state to UpdateButtons, which lays out the seats. ChangePlayerCB opens the
 * persona panel and leaves its seat, record and callback in the panel_ members, where
 * PlayerPanelDoneCB picks them up. The same panel serves this screen's own options and a record
 * handed in by another caller.
 */
#include "PlayersScreen.h"

#include <cstring>
#include <vector>

#include "Country.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "EngTexture.h"
#include "EngWindow.h"
#include "Game.h"
#include "Hearts.h"
#include "HeartsLayout.h"
#include "MWinGroup.h"
#include "MWinFrameButton.h"
#include "UserClass.h"

namespace {

// The index is the number of seats minus 3. StartingCB offers only the first two entries.
const char* const pc_nump_strs[] = {"3", "4", "5"};

// One row for each button, with its place and size inside the window.
struct ControlDef {
  const char* id;
  MWinButtonType kind;
  const char* texbut;
  const char* text;
  float x, y, w, h;
};

const char* kDef = "MWIN_TEXBUT_DEFAULT";
const char* kNone = "MWIN_TEXBUT_NONE";

// The desktop layout, in creation order (the frame is made apart).
const ControlDef kControls[] = {
    {"NumPlayersText", MWIN_BT_STATIC, kNone, "Number of Players:", 100, 25, 125, 25},
    {"NumPlayers", MWIN_BT_CHOICE, kDef, " ", 230, 25, 130, 25},
    {"Pl2Text", MWIN_BT_STATIC, kNone, "Player 2", 110, 60, 130, 25},
    {"Pl2Pic", MWIN_BT_PUSH, "Main", " ", 110, 85, 130, 80},
    {"Pl2Name", MWIN_BT_STATIC, "Black", "Name2", 110, 170, 130, 25},
    {"Pl3Text", MWIN_BT_STATIC, kNone, "Player 3", 255, 60, 130, 25},
    {"Pl3Pic", MWIN_BT_PUSH, "Main", " ", 255, 85, 130, 80},
    {"Pl3Name", MWIN_BT_STATIC, "Black", "Name3", 255, 170, 130, 25},
    {"Pl4Text", MWIN_BT_STATIC, kNone, "Player 4", 400, 60, 130, 25},
    {"Pl4Pic", MWIN_BT_PUSH, "Main", " ", 400, 85, 130, 80},
    {"Pl4Name", MWIN_BT_STATIC, "Black", "Name4", 400, 170, 130, 25},
};

// The "CHOOSE PLAYER" panel and the pictures (desktop values).
const int kPanelRowsPerPage = 4;
// Widths and horizontal offsets are multiplied by the widescreen ratio where they are used;
// heights are not.
const float kPanelW = 230, kPanelH = 300;
const float kPanelPicW = 60, kSeatPicW = 50, kPicLeft = 5, kFlagRight = 10, kFlagSize = 30, kSeatFlagScale = 0.8f;

// Serves the seat buttons and the rows of the panel alike; the number n tells them apart in
// PlayerPanelExtraRenderCB.
void ExtraRenderCB_Static(MWinButton* button, Dimension* area, MWinTextureState state, int n, void* context) {
  if (context) static_cast<PlayersCC*>(context)->PlayerPanelExtraRenderCB(button, area, state, n);
}

void PlayerPanelDoneCB_Static(MWin*, signed char result, void* context) {
  if (context) static_cast<PlayersCC*>(context)->PlayerPanelDoneCB(result);
}

void AfterGameSetupPopupCB_Static(MWin*, signed char result, void* context) {
  if (context) static_cast<PlayersCC*>(context)->AfterUnlockPopupCB(result);
}

}  // namespace

// ---- the layout

char PlayersCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 30, 640, 450, "Computer Players", "Back", "Change", nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "Players", &spec, this, &collection_);
  if (!MainWin) return 0;
  const HeartsControlStyle style = {1, 1, 1, 0.7f, 1, 1.1f, MWIN_ALIGN_CENTRE};
  char ok = 1;
  GpFrame = MainWin->AddFrameButton("GpFrame", kDef, "", 90, 10, 460, 200);
  if (GpFrame) {
    HeartsStyleButton(GpFrame, &style);
    GpFrame->SetTextAlign(MWIN_ALIGN_LEFT);
  } else {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add button(s) to window");
    ok = 0;
  }
  // The order must match kControls row by row. The static_assert checks only the counts, so two
  // swapped rows would compile and put buttons into the wrong members.
  MWinButton** slots[] = {&NumPlayersText, &NumPlayers, &Pl2Text, &Pl2Pic, &Pl2Name, &Pl3Text,
                          &Pl3Pic,         &Pl3Name,    &Pl4Text, &Pl4Pic, &Pl4Name};
  static_assert(sizeof(kControls) / sizeof(kControls[0]) == sizeof(slots) / sizeof(slots[0]), "one slot a control");
  for (size_t i = 0; i < sizeof(kControls) / sizeof(kControls[0]); i++) {
    const ControlDef& d = kControls[i];
    *slots[i] = HeartsAddStyledButton(MainWin, d.id, d.kind, d.texbut, d.text, d.x, d.y, d.w, d.h, &style);
    // One failure does not stop the loop: the remaining buttons are still tried, and the method
    // returns 0 afterwards.
    if (!*slots[i]) ok = 0;
  }
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add buttons to window");
    return 0;
  }
  return 1;
}

void PlayersCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  GpFrame = NumPlayersText = NumPlayers = Pl2Text = Pl2Pic = Pl2Name = Pl3Text = Pl3Pic = Pl3Name = Pl4Text =
      Pl4Pic = Pl4Name = nullptr;
}

// ---- the handler

PlayersCC::PlayersCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

PlayersCC::~PlayersCC() { DestroyGraphics(); }

MWinButton* PlayersCC::GetControl(const char* id) const {
  return MainWin && id ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

// The texture stays owned by this class and is gone after DestroyGraphics, so callers must not
// delete or keep it.
EngTexture* PlayersCC::GetPersonaTexture(int persona) const {
  return persona >= 0 && persona < PLAYERS_NUM_PERSONAS ? persona_textures_[persona] : nullptr;
}

// Points into the loaded user's options, so a write through it changes them directly. Null without
// a loaded user.
GamePlayers* PlayersCC::Players() const {
  UserClass* user = UserFromGameIfAny(game_);
  return user && user->IsLoaded() ? &user->GetOptions()->players : nullptr;
}

// Looks up the flags by persona number; a persona without a record gets -1.
void PlayersCC::FillPersonaCountries() {
  for (int i = 0; i < PLAYERS_NUM_PERSONAS; i++) {
    const AiPlayer* ai = PlayersGetAiPlayer(i);
    persona_countries_[i] = static_cast<EngInt16>(ai ? CountryGetCountryNumFromCode(ai->country, 1) : -1);
  }
}

void PlayersCC::StartingCB(void*) {
  // Testing the first slot is enough, because CreateGraphics fills the whole array and
  // DestroyGraphics clears it.
  if (!persona_textures_[0]) CreateGraphics();
  FillPersonaCountries();
  GamePlayers* players = Players();
  if (players) {
    // A damaged profile must not index past the personas or the seat choice.
    PlayersCheckSettings(players);
    // Three seats give selection 0 and four give 1. Without a loaded user the earlier selection
    // stays.
    num_players_sel_ = players->num_seats - 3;
  }
  const char saved = game_ && game_->IsSavedGameOk();
  if (NumPlayers) {
    NumPlayers->ChoiceSetStrings(2, const_cast<const ENG_CHAR**>(pc_nump_strs));
    NumPlayers->ChoiceSetSel(num_players_sel_, 0);
  }
  // The number grows even past a missing button, so the pictures keep 91, 92 and 93 for seats 0, 1
  // and 2.
  int n = PLAYERS_SEAT_RENDER_FIRST;
  for (MWinButton* b : {Pl2Pic, Pl3Pic, Pl4Pic}) {
    if (b) b->SetExtraRenderCB(ExtraRenderCB_Static, n, this);
    n++;
  }
  // Network games are not part of this build: nothing else locks the screen.
  UpdateButtons(saved ? 0 : 1);
}

// Shows or hides the fourth seat, centres the rows and applies the lock. It works from
// num_players_sel_, not from the stored seat count, so the layout follows the choice before it is
// saved.
void PlayersCC::UpdateButtons(unsigned char editable) {
  if (editable != 255) editable_ = editable;
  const char four = num_players_sel_ > 0;
  for (MWinButton* b : {Pl4Text, Pl4Pic, Pl4Name}) {
    if (!b) continue;
    if (four) {
      b->Show();
    } else {
      b->Hide();
    }
  }
  // Three rows: labels, pictures and names. Each row is laid from x 5 with gaps of 20, so buttons
  // 130 wide start at 5, 155 and 305, and is then centred as a group.
  MWinButton* lists[3][3] = {{Pl2Text, Pl3Text, Pl4Text}, {Pl2Pic, Pl3Pic, Pl4Pic}, {Pl2Name, Pl3Name, Pl4Name}};
  const int seats = four ? 3 : 2;
  GamePlayers* players = Players();
  for (int k = 0; k < 3; k++) {
    MWinButton** list = lists[k];
    std::vector<MWinButton*> group;
    float x = 5;
    for (int i = 0; i < seats; i++) {
      MWinButton* b = list[i];
      if (!b) continue;
      Dimension* d = b->GetOrigArea();
      b->SetOrigPos(x, d->y, d->width, d->height);
      x += d->width + 20;
      group.push_back(b);
    }
    if (k == 2 && players) {
      for (int i = 0; i < seats; i++) {
        const AiPlayer* ai = PlayersGetAiPlayer(players->persona[i]);
        if (list[i]) list[i]->SetText(ai ? ai->first_name : "");
      }
    }
    if (MainWin && !group.empty()) MainWin->CenterGroupOfButtons(group, 1, 0);
  }
  // Change is enabled exactly when the choices are locked. The starting value 255 counts as
  // editable.
  for (MWinButton* b : {NumPlayers, Pl2Pic, Pl3Pic, Pl4Pic}) MWinEnableButton(b, editable_ != 0);
  if (MainWin) MWinEnableButton(MainWin->GetExtraButton(), editable_ == 0);
}

char PlayersCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == NumPlayers) {
    num_players_sel_ = NumPlayers->ChoiceGetSel();
    UpdateButtons(255);
    return 1;
  }
  const MWinButton* pics[3] = {Pl2Pic, Pl3Pic, Pl4Pic};
  for (int seat = 0; seat < 3; seat++) {
    if (button == pics[seat]) {
      ChangePlayerCB(seat, nullptr, nullptr, nullptr);
      return 1;
    }
  }
  if (MainWin && button == MainWin->GetExtraButton()) {
    UnlockCB();
    return 1;
  }
  if (MainWin && button == MainWin->GetHideButton()) {
    BackCB();
    return 1;
  }
  return 0;
}

void PlayersCC::ChangePlayerCB(int seat, GamePlayers* players, DoneCB cb, void* context) {
  // The panel can be opened from the network room without StartingCB having run, so the flags are
  // looked up here as well.
  FillPersonaCountries();
  if (seat < 0 || seat > 2) {
    // The seat indexes the record past its count byte.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad seat %d.", seat);
    return;
  }
  // The panel answers later, so its seat, record and callback are kept until PlayerPanelDoneCB. A
  // record passed in must stay alive until then.
  panel_seat_ = seat;
  panel_players_ = players;
  panel_done_cb_ = cb;
  panel_done_context_ = context;
  GamePlayers* from = players ? players : Players();
  panel_sel_ = from ? from->persona[seat] : 0;
  // The stored byte may be too large: with seventeen personas a value of 200 selects the last one,
  // 16.
  if (panel_sel_ >= PLAYERS_NUM_PERSONAS) panel_sel_ = PLAYERS_NUM_PERSONAS - 1;
  if (!mwin_) return;
  char* title = static_cast<char*>(EngMalloc(32, "choose player title", 1));
  if (title) EngSafeStrcpy(title, "CHOOSE PLAYER", 32);
  // The popup is given the address of panel_sel_, which PlayerPanelDoneCB reads as the chosen row.
  // Rows are persona numbers.
  const char opened = mwin_->PopupPanel(title, nullptr, PLAYERS_NUM_PERSONAS, kPanelRowsPerPage,
                                        kPanelW * eng_main_window_x_widescreen_ratio, kPanelH,
                                        PlayerPanelStringsCB_Static, 1, &panel_sel_, nullptr,
                                        PlayerPanelDoneCB_Static, this);
  if (title) EngFree(title, 1, "choose player title");
  MWinButton* panel = opened ? mwin_->PopupGetState()->panel : nullptr;
  if (!panel) return;
  panel->SetTextAlign(MWIN_ALIGN_CENTRE);
  panel->PanelSetPanelItemRenderCB(ExtraRenderCB_Static, this);
  panel->PanelCenterToPosIfPossible();
}

const char* PlayersCC::PlayerPanelStringsCB_Static(int row, MWinButton*, void*) {
  const AiPlayer* ai = PlayersGetAiPlayer(row);
  if (!ai) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad row %d.", row);
    return "";
  }
  return ai->first_name;
}

void PlayersCC::PlayerPanelExtraRenderCB(MWinButton*, Dimension* area, MWinTextureState, int n) {
  if (!game_) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    return;
  }
  if (!area) return;
  // Numbers 91 to 94 mean a seat button, whose persona is read from the options; 91 is persona[0].
  // Other numbers are panel rows and are the persona number itself.
  const char seat_button = n >= PLAYERS_SEAT_RENDER_FIRST && n <= PLAYERS_SEAT_RENDER_LAST;
  int persona = n;
  if (seat_button) {
    GamePlayers* players = Players();
    if (!players) return;
    persona = players->persona[n - PLAYERS_SEAT_RENDER_FIRST];
  }
  if (persona < 0 || persona >= PLAYERS_NUM_PERSONAS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad row %d.", persona);
    return;
  }
  EngTexture* tex = persona_textures_[persona];
  if (!tex) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No tex.");
    return;
  }
  // The second player's picture stands for all the seat pictures, since UpdateButtons enables and
  // disables them together. Locked seats are drawn at half strength.
  const float alpha = seat_button && Pl2Pic && !Pl2Pic->IsEnabled() ? 0.5f : 1.0f;
  const float ratio = eng_main_window_x_widescreen_ratio;
  // A picture that did not load is skipped, but its flag is still drawn.
  if (tex->IsOk()) {
    if (seat_button) {
      tex->PositionRatioed(area->x + kPicLeft * ratio, area->y + 3, kSeatPicW * ratio, area->height - 6);
    } else {
      tex->PositionRatioed(area->x + kPicLeft * ratio, area->y, kPanelPicW * ratio, area->height - 2);
    }
    tex->DrawWithColour(1, 1, 1, alpha);
  }
  // At ratio 1 a seat button of 130 by 80 gets a flag of 24 by 24, placed 96 from its left edge
  // and 28 from its top.
  const float scale = seat_button ? kSeatFlagScale : 1.0f;
  Dimension flag;
  flag.width = kFlagSize * ratio * scale;
  flag.height = kFlagSize * scale;
  flag.x = area->x + area->width - kFlagRight * ratio - flag.width;
  flag.y = area->y + (area->height - flag.height) / 2;
  CountryDrawFlagWithTransparency(persona_countries_[persona], &flag, alpha);
  // Undoes the transparency set for this flag, so that a faded seat does not fade flags drawn
  // later.
  CountryRestoreFlagTexTransparency();
}

void PlayersCC::PlayerPanelDoneCB(char result) {
  if (!game_) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    return;
  }
  if (panel_seat_ < 0 || panel_seat_ > 2) {
    // A write to byte seat+1 would otherwise hit the seat count.
    DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error.");
    return;
  }
  // An out-of-range selection becomes -1 and blocks the writes below, while the callback still
  // receives panel_sel_ as it is.
  const int persona = panel_sel_ >= 0 && panel_sel_ < PLAYERS_NUM_PERSONAS ? panel_sel_ : -1;
  if (panel_done_cb_) {
    // The callback and its context are taken and cleared before the call, because the callback may
    // open the next panel through ChangePlayerCB. Clearing them afterwards would wipe what that
    // call has just stored.
    DoneCB cb = panel_done_cb_;
    void* context = panel_done_context_;
    panel_done_cb_ = nullptr;
    panel_done_context_ = nullptr;
    if (result == 1 && panel_players_ && persona >= 0)
      panel_players_->persona[panel_seat_] = static_cast<EngUInt8>(persona);
    panel_players_ = nullptr;
    cb(result, panel_seat_, panel_sel_, context);
    return;
  }
  // Without a callback the choice belongs to this screen and goes straight into the player's
  // options.
  panel_players_ = nullptr;
  if (result != 1 || persona < 0) return;
  GamePlayers* players = Players();
  if (!players) return;
  players->persona[panel_seat_] = static_cast<EngUInt8>(persona);
  UpdateButtons(255);
}

// With no saved game to lose there is no question; any remains are removed and the screen starts
// afresh.
void PlayersCC::UnlockCB() {
  if (!game_) return;
  if (!game_->IsSavedGameOk()) {
    if (game_->GetHearts()) game_->GetHearts()->RemoveSavedGameForCurrentGame(nullptr);
    StartingCB(nullptr);
    return;
  }
  if (mwin_)
    mwin_->PopupOkCancel(nullptr, "This will end the current game.\n\nContinue?", AfterGameSetupPopupCB_Static, this);
}

void PlayersCC::AfterUnlockPopupCB(char result) {
  if (result != 1 || !game_) return;
  if (game_->GetHearts()) game_->GetHearts()->RemoveSavedGameForCurrentGame(nullptr);
  // Starting the screen again asks once more for the saved game, and that is what unlocks the
  // controls.
  StartingCB(nullptr);
}

void PlayersCC::BackCB() {
  if (NumPlayers) num_players_sel_ = NumPlayers->ChoiceGetSel();
  UpdateButtons(255);
  GamePlayers* players = Players();
  // Selections 0 and 1 are stored as 3 and 4 seats; anything else leaves the stored number alone.
  if (players && num_players_sel_ >= 0 && num_players_sel_ <= 1)
    players->num_seats = static_cast<EngUInt8>(num_players_sel_ + 3);
  if (screens_) screens_->GoBack();
}

// Can be called again at any time: textures already there are destroyed first. A picture that
// fails to load makes the result 0 but keeps its texture object, and the others are still tried.
char PlayersCC::CreateGraphics() {
  char ok = 1;
  CountryCreateGraphics();
  for (int i = 0; i < PLAYERS_NUM_PERSONAS; i++) {
    if (persona_textures_[i]) {
      DebugNoteAlt(2, __PRETTY_FUNCTION__, "AIP %d Already created", i);
      persona_textures_[i]->Destroy();
      delete persona_textures_[i];
    }
    persona_textures_[i] = new EngTexture("AI Player");
    if (!PlayersLoadAiTexture(i, persona_textures_[i])) ok = 0;
  }
  return ok;
}

void PlayersCC::DestroyGraphics() {
  for (EngTexture*& tex : persona_textures_) {
    if (!tex) continue;
    tex->Destroy();
    delete tex;
    // The slot must be null again, since StartingCB takes a null first slot as the sign to load
    // the pictures.
    tex = nullptr;
  }
}
