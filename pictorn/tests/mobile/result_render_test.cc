// The result render: the buffer manager, the order and skipping of its
// stages, the straighten-and-crop geometry and the mended edges (look index
// outside the table, crop outside the frame, negative quarter turns).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "editing/mobile/auto_enhance_pipeline.h"
#include "editing/mobile/image_straighten_and_crop_util.h"
#include "engine_fixtures.h"
#include "log_capture.h"
#include "pictorn_halide/pipelines.h"

namespace {

using namespace orvane_editing_mobile;
using pictorn_test::IdentityLooks;
using pictorn_test::LogCapture;

constexpr float kPi = 3.14159265f;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

uint8_t& At(PixelBytes& p, int x, int y, int c) {
  return p.buffer.host[x * p.buffer.stride[0] + y * p.buffer.stride[1] + c * p.buffer.stride[2]];
}

// The noise comes straight from mt19937, whose sequence the standard fixes, so a seed gives the
// same photo everywhere. The sum wraps at 256: x 40, y 10, channel 1 gives 280 + 30 + 50 = 360
// before the noise, which is stored as 104.
std::unique_ptr<PixelBytes> Photo(int w, int h, uint32_t seed) {
  auto p = std::make_unique<PixelBytes>();
  EXPECT_TRUE(p->InitFromDimensions(w, h, 3, 1));
  std::mt19937 rng(seed);
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(*p, x, y, c) = static_cast<uint8_t>((x * 7 + y * 3 + c * 50 + rng() % 40) & 255);
  return p;
}

std::unique_ptr<PixelBytes> Copy(const PixelBytes& p) {
  auto copy = std::make_unique<PixelBytes>();
  EXPECT_TRUE(copy->InitFromPixelBytes(p, true));
  return copy;
}

// Compares sizes and visible samples, not strides or padding, since a reused buffer may keep
// longer rows than a new one.
bool SameImage(const PixelBytes& a, const PixelBytes& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.channels() != b.channels()) return false;
  for (int c = 0; c < a.channels(); ++c)
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (At(const_cast<PixelBytes&>(a), x, y, c) != At(const_cast<PixelBytes&>(b), x, y, c)) return false;
  return true;
}

ColorSmartSlidersData ValidSliders() {
  ColorSmartSlidersData data;
  data.valid = true;
  return data;
}

// A pop image: channels 0 to 2 a pattern around 128, channel 3 the face weight.
std::unique_ptr<PixelBytes> PopImage(int w, int h) {
  auto pop = std::make_unique<PixelBytes>();
  EXPECT_TRUE(pop->InitFromDimensions(w, h, 4, 1));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The pattern runs from 96 to 160 in steps of 8: the remainder 0 to 8 times 8, less 32.
      for (int c = 0; c < 3; ++c) At(*pop, x, y, c) = static_cast<uint8_t>(128 + ((x + y + c) % 9) * 8 - 32);
      At(*pop, x, y, 3) = static_cast<uint8_t>(x * 255 / w);
    }
  return pop;
}

struct Render {
  bool ok = false;
  std::unique_ptr<PixelBytes> result;
  // For comparing addresses, not for reading: the manager owns the image, which may be gone once
  // the manager is destroyed.
  const PixelBytes* handed_in = nullptr;
  std::string log;
};

Render RunRender(const PixelBytes& image, const PipelineParams& params, const PixelBytes* pop = nullptr,
           const LookDefinitions* looks = nullptr) {
  LogCapture log;
  Render r;
  AutoEnhanceBufferManager manager;
  auto copy = Copy(image);
  r.handed_in = copy.get();
  EXPECT_TRUE(manager.Initialize(std::move(copy)));
  // Declared outside the if so that it lives until the render has ended. Its pixels are not set
  // here; callers that leave out pop keep popStrength at its default, so the pop stage does not
  // read them.
  PixelBytes neutral_pop;
  if (!pop) {
    EXPECT_TRUE(neutral_pop.InitFromDimensions(image.width(), image.height(), 4, 1));
    pop = &neutral_pop;
  }
  r.ok = auto_enhance_pipeline(pop->buffer, ValidSliders(), params, looks, &manager);
  manager.TakeResult(&r.result);
  r.log = log.Drain();
  return r;
}

// "filter <name>" of each report line, in order.
std::vector<std::string> Stages(const std::string& log) {
  std::vector<std::string> stages;
  const std::string key = "Auto Enhance filter ";
  // Going on from at + 1 keeps the search from finding the same report line again.
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    const size_t start = at + key.size();
    stages.push_back(log.substr(start, log.find(" took ", start) - start));
  }
  return stages;
}

