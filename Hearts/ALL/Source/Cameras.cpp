#include "Cameras.h"

#include <cstring>

#include "EngDebug.h"
#include "EngDevice.h"

namespace {
const float kDefaults[CAMERAS_NUM][8] = {
    {0.0f, -5.15981f, -100.0f, 0.0f, 0.0001f, 215.1699f, 30.0f, 1.279616f},
    {0.0f, -1.71589f, 12.14954f, 0.0f, 16.82251f, 100.2392f, 30.0f, 1.310369f},
    {0.0f, -1.19533f, 6.36364f, 0.0f, 27.10287f, 100.7944f, 30.0f, 1.351792f},
    {0.0f, 3.01026f, 11.78246f, 0.0f, 35.06892f, 85.51874f, 30.0f, 1.404416f},
    {0.0f, 9.318689f, 14.95327f, 0.0f, 42.05613f, 66.91589f, 30.0f, 1.440379f},
    {0.0f, -5.06131f, -100.0f, 0.0f, 0.0001f, 207.2592f, 30.0f, 1.298929f},
    {0.0f, -10.29167f, -27.10281f, 0.0f, 34.57951f, 127.2442f, 30.0f, 1.336753f},
    {0.0f, 1.27531f, 5.34909f, 0.0f, 39.63995f, 79.50245f, 30.0f, 1.46224f},
    {0.0f, 3.47492f, 12.14954f, 0.0f, 38.31782f, 88.97268f, 30.0f, 1.32757f},
    {0.0f, -2.93645f, -4.6729f, 0.0f, 58.87854f, 81.85175f, 30.0f, 1.444092f},
    {0.0f, -1.1486f, 12.14954f, 0.0f, 38.31782f, 85.30841f, 30.0f, 1.2584f},
    {0.0f, 0.0f, -100.0f, 0.0f, 0.0001f, 204.1667f, 31.1f, 1.022642f},
};
}  // namespace

void CamerasSetDefaultOptions(CameraOptionsNew* options, int n) {
  if (!options) return;
  if (n == -1) {
    memcpy(options->cameras, kDefaults, sizeof(kDefaults));
    return;
  }
  if (n < 0 || n >= CAMERAS_NUM) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num %d.", n);
    return;
  }
  memcpy(options->cameras[n], kDefaults[n], sizeof(kDefaults[n]));
}

CameraView CamerasGetView(const float* c) {
  CameraView v;
  v.target = {c[0], -c[1], c[2]};
  v.eye = {c[0] - c[3], -c[1] - c[4], c[2] + c[5]};
  v.fov = c[6];
  v.aspect_relative = c[7];
  return v;
}

Cameras::Cameras(CameraOptionsNew* options) : options_(options) {
  view_.eye = {0.0f, 1.0f, 1.0f};
  view_.target = {0.0f, 0.0f, 0.0f};
  view_.fov = kDefaults[1][6];
  view_.aspect_relative = kDefaults[1][7];
}

void Cameras::RestoreToDefault(int n) {
  if (!options_) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    return;
  }
  CamerasSetDefaultOptions(options_, n);
}

int Cameras::SetView(int n) {
  if (!options_) {
    DebugStandardError(__PRETTY_FUNCTION__, NOGM);
    return -1;
  }
  if (n < 0) {
    if (options_->current < 0 || options_->current >= CAMERAS_NUM) {
      DebugErrorAlt(__PRETTY_FUNCTION__, "Bad current camera %d (%d)", options_->current, CAMERAS_NUM);
      options_->current = 0;
    }
    n = options_->current;
  }
  if (n >= CAMERAS_NUM) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Bad num %d.", n);
    return -1;
  }
  const float* c = options_->cameras[n];
  if (c[6] == 0.0f || c[7] == 0.0f) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Camera %d (%d) not ok. Setting default values.", n, options_->current);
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
