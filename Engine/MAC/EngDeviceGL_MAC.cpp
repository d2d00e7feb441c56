// The OpenGL context: made for the main window with its anti-aliasing level,
// made current, presented at each swap and torn down with the device. In full
// screen the engine draws into an engine-sized target that each swap scales
// onto the screen.
#include <GL/glew.h>
#include <SDL2/SDL.h>

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngGLXPresent_MAC.h"
#include "EngMisc.h"
#include "EngSDL_MAC.h"
#include "EngWindow.h"

namespace {

void DeleteScaleTarget(EngDeviceGL* device) {
  if (device->scale_framebuffer && glDeleteFramebuffers) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &device->scale_framebuffer);
    glDeleteRenderbuffers(2, device->scale_renderbuffers);
  }
  device->scale_framebuffer = 0;
  device->scale_renderbuffers[0] = device->scale_renderbuffers[1] = 0;
}

// Full screen: an engine-sized colour and depth target when the window's
// drawable differs from the engine's size.
void MakeScaleTarget(EngDeviceGL* device, SDL_Window* window) {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  if (dw == eng_main_window_width && dh == eng_main_window_height) return;
  if (!device->MiscInitGlew() || !glGenFramebuffers) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No frame buffer objects - drawing at the screen's size");
    return;
  }
  glGenFramebuffers(1, &device->scale_framebuffer);
  glGenRenderbuffers(2, device->scale_renderbuffers);
  glBindRenderbuffer(GL_RENDERBUFFER, device->scale_renderbuffers[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, eng_main_window_width, eng_main_window_height);
  glBindRenderbuffer(GL_RENDERBUFFER, device->scale_renderbuffers[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, eng_main_window_width, eng_main_window_height);
  glBindFramebuffer(GL_FRAMEBUFFER, device->scale_framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, device->scale_renderbuffers[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, device->scale_renderbuffers[1]);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Frame buffer not complete - drawing at the screen's size");
    DeleteScaleTarget(device);
  }
}

}  // namespace

void EngDeviceGL::SetupInitVars() {
  pixel_format = nullptr;
  context = nullptr;
  scale_framebuffer = 0;
  scale_renderbuffers[0] = scale_renderbuffers[1] = 0;
}

char EngDeviceGL::SetupCreate(char, int, int, int, int) {
  if (!owner_ || !eng_main_window) return 0;
  // A new context's back buffer holds no frame yet.
  back_buffer_kept_ = 0;
  present_rect_next_ = 0;
  if (NSOpenGLSetupContext_MAC()) return 1;
  EngMiscShowPopupMessage(3, "Error setting up display context",
                          eng_main_window_aa != 0 ? "Try turning off anti-aliasing and restarting."
                                                  : "Try changing the graphics settings and restarting.");
  return 0;
}

void EngDeviceGL::SetupDestroy() {
  if (!eng_gl_3d_setup) return;
  NSOpenGLExit_MAC();
  back_buffer_kept_ = 0;
  eng_gl_3d_setup = 0;
}

void EngDeviceGL::NSOpenGLSetupView_MAC() {
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Pre function start.", 0);
  if (!eng_main_window || !context) return;
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "After the SDL window was bound", 0);
  if (!eng_gl_3d_setup) {
    eng_gl_3d_setup = 1;
    SetDefaultSettings();
  }
}

// ---- the SDL side of the platform table

