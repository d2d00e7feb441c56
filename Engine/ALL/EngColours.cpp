/*
 * Defines the shared colours, each as red, green, blue and alpha within 0 to 1.
 */
#include "EngColours.h"

const ColourRGBA eng_good_colour = {0.498f, 1.0f, 0.498f, 0.9f};
const ColourRGBA eng_bad_colour = {1.0f, 0.2824f, 0.2353f, 0.9f};
const ColourRGBA eng_neutral_colour = {1.0f, 1.0f, 1.0f, 0.9f};
const ColourRGBA eng_inactive_colour = {1.0f, 0.9255f, 0.8902f, 0.8f};
