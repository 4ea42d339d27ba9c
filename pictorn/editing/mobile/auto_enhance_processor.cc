/*
 * Takes a photo through analysis, parameter estimation and rendering. Initialize copies the photo
 * into input_image_ and derives a small copy, its YCbCr version and the slider data, which it
 * returns to the caller. EstimateParams turns those into PipelineParams, and ComputePopImage
 * builds the pop image from the full-size photo. Both render calls need the photo, the pop image
 * and valid slider data, so Initialize and ComputePopImage must have succeeded first. RunPipeline
 * can be repeated, whereas RunPipelineAndReset gives up the photo once the render starts.
 */
#include "editing/mobile/auto_enhance_processor.h"

#include <algorithm>
#include <cstring>

#include "editing/mobile/auto_enhance_pipeline.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "editing/mobile/util.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

using orvane_editing_filters::EditListFaceData;

namespace {

// The luminance row, the saturation images and their histograms all share this bin count, so the
// buffers below are sized from it.
constexpr int kBins = 256;

// A 1-channel planar 8-bit image of the view's size, or false.
bool SingleChannelImageOf(const buffer_t& view, PixelBytes* image) {
  return image->InitFromDimensions(view.extent[0], view.extent[1], 1, 1);
}


// The saturation image of `ycbcr` made by `pipeline`, and its histogram.
bool SaturationHistogram(int (*pipeline)(buffer_t*, buffer_t*), const buffer_t& ycbcr, const char* name,
                         const char* pipeline_name, int32_t* histogram) {
  // The saturation image is temporary; only its counts outlive the call, in histogram, which must
  // have room for kBins values.
  PixelBytes saturation;
  buffer_t in = ycbcr;
  if (!SingleChannelImageOf(ycbcr, &saturation) || pipeline(&in, &saturation.buffer) != 0) {
    PICTORN_LOG_ERROR << name << pipeline_name << " failed";
    return false;
  }
  buffer_t hist = MakeHalideBuffer(histogram, {kBins, 1}, {0, 1});
  if (single_channel_image_histogram(&saturation.buffer, ycbcr.extent[0], ycbcr.extent[1], &hist) != 0) {
    PICTORN_LOG_ERROR << name << "single_channel_image_histogram failed.";
    return false;
  }
  return true;
}

FaceList CollectFaces(const EditListFaceData& faces) {
  return FaceList(faces.compact_face_params().begin(), faces.compact_face_params().end());
}

}  // namespace

// Turns a crop in fractions of the image into the same crop after a rotation, swapping the axes
// for 90 and 270. For 90 degrees, left 0.1, top 0.2, right 0.5, bottom 0.6 becomes left 0.4, top
// 0.1, right 0.8, bottom 0.5. An angle other than 90, 180 or 270 leaves the crop as it is, so -90
// is not taken as 270.
void RotateCropToFrame(int degrees, float* left, float* top, float* right, float* bottom) {
  // All four values are read first, because the assignments below overwrite them while they are
  // still needed.
  const float l = *left, t = *top, r = *right, b = *bottom;
  switch (degrees) {
    case 90: *left = 1 - b, *top = l, *right = 1 - t, *bottom = r; break;
    case 180: *left = 1 - r, *top = 1 - b, *right = 1 - l, *bottom = 1 - t; break;
    case 270: *left = t, *top = 1 - r, *right = b, *bottom = 1 - l; break;
    default: break;
  }
}

// This also clears the request for auto orientation. Initialize starts with a Reset, so the
// request must be made after it.
void AutoEnhanceProcessor::Reset() {
  input_image_.reset();
  pop_image_.reset();
  compute_auto_orientation_ = false;
}

