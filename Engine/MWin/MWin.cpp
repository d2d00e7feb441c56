/*
 * Ties the device layer, the desktop and the popups together. Startup turns the toolkit on and
 * builds the graphics objects if a device is there; Shutdown takes them down again, and Destroy
 * then deletes what the constructor made. Input comes in through ProcessInput and goes on to the
 * desktop, after the pointer has been stored in screen and then in viewport coordinates, which the
 * hit tests read. Tick2 runs a waiting button callback or else ticks the desktop. RenderMain and
 * RenderPopups draw in separate passes, and the text methods place and scale strings for them.
 */
#include "MWin.h"

#include <sys/stat.h>

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "EngMenu.h"
#include "EngWhichDevice.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinDevice.h"
#include "MWinFonts.h"
#include "MWinScreens.h"
#include "MWinTextures.h"
#include "MWinWindow.h"
#include "Various.h"

namespace {
// How the engine's device switches reach the toolkit's layouts.
void HookSetScreenLayout(MWin* mwin, int layout) { mwin->SetScreenLayout(static_cast<EngLayout>(layout)); }
void HookUpdateOrientation(MWin* mwin) { mwin->UpdateOrientation(); }
// The constructor hands out the address of this table, so it has static lifetime instead of being
// a local there.
const EngWhichDeviceGuiHooks kDeviceHooks = {HookSetScreenLayout, HookUpdateOrientation};
}  // namespace

// Only builds the objects; the toolkit stays off, and refuses input and drawing, until Startup.
MWin::MWin(Game* game) : game_(game) {
  EngWhichDeviceSetGuiHooks(&kDeviceHooks);
  queue_collection_[0] = queue_window_[0] = queue_button_[0] = 0;
  clear_image_file_[0] = 0;
  for (auto& v : virtual_sizes_) {
    v[0] = 640;
    v[1] = 480;
  }
  // The settings must be zeroed before SetupStandardSettings fills them, or the standard values
  // would be wiped out.
  std::memset(&settings_, 0, sizeof(settings_));
  SetupStandardSettings(1);
  desktop_ = new MWinDesktop(this);
  DebugAssertAlt(desktop_ != nullptr, __PRETTY_FUNCTION__, "Could not create desktop");
  textures_ = new MWinTextures(this);
  DebugAssertAlt(textures_ != nullptr, __PRETTY_FUNCTION__, "Could not create textures");
  fonts_ = new MWinFonts(this);
  DebugAssertAlt(fonts_ != nullptr, __PRETTY_FUNCTION__, "Could not create fonts");
  PopupInit();
}

MWin::~MWin() { Destroy(); }

// May run twice, as when an explicit call is followed by the destructor: each pointer is nulled
// after its delete, and Shutdown is skipped once the toolkit is off. Shutdown has to come first
// because it still uses the desktop, the textures and the fonts.
void MWin::Destroy() {
  if (is_on_ == 1) Shutdown();
  delete desktop_;
  desktop_ = nullptr;
  // Forgotten but not deleted, since SetScreens merely stored a pointer made elsewhere.
  screens_ = nullptr;
  delete textures_;
  textures_ = nullptr;
  delete fonts_;
  fonts_ = nullptr;
  if (clear_image_) MWinDeviceFreeTexture(clear_image_);
  clear_image_ = nullptr;
}

// Exactly 1 means on. Another non-zero value is logged and answered as off.
char MWin::IsOn() const {
  if (is_on_ == 1) return 1;
  if (is_on_ != 0) DebugErrorAlt(__PRETTY_FUNCTION__, "m_is_on = %d.", is_on_);
  return 0;
}

char MWin::Startup() {
  if (IsOn()) DebugErrorAlt(__PRETTY_FUNCTION__, "MWin already on");
  // Set before the graphics objects are made, because CreateGraphicsObjects refuses to work while
  // the toolkit is off.
  is_on_ = 1;
  allow_input_ = 1;
  // Without a device the toolkit still starts, and CreateGraphicsObjects can be called once there
  // is one. A failure here is logged and does not stop the startup either.
  if (MWinDeviceOn()) {
    if (!CreateGraphicsObjects()) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create graphics objects");
  }
  UpdateOrientation();
  MWinPopupRegisterGoOnlineHandlers(this);
  return 1;
}

