/*
 * Each getter reads its setting as text on every call and checks it, so callers get a well-formed
 * value or the built-in default, never an error.
 */
#include "MpSystemServerSetting.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngSettings.h"

namespace {
const char kDefaultAddress[] = "127.0.0.1";
const EngUInt16 kDefaultPort = 2994;
}  // namespace

const char* MpSystemSettingsLobbyServerAddress() {
  const char* a = EngSettingsGetString(MPS_SETTINGS_LOBBY_SERVER_ADDRESS, kDefaultAddress);
  in_addr parsed;
  if (strnlen(a, 16) > 15 || inet_pton(AF_INET, a, &parsed) != 1) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad lobby server address in the settings: %.40s", a);
    return kDefaultAddress;
  }
  return a;
}

EngUInt16 MpSystemSettingsLobbyServerPort() {
  const char* text = EngSettingsGetString(MPS_SETTINGS_LOBBY_SERVER_PORT, "2994");
  char* end = nullptr;
  const long port = strtol(text, &end, 10);
  // "2994x" leaves end at the x; an overflowing number becomes LONG_MAX or LONG_MIN and fails the
  // range.
  if (!text[0] || *end || port < 1 || port > 65535) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad lobby server port in the settings: %.20s", text);
    return kDefaultPort;
  }
  return static_cast<EngUInt16>(port);
}