bool PhotoSizeSupported(int width, int height) {
  int low_width = 0, low_height = 0;
  // The product is formed in 64 bits so that it cannot overflow before the comparison. The last
  // two tests look at the reduced copy, so a photo within the side and pixel limits can still be
  // refused.
  if (width >= 1 && height >= 1 && width <= kMaxPhotoSide && height <= kMaxPhotoSide &&
      int64_t{width} * height <= kMaxPhotoPixels &&
      ComputeThumbnailSize(width, height, kLowResMaxSide, kLowResMaxSide, &low_width, &low_height) &&
      low_width >= kMinAnalysisSide && low_height >= kMinAnalysisSide) {
    return true;
  }
  PICTORN_LOG_ERROR << "Initialize: a " << width << " x " << height << " photo is outside the supported sizes (at most "
                    << kMaxPhotoSide << " pixels a side and " << kMaxPhotoPixels << " pixels, an analysis copy of at least "
                    << kMinAnalysisSide << " x " << kMinAnalysisSide << ").";
  return false;
}

bool AutoEnhanceProcessor::Initialize(const buffer_t& input, ColorSmartSlidersData* sliders,
                                      std::unique_ptr<PixelBytes>* low_res_out,
                                      std::unique_ptr<PixelBytes>* ycbcr_out) {
  // The previous photo and pop image are dropped before the input is tested, so even a refused
  // input leaves the processor empty.
  Reset();
  if (!input.host) {
    PICTORN_LOG_ERROR << "Initialize: invalid input image";
    return false;
  }
  if (input.extent[2] != 3 && input.extent[2] != 4) {
    PICTORN_LOG_ERROR << "Initialize: input must have 3 or 4 channels.";
    return false;
  }
  if (!PhotoSizeSupported(input.extent[0], input.extent[1])) return false;
  // TakeInput stores input_image_ before its later steps, so a failure there needs this Reset to
  // avoid keeping a photo without its analysis.
  if (!TakeInput(input, sliders, low_res_out, ycbcr_out)) {
    Reset();
    return false;
  }
  return true;
}

bool AutoEnhanceProcessor::TakeInput(const buffer_t& input, ColorSmartSlidersData* sliders,
                                     std::unique_ptr<PixelBytes>* low_res_out,
                                     std::unique_ptr<PixelBytes>* ycbcr_out) {
  auto image = std::make_unique<PixelBytes>();
  buffer_t rgb = input;
  // Lowering the extent in a copy of the descriptor leaves out a fourth channel without touching
  // the caller's buffer.
  rgb.extent[2] = 3;
  if (input.elem_size != 1 || !image->InitFromDimensions(input.extent[0], input.extent[1], 3, 1) ||
      !CopyImage(rgb, image->buffer)) {
    PICTORN_LOG_ERROR << "Initialize: failed to init input_pb";
    return false;
  }
  // The member has to be set before ComputeLowResImage, which reads the photo from it.
  input_image_ = std::move(image);

  std::unique_ptr<PixelBytes> low_res;
  if (!ComputeLowResImage(&low_res)) {
    PICTORN_LOG_ERROR << "ComputeEditingData ComputeLowResImage failed";
    return false;
  }
  auto ycbcr = std::make_unique<PixelBytes>();
  if (!ycbcr->InitFromPixelBytes(*low_res, false)) {
    PICTORN_LOG_ERROR << "ComputeYCbCrImage InitFromPixelBytes failed";
    PICTORN_LOG_ERROR << "ComputeEditingData ComputeYCbCrImage failed";
    return false;
  }
  if (rgb_to_ycbcr(&low_res->buffer, &ycbcr->buffer) != 0) {
    PICTORN_LOG_ERROR << "ComputeYCbCrImage rgb_to_ycbcr failed";
    PICTORN_LOG_ERROR << "ComputeEditingData ComputeYCbCrImage failed";
    return false;
  }

  const buffer_t& y = ycbcr->buffer;
  // The first vector holds three rows of 256 counts, one per channel, and the other two hold a
  // single row each.
  std::vector<int32_t> ycbcr_hist(kBins * 3), saturation_hist(kBins), shadows_hist(kBins);
  buffer_t ycbcr_view = MakeHalideBuffer(ycbcr_hist.data(), {kBins, 3}, {0, 1});
  buffer_t in = y;
  if (image_histogram(&in, y.extent[0], y.extent[1], &ycbcr_view) != 0) {
    PICTORN_LOG_ERROR << "ComputeYCbCrHistogram image_histogram failed.";
    PICTORN_LOG_ERROR << "ComputeEditingData ComputeYCbCrHistogram failed";
    return false;
  }
  // Both saturation histograms are measured on the small YCbCr image, not on the photo, which
  // bounds their cost.
  if (!SaturationHistogram(saturation_from_ycbcr, y, "ComputeSaturationImageHistogram ", "saturation_from_ycbcr",
                           saturation_hist.data())) {
    PICTORN_LOG_ERROR << "ComputeEditingData ComputeSaturationImageHistogram failed";
    return false;
  }
  if (!SaturationHistogram(shadows_saturation_from_ycbcr, y, "ComputeShadowsSaturationImageHistogram ",
                           "shadows_saturation_from_ycbcr", shadows_hist.data())) {
    PICTORN_LOG_ERROR << "ComputeEditingData ComputeShadowsSaturationImageHistogram failed";
    return false;
  }
  // The luminance counts are the first row of the YCbCr histogram.
  if (!ComputeColorSmartSlidersData(sliders, MakeHalideBuffer(ycbcr_hist.data(), {kBins, 1}, {0, 1}),
                                    MakeHalideBuffer(saturation_hist.data(), {kBins, 1}, {0, 1}),
                                    MakeHalideBuffer(shadows_hist.data(), {kBins, 1}, {0, 1}))) {
    PICTORN_LOG_ERROR << "ComputeEditingData histogram analysis failed";
    return false;
  }
  *low_res_out = std::move(low_res);
  *ycbcr_out = std::move(ycbcr);
  // The two images are handed over only after every step has succeeded; on failure the caller's
  // image pointers keep their old values.
  return true;
}

