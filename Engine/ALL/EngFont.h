// EngFont: the engine's bitmap font, built from a TrueType file into square
// glyph sheets (EngFontSheet.cpp) and drawn one textured quad per letter.
// Texts are Latin-1, one byte a character, every byte taken as unsigned.
// Drawing goes through the OpenGL half (Engine/GL/EngFont_GL.cpp). Main thread only.
#pragma once

#include "EngMath.h"
#include "EngOrientation.h"
#include "EngTypes.h"

class EngTexture;

// Creation effects, set before creation. Creation reads the first seven words;
// the rest are kept with the font.
struct EngFontCreationEffects {
  EngInt32 border;             // empty margin on each side of a glyph cell, pixels
  EngInt32 shadow_x;           // shadow offset to the right (0 with shadow_y 0: no shadow)
  EngInt32 shadow_y;           // shadow offset downwards
  float shadow_strength_first;   // shadow factor in the first channel
  float shadow_strength_second;  // shadow factor in the second channel
  EngInt32 blur_passes_first;
  EngInt32 blur_passes_second;   // two-channel sheets only
  EngInt32 unused[9];
};
static_assert(sizeof(EngFontCreationEffects) == 16 * 4, "sixteen 32-bit words");

// Where one letter lies in its sheet and how it sits on the pen, in font units.
struct EngFontLetter {
  char present;
  EngUInt8 sheet;
  float x_offset;  // pen to the quad's left edge
  float y_offset;  // base line to the quad's bottom edge, upwards
  float advance;
  float tex_left, tex_top, tex_right, tex_bottom;  // tex_top is the sheet's first row
  float width, height;
};

// Process-wide drawing state, one set for all fonts.
extern char eng_font_ready_for_drawing;  // between a preparation and its restore
extern char eng_font_using_ratio;        // 0 window pixels, 1 ratioed (640 x 480), 2 pure
extern char eng_font_prepared_2d;        // the preparation switched the device into 2D
extern EngMatrix ef_save_proj_mat_gl;    // projection saved by the OpenGL preparation

// Preparing and restoring: one preparation is active at a time. Mode 0 draws
// in window pixels, 1 in ratioed units; pure mode (the caller's transform)
// has its own function.
void EngFontPrepareForDrawingWithOrientation(EngOrientation orientation, char mode);
void EngFontPrepareForDrawingWithOrientation(char mode);  // the engine's orientation
void EngFontPrepareForDrawing(char mode);                 // the normal orientation
void EngFontPrepareForDrawingPure2();
// Prepares unless a suitable preparation is in force (a mismatching one is
// restored first, "Ratio mix problem"). Stores through prepared whether this
// call prepared (the caller then restores) and answers 1 when it did not.
char EngFontPrepareForDrawingWithOrientationIfNeeded(char ratioed, char* prepared);
char EngFontPrepareForDrawingIfNeeded(char ratioed, char* prepared);
void EngFontRestoreAfterDrawing();
char EngFontRestoreAfterDrawingIfNeeded();
char EngFontIsReadyForDrawing();
// With save set: remembers and restores the preparation; with 0: prepares
// again as remembered.
void EngFontSaveAndUnPrepareStateOrRestoreAndPrepareState(char save);
// OpenGL halves of the preparation.
void EngFontPrepareForDrawingWithOrientation_GL(EngOrientation orientation, char mode);
void EngFontRestoreAfterDrawing_GL();

// Whether a character missing from a font file is reported (1 at start).
extern char eng_font_show_char_warnings;
void EngFontShowCharWarnings(char show);

// Copies the face's family and style names into the buffers that are given
// (each at most size - 1 characters) and stores the case coverage: 3 when A, Z,
// a and z all have glyphs, 2 for A and Z only, 1 for a and z only, else 0.
char EngFontGetFontFileDetails(const ENG_CHAR* path, ENG_CHAR* family, int family_size, ENG_CHAR* style,
                               int style_size, int* coverage);

