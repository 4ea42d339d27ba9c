// The GPU preview renderer: one process-wide state used on the GL thread
// (textures of the preview image, the pop image, the look atlas and the
// easter-egg sprite; the drawing parameters). Only the calls the Java bridge
// makes outside the GL surface calls are declared so far; their bodies in
// stubs/gpu_renderer_stub.cc keep the data handed in and report success.
#ifndef PICTORN_EDITING_MOBILE_GPU_RENDERER_H_
#define PICTORN_EDITING_MOBILE_GPU_RENDERER_H_

#include <cstdint>
#include <vector>

#include "editing/mobile/pipeline_params.h"

namespace orvane_editing_mobile {

class EditProcessor;

class GPURenderer {
 public:
  // The easter-egg sprite as RGBA rows.
  static bool SetEasterEggData(int width, int height, const std::vector<uint8_t>& rgba);
  // The look atlas: `count` tables side by side, width x height RGBA pixels.
  static bool SetLookTableData(int width, int height, int count, const std::vector<uint8_t>& rgba);
  static void SetForcedAspectRatio(float ratio);
  static bool SetBanner(const uint8_t* rgba, int width, int height);
  // The preview image (RGBA rows); its size is the texture size.
  static bool SetTexture(EditProcessor* processor, const uint8_t* rgba, int width, int height);
  static bool SetPipelineParams(const PipelineParams& params, EditProcessor* processor);
  // Width and height of the preview image texture (0 x 0 before one is set).
  static void GetTextureSize(int* width, int* height);
  static bool ComputeRotationAnimationPipelineParams(const PipelineParams& start, const PipelineParams& end,
                                                     float t, float first_factor, float second_factor,
                                                     PipelineParams* out);
};

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_GPU_RENDERER_H_
