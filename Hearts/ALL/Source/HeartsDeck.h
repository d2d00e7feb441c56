// The table's card pictures: the card library's deck, set up with the
// player's deck options (deck, card back, four colours), generated into the
// data folder when its pictures are missing and loaded as face and back
// textures. The table hands it each card it draws, in drawing order, between
// Begin and End.
#pragma once
#include <memory>
#include <vector>

#include "UserInfo.h"

class Cards;
class CardsAtlas;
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
  // in drawing order) and prepares the library; End draws what was gathered
  // and restores both. Cards are gathered in drawing order and drawn from
  // one atlas of the deck's pictures in one call (each card on its own when
  // no atlas can be made).
  void Begin();
  // One card lying at x, y, z, turned by angle (radians), w by h table units:
  // its face for a valid suit and rank when face_up, else the back. over,
  // when given, is the place (x, y, angle) of a card of the same size drawn
  // later in the frame on top of this one: the part it hides is left out.
  struct Over {
    float x, y, angle;
  };
  void DrawCard(int suit, int rank, char face_up, float x, float y, float z, float angle, float w, float h,
                const Over* over = nullptr);
  void End();
  // Whether cards are drawn from the atlas (after Begin).
  char IsBatching() const { return batching_; }
  // Off draws each card on its own with the library's textures (for
  // comparing pictures); on by default.
  void SetAtlasAllowed(char on) { atlas_allowed_ = on; }
  // Whether the atlas is made (by the first Begin after the deck loaded).
  char HasAtlas();

 private:
  Game* game_;
  std::unique_ptr<Cards> cards_;
  std::unique_ptr<LoadCards> loader_;
  std::unique_ptr<DeckOptionsNew> defaults_;
  std::unique_ptr<DecksVars> vars_;
  int quality_ = 0;
  char ready_ = 0;
  char depth_was_on_ = 0;
  // The batch: the atlas and the gathered quads (four corners each: x, y, z
  // and s, t), kept from frame to frame to spare allocations.
  std::unique_ptr<CardsAtlas> atlas_;
  std::vector<float> xyz_, st_;
  char batching_ = 0;
  char atlas_allowed_ = 1;
  // One quad of card points (u, v from -0.5 to 0.5) of a card at x, y, z
  // turned by the angle of cosine c and sine s, w by h table units.
  void AddQuad(int face, float x, float y, float z, float c, float s, float w, float h, const float (*uv)[2]);
};
