/*
 * Runs a network game's room for this player, from entering it until it is left.
 * StartRoomFromConnectedGame and AttachRoom both build the helper objects in MakeRoomObjects, and
 * LeaveRoom and TickRoomEnd both take them down in DropRoomObjects. In between, TickCB drives the
 * room on its screen and TickAtTable drives it during play. The shared settings are held by
 * mp_room_: methods that change them copy the set, alter the copy and hand it back with SetVars.
 * An empty owned_room_ beside a set room_ means that the room is borrowed.
 */
#include "PreMpGameScreen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Account.h"
#include "Country.h"
#include "EngColours.h"
#include "EngDebug.h"
#include "EngDim.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "EngMisc.h"
#include "Game.h"
#include "GameMisc.h"
#include "GameRules.h"
#include "Hearts.h"
#include "HeartsLayout.h"
#include "HeartsMp.h"
#include "HeartsScreens.h"
#include "GameUser.h"
#include "MWinGroup.h"
#include "MWinSeam.h"
#include "MWinScriptButton.h"
#include "MWinTabPanel.h"
#include "MpChat.h"
#include "MpPlayersTable.h"
#include "Mp.h"
#include "MpSystemConnectedGame.h"
#include "MpSystemSwitches.h"
#include "NetworkGame.h"
#include "Platform.h"
#include "Players.h"
#include "PlayersScreen.h"
#include "RulesScreen.h"
#include "UserClass.h"
#include "UserInfo.h"

namespace {

// The players table's cell callback carries no context: the one room screen.
PreMpGameCC* prmp_current = nullptr;

// SetupPlayersPanel sets prmp_current and the destructor clears it. A table drawn without a room
// screen gets empty cells here and a null colour below.
const ENG_CHAR* PlayersCellCB(int row, int column, MWinTabPanel*) {
  return prmp_current ? prmp_current->FillPlayersCell(row, column) : "";
}

const ColourRGBA* PlayersCellColourCB(int row, int column, MWinTabPanel*) {
  return prmp_current ? prmp_current->PlayersCellColour(row, column) : nullptr;
}

// A player who left the room stays in the table, faded.
const ColourRGBA kDepartedColour = {1, 1, 1, 0.3f};

// The number of players is asked for at each call, so the texts follow the room as people come and
// go.
const ENG_CHAR* CompPlayersEntryCB(int entry, MWinButton*, void* context) {
  MpPreGameControl* room = static_cast<PreMpGameCC*>(context)->GetRoom();
  return PreMpGameCompPlayersEntryText(room ? room->GetNumPlayers() : 0, entry);
}

void AfterQuitPopupCB(MWin*, signed char result, void* context) {
  static_cast<PreMpGameCC*>(context)->AfterQuitPopup(result);
}

// The type is tested before the cast, as only a tab panel may be treated as one.
void PlayersPanelExtraRenderCB(MWinButton* button, Dimension*, MWinTextureState, int, void* context) {
  if (context && button && button->GetType() == MWIN_BT_TAB_PANEL)
    static_cast<PreMpGameCC*>(context)->RenderPlayersPanelPictures(static_cast<MWinTabPanel*>(button));
}

// The result is ignored on purpose of the flow: after Cancel the seat keeps the persona it had in
// the copied record, and the choice moves on to the next seat.
void AfterCompPlayersSelectionCB_Static(char, int, int, void* context) {
  static_cast<PreMpGameCC*>(context)->AfterCompPlayersSelectionCB();
}

HeartsScreens* ScreensOf(MWinScreens* screens) { return static_cast<HeartsScreens*>(screens); }

const char* kQuitQuestion =
    "Are you sure you want to quit the game?\n\nThe network connection will be terminated if you continue.";
const char* const kNotRankedText = "A game with a computer seat is not ranked.";
const char* kOnlyCreator =
    "Only the game creator can change the game rules.\n\nYou should agree on the rules over chat before you start "
    "the game.";

}  // namespace

// --- Pure helpers ---------------------------------------------------------------

const char* PreMpGameCompPlayersEntryText(int players, int entry) {
  // Entry 0 stands for three seats and entry 1 for four, so the text is the number of computers
  // still needed. Two players see 1 and 2, three players see 0 and 1. Other numbers of players get
  // an empty text.
  static const char* const two[2] = {"1", "2"};
  static const char* const three[2] = {"0", "1"};
  if (entry < 0 || entry > 1) return "";
  if (players == 2) return two[entry];
  if (players == 3) return three[entry];
  return "";
}

// The reverse of PreMpGameSeatsForCompPlayersEntry: three seats select entry 0, four select entry
// 1.
int PreMpGameCompPlayersEntryForSeats(int seats) { return seats >= 4 ? 1 : 0; }

std::string PreMpGameTimedQuestionText(const char* question, int seconds_left) {
  char line[64];
  // Zero or less counts as run out. One second is written without the plural s.
  if (seconds_left <= 0) {
    snprintf(line, sizeof(line), "The time to answer has run out.");
  } else {
    snprintf(line, sizeof(line), "Answer within %d second%s.", seconds_left, seconds_left == 1 ? "" : "s");
  }
  return std::string(question ? question : "") + "\n\n" + line;
}

// Turns the choice's entry back into seats. It must agree with the texts in
// PreMpGameCompPlayersEntryText, or the host would get another number of computers than the one
// shown.
int PreMpGameSeatsForCompPlayersEntry(int entry) { return entry >= 1 ? 4 : 3; }

// The index is the number of humans; entry 0 is not looked at. Counts of 2, 1, 0, 0 for one to
// four humans give 3, 3, 3 and 4 seats and pass. A count of 2 beside three humans gives 5 and
// fails.
char PreMpGameComputerCountsOk(const EngUInt8 counts[5]) {
  for (int humans = 1; humans <= 4; humans++) {
    const int seats = humans + counts[humans];
    if (seats < 3 || seats > 4) return 0;
  }
  return 1;
}

// Competitive games count as ranked; casual ones only when the system switch says so.
char PreMpGameRoomIsRanked(int game_type) {
  return game_type == MP_GAME_TYPE_COMPETITIVE ||
         (game_type == MP_GAME_TYPE_CASUAL && MpSystemDoCasualGamesHaveRankings());
}

