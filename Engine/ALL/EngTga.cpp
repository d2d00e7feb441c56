/*
 * Keeps one picture as malloc'd 32-bit words and moves it between memory and uncompressed TGA
 * files, with colour fills, copies, halving and alpha changes in between. The creating calls here
 * all end in CreateWithColour, which accepts only an empty picture, so Destroy has to come before
 * a second creation. Memory holds the top row first while the file holds the bottom row first, so
 * the loader and the writer both turn the row order round. Destroy leaves the sizes standing, so a
 * non-null m_data, not a width, shows that there are pixels.
 */
#include "EngTga.h"

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngImageLimits.h"
#include "EngMath.h"
#include "EngMemory.h"
#include "EngTexturePixels.h"

// The first twelve header bytes of every file the engine reads or writes:
// no image ID, no colour map, uncompressed true colour, zero origin.
static const EngUInt8 kTgaHeaderStart[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The low byte comes first whatever the processor's own order: bytes 0x80, 0x02 give 0x80 + 0x200
// = 640.
static EngUInt16 ReadLE16(const EngUInt8* p) { return static_cast<EngUInt16>(p[0] | (p[1] << 8)); }

static void WriteLE16(EngUInt8* p, EngUInt16 v) {
  p[0] = static_cast<EngUInt8>(v & 0xFF);
  p[1] = static_cast<EngUInt8>(v >> 8);
}

void EngTgaSwapRowWordOrder(void* row, eint count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  // Exchanging bytes 0 with 3 and 1 with 2 undoes itself when done twice, so the loader and the
  // writer share this one conversion. count is in four-byte pixels, not in bytes.
  EngUInt8* p = static_cast<EngUInt8*>(row);
  for (eint i = 0; i < count; i++, p += 4) {
    EngUInt8 t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
  }
#else
  (void)row;
  (void)count;
#endif
}

// A channel 0..1 as its byte; anything outside (NaN too) gives 0 before any
// conversion, which for a huge value would be undefined.
static EngUInt32 FloatToByteBits(float v, int shift) {
  const float scaled = v * 255.0f;
  if (!(scaled >= 0.0f && scaled < 256.0f)) return 0;
  // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. Values slightly above 1
  // still pass, since 1.002 gives 255.51 and so 255.
  return static_cast<EngUInt32>(scaled) << shift;
}

EngUInt32 EngTga::MakeWord(float r, float g, float b, float a) {
  // Each part is at most 255 before its shift, so none spills into its neighbour. For r 1, g 0.5,
  // b 0, a 1 the word is 0xFFFF7F00.
  return FloatToByteBits(a, 24) | FloatToByteBits(r, 16) | FloatToByteBits(g, 8) | FloatToByteBits(b, 0);
}

EngTga::EngTga() {}

// A constructor has no answer to give, so a failed load shows only in the log and in GetData()
// being null.
EngTga::EngTga(const ENG_CHAR* path) { LoadFromFile(path, 1); }

EngTga::EngTga(eint width, eint height, eint bits) { Create(width, height, bits); }

EngTga::EngTga(eint width, eint height, eint bits, float r, float g, float b, float a) {
  CreateWithColour(width, height, bits, r, g, b, a);
}

EngTga::~EngTga() { Destroy(); }

void EngTga::Destroy() {
  // free accepts null, and clearing the pointer afterwards lets Destroy run again, as it does when
  // the destructor follows an explicit call.
  free(m_data);
  m_data = nullptr;
}

EngUInt32 EngTga::GetPixel(eint x, eint y) const {
  // The null test is needed besides the range tests, because the sizes keep their old values after
  // Destroy.
  if (!m_data || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return m_data[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

char EngTga::CreateWithColour(eint width, eint height, eint bits, float r, float g, float b, float a) {
  if (width <= 0 || height <= 0 || bits != 32) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  // An existing buffer is refused, not replaced: overwriting m_data here would lose the pointer
  // needed to free it.
  if (m_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Data already created");
    return 0;
  }
  size_t bytes = EngImageByteCount(width, height, 4);
  if (bytes == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Picture too large [%d x %d]", width, height);
    return 0;
  }
  m_data = static_cast<EngUInt32*>(malloc(bytes));
  if (!m_data) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  // The fields change only once the memory is there, so a failed call leaves them as they were.
  m_width = width;
  m_height = height;
  m_bpp = 32;
  m_size = static_cast<EngUInt32>(bytes);
  // One negative value, such as the -1 passed by Create, skips the fill and leaves the words as
  // malloc gave them; they must then be written before they are read.
  if (r >= 0 && g >= 0 && b >= 0 && a >= 0) {
    EngUInt32 word = MakeWord(r, g, b, a);
    size_t count = bytes / 4;
    for (size_t i = 0; i < count; i++) m_data[i] = word;
  }
  return 1;
}

char EngTga::Create(eint width, eint height, eint bits) {
  return CreateWithColour(width, height, bits, -1, -1, -1, -1);
}

// Reads and checks the 18-byte header. Answers 1 with the size and depth, 0
// after a short read or a header the engine does not read.
static char ReadTgaHeader(EngFile* f, eint* width, eint* height, eint* bits) {
  EngUInt8 header[ENG_TGA_HEADER_SIZE];
  // Comparing all twelve bytes at once turns away compressed, colour-mapped and origin-shifted
  // files. With no image ID and no colour map the pixels follow the header directly, so the file
  // stands at the first pixel row when this answers 1.
  if (f->FRead(header, 12) != 12 || memcmp(header, kTgaHeaderStart, 12) != 0) return 0;
  if (f->FRead(header + 12, 6) != 6) return 0;
  *width = ReadLE16(header + ENG_TGA_HEADER_WIDTH_OFFSET);
  *height = ReadLE16(header + ENG_TGA_HEADER_HEIGHT_OFFSET);
  *bits = header[ENG_TGA_HEADER_BPP_OFFSET];
  return 1;
}

char EngTga::GetSizeFromFile(const ENG_CHAR* path, eint* width, eint* height, eint* bits) {
  EngFile f;
  if (!path || !f.OpenForReading(path, 0, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", EngReturnSafeString(path));
    return 0;
  }
  eint w = 0, h = 0, b = 0;
  char ok = ReadTgaHeader(&f, &w, &h, &b);
  if (!ok) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problems [0] loading file <%s>", path);
    return 0;
  }
  // The values are handed over before the depth is judged: a 24-bit file of 640 x 480 stores 640,
  // 480 and 24 and still answers 0, without a log entry.
  if (width) *width = w;
  if (height) *height = h;
  if (bits) *bits = b;
  return b == 32 && w != 0 && h != 0;
}

char EngTga::LoadFromFile(const ENG_CHAR* path, char create) {
  EngFile file;
  if (!path || !file.OpenForReading(path, 0, 0)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not open file <%s>", EngReturnSafeString(path));
    return 0;
  }
  EngFile* f = &file;
  eint width = 0, height = 0, file_bits = 0;
  if (!ReadTgaHeader(f, &width, &height, &file_bits)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problems [0] loading file <%s>", path);
    return 0;
  }
  if (width == 0 || height == 0 || (file_bits != 16 && file_bits != 24 && file_bits != 32)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad Format in file: <%s>", path);
    return 0;
  }
  // The two 16-bit header fields can claim up to 65535 x 65535, about 16 GiB of words, so the size
  // is checked before memory is requested for it.
  if (!EngImageSizeIsAcceptable(width, height)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Picture too large [%d x %d] in file <%s>", width, height, path);
    return 0;
  }
  // A 24-bit file becomes a 32-bit picture; a 16-bit one is refused below.
  eint buffer_bits = file_bits == 24 ? 32 : file_bits;
  char created = 0;
  if (create) {
    if (m_data) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Data [1]");
      return 0;
    }
    if (!Create(width, height, buffer_bits)) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create m_data");
      return 0;
    }
    // Marks the buffer as made by this call, so that a later failure frees it but leaves a buffer
    // the caller supplied allocated.
    created = 1;
  } else if (!m_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Data [1]");
    return 0;
  }
  // The row offsets below come from the file's size, so the buffer must match it in width, height
  // and byte count; otherwise rows would land in the wrong place or past the end.
  if (m_bpp != 32 || m_width != width || m_height != height ||
      static_cast<size_t>(m_size) != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    if (created) Destroy();
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Data [2]");
    return 0;
  }
  char ok = 1;
  if (file_bits == 32) {
    for (eint y = 0; y < height && ok; y++) {
      // The file's first row is the bottom one: with height 4, y 0 goes to row 3 and y 3 to row 0.
      EngUInt32* row = m_data + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
      if (f->FRead(row, static_cast<EngUInt32>(width) * 4) != static_cast<EngUInt32>(width) * 4) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Problems reading data [2] in file <%s>", path);
        ok = 0;
      } else {
        EngTgaSwapRowWordOrder(row, width);
      }
    }
  } else {
    // Three-byte pixels cannot be read straight into four-byte words, so one file row at a time
    // goes through a scratch buffer.
    size_t row_bytes = static_cast<size_t>(width) * 3;
    EngUInt8* scratch = static_cast<EngUInt8*>(malloc(row_bytes));
    if (!scratch) {
      DebugStandardError(__PRETTY_FUNCTION__, OMEM);
      ok = 0;
    }
    for (eint y = 0; y < height && ok; y++) {
      EngUInt32* row = m_data + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width);
      if (f->FRead(scratch, static_cast<EngUInt32>(row_bytes)) != row_bytes) {
        DebugErrorAlt(__PRETTY_FUNCTION__, "Problems reading data [3] in file <%s>", path);
        ok = 0;
        break;
      }
      for (eint x = 0; x < width; x++) {
        const EngUInt8* p = scratch + static_cast<size_t>(x) * 3;
        // The file order is blue, green, red, and the missing alpha becomes 255: bytes 0x10, 0x20,
        // 0x30 give 0xFF302010. Building the word with shifts makes it right for either byte
        // order, so no swap follows.
        row[x] = 0xFF000000u | (static_cast<EngUInt32>(p[2]) << 16) | (static_cast<EngUInt32>(p[1]) << 8) | p[0];
      }
    }
    // Also reached after a failed malloc or a short read; free does nothing with null.
    free(scratch);
  }
  if (!ok && created) Destroy();
  return ok;
}

