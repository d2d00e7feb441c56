/*
 * Shows the signed-in account: its details, picture, level and recent games, with buttons to
 * change, verify, disconnect or update. StartingCB borrows the account, options and rating
 * pointers from the current user, and UpdateButtons lays out the tables from them. The tables then
 * pull their cells one by one through static callbacks that find the controller in the table's
 * context. Whatever changes the rating or the verified state on this screen has to be followed by
 * UpdateButtons, because the row counts and visible buttons are set there.
 */
#include "AccProfileCC.h"

#include <cstdio>
#include <cstring>

#include "Account.h"
#include "AccountRequests.h"
#include "AccountScreens.h"
#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMiscDate.h"
#include "EngTexture.h"
#include "FConnsCC.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinGroup.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"
#include "MpSystemSwitches.h"
#include "ScreenLayout.h"
#include "UserClass.h"
#include "Various.h"

namespace {

const char* const DEF = "MWIN_TEXBUT_DEFAULT";
const MWinTextAlign L = MWIN_ALIGN_LEFT, C = MWIN_ALIGN_CENTRE;

const ScreenLayoutRow kRows[] = {
    {"ProfileBg", MWIN_BT_FRAME, DEF, "Your Details", 5, 10, 365, 165, L, 0, 0, nullptr, 0},
    {"Info", MWIN_BT_TAB_PANEL, DEF, nullptr, 15, 45, 265, 85, C, 0, 0, nullptr, 0},
    {"Avatar", MWIN_BT_STATIC, DEF, "", 290, 45, 70, 85, C, 0, 0, nullptr, 0},
    {"Change", MWIN_BT_PUSH, DEF, "Change", 290, 140, 70, 25, C, 0, 0, nullptr, 0},
    {"Verify", MWIN_BT_PUSH, DEF, "Verify", 95, 140, 70, 25, C, 0, 0, nullptr, 0},
    {"Disconnect", MWIN_BT_PUSH, DEF, "Disconnect", 15, 140, 70, 25, C, 0.9f, 0.95f, nullptr, 0},
    {"GamesBg", MWIN_BT_FRAME, DEF, "Recent Games Played", 5, 185, 630, 265, L, 0, 0, nullptr, 0},
    {"Games", MWIN_BT_TAB_PANEL, DEF, nullptr, 15, 220, 610, 220, C, 0.9f, 0.95f, nullptr, 0},
    {"RankingBg", MWIN_BT_FRAME, DEF, "Your Level", 385, 10, 245, 165, L, 0, 0, nullptr, 0},
    {"Rankings", MWIN_BT_TAB_PANEL, DEF, nullptr, 395, 50, 225, 115, C, 0, 0, nullptr, 0},
    {"RankingsInfo", MWIN_BT_PUSH, DEF, "?", 605, 15, 20, 20, C, 0, 0, nullptr, 0},
    {"RankingsUpdate", MWIN_BT_PUSH, DEF, "Update", 540, 15, 55, 20, C, 0, 0, nullptr, 0},
    // The way to the friend connections screen.
    {"Friends", MWIN_BT_PUSH, DEF, "Friends...", 175, 140, 80, 25, C, 0.9f, 0.95f, nullptr, 0},
};
const int kCount = sizeof(kRows) / sizeof(kRows[0]);

const char* const kChangeText = "_^_Change_#_";
const char* const kInfoLabels[3] = {"Name:", "Email:", "Country:"};
const char* const kLevelLabels[5] = {"Level:", "Played:", "Won:", "Placed:", "Lost:"};

// The context is the controller that UpdateButtons stored with SetContext. A table therefore needs
// its context before it asks for a cell, as each forwarder here uses the pointer without a test.
AccProfileCC* Self(MWinTabPanel* t) { return static_cast<AccProfileCC*>(t->GetContext(1)); }
const ENG_CHAR* FillInfoCB_Static(int row, int column, MWinTabPanel* t) { return Self(t)->FillInfoCB(row, column); }
const ColourRGBA* GetInfoTextColourCB_Static(int row, int column, MWinTabPanel* t) {
  return Self(t)->GetInfoTextColourCB(row, column);
}
const ENG_CHAR* FillRankingsCB_Static(int row, int column, MWinTabPanel* t) {
  return Self(t)->FillRankingsCB(row, column);
}
const ColourRGBA* GetRankingsTextColourCB_Static(int row, int column, MWinTabPanel* t) {
  return Self(t)->GetRankingsTextColourCB(row, column);
}
const ENG_CHAR* FillGamesCB_Static(int row, int column, MWinTabPanel* t) { return Self(t)->FillGamesCB(row, column); }
const ColourRGBA* GetGamesTextColourCB_Static(int row, int column, MWinTabPanel* t) {
  return Self(t)->GetGamesTextColourCB(row, column);
}

// data is the controller passed along when the popup was opened, so the controller has to live
// until the popup is answered.
void AfterVerifyPopupCB_Static(MWin*, signed char answer, void* data) {
  static_cast<AccProfileCC*>(data)->AfterVerifyPopupCB(answer);
}
void AfterDisconnectPopupCB_Static(MWin*, signed char answer, void* data) {
  static_cast<AccProfileCC*>(data)->AfterDisconnectPopupCB(answer);
}
void RankingsInfoAnswerCB(MWin* mwin, signed char answer, void*) {
  // The second button, "More Info...", opens the rankings page.
  if (answer == 0) VariousGoOnlineToFernhollow(mwin, nullptr, "network/rankings", 1, 0, 1, 0);
}

}  // namespace