const char* PreMpGameStatusText(MpPreGameControl* room, char* start_enabled) {
  // Without a room the caller's start flag is left untouched. Otherwise the room's state is
  // gathered into plain inputs, and MpPreGameStatusLine decides on the text and the flag.
  if (!room) return nullptr;
  MpPreGameStatusInputs in;
  const int local = room->GetLocalPlayerNum();
  const int players = room->GetNumPlayers();
  in.has_local_player = local >= 0 ? 1 : 0;
  in.is_host = room->IsHosting();
  const int host = room->GetHostPlayerNum();
  // Asked only of a guest who knows the host's number; the host itself never reports its own
  // departure here.
  in.host_has_left = !in.is_host && host >= 0 && room->HasPlayerLeft(static_cast<signed char>(host)) ? 1 : 0;
  in.details_complete = room->HaveAllDetails();
  in.server_vars_received = room->HaveServerVars();
  in.host_has_all_avatars = room->ServerGotAllAvatars();
  in.local_has_all_avatars = room->GotAllAvatars();
  in.all_players_have_avatars = room->AllPlayersGotAvatars();
  // A departure stops the start during its game, and for good once nobody
  // else is left to play with.
  in.a_player_has_left = room->HasAPlayerLeft() || !room->IsAnotherPlayerPresent();
  // A room that negotiates no resume (not set up from a connected game) is as one that finished it.
  const int resume = room->GetResumeGameState();
  in.resume_state = resume == MP_PG_RESUME_UNSET ? MP_PG_RESUME_OFF : resume;
  in.local_pressed = local >= 0 && room->HasPlayerStarted(local);
  // Starts as true only if there are players, otherwise an empty room would count as one where
  // everybody has pressed Start.
  char all = players > 0 ? 1 : 0;
  // The players present agree with the host; a player who left is not waited for.
  const MpPgPlayerSettings* first = host >= 0 ? room->GetPlayerSettings(static_cast<char>(host)) : nullptr;
  for (int p = 0; p < players; p++) {
    if (room->HasPlayerLeft(static_cast<signed char>(p))) continue;
    if (!room->HasPlayerStarted(p)) all = 0;
    const MpPgPlayerSettings* s = room->GetPlayerSettings(static_cast<char>(p));
    // Settings that are incomplete or differ in size count as pending. Only complete sets of equal
    // size are compared byte by byte, and just those can be reported as different.
    if (!s || !first || s->state != MP_PG_STATE_COMPLETE || first->state != MP_PG_STATE_COMPLETE ||
        s->size != first->size) {
      in.settings_pending = 1;
    } else if (s->size && memcmp(s->data, first->data, s->size) != 0) {
      in.settings_differ = 1;
    }
  }
  in.all_pressed = all;
  return MpPreGameStatusLine(in, start_enabled);
}

// --- The layout -----------------------------------------------------------------

char PreMpGameCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 30, 640, 450, "Network Game", "Exit", nullptr, nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "PreMpGame", &spec, this, &collection_);
  if (!MainWin) return 0;
  MainWin->SetTitleTextColour(1, 1, 1, 0.7f);
  MainWin->SetTitleTextScale(1, 1.1f);
  const HeartsControlStyle style = {1, 1, 1, 0.7f, 1, 1.1f, MWIN_ALIGN_CENTRE};
  const HeartsControlStyle title = {1, 1, 1, 0.75f, 1.3f, 1.42f, MWIN_ALIGN_LEFT};
  const HeartsControlStyle right = {1, 1, 1, 0.7f, 1, 1.1f, MWIN_ALIGN_RIGHT};
  const char* def = "MWIN_TEXBUT_DEFAULT";
  const char* none = "MWIN_TEXBUT_NONE";
  // The slots follow the header's enum; the loop at the end finds a slot left empty.
  MWinButton** c = controls_;
  c[ChatTitleText] = HeartsAddStyledButton(MainWin, "ChatTitleText", MWIN_BT_STATIC, none,
                                           "Press the Spacebar now and during play to Chat", 183, 420, 275, 25, &style);
  c[Frame3] = HeartsAddStyledButton(MainWin, "Frame3", MWIN_BT_PUSH, "Back1", " ", 10, 55, 280, 255, &style);
  c[PlayersTitle] = HeartsAddStyledButton(MainWin, "PlayersTitle", MWIN_BT_STATIC, none, "PLAYERS", 15, 65, 110, 25,
                                          &title);
  c[Frame1] = HeartsAddStyledButton(MainWin, "Frame1", MWIN_BT_PUSH, "Back1", " ", 310, 55, 320, 255, &style);
  c[RulesTitle] = HeartsAddStyledButton(MainWin, "RulesTitle", MWIN_BT_STATIC, none, "RULES", 315, 60, 105, 25, &title);
  c[Players] = MainWin->AddTabPanel("Players", def, 20, 95, 260, 170);
  HeartsStyleButton(c[Players], &style);
  c[CompPlayersText] = HeartsAddStyledButton(MainWin, "CompPlayersText", MWIN_BT_STATIC, none, "Computer Players:", 20,
                                             270, 120, 30, &right);
  c[CompPlayers] = HeartsAddStyledButton(MainWin, "CompPlayers", MWIN_BT_CHOICE, def, "", 140, 270, 85, 30, &style);
  c[CompPlayersSelect] = HeartsAddStyledButton(MainWin, "CompPlayersSelect", MWIN_BT_PUSH, def, "Select", 235, 270, 45,
                                               30, &style);
  c[Rules] = MainWin->AddScriptButton("Rules", "Black", 315, 90, 310, 215);
  HeartsStyleButton(c[Rules], &style);
  c[RulesChange] = HeartsAddStyledButton(MainWin, "RulesChange", MWIN_BT_PUSH, def, "Change", 565, 60, 55, 25, &style);
  c[Status] = HeartsAddStyledButton(MainWin, "Status", MWIN_BT_STATIC, "Back2", "Ok", 120, 330, 400, 25, &style);
  c[CommStatus] = HeartsAddStyledButton(MainWin, "CommStatus", MWIN_BT_STATIC, none, "-------------------------", 110,
                                        5, 420, 10, &style);
  c[Start] = HeartsAddStyledButton(MainWin, "Start", MWIN_BT_PUSH, def, "Start Game", 239, 370, 162, 41, &style);
  // Beside Start, while the next game of a ranked room has a computer seat.
  const HeartsControlStyle note = {1, 0.85f, 0.45f, 0.8f, 0.8f, 0.9f, MWIN_ALIGN_LEFT};
  c[NotRanked] = HeartsAddStyledButton(MainWin, "NotRanked", MWIN_BT_STATIC, none, kNotRankedText, 410, 370, 215, 41,
                                       &note);
  // Returning at the first missing control also keeps the calls below from using a null button.
  // The window still counts as created.
  for (MWinButton* b : controls_) {
    if (!b) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add button(s) to window");
      return 1;
    }
  }
  c[CommStatus]->Hide();
  c[NotRanked]->SetTextToMultiline(1);
  c[NotRanked]->Hide();
  return 1;
}

void PreMpGameCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

// --- The controller ---------------------------------------------------------------

PreMpGameCC::PreMpGameCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
  RulesSetDefaultRules(&rules_edit_);
}

PreMpGameCC::~PreMpGameCC() {
  // Cleared first, so that the table's callbacks cannot reach this object while it is being
  // destroyed.
  if (prmp_current == this) prmp_current = nullptr;
  LeaveRoom();
}

// The picture this machine sends to the others: the online account's, when
// the player is signed in and has one. Other players' pictures are cached
// in the data folder under the player's profile number.
void PreMpGameCC::SetRoomAvatarSources(MpPreGameControl* room) {
  // The picture stays null unless the account is connected and has a picture. The full file name
  // belongs to this method, which frees it once the room has been given it.
  Account* account = game_ ? game_->GetAccount(1) : nullptr;
  char* picture = account && account->IsConnected() && account->GetAvatarFilename() ? account->GetAvatarFullFilename()
                                                                                     : nullptr;
  UserClass* user = game_ ? game_->GetUser() : nullptr;
  UserInfo* info = user && user->IsLoaded() ? user->GetInfo() : nullptr;
  room->AvatarsSetSources(picture, account ? account->GetAvatarBlendType() : 0, nullptr, info ? info->number : 0);
  if (picture) EngFree(picture, 1, __PRETTY_FUNCTION__);
}

