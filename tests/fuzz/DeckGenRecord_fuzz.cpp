// The deck generator's 204-byte settings record (the form a deck's look
// travels in) read field by field, then handed to the face generator, which
// composes a sample of faces from it. Inputs shorter than the record are
// filled with zeros.
#include <cstring>

#include "CardsGenSettings.h"
#include "CardsTestDeck.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  Cards* cards = CardsTestSharedCards();
  EngUInt8 record[CARDS_GEN_SETTINGS_SIZE] = {0};
  memcpy(record, data, size < sizeof(record) ? size : sizeof(record));
  if (!cards->DecksLoadDeckSettings(0)) return 0;
  CardsGenSettingsFromBytes(cards->DecksGetCurrentSettings(), record);
  CardsTestGenerateSampleFaces(cards, 0);
  return 0;
}
