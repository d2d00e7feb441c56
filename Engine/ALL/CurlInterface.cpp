/*
 * Runs blocking HTTP transfers through libcurl: downloads into memory or a file, and an upload
 * that the server confirms with a byte count. A transfer clears the previous one with Exit,
 * creates a handle, sets its options and performs between BeginPerform and EndPerform. libcurl
 * passes received bytes to static callbacks, which reach the object through their context pointer.
 * m_doing_perform and m_exiting, set under m_mutex, let another thread request an end; the request
 * is acted on when curl_easy_perform returns. ExitWithWait waits for that moment and then frees
 * what is left.
 */
#include "CurlInterface.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngFile.h"
#include "EngMemory.h"
#include "EngMiscSleep.h"
#include "EngSettings.h"

namespace {

// One flag for the whole process. An object whose Download set libcurl up also shuts it down in
// its destructor, so it has to outlive the other users of libcurl.
char ci_curl_setup = 0;

// Written by the constructor and cleared by the destructor; the write callbacks compare it before
// they use the object.
const EngUInt8 kSetupMarker = 123;
const double kLockSeconds = 2.0;
// A transfer that moves fewer bytes than this for the time-out's length is
// given up even before the total limit.
const long kLowSpeedBytes = 1;

// Useful for differences only. Unlike the wall clock it does not jump when the system time is
// changed.
double MonotonicSeconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

// A repeated call is logged but still returns 1, since libcurl is ready for use.
char CurlInterface_InitCurl() {
  if (ci_curl_setup) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Already setup.");
    return 1;
  }
  if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "curl_global_init() failed.");
    return 0;
  }
  ci_curl_setup = 1;
  return 1;
}

char CurlInterface_IsCurlInitialised() { return ci_curl_setup; }

void CurlInterface_ExitCurl() {
  if (!ci_curl_setup) return;
  curl_global_cleanup();
  ci_curl_setup = 0;
}

// Limits a handle to IPv4 and to http or https, checks the certificate and the host name, and
// turns signals off, which libcurl needs for time-outs in threaded programs. Redirects are not
// followed, so a 301 reaches StatusIsSuccess and counts as a failure. The chain stops at the first
// option that fails, and callers must then give up the request.
char CurlInterface_SetSafeOptions(CURL* e) {
  if (!e) return 0;
  const char* authorities = EngSettingsGetString(CURL_SETTING_CERTIFICATE_AUTHORITIES, "");
  bool ok = curl_easy_setopt(e, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  // An empty setting leaves libcurl's built-in choice of authorities in place.
  if (ok && authorities[0]) ok = curl_easy_setopt(e, CURLOPT_CAINFO, authorities) == CURLE_OK;
  return ok ? 1 : 0;
}

// The caller owns the returned handle and must release it with curl_easy_cleanup. Its common
// options are already set.
CURL* CurlInterface_CallCurlEasyInit() {
  if (!ci_curl_setup) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Curl is not setup.");
    return nullptr;
  }
  CURL* e = curl_easy_init();
  if (!e) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "curl_easy_init() failed.");
    return nullptr;
  }
  if (!CurlInterface_SetSafeOptions(e)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not set the request's options.");
    curl_easy_cleanup(e);
    return nullptr;
  }
  return e;
}

// m_self holds the object's own address, which CheckSelf compares later. A null or empty name
// becomes "CurlI".
CurlInterface::CurlInterface(const char* name, char verbose)
    : m_verbose(verbose), m_self(this), m_mutex(kLockSeconds) {
  EngSafeStrcpy(m_name, name && name[0] ? name : "CurlI", sizeof(m_name));
  m_setup = kSetupMarker;
}

// The order matters: a running transfer still uses this object, so it is waited for before the
// markers are cleared. The global shutdown comes last, after the handle has been released.
CurlInterface::~CurlInterface() {
  ExitWithWait();
  m_self = nullptr;
  m_setup = 0;
  if (m_did_global_setup) CurlInterface_ExitCurl();
}

// Also fails for a bytewise copy, whose m_self would still hold the address of the original.
char CurlInterface::CheckSelf(const char* func) const {
  if (m_self != this) {
    DebugErrorAlt(func, "Already destroyed.");
    return 0;
  }
  return 1;
}

