// HTTP requests over libcurl's easy interface, blocking the calling thread
// until the reply has arrived or the time-out has passed. One object makes one
// request at a time; every request starts by releasing what the previous one
// left, so an object can be reused.
//
// Every request resolves host names to IPv4 only, follows no redirect, sends
// no user-agent header, verifies an HTTPS peer's certificate and host name
// (against the authorities in the file the setting "WebCertificateAuthorities"
// names, or the system's when it is empty), speaks only http and https, has a
// total time limit, and counts any HTTP status outside 200-299 as a failure.
#pragma once

#include <curl/curl.h>

#include "EngMutex.h"
#include "EngTypes.h"

class EngFile;

#define CURL_SETTING_CERTIFICATE_AUTHORITIES "WebCertificateAuthorities"

// libcurl's process-wide set-up: 1 on success (a second call logs
// "Already setup." and answers 1).
char CurlInterface_InitCurl();
char CurlInterface_IsCurlInitialised();
void CurlInterface_ExitCurl();
// A new easy handle with the safe options above already set (the caller sets
// its own time-out too), or null.
CURL* CurlInterface_CallCurlEasyInit();
// Applies the options every request shares (IPv4, protocols, certificate
// checks, no redirects) to a handle; 1 when libcurl took them all.
char CurlInterface_SetSafeOptions(CURL* handle);

class CurlInterface {
 public:
  // name: at most 11 characters are kept ("CurlI" when null or empty).
  explicit CurlInterface(const char* name = nullptr, char verbose = 0);
  ~CurlInterface();
  CurlInterface(const CurlInterface&) = delete;
  CurlInterface& operator=(const CurlInterface&) = delete;

  // GET of url (followed by "?" and query when a query is given) into a
  // buffer holding at most capacity - 1 bytes and a zero; a longer reply is
  // cut there and still succeeds. time_out in whole seconds. aborted (may be
  // null) is cleared, and set when the request was ended by ExitWithWait.
  char DownloadFromUrl(const char* url, const char* query, EngUInt32 capacity,
                       char skip_leading_newlines, int time_out, char* aborted);
  // The same as a POST of body (form content type) when body and body_length
  // are given, else a GET. body must stay unchanged until the call returns.
  char DownloadFromUrlUsingPost(const char* url, const char* query, EngUInt32 capacity,
                                const void* body, EngUInt32 body_length,
                                char skip_leading_newlines, int time_out, char* aborted);
  // The downloaded text (owned by the object; valid until the next request,
  // Exit or destruction), with one or two leading newlines skipped when asked.
  // Null with "No Data" when nothing was downloaded.
  char* GetDownloadedData();
  EngUInt32 GetDownloadedDataSize();
  // GET into a new file at path (an existing file is deleted first) of at
  // most max_size bytes: a longer reply ends the transfer and fails with
  // "Reply larger than %u bytes.". On any failure no file is left at path.
  // max_size 0 is refused ("Parameters error.").
  char DownloadFromUrlToFile(const char* url, const char* query, EngUInt32 max_size,
                             char text_mode, const char* path, int time_out, char* aborted);
  // POST of data with "Content-Type: text/xml"; succeeds when the server
  // answers "Y " and exactly length. The reply is judged once, when it has
  // arrived: another answer is logged once ("Problem: [%s]." with its start,
  // cut and printable), and a reply longer than 4,096 bytes ends the request
  // as a failure.
  char UploadToUrl(const char* url, const void* data, EngUInt32 length, int time_out,
                   char* aborted);

  void Exit();
  // Ends a request another thread is performing: marks it to be discarded and
  // waits (at most 60 s of the monotonic clock) for it to return.
  char ExitWithWait();
  char IsBusy();

  // Upload progress in percent.
  float GetUploadProgress() const { return m_upload_progress; }
  // The byte count the server's "Y <count>" reply to the last upload gave
  // (0 for no reply or a reply of another form), whether or not it matched.
  EngUInt32 GetServerCount() const { return m_server_count; }

 private:
  static size_t WriteMemoryCB(char* ptr, size_t size, size_t count, void* context);
  static size_t WriteFileCB(char* ptr, size_t size, size_t count, void* context);
  static size_t UploadReplyCB(char* ptr, size_t size, size_t count, void* context);
  static int UploadProgressCB(void* context, curl_off_t dl_total, curl_off_t dl_now,
                              curl_off_t ul_total, curl_off_t ul_now);

  char Download(const char* func, const char* url, const char* query, EngUInt32 capacity,
                const void* body, EngUInt32 body_length, char skip, int time_out, char* aborted);
  char CheckSelf(const char* func) const;
  char CreateHandle(const char* func);
  void ReleaseHandle();
  // Marks the start and the end of a perform under the mutex; the end answers
  // whether the request was to be discarded meanwhile.
  void BeginPerform(int kind);
  char EndPerform();
  // 1 when the finished transfer's HTTP status is 200-299; logs otherwise.
  char StatusIsSuccess(const char* func);

  char m_did_global_setup = 0;
  char* m_buffer = nullptr;
  EngUInt32 m_downloaded = 0;
  EngUInt32 m_capacity = 0;
  EngUInt32 m_upload_size = 0;
  EngUInt32 m_server_count = 0;
  // The start of an upload's reply and the whole reply's length so far.
  char m_reply_head[64] = {0};
  EngUInt32 m_reply_length = 0;
  // Set by the file writer when the reply passed the caller's limit.
  char m_too_large = 0;
  float m_upload_progress = 0;
  char m_skip_newlines = 0;
  EngFile* m_file = nullptr;
  char m_file_path[1024] = {0};
  char m_doing_perform = 0;
  char m_name[12];
  CURL* m_curl_e = nullptr;
  char m_verbose = 0;
  const CurlInterface* m_self;
  EngMutex m_mutex;
  char m_exiting = 0;
  EngUInt8 m_setup = 0;
};
