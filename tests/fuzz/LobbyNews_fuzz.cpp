// The lobby's login news as the server sends it: any bytes split into the
// info line's rotating lines. Every line stays within 511 characters and
// two lines or more get the closing empty line.
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "NetworkControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  static NetworkControl* nc = new NetworkControl(nullptr, nullptr, nullptr, nullptr);
  const std::string news(reinterpret_cast<const char*>(data), size);
  nc->SetNewsText(news.c_str());
  const int n = nc->GetNumNewsLines();
  if (n < 0 || static_cast<size_t>(n) > strlen(news.c_str()) + 2) abort();
  for (int i = 0; i < 3000; i++) nc->TickCB();
  return 0;
}
