// The lobby client's reading of LOGIN_ACCEPTED: any bytes, any lengths.
// A message taken must be exactly as long as its lengths say, and the texts
// it gives are terminated within their fields.
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "MpSystemMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLog();
  MpsLoginAccepted a;
  size_t expected = 0;
  if (!MpsReadLoginAccepted(data, size, &a, &expected)) return 0;
  if (expected != size) abort();
  if (strnlen(a.news, sizeof(a.news)) == sizeof(a.news)) abort();
  for (const char* t : a.notice)
    if (strnlen(t, sizeof(a.notice[0])) == sizeof(a.notice[0])) abort();
  if (a.has_notice && (a.notice_kind <= 0 || !a.notice[0][0])) abort();
  return 0;
}
