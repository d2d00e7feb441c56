/*
 * Keeps two fixed-size tables, one of texture files and one of texture buttons, and draws buttons
 * from them. A button holds a texture index, a source rectangle and an optional colour for each of
 * its states, so textures have to be registered before the buttons that name them. Registering a
 * file only records it; CreateTextures loads the recorded files into the device and
 * DestroyTextures releases them while keeping the records. Drawing picks a state, cuts the target
 * area into up to nine pieces, mixes the colours and sends the pieces to the device. A separate
 * list maps standard button numbers to indices in the button table.
 */
#include "MWinTextures.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "EngDebug.h"
#include "EngMemory.h"
#include "MWin.h"
#include "MWinDevice.h"

namespace {

// Counts regular files only, so a directory of the same name is reported as not existing.
char FileExists(const char* file) {
  struct stat st;
  return stat(file, &st) == 0 && S_ISREG(st.st_mode);
}

void ClearState(MWinTextureButtonState* s) {
  // Index 0 is a real texture, so "no texture" has to be -1; the rectangle defaults to the whole
  // image.
  s->texture = -1;
  s->left = s->top = 0;
  s->right = s->bottom = 1;
  s->colour_set = 0;
  s->colour = ColourRGBA{1, 1, 1, 1};
}

// The memset leaves every state pointing at texture 0, so each state must be cleared after it, not
// before. Style 1 on both axes means the button is drawn as one stretched piece.
void ClearTexBut(MWinTextureButton* tb) {
  std::memset(tb, 0, sizeof(*tb));
  for (auto& s : tb->states) ClearState(&s);
  tb->h_style = tb->v_style = 1;
  tb->h_end_size = tb->v_end_size = 16;
}

}  // namespace

// Splits a button's area into 1, 3 or 9 pieces, row by row from the top, so that the ends keep
// their size while the middle stretches. Returns the number of pieces written to out, which is 0
// when a pointer is null.
int MWinTexturesComputePieces(const MWinTextureButton* tb, const MWinTextureButtonState* st,
                              float x, float y, float w, float h, float wide_ratio,
                              float narrow_ratio, MWinTexButPiece out[9]) {
  if (!tb || !st || !out) return 0;
  // The horizontal extra is a total shared by both sides, while top and bottom are separate
  // amounts. With x 100, w 50 and extra_x 10 the drawn area becomes x 95, w 60.
  if (tb->extra_x != 0) {
    x -= tb->extra_x / 2;
    w += tb->extra_x;
  }
  if (tb->extra_top != 0) {
    y -= tb->extra_top;
    h += tb->extra_top;
  }
  if (tb->extra_bottom != 0) h += tb->extra_bottom;

  float bx = 0, cy = 0;
  char h_ends = 0, v_ends = 0;
  if (tb->h_style >= 2) {
    bx = tb->h_end_size * wide_ratio;
    // Ends are used only if some middle remains between them. With h_end_size 16 and wide_ratio
    // 0.75, bx is 12: a width of 100 splits into 12, 76 and 12, but a width of 24 is drawn as one
    // piece.
    h_ends = bx > 0 && w > 2 * bx;
  }
  if (tb->v_style >= 2) {
    // The vertical end size is also scaled by 4/3: v_end_size 12 with narrow_ratio 1 gives 16, so
    // a height of 40 splits into 16, 8 and 16.
    cy = tb->v_end_size * narrow_ratio * 4.0f / 3.0f;
    v_ends = cy > 0 && h > 2 * cy;
  }

  // Screen spans and texture fractions along each axis.
  float xs[3], ws[3], fx0[3], fx1[3];
  int nx = 1;
  if (h_ends) {
    // The fraction is the share of the state's rectangle that each end takes, independent of its
    // size on screen. With 0.25 the texture spans are 0 to 0.25, 0.25 to 0.75 and 0.75 to 1.
    float f = tb->h_fraction;
    xs[0] = x, ws[0] = bx, fx0[0] = 0, fx1[0] = f;
    xs[1] = x + bx, ws[1] = w - 2 * bx, fx0[1] = f, fx1[1] = 1 - f;
    xs[2] = x + w - bx, ws[2] = bx, fx0[2] = 1 - f, fx1[2] = 1;
    nx = 3;
  } else {
    xs[0] = x, ws[0] = w, fx0[0] = 0, fx1[0] = 1;
  }
  float ys[3], hs[3], fy0[3], fy1[3];
  int ny = 1;
  if (v_ends) {
    float f = tb->v_fraction;
    ys[0] = y, hs[0] = cy, fy0[0] = 0, fy1[0] = f;
    ys[1] = y + cy, hs[1] = h - 2 * cy, fy0[1] = f, fy1[1] = 1 - f;
    ys[2] = y + h - cy, hs[2] = cy, fy0[2] = 1 - f, fy1[2] = 1;
    ny = 3;
  } else {
    ys[0] = y, hs[0] = h, fy0[0] = 0, fy1[0] = 1;
  }
  // The spans so far are relative to the state's rectangle and are mapped into the texture here.
  // For a state from 0.5 to 1 and a fraction of 0.25, the left piece reads 0.5 to 0.625 and the
  // right one 0.875 to 1.
  float tw = st->right - st->left, th = st->bottom - st->top;
  int n = 0;
  for (int j = 0; j < ny; j++) {
    for (int i = 0; i < nx; i++) {
      MWinTexButPiece& p = out[n++];
      p.x = xs[i], p.y = ys[j], p.width = ws[i], p.height = hs[j];
      p.left = st->left + fx0[i] * tw;
      p.right = st->left + fx1[i] * tw;
      p.top = st->top + fy0[j] * th;
      p.bottom = st->top + fy1[j] * th;
    }
  }
  return n;
}