TEST(AutoEnhanceBufferManager, RefusesWrongImagesAndReusesLargerStorage) {
  LogCapture log;
  AutoEnhanceBufferManager m;
  EXPECT_FALSE(m.Initialize(nullptr));
  auto grey = std::make_unique<PixelBytes>();
  ASSERT_TRUE(grey->InitFromDimensions(8, 8, 1, 1));
  EXPECT_FALSE(m.Initialize(std::move(grey)));
  auto chunky = std::make_unique<PixelBytes>(PixelBytes::kChunky);
  ASSERT_TRUE(chunky->InitFromDimensions(8, 8, 3, 1));
  EXPECT_FALSE(m.Initialize(std::move(chunky)));
  const std::string refused = log.Drain();
  EXPECT_TRUE(Contains(refused, "AutoEnhanceBufferManager: input must be a valid image."));
  EXPECT_TRUE(Contains(refused, "AutoEnhanceBufferManager: input must have 3."));
  EXPECT_TRUE(Contains(refused, "AutoEnhanceBufferManager: input must be planar format."));

  auto photo = Photo(40, 30, 1);
  PixelBytes* first = photo.get();
  ASSERT_TRUE(m.Initialize(std::move(photo)));
  EXPECT_FALSE(m.PrepareStage(0, 30));
  EXPECT_TRUE(Contains(log.Drain(), "AutoEnhanceBufferManager invalid resize"));
  // The photo and one spare take turns. After this call the photo is the input and the spare the
  // output; each further call exchanges them, so the output is first, then spare, then first
  // again. A stage must be finished before the next Prepare call.
  ASSERT_TRUE(m.PrepareSameSizeStage());  // the spare grows to 40 x 30
  EXPECT_EQ(m.input, first);
  PixelBytes* spare = m.output;
  uint8_t* spare_block = spare->storage;
  ASSERT_TRUE(m.PrepareSameSizeStage());
  EXPECT_EQ(m.output, first);
  ASSERT_TRUE(m.PrepareStage(25, 10));  // smaller: the spare keeps its block and stride
  EXPECT_EQ(m.output, spare);
  EXPECT_EQ(spare->storage, spare_block);
  EXPECT_EQ(spare->width(), 25);
  EXPECT_EQ(spare->buffer.stride[1], 64);
  ASSERT_TRUE(m.PrepareStage(50, 10));  // wider than the first: a new block
  EXPECT_EQ(m.output, first);
  EXPECT_EQ(first->width(), 50);
  std::unique_ptr<PixelBytes> result;
  // The result is the output of the last stage, here first. Ownership passes to the caller, so
  // both pointers are cleared.
  m.TakeResult(&result);
  EXPECT_EQ(result.get(), first);
  EXPECT_EQ(m.input, nullptr);
  EXPECT_EQ(m.output, nullptr);
}

TEST(AutoEnhancePipeline, NeutralParametersRunNoStage) {
  auto photo = Photo(32, 20, 2);
  PipelineParams params;
  params.colorStrength = 0.0005f;     // within the neutral tolerance
  params.straightenAngle = 0.0009f;   // with the full crop
  params.cropRight = 0.9995f;
  Render r = RunRender(*photo, params);
  ASSERT_TRUE(r.ok) << r.log;
  // With no stage run, the very object handed in comes back, without a copy.
  EXPECT_EQ(r.result.get(), r.handed_in);
  EXPECT_TRUE(SameImage(*r.result, *photo));
  EXPECT_TRUE(Stages(r.log).empty()) << r.log;
  EXPECT_TRUE(Contains(r.log, "I/native: auto_enhance_pipeline.cc:")) << r.log;
  EXPECT_TRUE(Contains(r.log, "Total time for Auto Enhance is ")) << r.log;
  EXPECT_TRUE(Contains(r.log, " MPix/s\n")) << r.log;
}

