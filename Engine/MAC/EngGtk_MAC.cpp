// The engine's side of the GTK module (see EngGtk_MAC.h): every dialog and
// alert function forwards to the module, which is loaded on the first call.
#include "EngGtk_MAC.h"

#include <dlfcn.h>

#include <string>

#include "EngDebug.h"
#include "EngFolders_MAC.h"

void* EngLoadModuleFunction_MAC(const char* file_name, const char* symbol) {
  char folder[1024];
  if (!EngMiscGetProgramDirectory_MAC(folder, sizeof(folder))) return nullptr;
  const std::string path = std::string(folder) + "/" + file_name;
  // Its symbols stay its own: a module brings its libraries in with it.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    DebugErrorAlt(__PRETTY_FUNCTION__, "Could not load the module %s: %s", path.c_str(), why ? why : "");
    return nullptr;
  }
  void* function = dlsym(module, symbol);
  if (!function) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The module %s has no %s.", path.c_str(), symbol);
    dlclose(module);
  }
  return function;
}

namespace {

const EngGtkApi* gtk_api = nullptr;

const EngGtkApi* Api() {
  if (gtk_api) return gtk_api;
  typedef const EngGtkApi* (*ApiFunc)(void);
  ApiFunc get = reinterpret_cast<ApiFunc>(EngLoadModuleFunction_MAC("fernhollow-gtk.so", "FhGtkApi"));
  const EngGtkApi* api = get ? get() : nullptr;
  if (api && api->version != ENG_GTK_API_VERSION) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "The GTK module is not of this program's version.");
    return nullptr;
  }
  gtk_api = api;
  return gtk_api;
}

}  // namespace

char EngGtkIsLoaded_MAC() { return gtk_api ? 1 : 0; }

#define ENG_GTK_FORWARD(ret, name, params, args, fail) \
  ret name params {                                    \
    const EngGtkApi* api = Api();                      \
    return api ? api->name args : fail;                \
  }
ENG_GTK_LOADING_FUNCTIONS(ENG_GTK_FORWARD)
#undef ENG_GTK_FORWARD

#define ENG_GTK_QUERY(ret, name, params, args, fail) \
  ret name params { return gtk_api ? gtk_api->name args : fail; }
ENG_GTK_QUERY_FUNCTIONS(ENG_GTK_QUERY)
#undef ENG_GTK_QUERY