MWinTextures::MWinTextures(MWin* mwin) : mwin_(mwin) {
  std::memset(textures_, 0, sizeof(textures_));
  for (auto& tb : texbuts_) ClearTexBut(&tb);
  // Standard numbers start unassigned; 0 would point at the first button.
  for (auto& s : std_) s = -1;
}

MWinTextures::~MWinTextures() {
  // The owner is expected to call DestroyTextures first. The loop below still frees whatever is
  // held, including textures left by a load that only partly succeeded, which leaves loaded_ at 0.
  if (loaded_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Textures still loaded");
  }
  for (int i = 0; i < num_textures_; i++) {
    if (textures_[i].texture) MWinDeviceFreeTexture(textures_[i].texture);
    textures_[i].texture = nullptr;
  }
}

// Records a file under an id without loading it; the device texture appears at the next
// CreateTextures. An id that is already in use is not rejected, and lookups return the earliest
// record.
char MWinTextures::AddTexture(const char* id, const char* file, char flag_a, char flag_b) {
  if (!file || !file[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename passed in");
    return 0;
  }
  if (std::strlen(file) >= 256) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Filename too long");
    return 0;
  }
  if (num_textures_ >= MWIN_MAX_TEXTURES) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Too many textures");
    return 0;
  }
  if (!FileExists(file)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "File does not exist <%s>", file);
    return 0;
  }
  MWinTextureRecord* r = &textures_[num_textures_];
  std::memset(r, 0, sizeof(*r));
  // The count goes up only after the id is accepted, so a refused id leaves the slot free for the
  // next call.
  if (!MWinCopyID(r->id, id)) return 0;
  EngSafeStrcpy(r->file, file, sizeof(r->file));
  r->flag_a = flag_a;
  r->flag_b = flag_b;
  num_textures_++;
  return 1;
}

