// NetworkControl's report of a player of the last network game to the web
// service (a question once, the player list, the reason list, the packed
// request) and the lobby's help page.
#include <cstdio>
#include <cstring>
#include <string>

#include "Account.h"
#include "AccountWeb.h"
#include "EngDebug.h"
#include "EngJson.h"
#include "EngMainClock.h"
#include "EngProgram.h"
#include "EngSettings.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinPopup.h"
#include "Mp.h"
#include "NetworkControl.h"
#include "NetworkGameHost.h"
#include "Platform.h"
#include "Various.h"

// The game's short name (the game's own entry functions).
const char* MainGetCompactGameName();

namespace {

const char kReportPath[] = "cgi-bin/network/UpdateStats2IG.cgi";
const char kReportKeySetting[] = "ReportPlayerCipherKey";
const char kReportKeyDefault[] = "QZR_MN_TOP_47";
// Seconds that must pass after an answered report before the next may start. ReportPlayerCB
// compares them with last_report_time_.
const double kReportSpacing = 15.0;
const EngUInt32 kReplySize = 128;
const float kLobbyVersion = 2.82f;

// One row of the reason list: the text is shown to the player, the code is sent to the web
// service.
struct ReportReason {
  const char* text;
  int code;
};
// A row's place in this table is its place in the popup, and it has nothing to do with the code.
// Picking the fifth row, "Cheats", stores index 4 and sends code 6, so rows may be moved but a
// code must stay with its text.
const ReportReason nc_report_reasons[] = {
    {"Quits games", 5},     {"Is abusive to players", 3},   {"Uses vulgar language", 2},
    {"Has an offensive avatar", 4}, {"Cheats", 6}, {"Behaves inappropriately", 7},
};
const int kNumReasons = sizeof(nc_report_reasons) / sizeof(nc_report_reasons[0]);
const int kRowsPerPage = 8;

NetworkControl* Nc(void* data) { return static_cast<NetworkControl*>(data); }

// The n-th saved player other than the local user, in seat order; -1 when none.
int SeatOfEntry(const MpSavedPlayers* saved, const char* own_name, int entry) {
  if (!saved || entry < 0) return -1;
  // The count is held to 0..11 before it is used as a loop bound, so a bad saved count cannot lead
  // past the eleventh seat.
  const int count = saved->player_count < 0 ? 0 : saved->player_count > 11 ? 11 : saved->player_count;
  int n = 0;
  for (int seat = 0; seat < count; seat++) {
    // Seats with the local user's name are skipped without raising n, which keeps the entries of
    // the popup free of gaps.
    if (!strncmp(saved->players[seat].name, own_name, sizeof(saved->players[seat].name))) continue;
    // With the seats Ann, Me, Bob and the own name Me, entry 0 gives seat 0, entry 1 gives seat 2
    // and entry 2 falls through to -1.
    if (n++ == entry) return seat;
  }
  return -1;
}

}  // namespace

// ---- report a player

void NetworkControl::ReportPlayerCB() {
  MWin* mwin = GuiRoot();
  if (!mwin || mwin->PopupIsOn()) return;
  // A last_report_time_ of 0 means that no report has been answered yet, so the first one is not
  // held back. After a report at 100.0 a click at 110.0 is refused and one at 115.0 goes through.
  if (last_report_time_ > 0 && eng_main_current_time - last_report_time_ < kReportSpacing) {
    mwin->PopupMessage("You cannot make another report at this time.");
    return;
  }
  // The question was answered with yes before, so the click goes straight on as if it had been
  // answered so again.
  if (report_asked_) {
    AfterReportPlayerCB(1);
    return;
  }
  mwin->PopupYesNo("Report a player", "Do you wish to report a player you recently played against?",
                   [](MWin*, signed char result, void* data) { Nc(data)->AfterReportPlayerCB(result); }, this);
}

