// The lobby server's reader of the web service's answer to the record of a
// started game (after byte 0, which is left for more readers). An answer
// read as ok gives no reason.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "LobbyWebService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  LobbyAccountService::Answer a;
  if (LobbyReadGameStartedAnswer(body, &a) && a.ok && !a.why.empty()) abort();
  return 0;
}