char MWin::Shutdown() {
  MWinPopupRegisterGoOnlineHandlers(nullptr);
  // The popup and the collections go while is_on_ is still 1, so whatever runs during their
  // removal finds the toolkit on.
  if (IsPopupOn()) PopupTurnOff();
  if (desktop_) desktop_->RemoveAllCollections();
  if (!IsOn()) DebugErrorAlt(__PRETTY_FUNCTION__, "MWin not on");
  DestroyGraphicsObjects();
  is_on_ = 0;
  num_messages_ = 0;
  queue_collection_[0] = queue_window_[0] = queue_button_[0] = 0;
  // Puts the pointer left of and above the 640 x 480 space until a new position arrives.
  screen_mouse_x_ = screen_mouse_y_ = -1;
  RenderNeeded();
  return 1;
}

// A failed step does not stop the ones after it, so a missing font still leaves textures and
// desktop usable; the answer is 0 if any step failed.
char MWin::CreateGraphicsObjects() {
  if (!IsOn()) return 0;
  char ok = 1;
  if (textures_ && !textures_->CreateTextures()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load textures");
    ok = 0;
  }
  if (fonts_ && !fonts_->CreateFonts()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load fonts");
    ok = 0;
  }
  if (desktop_ && !desktop_->CreateGraphicsObjects()) ok = 0;
  if (!CreateBgClearImage()) ok = 0;
  ButtonsChanged();
  return ok;
}

// Releases the device side only. The desktop, texture and font objects live on, so
// CreateGraphicsObjects can build everything again.
void MWin::DestroyGraphicsObjects() {
  if (textures_ && textures_->AreTexturesLoaded()) textures_->DestroyTextures();
  if (fonts_ && fonts_->AreFontsLoaded()) fonts_->DestroyGraphicsObjects();
  if (desktop_) desktop_->DestroyGraphicsObjects();
  if (clear_image_) MWinDeviceFreeTexture(clear_image_);
  // The null pointer also tells SetClearMethod that nothing is loaded, whatever name
  // clear_image_file_ still holds.
  clear_image_ = nullptr;
}

void MWin::SetScreens(MWinScreens* screens) {
  DebugAssertAlt(screens_ == nullptr, __PRETTY_FUNCTION__, "Screens already set");
  // The first screens object stays; a later one is not taken over.
  if (!screens_) screens_ = screens;
}

MWinScreens* MWin::GetScreens() const {
  DebugAssertAlt(screens_ != nullptr, __PRETTY_FUNCTION__, "No screens");
  return screens_;
}

// Having no screens is a normal state for this and the next three queries, which answer 0, whereas
// GetScreens asserts.
char MWin::AreScreensOn() const { return screens_ ? screens_->AreScreensOn() : 0; }
euint MWin::GetCurrentScreen() const { return screens_ ? screens_->GetCurrentScreen() : 0; }
euint MWin::GetPreviousScreen() const { return screens_ ? screens_->GetPreviousScreen() : 0; }
euint MWin::GetFromScreen() const { return screens_ ? screens_->GetFromScreen() : 0; }

Game* MWin::GetGame(char allow_null) const {
  // A caller that can cope without a game passes allow_null to keep the assertion from firing.
  if (!allow_null) DebugAssertAlt(game_ != nullptr, __PRETTY_FUNCTION__, "No game");
  return game_;
}

