/*
 * Renders an edit by running up to five filter stages over the images of an
 * AutoEnhanceBufferManager, and times them. A stage with a neutral parameter is skipped without a
 * swap, so the manager's output is the latest result at every point. PipelineCanRender makes the
 * look and crop checks ahead of time with the same helpers that the stages use, so both reach the
 * same verdict. Timer gathers the entries that ScopedTimer adds at the end of each scope, and they
 * are logged after a complete render.
 */
#include "editing/mobile/auto_enhance_pipeline.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "editing/mobile/image_straighten_and_crop_util.h"
#include "editing/mobile/log_message.h"
#include "editing/research/auto_balance/color_smart_sliders_util.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kMaxFacePopStrength = 0.4f;

// The tolerance makes tiny leftovers neutral: a strength of 0.0005 counts as 0 and its stage is
// skipped.
bool Near(float value, float target) { return std::fabs(value - target) < 0.001f; }

float ToDegrees(float radians) { return static_cast<float>(static_cast<double>(radians) / kPi * 180.0); }

// A descriptor of 256 float samples.
buffer_t CurveView(std::vector<float>* curve) {
  // The view borrows the vector's memory, so the vector must not be resized or destroyed while the
  // view is in use. A shorter curve is padded with zeros and a longer one is cut to 256.
  buffer_t b;
  std::memset(&b, 0, sizeof(b));
  curve->resize(256, 0.0f);
  b.host = reinterpret_cast<uint8_t*>(curve->data());
  b.extent[0] = 256;
  b.stride[0] = 1;
  b.elem_size = sizeof(float);
  return b;
}

}  // namespace

void Stopwatch::Start() {
  clock_gettime(CLOCK_MONOTONIC, &start_);
  running_ = true;
}

void Stopwatch::Stop() {
  // A second Stop without a Start adds nothing, so an interval is not counted twice.
  if (!running_) return;
  timespec end;
  clock_gettime(CLOCK_MONOTONIC, &end);
  // The nanosecond part may be negative and is made up by the seconds: from 1.9 s to 2.1 s gives 1
  // - 0.8 = 0.2.
  seconds_ +=
      static_cast<double>(end.tv_sec - start_.tv_sec) + static_cast<double>(end.tv_nsec - start_.tv_nsec) * 1e-9;
  running_ = false;
}

Timer::Timer(std::string name, int64_t pixels) : name_(std::move(name)), pixels_(pixels) { watch_.Start(); }

void Timer::Add(const std::string& category, const std::string& name, double seconds) {
  entries_.push_back({category, name, seconds});
}

std::vector<std::string> Timer::Report() {
  watch_.Stop();
  // The shift divides by 1048576 and drops the fraction, so 12000000 pixels count as 11 in the
  // rates.
  const double mp = static_cast<double>(pixels_ >> 20);
  std::vector<std::string> lines;
  for (const Entry& e : entries_) {
    std::ostringstream out;
    out << name_ << " " << e.category << " " << e.name << " took " << e.seconds << "s, " << mp / e.seconds
        << " MPix/s";
    lines.push_back(out.str());
  }
  std::ostringstream out;
  out << "Total time for " << name_ << " is " << watch_.seconds() << " s, " << mp / watch_.seconds() << " MPix/s";
  lines.push_back(out.str());
  return lines;
}

ScopedTimer::ScopedTimer(Timer* timer, std::string category, std::string name)
    : timer_(timer), category_(std::move(category)), name_(std::move(name)) {
  watch_.Start();
}

// Because the entry is added on destruction, a stage that returns early is timed too. The timer
// must outlive this object.
ScopedTimer::~ScopedTimer() {
  watch_.Stop();
  if (timer_) timer_->Add(category_, name_, watch_.seconds());
}

bool ComputeColorLightTable(ColorLightLUTParams* params, PixelBytes* table) {
  if (!table->InitFromDimensions(17, 289, 3, 1, 32)) {
    PICTORN_LOG_ERROR << "Color and light filter LUT computation failed.";
    return false;
  }
  // The views point into the vectors of params, which CurveView may resize; this is why params is
  // not const.
  buffer_t lift = CurveView(&params->lut_final_lift), gain = CurveView(&params->lut_final_gain);
  buffer_t shadows = CurveView(&params->lut_shadows_level), highlights = CurveView(&params->lut_highlights_level);
  if (color_correction_3dlut_generator(params->initial_lift, params->initial_gain, params->saturation, &lift, &gain,
                                       &shadows, &highlights, &table->buffer) != 0) {
    PICTORN_LOG_ERROR << "Color and light filter LUT computation failed.";
    return false;
  }
  return true;
}

