// The flat record of the current look of a photo: adjustment strengths,
// rotation, straightening and crop, the look, and the live preview's
// presentation state. Angles are radians; the crop is in fractions of the
// rotated and straightened image.
#ifndef PICTORN_EDITING_MOBILE_PIPELINE_PARAMS_H_
#define PICTORN_EDITING_MOBILE_PIPELINE_PARAMS_H_

#include <cstdint>

namespace orvane_editing_mobile {

struct PipelineParams {
  float lightStrength = 0.0f;
  float colorStrength = 0.0f;
  float popStrength = 0.0f;
  float vignetteStrength = 0.0f;
  float vignetteCenterX = 0.5f;
  float vignetteCenterY = 0.5f;
  bool applyCrop = true;
  float rotateAngle = 0.0f;
  float straightenAngle = 0.0f;
  float cropLeft = 0.0f;
  float cropTop = 0.0f;
  float cropRight = 1.0f;
  float cropBottom = 1.0f;
  int32_t look = 0;
  float lookIntensity = 0.5f;
  float zoomScale = 1.0f;
  float zoomCenterX = 0.5f;
  float zoomCenterY = 0.5f;
  float ruleOfThirdsOpacity = 0.0f;
  int32_t ruleOfThirdsCount = 3;
  float bannerOpacity = 0.0f;
  float cropAngle = 0.0f;
  bool easterEggShow = false;
  float easterEggX = 0.0f;
  float easterEggY = 0.0f;
  float easterEggAngle = 0.0f;
  int32_t easterEggFrame = 0;
  // The crop read from an edit list; never exchanged with Java.
  bool hasStoredCrop = false;
  float storedCropLeft = 0.0f;
  float storedCropTop = 0.0f;
  float storedCropRight = 1.0f;
  float storedCropBottom = 1.0f;
  // Preview margins in surface pixels.
  float marginLeft = 0.0f;
  float marginTop = 0.0f;
  float marginRight = 0.0f;
  float marginBottom = 0.0f;

  bool operator==(const PipelineParams&) const = default;
};

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_PIPELINE_PARAMS_H_