char MWin::SetClearMethod(MWinClearMethod method, const char* file) {
  if (method < 0 || static_cast<int>(method) >= 4) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid method");
    return 0;
  }
  // Leaving the background method frees its image at once and forgets the name, so choosing the
  // same file later loads it anew.
  if (method != MWIN_CLEAR_BACKGROUND) {
    if (clear_image_) MWinDeviceFreeTexture(clear_image_);
    clear_image_ = nullptr;
    clear_image_file_[0] = 0;
    settings_.clear_method = method;
    return 1;
  }
  // 255 characters and the terminator just fill the 256 bytes of clear_image_file_. A refused name
  // leaves the current clear method in force.
  if (!file || !file[0] || std::strlen(file) > 255) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Background image file name not ok");
    return 0;
  }
  struct stat st;
  if (stat(file, &st) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Background image file does not exist: <%s>", file);
    // Unlike a bad name, a missing file switches to clearing with a colour.
    settings_.clear_method = MWIN_CLEAR_COLOUR;
    return 0;
  }
  EngSafeStrcpy(settings_.background_image_file, file, sizeof(settings_.background_image_file));
  // Loads only when the toolkit is on and the image held is not already from this file. While the
  // toolkit is off the name is just stored, and CreateGraphicsObjects loads it later.
  if (IsOn() && !(clear_image_ && std::strcmp(clear_image_file_, file) == 0)) {
    settings_.clear_method = MWIN_CLEAR_BACKGROUND;
    return CreateBgClearImage();
  }
  settings_.clear_method = MWIN_CLEAR_BACKGROUND;
  return 1;
}

// Answers 1 when nothing needs loading: another clear method is set, or the settings supply a
// texture of their own, which RenderMain prefers to this image.
char MWin::CreateBgClearImage() {
  if (settings_.clear_method != MWIN_CLEAR_BACKGROUND) return 1;
  if (settings_.background_texture) return 1;
  if (clear_image_) MWinDeviceFreeTexture(clear_image_);
  clear_image_ = MWinDeviceLoadTexture(settings_.background_image_file, 0, 0, texture_load_mode_,
                                       "MWin clear image");
  if (!clear_image_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load background image <%s>",
                  settings_.background_image_file);
    // Without an image the method falls back to colour, so RenderMain still clears and the load is
    // not tried again until the method is set anew.
    settings_.clear_method = MWIN_CLEAR_COLOUR;
    return 0;
  }
  // The name is recorded only after a successful load, because SetClearMethod compares against it
  // to skip a reload.
  EngSafeStrcpy(clear_image_file_, settings_.background_image_file, sizeof(clear_image_file_));
  return 1;
}

// The user pointer is passed back with every event. A null callback turns the sounds off.
void MWin::SetSoundPlayCallback(void (*cb)(MWinSoundEvent, void*), void* user) {
  sound_cb_ = cb;
  sound_user_ = user;
}

void MWin::PlaySound(MWinSoundEvent e) {
  if (sound_cb_) sound_cb_(e, sound_user_);
}

// ---- input ----

char MWin::ProcessInput(EngDesktopInputType type, EngInputParm1 p1, EngInputParm2 p2) {
  // Refused input answers 0, the same as input nobody used.
  if (!IsOn() || !allow_input_) return 0;
  switch (type) {
    case ENG_INPUT_MOUSE_MOVE:
      // A pointer move carries its window position as floats.
      return MoveMouse(EngInputParmToFloat(p1), EngInputParmToFloat(p2));
    case ENG_INPUT_MOUSE_BUTTON:
      return ButtonPressed(static_cast<char>(p1), static_cast<char>(p2), 0);
    case ENG_INPUT_DOUBLE_CLICK:
      return ButtonDoubleClicked(static_cast<char>(p1));
    case ENG_INPUT_WHEEL:
      return MouseWheelMoved(static_cast<int>(p1));
    case ENG_INPUT_KEY_DOWN:
      // The keyboard switch holds back keys and characters only; pointer and wheel events still
      // pass.
      return allow_keyboard_input_ ? KeyDown(static_cast<int>(p1)) : 0;
    case ENG_INPUT_KEY_UP:
      return allow_keyboard_input_ ? KeyUp(static_cast<int>(p1)) : 0;
    case ENG_INPUT_CHARACTER:
      // The unsigned type keeps Latin-1 characters above 127 positive: 233 arrives as 233 and not
      // as -23.
      return allow_keyboard_input_ ? KeyDownUChar(static_cast<unsigned char>(p1)) : 0;
    default:
      return 0;
  }
}

