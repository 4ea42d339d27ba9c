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

// The platform's limit constants, used as "none" markers. They are those of
// the 32-bit target, whatever the host's long is.
#ifndef TQ7INT_MAX
#define TQ7INT_MAX 2147483647
#endif
#ifndef TQ7LONG_MAX
#define TQ7LONG_MAX 2147483647
#endif
#ifndef TQ7SHORT_MAX
#define TQ7SHORT_MAX 32767
#endif
#ifndef TQ7INT64_MAX
#define TQ7INT64_MAX 9223372036854775807LL
#endif