// Loads every recorded file and returns 1 only if all of them loaded. One failure does not stop
// the others, and buttons whose textures did load can still be drawn.
char MWinTextures::CreateTextures() {
  if (loaded_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Textures already loaded");
    DestroyTextures();
  }
  char all = 1;
  int mode = mwin_ ? mwin_->GetTextureLoadMode() : 2;
  for (int i = 0; i < num_textures_; i++) {
    char name[32];
    std::snprintf(name, sizeof(name), "MWinTextures:%d", i);
    MWinTextureRecord* r = &textures_[i];
    // After a partial load loaded_ is 0, so the check at the top does not release anything.
    // Freeing here keeps a second attempt from leaking the textures that loaded the first time.
    if (r->texture) MWinDeviceFreeTexture(r->texture);
    r->texture = MWinDeviceLoadTexture(r->file, r->flag_a, r->flag_b, mode, name);
    if (!r->texture) all = 0;
  }
  loaded_ = all;
  return all;
}

// Releases the device textures but keeps ids, file names and flags, so CreateTextures can load
// them again and the indices stored in buttons stay valid. When nothing is marked as loaded it
// logs an error, yet still frees what a partial load left behind.
void MWinTextures::DestroyTextures() {
  if (!loaded_) DebugErrorAlt(__PRETTY_FUNCTION__, "Textures not loaded");
  for (int i = 0; i < num_textures_; i++) {
    if (textures_[i].texture) MWinDeviceFreeTexture(textures_[i].texture);
    textures_[i].texture = nullptr;
  }
  loaded_ = 0;
}

int MWinTextures::GetTextureNumFromID(const char* id) const {
  if (MWinIsIDEmpty(id)) return -1;
  for (int i = 0; i < num_textures_; i++) {
    if (std::strcmp(textures_[i].id, id) == 0) return i;
  }
  return -1;
}

MWinTextureRecord* MWinTextures::GetTextureFromID(const char* id) {
  int n = GetTextureNumFromID(id);
  return n < 0 ? nullptr : &textures_[n];
}

// The result is null both for a number out of range and for a record whose texture is not loaded
// at the moment.
EngTexture* MWinTextures::GetTextureOfNum(int num) {
  if (num < 0 || num >= num_textures_) return nullptr;
  return textures_[num].texture;
}

MWinTextureButton* MWinTextures::FindTexBut(const char* id, int* num) {
  // Set before any early return, so callers can read the number without checking the returned
  // pointer.
  if (num) *num = -1;
  if (MWinIsIDEmpty(id)) return nullptr;
  for (int i = 0; i < num_texbuts_; i++) {
    // Slots with a blank id belong to removed standard buttons and never match.
    if (texbuts_[i].id[0] && std::strcmp(texbuts_[i].id, id) == 0) {
      if (num) *num = i;
      return &texbuts_[i];
    }
  }
  return nullptr;
}

// Claims the next free slot for a new id, or returns null if the id is empty or taken or the table
// is full. The slot is counted only once the id has been copied, so a failure uses nothing up.
MWinTextureButton* MWinTextures::AddTextureButtonChecked(const char* id) {
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid ID passed in");
    return nullptr;
  }
  if (num_texbuts_ >= MWIN_MAX_TEXTURE_BUTTONS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Too many texture buttons");
    return nullptr;
  }
  if (FindTexBut(id, nullptr)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture button alread exits <%s>", id);
    return nullptr;
  }
  MWinTextureButton* tb = &texbuts_[num_texbuts_];
  ClearTexBut(tb);
  if (!MWinCopyID(tb->id, id)) return nullptr;
  num_texbuts_++;
  return tb;
}

