// Board sets: how the table and the background behind it look. Nine sets are
// built in; the player's own live as ".brd" text files in two "Boards" folders
// (the one in Documents/Fernhollow Hearts is only listed and deleted from,
// the one in the program's data folder receives every write). The Sets object
// keeps the list (at most 50), loads the player's current set and builds the
// table and background pictures from it (SetsBoard.cpp).
//
// Every operation logs its failures under its own name and answers 0 (or -1
// where stated); nothing throws.
#pragma once

#include <cstddef>

#include "EngTypes.h"
#include "UserInfo.h"

class EngTga;
class EngTexture;
class EngTriangleList;
class Game;

enum {
  SETS_NUM_BUILT_IN = 9,
  SETS_MAX_SETS = 50,
  SETS_NAME_SIZE = 64,
  SETS_FILENAME_SIZE = 512,
  SETS_STD_TEX_SIZE = 64,
  SETS_NUM_STD_TEXTURES = 31,
  SETS_NUM_SHAPES = 12,
  SETS_SOURCE_BUILT_IN = 255,
  SETS_SOURCE_DOCUMENTS = 0,
  SETS_SOURCE_PROGRAM = 1,
};

// One board set (1,248 bytes); the comments name the ".brd" keys.
struct SetDesktop {
  EngInt32 bg_type;                          // BG_TYPE: 0 colour, 1 standard texture, 2 picture file
  char bg_filename[SETS_FILENAME_SIZE];      // BG_FILENAME
  char bg_std_tex[SETS_STD_TEX_SIZE];        // BG_STD_TEX
  float bg_col1[3];                          // BG_COL_1
  float bg_col2[3];                          // BG_COL_2
  EngInt32 bg_gradient_type;                 // BG_GRADIENT_TYPE 0..7
  EngInt32 bg_tiling[2];                     // BG_TILING across, down 0..4
  EngInt32 table_type;                       // TABLE_TYPE: 0 none, 1 standard texture, 2 picture file
  char table_filename[SETS_FILENAME_SIZE];   // TABLE_FILENAME
  char table_std_tex[SETS_STD_TEX_SIZE];     // TABLE_STD_TEX
  float table_col1[3];                       // TABLE_COL_1
  float table_col2[3];                       // TABLE_COL_2
  EngInt32 table_gradient_type;              // TABLE_GRADIENT_TYPE
  EngInt32 table_shape;                      // TABLE_SHAPE n: mask "BoardShape" n + 1 ".png"
  EngInt32 table_tiling[2];                  // TABLE_TILING
  float table_extra_size[2];                 // TABLE_EXTRA_SIZE across, down (fractions)
  EngUInt8 table_lit;                        // TABLE_LIT
  EngUInt8 reserved[3];
};

// The values a new set gets and a ".brd" file starts from.
extern const SetDesktop sets_default_set_desktop;

// The defaults of SetOptionsNew: current set 1, handheld 1, tablet 29.
void SetsSetDefaultOptions(SetOptionsNew* options);

// The standard textures: the name used in files and lists, and the picture
// file ("./" file ".jpg" beside the program).
const char* SetsGetStandardTextureName(int n);  // null outside 0..30
const char* SetsGetStandardTextureFile(int n);

// The gradient weight of colour 1 (w1; w2 = 255 - w1) at column x, row y of a
// picture whose last column is w and last row h, for gradient types 1..7
// (type 8 or more acts as 1). Answers -1 for type 0 (the pixel is unchanged).
int SetsGradientWeight1(int type, int x, int y, int w, int h);

class Sets {
 public:
  explicit Sets(Game* game);
  ~Sets();
  Sets(const Sets&) = delete;
  Sets& operator=(const Sets&) = delete;

  // The player record's board-set options the list works on; null uses the
  // object's own (defaults) until a player is loaded.
  void SetPlayerOptions(SetOptionsNew* options);

