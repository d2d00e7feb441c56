// What the table-look screens ask of the game: its mode, the scene's lights
// and camera, the clear colour, drawing the board alone, leaving the options
// and going to another screen. The game fills these in when it creates the
// screens; an unset hook does nothing.
#pragma once

#include "EngTypes.h"

struct ModuleGameHooks {
  void* context = nullptr;
  // 2 while the menus are shown over the table, 3 while a game is at the table.
  char (*game_state)(void* context) = nullptr;
  void (*update_lights)(void* context) = nullptr;
  // Cameras::SetView with camera n (10 is the board-preview camera).
  void (*set_camera)(int n, void* context) = nullptr;
  void (*camera_changed)(void* context) = nullptr;
  void (*set_clear_colour)(int value, void* context) = nullptr;
  // Game::RenderGame with its board-only flag.
  void (*render_board_only)(void* context) = nullptr;
  void (*options_screen_done)(void* context) = nullptr;
  void (*go_to_screen)(euint id, void* context) = nullptr;
  // Cameras::RestoreToDefault for camera n.
  void (*restore_camera)(int n, void* context) = nullptr;

  char GameState() const { return game_state ? game_state(context) : 2; }
  void UpdateLights() const {
    if (update_lights) update_lights(context);
  }
  void SetCamera(int n) const {
    if (set_camera) set_camera(n, context);
    if (camera_changed) camera_changed(context);
  }
  void SetClearColour(int value) const {
    if (set_clear_colour) set_clear_colour(value, context);
  }
  void RenderBoardOnly() const {
    if (render_board_only) render_board_only(context);
  }
  void OptionsScreenDone() const {
    if (options_screen_done) options_screen_done(context);
  }
  void GoToScreen(euint id) const {
    if (go_to_screen) go_to_screen(id, context);
  }
};
