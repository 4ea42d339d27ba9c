// The GPU preview renderer: one process-wide state used on the GL thread
// (programs, vertex buffers and the textures of the preview image, banner,
// look atlas, pop image, colour/light table and easter-egg sprite; the
// current parameters and the shader values derived from them), and the
// preview geometry the gesture natives share with it.
#ifndef PICTORN_EDITING_MOBILE_GPU_RENDERER_H_
#define PICTORN_EDITING_MOBILE_GPU_RENDERER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editing/mobile/pipeline_params.h"
#include "editing/mobile/pixel_bytes.h"

namespace orvane_editing_mobile {

class EditProcessor;

struct GPURendererStyle {
  int32_t fixedMargin = 0;  // >= 0 replaces each margin of the parameters
  uint8_t backgroundColor[4] = {0, 0, 0, 255};
  int32_t borderWidth = 2;
  int32_t cornerSize = 10;
  int32_t cornerWidth = 2;
  int32_t ruleOfThirdsWidth = 1;
  uint8_t fixedAspectRatioColor[3] = {0, 0, 0};
  bool aspectRatioSupportEnabled = false;
  float frameScale = 1.0f;
  int32_t easterEggSize = 0;
  bool compatibilityMode = false;  // SDK 15 or lower: marked shader sections removed
};

class GPURenderer {
 public:
  // Set-up and images (GL thread unless noted).
  static void SetStyle(const GPURendererStyle& style);  // any thread
  static const GPURendererStyle& Style();
  static bool BuildPrograms();
  static void GetMaxTextureSize(int32_t* size);
  static bool SurfaceChanged(EditProcessor* processor, int32_t width, int32_t height);
  static void SetForcedAspectRatio(float ratio);            // any thread
  static void MarkProcessorInitialized(bool initialized);  // any thread
  static bool SetBanner(const uint8_t* rgba, int width, int height);
  // The preview image (tightly packed RGBA rows); its size is the texture size.
  static bool SetTexture(EditProcessor* processor, const uint8_t* rgba, int width, int height);
  // The look atlas: `count` tables side by side, width x height RGBA pixels.
  static bool SetLookTableData(int width, int height, int count, const std::vector<uint8_t>& rgba);
  // The easter-egg sprite sheet as RGBA rows.
  static bool SetEasterEggData(int width, int height, const std::vector<uint8_t>& rgba);
  static bool SetLookupTableTexture();
  static bool SetPopImageTexture(EditProcessor* processor);
  static bool SetPipelineParams(const PipelineParams& params, EditProcessor* processor);
  static const PipelineParams& CurrentParams();
  static bool DrawFrame();
  // The surface as chunky RGBA, top row first.
  static bool GetScreenShot(std::unique_ptr<PixelBytes>* out);
  // Width and height of the preview image texture (0 x 0 before one is set).
  static void GetTextureSize(int* width, int* height);

  // Removes every "// COMPATIBILITY MODE REMOVE START" .. "END" section.
  static std::string StripCompatibilitySections(const std::string& source);

  // Preview geometry.
  static float EffectiveMargin(const float& margin);
  static float GetAvailableAspectRatio(const PipelineParams& params);
  static bool GetImageScreenRect(const PipelineParams& params, float* x, float* y, float* width, float* height);
  static bool IsCropWidthConstrained(const PipelineParams& params, float left, float top, float right, float bottom);
  static bool ZoomCenterForMove(const PipelineParams& params, float* center_x, float* center_y);
  static void ComputeZoomCenter(const PipelineParams& params, int32_t surface_width, int32_t surface_height,
                                float width, float height, float* center_x, float* center_y);
  static bool ZoomToFitRect(float left, float top, float right, float bottom, PipelineParams* params);
  static bool UpdateShaderTransforms(EditProcessor* processor);

  // Rotation animation of a quarter turn in the crop tool.
  static bool ComputeEndPipelineParamsForResetRotateAnimation(const PipelineParams& start, float rotate_angle,
                                                              bool clockwise, PipelineParams* end);
  static bool ComputeSmoothFactorForResetRotateAnimation(const PipelineParams& start, const PipelineParams& end,
                                                         float* fa, float* fb);
  static bool ComputeRotationAnimationPipelineParams(const PipelineParams& start, const PipelineParams& end,
                                                     float t, float fa, float fb, PipelineParams* out);
};

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_GPU_RENDERER_H_
