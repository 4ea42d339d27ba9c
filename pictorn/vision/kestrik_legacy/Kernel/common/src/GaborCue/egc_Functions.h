#ifndef EGC_FUNCTIONS_H
#define EGC_FUNCTIONS_H

/** relative float equality: |a - b| <= max(|a|, |b|) * 1e-4 (in double); NaN is never equal */
bool egc_floatEqual( float aA, float bA );

#endif
