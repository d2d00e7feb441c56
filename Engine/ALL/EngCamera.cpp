// EngDevice: the camera, transform and picking operations, forwarded to the
// OpenGL back end.
#include "EngDevice.h"
#include "EngDeviceGL.h"
#include "EngOrientation.h"
#include "EngWindow.h"

// Half a turn in radians; SetTransformMatrixForOrientation builds its angles on it.
static const float kPi = 3.14159265f;

// The forwarding methods share one pattern: GetGL() is asked on each call and a null answer makes
// the call do nothing, so the camera may be set without testing for a back end first. Such a
// setting is not remembered here and must be made again once a back end exists.
void EngDevice::SetPerspectiveFOV(float degrees, char update) {
  if (EngDeviceGL* gl = GetGL()) gl->SetPerspectiveFOV(degrees, update);
}

// Answers 0 without a back end, which is no usable angle, so a caller that computes with the
// result must expect it.
float EngDevice::GetPerspectiveFOV() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetPerspectiveFOV() : 0;
}

void EngDevice::SetPerspectiveAspect(float aspect, char update) {
  if (EngDeviceGL* gl = GetGL()) gl->SetPerspectiveAspect(aspect, update);
}

// 0 stands for a missing back end here too; do not divide by the result unchecked.
float EngDevice::GetPerspectiveAspect() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetPerspectiveAspect() : 0;
}

void EngDevice::SetPerspectiveNearAndFarPlanes(float near_plane, float far_plane, char update) {
  if (EngDeviceGL* gl = GetGL()) gl->SetPerspectiveNearAndFarPlanes(near_plane, far_plane, update);
}

// Without a back end neither output is written, so give both variables a value before the call.
void EngDevice::GetPerspectiveNearAndFarPlanes(float* near_plane, float* far_plane) {
  if (EngDeviceGL* gl = GetGL()) gl->GetPerspectiveNearAndFarPlanes(near_plane, far_plane);
}

void EngDevice::UpdatePerspectiveMatrix() {
  if (EngDeviceGL* gl = GetGL()) gl->UpdatePerspectiveMatrix();
}

// The look-at methods pass their pointers on without a null test; with no back end the points are
// not read at all.
void EngDevice::SetupLookAtView(const Vector3d* eye, const Vector3d* target) {
  if (EngDeviceGL* gl = GetGL()) gl->SetupLookAtView(eye, target);
}

void EngDevice::SetupLookAtViewInvUp(const Vector3d* eye, const Vector3d* target) {
  if (EngDeviceGL* gl = GetGL()) gl->SetupLookAtViewInvUp(eye, target);
}

void EngDevice::SetupLookAtViewAxisUp(const Vector3d* eye, const Vector3d* target, const Vector3d* up) {
  if (EngDeviceGL* gl = GetGL()) gl->SetupLookAtViewAxisUp(eye, target, up);
}

void EngDevice::SetupLookAtViewAxisUpLH(const Vector3d* eye, const Vector3d* target, const Vector3d* up) {
  if (EngDeviceGL* gl = GetGL()) gl->SetupLookAtViewAxisUpLH(eye, target, up);
}

void EngDevice::SetupLookAtViewForOrientation(const Vector3d* eye, const Vector3d* target) {
  if (EngDeviceGL* gl = GetGL()) gl->SetupLookAtViewForOrientation(eye, target);
}

void EngDevice::SetProjectionMatrixFor2D() {
  if (EngDeviceGL* gl = GetGL()) gl->SetProjectionMatrixFor2D();
}

void EngDevice::SetProjectionMatrixToMatrix(const EngMatrix* matrix) {
  if (EngDeviceGL* gl = GetGL()) gl->SetProjectionMatrixToMatrix(matrix);
}

void EngDevice::SetProjectionMatrixToCurrent() {
  if (EngDeviceGL* gl = GetGL()) gl->SetProjectionMatrixToCurrent();
}

// The matrix keeps its old contents when there is no back end, and nothing tells the caller so;
// fill it beforehand if that can happen.
void EngDevice::GetViewMatrix(EngMatrix* out) {
  if (EngDeviceGL* gl = GetGL()) gl->GetViewMatrix(out);
}

// Push and pop each test for the back end; with none both do nothing, so paired calls stay
// balanced. Keep one pop for each push on every path through the caller.
void EngDevice::PushTransformMatrix() {
  if (EngDeviceGL* gl = GetGL()) gl->PushTransformMatrix();
}

void EngDevice::PopTransformMatrix() {
  if (EngDeviceGL* gl = GetGL()) gl->PopTransformMatrix();
}

void EngDevice::SetTransformMatrixIdentity() {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixIdentity();
}