// Builds a button from four texture ids and rectangles, one per state. Ids are turned into indices
// here and now, so a texture added later is not picked up. An unknown id is logged and its state
// stays at -1, but the button is still returned; such a state draws as the normal one.
MWinTextureButton* MWinTextures::AddTextureButton(
    const char* id, const char* tex0, float l0, float t0, float r0, float b0, const char* tex1,
    float l1, float t1, float r1, float b1, const char* tex2, float l2, float t2, float r2,
    float b2, const char* tex3, float l3, float t3, float r3, float b3) {
  MWinTextureButton* tb = AddTextureButtonChecked(id);
  if (!tb) return nullptr;
  const char* texs[4] = {tex0, tex1, tex2, tex3};
  const float rects[4][4] = {{l0, t0, r0, b0}, {l1, t1, r1, b1}, {l2, t2, r2, b2}, {l3, t3, r3, b3}};
  for (int s = 0; s < 4; s++) {
    MWinTextureButtonState* st = &tb->states[s];
    st->left = rects[s][0];
    st->top = rects[s][1];
    st->right = rects[s][2];
    st->bottom = rects[s][3];
    if (MWinIsIDEmpty(texs[s])) continue;
    st->texture = GetTextureNumFromID(texs[s]);
    if (st->texture < 0) DebugErrorAlt(__PRETTY_FUNCTION__, "Texture <%s> does not exist", texs[s]);
  }
  return tb;
}

// Uses the same texture and rectangle for all four states, so they look alike until a state or its
// colour multiplier is changed.
MWinTextureButton* MWinTextures::AddTextureButton(const char* id, const char* texture, float left,
                                                  float top, float right, float bottom) {
  return AddTextureButton(id, texture, left, top, right, bottom, texture, left, top, right, bottom,
                          texture, left, top, right, bottom, texture, left, top, right, bottom);
}

MWinTextureButton* MWinTextures::AddTextureButton(const char* id, const char* normal,
                                                  const char* active, const char* pressed,
                                                  const char* disabled) {
  // Omitted ids take the normal texture, and each state shows its whole image.
  const char* a = MWinIsIDEmpty(active) ? normal : active;
  const char* p = MWinIsIDEmpty(pressed) ? normal : pressed;
  const char* d = MWinIsIDEmpty(disabled) ? normal : disabled;
  return AddTextureButton(id, normal, 0, 0, 1, 1, a, 0, 0, 1, 1, p, 0, 0, 1, 1, d, 0, 0, 1, 1);
}

MWinTextureButton* MWinTextures::AddTextureButton(const char* id, const char* texture) {
  return AddTextureButton(id, texture, 0, 0, 1, 1);
}

MWinTextureButton* MWinTextures::AddTextureWithOneTextureButton(const char* id, const char* file,
                                                                char a, char b) {
  // The texture must be registered first because the button looks it up by the same id.
  if (!AddTexture(id, file, a, b)) return nullptr;
  return AddTextureButton(id, id);
}

// Replaces a state's texture and rectangle and leaves its colour multiplier alone. An empty
// texture id is a valid way to clear the state, after which it draws as the normal one.
char MWinTextures::SetTextureButtonState(MWinTextureButton* tb, MWinTextureState state,
                                         const char* texture, float left, float top, float right,
                                         float bottom) {
  if (!tb || state < 0 || static_cast<int>(state) >= MWIN_NUM_TEX_STATES) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters passed in");
    return 0;
  }
  MWinTextureButtonState* st = &tb->states[state];
  // Reset first, so that an unknown id leaves the state without a texture instead of with the old
  // one.
  st->texture = -1;
  st->left = left;
  st->top = top;
  st->right = right;
  st->bottom = bottom;
  if (MWinIsIDEmpty(texture)) return 1;
  st->texture = GetTextureNumFromID(texture);
  if (st->texture < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture <%s> does not exist", texture);
    return 0;
  }
  return 1;
}

char MWinTextures::SetTextureButtonState(const char* id, MWinTextureState state,
                                         const char* texture, float left, float top, float right,
                                         float bottom) {
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters passed in");
    return 0;
  }
  MWinTextureButton* tb = FindTexBut(id, nullptr);
  if (!tb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture Button <%s> does not exist", id);
    return 0;
  }
  return SetTextureButtonState(tb, state, texture, left, top, right, bottom);
}

