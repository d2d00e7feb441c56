// The Boards page ('mSET'): the list of board sets, the board texture quality,
// Create (name popup, then the board editor on the new set's table), Edit and
// Delete for the player's own sets, and a live preview of the table through
// the board-preview camera inside the "RenderBg" frame.
#pragma once

#include "EngDevice.h"
#include "ModuleGameHooks.h"
#include "ModuleLayouts.h"

class EngTexture;
class Sets;
class SetsEditCC;

class SetsCC : public SetsCollectionController {
 public:
  SetsCC(Sets* sets, const ModuleGameHooks* hooks, EngUInt8* texture_quality);
  ~SetsCC();

  void SetEditor(SetsEditCC* editor) { editor_ = editor; }
  Sets* GetSets() const { return sets_; }

  void StartingCB(void* data) override;
  void TickCB() override {}
  void RenderCB(MWinRenderStage stage) override;
  char ButtonsCallback(MWinButton* button, MWinButtonCallbackInfo* info) override;

  char CreateGraphics(char reload_list);
  void DestroyGraphics();
  void UpdateBoard();
  void UpdateBgTex();
  void UpdateMenuBgTex();
  void UpdateViewport();
  void RestoreBgTex();
  void EditCB();
  void SetupButtons();
  void SetupPanel();
  void DoneCB(char end_options);
  void CreateCB();
  void DeleteCB();
  void AfterCreatePopupCB(signed char result);
  void AfterDeleteCB(signed char result);

  // The preview frame this page draws into: its own "RenderBg", or the board
  // editor's while the editor stands in its place.
  MWinButton* PreviewFrame() const;
  const EngDeviceViewport* GetViewport() const { return &viewport_; }
  EngTexture* GetSwatch() const { return swatch_; }
  char* GetNewNameBuffer() { return new_name_; }

  // The preview viewport from a frame's ratioed position (integers), shrunk by
  // 4 on every side and scaled to a window of that size.
  static EngDeviceViewport ComputeViewport(int x, int y, int w, int h, int window_width, int window_height);

  static const ENG_CHAR* SetsControlFillPanelCB(int entry, MWinButton* button, void* user);

 private:
  Sets* sets_;
  const ModuleGameHooks* hooks_;
  EngUInt8* quality_;
  SetsEditCC* editor_ = nullptr;
  char view_flag_ = 0;
  EngDeviceViewport viewport_;
  EngTexture* swatch_ = nullptr;
  char new_name_[64];
};
