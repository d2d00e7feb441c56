/*
 * Drives fixed-function OpenGL for the engine and mirrors the state it sets in member flags.
 * SetDefaultSettings runs once a context is ready: it starts GLEW, then pushes the mirrored values
 * into OpenGL, so a flag and OpenGL must agree from then on. A frame goes from BeginRendering
 * through clearing, viewport, 2D and blending calls to EndRendering and SwapBuffers. Most
 * "IfNeeded" methods answer 1 when they changed something, which tells the caller whether to undo
 * it. The GLEW flag, the error budget and the two blend save slots are shared by the whole
 * process.
 */
#include "EngDeviceGL.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstring>

#include "EngDebug.h"
#include "EngLights.h"
#include "EngMaterials.h"
#include "EngMath.h"
#include "EngOrientation.h"
#include "EngWindow.h"

// These stay 0 until an EngDeviceGL is constructed, because the constructor fills them with the
// OpenGL enum values.
int EDEV_BLEND_ZERO, EDEV_BLEND_ONE, EDEV_BLEND_SRC_COLOUR, EDEV_BLEND_INV_SRC_COLOUR, EDEV_BLEND_SRC_ALPHA,
    EDEV_BLEND_INV_SRC_ALPHA, EDEV_BLEND_DEST_ALPHA, EDEV_BLEND_INV_DEST_ALPHA, EDEV_BLEND_DEST_COLOUR,
    EDEV_BLEND_INV_DEST_COLOUR, EDEV_BLEND_SRC_ALPHA_SATURATE;

namespace {

// Each row is the source and then the destination factor for glBlendFunc, indexed by engine blend
// type. The row count must stay equal to ENG_NUM_BLEND_TYPES: a missing row would be zero-filled,
// which is GL_ZERO, GL_ZERO and draws black.
const GLenum kBlendTypes[ENG_NUM_BLEND_TYPES][2] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},            // 0 alpha
    {GL_SRC_ALPHA, GL_SRC_ALPHA},                      // 1
    {GL_SRC_ALPHA, GL_DST_COLOR},                      // 2
    {GL_ONE, GL_SRC_ALPHA},                            // 3
    {GL_SRC_COLOR, GL_SRC_ALPHA},                      // 4
    {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},            // 5
    {GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR},  // 6
    {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},                  // 7 premultiplied alpha
    {GL_SRC_ALPHA, GL_ONE},                            // 8 additive
    {GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA},            // 9
    {GL_ONE, GL_ONE},                                  // 10 additive
    {GL_ONE_MINUS_SRC_ALPHA, GL_ONE},                  // 11
    {GL_ONE_MINUS_SRC_COLOR, GL_ONE},                  // 12
    {GL_DST_COLOR, GL_ZERO},                           // 13 multiplicative
    {GL_ZERO, GL_ONE_MINUS_SRC_COLOR},                 // 14
    {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},            // 15
    {GL_SRC_COLOR, GL_ONE},                            // 16
    {GL_ONE, GL_ONE_MINUS_SRC_COLOR},                  // 17
    {GL_DST_COLOR, GL_ONE},                            // 18
};

// The two save slots are process-wide and outlive any one device.
struct BlendSlot {
  // Set by a save and cleared by a restore. Each slot holds one state and not a stack, so saves
  // cannot nest.
  char saved;
  char on;
  int source, destination;
  // This and prepared_2d are filled in for blend_lighting_2d_slot only.
  char lighting_on;
  char prepared_2d;
};
BlendSlot blend_slot;
BlendSlot blend_lighting_2d_slot;

// Stays 0 when glewInit fails, so the next MiscInitGlew tries again. Code that reads a GLEW
// extension flag tests this first.
char glew_initialised = 0;
// The number of error reports still allowed; it counts down to 0.
int done_error = 100;

}  // namespace

// Either output may be null. For a type out of range both are left untouched.
char EngDeviceGLGetBlendTypeFactors(int type, int* source, int* destination) {
  if (type < 0 || type >= ENG_NUM_BLEND_TYPES) return 0;
  if (source) *source = static_cast<int>(kBlendTypes[type][0]);
  if (destination) *destination = static_cast<int>(kBlendTypes[type][1]);
  return 1;
}

void EngUtilsGL_ResetErrorBudget(int budget) { done_error = budget; }

// Reading the error with glGetError also clears it, so a second call does not see the same one.
// Once the budget is spent errors are no longer logged but still answer 0. With a budget of 2, the
// second report finds done_error at 1 and adds " (no more errors)".
char EngUtilsGL_ErrorCheck(const char* func, const char* what, char only_when_ready) {
  if (only_when_ready && !eng_gl_3d_setup) return 1;
  GLenum error = glGetError();
  if (error == GL_NO_ERROR) return 1;
  if (done_error > 0) {
    const GLubyte* text = gluErrorString(error);
    DebugErrorAlt(func, "%s : OpenGL error: %s%s", what ? what : "", text ? reinterpret_cast<const char*>(text) : "",
                  done_error == 1 ? " (no more errors)" : "");
    done_error--;
  }
  return 0;
}

