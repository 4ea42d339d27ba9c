#ifndef VPT_WORDS_H
#define VPT_WORDS_H

#include "ert_Types.h"

/** A float stored as the biased word of its nearest integer (ties to even;
 *  values beyond the int32 range saturate, NaN stores 0), and read back as
 *  that integer converted to float. */
void vpt_storeFloat( float valueA, uint8* bufferA, int32 strideA );
float vpt_loadFloat( const uint8* bufferA, int32 strideA );

#endif
