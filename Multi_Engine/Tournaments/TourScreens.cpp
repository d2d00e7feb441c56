/*
 * Builds the tournament screens of the game: a sortable list, a two-step creation form and a
 * details table. Each screen lays itself out from a static row table through TourLayout and finds
 * its controls again by row id. On entry a screen fetches the Tours client through a callback. The
 * creation form and the league set-up then fill the client's one edited tour in turn, and the
 * second sends it. TourScreens owns the screens and registers them. The table cell callbacks reach
 * their screen through file-level pointers, which StartingCB must set before the table is given
 * its callback.
 */
#include "TourScreens.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Account.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "InfoScreens.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "Tours.h"

namespace {

const char* const DEF = "MWIN_TEXBUT_DEFAULT";
const char* const NONE = "MWIN_TEXBUT_NONE";
const MWinTextAlign L = MWIN_ALIGN_LEFT, C = MWIN_ALIGN_CENTRE, R = MWIN_ALIGN_RIGHT;
const ScreenLayoutStyle kStyle = {"Main", 1, 1, 1, 0.7f, 1, 1.2f};

// The four numbers after the caption are x, y, width and height on a 640 by 480 layout: "Bottom"
// starts at 450 and is 30 high, so it ends at 480. The first string is the id that Control looks
// up, so renaming one here means renaming it in ToursCC too.
const ScreenLayoutRow kToursRows[] = {
    {"Title", MWIN_BT_STATIC, "Title", "Tournaments", 0, 0, 640, 35, L, 0, 0, nullptr, 0},
    {"Bottom", MWIN_BT_STATIC, "Title", "", 0, 450, 640, 30, L, 0, 0, nullptr, 0},
    {"GamesBg", MWIN_BT_FRAME, NONE, "Existing Tournaments", 50, 75, 540, 280, L, 0, 0, nullptr, 0},
    {"Existing", MWIN_BT_TAB_PANEL, "Back1", "", 60, 115, 520, 190, C, 0, 0, nullptr, 0},
    {"Back", MWIN_BT_PUSH, DEF, "Back", 575, 5, 60, 23, C, 0, 0, nullptr, 0},
    {"LoggedInText", MWIN_BT_STATIC, NONE, "Not Logged In", 70, 455, 248, 20, L, 0.9f, 1, nullptr, 0},
    {"Login", MWIN_BT_PUSH, DEF, "Login", 5, 455, 60, 20, C, 0.9f, 1.2f, nullptr, 0},
    {"Create", MWIN_BT_PUSH, DEF, "Create New Tournament", 240, 375, 160, 30, C, 0.9f, 1.2f, nullptr, 0},
    {"View", MWIN_BT_PUSH, DEF, "View", 500, 315, 80, 30, C, 0.9f, 1.2f, nullptr, 0},
    {"Join", MWIN_BT_PUSH, DEF, "Join", 280, 315, 80, 30, C, 0.9f, 1.2f, nullptr, 0},
};

// The button with the id "Create" is captioned "Next", because it only checks the form and opens
// the league screen; the tour is sent from there.
const ScreenLayoutRow kNewRows[] = {
    {"Title", MWIN_BT_PUSH, "Title", "Create Tournament", 0, 0, 640, 35, L, 0, 0, nullptr, 0},
    {"GamesBg", MWIN_BT_FRAME, DEF, "Tournament Details", 120, 70, 410, 330, L, 0, 0, nullptr, 0},
    {"Name", MWIN_BT_TEXT_EDIT, DEF, "", 230, 120, 280, 30, L, 0, 0, nullptr, 0},
    {"Create", MWIN_BT_PUSH, DEF, "Next", 440, 360, 80, 30, C, 0, 0, nullptr, 0},
    {"NameText", MWIN_BT_PUSH, NONE, "Name:", 130, 120, 100, 30, R, 0, 0, nullptr, 0},
    {"Desc1", MWIN_BT_TEXT_EDIT, DEF, "", 230, 199, 280, 30, L, 0, 0, nullptr, 0},
    {"DescText", MWIN_BT_PUSH, NONE, "Description:", 130, 210, 100, 40, R, 0, 0, nullptr, 0},
    {"Type", MWIN_BT_CHOICE, DEF, "", 230, 160, 240, 30, C, 0, 0, nullptr, 0},
    {"TypeText", MWIN_BT_PUSH, NONE, "Type:", 130, 160, 100, 30, R, 0, 0, nullptr, 0},
    {"Access", MWIN_BT_CHOICE, DEF, "", 230, 270, 240, 30, C, 0, 0, nullptr, 0},
    {"AccessText", MWIN_BT_PUSH, NONE, "Access:", 130, 270, 100, 30, R, 0, 0, nullptr, 0},
    {"Password", MWIN_BT_TEXT_EDIT, DEF, "", 230, 310, 120, 30, L, 0, 0, nullptr, 0},
    {"PasswordText", MWIN_BT_PUSH, NONE, "Password:", 130, 310, 100, 30, R, 0, 0, nullptr, 0},
    {"AccessInfo", MWIN_BT_PUSH, DEF, "?", 480, 270, 30, 30, C, 0, 0, nullptr, 0},
    {"TypeInfo", MWIN_BT_PUSH, DEF, "?", 480, 160, 30, 30, C, 0, 0, nullptr, 0},
    {"Back", MWIN_BT_PUSH, DEF, "Back", 578, 5, 60, 23, C, 0, 0, nullptr, 0},
    {"Desc2", MWIN_BT_TEXT_EDIT, DEF, "", 230, 231, 280, 30, L, 0, 0, nullptr, 0},
    {"PasswordInfo", MWIN_BT_PUSH, DEF, "?", 360, 310, 30, 30, C, 0, 0, nullptr, 0},
    {"Test", MWIN_BT_PLAIN, NONE, "", 530, 310, 100, 90, C, 0, 0, nullptr, 0},
};

// Each setting takes one line, 40 units below the one before: the label spans 70 to 350, the
// choice 350 to 530 and the "?" button starts at 540. The ids "NumPlays", "GamesLength" and
// "GamesPerMatch" are also listed in TourLeagueSetupCC::StartingCB, in the order of values_.
const ScreenLayoutRow kLeagueRows[] = {
    {"Title", MWIN_BT_PUSH, "Title", "Tournament League Setup", 0, 0, 640, 35, L, 0, 0, nullptr, 0},
    {"GamesBg", MWIN_BT_FRAME, DEF, "League Details", 60, 125, 520, 230, L, 0, 0, nullptr, 0},
    {"Create", MWIN_BT_PUSH, DEF, "Create", 280, 315, 80, 30, C, 0.9f, 1.2f, nullptr, 0},
    {"NumPlays", MWIN_BT_CHOICE, DEF, "", 350, 175, 180, 30, C, 0, 0, nullptr, 0},
    {"NumPlaysText", MWIN_BT_PUSH, NONE, "Number of times players play each other:", 70, 175, 280, 30, R, 0, 0,
     nullptr, 0},
    {"Back", MWIN_BT_PUSH, DEF, "Back", 578, 5, 60, 23, C, 0, 0, nullptr, 0},
    {"GamesLength", MWIN_BT_CHOICE, DEF, "", 350, 215, 180, 30, L, 0, 0, nullptr, 0},
    {"GamesLengthText", MWIN_BT_PUSH, NONE, "Games Length:", 70, 215, 280, 30, R, 0, 0, nullptr, 0},
    {"GamesPerMatch", MWIN_BT_CHOICE, DEF, "", 350, 255, 180, 30, C, 0, 0, nullptr, 0},
    {"GamesPerMatchText", MWIN_BT_PUSH, NONE, "Games per Match:", 70, 255, 280, 30, R, 0, 0, nullptr, 0},
    {"NumPlaysInfo", MWIN_BT_PUSH, DEF, "?", 540, 175, 30, 30, C, 0, 0, nullptr, 0},
    {"GamesLengthInfo", MWIN_BT_PUSH, DEF, "?", 540, 215, 30, 30, C, 0, 0, nullptr, 0},
    {"GamesPerMatchInfo", MWIN_BT_PUSH, DEF, "?", 540, 255, 30, 30, C, 0, 0, nullptr, 0},
};

// The ids "Existing" and "Back" occur in other tables as well; they don't clash, since each screen
// searches only its own rows.
const ScreenLayoutRow kViewRows[] = {
    {"Name", MWIN_BT_PUSH, "Title", "Name", 0, 0, 640, 35, L, 0, 0, nullptr, 0},
    {"GamesBg", MWIN_BT_FRAME, DEF, "Tournament Games", 50, 100, 540, 280, L, 0.9f, 1.2f, nullptr, 0},
    {"Existing", MWIN_BT_TAB_PANEL, DEF, "", 60, 135, 520, 230, C, 0, 0, nullptr, 0},
    {"Back", MWIN_BT_PUSH, DEF, "Back", 578, 5, 60, 23, C, 0, 0, nullptr, 0},
};

// Takes the row count from the array's type, so a row can be added to a table without changing a
// number elsewhere. It accepts real arrays only, not pointers.
template <size_t N>
int Count(const ScreenLayoutRow (&)[N]) {
  return static_cast<int>(N);
}

// The position in this list is the value stored in the tour's access field, so the order must
// agree with the TOURS_ACCESS_ constants.
const char* const kAccessStrs[2] = {"Open", "Restricted"};
const char* tnc_access_strs[2] = {kAccessStrs[0], kAccessStrs[1]};
// The position is stored as the tour's type and compared with TOURS_TYPE_LEAGUE. Reordering the
// names would change what a choice means, and a fifth name needs the limits of 4 in
// TourNewCC::StartingCB raised.
const char* const kTypeStrs[4] = {"Cup", "League", "Knockout", "Ladder"};
// Shared by two of the league choices. The variables hold the position, 0 or 1, not the number
// shown; MakeSettings turns it into the digit.
const char* const kOneTwo[2] = {"1", "2"};
const char* const kLengths[2] = {"Short", "Long"};

const char* const kLoginFirst =
    "You need to be logged in to your Fernhollow Network or Forums account first.\n\nPress the \"Login\" button "
    "below to login.";
const char* const kAccessInfo =
    "Open tournaments are available to all players of the game to join. The tournament creator accepts or rejects "
    "any join requests.\n\nFor restricted tournaments, any players joining must be invited to do so by the "
    "tournament creator.";
const char* const kPasswordInfo =
    "Must be set for restricted tournaments.\n\nAny players joining the tournament will need to know both the "
    "tournament's number and access password.\n\nUser a single word (12 letters max.) as a password.";
// Shown only when no screen is registered under INFO_SCREEN_ID; otherwise the "?" beside the type
// opens that screen.
const char* const kTypeInfo =
    "Cup: knockout rounds after a group stage.\nLeague: every player plays every other player.\nKnockout: the "
    "losers leave after each round.\nLadder: challenge the players above you.";
const char* const kNumPlaysInfo =
    "The number of times each player plays each other player in the league before the league is completed.";
const char* const kGamesLengthInfo =
    "Long games are played to 121 points, short games to 61 points.\n\nChoose short games for a league that "
    "finishes quickly.";
const char* const kGamesPerMatchInfo = "The number of games played in each match between two players.";

// The tables' cell callbacks carry no context: they reach the screen shown.
ToursCC* tcc_current = nullptr;
const TourViewCC* tvc_current = nullptr;
const ColourRGBA kLabelColour = {1, 1, 1, 0.5f};
const ColourRGBA kValueColour = {1, 1, 1, 1};

// Blank text is the answer while no list screen is set, as after ResetAllVars, so a late call from
// the table doesn't reach a null pointer.
const ENG_CHAR* ToursEntryCB(int row, int column, MWinTabPanel*) {
  return tcc_current ? tcc_current->EntryText(row, column) : "";
}
const ENG_CHAR* ViewEntryCB(int row, int column, MWinTabPanel*) {
  return tvc_current ? tvc_current->EntryText(row, column) : "";
}
// The first column holds the labels and is drawn at half opacity; other columns are drawn in full
// white.
const ColourRGBA* ViewColourCB(int, int column, MWinTabPanel*) { return column == 0 ? &kLabelColour : &kValueColour; }

// The account's logged-in state and user name.
char LoggedIn(const Account* account) { return account && account->IsConnected(); }

// Display order of the tournaments, sorted by a column of the table.
std::vector<int> tcc_order;

// The title may be null. Without a window the message is dropped silently.
void PopupText(MWin* mwin, const char* title, const char* text) {
  if (mwin) mwin->PopupMessage(title, text);
}

}  // namespace

