// The reading of the web service's reply to a game result: any bytes for
// 0 to 5 players. It never reads more numbers than the players.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "Mp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const int count = data[0] % 6;
  const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
  unsigned values[4] = {0, 0, 0, 0};
  const int n = Mp_ReadSubmittedRatings(reply.c_str(), count, values);
  if (n < 0 || n > 4 || (n > 0 && (count < 2 || n > count))) abort();
  return 0;
}