namespace {

// Only the angles and the current crop decide this. The stored crop fields are not consulted, so
// they have no effect while these six values are neutral.
bool GeometryIsIdentity(const PipelineParams& params) {
  return Near(params.rotateAngle, 0.0f) && Near(params.straightenAngle, 0.0f) && Near(params.cropLeft, 0.0f) &&
         Near(params.cropRight, 1.0f) && Near(params.cropTop, 0.0f) && Near(params.cropBottom, 1.0f);
}

bool ComputeGeometry(int w, int h, const PipelineParams& params, StraightenCropGeometry* g) {
  // The angles are in radians in params and in degrees for the helper. The crop goes in as left,
  // top, right, bottom.
  return ComputeStraightenCropGeometry(w, h, ToDegrees(params.rotateAngle), ToDegrees(params.straightenAngle),
                                       params.cropLeft, params.cropTop, params.cropRight, params.cropBottom,
                                       params.hasStoredCrop, params.storedCropLeft, params.storedCropTop,
                                       params.storedCropRight, params.storedCropBottom, g);
}

// The sign is tested before the cast, which would turn -1 into a huge index. An entry without a
// lut is refused because the look stage dereferences it.
bool LookInTable(const PipelineParams& params, const LookDefinitions& looks) {
  // Stored lists may carry any look number; only the table's own run.
  return params.look >= 0 && static_cast<size_t>(params.look) < looks.size() && looks[params.look].lut;
}

}  // namespace

bool PipelineCanRender(int width, int height, const PipelineParams& params, const LookDefinitions* looks) {
  // A null table passes here, so a caller that needs the look must test for it separately;
  // auto_enhance_pipeline does so in its look stage.
  if (params.look != 0 && looks && !LookInTable(params, *looks)) {
    PICTORN_LOG_ERROR << "The edit list cannot render: look " << params.look << " is not in the look table.";
    return false;
  }
  StraightenCropGeometry g;
  // The geometry itself is discarded; only whether it can be computed matters here.
  if (!GeometryIsIdentity(params) && !ComputeGeometry(width, height, params, &g)) {
    PICTORN_LOG_ERROR << "The edit list cannot render: the crop (" << params.cropLeft << ", " << params.cropTop
                      << ", " << params.cropRight << ", " << params.cropBottom << ") with straighten "
                      << params.straightenAngle << " and rotation " << params.rotateAngle << " leaves no image.";
    return false;
  }
  return true;
}

