// The lobby server's readers of the web service's answers: the check of a
// lobby ticket and the record of a started game (byte 0 picks which). An
// answer read as ok names an account (id above 0, a name); one read as not
// ok says why.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "LobbyWebService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  LobbyAccountService::Answer a;
  if (data[0] & 1) {
    if (LobbyReadVerifyAnswer(body, &a) && a.ok && (a.account_id <= 0 || a.name.empty())) abort();
    if (LobbyReadVerifyAnswer(body, &a) && !a.ok && a.why != "ticket" && a.why != "name") abort();
  } else if (LobbyReadGameStartedAnswer(body, &a) && a.ok && !a.why.empty()) {
    abort();
  }
  return 0;
}
