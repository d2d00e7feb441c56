// The graphics device facade. Every drawing module reaches the graphics system
// through eng_main_device (null while no device exists); each operation tests
// the device kind and the OpenGL back end, then forwards to EngDeviceGL. With
// no back end, operations do nothing and queries answer 0.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class EngWindow;
class EngDeviceGL;

struct EngDeviceViewport {
  EngInt32 x, y;           // top-left corner in window pixels, y down
  EngInt32 width, height;
  float min_depth, max_depth;  // always 0 and 1
};

void EngDeviceResetViewportStruct(EngDeviceViewport* viewport);  // 0, 0, 99 x 99
void EngDeviceSetViewportStructToSize(EngDeviceViewport* viewport, int x, int y, int width, int height);
void EngDeviceSetViewportStructToSizeRatioed(EngDeviceViewport* viewport, int x, int y, int width, int height);


class EngDevice {
 public:
  explicit EngDevice(EngWindow* window);
  ~EngDevice();

  // Life cycle: Create makes the back end and its context from the window
  // globals (the arguments are not consulted); 0 on failure, already reported.
  char Create(char windowed, int width, int height, int bit_depth, int refresh_rate);
  void Destroy();
  char IsCreated() const { return created_; }
  char IsReady();
  void WindowResized();
  void GoingToBeDestroyed() {}
  int GetFullScreenRefreshRate();
  void WindowDestroyed_GL();
  char UseCurrentContext_GL();

  // Frame.
  char BeginRendering();
  char BeginRenderingIfNeeded();
  void EndRendering();
  char IsRenderingOn();
  void SwapBuffers();
  // The next swap shows only this rectangle (window pixels from the bottom
  // left) and keeps the back buffer, where the platform can (otherwise the
  // whole frame is swapped); until the swap, drawing is cropped to the
  // rectangle. BackBufferHoldsLastFrame: 1 when the last frame was shown
  // that way, so that the back buffer still holds it.
  void PresentOnlyRectAtNextSwap(int x, int y, int width, int height);
  char BackBufferHoldsLastFrame();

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

  // Viewports (top-left origin; ratioed forms in the 640 x 480 space).
  void SetFullViewportSize();
  void SetViewportFullScreen();
  void SetViewportToSize(int x, int y, int width, int height);
  void SetViewportToSizeRatioed(float x, float y, float width, float height);
  void SetViewportToSizeWithOrientationRatioed(float x, float y, float width, float height);
  // Dimension forms: truncated to whole pixels (ratioed: rounded); null means full screen.
  void SetViewportToSize(const Dimension* area);
  void SetViewportToSizeRatioed(const Dimension* area);
  void SetViewportToSizeWithOrientationRatioed(const Dimension* area);
  void SetViewportToViewportStruct(const EngDeviceViewport* viewport);
  void SetViewportToViewportStructRatioed(const EngDeviceViewport* viewport);
  void SetViewportToViewportStructWithOrientationRatioed(const EngDeviceViewport* viewport);
  EngDeviceViewport* GetFullScreenViewport();
  EngDeviceViewport* GetCurrentViewport();
  void GetCurrentViewport(EngDeviceViewport* out);
  char IsViewportFullScreen();

  // Cropping (scissor).
  void CropToAreaRatioed(float x, float y, float width, float height);
  void CropToAreaInViewportRatioed(float x, float y, float width, float height);
  void CropToArea(int x, int y, int width, int height);
  // Dimension forms: a null area does nothing.
  void CropToAreaRatioed(const Dimension* area);
  void CropToAreaInViewportRatioed(const Dimension* area);
  void CropToArea(const Dimension* area);
  char IsCropOn();
  // The crop in force as window pixels (x, y, width, height from the bottom
  // left); 0 when none is.
  char GetCropBox(int* box);
  void TurnOffCrop();

  // 2D drawing: identity matrices, depth test off.
  void PrepareFor2D(char turn_off_lighting);
  void PrepareFor2DWithOrientation(char turn_off_lighting);
  char PrepareFor2DIfNeeded(char turn_off_lighting);
  char PrepareFor2DWithOrientationIfNeeded(char turn_off_lighting);
  void RestoreAfter2D();
  char RestoreAfter2DIfNeeded();
  char Is2dPrepared();

