// MWinColour (kind 11): a colour picker of three stacked horizontal
// scrollbars (hue 0..255, saturation 0..1, brightness 0..1), each over a
// strip showing what moving it would give. The colour is red, green, blue in
// 0..1; a bound ColourRGB variable holds colour x multiplier + offset and is
// written on every change. Callbacks carry the colour marker (colour = 1 while
// a scrollbar is dragged, else 0). The three 256 x 32 strip textures are
// shared by all pickers; each picker uploads its own pixels before drawing.
#pragma once

#include "MWinButton.h"

class MWinHorzScrollbar;

// The toolkit's hue table: entry j (0..255) as red, green, blue.
const ColourRGB* MWinColourHueTable();

// The callback of a picker's own scrollbars (user pointer: the picker). A
// button calling back runs it after its window's controller.
void MWinColour_ScrollbarsCallback(MWin*, MWinButtonCallbackInfo*, int, int, void* picker);

class MWinColour : public MWinButton {
 public:
  MWinColour(MWin* mwin, const char* id, MWinGroup* group, const char* texbut, const ENG_CHAR* text, float x, float y,
             float w, float h);
  ~MWinColour() override;

  void Reset();
  void CreateScrollbarsIfNeeded();
  // Components outside 0..1 (without a bound variable) are refused and logged.
  char Set(float r, float g, float b, char callback);
  char Set(const ColourRGB* c, char callback);
  void Get(ColourRGB* c) const;
  void Get(float* r, float* g, float* b) const;
  char RegisterVariable(ColourRGB* v) { return RegisterVariableMult(v, 1, 0); }
  char RegisterVariableMult(ColourRGB* v, float mult, float offset);
  char UpdateFromRegisteredVariable(char callback);
  float GetHue() const { return hue_; }
  float GetSaturation() const { return sat_; }
  float GetBrightness() const { return bright_; }
  MWinHorzScrollbar* GetScrollbar(int i) const { return i >= 0 && i < 3 ? bars_[i] : nullptr; }
  const EngUInt8* GetStripPixels(int i) const { return i >= 0 && i < 3 ? strips_[i] : nullptr; }
  void UpdateFromScrollbars(char forced);

  void PositionUpdated() override;
  void Render() override;
  char HandleMouseButtonPressed(char button, char down, char c) override;
  char HandleMouseButtonDoubleClicked(char button) override;
  void HandleMouseButtonPressCanceled() override;
  void HandleMouseMove() override;
  char HandleMouseWheel(int amount) override;
  char HandleKeyDown(int) override { return 0; }
  char KeepFocusOnMouseMove() override;
  void Deactivate() override;

 private:
  void CalcCurrentColour();
  void UpdatePartsFromValue();
  void UpdateFromCurrentValues(char callback);
  void WriteVariable();
  void Callback();

  float r_ = 0.5f, g_ = 0.5f, b_ = 0.5f;
  float mult_ = 1, offset_ = 0;
  float hue_ = 127.5f, sat_ = 0.5f, bright_ = 0.5f;
  EngUInt8* strips_[3] = {nullptr, nullptr, nullptr};
  MWinHorzScrollbar* bars_[3] = {nullptr, nullptr, nullptr};
  char dragging_ = 0;
};
