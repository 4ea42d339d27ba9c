#ifndef ERT_TYPES_H
#define ERT_TYPES_H

#include <bit>

typedef signed char int8;
typedef unsigned char uint8;
typedef short int16;
typedef unsigned short uint16;
typedef int int32;
typedef unsigned int uint32;
typedef long long int64;
typedef unsigned long long uint64;

static_assert( sizeof( int16 ) == 2 && sizeof( int32 ) == 4 && sizeof( int64 ) == 8, "fixed-width types" );
// binary object streams are little-endian and are copied to and from memory as they are
static_assert( std::endian::native == std::endian::little, "little-endian host expected" );

#endif
