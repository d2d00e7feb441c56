// The pre-game room screen "PRMP": where the players of a network game of
// Hearts meet before the first game and between games. It shows the room's
// players with the games each has won, the number of computer players and
// the rules; the host chooses the computer players and changes the rules,
// every player presses "Start Game" and "Exit" leaves the network game.
//
// The room's protocol is the pre-game control's (MpPreGameControl) and its
// game life cycle HeartsMpRoom's; this controller is their window: it holds
// the room while the network game lasts (the room it was given, or one it
// set up from a connected game), shows the room's state in its controls,
// carries the chat box (typed lines go to every player, every line that
// arrives is shown here and over the table), ticks the room while the table
// plays and brings the room back after each game.
//
// The room's settings are HeartsMpRoom's one block (rules, seats, seed,
// dealer, games won, the computer players' personas): the seats are the
// players plus the computer players, so the computer-player choice selects
// 3 or 4 seats.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "EngProgram.h"
#include "GameRules.h"
#include "HeartsMpRoom.h"
#include "MWinScreens.h"
#include "MpPlayersTable.h"
#include "MpPreGame.h"
#include "UserInfo.h"

class MpChat;
class MWinScriptButton;
class MWinTabPanel;
struct MpSystemConnectedGame;

// The computer-player choice: its two entries' texts for a room of players
// ("1"/"2" with two, "0"/"1" with three, empty otherwise), the entry that a
// number of seats selects and the seats an entry selects (always 3 or 4).
const char* PreMpGameCompPlayersEntryText(int players, int entry);
int PreMpGameCompPlayersEntryForSeats(int seats);
int PreMpGameSeatsForCompPlayersEntry(int entry);
// Whether the computer players by the number of humans (index 0 to 4, the
// player's network options) seat 3 or 4 for every room of 1 to 4 humans.
char PreMpGameComputerCountsOk(const EngUInt8 counts[5]);
// Whether the games of a room of that type count in the rankings (when
// every seat is a human's).
char PreMpGameRoomIsRanked(int game_type);
// A timed question as the room shows it: the question, a blank line and the
// whole seconds left to answer (counting down to a line saying the time is up).
std::string PreMpGameTimedQuestionText(const char* question, int seconds_left);

// The room's status line from the control's state (null: hidden); clears
// *start_enabled when the Start button must stay off.
const char* PreMpGameStatusText(MpPreGameControl* room, char* start_enabled);

class PreMpGameCollectionController : public MWinCollectionController {
 public:
  enum {
    ChatTitleText, Frame3, PlayersTitle, Frame1, RulesTitle, Players, CompPlayersText, CompPlayers,
    CompPlayersSelect, Rules, RulesChange, Status, CommStatus, Start, NotRanked, kNumControls
  };
  char CreateCollection(MWin* mwin) override;
  void RemoveVars() override;
  MWinButton* Control(int n) const { return n >= 0 && n < kNumControls ? controls_[n] : nullptr; }

 protected:
  ~PreMpGameCollectionController() = default;
  MWinButton* controls_[kNumControls] = {};
};

class PreMpGameCC final : public PreMpGameCollectionController, public HeartsMpRoomScreen {
 public:
  explicit PreMpGameCC(MWinScreens* screens);
  ~PreMpGameCC();

  // --- Entering the room ----------------------------------------------------
  // A connected game (direct address or lobby record): sets a room up from
  // it, owned here, and goes to the room screen. 0 (logged) on failure; the
  // record's peer is then freed.
  char StartRoomFromConnectedGame(MpSystemConnectedGame* record, char game_type);
  // A room made elsewhere (the lobby's hand-over): registers the screen's
  // callbacks on it before the caller sets it up from its connected game,
  // which then shows this screen. The room is not owned here and must live
  // until LeaveRoom or the local player's departure.
  char AttachRoom(MpPreGameControl* room);
  // The room in use, or null.
  MpPreGameControl* GetRoom() const { return room_; }
  HeartsMpRoom* GetMpRoom() const { return mp_room_.get(); }
  MpChat* GetChat() const { return chat_.get(); }
  // Fills a script button with the rules in force: the room's while a
  // network game is open, else the player's.
  void ShowRoomRules(MWinScriptButton* button);
  // Leaves the network game at once (the program ends, or a test ends).
  void LeaveRoom();
  // Leaves a room the lobby handed over (its owner is about to delete it);
  // a room this screen owns stays.
  void LeaveBorrowedRoom();