// Must be paired with EngDeviceGL_PopMatrices. It leaves GL_MODELVIEW as the current matrix mode,
// which the pop relies on.
void EngDeviceGL_SetMatricesToIdentitiyAndPushThem() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void EngDeviceGL_PopMatrices() {
  // Pops whichever stack is current, so GL_MODELVIEW must be the matrix mode on entry; otherwise
  // the projection stack would be popped twice.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void EngDeviceGL_ClearScreenBuffer() { glClear(GL_COLOR_BUFFER_BIT); }

EngDeviceGL::EngDeviceGL(EngDevice* owner) : owner_(owner) {
  SetupInitVars();
  EDEV_BLEND_ZERO = GL_ZERO;
  EDEV_BLEND_ONE = GL_ONE;
  EDEV_BLEND_SRC_COLOUR = GL_SRC_COLOR;
  EDEV_BLEND_INV_SRC_COLOUR = GL_ONE_MINUS_SRC_COLOR;
  EDEV_BLEND_SRC_ALPHA = GL_SRC_ALPHA;
  EDEV_BLEND_INV_SRC_ALPHA = GL_ONE_MINUS_SRC_ALPHA;
  EDEV_BLEND_DEST_ALPHA = GL_DST_ALPHA;
  EDEV_BLEND_INV_DEST_ALPHA = GL_ONE_MINUS_DST_ALPHA;
  EDEV_BLEND_DEST_COLOUR = GL_DST_COLOR;
  EDEV_BLEND_INV_DEST_COLOUR = GL_ONE_MINUS_DST_COLOR;
  EDEV_BLEND_SRC_ALPHA_SATURATE = GL_SRC_ALPHA_SATURATE;
  MiscInitVars();
}

EngDeviceGL::~EngDeviceGL() { SetupDestroy(); }

// Sets the mirrored state without making OpenGL calls, so it can run before a context exists.
// MiscResetVariables later applies these values.
void EngDeviceGL::MiscInitVars() {
  specular_on_top_ = 0;
  gl_version_ = 1.0f;
  // With no main window yet, the full viewport falls back to 640 x 480.
  EngDeviceSetViewportStructToSize(&full_viewport_, 0, 0, eng_main_window ? eng_main_window_width : 640,
                                   eng_main_window ? eng_main_window_height : 480);
  EngDeviceResetViewportStruct(&current_viewport_);
  crop_on_ = 0;
  clear_colour_[0] = clear_colour_[1] = clear_colour_[2] = 0.0f;
  lighting_off_for_2d_ = depth_off_for_2d_ = 0;
  full_viewport_in_force_ = 1;
  fov_ = 45.0f;
  aspect_ = 1.0f;
  near_plane_ = 0.01f;
  far_plane_ = 100.0f;
  depth_buffer_in_use_ = 1;
  prepared_2d_ = 0;
  lighting_on_ = 1;
  depth_test_on_ = 1;
  front_ccw_ = 1;
  two_sided_ = 0;
  rendering_ = 0;
  transform_push_depth_ = 0;
  // -1 matches no OpenGL factor, so the first EnableSpecificBlending with real factors is sure to
  // reach glBlendFunc.
  blend_source_ = blend_destination_ = -1;
  blending_on_ = 0;
  max_texture_size_ = 256;
  texture_size_limit_ = 0;
  luminance_textures_ = 0;
  power_of_two_ = 1;
  perspective_.SetIdentityMatrix();
  view_.SetIdentityMatrix();
  projection_.SetIdentityMatrix();
  saved_projection_.SetIdentityMatrix();
}

char EngDeviceGL::Create(char windowed, int width, int height, int bit_depth, int refresh_rate) {
  return SetupCreate(windowed, width, height, bit_depth, refresh_rate);
}

// Reads one process-wide flag, so the answer is the same for any device object.
char EngDeviceGL::IsReady() { return eng_gl_3d_setup; }

// MiscInitGlew goes first because MiscResetVariables depends on the GLEW extension flags and on
// gl_version_.
void EngDeviceGL::SetDefaultSettings() {
  if (!IsReady()) return;
  MiscInitGlew();
  MiscResetVariables();
}

char EngDeviceGL::MiscInitGlew() {
  if (!glew_initialised) {
    GLenum r = glewInit();
    if (r != GLEW_OK) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "%s", reinterpret_cast<const char*>(glewGetErrorString(r)));
      return 0;
    }
    glew_initialised = 1;
    // GLEW's initialisation may leave an error behind on some drivers; it is not ours.
    glGetError();
  }
  // Ordered from newest to oldest, because a context also reports the versions below its own. A
  // 2.1 context matches 2.1, 2.0 and so on, and the first match gives 2.1. A context newer than
  // 4.0 is recorded as 4.0.
  struct {
    GLboolean supported;
    float version;
  } ladder[] = {{GLEW_VERSION_4_0, 4.0f}, {GLEW_VERSION_3_3, 3.3f}, {GLEW_VERSION_3_2, 3.2f},
                {GLEW_VERSION_3_1, 3.1f}, {GLEW_VERSION_3_0, 3.0f}, {GLEW_VERSION_2_1, 2.1f},
                {GLEW_VERSION_2_0, 2.0f}, {GLEW_VERSION_1_5, 1.5f}, {GLEW_VERSION_1_4, 1.4f},
                {GLEW_VERSION_1_3, 1.3f}, {GLEW_VERSION_1_2, 1.2f}, {GLEW_VERSION_1_1, 1.1f}};
  gl_version_ = 1.0f;
  for (const auto& step : ladder) {
    if (step.supported) {
      gl_version_ = step.version;
      break;
    }
  }
  power_of_two_ = 0;
  return 1;
}

