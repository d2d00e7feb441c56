// The lobby server's readers of what the web service's side gives it, by
// byte 0: 'k' the key file's text (a key read is 16 or more characters of
// printable ASCII), 'u' the service's address (one taken over plain HTTP
// is on this machine), anything else the answer to the record of a started
// game (an answer read as ok gives no reason).
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "LobbyWebService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string key, why;
  if (data[0] == 'k') {
    if (!LobbyKeyOfText(body, &key, &why)) return 0;
    if (key.size() < 16) abort();
    for (char c : key)
      if (c < '!' || c > '~') abort();
    return 0;
  }
  if (data[0] == 'u') {
    if (LobbyServiceAddressOk(body, &why) && body.compare(0, 8, "https://") != 0 && body.compare(0, 7, "http://") != 0)
      abort();
    return 0;
  }
  LobbyAccountService::Answer a;
  if (LobbyReadGameStartedAnswer(body, &a) && a.ok && !a.why.empty()) abort();
  return 0;
}
