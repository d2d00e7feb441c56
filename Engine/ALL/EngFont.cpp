/*
 * Measures, aligns, word-wraps and draws text from a font held in texture sheets, and switches the
 * device in and out of the state this drawing needs. Widths and the line height are stored
 * unscaled and multiplied by the scale when used. The aligned and multi-line calls end in
 * DrawStringPart, which refuses to draw unless a prepare call came first and then hands the text
 * to the OpenGL code. That prepared state is global, shared by all fonts, and is ended with
 * EngFontRestoreAfterDrawing.
 */
#include "EngFont.h"

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"
#include "EngMemory.h"
#include "EngProgram.h"
#include "EngWindow.h"

EngFont::EngFont() {
  created = 0;
  char_sheets = nullptr;
  sheet_textures = nullptr;
  letters = nullptr;
  sheet_data = nullptr;
  num_sheets = 0;
  ResetVars();
}

EngFont::~EngFont() { Destroy(); }

// Forgets the tables without freeing them, so on a created font FreeTables has to run first, as
// Destroy does.
void EngFont::ResetVars() {
  created = 0;
  line_height = 0.0f;
  memset(&effects, 0, sizeof(effects));
  char_sheets = nullptr;
  num_char_codes = 0;
  sheet_size = 512;
  num_sheets = 0;
  scale_x = scale_y = 1.0f;
  scale_on = 0;
  colour = ColourRGBA{1.0f, 1.0f, 1.0f, 1.0f};
  colour_set = 0;
  multiline_ygap = 0.0f;
  for (float& w : char_widths) w = 0.0f;
  record_index = -1;
  recorded_x = 0.0f;
  x_start_on = 0;
  x_start = 0.0f;
  two_channels = 0;
  sheet_data = nullptr;
  pack_sheets = pack_x = pack_y = pack_row_height = 0;
  ResetVars_GL();
}

void EngFont::ResetVars_GL() {
  letters = nullptr;
  sheet_textures = nullptr;
  for (int i = 0; i < 8; ++i) quad_vertices[i] = quad_texcoords[i] = 0.0f;
}

// Each pointer freed here is tested first and cleared afterwards, so a font holding only some of
// its tables can be released.
void EngFont::FreeTables() {
  if (char_sheets) EngFree(char_sheets, 1, "EngFont char_sheets");
  char_sheets = nullptr;
  DestroySheetTextures_GL();
  if (letters) EngFree(letters, 1, "EngFont letters");
  letters = nullptr;
  if (sheet_data) EngFree(sheet_data, 1, "EngFont sheet_data");
  sheet_data = nullptr;
}

// A second call returns at once because ResetVars has cleared created, so the destructor may
// follow an explicit Destroy.
void EngFont::Destroy() {
  if (!created) return;
  FreeTables();
  ResetVars();
}

// The struct is copied, so the caller's need not outlive the call; null clears the effects.
void EngFont::SetCreationEffects(const EngFontCreationEffects* e) {
  if (e) {
    effects = *e;
  } else {
    memset(&effects, 0, sizeof(effects));
  }
}

// The value lasts until the next ResetVars, which puts back 512.
void EngFont::SetSheetSize(int size) { sheet_size = size; }

// ---------------------------------------------------------------------------
// Settings

void EngFont::UpdateScaleOn() {
  // Scaling is on only when both factors are non-zero and at least one differs from 1. With (0, 2)
  // or (1, 1) the measuring methods answer raw sizes, with (1, 2) scaled ones.
  scale_on = (scale_x != 0.0f && scale_y != 0.0f && !(scale_x == 1.0f && scale_y == 1.0f)) ? 1 : 0;
}

void EngFont::SetScale(float x, float y) {
  // A scale set before the font is created is dropped, so set it afterwards.
  if (!created) return;
  scale_x = x;
  scale_y = y;
  UpdateScaleOn();
}

void EngFont::GetScale(float* x, float* y) const {
  if (x) *x = scale_x;
  if (y) *y = scale_y;
}

void EngFont::SetColour(const ColourRGBA* c) {
  if (!created || !c) return;
  colour = *c;
  colour_set = 1;
}

void EngFont::SetColour(float r, float g, float b, float a) {
  if (!created) return;
  // A negative component leaves its channel as it was: (-1, -1, -1, 0.5) changes only the alpha.
  if (r >= 0.0f) colour.r = r;
  if (g >= 0.0f) colour.g = g;
  if (b >= 0.0f) colour.b = b;
  if (a >= 0.0f) colour.a = a;
  colour_set = 1;
}

