// The image work behind the edit processor: keeps the full-resolution input
// and the pop image, prepares the analysis data of a new photo, estimates the
// automatic parameters, and starts the result render. No locks of its own;
// the edit processor's locks cover it.
#ifndef PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PROCESSOR_H_
#define PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PROCESSOR_H_

#include <cstdint>
#include <memory>

#include "editing/mobile/estimators.h"
#include "editing/mobile/look_definition.h"
#include "editing/mobile/pipeline_params.h"
#include "editing/mobile/pixel_bytes.h"
#include "orvane/editing/filters/edit_list.pb.h"

namespace orvane_editing_mobile {

// The analysis copy has at most this many pixels on either side.
constexpr int kLowResMaxSide = 800;
// The photos the engine takes: at most kMaxPhotoSide pixels on either side and
// kMaxPhotoPixels in all, and an analysis copy of at least kMinAnalysisSide
// pixels on either side (the analysis filters work in blocks of 16 columns).
constexpr int kMaxPhotoSide = 16384;
constexpr int64_t kMaxPhotoPixels = int64_t{64} * 1024 * 1024;
constexpr int kMinAnalysisSide = 16;
// Whether a width x height photo is within those limits (logged when not).
bool PhotoSizeSupported(int width, int height);

class AutoEnhanceProcessor {
 public:
  AutoEnhanceProcessor() = default;
  AutoEnhanceProcessor(const AutoEnhanceProcessor&) = delete;
  AutoEnhanceProcessor& operator=(const AutoEnhanceProcessor&) = delete;

  // Frees both images and clears the orientation flag.
  void Reset();
  void SetComputeAutoOrientation(bool compute) { compute_auto_orientation_ = compute; }

  // Takes a 3- or 4-channel 8-bit input (alpha ignored) as a planar copy and
  // hands back its low-resolution copy and that copy's YCbCr conversion; the
  // histograms of the latter fill `sliders`. A photo outside the supported
  // sizes is refused before anything is allocated; a refused photo leaves
  // nothing behind (no input image).
  bool Initialize(const buffer_t& input, ColorSmartSlidersData* sliders, std::unique_ptr<PixelBytes>* low_res,
                  std::unique_ptr<PixelBytes>* ycbcr);
  // Light, colour, pop and vignette (unless `adjustments_known`), then
  // orientation, straightening and crop into `out`; other fields are kept.
  bool EstimateParams(const ColorSmartSlidersData& sliders, const buffer_t& low_res, const buffer_t& ycbcr,
                      const orvane_editing_filters::EditListFaceData& faces, bool adjustments_known,
                      PipelineParams* out);
  bool ComputePopImage(const orvane_editing_filters::EditListFaceData& faces);
  // The colour-and-light table of the preview as packed RGBA.
  bool GetColorLightLUTs(float color_strength, float light_strength, const ColorSmartSlidersData& sliders,
                         std::unique_ptr<PixelBytes>* out);
  // Renders from a copy of the input.
  bool RunPipeline(const ColorSmartSlidersData& sliders, const PipelineParams& params, const LookDefinitions* looks,
                   std::unique_ptr<PixelBytes>* result);
  // Renders from the input itself, then resets; a list that cannot render
  // (checked before the input is taken) leaves the input and state as they were.
  bool RunPipelineAndReset(const ColorSmartSlidersData& sliders, const PipelineParams& params,
                           const LookDefinitions* looks, std::unique_ptr<PixelBytes>* result);

  const PixelBytes* input_image() const { return input_image_.get(); }
  const PixelBytes* pop_image() const { return pop_image_.get(); }

 private:
  bool ComputeLowResImage(std::unique_ptr<PixelBytes>* low_res);
  bool TakeInput(const buffer_t& input, ColorSmartSlidersData* sliders, std::unique_ptr<PixelBytes>* low_res,
                 std::unique_ptr<PixelBytes>* ycbcr);
  // The checks of a render that need no pixels: look definitions, pop image,
  // sliders, the look index and the crop geometry (each failure logged).
  bool CanRender(const PixelBytes& image, const ColorSmartSlidersData& sliders, const PipelineParams& params,
                 const LookDefinitions* looks) const;
  bool Render(std::unique_ptr<PixelBytes> image, const ColorSmartSlidersData& sliders, const PipelineParams& params,
              const LookDefinitions* looks, std::unique_ptr<PixelBytes>* result);

  std::unique_ptr<PixelBytes> input_image_;
  std::unique_ptr<PixelBytes> pop_image_;
  bool compute_auto_orientation_ = false;
};

// The crop (left, top, right, bottom) of the unturned image as seen after a
// turn of `degrees` (0, 90, 180 or 270; other values leave it unchanged).
void RotateCropToFrame(int degrees, float* left, float* top, float* right, float* bottom);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PROCESSOR_H_
