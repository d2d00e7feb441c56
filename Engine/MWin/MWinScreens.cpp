/*
 * Runs a program's screens one at a time. A switch stops the old controller, runs the pre-change
 * callback, lets the new controller build and start its collection, then runs the post-change
 * callback. EngScreens keeps the list, the current id and index, and are_on_, which gates Tick and
 * Render. MWinScreens hands itself over as the owner, so the callbacks lead back to its hooks and
 * the desktop is emptied between two screens. SetupAllScreens has to run first, since it registers
 * those callbacks and fills the list, and a current screen must be set before Start.
 */
#include "MWinScreens.h"

#include "EngDebug.h"
#include "EngMainClock.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinDesktop.h"
#include "MWinDevice.h"
#include "MWinSeam.h"

// Caches the window system and the game from the manager, so it has to be called again if the
// manager changes. A null manager clears all three pointers after the assert.
void MWinCollectionController::SetScreens(MWinScreens* screens) {
  screens_ = screens;
  DebugAssertAlt(screens && screens->GetMWin(), __PRETTY_FUNCTION__, "No mwinp");
  mwin_ = screens ? screens->GetMWin() : nullptr;
  game_ = mwin_ ? mwin_->GetGame(1) : nullptr;
}

// ---- EngScreens ----

EngScreens::EngScreens(MWin* mwin, void* owner) : mwin_(mwin), owner_(owner) {
  if (!mwin_) DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
}

// RemoveAll calls into the controllers, so they must still exist when the registry is destroyed.
EngScreens::~EngScreens() { RemoveAll(); }

void EngScreens::Exit() {
  RemoveAll();
  current_index_ = -1;
  current_id_ = 0;
  are_on_ = 0;
}

// Id 0 marks an emptied slot and stands for "no screen", so it is never reported as registered.
char EngScreens::IsRegistered(euint id) const {
  if (id == 0) return 0;
  for (const EngScreen& s : screens_) {
    if (s.id == id) return 1;
  }
  return 0;
}

// A duplicate id is refused and the first registration stays. The controller is only referenced;
// the registry never deletes it.
char EngScreens::Add(euint id, MWinCollectionController* controller) {
  if (IsRegistered(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Screen [%s] already exists.", EngGetFourCharIDAsString(id));
    return 0;
  }
  screens_.push_back(EngScreen{id, controller, 0, 0, -1});
  return 1;
}

void EngScreens::RemoveScreen(int index) {
  if (index < 0 || index >= static_cast<int>(screens_.size())) return;
  EngScreen& s = screens_[index];
  if (s.controller) {
    // A controller that was never given its manager through SetScreens is reported, and its
    // RemoveVars is not called.
    if (!s.controller->GetScreens()) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad controller_p");
    } else {
      s.controller->RemoveVars();
    }
  }
  // The slot is blanked instead of erased, so the indexes of the other screens, current_index_
  // among them, stay valid.
  s = EngScreen{0, nullptr, 0, 0, -1};
}

void EngScreens::RemoveAll() {
  for (int i = 0; i < static_cast<int>(screens_.size()); i++) RemoveScreen(i);
  screens_.clear();
  current_index_ = -1;
  current_id_ = 0;
}