// Applies the mirrored state to the current context. It calls OpenGL directly, or through setters
// that do not skip equal values, since a new context starts with OpenGL's defaults whatever the
// flags say.
void EngDeviceGL::MiscResetVariables() {
  glShadeModel(GL_SMOOTH);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  if (lighting_on_) {
    glEnable(GL_LIGHTING);
  } else {
    glDisable(GL_LIGHTING);
  }
  EngLightsInit();
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (blending_on_) {
    int source = blend_source_, destination = blend_destination_;
    // Clearing the mirror makes EnableSpecificBlending treat the state as changed. With
    // blending_on_ still 1 it would skip glEnable and the context would be left with blending off.
    blend_source_ = blend_destination_ = -1;
    blending_on_ = 0;
    EnableSpecificBlending(source, destination);
  } else {
    glDisable(GL_BLEND);
  }
  glEnable(GL_TEXTURE_2D);
  char two_sided = two_sided_;
  // The plain setter is needed here: ShowTwoSidedPolygonsIfNeeded would find the value unchanged
  // and do nothing.
  ShowTwoSidedPolygons(two_sided);
  SetPolygonDrawOrder(front_ccw_);
  EngMaterialsApplyAdvancedMaterialsSetting();
  EngLightsSetSpecularColourLocalViewpoint_GL(-1);
  // A negative setting means apply the stored choice again.
  DrawSpecularHighlightsOnTopOfTexture(-1);
  if (IsReady()) glClearColor(clear_colour_[0], clear_colour_[1], clear_colour_[2], 1.0f);
  glClearDepth(1.0);
  // GL_LEQUAL lets a surface drawn again at the same depth pass the test, which multi-pass drawing
  // needs; OpenGL's default GL_LESS would reject it.
  glDepthFunc(GL_LEQUAL);
  UseDepthBuffer(depth_buffer_in_use_);
  SetFullViewportSize();
  // Puts the full window back in force, so a smaller viewport set earlier must be set again by its
  // user.
  SetViewportFullScreen();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  // The multisample filter hint is an NVIDIA extension; other drivers refuse the enum.
  char filter_hint = glew_initialised && GLEW_NV_multisample_filter_hint;
  if (eng_main_window_aa > 0) {
    glEnable(GL_MULTISAMPLE);
    if (filter_hint) glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
  } else {
    glDisable(GL_MULTISAMPLE);
    if (filter_hint) glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_FASTEST);
  }
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (max_size > 0) max_texture_size_ = max_size;
  // Rows of pixel data are taken as tightly packed. With OpenGL's default alignment of 4, a
  // 3-pixel RGB row of 9 bytes would be read as 12 and the image would skew.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glDisable(GL_SCISSOR_TEST);
  crop_on_ = 0;
  if (prepared_2d_) {
    // RestoreAfter2D clears lighting_off_for_2d_, so it is copied first in order to enter 2D again
    // with the same lighting choice.
    char lighting_off = lighting_off_for_2d_;
    RestoreAfter2D();
    PrepareFor2D(lighting_off);
  } else {
    prepared_2d_ = 0;
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Forgets the factors, so the next request for real ones is sent to OpenGL even if it equals the
// last one made.
void EngDeviceGL::GraphicsBeingDestroyed() { blend_source_ = blend_destination_ = -1; }

void EngDeviceGL::Destroy() { SetupDestroy(); }

// ---- frame

char EngDeviceGL::BeginRendering() {
  if (!IsReady()) return 0;
  // A frame drawn to be shown in part was never shown: its crop goes, and
  // the back buffer no longer holds the frame on the window.
  if (present_rect_next_) {
    present_rect_next_ = 0;
    back_buffer_kept_ = 0;
    TurnOffCrop();
  }
  rendering_ = 1;
  return 1;
}

// Answers 1 only when this call started the rendering, so the caller knows whether EndRendering is
// its job.
char EngDeviceGL::BeginRenderingIfNeeded() {
  if (!IsReady() || rendering_) return 0;
  rendering_ = 1;
  return 1;
}

void EngDeviceGL::EndRendering() {
  if (!IsReady()) return;
  if (!rendering_) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not rendering");
    return;
  }
  rendering_ = 0;
}

