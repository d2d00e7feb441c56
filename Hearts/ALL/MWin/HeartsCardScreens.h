// The card screens in the game: the card library's decks screen 'cDEK', deck
// generator 'cDGN', print screen 'cPRT' and upload screen 'cPUB', registered
// through its registrar, with the host they edit through filled from the
// game: the table's card loader bound to the loaded player's deck options
// (so a deck or back chosen shows on the table), the player's deck-screen
// settings and upload details, the start-up card texture quality and the
// game's stage byte. Without a loaded player the host
// points at a new player's settings kept here, so it never holds a pointer
// into a record that is gone. Main thread only.
#pragma once

#include <memory>

#include "CardsScreens.h"
#include "OptionsCC.h"

class Game;
struct UserOptions;

class HeartsCardScreens {
 public:
  // The host is bound at the first Rebind.
  HeartsCardScreens(Game* game, MWinScreens* screens);
  ~HeartsCardScreens();
  HeartsCardScreens(const HeartsCardScreens&) = delete;
  HeartsCardScreens& operator=(const HeartsCardScreens&) = delete;

  // Registers 'cDEK', 'cDGN', 'cPRT' and 'cPUB' in that order; 1 when all did.
  char AddScreens();
  // Fills the host from the game again. The game's screen set calls it
  // before every screen start and change, so the player loaded since is the
  // one whose options are edited.
  void Rebind();
  // The decks screen forgets its controls (they may have lived in the
  // options screen's window), then Rebind.
  void ResetVars();
  // The decks screen's and the generator's pictures while they show.
  void CreateGraphics();
  void DestroyGraphics();
  // The options screen's Decks page: the decks screen's controls, start,
  // finish and drawing.
  OptionsPage GetDecksPage() const;

  CardsScreens* GetRegistrar() { return registrar_.get(); }
  const CardsScreensHost* GetHost() const { return &host_; }

 private:
  Game* game_;
  CardsScreensHost host_;
  std::unique_ptr<UserOptions> fallback_;
  std::unique_ptr<CardsScreens> registrar_;
};

// What the in-game menu asks of the card screens (0 and nothing without the
// game's screen set). Whether the player's current deck is one of their own
// decks, which Shift+D opens in the generator.
char HeartsCardScreensIsCurrentDeckOwn(Game* game);
// Leaves the decks screen (stage 4) or the deck generator (stage 5) through
// its Exit, which puts the stage it found back.
void HeartsCardScreensExitDeckScreens(Game* game, int stage);
