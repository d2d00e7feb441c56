// The fixed-function OpenGL back end behind EngDevice. It keeps a shadow of
// the render state it controls (lighting, depth test, culling, blending, 2D
// mode, crop, clear colour) so that redundant OpenGL calls are skipped, state
// can be saved and restored, and everything is applied again to a new context.
// The context itself is the platform layer's (the _MAC methods).
#pragma once

#include <vector>

#include "EngDevice.h"
#include "EngMath.h"
#include "EngTypes.h"

extern int EDEV_BLEND_ZERO, EDEV_BLEND_ONE, EDEV_BLEND_SRC_COLOUR, EDEV_BLEND_INV_SRC_COLOUR,
    EDEV_BLEND_SRC_ALPHA, EDEV_BLEND_INV_SRC_ALPHA, EDEV_BLEND_DEST_ALPHA, EDEV_BLEND_INV_DEST_ALPHA,
    EDEV_BLEND_DEST_COLOUR, EDEV_BLEND_INV_DEST_COLOUR, EDEV_BLEND_SRC_ALPHA_SATURATE;

enum { ENG_NUM_BLEND_TYPES = 19 };
// The OpenGL source and destination factor of an engine blend type; 0 for a type outside 0 to 18.
char EngDeviceGLGetBlendTypeFactors(int type, int* source, int* destination);

// Reports a pending OpenGL error under the caller's name ("%s : OpenGL error:
// %s%s"); at most 100 reports per process. With only_when_ready set and the
// device not ready, answers 1 without asking OpenGL. 1 = no error.
char EngUtilsGL_ErrorCheck(const char* func, const char* what, char only_when_ready);
void EngUtilsGL_ResetErrorBudget(int budget);  // tests

void EngDeviceGL_SetMatricesToIdentitiyAndPushThem();
void EngDeviceGL_PopMatrices();
void EngDeviceGL_ClearScreenBuffer();

class EngDeviceGL {
 public:
  explicit EngDeviceGL(EngDevice* owner);
  ~EngDeviceGL();

  void MiscInitVars();
  char Create(char windowed, int width, int height, int bit_depth, int refresh_rate);
  void SetDefaultSettings();
  char MiscInitGlew();
  void MiscResetVariables();
  void GraphicsBeingDestroyed();
  void Destroy();
  static char IsReady();
  EngDevice* GetOwner() { return owner_; }

  void SetMaxTextureSizeForLoadingImages(int size) { texture_size_limit_ = size; }
  void SupportLuminanceOnlyTextures(char on) { luminance_textures_ = on; }
  char AreLuminanceOnlyTexturesSupported() const { return luminance_textures_; }
  int GetMaxTextureSize() const { return max_texture_size_; }
  int GetTextureSizeLimitForLoadingImages() const { return texture_size_limit_; }
  char ArePowerOfTwoTexturesNeeded() const { return power_of_two_; }
  float GetGLVersion() const { return gl_version_; }

  // Frame.
  char BeginRendering();
  char BeginRenderingIfNeeded();
  void EndRendering();
  char IsRenderingOn();
  void SwapBuffers();
  // The next swap shows only this rectangle of the frame (window pixels from
  // the bottom left) and leaves the back buffer as drawn, where the platform
  // can; otherwise it swaps the whole frame. Until the swap, drawing is
  // cropped to the rectangle.
  void PresentOnlyRectAtNextSwap(int x, int y, int width, int height);
  // The last frame was shown that way: the back buffer still holds it.
  char BackBufferHoldsLastFrame() const { return back_buffer_kept_; }

  // Clearing.
  void SetClearColour(float r, float g, float b);
  void SetClearColour(const ColourRGB* colour);
  void GetClearColour(ColourRGB* colour);
  void GetClearColour(float* r, float* g, float* b);
  void ClearScreen();
  void ClearScreenAndDepthBuffers();
  void ClearScreenBuffer();
  void ClearDepthBuffer();
  void ForceClearDepthBuffer();

  // Viewports and crop.
  void SetFullViewportSize();
  void SetViewportFullScreen();
  void SetViewportToSize(int x, int y, int width, int height);
  void SetViewportToSizeRatioed(float x, float y, float width, float height);
  void SetViewportToSizeWithOrientationRatioed(float x, float y, float width, float height);
  void SetViewportToViewportStruct(const EngDeviceViewport* viewport);
  void SetViewportToViewportStructRatioed(const EngDeviceViewport* viewport);
  void SetViewportToViewportStructWithOrientationRatioed(const EngDeviceViewport* viewport);
  EngDeviceViewport* GetFullScreenViewport() { return &full_viewport_; }
  EngDeviceViewport* GetCurrentViewport() { return full_viewport_in_force_ ? &full_viewport_ : &current_viewport_; }
  char IsViewportFullScreen() const { return full_viewport_in_force_; }
  void CropToAreaRatioed(float x, float y, float width, float height);
  void CropToAreaInViewportRatioed(float x, float y, float width, float height);
  void CropToArea(int x, int y, int width, int height);
  char IsCropOn() const { return crop_on_; }
  // The crop in force as window pixels (x, y, width, height from the bottom
  // left); 0 when none is.
  char GetCropBox(int* box) const;
  void TurnOffCrop();

