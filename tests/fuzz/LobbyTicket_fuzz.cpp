// The lobby server's reader of lobby tickets: any text, read for its form
// and checked under a key at a fixed time. A ticket read has an account, a
// nonce of 16 digits and a name; one that checks was made with the key, and
// making it again from what was read gives the same text.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "MpSystemLobbyTicket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const std::string kKey = "fuzz-ticket-key-0123456789";
  LobbyTicket t;
  std::string signed_part, mac;
  const char* why = nullptr;
  if (LobbyParseTicket(text, &t, &signed_part, &mac, &why)) {
    if (t.account_id < 1 || t.nonce.size() != 16 || t.name.empty() || mac.size() != 64 || why) abort();
    if (signed_part.size() + 1 + mac.size() != text.size()) abort();
  } else if (!why) {
    abort();
  }
  if (LobbyCheckTicket(text, kKey, 1.8e9, &t, &why) && LobbyMakeTicket(kKey, t) != text) abort();
  // Every ticket made reads back as itself.
  if (LobbyParseTicket(text, &t, nullptr, nullptr, nullptr)) {
    const std::string made = LobbyMakeTicket(kKey, t);
    LobbyTicket again;
    if (!LobbyCheckTicket(made, kKey, static_cast<double>(t.expires), &again, &why) || again.name != t.name ||
        again.account_id != t.account_id || again.nonce != t.nonce)
      abort();
  }
  return 0;
}
