// Basic integer and character types of the engine.
#pragma once
#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

// One UTF-16 code unit. Always 16 bits (never the host's wchar_t).
typedef char16_t wchar;
static_assert(sizeof(wchar) == 2, "wchar must be a 16-bit unit");