void EngDevice::SetTransformMatrixPos(float x, float y, float z) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPos(x, y, z);
}

// Takes radians: SetTransformMatrixForOrientation passes kPi for half a turn.
void EngDevice::SetTransformMatrixRot(float x, float y, float z) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixRot(x, y, z);
}

void EngDevice::SetTransformMatrixRotDeg(float x, float y, float z) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixRotDeg(x, y, z);
}

void EngDevice::SetTransformMatrixPosRot(float px, float py, float pz, float rx, float ry, float rz) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRot(px, py, pz, rx, ry, rz);
}

void EngDevice::SetTransformMatrixPosRotZDeg(float px, float py, float pz, float z_degrees) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRotZDeg(px, py, pz, z_degrees);
}

void EngDevice::SetTransformMatrixPosScale(float px, float py, float pz, float sx, float sy, float sz) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosScale(px, py, pz, sx, sy, sz);
}

void EngDevice::SetTransformMatrixPosRotScale(float px, float py, float pz, float rx, float ry, float rz, float sx, float sy, float sz) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRotScale(px, py, pz, rx, ry, rz, sx, sy, sz);
}

// Scale comes before rotation in this argument list, the reverse of SetTransformMatrixPosRotScale.
// Nine floats compile in either order, so check the arguments when changing one call into the
// other.
void EngDevice::SetTransformMatrixPosScaleRot(float px, float py, float pz, float sx, float sy, float sz, float rx, float ry, float rz) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosScaleRot(px, py, pz, sx, sy, sz, rx, ry, rz);
}

// The position comes last here, unlike in the neighbouring methods that begin with it.
void EngDevice::SetTransformMatrixXScaleZRotPos(float x_scale, float z_degrees, float px, float py, float pz) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixXScaleZRotPos(x_scale, z_degrees, px, py, pz);
}

// The vector overloads hand their pointers over as they are; the components are not read here, so
// a null pointer is not caught at this level.
void EngDevice::SetTransformMatrixPos(const Vector3d* pos) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPos(pos);
}

void EngDevice::SetTransformMatrixRot(const Vector3d* rot) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixRot(rot);
}

void EngDevice::SetTransformMatrixPosRot(const Vector3d* pos, const Vector3d* rot) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRot(pos, rot);
}

void EngDevice::SetTransformMatrixPosRotDeg(const Vector3d* pos, const Vector3d* rot) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRotDeg(pos, rot);
}

void EngDevice::SetTransformMatrixPosRotZyx(const Vector3d* pos, const Vector3d* rot) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRotZyx(pos, rot);
}

void EngDevice::SetTransformMatrixPosRotZyxDeg(const Vector3d* pos, const Vector3d* rot) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRotZyxDeg(pos, rot);
}

void EngDevice::SetTransformMatrixPosRotScale(const Vector3d* pos, const Vector3d* rot, const Vector3d* scale) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRotScale(pos, rot, scale);
}

void EngDevice::SetTransformMatrixPosRotScaleDeg(const Vector3d* pos, const Vector3d* rot, const Vector3d* scale) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixPosRotScaleDeg(pos, rot, scale);
}

void EngDevice::SetTransformMatrix(const EngMatrix* matrix) {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrix(matrix);
}

// Like GetViewMatrix, leaves the caller's matrix untouched without a back end.
void EngDevice::GetTransformMatrix(EngMatrix* out) {
  if (EngDeviceGL* gl = GetGL()) gl->GetTransformMatrix(out);
}

// The last argument has no effect at this level but is still handed on, as in the other Mult
// methods.
void EngDevice::MultTransformMatrixResetToIdentity(char unused) {
  if (EngDeviceGL* gl = GetGL()) gl->MultTransformMatrixResetToIdentity(unused);
}

void EngDevice::MultTransformMatrixPos(float x, float y, float z, char unused) {
  if (EngDeviceGL* gl = GetGL()) gl->MultTransformMatrixPos(x, y, z, unused);
}

void EngDevice::MultTransformMatrixRot(float x, float y, float z, char unused) {
  if (EngDeviceGL* gl = GetGL()) gl->MultTransformMatrixRot(x, y, z, unused);
}

void EngDevice::MultTransformMatrixRotX(float angle, char unused) {
  if (EngDeviceGL* gl = GetGL()) gl->MultTransformMatrixRotX(angle, unused);
}

void EngDevice::MultTransformMatrixRotY(float angle, char unused) {
  if (EngDeviceGL* gl = GetGL()) gl->MultTransformMatrixRotY(angle, unused);
}

void EngDevice::MultTransformMatrixRotZ(float angle, char unused) {
  if (EngDeviceGL* gl = GetGL()) gl->MultTransformMatrixRotZ(angle, unused);
}

