/*
 * Carries one photo through an edit: Initialize takes it in, SetEditList may apply a saved edit,
 * ComputeEditingData finds faces and estimates the automatic parameters, and the RunPipeline
 * methods render the current ones. Estimated values and current values are kept apart, under the
 * estimation and the parameter lock. Methods that hold several locks take them in the order
 * global, image, estimation, parameters, sliders, and a new method must keep that order to avoid
 * deadlock. The estimation mode and state are atomics, so they can be read, and a run cancelled,
 * while ComputeEditingData holds its locks.
 */
#include "editing/mobile/edit_processor.h"

#include <algorithm>
#include <cmath>

#include "editing/mobile/auto_enhance_pipeline.h"
#include "editing/mobile/editlist/edit_list_conversion.h"
#include "editing/mobile/editlist/edit_list_validator.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

using orvane_editing_filters::EditList;
using orvane_editing_filters::EditListFaceData;

namespace {

// Process-wide state shared by all processors.
RWMutex global_mutex;
// Both objects are guarded by global_mutex. Users hold the read lock for as long as they use them,
// so a setter cannot free a look table in the middle of a render.
std::unique_ptr<std::vector<uint8_t>> face_module_data;
std::unique_ptr<LookDefinitions> look_definitions;

// Scoped read or write locks taken in the order given and released in
// reverse order.
class ScopedLocks {
 public:
  struct Entry {
    RWMutex* mutex;
    bool write;
  };
  // Locks in list order, so each caller must write its entries in the common order. The entries
  // are copied into a member because the destructor needs them again for the reverse release.
  explicit ScopedLocks(std::initializer_list<Entry> entries) : entries_(entries) {
    for (const Entry& e : entries_) e.write ? e.mutex->WriterLock() : e.mutex->ReaderLock();
  }
  ~ScopedLocks() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      it->write ? it->mutex->WriterUnlock() : it->mutex->ReaderUnlock();
    }
  }
  ScopedLocks(const ScopedLocks&) = delete;
  ScopedLocks& operator=(const ScopedLocks&) = delete;

 private:
  std::vector<Entry> entries_;
};

constexpr bool kRead = false;
constexpr bool kWrite = true;

// A value within 0.01 of its neutral value becomes the neutral value.
float Snap(float value, float neutral) { return std::fabs(value - neutral) < 0.01f ? neutral : value; }

}  // namespace

EditProcessor::EditProcessor() = default;

EditProcessor::~EditProcessor() = default;

// Takes four write locks, so it waits until running renders and estimations of this processor have
// ended. The old state is cleared before the new photo is tried, which means that a refused photo
// leaves an empty processor, not the previous photo.
bool EditProcessor::Initialize(const buffer_t& input) {
  ScopedLocks locks({{&image_mutex_, kWrite},
                     {&estimation_mutex_, kWrite},
                     {&params_mutex_, kWrite},
                     {&sliders_mutex_, kWrite}});
  low_res_image_.reset();
  ycbcr_image_.reset();
  smart_sliders_ = ColorSmartSlidersData();
  current_params_ = PipelineParams();
  auto_params_ = PipelineParams();
  // The orientation choice does not outlast a photo: SetComputeAutoOrientation has to be called
  // after Initialize and before ComputeEditingData to have an effect.
  compute_auto_orientation_ = false;
  edit_list_data_.Clear();
  estimation_mode_.store(kEstimationFull);
  // This also clears an earlier cancellation. Nothing else here turns the cancelled state back, so
  // a cancelled photo must be initialized again before it can be estimated.
  estimation_state_.store(kEstimationNotDone);
  edit_list_version_ = 1;
  auto_enhance_processor_.Reset();
  // A zero size marks the processor as having no photo; GetEditList tests for it.
  input_width_ = input_height_ = 0;

  std::unique_ptr<PixelBytes> low_res, ycbcr;
  if (!auto_enhance_processor_.Initialize(input, &smart_sliders_, &low_res, &ycbcr)) {
    PICTORN_LOG_ERROR << "Initialize AutoEnhanceProcessor::Initialize failed";
    return false;
  }
  low_res_image_ = std::move(low_res);
  ycbcr_image_ = std::move(ycbcr);
  // The size is stored apart from the image because RunPipelineAndFinalize gives the image up,
  // while GetEditList still needs the width and height afterwards.
  input_width_ = auto_enhance_processor_.input_image()->width();
  input_height_ = auto_enhance_processor_.input_image()->height();
  return true;
}