// ---- the layout base

TourLayout::TourLayout(const char* collection, const ScreenLayoutRow* rows, int count)
    : collection_name_(collection), rows_(rows), count_(count < 24 ? count : 24) {}

// Returns 0 as soon as the collection or its window can't be made. The window must exist before
// the rows are added, and controls_ is filled by that last call, so Control finds nothing useful
// before it.
char TourLayout::CreateCollection(MWin* mwin) {
  collection_ = ScreenLayoutAddCollection(mwin, nullptr, collection_name_);
  if (!collection_) return 0;
  MainWin = ScreenLayoutAddPlainWindow(collection_, this);
  if (!MainWin) return 0;
  return ScreenLayoutAddRows(MainWin, rows_, count_, &kStyle, controls_);
}

// Only forgets the pointers and frees nothing. Afterwards Control answers null for every id, which
// the screens' methods test before using a control.
void TourLayout::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

// Null means that the window isn't there or the id isn't found. The button handlers therefore
// reject a null button first: otherwise it would compare equal to a missing control and run that
// control's action.
MWinButton* TourLayout::Control(const char* id) const {
  return MainWin ? ScreenLayoutFind(controls_, rows_, count_, id) : nullptr;
}

// Asks the callback anew on each call instead of keeping an earlier answer. The assertion reports
// a missing client, but null is still returned, so callers have to test for it.
Tours* TourLayout::TakeTours() {
  Tours* tours = get_tours_ ? get_tours_(get_tours_context_) : nullptr;
  DebugAssertAlt(tours != nullptr, __PRETTY_FUNCTION__, "No tours");
  return tours;
}

