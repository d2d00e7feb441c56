// Font creation: FreeType renders each wanted character; the cell gets its
// border and shadow, is packed into square sheets and each finished sheet is
// blurred and uploaded (EngFont_GL.cpp).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstring>

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngFile.h"
#include "EngFont.h"
#include "EngMemory.h"

// Turns a TrueType face into packed glyph sheets in two passes over the same codes.
// CreateFromFontFile first runs every wanted glyph's cell size through AllocSheetPart to count
// sheets, creates that many textures, then resets the packing cursor and has ParseLetter build the
// real cells. Both passes must meet the same cells in the same order, or the sheet numbers of the
// second stop matching the count of the first. One buffer, sheet_data, holds the sheet being
// filled; CopySheetDataToTexture blurs and uploads it before it is cleared for the next.
// BinomColor and EngFontGetFontFileDetails also work without a font object.
char eng_font_show_char_warnings = 1;

void EngFontShowCharWarnings(char show) { eng_font_show_char_warnings = show; }

// A bitmap outside 1..5000 pixels either way (a space) is drawn as nothing.
static bool IsEmptyBitmap(int width, int rows) { return width < 1 || width > 5000 || rows < 1 || rows > 5000; }

// Converts a glyph copy to an 8-bit bitmap in place unless it is one already.
// Answers the bitmap glyph, or null when the glyph counts as empty.
static FT_BitmapGlyph GlyphToBitmap(FT_Glyph* glyph, int code) {
  // The last argument of FT_Glyph_To_Bitmap makes it free the outline glyph and put the bitmap
  // glyph in its place. On failure the old glyph stays valid, so the caller releases *glyph with
  // FT_Done_Glyph in both cases.
  if ((*glyph)->format != FT_GLYPH_FORMAT_BITMAP) {
    if (FT_Glyph_To_Bitmap(glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
      // Codes 32 and 160 are the space and the no-break space, which have nothing to render, so a
      // failure there is not reported.
      if (code != 32 && code != 160) DebugErrorAlt(__PRETTY_FUNCTION__, "FT_Glyph_To_Bitmap failed");
      return nullptr;
    }
  }
  FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(*glyph);
  // The cell code reads one grey byte a pixel; another pixel mode, such as one bit a pixel, would
  // be misread and counts as empty instead.
  if (bg->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return nullptr;
  return bg;
}

// Gives the measuring pass the size MakeLetterCell will give the built cell, so the two formulas
// must change together. A 20 x 30 glyph with border 2 and shadow (3, 4) takes 20 + 4 + 3 = 27 by
// 30 + 4 + 4 = 38 pixels. A null glyph has width 0 and so becomes the 2 x 2 empty cell.
static void CellSize(FT_BitmapGlyph bg, const EngFontCreationEffects* e, int* w, int* h) {
  const int bw = bg ? static_cast<int>(bg->bitmap.width) : 0;
  const int br = bg ? static_cast<int>(bg->bitmap.rows) : 0;
  if (IsEmptyBitmap(bw, br)) {
    *w = *h = 2;
    return;
  }
  *w = bw + 2 * e->border + e->shadow_x;
  *h = br + 2 * e->border + e->shadow_y;
}

EngUInt8* EngFont::MakeLetterCell(const EngUInt8* bitmap, int width, int rows, int pitch,
                                  const EngFontCreationEffects* e, char two, int* cell_w, int* cell_h) {
  const bool empty = !bitmap || IsEmptyBitmap(width, rows);
  const int W = empty ? 2 : width + 2 * e->border + e->shadow_x;
  const int H = empty ? 2 : rows + 2 * e->border + e->shadow_y;
  const int bpp = two ? 2 : 1;
  *cell_w = W;
  *cell_h = H;
  // The block must start cleared: the loops below write glyph and shadow pixels and leave margins
  // as they are. An empty glyph returns this clear block as it stands, and the caller frees it.
  EngUInt8* cell = static_cast<EngUInt8*>(EngMalloc(static_cast<size_t>(W) * H * bpp, "EngFont cell", 1));
  if (!cell || empty) return cell;
  // Address of a cell pixel; the two channels are interleaved, so a two-channel pixel is two
  // neighbouring bytes.
  auto at = [&](int x, int y) { return cell + (static_cast<size_t>(y) * W + x) * bpp; };
  const bool shadow = e->shadow_x != 0 || e->shadow_y != 0;
  for (int row = 0; row < rows; ++row) {
    const EngUInt8* src = bitmap + static_cast<ptrdiff_t>(row) * pitch;
    for (int col = 0; col < width; ++col) {
      const int v = src[col];
      if (!shadow) {
        EngUInt8* p = at(e->border + col, e->border + row);
        p[0] = static_cast<EngUInt8>(v);
        if (two) p[1] = static_cast<EngUInt8>(v);
      } else if (two) {
        // With a shadow, a two-channel cell is not moved in by the border: the shadow lies at its
        // bare offset and the glyph at (0, 0), which leaves the 2 * border spare pixels at the
        // right and bottom.
        EngUInt8* p = at(e->shadow_x + col, e->shadow_y + row);
        // The product is cut to a whole number and then to a byte, so a grey of 200 at strength
        // 0.5 gives 100. Strengths belong in 0 to 1; a product of 256 or more does not fit the
        // byte.
        p[0] = static_cast<EngUInt8>(static_cast<int>(v * e->shadow_strength_first));
        p[1] = static_cast<EngUInt8>(static_cast<int>(v * e->shadow_strength_second));
      } else {
        EngUInt8* p = at(e->border + e->shadow_x + col, e->border + e->shadow_y + row);
        p[0] = static_cast<EngUInt8>(static_cast<int>(v * e->shadow_strength_first));
      }
    }
  }
  if (shadow) {
    // The glyph over its shadow: only its solid pixels.
    for (int row = 0; row < rows; ++row) {
      const EngUInt8* src = bitmap + static_cast<ptrdiff_t>(row) * pitch;
      for (int col = 0; col < width; ++col) {
        const int v = src[col];
        // Glyph pixels replace the shadow and are not mixed with it. Soft edge pixels of 127 or
        // less are left out, so the shadow or the clear cell shows there.
        if (v < 128) continue;
        if (two) {
          EngUInt8* p = at(col, row);
          p[0] = p[1] = static_cast<EngUInt8>(v);
        } else {
          at(e->border + col, e->border + row)[0] = static_cast<EngUInt8>(v);
        }
      }
    }
  }
  return cell;
}

namespace {

// The binomial blur's horizontal sums (left + 2 centre + right) of a row's
// inner pixels. Blocks of 16 the compiler turns into vector instructions,
// then the rest one by one: the blur of a font's sheets takes a few ms at
// every start.
void BlurRowSums(const EngUInt8* __restrict row, EngUInt16* __restrict sums, int width) {
  int x = 1;
  // The bound keeps row[x + k + 1] inside the row: at width 18 one block covers columns 1 to 16
  // and reads up to column 17, the last one.
  for (; x + 16 <= width - 1; x += 16) {
    for (int k = 0; k < 16; ++k) sums[x + k] = static_cast<EngUInt16>(row[x + k - 1] + 2 * row[x + k] + row[x + k + 1]);
  }
  for (; x < width - 1; ++x) sums[x] = static_cast<EngUInt16>(row[x - 1] + 2 * row[x] + row[x + 1]);
}

// A row's inner pixels from the sums of the rows above, at and below it:
// the 3 x 3 kernel (1 2 1, 2 4 2, 1 2 1) over 16.
void BlurRowFromSums(const EngUInt16* __restrict up, const EngUInt16* __restrict mid, const EngUInt16* __restrict dn,
                     EngUInt8* __restrict out, int width) {
  int x = 1;
  for (; x + 16 <= width - 1; x += 16) {
    // The weights add up to 16, so the largest total is 4 * 1020 = 4080, and 4080 >> 4 = 255 still
    // fits the byte. A lone pixel of 255 becomes 63, with 31 beside it and 15 at its corners.
    for (int k = 0; k < 16; ++k) out[x + k] = static_cast<EngUInt8>((up[x + k] + 2 * mid[x + k] + dn[x + k]) >> 4);
  }
  for (; x < width - 1; ++x) out[x] = static_cast<EngUInt8>((up[x] + 2 * mid[x] + dn[x]) >> 4);
}

}  // namespace

// Blurs one channel at a time in a separate plane and writes it back after its last pass. Note the
// order of the parameters: the second channel's passes come before the first's. All three work
// buffers are allocated before a pixel is changed, so a 0 leaves the picture as it was.
char BinomColor(int channels, int passes_second, int passes_first, int width, int height, EngUInt8* pixels) {
  const bool two = channels == 2;
  if (!(passes_first > 0 || (two && passes_second > 0))) return 1;
  // The edge copies need an inward neighbour, so a picture one pixel wide or high is left alone
  // and counts as done.
  if (!pixels || width < 2 || height < 2) return 1;
  const size_t n = static_cast<size_t>(width) * height;
  EngUInt8* a = static_cast<EngUInt8*>(EngMalloc(n, "BinomColor", 0));
  if (!a) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (1)");
    return 0;
  }
  EngUInt8* b = static_cast<EngUInt8*>(EngMalloc(n, "BinomColor", 0));
  if (!b) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (2)");
    EngFree(a, 1, "BinomColor");
    return 0;
  }
  // Three rows of horizontal sums, rolling down the picture.
  EngUInt16* sums = static_cast<EngUInt16*>(EngMalloc(sizeof(EngUInt16) * 3 * static_cast<size_t>(width), "BinomColor", 0));
  if (!sums) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory (3)");
    EngFree(a, 1, "BinomColor");
    EngFree(b, 1, "BinomColor");
    return 0;
  }
  const int stride = two ? 2 : 1;
  for (int ch = 0; ch < (two ? 2 : 1); ++ch) {
    const int passes = ch == 0 ? passes_first : passes_second;
    if (passes <= 0) continue;
    // Takes this channel out of the interleaved pixels: in two-channel data, pixel 5 of channel 1
    // is byte 5 * 2 + 1 = 11.
    for (size_t i = 0; i < n; ++i) a[i] = pixels[i * stride + ch];
    const int W = width;
    for (int pass = 0; pass < passes; ++pass) {
      EngUInt16* up = sums;
      EngUInt16* mid = sums + W;
      EngUInt16* dn = sums + 2 * W;
      // Loads the sums of rows 0 and 1, so that the loop adds one new row for each output row. At
      // height 2 there is no inner row and the loop does not run.
      BlurRowSums(a, up, W);
      if (height > 2) BlurRowSums(a + W, mid, W);
      for (int y = 1; y < height - 1; ++y) {
        BlurRowSums(a + static_cast<size_t>(y + 1) * W, dn, W);
        BlurRowFromSums(up, mid, dn, b + static_cast<size_t>(y) * W, W);
        // Moves the window down a row: the sums at and below y become those above and at y + 1,
        // and the oldest buffer is reused for the next row.
        EngUInt16* t = up;
        up = mid;
        mid = dn;
        dn = t;
      }
      // The edges copy from a, the picture before this pass, so they hold the neighbour's value as
      // it was before blurring. Rows come after columns and therefore decide the corners: the top
      // left pixel takes the one below it.
      for (int y = 0; y < height; ++y) {
        b[static_cast<size_t>(y) * W] = a[static_cast<size_t>(y) * W + 1];
        b[static_cast<size_t>(y) * W + W - 1] = a[static_cast<size_t>(y) * W + W - 2];
      }
      const size_t last = static_cast<size_t>(height - 1) * W;
      for (int x = 0; x < W; ++x) {
        b[x] = a[static_cast<size_t>(W) + x];
        b[last + x] = a[last - W + x];
      }
      // The result becomes the next pass's input, so after the last pass it is in a. Both blocks
      // are freed below, whichever name they end up with.
      EngUInt8* t = a;
      a = b;
      b = t;
    }
    for (size_t i = 0; i < n; ++i) pixels[i * stride + ch] = a[i];
  }
  EngFree(sums, 1, "BinomColor");
  EngFree(a, 1, "BinomColor");
  EngFree(b, 1, "BinomColor");
  return 1;
}