char EngTga::SaveToFile(const ENG_CHAR* path) {
  if (!path || !path[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No filename");
    return 0;
  }
  if (!m_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  // The header stores each side in 16 bits, so a larger side would be cut short by the casts in
  // WriteTgaFile, which does not check again.
  if (m_width <= 0 || m_height <= 0 || m_bpp != 32 || m_width > 0xFFFF || m_height > 0xFFFF) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid m_data passed in (filename=%s)", path);
    return 0;
  }
  return WriteTgaFile(path, m_data, m_width, m_height);
}

char EngTga::WriteTgaFile(const ENG_CHAR* path, const EngUInt32* words, eint width, eint height) {
  // The whole file is built in memory and replaces the old one in one step.
  size_t row_bytes = static_cast<size_t>(width) * 4;
  // A 2 x 2 picture takes 18 + 8 x 2 = 34 bytes.
  size_t total = ENG_TGA_HEADER_SIZE + row_bytes * static_cast<size_t>(height);
  EngUInt8* file = static_cast<EngUInt8*>(malloc(total));
  if (!file) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No memory creating file <%s>", path);
    return 0;
  }
  memset(file, 0, ENG_TGA_HEADER_SIZE);
  memcpy(file, kTgaHeaderStart, 12);
  WriteLE16(file + ENG_TGA_HEADER_WIDTH_OFFSET, static_cast<EngUInt16>(width));
  WriteLE16(file + ENG_TGA_HEADER_HEIGHT_OFFSET, static_cast<EngUInt16>(height));
  file[ENG_TGA_HEADER_BPP_OFFSET] = 32;
  file[ENG_TGA_HEADER_DESCRIPTOR_OFFSET] = 0;
  EngUInt8* out = file + ENG_TGA_HEADER_SIZE;
  // Counting y down puts the bottom row first, as the zero descriptor byte declares. The byte swap
  // works on the copy in the file buffer, so the caller's words stay untouched.
  for (eint y = height - 1; y >= 0; y--, out += row_bytes) {
    memcpy(out, words + static_cast<size_t>(y) * static_cast<size_t>(width), row_bytes);
    EngTgaSwapRowWordOrder(out, width);
  }
  int result = EngFileReplaceContents(path, file, static_cast<EngUInt32>(total));
  free(file);
  // Results 1 and 2 differ only in the message logged; the caller gets 0 for both.
  if (result == 1) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not create file <%s>", path);
  if (result == 2) DebugErrorAlt(__PRETTY_FUNCTION__, "Problems creating data [DP] in file <%s>", path);
  return result == 0;
}

