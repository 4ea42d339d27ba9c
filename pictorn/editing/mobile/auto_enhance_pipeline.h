// The result render: the buffer manager that lets the stages of a render
// share two full-size images, and the pipeline of stages itself.
#ifndef PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PIPELINE_H_
#define PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PIPELINE_H_

#include <memory>

#include "editing/mobile/estimators.h"
#include "editing/mobile/look_definition.h"
#include "editing/mobile/pipeline_params.h"
#include "editing/mobile/pixel_bytes.h"

namespace orvane_editing_mobile {

// Two image storages; each stage reads `input` and writes `output`, and the
// next stage swaps them.
class AutoEnhanceBufferManager {
 public:
  // Takes a planar 3-channel image as the first stage's output.
  bool Initialize(std::unique_ptr<PixelBytes> image);
  // Swaps input and output and gives the output width x height, reusing a
  // large enough storage by shrinking its extents.
  bool PrepareStage(int width, int height);
  bool PrepareSameSizeStage();
  // The last stage's output (the image handed in when no stage ran); both
  // storages are released.
  void TakeResult(std::unique_ptr<PixelBytes>* result);

  PixelBytes* input = nullptr;
  PixelBytes* output = nullptr;

 private:
  std::unique_ptr<PixelBytes> first_;
  std::unique_ptr<PixelBytes> second_;
};

// Renders `params` over the manager's image: colour and light, pop,
// straighten and crop, look and vignette, each only when not neutral.
bool auto_enhance_pipeline(const buffer_t& pop_image, const ColorSmartSlidersData& sliders, const PipelineParams& params,
                           const LookDefinitions* looks, AutoEnhanceBufferManager* manager);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PIPELINE_H_
