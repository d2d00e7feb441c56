// Text ".x" models. Textures a model names are not loaded (there is no
// device): the material hook removes them, as the game's hook may.
#include "EngXfile.h"
#include "FuzzSupport.h"

namespace {
const ENG_CHAR* NoTexture(EngXfile*, int, const ENG_CHAR*, const ENG_CHAR*, void*, void*) { return ""; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  FuzzWriteInput("in.x", data, size);
  XfileConvert convert = {};
  convert.reverse_winding = static_cast<char>(size & 1);
  convert.swap_pos_yz = 1;
  EngXfile model;
  model.LoadFromFile(FuzzFolder().c_str(), "in.x", 1.0f, 1.0f, 1.0f, &convert, 0, 0, NoTexture, nullptr, nullptr);
  return 0;
}
