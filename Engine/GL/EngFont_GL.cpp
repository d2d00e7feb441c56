// The OpenGL half of EngFont: sheet textures, letter records and drawing.
#include <GL/glew.h>

#include <cstring>
#include <memory>
#include <vector>

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngFont.h"
#include "EngMemory.h"
#include "EngTexture.h"
#include "EngWindow.h"

// Makes the texture names only; their storage comes with UploadSheet_GL. DestroySheetTextures_GL
// has to run before a second call, since the id list is overwritten here.
char EngFont::CreateSheetTextures_GL() {
  sheet_textures = static_cast<EngUInt32*>(EngMalloc(sizeof(EngUInt32) * num_sheets, "EngFont sheet_textures", 1));
  if (!sheet_textures) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory for sheet texture ids list");
    return 0;
  }
  glGenTextures(num_sheets, sheet_textures);
  return 1;
}

// Clearing the pointer makes a repeated call do nothing. num_sheets must still hold the count used
// at creation, as it sets how many names are deleted.
void EngFont::DestroySheetTextures_GL() {
  if (!sheet_textures) return;
  glDeleteTextures(num_sheets, sheet_textures);
  EngFree(sheet_textures, 1, "EngFont sheet_textures");
  sheet_textures = nullptr;
}

// Sends the whole of sheet_data to the texture of one sheet. The buffer has room for a single
// sheet, so a finished sheet must be uploaded before its pixels are replaced. The index is not
// range checked.
char EngFont::UploadSheet_GL(int sheet) {
  if (!sheet_textures) return 0;
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Pre Create Sheet", 1);
  GLint old_alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &old_alignment);
  // A sheet row is sheet_size bytes (twice that with two channels): no padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, sheet_textures[sheet]);
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "1", 1);
  // The default minifying filter needs mipmaps, and only level 0 is supplied; without this the
  // texture would be incomplete and unusable for drawing.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "2", 1);
  // An alpha-only sheet carries coverage and leaves the colour to glColor4f, while the two-channel
  // one has its own brightness beside the alpha.
  const GLenum format = two_channels ? GL_LUMINANCE_ALPHA : GL_ALPHA;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), sheet_size, sheet_size, 0, format, GL_UNSIGNED_BYTE,
               sheet_data);
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "3", 1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, old_alignment);
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Post Create Sheet", 1);
  return 1;
}

// Packs one rendered cell into the current sheet and fills the letter record that drawing reads.
// The cell holds W by H pixels without row padding. code must be a valid index for letters,
// char_sheets and char_widths, and char_widths[code] must already be set, as it becomes the
// advance.
char EngFont::CreateTextureFromData_GL(int code, const EngUInt8* cell, int W, int H, int glyph_left, int glyph_top,
                                       int glyph_rows, float x_factor, float y_factor, float y_offset) {
  if (!sheet_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Sheet data not created");
    return 0;
  }
  if (!letters) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "letter draw list not setup");
    return 0;
  }
  int X = 0, Y = 0;
  if (!AllocSheetPart(W, H, 1, &X, &Y)) return 0;
  const int bpp = two_channels ? 2 : 1;
  for (int row = 0; row < H; ++row) {
    // With sheet_size 256, two channels and a cell at X 10, Y 5, row 0 starts at byte (5 * 256 +
    // 10) * 2 = 2580. The cast comes before the multiplication so that the product is formed in
    // size_t.
    memcpy(sheet_data + (static_cast<size_t>(Y + row) * sheet_size + X) * bpp,
           cell + static_cast<size_t>(row) * W * bpp, static_cast<size_t>(W) * bpp);
  }
  // Read after AllocSheetPart, so that it names the sheet in use once the space has been found.
  const int sheet = pack_sheets - 1;
  char_sheets[code] = sheet;
  const float S = static_cast<float>(sheet_size);
  // Half the border in texture coordinates: a border of 2 on a 256 sheet gives 2 / 512, one texel.
  // The sampled rectangle grows by this on each side, while the drawn width and height still come
  // from W and H.
  const float B = static_cast<float>(effects.border) / (2.0f * S);
  EngFontLetter& l = letters[code];
  l.present = 1;
  l.sheet = static_cast<EngUInt8>(sheet);
  l.x_offset = static_cast<float>(glyph_left - effects.shadow_x) * x_factor;
  // glyph_top - glyph_rows is the glyph's bottom edge relative to the base line: top 10 with 12
  // rows gives -2, a descender. A shadow_y of 1 lowers it to -3 before scaling.
  l.y_offset = static_cast<float>(glyph_top - glyph_rows - effects.shadow_y) * y_factor + y_offset;
  l.advance = char_widths[code];
  l.tex_left = static_cast<float>(X) / S - B;
  l.tex_top = static_cast<float>(Y) / S - B;
  l.tex_right = static_cast<float>(X + W) / S + B;
  l.tex_bottom = static_cast<float>(Y + H) / S + B;
  l.width = static_cast<float>(W) * x_factor;
  l.height = static_cast<float>(H) * y_factor;
  return 1;
}