bool AutoEnhanceProcessor::ComputeLowResImage(std::unique_ptr<PixelBytes>* low_res) {
  if (!input_image_) {
    PICTORN_LOG_ERROR << "ComputeLowResImage: input image not initialized.";
    return false;
  }
  int w = 0, h = 0;
  // The same limits are used in PhotoSizeSupported, so the size accepted there is the size made
  // here.
  if (!ComputeThumbnailSize(input_image_->width(), input_image_->height(), kLowResMaxSide, kLowResMaxSide, &w,
                            &h)) {
    PICTORN_LOG_ERROR << "ComputeLowResImage ComputeThumbnailSize failed";
    return false;
  }
  auto image = std::make_unique<PixelBytes>();
  if (!image->InitFromDimensions(w, h, 3, 1, 32)) {
    PICTORN_LOG_ERROR << "ComputeLowResImage low_res_image InitFromDimensions failed";
    return false;
  }
  if (!ResizeBilinear(input_image_->buffer, image->buffer)) {
    PICTORN_LOG_ERROR << "ComputeLowResImage ResizeBilinear failed";
    return false;
  }
  *low_res = std::move(image);
  return true;
}

// Fills out from the small images. With adjustments_known, the light, colour, pop and vignette
// fields keep the caller's values, and only rotation, straighten and crop are computed. The fields
// are written in steps, so after a false return out may be partly updated and should not be used.
bool AutoEnhanceProcessor::EstimateParams(const ColorSmartSlidersData& sliders, const buffer_t& low_res,
                                          const buffer_t& ycbcr, const EditListFaceData& faces,
                                          bool adjustments_known, PipelineParams* out) {
  if (!input_image_) {
    PICTORN_LOG_ERROR << "EstimateParams: input image not initialized.";
    return false;
  }
  if (!low_res.host) {
    PICTORN_LOG_ERROR << "EstimateParams invalid low res image";
    return false;
  }
  EditListFaceData scaled;
  // Faces are scaled to the small copy because the skin tone, vignette and crop steps below all
  // measure there.
  if (!ScaleFaceData(faces, low_res.extent[0], low_res.extent[1], &scaled)) {
    PICTORN_LOG_ERROR << "EstimateParams:: Scaling faces failed";
    return false;
  }
  const FaceList face_list = CollectFaces(scaled);

  if (!adjustments_known) {
    if (!ycbcr.host) {
      PICTORN_LOG_ERROR << "EstimateParams invalid ycbcr image";
      return false;
    }
    float light = 0.0f, color = 0.0f, pop = 0.0f;
    if (!GetAutofixValueForLight(sliders, &light)) {
      PICTORN_LOG_ERROR << "GetAutofixValueForLight failed";
      return false;
    }
    if (!GetAutofixValueForColor(sliders, &color)) {
      PICTORN_LOG_ERROR << "GetAutofixValueForColor failed";
      return false;
    }
    float skin_chroma = 0.0f, skin_luma = 0.0f;
    // A false from ComputeFaceSkinTone is no error: the adjustment is skipped and the plain light
    // and colour values stand.
    if (ComputeFaceSkinTone(ycbcr, face_list, &skin_chroma, &skin_luma) &&
        !GetAdjustedAutoFixValueWithFaceInfo(sliders, skin_chroma, skin_luma, &light, &color)) {
      PICTORN_LOG_ERROR << "GetAdjustedAutoFixValueWithFaceInfo failed";
      return false;
    }
    // Pop depends on light after the face adjustment but before the clamp, so moving this call
    // changes its result.
    if (!GetAutofixValueForPop(sliders, light, &pop)) {
      PICTORN_LOG_ERROR << "GetAutofixValueForPop failed";
      return false;
    }
    // The face adjustment may push a value out of range; 1.3 becomes 1.
    light = std::clamp(light, -1.0f, 1.0f);
    color = std::clamp(color, -1.0f, 1.0f);
    float center_x = 0.0f, center_y = 0.0f, size = 0.0f, reserved = 0.0f, strength = 0.0f;
    // A failure here is logged but does not end the estimate. The values start at 0, and a
    // strength of 0 makes the pipeline skip the vignette.
    if (!EstimateVignetteParams(low_res, face_list, &center_x, &center_y, &size, &reserved, &strength)) {
      PICTORN_LOG_ERROR << "Vignette parameter estimation failed";
    }
    out->lightStrength = light;
    out->colorStrength = color;
    out->popStrength = pop;
    out->vignetteStrength = strength;
    out->vignetteCenterX = center_x;
    out->vignetteCenterY = center_y;
  }

  int32_t rotation = 0;
  // Without the request, rotation stays 0 and the crop is not turned below.
  if (compute_auto_orientation_ && !ComputeAutoOrientation(face_list, &rotation)) {
    PICTORN_LOG_ERROR << "AutoEnhanceProcessor failed when computing auto orientation" << " results.";
    return false;
  }
  // Degrees become radians: 90 gives 180 * pi / 360, about 1.5708.
  out->rotateAngle = static_cast<float>(static_cast<double>(2 * rotation) * 3.14159265358979323846 / 360.0);

  float angle = 0.0f;
  buffer_t angle_view;
  std::memset(&angle_view, 0, sizeof(angle_view));
  // The descriptor covers the single local float, so the pipeline writes its answer straight into
  // angle.
  angle_view.host = reinterpret_cast<uint8_t*>(&angle);
  angle_view.extent[0] = angle_view.extent[1] = angle_view.extent[2] = 1;
  angle_view.stride[0] = angle_view.stride[1] = angle_view.stride[2] = 1;
  angle_view.elem_size = sizeof(float);
  buffer_t low_res_in = low_res;
  const bool rotate_ok = auto_rotate_no_resampling(&low_res_in, &angle_view) == 0;
  if (!rotate_ok) PICTORN_LOG_ERROR << "ComputeAutoCropRotateResult auto_rotate failed";
  std::vector<ContentBox> crops;
  // The crop is tried even when the angle failed, so that both failures reach the log before the
  // return.
  const bool crop_ok = AutoCropHaar(&low_res, face_list, true, &crops);
  if (!crop_ok) PICTORN_LOG_ERROR << "ComputeAutoCropRotateResult AutoCropHaar failed";
  if (!rotate_ok || !crop_ok) {
    PICTORN_LOG_ERROR << "AutoEnhanceProcessor failed when computing auto" << " crop&rotate results";
    return false;
  }
  float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
  // Only the first box is used. With no box the crop stays the full frame, 0 to 1 on both axes.
  if (!crops.empty()) {
    const float w = static_cast<float>(low_res.extent[0]);
    const float h = static_cast<float>(low_res.extent[1]);
    // Pixels of the small copy become fractions, which hold for the full-size photo too: a left
    // edge at 128 of 512 is 0.25.
    left = crops[0].left / w;
    top = crops[0].top / h;
    right = crops[0].right / w;
    bottom = crops[0].bottom / h;
  }
  // The factor is pi / 180, so an angle of 2 degrees is stored as about 0.0349.
  out->straightenAngle = static_cast<float>(angle * 0.017453292519943295);
  // The box was found on the unrotated copy, while the crop is stored for the rotated frame. It
  // must be turned by the same angle that went into rotateAngle.
  RotateCropToFrame(rotation, &left, &top, &right, &bottom);
  out->cropLeft = left;
  out->cropTop = top;
  out->cropRight = right;
  out->cropBottom = bottom;
  return true;
}