// Refuses to overwrite an existing handle, which would leak. The transfer methods call Exit first,
// which releases an old one.
char CurlInterface::CreateHandle(const char* func) {
  if (m_curl_e) {
    DebugErrorAlt(func, "m_curl_e already exists.");
    return 0;
  }
  EngMutexLock lock(m_mutex);
  m_curl_e = curl_easy_init();
  if (!m_curl_e) {
    DebugErrorAlt(func, "curl_easy_init() failed");
    return 0;
  }
  return 1;
}

// Clearing the pointer under the lock keeps Exit, possibly on another thread, from cleaning up the
// same handle again.
void CurlInterface::ReleaseHandle() {
  EngMutexLock lock(m_mutex);
  if (m_curl_e) curl_easy_cleanup(m_curl_e);
  m_curl_e = nullptr;
}

// kind must not be zero, because m_doing_perform doubles as the busy flag: downloads pass 1 and
// the upload passes 2.
void CurlInterface::BeginPerform(int kind) {
  EngMutexLock lock(m_mutex);
  if (m_doing_perform || m_exiting)
    DebugErrorAlt(__PRETTY_FUNCTION__, "m_doing_perform = %d,  m_exiting = %d", m_doing_perform,
                  m_exiting);
  m_doing_perform = static_cast<char>(kind);
  m_exiting = 0;
}

// Clears the busy flag and reads m_exiting under one lock. An Exit on another thread thus comes
// either before, and is reported here, or after, and finds no transfer to wait for.
char CurlInterface::EndPerform() {
  EngMutexLock lock(m_mutex);
  m_doing_perform = 0;
  return m_exiting;
}

// Reads from the handle, so it has to run before ReleaseHandle. 204 passes; 301 and 404 fail, and
// so does the 0 that stands when no status arrived.
char CurlInterface::StatusIsSuccess(const char* func) {
  long status = 0;
  curl_easy_getinfo(m_curl_e, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 200 && status <= 299) return 1;
  DebugErrorAlt(func, "HTTP status %ld.", status);
  return 0;
}

// Appends a chunk to m_buffer. libcurl compares the result with size * count and ends the transfer
// with CURLE_WRITE_ERROR if they differ, so returning 0 for a non-empty chunk stops it.
size_t CurlInterface::WriteMemoryCB(char* ptr, size_t size, size_t count, void* context) {
  CurlInterface* ci = static_cast<CurlInterface*>(context);
  if (!ci_curl_setup) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Curl is not setup.");
    return 0;
  }
  if (ci->m_setup != kSetupMarker) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Class not setup. [%d] ...", ci->m_setup);
    DebugErrorAlt(__PRETTY_FUNCTION__, "                 [%s] .", ci->m_name);
    return 0;
  }
  if (!ci->m_buffer) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No data");
    return 0;
  }
  size_t n = size * count;
  if (n == 0) return 0;
  // One place is kept for the terminator. With a capacity of 10 and 6 bytes stored, a chunk of 5
  // is cut to 10 - 1 - 6 = 3. Returning 3 instead of 5 stops libcurl, and Download recognises the
  // full buffer by m_capacity == m_downloaded + 1.
  if (static_cast<size_t>(ci->m_downloaded) + n >= static_cast<size_t>(ci->m_capacity) - 1) {
    if (size != 1) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Expected a size of 1");
      return 0;
    }
    n = ci->m_capacity - 1 - ci->m_downloaded;
    if (n == 0) {
      if (ci->m_verbose) DebugInfoAlt(__PRETTY_FUNCTION__, "Nothing left to write");
      return 0;
    }
  }
  memcpy(ci->m_buffer + ci->m_downloaded, ptr, n);
  ci->m_downloaded += static_cast<EngUInt32>(n);
  // Terminated after each chunk, so the data can be read as a C string however the transfer ends.
  ci->m_buffer[ci->m_downloaded] = 0;
  return n;
}