// Builds what surrounds a room: the Hearts side, the chat and the callbacks. The checks that can
// fail come before the first change, so a result of 0 leaves this object as it was and the room
// with the caller.
char PreMpGameCC::MakeRoomObjects(MpPreGameControl* room) {
  Hearts* hearts = game_ ? game_->GetHearts() : nullptr;
  if (!hearts || !hearts->GetMp()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No hearts.");
    return 0;
  }
  if (room_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "A network game is already open.");
    return 0;
  }
  room_ = room;
  // The table's set-up names the local player; the room sets rules and seats.
  game_->SetTableSetupFromPlayer();
  // The helper is built on the raw room pointer, so it must be destroyed before the room is.
  // DropRoomObjects keeps to that order.
  mp_room_.reset(new HeartsMpRoom(hearts, room));
  mp_room_->SetScreen(this);
  room->SetChatLineCallback(ChatLineCB, this);
  room->SetResumePopupCallback(ResumePopupCB, this);
  room->SetDebugLevels(1, 1, 0, 1);
  SetRoomAvatarSources(room);
  chat_.reset(new MpChat(nullptr, game_->GetFont(), mwin_, 0));
  UserOptions* o = game_->GetUser() ? UserOptionsFromGame(game_) : nullptr;
  const char* name = o && game_->GetUser()->IsLoaded() ? GameUserGetName(game_->GetUser()) : nullptr;
  // The player's saved network game: offered in every room, and where the
  // host keeps a game left before its end.
  if (name && name[0]) mp_room_->SetSavedGameFile(HeartsMpSavedGamePath(name, 1).c_str());
  // Without a loaded user or with an empty name, the chat calls the player "Player".
  chat_->Setup(name && name[0] ? name : "Player", 0, 1);
  chat_->SetSendTextCB(ChatSendCB, this, 0);
  if (o) {
    // Unset sizes take the defaults; the chat follows the player's options.
    if (o->mp.chat_text_size == 0 || o->mp.chat_text_size > 100) o->mp.chat_text_size = 75;
    if (o->mp.chat_opacity == 0 || o->mp.chat_opacity > 100) o->mp.chat_opacity = 100;
    // The stored percentages become fractions: 75 is passed on as 0.75.
    chat_->SetSize(o->mp.chat_text_size / 100.0f);
    chat_->SetAlpha(o->mp.chat_opacity / 100.0f);
  }
  // Clears what an earlier room left behind. A room_over_ still set would make TickRoomEnd drop
  // the new room at once.
  game_counted_ = room_over_ = 0;
  over_reason_ = MP_PG_LEFT_NONE;
  over_text_[0] = 0;
  rules_title_fade_ = 0;
  return 1;
}

void PreMpGameCC::DropRoomObjects() {
  // The rules screen may still hold a pointer to rules_edit_; taking it away gives that screen its
  // own rules again.
  if (RulesCC* rules = screens_ ? ScreensOf(screens_)->GetRulesCC() : nullptr) rules->SetRulesOverride(nullptr);
  editing_rules_ = 0;
  // The room exits while mp_room_ and chat_ still exist, since callbacks from the room use them. A
  // borrowed room is only exited and forgotten here; an owned one is also deleted below, after the
  // helper built on it.
  if (room_ && room_->IsSetup()) room_->Exit();
  mp_room_.reset();
  chat_.reset();
  owned_room_.reset();
  room_ = nullptr;
  players_panel_ = nullptr;
}

void PreMpGameCC::ResumePopupCB(MpPreGameControl*, char question, const char* text, double seconds, char close,
                                void* context) {
  // One callback serves three cases: closing an open question, showing a notice that needs no
  // answer, and asking a yes or no question.
  PreMpGameCC* self = static_cast<PreMpGameCC*>(context);
  MWin* mwin = self->mwin_;
  if (close) {
    // Only a question put up by this callback is turned off, so another popup on the screen stays.
    if (self->resume_popup_ && mwin && mwin->PopupIsOn()) mwin->PopupTurnOff();
    self->resume_popup_ = 0;
    self->resume_deadline_ = 0;
    return;
  }
  if (!text) return;
  if (!question) {
    // The room goes on while the notice is up; it closes itself.
    if (mwin && mwin->PopupMessage(text) && seconds > 0) mwin->PopupRemoveMessageAfterTime(seconds);
    return;
  }
  // A question with a time limit counts it down (TickCB) until the host
  // gives up.
  self->resume_question_ = text;
  // The deadline is a time on the main clock, not a duration; 0 means that the question has no
  // limit.
  self->resume_deadline_ = seconds > 0 ? eng_main_current_time + seconds : 0;
  self->resume_shown_seconds_ = self->ResumeSecondsLeft();
  const std::string shown =
      seconds > 0 ? PreMpGameTimedQuestionText(text, self->resume_shown_seconds_) : std::string(text);
  if (mwin && mwin->PopupYesNo(nullptr, shown.c_str(), ResumeAnswerCB, self)) {
    self->resume_popup_ = 1;
    return;
  }
  self->resume_deadline_ = 0;
  // A question that cannot be shown (another popup is up) is answered no,
  // so that the room is not left waiting for it.
  DebugErrorAlt(__PRETTY_FUNCTION__, "Could not ask the player: %s", text);
  if (self->mp_room_) self->mp_room_->AnswerResumeQuestion(0);
}

// Rounds up, so 4.2 seconds left show as 5, and 0 appears only when the deadline is reached. A
// deadline already past gives 0 as well.
int PreMpGameCC::ResumeSecondsLeft() const {
  const double left = resume_deadline_ - eng_main_current_time;
  return left > 0 ? static_cast<int>(std::ceil(left)) : 0;
}

void PreMpGameCC::TickResumeCountdown() {
  if (!resume_popup_ || resume_deadline_ <= 0 || !mwin_ || !mwin_->PopupIsOn()) return;
  const int left = ResumeSecondsLeft();
  // The text is rebuilt only when the whole second changes. With 4.2 seconds left the display says
  // 5, and the next tick is asked for at the deadline minus 4, which is 0.2 seconds away, when it
  // turns to 4.
  if (left != resume_shown_seconds_) {
    resume_shown_seconds_ = left;
    if (MWinButton* msg = mwin_->PopupGetState()->msg)
      msg->SetText(PreMpGameTimedQuestionText(resume_question_.c_str(), left).c_str());
  }
  // The next second's change.
  if (left > 0) MWinSeamTickNeededBy(resume_deadline_ - (left - 1));
}

void PreMpGameCC::ResumeAnswerCB(MWin*, signed char result, void* context) {
  PreMpGameCC* self = static_cast<PreMpGameCC*>(context);
  // The question's state is cleared before the answer is passed on, so that a new question raised
  // by the answer would not be wiped. Any result but 1 counts as no.
  self->resume_popup_ = 0;
  self->resume_deadline_ = 0;
  if (self->mp_room_) self->mp_room_->AnswerResumeQuestion(result == 1);
}