TEST(AutoEnhancePipeline, EveryStageRunsInOrder) {
  auto photo = Photo(64, 48, 3);
  auto pop = PopImage(64, 48);
  auto looks = IdentityLooks();
  PipelineParams params;
  params.lightStrength = 0.4f;
  params.colorStrength = 0.3f;
  params.popStrength = 0.8f;
  params.straightenAngle = 5.0f * kPi / 180.0f;
  params.cropLeft = 0.1f;
  params.look = 3;
  params.vignetteStrength = -0.3f;
  Render r = RunRender(*photo, params, pop.get(), looks.get());
  ASSERT_TRUE(r.ok) << r.log;
  // Light and colour share the first two stages. The crop comes after pop, which needs the photo
  // and the pop image in the same size, and before the vignette, which is thus placed in the
  // cropped frame.
  EXPECT_EQ(Stages(r.log), (std::vector<std::string>{"color_light_lut", "color_light_filter", "pop_blender",
                                                     "straighten-crop", "look", "vignette"}))
      << r.log;
  // 64 * 9 / 10 is 57 in integers. The crop alone would leave 57.6 columns; straightening by 5
  // degrees zooms in and shrinks the frame further.
  EXPECT_LT(r.result->width(), 64 * 9 / 10);
  EXPECT_LT(r.result->height(), 48);
}

TEST(AutoEnhancePipeline, StagesMatchTheirPipelines) {
  auto photo = Photo(48, 32, 4);
  auto pop = PopImage(48, 32);
  {  // pop at the face strength 0.4
    PipelineParams params;
    params.popStrength = 1.2f;
    Render r = RunRender(*photo, params, pop.get());
    ASSERT_TRUE(r.ok) << r.log;
    PixelBytes expected;
    ASSERT_TRUE(expected.InitFromDimensions(48, 32, 3, 1));
    buffer_t in = photo->buffer, p = pop->buffer;
    // The pipeline is called directly and returns 0 on success. The comparison is exact, so the
    // render must pass on the same strengths.
    ASSERT_EQ(pop_blender(&in, &p, 0.4f, 1.2f, &expected.buffer), 0);
    EXPECT_TRUE(SameImage(*r.result, expected));
  }
  {  // vignette of either sign: diameter e^-1.2 + 0.5
    PixelBytes expected;
    ASSERT_TRUE(expected.InitFromDimensions(48, 32, 3, 1));
    buffer_t in = photo->buffer;
    ASSERT_EQ(vignette_v2_filter(&in, 0.3f, 0.6f, std::exp(-1.2f) + 0.5f, &expected.buffer), 0);
    // One expected image serves both signs, so the sign has no influence on the pixels. The
    // diameter is about 0.301 + 0.5 = 0.801.
    for (float strength : {0.3f, -0.3f}) {
      PipelineParams params;
      params.vignetteStrength = strength;
      params.vignetteCenterX = 0.3f;
      params.vignetteCenterY = 0.6f;
      Render r = RunRender(*photo, params);
      ASSERT_TRUE(r.ok) << r.log;
      EXPECT_TRUE(SameImage(*r.result, expected)) << strength;
    }
  }
}

TEST(AutoEnhancePipeline, LooksFromThirteenOnAreGreyAndIndicesOutsideTheTableFail) {
  auto photo = Photo(16, 8, 5);
  auto looks = IdentityLooks();
  for (int look : {12, 13, 14}) {
    PipelineParams params;
    params.look = look;
    params.lookIntensity = 0.0f;  // the base table alone
    Render r = RunRender(*photo, params, nullptr, looks.get());
    ASSERT_TRUE(r.ok) << r.log;
    bool grey = true;
    // Red is compared with blue along one row. The photo's channels are offset by 50 each and
    // carry their own noise, so equality in all 16 columns means that the look made them grey.
    for (int x = 0; x < 16; ++x) grey = grey && At(*r.result, x, 3, 0) == At(*r.result, x, 3, 2);
    EXPECT_EQ(grey, look > 12) << look;
    if (look == 12) {  // the colour identity, up to the table's rounding
      int largest = 0;
      for (int c = 0; c < 3; ++c)
        for (int x = 0; x < 16; ++x) largest = std::max(largest, std::abs(At(*r.result, x, 5, c) - At(*photo, x, 5, c)));
      EXPECT_LE(largest, 2);
    }
  }
  // The table has the indices 0 to 14, so 15 is the first one past it. The range must be checked
  // before the table is read.
  for (int look : {15, 20, -1}) {
    PipelineParams params;
    params.look = look;
    Render r = RunRender(*photo, params, nullptr, looks.get());
    EXPECT_FALSE(r.ok) << look;
    EXPECT_TRUE(Contains(r.log, "is not in the look table")) << r.log;
  }
  PipelineParams params;
  params.look = 2;
  Render r = RunRender(*photo, params);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Contains(r.log, "Look definitions are not loaded"));
}

