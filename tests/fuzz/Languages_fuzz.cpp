// Language files: a texts folder with one "English.txt", loaded and looked up.
#include <string>

#include "EngLanguages.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  FuzzWriteInput("English.txt", data, size);
  if (EngLanguagesInit(FuzzFolder().c_str(), "English", 1) && EngLanguagesInitFinished()) {
    const eint n = EngLanguagesGetNumTokensForCurrentLanguage();
    // The cap of 64 tokens bounds the work that one large input can cause.
    for (eint i = 0; i < n && i < 64; i++) {
      const char* token = EngLanguagesGetTokenAtPos(i);
      if (!token) continue;
      // The lookups below use a copy, so they don't depend on the token's own storage.
      std::string copy = token;
      EngLanguagesGetString(copy.c_str());
      EngLanguagesGetString(copy.c_str(), 1);
      char out[128];
      EngLanguagesSetStringFromTokenWithArg(copy.c_str(), "arg", out, sizeof(out));
    }
    EngLanguagesGetTokenNumThatMatchesText("Go Online ?", 0, 0, 0);
  }
  // Reached after a failed load too, because the loaded language isn't local to this call.
  EngLanguagesExit();
  return 0;
}
