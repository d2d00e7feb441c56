/*
 * Builds the window of a paused network game and turns its buttons into screen changes, chat
 * settings and requests to the room. It keeps no pointer to the room: RoomOf fetches it through
 * the pre-game screen at each use. StartingCB ties the sliders to bytes of the player's options,
 * and UpdateChatTextsCB carries those bytes to the chat. End / Quit runs through EndOrQuitGameCB,
 * a popup and AfterEndOrQuitGameMsgCB, which goes back to the table through ResumeCB.
 */
#include "PausedMpGameScreen.h"

#include "EngDebug.h"
#include "Game.h"
#include "Hearts.h"
#include "HeartsLayout.h"
#include "HeartsScreens.h"
#include "MWinGroup.h"
#include "MWinScriptButton.h"
#include "MWinScrollbar.h"
#include "MpChat.h"
#include "PreMpGameScreen.h"
#include "RulesScreen.h"
#include "UserClass.h"
#include "UserInfo.h"

namespace {

// The cast is unchecked, so the screens object must really be a HeartsScreens.
HeartsScreens* ScreensOf(MWinScreens* screens) { return static_cast<HeartsScreens*>(screens); }

// Missing screens, a missing pre-game screen and a missing room all end in null, so callers need a
// single test.
MpPreGameControl* RoomOf(MWinScreens* screens) {
  PreMpGameCC* prmp = screens ? ScreensOf(screens)->GetPreMpGameCC() : nullptr;
  return prmp ? prmp->GetRoom() : nullptr;
}

void AfterEndOrQuitPopupCB(MWin*, signed char result, void* context) {
  static_cast<PausedMpGameCC*>(context)->AfterEndOrQuitGameMsgCB(result);
}

}  // namespace

char PausedMpGameCollectionController::CreateCollection(MWin* mwin) {
  const HeartsWindowSpec spec = {0, 30, 640, 480, "Network Game -  Game Paused", "Back", nullptr, nullptr};
  MainWin = HeartsAddCollectionWindow(mwin, "PausedMpGame", &spec, this, &collection_);
  if (!MainWin) return 0;
  MainWin->SetTitleTextColour(1, 1, 1, 0.7f);
  MainWin->SetTitleTextScale(1, 1.1f);
  const HeartsControlStyle style = {1, 1, 1, 0.7f, 1, 1.1f, MWIN_ALIGN_CENTRE};
  const HeartsControlStyle title = {1, 1, 1, 0.75f, 1.3f, 1.42f, MWIN_ALIGN_LEFT};
  const HeartsControlStyle bar = {1, 1, 1, 0.7f, 0.9f, 0.95f, MWIN_ALIGN_CENTRE};
  const char* def = "MWIN_TEXBUT_DEFAULT";
  // The slots are indexed by the header's enum. An enum entry that gets no button here stays null
  // and sets off the error message below.
  MWinButton** c = controls_;
  c[Options] = HeartsAddStyledButton(MainWin, "Options", MWIN_BT_PUSH, def, "Options", 27.5f, 55, 100, 35, &style);
  c[ChatInfo] = HeartsAddStyledButton(MainWin, "ChatInfo", MWIN_BT_PUSH, "MWIN_TEXBUT_NONE",
                                      "Press the Spacebar while playing to chat", 152.5f, 345, 335, 25, &style);
  c[RulesFrame] = HeartsAddStyledButton(MainWin, "RulesFrame", MWIN_BT_PUSH, "Back1", "", 170, 50, 300, 255, &style);
  c[RulesTitle] = HeartsAddStyledButton(MainWin, "RulesTitle", MWIN_BT_STATIC, "MWIN_TEXBUT_NONE", "RULES", 180, 55,
                                        85, 25, &title);
  c[Rules] = MainWin->AddScriptButton("Rules", "Black", 175, 85, 290, 215);
  HeartsStyleButton(c[Rules], &style);
  c[Pics] = HeartsAddStyledButton(MainWin, "Pics", MWIN_BT_PUSH, def, "Player Pictures", 27.5f, 100, 100, 35, &style);
  // Each slider's name above it, where its thumb never runs over it.
  c[ChatSizeText] = HeartsAddStyledButton(MainWin, "ChatSizeText", MWIN_BT_STATIC, "MWIN_TEXBUT_NONE",
                                          "Chat Texts Size", 170, 373, 140, 20, &bar);
  c[ChatSize] = MainWin->AddHorzScrollbar("ChatSize", def, " ", 170, 395, 140, 20);
  HeartsStyleButton(c[ChatSize], &bar);
  c[ChatAlphaText] = HeartsAddStyledButton(MainWin, "ChatAlphaText", MWIN_BT_STATIC, "MWIN_TEXBUT_NONE",
                                           "Chat Texts Fade", 330, 373, 140, 20, &bar);
  c[ChatAlpha] = MainWin->AddHorzScrollbar("ChatAlpha", def, " ", 330, 395, 140, 20);
  HeartsStyleButton(c[ChatAlpha], &bar);
  c[Logs] = HeartsAddStyledButton(MainWin, "Logs", MWIN_BT_PUSH, def, "Logs", 512.5f, 100, 100, 35, &style);
  c[QuitGame] = HeartsAddStyledButton(MainWin, "QuitGame", MWIN_BT_PUSH, def, "End / Quit", 512.5f, 55, 100, 35,
                                      &style);
  // A missing control is logged, yet the window still counts as created, so code that uses
  // Control() has to allow for null.
  for (MWinButton* b : controls_) {
    if (!b) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add button(s) to window");
      return 1;
    }
  }
  return 1;
}

void PausedMpGameCollectionController::RemoveVars() {
  collection_ = nullptr;
  MainWin = nullptr;
  for (MWinButton*& b : controls_) b = nullptr;
}