// The 3 x 3 binomial blur of a sheet, in place: passes_first over the first
// channel, passes_second over the second (two-channel images only). Interior
// pixels become (4c + 2(l + r + u + d) + diagonals) / 16, rounding down; the
// outer columns, then rows, copy their inward neighbour. 0 when out of memory.
char BinomColor(int channels, int passes_second, int passes_first, int width, int height, EngUInt8* pixels);

class EngFont {
 public:
  EngFont();
  ~EngFont();
  EngFont(const EngFont&) = delete;
  EngFont& operator=(const EngFont&) = delete;

  void ResetVars();
  // Frees the tables and the sheet textures and resets every field; an
  // uncreated font is left untouched.
  void Destroy();

  // Builds the font from a TrueType file: character size in points at 150 dpi,
  // codes first..last (last 32 to 255), a code wanted unless wanted_codes is
  // given, covers it and its byte is 0. Pixel metrics become font units with
  // the x and y factors. Needs the OpenGL device. 1 on success.
  char CreateFromFontFile(const ENG_CHAR* path, char two_channels, int unused1, int size, int first_code,
                          int last_code, const EngUInt8* wanted_codes, int wanted_codes_length, float x_factor,
                          float y_factor, float y_offset, float line_addend, float unused2 = 0, float unused3 = 0,
                          float unused4 = 0, float unused5 = 0, char unused6 = 0);
  void SetCreationEffects(const EngFontCreationEffects* effects);  // null clears them
  void SetSheetSize(int size);
  char IsCreated() const { return created; }

  // Settings.
  void SetScale(float x, float y);
  void SetScale(const Vector2d* scale);  // null: scaling off, factors 1, created or not
  // The x factor is multiplied by the window's widescreen ratio.
  void SetScaleIncWidescreen(float x, float y);
  void SetScaleIncWidescreen(const Vector2d* scale);
  void GetScale(Vector2d* scale) const;
  void GetScale(float* x, float* y) const;
  void SetColour(const ColourRGBA* colour);
  void SetColour(float r, float g, float b, float a);  // a negative component keeps the stored one
  void GetColour(ColourRGBA* colour) const;
  void GetColour(float* r, float* g, float* b, float* a) const;
  void SetMultilineYgap(float gap);
  void UseTransparentFonts(char) {}

  // Measuring.
  float GetStringWidth(const ENG_CHAR* text) const;
  float GetFontHeight(char apply_scale) const;
  float GetCharWidth(ENG_CHAR c) const;
  float GetScaledCharWidth(ENG_CHAR c) const;
  static char IsCharWhitespace(ENG_CHAR c);
  char GetCharDrawingDimensions(int c, float* x, float* y, float* height);  // not provided: 0

  // Drawing (fonts prepared by the caller unless a prepare flag says so).
  // Draws n characters (1 to length - 1; else all) from the pen at (x, y),
  // skipping letters that would reach a right edge above 0. Answers the x reached.
  float DrawStringPart(float x, float y, const ENG_CHAR* text, int n, float right_edge);
  float DrawString(float x, float y, const ENG_CHAR* text);
  void DrawStringPartAlign(float x, float y, char h_align, char v_align, const ENG_CHAR* text, int n,
                           float right_edge, char prepare);
  void DrawStringAlign(float x, float y, char h_align, char v_align, const ENG_CHAR* text, char prepare);
  void DrawStringAlignInt(int x, int y, char h_align, char v_align, const ENG_CHAR* text, char prepare);
  // Letters left of x are skipped (their advance still moves the origin).
  void DrawStringPartSetXStartPos(char on, float x);
  // Records the pen x at character index (-1: off) in the next drawings and
  // answers the x recorded by the previous one.
  float RecordNextTextXPos(int index);

  // Lays out word-wrapped text in a box (and draws it with draw set, fonts
  // prepared by the caller), from line first_line on. Each result pointer may
  // be null: the widest line, the height used, the number of lines and
  // whether the text was laid out to its end.
  void DrawMultilineText(float x, float y, float box_width, float box_height, char h_align, char v_align,
                         const ENG_CHAR* text, char draw, int first_line, float* widest, float* height,
                         int* line_count, char* complete);