char MWin::MoveMouse(float x, float y) {
  // The menu is asked first, with the unconverted window position. If it takes the move, the
  // stored pointer position stays as it was.
  if (EngMenuMouseMove(x, y)) return 1;
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return 0;
  }
  // The order matters: the viewport position is derived from the screen position, and the
  // desktop's hit tests need both to be current.
  MWinSeamWindowPosToRatioed(x, y, &screen_mouse_x_, &screen_mouse_y_);
  UpdateViewportMousePos();
  return desktop_->HandleMouseMove();
}

char MWin::ButtonPressed(char button, char down, char c) {
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return 0;
  }
  if (EngMenuMousePress(button, down)) return 1;
  // Only a press ends an edit, never a release. The answer 1 marks the press as used, so it does
  // not land on a screen that has just appeared.
  if (down && !EndEditingForPressElsewhere()) return 1;
  return desktop_->HandleButtonPressed(button, down, c);
}

// A text edit being edited keeps the pointer's focus. A press outside it
// ends the editing and then goes on to what lies under the pointer, so that
// one click on OK after typing presses OK. Answers 0 when the edit's end
// changed the screens: the press then belongs to nothing.
char MWin::EndEditingForPressElsewhere() {
  MWinButton* edit = desktop_->GetActiveButton();
  if (!edit || edit->GetType() != MWIN_BT_TEXT_EDIT || !edit->IsTextBeingEdited() ||
      edit->IsMouseVieportCursorInButton()) {
    return 1;
  }
  MWinWindow* window = edit->GetWindow();
  MWinID cid, wid, bid;
  // The ids are copied because ending the edit may delete the button, its window and its
  // collection, after which none of these pointers may be followed. A missing parent gives an
  // empty id.
  MWinCopyID(cid, window && window->GetCollection() ? window->GetCollection()->GetID() : "");
  MWinCopyID(wid, window ? window->GetID() : "");
  MWinCopyID(bid, edit->GetID());
  // Ending the edit re-evaluates the pointer (ButtonsChanged), which
  // activates the window and the button under it.
  edit->TextEditTurnOffEditing(0);
  // The old pointer is only compared, not followed. If the toolkit was turned off, or the ids now
  // lead to nothing or to another button, the answer is 0.
  return IsOn() && desktop_ && GetButtonFromIDs(cid, wid, bid, 0) == edit;
}

char MWin::ButtonDoubleClicked(char button) {
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return 0;
  }
  return desktop_->HandleMouseButtonDoubleClicked(button);
}

char MWin::MouseWheelMoved(int delta) {
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return 0;
  }
  return desktop_->HandleMouseWheel(delta);
}

char MWin::KeyDown(int key) {
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return 0;
  }
  return desktop_->HandleKeyDown(key);
}

char MWin::KeyUp(int key) {
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return 0;
  }
  return desktop_->HandleKeyUp(key);
}

char MWin::KeyDownUChar(unsigned char c) {
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return 0;
  }
  return desktop_->HandleKeyDownUChar(c);
}

// Calls do not nest: after two calls with 0, the second of them logged, a single call with 1
// allows input again.
void MWin::AllowInput(char allow) {
  if (!allow && !allow_input_) DebugErrorAlt(__PRETTY_FUNCTION__, "Already disallowed.");
  allow_input_ = allow;
}

// Only the active window is told, and without one there is nothing to cancel.
void MWin::CancelMouseButtonDown() {
  MWinWindow* w = desktop_ ? desktop_->GetActiveWindow() : nullptr;
  if (w) w->HandleMouseButtonPressCanceled();
}

// Once set, this callback replaces the platform's cursor query in ButtonsChanged; a and b are
// handed back to it as they are.
void MWin::SetGetCursorPosCB(void (*cb)(int*, int*, void*, void*), void* a, void* b) {
  cursor_cb_ = cb;
  cursor_a_ = a;
  cursor_b_ = b;
}