char EngSDLGLSetupContext(EngDeviceGL* device) {
  EngWindow* window = eng_main_window;
  if (!window) return 0;
  // The visual of an X11 window is fixed when it is made, so a new
  // anti-aliasing level or giving up double buffering means a new window.
  for (;;) {
    char have_visual = window->platform_window && window->platform_aa == eng_main_window_aa &&
                       window->platform_double_buffer;
    if (!have_visual && !EngSDLRecreateNativeWindow(window, eng_main_window_aa, 1)) {
      have_visual = eng_main_window_windowed && EngSDLRecreateNativeWindow(window, eng_main_window_aa, 0);
      if (!have_visual) DebugErrorAlt(__PRETTY_FUNCTION__, "Could not find pixel format");
    } else {
      have_visual = 1;
    }
    if (have_visual) break;
    DebugErrorAlt(__PRETTY_FUNCTION__, "No OpenGL visual (SDL/GLX) for the window.");
    EngUtilsGL_ErrorCheck("NSOpenGLSetupContext_MAC", "Choosing the visual", 1);
    if (eng_main_window_windowed) return 0;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Trying windowed mode...");
    if (!window->RecreateWindow_MAC(1)) return 0;
  }
  SDL_Window* sdl_window = EngSDLGetWindow(window);
  device->pixel_format = sdl_window;
  SDL_GLContext context = SDL_GL_CreateContext(sdl_window);
  if (!context) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "SDL_GL_CreateContext() failed: %s", SDL_GetError());
    return 0;
  }
  device->context = context;
  if (SDL_GL_MakeCurrent(sdl_window, context) != 0) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "SDL_GL_MakeCurrent() failed: %s", SDL_GetError());
    SDL_GL_DeleteContext(context);
    device->context = nullptr;
    return 0;
  }
  // Swaps wait for the display's refresh where the driver offers it (no
  // tearing, no frames the screen never shows); the main loop paces frames
  // itself otherwise.
  if (SDL_GL_SetSwapInterval(1) == 0) {
    DebugInfoAlt(__PRETTY_FUNCTION__, "Swaps wait for the vertical refresh.");
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  if (!EngUtilsGL_ErrorCheck("NSOpenGLSetupContext_MAC", "After SDL_GL_MakeCurrent() call", 0)) return 0;
  if (!eng_main_window_windowed) MakeScaleTarget(device, sdl_window);
  device->NSOpenGLSetupView_MAC();
  return 1;
}

void EngSDLGLFollowDrawableSize() {
  EngDeviceGL* device = eng_main_device_gl;
  SDL_Window* sdl_window = EngSDLGetWindow(eng_main_window);
  if (!device || !device->context || !sdl_window || eng_main_window_windowed) return;
  // A target that exists already is blitted onto the drawable's size at each swap.
  if (device->scale_framebuffer) return;
  SDL_GL_MakeCurrent(sdl_window, static_cast<SDL_GLContext>(device->context));
  MakeScaleTarget(device, sdl_window);
}

void EngSDLGLDestroyContext(EngDeviceGL* device) {
  SDL_Window* sdl_window = EngSDLGetWindow(eng_main_window);
  if (device->context) {
    if (sdl_window) SDL_GL_MakeCurrent(sdl_window, static_cast<SDL_GLContext>(device->context));
    DeleteScaleTarget(device);
    SDL_GL_MakeCurrent(sdl_window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(device->context));
  }
  device->context = nullptr;
  device->pixel_format = nullptr;
}

void EngSDLGLSwapBuffers(EngDeviceGL* device) {
  SDL_Window* sdl_window = EngSDLGetWindow(eng_main_window);
  if (!sdl_window) return;
  if (device->scale_framebuffer) {
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(sdl_window, &dw, &dh);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device->scale_framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, eng_main_window_width, eng_main_window_height, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    SDL_GL_SwapWindow(sdl_window);
    glBindFramebuffer(GL_FRAMEBUFFER, device->scale_framebuffer);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return;
  }
  SDL_GL_SwapWindow(sdl_window);
}

// Not while the frame is drawn into the full-screen scale target, which only
// a swap shows.
char EngSDLGLPresentRect(EngDeviceGL* device, int x, int y, int width, int height) {
  if (!EngSDLGetWindow(eng_main_window) || !device->context || device->scale_framebuffer) return 0;
  return EngGLXPresentRect(x, y, width, height);
}

char EngSDLGLUseCurrentContext(EngDeviceGL* device) {
  if (!device->context) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "No context");
    return 0;
  }
  SDL_GL_MakeCurrent(EngSDLGetWindow(eng_main_window), static_cast<SDL_GLContext>(device->context));
  return 1;
}
