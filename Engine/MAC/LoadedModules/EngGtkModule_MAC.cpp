// The GTK module's table (see EngGtk_MAC.h): its own dialog, alert and
// start-up window functions.
#include "EngGtk_MAC.h"

namespace {

#define ENG_GTK_POINTER(ret, name, params, args, fail) &name,
const EngGtkApi kApi = {ENG_GTK_API_VERSION, ENG_GTK_LOADING_FUNCTIONS(ENG_GTK_POINTER)
                                                 ENG_GTK_START_UP_FUNCTIONS(ENG_GTK_POINTER)
                                                     ENG_GTK_QUERY_FUNCTIONS(ENG_GTK_POINTER)};
#undef ENG_GTK_POINTER

}  // namespace

extern "C" __attribute__((visibility("default"))) const EngGtkApi* FhGtkApi(void) { return &kApi; }