// ---- the layout

char AccProfileCollectionController::CreateCollection(MWin* mwin) {
  // The builder fills MWinButton pointers, so the three tables are received as such and cast
  // afterwards. static_cast checks nothing at run time: it holds only while the rows Info, Games
  // and Rankings stay MWIN_BT_TAB_PANEL.
  MWinButton *info = nullptr, *games = nullptr, *rankings = nullptr;
  // Matched with kRows by position: slots[3] is Change because row 3 is "Change". The
  // static_assert notices a differing count but not a differing order.
  MWinButton** slots[] = {&ProfileBg, &info,      &Avatar,   &Change,       &Verify,        &Disconnect,
                          &GamesBg,   &games,     &RankingBg, &rankings,    &RankingsInfo,  &RankingsUpdate,
                          &Friends};
  static_assert(sizeof(slots) / sizeof(slots[0]) == kCount, "one slot per control");
  const char ok = AccountScreensBuild(mwin, this, "AccProfile", "Fernhollow Network Account Profile", 480, kRows,
                                      kCount, slots, &collection_, &MainWin);
  Info = static_cast<MWinTabPanel*>(info);
  Games = static_cast<MWinTabPanel*>(games);
  Rankings = static_cast<MWinTabPanel*>(rankings);
  return ok;
}

void AccProfileCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  ProfileBg = Avatar = Change = Verify = Disconnect = GamesBg = RankingBg = RankingsInfo = RankingsUpdate = nullptr;
  Friends = nullptr;
  Info = Games = Rankings = nullptr;
}

// ---- the handler

AccProfileCC::AccProfileCC(MWinScreens* screens)
    : label_{1, 1, 1, 0.5f},
      value_{1, 1, 1, 1},
      top_dim_{0.498f, 1, 0.498f, 0.5f},
      top_{0.498f, 1, 0.498f, 1},
      middle_dim_{1, 0.9255f, 0.8902f, 0.5f},
      middle_{1, 0.9255f, 0.8902f, 0.8f},
      bottom_dim_{1, 0.2824f, 0.2353f, 0.5f},
      bottom_{1, 0.2824f, 0.2353f, 1},
      left_{0.8f, 0.5208f, 0.5616f, 0.3f} {
  SetScreens(screens);
  RemoveVars();
}

MWinButton* AccProfileCC::GetButton(const char* id) const {
  return MainWin ? MainWin->GetButtonFromID(id, 0) : nullptr;
}