// Packs cells left to right in rows as high as their tallest cell, with a gap of G between cells,
// rows and the sheet's left and top edges. The cell's sheet is pack_sheets - 1 after a successful
// call. Earlier rows and sheets are not revisited, so the result depends on the order of the
// cells.
char EngFont::AllocSheetPart(int w, int h, char building, int* x, int* y) {
  const int S = sheet_size;
  const int G = effects.border + 2;
  // A cell that cannot fit even an empty sheet would be written past it.
  if (w + 2 * G > S || h + 2 * G > S) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Letter too big for sheet (%d x %d in %d)", w, h, S);
    return 0;
  }
  if (pack_sheets > 0) {
    // No room left in the row. With border 1, G is 3: in a 256 sheet, a cell 20 wide at pack_x 240
    // would end at 260, so it starts a row at x 3. If the row above began at y 3 and was 37 high,
    // the new one begins at 3 + 3 + 37 = 43.
    if (pack_x + w > S) {
      pack_x = G;
      // Needs the old row's height, so it must run before pack_row_height is replaced.
      pack_y = pack_y + G + pack_row_height;
      pack_row_height = h;
      // If the new row would pass the bottom, control falls through to a new sheet, which sets the
      // whole cursor again.
      if (pack_y + h <= S) {
        *x = G;
        *y = pack_y;
        pack_x = w + 2 * G;
        return 1;
      }
    } else if (pack_y + h <= S) {
      *x = pack_x;
      *y = pack_y;
      pack_x += G + w;
      if (h > pack_row_height) pack_row_height = h;
      return 1;
    }
  }
  // Begin a new sheet.
  pack_x = w + 2 * G;
  pack_y = G;
  pack_row_height = h;
  if (building) {
    if (!sheet_data) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Sheet data not created (%d)", pack_sheets);
      return 0;
    }
    // The full sheet must be uploaded before the memset, since its pixels exist nowhere else on
    // this side. With pack_sheets at 0 nothing has been filled yet.
    if (pack_sheets > 0) CopySheetDataToTexture(pack_sheets - 1);
    memset(sheet_data, 0, static_cast<size_t>(S) * S * (two_channels ? 2 : 1));
  }
  ++pack_sheets;
  *x = G;
  *y = G;
  return 1;
}