// Unlike WriteMemoryCB it refuses an oversized chunk whole instead of cutting it. A limit of 0
// means no limit.
size_t CurlInterface::WriteFileCB(char* ptr, size_t size, size_t count, void* context) {
  CurlInterface* ci = static_cast<CurlInterface*>(context);
  if (!ci_curl_setup || ci->m_setup != kSetupMarker || !ci->m_file) return 0;
  size_t n = size * count;
  // A file larger than the caller's limit ends the transfer as a failure.
  if (ci->m_capacity > 0 && static_cast<size_t>(ci->m_downloaded) + n > ci->m_capacity) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "More than %u bytes.", ci->m_capacity);
    return 0;
  }
  size_t written = ci->m_file->FWrite(ptr, static_cast<EngUInt32>(n));
  ci->m_downloaded += static_cast<EngUInt32>(written);
  return written;
}

// Expects a reply such as "Y 1234" and stores 1234 in m_server_count. A different reply leaves the
// count at 0, yet n is still returned, so the transfer itself succeeds and UploadToUrl judges the
// count.
size_t CurlInterface::UploadReplyCB(char* ptr, size_t size, size_t count, void* context) {
  CurlInterface* ci = static_cast<CurlInterface*>(context);
  size_t n = size * count;
  ci->m_server_count = 0;
  if (n == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No buffer.");
    return 0;
  }
  char chunk[64];
  // At most 63 bytes are looked at, which leaves room for the terminator.
  size_t k = n < sizeof(chunk) - 1 ? n : sizeof(chunk) - 1;
  memcpy(chunk, ptr, k);
  chunk[k] = 0;
  if (ci->m_verbose) fprintf(stderr, "Data: [%s]\n", chunk);
  if (k >= 2 && chunk[0] == 'Y' && chunk[1] == ' ')
    ci->m_server_count = static_cast<EngUInt32>(strtoul(chunk + 2, nullptr, 10));
  else
    DebugErrorAlt(__PRETTY_FUNCTION__, "Problem: [%s].", chunk);
  return n;
}

// Stores a percentage: 512 of 2048 bytes gives 25. The total can be 0 before the size is known,
// hence the test before dividing. Returning 0 lets the transfer go on; another value would abort
// it.
int CurlInterface::UploadProgressCB(void* context, curl_off_t, curl_off_t, curl_off_t ul_total,
                                    curl_off_t ul_now) {
  CurlInterface* ci = static_cast<CurlInterface*>(context);
  if (ul_total > 0)
    ci->m_upload_progress = static_cast<float>(ul_now) * 100.0f / static_cast<float>(ul_total);
  return 0;
}

char CurlInterface::DownloadFromUrl(const char* url, const char* query, EngUInt32 capacity,
                                    char skip, int time_out, char* aborted) {
  return Download(__PRETTY_FUNCTION__, url, query, capacity, nullptr, 0, skip, time_out, aborted);
}

// A null or empty body leaves the POST options unset, so the request goes out as a GET.
char CurlInterface::DownloadFromUrlUsingPost(const char* url, const char* query,
                                             EngUInt32 capacity, const void* body,
                                             EngUInt32 body_length, char skip, int time_out,
                                             char* aborted) {
  return Download(__PRETTY_FUNCTION__, url, query, capacity, body, body_length, skip, time_out,
                  aborted);
}

