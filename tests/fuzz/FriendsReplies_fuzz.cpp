// The friends list's readers of outside input, chosen by the first byte:
// 0 the store's JSON text as the keychain item gives it back, 1 the status
// check's JSON results (packed as the script sends them, after "Y "), 2 the
// status check's whole reply as it arrives.
#include <cstdint>
#include <cstring>
#include <string>

#include "AccountFriends.h"
#include "EngMemory.h"
#include "EngZlibUtils.h"
#include "FuzzSupport.h"

namespace {

const char* Details(FriendsDetailsType) { return ""; }

// A list with entries of every status for the replies to update.
void Fill(Friends* friends) {
  friends->RemoveAll();
  friends->AddFriend("Ann", "ann@example.test");
  friends->AddFriend("", "bob@example.test");
  friends->AddFriend("Cy", "cy@example.test");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  static Friends friends("FHsFuzz", Details);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string terminated = text.substr(0, strnlen(text.c_str(), text.size()));
  switch (data[0] % 3) {
    case 0:
      friends.RemoveAll();
      friends.ReadStoreText(terminated.c_str(), 1.0f);
      break;
    case 1: {
      Fill(&friends);
      const std::string plain = terminated + '\0';
      if (plain.size() < 8) break;
      char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(FRIENDS_DEFAULT_STATUS_KEY, plain.data(),
                                                                 static_cast<EngUInt32>(plain.size()), 0);
      if (!packed) break;
      const std::string reply = std::string("Y ") + packed;
      EngFree(packed, 1, "fuzz");
      friends.ReadStatusReply(nullptr, reply.c_str());
      break;
    }
    default:
      Fill(&friends);
      friends.ReadStatusReply(nullptr, terminated.c_str());
      break;
  }
  // Whatever was read stays a list of well-formed entries.
  for (eint i = 0; i < friends.GetTotalNumFriends(); i++) {
    const FriendsListEntry* e = friends.GetActiveOrInactiveFriend(i);
    if (!e || strnlen(e->name, sizeof(e->name)) == sizeof(e->name) ||
        strnlen(e->email, sizeof(e->email)) == sizeof(e->email))
      __builtin_trap();
  }
  return 0;
}