void EngDevice::MultTransformMatrixScale(float x, float y, float z, char unused) {
  if (EngDeviceGL* gl = GetGL()) gl->MultTransformMatrixScale(x, y, z, unused);
}

void EngDevice::SetTransformMatrixIdentityWithOrientation() {
  if (EngDeviceGL* gl = GetGL()) gl->SetTransformMatrixIdentityWithOrientation();
}

// Gives 0 without a back end and then leaves *x and *y unwritten, so test the answer before using
// them.
char EngDevice::GetScreenPointInViewportStruct(const EngDeviceViewport* viewport, float px, float py, float h, float* x, float* y) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetScreenPointInViewportStruct(viewport, px, py, h, x, y) : 0;
}

char EngDevice::GetScreenPointInFullScreen(float px, float py, float h, float* x, float* y) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetScreenPointInFullScreen(px, py, h, x, y) : 0;
}

char EngDevice::GetScreenPointInCurrentViewport(float px, float py, float h, float* x, float* y) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetScreenPointInCurrentViewport(px, py, h, x, y) : 0;
}

// The same rule holds with the results in *x and *z.
char EngDevice::GetScreenPointInViewportStructXZ(const EngDeviceViewport* viewport, float px, float py, float h, float* x, float* z) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetScreenPointInViewportStructXZ(viewport, px, py, h, x, z) : 0;
}

// The same rule holds with the results in *y and *z.
char EngDevice::GetScreenPointInViewportStructYZ(const EngDeviceViewport* viewport, float px, float py, float h, float* y, float* z) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetScreenPointInViewportStructYZ(viewport, px, py, h, y, z) : 0;
}

// With no back end the answer is 0 and the output point keeps its old value.
char EngDevice::Convert3DPointTo2D(const Vector3d* point, Vector2d* out, char ratioed) {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->Convert3DPointTo2D(point, out, ratioed) : 0;
}

// This form gives null without a back end, so test the pointer before reading through it; the
// overload that fills a caller's matrix gives no such sign.
EngMatrix* EngDevice::GetProjectionMatrix() {
  EngDeviceGL* gl = GetGL();
  return gl ? gl->GetProjectionMatrix() : nullptr;
}

void EngDevice::GetProjectionMatrix(EngMatrix* out) {
  if (EngDeviceGL* gl = GetGL()) gl->GetProjectionMatrix(out);
}

// As with the single transform, each push needs its pop; without a back end both are skipped.
void EngDevice::PushAllMatrices() {
  if (EngDeviceGL* gl = GetGL()) gl->PushAllMatrices();
}

void EngDevice::PopAllMatrices() {
  if (EngDeviceGL* gl = GetGL()) gl->PopAllMatrices();
}

// Scales an aspect meant for a window of shape 1.28 to the real window. At 1920 by 1080 the
// window's shape is 1.778, so an aspect of 1.28 becomes 1.778 and an aspect of 1 becomes 1.389. At
// 1280 by 1024 it is 1.25, which is raised to 1.28 and leaves the given aspect as it was.
void EngDevice::SetPerspectiveAspectRelative(float aspect, char update) {
  // This program runs only on the desktop, where the camera's aspect follows
  // the window's shape once it is wider than 1.28.
  float window_aspect =
      eng_main_window_height == 0 ? 1.0f : static_cast<float>(eng_main_window_width) / eng_main_window_height;
  // A window height of 0 counts as shape 1.0 to avoid the division; it is raised to 1.28 here, so
  // the aspect passes unchanged.
  float wide = window_aspect > 1.28f ? window_aspect : 1.28f;
  SetPerspectiveAspect(wide * aspect / 1.28f, update);
}

// Replaces the transform with a turn about z. The codes do not rise with the angle: 1 is 180
// degrees, 2 is 270 and 3 is 90.
void EngDevice::SetTransformMatrixForOrientation(int orientation) {
  switch (orientation) {
    case 0:
      SetTransformMatrixIdentity();
      break;
    case 1:
      SetTransformMatrixRot(0, 0, kPi);
      break;
    case 2:
      // Three quarters of a turn, 3 * pi / 2.
      SetTransformMatrixRot(0, 0, 4.712389f);
      break;
    case 3:
      SetTransformMatrixRot(0, 0, kPi / 2);
      break;
    // An unknown code keeps the current transform instead of resetting it to identity.
    default:
      break;
  }
}

// Reads the global at the moment of the call, so a later change of orientation needs another call.
void EngDevice::SetTransformMatrixForOrientation() { SetTransformMatrixForOrientation(eng_main_orientation_alt); }
