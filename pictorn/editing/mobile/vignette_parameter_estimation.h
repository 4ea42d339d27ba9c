// The automatic vignette: centre and size from the faces, and whether to add
// one at all from how much brighter the middle of the photo is than its
// corners.
#ifndef PICTORN_EDITING_MOBILE_VIGNETTE_PARAMETER_ESTIMATION_H_
#define PICTORN_EDITING_MOBILE_VIGNETTE_PARAMETER_ESTIMATION_H_

#include "editing/mobile/estimators.h"

namespace orvane_editing_mobile {

// Positive when the middle of the image around `center` (fractions; null:
// the image centre) is brighter than its four corners, negative when darker,
// in -1 .. 1. With `score` null only the image stages run.
bool ComputeVignetteScore(const buffer_t* image, const float* center, float* score);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_VIGNETTE_PARAMETER_ESTIMATION_H_
