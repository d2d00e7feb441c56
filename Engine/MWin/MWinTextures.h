// The texture registry: up to 64 textures (picture files) and 256 texture
// buttons (named ways of drawing an area from parts of a texture, one per
// drawing state, optionally split into fixed ends and a stretched middle),
// and the 34 standard slots that name the toolkit's own texture buttons.
#pragma once

#include "MWinTypes.h"

// Capacities of the fixed arrays textures_, texbuts_ and std_ held inside MWinTextures, so raising
// one makes each MWinTextures object larger. MWIN_NUM_STD_TEXBUTS has to stay one above the
// highest MWinStdTexBut value: the last slot is 33, so the count is 34. A new slot therefore needs
// both an entry below and a higher count here.
enum {
  MWIN_MAX_TEXTURES = 64,
  MWIN_MAX_TEXTURE_BUTTONS = 256,
  MWIN_NUM_STD_TEXBUTS = 34,
};

// Slot numbers, not texture button numbers: GetStandardTexButNum turns a slot into the number the
// drawing calls take. MWinWindow uses the WIN_TITLE and WIN_BACK slots for its own default look,
// PUSH_BUTTON for both of its title buttons, and the SCROLL and VSCROLL pairs for its content
// scrollbars. Changing a value moves that look to another slot.
enum MWinStdTexBut {
  MWIN_STD_TEX_WIN_BACK = 0,
  MWIN_STD_TEX_WIN_TITLE = 1,
  MWIN_STD_TEX_BUTTON_HIDE = 2,
  MWIN_STD_TEX_BUTTON_BACK = 3,
  MWIN_STD_TEX_BUTTON_BACK_2 = 4,
  MWIN_STD_TEX_LEFT_ARROW = 5,
  MWIN_STD_TEX_RIGHT_ARROW = 6,
  MWIN_STD_TEX_UP_ARROW = 7,
  MWIN_STD_TEX_DOWN_ARROW = 8,
  MWIN_STD_TEX_SCROLL_BUTTON = 9,
  MWIN_STD_TEX_SCROLL_BACK = 10,
  MWIN_STD_TEX_VSCROLL_BUTTON = 11,
  MWIN_STD_TEX_VSCROLL_BACK = 12,
  MWIN_STD_TEX_LIST_OPEN_MAIN = 13,
  MWIN_STD_TEX_LIST_OPEN_TOP = 14,
  MWIN_STD_TEX_LIST_OPEN_BOT = 15,
  MWIN_STD_TEX_LIST_OPEN_SEL = 16,
  MWIN_STD_TEX_CHECK_BUTTON = 17,
  MWIN_STD_TEX_UNCHECK_BUTTON = 18,
  MWIN_STD_TEX_TABPANEL_HEADING = 19,
  MWIN_STD_TEX_TABPANEL_VERT_DIV = 20,
  MWIN_STD_TEX_TABPANEL_ROW_BACK_1 = 21,
  MWIN_STD_TEX_TABPANEL_ROW_BACK_2 = 22,
  MWIN_STD_TEX_TABPANEL_ROW_SEL = 23,
  MWIN_STD_TEX_TABPANEL_ROW_EMPTY = 24,
  MWIN_STD_TEX_BACK_HEADING = 25,
  MWIN_STD_TEX_BACK_MAIN = 26,
  MWIN_STD_TEX_PUSH_BUTTON = 27,
  MWIN_STD_TEX_TEXT_EDIT = 28,
  MWIN_STD_TEX_CHOICE = 29,
  MWIN_STD_TEX_PANEL = 30,
  MWIN_STD_TEX_BLACK = 31,
  MWIN_STD_TEX_WHITE = 32,
  MWIN_STD_TEX_PROGRESS = 33,
};

// How one drawing state looks. The texture is held by number, with -1 for none, and the four
// floats choose the part of it to draw. colour_set tells whether colour takes part at all, so an
// unset colour need not be filled with white.
struct MWinTextureButtonState {
  EngInt32 texture;  // -1 none
  float left, top, right, bottom;
  char colour_set;
  ColourRGBA colour;
};

// A named look with one entry per MWinTextureState. The states array is indexed by the values 0 to
// 3, so MWIN_TEX_STATE_NONE, which is -1, must not be used as an index into it.
struct MWinTextureButton {
  MWinID id;
  MWinTextureButtonState states[MWIN_NUM_TEX_STATES];
  // The horizontal and vertical split are set apart from each other, and the piece counts
  // multiply: no split gives 1 piece, a split along one axis gives 3, and a split along both gives
  // 3 times 3 = 9, the size of the out array of MWinTexturesComputePieces.
  EngInt32 h_style, v_style;
  float h_fraction, v_fraction;
  float h_end_size, v_end_size;
  float extra_x, extra_top, extra_bottom;
};