// ---- 'tTOU'

ToursCC::ToursCC(MWinScreens* screens) : TourLayout("Tours", kToursRows, Count(kToursRows)) { SetScreens(screens); }

// The client and tcc_current are set first because UpdateButtons reads the one and hands the table
// a callback that depends on the other.
void ToursCC::StartingCB(void*) {
  tours_ = TakeTours();
  tcc_current = this;
  if (MWinButton* back = Control("Back")) back->SetEscapeButtonForParentWindow();
  // With a popup already showing, the screen displays the tournaments the client holds and skips
  // both the notice and the fetch.
  if (mwin_ && mwin_->PopupIsOn()) {
    UpdateButtons();
    return;
  }
  // Shows the list already held while the new one is being fetched. The call after the fetch is
  // needed as well, since the number of tours, and with it the row order and the button states,
  // may have changed.
  UpdateButtons();
  if (tours_) {
    if (mwin_) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Getting tournaments...");
    tours_->GetToursList();
  }
  UpdateButtons();
}

// Rebuilds everything that depends on the login and the list. It also puts the rows back in the
// client's order, so a sort chosen by the player doesn't outlast a call.
void ToursCC::UpdateButtons() {
  Account* account = tours_ ? tours_->GetAccount() : nullptr;
  // True only for an account that is not null, which is why the user name can be read below
  // without another test.
  const char logged_in = LoggedIn(account);
  if (MWinButton* text = Control("LoggedInText")) {
    if (logged_in) {
      text->SetTextPrintf("Network account: %s", account->GetUserName());
    } else {
      text->SetText("Not logged in.");
    }
  }
  if (MWinButton* login = Control("Login")) login->SetText(logged_in ? "Settings" : "Login");
  const int count = tours_ ? tours_->GetNumTours() : 0;
  // The order must have one entry per tour before the table gets its callback, because EntryText
  // turns a table row into a tour index through it. With three tours it starts as 0, 1, 2.
  tcc_order.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; i++) tcc_order[static_cast<size_t>(i)] = i;
  if (MWinTabPanel* table = static_cast<MWinTabPanel*>(Control("Existing"))) {
    table->SetPreferences(1, 1, 0, 1, 0, 1, -1.0f);
    table->RemoveAllRows();
    table->SetEntryCallback(count, 4, 0, ToursEntryCB);
    table->SetColumnWidthPercentage(0, 40);
    table->SetColumnTextAlign(0, L);
    table->SetColumnTextAlign(1, L);
  }
  // Both buttons act on a listed tour, so an empty list disables them.
  for (const char* id : {"Join", "View"}) {
    if (MWinButton* b = Control(id)) {
      if (count > 0) {
        b->Enable();
      } else {
        b->Disable();
      }
    }
  }
}

