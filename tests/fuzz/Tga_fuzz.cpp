// TGA files: the header and the pixels of a file given as a picture.
#include "EngTga.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string path = FuzzWriteInput("in.tga", data, size);
  EngTga tga;
  tga.LoadFromFile(path.c_str(), 1);
  eint w = 0, h = 0, bits = 0;
  EngTga sized;
  if (sized.GetSizeFromFile(path.c_str(), &w, &h, &bits) && w <= 64 && h <= 64) {
    sized.Create(w, h, 32);
    sized.LoadFromFile(path.c_str(), 0);
  }
  return 0;
}
