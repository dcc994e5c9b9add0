// The framework's integer types and the big-endian byte order of its files and wire formats.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t   Int8;
typedef std::uint8_t  Uint8;
typedef std::int16_t  Int16;
typedef std::uint16_t Uint16;
typedef std::int32_t  Int32;
typedef std::uint32_t Uint32;
typedef std::int64_t  Int64;
typedef std::uint64_t Uint64;

// Length-prefixed strings: one length byte, then at most 255 characters.
typedef Uint8 Str255[256];
typedef Uint8 Str31[32];

// Every number in the program's files and on its connections is big-endian;
// these read and write one at any alignment.
inline Uint16 ReadBE16(const void* p)
{
    const Uint8* b = static_cast<const Uint8*>(p);
    return Uint16((b[0] << 8) | b[1]);
}

inline Uint32 ReadBE32(const void* p)
{
    const Uint8* b = static_cast<const Uint8*>(p);
    return (Uint32(b[0]) << 24) | (Uint32(b[1]) << 16) | (Uint32(b[2]) << 8) | b[3];
}

inline void WriteBE16(void* p, Uint16 v)
{
    Uint8* b = static_cast<Uint8*>(p);
    b[0] = Uint8(v >> 8);
    b[1] = Uint8(v);
}

inline void WriteBE32(void* p, Uint32 v)
{
    Uint8* b = static_cast<Uint8*>(p);
    b[0] = Uint8(v >> 24);
    b[1] = Uint8(v >> 16);
    b[2] = Uint8(v >> 8);
    b[3] = Uint8(v);
}
