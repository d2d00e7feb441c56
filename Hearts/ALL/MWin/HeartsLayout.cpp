/*
 * Creates a screen's collection and main window from a short spec, and adds controls in a common
 * style. A layout makes its window first, then passes it to HeartsAddStyledButton for each
 * control. Failures are logged and answered with null, so callers must check the result.
 */
#include "HeartsLayout.h"

#include "EngDebug.h"
#include "EngMemory.h"

namespace {
// Turns a null text into an empty one and cuts to the size given. Callers pass sizeof of the
// target, which works only while those fields are arrays.
void Copy(char* to, size_t size, const char* from) { EngSafeStrcpy(to, from ? from : "", size); }
}  // namespace

// The spec must not be null, as it is read unchecked.
MWinWindow* HeartsAddCollectionWindow(MWin* mwin, const char* name, const HeartsWindowSpec* spec,
                                      MWinCollectionController* controller, MWinCollection** collection) {
  if (collection) *collection = nullptr;
  if (!mwin) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No mwinp");
    return nullptr;
  }
  if (!mwin->GetDesktop()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get default desktop");
    return nullptr;
  }
  MWinCollection* coll = mwin->GetDesktop()->AddCollection(name);
  if (!coll) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create collection <%s>", name);
    return nullptr;
  }
  // Handed out before the window is made, so a caller can get a null window together with a valid
  // collection when AddWindow fails.
  if (collection) *collection = coll;
  MWinWindowCreateInfo info;
  MWinInitWindowCreateInfo(&info, spec->x, spec->y, spec->w, spec->h);
  info.has_title_bar = spec->title ? 1 : 0;
  info.has_hide_button = spec->hide_text ? 1 : 0;
  info.has_extra_button = spec->extra_text ? 1 : 0;
  Copy(info.title_text, sizeof(info.title_text), spec->title);
  Copy(info.title_texbut, sizeof(info.title_texbut), spec->title ? "MWIN_TEXBUT_DEFAULT" : "MWIN_TEXBUT_NONE");
  Copy(info.back_texbut, sizeof(info.back_texbut), spec->back_texbut ? spec->back_texbut : "MWIN_TEXBUT_NONE");
  Copy(info.title_font, sizeof(info.title_font), spec->title ? "Main" : "MWIN_FONT_DEFAULT");
  Copy(info.hide_text, sizeof(info.hide_text), spec->hide_text);
  Copy(info.hide_texbut, sizeof(info.hide_texbut), "MWIN_TEXBUT_DEFAULT");
  Copy(info.extra_text, sizeof(info.extra_text), spec->extra_text);
  Copy(info.extra_texbut, sizeof(info.extra_texbut), "MWIN_TEXBUT_DEFAULT");
  MWinWindow* win = coll->AddWindow("MainWin", &info);
  if (!win) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add window");
    return nullptr;
  }
  // Title styling is applied only when the spec asked for a title bar.
  if (spec->title) {
    win->SetTitleTextColour(1, 1, 1, 0.7f);
    win->SetTitleTextScale(1, 1.1f);
    win->SetTitleTextAlign(MWIN_ALIGN_CENTRE);
  }
  win->SetController(controller);
  return win;
}

// A null style leaves the button as the toolkit made it, font included, so HeartsAddStyledButton
// can also add unstyled controls.
void HeartsStyleButton(MWinButton* b, const HeartsControlStyle* s) {
  if (!b || !s) return;
  b->SetFont("Main");
  b->SetTextColour(s->r, s->g, s->b, s->a);
  b->SetTextScale(s->scale_x, s->scale_y);
  b->SetTextAlign(s->align);
}

MWinButton* HeartsAddStyledButton(MWinWindow* win, const char* id, MWinButtonType kind, const char* texbut,
                                  const char* text, float x, float y, float w, float h,
                                  const HeartsControlStyle* style) {
  if (!win) return nullptr;
  MWinButton* b = win->AddButton(id, kind, texbut, text ? text : "", x, y, w, h);
  if (!b) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not add button(s) to window");
    return nullptr;
  }
  HeartsStyleButton(b, style);
  return b;
}