// The flag is kept in two places: the copy here widens the roll range of the face detector, the
// other one goes to the processor that estimates the parameters.
void EditProcessor::SetComputeAutoOrientation(bool compute) {
  ScopedLocks locks({{&estimation_mutex_, kWrite}});
  compute_auto_orientation_ = compute;
  auto_enhance_processor_.SetComputeAutoOrientation(compute);
}

// Replaces the current parameters except for the stored crop, whose five fields in `params` are
// ignored. The stored crop therefore changes only through Initialize and SetEditList.
void EditProcessor::SetPipelineParams(const PipelineParams& params) {
  ScopedLocks locks({{&params_mutex_, kWrite}});
  PipelineParams next = params;
  next.hasStoredCrop = current_params_.hasStoredCrop;
  next.storedCropLeft = current_params_.storedCropLeft;
  next.storedCropTop = current_params_.storedCropTop;
  next.storedCropRight = current_params_.storedCropRight;
  next.storedCropBottom = current_params_.storedCropBottom;
  current_params_ = next;
}

PipelineParams EditProcessor::GetPipelineParams() {
  ScopedLocks locks({{&params_mutex_, kRead}});
  return current_params_;
}

// Works on copies and assigns the members only after validation, conversion and the render check
// have passed, so a refused list leaves the previous edit in force. The global read lock is needed
// for the look definitions used in the render check.
bool EditProcessor::SetEditList(const EditList& edit_list) {
  ScopedLocks locks(
      {{&global_mutex, kRead}, {&image_mutex_, kRead}, {&estimation_mutex_, kWrite}, {&params_mutex_, kWrite}});
  const PixelBytes* input = auto_enhance_processor_.input_image();
  if (!input) {
    PICTORN_LOG_ERROR << "SetEditList: invalid input image";
    return false;
  }
  const EditListValidity verdict = ValidateEditList(edit_list);
  EditList without_filters;
  const EditList* to_convert = &edit_list;
  EstimationMode mode = kEstimationFull;
  if (verdict == kEditListValid) {
    // With four or more filters the light, colour, pop and vignette values of the list are kept
    // and only orientation and crop are estimated later. A list of three filters gets the full
    // estimation, one of four does not.
    mode = edit_list.filters_size() < 4 ? kEstimationFull : kEstimationOrientationAndCrop;
  } else if (verdict == kEditListAutoFiltersOnly) {
    // The filters are dropped from a copy and the mode stays at full estimation, so their values
    // are estimated anew. Version and face data are still taken from the caller's list below.
    without_filters = edit_list;
    without_filters.clear_filters();
    to_convert = &without_filters;
  } else {
    PICTORN_LOG_ERROR << "SetEditList: editlist is invalid, it contains user edits, "
                      << "unknown filters or filters with invalid parameters.";
    return false;
  }
  // Converted into copies, so that a failed conversion changes nothing.
  PipelineParams auto_params = auto_params_;
  PipelineParams current = current_params_;
  float auto_values[kAutoFilterValueCount];
  // The array starts with the present automatic values, so an entry that the conversion does not
  // set goes back unchanged into the copy.
  AutoFilterValuesOf(auto_params, auto_values);
  if (!ConvertEditListToPipelineParams(*to_convert, static_cast<float>(input->width()),
                                       static_cast<float>(input->height()), auto_values, &current)) {
    PICTORN_LOG_ERROR << "SetEditList ConvertEditListToPipelineParams failed.";
    return false;
  }
  // A list that can never render on this photo (its crop leaves nothing of
  // it, or its look has no table) is not applied: the caller learns it from
  // the result instead of from every render failing.
  if (!PipelineCanRender(input->width(), input->height(), current, look_definitions.get())) {
    PICTORN_LOG_ERROR << "SetEditList: the edit list cannot render on this photo.";
    return false;
  }
  SetAutoFilterValues(auto_values, &auto_params);
  auto_params_ = auto_params;
  current_params_ = current;
  estimation_mode_.store(mode);
  edit_list_version_ = edit_list.version();
  // Face data that comes with the list makes ComputeEditingData skip the detector.
  edit_list_data_.CopyFrom(edit_list.edit_list_data());
  return true;
}

