// The result render: the buffer manager that lets the stages of a render
// share two full-size images, and the pipeline of stages itself.
#ifndef PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PIPELINE_H_
#define PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PIPELINE_H_

#include <time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editing/mobile/estimators.h"
#include "editing/mobile/look_definition.h"
#include "editing/mobile/pipeline_params.h"
#include "editing/mobile/pixel_bytes.h"

namespace orvane_editing_mobile {

// Accumulating stopwatch over the monotonic clock.
class Stopwatch {
 public:
  void Start();
  void Stop();
  double seconds() const { return seconds_; }

 private:
  double seconds_ = 0.0;
  timespec start_{};
  bool running_ = false;
};

// Times the stages of one render and reports their throughput.
class Timer {
 public:
  // Starts the stopwatch.
  Timer(std::string name, int64_t pixels);
  void Add(const std::string& category, const std::string& name, double seconds);
  // Stops the stopwatch; one line per entry, then the total line.
  std::vector<std::string> Report();

 private:
  struct Entry {
    std::string category;
    std::string name;
    double seconds;
  };
  std::string name_;
  int64_t pixels_;
  std::vector<Entry> entries_;
  Stopwatch watch_;
};

// Adds its own elapsed time to the timer (when there is one) as it ends.
class ScopedTimer {
 public:
  ScopedTimer(Timer* timer, std::string category, std::string name);
  ~ScopedTimer();
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;

 private:
  Timer* timer_;
  std::string category_;
  std::string name_;
  Stopwatch watch_;
};

// The colour-and-light table of `params` (17 x 289, 3 interleaved channels)
// from the table generator; logged on failure.
struct ColorLightLUTParams;
bool ComputeColorLightTable(ColorLightLUTParams* params, PixelBytes* table);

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
// Whether the pipeline can render a width x height photo under these
// parameters: the look is in the look table and the crop and straighten leave
// an image. Logs the edit that cannot render.
bool PipelineCanRender(int width, int height, const PipelineParams& params, const LookDefinitions* looks);

bool auto_enhance_pipeline(const buffer_t& pop_image, const ColorSmartSlidersData& sliders, const PipelineParams& params,
                           const LookDefinitions* looks, AutoEnhanceBufferManager* manager);

}  // namespace orvane_editing_mobile

#endif  // PICTORN_EDITING_MOBILE_AUTO_ENHANCE_PIPELINE_H_
