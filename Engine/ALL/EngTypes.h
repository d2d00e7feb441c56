// The engine's basic types: fixed-width integers, the 8-bit character type
// and the colour records shared by every layer.
#pragma once

#include <cstddef>
#include <cstdint>

typedef char ENG_CHAR;            // 8-bit text: Latin-1 for shown texts, paths as they stand
typedef std::int8_t EngInt8;
typedef std::uint8_t EngUInt8;
typedef std::int16_t EngInt16;
typedef std::uint16_t EngUInt16;
typedef std::int32_t EngInt32;
typedef std::uint32_t EngUInt32;
typedef std::int64_t EngInt64;
typedef std::uint64_t EngUInt64;
typedef std::int32_t eint;
typedef std::uint32_t euint;

struct ColourRGB {
  float r, g, b;
};

struct ColourRGBA {
  float r, g, b, a;
};

// Four ASCII characters packed big-endian (first character in the top byte),
// as used for screen identifiers and standard errors.
constexpr EngUInt32 EngFourCharID(const char (&s)[5]) {
  return (static_cast<EngUInt32>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<EngUInt32>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<EngUInt32>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<EngUInt32>(static_cast<unsigned char>(s[3]));
}
