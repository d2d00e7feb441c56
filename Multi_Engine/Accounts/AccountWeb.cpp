/*
 * Sends blocking POSTs to the web service and turns the outcome into an AccountWebReply, so
 * callers test connected and text instead of handling curl objects. A JSON object is first written
 * as text, then packed under the caller's key, then sent through the same plain POST. The two text
 * encoders copy a library buffer into a std::string and release it, so their callers own no raw
 * memory.
 */
#include "AccountWeb.h"

#include <cstdlib>
#include <cstring>

#include "CurlInterface.h"
#include "DataQuery.h"
#include "EngDebug.h"
#include "EngJson.h"
#include "EngMemory.h"
#include "EngMiscString.h"
#include "EngZlibUtils.h"
#include "MWin.h"

namespace {
const int kTimeOut = 15;
}  // namespace

AccountWebReply AccountWebPost(const char* tag, const char* path, const void* body, EngUInt32 length,
                               EngUInt32 capacity, char skip_newlines) {
  AccountWebReply reply;
  char url[1024];
  if (!DataMakeWebServiceUrl(path, url, sizeof(url))) return reply;
  CurlInterface request(tag);
  if (!request.DownloadFromUrlUsingPost(url, nullptr, capacity, body, length, skip_newlines, kTimeOut, nullptr))
    return reply;
  reply.connected = true;
  const EngUInt32 size = request.GetDownloadedDataSize();
  // An answer without bytes still counts as connected, with an empty text. strnlen stops at size,
  // so the data needs no zero at its end.
  if (size > 0) {
    const char* data = request.GetDownloadedData();
    if (data) reply.text.assign(data, strnlen(data, size));
  }
  return reply;
}

AccountWebReply AccountWebPostPackedJson(const char* tag, const char* path, const char* key,
                                         const json::Object& object, EngUInt32 capacity, const char* func) {
  char* text = EngJsonWriteObjectToString(object);
  if (!text) {
    DebugErrorAlt(func, "json::Exception <%s>", "write");
    return AccountWebReply();
  }
  // The + 1 packs the terminating zero too: a text of 2 characters gives a length of 3.
  char* packed = EngZlibEncryptCompressAndEncodeToBase64Data(key, text, static_cast<EngUInt32>(strlen(text) + 1), 0);
  EngFree(text, 1, func);
  if (!packed) {
    DebugStandardError(func, IERR);
    return AccountWebReply();
  }
  const AccountWebReply reply =
      AccountWebPost(tag, path, packed, static_cast<EngUInt32>(strlen(packed) + 1), capacity, 0);
  EngFree(packed, 1, func);
  return reply;
}

std::string AccountWebBase64(const char* text) {
  if (!text || !text[0]) return std::string();
  char* encoded = EngZlibGetBase64StringForString(text);
  if (!encoded) return std::string();
  std::string out = encoded;
  // EngFree here but plain free in AccountWebUrlEncode: the two buffers are released differently,
  // so the calls must not be swapped.
  EngFree(encoded, 1, __PRETTY_FUNCTION__);
  return out;
}

std::string AccountWebUrlEncode(const char* text) {
  if (!text || !text[0]) return std::string();
  char* encoded = EngMiscUrlEncodeString(text);
  if (!encoded) return std::string();
  std::string out = encoded;
  free(encoded);
  return out;
}

MWin* AccountWebPopups(MWin* mwin, char show_popups, const char* func) {
  if (!show_popups) return nullptr;
  if (!mwin || !mwin->IsOn() || mwin->PopupIsOn()) {
    DebugErrorAlt(func, "Cannot show popups");
    return nullptr;
  }
  return mwin;
}