void EngFont::GetColour(ColourRGBA* c) const {
  if (c) *c = colour_set ? colour : ColourRGBA{1.0f, 1.0f, 1.0f, 1.0f};
}

void EngFont::GetColour(float* r, float* g, float* b, float* a) const {
  ColourRGBA c;
  GetColour(&c);
  if (r) *r = c.r;
  if (g) *g = c.g;
  if (b) *b = c.b;
  if (a) *a = c.a;
}

void EngFont::SetMultilineYgap(float gap) {
  if (!created) return;
  multiline_ygap = gap;
}

// ---------------------------------------------------------------------------
// Measuring

float EngFont::GetStringWidth(const ENG_CHAR* text) const {
  if (!created || !text) return 0.0f;
  float w = 0.0f;
  // Bytes are read as unsigned, so letters above 127 index the table at 128 to 255 and not before
  // its start. Widths of 10 and 12 at a scale of 1.5 give 33.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) w += char_widths[*p];
  return scale_on ? w * scale_x : w;
}

float EngFont::GetFontHeight(char apply_scale) const {
  if (!created) return 0.0f;
  return (apply_scale && scale_on) ? line_height * scale_y : line_height;
}

float EngFont::GetCharWidth(ENG_CHAR c) const {
  if (!created) return 0.0f;
  return char_widths[static_cast<unsigned char>(c)];
}

float EngFont::GetScaledCharWidth(ENG_CHAR c) const {
  float w = GetCharWidth(c);
  return scale_on ? w * scale_x : w;
}

char EngFont::IsCharWhitespace(ENG_CHAR c) { return c == '\t' || c == ' '; }

const EngFontLetter* EngFont::GetLetter(int code) const {
  if (!created || !letters || code < 0 || code >= num_char_codes) return nullptr;
  return &letters[code];
}

int EngFont::GetCharSheet(int code) const {
  // The failure answer is -1 because 0 is a valid sheet number.
  if (!created || !char_sheets || code < 0 || code >= num_char_codes) return -1;
  return char_sheets[code];
}

EngUInt32 EngFont::GetSheetTexture(int sheet) const {
  // 0 can stand for failure, since OpenGL never hands out 0 as a texture name.
  if (!created || !sheet_textures || sheet < 0 || sheet >= num_sheets) return 0;
  return sheet_textures[sheet];
}

// Sets created without any sheets or letters, which is enough for measuring and wrapping. The line
// height belongs to the whole font, so the last call decides it.
void EngFont::SetCharWidthForLayout(ENG_CHAR c, float width, float line_height_units) {
  char_widths[static_cast<unsigned char>(c)] = width;
  line_height = line_height_units;
  created = 1;
}

// ---------------------------------------------------------------------------
// Alignment

float EngFont::DrawStringPartAlignGetYPos(float y, char v_align) const {
  if (!created) return 0.0f;
  // The given y is taken as the top, middle or bottom of the line, with y growing downwards. For y
  // = 100 and a height of 20, alignment 0 gives 120, 1 gives 110 and 2 gives 100.
  const float h = scale_on ? line_height * scale_y : line_height;
  if (v_align == 2) return y;
  if (v_align == 1) return y + h / 2.0f;
  return y + h;
}

float EngFont::GetAlignedXPos(float x, char h_align, const ENG_CHAR* text) const {
  if (h_align != 1 && h_align != 2) return x;
  // The whole text counts, even when only part of it is drawn.
  const float w = GetStringWidth(text);
  // With x = 100 and a width of 40, centred text starts at 80 and right-aligned text at 60.
  return h_align == 1 ? x - w / 2.0f : x - w;
}

// ---------------------------------------------------------------------------
// Word-wrapped text

