/*
 * Keeps the toolkit's fonts in a table, one standard entry plus a vector of user entries, and
 * turns ids and numbers into fonts and styles. An entry is either a recipe (file and parameters)
 * that CreateFonts loads later, or a caller's font that is usable at once; state tells them apart:
 * 0 not loaded, 1 loaded here, 2 the caller's. A user font's number is its index in the vector, so
 * removal frees a slot without shifting the others. DestroyGraphicsObjects drops the loaded fonts
 * but keeps the recipes, so CreateFonts can build them again, whereas DestroyFonts drops the file
 * names too.
 */
#include "MWinFonts.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWinDevice.h"

namespace {
// True for regular files only: a directory of that name answers false, and a symbolic link is
// judged by its target.
char FileExists(const char* file) {
  struct stat st;
  return stat(file, &st) == 0 && S_ISREG(st.st_mode);
}

// Resets the fields without releasing anything, so an entry that may own a font or a file name has
// to go through FreeEntry instead. The empty id marks the slot as free.
void ClearEntry(MWinFontC* e) {
  e->id[0] = 0;
  e->file = nullptr;
  std::memset(&e->params, 0, sizeof(e->params));
  e->styles.clear();
  e->own_font = nullptr;
  e->caller_font = nullptr;
  e->state = 0;
}
}  // namespace

MWinFonts::MWinFonts(MWin* mwin) : mwin_(mwin) { ClearEntry(&standard_); }

MWinFonts::~MWinFonts() { DestroyFonts(); }

// The state picks the pointer, so an entry that is registered but not loaded yet gives null.
EngFont* MWinFonts::FontOf(const MWinFontC* e) {
  if (!e || !e->id[0]) return nullptr;
  if (e->state == 1) return e->own_font;
  if (e->state == 2) return e->caller_font;
  return nullptr;
}

// The result points into the vector and can dangle once another user font is added; keep the
// number, not the pointer.
MWinFontC* MWinFonts::EntryOf(int num) {
  if (num == MWIN_FONT_NUM_STANDARD) return &standard_;
  if (num < 0 || num >= static_cast<int>(fonts_.size())) return nullptr;
  return &fonts_[num];
}

// num receives -2 when nothing matches. Free slots are skipped.
MWinFontC* MWinFonts::FindUser(const char* id, int* num) {
  if (num) *num = -2;
  if (MWinIsIDEmpty(id)) return nullptr;
  for (size_t i = 0; i < fonts_.size(); i++) {
    if (fonts_[i].id[0] && std::strcmp(fonts_[i].id, id) == 0) {
      if (num) *num = static_cast<int>(i);
      return &fonts_[i];
    }
  }
  return nullptr;
}

// Takes the first free slot before growing the vector. With slots 0, 1 and 2 in use and 1 removed,
// the next font gets number 1, while 0 and 2 keep theirs.
int MWinFonts::TakeEntry(const char* id) {
  for (size_t i = 0; i < fonts_.size(); i++) {
    if (!fonts_[i].id[0]) {
      ClearEntry(&fonts_[i]);
      MWinCopyID(fonts_[i].id, id);
      return static_cast<int>(i);
    }
  }
  fonts_.emplace_back();
  ClearEntry(&fonts_.back());
  MWinCopyID(fonts_.back().id, id);
  return static_cast<int>(fonts_.size()) - 1;
}

// A null id means the standard font. The arguments are checked before the table is touched, so a
// refused call leaves it unchanged and answers -2. For the standard font the answer 1 means
// success and is not a slot number.
int MWinFonts::AddFont(const char* id, const char* file, const MWinFontParams* params) {
  if (!file || !file[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename passed in");
    return -2;
  }
  if (std::strlen(file) >= 256) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Filename too long");
    return -2;
  }
  if (!params) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Params");
    return -2;
  }
  if (!FileExists(file)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist <%s>", file);
    return -2;
  }
  MWinFontC* e;
  int num;
  if (!id) {
    e = &standard_;
    // Only a font that is in use blocks the call. A standard font that was registered but not
    // loaded is replaced, and FreeEntry releases its file name first.
    if (e->state != 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Font is already loaded");
      return -2;
    }
    FreeEntry(e);
    MWinCopyID(e->id, "MWIN_STANDARD_FONT");
    num = 1;
  } else {
    // The id must leave room for its terminating zero, so the longest one accepted has
    // MWIN_ID_SIZE - 1 characters.
    if (MWinIsIDEmpty(id) || std::strlen(id) >= MWIN_ID_SIZE) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Empty id");
      return -2;
    }
    if (FindUser(id, nullptr)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Font <%s> already created", id);
      return -2;
    }
    num = TakeEntry(id);
    // Fetched after TakeEntry, which may have moved the vector's entries.
    e = &fonts_[num];
  }
  e->file = EngMallocStringFromString(file, 1, "MWinFonts::AddFont");
  e->params = *params;
  e->state = 0;
  return num;
}

