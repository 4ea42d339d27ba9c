/*
 * Drives the mobile photo editor through its public calls and checks pixels, parameters, states
 * and log text. A photo enters by Initialize, which makes a low resolution copy for analysis;
 * ComputeEditingData then finds faces, estimates parameters and leaves the pop image that
 * RunPipeline needs. A successful estimation uses up the analysis images and
 * RunPipelineAndFinalize uses up the photo, so repeating either needs a new Initialize. The face
 * model and the look table are static and shared by all processors, so the fixture sets them
 * before each test.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editing/mobile/auto_enhance_processor.h"
#include "editing/mobile/edit_processor.h"
#include "editing/mobile/editlist/edit_list_conversion.h"
#include "editing/mobile/image_buffer_util.h"
#include "engine_fixtures.h"
#include "log_capture.h"
#include "scripted_toolkit.h"
#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/filters/straighten_filter_params.pb.h"
#include "pictorn_halide/pipeline_memory.h"

namespace {

using namespace orvane_editing_mobile;
using orvane_editing_filters::EditList;
using orvane_editing_filters::EditListFaceData;
using pictorn_test::BitmapLikeImage;
using pictorn_test::FourAutoFilters;
using pictorn_test::IdentityLooks;
using pictorn_test::LogCapture;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Finds the sample through the strides, so planar, chunky and padded images read alike. Nothing
// checks the bounds: x, y and c must lie inside the buffer.
uint8_t At(const PixelBytes& p, int x, int y, int c) {
  return p.buffer.host[x * p.buffer.stride[0] + y * p.buffer.stride[1] + c * p.buffer.stride[2]];
}

// One channel is copied to red, green and blue. The output object must be chunky before the call,
// since a planar one is refused and not converted.
TEST(PackedRGBA, GreyRepeatsAlphaIsOpaqueAndOtherCountsFail) {
  PixelBytes grey;
  ASSERT_TRUE(grey.InitFromDimensions(3, 2, 1, 1));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) grey.buffer.host[y * grey.buffer.stride[1] + x] = static_cast<uint8_t>(10 * x + y);
  PixelBytes out(PixelBytes::kChunky);
  ASSERT_TRUE(PackedChunkyRGBAPixelBytesFromPixelBytes(grey, &out));
  EXPECT_EQ(out.buffer.stride[1], 12);  // packed rows
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(At(out, x, y, c), 10 * x + y);
      EXPECT_EQ(At(out, x, y, 3), 255);
    }
  }
  PixelBytes two;
  ASSERT_TRUE(two.InitFromDimensions(2, 2, 2, 1));
  LogCapture capture;
  EXPECT_FALSE(PackedChunkyRGBAPixelBytesFromPixelBytes(two, &out));
  PixelBytes planar_out;
  EXPECT_FALSE(PackedChunkyRGBAPixelBytesFromPixelBytes(grey, &planar_out));
  const std::string log = capture.Drain();
  EXPECT_TRUE(Contains(log, "Unsupported number of channels")) << log;
  EXPECT_TRUE(Contains(log, "Output has a non-chunky layout")) << log;
}

TEST(FillBufferWithValue, ChannelsFromTheFirstOnAndRefusals) {
  PixelBytes p;
  ASSERT_TRUE(p.InitFromDimensions(4, 3, 3, 1));
  ASSERT_TRUE(FillBufferWithValue(p.buffer, 7, 0));
  ASSERT_TRUE(FillBufferWithValue(p.buffer, 9, 2));
  EXPECT_EQ(At(p, 3, 2, 1), 7);
  EXPECT_EQ(At(p, 3, 2, 2), 9);
  EXPECT_TRUE(FillBufferWithValue(p.buffer, 1, 3));  // past the channels: nothing written
  EXPECT_EQ(At(p, 0, 0, 2), 9);
  buffer_t wide = p.buffer;
  wide.elem_size = 2;
  EXPECT_FALSE(FillBufferWithValue(wide, 1, 0));
  // The array stays uninitialised because the checks read the descriptor alone. The element size
  // follows from int32_t, and strides count elements, not bytes: the second row starts 256 on, not
  // 1024.
  int32_t hist[512];
  const buffer_t h = MakeHalideBuffer(hist, {256, 2}, {0, 1});
  EXPECT_EQ(h.elem_size, 4);
  EXPECT_EQ(h.stride[1], 256);
}

// The analysis copy keeps the aspect ratio and, in these cases, has no side above 800: 4000 x 3000
// is divided by 5, 300 x 1000 is multiplied by 0.8 to 240 x 800, and 640 x 480 stays as it is.
TEST(AutoEnhanceProcessor, InputChannelsAndLowResolutionSizes) {
  struct Case {
    int w, h, low_w, low_h;
  };
  for (const Case& c : {Case{640, 480, 640, 480}, Case{4000, 3000, 800, 600}, Case{300, 1000, 240, 800}}) {
    auto input = BitmapLikeImage(c.w, c.h);
    AutoEnhanceProcessor p;
    ColorSmartSlidersData sliders;
    std::unique_ptr<PixelBytes> low, ycbcr;
    ASSERT_TRUE(p.Initialize(input->buffer, &sliders, &low, &ycbcr));
    EXPECT_TRUE(sliders.valid);
    ASSERT_NE(p.input_image(), nullptr);
    EXPECT_EQ(p.input_image()->channels(), 3);  // alpha dropped
    EXPECT_EQ(p.input_image()->layout(), PixelBytes::kPlanar);
    EXPECT_EQ(low->width(), c.low_w);
    EXPECT_EQ(low->height(), c.low_h);
    EXPECT_EQ(ycbcr->width(), c.low_w);
    if (c.w == 640) {  // copied, not resampled
      for (int y : {0, 123, 479})
        for (int x : {0, 77, 639})
          for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(At(*low, x, y, ch), At(*input, x, y, ch));
    }
  }
  PixelBytes two;
  two.InitFromDimensions(8, 8, 2, 1);
  AutoEnhanceProcessor p;
  ColorSmartSlidersData sliders;
  std::unique_ptr<PixelBytes> low, ycbcr;
  LogCapture capture;
  EXPECT_FALSE(p.Initialize(two.buffer, &sliders, &low, &ycbcr));
  EXPECT_TRUE(Contains(capture.Drain(), "Initialize: input must have 3 or 4 channels."));
  EXPECT_EQ(low, nullptr);
}

// The flag passed to EstimateParams says whether the four strengths are already known. With true
// they survive and crop and rotation are written; with false they are replaced by estimates.
TEST(AutoEnhanceProcessor, KnownAdjustmentsAreLeftAloneWhileTheCropIsWritten) {
  auto input = BitmapLikeImage(320, 240);
  AutoEnhanceProcessor p;
  ColorSmartSlidersData sliders;
  std::unique_ptr<PixelBytes> low, ycbcr;
  ASSERT_TRUE(p.Initialize(input->buffer, &sliders, &low, &ycbcr));
  PipelineParams out;
  out.lightStrength = 0.7f;
  out.colorStrength = -0.3f;
  out.popStrength = 0.4f;
  out.vignetteStrength = -0.2f;
  out.cropLeft = 0.3f;
  out.rotateAngle = 1.0f;
  ASSERT_TRUE(p.EstimateParams(sliders, low->buffer, ycbcr->buffer, EditListFaceData(), true, &out));
  EXPECT_EQ(out.lightStrength, 0.7f);
  EXPECT_EQ(out.colorStrength, -0.3f);
  EXPECT_EQ(out.popStrength, 0.4f);
  EXPECT_EQ(out.vignetteStrength, -0.2f);
  // Smooth ramps carry no detail: the suggested crop is the whole image, its
  // last column and row inclusive.
  EXPECT_EQ(out.cropLeft, 0.0f);
  EXPECT_EQ(out.cropRight, static_cast<float>(low->width() - 1) / static_cast<float>(low->width()));
  EXPECT_EQ(out.rotateAngle, 0.0f);
  ASSERT_TRUE(p.EstimateParams(sliders, low->buffer, ycbcr->buffer, EditListFaceData(), false, &out));
  float light = 0.0f, pop = 0.0f;
  // Light has to come first because the pop estimate takes it as input. Pop gets the unclamped
  // value; the limit to -1 ... 1 applies to the light strength that is stored.
  ASSERT_TRUE(GetAutofixValueForLight(sliders, &light));
  ASSERT_TRUE(GetAutofixValueForPop(sliders, light, &pop));
  EXPECT_EQ(out.lightStrength, std::clamp(light, -1.0f, 1.0f));
  EXPECT_EQ(out.popStrength, pop);
  EXPECT_EQ(out.vignetteCenterX, 0.5f);
}

TEST(AutoEnhanceProcessor, AutoCropFollowsTheQuarterTurn) {
  struct Case {
    int degrees;
    float l, t, r, b;
  };
  // A quarter turn exchanges the axes, so the x range 0.1 to 0.9 becomes the y range. The
  // rectangle is centred, so a half turn maps it onto itself and 90 and 270 degrees give the same
  // edges.
  const Case cases[] = {{0, 0.1f, 0.2f, 0.9f, 0.8f},
                        {90, 0.2f, 0.1f, 0.8f, 0.9f},
                        {180, 0.1f, 0.2f, 0.9f, 0.8f},
                        {270, 0.2f, 0.1f, 0.8f, 0.9f}};
  for (const Case& c : cases) {
    float l = 0.1f, t = 0.2f, r = 0.9f, b = 0.8f;
    RotateCropToFrame(c.degrees, &l, &t, &r, &b);
    EXPECT_FLOAT_EQ(l, c.l) << c.degrees;
    EXPECT_FLOAT_EQ(t, c.t) << c.degrees;
    EXPECT_FLOAT_EQ(r, c.r) << c.degrees;
    EXPECT_FLOAT_EQ(b, c.b) << c.degrees;
    float fl = 0, ft = 0, fr = 1, fb = 1;  // no crop stays no crop
    RotateCropToFrame(c.degrees, &fl, &ft, &fr, &fb);
    EXPECT_EQ(fl + ft, 0.0f);
    EXPECT_EQ(fr + fb, 2.0f);
  }
}

// Each test gets its own fixture object and so a fresh processor_, while the face model and the
// looks are static and outlive it. Tests that install looks clear them at their end; SetUp clears
// them too, which covers a test that returned early on a failed ASSERT.
class EditProcessorTest : public testing::Test {
 protected:
  void SetUp() override {
    // A face finder of the scripted toolkit that finds nobody.
    EditProcessor::SetFaceModuleData(
        std::make_unique<std::vector<uint8_t>>(pictorn_scripted_toolkit::Blob("module finder\n")));
    EditProcessor::SetLookDefinitions(nullptr);
  }
  void TearDown() override { EditProcessor::SetFaceModuleData(nullptr); }
  // May be called again within a test to start over with a new photo. A failed ASSERT in here
  // returns from Init alone, and the calling test goes on.
  void Init(int w = 320, int h = 240) {
    input_ = BitmapLikeImage(w, h);
    ASSERT_TRUE(processor_.Initialize(input_->buffer));
    processor_.SetComputeAutoOrientation(true);
  }

  EditProcessor processor_;
  std::unique_ptr<PixelBytes> input_;
};

// The default mode wants the estimates before a list is written, so the first call is refused.
// With kEstimationNone the same processor writes four filters without ComputeEditingData having
// run.
TEST_F(EditProcessorTest, EditListOnlyAfterEstimationUnlessModeNone) {
  Init();
  EditList list;
  LogCapture capture;
  EXPECT_FALSE(processor_.GetEditList(&list));
  EXPECT_TRUE(Contains(capture.Drain(), "Editlist cannot be produced if parameter estimation is not done."));
  processor_.SetEstimationMode(kEstimationNone);
  EXPECT_TRUE(processor_.GetEditList(&list));
  EXPECT_EQ(list.filters_size(), 4);
  EXPECT_EQ(list.version(), 1);
}

TEST_F(EditProcessorTest, CancelAndSecondRun) {
  Init();
  // A cancel that arrives before the run is remembered: the run stops ahead of face detection. The
  // second Init clears it, otherwise the next run would fail too.
  processor_.CancelComputeEditingData();
  LogCapture capture;
  EXPECT_FALSE(processor_.ComputeEditingData());
  EXPECT_TRUE(Contains(capture.Drain(), "ComputeEditingData: cancelled before face detection."));
  EXPECT_EQ(processor_.estimation_state(), kEstimationCancelled);

  Init();
  ASSERT_TRUE(processor_.ComputeEditingData());
  processor_.CancelComputeEditingData();  // after success: no effect
  EXPECT_EQ(processor_.estimation_state(), kEstimationDone);
  // A successful run gives up the analysis images. That is why the next call fails on the low res
  // image and a second estimation needs Initialize first.
  EXPECT_FALSE(processor_.HasAnalysisImages());
  EXPECT_FALSE(processor_.ComputeEditingData());
  EXPECT_TRUE(Contains(capture.Drain(), "ComputeEditingData: invalid low res image."));
}

TEST_F(EditProcessorTest, FaceDataInTheListSkipsDetectionAndFailedDetectionIsRetried) {
  EditProcessor::SetFaceModuleData(std::make_unique<std::vector<uint8_t>>());  // empty model
  Init();
  LogCapture capture;
  EXPECT_FALSE(processor_.ComputeEditingData());
  EXPECT_TRUE(Contains(capture.Drain(), "FillInFaceData: module_data is not valid."));
  // a failed detection is not remembered as done: the next run detects again
  EXPECT_FALSE(processor_.ComputeEditingData());
  EXPECT_TRUE(Contains(capture.Drain(), "ComputeEditingData: FillInFaceData failed."));

  EditProcessor::SetFaceModuleData(nullptr);
  Init();
  EditList with_faces;
  // The mutable accessor creates the message without adding a face. Its presence is what counts:
  // an empty result says that detection was done, so no model is needed.
  with_faces.mutable_edit_list_data()->mutable_face_data();
  ASSERT_TRUE(processor_.SetEditList(with_faces));
  EXPECT_TRUE(processor_.ComputeEditingData());
}

TEST_F(EditProcessorTest, FourAutomaticFiltersKeepTheirValuesAndTheGettersSnap) {
  Init();
  // The arguments are light, colour, pop and vignette. With all four given, orientation and crop
  // are left to estimate, and the getters still refuse until that has run.
  ASSERT_TRUE(processor_.SetEditList(FourAutoFilters(0.005f, 0.02f, 0.009f, -0.3f)));
  EXPECT_EQ(processor_.estimation_mode(), kEstimationOrientationAndCrop);
  PipelineParams out;
  LogCapture capture;
  EXPECT_FALSE(processor_.GetAdjustmentsAutoParams(&out));
  EXPECT_TRUE(Contains(capture.Drain(), "Parameter estimation is needed but not done yet."));
  ASSERT_TRUE(processor_.ComputeEditingData());
  out.zoomScale = 3.0f;
  ASSERT_TRUE(processor_.GetAdjustmentsAutoParams(&out));
  // Small strengths are returned as exactly 0: this holds for 0.005 and 0.009 but not for 0.02, so
  // the limit lies between the last two.
  EXPECT_EQ(out.lightStrength, 0.0f);  // 0.005 snapped
  EXPECT_FLOAT_EQ(out.colorStrength, 0.02f);
  EXPECT_EQ(out.popStrength, 0.0f);
  EXPECT_FLOAT_EQ(out.vignetteStrength, -0.3f);
  EXPECT_EQ(out.zoomScale, 3.0f);  // other fields untouched
  ASSERT_TRUE(processor_.GetCropAndRotateAutoParams(&out));
  // The estimate for smooth ramps ends at the last column, just short of 1; the getter returns the
  // exact border instead.
  EXPECT_EQ(out.cropRight, 1.0f);
  // three filters only: full estimation
  EditList three = FourAutoFilters(0.1f, 0.1f, 0.1f, -0.1f);
  three.mutable_filters()->RemoveLast();
  Init();
  ASSERT_TRUE(processor_.SetEditList(three));
  EXPECT_EQ(processor_.estimation_mode(), kEstimationFull);
}

TEST_F(EditProcessorTest, RefusedListsAndTheStoredCrop) {
  Init();
  EditList user_edit;
  auto* f = user_edit.add_filters();
  AddAutoEnhanceTag(f);
  f->MutableExtension(orvane_editing_auto_enhance::denoise_filter_params)->mutable_user_params();
  LogCapture capture;
  EXPECT_FALSE(processor_.SetEditList(user_edit));
  EXPECT_TRUE(Contains(capture.Drain(), "SetEditList: editlist is invalid, it contains user edits, unknown filters "
                                        "or filters with invalid parameters."));
  EditList straighten;
  auto* s = straighten.add_filters()->MutableExtension(orvane_editing_filters::straighten_filter_params);
  s->mutable_crop()->mutable_rect()->set_left(0.25f);
  // 2 to the 40th does not fit in 32 bits and its low 32 bits are all 0, so a version narrowed to
  // 32 bits would come back as 0.
  straighten.set_version(int64_t{1} << 40);
  ASSERT_TRUE(processor_.SetEditList(straighten));
  PipelineParams from_java;  // hasStoredCrop false, stored crop (0, 0, 1, 1)
  from_java.lightStrength = 0.5f;
  // A record without a stored crop must not erase the one from the list: the light strength is
  // taken from it, while the stored left edge stays at 0.25.
  processor_.SetPipelineParams(from_java);
  const PipelineParams now = processor_.GetPipelineParams();
  EXPECT_TRUE(now.hasStoredCrop);
  EXPECT_EQ(now.storedCropLeft, 0.25f);
  EXPECT_EQ(now.lightStrength, 0.5f);
  processor_.SetEstimationMode(kEstimationNone);
  EditList back;
  ASSERT_TRUE(processor_.GetEditList(&back));
  EXPECT_EQ(back.version(), int64_t{1} << 40);  // the whole 64 bits
}

TEST_F(EditProcessorTest, PopImageScaledToTheTextureLimitAndAnalysisMemoryReleased) {
  // Read before Init so that memory taken by Initialize is counted too; after the estimation the
  // total must be back at this level.
  const int64_t live_before = pictorn_halide::PipelineMemoryLive();
  Init(4000, 3000);
  ASSERT_TRUE(processor_.ComputeEditingData());
  EXPECT_FALSE(processor_.HasAnalysisImages());
  EXPECT_EQ(pictorn_halide::PipelineMemoryLive(), live_before);
  std::unique_ptr<PixelBytes> pop;
  ASSERT_TRUE(processor_.GetPopImage(2048, &pop));
  EXPECT_EQ(pop->width(), 2048);
  // The longer side is brought to the limit and the other follows: 3000 * 2048 / 4000 = 1536. With
  // a limit of 4096 nothing is enlarged.
  EXPECT_EQ(pop->height(), 1536);
  EXPECT_EQ(pop->layout(), PixelBytes::kChunky);
  ASSERT_TRUE(processor_.GetPopImage(4096, &pop));
  EXPECT_EQ(pop->width(), 4000);
  EXPECT_EQ(At(*pop, 17, 9, 0), 128);
  EXPECT_EQ(At(*pop, 17, 9, 3), 255);
}

TEST_F(EditProcessorTest, RenderCopiesAndTheFinalRenderConsumesTheInput) {
  Init(64, 48);
  std::unique_ptr<PixelBytes> result;
  LogCapture capture;
  EXPECT_FALSE(processor_.RunPipeline(&result));  // no pop image before the estimation
  EXPECT_TRUE(Contains(capture.Drain(), "RunPipeline: invalid pop image"));
  ASSERT_TRUE(processor_.ComputeEditingData());
  // This render leaves the photo in place, so the final render after it still finds one.
  ASSERT_TRUE(processor_.RunPipeline(&result));
  ASSERT_TRUE(processor_.RunPipelineAndFinalize(&result));
  EXPECT_EQ(result->width(), 64);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(At(*result, 40, 30, c), At(*input_, 40, 30, c));
  EXPECT_FALSE(processor_.RunPipelineAndFinalize(&result));
  EXPECT_TRUE(Contains(capture.Drain(), "RunPipelineAndReset: input image not initialized."));
  // the edit list is still written after the input was consumed
  EditList list;
  EXPECT_TRUE(processor_.GetEditList(&list));
}

TEST_F(EditProcessorTest, AFinalRenderThatCannotRunKeepsThePhotoAndItsEditState) {
  // Looks are installed so that look 99 fails as an index outside the table and not for want of a
  // table.
  EditProcessor::SetLookDefinitions(pictorn_test::IdentityLooks());
  Init(64, 48);
  ASSERT_TRUE(processor_.ComputeEditingData());
  struct Case {
    const char* name;
    PipelineParams params;
    const char* log;
  };
  PipelineParams look99, inverted, empty;
  look99.look = 99;
  inverted.cropLeft = 0.8f;
  inverted.cropRight = 0.2f;
  empty.cropTop = 0.5f;
  empty.cropBottom = 0.5f;
  const Case cases[] = {{"look 99", look99, "look 99 is not in the look table"},
                        {"inverted crop", inverted, "The edit list cannot render: the crop (0.8, 0, 0.2, 1)"},
                        {"empty crop", empty, "The edit list cannot render: the crop"}};
  std::unique_ptr<PixelBytes> result;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture capture;
    // The new record replaces the look and crop of the case before. Bad parameters have to be
    // noticed before the photo is handed over, because a final render that runs consumes it.
    processor_.SetPipelineParams(c.params);
    EXPECT_FALSE(processor_.RunPipelineAndFinalize(&result));
    const std::string log = capture.Drain();
    EXPECT_TRUE(Contains(log, c.log)) << log;
    EXPECT_TRUE(Contains(log, "the photo and its edit state are kept")) << log;
    EXPECT_FALSE(result);
  }
  // the retry with default parameters renders the photo, which was kept
  processor_.SetPipelineParams(PipelineParams());
  ASSERT_TRUE(processor_.RunPipelineAndFinalize(&result));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->width(), 64);
  EXPECT_EQ(result->height(), 48);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(At(*result, 40, 30, c), At(*input_, 40, 30, c));
  EditProcessor::SetLookDefinitions(nullptr);
}

TEST_F(EditProcessorTest, PhotoSizesAreCheckedBeforeAnythingIsTaken) {
  EditProcessor::SetLookDefinitions(pictorn_test::IdentityLooks());
  // The smallest photos taken are estimated and rendered.
  for (auto [w, h] : {std::pair{16, 16}, std::pair{16, 600}, std::pair{4000, 80}}) {
    // 4000 x 80 shrinks to an analysis copy of 800 x 16, just large enough; 4000 x 75 in the
    // refused list would give 800 x 15. 16 x 16 and 16 x 600 need no shrinking.
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    LogCapture capture;
    Init(w, h);
    EXPECT_TRUE(processor_.ComputeEditingData()) << capture.Drain();
    std::unique_ptr<PixelBytes> result;
    EXPECT_TRUE(processor_.RunPipelineAndFinalize(&result)) << capture.Drain();
  }
  // Refused sizes: the analysis copy below 16 pixels a side, or the photo past
  // the limits. Their pixels are never read, so one small block stands for all.
  std::vector<uint8_t> block(16 * 16 * 4, 128);
  // 9000 x 8000 has both sides below 16385 and an analysis copy well above 16 pixels a side; its
  // 72 million pixels are what is too much.
  const struct {
    int w, h;
  } refused[] = {{8, 8}, {15, 15}, {15, 400}, {4000, 75}, {16385, 100}, {100, 16385}, {9000, 8000}, {0, 10}};
  for (const auto& r : refused) {
    SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
    Init(64, 48);  // a photo taken before
    // The order {2, 0, 1} puts the channels innermost, then x, then y, the chunky layout. The
    // descriptor claims more pixels than the block holds, so the size check must precede pixel
    // access.
    buffer_t b = MakeHalideBuffer(block.data(), {r.w, r.h, 4}, {2, 0, 1});
    LogCapture capture;
    EXPECT_FALSE(processor_.Initialize(b));
    EXPECT_TRUE(Contains(capture.Drain(), "photo is outside the supported sizes"));
    // nothing of the refused photo (nor of the one before) is left
    std::vector<LookThumbnail> thumbnails;
    EXPECT_FALSE(processor_.GetLookThumbnails(32, &thumbnails));
    EXPECT_TRUE(Contains(capture.Drain(), "GetLookThumbnails : invalid input image"));
    EXPECT_FALSE(processor_.ComputeEditingData());
  }
  // Thumbnail sizes beyond the limit are refused before they are allocated.
  Init(64, 48);
  std::vector<LookThumbnail> thumbnails;
  for (int size : {0, -3, kMaxLookThumbnailSide + 1, 20000}) {
    LogCapture capture;
    EXPECT_FALSE(processor_.GetLookThumbnails(size, &thumbnails)) << size;
    EXPECT_TRUE(Contains(capture.Drain(), "is outside 1 ... 1024")) << size;
  }
  EXPECT_TRUE(processor_.GetLookThumbnails(32, &thumbnails));
  EditProcessor::SetLookDefinitions(nullptr);
}

TEST_F(EditProcessorTest, ColorLightTableForThePreview) {
  std::unique_ptr<PixelBytes> table;
  LogCapture capture;
  EXPECT_FALSE(processor_.GetColorLightLUTs(0.3f, 0.2f, &table));  // no statistics before an image
  EXPECT_TRUE(Contains(capture.Drain(), "GetColorLightLUTs : PreComputeStandard failed"));
  Init();
  // The table needs the statistics gathered by Initialize, not the estimation: ComputeEditingData
  // has not run here.
  ASSERT_TRUE(processor_.GetColorLightLUTs(0.3f, 0.2f, &table));
  EXPECT_EQ(table->width(), 17);
  // 289 is 17 * 17: a cube with 17 steps per axis is laid out as 17 slices of 17 rows, each 17
  // wide.
  EXPECT_EQ(table->height(), 289);
  EXPECT_EQ(table->channels(), 4);
  EXPECT_EQ(table->buffer.stride[1], 17 * 4);  // packed rows
  EXPECT_EQ(At(*table, 16, 288, 3), 255);
}

TEST_F(EditProcessorTest, LookThumbnailsUseTheCentredSquare) {
  Init(400, 300);
  // A 300 x 300 square centred in 400 columns leaves (400 - 300) / 2 = 50 on each side, exactly
  // the width of the bands.
  input_ = BitmapLikeImage(400, 300, 50);  // red bands outside the centred square
  ASSERT_TRUE(processor_.Initialize(input_->buffer));
  std::vector<LookThumbnail> thumbnails;
  LogCapture capture;
  EXPECT_FALSE(processor_.GetLookThumbnails(32, &thumbnails));
  EXPECT_TRUE(Contains(capture.Drain(), "GetLookThumbnails : invalid looks definitions"));
  ASSERT_TRUE(EditProcessor::SetLookDefinitions(IdentityLooks()));
  ASSERT_TRUE(processor_.GetLookThumbnails(32, &thumbnails));
  ASSERT_EQ(thumbnails.size(), 15u);
  EXPECT_EQ(thumbnails[4].name, "look 4");
  EXPECT_EQ(thumbnails[4].firstId, 10609);
  // Refers into thumbnails, so that vector must stay unchanged while first is in use; the later
  // call fills another one.
  const PixelBytes& first = *thumbnails[0].thumbnail;
  EXPECT_EQ(first.width(), 32);
  EXPECT_EQ(first.channels(), 4);
  for (int x : {0, 31}) EXPECT_NEAR(At(first, x, 16, 2), 128, 3) << x;  // no red band (blue 10)
  EXPECT_EQ(At(first, 5, 5, 3), 255);
  // a damaged table (4 channels) or a missing one leaves that look without its
  // table; the other looks keep theirs
  auto bad = IdentityLooks();
  (*bad)[3].lut->InitFromDimensions(34, 289, 4, 1);
  (*bad)[5].lut.reset();
  (*bad)[0].lut.reset();
  // A damaged table does not make the call fail. It costs the look it belongs to, and the log
  // names looks 3 and 5.
  EXPECT_TRUE(EditProcessor::SetLookDefinitions(std::move(bad)));
  const std::string log = capture.Drain();
  EXPECT_TRUE(Contains(log, "Look LUT does not have 3 channels")) << log;
  EXPECT_TRUE(Contains(log, "Look 3 (look 3) is left without its table.")) << log;
  EXPECT_TRUE(Contains(log, "Look 5 (look 5) is left without its table.")) << log;
  EXPECT_FALSE(Contains(log, "Look 4 ")) << log;
  // the looks left without their tables are not offered; the first (no
  // look) is offered without its table too, showing the photo untinted
  std::vector<LookThumbnail> again;
  ASSERT_TRUE(processor_.GetLookThumbnails(32, &again));
  // Looks 3 and 5 drop out: 15 - 2 = 13. Later looks move up, look 4 to place 3 and look 6 to
  // place 4, so a look must be recognised by name or firstId, not by place.
  ASSERT_EQ(again.size(), 13u);
  EXPECT_EQ(again[0].name, "look 0");
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(At(*again[0].thumbnail, 16, 16, c), At(first, 16, 16, c), 3) << c;
  EXPECT_EQ(again[3].name, "look 4");
  EXPECT_EQ(again[3].firstId, 10609);
  EXPECT_EQ(again[4].name, "look 6");
  ASSERT_TRUE(processor_.ComputeEditingData());
  std::unique_ptr<PixelBytes> result;
  PipelineParams params;
  params.look = 4;
  processor_.SetPipelineParams(params);
  EXPECT_TRUE(processor_.RunPipeline(&result)) << capture.Drain();
  // params.look is the index in the look table, not the place in the thumbnail list. Index 3 is
  // within the range, but its look has no table, so the render refuses it like an index outside.
  params.look = 3;
  processor_.SetPipelineParams(params);
  EXPECT_FALSE(processor_.RunPipeline(&result));
  EXPECT_TRUE(Contains(capture.Drain(), "look 3 is not in the look table"));
  EditProcessor::SetLookDefinitions(nullptr);
}

}  // namespace