// Compares exact names and returns null for anything but the three tables; id itself must not be
// null, because strcmp reads it.
MWinTabPanel* AccProfileCC::GetTable(const char* id) const {
  if (!strcmp(id, "Info")) return Info;
  if (!strcmp(id, "Games")) return Games;
  if (!strcmp(id, "Rankings")) return Rankings;
  return nullptr;
}

// Takes the pointers anew at each start, since the user may have changed or disconnected since the
// last visit. They are borrowed, never freed here. Without an account the start ends early, before
// anything that needs one.
void AccProfileCC::StartingCB(void*) {
  UserClass* user = UserFromGameIfAny(game_);
  account_ = user && user->IsLoaded() ? user->GetAccount() : nullptr;
  DebugAssert(account_ != nullptr, __PRETTY_FUNCTION__, "No account");
  options_ = account_ ? account_->GetOptions() : nullptr;
  DebugAssert(options_ != nullptr, __PRETTY_FUNCTION__, "No account options");
  if (!account_) return;
  // Chosen before GetCurrentRating, so that the rating taken next is the one for competitive games
  // where only those are ranked.
  if (MpSystemAreRankingsOnlyInCompetitiveGames()) account_->SetCurrentRoomAndGameType("", MPS_GAME_TYPE_COMPETITIVE);
  rating_ = account_->GetCurrentRating(0);
  // refreshed_ is set only when the fetch succeeded: a failed one is tried again at the next
  // start, a good one is not repeated while the flag stands. The tests before the call keep
  // unverified accounts from causing a request.
  if (!refreshed_ && options_->verified && options_->setup != 1 && account_->GetUserInfoFromServer())
    refreshed_ = true;
  // A rating marked for an update (a network game ended since it was read)
  // is read again before the screen shows it: its figures and recent games
  // are the account's, not the zeros of an entry not read yet.
  if (rating_ && rating_->needs_update && account_->IsSetup() && Account_AreRatingsAvailable()) RefreshRating();
  // The current year and the US order of month and day decide how FillGamesCB writes its dates, so
  // they are set before the tables are laid out.
  EngMiscDate today;
  EngMiscGetTodaysDate(&today);
  SetDateStyle(static_cast<int>(today.year), strcmp(options_->country_code, "US") == 0);
  UpdateButtons();
  account_->AddGameToNetUsersDbIfNeeded();
}

// A negative result means that there is no game type to show; UpdateButtons then disables the
// update button and the rankings and games tables.
int AccProfileCC::GameType() const {
  // Network play (the current lobby game's type) is not part of this build.
  return MpSystemAreRankingsOnlyInCompetitiveGames() ? MPS_GAME_TYPE_COMPETITIVE : -1;
}