// Shared by the GET and POST downloads. On success the handle is released but m_buffer stays with
// the object for GetDownloadedData until the next transfer or Exit. An HTTP error status discards
// the received body.
char CurlInterface::Download(const char* func, const char* url, const char* query,
                             EngUInt32 capacity, const void* body, EngUInt32 body_length,
                             char skip, int time_out, char* aborted) {
  if (!CheckSelf(func)) return 0;
  // Sets libcurl up on demand, unlike the file download and the upload, and notes it for the
  // destructor.
  if (!ci_curl_setup) {
    if (!CurlInterface_InitCurl()) return 0;
    m_did_global_setup = 1;
  }
  // Frees the previous download, so pointers obtained from GetDownloadedData become invalid here.
  Exit();
  if (!url || !url[0] || capacity == 0) {
    DebugErrorAlt(func, "Parameters error.");
    return 0;
  }
  if (aborted) *aborted = 0;
  m_buffer = static_cast<char*>(EngMalloc(static_cast<size_t>(capacity) + 1, func, 1));
  if (!m_buffer) return 0;
  m_capacity = capacity;
  m_skip_newlines = skip;
  if (!CreateHandle(func)) {
    Exit();
    return 0;
  }
  // A 10-character url and a 3-character query need 10 + 3 + 1 for '?' + 1 for the terminator = 15
  // bytes.
  size_t full_length = strlen(url) + (query ? strlen(query) + 1 : 0) + 1;
  char* full_url = static_cast<char*>(EngMalloc(full_length, func, 1));
  if (!full_url) {
    Exit();
    return 0;
  }
  // A query that is empty but not null still adds the '?'.
  snprintf(full_url, full_length, query ? "%s?%s" : "%s", url, query);
  if (m_verbose) fprintf(stderr, "Downloading from: <%s>\n", full_url);

  int stage = 0;
  CURLcode rc = CURLE_OK;
  {
    // Held while the options are set but not during curl_easy_perform, so that IsBusy and Exit on
    // other threads do not block for the whole transfer.
    EngMutexLock lock(m_mutex);
    const bool post = body && body_length;
    // libcurl reads a total time-out of 0 as no limit, so zero and negative values become 1
    // second.
    long limit = time_out > 0 ? time_out : 1;
    // Each option is numbered by its stage for the failure message.
    rc = curl_easy_setopt(m_curl_e, CURLOPT_WRITEDATA, this);
    // ++stage is nonzero here and serves just to count; once an option has failed, the rc test
    // skips the rest and stage keeps its number.
    if (rc == CURLE_OK && ++stage)
      rc = curl_easy_setopt(m_curl_e, CURLOPT_WRITEFUNCTION, &WriteMemoryCB);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_URL, full_url);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_TIMEOUT, limit);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_CONNECTTIMEOUT, limit);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_LOW_SPEED_TIME, limit);
    if (rc == CURLE_OK)
      rc = curl_easy_setopt(m_curl_e, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    if (post) {
      if (rc == CURLE_OK && ++stage)
        rc = curl_easy_setopt(m_curl_e, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_length));
      // libcurl does not copy the body. The caller's memory stays in use until curl_easy_perform
      // returns, and the size set above lets it contain zero bytes.
      if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_POSTFIELDS, body);
      if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_POST, 1L);
    }
    // An earlier error code is kept, as it says more than the general one used here.
    if (!CurlInterface_SetSafeOptions(m_curl_e) && rc == CURLE_OK) rc = CURLE_UNKNOWN_OPTION;
  }
  BeginPerform(1);
  if (rc == CURLE_OK) {
    // The options count up to 8 at most, so 10 in the message points to the transfer itself.
    stage = 10;
    rc = curl_easy_perform(m_curl_e);
  }
  char exiting = EndPerform();
  if (exiting) {
    if (m_verbose) DebugInfoAlt(func, "Done as exiting.");
    if (aborted) *aborted = 1;
    EngFree(full_url, 1, func);
    return 0;
  }
  char ok = 0;
  if (rc == CURLE_OK) {
    ok = StatusIsSuccess(func);
  } else if (rc == CURLE_WRITE_ERROR && m_capacity == m_downloaded + 1) {
    // The reply filled the buffer: the cut is the expected result.
    if (m_verbose) DebugInfoAlt(func, "More data available to download is ignored.");
    ok = StatusIsSuccess(func);
  } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
  } else if (rc == CURLE_COULDNT_CONNECT) {
    DebugErrorAlt(func, "Could not connect.");
  } else {
    DebugErrorAlt(func, "Problem ( from: %d  error: %d (%s) )", stage, rc, curl_easy_strerror(rc));
  }
  ReleaseHandle();
  EngFree(full_url, 1, func);
  if (!ok) Exit();
  return ok;
}

// Returns a pointer into m_buffer, which the object still owns. With skipping on, one or two
// leading newlines are passed over: "\n\nabc" gives "abc". Looking at the second character is fine
// for a single byte too, because the data is terminated.
char* CurlInterface::GetDownloadedData() {
  if (!m_buffer || m_downloaded == 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No Data");
    return nullptr;
  }
  if (!m_skip_newlines || m_buffer[0] != '\n') return m_buffer;
  return m_buffer[1] == '\n' ? m_buffer + 2 : m_buffer + 1;
}

