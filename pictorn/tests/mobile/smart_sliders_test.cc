/*
 * Checks the slider maths on hand-made inputs, from histogram percentiles through slider tables
 * and single pixels to the automatic proposals, the skin tone of faces and the image orientation.
 * Histogram tests fill a ColorSmartSlidersData through ComputeColorSmartSlidersData, while later
 * ones start from a default record marked valid and set the fields they need. Tests that check
 * messages open a LogCapture before the calls and search the drained text afterwards. Each test
 * builds its own inputs and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "editing/mobile/estimators.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/research/auto_balance/color_smart_sliders_util.h"
#include "engine_fixtures.h"
#include "log_capture.h"

namespace orvane_editing_mobile {
namespace {

using orvane_editing_core::CompactFaceParams;

// The view is built on the vector's own storage, so the vector must outlive it and must not be
// resized while it is in use.
buffer_t HistogramView(std::vector<int32_t>* counts) {
  return MakeHalideBuffer(counts->data(), {static_cast<int>(counts->size()), 1}, {0, 1});
}

// The parameters are copies, which gives each histogram its own writable storage even when a
// caller passes a const vector or the same vector twice.
ColorSmartSlidersData DataFrom(std::vector<int32_t> luma, std::vector<int32_t> sat, std::vector<int32_t> shadows) {
  ColorSmartSlidersData data;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles only
  // in functions returning void.
  EXPECT_TRUE(ComputeColorSmartSlidersData(&data, HistogramView(&luma), HistogramView(&sat),
                                           HistogramView(&shadows)));
  return data;
}

// Sets only the flag that the calculations check; without it a default record is refused, as
// InvalidDataIsRefusedWithItsMessage shows.
ColorSmartSlidersData ValidData() {
  ColorSmartSlidersData data;
  data.valid = true;
  return data;
}

// With no counts there is no percentile to find, so fixed values are expected and the call still
// succeeds. The scale agrees with them: 1 / (1 - 0) = 1.
TEST(SmartSliders, EmptyHistogramsGiveTheDefaultsAndValidData) {
  const std::vector<int32_t> zero(256, 0);
  const ColorSmartSlidersData data = DataFrom(zero, zero, zero);
  EXPECT_TRUE(data.valid);
  EXPECT_EQ(data.luma_low, 0.0f);
  EXPECT_EQ(data.luma_high, 1.0f);
  EXPECT_EQ(data.luma_q25, 0.25f);
  EXPECT_EQ(data.luma_median, 0.5f);
  EXPECT_EQ(data.luma_q75, 0.75f);
  EXPECT_EQ(data.saturation_p999, 0.5f);
  EXPECT_EQ(data.saturation_p95, 0.4f);
  EXPECT_EQ(data.shadow_saturation_p999, 0.5f);
  EXPECT_EQ(data.shadow_saturation_p95, 0.4f);
  EXPECT_EQ(data.luma_scale, 1.0f);
}

TEST(SmartSliders, PercentilesOfASinglePeakAndTheDerivedValues) {
  std::vector<int32_t> luma(256, 0), sat(256, 0);
  // All counts sit in one bin, so the bounds below measure the spread caused by smoothing: 4 bins
  // down to 124, and between 4 and 12 bins up.
  luma[128] = 1000;
  sat[50] = 10;
  const ColorSmartSlidersData data = DataFrom(luma, sat, sat);
  // The in-place smoothing passes spread the peak, further to the right
  // (each bin sees its already smoothed left neighbour).
  EXPECT_EQ(data.luma_low, 124.0f / 255.0f);
  EXPECT_GE(data.luma_median, 128.0f / 255.0f);
  EXPECT_LE(data.luma_median, 130.0f / 255.0f);
  EXPECT_GT(data.luma_high, 132.0f / 255.0f);
  EXPECT_LT(data.luma_high, 140.0f / 255.0f);
  // Scale and offset together map luma_low to 0 and luma_high to 1, since (high - low) x scale =
  // 1.
  EXPECT_FLOAT_EQ(data.luma_scale, 1.0f / (data.luma_high - data.luma_low));
  EXPECT_FLOAT_EQ(data.luma_offset, -data.luma_low * data.luma_scale);
  EXPECT_GT(data.shadow_peak, 0.2f);  // the peak lies within 15 % above luma_low
  EXPECT_LT(data.highlight_peak, 1e-20f);
  EXPECT_LT(data.saturation_p95, data.saturation_p999 + 1e-6f);
}

TEST(SmartSliders, HistogramDescriptorsAreChecked) {
  pictorn_test::LogCapture log;
  std::vector<int32_t> good(256, 1);
  std::vector<uint8_t> bytes(256, 1);
  buffer_t narrow = MakeHalideBuffer(bytes.data(), {256, 1}, {0, 1});
  ColorSmartSlidersData data;
  // Starts as true so that the check after the call proves that a failure resets the flag.
  data.valid = true;
  EXPECT_FALSE(ComputeColorSmartSlidersData(&data, narrow, HistogramView(&good), HistogramView(&good)));
  EXPECT_FALSE(data.valid);
  EXPECT_NE(log.Drain().find("Histogram buffer_t elem_size is not the size of an int32_t"), std::string::npos);
  // 128 elements with a stride of 2 span the same 256 integers, so the descriptor stays inside the
  // vector and only its stride is wrong.
  buffer_t strided = HistogramView(&good);
  strided.extent[0] = 128;
  strided.stride[0] = 2;
  EXPECT_FALSE(ComputeColorSmartSlidersData(&data, HistogramView(&good), strided, HistogramView(&good)));
  EXPECT_NE(log.Drain().find("Histogram buffer_t is not planar as it should be"), std::string::npos);
}

TEST(SmartSliders, LightZeroGivesNeutralTablesAtAnyGainMix) {
  for (float p999 : {0.4f, 0.8f}) {
    ColorSmartSlidersData data = ValidData();
    // Levels other than 0 and 1 show that light 0 ignores the measured range: the black point is
    // still 0 and the white point 1. Both values of gain_mix must end in the same neutral tables.
    data.luma_low = 0.05f;
    data.luma_high = 0.9f;
    data.shadow_saturation_p999 = p999;
    ColorLightLUTParams params;
    ASSERT_TRUE(PreComputeStandard(data, 0.0f, 0.0f, &params));
    EXPECT_EQ(params.gain_mix, p999 == 0.4f ? 0.5f : 0.0f);
    EXPECT_EQ(params.black_point, 0.0f);
    EXPECT_EQ(params.white_point, 1.0f);
    EXPECT_EQ(params.gamma, 1.0f);
    EXPECT_EQ(params.midtones, 1.0f);
    EXPECT_EQ(params.shadows_key, 0.18f);
    EXPECT_EQ(params.initial_gain, 1.0f);
    EXPECT_EQ(params.initial_lift, 0.0f);
    for (int i = 0; i < 256; ++i) {
      EXPECT_NEAR(params.lut_final_lift[i], 0.0f, 1e-6f) << i;
      EXPECT_NEAR(params.lut_final_gain[i], 1.0f, 1e-6f) << i;
      EXPECT_NEAR(params.lut_highlights_level[i], 1.0f, 1e-6f) << i;
      EXPECT_EQ(params.lut_shadows_level[i], 0.0f);
    }
  }
}

// Below zero the expected points lie on 1 + c, so -1 removes all colour. Above zero they fit 1 + 2
// x c x c: 0.5 gives 1.5 and 1 gives 3, where a straight line would give 2 at 0.5.
TEST(SmartSliders, ColourSliderToSaturation) {
  const struct {
    float color, saturation;
  } cases[] = {{-1.0f, 0.0f}, {-0.5f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.5f}, {1.0f, 3.0f}};
  for (const auto& c : cases) {
    ColorLightLUTParams params;
    ASSERT_TRUE(PreComputeStandard(ValidData(), 0.0f, c.color, &params));
    EXPECT_FLOAT_EQ(params.saturation, c.saturation) << c.color;
  }
}

TEST(SmartSliders, BrighteningAndDarkeningMoveTheLevels) {
  ColorSmartSlidersData data = ValidData();
  data.luma_low = 0.2f;
  data.luma_high = 0.8f;
  data.shadow_peak = 0.5f;
  data.highlight_peak = 0.3f;
  ColorLightLUTParams up, down;
  ASSERT_TRUE(PreComputeStandard(data, 0.8f, 0.0f, &up));
  ASSERT_TRUE(PreComputeStandard(data, -0.8f, 0.0f, &down));
  EXPECT_GT(up.black_point, 0.0f);
  EXPECT_LT(up.white_point, 1.0f);
  EXPECT_GT(up.initial_gain, 1.0f);
  EXPECT_GT(up.shadows, 0.0f);
  EXPECT_GT(up.midtones, 1.0f);
  EXPECT_GT(down.highlights, 0.0f);
  EXPECT_FLOAT_EQ(down.black_point, 0.2f);  // lc x full ramp
  // The brightened curve lifts the shadows; the tables stay finite.
  float ro, go, bo, rd, gd, bd;
  // Takes the record and the slider values, not the tables computed above, and processes one grey
  // pixel of 0.3.
  ASSERT_TRUE(ProcessColorCustomMatrixStandard(data, 0.8f, 0.0f, 0.3f, 0.3f, 0.3f, &ro, &go, &bo));
  ASSERT_TRUE(ProcessColorCustomMatrixStandard(data, -0.8f, 0.0f, 0.3f, 0.3f, 0.3f, &rd, &gd, &bd));
  EXPECT_GT(ro, 0.3f);
  EXPECT_GT(ro, rd);
  for (int i = 0; i < 256; ++i) {
    ASSERT_TRUE(std::isfinite(up.lut_final_lift[i]) && std::isfinite(down.lut_final_gain[i])) << i;
  }
}

// Cb/Cr of BT.709 and back: a colour of the given hue and chroma around grey.
void ColourOf(float y, float hue, float chroma, float* r, float* g, float* b) {
  // Hue is the angle in radians from the Cb axis and chroma the radius, so ChromaOf returns the
  // chroma given here, up to rounding. Nothing is clamped, so callers must pick values that keep
  // r, g and b in range.
  const float cb = chroma * std::cos(hue), cr = chroma * std::sin(hue);
  *r = y + 1.5748f * cr;
  *g = y - 0.1873243f * cb - 0.4681243f * cr;
  *b = y + 1.8556f * cb;
}

// The weights in each row add up to 0, so equal r, g and b give 0 and brightness does not enter
// the result.
float ChromaOf(float r, float g, float b) {
  const float cb = -0.114572f * r - 0.385428f * g + 0.5f * b;
  const float cr = 0.5f * r - 0.454153f * g - 0.045847f * b;
  return std::sqrt(cb * cb + cr * cr);
}

TEST(SmartSliders, SkinHuesAreSaturatedAtMostBy1Point3) {
  // At light 0 the tone curve is the identity, so the output chroma over the
  // input chroma is the saturation factor.
  const struct {
    float hue, factor;
  } cases[] = {{2.0f, 1.3f}, {0.5f, 2.44f}};  // skin is capped, other hues get 1 + 2 x 0.72
  for (const auto& c : cases) {
    float r, g, b, ro, go, bo;
    // Mid grey with chroma 0.1 leaves room for the strongest factor: at hue 0.5 the chroma grows
    // to 0.244 and blue to about 0.5 + 1.8556 x 0.214 = 0.897. No channel leaves 0 to 1, so
    // clipping cannot change the ratio.
    ColourOf(0.5f, c.hue, 0.1f, &r, &g, &b);
    ASSERT_TRUE(ProcessColorCustomMatrixStandard(ValidData(), 0.0f, 1.0f, r, g, b, &ro, &go, &bo));
    EXPECT_NEAR(ChromaOf(ro, go, bo) / ChromaOf(r, g, b), c.factor, 2e-3f) << c.hue;
  }
}

TEST(SmartSliders, InvalidDataIsRefusedWithItsMessage) {
  pictorn_test::LogCapture log;
  const ColorSmartSlidersData invalid;
  ColorLightLUTParams params;
  // Distinct start values, neither of them 0, to show that a refused call leaves its outputs
  // untouched.
  float v = 0.25f, w = 0.5f;
  EXPECT_FALSE(PreComputeStandard(invalid, 0.0f, 0.0f, &params));
  EXPECT_FALSE(GetAutofixValueForLight(invalid, &v));
  EXPECT_FALSE(GetAutofixValueForColor(invalid, &v));
  EXPECT_FALSE(GetAutofixValueForPop(invalid, 0.0f, &v));
  EXPECT_FALSE(GetAdjustedAutoFixValueWithFaceInfo(invalid, 0.1f, 0.1f, &v, &w));
  EXPECT_EQ(v, 0.25f);
  EXPECT_EQ(w, 0.5f);
  const std::string text = log.Drain();
  for (const char* message :
       {"PreComputeStandard() called on invalid data", "GetAutofixValueForLight() called on invalid data",
        "GetAutofixValueForColor() called on invalid data", "GetAutofixValueForPop() called on invalid data",
        "GetAdjustedAutoFixValueWithFaceInfo called on invalid data"}) {
    EXPECT_NE(text.find(message), std::string::npos) << message;
  }
}

// The expected pop grows with the size of the light proposal in both directions, but not linearly:
// halfway between 0.225 and 0.5 would be 0.3625, while light 0.5 gives 0.3.
TEST(Autofix, PopFollowsTheLightProposal) {
  const struct {
    float light, pop;
  } cases[] = {{0.0f, 0.225f}, {-1.0f, 0.5f}, {0.5f, 0.3f}, {1.0f, 0.5f}};
  for (const auto& c : cases) {
    float pop = 0.0f;
    ASSERT_TRUE(GetAutofixValueForPop(ValidData(), c.light, &pop));
    EXPECT_FLOAT_EQ(pop, c.pop) << c.light;
  }
}

TEST(Autofix, LightAndColourStayInTheirRanges) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int k = 0; k < 2000; ++k) {
    ColorSmartSlidersData data = ValidData();
    data.luma_low = unit(rng) * 0.5f;
    // Scales the room above luma_low, which keeps low <= high <= 1: low 0.4 and a draw of 0.5 give
    // 0.4 + 0.5 x 0.6 = 0.7.
    data.luma_high = data.luma_low + unit(rng) * (1.0f - data.luma_low);
    // Drawn independently, so q25 may exceed q75 and p95 may exceed p999; the result ranges must
    // hold for such records too.
    data.luma_q25 = unit(rng);
    data.luma_q75 = unit(rng);
    data.shadow_peak = unit(rng);
    data.highlight_peak = unit(rng);
    data.saturation_p95 = unit(rng);
    data.saturation_p999 = unit(rng);
    float light = 0.0f, color = 0.0f;
    ASSERT_TRUE(GetAutofixValueForLight(data, &light));
    ASSERT_TRUE(GetAutofixValueForColor(data, &color));
    ASSERT_GE(light, -0.33f);
    ASSERT_LE(light, 1.0f);
    ASSERT_GE(color, 0.0f);
    ASSERT_LE(color, 0.375f);
  }
  // A bright image heavy in highlights is darkened.
  ColorSmartSlidersData bright = ValidData();
  bright.luma_low = 0.3f;
  bright.luma_high = 1.0f;
  bright.luma_q25 = 0.6f;
  bright.luma_q75 = 0.9f;
  bright.highlight_peak = 1.0f;
  float light = 0.0f;
  ASSERT_TRUE(GetAutofixValueForLight(bright, &light));
  // This is the lower end of the range checked above, so the limit is reached and not only
  // respected.
  EXPECT_FLOAT_EQ(light, -0.33f);
  float color = 0.0f;
  bright.saturation_p95 = 0.1f;
  bright.saturation_p999 = 0.2f;
  ASSERT_TRUE(GetAutofixValueForColor(bright, &color));
  EXPECT_FLOAT_EQ(color, 0.375f);
}

// Light and colour are both input and output: the call starts from the given proposal and moves it
// in steps of 0.02. Here light climbs from 0.8 until a step passes 1, so it ends at 1.02 at most;
// 1e-5 allows for rounding in the repeated sums.
TEST(Autofix, DarkSkinRaisesLightOneStepBeyondOne) {
  float light = 0.8f, color = 0.0f;
  ASSERT_TRUE(GetAdjustedAutoFixValueWithFaceInfo(ValidData(), 0.0f, 0.0f, &light, &color));
  EXPECT_GT(light, 1.0f);
  EXPECT_LE(light, 1.0f + 0.02f + 1e-5f);
  // A skin colour already in range is left alone.
  ColorSmartSlidersData data = ValidData();
  light = 0.0f;
  color = 0.0f;
  const float y = 0.45f, c = 0.2f;
  ASSERT_TRUE(GetAdjustedAutoFixValueWithFaceInfo(data, c, y, &light, &color));
  EXPECT_EQ(light, 0.0f);
  EXPECT_EQ(color, 0.0f);
  // Bright, grey skin: light goes down, colour up, both by whole steps.
  light = 0.0f;
  color = 0.0f;
  ASSERT_TRUE(GetAdjustedAutoFixValueWithFaceInfo(data, 0.05f, 0.8f, &light, &color));
  EXPECT_LT(light, 0.0f);
  // The floor of -0.2 may be passed by one step, the same overshoot as at the upper end.
  EXPECT_GE(light, -0.2f - 0.02f);
  EXPECT_GT(color, 0.0f);
  EXPECT_LE(color, 0.32f + 1e-5f);
}

// A planar YCbCr image of one colour with a skin-coloured square; its last
// three columns have a stronger chroma (radius 34.2, twice: bin 68) than the
// others (radius 20.4: bin 40).
std::unique_ptr<PixelBytes> SkinSquare(int w, int h, int x0, int y0, int x1, int y1, uint8_t luma) {
  auto image = std::make_unique<PixelBytes>();
  EXPECT_TRUE(image->InitFromDimensions(w, h, 3, 1));
  const buffer_t& b = image->buffer;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool skin = x >= x0 && x < x1 && y >= y0 && y < y1;
      b.host[x * b.stride[0] + y * b.stride[1]] = skin ? luma : 60;
      const bool strong = x >= x1 - 3;
      // Radii are measured from 127.5: 119 and 146 give (-8.5, 18.5), radius 20.4, and 112 and 158
      // give (-15.5, 30.5), radius 34.2. The background of 128 has a radius of 0.7, close to grey.
      b.host[x * b.stride[0] + y * b.stride[1] + b.stride[2]] = skin ? (strong ? 112 : 119) : 128;
      b.host[x * b.stride[0] + y * b.stride[1] + 2 * b.stride[2]] = skin ? (strong ? 158 : 146) : 128;
    }
  }
  return image;
}

TEST(FaceSkinTone, MeansOverTheFacesBoxes) {
  auto image = SkinSquare(40, 30, 10, 5, 20, 15, 102);
  float chroma = -1.0f, luma = -1.0f;
  ASSERT_TRUE(ComputeFaceSkinTone(image->buffer, {pictorn_test::DetectorBoxFace(10, 5, 20, 15)}, &chroma, &luma));
  EXPECT_FLOAT_EQ(luma, 102.0f / 255.0f);
  // 70 % of the skin lies in bin 40: the walk passes 65 % of the counts
  // inside that bin, so only the stronger 30 % (bin 68) make the mean.
  EXPECT_FLOAT_EQ(chroma, 68.0f / 255.0f);
  // Chroma all in one bin: the walk passes that bin and the mean is 0.
  ASSERT_TRUE(ComputeFaceSkinTone(image->buffer, {pictorn_test::DetectorBoxFace(10, 5, 17, 15)}, &chroma, &luma));
  EXPECT_EQ(chroma, 0.0f);
  EXPECT_FLOAT_EQ(luma, 102.0f / 255.0f);
  // A second face without skin halves both means; no faces: false.
  ASSERT_TRUE(ComputeFaceSkinTone(image->buffer,
                                  {pictorn_test::DetectorBoxFace(10, 5, 20, 15), pictorn_test::DetectorBoxFace(25, 20, 35, 28)},
                                  &chroma, &luma));
  // The face without skin adds 0 to the sum but 1 to the count: (102 + 0) / 2 = 51.
  EXPECT_FLOAT_EQ(luma, 51.0f / 255.0f);
  EXPECT_FALSE(ComputeFaceSkinTone(image->buffer, {}, &chroma, &luma));
  // Boxes from a stored list may be inverted or far outside the image.
  ASSERT_TRUE(ComputeFaceSkinTone(image->buffer, {pictorn_test::DetectorBoxFace(2000000000, -5, -2000000000, 2000000000)},
                                  &chroma, &luma));
}

// Each usable roll votes for its nearest quarter turn, and the answer is the turn that undoes the
// winner, so a roll of 90 gives 270. A tie between 90 and 180 gives 0, and so does a list without
// a usable vote. A roll of -630 counts as -630 + 720 = 90.
TEST(Orientation, VoteOfTheFaceRolls) {
  struct Face {
    bool has_roll;
    float roll, confidence;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::vector<Face> faces;
    int degrees;
  } cases[] = {
      {{}, 0},
      {{{true, 85, 0.9f}, {true, 95, 0.9f}, {true, 100, 0.9f}}, 270},
      {{{true, 0, 0.9f}, {true, 3, 0.9f}, {true, -90, 0.9f}}, 0},
      {{{true, 90, 0.9f}, {true, 90, 0.9f}, {true, 180, 0.9f}, {true, 180, 0.9f}}, 0},
      {{{true, 180, 0.9f}}, 180},
      {{{true, -90, 0.9f}}, 90},
      {{{true, 90, 0.6f}}, 0},    // 0.6 itself does not count
      {{{false, 90, 0.9f}}, 0},   // no roll
      {{{true, -44.9f, 0.9f}}, 0},
      {{{true, 90, nan}}, 0},
      // Rolls from stored lists: non-finite ones are skipped, far ones reduced.
      {{{true, nan, 0.9f}, {true, inf, 0.9f}, {true, -inf, 0.9f}}, 0},
      {{{true, -630, 0.9f}}, 270},
      {{{true, 1e30f, 0.9f}, {true, -1e30f, 0.9f}}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    FaceList faces;
    for (const Face& f : cases[i].faces) {
      CompactFaceParams face;
      if (f.has_roll) face.set_roll_angle(f.roll);
      face.set_detection_confidence(f.confidence);
      faces.push_back(face);
    }
    // -1 is no quarter turn, so a call that succeeds without writing cannot pass.
    int32_t degrees = -1;
    ASSERT_TRUE(ComputeAutoOrientation(faces, &degrees));
    EXPECT_EQ(degrees, cases[i].degrees) << "case " << i;
  }
}

}  // namespace
}  // namespace orvane_editing_mobile