// Sets the index to -1 before searching, so it is defined on failure too. The pointer returned
// leads into the vector and may dangle after the next Add or RemoveAll.
EngScreen* EngScreens::GetScreenFromID(euint id, int* index) {
  if (index) *index = -1;
  for (size_t i = 0; i < screens_.size(); i++) {
    if (id != 0 && screens_[i].id == id) {
      if (index) *index = static_cast<int>(i);
      return &screens_[i];
    }
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Screen [%s] not found.", EngGetFourCharIDAsString(id));
  return nullptr;
}

char EngScreens::SetCurrentScreenID(euint id) {
  // The old choice is dropped before the lookup, so an unknown id leaves no current screen at all.
  current_id_ = 0;
  current_index_ = -1;
  int index;
  if (!GetScreenFromID(id, &index)) return 0;
  current_index_ = index;
  current_id_ = id;
  return 1;
}

void EngScreens::ResetCurrent() {
  current_id_ = 0;
  current_index_ = -1;
}

EngScreen* EngScreens::Current() {
  if (current_index_ < 0 || current_index_ >= static_cast<int>(screens_.size())) return nullptr;
  return &screens_[current_index_];
}

const EngScreen* EngScreens::Current() const {
  return const_cast<EngScreens*>(this)->Current();
}

void EngScreens::SetPreviousScreenID(euint id) {
  EngScreen* s = Current();
  // An unregistered id is stored as 0, which GoBack then refuses as a target.
  if (s) s->previous_id = IsRegistered(id) ? id : 0;
}

void EngScreens::SetFromScreenID(euint id) {
  EngScreen* s = Current();
  if (s) s->from_id = IsRegistered(id) ? id : 0;
}

euint EngScreens::GetPreviousScreenID() const {
  const EngScreen* s = Current();
  return s ? s->previous_id : 0;
}

euint EngScreens::GetFromScreenID() const {
  const EngScreen* s = Current();
  return s ? s->from_id : 0;
}

void EngScreens::PreChange() {
  if (pre_change_cb_) pre_change_cb_(mwin_, owner_);
}

void EngScreens::PostChange() {
  if (post_change_cb_) post_change_cb_(mwin_, owner_);
}

void EngScreens::StartCurrent(void* data) {
  if (!mwin_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return;
  }
  if (!mwin_->IsOn()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "MWin is not on");
    return;
  }
  EngScreen* s = Current();
  if (!s) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No start screen set.");
    return;
  }
  DebugAssertAlt(s->controller != nullptr, __PRETTY_FUNCTION__, "No controller");
  if (!s->controller) return;
  MWinCollectionController* c = s->controller;
  c->CreateCollection(mwin_);
  // Set before StartingCB, so a controller that asks whether the screens are on, or turns them off
  // from there, meets the right state.
  are_on_ = 1;
  c->StartingCB(data);
  mwin_->ButtonsChanged();
  // A new screen is drawn at once even when nothing on it moves.
  MWinSeamRenderNeeded();
}

void EngScreens::StopCurrent() {
  EngScreen* s = Current();
  if (s && s->controller) s->controller->RemoveVars();
}

// A negative mode starts the GUI only if it is off, 0 leaves it alone and a positive mode always
// calls Startup. started_gui_ remembers the outcome for a later TurnOff with a negative mode.
void EngScreens::TurnOn(char mode) {
  if (are_on_) return;
  if (mwin_) {
    char ok = 1;
    if (mode < 0) {
      if (!mwin_->IsOn()) {
        ok = mwin_->Startup();
        started_gui_ = 1;
      } else {
        started_gui_ = 0;
      }
    } else if (mode == 0) {
      started_gui_ = 0;
    } else {
      ok = mwin_->Startup();
      started_gui_ = 1;
    }
    if (!ok) DebugExitPopupAlt(__PRETTY_FUNCTION__, "Could not start the user interface");
  }
  PreChange();
  StartCurrent(nullptr);
  PostChange();
}

// A negative mode shuts the GUI down only if TurnOn started it, 0 keeps it, and 1 or more always
// shuts it down. Only mode 2 also forgets the current screen; otherwise a later TurnOn resumes the
// same one.
void EngScreens::TurnOff(char mode) {
  if (!are_on_) return;
  // Must come before the shutdown, so the controller lets go of its variables while the GUI still
  // exists.
  StopCurrent();
  if (started_gui_ == 255) DebugStandardError(__PRETTY_FUNCTION__, IERR);
  if (mwin_) {
    if (mode < 0) {
      if (started_gui_ == 1) mwin_->Shutdown();
    } else if (mode >= 1) {
      mwin_->Shutdown();
      if (mode == 2) ResetCurrent();
    }
  }
  started_gui_ = 255;
  are_on_ = 0;
  // What lay under the screens shows again.
  MWinSeamRenderNeeded();
}

void EngScreens::GotoScreen(euint id, void* data) {
  euint old_id = current_id_;
  int index;
  // Looked up before anything is stopped, so an unknown id leaves the running screen untouched.
  if (!GetScreenFromID(id, &index)) return;
  // StopCurrent acts on whatever is current, so it has to run before the id changes.
  StopCurrent();
  SetCurrentScreenID(id);
  euint prev = IsRegistered(old_id) ? old_id : 0;
  // Both links point to the screen just left. Going from A to B to C gives B the previous screen
  // A, and C the previous screen B.
  screens_[index].previous_id = prev;
  screens_[index].from_id = prev;
  PreChange();
  StartCurrent(data);
  PostChange();
}