  // 2D.
  void PrepareFor2D(char turn_off_lighting);
  void PrepareFor2DWithOrientation(char turn_off_lighting);
  char PrepareFor2DIfNeeded(char turn_off_lighting);
  char PrepareFor2DWithOrientationIfNeeded(char turn_off_lighting);
  void RestoreAfter2D();
  char RestoreAfter2DIfNeeded();
  char Is2dPrepared() const { return prepared_2d_; }
  // Nothing calls it and its two switches have no defined meaning, so it
  // does nothing; PushAllMatrices and PopAllMatrices do the saving.
  void PushPopMatricesAndLighting(char, char) {}

  // Lighting, depth and faces.
  char IsLightingOn() const { return lighting_on_; }
  void TurnOnLighting();
  void TurnOffLighting();
  char TurnOnLightingIfNeeded();
  char TurnOffLightingIfNeeded();
  void UseDepthBuffer(char use);
  char IsDepthBufferOn() const { return depth_test_on_; }
  void TurnOnDepthBuffer();
  void TurnOffDepthBuffer();
  char TurnOffDepthBufferIfNeeded();
  void ShowTwoSidedPolygons(char two_sided);
  char ShowTwoSidedPolygonsIfNeeded(char two_sided);
  char AreTwoSidedPolygonsOn() const { return two_sided_; }
  void SetPolygonDrawOrder(char counter_clockwise);

  // Blending.
  void EnableBlendingType(int type);
  void EnableSpecificBlending(int source, int destination);
  void DisableBlending();
  char IsBlendingEnabled() const { return blending_on_; }
  char GetBlendingState(char* on, int* source, int* destination);
  void SetBlendingState(char on, int source, int destination);
  char SaveOrRestoreBlendingState(char save);
  char SaveOrRestoreBlendingLightingAnd2DStates(char save);
  void OverwriteBlendingFlags(char on, int source, int destination);

  char SetCurrentColourWhite(char check);
  char DrawSpecularHighlightsOnTopOfTexture(char setting);

  // The camera's matrices: the projection in force (perspective x view), its
  // parts, and the projection saved by 2D set-up.
  EngMatrix* GetProjectionMatrix() { return &projection_; }
  EngMatrix* GetPerspectiveMatrix() { return &perspective_; }
  EngMatrix* GetViewMatrix() { return &view_; }
  float GetFieldOfView() const { return fov_; }
  float GetAspect() const { return aspect_; }
  float GetNearPlane() const { return near_plane_; }
  float GetFarPlane() const { return far_plane_; }