TEST(AutoEnhancePipeline, FailingStagesEndTheRenderWithTheirMessages) {
  auto photo = Photo(24, 16, 6);
  auto small = PopImage(24, 15);
  PipelineParams pop;
  pop.popStrength = 0.5f;
  Render r = RunRender(*photo, pop, small.get());
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Contains(r.log, "Input image and pop image have different sizes.")) << r.log;
  EXPECT_FALSE(Contains(r.log, "Total time"));

  PixelBytes three;
  ASSERT_TRUE(three.InitFromDimensions(24, 16, 3, 1));
  r = RunRender(*photo, pop, &three);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Contains(r.log, "pop_image does not have 4 channels.")) << r.log;

  // A stored crop rectangle far outside the frame fails instead of asking
  // for a giant image.
  PipelineParams crop;
  // A span of 2000 frames each way would ask for about 48000 x 32000 pixels from a photo of 24 x
  // 16.
  crop.cropLeft = crop.cropTop = -1000.0f;
  crop.cropRight = crop.cropBottom = 1000.0f;
  r = RunRender(*photo, crop);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(Contains(r.log, "crop rectangle is outside the straightened image")) << r.log;
}

TEST(AutoEnhancePipeline, QuarterTurnsAndNegativeAngles) {
  auto photo = Photo(5, 3, 7);
  PipelineParams turn;
  turn.rotateAngle = kPi / 2;
  Render r = RunRender(*photo, turn);
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.result->width(), 3);
  ASSERT_EQ(r.result->height(), 5);
  // The unequal sides show that width and height change places. Pixel (0, 0) of the result comes
  // from (0, 2) of the photo, its bottom left corner, so a positive angle turns clockwise.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(*r.result, x, y, 1), At(*photo, y, 2 - x, 1)) << x << "," << y;
  PipelineParams back, three;
  back.rotateAngle = -kPi / 2;
  three.rotateAngle = 3 * kPi / 2;
  Render a = RunRender(*photo, back), b = RunRender(*photo, three);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.result->width(), 3);
  EXPECT_TRUE(SameImage(*a.result, *b.result));
  EXPECT_EQ(At(*a.result, 0, 0, 0), At(*photo, 4, 0, 0));
}

TEST(StraightenCropGeometry, SizesOffsetsAndSnapping) {
  struct Case {
    float rotate, straighten, left, top, right, bottom;
    bool stored;
    int width, height, crop_x, crop_y;
  };
  // The crop fractions refer to the turned frame. At 90 degrees the frame is 300 x 400, so top 0.5
  // gives crop_y 200 and a height of 200. At 180 degrees left 0.25 and right 0.75 give crop_x 100
  // and a width of 200.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 1, false, 400, 300, 0, 0},
      {90, 0, 0, 0, 1, 1, false, 300, 400, 0, 0},
      {-90, 0, 0, 0, 1, 1, false, 300, 400, 0, 0},
      {180, 0, 0.25f, 0.5f, 0.75f, 1, false, 200, 150, 100, 150},
      {0, 0, 0, 0, 0.9995f, 1, false, 400, 300, 0, 0},  // snapped to the border
      {0, 0, 0.1004f, 0, 1, 1, true, 360, 300, 40, 0},  // snapped to the stored 0.1
      {90, 0, 0, 0.5f, 1, 1, false, 300, 200, 0, 200},
  };
  for (const Case& k : cases) {
    StraightenCropGeometry g;
    // The stored edges 0.1, 0, 1, 1 follow the flag. In the case that sets it, left 0.1004 would
    // start at 40.16 and is pulled to 0.1 * 400 = 40.
    ASSERT_TRUE(ComputeStraightenCropGeometry(400, 300, k.rotate, k.straighten, k.left, k.top, k.right, k.bottom,
                                              k.stored, 0.1f, 0.0f, 1.0f, 1.0f, &g));
    // Turned corners carry the rounding of the turn: a pixel either way.
    const int slack = k.rotate == 0 ? 0 : 1;
    EXPECT_NEAR(g.output_width, k.width, slack) << k.rotate << " " << k.left;
    EXPECT_NEAR(g.output_height, k.height, slack) << k.rotate << " " << k.left;
    EXPECT_EQ(g.crop_x, k.crop_x) << k.rotate << " " << k.left;
    EXPECT_EQ(g.crop_y, k.crop_y) << k.rotate << " " << k.left;
  }
  // Straightened: the frame is the image over the straighten zoom, and the
  // full crop is the frame.
  StraightenCropGeometry g;
  ASSERT_TRUE(ComputeStraightenCropGeometry(400, 300, 0, 5, 0, 0, 1, 1, false, 0, 0, 1, 1, &g));
  // ScaleForRotation takes radians although the call above takes degrees, hence the conversion.
  const float s = ScaleForRotation(400, 300, 5 * kPi / 180);
  EXPECT_FLOAT_EQ(g.frame_width, 400 / s);
  EXPECT_NEAR(g.output_width, 400 / s, 1.0f);
  EXPECT_NEAR(g.output_height, 300 / s, 1.0f);
  LogCapture log;
  // An empty width, an edge that is not a number and an edge past the frame are each refused. NAN
  // compares false with everything, so a check that looks for values below 0 or above 1 would let
  // it through.
  EXPECT_FALSE(ComputeStraightenCropGeometry(400, 300, 0, 0, 0.5f, 0, 0.5f, 1, false, 0, 0, 1, 1, &g));
  EXPECT_FALSE(ComputeStraightenCropGeometry(400, 300, 0, 0, NAN, 0, 1, 1, false, 0, 0, 1, 1, &g));
  EXPECT_FALSE(ComputeStraightenCropGeometry(400, 300, 0, 0, 0, 0, 1.5f, 1, false, 0, 0, 1, 1, &g));
}

