#ifndef VPI_CODERS_H
#define VPI_CODERS_H

#include "ebs_Arrays.h"

/** Lossless coders of byte arrays stored inside pre-images and pre-cues,
 *  and the biased layout of 32-bit numbers as bytes.
 *
 *  Huffman stream: count n (4 bytes, little-endian); when n > 0 the number
 *  of distinct values minus one; one value alone ends the stream; else the
 *  child table (2N - 2 bytes), its leaf flags (a bit each, least significant
 *  first), the code bits of the n bytes (root first, least significant bit
 *  of each byte first) and the sum of the bytes (4 bytes).
 *
 *  Run-length stream: count n, the marker (the least frequent value, the
 *  lowest on a tie), tokens (a byte for itself; marker, k, b for k + 1
 *  copies of b) and the sum of the bytes. */

/** the largest count a decoder accepts for a stream that states it
 *  without coding every byte (a Huffman stream of one value) */
const int32 vpi_MAX_DECODED_SIZE = 1 << 28;

void vpi_huffmanEncode( const ebs_ByteArr& inA, ebs_ByteArr& outA );
void vpi_huffmanDecode( const ebs_ByteArr& inA, ebs_ByteArr& outA, int32 maxSizeA = vpi_MAX_DECODED_SIZE );
void vpi_rlEncode( const ebs_ByteArr& inA, ebs_ByteArr& outA );
void vpi_rlDecode( const ebs_ByteArr& inA, ebs_ByteArr& outA );

ebs_ByteArr vpi_huffmanEncode( const ebs_ByteArr& inA );
ebs_ByteArr vpi_huffmanDecode( const ebs_ByteArr& inA );
ebs_ByteArr vpi_rlEncode( const ebs_ByteArr& inA );
ebs_ByteArr vpi_rlDecode( const ebs_ByteArr& inA );

/** valueA + 0x80808080 (mod 2^32), least significant byte first, at
 *  bufferA[ 0 ], bufferA[ strideA ], bufferA[ 2 strideA ], bufferA[ 3 strideA ] */
void vpi_storeWord( int32 valueA, uint8* bufferA, int32 strideA );
int32 vpi_loadWord( const uint8* bufferA, int32 strideA );

#endif
