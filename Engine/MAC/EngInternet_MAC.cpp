// The blocking HTTP GET on libcurl. One request at a time in the whole
// process (the lobby thread and the main thread both use it).
#include <curl/curl.h>

#include <cstdio>
#include <cstring>

#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngInternet.h"
#include "EngMemory.h"
#include "EngMutex.h"

namespace {

// Held from the lock in EngInternetConnectAndReadURL_MAC until it returns, so one transfer, its
// copy to the caller and its clean-up are over before the next begins. Taking it can fail.
EngMutex eim_mutex(5.0);

// What Receive carries from one call to the next within a transfer. got never passes room, and
// data is allocated larger than room, so the zero at data[got] always has a place.
struct Reply {
  char* data;
  EngUInt32 room;  // size - 1
  EngUInt32 got;
  bool full;
};

// libcurl hands the body over in pieces. With room 9, got 6 and a piece of 5 bytes, 3 are taken,
// full is set and 3 is returned; a count below the piece's size makes libcurl stop with
// CURLE_WRITE_ERROR. A body that fills the room exactly does not set full.
size_t Receive(char* ptr, size_t size, size_t count, void* context) {
  Reply* r = static_cast<Reply*>(context);
  size_t n = size * count;
  size_t left = r->room - r->got;
  size_t take = n < left ? n : left;
  memcpy(r->data + r->got, ptr, take);
  r->got += static_cast<EngUInt32>(take);
  r->data[r->got] = 0;
  if (take < n) r->full = true;  // ends the transfer; the cut reply is the result
  return take;
}

// error may be null; otherwise it must hold ENG_INTERNET_ERROR_TEXT_SIZE bytes, as snprintf is
// given that size and cuts longer text.
void SetError(char* error, const char* prefix, const char* message) {
  if (!error) return;
  if (prefix)
    snprintf(error, ENG_INTERNET_ERROR_TEXT_SIZE, "%s - %s", prefix, message);
  else
    snprintf(error, ENG_INTERNET_ERROR_TEXT_SIZE, "%s", message);
}

}  // namespace

char EngInternetIsConnected_MAC() { return 1; }

// Answers 1 for a 2xx reply, even a cut one, -1 when the server answered but the download is no
// good, and 0 when there is nothing to hand over. buffer is filled for 1 and -1 and left alone for
// 0.
char EngInternetConnectAndReadURL_MAC(const char* url, char* buffer, EngUInt32 size,
                                      EngUInt32* length, char* error, const char* prefix,
                                      int time_out, char) {
  const char* func = __PRETTY_FUNCTION__;
  if (length) *length = 0;
  if (!url || !url[0] || !buffer || size == 0) {
    DebugErrorAlt(func, "Parameters Error");
    SetError(error, prefix, "Parameters Error");
    return 0;
  }
  EngMutexLock lock(eim_mutex);
  if (!lock.IsLocked()) {
    // Another request holds the line: running unserialised is not safe.
    DebugErrorAlt(func, "Could not lock for the request.");
    SetError(error, prefix, "Internal Error EIM:02");
    return 0;
  }
  // The reply is gathered apart, so the caller's buffer stays untouched if the result is 0. A size
  // of 10 gives a room of 9, which keeps a byte for the closing zero.
  Reply reply = {static_cast<char*>(EngMalloc(static_cast<size_t>(size) + 1, func, 1)), size - 1,
                 0, false};
  if (!reply.data) {
    SetError(error, prefix, "No memory");
    return 0;
  }
  CURL* e = curl_easy_init();
  if (!e) {
    DebugErrorAlt(func, "curl_easy_init() failed");
    EngFree(reply.data, 1, func);
    SetError(error, prefix, "Internal Error EIM:02");
    return 0;
  }
  // In seconds; 0 or a negative time_out becomes 10. It has to be a long, the type
  // curl_easy_setopt reads for these options.
  long limit = time_out < 1 ? 10 : time_out;
  bool options_ok = CurlInterface_SetSafeOptions(e) &&
                    curl_easy_setopt(e, CURLOPT_URL, url) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Receive) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_WRITEDATA, &reply) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limit) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_TIMEOUT, limit) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
                    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limit) == CURLE_OK;
  // If an option was refused nothing is sent, and the borrowed code leads to the same branch as an
  // address that cannot be used.
  CURLcode rc = options_ok ? curl_easy_perform(e) : CURLE_URL_MALFORMAT;
  long status = 0;
  // Must come before the clean-up, which ends the handle. status stays 0 when no HTTP response
  // arrived, and the branches below rely on that.
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(e);

  char result;
  const char* message = nullptr;
  // A write error with full set is Receive's own stop, so the cut reply is judged by its status
  // like a whole one. A 404 gives -1 with the error page in buffer.
  if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && reply.full)) {
    if (status >= 200 && status <= 299) {
      result = 1;
    } else {
      DebugErrorAlt(func, "HTTP status %ld.", status);
      result = -1;
      message = "Download Problem";
    }
  } else if (rc == CURLE_URL_MALFORMAT || rc == CURLE_UNSUPPORTED_PROTOCOL) {
    DebugErrorAlt(func, "The address cannot be used (%s).", curl_easy_strerror(rc));
    result = 0;
    message = "Internal Error EIM:01";
  } else if (rc == CURLE_OPERATION_TIMEDOUT && reply.got == 0 && status == 0) {
    // Only a timeout before any answer comes here; one in the middle of a reply ends in the last
    // branch as -1, with the part received.
    DebugErrorAlt(func, "Timeout after %ld seconds", limit);
    result = 0;
    message = "Timeout occured";
  } else if (status == 0 && reply.got == 0) {
    DebugErrorAlt(func, "The connection did not open (%s).", curl_easy_strerror(rc));
    result = 0;
    message = "Internal Error EIM:04";
  } else {
    DebugErrorAlt(func, "Reading failed (%s).", curl_easy_strerror(rc));
    result = -1;
    message = "Download Problem";
  }
  if (result != 0) {
    memcpy(buffer, reply.data, reply.got);
    buffer[reply.got] = 0;
    if (length) *length = reply.got;
  }
  if (message) SetError(error, prefix, message);
  EngFree(reply.data, 1, func);
  return result;
}
