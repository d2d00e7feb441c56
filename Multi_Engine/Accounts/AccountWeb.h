// The accounts' one way to the web service: a blocking POST to a script of
// the host in the setting "WebSiteAddress" through libcurl (15 seconds,
// HTTPS peers verified), the text values' URL-safe Base64, packed JSON
// bodies, and the popup check of the requests that may show popups.
#pragma once

#include <string>

#include "EngTypes.h"
#include "JsonElements.h"

class MWin;

struct AccountWebReply {
  bool connected = false;  // the request was answered (HTTP 2xx)
  std::string text;        // the reply up to its first zero byte ("" for none)
};

// POSTs the body (a form, or bytes) to the script; the reply holds at most
// capacity - 1 bytes, with one or two leading newlines dropped when asked.
AccountWebReply AccountWebPost(const char* tag, const char* path, const void* body, EngUInt32 length,
                               EngUInt32 capacity, char skip_newlines);
// POSTs the object's JSON text with its zero, packed under key, and one
// more zero. A JSON error is logged under func ("json::Exception <%s>").
AccountWebReply AccountWebPostPackedJson(const char* tag, const char* path, const char* key,
                                         const json::Object& object, EngUInt32 capacity, const char* func);
// URL-safe Base64 of the text's characters ("" for null).
std::string AccountWebBase64(const char* text);
// The text URL-encoded for a form field ("" for null).
std::string AccountWebUrlEncode(const char* text);
// The MWin when popups are asked for and may be shown (it exists, is on and
// shows no popup); otherwise null, with "Cannot show popups" when asked for.
MWin* AccountWebPopups(MWin* mwin, char show_popups, const char* func);