// ---------------------------------------------------------------------------
// Preparing and drawing

// Makes a projection the device's and the context's current one.
static void SetDeviceProjection(const EngMatrix& projection) {
  *eng_main_device_gl->GetProjectionMatrix() = projection;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection.e);
  // The glPushMatrix and glPopMatrix calls around the users of this function rely on the modelview
  // stack being selected again.
  glMatrixMode(GL_MODELVIEW);
}

// The projection to return to after text drawing. There is one slot, so prepare and restore calls
// can't be nested: an inner prepare would overwrite the outer projection.
EngMatrix ef_save_proj_mat_gl = [] {
  EngMatrix m;
  m.SetIdentityMatrix();
  return m;
}();

// Mode 1 draws on a virtual 640 by 480 screen whatever the window size; other modes use window
// pixels. The orientation argument is ignored. The modelview matrix is pushed here and popped by
// EngFontRestoreAfterDrawing_GL, so the calls must be paired.
void EngFontPrepareForDrawingWithOrientation_GL(EngOrientation, char mode) {
  ef_save_proj_mat_gl = *eng_main_device_gl->GetProjectionMatrix();
  EngMatrix ortho;
  if (mode == 1) {
    ortho.SetOrthoMatrix(0.0f, 640.0f, 0.0f, 480.0f, -1.0f, 1.0f);
  } else {
    ortho.SetOrthoMatrix(0.0f, static_cast<float>(eng_main_window_width), 0.0f,
                         static_cast<float>(eng_main_window_height), -1.0f, 1.0f);
  }
  EngMatrix projection;
  projection.SetOrientationMatrix();
  projection.PreMultiplyByMatrix(&ortho);
  SetDeviceProjection(projection);
  glPushMatrix();
  glLoadIdentity();
}

