// Presenting part of a frame under GLX: GLX_MESA_copy_sub_buffer copies a
// rectangle of the back buffer onto the window and, unlike a swap, leaves
// the back buffer as it was. Kept apart from the other platform files
// because the X11 headers define names (None, Bool, Status) they use.
#include <GL/glx.h>

#include <cstring>

#include "EngGLXPresent_MAC.h"

namespace {

char HasExtension(const char* list, const char* name) {
  if (!list) return 0;
  const size_t n = strlen(name);
  for (const char* p = list; (p = strstr(p, name)) != nullptr; p += n) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0)) return 1;
  }
  return 0;
}

}  // namespace

char EngGLXPresentRect(int x, int y, int width, int height) {
  // Answers 0 without a current GLX context: SDL may draw through EGL.
  GLXContext context = glXGetCurrentContext();
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!context || !display || !drawable || width <= 0 || height <= 0) return 0;
  // The extension is looked up once for each display connection.
  static Display* looked_up = nullptr;
  static PFNGLXCOPYSUBBUFFERMESAPROC copy_sub_buffer = nullptr;
  if (display != looked_up) {
    looked_up = display;
    copy_sub_buffer = nullptr;
    int screen = 0;
    if (glXQueryContext(display, context, GLX_SCREEN, &screen) != Success) screen = DefaultScreen(display);
    if (HasExtension(glXQueryExtensionsString(display, screen), "GLX_MESA_copy_sub_buffer")) {
      copy_sub_buffer = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(
          glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    }
  }
  if (!copy_sub_buffer) return 0;
  copy_sub_buffer(display, drawable, x, y, width, height);
  return 1;
}
