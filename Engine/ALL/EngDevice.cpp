/*
 * Passes drawing calls (viewport, crop, 2D mode, lighting, depth buffer, blending, clear colour)
 * from EngDevice to one shared OpenGL back end and manages that back end's lifetime. Create builds
 * it and publishes the device in eng_main_device; Destroy takes both away again. Most other
 * methods fetch the back end through GetGL on each call, so while there is none, setters do
 * nothing and queries answer 0 or null. No drawing state is kept here; what this layer adds is
 * null handling and conversion for Dimension arguments. The free functions at the top fill
 * viewport structs and need no device.
 */
#include "EngDevice.h"

#include "EngDebug.h"
#include "EngDeviceGL.h"
#include "EngMath.h"
#include "EngProgram.h"
#include "EngWindow.h"

// Non-null only between a successful Create and the Destroy of the same device, so it can be
// tested to see whether a device is up.
EngDevice* eng_main_device = nullptr;
// Allocated in EngDevice::Create and deleted in EngDevice::Destroy. One global serves every
// EngDevice, so a copy of this pointer must not be kept across Destroy.
EngDeviceGL* eng_main_device_gl = nullptr;
char eng_gl_3d_setup = 0;

// Leaves a small 99 by 99 area at the origin with the full 0 to 1 depth range, not a zero size and
// not the window's size. Callers that need the real size must set it afterwards.
void EngDeviceResetViewportStruct(EngDeviceViewport* viewport) {
  if (!viewport) return;
  viewport->x = 0;
  viewport->y = 0;
  viewport->width = 99;
  viewport->height = 99;
  viewport->min_depth = 0.0f;
  viewport->max_depth = 1.0f;
}

// Takes the numbers as they are, with no scaling and no range check; the depth range is put back
// to 0 to 1 whatever the struct held before.
void EngDeviceSetViewportStructToSize(EngDeviceViewport* viewport, int x, int y, int width, int height) {
  if (!viewport) return;
  viewport->x = x;
  viewport->y = y;
  viewport->width = width;
  viewport->height = height;
  viewport->min_depth = 0.0f;
  viewport->max_depth = 1.0f;
}

// Scales by the window ratios as they are at the time of the call; a later ratio change does not
// update the struct. With an x ratio of 1.5 and a y ratio of 2, x 20, width 100 and height 50
// become 30, 150 and 100. Each value is rounded on its own.
void EngDeviceSetViewportStructToSizeRatioed(EngDeviceViewport* viewport, int x, int y, int width, int height) {
  if (!viewport) return;
  EngDeviceSetViewportStructToSize(viewport, EngMathRound(x * eng_main_window_x_ratio),
                                   EngMathRound(y * eng_main_window_y_ratio),
                                   EngMathRound(width * eng_main_window_x_ratio),
                                   EngMathRound(height * eng_main_window_y_ratio));
}

EngDevice::EngDevice(EngWindow* window) : window_(window) {}

// created_ is set only at the end of a successful Create, so an object that never got that far
// leaves the shared back end alone.
EngDevice::~EngDevice() {
  if (created_) Destroy();
}

// The single gate for all forwarding: it yields null unless the device type is 1, even if a back
// end object exists. The type is read anew each time, so a change takes effect on the next call.
EngDeviceGL* EngDevice::GetGL() { return eng_main_device_type == 1 ? eng_main_device_gl : nullptr; }

// Returns 1 only when the back end's own Create succeeded. Device types other than 1 are refused
// before anything is allocated.
char EngDevice::Create(char windowed, int width, int height, int bit_depth, int refresh_rate) {
  // Cleared first so that each early return below leaves no main device published.
  eng_main_device = nullptr;
  if (eng_main_device_type != 1) return 0;
  // An existing back end is reused, so calling this again does not allocate a second one. The
  // global is set before the back end's Create runs, so GetGL can already hand it out during that
  // call; IsReady is the test for whether it can be used.
  if (!eng_main_device_gl) eng_main_device_gl = new EngDeviceGL(this);
  if (!eng_main_device_gl->Create(windowed, width, height, bit_depth, refresh_rate)) return 0;
  // Defaults are applied only once the back end reports ready. If it does not, they are skipped
  // and Create still returns 1. eng_main_device is still null while they are applied.
  if (EngDeviceGL::IsReady()) eng_main_device_gl->SetDefaultSettings();
  created_ = 1;
  eng_main_device = this;
  return 1;
}