// Copies texture, rectangle and colour multiplier of state 0 over every other state, so
// multipliers set on those states earlier are lost. Set individual colours after this call.
char MWinTextures::CopyAllStatesFromNormalState(const char* id) {
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid ID passed in");
    return 0;
  }
  MWinTextureButton* tb = FindTexBut(id, nullptr);
  if (!tb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find texture button <%s>", id);
    return 0;
  }
  if (tb->states[0].texture < 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No normal state texture set on button <%s>", id);
    return 0;
  }
  for (int s = 1; s < MWIN_NUM_TEX_STATES; s++) tb->states[s] = tb->states[0];
  return 1;
}

// A style of 2 or more on an axis keeps the ends at their own size; below that the axis is
// stretched whole. The fraction is measured on the texture, the end size on the screen before
// ratio scaling.
char MWinTextures::SetTexButDrawStyle(const char* id, int h_style, float h_fraction,
                                      float h_end_size, int v_style, float v_fraction,
                                      float v_end_size) {
  MWinTextureButton* tb = FindTexBut(id, nullptr);
  if (!tb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture Button <%s> does not exist", MWinDisplayID(id));
    return 0;
  }
  tb->h_style = h_style;
  tb->h_fraction = h_fraction;
  tb->h_end_size = h_end_size;
  tb->v_style = v_style;
  tb->v_fraction = v_fraction;
  tb->v_end_size = v_end_size;
  return 1;
}

char MWinTextures::SetTexButDrawExtra(const char* id, float x, float top, float bottom) {
  MWinTextureButton* tb = FindTexBut(id, nullptr);
  if (!tb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture Button <%s> does not exist", MWinDisplayID(id));
    return 0;
  }
  tb->extra_x = x;
  tb->extra_top = top;
  tb->extra_bottom = bottom;
  return 1;
}

char MWinTextures::SetTexButDrawExtra(const char* id, float x, float y, float, float) {
  // Here y is a total, like x, and is split evenly: 10 gives 5 above and 5 below. The last two
  // arguments are ignored.
  return SetTexButDrawExtra(id, x, y / 2, y / 2);
}

char MWinTextures::SetTextureButtonStateColourMultiplier(const char* id, MWinTextureState state,
                                                         const ColourRGBA* colour) {
  if (MWinIsIDEmpty(id)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Empty texbut ID");
    return 0;
  }
  MWinTextureButton* tb = FindTexBut(id, nullptr);
  if (!tb) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Unknown texbut ID <%s>", id);
    return 0;
  }
  if (state < 0 || static_cast<int>(state) >= MWIN_NUM_TEX_STATES) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  MWinTextureButtonState* st = &tb->states[state];
  // A null colour or an alpha of 0 or less removes the multiplier, so this call cannot make a
  // state fully transparent.
  if (!colour || colour->a <= 0) {
    st->colour_set = 0;
    return 1;
  }
  st->colour_set = 1;
  st->colour = *colour;
  return 1;
}

char MWinTextures::SetTextureButtonStateColourMultiplier(const char* id, MWinTextureState state,
                                                         float r, float g, float b, float a) {
  ColourRGBA c{r, g, b, a};
  return SetTextureButtonStateColourMultiplier(id, state, &c);
}

char MWinTextures::SetTextureButtonStateColourMultiplier(const char* id, MWinTextureState state,
                                                         float grey) {
  return SetTextureButtonStateColourMultiplier(id, state, grey, grey, grey, 1);
}

char MWinTextures::SetTextureButtonStateColourMultiplier(int std_num, MWinTextureState state,
                                                         const ColourRGBA* colour) {
  // The number is resolved to an id and the button is then found by that id, so the colour lands
  // on the button itself and shows wherever that button is used, not just in its standard role.
  return SetTextureButtonStateColourMultiplier(GetStandardTexButID(std_num), state, colour);
}

