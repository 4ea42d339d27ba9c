#ifndef ERF_SCAN_H
#define ERF_SCAN_H

#include "ebs_Arrays.h"
#include "erf_Feature.h"
#include "ets_Shapes.h"

/** Walks the feature over the integral image on a grid at a ladder of scales and collects the
 *  windows (x, y, scale) of positive activity; keeps the best window when nothing is found.
 *  Returns the number of results. */
int32 scan( const eim_IntImage& imageA, const erf_ScanFeature& featureA, const erf_ScanParam& paramA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA,
            float overlapThrA, bool denseA );
/** the scan repeated for every mirror code of mirrorArrA; the code of each result goes to mirrorResultArrA */
int32 scanMirrored( const eim_IntImage& imageA, const erf_ScanFeature& featureA, const erf_ScanParam& paramA, const ebs_IntArr& mirrorArrA, ets_Float3DVecArr& posArrA,
                    ebs_FloatArr& actArrA, ebs_IntArr& mirrorResultArrA, float overlapThrA, bool denseA );

/** keeps, among windows overlapping by more than thrA of the smaller one, the one of higher
 *  activity (in place; the survivors are not sorted). Returns the remaining count. */
int32 removeOverlaps( float thrA, int32 patchWidthA, int32 patchHeightA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA );
int32 removeOverlaps( float thrA, int32 patchWidthA, int32 patchHeightA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA, ebs_IntArr& carriedArrA );
int32 removeOverlaps( float thrA, int32 patchWidthA, int32 patchHeightA, ets_Float3DVecArr& posArrA, ebs_FloatArr& actArrA, ebs_FloatArr& carriedArrA );

/** the best patch centre (x, y, scale) near centreA: a grid search over the range, then hill
 *  climbing when a step is not 1 */
ets_Float3DVec localSearch( const eim_IntImage& imageA, const erf_Feature& featureA, const ets_Float3DVec& centreA, const ets_Float2DVec& rangeA,
                            const ets_Float2DVec& stepA, float* activityA );

#endif