  // Render state.
  char IsLightingOn();
  void TurnOnLighting();
  void TurnOffLighting();
  char TurnOnLightingIfNeeded();
  char TurnOffLightingIfNeeded();
  void UseDepthBuffer(char use);
  char IsDepthBufferOn();
  void TurnOnDepthBuffer();
  void TurnOffDepthBuffer();
  char TurnOffDepthBufferIfNeeded();
  char AreTwoSidedPolygonsOn();
  void ShowTwoSidedPolygons(char two_sided);
  char ShowTwoSidedPolygonsIfNeeded(char two_sided);
  void SetPolygonDrawOrder(char counter_clockwise);
  char SetCurrentColourWhite_GL(char check);
  char DrawSpecularHighlightsOnTopOfTexture_GL(char setting);
  void SetMaxTextureSizeForLoadingImages_GL(int size);
  void SupportLuminanceOnlyTextures_GL(char on);
  char AreLuminanceOnlyTexturesSupported_GL();
  void MiscInitVars();
  void MiscResetVariables();

  // Blending: types 0 to 18 (0 alpha, 7 premultiplied, 8 and 10 additive, 13 multiplicative).
  void EnableBlendingType(int type);
  void EnableSpecificBlending(int source, int destination);
  void DisableBlending();
  char IsBlendingEnabled();
  char GetBlendingState(char* on, int* source, int* destination);
  void SetBlendingState(char on, int source, int destination);
  char SaveOrRestoreBlendingState(char save);
  char SaveOrRestoreBlendingLightingAnd2DStates(char save);
  void OverwriteBlendingFlags(char on, int source, int destination);

  // Camera, transforms and picking (EngCamera.cpp): the projection matrix holds
  // perspective x view; OpenGL's modelview matrix holds only the model's
  // placement. Angles in radians unless the name says Deg; the last char of
  // the camera setters says whether to rebuild the matrices at once.
  void SetPerspectiveFOV(float degrees, char update);
  float GetPerspectiveFOV();
  void SetPerspectiveAspect(float aspect, char update);
  float GetPerspectiveAspect();
  // max(1.28, window width / height) x aspect / 1.28 on the desktop.
  void SetPerspectiveAspectRelative(float aspect, char update);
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
  EngMatrix* GetProjectionMatrix();
  void GetViewMatrix(EngMatrix* out);

  void PushAllMatrices();
  void PopAllMatrices();
  void PushTransformMatrix();
  void PopTransformMatrix();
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
  void MultTransformMatrixResetToIdentity(char unused = 0);
  void MultTransformMatrixPos(float x, float y, float z, char unused = 0);
  void MultTransformMatrixRot(float x, float y, float z, char unused = 0);
  void MultTransformMatrixRotX(float angle, char unused = 0);
  void MultTransformMatrixRotY(float angle, char unused = 0);
  void MultTransformMatrixRotZ(float angle, char unused = 0);
  void MultTransformMatrixScale(float x, float y, float z, char unused = 0);
  void SetTransformMatrixIdentityWithOrientation();
  void SetTransformMatrixForOrientation();
  void SetTransformMatrixForOrientation(int orientation);

  // The point where the line through the camera and the pixel (top-left
  // origin) meets the plane Z = h (XZ: Y = h, YZ: X = h). 0, outputs untouched,
  // when there is none.
  char GetScreenPointInViewportStruct(const EngDeviceViewport* viewport, float px, float py, float h, float* x,
                                      float* y);
  char GetScreenPointInFullScreen(float px, float py, float h, float* x, float* y);
  char GetScreenPointInCurrentViewport(float px, float py, float h, float* x, float* y);
  char GetScreenPointInViewportStructXZ(const EngDeviceViewport* viewport, float px, float py, float h, float* x,
                                        float* z);
  char GetScreenPointInViewportStructYZ(const EngDeviceViewport* viewport, float px, float py, float h, float* y,
                                        float* z);
  // A world point in window pixels (top-left origin), or ratioed units.
  char Convert3DPointTo2D(const Vector3d* point, Vector2d* out, char ratioed);

  EngDeviceGL* GetGL();

 private:
  char created_ = 0;
  EngWindow* window_;
};

extern EngDevice* eng_main_device;
extern EngDeviceGL* eng_main_device_gl;
extern char eng_gl_3d_setup;