// Builds the pop image that CanRender requires. The old one is dropped first, so after a failure
// no render can run with a pop image from earlier faces.
bool AutoEnhanceProcessor::ComputePopImage(const EditListFaceData& faces) {
  pop_image_.reset();
  if (!input_image_) {
    PICTORN_LOG_ERROR << "ComputePopImage: input image not initialized.";
    return false;
  }
  EditListFaceData scaled;
  // Here the faces are scaled to the full-size photo, unlike in EstimateParams, because the pop
  // image must match the photo's size.
  if (!ScaleFaceData(faces, input_image_->width(), input_image_->height(), &scaled)) {
    PICTORN_LOG_ERROR << "ComputePopImage:: Scaling faces failed";
    return false;
  }
  FaceBoundingBoxes boxes;
  if (!ComputeFaceBoundingBoxes(&boxes, scaled)) {
    PICTORN_LOG_ERROR << "ComputeFaceBoundingBoxes failed";
    return false;
  }
  auto pop = std::make_unique<PixelBytes>();
  if (!ComputePopAndFaceProtectionMask(input_image_->buffer, true, 7, 2.25f, boxes.boxes->buffer, pop.get())) {
    PICTORN_LOG_ERROR << "ComputePopAndFaceProtectionMask failed";
    return false;
  }
  pop_image_ = std::move(pop);
  return true;
}