// Can be run again at any time after the start, and has to be after a change: a rating that was
// null and now exists turns the rankings table from 1 row into 5. Controls that are missing are
// skipped, but without options or the Info table nothing is done.
void AccProfileCC::UpdateButtons() {
  if (!options_ || !Info) return;
  const bool set_up = account_ && account_->IsSetup();
  Info->SetContext(this);
  Info->SetPreferences(0, 0, 0, 0, 0, 0, 0);
  // A connected account gets three rows of label and value. Otherwise the table shrinks to one
  // cell, which FillInfoCB fills with the "( Not Connected. )" text, so the two conditions have to
  // agree.
  if (set_up) {
    const MWinTabPanelRenderPreferences prefs = {0, 0, 0, 0, 1, -1, -1, 1, 0.9f, 1, 1};
    Info->SetRenderPreferences(&prefs);
    Info->SetEntryCallback(3, 2, -1, FillInfoCB_Static);
    Info->SetColumnWidthPercentage(0, 30);
    Info->SetColumnTextAlign(0, MWIN_ALIGN_RIGHT);
    Info->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
  } else {
    const MWinTabPanelRenderPreferences prefs = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Info->SetRenderPreferences(&prefs);
    Info->SetEntryCallback(1, 1, -1, FillInfoCB_Static);
  }
  Info->SetEntryTextColourCallback(GetInfoTextColourCB_Static);

  MWinShowButton(Verify, account_ && !account_->IsVerified());
  EngTexture* avatar = account_ ? account_->GetAvatarTexture() : nullptr;
  if (set_up && (!avatar || !avatar->IsOk())) account_->ReloadAvatarTexture(0);
  if (Avatar) {
    // The button's back is taken away under a picture and restored without one. Both branches set
    // the whole state, because an earlier call may have left the other one.
    if (set_up && account_->GetAvatarFilename() && avatar && avatar->IsOk()) {
      AccountScreensAttachPicture(Avatar, avatar);
      Avatar->SetBackTexButToNone();
    } else {
      Avatar->PictureRemoveTextureFromButton();
      Avatar->SetBackTexButToTexBut("Back4");
    }
  }

  if (Account_AreRatingsAvailable()) {
    if (Rankings) {
      Rankings->SetContext(this);
      Rankings->SetPreferences(0, 1, 0, 1, 0, 0, 0);
      // Five rows match the five entries of kLevelLabels; without a rating, one row carries the
      // message from FillRankingsCB.
      Rankings->SetEntryCallback(rating_ ? 5 : 1, 2, -1, FillRankingsCB_Static);
      Rankings->SetColumnWidthPercentage(0, 40);
      Rankings->SetColumnTextAlign(0, MWIN_ALIGN_RIGHT);
      Rankings->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
      Rankings->SetEntryTextColourCallback(GetRankingsTextColourCB_Static);
    }
  } else {
    // The cast gives the braced list a single element type, which the loop needs; a table pointer
    // mixed with button pointers would not compile.
    for (MWinButton* b : {RankingBg, static_cast<MWinButton*>(Rankings), RankingsInfo, RankingsUpdate}) MWinShowButton(b, false);
  }

  if (Account_AreNetGamesStored()) {
    if (Games) {
      // One column for the date, then a name and a score for each player. Four players give 9
      // columns, and the widths add up to 12 + 4 * (16 + 6) = 100 per cent.
      const int columns = 2 * account_max_players + 1;
      Games->SetContext(this);
      Games->SetPreferences(1, 1, 0, 1, 0, 0, 0);
      Games->SetEntryCallback(rating_ ? rating_->num_games : 0, columns, -1, FillGamesCB_Static);
      for (int c = 0; c < columns; c++) Games->SetColumnTextAlign(c, MWIN_ALIGN_LEFT);
      Games->SetColumnWidthPercentage(0, account_max_players == 2 ? 15 : 12);
      for (int p = 0; p < account_max_players; p++) {
        Games->SetColumnWidthPercentage(1 + 2 * p, 16);
        Games->SetColumnWidthPercentage(2 + 2 * p, 6);
      }
      Games->SetEntryTextColourCallback(GetGamesTextColourCB_Static);
    }
  } else {
    MWinShowButton(GamesBg, false);
    MWinShowButton(Games, false);
  }

  // Emptied first, so that an account that is not set up leaves no address of an earlier one
  // behind. FillInfoCB hands out this copy and not the account's own text.
  email_text_[0] = 0;
  if (set_up) EngSafeStrcpy(email_text_, options_->email, sizeof(email_text_));

  const int type = GameType();
  for (MWinButton* b : {RankingsUpdate, static_cast<MWinButton*>(Rankings), static_cast<MWinButton*>(Games)})
    MWinEnableButton(b, type >= 0);
  if (type >= 0 && !MpSystemAreRankingsOnlyInCompetitiveGames()) {
    char title[64];
    snprintf(title, sizeof(title), "Your Level%s", MpSystem_GetGameTypeAsString(type, 1, 0));
    if (RankingBg) RankingBg->SetText(title);
    snprintf(title, sizeof(title), "Games Played%s", MpSystem_GetGameTypeAsString(type, 1, 0));
    if (GamesBg) GamesBg->SetText(title);
  }
}

