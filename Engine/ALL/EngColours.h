// The engine's constant colours for good, bad, neutral and inactive values
// (texts of ratings, connection states, popups).
#pragma once

#include "EngTypes.h"

extern const ColourRGBA eng_good_colour;      // 0.498, 1, 0.498, 0.9
extern const ColourRGBA eng_bad_colour;       // 1, 0.2824, 0.2353, 0.9
extern const ColourRGBA eng_neutral_colour;   // 1, 1, 1, 0.9
extern const ColourRGBA eng_inactive_colour;  // 1, 0.9255, 0.8902, 0.8