void EngFont::DrawMultilineText(float x, float y, float box_width, float box_height, char h_align, char v_align,
                                const ENG_CHAR* text, char draw, int first_line, float* widest, float* height,
                                int* line_count, char* complete) {
  // Nothing to lay out is reported as complete, with no lines and no height.
  if (!text || !created) {
    if (line_count) *line_count = 0;
    if (widest) *widest = 0.0f;
    if (height) *height = 0.0f;
    if (complete) *complete = 1;
    return;
  }
  if (line_count) *line_count = 0;
  const float H = line_height * scale_y;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  const int L = static_cast<int>(strlen(text));
  // Empty text or a lone blank takes up one line's height but no width.
  if (L == 0 || (L == 1 && (t[0] == '\t' || t[0] == ' '))) {
    if (line_count) *line_count = 1;
    if (widest) *widest = 0.0f;
    if (height) *height = H;
    if (complete) *complete = 1;
    return;
  }
  auto advance = [&](unsigned char c) { return char_widths[c] * scale_x; };
  // Blanks and newlines count as zero wide in the fit test, so a space after the last fitting word
  // does not force a wrap. The running width still adds a blank's real width through advance.
  auto fit_width = [&](unsigned char c) { return (c == '\t' || c == '\n' || c == ' ') ? 0.0f : advance(c); };
  auto is_blank = [](unsigned char c) { return c == '\t' || c == ' '; };

  // The lowest pen position at which a whole line still fits. With y = 0, a box 50 high and H = 20
  // it is 30; after two lines the pen is at 40 and the loop stops.
  const float bottom = y + box_height - H;
  // s is where the current line begins, i the character under test, r the line's width so far, w
  // the widest so far and k the line number, which includes the lines skipped through first_line.
  int s = 0;
  float r = 0.0f;
  float w = 0.0f;
  int k = 0;
  int lines = 0;
  float pen_y = y;
  int i = 0;
  for (;;) {
    // Find where the current line ends.
    int e = 0;
    bool last = false;
    for (;;) {
      if (i > L) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Internal Error - should not get here");
        return;
      }
      if (i == L) {
        e = L;
        last = true;
        break;
      }
      const unsigned char c = t[i];
      if (c == '\n') {
        e = i;
        break;
      }
      const float next = (i + 1 < L) ? fit_width(t[i + 1]) : 0.0f;
      // A character is taken only while it and the one after it stay strictly below the box width.
      // With characters 10 wide and a box of 35, "ab cd" fails at 'c' (30 + 10 + 10), goes back to
      // the space and gives "ab" and "cd".
      if (r + fit_width(c) + next < box_width) {
        r += advance(c);
        if (r > w) w = r;
        ++i;
        continue;
      }
      if (is_blank(c) || i == 0 || t[i - 1] == '\n') {
        e = i;
      } else {
        // Goes back to the last blank of this line. Reaching s does not count as a match, because
        // breaking there would give an empty line and no progress.
        int j = i - 1;
        while (j > s && !is_blank(t[j])) --j;
        if (j > s) {
          e = j;
          if (j == L - 1) last = true;
        } else {
          e = i;  // a word wider than the box is cut where it stops fitting
        }
      }
      break;
    }

    // Lay out (and draw) the line from s up to e.
    if (k >= first_line) {
      if (e > s) {
        int from = s;
        // A line starts on the character that ended the one before, so a newline there is stepped
        // over.
        if (t[from] == '\n') ++from;
        int n = e - from;
        // The buffer below holds 255 characters and the terminator; the rest of a longer line is
        // not drawn.
        if (n > 255) {
          DebugErrorAlt(__PRETTY_FUNCTION__, "Line part too long");
          n = 255;
        }
        if (draw) {
          char line[256];
          memcpy(line, text + from, static_cast<size_t>(n));
          line[n] = 0;
          // The space the line was broken at would indent left-aligned text, so one is dropped.
          // Centred and right-aligned lines keep it, and it counts in their width.
          const char* shown = (h_align == 0 && line[0] == ' ') ? line + 1 : line;
          // The last argument is 0, so a caller that wants drawing must have prepared the font
          // state already.
          DoDrawStringPartAlign(x, DrawStringPartAlignGetYPos(pen_y, v_align), h_align, shown, 0, 0.0f, 0);
        }
        ++lines;
        pen_y += multiline_ygap != 0.0f ? multiline_ygap : H;
      } else if (e == 0) {
        // Only the first pass can end at 0, when the text begins with a newline or its first
        // character does not fit; it counts as an empty line.
        ++lines;
        pen_y += multiline_ygap != 0.0f ? multiline_ygap : H;
      }
    }
    // Tested after the layout, so at least one pass is made however low the box is. Text left over
    // makes complete 0.
    if (last || pen_y > bottom) {
      if (complete) *complete = last ? 1 : 0;
      break;
    }
    ++k;
    // The next line begins on the break character, but measuring resumes after it.
    s = e;
    r = 0.0f;
    i = e + 1;
  }
  if (line_count) *line_count = lines;
  if (widest) *widest = w;
  if (height) *height = pen_y - y;
}

// ---------------------------------------------------------------------------
// Preparing, restoring and drawing

char eng_font_ready_for_drawing = 0;
// The mode of the last preparation, 2 being the one made without 2D set-up. Restoring does not
// clear it, so it has meaning only while eng_font_ready_for_drawing is set.
char eng_font_using_ratio = 0;
char eng_font_prepared_2d = 0;
static char ef_saved_is_saved = 0;
static char ef_saved_ready = 0;
static char ef_saved_using_ratio = 0;