// Blurs the sheet buffer in place, so a filled sheet should pass through here once; a second call
// would blur it again. Without a buffer there is nothing to upload, which counts as success.
char EngFont::CopySheetDataToTexture(int sheet) {
  if (sheet < 0 || !sheet_data) return 1;
  // Textures exist for the sheets counted by the measuring pass, so a building pass that opened
  // more would be stopped here.
  if (sheet >= num_sheets) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid sheet num %d (%d)", sheet, num_sheets);
    return 0;
  }
  // The result is not checked: if the blur runs out of memory, the sheet is uploaded unblurred.
  BinomColor(two_channels ? 2 : 1, effects.blur_passes_second, effects.blur_passes_first, sheet_size, sheet_size,
             sheet_data);
  return UploadSheet_GL(sheet);
}

// Builds one letter: loads the glyph, renders it, composes its cell and hands that to the OpenGL
// half. Answers 0 when a step fails; the caller then drops this letter and goes on with the rest.
char EngFont::ParseLetter(void* face_ptr, int code, float x_factor, float y_factor, float y_offset) {
  FT_Face face = static_cast<FT_Face>(face_ptr);
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
  if (index == 0) {
    if (eng_font_show_char_warnings) DebugNoteAlt(0, __PRETTY_FUNCTION__, "EngFont::ParseLetter - No char at %d", code);
    // A character the face lacks is not a failure; its width and its tables are left untouched.
    return 1;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "FT_Load_Glyph failed");
    return 0;
  }
  // FT_Get_Glyph makes a copy, so face->glyph still holds the advance read below after the copy
  // has been turned into a bitmap.
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "FT_Get_Glyph failed");
    return 0;
  }
  FT_BitmapGlyph bg = GlyphToBitmap(&glyph, code);
  const EngUInt8* bitmap = bg ? bg->bitmap.buffer : nullptr;
  const int bw = bg ? static_cast<int>(bg->bitmap.width) : 0;
  const int br = bg ? static_cast<int>(bg->bitmap.rows) : 0;
  const int pitch = bg ? bg->bitmap.pitch : 0;
  int W = 0, H = 0;
  // Rows are read downwards from the buffer's start, so a bitmap with a negative pitch is passed
  // as null and gives the empty cell.
  EngUInt8* cell = MakeLetterCell(pitch >= 0 ? bitmap : nullptr, bw, br, pitch, &effects, two_channels, &W, &H);
  if (!cell) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    FT_Done_Glyph(glyph);
    return 0;
  }
  // FreeType counts advances in 1/64 pixel; the shift drops the fraction, so 1250 becomes 19
  // pixels before the factor turns it into font units. A space gets its width here too, though its
  // cell is empty.
  char_widths[code] = static_cast<float>(face->glyph->advance.x >> 6) * x_factor;
  const bool empty = !bitmap || IsEmptyBitmap(bw, br);
  const char ok = CreateTextureFromData_GL(code, cell, W, H, bg ? bg->left : 0, bg ? bg->top : 0, empty ? 0 : br,
                                           x_factor, y_factor, y_offset);
  EngFree(cell, 1, "EngFont cell");
  FT_Done_Glyph(glyph);
  return ok;
}

