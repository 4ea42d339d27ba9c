#ifndef VFR_UTILITIES_H
#define VFR_UTILITIES_H

class eim_FloatImage;

/** fades the image towards its mean grey value outside a centred disc (a logistic window whose
 *  half-value radius is three eighths of the width); images narrower than 2 stay unchanged */
void vfr_fadeToMean( eim_FloatImage& imageA );

/** shifts and scales the pixels to zero mean and unit standard deviation; a constant image
 *  becomes all zeros */
void vfr_standardize( eim_FloatImage& imageA );

#endif