// 3 of 8 becomes "3 (37.5%)". A total of 0 gives the bare count, which avoids dividing by zero.
// The text lies in cell_text_, shared with other cells of the rankings and games tables, so a
// result holds only until the next cell is formatted.
const char* AccProfileCC::SetupRankingsRetString(EngUInt32 count, EngUInt32 total) {
  if (total == 0) {
    snprintf(cell_text_, sizeof(cell_text_), "%u", count);
  } else {
    const float share = static_cast<float>(count) * 100.0f / static_cast<float>(total);
    snprintf(cell_text_, sizeof(cell_text_), "%u (%.1f%%)", count, static_cast<double>(share));
  }
  return cell_text_;
}

const char* AccProfileCC::FillInfoCB(int row, int column) {
  if (!options_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No account options.");
    return nullptr;
  }
  if (!account_ || !account_->IsSetup()) return row == 0 && column == 0 ? "( Not Connected. )" : nullptr;
  if (row < 0 || row > 2) return nullptr;
  if (column == 0) return kInfoLabels[row];
  if (column != 1) return nullptr;
  switch (row) {
    case 0: return options_->user_name;
    case 1: return email_text_;
    default: return account_->GetCountryName();
  }
}

const ColourRGBA* AccProfileCC::GetInfoTextColourCB(int, int column) {
  // Only values of a connected account are drawn at full strength; labels and the "( Not
  // Connected. )" text get the half-transparent colour.
  return column == 1 && account_ && account_->IsSetup() ? &value_ : &label_;
}

const char* AccProfileCC::FillRankingsCB(int row, int column) {
  if (!account_ || !account_->IsSetup() || row < 0) return nullptr;
  if (!rating_) {
    // "( Not Ranked Yet )" belongs to a competitive or casual network game in
    // set-up; this build sets none up.
    return row == 0 && column == 0 ? "(Not logged in)" : nullptr;
  }
  if (row > 4) return nullptr;
  if (column == 0) return kLevelLabels[row];
  const AccountRating* r = rating_;
  switch (row) {
    case 0: snprintf(cell_text_, sizeof(cell_text_), "%u", static_cast<unsigned>(r->level)); return cell_text_;
    case 1: snprintf(cell_text_, sizeof(cell_text_), "%u", r->played); return cell_text_;
    case 2: return SetupRankingsRetString(r->won, r->played);
    case 3: {
      // Placed is what remains: 10 played, 4 won and 3 lost leave 3. The subtraction is unsigned,
      // so figures that do not add up, such as 5 played, 4 won and 3 lost, are caught by the test
      // and give 0 instead of a huge number.
      const EngUInt32 placed = r->played >= r->won + r->lost ? r->played - r->won - r->lost : 0;
      return SetupRankingsRetString(placed, r->played);
    }
    default: return SetupRankingsRetString(r->lost, r->played);
  }
}

const ColourRGBA* AccProfileCC::GetRankingsTextColourCB(int row, int column) {
  if (column == 0) return &label_;
  // Rows 2 to 4 are won, placed and lost, in the same colours that the games table uses for the
  // player's own top, middle and bottom results.
  switch (row) {
    case 2: return &top_;
    case 3: return &middle_;
    case 4: return &bottom_;
    default: return &value_;
  }
}

