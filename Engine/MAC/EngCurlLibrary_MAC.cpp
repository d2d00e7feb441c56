// libcurl loaded when the first request is made, not linked: the library
// and the thirty-odd libraries it brings (TLS, Kerberos, LDAP, SSH, IDN)
// cost every start about 10 ms and 5 MB, and a start that shows only the
// menus makes no request. The program calls libcurl's functions as declared
// in <curl/curl.h>; the definitions below forward each call to the library,
// which the first of them loads ("libcurl.so.4"). curl_global_init is kept
// until then and made on the load; a library that cannot be loaded makes
// every request fail (curl_easy_init answers null) with the reason logged.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

#include "EngCurlLibrary_MAC.h"
#include "EngDebug.h"

namespace {

const char* const kLibraryName = "libcurl.so.4";

struct CurlLibrary {
  bool loaded = false;
  CURLcode (*global_init)(long);
  void (*global_cleanup)(void);
  CURL* (*easy_init)(void);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

std::mutex library_mutex;
CurlLibrary library;
bool load_tried = false;
// curl_global_init as asked before the load (and whether it is in force).
bool global_wanted = false;
long global_flags = 0;

template <typename F>
bool Find(void* handle, const char* name, F* function) {
  *function = reinterpret_cast<F>(dlsym(handle, name));
  if (!*function) DebugErrorAlt(__PRETTY_FUNCTION__, "%s has no %s.", kLibraryName, name);
  return *function != nullptr;
}

// The library, loaded at the first call that needs it; null when it cannot be.
const CurlLibrary* Library() {
  std::lock_guard<std::mutex> lock(library_mutex);
  if (library.loaded) return &library;
  if (load_tried) return nullptr;
  load_tried = true;
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load %s: %s", kLibraryName, why ? why : "");
    return nullptr;
  }
  CurlLibrary l{};
  const bool ok = Find(handle, "curl_global_init", &l.global_init) &&
                  Find(handle, "curl_global_cleanup", &l.global_cleanup) &&
                  Find(handle, "curl_easy_init", &l.easy_init) && Find(handle, "curl_easy_setopt", &l.easy_setopt) &&
                  Find(handle, "curl_easy_perform", &l.easy_perform) &&
                  Find(handle, "curl_easy_cleanup", &l.easy_cleanup) &&
                  Find(handle, "curl_easy_getinfo", &l.easy_getinfo) &&
                  Find(handle, "curl_easy_strerror", &l.easy_strerror) &&
                  Find(handle, "curl_slist_append", &l.slist_append) &&
                  Find(handle, "curl_slist_free_all", &l.slist_free_all);
  if (!ok) {
    dlclose(handle);
    return nullptr;
  }
  if (global_wanted && l.global_init(global_flags) != CURLE_OK) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "curl_global_init() failed.");
  }
  l.loaded = true;
  library = l;
  return &library;
}

}  // namespace

char EngCurlLibraryIsLoaded_MAC() {
  std::lock_guard<std::mutex> lock(library_mutex);
  return library.loaded ? 1 : 0;
}

extern "C" {

CURLcode curl_global_init(long flags) {
  std::lock_guard<std::mutex> lock(library_mutex);
  global_wanted = true;
  global_flags = flags;
  return library.loaded ? library.global_init(flags) : CURLE_OK;
}

void curl_global_cleanup(void) {
  std::lock_guard<std::mutex> lock(library_mutex);
  global_wanted = false;
  if (library.loaded) library.global_cleanup();
}

CURL* curl_easy_init(void) {
  const CurlLibrary* l = Library();
  return l ? l->easy_init() : nullptr;
}

// libcurl's own declarations end their fixed arguments with an enum, which
// clang flags for va_start: the enum is passed as an int in a register or
// slot of its own on every ABI we build for, so the variadic part reads right.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// Every option's value is a long, an object or function pointer, a
// curl_off_t or a blob pointer, as its number's range says; it is passed on
// as that type.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  const CurlLibrary* l = Library();
  if (!l) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode r;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    r = l->easy_setopt(handle, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    r = l->easy_setopt(handle, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    typedef void (*AnyFunction)(void);
    r = l->easy_setopt(handle, option, va_arg(args, AnyFunction));
  } else if (option < CURLOPTTYPE_BLOB) {
    r = l->easy_setopt(handle, option, va_arg(args, curl_off_t));
  } else {
    r = l->easy_setopt(handle, option, va_arg(args, void*));
  }
  va_end(args);
  return r;
}

CURLcode curl_easy_perform(CURL* handle) {
  const CurlLibrary* l = Library();
  return l ? l->easy_perform(handle) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* handle) {
  const CurlLibrary* l = Library();
  if (l) l->easy_cleanup(handle);
}

// Every query's answer is written through a pointer.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  const CurlLibrary* l = Library();
  if (!l) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  void* answer = va_arg(args, void*);
  va_end(args);
  return l->easy_getinfo(handle, info, answer);
}

const char* curl_easy_strerror(CURLcode code) {
  const CurlLibrary* l = Library();
  return l ? l->easy_strerror(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  const CurlLibrary* l = Library();
  return l ? l->slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  const CurlLibrary* l = Library();
  if (l) l->slist_free_all(list);
}

}  // extern "C"