char EngDeviceGL::IsRenderingOn() { return IsReady() ? rendering_ : 0; }

void EngDeviceGL::SwapBuffers() {
  if (!IsReady()) return;
  // The request lasts for one swap, so it is cleared before presenting, whichever path is taken.
  const char rect = present_rect_next_;
  present_rect_next_ = 0;
  // The crop was set by PresentOnlyRectAtNextSwap and must not carry over into the next frame.
  if (rect) TurnOffCrop();
  // If the platform cannot show just the rectangle it answers 0, and control falls through to a
  // full swap.
  if (rect && NSOpenGLPresentRect_MAC(present_rect_[0], present_rect_[1], present_rect_[2], present_rect_[3])) {
    back_buffer_kept_ = 1;
    return;
  }
  // After a swap the back buffer's content is undefined.
  back_buffer_kept_ = 0;
  NSOpenGLSwapBuffers_MAC();
}

// Coordinates are window pixels from the bottom left, as glScissor takes them, so unlike
// CropToArea there is no flip of y.
void EngDeviceGL::PresentOnlyRectAtNextSwap(int x, int y, int width, int height) {
  if (!IsReady()) return;
  // What is drawn after this, up to the swap, lands inside the rectangle
  // only: outside it the back buffer keeps the last frame shown.
  CropBox(x, y, width, height);
  present_rect_next_ = 1;
  present_rect_[0] = x;
  present_rect_[1] = y;
  present_rect_[2] = width;
  present_rect_[3] = height;
}

// ---- clearing

void EngDeviceGL::SetClearColour(float r, float g, float b) {
  clear_colour_[0] = r;
  clear_colour_[1] = g;
  clear_colour_[2] = b;
  if (IsReady()) glClearColor(r, g, b, 1.0f);
}

void EngDeviceGL::SetClearColour(const ColourRGB* colour) {
  if (colour) {
    SetClearColour(colour->r, colour->g, colour->b);
  } else {
    SetClearColour(0.0f, 0.0f, 0.0f);
  }
}

void EngDeviceGL::GetClearColour(ColourRGB* colour) {
  if (!colour) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return;
  }
  colour->r = clear_colour_[0];
  colour->g = clear_colour_[1];
  colour->b = clear_colour_[2];
}

void EngDeviceGL::GetClearColour(float* r, float* g, float* b) {
  if (r) *r = clear_colour_[0];
  if (g) *g = clear_colour_[1];
  if (b) *b = clear_colour_[2];
}