bool AutoEnhanceProcessor::GetColorLightLUTs(float color_strength, float light_strength,
                                             const ColorSmartSlidersData& sliders, std::unique_ptr<PixelBytes>* out) {
  ColorLightLUTParams params;
  // The order differs from this method's own parameters: PreComputeStandard takes light before
  // colour. Both are floats, so the compiler would not notice a swap.
  if (!PreComputeStandard(sliders, light_strength, color_strength, &params)) {
    PICTORN_LOG_ERROR << "GetColorLightLUTs : PreComputeStandard failed";
    return false;
  }
  // The generator writes its lattice interleaved (17 columns, 17 x 17 rows).
  PixelBytes table(PixelBytes::kChunky);
  if (!ComputeColorLightTable(&params, &table)) return false;
  auto packed = std::make_unique<PixelBytes>(PixelBytes::kChunky);
  // The render path uses the three-channel table directly; only this method repacks it, into a
  // separate image for the caller.
  if (!PackedChunkyRGBAPixelBytesFromPixelBytes(table, packed.get())) {
    PICTORN_LOG_ERROR << "PackedChunkyRGBAPixelBytesFromPixelBytes failed";
    return false;
  }
  *out = std::move(packed);
  return true;
}

bool AutoEnhanceProcessor::RunPipeline(const ColorSmartSlidersData& sliders, const PipelineParams& params,
                                       const LookDefinitions* looks, std::unique_ptr<PixelBytes>* result) {
  if (!input_image_) {
    PICTORN_LOG_ERROR << "RunPipeline: input image not initialized.";
    return false;
  }
  // Render takes ownership and the stages reuse the image's memory for their output, so the photo
  // is copied to stay intact for the next call.
  auto copy = std::make_unique<PixelBytes>();
  if (!copy->InitFromPixelBytes(*input_image_, true)) {
    PICTORN_LOG_ERROR << "RunPipeline: failed to copy input image";
    return false;
  }
  return Render(std::move(copy), sliders, params, looks, result);
}