// Can be called twice: the second call finds the back end null and the flags already cleared, and
// changes nothing.
void EngDevice::Destroy() {
  if (eng_main_device_gl) {
    // Runs while the back end and its global pointer are still in place, so code reached from here
    // can still go through GetGL. It has to come before Destroy and the delete.
    eng_main_device_gl->GraphicsBeingDestroyed();
    eng_main_device_gl->Destroy();
    delete eng_main_device_gl;
    eng_main_device_gl = nullptr;
  }
  // Keeps the destructor from running Destroy again after an explicit call.
  created_ = 0;
  // Another device may have become the main one through its own Create; its pointer is then left
  // as it is.
  if (eng_main_device == this) eng_main_device = nullptr;
}

// Stricter than GetGL being non-null: the back end must exist and must also report itself ready.
char EngDevice::IsReady() { return (GetGL() && EngDeviceGL::IsReady()) ? 1 : 0; }

// Takes no size, so the back end has to find the new one itself. Without a back end the resize is
// ignored.
void EngDevice::WindowResized() { SetFullViewportSize(); }

int EngDevice::GetFullScreenRefreshRate() {
  DebugStandardError(__PRETTY_FUNCTION__, NIMP);
  return 0;
}

// Hands the teardown to the window instead of calling Destroy here. A device built without a
// window only logs the call.
void EngDevice::WindowDestroyed_GL() {
  DebugInfoAlt(__PRETTY_FUNCTION__, "1");
  if (window_) window_->DestroyGraphicsDevice();
}

char EngDevice::UseCurrentContext_GL() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->UseCurrentContext() : 0;
}

// Copies the viewport, so later changes do not show in the caller's struct. When there is no
// current viewport, out is left untouched; fill it beforehand if it will be read regardless.
void EngDevice::GetCurrentViewport(EngDeviceViewport* out) {
  EngDeviceViewport* v = GetCurrentViewport();
  if (out && v) *out = *v;
}

// A null area means the full screen here and in the two Ratioed forms below.
void EngDevice::SetViewportToSize(const Dimension* area) {
  if (!area) {
    SetViewportFullScreen();
    return;
  }
  // The casts cut fractions toward zero rather than rounding: 10.9 becomes 10, and a width of 99.9
  // becomes 99.
  SetViewportToSize(static_cast<int>(area->x), static_cast<int>(area->y), static_cast<int>(area->width),
                    static_cast<int>(area->height));
}

void EngDevice::SetViewportToSizeRatioed(const Dimension* area) {
  if (!area) {
    SetViewportFullScreen();
    return;
  }
  // Passes the values on uncut as floats; unlike the struct helper above, no ratio is applied at
  // this level.
  SetViewportToSizeRatioed(area->x, area->y, area->width, area->height);
}

void EngDevice::SetViewportToSizeWithOrientationRatioed(const Dimension* area) {
  if (!area) {
    SetViewportFullScreen();
    return;
  }
  SetViewportToSizeWithOrientationRatioed(area->x, area->y, area->width, area->height);
}

// For the crop calls a null area means no change, in contrast to the viewport calls: it neither
// crops to the full screen nor turns an active crop off. Use TurnOffCrop for that.
void EngDevice::CropToAreaRatioed(const Dimension* area) {
  if (area) CropToAreaRatioed(area->x, area->y, area->width, area->height);
}