// Negative rows ask for the headings. Other rows are display positions and go through tcc_order,
// so after a sort row 0 may be tour 2. A row past the end, or a tour the client can't supply,
// gives blank text.
const char* ToursCC::EntryText(int row, int column) {
  static const char* const kHeadings[4] = {"Name", "Type", "Num Players", "Num Games Played"};
  if (row < 0) return column >= 0 && column < 4 ? kHeadings[column] : "";
  if (!tours_ || row >= static_cast<int>(tcc_order.size())) return "";
  const TourInfo* t = tours_->GetTour(tcc_order[static_cast<size_t>(row)]);
  if (!t) return "";
  switch (column) {
    case 0:
      return t->name;
    case 1:
      return ToursGetTypeAsString(t->type);
    case 2:
      // Both number columns write into the one cell_ buffer, so the returned text holds only until
      // the next number cell is asked for.
      snprintf(cell_, sizeof(cell_), "%d", t->num_players);
      return cell_;
    case 3:
      snprintf(cell_, sizeof(cell_), "%d", t->num_games_played);
      return cell_;
    default:
      return "";
  }
}

// Answers 1 when the press was dealt with here and 0 otherwise.
char ToursCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) {
  if (!button) return 0;
  if (button == Control("Create")) {
    if (LoggedIn(tours_ ? tours_->GetAccount() : nullptr)) {
      // The edited tour is emptied here and not when the form starts, so starting the form doesn't
      // itself wipe what the client's edited tour holds.
      if (tours_) tours_->ClearEditedTour();
      if (screens_) screens_->GotoScreen(TOUR_NEW_SCREEN_ID, nullptr);
    } else {
      PopupText(mwin_, nullptr, kLoginFirst);
    }
    return 1;
  }
  if (button == Control("Back")) {
    if (screens_) screens_->GoBack();
    return 1;
  }
  // Other events from the table, without this flag, fall through to the 0 at the end.
  if (button == Control("Existing") && info && info->tab_panel_flags[2] && tours_) {
    // A heading was pressed: the rows follow that column.
    MWinTabPanel* table = static_cast<MWinTabPanel*>(button);
    const MWinTabPanelSortInfo* sort = table->GetSortInfo();
    const int column = sort->main_column;
    const bool down = sort->main_direction != 0;
    Tours* tours = tours_;
    // Sorts the order already on display, and stably, so ties keep their previous order: sorting
    // by name and then by type leaves each type in name order. Descending swaps the two tours
    // instead of reversing the result. With player counts 8, 4, 8, ascending gives 1, 0, 2 and
    // descending then gives 0, 2, 1, where the two equal tours 0 and 2 stay in place.
    std::stable_sort(tcc_order.begin(), tcc_order.end(), [tours, column, down](int a, int b) {
      const TourInfo* x = tours->GetTour(down ? b : a);
      const TourInfo* y = tours->GetTour(down ? a : b);
      if (!x || !y) return false;
      switch (column) {
        case 0:
          return strcmp(x->name, y->name) < 0;
        case 1:
          // Types are compared by their displayed names, not by their stored numbers. strcmp goes
          // by character code, so in the name column capitals sort before small letters.
          return strcmp(ToursGetTypeAsString(x->type), ToursGetTypeAsString(y->type)) < 0;
        case 2:
          return x->num_players < y->num_players;
        case 3:
          return x->num_games_played < y->num_games_played;
        default:
          return false;
      }
    });
    return 1;
  }
  return 0;
}