// Gives the viewport position, not the screen position. Either pointer may be null, and while the
// toolkit is off neither is written.
char MWin::GetMousePos(float* x, float* y) const {
  if (!IsOn()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not On");
    return 0;
  }
  if (x) *x = viewport_mouse_x_;
  if (y) *y = viewport_mouse_y_;
  return 1;
}

// The rectangle is copied, so the caller need not keep it. Null switches back to the whole screen.
void MWin::SetCurrentActiveViewport(const MWinViewportRect* vp) {
  if (!vp) {
    viewport_on_ = 0;
  } else {
    viewport_on_ = 1;
    viewport_ = *vp;
  }
  UpdateViewportMousePos();
}

// Maps the screen position so that the active viewport spans 640 x 480. With a viewport at x 320
// that is 320 wide, screen x 480 becomes (480 - 320) * 640 / 320 = 320. A viewport without width
// or height is ignored, which also avoids dividing by zero.
void MWin::UpdateViewportMousePos() {
  if (viewport_on_ && viewport_.width > 0 && viewport_.height > 0) {
    viewport_mouse_x_ = (screen_mouse_x_ - viewport_.x) * 640.0f / viewport_.width;
    viewport_mouse_y_ = (screen_mouse_y_ - viewport_.y) * 480.0f / viewport_.height;
  } else {
    viewport_mouse_x_ = screen_mouse_x_;
    viewport_mouse_y_ = screen_mouse_y_;
    float m = EngMenuIsOn() ? static_cast<float>(EngMenuGetMenuBarHeight()) : 0.0f;
    // The area below the menu bar is stretched to the full 480. With a bar of 24, y 24 becomes 0,
    // 252 becomes 228 * 480 / 456 = 240, and 480 stays 480.
    if (m > 0) viewport_mouse_y_ = (screen_mouse_y_ - m) * 480.0f / (480.0f - m);
  }
}

namespace {
// The left and top edges belong to the area, the right and bottom ones do not, so neighbours never
// both claim a point: x 10 with width 20 covers 10 up to but not including 30. A null area is
// never hit.
char PointInArea(float px, float py, const Dimension* area, const Dimension* offset) {
  if (!area) return 0;
  float x = area->x, y = area->y;
  if (offset) {
    x += offset->x;
    y += offset->y;
  }
  return px >= x && px < x + area->width && py >= y && py < y + area->height;
}
}  // namespace

char MWin::IsMouseViewportCursorInArea(const Dimension* area, const Dimension* offset) const {
  return PointInArea(viewport_mouse_x_, viewport_mouse_y_, area, offset);
}

char MWin::IsMouseScreenCursorInArea(const Dimension* area, const Dimension* offset) const {
  return PointInArea(screen_mouse_x_, screen_mouse_y_, area, offset);
}

// A viewport is given in screen coordinates, so it is tested against the screen position and not
// the one already mapped into a viewport.
char MWin::IsMouseCursorInViewport(const MWinViewportRect* vp) const {
  if (!vp) return 0;
  Dimension d{vp->x, vp->y, vp->width, vp->height};
  return PointInArea(screen_mouse_x_, screen_mouse_y_, &d, nullptr);
}

// ---- look-up ----

MWinCollection* MWin::GetCollectionFromID(const char* id, char report) const {
  return desktop_ ? desktop_->GetCollectionFromID(id, report) : nullptr;
}

// Goes down from collection to window and answers null at the first level that fails; report
// decides whether failures are logged.
MWinWindow* MWin::GetWindowFromIDs(const char* collection, const char* window, char report) const {
  if (MWinIsIDEmpty(window)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No Window ID");
    return nullptr;
  }
  MWinCollection* c = GetCollectionFromID(collection, report);
  return c ? c->GetWindowFromID(window, report) : nullptr;
}

MWinButton* MWin::GetButtonFromIDs(const char* collection, const char* window, const char* button,
                                   char report) const {
  if (MWinIsIDEmpty(button)) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "No Button ID");
    return nullptr;
  }
  MWinWindow* w = GetWindowFromIDs(collection, window, report);
  return w ? w->GetButtonFromID(button, report) : nullptr;
}