// Each active stage prepares the buffers, reads manager->input and writes manager->output. The
// first failure returns false at once and leaves the manager with the stages done so far, so its
// output is a result only when true is returned. Pop has to come before the crop, as the pop image
// must match the uncropped size.
bool auto_enhance_pipeline(const buffer_t& pop_image, const ColorSmartSlidersData& sliders, const PipelineParams& params,
                           const LookDefinitions* looks, AutoEnhanceBufferManager* manager) {
  if (!manager || !manager->output) {
    PICTORN_LOG_ERROR << "auto_enhance_pipeline: buffer manager not initialized";
    return false;
  }
  // The size is taken before a stage runs. Colour, light and pop keep it, so it still describes
  // the input of the straighten stage.
  const int w = manager->output->width(), h = manager->output->height();
  Timer timer("Auto Enhance", static_cast<int64_t>(w) * h);

  // Both strengths must be near 0 to skip the stage, since one table carries both.
  if (!(Near(params.colorStrength, 0.0f) && Near(params.lightStrength, 0.0f))) {
    ColorLightLUTParams lut_params;
    if (!PreComputeStandard(sliders, params.lightStrength, params.colorStrength, &lut_params)) {
      PICTORN_LOG_ERROR << "PreComputeStandard failed";
      return false;
    }
    // The generator writes its lattice interleaved.
    PixelBytes table(PixelBytes::kChunky);
    {
      // The inner scope ends this timer before the filter's timer starts, while the table lives on
      // for the filter.
      ScopedTimer stage(&timer, "filter", "color_light_lut");
      if (!ComputeColorLightTable(&lut_params, &table)) return false;
    }
    if (!manager->PrepareSameSizeStage()) {
      PICTORN_LOG_ERROR << "Buffer manager failed to swap for color and light";
      return false;
    }
    ScopedTimer stage(&timer, "filter", "color_light_filter");
    if (apply_3d_lookup_planar(&manager->input->buffer, &table.buffer, &manager->output->buffer) != 0) {
      PICTORN_LOG_ERROR << "Color and light filter could not be applied";
      return false;
    }
  }

  if (!Near(params.popStrength, 0.0f)) {
    if (!manager->PrepareSameSizeStage()) {
      PICTORN_LOG_ERROR << "Buffer manager failed to swap for pop";
      return false;
    }
    if (pop_image.extent[0] != w || pop_image.extent[1] != h) {
      PICTORN_LOG_ERROR << "Input image and pop image have different sizes.";
      return false;
    }
    if (pop_image.extent[2] != 4) {
      PICTORN_LOG_ERROR << "pop_image does not have 4 channels.";
      return false;
    }
    ScopedTimer stage(&timer, "filter", "pop_blender");
    // The filter wants a non-const descriptor. Only the descriptor is copied; the pixels are
    // shared with pop_image.
    buffer_t pop = pop_image;
    if (pop_blender(&manager->input->buffer, &pop, kMaxFacePopStrength, params.popStrength,
                    &manager->output->buffer) != 0) {
      PICTORN_LOG_ERROR << "Linear blend with pop image failed";
      return false;
    }
  }

  if (!GeometryIsIdentity(params)) {
    const float rotate = ToDegrees(params.rotateAngle);
    const float straighten = ToDegrees(params.straightenAngle);
    StraightenCropGeometry g;
    if (!ComputeGeometry(w, h, params, &g)) {
      PICTORN_LOG_ERROR << "ComputeStraightenCropGeometry failed";
      return false;
    }
    // The output takes the cropped size, and the later same-size stages follow it, so look and
    // vignette work on the cropped image.
    if (!manager->PrepareStage(g.output_width, g.output_height)) {
      PICTORN_LOG_ERROR << "Buffer manager failed to swap for straighten";
      return false;
    }
    ScopedTimer stage(&timer, "filter", "straighten-crop");
    if (!ApplyTransform(&manager->input->buffer, w, h, g.frame_width, g.frame_height, rotate, straighten, g.crop_x,
                        g.crop_y, &manager->output->buffer)) {
      PICTORN_LOG_ERROR << "ApplyTransform failed";
      return false;
    }
  }

  // Look 0 means no look, so entry 0 of the table is not applied.
  if (params.look != 0) {
    if (!looks) {
      PICTORN_LOG_ERROR << "Look definitions are not loaded";
      return false;
    }
    // The index is tested again because this function can be called without PipelineCanRender.
    if (!LookInTable(params, *looks)) {
      PICTORN_LOG_ERROR << "Look " << params.look << " is not in the look table";
      return false;
    }
    if (!manager->PrepareSameSizeStage()) {
      PICTORN_LOG_ERROR << "Buffer manager failed to swap for looks";
      return false;
    }
    ScopedTimer stage(&timer, "filter", "look");
    if (apply_two_3d_lookup_planar(&manager->input->buffer, &(*looks)[params.look].lut->buffer, params.lookIntensity,
                                   params.look >= kFirstGrayscaleLook, &manager->output->buffer) != 0) {
      PICTORN_LOG_ERROR << "Look filter failed";
      return false;
    }
  }

  if (!Near(params.vignetteStrength, 0.0f)) {
    if (!manager->PrepareSameSizeStage()) {
      PICTORN_LOG_ERROR << "Buffer manager failed to swap for vignette";
      return false;
    }
    // The sign of the strength is ignored, and a stronger vignette gets a smaller diameter: 0.5
    // gives exp(-2) + 0.5, about 0.64, and 1 gives about 0.52.
    const float diameter = std::exp(-4.0f * std::fabs(params.vignetteStrength)) + 0.5f;
    ScopedTimer stage(&timer, "filter", "vignette");
    if (vignette_v2_filter(&manager->input->buffer, params.vignetteCenterX, params.vignetteCenterY, diameter,
                           &manager->output->buffer) != 0) {
      PICTORN_LOG_ERROR << "Vignette filter failed";
      return false;
    }
  }

  // The stage timers have left their scopes by now, so their entries are in the report.
  for (const std::string& line : timer.Report()) PICTORN_LOG_INFO << line;
  return true;
}

}  // namespace orvane_editing_mobile