// ---- 'tNEW'

TourNewCC::TourNewCC(MWinScreens* screens) : TourLayout("TourNew", kNewRows, Count(kNewRows)) { SetScreens(screens); }

// The text fields are bound straight to the edited tour's own buffers, so typing changes the tour
// itself. Type and access go through the int members type_ and access_ instead, and reach the tour
// only when "Create" is pressed.
void TourNewCC::StartingCB(void*) {
  tours_ = TakeTours();
  if (MWinButton* back = Control("Back")) back->SetEscapeButtonForParentWindow();
  if (!tours_) return;
  TourInfo* tour = tours_->GetEditedTour();
  if (MWinButton* b = Control("Name")) b->TextEditRegisterStringVariable(tour->name, sizeof(tour->name));
  if (MWinButton* b = Control("Desc1")) b->TextEditRegisterStringVariable(tour->desc1, sizeof(tour->desc1));
  if (MWinButton* b = Control("Desc2")) b->TextEditRegisterStringVariable(tour->desc2, sizeof(tour->desc2));
  // The size includes the terminating zero, so at most TOURS_PASSWORD_MAX letters fit. CheckTour
  // relies on this and doesn't test the length.
  if (MWinButton* b = Control("Password")) b->TextEditRegisterStringVariable(tour->password, TOURS_PASSWORD_MAX + 1);
  // A stored value outside the choice's list falls back to the first entry: a type of 7 becomes 0,
  // and so does an access of 2.
  type_ = tour->type < 4 ? tour->type : 0;
  access_ = tour->access < 2 ? tour->access : 0;
  if (MWinButton* b = Control("Type")) {
    b->ChoiceSetStrings(4, const_cast<const ENG_CHAR**>(kTypeStrs));
    b->ChoiceRegisterIntVariable(&type_, 0);
  }
  if (MWinButton* b = Control("Access")) {
    b->ChoiceSetStrings(2, tnc_access_strs);
    b->ChoiceRegisterIntVariable(&access_, 0);
  }
  // Must follow the loading of access_, which decides whether the password field starts enabled.
  UpdateButtons();
}