PausedMpGameCC::PausedMpGameCC(MWinScreens* screens) {
  SetScreens(screens);
  RemoveVars();
}

void PausedMpGameCC::StartingCB(void*) {
  if (PreMpGameCC* prmp = ScreensOf(screens_)->GetPreMpGameCC()) {
    prmp->ShowRoomRules(static_cast<MWinScriptButton*>(Control(Rules)));
  }
  // Without a user there are no options to tie the sliders to, and both are left alone.
  UserOptions* o = game_ && game_->GetUser() ? UserOptionsFromGame(game_) : nullptr;
  for (int i : {ChatSize, ChatAlpha}) {
    MWinScrollbar* bar = static_cast<MWinScrollbar*>(Control(i));
    if (!bar || !o) continue;
    bar->SetValues(1, 100, -1, -1);
    EngUInt8* v = i == ChatSize ? &o->mp.chat_text_size : &o->mp.chat_opacity;
    // A value outside the slider's range is replaced in the options themselves: a stored 0 becomes
    // 75 for the size and 100 for the opacity.
    if (*v < 1 || *v > 100) *v = i == ChatSize ? 75 : 100;
    // The slider gets the address of the option byte, not a copy of its value, so the options must
    // stay in place while the slider is in use. Values from 1 to 100 read the same signed or
    // unsigned, which is why the cast changes nothing.
    bar->RegisterCharVariable(reinterpret_cast<char*>(v), 0);
  }
  if (MainWin && MainWin->GetHideButton()) MainWin->SetEscapeButton(MainWin->GetHideButton());
  UpdateButtons();
}

void PausedMpGameCC::UpdateButtons() {
  MpPreGameControl* room = RoomOf(screens_);
  MWinEnableButton(Control(QuitGame),
                   room && !room->IsAnEndGameRequestPresent() && !room->IsAPlayerRequestingToLeaveTheGame());
}

char PausedMpGameCC::ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo*) {
  if (!button) return 0;
  if (MainWin && button == MainWin->GetHideButton()) {
    ResumeCB();
  } else if (button == Control(Options)) {
    screens_->GotoScreen(OPTIONS_SCREEN_ID, nullptr);
  } else if (button == Control(Pics)) {
    // The options screen is entered first and only then told to open its display page.
    screens_->GotoScreen(OPTIONS_SCREEN_ID, nullptr);
    if (OptionsCC* options = ScreensOf(screens_)->GetOptionsCC()) options->OpenDisplayOptions();
  } else if (button == Control(QuitGame)) {
    EndOrQuitGameCB();
  } else if (button == Control(Logs)) {
    screens_->GotoScreen(EngFourCharID("mLOG"), nullptr);
  } else if (button == Control(ChatSize) || button == Control(ChatAlpha)) {
    UpdateChatTextsCB();
  } else {
    return 0;
  }
  return 1;
}

// Leaves the screens before setting the table stage. The seats' pictures are loaded again at the
// end, because the options screen reached from here may have changed them.
void PausedMpGameCC::ResumeCB() {
  if (screens_) screens_->End(0);
  if (game_) {
    game_->SetStage(GAME_STAGE_TABLE);
    if (game_->GetHearts()) game_->GetHearts()->LoadPlayerTextures(1);
  }
}

void PausedMpGameCC::EndOrQuitGameCB() {
  MpPreGameControl* room = RoomOf(screens_);
  if (!room) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  if (!room->IsAnotherPlayerPresent()) {
    // Alone in the game: its end is asked for at once.
    room->LocalPlayerRequestingGameEnd(0, 1);
    UpdateButtons();
    return;
  }
  if (!mwin_) return;
  // These texts apply to the next popup, so they must be set before it opens. They do not follow
  // the order of the results: Cancel stands third but reports 0, and Quit stands fourth and
  // reports 3.
  mwin_->PopupChangeButtonTextsForNextPopup("End", "Leave", "Cancel", "Quit");
  mwin_->PopupYesNoCancelExtra("End, Leave or Quit?",
                               "End: ask the other players to end the game.\nLeave: ask them to let you leave.\n"
                               "Quit: leave the game now.",
                               AfterEndOrQuitPopupCB, this);
}

// The room is looked up again because it may have gone while the popup was open.
void PausedMpGameCC::AfterEndOrQuitGameMsgCB(char result) {
  MpPreGameControl* room = RoomOf(screens_);
  if (!room) return;
  // 1 End, 2 Leave, 3 Quit; Cancel (0) changes nothing.
  if (result == 1) {
    room->LocalPlayerRequestingGameEnd(0, 1);
  } else if (result == 2) {
    room->LocalPlayerRequestingToLeaveGame(0, 1);
  } else if (result == 3) {
    room->LocalPlayerLeft(MP_PG_LEFT_QUIT, 0, nullptr, nullptr);
  } else {
    return;
  }
  // Another screen may have come to the front by now; the table is resumed only while this one is
  // still current.
  if (screens_ && screens_->AreScreensOn() && screens_->GetCurrentScreen() == PAUSED_MP_GAME_SCREEN_ID) ResumeCB();
}

// Turns the percentages into fractions for the chat: a stored size of 75 is passed on as 0.75. The
// sliders' presses lead here, after StartingCB has tied them to the same two bytes.
void PausedMpGameCC::UpdateChatTextsCB() {
  PreMpGameCC* prmp = ScreensOf(screens_)->GetPreMpGameCC();
  MpChat* chat = prmp ? prmp->GetChat() : nullptr;
  UserOptions* o = game_ && game_->GetUser() ? UserOptionsFromGame(game_) : nullptr;
  if (!chat || !o) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  chat->SetSize(o->mp.chat_text_size / 100.0f);
  chat->SetAlpha(o->mp.chat_opacity / 100.0f);
}