char EngTga::CreateFromOtherTga(const EngTga* other, char create) {
  if (create) {
    if (!other || !other->HasPixels32() || other->m_width < 2 || other->m_height < 2 || m_data) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters [1]");
      return 0;
    }
    if (!Create(other->m_width, other->m_height, 32)) return 0;
  } else if (!other || !other->HasPixels32() || !HasPixels32() || other->m_width != m_width ||
             other->m_height != m_height) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters [2]");
    return 0;
  }
  // Both branches above leave the two pictures at the same width and height with 32-bit words, so
  // this size picture serves for both buffers.
  memcpy(m_data, other->m_data, static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
  return 1;
}

char EngTga::CreateFromTwiceSizeData(const EngTga* other, char create) {
  if (create) {
    if (!other || !other->HasPixels32() || other->m_width < 2 || other->m_height < 2 || m_data) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters [1]");
      return 0;
    }
    // An odd side rounds down, so a 5 x 5 source gives 2 x 2 and its last row and column are not
    // used. The minimum of 2 above keeps the result from having a zero side. Without create the
    // source must be exactly double.
    if (!Create(other->m_width / 2, other->m_height / 2, 32)) return 0;
  } else if (!other || !other->HasPixels32() || !HasPixels32() || other->m_width != m_width * 2 ||
             other->m_height != m_height * 2) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters [2]");
    return 0;
  }
  size_t ow = static_cast<size_t>(other->m_width);
  for (eint y = 0; y < m_height; y++) {
    const EngUInt32* r0 = other->m_data + static_cast<size_t>(2 * y) * ow;
    const EngUInt32* r1 = r0 + ow;
    EngUInt32* out = m_data + static_cast<size_t>(y) * static_cast<size_t>(m_width);
    for (eint x = 0; x < m_width; x++) {
      // Averages each row's pair, then the two results, dropping the fraction each time: channel
      // values 1, 2 over 2, 2 give 1 and 2, and then 1, although the true mean is 1.75.
      EngUInt32 top = EngTexture_AverageTwoPixels(r0[2 * x], r0[2 * x + 1]);
      EngUInt32 bottom = EngTexture_AverageTwoPixels(r1[2 * x], r1[2 * x + 1]);
      out[x] = EngTexture_AverageTwoPixels(top, bottom);
    }
  }
  return 1;
}

