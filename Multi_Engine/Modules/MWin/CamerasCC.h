// The Cameras page ('mCAM') and the Lights page ('mLIG').
//
// Cameras edits the player's ten table cameras (point looked at, side offset,
// distance, height, field of view, aspect), applies each change at once and
// chooses cameras with the digit keys 1..9 and 0. Lights sets the ambient
// level, the light system, the colour (four presets or the player's own) and
// the point light's position and height. In the menus both draw a live
// preview of the table into their "RenderBg" frame.
#pragma once

#include "EngDevice.h"
#include "ModuleGameHooks.h"
#include "ModuleLayouts.h"
#include "UserInfo.h"

class LightsCC;

class CamerasCC : public CamerasCollectionController {
 public:
  CamerasCC(CameraOptionsNew* cameras, EngInt16* current, const ModuleGameHooks* hooks);

  void SetLightsPage(LightsCC* lights) { lights_ = lights; }
  // The records the page edits: the loaded player's (or the game's defaults).
  void SetOptions(CameraOptionsNew* cameras, EngInt16* current) {
    cameras_ = cameras;
    current_ = current;
  }
  void WantXButtons(char on) { want_x_buttons_ = on; }

  void StartingCB(void* data) override;
  void TickCB() override;
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  void SetupButtons();
  void UpdateScrollbars(CameraSetting* camera);
  void UpdateViewport();
  const EngDeviceViewport* GetViewport() const { return &viewport_; }

  // The preview viewport from a frame's ratioed position: 4 in from every edge,
  // scaled to the window, then mapped into the current device viewport when
  // that is not the whole window.
  static EngDeviceViewport ComputeViewport(float x, float y, float w, float h, int window_width, int window_height,
                                           const EngDeviceViewport* current);
  static const ENG_CHAR* CamerasControlListFiller(int entry, MWinButton* button, void* user);
  // Writes the ten cameras to the debug log as source text.
  static void CamerasOutput(const CameraOptionsNew* cameras);

 private:
  void Apply();

  CameraOptionsNew* cameras_;
  EngInt16* current_;
  const ModuleGameHooks* hooks_;
  LightsCC* lights_ = nullptr;
  EngDeviceViewport viewport_;
  char want_x_buttons_ = 0;
  Dimension center_from_x_area_ = {0, 0, 0, 0};
};

class LightsCC : public LightsCollectionController {
 public:
  LightsCC(LightOptions* lights, CamerasCC* cameras, EngInt16* current_camera, const ModuleGameHooks* hooks);
  void SetOptions(LightOptions* lights, EngInt16* current_camera) {
    lights_ = lights;
    current_camera_ = current_camera;
  }

  void StartingCB(void* data) override;
  // Stage 1: the Cameras page's table preview (in the menus), then the custom
  // colour's swatch.
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;
  void UpdateCB();

  static const ENG_CHAR* LightsSystemFillListCB(int entry, MWinButton* button, void* user);
  static const ENG_CHAR* LightsColSetFillListCB(int entry, MWinButton* button, void* user);
  static const ENG_CHAR* LightsPosFillListCB(int entry, MWinButton* button, void* user);

 private:
  LightOptions* lights_;
  CamerasCC* cameras_;
  EngInt16* current_camera_;
  const ModuleGameHooks* hooks_;
};