static bool UsingGL() { return eng_main_device_type == 1; }

void EngFontPrepareForDrawingPure2() {
  if (!eng_main_device) return;
  eng_main_device->SaveOrRestoreBlendingState(1);
  eng_main_device->EnableBlendingType(0);
  // No 2D state is entered here, so the restore must not leave one.
  eng_font_prepared_2d = 0;
  eng_font_ready_for_drawing = 1;
  eng_font_using_ratio = 2;
}

void EngFontPrepareForDrawingWithOrientation(EngOrientation orientation, char mode) {
  if (!eng_main_device) return;
  if (mode == 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Call EngFontPrepareForDrawingPure2() instead");
    EngFontPrepareForDrawingPure2();
    return;
  }
  // The answer is kept because the restore calls RestoreAfter2D only when it is non-zero.
  eng_font_prepared_2d = eng_main_device->PrepareFor2DIfNeeded(1);
  eng_main_device->SaveOrRestoreBlendingState(1);
  eng_main_device->EnableBlendingType(0);
  if (UsingGL()) EngFontPrepareForDrawingWithOrientation_GL(orientation, mode);
  eng_font_ready_for_drawing = 1;
  eng_font_using_ratio = mode;
}

void EngFontPrepareForDrawingWithOrientation(char mode) {
  EngFontPrepareForDrawingWithOrientation(EngMainGetOrientation(), mode);
}

void EngFontPrepareForDrawing(char mode) { EngFontPrepareForDrawingWithOrientation(ENG_ORIENTATION_PORTRAIT, mode); }

static char PrepareIfNeeded(EngOrientation orientation, char ratioed, char* prepared) {
  if (eng_font_ready_for_drawing) {
    // Ratioed text accepts modes 1 and 2, other text only mode 0. On a mismatch the current state
    // is ended and a fitting one is prepared below.
    const bool suits = ratioed ? (eng_font_using_ratio == 1 || eng_font_using_ratio == 2) : eng_font_using_ratio == 0;
    if (!suits) {
      DebugErrorAlt("EngFontPrepareForDrawingWithOrientationIfNeeded", "Ratio mix problem");
      EngFontRestoreAfterDrawing();
    }
  }
  if (eng_font_ready_for_drawing) {
    // prepared tells the caller whether it has to restore; 0 leaves that to whoever prepared
    // earlier. The return value is the opposite: 1 means the state was already there.
    if (prepared) *prepared = 0;
    return 1;
  }
  EngFontPrepareForDrawingWithOrientation(orientation, ratioed ? 1 : 0);
  if (prepared) *prepared = 1;
  return 0;
}

char EngFontPrepareForDrawingWithOrientationIfNeeded(char ratioed, char* prepared) {
  return PrepareIfNeeded(EngMainGetOrientation(), ratioed, prepared);
}

char EngFontPrepareForDrawingIfNeeded(char ratioed, char* prepared) {
  return PrepareIfNeeded(ENG_ORIENTATION_PORTRAIT, ratioed, prepared);
}

void EngFontRestoreAfterDrawing() {
  if (!eng_main_device) return;
  if (!eng_font_ready_for_drawing) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return;
  }
  // Undoes the preparation in reverse order: the OpenGL font state, then blending, then 2D.
  if (UsingGL()) EngFontRestoreAfterDrawing_GL();
  eng_main_device->SaveOrRestoreBlendingState(0);
  if (eng_font_prepared_2d) eng_main_device->RestoreAfter2D();
  eng_font_ready_for_drawing = 0;
}

char EngFontRestoreAfterDrawingIfNeeded() {
  if (!eng_font_ready_for_drawing) return 0;
  EngFontRestoreAfterDrawing();
  return 1;
}

char EngFontIsReadyForDrawing() { return eng_font_ready_for_drawing; }

// Saving remembers the mode and ends the font state; restoring prepares again only if it was ready
// at the save. There is a single slot, so saves cannot be nested.
void EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(char save) {
  if (save) {
    if (ef_saved_is_saved) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Already saved");
      return;
    }
    ef_saved_ready = eng_font_ready_for_drawing;
    ef_saved_using_ratio = eng_font_using_ratio;
    if (ef_saved_ready) EngFontRestoreAfterDrawing();
    ef_saved_is_saved = 1;
    return;
  }
  if (!ef_saved_is_saved) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not saved");
    return;
  }
  if (ef_saved_ready) {
    if (ef_saved_using_ratio == 2) {
      EngFontPrepareForDrawingPure2();
    } else {
      EngFontPrepareForDrawing(ef_saved_using_ratio);
    }
  }
  ef_saved_is_saved = 0;
}