  // Camera, transforms and picking (EngCameraGL.cpp).
  void SetPerspectiveFOV(float degrees, char update);
  float GetPerspectiveFOV() const { return fov_; }
  void SetPerspectiveAspect(float aspect, char update);
  float GetPerspectiveAspect() const { return aspect_; }
  void SetPerspectiveNearAndFarPlanes(float near_plane, float far_plane, char update);
  void GetPerspectiveNearAndFarPlanes(float* near_plane, float* far_plane);
  void UpdatePerspectiveMatrix();
  void SetupLookAtView(const Vector3d* eye, const Vector3d* target);
  void SetupLookAtViewInvUp(const Vector3d* eye, const Vector3d* target);
  void SetupLookAtViewAxisUp(const Vector3d* eye, const Vector3d* target, const Vector3d* up);
  void SetupLookAtViewAxisUpLH(const Vector3d* eye, const Vector3d* target, const Vector3d* up);
  void SetupLookAtViewForOrientation(const Vector3d* eye, const Vector3d* target);
  void SetProjectionMatrixFor2D();
  void SetProjectionMatrixToMatrix(const EngMatrix* matrix);
  void SetProjectionMatrixToCurrent();
  void GetProjectionMatrix(EngMatrix* out);
  void GetViewMatrix(EngMatrix* out);
  void GetPerspectiveMatrix(EngMatrix* out);
  void PushTransformMatrix();
  void PopTransformMatrix();
  int GetTransformPushDepth() const { return transform_push_depth_; }
  // Saves (restores) the projection, the view and the model transform
  // together; a pop without a push logs "Too many pops".
  void PushAllMatrices();
  void PopAllMatrices();
  int GetAllMatricesPushDepth() const { return static_cast<int>(saved_all_.size()); }
  void SetTransformMatrixIdentity();
  void SetTransformMatrixPos(float x, float y, float z);
  void SetTransformMatrixRot(float x, float y, float z);
  void SetTransformMatrixRotDeg(float x, float y, float z);
  void SetTransformMatrixPosRot(float px, float py, float pz, float rx, float ry, float rz);
  void SetTransformMatrixPosRotZDeg(float px, float py, float pz, float z_degrees);
  void SetTransformMatrixPosScale(float px, float py, float pz, float sx, float sy, float sz);
  void SetTransformMatrixPosRotScale(float px, float py, float pz, float rx, float ry, float rz, float sx, float sy,
                                     float sz);
  void SetTransformMatrixPosScaleRot(float px, float py, float pz, float sx, float sy, float sz, float rx, float ry,
                                     float rz);
  void SetTransformMatrixXScaleZRotPos(float x_scale, float z_degrees, float px, float py, float pz);
  void SetTransformMatrixPos(const Vector3d* pos);
  void SetTransformMatrixRot(const Vector3d* rot);
  void SetTransformMatrixPosRot(const Vector3d* pos, const Vector3d* rot);
  void SetTransformMatrixPosRotDeg(const Vector3d* pos, const Vector3d* rot);
  void SetTransformMatrixPosRotZyx(const Vector3d* pos, const Vector3d* rot);
  void SetTransformMatrixPosRotZyxDeg(const Vector3d* pos, const Vector3d* rot);
  void SetTransformMatrixPosRotScale(const Vector3d* pos, const Vector3d* rot, const Vector3d* scale);
  void SetTransformMatrixPosRotScaleDeg(const Vector3d* pos, const Vector3d* rot, const Vector3d* scale);
  void SetTransformMatrix(const EngMatrix* matrix);
  void GetTransformMatrix(EngMatrix* out);
  void MultTransformMatrixResetToIdentity(char unused);
  void MultTransformMatrixPos(float x, float y, float z, char unused);
  void MultTransformMatrixRot(float x, float y, float z, char unused);
  void MultTransformMatrixRotX(float angle, char unused);
  void MultTransformMatrixRotY(float angle, char unused);
  void MultTransformMatrixRotZ(float angle, char unused);
  void MultTransformMatrixScale(float x, float y, float z, char unused);
  void SetTransformMatrixIdentityWithOrientation();
  char GetScreenPointInViewportStruct(const EngDeviceViewport* viewport, float px, float py, float h, float* x,
                                      float* y);
  char GetScreenPointInFullScreen(float px, float py, float h, float* x, float* y);
  char GetScreenPointInCurrentViewport(float px, float py, float h, float* x, float* y);
  char GetScreenPointInViewportStructXZ(const EngDeviceViewport* viewport, float px, float py, float h, float* x,
                                        float* z);
  char GetScreenPointInViewportStructYZ(const EngDeviceViewport* viewport, float px, float py, float h, float* y,
                                        float* z);
  char Convert3DPointTo2D(const Vector3d* point, Vector2d* out, char ratioed);

  // Platform layer (Engine/MAC).
  void SetupInitVars();
  char SetupCreate(char windowed, int width, int height, int bit_depth, int refresh_rate);
  void SetupDestroy();
  char NSOpenGLSetupContext_MAC();
  void NSOpenGLSetupView_MAC();
  void NSOpenGLSwapBuffers_MAC();
  char NSOpenGLPresentRect_MAC(int x, int y, int width, int height);
  char UseCurrentContext();
  void NSOpenGLExit_MAC();
  void* pixel_format = nullptr;  // platform handles
  void* context = nullptr;
  unsigned int scale_framebuffer = 0;   // full screen: the engine-sized target, scaled at each swap
  unsigned int scale_renderbuffers[2] = {0, 0};

 private:
  void ApplyViewport(int x, int y, int width, int height);
  void CropBox(int x, int y, int width, int height);
  void DoPrepareFor2D(char turn_off_lighting, const EngMatrix* projection, const char* func);

  EngDevice* owner_;
  char specular_on_top_ = 0;
  float gl_version_ = 1.0f;
  EngDeviceViewport full_viewport_{};
  EngDeviceViewport current_viewport_{};
  char crop_on_ = 0;
  int crop_box_[4] = {0, 0, 0, 0};
  float clear_colour_[3] = {0.0f, 0.0f, 0.0f};
  char lighting_off_for_2d_ = 0;
  char depth_off_for_2d_ = 0;
  char full_viewport_in_force_ = 1;
  float fov_ = 45.0f, aspect_ = 1.0f, near_plane_ = 0.01f, far_plane_ = 100.0f;
  char depth_buffer_in_use_ = 1;
  char prepared_2d_ = 0;
  char lighting_on_ = 1;
  char depth_test_on_ = 1;
  char front_ccw_ = 1;
  char two_sided_ = 0;
  char rendering_ = 0;
  char present_rect_next_ = 0;
  int present_rect_[4] = {0, 0, 0, 0};
  char back_buffer_kept_ = 0;
  int transform_push_depth_ = 0;
  int blend_source_ = -1, blend_destination_ = -1;
  char blending_on_ = 0;
  int max_texture_size_ = 256;
  int texture_size_limit_ = 0;
  char luminance_textures_ = 0;
  char power_of_two_ = 1;
  EngMatrix perspective_, view_, projection_, saved_projection_;
  struct SavedMatrices {
    EngMatrix projection, view;
    float modelview[16];
  };
  std::vector<SavedMatrices> saved_all_;
};
