// The table's card pictures: the card library's deck, set up with the
// player's deck choice (deck number and card back), generated into the data
// folder when its pictures are missing and loaded as face and back textures.
// The table hands it each card it draws, in drawing order, between Begin and
// End. Kept apart from the table's headers because the card library and the
// player record each name their own deck-options record.
#pragma once
#include <memory>

class Cards;
class LoadCards;
class Game;
struct DecksVars;
struct DeckOptionsNew;

class HeartsDeck {
 public:
  // game is the card library's opaque owner key (any non-null address).
  explicit HeartsDeck(Game* game);
  ~HeartsDeck();
  HeartsDeck(const HeartsDeck&) = delete;
  HeartsDeck& operator=(const HeartsDeck&) = delete;

  // A new player's deck number and card back.
  static void GetDefaultChoice(int* deck, int* back);
  // The player's deck number, card back and four-colour choice, and the card
  // texture quality (0..2); taken by the next CreateGraphics.
  void SetChoice(int deck, int back, char four_colour, int quality);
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
  std::unique_ptr<DeckOptionsNew> options_;
  std::unique_ptr<DecksVars> vars_;
  int quality_ = 1;
  char four_colour_ = 0;
  char ready_ = 0;
  char depth_was_on_ = 0;
};
