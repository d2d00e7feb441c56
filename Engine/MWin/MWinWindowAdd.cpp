// Adding the controls that have a class of their own to a window's first group.
#include "EngDebug.h"
#include "MWinGroup.h"
#include "MWinScriptButton.h"
#include "MWinScrollbar.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"

namespace {
// Hands a new control to the group and gives the result back as its own class. The downcast is
// unchecked, so CompleteAddButton has to return a T, and callers then need no cast of their own.
template <class T>
T* AddToGroup(MWinGroup* g, T* b) {
  if (!b) return nullptr;
  return static_cast<T*>(g->CompleteAddButton(b));
}
}  // namespace

// The control goes into the first group even when the window has several. The order is fixed:
// PreAddButton with the id, then construction with that group as parent, then CompleteAddButton
// through AddToGroup. The other Add methods here repeat it.
MWinHorzScrollbar* MWinWindow::AddHorzScrollbar(const char* id, const char* texbut, const ENG_CHAR* text, float x,
                                                float y, float w, float h) {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  first_group_->PreAddButton(id);
  return AddToGroup(first_group_, new MWinHorzScrollbar(mwin_, id, first_group_, texbut, text, x, y, w, h));
}

MWinVertScrollbar* MWinWindow::AddVertScrollbar(const char* id, const char* texbut, const ENG_CHAR* text, float x,
                                                float y, float w, float h) {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  first_group_->PreAddButton(id);
  return AddToGroup(first_group_, new MWinVertScrollbar(mwin_, id, first_group_, texbut, text, x, y, w, h));
}

MWinScriptButton* MWinWindow::AddScriptButton(const char* id, const char* texbut, float x, float y, float w,
                                              float h) {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  // PreAddButton stands as its own statement so that it has finished before the constructor runs.
  first_group_->PreAddButton(id);
  // A script button takes no text from the caller, so the constructor's text argument is null.
  return AddToGroup(first_group_, new MWinScriptButton(mwin_, id, first_group_, texbut, nullptr, x, y, w, h));
}

MWinTabPanel* MWinWindow::AddTabPanel(const char* id, const char* texbut, float x, float y, float w, float h) {
  if (!first_group_) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return nullptr;
  }
  first_group_->PreAddButton(id);
  return AddToGroup(first_group_, new MWinTabPanel(mwin_, id, first_group_, texbut, x, y, w, h));
}