// Sheet size and effects must be set before this call, as both passes use them. Failures while
// setting up undo the work and answer 0, but a letter that fails in the building pass is merely
// left out and the font is still created.
char EngFont::CreateFromFontFile(const ENG_CHAR* path, char two, int, int size, int first_code, int last_code,
                                 const EngUInt8* wanted_codes, int wanted_codes_length, float x_factor,
                                 float y_factor, float y_offset, float line_addend, float, float, float, float,
                                 char) {
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Pre Create Start", 1);
  if (!path || !path[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No font file name specified");
    return 0;
  }
  if (created) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "FD already setup");
    return 0;
  }
  if (first_code < 0 || first_code > last_code) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad min_char_needed [%d]", first_code);
    return 0;
  }
  if (last_code < 32 || last_code > 255) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad max_char_needed [%d]", last_code);
    return 0;
  }
  // The tables are indexed by the code itself, so they start at 0 even when first_code is higher;
  // last_code 255 gives 256 entries.
  num_char_codes = last_code + 1;
  if (size < 8 || size > sheet_size) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad max bitmap size [%d]", size);
    return 0;
  }
  if (two != 0 && two != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad has_two_channels [%d]", two);
    return 0;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "FT_Init_FreeType Failed");
    return 0;
  }
  FT_Face face = nullptr;
  // Codes past the end of wanted_codes count as wanted: with a length of 100, code 120 is built
  // whatever the list holds.
  auto wanted = [&](int c) { return !(wanted_codes && c < wanted_codes_length && wanted_codes[c] == 0); };
  // Shared way out once the library is open. The face is captured by reference and is released
  // only if loaded, and before the library, which would destroy its open faces itself.
  auto fail = [&]() -> char {
    FreeTables();
    num_sheets = 0;
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
  };
  if (!EngFileExists(path, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find file <%s>", path);
    return fail();
  }
  if (FT_New_Face(library, path, 0, &face) != 0) {
    face = nullptr;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem loading font <%s>", path);
    return fail();
  }
  two_channels = two;
  line_height = static_cast<float>(size) * y_factor + line_addend;
  // Sizes are in 1/64 point, hence the 64. At 150 dpi, 12 points give 12 * 150 / 72 = 25 pixels to
  // the em.
  FT_Set_Char_Size(face, size * 64, size * 64, 150, 150);

  char_sheets = static_cast<EngInt32*>(EngMalloc(sizeof(EngInt32) * num_char_codes, "EngFont char_sheets", 0));
  if (!char_sheets) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory for sheet number list");
    return fail();
  }
  // -1 means the code lies on no sheet; codes that are unwanted or have no glyph keep it.
  for (int c = 0; c < num_char_codes; ++c) char_sheets[c] = -1;

  // Measuring pass: the same packing rule without sheet data counts the sheets.
  pack_sheets = pack_x = pack_y = pack_row_height = 0;
  for (int c = first_code; c <= last_code; ++c) {
    if (!wanted(c)) continue;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
    // Skipped without a note, since ParseLetter reports the missing character in the building pass
    // and it would otherwise appear twice.
    if (index == 0) continue;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "FT_Load_Glyph failed");
      return fail();
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "FT_Get_Glyph failed");
      return fail();
    }
    int w = 0, h = 0, x = 0, y = 0;
    CellSize(GlyphToBitmap(&glyph, c), &effects, &w, &h);
    // The answer is not used: a cell too big for a sheet takes no place and is not counted, while
    // the remaining codes are still measured.
    AllocSheetPart(w, h, 0, &x, &y);
    FT_Done_Glyph(glyph);
  }
  num_sheets = pack_sheets;
  // Reached when no wanted code has a glyph that fits a sheet.
  if (num_sheets == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No sheets");
    return fail();
  }

  letters = static_cast<EngFontLetter*>(EngMalloc(sizeof(EngFontLetter) * num_char_codes, "EngFont letters", 1));
  if (!letters) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory for letter info list");
    return fail();
  }
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Pre Create Sheets", 1);
  if (!CreateSheetTextures_GL()) return fail();
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Pre Create Letters", 1);
  const size_t sheet_bytes = static_cast<size_t>(sheet_size) * sheet_size * (two_channels ? 2 : 1);
  sheet_data = static_cast<EngUInt8*>(EngMalloc(sheet_bytes, "EngFont sheet_data", 1));
  if (!sheet_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create sheet data");
    return fail();
  }

  // Building pass.
  pack_sheets = pack_x = pack_y = pack_row_height = 0;
  // Repeats the measuring pass's order from a reset cursor, so each cell falls where it was
  // counted.
  for (int c = first_code; c <= last_code; ++c) {
    if (!wanted(c)) {
      char_sheets[c] = -1;
      continue;
    }
    if (!ParseLetter(face, c, x_factor, y_factor, y_offset)) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "EngFont::ParseLetter Failed <%d - %c>", c, static_cast<char>(c));
      char_sheets[c] = -1;
    }
  }
  // A sheet is otherwise uploaded when the next one begins, so the last needs this call, and it
  // must come before the buffer is freed.
  CopySheetDataToTexture(pack_sheets - 1);
  EngFree(sheet_data, 1, "EngFont sheet_data");
  sheet_data = nullptr;

  // Creation puts scale and colour back to neutral, so a caller's own values have to be set after
  // it.
  scale_x = scale_y = 1.0f;
  scale_on = 0;
  colour = ColourRGBA{1.0f, 1.0f, 1.0f, 1.0f};
  colour_set = 0;
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  // Set last, so a failed creation leaves the font uncreated and the call can be made again.
  created = 1;
  return 1;
}

