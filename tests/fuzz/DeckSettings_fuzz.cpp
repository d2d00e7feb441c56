// A deck's settings file ("Settings.dat" of a shared deck, or a standard
// deck's ".dat") read as the deck catalogue reads it, then handed to the face
// generator, which composes a sample of faces from it.
#include <string>

#include "CardsTestDeck.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  Cards* cards = CardsTestSharedCards();
  CardsTestSharedTree()->deck("Blue.dat", std::string(reinterpret_cast<const char*>(data), size));
  if (cards->DecksLoadDeckSettings(0)) CardsTestGenerateSampleFaces(cards, 0);
  return 0;
}