// Has to follow the same skipping rule as GetDownloadedData: "\n\nabc" is 5 bytes and reports 3. A
// reply of one newline reports 0 although the pointer is not null.
EngUInt32 CurlInterface::GetDownloadedDataSize() {
  if (!m_buffer || m_downloaded == 0) return 0;
  if (!m_skip_newlines || m_buffer[0] != '\n') return m_downloaded;
  return m_buffer[1] == '\n' ? m_downloaded - 2 : m_downloaded - 1;
}

// An existing file at path is deleted before the request, so its old content is lost even if the
// download fails. libcurl must already be set up.
char CurlInterface::DownloadFromUrlToFile(const char* url, const char* query, EngUInt32 max_size,
                                          char text_mode, const char* path, int time_out,
                                          char* aborted) {
  const char* func = __PRETTY_FUNCTION__;
  if (!CheckSelf(func)) return 0;
  if (!ci_curl_setup) {
    DebugErrorAlt(func, "Curl is not setup.");
    return 0;
  }
  Exit();
  // The path has to fit m_file_path whole, since Exit uses that copy to delete an unfinished file.
  if (!url || !url[0] || !path || !path[0] || strlen(path) >= sizeof(m_file_path)) {
    DebugErrorAlt(func, "Parameters error.");
    return 0;
  }
  if (aborted) *aborted = 0;
  EngFileDeleteIfExists(path, 0);
  m_file = new EngFile();
  if (!m_file->CreateForWriting(path, text_mode)) {
    DebugErrorAlt(func, "Could not create file for downloading <%s>", path);
    delete m_file;
    m_file = nullptr;
    return 0;
  }
  // Recorded only after the file was created; from here on Exit deletes it.
  EngSafeStrcpy(m_file_path, path, sizeof(m_file_path));
  m_capacity = max_size;
  if (!CreateHandle(func)) {
    Exit();
    return 0;
  }
  size_t full_length = strlen(url) + (query ? strlen(query) + 1 : 0) + 1;
  char* full_url = static_cast<char*>(EngMalloc(full_length, func, 1));
  if (!full_url) {
    Exit();
    return 0;
  }
  snprintf(full_url, full_length, query ? "%s?%s" : "%s", url, query);

  int stage = 0;
  CURLcode rc = CURLE_OK;
  {
    EngMutexLock lock(m_mutex);
    long limit = time_out > 0 ? time_out : 1;
    rc = curl_easy_setopt(m_curl_e, CURLOPT_WRITEDATA, this);
    if (rc == CURLE_OK && ++stage)
      rc = curl_easy_setopt(m_curl_e, CURLOPT_WRITEFUNCTION, &WriteFileCB);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_URL, full_url);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_TIMEOUT, limit);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_CONNECTTIMEOUT, limit);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_LOW_SPEED_TIME, limit);
    if (rc == CURLE_OK) rc = curl_easy_setopt(m_curl_e, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
    if (!CurlInterface_SetSafeOptions(m_curl_e) && rc == CURLE_OK) rc = CURLE_UNKNOWN_OPTION;
  }
  BeginPerform(1);
  if (rc == CURLE_OK) {
    stage = 10;
    rc = curl_easy_perform(m_curl_e);
  }
  char exiting = EndPerform();
  // The status is read while the handle still exists, and only for a transfer that completed
  // without a request to exit.
  char ok = rc == CURLE_OK && !exiting ? StatusIsSuccess(func) : 0;
  m_file->Close();
  EngFree(full_url, 1, func);
  if (exiting) {
    if (aborted) *aborted = 1;
  } else if (rc != CURLE_OK) {
    if (rc == CURLE_COULDNT_CONNECT)
      DebugErrorAlt(func, "Could not connect.");
    else
      DebugErrorAlt(func, "Problem (from: %d  error: %d)", stage, rc);
  }
  ReleaseHandle();
  if (!ok) {
    Exit();  // deletes the partial file
    return 0;
  }
  // The finished file stays: forget it without deleting.
  delete m_file;
  m_file = nullptr;
  m_file_path[0] = 0;
  m_downloaded = 0;
  m_capacity = 0;
  return 1;
}