char MWinTextures::SetTextureButtonStateColourMultiplier(int std_num, MWinTextureState state,
                                                         float r, float g, float b, float a) {
  ColourRGBA c{r, g, b, a};
  return SetTextureButtonStateColourMultiplier(std_num, state, &c);
}

int MWinTextures::GetTexButNumFromID(const char* id) const {
  int n;
  // FindTexBut is not const because it returns a modifiable button, but it changes nothing in the
  // tables, so the cast is only for the type. It always writes n, with -1 for an unknown id.
  const_cast<MWinTextures*>(this)->FindTexBut(id, &n);
  return n;
}

MWinTextureButton* MWinTextures::GetTexButFromID(const char* id) { return FindTexBut(id, nullptr); }

MWinTextureButton* MWinTextures::GetTexButOfNum(int num) {
  if (num < 0 || num >= num_texbuts_) return nullptr;
  return &texbuts_[num];
}

// Unless plain is set, a button assigned to any standard number is reported as MWIN_TEXBUT_DEFAULT
// instead of by its own id. Numbers out of range give MWIN_TEXBUT_NONE.
const char* MWinTextures::GetIDFromTexButNum(int num, char plain) const {
  if (num < 0 || num >= num_texbuts_) return MWIN_TEXBUT_NONE;
  if (!plain) {
    for (int s = 0; s < MWIN_NUM_STD_TEXBUTS; s++) {
      if (std_[s] == num) return MWIN_TEXBUT_DEFAULT;
    }
  }
  return texbuts_[num].id;
}

char MWinTextures::GetTextureButtonExtraRenderSize(int num, float* x, float* top,
                                                   float* bottom) const {
  // The outputs are zeroed before the range check, so a caller that ignores the return value still
  // gets usable sizes. Each pointer may be null.
  if (x) *x = 0;
  if (top) *top = 0;
  if (bottom) *bottom = 0;
  if (num < 0 || num >= num_texbuts_) return 0;
  if (x) *x = texbuts_[num].extra_x;
  if (top) *top = texbuts_[num].extra_top;
  if (bottom) *bottom = texbuts_[num].extra_bottom;
  return 1;
}

// Clears all buttons and standard assignments. Loaded textures are released as well, but their
// records stay, so CreateTextures must run again before new buttons can be drawn.
void MWinTextures::RemoveAllTexButs() {
  if (loaded_) DestroyTextures();
  for (auto& tb : texbuts_) ClearTexBut(&tb);
  num_texbuts_ = 0;
  for (auto& s : std_) s = -1;
}

void MWinTextures::RemoveAllTexturesAndTexButs() {
  RemoveAllTexButs();
  // RemoveAllTexButs releases textures only when the whole set was loaded; this loop frees those
  // of a partial load before the memset wipes their pointers.
  for (int i = 0; i < num_textures_; i++) {
    if (textures_[i].texture) MWinDeviceFreeTexture(textures_[i].texture);
  }
  std::memset(textures_, 0, sizeof(textures_));
  num_textures_ = 0;
}

// Points a standard number at an existing button, replacing the previous assignment; an empty id
// clears it. With an unknown id the previous assignment stays.
char MWinTextures::SetStandardTextureToTexBut(int num, const char* id) {
  if (num < 0 || num >= MWIN_NUM_STD_TEXBUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid std tex num %d", num);
    return 0;
  }
  if (MWinIsIDEmpty(id)) {
    std_[num] = -1;
    return 1;
  }
  int n;
  if (!FindTexBut(id, &n)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Texture Button <%s> does not exist", id);
    return 0;
  }
  std_[num] = n;
  return 1;
}

char MWinTextures::SetStandardTextureToTexBut(int num, MWinTextureButton* tb) {
  return SetStandardTextureToTexBut(num, tb ? tb->id : nullptr);
}

