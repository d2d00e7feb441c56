// A minimal card-deck resource tree under one temporary folder, for the deck
// tests and the deck fuzz targets: the six element folders with small
// pictures (black square pips in the four suit cells), a settings folder with
// two standard decks ("Blue.dat" and "Red.DAT", which the loader names
// "Red.dat"), a generated-decks root and two user-deck folders.
#pragma once
#include <string>

#include "Cards.h"
#include "EngTestFiles.h"

class CardsTestDeckTree {
 public:
  CardsTestDeckTree();
  // Writes a standard deck's settings file.
  void deck(const std::string& name, const std::string& text);
  // Points the deck catalogue of c at the tree; false when it refused.
  bool Open(Cards* c);
  TempDir dir;
};

// A Game pointer for a Cards object that never calls its game.
Game* CardsTestFakeGame();

// One tree and a Cards object opened on it for the whole process (the fuzz
// targets build them once); the tree's "Blue.dat" is deck 0.
CardsTestDeckTree* CardsTestSharedTree();
Cards* CardsTestSharedCards();

// Hands deck n's current settings to the generator and composes a sample of
// the smallest faces (a ten, an ace, a king and a queen of different suits,
// and the back) as the full deck would; false when the generator could not be
// prepared.
bool CardsTestGenerateSampleFaces(Cards* c, int n);
