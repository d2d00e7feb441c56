// The in-window menu bar: the interface exists so that the GUI toolkit builds
// unchanged; this program draws no menu bar, so only the crop has an effect.
#pragma once

// Declares a menu bar of columns, rows and sub-rows addressed by integer position, plus two crop
// calls that reach the main device. Textures and areas pass by pointer only, so forward
// declarations are enough and includers need no other engine header.
class EngTexture;
// A plain function pointer, so a capturing lambda or a member function does not fit.
typedef void (*EngMenuCallback)(int column, int row, void* user);

// The full type is needed only where an area is filled in or read.
struct Dimension;
void EngMenuCropToAreaRatioed(float x, float y, float width, float height);  // crops while a device exists
void EngMenuCropToAreaRatioed(const Dimension* area);                        // null: nothing
char EngMenuIsOn();
char EngMenuIsShown();
char EngMenuIsHidden();
char EngMenuIsEnabled();
// Both heights are 0, so a position offset by either stays put: y = 30 remains 30.
int EngMenuGetMenuBarHeight();
int EngMenuGetMenuBarScreenHeight();
int EngMenuGetNumCols();
int EngMenuGetNumRowsInCol(int column);
int EngMenuGetNumSubsInRow(int column, int row);
char EngMenuMouseMove(float x, float y);
char EngMenuMousePress(int button, char down);
// The four add calls return 0 each time, so the result cannot tell two columns or rows apart.
int EngMenuAddCol(const char* title);
int EngMenuAddRowToCol(int column, const char* text, const char* key_text, EngMenuCallback callback, int user);
int EngMenuAddSubMenuToCol(int column, const char* title);
int EngMenuAddRowToSubMenu(int column, int row, const char* text, const char* key_text, EngMenuCallback callback,
                           int user);
void EngMenuNew();
void EngMenuSetupTextures(EngTexture*, EngTexture*, EngTexture*, EngTexture*, EngTexture*, EngTexture*, EngTexture*,
                          EngTexture*);
void EngMenuSetSizes();
void EngMenuSetTextColours(float, float, float, float, float, float, float, float, float);
void EngMenuAutoHide(char on);
void EngMenuEnable();
void EngMenuDisable();
void EngMenuHide();
void EngMenuHideNow();
void EngMenuUnhideNow();
void EngMenuTurnOn();
void EngMenuTurnOff();
void EngMenuCheckRow(int column, int row, char on);
// The second argument is a user value, not a row position as in the call above.
void EngMenuCheckRowUsingUserData(int column, int user, char on);
void EngMenuCheckSubRow(int column, int row, int sub, char on);
void EngMenuCheckSubRowUsingUserData(int column, int row, int user, char on);
void EngMenuEnableRow(int column, int row, char on);
void EngMenuEnableSubRow(int column, int row, int sub, char on);
void EngMenuUpdateBoxPositions();
void EngMenuSetFullViewport();
void EngMenuSetMainScreenViewport();
void EngMenuSetExtraMenuText(const char* text);
void EngMenuRender();
void EngMenuFree();
void EngMenuExit();