MWinTextureButton* MWinTextures::AddStandardTextureButton(
    int num, const char* id, const char* tex0, float l0, float t0, float r0, float b0,
    const char* tex1, float l1, float t1, float r1, float b1, const char* tex2, float l2, float t2,
    float r2, float b2, const char* tex3, float l3, float t3, float r3, float b3) {
  // Checked before the button is created, so a bad number does not leave behind a button that no
  // standard number refers to.
  if (num < 0 || num >= MWIN_NUM_STD_TEXBUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid std tex num %d", num);
    return nullptr;
  }
  MWinTextureButton* tb = AddTextureButton(id, tex0, l0, t0, r0, b0, tex1, l1, t1, r1, b1, tex2,
                                           l2, t2, r2, b2, tex3, l3, t3, r3, b3);
  if (!tb) return nullptr;
  if (!SetStandardTextureToTexBut(num, tb)) return nullptr;
  return tb;
}

MWinTextureButton* MWinTextures::AddStandardTextureButton(
    int num, const char* id, const char* tex0, float l0, float t0, float r0, float b0,
    const char* tex1, float l1, float t1, float r1, float b1, const char* tex2, float l2, float t2,
    float r2, float b2, const char* tex3, float l3, float t3, float r3, float b3, int h_style,
    float h_fraction, float h_end_size, int v_style, float v_fraction, float v_end_size) {
  MWinTextureButton* tb = AddStandardTextureButton(num, id, tex0, l0, t0, r0, b0, tex1, l1, t1, r1,
                                                   b1, tex2, l2, t2, r2, b2, tex3, l3, t3, r3, b3);
  if (!tb) return nullptr;
  // The style is set by id, which is certain to match because the button has just been added under
  // it.
  SetTexButDrawStyle(id, h_style, h_fraction, h_end_size, v_style, v_fraction, v_end_size);
  return tb;
}

MWinTextureButton* MWinTextures::AddStandardTextureButton(int num, const char* id,
                                                          const char* file, char a, char b) {
  if (num < 0 || num >= MWIN_NUM_STD_TEXBUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid std tex num %d", num);
    return nullptr;
  }
  MWinTextureButton* tb = AddTextureWithOneTextureButton(id, file, a, b);
  if (!tb) return nullptr;
  if (!SetStandardTextureToTexBut(num, tb)) return nullptr;
  return tb;
}

char MWinTextures::RemoveStandardTextureButton(int num) {
  if (num < 0 || num >= MWIN_NUM_STD_TEXBUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid standard texbut num: %d", num);
    return 0;
  }
  // The button is retired by blanking its id, not by moving the table up, so the numbers held for
  // later buttons stay correct. The slot still counts towards the limit, and the id can be used
  // again for a new button.
  if (std_[num] >= 0 && std_[num] < num_texbuts_) texbuts_[std_[num]].id[0] = 0;
  std_[num] = -1;
  return 1;
}

int MWinTextures::GetStandardTexButNum(int num) const {
  if (num < 0 || num >= MWIN_NUM_STD_TEXBUTS) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid standard texbut num: %d", num);
    return -1;
  }
  return std_[num];
}

const char* MWinTextures::GetStandardTexButID(int num) const {
  int n = GetStandardTexButNum(num);
  if (n < 0 || n >= num_texbuts_) return nullptr;
  return texbuts_[n].id;
}

// Picks the state to draw. A state without a texture, or a state value out of range, falls back to
// the normal state as a whole, including its rectangle and colour. A non-null result has a texture
// index within the table, which the drawing methods rely on when they index textures_ directly.
const MWinTextureButtonState* MWinTextures::GetDrawState(int num, MWinTextureState state) const {
  if (num < 0 || num >= num_texbuts_) return nullptr;
  const MWinTextureButton* tb = &texbuts_[num];
  const MWinTextureButtonState* st = &tb->states[0];
  if (state >= 0 && static_cast<int>(state) < MWIN_NUM_TEX_STATES && tb->states[state].texture >= 0) {
    st = &tb->states[state];
  }
  if (st->texture < 0 || st->texture >= num_textures_) return nullptr;
  return st;
}

