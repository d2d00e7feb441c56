/*
 * Reads JPEG files into packed pixel buffers and writes RGB or 32-bit pixels back out through
 * libjpeg. Each entry point that runs the library first installs the error manager and a jump
 * point, so a fatal library error lands back in that function, which logs it, releases what it
 * holds and returns null or 0. The three readers share one decoding routine; the TGA saver
 * converts its pixels and passes them to the buffer writer. Returned buffers come from malloc and
 * belong to the caller.
 */
#include "EngJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngFolders_MAC.h"
#include "EngImageLimits.h"
#include "EngImageLoad.h"
#include "EngMemory.h"
#include "EngTga.h"

// The library's error manager, turned so that a fatal error jumps back to the
// function that started the work instead of ending the process. A premature end
// of the data (a truncated file) is treated as fatal too: the library would
// otherwise hand back a picture padded with grey.
struct JpegErrorManager {
  // Must stay the first member: the library only knows this part, and JpegErrorExit casts its
  // address back to the whole record.
  jpeg_error_mgr pub;
  // Valid only while the function that called setjmp is still running, so each user keeps its own
  // record on its stack.
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The library does not expect this handler to return. The text is formatted before the jump
// because the landing code destroys the library object.
static void JpegErrorExit(j_common_ptr cinfo) {
  JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

static void JpegEmitMessage(j_common_ptr cinfo, int level) {
  // Negative levels are warnings; levels from 0 up are trace messages and are dropped.
  if (level < 0) {
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(cinfo);
    // Other warnings flag damaged data that the library can still decode.
    cinfo->err->num_warnings++;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    DebugWarning(__PRETTY_FUNCTION__, "%s", text);
  }
}

static void JpegOutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  DebugWarning(__PRETTY_FUNCTION__, "%s", text);
}

static void SetUpErrorManager(JpegErrorManager* err) {
  // Fills in the whole table of handlers, so the replacements below must come after it or they
  // would be overwritten.
  jpeg_std_error(&err->pub);
  err->pub.error_exit = JpegErrorExit;
  err->pub.emit_message = JpegEmitMessage;
  err->pub.output_message = JpegOutputMessage;
  err->message[0] = 0;
}

char EngJpegDoesFileHaveJpegExtension(const ENG_CHAR* name) {
  if (!name) return 0;
  size_t n = strlen(name);
  // Keeps the suffix pointer inside the string and demands a character before the dot: "a.jpg" (5)
  // passes, ".jpg" (4) does not.
  if (n <= 4) return 0;
  if (strcasecmp(name + n - 4, ".jpg") == 0) return 1;
  return n > 5 && strcasecmp(name + n - 5, ".jpeg") == 0;
}

// Reads the header only, without decoding pixels. Each output may be null, and on failure none of
// them is written.
char EngJpegGetFileInfo(const ENG_CHAR* path, int* width, int* height, int* components) {
  FILE* f = path ? fopen(EngTextToPlatform_MAC(path).c_str(), "rb") : nullptr;
  if (!f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot open file %s", EngReturnSafeString(path));
    return 0;
  }
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  // The error manager and the jump point must be in place before the create call, which can
  // already report an error.
  cinfo.err = &err.pub;
  SetUpErrorManager(&err);
  // Gives 0 when first passed and 1 when JpegErrorExit jumps back, so this block is the error exit
  // for the library calls below.
  if (setjmp(err.jump)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad JPEG file <%s>: %s", path, err.message);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  if (width) *width = static_cast<int>(cinfo.image_width);
  if (height) *height = static_cast<int>(cinfo.image_height);
  if (components) *components = cinfo.num_components;
  jpeg_destroy_decompress(&cinfo);
  fclose(f);
  return 1;
}

// How a read lays out its result.
enum JpegReadKind { JPEG_READ_AS_IS, JPEG_READ_RGB, JPEG_READ_WITH_ALPHA };

// The one decoding routine behind the three readers. Everything the error path
// must free lives in this record, which the jump leaves intact.
struct JpegReadState {
  // The pointers themselves are volatile: a plain local changed after setjmp has an indeterminate
  // value once longjmp returns here.
  FILE* volatile file = nullptr;
  EngUInt8* volatile result = nullptr;
};

// Returns rows from top to bottom without padding, or null after logging under the caller's name
// in func. The size outputs are required and are set as soon as the header is read, so they may
// hold values even when the result is null.
static EngUInt8* ReadJpeg(const char* func, const ENG_CHAR* path, JpegReadKind kind, EngUInt8 alpha_type,
                          int* width, int* height) {
  if (!width || !height) {
    DebugStandardError(func, BAPA);
    return nullptr;
  }
  JpegReadState state;
  state.file = path ? fopen(EngTextToPlatform_MAC(path).c_str(), "rb") : nullptr;
  if (!state.file) {
    DebugErrorAlt(func, "Cannot open file %s", EngReturnSafeString(path));
    return nullptr;
  }
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  cinfo.err = &err.pub;
  SetUpErrorManager(&err);
  if (setjmp(err.jump)) {
    DebugErrorAlt(func, "Bad JPEG file <%s>: %s", path, err.message);
    jpeg_destroy_decompress(&cinfo);
    fclose(state.file);
    // Still null if the error came before the allocation, which free accepts.
    free(state.result);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, state.file);
  jpeg_read_header(&cinfo, TRUE);
  *width = static_cast<int>(cinfo.image_width);
  *height = static_cast<int>(cinfo.image_height);

  char refuse = 0;
  // The alpha loop steps through three bytes per pixel, so other layouts are turned away before
  // decoding.
  if (kind == JPEG_READ_WITH_ALPHA && cinfo.num_components != 3) {
    DebugErrorAlt(func, "Not supported (yet) for jpegs with %d components <%s>", cinfo.num_components, path);
    refuse = 1;
  } else if (kind == JPEG_READ_RGB) {
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE || cinfo.jpeg_color_space == JCS_YCbCr ||
        cinfo.jpeg_color_space == JCS_RGB) {
      // Must be set between reading the header, which picks a default, and starting the
      // decompression. A grey picture then gives three equal bytes per pixel instead of one.
      cinfo.out_color_space = JCS_RGB;
    } else {
      DebugErrorAlt(func, "Not supported (yet) for jpegs with %d components <%s>", cinfo.num_components, path);
      refuse = 1;
    }
  }
  // Checked on the header's size, before memory is allocated for the pixels.
  if (!refuse && !EngImageSizeIsAcceptable(cinfo.image_width, cinfo.image_height)) {
    DebugErrorAlt(func, "Picture too large [%u x %u] in <%s>", cinfo.image_width, cinfo.image_height, path);
    refuse = 1;
  }
  if (refuse) {
    jpeg_destroy_decompress(&cinfo);
    fclose(state.file);
    return nullptr;
  }

  jpeg_start_decompress(&cinfo);
  // Known only after the start call. For a 10-pixel RGB row in_row is 30, and out_row is 40 with
  // alpha or 30 without.
  int in_components = cinfo.output_components;
  int out_components = kind == JPEG_READ_WITH_ALPHA ? 4 : in_components;
  size_t in_row = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(in_components);
  size_t out_row = static_cast<size_t>(cinfo.output_width) * static_cast<size_t>(out_components);
  // This row belongs to the library's image pool and goes with the destroy call, so the error path
  // need not free it.
  JSAMPARRAY scanline = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(in_row), 1);
  state.result = static_cast<EngUInt8*>(malloc(out_row * cinfo.output_height));
  if (!state.result) {
    DebugStandardError(func, OMEM);
    jpeg_destroy_decompress(&cinfo);
    fclose(state.file);
    return nullptr;
  }
  JDIMENSION rows = 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    if (jpeg_read_scanlines(&cinfo, scanline, 1) != 1) break;
    EngUInt8* out = state.result + out_row * rows;
    if (kind == JPEG_READ_WITH_ALPHA) {
      for (JDIMENSION x = 0; x < cinfo.output_width; x++) {
        const EngUInt8* p = scanline[0] + x * 3;
        EngUInt8 alpha;
        // Types 0, 2 and 9 give opaque pixels and type 1 fully transparent ones; other types
        // derive alpha from the pixel's colour.
        if (alpha_type == 0 || alpha_type == 2 || alpha_type == 9) {
          alpha = 255;
        } else if (alpha_type == 1) {
          alpha = 0;
        } else {
          alpha = EngTexture_GetPixelAlphaFromBrightness(alpha_type, p[0], p[1], p[2]);
        }
        out[x * 4] = p[0];
        out[x * 4 + 1] = p[1];
        out[x * 4 + 2] = p[2];
        out[x * 4 + 3] = alpha;
      }
    } else {
      memcpy(out, scanline[0], in_row);
    }
    rows++;
  }
  if (rows != cinfo.output_height) {
    DebugErrorAlt(func, "Warning: Read %d lines not %d.", static_cast<int>(rows), static_cast<int>(cinfo.output_height));
    // The rows never delivered would be uninitialised memory.
    memset(state.result + out_row * rows, 0, out_row * (cinfo.output_height - rows));
  }
  // An error raised here still jumps back, so even a filled buffer is freed and null returned.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  fclose(state.file);
  return state.result;
}

