/*
 * Fetches the profile picture of a Facebook or Google user into a new JPEG file. Both functions
 * check their arguments and the target before they send a request. Google's picture address is
 * already known and takes one download, while Facebook is first asked, with redirect=0, for a
 * short JSON reply that names the address, and a second download then saves the picture.
 */
#include "AccountProviderPictures.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AccountFacebook.h"
#include "CurlInterface.h"
#include "EngDebug.h"
#include "EngFile.h"
#include "EngMiscString.h"

namespace {

const EngUInt32 kMaxPicture = 5242880;

// The checks both downloads share; false after logging the refusal.
bool TargetOk(const char* func, const char* path) {
  if (EngFileExists(path, 0)) {
    DebugErrorAlt(func, "Already exists.");
    return false;
  }
  if (!EngMiscStrIStr(path, ".jpg")) {
    DebugErrorAlt(func, "Filename is not a jpg file.");
    return false;
  }
  return true;
}

}  // namespace

bool FacebookDownloadUsersPictureToFile(const char* id, EngInt16 width, EngInt16 height, const char* path) {
  const char* func = __PRETTY_FUNCTION__;
  if (!id || strlen(id) < 3 || !path || !path[0]) {
    DebugStandardError(func, BAPA);
    return false;
  }
  if (!TargetOk(func, path)) return false;
  // Turns a service id into the bare one: "F_123" becomes "123".
  if (strncmp(id, "F_", 2) == 0) id += 2;
  char query[96];
  snprintf(query, sizeof(query), "/picture?width=%d&height=%d&redirect=0&type=normal", width, height);
  std::string graph = SignInSettingAddress(FACEBOOK_SETTING_GRAPH, "https://graph.facebook.com");
  // The picture addresses are asked for over plain HTTP.
  if (graph.compare(0, 8, "https://") == 0) graph.erase(4, 1);
  const std::string url = graph + "/" + id + query;
  CurlInterface curl("FbDPic");
  if (!curl.DownloadFromUrl(url.c_str(), nullptr, 1024, 0, 15, nullptr)) return false;
  const char* reply = curl.GetDownloadedData();
  const char* at = reply ? strstr(reply, "\"url\":\"") : nullptr;
  // The 7 is the length of the matched text "url":" with its quotes, so the search starts at the
  // first character of the address.
  const char* end = at ? strchr(at + 7, '"') : nullptr;
  if (!end) {
    DebugErrorAlt(func, "No filename found.");
    return false;
  }
  std::string picture;
  // JSON may write a slash as "\/", so backslashes are dropped: "a\/b.jpg" becomes "a/b.jpg".
  for (const char* c = at + 7; c < end; c++) {
    if (*c != '\\') picture += *c;
  }
  CurlInterface download("FbDPic2");
  return download.DownloadFromUrlToFile(picture.c_str(), nullptr, kMaxPicture, 0, path, 15, nullptr) != 0;
}

bool GPlus_DownloadUsersPictureToFile(const char* picture_url, const char* path, EngInt16 size) {
  const char* func = __PRETTY_FUNCTION__;
  if (!picture_url || !picture_url[0] || !path || !path[0]) {
    DebugStandardError(func, BAPA);
    return false;
  }
  if (!TargetOk(func, path)) return false;
  char query[32] = "";
  // A size of 0 leaves the query empty, so no particular size is asked for.
  if (size) snprintf(query, sizeof(query), "size=%d", size);
  CurlInterface curl("GpDPic");
  return curl.DownloadFromUrlToFile(picture_url, query, kMaxPicture, 0, path, 15, nullptr) != 0;
}
