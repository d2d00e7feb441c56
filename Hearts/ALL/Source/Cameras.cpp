/*
 * Turns the player's stored camera settings into a view and hands it to the graphics device.
 * SetView checks the chosen camera, converts its numbers with CamerasGetView and calls Update,
 * which does nothing without a device.
 */
#include "Cameras.h"

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"


void CamerasSetDefaultOptions(CameraOptionsNew* options, int n) {
  if (!options) return;
  if (n != -1 && (n < 0 || n >= CAMERAS_NUM)) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num %d.", n);
    return;
  }
  UserInfoSetDefaultCameras(options, n);
}

// Reads eight floats in a row from c. The first six values 10, 2, 5, 3, 4, 6 give the target (10,
// -2, 5) and the eye (7, -6, 11).
CameraView CamerasGetView(const float* c) {
  CameraView v;
  v.target = {c[0], -c[1], c[2]};
  v.eye = {c[0] - c[3], -c[1] - c[4], c[2] + c[5]};
  v.fov = c[6];
  v.aspect_relative = c[7];
  return v;
}

Cameras::Cameras(CameraOptionsNew* options, EngInt16* current) : options_(options), current_(current) {
  CameraOptionsNew defaults;
  UserInfoSetDefaultCameras(&defaults, -1);
  view_ = CamerasGetView(&defaults.cam[1].fx);
}

void Cameras::RestoreToDefault(int n) {
  if (!options_) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    return;
  }
  CamerasSetDefaultOptions(options_, n);
}

// A negative n means the current camera; another n is shown without becoming the current one.
int Cameras::SetView(int n) {
  if (!options_ || !current_) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    return -1;
  }
  if (n < 0) {
    if (*current_ < 0 || *current_ >= CAMERAS_NUM) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad current camera %d (%d)", *current_, CAMERAS_NUM);
      *current_ = 0;
    }
    n = *current_;
  }
  if (n >= CAMERAS_NUM) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num %d.", n);
    return -1;
  }
  const float* c = &options_->cam[n].fx;
  // The defaults are written into the same slot c points to, so the conversion below reads the
  // repaired values.
  if (c[6] == 0.0f || c[7] == 0.0f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Camera %d (%d) not ok. Setting default values.", n, *current_);
    CamerasSetDefaultOptions(options_, n);
  }
  view_ = CamerasGetView(c);
  Update();
  return n;
}

void Cameras::Update() {
  if (!eng_main_device) return;
  eng_main_device->SetPerspectiveFOV(view_.fov, 0);
  eng_main_device->SetPerspectiveAspectRelative(view_.aspect_relative, 1);
  eng_main_device->SetupLookAtViewForOrientation(&view_.eye, &view_.target);
}
