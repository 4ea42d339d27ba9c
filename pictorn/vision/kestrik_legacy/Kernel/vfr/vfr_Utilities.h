#ifndef VFR_UTILITIES_H
#define VFR_UTILITIES_H

#include "ert_Types.h"

class eim_ByteImage;
class eim_FloatImage;
class egp_SpatialGraph;

/** the id of the node at list position indexA */
int32 vfr_nodeId( const egp_SpatialGraph& graphA, int32 indexA );

/** the distance of the eye nodes (ids 0 and 1; a later node of the same id replaces an earlier
 *  one until both were seen), or -1.0 when the graph lacks one of them */
float vfr_eyeDistance( const egp_SpatialGraph& graphA );

/** a cheap nonzero fingerprint of a grey image from a sparse grid of about samplesA pixels
 *  (stored templates carry it, so the value is fixed); samplesA below 1 samples every pixel */
uint32 vfr_imageFingerprint( const eim_ByteImage& imageA, int32 samplesA );

/** fades the image towards its mean grey value outside a centred disc (a logistic window whose
 *  half-value radius is three eighths of the width); images narrower than 2 stay unchanged */
void vfr_fadeToMean( eim_FloatImage& imageA );

/** shifts and scales the pixels to zero mean and unit standard deviation; a constant image
 *  becomes all zeros */
void vfr_standardize( eim_FloatImage& imageA );

#endif