// Only a restricted tour takes a password. Runs at the start and again each time the access choice
// is used.
void TourNewCC::UpdateButtons() {
  if (MWinButton* b = Control("Password")) {
    if (access_ == TOURS_ACCESS_RESTRICTED) {
      b->Enable();
    } else {
      b->Disable();
    }
  }
}

// Returns the first problem as text for the player, or null when the form is in order. The title
// stays null except for a password with a wrong character. Strings are read from the edited tour,
// but type and access from the members.
const char* TourNewCC::CheckTour(const char** title) const {
  *title = nullptr;
  const TourInfo* tour = tours_ ? tours_->GetEditedTour() : nullptr;
  if (!tour) return "Internal Error (NT1)";
  if (access_ == TOURS_ACCESS_RESTRICTED) {
    if (!tour->password[0]) return "Restricted tournaments must have a password.";
    for (const char* p = tour->password; *p; p++) {
      // Only the letters a to z in either case pass, so "ab1" fails at the "1" and a space fails
      // too, which keeps the password to a single word.
      if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) {
        *title = "Invalid Password";
        return "Use one word (max. 12 letters) as a password.";
      }
    }
  }
  if (!ToursIsStringValid(tour->name, 0, 1)) return "Invalid tournament name.";
  if (!ToursIsStringValid(tour->desc1, 1, 1)) return "Invalid description line 1.";
  if (!ToursIsStringValid(tour->desc2, 1, 1)) return "Invalid description line 2.";
  // Comes last, so the player hears of wrong text first. The next screen sets up leagues only.
  if (type_ != TOURS_TYPE_LEAGUE) return "Only leagues are currently supported.";
  return nullptr;
}

char TourNewCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == Control("Access")) {
    UpdateButtons();
  } else if (button == Control("TypeInfo")) {
    int index = -1;
    // The lookup is used only to learn whether the screen exists; the index it fills in is not
    // needed.
    if (screens_ && screens_->GetEngScreens()->GetScreenFromID(INFO_SCREEN_ID, &index)) {
      screens_->GotoScreen(INFO_SCREEN_ID, nullptr);
    } else {
      PopupText(mwin_, nullptr, kTypeInfo);
    }
  } else if (button == Control("AccessInfo")) {
    PopupText(mwin_, nullptr, kAccessInfo);
  } else if (button == Control("PasswordInfo")) {
    PopupText(mwin_, nullptr, kPasswordInfo);
  } else if (button == Control("Back")) {
    if (screens_) screens_->GoBack();
  } else if (button == Control("Create")) {
    // Without a client there is no tour to fill, but the press still counts as handled.
    if (!tours_) return 1;
    TourInfo* tour = tours_->GetEditedTour();
    // The narrowing loses nothing, since the choice has positions 0 to 3 and StartingCB starts it
    // inside that range.
    tour->type = static_cast<EngUInt8>(type_);
    tour->access = static_cast<EngUInt8>(access_);
    // An open tour keeps no password.
    if (access_ != TOURS_ACCESS_RESTRICTED) tour->password[0] = 0;
    const char* title = nullptr;
    if (const char* problem = CheckTour(&title)) {
      PopupText(mwin_, title, problem);
    } else if (screens_) {
      screens_->GotoScreen(TOUR_LEAGUE_SCREEN_ID, nullptr);
    }
  } else {
    return 0;
  }
  return 1;
}

// ---- 'tLSE'

TourLeagueSetupCC::TourLeagueSetupCC(MWinScreens* screens)
    : TourLayout("TourLeagueSetup", kLeagueRows, Count(kLeagueRows)) {
  SetScreens(screens);
}

// Codes the three choices as digits plus a terminating zero, which fills out exactly. The first
// and third digits are the number itself, 1 or 2, while the middle one is 0 for short and 1 for
// long: positions 1, 0, 1 (twice, short, two games) give "202".
void TourLeagueSetupCC::MakeSettings(char num_plays, char games_length, char games_per_match, char out[4]) {
  out[0] = num_plays ? '2' : '1';
  out[1] = games_length ? '1' : '0';
  out[2] = games_per_match ? '2' : '1';
  out[3] = 0;
}

// The lists and the ids run in parallel, and their index is also the one into values_.
// ButtonsCallback passes values_ to MakeSettings by position, so all of these must keep the same
// order.
void TourLeagueSetupCC::StartingCB(void*) {
  tours_ = TakeTours();
  const char* const* lists[3] = {kOneTwo, kLengths, kOneTwo};
  const char* const ids[3] = {"NumPlays", "GamesLength", "GamesPerMatch"};
  for (int i = 0; i < 3; i++) {
    if (MWinButton* b = Control(ids[i])) {
      b->ChoiceSetStrings(2, const_cast<const ENG_CHAR**>(lists[i]));
      b->ChoiceRegisterCharVariable(&values_[i], 0);
    }
  }
  if (MWinButton* back = Control("Back")) back->SetEscapeButtonForParentWindow();
}

char TourLeagueSetupCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == Control("NumPlaysInfo")) {
    PopupText(mwin_, nullptr, kNumPlaysInfo);
  } else if (button == Control("GamesLengthInfo")) {
    PopupText(mwin_, nullptr, kGamesLengthInfo);
  } else if (button == Control("GamesPerMatchInfo")) {
    PopupText(mwin_, nullptr, kGamesPerMatchInfo);
  } else if (button == Control("Back")) {
    if (screens_) screens_->GoBack();
  } else if (button == Control("Create")) {
    if (!tours_) return 1;
    // The same tour that the creation form filled: name, descriptions, access and password are
    // already in it, and only the settings and the type are added before it is sent.
    TourInfo* tour = tours_->GetEditedTour();
    char settings[4];
    MakeSettings(values_[0], values_[1], values_[2], settings);
    EngSafeStrcpy(tour->settings, settings, sizeof(tour->settings));
    tour->type = TOURS_TYPE_LEAGUE;
    // The list screen fetches the list again; a failure leaves the client's popup.
    if (tours_->CreateNewTour(mwin_, tour) && screens_) screens_->GotoScreen(TOURS_SCREEN_ID, nullptr);
  } else {
    return 0;
  }
  return 1;
}