bool EditProcessor::GetEditList(EditList* edit_list) {
  // Checked before locking, so that a call during a running ComputeEditingData fails at once
  // instead of waiting for its write lock.
  if (estimation_mode_.load() != kEstimationNone && estimation_state_.load() != kEstimationDone) {
    PICTORN_LOG_ERROR << "Editlist cannot be produced if parameter estimation is not" << " done.";
    return false;
  }
  ScopedLocks locks({{&image_mutex_, kRead}, {&estimation_mutex_, kRead}, {&params_mutex_, kRead}});
  if (input_width_ == 0 || input_height_ == 0) {
    PICTORN_LOG_ERROR << "GetEditList : invalid input image";
    return false;
  }
  float auto_values[kAutoFilterValueCount];
  AutoFilterValuesOf(auto_params_, auto_values);
  if (!ConvertPipelineParamsToEditList(auto_values, current_params_, static_cast<float>(input_width_),
                                       static_cast<float>(input_height_), edit_list)) {
    PICTORN_LOG_ERROR << "GetEditList: ConvertPipelineParamsToEditList failed";
    return false;
  }
  // The face data and version held here are written back, so a list that was set and is read again
  // keeps them.
  edit_list->mutable_edit_list_data()->CopyFrom(edit_list_data_);
  edit_list->set_version(edit_list_version_);
  return true;
}

// Runs face detection, parameter estimation and the pop image in this order, holding the
// estimation lock for writing throughout. Cancellation is noticed only between the steps, not
// inside one. After a failure in detection or estimation the analysis images are still there and
// the call can be repeated; once they have been freed, a further call fails until the next
// Initialize.
bool EditProcessor::ComputeEditingData() {
  ScopedLocks locks({{&global_mutex, kRead}, {&image_mutex_, kRead}, {&estimation_mutex_, kWrite}});
  if (!low_res_image_) {
    PICTORN_LOG_ERROR << "ComputeEditingData: invalid low res image.";
    return false;
  }
  if (!ycbcr_image_) {
    PICTORN_LOG_ERROR << "ComputeEditingData: invalid YCbCr image.";
    return false;
  }
  if (!edit_list_data_.has_face_data()) {
    if (!face_module_data) {
      PICTORN_LOG_ERROR << "ComputeEditingData: Face module data is not set yet.";
      return false;
    }
    if (estimation_state_.load() == kEstimationCancelled) {
      PICTORN_LOG_ERROR << "ComputeEditingData: cancelled before face detection.";
      return false;
    }
    FaceDetectorOptions options;
    // Upright photos need only moderate rolls, but a quarter-turn vote needs sideways and
    // upside-down faces too. A roll of 44 degrees still falls into bucket 0 of
    // ComputeAutoOrientation (44 / 90 + 0.5 is about 0.99), so a limit of 45 would hardly let any
    // turn win.
    options.max_roll = compute_auto_orientation_ ? 180.0f : 45.0f;
    const buffer_t& low_res = low_res_image_->buffer;
    // The list holds face data only once detection has succeeded, so that a
    // failed detection is run again by the next call.
    EditListFaceData faces;
    if (!FillInFaceData(*face_module_data, low_res, std::max(low_res.extent[0], low_res.extent[1]), options,
                        &faces)) {
      PICTORN_LOG_ERROR << "ComputeEditingData: FillInFaceData failed.";
      return false;
    }
    *edit_list_data_.mutable_face_data() = std::move(faces);
  }
  if (estimation_mode_.load() != kEstimationNone) {
    if (estimation_state_.load() == kEstimationCancelled) {
      PICTORN_LOG_ERROR << "ComputeEditingData: cancelled before EstimateParams().";
      return false;
    }
    ColorSmartSlidersData sliders;
    {
      // Copied under a short lock, so that the sliders lock is not held during the long
      // estimation.
      ScopedLocks sliders_lock({{&sliders_mutex_, kRead}});
      sliders = smart_sliders_;
    }
    // The results go into auto_params_ only. The current parameters stay as they are until a
    // caller fetches the estimates and passes them to SetPipelineParams.
    if (!auto_enhance_processor_.EstimateParams(sliders, low_res_image_->buffer, ycbcr_image_->buffer,
                                                edit_list_data_.face_data(),
                                                estimation_mode_.load() == kEstimationOrientationAndCrop,
                                                &auto_params_)) {
      PICTORN_LOG_ERROR << "Parameter estimation failed";
      return false;
    }
  }
  // The pop image is computed without the analysis images, so their memory is released before that
  // step.
  low_res_image_.reset();
  ycbcr_image_.reset();
  if (estimation_state_.load() == kEstimationCancelled) {
    PICTORN_LOG_ERROR << "ComputeEditingData: cancelled before ComputePopImage().";
    return false;
  }
  if (!auto_enhance_processor_.ComputePopImage(edit_list_data_.face_data())) {
    PICTORN_LOG_ERROR << "ComputeEditingData: ComputePopImage failed";
    return false;
  }
  // Reached only when all steps have succeeded; it opens GetEditList and the getters of automatic
  // values.
  estimation_state_.store(kEstimationDone);
  return true;
}

