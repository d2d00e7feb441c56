// One network form for the plain types a network message may carry, each
// converted in place on the caller's value: 16- and 32-bit integers and
// enumerations big-endian; floats as fixed point (the value times 1000 in a
// big-endian signed 32-bit integer, truncated towards zero; out of that range
// the nearest end, NaN as 0), so precision is 0.001; vectors, areas and the
// card library's compact card and card group with the fields listed in the
// .cpp converted and every other byte sent as it is.
//
// The integer conversions swap bytes and so serve both ways; the others take
// to_network: 1 from the local form to the network form, 0 back. A null
// pointer is ignored. Pure functions, any thread.
#pragma once

#include "EngTypes.h"

struct Vector3d;
struct Dimension;
struct CardCompact;
struct CardGroupCompact;

void MpSystemConvertInt16BetweenLocalAndNetwork(EngInt16* value, char to_network = 1);
void MpSystemConvertUInt16BetweenLocalAndNetwork(EngUInt16* value, char to_network = 1);
void MpSystemConvertInt32BetweenLocalAndNetwork(EngInt32* value, char to_network = 1);
void MpSystemConvertUInt32BetweenLocalAndNetwork(EngUInt32* value, char to_network = 1);
// value: an enumeration stored in 32 bits.
void MpSystemConvertEnumBetweenLocalAndNetwork(void* value, char to_network = 1);
void MpSystemConvertFloatBetweenLocalAndNetwork(float* value, char to_network);
void MpSystemConvertVector3dBetweenLocalAndNetwork(Vector3d* value, char to_network);
void MpSystemConvertDimensionBetweenLocalAndNetwork(Dimension* value, char to_network);
void MpSystemConvertCompactCardBetweenLocalAndNetwork(CardCompact* card, char to_network);
void MpSystemConvertCompactCardGroupBetweenLocalAndNetwork(CardGroupCompact* group, char to_network);
