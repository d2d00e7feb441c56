// What the Hearts option pages (General, Display, Startup) ask of the game
// beyond the player's options: the corner items, the game clock, the seats'
// pictures, the sounds and the common way out. The game fills these in when
// it creates the pages; an unset hook does nothing.
#pragma once

struct UserOptions;

struct OptionPageHooks {
  void* context = nullptr;
  // The loaded player's options; null without a player.
  UserOptions* (*user_options)(void* context) = nullptr;
  // GameMisc::UpdateButtonPositions: the corner areas recomputed.
  void (*update_button_positions)(void* context) = nullptr;
  // GameMisc::TurnOnMenuButton with force: the corner buttons shown at once.
  void (*turn_on_menu_button)(void* context) = nullptr;
  // The game clock's text rebuilt in the current format (resume, update, pause).
  void (*update_time_text)(void* context) = nullptr;
  // Hearts::LoadPlayerTextures(0): the seats' pictures by the current options.
  void (*load_player_textures)(void* context) = nullptr;
  // Game::UpdateCardSoundsOnOrOff, then Sounds::UpdateCardSoundsVolume.
  void (*apply_sounds)(void* context) = nullptr;
  // HelpDoneCB: back to the screen before, or to the table.
  void (*help_done)(void* context) = nullptr;

  UserOptions* Options() const { return user_options ? user_options(context) : nullptr; }
  void Call(void (*f)(void*)) const {
    if (f) f(context);
  }
};