TEST(StraightenCropGeometry, InverseTransformUndoesTheForwardMap) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> angle(-40, 40);
  for (int quarter : {0, 90, 180, 270}) {
    const float straighten = angle(rng);
    float m[9];
    // Maps output pixels back to the photo; the frame is 350 x 280 and the crop starts at (12, 7).
    // m is a 3 x 3 matrix by rows, with the offsets in m[2] and m[5].
    ComputeInverseTransform(400, 300, 350, 280, static_cast<float>(quarter), straighten, 12, 7, m);
    EXPECT_EQ(m[6], 0.0f);
    EXPECT_EQ(m[8], 1.0f);
    // The frame centre minus the crop offset maps to the image centre.
    const float ox = 175 - 12, oy = 140 - 7;
    // The frame centre (175, 140) is pixel (163, 133) of the crop and must reach the photo centre
    // (200, 150) at whatever angle was drawn, since the turn is about the centre.
    EXPECT_NEAR(m[0] * ox + m[1] * oy + m[2], 200.0f, 1e-3f) << quarter;
    EXPECT_NEAR(m[3] * ox + m[4] * oy + m[5], 150.0f, 1e-3f) << quarter;
    // A step right in the output is a step along the turned x axis.
    const double theta = (straighten + quarter) * 3.14159265358979 / 180.0;
    // One step right changes the source x by cos and the source y by -sin. At a plain 90 degrees
    // that is (0, -1), one row up, which agrees with the quarter turn test above.
    EXPECT_NEAR(m[0], std::cos(theta), 1e-5) << quarter;
    EXPECT_NEAR(m[3], -std::sin(theta), 1e-5) << quarter;
  }
}

TEST(ApplyTransform, AnyStraighteningTakesTheResamplingPath) {
  auto photo = Photo(9, 6, 9);
  PixelBytes exact, resampled;
  ASSERT_TRUE(exact.InitFromDimensions(9, 6, 3, 1));
  ASSERT_TRUE(resampled.InitFromDimensions(9, 6, 3, 1));
  ASSERT_TRUE(ApplyTransform(&photo->buffer, 9, 6, 9, 6, 0, 0, 0, 0, &exact.buffer));
  EXPECT_TRUE(SameImage(exact, *photo));
  // An angle of a millionth is not rounded to 0: it selects the resampling, while exactly 0 copies
  // the pixels.
  ASSERT_TRUE(ApplyTransform(&photo->buffer, 9, 6, 9, 6, 0, 1e-6f, 0, 0, &resampled.buffer));
  // The resampling blends the last column with its neighbour by 1/32.
  EXPECT_EQ(At(resampled, 8, 0, 0), (At(*photo, 7, 0, 0) + 31 * At(*photo, 8, 0, 0)) / 32);
  EXPECT_EQ(At(resampled, 2, 2, 1), At(*photo, 2, 2, 1));
  LogCapture log;
  PixelBytes four;
  ASSERT_TRUE(four.InitFromDimensions(9, 6, 4, 1));
  EXPECT_FALSE(ApplyTransform(&photo->buffer, 9, 6, 9, 6, 0, 2, 0, 0, &four.buffer));
  EXPECT_TRUE(Contains(log.Drain(), "Applying rotation, straightening and cropping failed."));
}

}  // namespace