void EngFontRestoreAfterDrawing_GL() {
  // In mode 2 nothing is restored or popped, so the matrices stay as the caller has them; popping
  // without a matching push would underflow the stack.
  if (eng_font_using_ratio != 2) {
    SetDeviceProjection(ef_save_proj_mat_gl);
    glPopMatrix();
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Draws one letter at the modelview origin and moves the origin on by its advance, so calls in a
// row set a line of text. DrawLetter_Prepare_GL must have run first. Returns the unscaled advance,
// or 0 for a code without a letter, which moves nothing.
float EngFont::DrawLetter_GL(unsigned char c) {
  if (!letters || c >= num_char_codes || !letters[c].present) return 0.0f;
  const EngFontLetter& l = letters[c];
  glBindTexture(GL_TEXTURE_2D, sheet_textures[l.sheet]);
  glTranslatef(l.x_offset, l.y_offset, 0.0f);
  const float v[8] = {0.0f, 0.0f, l.width, 0.0f, 0.0f, l.height, l.width, l.height};
  // Vertices run upwards from the bottom, but sheet rows run downwards, so the lower two vertices
  // take tex_bottom.
  const float t[8] = {l.tex_left, l.tex_bottom, l.tex_right, l.tex_bottom,
                      l.tex_left, l.tex_top,    l.tex_right, l.tex_top};
  // The array pointers set in DrawLetter_Prepare_GL refer to these members and are read at
  // glDrawArrays, so both must be filled before it.
  memcpy(quad_vertices, v, sizeof(v));
  memcpy(quad_texcoords, t, sizeof(t));
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Takes the letter's offset back and leaves just the advance: with x_offset 2 and advance 9 the
  // moves are 2 and 7.
  glTranslatef(l.advance - l.x_offset, -l.y_offset, 0.0f);
  return l.advance;
}

// Sets the pointers once for a run of letters. They are plain memory addresses, which requires
// that no array buffer is bound.
void EngFont::DrawLetter_Prepare_GL() {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, quad_vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, quad_texcoords);
}

void EngFont::DrawLetter_Restore_GL() {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Draws n letters from (x, y) and returns the pen's final x in the caller's units. n must not
// exceed the text's length, as no terminator is looked for.
float EngFont::DrawStringPart_GL(float x, float y, const ENG_CHAR* text, int n, float right_edge) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // OpenGL's y points up here. Modes 0 and 1 measure y down from the top of the window or of the
  // 480-unit screen; mode 2 only flips the sign.
  float Y = -y;
  if (eng_font_using_ratio == 1) Y = 480.0f - y;
  if (eng_font_using_ratio == 0) Y = static_cast<float>(eng_main_window_height) - y;
  glTranslatef(x, Y, 0.0f);
  if (scale_on) glScalef(scale_x, scale_y, 1.0f);
  if (colour_set) glColor4f(colour.r, colour.g, colour.b, colour.a);
  float pen = x;
  if (letters) {
    DrawLetter_Prepare_GL();
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < n; ++i) {
      const unsigned char c = t[i];
      const float adv = (c < num_char_codes && letters[c].present) ? letters[c].advance : 0.0f;
      // The pen is kept in caller units, so the scale is applied by hand: pen 100, advance 10 and
      // scale_x 1.5 give 115. Inside the matrix glScalef does this.
      const float next = pen + adv * scale_x;
      // A letter that would reach the edge is skipped, but the loop goes on: with the edge at 100
      // and the pen at 95, an advance of 8 is dropped and a later one of 4 still fits. Zero or
      // less means no limit.
      if (right_edge > 0.0f && next >= right_edge) continue;
      if (x_start_on && pen < x_start) {
        // Letters left of the start position move the origin without drawing.
        glTranslatef(adv, 0.0f, 0.0f);
      } else {
        DrawLetter_GL(c);
      }
      if (i == record_index) recorded_x = pen;
      pen = next;
    }
    DrawLetter_Restore_GL();
  }
  // An index equal to n asks for the position after the last letter, which the loop can't reach.
  if (n == record_index) recorded_x = pen;
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopMatrix();
  return pen;
}

// ---------------------------------------------------------------------------
// Drawing into a texture