void EngDevice::CropToAreaInViewportRatioed(const Dimension* area) {
  if (area) CropToAreaInViewportRatioed(area->x, area->y, area->width, area->height);
}

void EngDevice::CropToArea(const Dimension* area) {
  if (area) {
    CropToArea(static_cast<int>(area->x), static_cast<int>(area->y), static_cast<int>(area->width),
               static_cast<int>(area->height));
  }
}

// ---- forwarding to the OpenGL back end

char EngDevice::BeginRendering() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->BeginRendering() : 0;
}

char EngDevice::BeginRenderingIfNeeded() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->BeginRenderingIfNeeded() : 0;
}

void EngDevice::EndRendering() {
  if (EngDeviceGL* gl = GetGL()) gl->EndRendering();
}

char EngDevice::IsRenderingOn() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->IsRenderingOn() : 0;
}

void EngDevice::SwapBuffers() {
  if (EngDeviceGL* gl = GetGL()) gl->SwapBuffers();
}

void EngDevice::PresentOnlyRectAtNextSwap(int x, int y, int width, int height) {
  if (EngDeviceGL* gl = GetGL()) gl->PresentOnlyRectAtNextSwap(x, y, width, height);
}

char EngDevice::BackBufferHoldsLastFrame() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->BackBufferHoldsLastFrame() : 0;
}

void EngDevice::SetClearColour(float r, float g, float b) {
  if (EngDeviceGL* gl = GetGL()) gl->SetClearColour(r, g, b);
}

void EngDevice::SetClearColour(const ColourRGB* colour) {
  if (EngDeviceGL* gl = GetGL()) gl->SetClearColour(colour);
}

// Without a back end nothing is written to colour, and there is no return value to tell; the same
// holds for the three-float form.
void EngDevice::GetClearColour(ColourRGB* colour) {
  if (EngDeviceGL* gl = GetGL()) gl->GetClearColour(colour);
}

void EngDevice::GetClearColour(float* r, float* g, float* b) {
  if (EngDeviceGL* gl = GetGL()) gl->GetClearColour(r, g, b);
}

void EngDevice::ClearScreen() {
  if (EngDeviceGL* gl = GetGL()) gl->ClearScreen();
}

void EngDevice::ClearScreenAndDepthBuffers() {
  if (EngDeviceGL* gl = GetGL()) gl->ClearScreenAndDepthBuffers();
}

void EngDevice::ClearScreenBuffer() {
  if (EngDeviceGL* gl = GetGL()) gl->ClearScreenBuffer();
}

void EngDevice::ClearDepthBuffer() {
  if (EngDeviceGL* gl = GetGL()) gl->ClearDepthBuffer();
}

void EngDevice::ForceClearDepthBuffer() {
  if (EngDeviceGL* gl = GetGL()) gl->ForceClearDepthBuffer();
}

void EngDevice::SetFullViewportSize() {
  if (EngDeviceGL* gl = GetGL()) gl->SetFullViewportSize();
}

void EngDevice::SetViewportFullScreen() {
  if (EngDeviceGL* gl = GetGL()) gl->SetViewportFullScreen();
}

void EngDevice::SetViewportToSize(int x, int y, int width, int height) {
  if (EngDeviceGL* gl = GetGL()) gl->SetViewportToSize(x, y, width, height);
}

void EngDevice::SetViewportToSizeRatioed(float x, float y, float width, float height) {
  if (EngDeviceGL* gl = GetGL()) gl->SetViewportToSizeRatioed(x, y, width, height);
}

void EngDevice::SetViewportToSizeWithOrientationRatioed(float x, float y, float width, float height) {
  if (EngDeviceGL* gl = GetGL()) gl->SetViewportToSizeWithOrientationRatioed(x, y, width, height);
}

// The pointer goes on unchecked. Null is not turned into full screen here as it is for a
// Dimension.
void EngDevice::SetViewportToViewportStruct(const EngDeviceViewport* viewport) {
  if (EngDeviceGL* gl = GetGL()) gl->SetViewportToViewportStruct(viewport);
}