// Depth is cleared only while depth testing is on, so a call made in 2D mode, where the test is
// off, keeps the depth values of the 3D scene. As with any glClear, a crop in force limits the
// area cleared.
void EngDeviceGL::ClearScreen() {
  if (!IsReady()) return;
  if (depth_buffer_in_use_ && depth_test_on_) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

void EngDeviceGL::ClearScreenAndDepthBuffers() {
  if (IsReady()) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void EngDeviceGL::ClearScreenBuffer() {
  if (IsReady()) glClear(GL_COLOR_BUFFER_BIT);
}

void EngDeviceGL::ClearDepthBuffer() {
  if (IsReady()) glClear(GL_DEPTH_BUFFER_BIT);
}

void EngDeviceGL::ForceClearDepthBuffer() {
  if (!IsReady()) return;
  // Collects an error left by earlier code first, so that the check after glClear does not blame
  // it on the clear.
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Existing Error Before Function Call", 1);
  glClear(GL_DEPTH_BUFFER_BIT);
  EngUtilsGL_ErrorCheck(__PRETTY_FUNCTION__, "Existing Error After Function Call", 1);
}

// ---- viewports and crop

// Viewports are given with a top-left origin; OpenGL's is bottom-left.
void EngDeviceGL::ApplyViewport(int x, int y, int width, int height) {
  // In a window 480 high, a viewport with y 10 and height 100 starts at 480 - 10 - 100 = 370 from
  // the bottom.
  glViewport(x, eng_main_window_height - y - height, width, height);
}

// Takes the window's current size, so it is needed after a resize. OpenGL is told only when the
// full viewport is the one in force; a smaller viewport stays as it is.
void EngDeviceGL::SetFullViewportSize() {
  EngDeviceSetViewportStructToSize(&full_viewport_, 0, 0, eng_main_window ? eng_main_window_width : 640,
                                   eng_main_window ? eng_main_window_height : 480);
  if (full_viewport_in_force_ && IsReady()) {
    ApplyViewport(full_viewport_.x, full_viewport_.y, full_viewport_.width, full_viewport_.height);
  }
}

void EngDeviceGL::SetViewportFullScreen() {
  if (!IsReady()) return;
  ApplyViewport(0, 0, eng_main_window_width, eng_main_window_height);
  full_viewport_in_force_ = 1;
}

// The rectangle is kept with its top-left origin, and the flip happens only in ApplyViewport. The
// viewport counts as not full screen even if it covers the whole window.
void EngDeviceGL::SetViewportToSize(int x, int y, int width, int height) {
  if (!IsReady()) return;
  EngDeviceSetViewportStructToSize(&current_viewport_, x, y, width, height);
  ApplyViewport(x, y, width, height);
  full_viewport_in_force_ = 0;
}

void EngDeviceGL::SetViewportToSizeRatioed(float x, float y, float width, float height) {
  SetViewportToSize(EngMathRound(x * eng_main_window_x_ratio), EngMathRound(y * eng_main_window_y_ratio),
                    EngMathRound(width * eng_main_window_x_ratio),
                    EngMathRound(height * eng_main_window_y_ratio));
}

// With a turned screen the ratioed rectangle is mapped onto the turned window.
void EngDeviceGL::SetViewportToSizeWithOrientationRatioed(float x, float y, float width, float height) {
  float W = static_cast<float>(eng_main_window_width), H = static_cast<float>(eng_main_window_height);
  // Input is in 640 x 480 units. rx and ry scale an upright or upside-down screen; sx and sy serve
  // the quarter turns, where the input's x runs along the window's height and its y along the
  // width.
  float rx = W / 640.0f, ry = H / 480.0f, sx = H / 640.0f, sy = W / 480.0f;
  switch (eng_main_orientation_alt) {
    case 0:
      SetViewportToSizeRatioed(x, y, width, height);
      break;
    // Half turn: both axes are mirrored. In a 1280 x 960 window, x 64, y 48, 320 x 240 becomes x
    // 1280 - 128 - 640 = 512, y 960 - 96 - 480 = 384, 640 x 480.
    case 1:
      SetViewportToSize(EngMathRound(W - x * rx - width * rx), EngMathRound(H - y * ry - height * ry),
                        EngMathRound(width * rx), EngMathRound(height * ry));
      break;
    // Quarter turn: width and height trade places. With the same window and input, sx is 1.5 and
    // sy about 2.667, giving x 1280 - 128 - 640 = 512, y 96, 640 x 480.
    case 2:
      SetViewportToSize(EngMathRound(W - y * sy - height * sy), EngMathRound(x * sx), EngMathRound(height * sy),
                        EngMathRound(width * sx));
      break;
    // The opposite quarter turn, which mirrors the other axis: the same input gives x 128, y 960 -
    // 96 - 480 = 384.
    case 3:
      SetViewportToSize(EngMathRound(y * sy), EngMathRound(H - x * sx - width * sx), EngMathRound(height * sy),
                        EngMathRound(width * sx));
      break;
    default:
      break;
  }
}

void EngDeviceGL::SetViewportToViewportStruct(const EngDeviceViewport* viewport) {
  if (!IsReady() || !viewport) return;
  SetViewportToSize(viewport->x, viewport->y, viewport->width, viewport->height);
}

void EngDeviceGL::SetViewportToViewportStructRatioed(const EngDeviceViewport* viewport) {
  if (!viewport) return;
  SetViewportToSizeRatioed(static_cast<float>(viewport->x), static_cast<float>(viewport->y),
                           static_cast<float>(viewport->width), static_cast<float>(viewport->height));
}

void EngDeviceGL::SetViewportToViewportStructWithOrientationRatioed(const EngDeviceViewport* viewport) {
  if (!viewport) return;
  SetViewportToSizeWithOrientationRatioed(static_cast<float>(viewport->x), static_cast<float>(viewport->y),
                                          static_cast<float>(viewport->width), static_cast<float>(viewport->height));
}

// Takes OpenGL's bottom-left origin, so callers flip y beforehand. It does not ask IsReady itself;
// the callers do.
void EngDeviceGL::CropBox(int x, int y, int width, int height) {
  glScissor(x, y, width, height);
  glEnable(GL_SCISSOR_TEST);
  crop_on_ = 1;
  crop_box_[0] = x;
  crop_box_[1] = y;
  crop_box_[2] = width;
  crop_box_[3] = height;
}

// The box must have room for four ints, and it is left untouched when no crop is on.
char EngDeviceGL::GetCropBox(int* box) const {
  if (!crop_on_) return 0;
  for (int i = 0; i < 4; i++) box[i] = crop_box_[i];
  return 1;
}

void EngDeviceGL::CropToArea(int x, int y, int width, int height) {
  if (!IsReady()) return;
  CropBox(x, eng_main_window_height - y - height, width, height);
}

void EngDeviceGL::CropToAreaRatioed(float x, float y, float width, float height) {
  if (!IsReady()) return;
  float vx = 0.0f, vy = 0.0f;
  float vw = static_cast<float>(eng_main_window_width), vh = static_cast<float>(eng_main_window_height);
  if (!full_viewport_in_force_) {
    vx = static_cast<float>(current_viewport_.x);
    vy = static_cast<float>(current_viewport_.y);
    vw = static_cast<float>(current_viewport_.width);
    vh = static_cast<float>(current_viewport_.height);
  }
  // The area is in 640 x 480 units of the viewport in force, not of the window. With a full 1280 x
  // 960 viewport, x 10, y 20, 100 x 50 becomes x 20, y 960 - 40 - 100 = 820, 200 x 100.
  float sx = vw / 640.0f, sy = vh / 480.0f;
  CropBox(EngMathRound(vx + x * sx),
          EngMathRound(static_cast<float>(eng_main_window_height) - (vy + y * sy) - height * sy),
          EngMathRound(width * sx), EngMathRound(height * sy));
}

void EngDeviceGL::CropToAreaInViewportRatioed(float x, float y, float width, float height) {
  if (full_viewport_in_force_) {
    CropToAreaRatioed(x, y, width, height);
    return;
  }
  if (!IsReady()) return;
  float rx = eng_main_window_x_ratio, ry = eng_main_window_y_ratio;
  float w = static_cast<float>(eng_main_window_width), h = static_cast<float>(eng_main_window_height);
  float vx = static_cast<float>(current_viewport_.x), vy = static_cast<float>(current_viewport_.y);
  // The viewport's share of the window shrinks the area. With a window ratio of 2 and a viewport
  // at x 100 covering half the width, x 100 becomes 100 * 2 * 0.5 + 100 = 200. Results here are
  // cut to whole pixels, not rounded.
  float fw = current_viewport_.width / w, fh = current_viewport_.height / h;
  CropBox(static_cast<int>(x * rx * fw + vx), static_cast<int>(h - (y * ry * fh + vy) - height * ry * fh),
          static_cast<int>(fw * width * rx), static_cast<int>(fh * height * ry));
}

void EngDeviceGL::TurnOffCrop() {
  if (IsReady()) glDisable(GL_SCISSOR_TEST);
  crop_on_ = 0;
}

// ---- 2D

void EngDeviceGL::DoPrepareFor2D(char turn_off_lighting, const EngMatrix* projection, const char* func) {
  if (!IsReady()) return;
  if (prepared_2d_) {
    DebugErrorAlt(func, "Already prepared");
    return;
  }
  // The flag is raised only if lighting was really on, so RestoreAfter2D does not switch on
  // lighting the caller had off.
  if (turn_off_lighting && lighting_on_) {
    glDisable(GL_LIGHTING);
    lighting_on_ = 0;
    lighting_off_for_2d_ = 1;
  }
  if (depth_buffer_in_use_ && depth_test_on_) {
    glDisable(GL_DEPTH_TEST);
    depth_test_on_ = 0;
    depth_off_for_2d_ = 1;
  } else {
    depth_off_for_2d_ = 0;
  }
  saved_projection_ = projection_;
  projection_ = *projection;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection_.e);
  glMatrixMode(GL_MODELVIEW);
  // The model transform is kept on OpenGL's own stack, so pushes and pops made during 2D must
  // balance before RestoreAfter2D pops it.
  glPushMatrix();
  glLoadIdentity();
  prepared_2d_ = 1;
}

void EngDeviceGL::PrepareFor2D(char turn_off_lighting) {
  EngMatrix identity;
  identity.SetIdentityMatrix();
  DoPrepareFor2D(turn_off_lighting, &identity, __PRETTY_FUNCTION__);
}

void EngDeviceGL::PrepareFor2DWithOrientation(char turn_off_lighting) {
  EngMatrix orientation;
  orientation.SetOrientationMatrix();
  DoPrepareFor2D(turn_off_lighting, &orientation, __PRETTY_FUNCTION__);
}

char EngDeviceGL::PrepareFor2DIfNeeded(char turn_off_lighting) {
  if (prepared_2d_ || !IsReady()) return 0;
  PrepareFor2D(turn_off_lighting);
  return 1;
}

char EngDeviceGL::PrepareFor2DWithOrientationIfNeeded(char turn_off_lighting) {
  if (prepared_2d_ || !IsReady()) return 0;
  PrepareFor2DWithOrientation(turn_off_lighting);
  return 1;
}

// Undoes DoPrepareFor2D. When the device is not ready it just drops the 2D flag, without touching
// OpenGL.
void EngDeviceGL::RestoreAfter2D() {
  if (IsReady()) {
    if (!prepared_2d_) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Not prepared");
      return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    projection_ = saved_projection_;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_.e);
    glMatrixMode(GL_MODELVIEW);
    if (lighting_off_for_2d_) {
      glEnable(GL_LIGHTING);
      lighting_on_ = 1;
      lighting_off_for_2d_ = 0;
    }
    if (depth_off_for_2d_) {
      // UseDepthBuffer(0) may have been called during 2D, in which case the test stays off.
      if (depth_buffer_in_use_) {
        glEnable(GL_DEPTH_TEST);
        depth_test_on_ = 1;
      }
      depth_off_for_2d_ = 0;
    }
  }
  prepared_2d_ = 0;
}