  // Rebuilds the list, clamps the current number and loads the current set;
  // the number of sets.
  int GetSetsDesktop();
  // Loads the current set into the current SetDesktop; 1, or 0 (template kept)
  // when its file cannot be named or opened.
  char LoadCurSetDesktop();
  EngInt16* GetCurSetVarDesktop();
  EngInt16* GetCurSetVarMobile();  // the same address on the desktop
  SetDesktop* GetCurrentSetDesktop() { return &current_; }
  // -1 a file of that name exists, 0 bad name or failure, 1 written.
  int CreateNewSetDesktop(const char* name);
  // Writes a ".brd" file into the program's board folder; 1 when written.
  char SaveSetDesktop(const char* name, const SetDesktop* set);
  // Saves the current set under its name when it is not built in.
  char SaveCurSetDesktop();
  // Deletes the current set's file (sets 9 and above) and rebuilds the list.
  char DeleteCurrentSetDesktop();
  int GetSetNumFromNameDesktop(const char* name) const;
  static void SetDefaultSettingsDesktop(SetDesktop* set);
  // The standard texture's row for a name ("Wood" reads as "Wood 1"); unknown
  // names log "Unknown name <%s>" and give 0, as do empty ones.
  static int GetStandardTextureNumDesktop(const char* name);
  // "./" file ".jpg" for the named texture, in the file-name buffer.
  const char* GetStandardTextureFilenameDesktop(const char* name);
  // The board folder (name null) or the named set's file in it, in the path
  // buffer; null after a logged reason.
  const char* GetDirOrFileNameDesktop(const char* name, char create, char use_program_folder);

  int GetNumSets() const { return num_sets_; }
  const char* GetSetName(int n) const;  // null outside the list
  EngUInt8 GetSetSource(int n) const;
  // Copies built-in set n (0..8) into out; 0 outside that range.
  static char GetBuiltInSet(int n, SetDesktop* out);

  // The handheld and tablet lists; not used on the desktop.
  void UpdateSetsListMobile();
  int GetNumSetsMobile();
  const char* GetNameMobile(int n);
  const char* GetFilenameMobile(int n);
  void FreeMobile();

  // ---- Surfaces (SetsBoard.cpp) ----
  // Stores the table rectangle; centre flags move x or y back by half the size.
  void BoardSetTableDimensions(int layout, float x, float y, float width, float depth, char centre_across,
                               char centre_down);
  void BoardSetDimensionsToFillViewport(int layout);
  char BoardSetupTableAndBackgroundTexturesQuality(int quality);
  int GetTextureQuality() const { return quality_; }
  // The table and background picture sizes for the quality (0..2).
  static int TableSizeForQuality(int quality);
  static int BackgroundSizeForQuality(int quality);
  char BoardLoadTable();
  void BoardUpdateTablePosition();
  char BoardLoadBackgroundTexture();
  // The picture steps: the set's picture (tiled and mirrored) and its gradient.
  char BoardApplyTextureToData(char background, EngTga* picture);
  char BoardApplyGradientToData(char background, EngTga* picture);
  // Alters one pixel word by the gradient type (mode) at column x, row y of a
  // width x height picture toward the colours given as 0..1 floats.
  static void BoardAlterDataPart(int mode, int x, int y, EngUInt32* pixel, int width, int height,
                                 const float* c1, const float* c2);
  // Builds the table picture (grey, picture, gradient, shape) without a
  // device; used by BoardLoadTable and by tests. 0 after a logged failure.
  char BoardBuildTablePicture(EngTga* picture);
  char BoardBuildBackgroundPicture(EngTga* picture);
  void BoardRender();
  void BoardDestroyGraphics();

  EngTexture* GetTableTexture() { return table_texture_; }
  EngTexture* GetBackgroundTexture() { return background_texture_; }
  EngTriangleList* GetTableMesh() { return table_mesh_; }
  const float* GetTableRect() const { return table_rect_; }
  // Counts the changes of the surfaces' pictures, mesh and sizes: a picture
  // of the board drawn at one count is still good while it holds.
  EngUInt32 GetBoardVersion() const { return board_version_; }

 private:
  void SetName(int n, const char* name, EngUInt8 source);
  char ReadSetFile(const char* path, SetDesktop* set);
  char WriteSetFile(const char* path, const SetDesktop* set);
  static char ListFilter(EngInt32 index, const ENG_CHAR* name, const ENG_CHAR* dir, void* user);

  Game* game_;
  char path_[SETS_FILENAME_SIZE];
  char line_[600];
  char filename_[SETS_FILENAME_SIZE];
  EngTexture* table_texture_ = nullptr;
  EngTriangleList* table_mesh_ = nullptr;
  EngTexture* background_texture_ = nullptr;
  int num_sets_ = SETS_NUM_BUILT_IN;
  EngUInt8 sources_[SETS_MAX_SETS];
  char names_[SETS_MAX_SETS][SETS_NAME_SIZE];
  SetDesktop current_;
  SetOptionsNew own_options_;
  SetOptionsNew* options_;
  float table_rect_[4] = {0, 0, 1, 1};
  int quality_ = 0;
  EngUInt32 board_version_ = 0;
};