// Ties an id and a file name to an engine texture. MWinID holds 31 characters and a terminator,
// and file holds 255 and a terminator, so longer names do not fit a record.
struct MWinTextureRecord {
  MWinID id;
  char file[256];
  char flag_a, flag_b;
  EngTexture* texture;
};

// One piece of a texture button's drawing: a screen rectangle (ratioed) and
// the texture rectangle (texture coordinates) drawn into it.
struct MWinTexButPiece {
  float x, y, width, height;
  float left, top, right, bottom;
};

// The pieces of drawing an area with a texture button state (1, 3 or 9),
// after the extras; with widescreen and narrowscreen ratios given. Returns
// the number of pieces.
int MWinTexturesComputePieces(const MWinTextureButton* tb, const MWinTextureButtonState* st,
                              float x, float y, float w, float h, float wide_ratio,
                              float narrow_ratio, MWinTexButPiece out[9]);

// Looks are registered by id and drawn by number. A user such as MWinWindow resolves an id once
// with GetTexButNumFromID, or a slot with GetStandardTexButNum, keeps the number, and hands it to
// DrawTextureButton in each frame. Since numbers are kept outside this class, removing or
// reordering texture buttons affects the windows that still hold them.
class MWinTextures {
 public:
  explicit MWinTextures(MWin* mwin);
  ~MWinTextures();

  // Textures.
  char AddTexture(const char* id, const char* file, char flag_a, char flag_b);
  char AddTexture(const char* id, const char* file) { return AddTexture(id, file, 0, 0); }
  char CreateTextures();
  void DestroyTextures();
  char AreTexturesLoaded() const { return loaded_; }
  int GetTextureNumFromID(const char* id) const;
  MWinTextureRecord* GetTextureFromID(const char* id);
  int GetNumTextures() const { return num_textures_; }
  EngTexture* GetTextureOfNum(int num);

  // Texture buttons.
  MWinTextureButton* AddTextureButton(const char* id, const char* tex0, float l0, float t0, float r0,
                                      float b0, const char* tex1, float l1, float t1, float r1,
                                      float b1, const char* tex2, float l2, float t2, float r2,
                                      float b2, const char* tex3, float l3, float t3, float r3,
                                      float b3);
  MWinTextureButton* AddTextureButton(const char* id, const char* texture, float left, float top,
                                      float right, float bottom);
  MWinTextureButton* AddTextureButton(const char* id, const char* normal, const char* active,
                                      const char* pressed, const char* disabled);
  MWinTextureButton* AddTextureButton(const char* id, const char* texture);
  MWinTextureButton* AddTextureWithOneTextureButton(const char* id, const char* file, char a,
                                                    char b);
  MWinTextureButton* AddTextureWithOneTextureButton(const char* id, const char* file) {
    return AddTextureWithOneTextureButton(id, file, 0, 0);
  }
  char SetTextureButtonState(MWinTextureButton* tb, MWinTextureState state, const char* texture,
                             float left, float top, float right, float bottom);
  char SetTextureButtonState(const char* id, MWinTextureState state, const char* texture,
                             float left, float top, float right, float bottom);
  char CopyAllStatesFromNormalState(const char* id);
  char SetTexButDrawStyle(const char* id, int h_style, float h_fraction, float h_end_size,
                          int v_style, float v_fraction, float v_end_size);
  char SetTexButDrawExtra(const char* id, float x, float top, float bottom);
  char SetTexButDrawExtra(const char* id, float x, float y, float unused_a, float unused_b);
  char SetTextureButtonStateColourMultiplier(const char* id, MWinTextureState state,
                                             const ColourRGBA* colour);
  char SetTextureButtonStateColourMultiplier(const char* id, MWinTextureState state, float r,
                                             float g, float b, float a);
  char SetTextureButtonStateColourMultiplier(const char* id, MWinTextureState state, float grey);
  char SetTextureButtonStateColourMultiplier(int std_num, MWinTextureState state,
                                             const ColourRGBA* colour);
  char SetTextureButtonStateColourMultiplier(int std_num, MWinTextureState state, float r,
                                             float g, float b, float a);
  // MWinWindow takes a negative answer as an unknown id and then keeps the look it had, so a
  // failed lookup has to stay below 0; number 0 counts as a valid texture button.
  int GetTexButNumFromID(const char* id) const;
  MWinTextureButton* GetTexButFromID(const char* id);
  MWinTextureButton* GetTexButOfNum(int num);
  // The way back from a kept number to an id. MWinWindow needs it when it makes a title button,
  // because the MWinButton constructor takes the texture button by id; it passes 1 for plain.
  const char* GetIDFromTexButNum(int num, char plain) const;
  char GetTextureButtonExtraRenderSize(int num, float* x, float* top, float* bottom) const;
  int GetNumTextureButtons() const { return num_texbuts_; }
  void RemoveAllTexButs();
  void RemoveAllTexturesAndTexButs();