char EngScreens::GoBack() {
  EngScreen* s = Current();
  euint target = s ? s->previous_id : 0;
  euint old_id = current_id_;
  int index;
  if (!IsRegistered(target)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Screen [%s] not found.", EngGetFourCharIDAsString(target));
    return 0;
  }
  GetScreenFromID(target, &index);
  StopCurrent();
  SetCurrentScreenID(target);
  // Only from_id changes here; previous_id keeps its older link so that the way back continues.
  // After A, B, C, going back from C gives B the from screen C but leaves its previous screen A,
  // so the next GoBack reaches A.
  screens_[index].from_id = IsRegistered(old_id) ? old_id : 0;
  PreChange();
  StartCurrent(nullptr);
  PostChange();
  return 1;
}

// Builds the current screen anew with null start data. Its previous and from links are kept.
void EngScreens::ReloadCurrentScreen() {
  StopCurrent();
  PreChange();
  StartCurrent(nullptr);
  PostChange();
  if (mwin_) mwin_->ButtonsChanged();
}

char EngScreens::Tick() {
  if (!are_on_) return 0;
  EngScreen* s = Current();
  if (s && s->controller) s->controller->TickCB();
  // TickCB may have turned the screens off, and perhaps the GUI with them, so the flag is read
  // again before going on. The main tick callback gets the same check.
  if (!are_on_) return 0;
  if (main_tick_cb_) {
    main_tick_cb_(mwin_, owner_);
    if (!are_on_) return 1;
  }
  if (mwin_) mwin_->Tick2();
  return 1;
}

void EngScreens::Render(MWinRenderStage stage) {
  if (!are_on_) return;
  EngScreen* s = Current();
  if (s && s->controller) s->controller->RenderCB(stage);
}

// ---- MWinScreens ----

void MWinScreens_PreChangingCB(MWin*, void* user) {
  DebugAssertAlt(user != nullptr, __PRETTY_FUNCTION__, "No user data");
  if (user) static_cast<MWinScreens*>(user)->PreChangingCB();
}

void MWinScreens_PostChangingCB(MWin*, void* user) {
  DebugAssertAlt(user != nullptr, __PRETTY_FUNCTION__, "No user data");
  if (user) static_cast<MWinScreens*>(user)->PostChangingCB();
}

MWinScreens::MWinScreens(MWin* mwin, char fades) : fades_(fades), mwin_(mwin) {
  DebugAssertAlt(mwin != nullptr, __PRETTY_FUNCTION__, "No m_mwinp");
  screens_ = new EngScreens(mwin, this);
  // Registers with the window system as soon as the registry exists.
  if (mwin_) mwin_->SetScreens(this);
}

MWinScreens::~MWinScreens() {
  RemoveAllScreens();
  delete screens_;
  screens_ = nullptr;
}

void MWinScreens::RemoveAllScreens() {
  if (screens_) screens_->RemoveAll();
}

