// Platform identification: one letter names the kind of machine a program
// runs on; it travels with lobby, account and friend requests and is drawn as
// a small icon from "Platform.png". This build is 'L' ("Linux").
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

class EngTexture;

char PlatformGetCurrentPlatform();
const char* PlatformGetCurrentPlatformAsString();
// The letter's name, or "Unknown".
const char* PlatformGetPlatformAsString(char letter);
// True for the letters of the table; otherwise logs "Invalid platform '%d'." when report is set.
char PlatformIsPlatformValid(char letter, char report);
// The letter's icon cell (also 'S', which is not a valid platform); 0 for another letter.
char PlatformGetIconCell(char letter, float* l, float* t, float* r, float* b);
char PlatformCreateGraphics();
void PlatformDestroyGraphics();
// The icons' picture while made; null otherwise.
EngTexture* PlatformGetTexture();
// Draws the letter's icon in the area (layout units); an unknown letter logs
// "Unknown platform: %c" (20 times in a run at most) and draws nothing.
void PlatformDrawIcon(char letter, const Dimension* area, float alpha);