// Takes no lock, since ComputeEditingData holds the estimation lock for its whole run and the
// request would otherwise arrive after the end. The exchange acts only on the not-done state, so a
// finished estimation stays valid.
void EditProcessor::CancelComputeEditingData() {
  int32_t expected = kEstimationNotDone;
  estimation_state_.compare_exchange_strong(expected, kEstimationCancelled);
}

// Waits while ComputeEditingData is running, because that holds the same lock for writing.
bool EditProcessor::HasAnalysisImages() {
  ScopedLocks locks({{&estimation_mutex_, kRead}});
  return low_res_image_ || ycbcr_image_;
}

bool EditProcessor::EstimatedValuesAvailable() const {
  if (estimation_mode_.load() != kEstimationNone && estimation_state_.load() != kEstimationDone) {
    PICTORN_LOG_ERROR << "Parameter estimation is needed but not done yet.";
    return false;
  }
  return true;
}

// Writes only the six light, colour, pop and vignette fields of `params`. Strengths are snapped,
// so 0.004 is reported as 0, while the vignette centre is passed on exactly.
bool EditProcessor::GetAdjustmentsAutoParams(PipelineParams* params) {
  if (!EstimatedValuesAvailable()) return false;
  ScopedLocks locks({{&estimation_mutex_, kRead}});
  params->lightStrength = Snap(auto_params_.lightStrength, 0.0f);
  params->colorStrength = Snap(auto_params_.colorStrength, 0.0f);
  params->popStrength = Snap(auto_params_.popStrength, 0.0f);
  params->vignetteStrength = Snap(auto_params_.vignetteStrength, 0.0f);
  params->vignetteCenterX = auto_params_.vignetteCenterX;
  params->vignetteCenterY = auto_params_.vignetteCenterY;
  return true;
}

// Writes only the angles and the crop. Left and top snap to 0, right and bottom to 1: a right edge
// of 0.995 becomes 1, one of 0.98 stays.
bool EditProcessor::GetCropAndRotateAutoParams(PipelineParams* params) {
  if (!EstimatedValuesAvailable()) return false;
  ScopedLocks locks({{&estimation_mutex_, kRead}});
  params->straightenAngle = Snap(auto_params_.straightenAngle, 0.0f);
  params->rotateAngle = Snap(auto_params_.rotateAngle, 0.0f);
  params->cropLeft = Snap(auto_params_.cropLeft, 0.0f);
  params->cropTop = Snap(auto_params_.cropTop, 0.0f);
  params->cropRight = Snap(auto_params_.cropRight, 1.0f);
  params->cropBottom = Snap(auto_params_.cropBottom, 1.0f);
  return true;
}