char MWinScreens::SetupAllScreens() {
  if (!screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  // Emptying the list first lets the setup run again without its ids being refused as duplicates.
  RemoveAllScreens();
  screens_->RegisterPreChangeCallback(MWinScreens_PreChangingCB);
  screens_->RegisterPostChangeCallback(MWinScreens_PostChangingCB);
  if (!SetupProgramScreens()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not setup program's screens");
    return 0;
  }
  return 1;
}

char MWinScreens::AddScreen(euint id, MWinCollectionController* controller) {
  if (!screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  return screens_->Add(id, controller);
}

void MWinScreens::PreChangingCB() {
  // The new id is already set when this runs, so 0 means that no screen is about to start, and the
  // desktop is left as it is.
  if (!screens_ || screens_->GetCurrentScreenID() == 0) return;
  PreScreenChangeCB();
  // The old controller has already had RemoveVars, and the new one has not built its collection
  // yet, so nothing of either is lost here.
  if (mwin_ && mwin_->GetDesktop()) mwin_->GetDesktop()->RemoveAllCollections();
}

void MWinScreens::PostChangingCB() {
  if (screens_) PostScreenChangeCB(screens_->GetCurrentScreenID());
}

void MWinScreens::Fade(char direction) {
  if (fades_) DoFade(direction, 0.15);
}

// A negative direction darkens from 0 to 1, any other brightens from 1 to 0. One frame is drawn
// and timed first to find the step count: with 0.15 seconds and a frame of 0.02 the quotient is
// 7.5, so 7 steps of 1/7 follow. A frame longer than the whole fade gives no steps.
int MWinScreens::DoFade(char direction, double seconds) {
  if (seconds <= 0 || eng_main_frame_rate <= 1) return 0;
  float start_level = direction < 0 ? 0.0f : 1.0f;
  double t0 = EngMainUpdateCurrentTime();
  if (!MWinSeamRenderProgramFrame()) return 0;
  MWinDeviceDarkenScreen(start_level);
  MWinSeamSwapBuffers();
  double frame = EngMainUpdateCurrentTime() - t0;
  if (frame <= 0) return 0;
  double n_d = seconds / frame;
  // Keeps a tiny frame time from giving a count that does not fit the int or a loop that takes far
  // too long.
  if (n_d > 1000000) return 0;
  int n = static_cast<int>(n_d);
  double start = EngMainUpdateCurrentTime();
  float level = 0;
  for (int i = 0; i < n; i++) {
    level += 1.0f / static_cast<float>(n);
    if (level > 1) level = 1;
    // When frames turn out slower than the measured one, the fade jumps to its end level after
    // twice the planned time, 0.3 seconds for 0.15.
    if (EngMainUpdateCurrentTime() - start > 2 * seconds) level = 1;
    MWinSeamRenderProgramFrame();
    MWinDeviceDarkenScreen(direction < 0 ? level : 1 - level);
    MWinSeamSwapBuffers();
  }
  return n;
}

void MWinScreens::Start(char mode) {
  if (!screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  Fade(-1);
  PreScreensStartCB();
  screens_->TurnOn(mode);
  PostScreensStartCB(screens_->GetCurrentScreenID());
  Fade(1);
}

void MWinScreens::StartScreen(euint id, char mode) {
  if (!screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  screens_->SetCurrentScreenID(id);
  Fade(-1);
  PreScreensStartCB();
  screens_->TurnOn(mode);
  Fade(1);
}

void MWinScreens::StartOrGotoScreen(euint id) {
  // TurnOn does nothing while the screens are on, so a running set has to be switched with
  // GotoScreen instead.
  if (AreScreensOn()) {
    GotoScreen(id, nullptr);
  } else {
    StartScreen(id, -1);
  }
}

void MWinScreens::GotoScreen(euint id, void* data) {
  if (!mwin_ || !screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  // An open popup holds pointers to the collections it deactivated and restores them when it
  // closes. The switch removes the collections, so the popup has to close first.
  if (mwin_->IsPopupOn()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Called when a popup was on. Turning popup off...");
    mwin_->PopupTurnOff();
  }
  Fade(-1);
  screens_->GotoScreen(id, data);
  Fade(1);
}

char MWinScreens::GoBack() {
  if (!screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  Fade(-1);
  char r = screens_->GoBack();
  Fade(1);
  return r;
}

void MWinScreens::ReloadCurrentScreen() {
  if (!screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  screens_->ReloadCurrentScreen();
}

void MWinScreens::End(char mode) {
  if (!screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  Fade(-1);
  screens_->TurnOff(mode);
  // If TurnOff kept the GUI running, the last screen's collection would still be on the desktop.
  // IsOn is asked because TurnOff may just have shut the GUI down.
  if (mwin_ && mwin_->IsOn() && mwin_->GetDesktop()) mwin_->GetDesktop()->RemoveAllCollections();
  PostScreensFinishCB();
  Fade(1);
}

void MWinScreens::SetCurrentScreen(euint id) {
  if (screens_) screens_->SetCurrentScreenID(id);
}
void MWinScreens::SetPreviousScreen(euint id) {
  if (screens_) screens_->SetPreviousScreenID(id);
}
euint MWinScreens::GetPreviousScreen() const {
  return screens_ ? screens_->GetPreviousScreenID() : 0;
}
void MWinScreens::SetFromScreen(euint id) {
  if (screens_) screens_->SetFromScreenID(id);
}
euint MWinScreens::GetFromScreen() const { return screens_ ? screens_->GetFromScreenID() : 0; }
euint MWinScreens::GetCurrentScreen() const {
  if (!screens_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  return screens_->GetCurrentScreenID();
}
char MWinScreens::AreScreensOn() const { return screens_ ? screens_->AreOn() : 0; }
char MWinScreens::AreOn() const { return mwin_ && mwin_->IsOn() && AreScreensOn(); }
char MWinScreens::Tick() { return screens_ ? screens_->Tick() : 0; }
void MWinScreens::Render(MWinRenderStage stage) {
  if (screens_) screens_->Render(stage);
}