void EngDevice::SetViewportToViewportStructRatioed(const EngDeviceViewport* viewport) {
  if (EngDeviceGL* gl = GetGL()) gl->SetViewportToViewportStructRatioed(viewport);
}

void EngDevice::SetViewportToViewportStructWithOrientationRatioed(const EngDeviceViewport* viewport) {
  if (EngDeviceGL* gl = GetGL()) gl->SetViewportToViewportStructWithOrientationRatioed(viewport);
}

EngDeviceViewport* EngDevice::GetFullScreenViewport() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetFullScreenViewport() : nullptr;
}

// Gives the back end's own pointer, not a copy, so it must not be used after Destroy. The overload
// that takes an out struct is the way to keep the values.
EngDeviceViewport* EngDevice::GetCurrentViewport() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetCurrentViewport() : nullptr;
}

char EngDevice::IsViewportFullScreen() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->IsViewportFullScreen() : 0;
}

void EngDevice::CropToAreaRatioed(float x, float y, float width, float height) {
  if (EngDeviceGL* gl = GetGL()) gl->CropToAreaRatioed(x, y, width, height);
}

void EngDevice::CropToAreaInViewportRatioed(float x, float y, float width, float height) {
  if (EngDeviceGL* gl = GetGL()) gl->CropToAreaInViewportRatioed(x, y, width, height);
}

void EngDevice::CropToArea(int x, int y, int width, int height) {
  if (EngDeviceGL* gl = GetGL()) gl->CropToArea(x, y, width, height);
}

char EngDevice::IsCropOn() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->IsCropOn() : 0;
}

// Check the result before reading box: with no back end it is 0 and box is not written.
char EngDevice::GetCropBox(int* box) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetCropBox(box) : 0;
}

void EngDevice::TurnOffCrop() {
  if (EngDeviceGL* gl = GetGL()) gl->TurnOffCrop();
}

void EngDevice::PrepareFor2D(char turn_off_lighting) {
  if (EngDeviceGL* gl = GetGL()) gl->PrepareFor2D(turn_off_lighting);
}

void EngDevice::PrepareFor2DWithOrientation(char turn_off_lighting) {
  if (EngDeviceGL* gl = GetGL()) gl->PrepareFor2DWithOrientation(turn_off_lighting);
}

// Unlike PrepareFor2D, this form reports a result, which is the back end's answer passed on
// unchanged.
char EngDevice::PrepareFor2DIfNeeded(char turn_off_lighting) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->PrepareFor2DIfNeeded(turn_off_lighting) : 0;
}

char EngDevice::PrepareFor2DWithOrientationIfNeeded(char turn_off_lighting) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->PrepareFor2DWithOrientationIfNeeded(turn_off_lighting) : 0;
}

void EngDevice::RestoreAfter2D() {
  if (EngDeviceGL* gl = GetGL()) gl->RestoreAfter2D();
}

char EngDevice::RestoreAfter2DIfNeeded() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->RestoreAfter2DIfNeeded() : 0;
}

char EngDevice::Is2dPrepared() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->Is2dPrepared() : 0;
}

// 0 does not prove that lighting was switched off, since a missing back end gives the same answer.
char EngDevice::IsLightingOn() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->IsLightingOn() : 0;
}

void EngDevice::TurnOnLighting() {
  if (EngDeviceGL* gl = GetGL()) gl->TurnOnLighting();
}

void EngDevice::TurnOffLighting() {
  if (EngDeviceGL* gl = GetGL()) gl->TurnOffLighting();
}

char EngDevice::TurnOnLightingIfNeeded() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->TurnOnLightingIfNeeded() : 0;
}

char EngDevice::TurnOffLightingIfNeeded() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->TurnOffLightingIfNeeded() : 0;
}

void EngDevice::UseDepthBuffer(char use) {
  if (EngDeviceGL* gl = GetGL()) gl->UseDepthBuffer(use);
}