// The estimation lock is enough here, because the methods that replace or free the pop image hold
// it for writing.
bool EditProcessor::GetPopImage(int max_size, std::unique_ptr<PixelBytes>* out) {
  ScopedLocks locks({{&estimation_mutex_, kRead}});
  const PixelBytes* pop = auto_enhance_processor_.pop_image();
  if (!pop) {
    PICTORN_LOG_ERROR << "GetPopImage: invalid pop image";
    return false;
  }
  auto image = std::make_unique<PixelBytes>(PixelBytes::kChunky);
  // Only shrinks, never enlarges. The longer side is brought to max_size and both are rounded:
  // 1000 x 333 with a max_size of 500 gives a scale of 0.5 and 500 x 167.
  if (pop->width() > max_size || pop->height() > max_size) {
    const float s = static_cast<float>(max_size) / static_cast<float>(std::max(pop->width(), pop->height()));
    const int w = static_cast<int>(0.5f + pop->width() * s);
    const int h = static_cast<int>(0.5f + pop->height() * s);
    if (!image->InitFromDimensions(w, h, 4, pop->bytes_per_sample(), 1)) {
      PICTORN_LOG_ERROR << "GetPopImage: InitFromDimensions failed";
      return false;
    }
    if (!ResizeBilinear(pop->buffer, image->buffer)) {
      PICTORN_LOG_ERROR << "GetPopImage: ResizeBilinear failed";
      return false;
    }
  } else if (!PackedChunkyRGBAPixelBytesFromPixelBytes(*pop, image.get())) {
    PICTORN_LOG_ERROR << "GetPopImage: PackedChunkyRGBAPixelBytesFromPixelBytes failed";
    return false;
  }
  *out = std::move(image);
  return true;
}

// Scales the central square of the photo down once, then applies each look's table to that small
// copy, so the cost per look does not depend on the photo size.
bool EditProcessor::GetLookThumbnails(int size, std::vector<LookThumbnail>* thumbnails) {
  ScopedLocks locks({{&global_mutex, kRead}, {&image_mutex_, kRead}});
  const PixelBytes* input = auto_enhance_processor_.input_image();
  if (!input) {
    PICTORN_LOG_ERROR << "GetLookThumbnails : invalid input image";
    return false;
  }
  if (!look_definitions) {
    PICTORN_LOG_ERROR << "GetLookThumbnails : invalid looks definitions";
    return false;
  }
  if (size < 1 || size > kMaxLookThumbnailSide) {
    PICTORN_LOG_ERROR << "GetLookThumbnails : thumbnail size " << size << " is outside 1 ... " << kMaxLookThumbnailSide;
    return false;
  }
  PixelBytes square;
  if (!square.InitFromDimensions(size, size, 3, 1, 32)) {
    PICTORN_LOG_ERROR << "GetLookThumbnails resized_original InitFromDimensions failed";
    return false;
  }
  const int side = std::min(input->width(), input->height());
  // Copies only the buffer description, not the pixels, so moving its start and extents leaves the
  // input untouched. For a 4000 x 3000 photo the side is 3000 and the start moves 500 columns
  // right and 0 rows down.
  buffer_t centre = input->buffer;
  centre.host += static_cast<ptrdiff_t>(centre.stride[0]) * ((input->width() - side) / 2) +
                 static_cast<ptrdiff_t>(centre.stride[1]) * ((input->height() - side) / 2);
  centre.extent[0] = centre.extent[1] = side;
  if (!ResizeBilinear(centre, square.buffer)) {
    PICTORN_LOG_ERROR << "GetLookThumbnails resized_input ResizeBilinear failed";
    return false;
  }
  // Cleared only now, so the failures above leave the caller's list alone. A failure inside the
  // loop leaves the thumbnails made so far.
  thumbnails->clear();
  for (size_t i = 0; i < look_definitions->size(); ++i) {
    const LookDefinition& look = (*look_definitions)[i];
    // A look whose table could not be loaded cannot render, so it is not
    // offered; the first entry (no look) never needs its table and shows the
    // photo untinted without it.
    if (!look.lut && i != 0) continue;
    PixelBytes output;
    // The flag is set when there is no table, the case in which no lookup fills the output
    // afterwards.
    if (!output.InitFromPixelBytes(square, !look.lut)) {
      PICTORN_LOG_ERROR << "GetLookThumbnails output InitFromPixelBytes failed";
      return false;
    }
    // Full strength. The grayscale choice goes by the index in the definitions, not by the
    // position among the thumbnails, which differs once a look has been skipped.
    if (look.lut && apply_two_3d_lookup_planar(&square.buffer, &look.lut->buffer, 1.0f,
                                               static_cast<int>(i) >= kFirstGrayscaleLook, &output.buffer) != 0) {
      PICTORN_LOG_ERROR << "GetLookThumbnails apply_two_3d_lookup_planar failed";
      return false;
    }
    auto packed = std::make_unique<PixelBytes>(PixelBytes::kChunky);
    if (!PackedChunkyRGBAPixelBytesFromPixelBytes(output, packed.get())) {
      PICTORN_LOG_ERROR << "GetLookThumbnails InitFromBuffer failed";
      return false;
    }
    LookThumbnail& entry = thumbnails->emplace_back();
    entry.thumbnail = std::move(packed);
    entry.name = look.name;
    entry.color = look.color;
    entry.firstId = look.firstId;
    entry.secondId = look.secondId;
  }
  return true;
}