// Renders without the copy that RunPipeline makes, which saves one full-size image but uses up the
// photo.
bool AutoEnhanceProcessor::RunPipelineAndReset(const ColorSmartSlidersData& sliders, const PipelineParams& params,
                                               const LookDefinitions* looks, std::unique_ptr<PixelBytes>* result) {
  if (!input_image_) {
    PICTORN_LOG_ERROR << "RunPipelineAndReset: input image not initialized.";
    return false;
  }
  // A list that can never render leaves the photo and the edit state as they
  // were, so that the caller can render again with other parameters.
  if (!CanRender(*input_image_, sliders, params, looks)) {
    PICTORN_LOG_ERROR << "RunPipelineAndReset: the photo and its edit state are kept.";
    return false;
  }
  // The check has passed, so the photo is given away here, and a failure from now on loses it.
  // Reset has to follow Render, which still reads pop_image_.
  const bool ok = Render(std::move(input_image_), sliders, params, looks, result);
  Reset();
  return ok;
}

// Tests what can be known before a stage runs, and changes nothing. The pop image is required even
// at a neutral pop strength, because Render dereferences it regardless.
bool AutoEnhanceProcessor::CanRender(const PixelBytes& image, const ColorSmartSlidersData& sliders,
                                     const PipelineParams& params, const LookDefinitions* looks) const {
  // PipelineCanRender lets a null table pass, so a look without a table has to be refused here.
  if (params.look != 0 && !looks) {
    PICTORN_LOG_ERROR << "RunPipeline : Look definitions not set!";
    return false;
  }
  if (!pop_image_) {
    PICTORN_LOG_ERROR << "RunPipeline: invalid pop image";
    return false;
  }
  if (!sliders.valid) {
    PICTORN_LOG_ERROR << "RunPipeline: invalid smart sliders util";
    return false;
  }
  return PipelineCanRender(image.width(), image.height(), params, looks);
}

bool AutoEnhanceProcessor::Render(std::unique_ptr<PixelBytes> image, const ColorSmartSlidersData& sliders,
                                  const PipelineParams& params, const LookDefinitions* looks,
                                  std::unique_ptr<PixelBytes>* result) {
  // For RunPipeline this is the only check; after RunPipelineAndReset it repeats one that has
  // already passed.
  if (!CanRender(*image, sliders, params, looks)) return false;
  AutoEnhanceBufferManager manager;
  if (!manager.Initialize(std::move(image))) {
    PICTORN_LOG_ERROR << "RunPipeline: buffer manager failed to initialize.";
    return false;
  }
  if (!auto_enhance_pipeline(pop_image_->buffer, sliders, params, looks, &manager)) {
    PICTORN_LOG_ERROR << "RunPipeline: RunPipeline failed";
    return false;
  }
  // The result is assigned only after the whole pipeline has succeeded, so a failed render leaves
  // *result as it was.
  manager.TakeResult(result);
  return true;
}

}  // namespace orvane_editing_mobile