char MWin::SetButtonCallback(const char* collection, const char* window, const char* button,
                             MWIN_BUTTON_CB cb, int i1, int i2) {
  // Looked up without reporting, as the failure is logged below with both ids.
  MWinButton* b = GetButtonFromIDs(collection, window, button, 0);
  if (!b) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find button %s:%s", MWinDisplayID(window),
                  MWinDisplayID(button));
    return 0;
  }
  return b->SetCallback(cb, i1, i2, 1);
}

// ---- the message queue ----

char MWin::AddMessageToQueue(const char* collection, const char* window, const char* button,
                             MWinMessageNum num) {
  if (MWinIsIDEmpty(collection) || MWinIsIDEmpty(window) || MWinIsIDEmpty(button)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "ID(s) invalid");
    return 0;
  }
  // There is one slot. A message that is still waiting is kept and the new one refused.
  if (num_messages_ > 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Queue not empty");
    return 0;
  }
  // The count is raised only after all three ids are copied, so a failed copy leaves the slot
  // counted as empty. Ids are stored rather than a pointer because the button may be gone by the
  // time the message is processed.
  if (!MWinCopyID(queue_collection_, collection) || !MWinCopyID(queue_window_, window) ||
      !MWinCopyID(queue_button_, button)) {
    return 0;
  }
  queue_num_ = num;
  num_messages_ = 1;
  return 1;
}

// Answers 1 when a message was taken off and its button found, else 0.
char MWin::ProcessQueueMessages() {
  if (num_messages_ == 0) return 0;
  if (num_messages_ != 1) DebugErrorAlt(__PRETTY_FUNCTION__, "Num messages != 1");
  // Take the message off first: the callback may queue another one.
  MWinID c, w, b;
  MWinCopyID(c, queue_collection_);
  MWinCopyID(w, queue_window_);
  MWinCopyID(b, queue_button_);
  MWinMessageNum num = queue_num_;
  num_messages_ = 0;
  queue_collection_[0] = queue_window_[0] = queue_button_[0] = 0;
  MWinButton* button = GetButtonFromIDs(c, w, b, 1);
  if (!button) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "mwinp->GetButtonFromIDs() failed [%s, %s, %s]", c, w, b);
    return 0;
  }
  // Only message number 0 runs the callback; another number is used up without effect.
  if (num == 0) button->CallCallback();
  return 1;
}

void MWin::RemoveAnyQueuedMessagesForButton(MWinButton* b, MWinWindow* w, MWinCollection* c) {
  if (!b || !w || !c) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  MWinButton* found = w->GetButtonFromID(b->GetID(), 0);
  // A control's own child button (a script text's scrollbar) is in no group.
  if (found && found != b) {
    // Ids are not unique, so another button may answer to this id; that is
    // worth a log line, but the queued message is still matched by identity.
    for (MWinButton* x = w->GetFirstButton(); x; x = w->GetNextButton(x)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "(%s) [w:%s] [b:%s]", c->GetID(), w->GetID(), x->GetID());
    }
    DebugStandardError(__PRETTY_FUNCTION__, IERR);
  }
  // The slot holds ids, so all three must agree before the message is dropped. Its callback then
  // never runs.
  if (num_messages_ > 0 && std::strcmp(queue_collection_, c->GetID()) == 0 &&
      std::strcmp(queue_window_, w->GetID()) == 0 && std::strcmp(queue_button_, b->GetID()) == 0) {
    num_messages_ = 0;
    queue_collection_[0] = queue_window_[0] = queue_button_[0] = 0;
  }
}

char MWin::Tick2() {
  PopupTick();
  // A web address opened from a screen: no browser started is told here.
  VariousGoOnlineTick(this);
  // A handled message ends the tick, so the desktop is not ticked right after a callback that may
  // have changed it.
  if (ProcessQueueMessages()) return 1;
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return 0;
  }
  return desktop_->Tick();
}

// ---- drawing ----