  // Copies the letters of a text into a texture's pixels, centred on (x, y)
  // in texels from the texture's top left, each letter's cell scaled by
  // (sx, sy) texels a font unit. The last argument is not used. 1 on success.
  char DrawToTexture(EngTexture* texture, const ENG_CHAR* text, float x, float y, float sx, float sy,
                     char unused = 0);

  // Draws a text aligned horizontally from x (fonts prepared ratioed first
  // when prepare is set), n characters of it (0: all) up to a right edge
  // (0: none).
  void DoDrawStringPartAlign(float x, float y, char h_align, const ENG_CHAR* text, int n, float right_edge,
                             char prepare);

  // The y at which a line is drawn for a vertical alignment (0 top, 1 middle,
  // 2 base line).
  float DrawStringPartAlignGetYPos(float y, char v_align) const;
  // The x at which a text starts for a horizontal alignment (0 left, 1 centre,
  // 2 right), from the width of the whole text.
  float GetAlignedXPos(float x, char h_align, const ENG_CHAR* text) const;

  // Test access to the tables built by creation.
  const EngFontLetter* GetLetter(int code) const;
  int GetCharSheet(int code) const;
  int GetNumSheets() const { return num_sheets; }
  EngUInt32 GetSheetTexture(int sheet) const;  // OpenGL name, 0 when out of range
  int GetNumCharCodes() const { return num_char_codes; }
  float GetLineHeight() const { return line_height; }

  // The cell of one glyph bitmap (8-bit grey, pitch bytes a row): border,
  // shadow and glyph as creation draws them. A bitmap whose width or rows is
  // not between 1 and 5000 is empty: a clear 2 x 2 cell. Answers a new cleared
  // block of cell_w x cell_h pixels (EngFree), null when out of memory.
  static EngUInt8* MakeLetterCell(const EngUInt8* bitmap, int width, int rows, int pitch,
                                  const EngFontCreationEffects* effects, char two_channels, int* cell_w,
                                  int* cell_h);

  // Sets a character's advance width by hand and marks the font created, for
  // layout tests without a font file.
  void SetCharWidthForLayout(ENG_CHAR c, float width, float line_height_units);

 private:
  void UpdateScaleOn();
  void FreeTables();
  // Finds a place for a W x H cell with the packing cursor; in building mode a
  // new sheet first uploads the one being filled. 0 when it cannot be placed.
  char AllocSheetPart(int w, int h, char building, int* x, int* y);
  char CopySheetDataToTexture(int sheet);
  char ParseLetter(void* face, int code, float x_factor, float y_factor, float y_offset);
  // OpenGL half of drawing.
  float DrawStringPart_GL(float x, float y, const ENG_CHAR* text, int n, float right_edge);
  void DrawLetter_Prepare_GL();
  float DrawLetter_GL(unsigned char c);
  void DrawLetter_Restore_GL();
  char GetCharDrawingDimensions_GL(int c, float* x, float* y, float* height);
  char DrawToTexture_GL(EngTexture* texture, const ENG_CHAR* text, float x, float y, float sx, float sy);
  // OpenGL half of creation.
  void ResetVars_GL();
  char CreateSheetTextures_GL();
  void DestroySheetTextures_GL();
  char UploadSheet_GL(int sheet);
  char CreateTextureFromData_GL(int code, const EngUInt8* cell, int cell_w, int cell_h, int glyph_left,
                                int glyph_top, int glyph_rows, float x_factor, float y_factor, float y_offset);

  // Packing cursor, kept while creation runs.
  EngInt32 pack_sheets;
  EngInt32 pack_x, pack_y, pack_row_height;

  char created;
  float line_height;
  EngFontCreationEffects effects;
  EngInt32* char_sheets;
  EngInt32 num_char_codes;
  EngInt32 sheet_size;
  EngInt32 num_sheets;
  float scale_x, scale_y;
  char scale_on;
  ColourRGBA colour;
  char colour_set;
  float multiline_ygap;
  float char_widths[256];
  EngInt32 record_index;
  float recorded_x;
  char x_start_on;
  float x_start;
  // OpenGL half.
  EngUInt32* sheet_textures;
  EngFontLetter* letters;
  float quad_vertices[8];
  float quad_texcoords[8];
  char two_channels;
  EngUInt8* sheet_data;
};