char EngTga::SetDataPartColour(eint x, eint y, eint width, eint height, float r, float g, float b, float a) {
  // Negative sizes are replaced first, so that the area check sees the real rectangle.
  if (width < 0) width = m_width;
  if (height < 0) height = m_height;
  if (!m_data || m_bpp != 32 || x >= m_width || y >= m_height ||
      !EngMathIsAreaInside(x, y, width, height, m_width, m_height)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters");
    return 0;
  }
  EngUInt32 word = MakeWord(r, g, b, a);
  // Turns y from the bottom into rows from the top: in a picture 10 high, y 2 with height 3 covers
  // rows 5 to 7, row 7 being the one at y 2.
  for (eint row = m_height - y - height; row < m_height - y; row++) {
    EngUInt32* p = m_data + static_cast<size_t>(row) * static_cast<size_t>(m_width);
    for (eint col = x; col < x + width; col++) p[col] = word;
  }
  return 1;
}

char EngTga::SetDataEntryToColour(eint x, eint y, float r, float g, float b) {
  if (!m_data) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid m_data");
    return 0;
  }
  if (x < 0 || x >= m_width || y < 0 || y >= m_height) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid pos [%d,%d]", x, y);
    return 0;
  }
  // The unchecked setter counts from the top, hence the flip: with height 10, y 0 becomes row 9.
  SetDataEntryToColourNoChecks(x, m_height - y - 1, r, g, b);
  return 1;
}

