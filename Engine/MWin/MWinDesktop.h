// The desktop (the list of collections under MWin) and the collection (what a
// screen shows: windows, an optional background, viewport and area, and the
// rules that decide which window is active and sees the input).
#pragma once

#include "MWinTypes.h"

struct MWinWindowCreateInfo;

// Every collection is a node in its desktop's doubly linked list and also keeps its own window
// lists, one head per layout. The setters defined inline below just store values, so their effect
// shows when later input, tick or render calls read the fields.
class MWinCollection {
 public:
  MWinCollection(MWin* mwin, const char* id, MWinDesktop* desktop);
  ~MWinCollection();

  void Activate();
  void Deactivate();
  char IsActive() const { return active_; }

  MWinWindow* AddWindow(const char* id, const MWinWindowCreateInfo* info);
  char RemoveWindow(MWinWindow* w);
  void RemoveAllWindows();
  void WindowsChanged();
  MWinWindow* GetWindowFromID(const char* id, char report) const;
  MWinWindow* GetNthWindow(int n) const;
  int GetNumWindows() const;
  MWinWindow* GetActiveWindow() const;
  MWinWindow* GetFirstWindow() const;
  char ContainsWindow(const MWinWindow* w) const;
  void ActivateWindowUnderMouse();
  MWinButton* GetButtonFromIDs(const char* window, const char* button, char report) const;
  // Shorthand that passes 1 for report; call the three-argument form with 0 for a lookup where a
  // missing button is an expected outcome.
  MWinButton* GetButtonFromIDs(const char* window, const char* button) const {
    return GetButtonFromIDs(window, button, 1);
  }

  void SetScreenLayout(EngLayout layout);
  EngLayout GetScreenLayout() const;
  char SetViewportRatioed(int x, int y, int w, int h, char below_menu);
  char SetViewportRatioed(const Dimension* d, char below_menu);
  // Windows are counted from 0 here, so index 0 names the first window.
  char SetOverallAreaToSizeOfFirstWindow() { return SetOverallAreaToSizeOfNthWindow(0); }
  char SetOverallAreaToSizeOfNthWindow(int n);
  void SetArea(const Dimension* d);  // restricts pointer events to an area (null: none)
  char IsAreaSet() const { return area_set_; }
  // The pointer is never null, even when no area restricts the collection; it then shows whatever
  // area_ holds, at first 0, 0, 640, 480. Ask IsAreaSet before relying on the numbers.
  const Dimension* GetArea() const { return &area_; }
  void CollectionSetAutoResizeFlag(char on);
  char IsCollectionAutoResizeOn() const { return auto_resize_; }

  char SetBackgroundTextureFilename(const char* file, char a, char b, char c);
  char CreateBgTexture();
  void DestroyBgTexture();
  char CreateGraphicsObjects();
  void DestroyGraphicsObjects();

  void DisableInput() { input_enabled_ = 0; }
  void EnableInput() { input_enabled_ = 1; }
  char IsInputEnabled() const { return input_enabled_; }
  char HasModal() const { return has_modal_; }
  void SetDimBehindModal(char on) { dim_behind_modal_ = on; }
  // There is one slot, so a second call replaces both the function and its user pointer. They are
  // stored together so that a callback is never paired with another caller's data.
  void SetKeyCallback(char (*cb)(int, void*), void* user) {
    key_cb_ = cb;
    key_cb_user_ = user;
  }
  // The pointer is kept as given and not owned through this setter, so it must not outlive the
  // window it names.
  void SetEscapeWindow(MWinWindow* w) { escape_window_ = w; }
  MWinWindow* GetEscapeWindow() const { return escape_window_; }

  char Tick();
  void Render();
  void RenderTexture(EngTexture* tex, float x, float y, float w, float h);

  char HandleMouseMove();
  char HandleMouseButtonDoubleClicked(char button);
  char HandleMouseWheel(int delta);
  char HandleKeyDown(int key);
  char HandleKeyDownUChar(unsigned char c);
  char HandleKeyUp(int key);

