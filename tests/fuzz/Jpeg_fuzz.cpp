// JPEG files through libjpeg: header, plain, RGB and texture readers.
#include <cstdlib>

#include "EngImageLoad.h"
#include "EngJpeg.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  // The readers take a path, so the input is written once and all five calls open the same file.
  const std::string path = FuzzWriteInput("in.jpg", data, size);
  int w = 0, h = 0, c = 0;
  EngJpegGetFileInfo(path.c_str(), &w, &h, &c);
  // The buffer is owned here, and free accepts null, so no result needs a test.
  free(EngJpegReadFileToBuffer(path.c_str(), &w, &h));
  free(EngJpegReadFileToRGBBuffer(path.c_str(), &w, &h));
  free(EngJpegReadFileToBufferWithAlpha(path.c_str(), 5, &w, &h));
  free(EngTextureGL_JpegLoadTextureToData(path.c_str(), 4, 6, &w, &h, &c));
  return 0;
}