char EngDeviceGL::RestoreAfter2DIfNeeded() {
  if (!prepared_2d_ || !IsReady()) return 0;
  RestoreAfter2D();
  return 1;
}

// ---- lighting, depth and faces

void EngDeviceGL::TurnOnLighting() {
  if (!IsReady()) return;
  glEnable(GL_LIGHTING);
  lighting_on_ = 1;
}

void EngDeviceGL::TurnOffLighting() {
  if (!IsReady()) return;
  glDisable(GL_LIGHTING);
  lighting_on_ = 0;
}

char EngDeviceGL::TurnOnLightingIfNeeded() {
  if (lighting_on_) return 0;
  glEnable(GL_LIGHTING);
  lighting_on_ = 1;
  return 1;
}

char EngDeviceGL::TurnOffLightingIfNeeded() {
  if (!lighting_on_) return 0;
  glDisable(GL_LIGHTING);
  lighting_on_ = 0;
  return 1;
}

// The master switch for depth. After UseDepthBuffer(0), TurnOnDepthBuffer and TurnOffDepthBuffer
// do nothing until it is switched on again.
void EngDeviceGL::UseDepthBuffer(char use) {
  if (IsReady()) {
    if (use) {
      glEnable(GL_DEPTH_TEST);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
  }
  depth_buffer_in_use_ = use;
  depth_test_on_ = use;
}

void EngDeviceGL::TurnOnDepthBuffer() {
  if (!depth_buffer_in_use_) return;
  if (IsReady()) glEnable(GL_DEPTH_TEST);
  depth_test_on_ = 1;
}

void EngDeviceGL::TurnOffDepthBuffer() {
  if (!depth_buffer_in_use_) return;
  if (IsReady()) glDisable(GL_DEPTH_TEST);
  depth_test_on_ = 0;
  // An explicit switch-off during 2D outlasts it: with this flag cleared, RestoreAfter2D leaves
  // the depth test off.
  depth_off_for_2d_ = 0;
}

char EngDeviceGL::TurnOffDepthBufferIfNeeded() {
  if (!depth_buffer_in_use_ || !depth_test_on_) return 0;
  glDisable(GL_DEPTH_TEST);
  depth_test_on_ = 0;
  depth_off_for_2d_ = 0;
  return 1;
}

void EngDeviceGL::ShowTwoSidedPolygons(char two_sided) {
  if (!IsReady()) return;
  if (two_sided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  two_sided_ = two_sided;
}

// Unlike the other "IfNeeded" methods it answers the previous setting, which the caller can pass
// back later to restore it.
char EngDeviceGL::ShowTwoSidedPolygonsIfNeeded(char two_sided) {
  char before = two_sided_;
  if (IsReady() && two_sided != two_sided_) ShowTwoSidedPolygons(two_sided);
  return before;
}

void EngDeviceGL::SetPolygonDrawOrder(char counter_clockwise) {
  // Stored even when the device is not ready; MiscResetVariables applies it later.
  front_ccw_ = counter_clockwise;
  if (IsReady()) glFrontFace(counter_clockwise ? GL_CCW : GL_CW);
}

// ---- blending

void EngDeviceGL::EnableSpecificBlending(int source, int destination) {
  if (source != blend_source_ || destination != blend_destination_) {
    blend_source_ = source;
    blend_destination_ = destination;
    glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
  }
  if (!blending_on_) {
    glEnable(GL_BLEND);
    blending_on_ = 1;
  }
}

void EngDeviceGL::EnableBlendingType(int type) {
  if (!IsReady()) return;
  if (type < 0 || type >= ENG_NUM_BLEND_TYPES) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid Type %d", type);
    return;
  }
  EnableSpecificBlending(static_cast<int>(kBlendTypes[type][0]), static_cast<int>(kBlendTypes[type][1]));
}

void EngDeviceGL::DisableBlending() {
  if (!blending_on_) return;
  glDisable(GL_BLEND);
  blending_on_ = 0;
}

char EngDeviceGL::GetBlendingState(char* on, int* source, int* destination) {
  if (on) *on = blending_on_;
  if (source) *source = blend_source_;
  if (destination) *destination = blend_destination_;
  return blending_on_;
}

void EngDeviceGL::SetBlendingState(char on, int source, int destination) {
  if (on) {
    EnableSpecificBlending(source, destination);
  } else {
    DisableBlending();
  }
}

// Changes the mirror alone. The values must describe what OpenGL really has, or later blending
// calls will be skipped when they are needed.
void EngDeviceGL::OverwriteBlendingFlags(char on, int source, int destination) {
  blending_on_ = on;
  blend_source_ = source;
  blend_destination_ = destination;
}

// Nonzero saves, zero restores. A second save is refused and keeps the first state. If blending
// was off when saved, the restore only disables it and leaves the factors alone.
char EngDeviceGL::SaveOrRestoreBlendingState(char save) {
  BlendSlot& slot = blend_slot;
  if (save) {
    if (slot.saved) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Already saved");
      return 0;
    }
    slot.saved = 1;
    slot.on = blending_on_;
    slot.source = blend_source_;
    slot.destination = blend_destination_;
    return 1;
  }
  if (!slot.saved) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not saved");
    return 0;
  }
  if (slot.on) {
    EnableSpecificBlending(slot.source, slot.destination);
  } else {
    DisableBlending();
  }
  slot.saved = 0;
  return 1;
}