// Multiplies the caller's colour with the state's multiplier, alpha included: 0.5 by 0.5 gives
// 0.25. If only one is given it is used as it is, and with neither the result is opaque white,
// which leaves the texture unchanged.
ColourRGBA MWinTextures::CombineColour(const MWinTextureButtonState* st, const ColourRGBA* colour) {
  if (colour && st && st->colour_set) {
    return ColourRGBA{colour->r * st->colour.r, colour->g * st->colour.g, colour->b * st->colour.b,
                      colour->a * st->colour.a};
  }
  if (colour) return *colour;
  if (st && st->colour_set) return st->colour;
  return ColourRGBA{1, 1, 1, 1};
}

// Returns 0 and draws nothing when the number is unknown, no usable state exists, the texture is
// not loaded or the device is off. The other overloads end up here.
char MWinTextures::DrawTextureButton(int num, MWinTextureState state, float x, float y, float w,
                                     float h, const ColourRGBA* colour) {
  const MWinTextureButtonState* st = GetDrawState(num, state);
  if (!st) return 0;
  EngTexture* tex = textures_[st->texture].texture;
  if (!tex || !MWinDeviceOn()) return 0;
  // Nine is the most MWinTexturesComputePieces writes: three columns by three rows.
  MWinTexButPiece pieces[9];
  int n = MWinTexturesComputePieces(&texbuts_[num], st, x, y, w, h, MWinSeamWidescreenRatio(),
                                    MWinSeamNarrowscreenRatio(), pieces);
  DrawPieces(tex, pieces, n, CombineColour(st, colour));
  return 1;
}

char MWinTextures::DrawTextureButton(int num, MWinTextureState state, const Dimension* area,
                                     const ColourRGBA* colour) {
  if (!area) return 0;
  return DrawTextureButton(num, state, area->x, area->y, area->width, area->height, colour);
}

char MWinTextures::DrawTextureButton(int num, MWinTextureState state, const Dimension* area,
                                     const Dimension* offset, const ColourRGBA* colour) {
  if (!area) return 0;
  float x = area->x, y = area->y;
  if (offset) {
    x += offset->x;
    y += offset->y;
  }
  return DrawTextureButton(num, state, x, y, area->width, area->height, colour);
}

// Draws a cut-out of the state's rectangle as a single piece, without end pieces or extra size.
// f1, g1 and f2, g2 are the left, top and right, bottom of the cut as fractions of that rectangle:
// for a state from 0.5 to 1, f1 of 0.5 starts at 0.75 in the texture.
char MWinTextures::DrawTextureButtonPart(int num, MWinTextureState state, float x, float y, float w,
                                         float h, float f1, float g1, float f2, float g2,
                                         const ColourRGBA* colour) {
  const MWinTextureButtonState* st = GetDrawState(num, state);
  if (!st) return 0;
  EngTexture* tex = textures_[st->texture].texture;
  if (!tex || !MWinDeviceOn()) return 0;
  float tw = st->right - st->left, th = st->bottom - st->top;
  MWinTexButPiece p{x, y, w, h, st->left + f1 * tw, st->top + g1 * th, st->left + f2 * tw,
                    st->top + g2 * th};
  DrawPieces(tex, &p, 1, CombineColour(st, colour));
  return 1;
}

void MWinTextures::DrawPieces(EngTexture* tex, const MWinTexButPiece* pieces, int n,
                              const ColourRGBA& c) {
  for (int i = 0; i < n; i++) {
    const MWinTexButPiece& p = pieces[i];
    // Areas with no width or height are skipped here, so callers may pass them; DrawTextureButton
    // still returns 1 for them.
    if (p.width <= 0 || p.height <= 0) continue;
    MWinDeviceDrawTexturePart(tex, p.x, p.y, p.width, p.height, p.left, p.top, p.right, p.bottom, c);
  }
}
