// The sign-ins' readers of the providers' replies, chosen by the first
// byte: 0 Facebook's "/me" details and friends, 1 the escape decoding into
// a buffer of the second byte's size, 2 Google's token reply, 3 Google's
// profile, 4 the address of Facebook's login-success page.
#include <cstdint>
#include <cstring>
#include <string>

#include "AccountFacebook.h"
#include "AccountGoogle.h"
#include "FuzzSupport.h"

namespace {

// No window: the readers end the browser, which is then a no-op.
class NoBrowser final : public SignInBrowser {
 public:
  char Start(char, const char*) override { return 0; }
  char ShowWindow() override { return 0; }
  void Tick() override {}
  char IsOn() override { return 0; }
  char* GetURL(char* ok) override { return *ok = 0, nullptr; }
  char* GetTitle(char* ok) override { return *ok = 0, nullptr; }
  char* GetHtml(char* ok) override { return *ok = 0, nullptr; }
  char LoadFailed() override { return 0; }
  void End() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: {
      Facebook fb("Fuzz", nullptr, 0, new NoBrowser);
      fb.ProcessUpdatingHtml(input.c_str());
      for (int i = 0; i < fb.GetNumFriends(); i++) fb.GetFriendNumFromID(fb.GetFriend(i)->id.c_str());
      break;
    }
    case 1: {
      if (input.empty()) break;
      const size_t n = static_cast<unsigned char>(input[0]) % 64;
      char* out = new char[n ? n : 1];
      Facebook::CopyUnicodeString(out, input.c_str() + 1, n);
      delete[] out;
      break;
    }
    case 2: {
      GPlus g("Fuzz", nullptr, 0, new NoBrowser);
      g.ReadTokenReply(input.c_str());
      break;
    }
    case 3: {
      GPlus g("Fuzz", nullptr, 0, new NoBrowser);
      if (g.ReadProfile(input.c_str())) g.GetUserImageUrl(0);
      break;
    }
    default: {
      Facebook fb("Fuzz", nullptr, 0, new NoBrowser);
      fb.ProcessLoginSuccessUrl(input.c_str());
      break;
    }
  }
  return 0;
}