char PreMpGameCC::StartRoomFromConnectedGame(MpSystemConnectedGame* record, char game_type) {
  if (!record) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // A local owner holds the room until MakeRoomObjects accepts it, so a refused room is deleted on
  // return. Both failure paths also destroy the record's lobby peer if it still has one.
  std::unique_ptr<MpPreGameControl> room(new MpPreGameControl(game_ ? game_->GetHearts() : nullptr));
  if (!MakeRoomObjects(room.get())) {
    if (record->lobby_peer.net) MpBaseSafelyDestroyPeer(&record->lobby_peer);
    return 0;
  }
  // Ownership moves before the set-up, so that DropRoomObjects can delete the room if the set-up
  // fails. The raw pointer in room_ stays valid, as the move does not relocate the room.
  owned_room_ = std::move(room);
  if (!owned_room_->SetupFromConnectedGame(game_type, record, nullptr, nullptr, 1, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set the room up.");
    if (record->lobby_peer.net) MpBaseSafelyDestroyPeer(&record->lobby_peer);
    DropRoomObjects();
    return 0;
  }
  return 1;
}

char PreMpGameCC::AttachRoom(MpPreGameControl* room) {
  if (!room) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The room remains the caller's: owned_room_ stays empty, and that is how LeaveBorrowedRoom and
  // TickRoomEnd recognise it.
  return MakeRoomObjects(room);
}

// Calling it again does no harm, because DropRoomObjects has cleared room_. A running game is
// ended first, while mp_room_ can still tell that there is one.
void PreMpGameCC::LeaveRoom() {
  if (!room_) return;
  DebugInfo("Leaving the network game.");
  if (mp_room_ && mp_room_->IsInGame() && game_ && game_->GetHearts()) game_->GetHearts()->EndGame();
  DropRoomObjects();
  if (game_) game_->NetworkGameEnded();
}

// A room created by StartRoomFromConnectedGame is left alone.
void PreMpGameCC::LeaveBorrowedRoom() {
  if (room_ && !owned_room_) LeaveRoom();
}

// --- The room's callbacks ------------------------------------------------------------

void PreMpGameCC::RoomInitAndStartScreen() {
  if (!room_ || !mp_room_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  players_panel_ = nullptr;
  // Only the host fills in the settings, and only once for a room; returning to the screen later
  // keeps what has been agreed.
  if (room_->IsHosting() && !mp_room_->VarsSet()) {
    // The host's room starts from the player's own network settings.
    HeartsMpRoomVars vars;
    HeartsMpRoomVarsSetDefaults(&vars);
    UserOptions* o = game_ && game_->GetUser() ? UserOptionsFromGame(game_) : nullptr;
    if (o) {
      // Stored rules that fail the check are not used: the room keeps the defaults set above, and
      // the stored copy is reset to defaults too.
      if (RulesAreRulesOk(&o->mp.game_vars.rules)) {
        vars.rules = o->mp.game_vars.rules;
      } else {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Game vars rules not ok.");
        RulesSetDefaultRules(&o->mp.game_vars.rules);
      }
      // The computer players of the host's last network game.
      for (int k = 0; k < HEARTS_MP_ROOM_PERSONAS; k++) {
        // A stored persona beyond the range is passed over, and its seat keeps the default one.
        if (o->mp.players.persona[k] < PLAYERS_NUM_PERSONAS) vars.personas[k] = o->mp.players.persona[k];
      }
      // And its numbers of computers by the humans present: the seats follow
      // the room as players come and go (three humans play alone).
      if (!PreMpGameComputerCountsOk(o->mp.game_vars.num_computer_players)) {
        DebugGameError("PRMP", __PRETTY_FUNCTION__, "Game vars num comp players not ok.");
        MpComputerPlayers counts;
        PlayersSetDefaultNumComputerPlayersForMpGames(&counts);
        memcpy(o->mp.game_vars.num_computer_players, counts.count, sizeof(counts.count));
      }
      mp_room_->SetComputersByHumans(o->mp.game_vars.num_computer_players);
    }
    vars.seed = static_cast<EngUInt32>(time(nullptr)) ^ static_cast<EngUInt32>(rand());
    // The first dealer is drawn from the players present, so with three players it is 0, 1 or 2.
    // With fewer than two it is 0.
    vars.dealer = static_cast<EngInt8>(room_->GetNumPlayers() >= 2 ? rand() % room_->GetNumPlayers() : 0);
    DebugInfo("Set up server vars (dealer: %d  players: %d).", vars.dealer, room_->GetNumPlayers());
    mp_room_->SetVars(vars);
    // The seats for the humans present are worked out from the settings just stored, so these must
    // be set first. They are sent a second time only if the number of seats differs.
    const HeartsMpRoomVars seated = mp_room_->VarsForHumansPresent();
    if (seated.seats != vars.seats) mp_room_->SetVars(seated);
  }
  if (game_) game_->SetStage(GAME_STAGE_MENUS);
  if (!screens_) return;
  // Enters the screen by whichever way applies; if it is already the current one, nothing is
  // restarted.
  if (screens_->AreScreensOn()) {
    if (screens_->GetCurrentScreen() != PRE_MP_GAME_SCREEN_ID) screens_->GotoScreen(PRE_MP_GAME_SCREEN_ID, nullptr);
  } else {
    screens_->StartScreen(PRE_MP_GAME_SCREEN_ID, -1);
  }
}

void PreMpGameCC::RoomSetupButtons() {
  if (!room_) return;
  // RoomUpdateButtons refuses to work until this pointer matches the window's own players table.
  players_panel_ = static_cast<MWinTabPanel*>(Control(Players));
  SetupPlayersPanel();
}

void PreMpGameCC::RoomClearButtons() { players_panel_ = nullptr; }

// Also called again by RoomUpdateButtons when the number of players no longer matches the rows.
void PreMpGameCC::SetupPlayersPanel() {
  if (!players_panel_ || !room_) return;
  prmp_current = this;
  players_panel_->SetPreferences(1, 1, 0, 0, 0, 0, 0);
  const MWinTabPanelRenderPreferences render = {1, 2, 2, 0, 1, -1, -1, 1, 1, 1, -1};
  players_panel_->SetRenderPreferences(&render);
  const int rows = room_->GetNumPlayers() > 0 ? room_->GetNumPlayers() : 0;
  players_panel_->SetEntryCallback(rows, 6, 6, PlayersCellCB);
  players_panel_->SetEntryTextColourCallback(PlayersCellColourCB);
  // The helper gives widths for the first five columns, depending on whether the room is rated,
  // and a width of 0 hides the column. The sixth column, the wins, is added here with 20 percent.
  int widths[5];
  MpPreGamePlayersColumnWidths(room_->IsRated(), widths);
  for (int c = 0; c < 5; c++) {
    players_panel_->SetColumnWidthPercentage(c, widths[c]);
    players_panel_->HideColumn(c, widths[c] == 0);
  }
  players_panel_->SetColumnWidthPercentage(5, 20);
  players_panel_->SetColumnTextAlign(1, MWIN_ALIGN_LEFT);
  players_panel_->SetColumnTextAlign(5, MWIN_ALIGN_RIGHT);
  // Each player's picture, country flag and platform icon.
  players_panel_->SetExtraRenderCB(PlayersPanelExtraRenderCB, 0, this);
}

void PreMpGameCC::RenderPlayersPanelPictures(MWinTabPanel* table) {
  const int players = room_ ? room_->GetNumPlayers() : 0;
  if (!table || table != players_panel_ || players <= 0) return;
  // The crop must be undone at the end, so unsuitable rows are skipped with continue and the loop
  // is not left early.
  table->CropToTableRowsArea(1);
  const int shown = table->GetNumDisplayedRows();
  // The loop runs one step past the displayed count; a row number outside the players is skipped.
  for (int n = 0; n <= shown; n++) {
    const int row = table->GetNthDisplayedRowNumber(n);
    if (row < 0 || row >= players) continue;
    const MpPgPlayerDetails* d = room_->GetPlayerDetails(static_cast<char>(row));
    // A player whose details are incomplete or nameless gets no pictures yet.
    if (!d || d->state < MP_PG_STATE_COMPLETE || !d->name[0]) continue;
    const float alpha = room_->HasPlayerLeft(static_cast<signed char>(row)) ? 0.3f : 1.0f;
    MpPreGameRenderAvatarOnTabPanelEntry(table, row, 0, room_->GetPlayerAvatar(static_cast<char>(row)), alpha);
    MpPreGameControl_RenderCountryFlagOnTabPanelEntry(table, row, 3, d->country_code, alpha);
    MpPreGameControl_RenderPlatformOnTabPanelEntry(table, row, 4, d->platform, alpha);
  }
  table->RestoreAfterCrop();
}

const char* PreMpGameCC::FillPlayersCell(int row, int column) {
  // Negative rows ask for the column titles. The wins column is answered here and the others by
  // the shared room code.
  if (row < 0) {
    if (column == 5) return "Wins";
    const char* text = MpPreGamePlayersCell(row, column, -1, nullptr);
    return text ? text : "";
  }
  if (!room_ || row >= room_->GetNumPlayers()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad row %d (%d).", row, room_ ? room_->GetNumPlayers() : -1);
    return "";
  }
  if (column == 5) {
    const int wins =
        mp_room_ && mp_room_->VarsSet() && row < MP_PG_MAX_PLAYERS ? mp_room_->GetNextGameVars().games_won[row] : 0;
    // The text is written to a member because the pointer outlives this call. The next wins cell
    // overwrites it.
    snprintf(wins_text_, sizeof(wins_text_), "%d", wins);
    return wins_text_;
  }
  const MpPreGamePlayerRow p = PlayerRow(row);
  const char* text = MpPreGamePlayersCell(row, column, -1, &p);
  return text ? text : "";
}

// Without details the row counts as incomplete and has an empty name. The name is a pointer into
// the room's details, so the row must not be kept after the call that asked for it.
MpPreGamePlayerRow PreMpGameCC::PlayerRow(int row) const {
  const MpPgPlayerDetails* d = room_ ? room_->GetPlayerDetails(static_cast<char>(row)) : nullptr;
  MpPreGamePlayerRow p;
  p.details_complete = d && d->state >= MP_PG_STATE_COMPLETE ? 1 : 0;
  p.name = d ? d->name : "";
  p.rating = d ? d->rating : 0;
  p.previous_rating = d ? d->previous_rating : 0;
  p.has_left = room_ && room_->HasPlayerLeft(static_cast<signed char>(row)) ? 1 : 0;
  return p;
}

const ColourRGBA* PreMpGameCC::PlayersCellColour(int row, int column) const {
  if (row < 0 || !room_ || row >= room_->GetNumPlayers()) return nullptr;
  const MpPreGamePlayerRow p = PlayerRow(row);
  // The shared code returns a number for the colour; null leaves the table's own text colour.
  switch (MpPreGamePlayersCellColour(row, column, &p)) {
    case 1: return &kDepartedColour;
    case 2: return &eng_good_colour;
    case 3: return &eng_bad_colour;
    default: return nullptr;
  }
}

void PreMpGameCC::RoomUpdateButtons() {
  // Brings the controls in line with the room. RoomSetupButtons must have run before, otherwise
  // the check below logs an error and nothing changes.
  if (!room_ || !mp_room_) return;
  if (!players_panel_ || players_panel_ != static_cast<MWinTabPanel*>(Control(Players))) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Buttons not setup.");
    return;
  }
  if (!Control(RulesChange)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Buttons not setup (2).");
    return;
  }
  // The status line and the Start button follow the room's state.
  char start = room_->CanStart();
  // The flag starts with the room's own answer and may be changed by the status code, so text and
  // Start button come from the same decision.
  const char* line = PreMpGameStatusText(room_, &start);
  if (Control(Status)) {
    EngSafeStrcpy(status_, line ? line : "", sizeof(status_));
    Control(Status)->SetText(status_);
    if (line) {
      Control(Status)->Show();
    } else {
      Control(Status)->Hide();
    }
  }
  MWinEnableButton(Control(Start), start);
  if (Control(Start))
    Control(Start)->SetText(room_->GetResumeGameState() == MP_PG_RESUME_READY_TO_RESUME ? "Resume" : "Start");
  const int rows = room_->GetNumPlayers() > 0 ? room_->GetNumPlayers() : 0;
  // A changed number of players needs the table set up anew, since the row count is fixed there.
  if (players_panel_->GetNumRows() != rows) SetupPlayersPanel();
  MWinButton* choice = Control(CompPlayers);
  MWinButton* label = Control(CompPlayersText);
  MWinButton* select = Control(CompPlayersSelect);
  // Until the settings are there, no seats or rules can be shown. The controls that depend on them
  // are hidden, disabled or emptied, and the rest of the method, which reads the settings, is
  // skipped.
  if (!mp_room_->VarsSet()) {
    for (MWinButton* b : {choice, label, select, Control(NotRanked)}) {
      if (b) b->Hide();
    }
    MWinEnableButton(Control(RulesChange), 0);
    if (Control(Rules)) static_cast<MWinScriptButton*>(Control(Rules))->ClearText();
    return;
  }
  const int n = room_->GetNumPlayers();
  const char host = room_->IsHosting();
  // A saved game to be resumed brings its own settings: nobody changes them.
  const char resuming = room_->AreWeResumingAGame();
  // Four humans fill the table, so there is no computer seat to choose.
  if (n >= 4 || n < 1) {
    for (MWinButton* b : {choice, label, select}) {
      if (b) b->Hide();
    }
  } else if (choice && label) {
    choice->ChoiceSetStringsCallback(2, CompPlayersEntryCB, this);
    // Selects the entry that fits the next game's seats, so guests see the host's choice in a
    // control they cannot change.
    choice->ChoiceSetSel(PreMpGameCompPlayersEntryForSeats(mp_room_->GetNextGameVars().seats), 0);
    choice->Show();
    label->Show();
    MWinEnableButton(choice, host && !resuming);
    // The host chooses the computer players' personas.
    if (select) {
      if (host) {
        select->Show();
      } else {
        select->Hide();
      }
      MWinEnableButton(select, host && !resuming);
    }
  }
  if (choice) {
    // The players table reaches down to the choice, or over it with four players.
    Dimension cd, pd;
    if (choice->GetOrigArea(&cd) && players_panel_->GetOrigArea(&pd)) {
      // With the layout's numbers, a table at 95 and a choice at 270 that is 30 high, the table
      // becomes 205 high with four players and 165 high otherwise.
      const float h = n >= 4 ? cd.y + cd.height - pd.y : (cd.y - 10) - pd.y;
      players_panel_->SetOrigPos(pd.x, pd.y, pd.width, h);
    }
  }
  // A computer seat keeps a game out of the rankings: said beside Start in
  // a room whose games are ranked.
  if (MWinButton* note = Control(NotRanked)) {
    // More seats than players means at least one computer: four seats with three players show the
    // note.
    if (PreMpGameRoomIsRanked(room_->GetGameType()) && mp_room_->GetNextGameVars().seats > n) {
      note->Show();
    } else {
      note->Hide();
    }
  }
  // A guest can press it too and is told that only the creator changes the rules. It is off only
  // for a host who resumes a saved game.
  MWinEnableButton(Control(RulesChange), !(host && resuming));
  Control(RulesChange)->SetText(host ? "Change" : "Info.");
  ShowRoomRules(static_cast<MWinScriptButton*>(Control(Rules)));
}

// Borrows the rules screen's formatting by lending it the room's rules for one call. The paused
// screen uses it as well.
void PreMpGameCC::ShowRoomRules(MWinScriptButton* button) {
  RulesCC* rules = screens_ ? ScreensOf(screens_)->GetRulesCC() : nullptr;
  if (!button || !rules) return;
  // During a network game the rules in force are the room's.
  GameRules* before = rules->GetRulesOverride();
  GameRules shown;
  if (mp_room_) {
    shown = mp_room_->GetNextGameVars().rules;
    rules->SetRulesOverride(&shown);
  }
  rules->SetScriptButtonWithCurrentRules(button);
  // The override points at a local variable, so the earlier one must be put back before returning.
  rules->SetRulesOverride(before);
}

void PreMpGameCC::RoomGameStarted() {
  if (!room_ || !mp_room_ || !game_) return;
  if (room_->IsHosting()) {
    // The host's next room starts from this game's settings.
    if (UserOptions* o = game_->GetUser() ? UserOptionsFromGame(game_) : nullptr) {
      o->mp.game_vars.rules = mp_room_->GetVars().rules;
      memcpy(o->mp.players.persona, mp_room_->GetVars().personas, HEARTS_MP_ROOM_PERSONAS);
      memcpy(o->mp.game_vars.num_computer_players, mp_room_->GetComputersByHumans(),
             sizeof(o->mp.game_vars.num_computer_players));
    }
  }
  // A new game has not been counted as finished; TickAtTable and ReturnToPreGameScreen set the
  // flag when it ends.
  game_counted_ = 0;
  if (chat_) {
    chat_->TurnOff();
    // Over the table the chat starts under the corner buttons ("Menu" and
    // "Scores"), which stay free to press.
    const GameMisc* misc = game_->GetMisc();
    const Dimension* menu = misc ? &misc->GetCorner(GAME_MISC_MENU) : nullptr;
    // Without the corner data the chat starts at the top of the window.
    chat_->SetTop(menu ? menu->y + menu->height + 2 : 0);
  }
  game_->NetworkTableStarted();
}

void PreMpGameCC::RoomReturnedFromGame() {
  // The room as the program ends: nothing is shown again.
  if (exiting_) return;
  DebugInfo("Back in the room.");
  if (game_) game_->SetStage(GAME_STAGE_MENUS);
  game_counted_ = 0;
  if (!screens_) return;
  if (screens_->AreScreensOn()) {
    if (screens_->GetCurrentScreen() != PRE_MP_GAME_SCREEN_ID) {
      screens_->GotoScreen(PRE_MP_GAME_SCREEN_ID, nullptr);
    } else if (room_) {
      // The screen is already up and will not be started again, so the room is told directly.
      room_->OnStartingCB();
    }
  } else {
    screens_->StartScreen(PRE_MP_GAME_SCREEN_ID, -1);
  }
}

// The text is copied because it must last until TickRoomEnd shows it. Null becomes empty, and then
// no message appears.
void PreMpGameCC::RoomDisconnected(MpPgPlayerLeftReason reason, const char* text) {
  // The room is dropped on the game's next tick, outside its own call.
  room_over_ = 1;
  over_reason_ = reason;
  EngSafeStrcpy(over_text_, text ? text : "", sizeof(over_text_));
}

void PreMpGameCC::TickRoomEnd() {
  if (!room_ || !room_over_) return;
  DebugInfo("The network game has ended for this player (reason %d).", over_reason_);
  // A local copy, because the member is cleared as soon as another room is set up.
  char text[sizeof(over_text_)];
  EngSafeStrcpy(text, over_text_, sizeof(text));
  // A room of a lobby game (the lobby's own, not one made here for a game
  // by address) leads back to the lobby.
  const char lobby_room = owned_room_ ? 0 : 1;
  if (game_ && game_->GetHearts()) game_->GetHearts()->EndGame();
  // Empties owned_room_, so lobby_room has to be worked out before this. The table's game is ended
  // earlier still, while its network objects exist.
  DropRoomObjects();
  if (game_) {
    game_->NetworkGameEnded();
    game_->ReturnToMainMenu();
    NetworkGame* network = lobby_room ? game_->GetNetworkGame() : nullptr;
    // The main menu is set up first and the lobby is opened after it; the message comes last, on
    // top of the screen reached.
    if (network) network->ReturnToLobby();
  }
  if (text[0] && mwin_) mwin_->PopupMessage(text);
}

// --- While the table plays -------------------------------------------------------

void PreMpGameCC::TickAtTable() {
  // The counterpart of TickCB while the cards are on the table: the room and the chat go on
  // working, then the end of the game is looked for.
  if (!room_ || !mp_room_) return;
  room_->TickExternal();
  if (chat_) chat_->Tick();
  Hearts* hearts = game_ ? game_->GetHearts() : nullptr;
  if (!hearts || !mp_room_->IsInGame()) return;
  // The flag makes the finished game count once, although the table stays in its final state for
  // many ticks.
  if (!game_counted_ && hearts->GetMainState() == TABLE_MS_GAME_OVER) {
    game_counted_ = 1;
    mp_room_->GameFinished();
    // The final score stays a while, then every table goes back to the
    // room, also one that hears nothing more from the others.
    if (hearts->GetMp()) hearts->GetMp()->ReturnToMenusSoon();
  }
  if (hearts->GetMp() && hearts->GetMp()->ShouldReturnToMenus()) {
    DebugInfo("Returning to menus [%d].", mp_room_->IsInGame());
    ReturnToPreGameScreen();
  }
}

void PreMpGameCC::PauseGame(char game_over) {
  if (!room_ || !mp_room_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  // With no game left to go back to, the player goes to the room instead of the paused screen.
  if (game_over || !mp_room_->IsInGame()) {
    ReturnToPreGameScreen();
    return;
  }
  DebugInfo("Pausing the network game.");
  if (screens_) screens_->StartScreen(PAUSED_MP_GAME_SCREEN_ID, -1);
}

void PreMpGameCC::ReturnToPreGameScreen() {
  if (!room_ || !mp_room_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  Hearts* hearts = game_ ? game_->GetHearts() : nullptr;
  if (hearts && hearts->GetMainState() != TABLE_MS_GAME_OVER) DebugInfo("Game is not over.");
  // The player may leave the table before TickAtTable has seen the end. The game is then counted
  // here, and the shared flag keeps it from counting twice.
  if (hearts && !game_counted_ && hearts->GetMainState() == TABLE_MS_GAME_OVER && mp_room_->IsInGame()) {
    game_counted_ = 1;
    mp_room_->GameFinished();
  }
  // With a game running, the room object handles the return; otherwise the screen is brought back
  // directly.
  if (mp_room_->IsInGame()) {
    mp_room_->ReturnToScreenCB();
  } else {
    RoomReturnedFromGame();
  }
}

void PreMpGameCC::LocalPlayerExiting(MpPgPlayerLeftReason reason) {
  if (!room_) return;
  // While this is set, RoomReturnedFromGame shows nothing. It is cleared only after the room has
  // been left.
  exiting_ = 1;
  // A departure already under way is not announced a second time.
  if (room_->IsSetup() && !room_->GetLocalDepartureState()) {
    DebugInfo("Local player leaving the network game as the program ends [r:%d].", reason);
    room_->LocalPlayerLeft(reason, 1, nullptr, nullptr);
  }
  LeaveRoom();
  exiting_ = 0;
}

char PreMpGameCC::LocalPlayerSuspending(char suspending) {
  if (!room_) return 0;
  return room_->LocalPlayerSuspendedGame(suspending, 1, nullptr, nullptr);
}

char PreMpGameCC::ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2) {
  // An open popup keeps the keys for itself.
  if (!room_ || !chat_ || (mwin_ && mwin_->PopupIsOn())) return 0;
  // The chat takes keys in two places: on the room's own screen, and at the table while no screen
  // covers it.
  const char in_room = screens_ && screens_->AreScreensOn() && screens_->GetCurrentScreen() == PRE_MP_GAME_SCREEN_ID;
  const char at_table = game_ && game_->GetStage() == GAME_STAGE_TABLE && !(screens_ && screens_->AreScreensOn());
  if (!in_room && !at_table) return 0;
  if (type != ENG_INPUT_KEY_DOWN && type != ENG_INPUT_KEY_UP && type != ENG_INPUT_CHARACTER) return 0;
  // Space opens the entry line; once typing the chat takes every key.
  const char taken = chat_->ProcessInput_Desktop(type, parm1, parm2);
  // A key taken by the chat still counts as activity of the player for the game.
  if (taken && game_) game_->MovementOccurred();
  return taken;
}

void PreMpGameCC::RenderChat() {
  if (chat_ && room_ && chat_->IsThereSomethingToRender()) chat_->Render();
}

// Draws the chat and, when the room has something to report about the running game, its status
// text.
void PreMpGameCC::RenderExternal() {
  RenderChat();
  if (!room_ || !game_) return;
  const char *first = nullptr, *second = nullptr;
  char light = 0;
  if (room_->GetInGameStatus(&first, &second, &light))
    MpPreGameRenderStatusText(mwin_, game_->GetFont(), first, second, light);
}

void PreMpGameCC::ChatLineCB(MpPreGameControl* room, const char* name, const char* text, void* context) {
  PreMpGameCC* self = static_cast<PreMpGameCC*>(context);
  if (!self->chat_ || !text) return;
  const char* local = room ? room->GetLocalPlayerName() : nullptr;
  // A line counts as the player's own when the sender's name equals the local player's name.
  const char own = name && local && strcmp(name, local) == 0 ? 1 : 0;
  // A system line has no sender: it shows with an empty name.
  self->chat_->IncomingChatText(name ? name : "", text, own);
  if (self->game_) self->game_->MovementOccurred();
}

void PreMpGameCC::ChatSendCB(const char*, const char* text, void* context) {
  PreMpGameCC* self = static_cast<PreMpGameCC*>(context);
  if (self->room_ && text && text[0]) self->room_->SendChatTextCB(text);
}

// --- The screen ------------------------------------------------------------------

void PreMpGameCC::StartingCB(void*) {
  if (!room_ || !mp_room_ || !game_ || !game_->GetHearts()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  if (MainWin && MainWin->GetHideButton()) MainWin->SetEscapeButton(MainWin->GetHideButton());
  if (chat_ && MainWin) {
    // The chat's lines start under the window's title bar and its Exit button.
    Dimension area;
    MainWin->GetOrigArea(&area);
    chat_->SetTop(area.y + 2);
  }
  // The flag is set by RulesChangeCB, so this part runs only on the way back from editing, not on
  // other starts of the screen.
  if (editing_rules_) {
    // Back from the rules screen: the host's changed rules go to everyone.
    editing_rules_ = 0;
    ScreensOf(screens_)->GetRulesCC()->SetRulesOverride(nullptr);
    // Unchanged rules are not sent again. A changed set must pass the check, or the room keeps its
    // present rules.
    if (room_->IsHosting() && mp_room_->VarsSet() &&
        memcmp(&rules_edit_, &mp_room_->GetVars().rules, sizeof(rules_edit_)) != 0) {
      if (RulesAreRulesOk(&rules_edit_)) {
        // A fresh copy of the settings is changed, so that seats, dealer and personas stay as they
        // are now.
        HeartsMpRoomVars vars = mp_room_->GetVars();
        vars.rules = rules_edit_;
        mp_room_->SetVars(vars);
      } else {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Bad game vars for server.");
      }
    }
  }
  if (!mp_room_->IsInGame()) game_->GetHearts()->EndGame();
  // The players table's flags and platform icons.
  if (eng_main_device) {
    CountryCreateGraphics();
    PlatformCreateGraphics();
  }
  // Starts the clock for the title's fade here, so that the first tick does not count the time
  // spent elsewhere.
  last_tick_ = eng_main_current_time;
  room_->OnStartingCB();
}

void PreMpGameCC::TickCB() {
  if (!room_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  // This call can start a game, which is why the room's screen tick below checks again whether one
  // is running.
  room_->TickExternal();
  // A game that started in this tick is ticked by the table from now on.
  if (room_ && !(mp_room_ && mp_room_->IsInGame())) room_->OnTickCB();
  if (chat_) chat_->Tick();
  TickResumeCountdown();
  FollowHumansPresent();
  const double dt = eng_main_current_time - last_tick_;
  last_tick_ = eng_main_current_time;
  if (rules_title_fade_ < 1 && Control(RulesTitle) && players_panel_) {
    // The title fades in at 1.5 a second, taking about two thirds of a second: a step of 0.1
    // seconds adds 0.15. A step of 0 or less, or of a second or more, counts as 0.02 and adds
    // 0.03.
    rules_title_fade_ += static_cast<float>(1.5 * (dt > 0 && dt < 1 ? dt : 0.02));
    if (rules_title_fade_ > 1) rules_title_fade_ = 1;
    Control(RulesTitle)->SetTransparency(rules_title_fade_);
    // Asks for the next tick at once until the fade is complete.
    MWinSeamTickNeededBy(eng_main_current_time);
  }
  // The room works on its own timers (retries, pings, the start); its
  // messages wake the loop as they arrive.
  if (room_) MWinSeamTickNeededBy(room_->NextTickTime(1));
}

void PreMpGameCC::RenderCB(MWinRenderStage stage) {
  if (!room_) return;
  if (stage == 1) RenderChat();  // over the room's window, under its popups
}

// A press on the players table is reported as handled although nothing happens; unknown buttons
// return 0.
char PreMpGameCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (MainWin && button == MainWin->GetHideButton()) {
    QuitCB();
  } else if (button == Control(Start)) {
    if (room_) room_->OnStartCB();
  } else if (button == Control(Players)) {
  } else if (button == Control(RulesChange)) {
    RulesChangeCB();
  } else if (button == Control(CompPlayers)) {
    CompPlayersNumCB();
  } else if (button == Control(CompPlayersSelect)) {
    CompPlayersSelectCB(1);
  } else {
    return 0;
  }
  return 1;
}

void PreMpGameCC::QuitCB() {
  if (!room_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  // The question is asked only when others would be left behind; alone, the player leaves at once
  // as if it had been confirmed.
  if (room_->IsAnotherPlayerPresent() && mwin_) {
    mwin_->PopupOkCancel(nullptr, kQuitQuestion, AfterQuitPopupCB, this);
  } else {
    AfterQuitPopup(1);
  }
}

void PreMpGameCC::AfterQuitPopup(signed char result) {
  // The room is tested again, as it may have ended while the question was open.
  if (result != 1 || !room_) return;
  room_->LocalPlayerLeft(MP_PG_LEFT_NO_PENALTY, 0, nullptr, nullptr);
  // Without other players the departure is complete at once.
  if (!room_->IsAnotherPlayerPresent() && !room_over_) RoomDisconnected(MP_PG_LEFT_NO_PENALTY, nullptr);
}

void PreMpGameCC::RulesChangeCB() {
  if (!room_ || !mp_room_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  if (!room_->IsHosting()) {
    if (mwin_) mwin_->PopupMessage(kOnlyCreator);
    return;
  }
  RulesCC* rules = ScreensOf(screens_)->GetRulesCC();
  if (!rules) return;
  // The room lets go of its controls before the screen changes; StartingCB leads to their being
  // set up again.
  room_->ClearButtons();
  // The editor works on a copy, and the room's rules change only when StartingCB compares the two
  // on return.
  rules_edit_ = mp_room_->GetVars().rules;
  rules->SetRulesOverride(&rules_edit_);
  editing_rules_ = 1;
  screens_->GotoScreen(RULES_SCREEN_ID, nullptr);
}

void PreMpGameCC::FollowHumansPresent() {
  // The host's seats follow the humans present between games; a saved game
  // to be resumed keeps its own.
  if (!room_ || !mp_room_ || !room_->IsHosting() || !mp_room_->VarsSet() || mp_room_->IsInGame() ||
      room_->AreWeResumingAGame()) {
    return;
  }
  const HeartsMpRoomVars seated = mp_room_->VarsForHumansPresent();
  // Runs with each tick, so the settings are handed on only when the number of seats really
  // changes.
  if (seated.seats == mp_room_->GetVars().seats) return;
  DebugInfo("Seats for %d players: %d.", room_->GetNumPlayers(), seated.seats);
  mp_room_->SetVars(seated);
}

void PreMpGameCC::CompPlayersNumCB() {
  if (!room_ || !mp_room_ || !Control(CompPlayers)) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  if (!room_->IsHosting() || !mp_room_->VarsSet()) return;
  HeartsMpRoomVars vars = mp_room_->GetVars();
  const int seats = PreMpGameSeatsForCompPlayersEntry(Control(CompPlayers)->ChoiceGetSel());
  const int humans = room_->GetNumPlayers();
  // The room may have filled up since the choice was drawn: three seats for four humans are
  // refused.
  if (seats < humans) return;
  // The choice holds for this number of humans, as the room changes.
  mp_room_->SetComputersForHumans(humans, seats - humans);
  vars.seats = static_cast<EngUInt8>(seats);
  // The dealer must be one of the seats: going from four seats to three, dealer 3 becomes 0.
  if (vars.dealer >= vars.seats) vars.dealer = 0;
  mp_room_->SetVars(vars);
}

int PreMpGameCC::NumComputerSeats() const {
  if (!room_ || !mp_room_ || !mp_room_->VarsSet()) return 0;
  // Four seats with two players give 2. The difference is negative when more players are present
  // than seats, and that counts as none; the upper limit keeps the result within the personas
  // array.
  const int computers = mp_room_->GetVars().seats - room_->GetNumPlayers();
  if (computers < 0) return 0;
  return computers < HEARTS_MP_ROOM_PERSONAS ? computers : HEARTS_MP_ROOM_PERSONAS;
}

void PreMpGameCC::CompPlayersSelectCB(char first) {
  PlayersCC* players = screens_ ? ScreensOf(screens_)->GetPlayersCC() : nullptr;
  if (!room_ || !mp_room_ || !players) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  if (!room_->IsHosting() || !mp_room_->VarsSet()) return;
  // The first call prepares the copied record and loads the pictures; the later calls only move on
  // to the next computer seat.
  if (first) {
    if (NumComputerSeats() < 1) {
      DebugGameError("PRMP", __PRETTY_FUNCTION__, "No computer players.");
      if (mwin_) mwin_->PopupMessage("There are no computer players.");
      return;
    }
    comp_player_index_ = 0;
    // The choice is made on a copy of the room's personas, shared once the
    // last computer seat is chosen.
    memset(&persona_choice_, 0, sizeof(persona_choice_));
    persona_choice_.num_seats = mp_room_->GetVars().seats;
    memcpy(persona_choice_.persona, mp_room_->GetVars().personas, HEARTS_MP_ROOM_PERSONAS);
    // Loaded here because the players screen itself may not have been opened.
    // AfterCompPlayersSelectionCB releases them when the last seat is done.
    players->CreateGraphics();
  } else {
    comp_player_index_++;
  }
  players->ChangePlayerCB(comp_player_index_, &persona_choice_, AfterCompPlayersSelectionCB_Static, this);
}

void PreMpGameCC::AfterCompPlayersSelectionCB() {
  // The seats are counted anew after each choice, since players may have come or gone. With two
  // computers, index 0 leads to another panel and index 1 ends the selection.
  if (comp_player_index_ < NumComputerSeats() - 1) {
    if (mwin_) mwin_->PopupNoticeForTime(nullptr, "Choose Next Computer Player", 1.0, 0);
    CompPlayersSelectCB(0);
    return;
  }
  if (PlayersCC* players = screens_ ? ScreensOf(screens_)->GetPlayersCC() : nullptr) players->DestroyGraphics();
  // Checked again because the room can have ended while the panels were open.
  if (!room_ || !mp_room_ || !room_->IsHosting() || !mp_room_->VarsSet()) return;
  HeartsMpRoomVars vars = mp_room_->GetVars();
  // Only the personas are replaced in a fresh copy of the settings, so seats or rules changed in
  // the meantime are kept.
  memcpy(vars.personas, persona_choice_.persona, HEARTS_MP_ROOM_PERSONAS);
  mp_room_->SetVars(vars);
}
