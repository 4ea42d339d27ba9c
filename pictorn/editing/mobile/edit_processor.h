// The long-lived object behind one Java NativeRenderer: owns everything of
// one photo being edited (through its AutoEnhanceProcessor the input and pop
// images, the analysis images, the colour statistics, the user's and the
// estimated parameters, the edit-list data) and serialises the Java threads
// with one process-wide and four per-object reader/writer locks, always taken
// in the order process-wide, image, estimation, parameters, statistics.
#ifndef PICTORN_EDITING_MOBILE_EDIT_PROCESSOR_H_
#define PICTORN_EDITING_MOBILE_EDIT_PROCESSOR_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editing/mobile/auto_enhance_processor.h"
#include "editing/mobile/estimators.h"
#include "editing/mobile/look_definition.h"
#include "editing/mobile/pipeline_params.h"
#include "editing/mobile/pixel_bytes.h"
#include "editing/mobile/rwmutex.h"
#include "orvane/editing/filters/edit_list.pb.h"

namespace orvane_editing_mobile {

enum EstimationMode : int32_t {
  kEstimationNone = 0,                // nothing to estimate; faces are still detected
  kEstimationOrientationAndCrop = 1,  // the edit list holds the adjustment values
  kEstimationFull = 2,
};

enum EstimationState : int32_t {
  kEstimationNotDone = 0,
  kEstimationDone = 1,
  kEstimationCancelled = 2,
};

struct LookThumbnail {
  std::unique_ptr<PixelBytes> thumbnail;  // packed chunky RGBA
  std::string name;
  int32_t color = 0;
  int32_t firstId = 0;
  int32_t secondId = 0;
};

// The largest side of a look thumbnail (the fifteen thumbnails of that side
// take about 60 MB).
constexpr int kMaxLookThumbnailSide = 1024;

class EditProcessor {
 public:
  EditProcessor();
  ~EditProcessor();
  EditProcessor(const EditProcessor&) = delete;
  EditProcessor& operator=(const EditProcessor&) = delete;

  // Takes a new photo (3 or 4 channels of bytes); resets everything else.
  bool Initialize(const buffer_t& input);
  void SetComputeAutoOrientation(bool compute);
  // Replaces the current parameters except the stored crop.
  void SetPipelineParams(const PipelineParams& params);
  PipelineParams GetPipelineParams();
  bool SetEditList(const orvane_editing_filters::EditList& edit_list);
  bool GetEditList(orvane_editing_filters::EditList* edit_list);
  // Face detection, parameter estimation and the pop image.
  bool ComputeEditingData();
  bool GetAdjustmentsAutoParams(PipelineParams* params);
  bool GetCropAndRotateAutoParams(PipelineParams* params);
  // The pop image as packed RGBA, scaled down to at most max_size per side.
  bool GetPopImage(int max_size, std::unique_ptr<PixelBytes>* out);
  bool GetLookThumbnails(int size, std::vector<LookThumbnail>* thumbnails);
  bool GetColorLightLUTs(float color_strength, float light_strength, std::unique_ptr<PixelBytes>* out);
  // The full-resolution result from a copy of the input.
  bool RunPipeline(std::unique_ptr<PixelBytes>* result);
  // The full-resolution result from the input itself, which is consumed.
  bool RunPipelineAndFinalize(std::unique_ptr<PixelBytes>* result);

  void SetEstimationMode(EstimationMode mode) { estimation_mode_.store(mode); }
  EstimationMode estimation_mode() const { return static_cast<EstimationMode>(estimation_mode_.load()); }
  EstimationState estimation_state() const { return static_cast<EstimationState>(estimation_state_.load()); }
  // Moves the state from NotDone to Cancelled; no effect once Done or
  // Cancelled. A running ComputeEditingData stops at its next check.
  void CancelComputeEditingData();
  // The low-resolution and YCbCr analysis images are still held.
  bool HasAnalysisImages();

  // Process-wide: the look table (each lut 3 channels, chunky) and the face
  // model; the old ones are destroyed.
  static bool SetLookDefinitions(std::unique_ptr<LookDefinitions> looks);
  static void SetFaceModuleData(std::unique_ptr<std::vector<uint8_t>> data);

 private:
  // The estimation ran, or is not needed (mode None); logs when not.
  bool EstimatedValuesAvailable() const;

  std::atomic<int32_t> estimation_mode_{kEstimationFull};
  std::atomic<int32_t> estimation_state_{kEstimationNotDone};
  std::unique_ptr<PixelBytes> low_res_image_;
  std::unique_ptr<PixelBytes> ycbcr_image_;
  ColorSmartSlidersData smart_sliders_;
  PipelineParams current_params_;
  PipelineParams auto_params_;
  bool compute_auto_orientation_ = false;
  orvane_editing_filters::EditListData edit_list_data_;
  int64_t edit_list_version_ = 1;
  AutoEnhanceProcessor auto_enhance_processor_;
  // Size of the input taken by the last Initialize; kept after the final
  // render consumed the input, so that the edit list can still be written.
  int input_width_ = 0;
  int input_height_ = 0;
  RWMutex image_mutex_;
  RWMutex estimation_mutex_;
  RWMutex params_mutex_;
  RWMutex sliders_mutex_;
};

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_EDIT_PROCESSOR_H_