// Registers a font that stays the caller's: it is never destroyed here, so it must live until it
// is removed or the fonts are destroyed.
int MWinFonts::AddFontPointer(const char* id, EngFont* font) {
  if (!font) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No font passed in");
    return -2;
  }
  MWinFontC* e;
  int num;
  if (!id) {
    e = &standard_;
    if (e->state != 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Font is already loaded");
      return -2;
    }
    FreeEntry(e);
    MWinCopyID(e->id, "MWIN_STANDARD_FONT");
    num = 1;
  } else {
    if (MWinIsIDEmpty(id) || std::strlen(id) >= MWIN_ID_SIZE) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Empty id");
      return -2;
    }
    if (FindUser(id, nullptr)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Font <%s> already created", id);
      return -2;
    }
    num = TakeEntry(id);
    e = &fonts_[num];
  }
  e->caller_font = font;
  e->state = 2;
  return num;
}

int MWinFonts::AddUserFont(const char* id, const char* file, const MWinFontParams* params) {
  // AddFont would take a null id for the standard font, so it is stopped here.
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No id specified");
    return -2;
  }
  return AddFont(id, file, params);
}

char MWinFonts::AddStandardFont(const char* file, const MWinFontParams* params) {
  return AddFont(nullptr, file, params) == 1;
}

int MWinFonts::AddUserFontPointer(const char* id, EngFont* font) {
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No id specified");
    return -2;
  }
  return AddFontPointer(id, font);
}

// Returns the style's index within its font, or -1. Scales have to be above 0; the colour values
// are stored unchecked.
int MWinFonts::AddFontStyleToFont(int num, const char* name, float scale_x, float scale_y, float r,
                                  float g, float b, float a) {
  MWinFontC* e = EntryOf(num);
  if (!e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad font num %d (%d)", num,
                  static_cast<int>(fonts_.size()));
    return -1;
  }
  if (MWinIsIDEmpty(name) || scale_x <= 0 || scale_y <= 0) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return -1;
  }
  MWinFontStyle s;
  std::memset(&s, 0, sizeof(s));
  EngSafeStrcpy(s.name, name, sizeof(s.name));
  s.scale_x = scale_x;
  s.scale_y = scale_y;
  s.r = r, s.g = g, s.b = b, s.a = a;
  e->styles.push_back(s);
  return static_cast<int>(e->styles.size()) - 1;
}

const MWinFontStyle* MWinFonts::GetFontsFontStyle(int num, const char* name) {
  MWinFontC* e = EntryOf(num);
  if (!e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad font num %d (%d)", num,
                  static_cast<int>(fonts_.size()));
    return nullptr;
  }
  if (MWinIsIDEmpty(name)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return nullptr;
  }
  // The first style of that name wins. The pointer refers to the entry's own list, so adding
  // another style to the font can invalidate it.
  for (const MWinFontStyle& s : e->styles) {
    if (std::strcmp(s.name, name) == 0) return &s;
  }
  DebugErrorAlt(__PRETTY_FUNCTION__, "Font style <%s> not found in font %d", name, num);
  return nullptr;
}

// The two reserved ids are tested before the table, so a user font registered under one of them
// cannot be reached by this lookup.
int MWinFonts::GetFontNumFromID(const char* id) {
  if (MWinIsIDEmpty(id) || std::strcmp(id, MWIN_FONT_NONE) == 0) return MWIN_FONT_NUM_NONE;
  if (std::strcmp(id, MWIN_FONT_DEFAULT) == 0) return MWIN_FONT_NUM_STANDARD;
  int num;
  if (FindUser(id, &num)) return num;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Font <%s> does not exist", id);
  return MWIN_FONT_NUM_NONE;
}

EngFont* MWinFonts::GetFont(int num) {
  if (num == MWIN_FONT_NUM_STANDARD) return GetStandardFont();
  if (num < -1) return nullptr;
  return GetUserFont(num);
}

EngFont* MWinFonts::GetStandardFont() { return FontOf(&standard_); }

EngFont* MWinFonts::GetUserFont(int num) {
  if (num < 0 || num >= static_cast<int>(fonts_.size())) return nullptr;
  return FontOf(&fonts_[num]);
}

