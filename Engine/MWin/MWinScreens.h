// The screen manager. EngScreens is the registry of screen controllers under
// four-character ids and the state machine that starts, stops and switches
// them; MWinScreens is the program-facing manager over it, with fades and
// six hooks. A screen controller builds its collection when its screen
// starts and loses it at the next change.
#pragma once

#include <vector>

#include "MWinTypes.h"

// Base of a screen. EngScreens calls CreateCollection, then StartingCB, then TickCB and RenderCB
// while the screen is current, and RemoveVars when it stops.
class MWinCollectionController {
 public:
  virtual char CreateCollection(MWin* mwin) = 0;
  // Called when the screen stops and again when it leaves the registry, even if it was never
  // started, so it must cope with repeated calls and with nothing to clear.
  virtual void RemoveVars() = 0;
  // The data is what GotoScreen was given; it is null after a plain start, a GoBack or a reload.
  virtual void StartingCB(void* data) = 0;
  virtual void TickCB() = 0;
  virtual void RenderCB(MWinRenderStage stage) = 0;
  virtual char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) = 0;

  void SetScreens(MWinScreens* screens);
  MWinScreens* GetScreens() const { return screens_; }
  MWin* GetMWin() const { return mwin_; }
  Game* GetGame() const { return game_; }
  MWinCollection* GetCollection() const { return collection_; }
  MWinWindow* GetMainWin() const { return MainWin; }

 protected:
  // Protected and not virtual, so a controller cannot be deleted through this base; whoever
  // created it must destroy it by its real type.
  ~MWinCollectionController() = default;
  MWinScreens* screens_ = nullptr;
  MWin* mwin_ = nullptr;
  Game* game_ = nullptr;
  // This and MainWin are only set to null and handed out by the base; filling and clearing them is
  // left to the derived controller.
  MWinCollection* collection_ = nullptr;
  MWinWindow* MainWin = nullptr;
};

// One slot of the registry; id 0 marks it as empty.
struct EngScreen {
  euint id;
  MWinCollectionController* controller;
  // The screen GoBack returns to. A GoBack into this slot does not change it.
  euint previous_id;
  // The screen this one was last entered from, by GotoScreen or by GoBack.
  euint from_id;
  EngInt32 spare;
};

// The second argument is the owner given to the EngScreens constructor.
typedef void (*EngScreensCB)(MWin*, void*);

class EngScreens {
 public:
  EngScreens(MWin* mwin, void* owner);
  ~EngScreens();
  void Init() { RemoveAll(); }
  void Exit();

  char Add(euint id, MWinCollectionController* controller);
  void RemoveScreen(int index);
  void RemoveAll();
  EngScreen* GetScreenFromID(euint id, int* index);
  char SetCurrentScreenID(euint id);
  void ResetCurrent();
  void SetPreviousScreenID(euint id);
  void SetFromScreenID(euint id);
  euint GetPreviousScreenID() const;
  euint GetFromScreenID() const;
  euint GetCurrentScreenID() const { return current_id_; }
  char AreOn() const { return are_on_; }
  int GetNumScreens() const { return static_cast<int>(screens_.size()); }

  void RegisterMainTickCallback(EngScreensCB cb) { main_tick_cb_ = cb; }
  void RegisterPreChangeCallback(EngScreensCB cb) { pre_change_cb_ = cb; }
  void RegisterPostChangeCallback(EngScreensCB cb) { post_change_cb_ = cb; }

  void TurnOn(char mode);
  void TurnOff(char mode);
  void StartCurrent(void* data);
  void StopCurrent();
  void GotoScreen(euint id, void* data);
  char GoBack();
  void ReloadCurrentScreen();
  char Tick();
  void Render(MWinRenderStage stage);

 private:
  EngScreen* Current();
  const EngScreen* Current() const;
  char IsRegistered(euint id) const;
  void PreChange();
  void PostChange();

  MWin* mwin_;
  void* owner_;
  std::vector<EngScreen> screens_;
  char are_on_ = 0;
  // Changed together with current_id_; -1 here and 0 there mean that no screen is current.
  int current_index_ = -1;
  euint current_id_ = 0;
  EngScreensCB main_tick_cb_ = nullptr;
  EngScreensCB pre_change_cb_ = nullptr;
  EngScreensCB post_change_cb_ = nullptr;
  // 1 when TurnOn started the GUI, 0 when it did not, 255 while nothing is recorded.
  unsigned char started_gui_ = 255;
};

class MWinScreens {
 public:
  MWinScreens(MWin* mwin, char fades);
  virtual ~MWinScreens();
  void Exit() { RemoveAllScreens(); }
  void RemoveAllScreens();

  // Overridden to register the program's screens with AddScreen; returning 0 makes SetupAllScreens
  // fail.
  virtual char SetupProgramScreens() { return 1; }
  virtual void PreScreensStartCB() {}
  virtual void PostScreensStartCB(euint) {}
  // Runs before the desktop is emptied, but GetCurrentScreen already answers the new screen.
  virtual void PreScreenChangeCB() {}
  virtual void PostScreenChangeCB(euint) {}
  virtual void PostScreensFinishCB() {}

  char SetupAllScreens();
  char AddScreen(euint id, MWinCollectionController* controller);
  void Start(char mode);
  void StartScreen(euint id, char mode);
  void StartOrGotoScreen(euint id);
  void GotoScreen(euint id, void* data);
  char GoBack();
  void ReloadCurrentScreen();
  void End(char mode);
  void Fade(char direction);
  // Blocks while it draws a fade through black; answers the number of steps drawn.
  int DoFade(char direction, double seconds);

  void SetCurrentScreen(euint id);
  void SetPreviousScreen(euint id);
  euint GetPreviousScreen() const;
  void SetFromScreen(euint id);
  euint GetFromScreen() const;
  euint GetCurrentScreen() const;
  char AreScreensOn() const;
  char AreOn() const;
  char Tick();
  void Render(MWinRenderStage stage);

  void PreChangingCB();
  void PostChangingCB();
  MWin* GetMWin() const { return mwin_; }
  EngScreens* GetEngScreens() const { return screens_; }

 private:
  // Created in the constructor and deleted in the destructor.
  EngScreens* screens_ = nullptr;
  char fades_;
  MWin* mwin_;
};

void MWinScreens_PreChangingCB(MWin* mwin, void* user);
void MWinScreens_PostChangingCB(MWin* mwin, void* user);
