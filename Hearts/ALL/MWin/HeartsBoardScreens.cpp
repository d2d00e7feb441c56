#include "HeartsBoardScreens.h"

#include "CamerasCC.h"
#include "EngDebug.h"
#include "Game.h"
#include "HeartsScreens.h"
#include "ModulesScreens.h"
#include "Resolution.h"
#include "SetsCC.h"
#include "SetsEditCC.h"

namespace {

Game* G(void* context) { return static_cast<Game*>(context); }

char Stage(void* context) { return static_cast<char>(G(context)->GetStage()); }
void UpdateLights(void* context) { G(context)->UpdateLights(); }
void SetCamera(int n, void* context) { G(context)->GetCameras()->SetView(n); }
void CameraChanged(void* context) { G(context)->CameraChanged(); }
void SetClearColour(int value, void* context) { G(context)->SetClearColour(static_cast<char>(value)); }
void RenderBoardOnly(void* context) { G(context)->RenderGame(1); }
void OptionsDone(void* context) { G(context)->OptionsScreenDone(); }
void RestoreCamera(int n, void* context) { G(context)->GetCameras()->RestoreToDefault(n); }

void GoToScreen(euint id, void* context) {
  MWinScreens* screens = G(context)->GetScreens();
  if (!screens) return;
  if (screens->AreScreensOn()) {
    screens->GotoScreen(id, nullptr);
  } else {
    screens->StartScreen(id, -1);
  }
}

// The board editor as the options screen sees it: open while its preview
// frame exists (its controls stand in the Boards page).
SetsEditCC* Editor(void* context) {
  HeartsScreens* screens = static_cast<HeartsScreens*>(G(context)->GetScreens());
  ScreenSlot* slot = screens ? screens->GetModulesScreens()->GetSlot(EngFourCharID("mSED")) : nullptr;
  return slot ? static_cast<SetsEditCC*>(slot->controller) : nullptr;
}
char EditorOpen(void* context) {
  SetsEditCC* editor = Editor(context);
  return editor && editor->Control(sets_edit_layout::RenderBg) != nullptr;
}
void EditorClose(void* context) {
  if (SetsEditCC* editor = Editor(context)) editor->DoneCB(nullptr);
}
void EditorForget(void* context) {
  if (SetsEditCC* editor = Editor(context)) editor->RemoveVars();
}

char AddControls(MWinCollectionController* page, MWinWindow* window) {
  return static_cast<ModuleLayout*>(page)->AddMainWinWindowButtonsToWindowNormal(window);
}
void BoardsDone(MWinCollectionController* page) { static_cast<SetsCC*>(page)->DoneCB(0); }

}  // namespace

void HeartsSetupBoardScreens(Game* game, ModulesScreens* modules, OptionsCC* options,
                             OptionsGameHooks* options_hooks) {
  if (!game || !modules || !options || !options_hooks) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad parameters.");
    return;
  }
  ModuleGameHooks& h = modules->game_hooks;
  h.context = game;
  h.game_state = Stage;
  h.update_lights = UpdateLights;
  h.set_camera = SetCamera;
  h.camera_changed = CameraChanged;
  h.set_clear_colour = SetClearColour;
  h.render_board_only = RenderBoardOnly;
  h.options_screen_done = OptionsDone;
  h.go_to_screen = GoToScreen;
  h.restore_camera = RestoreCamera;
  modules->SetupBoardScreens(game->GetHearts()->MakeSets(), &resolution.table_tex_quality);
  // The game offers the side controls of the cameras page.
  modules->GetCamerasCC()->WantXButtons(1);
  options_hooks->board_editor_open = EditorOpen;
  options_hooks->board_editor_close = EditorClose;
  options_hooks->board_editor_forget = EditorForget;

  // The pages: the Boards page draws its preview in the menus and at the
  // table; the Cameras page's preview also serves the Lights page.
  OptionsPage page;
  page.controller = modules->GetSetsCC();
  page.add_controls = AddControls;
  page.done = BoardsDone;
  page.render_in_menus = page.controller;
  page.render_in_game = page.controller;
  options->SetPage(OPTIONS_BOARDS, page);
  page = OptionsPage();
  page.controller = modules->GetCamerasCC();
  page.add_controls = AddControls;
  page.render_in_menus = page.controller;
  options->SetPage(OPTIONS_CAMERAS, page);
  page = OptionsPage();
  page.controller = modules->GetLightsCC();
  page.add_controls = AddControls;
  // Its own drawing is the custom colour's swatch (the toolkit draws no
  // colours), wanted at the table as well; in the menus it also runs the
  // Cameras page's preview.
  page.render_in_menus = page.controller;
  page.render_in_game = page.controller;
  options->SetPage(OPTIONS_LIGHTS, page);
}