void MWin::RenderMain() {
  if (!MWinDeviceOn() || !IsOn() || !render_on_) return;
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return;
  }
  // The answer has to be kept and given to the matching MWinDeviceEnd2D.
  char switched = MWinDeviceBegin2D();
  switch (settings_.clear_method) {
    case MWIN_CLEAR_BACKGROUND: {
      // A texture from the settings wins over the image loaded from file, in step with
      // CreateBgClearImage, which loads none in that case.
      EngTexture* t = settings_.background_texture ? settings_.background_texture : clear_image_;
      if (t) MWinDeviceDrawTexturePart(t, 0, 0, 640, 480, 0, 0, 1, 1, ColourRGBA{1, 1, 1, 1});
      break;
    }
    case MWIN_CLEAR_COLOUR_AND_DEPTH:
      MWinDeviceClear(1);
      break;
    case MWIN_CLEAR_COLOUR:
      MWinDeviceClear(0);
      break;
    // With any other method nothing is cleared, and the GUI is drawn over what is already there.
    default:
      break;
  }
  desktop_->RenderAllExceptPopupCollection();
  MWinDeviceEnd2D(switched);
}

// Answers 1 only when a popup collection was there and could be drawn.
char MWin::RenderPopups() {
  if (!MWinDeviceOn() || !IsOn() || !render_on_ || !popup_collection_ || !desktop_) return 0;
  char switched = MWinDeviceBegin2D();
  desktop_->RenderPopupCollection();
  MWinDeviceEnd2D(switched);
  return 1;
}

void MWin::RenderText(int font, MWinTextAlign align, float margin, const Dimension* area,
                      const Dimension* offset, const ENG_CHAR* text, char c, char prepare,
                      char fit) {
  // Without an area there is nowhere to draw, so the call does nothing.
  if (!area) return;
  RenderTextPart(font, align, margin, area->x, area->y, area->width, area->height, offset, text, 0, c,
                 prepare, fit);
}

void MWin::RenderText(int font, MWinTextAlign align, float margin, float x, float y, float w,
                      float h, const Dimension* offset, const ENG_CHAR* text, char c, char prepare,
                      char fit) {
  RenderTextPart(font, align, margin, x, y, w, h, offset, text, 0, c, prepare, fit);
}

// Works out an anchor point from the box, the offset and the alignment, squeezes the font if asked
// to, and draws centred on the middle of the box's height. The unnamed character is not used.
void MWin::RenderTextPart(int font, MWinTextAlign align, float margin, float x, float y, float w,
                          float h, const Dimension* offset, const ENG_CHAR* text, int count, char,
                          char prepare, char fit) {
  EngFont* f = fonts_ ? fonts_->GetFont(font) : nullptr;
  if (!f || !text || !text[0] || !MWinDeviceOn()) return;
  margin *= MWinSeamWidescreenRatio();
  if (offset) {
    x += offset->x;
    y += offset->y;
  }
  float sx = 1, sy = 1;
  char scaled = 0;
  if (fit) {
    // Centred text keeps the margin on both sides, other text on one: a width of 200 and a margin
    // of 10 leave 180 or 190.
    float room = align == MWIN_ALIGN_CENTRE ? w - 2 * margin : w - margin;
    float width = MWinDeviceFontStringWidth(f, text, count);
    // Text is only ever narrowed, never widened to fill the box. With room 190, a string 380 wide
    // gets half the horizontal scale while its height stays. The test for a positive width guards
    // the division.
    if (width >= room && width > 0) {
      MWinDeviceFontGetScale(f, &sx, &sy);
      MWinDeviceFontSetScale(f, sx * room / width, sy);
      scaled = 1;
    }
  }
  float ax = align == MWIN_ALIGN_LEFT ? x + margin : align == MWIN_ALIGN_CENTRE ? x + w / 2 : x + w;
  if (prepare) MWinDeviceFontPrepare();
  MWinDeviceFontDraw(f, ax, y + h / 2, align, text, count);
  if (prepare) MWinDeviceFontRestore();
  // The scale belongs to the font, which other texts share, so it must be put back or they would
  // be drawn squeezed too.
  if (scaled) MWinDeviceFontSetScale(f, sx, sy);
}

