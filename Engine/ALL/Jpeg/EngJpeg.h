// JPEG files through libjpeg-turbo: reading into plain pixel buffers and writing
// RGB buffers, EngTga pictures and RGB textures as baseline JFIF files.
//
// A damaged or truncated file never ends the program: the library's fatal
// errors come back here, are logged and answer 0 or null.
#pragma once

#include "EngTypes.h"

class EngTga;
class EngTexture;

// True when the name is longer than 4 characters and ends in ".jpeg" or ".jpg"
// (any case).
char EngJpegDoesFileHaveJpegExtension(const ENG_CHAR* name);

// Reads the header only: size and component count to the non-null pointers.
char EngJpegGetFileInfo(const ENG_CHAR* path, int* width, int* height, int* components);

// The decoded pixels in the file's own component count (3 bytes R, G, B for
// colour files, 1 for greyscale), rows top to bottom; the caller frees them with
// free(). Width and height are written as soon as the header has been read.
EngUInt8* EngJpegReadFileToBuffer(const ENG_CHAR* path, int* width, int* height);

// R, G, B, A pixels of a 3-component file, alpha made by the alpha type (255
// for 0, 2 and 9, 0 for 1, EngTexture_GetPixelAlphaFromBrightness otherwise).
EngUInt8* EngJpegReadFileToBufferWithAlpha(const ENG_CHAR* path, EngUInt8 alpha_type, int* width, int* height);

// Three bytes R, G, B a pixel whatever the file holds: greyscale files are
// expanded; other colour spaces the library cannot turn into RGB are refused.
EngUInt8* EngJpegReadFileToRGBBuffer(const ENG_CHAR* path, int* width, int* height);

// Writes width x height R, G, B pixels at the quality (with baseline tables);
// a resolution above 0 is stored as that many dots per inch. The file is
// written beside its final name and renamed over it, so a failure leaves an
// old file as it was.
char EngJpegWriteFileFromBuffer(const ENG_CHAR* path, int quality, int resolution, int width, int height,
                                const EngUInt8* rgb);
// Writes a 32-bit picture (alpha dropped, colours as they are).
char EngJpegSaveToFileFromTga(const ENG_CHAR* path, const EngTga* tga, int quality, int resolution);
// Writes a loaded 3-channel texture.
char EngJpegSaveToFileFromTexture(const ENG_CHAR* path, EngTexture* texture, int quality, int resolution);

char EngJpegIsFilled();
