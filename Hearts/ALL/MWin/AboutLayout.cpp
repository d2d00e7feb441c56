#include "AboutLayout.h"

#include "HeartsLayout.h"

MWinWindow* HeartsBuildAboutLayout(MWin* mwin, MWinCollectionController* controller, MWinCollection** collection) {
  const HeartsWindowSpec spec = {0, 30, 640, 450, "About", "Back", nullptr, nullptr};
  MWinWindow* w = HeartsAddCollectionWindow(mwin, "About", &spec, controller, collection);
  if (!w) return nullptr;
  const char* def = "MWIN_TEXBUT_DEFAULT";
  const char* none = "MWIN_TEXBUT_NONE";
  const struct {
    const char* id;
    MWinButtonType kind;
    const char* texbut;
    const char* text;
    float x, y, w, h, sx, sy;
  } rows[] = {
      {"Frame1", MWIN_BT_PUSH, "Back1", "", 170, 15, 300, 420, 1, 1},
      {"Title", MWIN_BT_STATIC, none, "", 195, 20, 253, 37, 1.3f, 1.42f},
      {"Version", MWIN_BT_STATIC, none, "Version", 250, 50, 145, 23, 0.9f, 0.95f},
      {"BoxCreated", MWIN_BT_STATIC, "Back2", "", 210, 85, 223, 65, 1, 1},
      {"Created1", MWIN_BT_STATIC, none, "created by", 210, 90, 218, 24, 0.9f, 0.95f},
      {"Created2", MWIN_BT_STATIC, none, "Fernhollow", 210, 115, 218, 25, 1.3f, 1.42f},
      // The credits of the art the program shows: the court figures of the
      // decks and the computer players' portraits.
      {"BoxRest", MWIN_BT_STATIC, "Back2", "", 210, 165, 223, 105, 1, 1},
      {"Decks1", MWIN_BT_STATIC, none, "court figures: AisleRiot anglo deck", 210, 170, 218, 24, 0.75f, 0.8f},
      {"Decks2", MWIN_BT_STATIC, none, "gnome-cards-data (GPL-3+)", 210, 190, 218, 22, 0.75f, 0.8f},
      {"Card1", MWIN_BT_STATIC, none, "cartoon art", 210, 220, 218, 24, 0.9f, 0.95f},
      {"Card2", MWIN_BT_STATIC, none, "the Fernhollow team", 210, 240, 218, 22, 0.75f, 0.8f},
      {"Home", MWIN_BT_PUSH, def, "Home Page", 180, 370, 85, 25, 1, 1},
      {"Logs", MWIN_BT_PUSH, def, "Logs", 277.5f, 370, 85, 25, 1, 1},
      {"Forums", MWIN_BT_PUSH, def, "Forums", 375, 370, 85, 25, 1, 1},
  };
  for (const auto& r : rows) {
    // Light text on the dark frame and on the dark boxes of the makers' and
    // credit lines, nearly opaque so that it reads at 4.5:1 or better.
    const HeartsControlStyle style = {1.0f, 1.0f, 1.0f, 0.9f, r.sx, r.sy, MWIN_ALIGN_CENTRE};
    if (!HeartsAddStyledButton(w, r.id, r.kind, r.texbut, r.text, r.x, r.y, r.w, r.h, &style)) return nullptr;
  }
  return w;
}