// ---------------------------------------------------------------------------
// EngFont drawing

void EngFont::SetScale(const Vector2d* scale) {
  // Null goes back to a scale of 1 and, unlike the two-number form, works before the font is
  // created.
  if (!scale) {
    scale_x = scale_y = 1.0f;
    scale_on = 0;
    return;
  }
  SetScale(scale->x, scale->y);
}

// Only x is corrected: a ratio of 0.75 turns 2 into 1.5, and GetScale then answers 1.5.
void EngFont::SetScaleIncWidescreen(float x, float y) { SetScale(x * eng_main_window_x_widescreen_ratio, y); }

void EngFont::SetScaleIncWidescreen(const Vector2d* scale) {
  if (!scale) {
    SetScale(nullptr);
    return;
  }
  SetScaleIncWidescreen(scale->x, scale->y);
}

void EngFont::GetScale(Vector2d* scale) const {
  if (scale) *scale = Vector2d{scale_x, scale_y};
}

char EngFont::GetCharDrawingDimensions(int c, float* x, float* y, float* h) {
  return GetCharDrawingDimensions_GL(c, x, y, h);
}

char EngFont::DrawToTexture(EngTexture* texture, const ENG_CHAR* text, float x, float y, float sx, float sy,
                             char) {
  if (!text || !text[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No string");
    return 0;
  }
  if (!texture) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No texture");
    return 0;
  }
  // A scale of 0 or below would turn the copy rectangles inside out.
  if (!(sx > 0.0f) || !(sy > 0.0f)) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // On any other device type the call fails without a message.
  if (!UsingGL()) return 0;
  return DrawToTexture_GL(texture, text, x, y, sx, sy);
}

char EngFont::GetCharDrawingDimensions_GL(int, float*, float*, float*) {
  DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return 0;
}

float EngFont::DrawStringPart(float x, float y, const ENG_CHAR* text, int n, float right_edge) {
  if (!eng_main_device || !text || !created) return 0.0f;
  // Mode 2 is prepared without the device's 2D set-up, so it is exempt from this check.
  if (eng_font_using_ratio != 2 && !eng_main_device->Is2dPrepared()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "2D Not setup");
    return 0.0f;
  }
  if (!eng_font_ready_for_drawing) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not ready for drawings");
    return 0.0f;
  }
  const int length = static_cast<int>(strlen(text));
  // For "HELLO", n = 3 draws three characters, while 0 or 9 draws all five.
  const int count = (n >= 1 && n <= length - 1) ? n : length;
  if (!UsingGL()) return 0.0f;
  return DrawStringPart_GL(x, y, text, count, right_edge);
}

float EngFont::DrawString(float x, float y, const ENG_CHAR* text) { return DrawStringPart(x, y, text, 0, 0.0f); }

// Expects a y already passed through DrawStringPartAlignGetYPos and aligns only x. With prepare
// set, the state is restored only if this call made it, so an earlier ratioed preparation stays in
// force.
void EngFont::DoDrawStringPartAlign(float x, float y, char h_align, const ENG_CHAR* text, int n, float right_edge,
                                    char prepare) {
  if (!text || !created) return;
  x = GetAlignedXPos(x, h_align, text);
  char prepared = 0;
  if (prepare) EngFontPrepareForDrawingWithOrientationIfNeeded(1, &prepared);
  DrawStringPart(x, y, text, n, right_edge);
  if (prepared) EngFontRestoreAfterDrawing();
}

void EngFont::DrawStringPartAlign(float x, float y, char h_align, char v_align, const ENG_CHAR* text, int n,
                                  float right_edge, char prepare) {
  DoDrawStringPartAlign(x, DrawStringPartAlignGetYPos(y, v_align), h_align, text, n, right_edge, prepare);
}

void EngFont::DrawStringAlign(float x, float y, char h_align, char v_align, const ENG_CHAR* text, char prepare) {
  DrawStringPartAlign(x, y, h_align, v_align, text, 0, 0.0f, prepare);
}

void EngFont::DrawStringAlignInt(int x, int y, char h_align, char v_align, const ENG_CHAR* text, char prepare) {
  DrawStringAlign(static_cast<float>(x), static_cast<float>(y), h_align, v_align, text, prepare);
}

void EngFont::DrawStringPartSetXStartPos(char on, float x) {
  x_start_on = on;
  x_start = x;
}

// Answers the position stored before this call; setting the index records nothing by itself.
float EngFont::RecordNextTextXPos(int index) {
  record_index = index;
  return recorded_x;
}