void MWin::RenderMultilineText(int font, MWinTextAlign align, float margin, const Dimension* area,
                               const Dimension* offset, const ENG_CHAR* text, char, char prepare,
                               char) {
  EngFont* f = fonts_ ? fonts_->GetFont(font) : nullptr;
  if (!f || !area || !text || !text[0] || !MWinDeviceOn()) return;
  // The anchor depends on the alignment. An area at x 100 with width 200 and margin 10 gives 110
  // for left, 200 for centre and 290 for right.
  float x = align == MWIN_ALIGN_LEFT     ? area->x + margin
            : align == MWIN_ALIGN_CENTRE ? area->x + area->width / 2
                                         : area->x + area->width - margin;
  // Lines start from the top of the area, where RenderTextPart centres its single line in the
  // height.
  float y = area->y;
  if (offset) {
    x += offset->x;
    y += offset->y;
  }
  if (prepare) MWinDeviceFontPrepare();
  MWinDeviceFontMultiline(f, x, y, area->width, area->height, align, text);
  if (prepare) MWinDeviceFontRestore();
}

void MWin::RenderNeeded() { MWinSeamRenderNeeded(); }

// ---- other ----

void MWin::ButtonsChanged() {
  if (!desktop_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No desktop");
    return;
  }
  UpdateLayoutSettings();
  // The last known position is the starting value and stays in use if no cursor position can be
  // had.
  float x = screen_mouse_x_, y = screen_mouse_y_;
  int ix = 0, iy = 0;
  if (cursor_cb_) {
    cursor_cb_(&ix, &iy, cursor_a_, cursor_b_);
    MWinSeamWindowPosToRatioed(static_cast<float>(ix), static_cast<float>(iy), &x, &y);
  } else if (MWinSeamGetCursorPos(&ix, &iy)) {
    MWinSeamWindowPosToRatioed(static_cast<float>(ix), static_cast<float>(iy), &x, &y);
  }
  screen_mouse_x_ = x;
  screen_mouse_y_ = y;
  UpdateViewportMousePos();
  // The pointer position is already ratioed here; move as if it had just
  // arrived so that the collection, window and button under it activate.
  desktop_->HandleMouseMove();
  // The collection changes between two moves, so that the second one is handled with the newly
  // active collection.
  desktop_->ActivateCollectionUnderMouse();
  desktop_->HandleMouseMove();
  RenderNeeded();
}

void MWin::NewLanguageSet() {
  if (!desktop_) return;
  for (MWinCollection* c = desktop_->GetFirstCollection(); c; c = c->GetNext()) {
    for (int i = 0; i < c->GetNumWindows(); i++) c->GetNthWindow(i)->NewLanguageSet();
  }
}

// An active button is not enough; it must be a text edit whose editing has been switched on.
char MWin::IsTextBeingEdited() const {
  MWinButton* b = desktop_ ? desktop_->GetActiveButton() : nullptr;
  return b && b->GetType() == MWIN_BT_TEXT_EDIT && b->IsTextBeingEdited();
}

void MWin::WindowResized() {
  DebugErrorAlt(__PRETTY_FUNCTION__, "Do not call. Recreate screen or windows instead.");
}

char MWin::SetupDefaultFont() {
  static const char* kFile = "MWinDefaultFont.ttf";
  MWinFontParams params;
  // Whatever is not set below reaches the font registry as zero.
  std::memset(&params, 0, sizeof(params));
  params.channels = 0;
  params.size_b = 32;
  params.first_char = 32;
  params.last_char = 254;
  params.metrics[0] = 0.11f;
  params.metrics[1] = 0.15f;
  params.metrics[2] = -2.0f;
  if (!fonts_ || !fonts_->AddStandardFont(kFile, &params)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load font <%s>", kFile);
    return 0;
  }
  return 1;
}

// Result 0 is a popup's Cancel, or the No of a two-button popup. The other results, 1, 2 and 3,
// leave the program running, and the user pointer is ignored, so null will do.
void MWinCloseProgramCB(char result, void*) {
  if (result == 0) MWinSeamCloseProgram();
}