// A sheet read back from OpenGL into a new RGBA texture. A one-channel sheet's
// alpha v becomes the opaque grey (v, v, v, 255); a two-channel sheet's
// luminance l and alpha a become (l, l, l, a). Null on failure.
static std::unique_ptr<EngTexture> SheetToRGBATexture(EngUInt32 sheet_texture, int sheet_size, char two_channels) {
  const size_t S = static_cast<size_t>(sheet_size);
  std::vector<EngUInt8> sheet(S * S * 4);
  GLint old_alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &old_alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glBindTexture(GL_TEXTURE_2D, sheet_texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, sheet.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, old_alignment);
  // Checked before converting: a failed read would leave the zeroed buffer, which a one-channel
  // sheet would turn into opaque black.
  if (!EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "glGetTexImage() error", 1)) return nullptr;
  // Read back as RGBA, luminance lands in red alone and a one-channel sheet
  // has no colour at all: both become grey.
  for (size_t i = 0; i < S * S; ++i) {
    EngUInt8* p = &sheet[i * 4];
    if (two_channels) {
      p[1] = p[2] = p[0];
    } else {
      p[0] = p[1] = p[2] = p[3];
      p[3] = 255;
    }
  }
  std::unique_ptr<EngTexture> texture(new EngTexture());
  eint w = sheet_size, h = sheet_size;
  if (!texture->CreateEmptyTexture(&w, &h, 1)) return nullptr;
  if (static_cast<size_t>(w) != S || static_cast<size_t>(h) != S) {
    // The texture was rounded up to a power of two: the sheet goes in its top left.
    std::vector<EngUInt8> padded(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t row = 0; row < S; ++row) {
      // Rows are copied singly because the strides differ: for a 300 sheet in a 512 texture, row 1
      // moves from byte 1200 to byte 2048.
      memcpy(&padded[row * static_cast<size_t>(w) * 4], &sheet[row * S * 4], S * 4);
    }
    sheet.swap(padded);
  }
  if (!texture->SetTextureFromExternalPixelDataBuffer(sheet.data(), 1)) return nullptr;
  return texture;
}

// Centres the text on (x, y): the first pass measures total advance and tallest letter, the second
// copies the cells. Text must end in a zero. The pixels come from the OpenGL sheets, so these must
// have been uploaded.
char EngFont::DrawToTexture_GL(EngTexture* texture, const ENG_CHAR* text, float x, float y, float sx, float sy) {
  if (!sheet_textures || !char_sheets || !letters || num_sheets < 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No sheets.");
    return 0;
  }
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  float advance = 0.0f, tallest = 0.0f;
  for (const unsigned char* c = t; *c; ++c) {
    if (*c >= num_char_codes || !letters[*c].present) continue;
    advance += letters[*c].advance;
    if (letters[*c].height > tallest) tallest = letters[*c].height;
  }
  // Empty text, or text with no known letters, counts as success and leaves the texture untouched.
  if (advance == 0.0f) return 1;
  if (tallest <= 0.0f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not get max height.");
    return 0;
  }

  // Each sheet the text uses, read back once.
  std::vector<std::unique_ptr<EngTexture>> sheets(static_cast<size_t>(num_sheets));
  const float S = static_cast<float>(sheet_size);
  // Rows count from the texture's top: the base line lies half the tallest
  // letter below y, and every cell stands on it at the pen.
  const float base = y + tallest * sy / 2.0f;
  // An advance of 40 at sx 2 around x 100 starts the pen at 60 and ends it at 140.
  float pen = x - advance * sx / 2.0f;
  char ok = 1;
  for (const unsigned char* c = t; *c && ok; ++c) {
    if (*c >= num_char_codes || !letters[*c].present) continue;
    const EngFontLetter& l = letters[*c];
    // Spaces and empty cells copy nothing but still move the pen below.
    if (*c != ' ' && l.sheet < num_sheets && l.width > 0.0f && l.height > 0.0f) {
      std::unique_ptr<EngTexture>& sheet = sheets[l.sheet];
      if (!sheet) sheet = SheetToRGBATexture(sheet_textures[l.sheet], sheet_size, two_channels);
      if (!sheet) {
        ok = 0;
        break;
      }
      const float dh = l.height * sy;
      // Multiplying by S turns texture coordinates back into texels, the border widening included.
      ok = texture->CopyPartFromAnotherTexture(sheet.get(), l.tex_left * S, l.tex_top * S,
                                               (l.tex_right - l.tex_left) * S, (l.tex_bottom - l.tex_top) * S,
                                               pen, base - dh, l.width * sx, dh, 1);
    }
    pen += l.advance * sx;
  }
  return ok;
}