  // 1 when the pointer lies in this collection's area (or it has none).
  char IsUnderMouse() const;
  const char* GetID() const { return id_; }
  MWin* GetMWin() const { return mwin_; }
  MWinDesktop* GetDesktop() const { return desktop_; }
  MWinCollection* GetNext() const { return next_; }
  MWinCollection* GetPrev() const { return prev_; }
  // Sets one direction of the link only. Inserting or unlinking a collection also needs the
  // matching SetPrev on the neighbour, or walks in the two directions disagree.
  void SetNext(MWinCollection* c) { next_ = c; }
  void SetPrev(MWinCollection* c) { prev_ = c; }

 private:
  int LayoutIndex() const;
  // Returns a reference to the head pointer, so that list code can replace the head itself;
  // HeadConst gives const methods a plain copy of the pointer.
  MWinWindow*& Head();
  MWinWindow* HeadConst() const;
  char WindowMayTakeInput(const MWinWindow* w) const;
  // The desktop can read and write the private fields directly, so a change to their meaning has
  // to be checked against MWinDesktop as well.
  friend class MWinDesktop;

  char active_ = 0;
  char background_file_[256];
  char bg_flags_[3] = {0, 0, 0};
  EngTexture* background_ = nullptr;
  char input_enabled_ = 1;
  EngInt32 layout_ = 0;
  char own_layout_ = 0;
  char has_modal_ = 0;
  char dim_behind_modal_ = 0;
  float bounce_timer_ = 0;
  MWinWindow* bounce_window_ = nullptr;
  char (*key_cb_)(int, void*) = nullptr;
  void* key_cb_user_ = nullptr;
  MWin* mwin_;
  MWinDesktop* desktop_;
  MWinID id_;
  // Separate window lists, one head for each layout. A null head is an empty list.
  MWinWindow* windows_[ENG_NUM_LAYOUTS] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  MWinCollection* next_ = nullptr;
  MWinCollection* prev_ = nullptr;
  // Tells a viewport that was set from the 640 by 480 defaults that both rectangles below start
  // with.
  char viewport_set_ = 0;
  MWinViewportRect viewport_{0, 0, 640, 480};
  MWinViewportRect viewport_ratioed_{0, 0, 640, 480};
  char area_set_ = 0;
  Dimension area_{0, 0, 640, 480};
  char auto_resize_ = 1;
  MWinWindow* escape_window_ = nullptr;
};

class MWinDesktop {
 public:
  explicit MWinDesktop(MWin* mwin);
  ~MWinDesktop();

  MWinCollection* AddCollection(const char* id);
  char DoesCollectionExist(const char* id) const;
  MWinCollection* GetCollectionFromID(const char* id, char report) const;
  char RemoveCollection(const char* id);
  void RemoveAllCollections();
  char SetActiveCollection(const char* id);
  char ActivateCollectionUnderMouse();
  char DoActivateCollectionUnderMouse();
  MWinCollection* GetActiveCollection() const;
  MWinWindow* GetActiveWindow() const;
  MWinButton* GetActiveButton() const;
  // Start of a walk over the collections: follow GetNext from here until null. Null at once means
  // that the desktop has none.
  MWinCollection* GetFirstCollection() const { return first_; }
  char ContainsCollection(const MWinCollection* c) const;
  int GetNumCollections() const;

  char CreateGraphicsObjects();
  void DestroyGraphicsObjects();
  char CreateBgTextures();
  void DestroyBgTextures();

  char Tick();
  void RenderAllExceptPopupCollection();
  char RenderPopupCollection();

  char HandleMouseMove();
  char HandleButtonPressed(char button, char down, char c);
  char HandleMouseButtonDoubleClicked(char button);
  char HandleMouseWheel(int delta);
  char HandleKeyDown(int key);
  char HandleKeyDownUChar(unsigned char c);
  char HandleKeyUp(int key);

  // The level is stored even when on is 0 and is not clamped here, so a call that switches dimming
  // off also replaces the previous level.
  void SetDim(char on, float level) {
    dim_ = on;
    dim_level_ = level;
  }
  char IsDimmed() const { return dim_; }
  // Only the exact value 1 counts as alive; any other value, not just 0, answers 0.
  char IsAlive() const { return alive_ == 1; }

 private:
  MWinCollection* CollectionUnderMouse() const;
  MWinButton* OpenListButton() const;
  // The common walk of double click, wheel and key events.
  char WalkCollections(int kind, int value, char sum_positive);

  EngInt32 alive_ = 1;
  MWin* mwin_;
  MWinCollection* first_ = nullptr;
  char dim_ = 0;
  float dim_level_ = 0.5f;
};