// The bytes per pixel follow the file, for example 1 for grey and 3 for colour, and are not
// returned; EngJpegGetFileInfo reports the component count.
EngUInt8* EngJpegReadFileToBuffer(const ENG_CHAR* path, int* width, int* height) {
  return ReadJpeg(__PRETTY_FUNCTION__, path, JPEG_READ_AS_IS, 0, width, height);
}

EngUInt8* EngJpegReadFileToBufferWithAlpha(const ENG_CHAR* path, EngUInt8 alpha_type, int* width, int* height) {
  return ReadJpeg(__PRETTY_FUNCTION__, path, JPEG_READ_WITH_ALPHA, alpha_type, width, height);
}

// Gives three bytes per pixel for grey, YCbCr and RGB files and refuses other colour spaces.
EngUInt8* EngJpegReadFileToRGBBuffer(const ENG_CHAR* path, int* width, int* height) {
  return ReadJpeg(__PRETTY_FUNCTION__, path, JPEG_READ_RGB, 0, width, height);
}

// The library's output buffer, which the error path of the writer frees. The
// library updates it through its address, so it stays in memory across the jump.
struct JpegWriteState {
  // Starting from null and 0 makes the library allocate the buffer itself with malloc, hence the
  // free in the writer.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
};

// Expects tightly packed rows of three bytes per pixel, top row first, and does not take ownership
// of them. Returns 1 only after the file has been replaced.
char EngJpegWriteFileFromBuffer(const ENG_CHAR* path, int quality, int resolution, int width, int height,
                                const EngUInt8* rgb) {
  if (!path || !path[0]) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot open file %s", EngReturnSafeString(path));
    return 0;
  }
  // 65500 is libjpeg's own limit for a side.
  if (!rgb || width <= 0 || height <= 0 || width > 65500 || height > 65500) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The file is coded in memory and then replaces the old one in one step.
  JpegWriteState state;
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  cinfo.err = &err.pub;
  SetUpErrorManager(&err);
  if (setjmp(err.jump)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not write JPEG file <%s>: %s", path, err.message);
    jpeg_destroy_compress(&cinfo);
    free(state.bytes);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &state.bytes, &state.size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and resets density and quality, so those settings must
  // follow it.
  jpeg_set_defaults(&cinfo);
  if (resolution > 0) {
    // Unit 1 means dots per inch. With a resolution of 0 or less the library's default density
    // stays.
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(resolution);
    cinfo.Y_density = static_cast<UINT16>(resolution);
  }
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  size_t row = static_cast<size_t>(width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // The library takes a non-const row but only reads it. It advances next_scanline itself: at
    // width 10, row 2 starts at byte 60.
    JSAMPROW line = const_cast<JSAMPROW>(rgb + row * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  // Flushes the last coded bytes and settles the final size, so it must precede the use of state.
  // Destroying the compressor leaves the output buffer to be freed here.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  int result = EngFileReplaceContents(path, state.bytes, static_cast<EngUInt32>(state.size));
  free(state.bytes);
  if (result != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Cannot open file %s", path);
    return 0;
  }
  return 1;
}

char EngJpegSaveToFileFromTga(const ENG_CHAR* path, const EngTga* tga, int quality, int resolution) {
  if (!path || !path[0] || !tga || !tga->GetData()) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Parameters");
    return 0;
  }
  // The loop below reads one 32-bit word per pixel.
  if (tga->GetBpp() != 32) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid data Bpp (%d)", tga->GetBpp());
    return 0;
  }
  size_t count = static_cast<size_t>(tga->GetWidth()) * static_cast<size_t>(tga->GetHeight());
  EngUInt8* rgb = static_cast<EngUInt8*>(malloc(count * 3));
  if (!rgb) {
    DebugStandardError(__PRETTY_FUNCTION__, OMEM);
    return 0;
  }
  const EngUInt32* words = tga->GetData();
  for (size_t i = 0; i < count; i++) {
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is dropped. The
    // word 0x80FF4020 becomes FF, 40, 20. Rows keep their order, without a flip.
    rgb[i * 3] = static_cast<EngUInt8>(words[i] >> 16);
    rgb[i * 3 + 1] = static_cast<EngUInt8>(words[i] >> 8);
    rgb[i * 3 + 2] = static_cast<EngUInt8>(words[i]);
  }
  char ok = EngJpegWriteFileFromBuffer(path, quality, resolution, tga->GetWidth(), tga->GetHeight(), rgb);
  free(rgb);
  return ok;
}

char EngJpegIsFilled() { return 0; }