  // Standard slots 0..33.
  char SetStandardTextureToTexBut(int num, const char* id);
  char SetStandardTextureToTexBut(int num, MWinTextureButton* tb);
  MWinTextureButton* AddStandardTextureButton(int num, const char* id, const char* tex0, float l0,
                                              float t0, float r0, float b0, const char* tex1,
                                              float l1, float t1, float r1, float b1,
                                              const char* tex2, float l2, float t2, float r2,
                                              float b2, const char* tex3, float l3, float t3,
                                              float r3, float b3);
  MWinTextureButton* AddStandardTextureButton(int num, const char* id, const char* tex0, float l0,
                                              float t0, float r0, float b0, const char* tex1,
                                              float l1, float t1, float r1, float b1,
                                              const char* tex2, float l2, float t2, float r2,
                                              float b2, const char* tex3, float l3, float t3,
                                              float r3, float b3, int h_style, float h_fraction,
                                              float h_end_size, int v_style, float v_fraction,
                                              float v_end_size);
  MWinTextureButton* AddStandardTextureButton(int num, const char* id, const char* file, char a,
                                              char b);
  MWinTextureButton* AddStandardTextureButton(int num, const char* id, const char* file) {
    return AddStandardTextureButton(num, id, file, 0, 0);
  }
  char RemoveStandardTextureButton(int num);
  // The answer is the slot's present texture button. MWinWindow stores it for its title and
  // background, so a slot that is filled later reaches those only when the window's look is set
  // again, while its scrollbars ask again at each drawing.
  int GetStandardTexButNum(int num) const;
  const char* GetStandardTexButID(int num) const;

  // Drawing; 1 when something was drawn. Without a device nothing is drawn.
  char DrawTextureButton(int num, MWinTextureState state, float x, float y, float w, float h,
                         const ColourRGBA* colour);
  char DrawTextureButton(int num, MWinTextureState state, const Dimension* area,
                         const ColourRGBA* colour);
  // Takes an area and an offset apart from each other. MWinWindow draws its title bar this way:
  // the area is relative to the window, with a negative y because the bar lies above the content,
  // and the offset is the window's actual area.
  char DrawTextureButton(int num, MWinTextureState state, const Dimension* area,
                         const Dimension* offset, const ColourRGBA* colour);
  char DrawTextureButtonPart(int num, MWinTextureState state, float x, float y, float w, float h,
                             float f1, float g1, float f2, float g2, const ColourRGBA* colour);

  // The state drawn for a requested one (the normal state when the requested
  // one has no texture); null when the number or the texture is invalid.
  const MWinTextureButtonState* GetDrawState(int num, MWinTextureState state) const;
  // The colour a state is drawn with (caller colour times state colour).
  static ColourRGBA CombineColour(const MWinTextureButtonState* st, const ColourRGBA* colour);

 private:
  MWinTextureButton* AddTextureButtonChecked(const char* id);
  MWinTextureButton* FindTexBut(const char* id, int* num);
  void DrawPieces(EngTexture* tex, const MWinTexButPiece* pieces, int n, const ColourRGBA& c);

  MWin* mwin_;
  // The records live in plain arrays inside the object, so adding one never moves those already
  // there, and a pointer to an entry keeps its address for as long as the registry exists. What
  // the entry holds can still change.
  MWinTextureRecord textures_[MWIN_MAX_TEXTURES];
  MWinTextureButton texbuts_[MWIN_MAX_TEXTURE_BUTTONS];
  // One number per standard slot, indexed by MWinStdTexBut.
  EngInt32 std_[MWIN_NUM_STD_TEXBUTS];
  int num_textures_ = 0;
  int num_texbuts_ = 0;
  char loaded_ = 0;
};
