// The one rule for names that become part of a path (players, decks, board
// sets): such a name may only ever name a file inside the folder it is meant
// for.
#pragma once

#include <cstddef>

// True when the name is 1 to max_length bytes long and holds no '/', no '\\',
// no "..", no control byte (below 32, or 127) and does not begin with '.'.
// Bytes above 127 (Latin-1 letters) are allowed.
char EngFileNameIsSafe(const char* name, size_t max_length);
