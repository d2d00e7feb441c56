#include "ScreenLayout.h"

#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinButton.h"
#include "MWinDesktop.h"
#include "MWinFrameButton.h"
#include "MWinScriptButton.h"
#include "MWinScrollbar.h"
#include "MWinTabPanel.h"
#include "MWinWindow.h"

char ScreenLayoutAddRows(MWinWindow* window, const ScreenLayoutRow* rows, int count, const ScreenLayoutStyle* style,
                         MWinButton** out) {
  for (int i = 0; out && i < count; i++) out[i] = nullptr;
  if (!window) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No window");
    return 0;
  }
  char ok = 1;
  for (int i = 0; i < count; i++) {
    const ScreenLayoutRow& r = rows[i];
    MWinButton* b = nullptr;
    if (r.kind == MWIN_BT_HORZ_SCROLLBAR) {
      b = window->AddHorzScrollbar(r.id, r.texbut, r.text, r.x, r.y, r.w, r.h);
    } else if (r.kind == MWIN_BT_VERT_SCROLLBAR) {
      b = window->AddVertScrollbar(r.id, r.texbut, r.text, r.x, r.y, r.w, r.h);
    } else if (r.kind == MWIN_BT_SCRIPT) {
      b = window->AddScriptButton(r.id, r.texbut, r.x, r.y, r.w, r.h);
    } else if (r.kind == MWIN_BT_TAB_PANEL) {
      b = window->AddTabPanel(r.id, r.texbut, r.x, r.y, r.w, r.h);
    } else if (r.kind == MWIN_BT_FRAME) {
      b = window->AddFrameButton(r.id, r.texbut, r.text, r.x, r.y, r.w, r.h);
    } else {
      b = window->AddButton(r.id, r.kind, r.texbut, r.text, r.x, r.y, r.w, r.h);
    }
    if (out) out[i] = b;
    if (!b) {
      ok = 0;
      continue;
    }
    b->SetFont(style->font);
    b->SetTextColour(style->r, style->g, style->b, style->a);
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

MWinWindow* ScreenLayoutAddTitledWindow(MWinCollection* collection, MWinCollectionController* c, const char* title,
                                        const char* title_token, float title_scale_y, const char* hide_text,
                                        const char* hide_token, const char* extra_text, float height) {
  if (!collection) return nullptr;
  const char* def = "MWIN_TEXBUT_DEFAULT";
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, 0, 30, 640, height);
  info.has_title_bar = 1;
  info.has_hide_button = 1;
  info.has_extra_button = extra_text ? 1 : 0;
  EngSafeStrcpy(info.title_text, title ? title : "", sizeof(info.title_text));
  if (title_token) EngSafeStrcpy(info.title_token, title_token, sizeof(info.title_token));
  EngSafeStrcpy(info.title_texbut, def, sizeof(info.title_texbut));
  EngSafeStrcpy(info.back_texbut, "MWIN_TEXBUT_NONE", sizeof(info.back_texbut));
  EngSafeStrcpy(info.title_font, "Main", sizeof(info.title_font));
  EngSafeStrcpy(info.hide_text, hide_text ? hide_text : "", sizeof(info.hide_text));
  if (hide_token) EngSafeStrcpy(info.hide_token, hide_token, sizeof(info.hide_token));
  EngSafeStrcpy(info.hide_texbut, def, sizeof(info.hide_texbut));
  if (extra_text) {
    EngSafeStrcpy(info.extra_text, extra_text, sizeof(info.extra_text));
    EngSafeStrcpy(info.extra_texbut, def, sizeof(info.extra_texbut));
  }
  MWinWindow* w = collection->AddWindow("MainWin", &info);
  if (!w) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add window");
    return nullptr;
  }
  w->SetTitleTextColour(1, 1, 1, 0.7f);
  w->SetTitleTextScale(1, title_scale_y);
  w->SetTitleTextAlign(MWIN_ALIGN_CENTRE);
  w->SetController(c);
  return w;
}

MWinButton* ScreenLayoutFind(MWinButton* const* controls, const ScreenLayoutRow* rows, int count, const char* id) {
  for (int i = 0; i < count; i++) {
    if (strcmp(rows[i].id, id) == 0) return controls[i];
  }
  return nullptr;
}