void EngTga::SetDataEntryToColourNoChecks(eint x, eint y, float r, float g, float b) {
  // Needs existing pixels and a position inside the picture. The whole word is replaced, so the
  // pixel's former alpha is lost.
  m_data[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = MakeWord(r, g, b, 0);
}

// Applies fn to the alpha byte of every pixel.
template <typename Fn>
static void ForEachAlpha(EngUInt32* data, eint width, eint height, Fn fn) {
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; i++) {
    // fn receives 0..255 and only the low byte of its answer is kept; the three colour bytes pass
    // through unchanged.
    EngUInt32 alpha = data[i] >> 24;
    data[i] = (data[i] & 0x00FFFFFFu) | (static_cast<EngUInt32>(fn(alpha) & 0xFF) << 24);
  }
}

void EngTga::InvertAlpha() {
  if (!HasPixels32()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameter");
    return;
  }
  ForEachAlpha(m_data, m_width, m_height, [](EngUInt32 a) { return 255 - a; });
}

void EngTga::InvertAlphaWithFade(float factor) {
  if (!HasPixels32()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameter");
    return;
  }
  // A factor outside this range, NaN included, falls back to the plain inversion. With factor 0.5
  // an alpha of 55 becomes 200 x 0.5 = 100.
  if (factor >= 0 && factor < 1) {
    ForEachAlpha(m_data, m_width, m_height,
                 [factor](EngUInt32 a) { return static_cast<EngUInt32>(static_cast<float>(255 - a) * factor); });
  } else {
    ForEachAlpha(m_data, m_width, m_height, [](EngUInt32 a) { return 255 - a; });
  }
}

void EngTga::FadeAlpha(float factor) {
  if (!HasPixels32()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameter");
    return;
  }
  // Out of range means no change and no log entry. Inside it the product is cut to an integer, so
  // 255 at 0.5 becomes 127.
  if (factor < 0 || factor > 1) return;
  ForEachAlpha(m_data, m_width, m_height,
               [factor](EngUInt32 a) { return static_cast<EngUInt32>(static_cast<float>(a) * factor); });
}

char EngTga::CopyAlphaFromOtherTga(const EngTga* other) {
  if (!other) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  if (!HasPixels32() || !other->HasPixels32()) {
    DebugStandardError(__PRETTY_FUNCTION__, NSTP);
    return 0;
  }
  for (eint y = 0; y < m_height; y++) {
    // Nearest sampling, cut down to a whole row: with 4 rows in the other picture and 8 here, y 5
    // gives 2.5 and so row 2. The limit on the next line guards against float rounding reaching
    // one row too far.
    eint oy = static_cast<eint>(static_cast<float>(other->m_height) * static_cast<float>(y) / static_cast<float>(m_height));
    if (oy > other->m_height - 1) oy = other->m_height - 1;
    for (eint x = 0; x < m_width; x++) {
      eint ox = static_cast<eint>(static_cast<float>(other->m_width) * static_cast<float>(x) / static_cast<float>(m_width));
      if (ox > other->m_width - 1) ox = other->m_width - 1;
      // The alpha stays in its top-byte position, so it can be merged without shifting.
      EngUInt32 oa = other->m_data[static_cast<size_t>(oy) * static_cast<size_t>(other->m_width) + static_cast<size_t>(ox)] & 0xFF000000u;
      EngUInt32& p = m_data[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
      p = (p & 0x00FFFFFFu) | oa;
    }
  }
  return 1;
}
