// The table's card pictures: the card library's deck, set up with the
// player's deck options (deck, card back, four colours), generated into the
// data folder when its pictures are missing and loaded as face and back
// textures. The table hands it each card it draws, in drawing order, between
// Begin and End.
#pragma once
#include <memory>

#include "UserInfo.h"

class Cards;
class LoadCards;
class Game;
struct DecksVars;

class HeartsDeck {
 public:
  // game is the card library's opaque owner key (any non-null address).
  explicit HeartsDeck(Game* game);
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
  LoadCards* GetLoader() { return loader_.get(); }
  // Sets the library up (the current folder must be the resource folder),
  // generates the chosen deck when needed and loads its pictures; 0 after a
  // logged failure (no card pictures then).
  char CreateGraphics();
  void DestroyGraphics();
  char IsReady() const { return ready_; }
  // The name of the deck loaded ("" before).
  const char* GetDeckName() const;
  Cards* GetCards() { return cards_.get(); }

  // Drawing: Begin switches the depth test off (cards of one plane overlap
  // in drawing order) and prepares the library; End restores both.
  void Begin();
  // One card lying at x, y, z, turned by angle (radians), w by h table units:
  // its face for a valid suit and rank when face_up, else the back.
  void DrawCard(int suit, int rank, char face_up, float x, float y, float z, float angle, float w, float h);
  void End();

 private:
  Game* game_;
  std::unique_ptr<Cards> cards_;
  std::unique_ptr<LoadCards> loader_;
  std::unique_ptr<DeckOptionsNew> defaults_;
  std::unique_ptr<DecksVars> vars_;
  int quality_ = 0;
  char ready_ = 0;
  char depth_was_on_ = 0;
};
