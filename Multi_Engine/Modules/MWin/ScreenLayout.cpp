/*
 * Builds menu pages out of MWin objects in nested steps: a collection on a desktop, a window in
 * that collection, then controls in that window made from a table of rows. Each step takes the
 * object the one before returned, so they run in that order, and a failed step shows up as a null
 * or 0 result. The row table and the array of made controls share their indexes, which is what
 * lets a control be found later by its row's id.
 */
#include "ScreenLayout.h"

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinScriptButton.h"
#include "MWinScrollbar.h"
#include "MWinWindow.h"

char ScreenLayoutAddRows(MWinWindow* window, const ScreenLayoutRow* rows, int count, const ScreenLayoutStyle* style,
                         MWinButton** out) {
  // The slots are cleared before the window check, so a caller that gets 0 for a null window holds
  // nulls and not stale pointers.
  for (int i = 0; out && i < count; i++) out[i] = nullptr;
  if (!window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window");
    return 0;
  }
  char ok = 1;
  for (int i = 0; i < count; i++) {
    const ScreenLayoutRow& r = rows[i];
    MWinButton* b = r.kind == MWIN_BT_SCRIPT ? window->AddScriptButton(r.id, r.texbut, r.x, r.y, r.w, r.h)
                                             : window->AddButton(r.id, r.kind, r.texbut, r.text, r.x, r.y, r.w, r.h);
    if (out) out[i] = b;
    if (!b) {
      ok = 0;
      // A failed row keeps its null slot and the loop goes on, so later rows stay at their own
      // index.
      continue;
    }
    b->SetFont(style->font);
    b->SetTextColour(style->r, style->g, style->b, style->a);
    // The axes fall back separately: a row scaled 0 x 0.8 under a 1 x 1 style comes out at 1 x
    // 0.8.
    b->SetTextScale(r.scale_x > 0 ? r.scale_x : style->scale_x, r.scale_y > 0 ? r.scale_y : style->scale_y);
    b->SetTextAlign(r.align);
    if (r.token) b->SetTextLanguageToken(r.token);
    if (r.hidden) b->Hide();
  }
  if (!ok) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add button(s) to window");
  return ok;
}

MWinCollection* ScreenLayoutAddCollection(MWin* mwin, MWinDesktop* desktop, const char* name) {
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return nullptr;
  }
  if (!desktop) desktop = mwin->GetDesktop();
  if (!desktop) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get default desktop");
    return nullptr;
  }
  MWinCollection* c = desktop->AddCollection(name);
  if (!c) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create collection <%s>", name);
    return nullptr;
  }
  c->SetScreenLayout(mwin->GetScreenLayout());
  return c;
}

MWinWindow* ScreenLayoutAddPlainWindow(MWinCollection* collection, MWinCollectionController* c) {
  if (!collection) return nullptr;
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 0, 0, 640, 480);
  info.has_title_bar = 0;
  info.has_hide_button = 0;
  info.has_extra_button = 0;
  EngSafeStrcpy(info.title_texbut, "MWIN_TEXBUT_NONE", sizeof(info.title_texbut));
  EngSafeStrcpy(info.back_texbut, "MWIN_TEXBUT_NONE", sizeof(info.back_texbut));
  EngSafeStrcpy(info.title_font, "MWIN_FONT_DEFAULT", sizeof(info.title_font));
  // Replaces the layout that ScreenLayoutAddCollection gave the collection, before the window is
  // added.
  collection->SetScreenLayout(0);
  MWinWindow* w = collection->AddWindow("MainWin", &info);
  if (!w) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add window");
    return nullptr;
  }
  w->SetTitleTextColour(1, 1, 1, 1);
  w->SetTitleTextScale(1, 1);
  w->SetTitleTextAlign(MWIN_ALIGN_LEFT);
  w->SetExtraSize(0, 0);
  w->SetController(c);
  return w;
}

MWinButton* ScreenLayoutFind(MWinButton* const* controls, const ScreenLayoutRow* rows, int count, const char* id) {
  for (int i = 0; i < count; i++) {
    // The first match wins; its slot can itself be null when that control could not be made.
    if (strcmp(rows[i].id, id) == 0) return controls[i];
  }
  return nullptr;
}