  // --- While a network game is played ----------------------------------------
  // The table's tick: the room's messages, the end of the game (counted once)
  // and the return to the room once every machine is back.
  void TickAtTable();
  // The game menu at the table: a game over returns to the room, a running
  // one shows the paused screen.
  void PauseGame(char game_over);
  void ReturnToPreGameScreen();
  // The computer goes to sleep (1) or wakes (0): the room tells the other
  // players (asleep at once, keeping the program alive a moment so that the
  // word leaves; awake with the next sign of life). 0 without a room.
  char LocalPlayerSuspending(char suspending);
  // The program ends: the room hears that the local player left for the
  // reason (the word leaves before the program goes), then is let go of.
  void LocalPlayerExiting(MpPgPlayerLeftReason reason);
  // The chat over the table and in the room: keys while a room exists.
  char ProcessInput(EngDesktopInputType type, EngInputParm1 parm1, EngInputParm2 parm2);
  void RenderChat();
  // Over the table while the game runs: the chat, then the room's status
  // box when a connection is lost or a player has gone away.
  void RenderExternal();
  // Drops a room whose departure finished (called by the game's tick, never
  // from inside the room's own callbacks).
  void TickRoomEnd();

  // --- The screen -----------------------------------------------------------
  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void QuitCB();
  void AfterQuitPopup(signed char result);
  void RulesChangeCB();
  void CompPlayersNumCB();
  // The host shares seats for the humans present when they changed (between
  // games, outside a resume).
  void FollowHumansPresent();
  // "Select": the host chooses the persona of each computer seat in turn on
  // the players screen's panel; the room's settings carry them to everyone
  // after the last one.
  void CompPlayersSelectCB(char first);
  void AfterCompPlayersSelectionCB();
  // The players table's pictures: each player's avatar, country flag and
  // platform icon, faded for a player who left.
  void RenderPlayersPanelPictures(MWinTabPanel* table);
  // The players table's cells, the game's "Wins" column among them, and
  // their colours (null: the table's own): a player who left is faded.
  const char* FillPlayersCell(int row, int column);
  const ColourRGBA* PlayersCellColour(int row, int column) const;
  const char* GetStatusText() const { return status_; }

  // HeartsMpRoomScreen.
  void RoomInitAndStartScreen() override;
  void RoomSetupButtons() override;
  void RoomUpdateButtons() override;
  void RoomClearButtons() override;
  void RoomGameStarted() override;
  void RoomReturnedFromGame() override;
  void RoomDisconnected(MpPgPlayerLeftReason reason, const char* text) override;

 private:
  char MakeRoomObjects(MpPreGameControl* room);
  // The computer seats whose personas the host chooses.
  int NumComputerSeats() const;
  void SetRoomAvatarSources(MpPreGameControl* room);
  void DropRoomObjects();
  void SetupPlayersPanel();
  MpPreGamePlayerRow PlayerRow(int row) const;
  static void ChatLineCB(MpPreGameControl* room, const char* name, const char* text, void* context);
  static void ChatSendCB(const char* name, const char* text, void* context);
  // The room's questions about resuming a saved game as yes/no popups, its
  // notices as popups that close themselves.
  static void ResumePopupCB(MpPreGameControl* room, char question, const char* text, double seconds, char close,
                            void* context);
  static void ResumeAnswerCB(MWin* mwin, signed char result, void* context);
  // The question's countdown: whole seconds left, and the popup's text
  // brought up to date each second.
  int ResumeSecondsLeft() const;
  void TickResumeCountdown();
  char resume_popup_ = 0;  // the popup on screen is the room's resume question
  std::string resume_question_;
  double resume_deadline_ = 0;  // when the question's time runs out; 0 without one
  int resume_shown_seconds_ = -1;

  std::unique_ptr<MpPreGameControl> owned_room_;
  MpPreGameControl* room_ = nullptr;
  std::unique_ptr<HeartsMpRoom> mp_room_;
  std::unique_ptr<MpChat> chat_;
  MWinTabPanel* players_panel_ = nullptr;  // set while the room holds the controls
  GameRules rules_edit_;                   // the host's rules while the rules screen edits them
  char editing_rules_ = 0;
  char game_counted_ = 0;  // the finished game's winners were counted
  char room_over_ = 0;     // the local player's departure finished
  char exiting_ = 0;       // the program ends: the room's screens are not shown again
  MpPgPlayerLeftReason over_reason_ = MP_PG_LEFT_NONE;
  char over_text_[96] = {0};
  float rules_title_fade_ = 0;
  double last_tick_ = 0;
  char wins_text_[32] = {0};
  GamePlayers persona_choice_ = {};
  int comp_player_index_ = 0;
  char status_[128] = {0};
};
