// The general image reader (every format it takes), with the channel count
// and premultiplication chosen by the first byte.
#include <cstdlib>

#include "EngImageLoad.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const int force = data[0] % 5;
  const unsigned flags = (data[0] & 0x80) ? SOIL_FLAG_MULTIPLY_ALPHA : 0;
  const std::string path = FuzzWriteInput("in.img", data + 1, size - 1);
  int w = 0, h = 0, c = 0;
  free(SOIL_load_OGL_texture_to_memory(path.c_str(), force, flags, &w, &h, &c));
  EngImageIsJpegFile(path.c_str());
  return 0;
}
