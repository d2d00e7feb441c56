// The toolkit's font registry: one standard font and any number of user fonts
// named by id, each loaded from a TrueType file or given by the caller, each
// with named text styles. Buttons refer to fonts by number: -1 the standard
// font, -2 none, 0 and up a user font.
#pragma once

#include <vector>

#include "EngFont.h"
#include "MWinTypes.h"

// What is needed to load a font file: the creation arguments after the file
// name, then the glyph effects.
struct MWinFontParams {
  char channels;
  EngInt32 size_a, size_b, first_char, last_char;
  const char* needed_chars;
  EngInt32 needed_count;
  float metrics[8];
  char last_flag;
  EngFontCreationEffects effects;
};

struct MWinFontStyle {
  char name[32];
  float scale_x, scale_y;
  float r, g, b, a;
};

struct MWinFontC {
  MWinID id;
  char* file;
  MWinFontParams params;
  std::vector<MWinFontStyle> styles;
  EngFont* own_font;
  EngFont* caller_font;
  char state;  // 0 not loaded, 1 loaded from its file, 2 a caller's font
};

enum { MWIN_FONT_NUM_STANDARD = -1, MWIN_FONT_NUM_NONE = -2 };

class MWinFonts {
 public:
  explicit MWinFonts(MWin* mwin);
  ~MWinFonts();

  int AddUserFont(const char* id, const char* file, const MWinFontParams* params);
  char AddStandardFont(const char* file, const MWinFontParams* params);
  int AddUserFontPointer(const char* id, EngFont* font);
  int AddFont(const char* id, const char* file, const MWinFontParams* params);
  int AddFontPointer(const char* id, EngFont* font);

  int AddFontStyleToFont(int num, const char* name, float scale_x, float scale_y, float r, float g,
                         float b, float a);
  const MWinFontStyle* GetFontsFontStyle(int num, const char* name);

  int GetFontNumFromID(const char* id);
  // The number of a registered user font, without a log line; -2 when missing.
  int FindUserFontNum(const char* id) {
    int n;
    return FindUser(id, &n) ? n : -2;
  }
  EngFont* GetFont(int num);
  EngFont* GetStandardFont();
  EngFont* GetUserFont(int num);
  EngFont* GetUserFont(const char* id, char report);
  int GetNumUserFonts() const { return static_cast<int>(fonts_.size()); }

  char RemoveUserFont(const char* id);
  char RemoveStandardFont();
  char RemoveFont(const char* id);
  void RemoveAllUserFonts();
  void RemoveAllFonts();
  char ReloadFont(const char* id);

  char CreateGraphicsObjects() { return CreateFonts(); }
  char CreateFonts();
  void DestroyGraphicsObjects();
  void DestroyFonts();
  char AreFontsLoaded() const { return fonts_loaded_; }
  char LoadFont(MWinFontC* entry);

 private:
  MWinFontC* EntryOf(int num);
  MWinFontC* FindUser(const char* id, int* num);
  int TakeEntry(const char* id);
  void FreeEntry(MWinFontC* e);
  static EngFont* FontOf(const MWinFontC* e);

  [[maybe_unused]] MWin* mwin_;
  char fonts_loaded_ = 0;
  std::vector<MWinFontC> fonts_;
  MWinFontC standard_;
};
