/*
 * Maps platform letters to names and icon cells through one constant table, and draws the icons
 * from a single shared texture. Names, validity and cells all go through Find, so a new platform
 * needs just a new table row. PlatformCreateGraphics has to succeed before PlatformDrawIcon shows
 * anything.
 */
#include "Platform.h"

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngTexture.h"

namespace {

struct PlatformEntry {
  char letter;
  const char* name;  // null: drawn but not a platform
  float l, t, r, b;
};

// Letters are case-sensitive: 'B' and 'b' are different platforms, as are 'R' and 'r', while 'M'
// and 'm' share one name and cell.
const PlatformEntry platform_table[] = {
    {'A', "Android", 0.01f, 0.26f, 0.24f, 0.49f},      {'B', "BlackBerry", 0.51f, 0.51f, 0.74f, 0.74f},
    {'F', "Kindle", 0.01f, 0.51f, 0.24f, 0.74f},       {'I', "iPhone", 0.51f, 0.01f, 0.74f, 0.24f},
    {'L', "Linux", 0.26f, 0.26f, 0.49f, 0.49f},        {'M', "Mac", 0.01f, 0.01f, 0.24f, 0.24f},
    {'m', "Mac", 0.01f, 0.01f, 0.24f, 0.24f},          {'P', "iPad", 0.76f, 0.01f, 0.99f, 0.24f},
    {'R', "Windows RT", 0.51f, 0.26f, 0.74f, 0.49f},   {'W', "PC", 0.26f, 0.01f, 0.49f, 0.24f},
    {'b', "PlayBook", 0.76f, 0.51f, 0.99f, 0.74f},     {'r', "Windows Phone", 0.26f, 0.51f, 0.49f, 0.74f},
    {'S', nullptr, 0.76f, 0.26f, 0.99f, 0.49f},
};

const PlatformEntry* Find(char letter) {
  for (const PlatformEntry& e : platform_table) {
    if (e.letter == letter) return &e;
  }
  return nullptr;
}

EngTexture* platform_tex = nullptr;
int platform_unknown_logs = 0;

}  // namespace

char PlatformGetCurrentPlatform() { return 'L'; }

const char* PlatformGetCurrentPlatformAsString() { return "Linux"; }

const char* PlatformGetPlatformAsString(char letter) {
  const PlatformEntry* e = Find(letter);
  return (e && e->name) ? e->name : "Unknown";
}

char PlatformIsPlatformValid(char letter, char report) {
  const PlatformEntry* e = Find(letter);
  if (e && e->name) return 1;
  // The letter is logged as its character code, so 'S', which has a cell but no name, is reported
  // as 83.
  if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid platform '%d'.", letter);
  return 0;
}

char PlatformGetIconCell(char letter, float* l, float* t, float* r, float* b) {
  const PlatformEntry* e = Find(letter);
  // For an unknown letter the four outputs are left unwritten, so callers must test the answer
  // before using them.
  if (!e) return 0;
  *l = e->l;
  *t = e->t;
  *r = e->r;
  *b = e->b;
  return 1;
}

char PlatformCreateGraphics() {
  // A second call keeps the loaded texture; after a failed load the pointer is null again, so a
  // later call retries.
  if (platform_tex) return 1;
  platform_tex = new EngTexture("Platform");
  if (!platform_tex->LoadFromFile("Platform.png", 1, 2)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create texture");
    PlatformDestroyGraphics();
    return 0;
  }
  return 1;
}

void PlatformDestroyGraphics() {
  delete platform_tex;
  platform_tex = nullptr;
}

EngTexture* PlatformGetTexture() { return platform_tex; }

void PlatformDrawIcon(char letter, const Dimension* area, float alpha) {
  if (!platform_tex || !area) return;
  float l, t, r, b;
  if (!PlatformGetIconCell(letter, &l, &t, &r, &b)) {
    // The count is not reset with the graphics, so an icon drawn every frame can't flood the log.
    if (platform_unknown_logs < 20) {
      platform_unknown_logs++;
      DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown platform: %c", letter);
    }
    return;
  }
  platform_tex->PositionRatioed(area);
  platform_tex->DrawPartWithColour(l, t, r, b, 1, 1, 1, alpha);
  // Puts the texture's colour back to opaque white after a draw with another alpha; at alpha 1 the
  // draw already used that colour.
  if (alpha != 1.0f) platform_tex->SetColour(1, 1, 1, 1);
}