// report silences only the message for an unknown id; an empty id is always reported. Null can
// also mean that the font is known but not loaded.
EngFont* MWinFonts::GetUserFont(const char* id, char report) {
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No id specified");
    return nullptr;
  }
  MWinFontC* e = FindUser(id, nullptr);
  if (!e) {
    if (report) DebugErrorAlt(__PRETTY_FUNCTION__, "Font <%s> does not exist", id);
    return nullptr;
  }
  return FontOf(e);
}

// Destroys own_font only; a caller's font is merely forgotten when the entry is cleared.
void MWinFonts::FreeEntry(MWinFontC* e) {
  if (e->own_font) MWinDeviceFontDestroy(e->own_font);
  if (e->file) EngFree(e->file, 0, "MWinFonts::FreeEntry");
  ClearEntry(e);
}

char MWinFonts::RemoveFont(const char* id) {
  MWinFontC* e;
  if (!id) {
    e = &standard_;
    if (!e->id[0]) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Font does not exist");
      return 0;
    }
  } else {
    e = FindUser(id, nullptr);
    if (!e) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Font <%s> does not exist", MWinDisplayID(id));
      return 0;
    }
  }
  // Leaves a free slot, and the loop after it trims free slots from the end only. With three
  // fonts, removing number 1 keeps three slots; removing number 2 next shrinks the table to one.
  FreeEntry(e);
  while (!fonts_.empty() && !fonts_.back().id[0]) fonts_.pop_back();
  return 1;
}

char MWinFonts::RemoveUserFont(const char* id) {
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No id specified");
    return 0;
  }
  return RemoveFont(id);
}

char MWinFonts::RemoveStandardFont() { return RemoveFont(nullptr); }

void MWinFonts::RemoveAllUserFonts() {
  for (MWinFontC& e : fonts_) FreeEntry(&e);
  fonts_.clear();
}

void MWinFonts::RemoveAllFonts() {
  FreeEntry(&standard_);
  RemoveAllUserFonts();
}

// Answers 1 without doing anything for an unknown id or a caller's font, as there is no file to
// read again. Otherwise the old font is destroyed before loading, so pointers obtained earlier
// become invalid even if the load fails.
char MWinFonts::ReloadFont(const char* id) {
  MWinFontC* e = FindUser(id, nullptr);
  if (!e) return 1;
  if (e->state == 2) return 1;
  if (e->own_font) MWinDeviceFontDestroy(e->own_font);
  e->own_font = nullptr;
  e->state = 0;
  return LoadFont(e);
}

char MWinFonts::LoadFont(MWinFontC* e) {
  if (!e || !e->id[0]) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // Makes repeated calls cheap: CreateFonts can run again after a new font was added and loads
  // just the missing ones.
  if (e->state == 1 || e->state == 2) return 1;
  if (e->own_font) MWinDeviceFontDestroy(e->own_font);
  e->own_font = nullptr;
  // This also fails while there is no graphics device. The state then stays 0, so a later
  // CreateFonts tries again.
  if (!MWinDeviceFontCreate(&e->own_font, e->file, &e->params)) {
    if (e->own_font) MWinDeviceFontDestroy(e->own_font);
    e->own_font = nullptr;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create font <%s>", e->id);
    return 0;
  }
  e->state = 1;
  return 1;
}

char MWinFonts::CreateFonts() {
  // The standard font's outcome is not part of the answer, which speaks for the user fonts only.
  if (standard_.id[0]) LoadFont(&standard_);
  char all = 1;
  for (MWinFontC& e : fonts_) {
    if (!e.id[0]) {
      all = 0;
      continue;
    }
    LoadFont(&e);
    if (!FontOf(&e)) all = 0;
  }
  fonts_loaded_ = all;
  return all;
}

// Touches only fonts loaded here. File, parameters and styles stay, which is what lets CreateFonts
// restore the same fonts under the same numbers.
void MWinFonts::DestroyGraphicsObjects() {
  auto unload = [](MWinFontC* e) {
    if (e->state == 1) {
      if (e->own_font) MWinDeviceFontDestroy(e->own_font);
      e->own_font = nullptr;
      e->state = 0;
    }
  };
  unload(&standard_);
  for (MWinFontC& e : fonts_) unload(&e);
  fonts_loaded_ = 0;
}

void MWinFonts::DestroyFonts() {
  // Has to run first, while state 1 still marks the fonts that must be destroyed.
  DestroyGraphicsObjects();
  // Ids and styles remain, but without a file name a later LoadFont fails, because
  // MWinDeviceFontCreate refuses a null file.
  auto forget = [](MWinFontC* e) {
    if (e->file) EngFree(e->file, 0, "MWinFonts::DestroyFonts");
    e->file = nullptr;
    e->caller_font = nullptr;
    if (e->state == 2) e->state = 0;
  };
  forget(&standard_);
  for (MWinFontC& e : fonts_) forget(&e);
}