char EngDevice::IsDepthBufferOn() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->IsDepthBufferOn() : 0;
}

void EngDevice::TurnOnDepthBuffer() {
  if (EngDeviceGL* gl = GetGL()) gl->TurnOnDepthBuffer();
}

void EngDevice::TurnOffDepthBuffer() {
  if (EngDeviceGL* gl = GetGL()) gl->TurnOffDepthBuffer();
}

char EngDevice::TurnOffDepthBufferIfNeeded() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->TurnOffDepthBufferIfNeeded() : 0;
}

char EngDevice::AreTwoSidedPolygonsOn() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->AreTwoSidedPolygonsOn() : 0;
}

void EngDevice::ShowTwoSidedPolygons(char two_sided) {
  if (EngDeviceGL* gl = GetGL()) gl->ShowTwoSidedPolygons(two_sided);
}

char EngDevice::ShowTwoSidedPolygonsIfNeeded(char two_sided) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->ShowTwoSidedPolygonsIfNeeded(two_sided) : 0;
}

void EngDevice::SetPolygonDrawOrder(char counter_clockwise) {
  if (EngDeviceGL* gl = GetGL()) gl->SetPolygonDrawOrder(counter_clockwise);
}

char EngDevice::SetCurrentColourWhite_GL(char check) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->SetCurrentColourWhite(check) : 0;
}

char EngDevice::DrawSpecularHighlightsOnTopOfTexture_GL(char setting) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->DrawSpecularHighlightsOnTopOfTexture(setting) : 0;
}

void EngDevice::SetMaxTextureSizeForLoadingImages_GL(int size) {
  if (EngDeviceGL* gl = GetGL()) gl->SetMaxTextureSizeForLoadingImages(size);
}

void EngDevice::SupportLuminanceOnlyTextures_GL(char on) {
  if (EngDeviceGL* gl = GetGL()) gl->SupportLuminanceOnlyTextures(on);
}

char EngDevice::AreLuminanceOnlyTexturesSupported_GL() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->AreLuminanceOnlyTexturesSupported() : 0;
}

void EngDevice::MiscInitVars() {
  if (EngDeviceGL* gl = GetGL()) gl->MiscInitVars();
}

void EngDevice::MiscResetVariables() {
  if (EngDeviceGL* gl = GetGL()) gl->MiscResetVariables();
}

void EngDevice::EnableBlendingType(int type) {
  if (EngDeviceGL* gl = GetGL()) gl->EnableBlendingType(type);
}

void EngDevice::EnableSpecificBlending(int source, int destination) {
  if (EngDeviceGL* gl = GetGL()) gl->EnableSpecificBlending(source, destination);
}

void EngDevice::DisableBlending() {
  if (EngDeviceGL* gl = GetGL()) gl->DisableBlending();
}

char EngDevice::IsBlendingEnabled() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->IsBlendingEnabled() : 0;
}

// With no back end this returns 0 and none of the three outputs is written, so they must not be
// passed on to SetBlendingState without checking the result.
char EngDevice::GetBlendingState(char* on, int* source, int* destination) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetBlendingState(on, source, destination) : 0;
}

void EngDevice::SetBlendingState(char on, int source, int destination) {
  if (EngDeviceGL* gl = GetGL()) gl->SetBlendingState(on, source, destination);
}

// One flag selects the direction: non-zero save asks for a save, 0 for a restore. The saved values
// are not held in this class.
char EngDevice::SaveOrRestoreBlendingState(char save) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->SaveOrRestoreBlendingState(save) : 0;
}

char EngDevice::SaveOrRestoreBlendingLightingAnd2DStates(char save) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->SaveOrRestoreBlendingLightingAnd2DStates(save) : 0;
}

void EngDevice::OverwriteBlendingFlags(char on, int source, int destination) {
  if (EngDeviceGL* gl = GetGL()) gl->OverwriteBlendingFlags(on, source, destination);
}