// Posts the data and succeeds only if the status is 2xx and the server's count equals length. The
// reply is otherwise not kept. The data must stay valid until the call returns, because libcurl
// reads it in place.
char CurlInterface::UploadToUrl(const char* url, const void* data, EngUInt32 length,
                                int time_out, char* aborted) {
  const char* func = __PRETTY_FUNCTION__;
  if (!CheckSelf(func)) return 0;
  if (!url || !url[0] || !data || length == 0) {
    DebugStandardError(func, BAPA);
    return 0;
  }
  if (!ci_curl_setup) {
    DebugErrorAlt(func, "Curl is not setup.");
    return 0;
  }
  if (aborted) *aborted = 0;
  Exit();
  if (!CreateHandle(func)) return 0;

  int stage = 0;
  CURLcode rc = CURLE_OK;
  struct curl_slist* headers = nullptr;
  {
    EngMutexLock lock(m_mutex);
    m_upload_size = length;
    m_server_count = 0;
    m_upload_progress = 0;
    // libcurl keeps a pointer to this list, so it can be freed only after the transfer.
    headers = curl_slist_append(nullptr, "Content-Type: text/xml");
    long limit = time_out > 0 ? time_out : 1;
    rc = curl_easy_setopt(m_curl_e, CURLOPT_WRITEDATA, this);
    if (rc == CURLE_OK && ++stage)
      rc = curl_easy_setopt(m_curl_e, CURLOPT_WRITEFUNCTION, &UploadReplyCB);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_URL, url);
    if (rc == CURLE_OK && ++stage)
      rc = curl_easy_setopt(m_curl_e, CURLOPT_POSTFIELDSIZE, static_cast<long>(length));
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_POSTFIELDS, data);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_POST, 1L);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_XFERINFODATA, this);
    if (rc == CURLE_OK && ++stage)
      rc = curl_easy_setopt(m_curl_e, CURLOPT_XFERINFOFUNCTION, &UploadProgressCB);
    // Without this libcurl does not call the progress function.
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_NOPROGRESS, 0L);
    // The assignment moves the numbering on to 10, so 10, 11 and 12 stand for this option and the
    // two after it.
    if (rc == CURLE_OK && (stage = 10))
      rc = curl_easy_setopt(m_curl_e, CURLOPT_SERVER_RESPONSE_TIMEOUT, limit);
    // The total limit set further down applies as well, so the shorter of the two ends a slow
    // connection attempt.
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_CONNECTTIMEOUT, 120L);
    if (rc == CURLE_OK && ++stage) rc = curl_easy_setopt(m_curl_e, CURLOPT_HTTPHEADER, headers);
    // A stalled server must not hold the caller for ever: the caller's
    // time-out also bounds the whole transfer.
    if (rc == CURLE_OK) rc = curl_easy_setopt(m_curl_e, CURLOPT_TIMEOUT, limit);
    if (!CurlInterface_SetSafeOptions(m_curl_e) && rc == CURLE_OK) rc = CURLE_UNKNOWN_OPTION;
  }
  BeginPerform(2);
  if (m_verbose)
    fprintf(stderr, "Sending %d bytes (%.2f Kb) (%.2f Mb).\n", static_cast<int>(length),
            length / 1024.0, length / 1048576.0);
  if (rc == CURLE_OK) {
    stage = 100;
    rc = curl_easy_perform(m_curl_e);
  }
  char exiting;
  {
    // EndPerform takes m_mutex itself, so it runs before the lock below.
    exiting = EndPerform();
    EngMutexLock lock(m_mutex);
    // Detaches the header list from the handle before the list is freed.
    curl_easy_setopt(m_curl_e, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    curl_easy_setopt(m_curl_e, CURLOPT_NOPROGRESS, 1L);
  }
  if (exiting) {
    if (m_verbose) DebugInfoAlt(func, "Done as exiting.");
    if (aborted) *aborted = 1;
    return 0;
  }
  char ok = 0;
  if (rc == CURLE_OK) {
    // Left empty because StatusIsSuccess has already logged the status.
    if (!StatusIsSuccess(func)) {
    } else if (m_server_count == 0) {
      DebugErrorAlt(func, "Nothing uploaded.");
    } else if (m_server_count != length) {
      DebugErrorAlt(func, "Uploaded %u not %u.", m_server_count, length);
    } else {
      ok = 1;
      if (m_verbose) DebugInfoAlt(func, "CI_DUTF: Uploaded ok.");
    }
  } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
    if (m_verbose) DebugInfoAlt(func, "Upload aborted.");
  } else if (rc == CURLE_WRITE_ERROR) {
    DebugErrorAlt(func, "Write error.");
  } else if (rc == CURLE_COULDNT_CONNECT) {
    DebugErrorAlt(func, "Could not connect.");
  } else {
    DebugErrorAlt(func, "Problem (from: %d  error: %d)", stage, rc);
  }
  ReleaseHandle();
  Exit();
  return ok;
}