const char* AccProfileCC::FillGamesCB(int row, int column) {
  static const char* const kHeadings[8] = {"Date", "Player 1", nullptr, "Player 2", nullptr, "Player 3", nullptr,
                                           "Player 4"};
  // Row -1 asks for the headings. The score columns have none: a null entry follows a player's
  // name heading, and column 8 falls outside the array and gets null too.
  if (row == -1) return column >= 0 && column < 8 ? kHeadings[column] : nullptr;
  if (!account_ || !account_->IsSetup() || !rating_ || row < 0 || row >= rating_->num_games) return nullptr;
  const AccountNetGame& game = rating_->games[row];
  if (column == 0) {
    int year = 0, month = 0, day = 0;
    // A stored "2024-03-05" seen in 2024 becomes "3/5" with the month first and "5/3" otherwise. A
    // date that does not yield three numbers is shown as it was stored.
    if (sscanf(game.date, "%d-%d-%d", &year, &month, &day) != 3) return game.date;
    if (year == this_year_) {
      snprintf(cell_text_, sizeof(cell_text_), "%d/%d", month_first_ ? month : day, month_first_ ? day : month);
    } else {
      snprintf(cell_text_, sizeof(cell_text_), "%d/%d/%d", month_first_ ? month : day, month_first_ ? day : month,
               year % 1000);
    }
    return cell_text_;
  }
  // Columns 1 and 2 belong to player 0, columns 3 and 4 to player 1; the odd one is the name, the
  // even one the score. A game with fewer players than the table has room for leaves its remaining
  // cells empty, and the second limit keeps the index inside the players array.
  const int player = (column - 1) / 2;
  if (column < 1 || player >= game.num_players || player >= ACCOUNT_MAX_GAME_PLAYERS) return nullptr;
  if (column % 2 == 1) return game.players[player].name;
  snprintf(cell_text_, sizeof(cell_text_), "%d", game.players[player].score);
  return cell_text_;
}

const ColourRGBA* AccProfileCC::GetGamesTextColourCB(int row, int column) {
  if (row < 0 || column < 1 || !rating_ || row >= rating_->num_games) return nullptr;
  const AccountNetGame& game = rating_->games[row];
  const int player = (column - 1) / 2;
  if (player >= game.num_players || player >= ACCOUNT_MAX_GAME_PLAYERS) return nullptr;
  const AccountNetGamePlayer& p = game.players[player];
  // The order of the tests matters: having left the game outranks any result, and top outranks
  // bottom. A player who left gets the same colour whoever it is; in the other cases the stronger
  // shade marks the account's own player.
  if (p.left) return &left_;
  if (p.top) return p.me ? &top_ : &top_dim_;
  if (p.bottom) return p.me ? &bottom_ : &bottom_dim_;
  return p.me ? &middle_ : &middle_dim_;
}

void AccProfileCC::ChangeCB() {
  if (!options_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No account options.");
    return;
  }
  if (account_ && account_->IsSetup()) {
    // The const_cast only suits the parameter's type. kChangeText is a string literal, so the
    // screen that receives it must not write to it.
    if (screens_) screens_->GotoScreen(ACC_REG_SCREEN_ID, const_cast<char*>(kChangeText));
  } else if (mwin_) {
    mwin_->PopupMessage("Connect or Register first");
  }
}

// Asks the service for the current state, since the account may have been verified elsewhere in
// the meantime. A positive status is stored in the options, and UpdateButtons then lays the screen
// out again; zero or less offers to send the email again.
void AccProfileCC::VerifyCB() {
  if (!account_ || !mwin_) return;
  mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Connecting...");
  char status = 0;
  if (!Account_GetStatusOnServerAndSendEmailIfNotVerified(account_->GetUserName(), &status)) {
    mwin_->PopupErrorMessage("Problem contacting the server");
    return;
  }
  if (status <= 0) {
    // Both calls prepare the popup opened next, so they come before it. The wide buttons stay
    // until AfterVerifyPopupCB puts the widths back.
    mwin_->PopupMakeButtonsWide();
    mwin_->PopupChangeButtonTextsForNextPopup("Re-send email", "Ok");
    mwin_->PopupOkCancel(nullptr,
                         "An email was sent to you when you registered with information of how to verify your "
                         "account.\n\nIf you cannot find the email check your mail program's \"Spam\", \"Junk\" or "
                         "\"Bulk\" folders.",
                         AfterVerifyPopupCB_Static, this);
    return;
  }
  options_->verified = 1;
  UpdateButtons();
}