// ---- 'tVIW'

TourViewCC::TourViewCC(MWinScreens* screens) : TourLayout("TourView", kViewRows, Count(kViewRows)) {
  SetScreens(screens);
}

// Reads the login state once, and both the table's size and EntryText depend on that copy. A login
// or logout while the screen is up shows only when the screen starts again.
void TourViewCC::StartingCB(void*) {
  Tours* tours = TakeTours();
  logged_in_ = LoggedIn(tours ? tours->GetAccount() : nullptr);
  tvc_current = this;
  if (MWinButton* back = Control("Back")) back->SetEscapeButtonForParentWindow();
  if (MWinTabPanel* table = static_cast<MWinTabPanel*>(Control("Existing"))) {
    table->SetPreferences(0, 0, 0, 0, 0, 0, -1.0f);
    table->RemoveAllRows();
    // Logged in, the table has four rows and two columns; otherwise it shrinks to a single cell,
    // which EntryText leaves blank.
    if (logged_in_) {
      table->SetEntryCallback(4, 2, 0, ViewEntryCB);
    } else {
      table->SetEntryCallback(1, 1, 0, ViewEntryCB);
    }
    table->SetEntryTextColourCallback(ViewColourCB);
  }
}

// Unlike the list screen, this table has no headings: negative rows get blank text.
const char* TourViewCC::EntryText(int row, int column) const {
  static const char* const kLabels[4] = {"Name", "Type", "Num Players", "Num Games Played"};
  if (!logged_in_ || row < 0 || row > 3 || column != 0) return "";
  return kLabels[row];
}

char TourViewCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (button && button == Control("Back")) {
    if (screens_) screens_->GoBack();
    return 1;
  }
  return 0;
}

// ---- the registrar

TourScreens::TourScreens(MWinScreens* screens, TourScreensGetToursCB get_tours, void* context)
    : screens_(screens), tours_(screens), view_(screens), new_(screens), league_(screens) {
  tours_.SetTours(get_tours, context);
  view_.SetTours(get_tours, context);
  new_.SetTours(get_tours, context);
  league_.SetTours(get_tours, context);
}

// Goes on after a failure, so the remaining screens are still registered; the combined answer is 0
// if any of them failed.
char TourScreens::AddScreens() {
  if (!screens_) return 0;
  char ok = screens_->AddScreen(TOURS_SCREEN_ID, &tours_);
  ok &= screens_->AddScreen(TOUR_VIEW_SCREEN_ID, &view_);
  ok &= screens_->AddScreen(TOUR_NEW_SCREEN_ID, &new_);
  ok &= screens_->AddScreen(TOUR_LEAGUE_SCREEN_ID, &league_);
  return ok;
}

// Clears the screens' control pointers and then the two pointers behind the cell callbacks, so
// that neither leads to controls that are gone. StartingCB sets the latter again.
void TourScreens::ResetAllVars() {
  for (TourLayout* c : std::initializer_list<TourLayout*>{&tours_, &view_, &new_, &league_}) c->RemoveVars();
  tcc_current = nullptr;
  tvc_current = nullptr;
}

// Creates graphics just for the table screen being shown, while DestroyGraphics below calls both
// table screens whichever is current.
void TourScreens::CreateGraphics() {
  if (!screens_) return;
  if (screens_->GetCurrentScreen() == TOURS_SCREEN_ID) tours_.CreateGraphics();
  if (screens_->GetCurrentScreen() == TOUR_VIEW_SCREEN_ID) view_.CreateGraphics();
}

void TourScreens::DestroyGraphics() {
  tours_.DestroyGraphics();
  view_.DestroyGraphics();
}
