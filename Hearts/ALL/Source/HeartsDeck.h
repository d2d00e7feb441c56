// The table's card pictures: the table's card engine set up by its loader
// with the player's deck options (deck, card back, four colours), the chosen
// deck generated into the data folder when its pictures are missing and
// loaded as face and back textures. The table draws its groups between Begin
// and End, in drawing order.
#pragma once
#include <memory>

#include "UserInfo.h"

class Cards;
class LoadCards;
class Game;
struct DecksVars;

class HeartsDeck {
 public:
  // game is the program's game; loader is the table's card loader, bound to
  // the table's card engine (both outlive the deck).
  HeartsDeck(Game* game, LoadCards* loader);
  ~HeartsDeck();
  HeartsDeck(const HeartsDeck&) = delete;
  HeartsDeck& operator=(const HeartsDeck&) = delete;

  // Binds the loader to the player's deck options, the record the deck
  // screens edit (null: a new player's defaults kept here), and takes the
  // card texture quality of the start-up settings for the next
  // CreateGraphics. The record must outlive the binding or be replaced.
  void SetChoice(DeckOptionsNew* options, int quality);
  // The deck last applied is forgotten (another player's choice follows).
  void ForgetApplied();
  // The card loader the table draws with; the deck screens drive it, so a
  // deck or back they apply shows on the table at once.
  LoadCards* GetLoader() { return loader_; }
  // Sets the library up (the current folder must be the resource folder)
  // and generates the chosen deck when its pictures are missing, without
  // loading them: the deck screens work on the library so set up, and the
  // pictures load later without generating; 0 after a logged failure.
  char Prepare();
  // Prepares, then loads the deck's pictures; 0 after a logged failure (no
  // card pictures then).
  char CreateGraphics();
  void DestroyGraphics();
  char IsReady() const { return ready_; }
  // The name of the deck loaded ("" before).
  const char* GetDeckName() const;
  Cards* GetCards();

  // Drawing: Begin switches the depth test off (cards of one plane overlap
  // in drawing order), prepares the engine and opens its batch, so that the
  // cards drawn until End are drawn from one atlas of the deck's pictures in
  // one call (each on its own when no atlas can be made); End draws them and
  // restores both.
  void Begin();
  void End();

 private:
  Game* game_;
  LoadCards* loader_;
  std::unique_ptr<DeckOptionsNew> defaults_;
  std::unique_ptr<DecksVars> vars_;
  int quality_ = 0;
  char ready_ = 0;
  char depth_was_on_ = 0;
};