void AccProfileCC::AfterVerifyPopupCB(char answer) {
  // Done before the answer is looked at, so that the widths are restored whichever button closed
  // the popup. An answer of 1 is the first button, "Re-send email".
  if (mwin_) mwin_->PopupRestoreButtonWidths();
  if (answer != 1 || !account_ || !mwin_) return;
  mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Contacting server...");
  if (account_->ReSendActivationEmail(mwin_, 1))
    mwin_->PopupNoticeForTime(nullptr, "The activation email was re-sent.", 2.0, 0);
}

// Nothing is disconnected yet; that waits for the answer in AfterDisconnectPopupCB, where anything
// but 1 leaves the account as it is.
void AccProfileCC::DisconnectCB() {
  if (mwin_)
    mwin_->PopupOkCancel(nullptr, "This will limit some of the game's features.\n\nContinue?",
                         AfterDisconnectPopupCB_Static, this);
}

void AccProfileCC::AfterDisconnectPopupCB(char answer) {
  if (answer != 1 || !account_) return;
  account_->Disconnect();
  // This is the screen's own copy of the address, so it has to be emptied apart from the account's
  // data. BackCB does the same when the screen is left normally.
  email_text_[0] = 0;
  if (screens_) screens_->GoBack();
}

void AccProfileCC::BackCB() {
  email_text_[0] = 0;
  if (screens_) screens_->GoBack();
}

// Needs account_, which both callers have tested. The rating is fetched again after the update, so
// that the screen does not go on with a pointer taken before it. The layout is left to the caller:
// StartingCB and UpdateRankingsCB each run UpdateButtons later.
void AccProfileCC::RefreshRating() {
  if (mwin_) mwin_->PopupNoticeShowItAndRemoveIt(nullptr, "Contacting server ... ");
  account_->UpdateCurrentRatingsFromServer();
  rating_ = account_->GetCurrentRating(0);
}

void AccProfileCC::UpdateRankingsCB() {
  if (!account_) return;
  RefreshRating();
  UpdateButtons();
}

// Returns 1 for a control handled here and 0 for null or an unknown one. The extra button counts
// as handled although nothing happens, so its press goes no further.
char AccProfileCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (button == Change) {
    ChangeCB();
  } else if (button == Verify) {
    VerifyCB();
  } else if (button == Disconnect) {
    DisconnectCB();
  } else if (button == RankingsInfo) {
    AccProfileCC_RankingsInfoCB(mwin_);
  } else if (button == RankingsUpdate) {
    UpdateRankingsCB();
  } else if (button == Friends) {
    if (screens_) screens_->GotoScreen(FRIENDS_CONNECTIONS_SCREEN_ID, nullptr);
  } else if (MainWin && button == MainWin->GetHideButton()) {
    BackCB();
  } else if (MainWin && button == MainWin->GetExtraButton()) {
    // The extra button is off on this screen.
  } else {
    return 0;
  }
  return 1;
}

void AccProfileCC_RankingsInfoCB(MWin* mwin) {
  // A popup that is already on would be disturbed by a second one, so the request is logged and
  // dropped. RankingsInfoAnswerCB gets no controller, which lets other screens call this function
  // with just the MWin.
  if (!mwin || !mwin->IsOn() || mwin->PopupIsOn()) {
    DebugStandardError(__PRETTY_FUNCTION__, CACN);
    return;
  }
  // The texts apply to the next popup only, so this has to come right before PopupOkCancel. "More
  // Info..." takes the cancel place and therefore arrives as answer 0.
  mwin->PopupChangeButtonTextsForNextPopup("Ok", "More Info...");
  mwin->PopupOkCancel(
      MpSystemDoCasualGamesHaveRankings() ? nullptr : "Competitive Games Rankings",
      "Your online level is updated after each online game you play, and is calculated based on your result and "
      "also on the level(s) of your opponent(s).\n\nFor the first few games you play online your level will change "
      "quite a bit.\n\nYour level may also decline after periods of inactivity. System wide level changes may also "
      "be made from time to time on the server if deemed necessary.",
      RankingsInfoAnswerCB, nullptr);
}
