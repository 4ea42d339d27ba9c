// Stand-in of the result render until its stages are built: the result is
// the image handed to the buffer manager, unchanged.
#include "editing/mobile/auto_enhance_pipeline.h"

namespace orvane_editing_mobile {

bool auto_enhance_pipeline(const buffer_t&, const ColorSmartSlidersData&, const PipelineParams&, const LookDefinitions*,
                           AutoEnhanceBufferManager* manager) {
  return manager && manager->output;
}

}  // namespace orvane_editing_mobile
