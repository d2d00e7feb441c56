// Conversions between the host's byte order and network byte order
// (big-endian). On the little-endian machines the program runs on every
// conversion reverses the bytes, so each pair is one operation.
//
// The value forms answer the converted value; the pointer forms convert in
// place, and a null pointer logs "Bad parameter." and changes nothing.
#pragma once

#include "EngMath.h"
#include "EngTypes.h"

EngInt16 NetworkConvertInt16HToN(EngInt16 value);
EngInt16 NetworkConvertInt16NToH(EngInt16 value);
void NetworkConvertInt16HToN(EngInt16* value);
void NetworkConvertInt16NToH(EngInt16* value);

EngInt32 NetworkConvertInt32HToN(EngInt32 value);
EngInt32 NetworkConvertInt32NToH(EngInt32 value);
void NetworkConvertInt32HToN(EngInt32* value);
void NetworkConvertInt32NToH(EngInt32* value);

EngUInt32 NetworkConvertUInt32HToN(EngUInt32 value);
EngUInt32 NetworkConvertUInt32NToH(EngUInt32 value);
void NetworkConvertUInt32HToN(EngUInt32* value);
void NetworkConvertUInt32NToH(EngUInt32* value);

// The float whose IEEE 754 bytes are those of value reversed (a byte image,
// not a number to compute with).
float NetworkConvertFloatHToN(float value);
float NetworkConvertFloatNToH(float value);
void NetworkConvertFloatHToN(float* value);
void NetworkConvertFloatNToH(float* value);

// x, y and z, each with its four bytes reversed in place.
void NetworkConvertVector3dHToN(Vector3d* v);
void NetworkConvertVector3dNToH(Vector3d* v);