// First step of the report: it checks the user and the saved game, then lets the player pick a
// name. It runs from the yes/no popup and also directly from ReportPlayerCB, so it tests the popup
// and mp_ itself.
void NetworkControl::AfterReportPlayerCB(char result) {
  MWin* mwin = GuiRoot();
  if (result != 1 || !mwin || mwin->PopupIsOn()) return;
  if (!mp_) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  // Set after a yes, not when the question is shown: a player who says no is asked again at the
  // next click.
  report_asked_ = 1;
  MpSystemUserInfo details;
  memset(&details, 0, sizeof(details));
  const char have = mp_->GetDetails(&details);
  if (!have || !details.user_id || !details.user_name[0] || details.game_type <= 0 ||
      !details.network_program_name[0]) {
    mwin->PopupErrorMessage("An error occurred.");
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  // Reporting is kept for verified accounts. A missing host or account counts as not verified and
  // leads to the same message.
  NetworkGameHost* host = mp_->GetGame();
  Account* account = host ? host->GetAccount() : nullptr;
  if (!account || !account->IsVerified()) {
    mwin->PopupMessage(
        "You need to verify your account first.\n\nYou can do this from the \"Profile\" section in the game.");
    return;
  }
  const MpSavedPlayers* saved = mp_->GetSavedPlayers(1);
  if (!saved) {
    mwin->PopupMessage("You can only use this feature after you have played a network game.");
    return;
  }
  // The saved count includes the local user, so 1 means that there was nobody else.
  if (saved->player_count <= 1) {
    mwin->PopupMessage("No players to report.");
    return;
  }
  // The popup gets the address of report_player_ for the chosen entry. It starts at -1, which
  // SeatOfEntry turns into "no seat" if nothing is chosen.
  report_player_ = -1;
  // Turns a popup row into a name. It has no captures, so that it can serve as a plain callback,
  // and it finds the saved list through its data argument each time. A null object, a missing list
  // or a row without a seat gives an empty text.
  MWIN_STR_CB names = [](int entry, MWinButton*, void* data) -> const ENG_CHAR* {
    NetworkControl* nc = Nc(data);
    MpSavedPlayers* s = nc && nc->mp_ ? nc->mp_->GetSavedPlayers(1) : nullptr;
    const int seat = s ? SeatOfEntry(s, s->owner_user_name, entry) : -1;
    if (seat < 0) return "";
    s->players[seat].name[sizeof(s->players[seat].name) - 1] = 0;
    return s->players[seat].name;
  };
  // One row fewer than there were players, as the local user is left out: a game of four gives
  // three rows.
  const int entries = saved->player_count - 1;
  mwin->PopupPanel("Select a player to report", nullptr, entries, kRowsPerPage, 300, 300, names, 0, &report_player_,
                   nullptr, [](MWin*, signed char r, void* data) { Nc(data)->AfterPlayerReportedCB(r); }, this);
  // The popup's panel gives its fill callback no context: this object is it.
  if (MWinButton* panel = mwin->PopupGetState()->panel) panel->PanelSetStringsCallback(entries, kRowsPerPage, names, this);
}

// Second step: the player has been chosen, but nothing has been sent yet. This asks for the
// reason, and AfterReportReasonSelectedCB goes on from there.
void NetworkControl::AfterPlayerReportedCB(char result) {
  MWin* mwin = GuiRoot();
  if (result != 1 || !mwin) return;
  report_reason_ = -1;
  MWIN_STR_CB reasons = [](int entry, MWinButton*, void*) -> const ENG_CHAR* {
    return entry >= 0 && entry < kNumReasons ? nc_report_reasons[entry].text : "";
  };
  mwin->PopupPanel("Select a reason for reporting this player", nullptr, kNumReasons, kRowsPerPage, 300, 300, reasons,
                   0, &report_reason_, nullptr,
                   [](MWin*, signed char r, void* data) { Nc(data)->AfterReportReasonSelectedCB(r); }, this);
}

// Last step before sending. A reason still at -1, or beyond the table, is logged and ends the
// report.
void NetworkControl::AfterReportReasonSelectedCB(char result) {
  if (result != 1) return;
  if (report_reason_ < 0 || report_reason_ >= kNumReasons) {
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
    return;
  }
  // report_player_ is a popup row, not a seat. It is translated by the same SeatOfEntry that
  // supplied the names, so the seat belongs to the name the player saw. A list that has gone gives
  // -1, which DoReportPlayer refuses.
  const MpSavedPlayers* saved = mp_ ? mp_->GetSavedPlayers(1) : nullptr;
  const int seat = saved ? SeatOfEntry(saved, saved->owner_user_name, report_player_) : -1;
  DoReportPlayer(seat, nc_report_reasons[report_reason_].code);
}

// Sends the report and shows the outcome. It returns 1 when the service accepted the report or
// answered with a message of its own, and 0 for a refusal here, a failed connection or another
// reply.
char NetworkControl::DoReportPlayer(int seat, int reason_code) {
  const char* func = __PRETTY_FUNCTION__;
  if (!mp_) {
    DebugStandardError(func, NSTP);
    return 0;
  }
  MpSavedPlayers* saved = mp_->GetSavedPlayers(1);
  // The seat must lie within both the saved count and the eleven seats, because the count alone is
  // not trusted as an array bound.
  if (!saved || seat < 0 || seat >= saved->player_count || seat >= 11) {
    DebugStandardError(func, IERR);
    return 0;
  }
  // A reference into the saved list, not a copy: the reported mark set after a success has to stay
  // there for the next attempt.
  MpSavedPlayer& player = saved->players[seat];
  player.name[sizeof(player.name) - 1] = 0;
  if (LogOn()) DebugInfo("%d [%s] %d", seat, player.name, reason_code);
  MWin* mwin = GuiRoot();
  if (player.reported) {
    if (mwin) mwin->PopupErrorMessage("You have already reported this player.");
    return 0;
  }
  json::Object o;
  EngJsonAddFloatToObject(&o, "v", 1);
  EngJsonAddFloatToObject(&o, "gv", MainGetGameVersion());
  EngJsonAddStringToObject(&o, "gn", MainGetGameName());
  // The user, program, room and game type come from the saved game, not from the present login, so
  // the report describes the game in which the players met.
  EngJsonAddUInt32ToObject(&o, "ui", saved->owner_user_id);
  EngJsonAddStringToObject(&o, "un", saved->owner_user_name);
  EngJsonAddFloatToObject(&o, "lv", kLobbyVersion);
  EngJsonAddStringToObject(&o, "lp", mp_->GetProgramID());
  EngJsonAddStringToObject(&o, "pn", saved->network_program_name);
  EngJsonAddStringToObject(&o, "rn", saved->room);
  EngJsonAddCharToObject(&o, "gt", saved->game_type);
  EngJsonAddCharToObject(&o, "np", saved->player_count);
  EngJsonAddStringToObject(&o, "rp", player.name);
  EngJsonAddInt32ToObject(&o, "br", reason_code);
  json::Array names;
  // The names go out in seat order and include both the local user and the reported player. Each
  // is terminated first, because the string is built up to its terminator.
  for (int i = 0; i < saved->player_count && i < 11; i++) {
    saved->players[i].name[sizeof(saved->players[i].name) - 1] = 0;
    names.Insert(json::String(saved->players[i].name));
  }
  o["PNames"] = names;
  const AccountWebReply r = AccountWebPostPackedJson(
      "NC_RpPl", kReportPath, EngSettingsGetString(kReportKeySetting, kReportKeyDefault), o, kReplySize, func);
  // A failed connection is logged without a popup, and last_report_time_ stays as it was, so the
  // player can try again at once.
  if (!r.connected) {
    DebugErrorAlt(func, "Could not connect to server.");
    return 0;
  }
  if (r.text.empty()) {
    if (mwin) mwin->PopupErrorMessage("No communication was received from the server.");
    return 0;
  }
  // The first letter alone decides here. Success starts the waiting time and marks the seat, so a
  // second report of this player is refused above.
  if (r.text[0] == 'Y') {
    if (mwin) mwin->PopupMessage("Your report was successful.");
    last_report_time_ = eng_main_current_time;
    player.reported = 1;
    return 1;
  }
  // An "M", a space and at least one more character carry a text for the player: "M Thank you"
  // shows "Thank you". The waiting time starts, but the seat is not marked as reported.
  if (r.text.size() > 2 && r.text[0] == 'M' && r.text[1] == ' ') {
    const std::string message = r.text.substr(2);
    DebugInfoAlt(func, "Msg: <%s>", message.c_str());
    if (mwin) mwin->PopupMessage(message.c_str());
    last_report_time_ = eng_main_current_time;
    return 1;
  }
  DebugErrorAlt(func, "Data: <%s>", r.text.c_str());
  if (mwin) mwin->PopupErrorMessage("Your report did not complete.");
  return 0;
}

// ---- help

std::string NetworkControl::HelpPageAddress() const {
  char page[128];
  // The version goes out as whole thousandths. The added half rounds to the nearest number, since
  // a float such as 2.82 times 1000 may land just below 2820 and would be cut to 2819.
  const int version = static_cast<int>(MainGetGameVersion() * 1000 + 0.5f);
  // The game type is sent plus one, which leaves 0 to say that there is no mp_: type 0 goes out as
  // 1.
  snprintf(page, sizeof(page), "cgi-bin/network/HelpIG.cgi?game=%s&version=%d&platform=%c&gt1=%d",
           MainGetCompactGameName(), version, PlatformGetCurrentPlatform(), mp_ ? mp_->GetGameType() + 1 : 0);
  return page;
}

void NetworkControl::HelpCB() {
  MWin* mwin = GuiRoot();
  if (!mwin || mwin->PopupIsOn()) return;
  mwin->PopupOkCancel(nullptr, "Go online to the network help page?",
                      [](MWin*, signed char result, void* data) { Nc(data)->AfterHelpPopupCB(result); }, this);
}

// Opening the help page also ends the lobby session. The logout is requested here because
// AfterBackPopupCB(1) leaves the screen without logging out.
void NetworkControl::AfterHelpPopupCB(char result) {
  if (result != 1) return;
  login_request_ = 0;
  logout_request_ = 1;
  if (LockMutex()) {
    connection_state_ = CONNECTION_NONE;
    UnlockMutex();
  }
  AfterBackPopupCB(1);
  const std::string page = HelpPageAddress();
  DebugInfo("NC> Help page: %s", page.c_str());
  VariousGoOnlineToFernhollow(GuiRoot(), nullptr, page.c_str(), 0, 0, 1, 0);
}