char EngDeviceGL::SaveOrRestoreBlendingLightingAnd2DStates(char save) {
  BlendSlot& slot = blend_lighting_2d_slot;
  if (save) {
    if (slot.saved) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Already saved");
      return 0;
    }
    slot.saved = 1;
    slot.on = blending_on_;
    slot.source = blend_source_;
    slot.destination = blend_destination_;
    slot.lighting_on = lighting_on_;
    slot.prepared_2d = prepared_2d_;
    return 1;
  }
  if (!slot.saved) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not saved");
    return 0;
  }
  if (slot.on) {
    EnableSpecificBlending(slot.source, slot.destination);
  } else {
    DisableBlending();
  }
  // 2D mode comes before lighting because RestoreAfter2D may turn lighting on; the comparison
  // below then corrects it. PrepareFor2D(0) leaves lighting as it is.
  if (slot.prepared_2d && !prepared_2d_) {
    if (IsReady()) PrepareFor2D(0);
  } else if (!slot.prepared_2d && prepared_2d_) {
    RestoreAfter2D();
  }
  if (slot.lighting_on != lighting_on_) {
    if (slot.lighting_on) {
      glEnable(GL_LIGHTING);
    } else {
      glDisable(GL_LIGHTING);
    }
    lighting_on_ = slot.lighting_on;
  }
  slot.saved = 0;
  return 1;
}

// ---- colour and specular

char EngDeviceGL::SetCurrentColourWhite(char check) {
  if (check) {
    GLfloat c[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_COLOR, c);
    if (c[0] == 1.0f && c[1] == 1.0f && c[2] == 1.0f && c[3] == 1.0f) return 0;
    DebugErrorAlt(__PRETTY_FUNCTION__, "Current colour was: [ %f, %f, %f, %f ].", c[0], c[1], c[2], c[3]);
  }
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  return 1;
}

char EngDeviceGL::DrawSpecularHighlightsOnTopOfTexture(char setting) {
  if (gl_version_ < 1.2f && !(glew_initialised && GLEW_EXT_separate_specular_color)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported for your GL version %.1f", gl_version_);
    if (!(glew_initialised && glewIsSupported("GL_EXT_separate_specular_color"))) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Not supported for your GL version %.1f (B)", gl_version_);
      return 0;
    }
  }
  // A negative setting keeps the stored choice and just sends it again. With separate specular,
  // highlights are added after texturing, so a dark texture does not dim them.
  if (setting >= 0) specular_on_top_ = setting;
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular_on_top_ ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
  return 1;
}
