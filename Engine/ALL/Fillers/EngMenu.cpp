/*
 * Forwards two crop requests to the main device and answers the rest of the menu interface with
 * zeros or nothing. No menu state is held, so an added column or row is not remembered and the
 * counts stay 0 whatever was called before.
 */
#include "EngMenu.h"

#include "EngDevice.h"

void EngMenuCropToAreaRatioed(float x, float y, float width, float height) {
  // Without a device the request is dropped, not queued, so a crop asked for too early must be
  // issued again.
  if (eng_main_device) eng_main_device->CropToAreaRatioed(x, y, width, height);
}
void EngMenuCropToAreaRatioed(const Dimension* area) {
  // A null area leaves the current crop as it was; it does not reset it.
  if (eng_main_device && area) eng_main_device->CropToAreaRatioed(area);
}
char EngMenuIsOn() { return 0; }
char EngMenuIsShown() { return 0; }
char EngMenuIsHidden() { return 0; }
char EngMenuIsEnabled() { return 0; }
int EngMenuGetMenuBarHeight() { return 0; }
int EngMenuGetMenuBarScreenHeight() { return 0; }
int EngMenuGetNumCols() { return 0; }
int EngMenuGetNumRowsInCol(int) { return 0; }
int EngMenuGetNumSubsInRow(int, int) { return 0; }
char EngMenuMouseMove(float, float) { return 0; }
char EngMenuMousePress(int, char) { return 0; }
int EngMenuAddCol(const char*) { return 0; }
// The callback and its user value are discarded, so adding a row here never leads to a call back.
int EngMenuAddRowToCol(int, const char*, const char*, EngMenuCallback, int) { return 0; }
int EngMenuAddSubMenuToCol(int, const char*) { return 0; }
int EngMenuAddRowToSubMenu(int, int, const char*, const char*, EngMenuCallback, int) { return 0; }
void EngMenuNew() {}
void EngMenuSetupTextures(EngTexture*, EngTexture*, EngTexture*, EngTexture*, EngTexture*, EngTexture*, EngTexture*,
                          EngTexture*) {}
void EngMenuSetSizes() {}
void EngMenuSetTextColours(float, float, float, float, float, float, float, float, float) {}
void EngMenuAutoHide(char) {}
void EngMenuEnable() {}
void EngMenuDisable() {}
void EngMenuHide() {}
void EngMenuHideNow() {}
void EngMenuUnhideNow() {}
void EngMenuTurnOn() {}
void EngMenuTurnOff() {}
void EngMenuCheckRow(int, int, char) {}
void EngMenuCheckRowUsingUserData(int, int, char) {}
void EngMenuCheckSubRow(int, int, int, char) {}
void EngMenuCheckSubRowUsingUserData(int, int, int, char) {}
void EngMenuEnableRow(int, int, char) {}
void EngMenuEnableSubRow(int, int, int, char) {}
void EngMenuUpdateBoxPositions() {}
void EngMenuSetFullViewport() {}
void EngMenuSetMainScreenViewport() {}
void EngMenuSetExtraMenuText(const char*) {}
void EngMenuRender() {}
void EngMenuFree() {}
void EngMenuExit() {}