// Holds just the sliders lock, and only for the copy, so a preview does not have to wait for
// ComputeEditingData.
bool EditProcessor::GetColorLightLUTs(float color_strength, float light_strength,
                                      std::unique_ptr<PixelBytes>* out) {
  ColorSmartSlidersData sliders;
  {
    ScopedLocks locks({{&sliders_mutex_, kRead}});
    sliders = smart_sliders_;
  }
  return auto_enhance_processor_.GetColorLightLUTs(color_strength, light_strength, sliders, out);
}

// All locks are read locks, so several renders can run side by side, while a change of photo,
// parameters or looks waits until they are done.
bool EditProcessor::RunPipeline(std::unique_ptr<PixelBytes>* result) {
  ScopedLocks locks({{&global_mutex, kRead},
                     {&image_mutex_, kRead},
                     {&estimation_mutex_, kRead},
                     {&params_mutex_, kRead},
                     {&sliders_mutex_, kRead}});
  if (!auto_enhance_processor_.RunPipeline(smart_sliders_, current_params_, look_definitions.get(), result)) {
    PICTORN_LOG_ERROR << "EditProcessor RunPipeline failed";
    return false;
  }
  return true;
}

// Needs write locks on image and estimation because the render uses up the input and then resets
// the processor's images. After success, SetEditList and GetLookThumbnails fail until the next
// Initialize; GetEditList still works from the stored size.
bool EditProcessor::RunPipelineAndFinalize(std::unique_ptr<PixelBytes>* result) {
  ScopedLocks locks({{&global_mutex, kRead},
                     {&image_mutex_, kWrite},
                     {&estimation_mutex_, kWrite},
                     {&params_mutex_, kRead},
                     {&sliders_mutex_, kRead}});
  if (!auto_enhance_processor_.RunPipelineAndReset(smart_sliders_, current_params_, look_definitions.get(),
                                                   result)) {
    PICTORN_LOG_ERROR << "EditProcessor RunPipelineAndFinalize failed";
    return false;
  }
  return true;
}

// Serves all processors and waits for renders in progress. Passing null removes the definitions,
// after which GetLookThumbnails fails.
bool EditProcessor::SetLookDefinitions(std::unique_ptr<LookDefinitions> looks) {
  ScopedLocks locks({{&global_mutex, kWrite}});
  // A look whose table is missing or unusable (a damaged look file) is kept
  // without its table, so that the other looks stay available; it is not
  // offered among the thumbnails and renders as a look outside the table.
  if (looks) {
    for (size_t i = 0; i < looks->size(); ++i) {
      LookDefinition& look = (*looks)[i];
      if (!look.lut || look.lut->channels() != 3) {
        PICTORN_LOG_ERROR << "Look LUT does not have 3 channels";
      } else if (look.lut->layout() != PixelBytes::kChunky) {
        PICTORN_LOG_ERROR << "Look LUT does not have a chunky layout";
      } else {
        // Only a three-channel chunky table gets here and is kept; both other branches fall
        // through to the reset.
        continue;
      }
      PICTORN_LOG_ERROR << "Look " << i << " (" << look.name << ") is left without its table.";
      look.lut.reset();
    }
  }
  look_definitions = std::move(looks);
  return true;
}

// Takes ownership of the detector data for all processors. It must be set before
// ComputeEditingData runs on a photo whose edit list brings no face data.
void EditProcessor::SetFaceModuleData(std::unique_ptr<std::vector<uint8_t>> data) {
  ScopedLocks locks({{&global_mutex, kWrite}});
  face_module_data = std::move(data);
}

}  // namespace orvane_editing_mobile