// Frees the handle, the buffer and an unfinished file when no transfer runs. During a transfer it
// records the request in m_exiting and returns at once with nothing freed, since libcurl is still
// using them.
void CurlInterface::Exit() {
  const char* func = __PRETTY_FUNCTION__;
  if (!ci_curl_setup && !m_buffer && !m_file && !m_curl_e) return;
  if (m_exiting) {
    if (m_verbose) DebugInfoAlt(func, "Already exiting.");
    return;
  }
  if (!CheckSelf(func)) return;
  if (m_verbose) DebugInfoAlt(func, "[%s] Exiting1... [dp: %d ex: %d]", m_name, m_doing_perform, 0);
  {
    EngMutexLock lock(m_mutex);
    // Set under the same lock that tests m_doing_perform, so EndPerform cannot slip in between the
    // two.
    m_exiting = 1;
    if (m_doing_perform) {
      if (m_verbose) DebugInfoAlt(func, "Will exit when finished performing.");
      return;  // the performing call sees m_exiting and releases what it uses
    }
    if (m_curl_e) curl_easy_cleanup(m_curl_e);
    m_curl_e = nullptr;
  }
  if (m_buffer) EngFree(m_buffer, 1, func);
  m_buffer = nullptr;
  m_downloaded = 0;
  m_capacity = 0;
  if (m_file) {
    m_file->Close();
    delete m_file;
    m_file = nullptr;
    // A file still held here is incomplete: a successful download to file has already dropped both
    // m_file and its path.
    if (m_file_path[0]) EngFileDeleteIfExists(m_file_path, 0);
    m_file_path[0] = 0;
  }
  m_skip_newlines = 0;
  EngMutexLock lock(m_mutex);
  m_doing_perform = 0;
  // Cleared at the end, otherwise the next Exit would return early as already exiting.
  m_exiting = 0;
  if (m_verbose) DebugInfoAlt(func, "[%s] Exiting done.", m_name);
}

// Returns 1 once everything is freed, or 0 if the transfer outlasts 60 seconds, in which case
// nothing is freed. It must not be called from the thread that performs the transfer, for example
// in a callback, since that thread could not finish while waiting here.
char CurlInterface::ExitWithWait() {
  const char* func = __PRETTY_FUNCTION__;
  char performing;
  {
    EngMutexLock lock(m_mutex);
    performing = m_doing_perform;
    if (performing) m_exiting = 1;
  }
  if (performing) {
    if (m_verbose) DebugInfoAlt(func, "Waiting for perform to complete...");
    // Timed on the monotonic clock: the engine clock stands still while the
    // main thread waits here.
    const double end = MonotonicSeconds() + 60.0;
    int polls = 0;
    for (;;) {
      {
        // The lock covers just this test and is released before sleeping, so that EndPerform can
        // take it.
        EngMutexLock lock(m_mutex);
        if (!m_doing_perform) break;
      }
      if (m_self != this) {
        DebugErrorAlt(func, "Destroyed while waiting.");
        return 0;
      }
      if (MonotonicSeconds() >= end) {
        DebugErrorAlt(func, "Perform did not complete.");
        return 0;
      }
      // Logs at one poll in seven to keep the output short.
      if (m_verbose && ++polls % 7 == 0) DebugInfoAlt(func, "  waiting...");
      EngMiscCallPlatformSleepFunc(0.1);
    }
    EngMutexLock lock(m_mutex);
    // Exit gives up at once while m_exiting is set, so the request has to be withdrawn before Exit
    // can free anything.
    m_exiting = 0;
  }
  Exit();
  return 1;
}

// A snapshot: the transfer may start or end right after the lock is released.
char CurlInterface::IsBusy() {
  EngMutexLock lock(m_mutex);
  return m_doing_perform ? 1 : 0;
}
