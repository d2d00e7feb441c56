/*
 * Copies and pastes text through SDL's clipboard calls; both directions check their arguments
 * first and then, through VideoUp, that SDL's video subsystem is running.
 */
#include "VariousClipboard_MAC.h"

#include <SDL2/SDL.h>

#include <string>

#include "EngDebug.h"
#include "EngMemory.h"
#include "TextFile.h"

static bool VideoUp(const char* func) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  DebugErrorAlt(func, "No clipboard before the video system is up");
  return false;
}

char VariousCopyClipboardFromString_MAC(const char* text) {
  if (!text) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  if (!text[0]) return 0;
  if (!VideoUp(__PRETTY_FUNCTION__)) return 0;
  if (SDL_SetClipboardText(EngTextLatin1ToUtf8(text).c_str()) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set the clipboard [%s]", SDL_GetError());
    return 0;
  }
  return 1;
}

char VariousPasteClipboardToString_MAC(char* buffer, int size) {
  if (!buffer || size < 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  // Emptied before the remaining checks, so that a later failure still leaves a terminated string.
  buffer[0] = 0;
  if (!VideoUp(__PRETTY_FUNCTION__)) return 0;
  // An empty clipboard counts as success, with "" as the text.
  if (!SDL_HasClipboardText()) return 1;
  char* utf8 = SDL_GetClipboardText();
  if (utf8) {
    EngSafeStrcpy(buffer, EngTextUtf8ToLatin1(utf8).c_str(), static_cast<size_t>(size));
    // SDL allocated this string, so SDL_free must release it, after the conversion has read it.
    SDL_free(utf8);
  }
  return 1;
}