// Opens its own FreeType library and face, so it needs neither a font object nor the OpenGL
// device. On failure the output buffers and coverage are not written.
char EngFontGetFontFileDetails(const ENG_CHAR* path, ENG_CHAR* family, int family_size, ENG_CHAR* style,
                               int style_size, int* coverage) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "FT_Init_FreeType Failed");
    return 0;
  }
  FT_Face face = nullptr;
  if (!path || FT_New_Face(library, path, 0, &face) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem loading font <%s>", EngReturnSafeString(path));
    FT_Done_FreeType(library);
    return 0;
  }
  // FreeType may leave the family or style name null, so both go through EngReturnSafeString
  // before copying.
  if (family && family_size > 0) EngSafeStrcpy(family, EngReturnSafeString(face->family_name), family_size);
  if (style && style_size > 0) EngSafeStrcpy(style, EngReturnSafeString(face->style_name), style_size);
  if (coverage) {
    // Glyph index 0 means the face lacks the character. Just the two end letters are tested, so a
    // gap between them goes unnoticed.
    const bool upper = FT_Get_Char_Index(face, 'A') && FT_Get_Char_Index(face, 'Z');
    const bool lower = FT_Get_Char_Index(face, 'a') && FT_Get_Char_Index(face, 'z');
    *coverage = (upper && lower) ? 3 : upper ? 2 : lower ? 1 : 0;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 1;
}
