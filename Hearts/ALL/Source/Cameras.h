// The twelve table cameras of a player's options and the view they give:
// each record holds the point looked at (stored with y negated), the eye's
// offset from it, the field of view and an aspect factor relative to the
// window. Cameras turns the chosen record into the graphics device's view;
// a record with a zero field of view or aspect is repaired to its default.
#pragma once
#include "EngMath.h"
#include "EngTypes.h"
#include "UserInfo.h"

enum { CAMERAS_NUM = 12, CAMERAS_MENU_VIEW = 10 };


// n = -1 sets all twelve cameras, 0..11 only that one; another n logs
// "Bad num %d." and changes nothing; a null record does nothing.
void CamerasSetDefaultOptions(CameraOptionsNew* options, int n);

// What a camera record gives the device.
struct CameraView {
  Vector3d eye;
  Vector3d target;
  float fov;
  float aspect_relative;
};
// The view of record c: target (c0, -c1, c2), eye (c0 - c3, -c1 - c4, c2 + c5).
CameraView CamerasGetView(const float* c);

class Game;

class Cameras {
 public:
  // options and current: the player's camera records and current camera
  // number (owned by the player's record).
  Cameras(CameraOptionsNew* options, EngInt16* current);
  void SetOptions(CameraOptionsNew* options, EngInt16* current) {
    options_ = options;
    current_ = current;
  }
  void RestoreToDefault(int n);
  // Makes camera n the current view (n < 0: the player's current camera),
  // repairing a bad current number or an invalid record first. Returns the
  // camera used, -1 without options.
  int SetView(int n);
  // Sends the current eye and target to the device again.
  void Update();
  const CameraView& GetView() const { return view_; }

 private:
  CameraOptionsNew* options_;
  EngInt16* current_;
  CameraView view_;
};
