// The GPU preview on a real GL ES 2.0 context (EGL surfaceless): programs,
// textures, frames and screenshots read back, the preview geometry, the
// quarter-turn animation, and the preview against the result render.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "editing/mobile/edit_processor.h"
#include "editing/mobile/gpu_renderer.h"
#include "editing/mobile/image_straighten_and_crop_util.h"
#include "testing/egl_headless.h"
#include "engine_fixtures.h"
#include "log_capture.h"
#include "scripted_toolkit.h"

namespace {

using namespace orvane_editing_mobile;
using pictorn_test::LogCapture;

// Tests drive GPURenderer through its static functions, so texture, style, parameter and look
// state belongs to no object and the fixture sets it afresh before a test. The usual path makes a
// surface, estimates an EditProcessor over a generated photo, reports the surface size, uploads
// the texture, sets the parameters and draws. Checks then compare return values, log text,
// computed rectangles or pixels read back. The geometry tests stop before drawing and check
// numbers worked out from the image and surface sizes. The last test renders the same edit through
// the processor and through the shaders and bounds the difference.
constexpr float kPi = 3.14159265f;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A smooth photo-like RGBA image: gradients and a soft disc.
std::vector<uint8_t> SmoothPhoto(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float u = static_cast<float>(x) / w, v = static_cast<float>(y) / h;
      // The distance is taken in fractions of width and height, so on a photo that is not square
      // the disc is an ellipse.
      const float d = std::hypot(u - 0.6f, v - 0.4f);
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // The formulas stay inside 0 to 255, so the casts never wrap: red runs from 40 to below 210,
      // green stays below 230 and blue stays above 50. The disc adds 50 at its centre and falls to
      // 0 at distance 0.25, which leaves no step at its edge.
      p[0] = static_cast<uint8_t>(40 + 170 * u);
      p[1] = static_cast<uint8_t>(60 + 120 * v + (d < 0.25f ? 50 * (0.25f - d) / 0.25f : 0));
      p[2] = static_cast<uint8_t>(200 - 150 * u * v);
      p[3] = 255;
    }
  }
  return rgba;
}

// Looks whose first table warms the colours and whose second darkens them.
std::unique_ptr<LookDefinitions> ToneLooks(std::vector<uint8_t>* atlas) {
  auto looks = std::make_unique<LookDefinitions>();
  const int count = 15;
  // A look is 34 x 289 pixels: two tables of 17 x 17 x 17 entries side by side, with the 17 blue
  // levels stacked in blocks of 17 rows. The atlas puts 15 looks in a row, 510 pixels wide, and
  // this fill sets the alpha that the loop below never writes.
  atlas->assign(static_cast<size_t>(34 * count) * 289 * 4, 255);
  for (int i = 0; i < count; ++i) {
    LookDefinition look;
    look.lut = std::make_unique<PixelBytes>(PixelBytes::kChunky);
    look.lut->InitFromDimensions(34, 289, 3, 1, 32);
    for (int y = 0; y < 289; ++y) {
      for (int x = 0; x < 34; ++x) {
        // Column within the table gives red, row within the block green, and block number blue, in
        // steps of 16 with the last step, 256, clamped to 255. For x = 20, y = 40 that is the
        // second table with input (48, 96, 32), which is stored as (36, 72, 16).
        const int r = std::min((x % 17) * 16, 255), g = std::min((y % 17) * 16, 255), b = std::min((y / 17) * 16, 255);
        const bool second = x >= 17;
        // The warming gain can overflow a byte, so red is clamped: 240 * 11 / 10 + 10 is 274 and
        // becomes 255.
        const uint8_t rgb[3] = {static_cast<uint8_t>(second ? r * 3 / 4 : std::min(255, r * 11 / 10 + 10)),
                                static_cast<uint8_t>(second ? g * 3 / 4 : g),
                                static_cast<uint8_t>(second ? b / 2 : b * 4 / 5)};
        uint8_t* p = look.lut->buffer.host + y * look.lut->buffer.stride[1] + 3 * x;
        // Look i starts at column 34 * i of the atlas row. Both copies get the same bytes, which
        // the comparison of preview and result depends on, since the renderer gets the atlas and
        // the processor the look definitions.
        uint8_t* a = &(*atlas)[(static_cast<size_t>(y) * 34 * count + 34 * i + x) * 4];
        for (int c = 0; c < 3; ++c) p[c] = a[c] = rgb[c];
      }
    }
    look.id = i;
    look.name = "look " + std::to_string(i);
    looks->push_back(std::move(look));
  }
  return looks;
}

// Settings made through static calls outlast a test, so SetUp installs known values and TearDown
// clears the face module data and look definitions held by EditProcessor. Surface and Processor
// are separate because some tests need one before the other, or a second surface.
class GPURendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EditProcessor::SetFaceModuleData(
        std::make_unique<std::vector<uint8_t>>(pictorn_scripted_toolkit::Blob("module finder\n")));
    // Only the atlas is kept here; the returned definitions are dropped, and the test that renders
    // with a look installs its own.
    ToneLooks(&atlas_);
    GPURenderer::SetLookTableData(34 * 15, 289, 15, atlas_);
    GPURenderer::SetStyle(GPURendererStyle{});
    GPURenderer::SetPipelineParams(PipelineParams(), nullptr);
  }
  void TearDown() override {
    EditProcessor::SetFaceModuleData(nullptr);
    EditProcessor::SetLookDefinitions(nullptr);
  }

  // A context of the surface size with the programs built.
  bool Surface(int w, int h, GPURendererStyle style = {}) {
    // Resetting first destroys the old context before the new one is made. Assignment alone would
    // construct the new context while the old one still existed and destroy the old one last.
    gl_.reset();
    gl_ = std::make_unique<testing_support::HeadlessGL>(w, h);
    if (!gl_->ok()) return false;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // llvmpipe is Mesa's software rasterizer. Expecting it keeps the pixel tolerances below from
    // depending on the graphics hardware of the machine.
    EXPECT_TRUE(renderer && Contains(renderer, "llvmpipe")) << (renderer ? renderer : "none");
    // The style goes in before the build so that the programs are built under it. A call without a
    // style argument puts the defaults back.
    GPURenderer::SetStyle(style);
    return GPURenderer::BuildPrograms();
  }

  // An estimated processor over `rgba`.
  void Processor(const std::vector<uint8_t>& rgba, int w, int h) {
    PixelBytes image(PixelBytes::kChunky);
    // A failed ASSERT returns from this helper only, not from the test that called it, so the test
    // would go on with processor_ missing or incomplete.
    ASSERT_TRUE(image.InitFromDimensions(w, h, 4, 1, 1));
    // This flat copy relies on rows of exactly 4 * w bytes; padded rows would shift the image.
    std::copy(rgba.begin(), rgba.end(), image.buffer.host);
    processor_ = std::make_unique<EditProcessor>();
    ASSERT_TRUE(processor_->Initialize(image.buffer));
    ASSERT_TRUE(processor_->ComputeEditingData());
  }

  std::vector<uint8_t> atlas_;
  // Members are destroyed in reverse order, so processor_ goes while the context still exists.
  std::unique_ptr<testing_support::HeadlessGL> gl_;
  std::unique_ptr<EditProcessor> processor_;
};

std::vector<uint8_t> Pixel(const PixelBytes& shot, int x, int y) {
  // Reads four neighbouring bytes, so the image must have interleaved RGBA pixels; y counts from
  // the first stored row.
  const uint8_t* p = shot.buffer.host + y * shot.buffer.stride[1] + x * shot.buffer.stride[0];
  return {p[0], p[1], p[2], p[3]};
}

TEST_F(GPURendererTest, FramesBeforeAnImageOnlyClearAndUploadsNeedASurface) {
  LogCapture log;
  GPURendererStyle style;
  style.backgroundColor[0] = 255;
  style.backgroundColor[3] = 128;
  GPURenderer::SetStyle(style);
  GPURenderer::BuildPrograms();  // no context yet: every id stays 0
  const std::vector<uint8_t> rgba = SmoothPhoto(8, 6);
  GPURenderer::MarkProcessorInitialized(false);  // no look upload first
  EXPECT_FALSE(GPURenderer::SetTexture(nullptr, rgba.data(), 8, 6));
  GPURenderer::MarkProcessorInitialized(true);
  // The refused upload still records the photo's size, so the size can be asked for before a
  // surface exists.
  int w = 0, h = 0;
  GPURenderer::GetTextureSize(&w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 6);
  EXPECT_TRUE(Contains(log.Drain(), "GPURenderer: Surface was not initialized yet."));

  ASSERT_TRUE(Surface(4, 3, style));
  GPURenderer::SetPipelineParams(PipelineParams(), nullptr);
  EXPECT_FALSE(GPURenderer::DrawFrame());
  EXPECT_TRUE(Contains(log.Drain(), "GPURenderer: DrawFrame failed - not initialized"));
  // DrawFrame returned false, yet the background colour must be in the framebuffer: the clear
  // comes before the refusal. The alpha may differ by 1 from the conversion of 128 to a fraction
  // and back.
  const std::vector<uint8_t> pixels = gl_->readPixels();
  EXPECT_EQ(pixels[0], 255);
  EXPECT_NEAR(pixels[3], 128, 1);
}

TEST_F(GPURendererTest, PopStrengthNeedsThePopTextureBeforeFramesDraw) {
  LogCapture log;
  ASSERT_TRUE(Surface(40, 30));
  const std::vector<uint8_t> rgba = SmoothPhoto(40, 30);
  Processor(rgba, 40, 30);  // estimated
  ASSERT_TRUE(GPURenderer::SurfaceChanged(processor_.get(), 40, 30));
  PixelBytes image(PixelBytes::kChunky);
  ASSERT_TRUE(image.InitFromDimensions(40, 30, 4, 1, 1));
  std::copy(rgba.begin(), rgba.end(), image.buffer.host);
  // Initialized without ComputeEditingData, so the texture upload below finds no pop image in it.
  EditProcessor not_estimated;
  ASSERT_TRUE(not_estimated.Initialize(image.buffer));
  ASSERT_TRUE(GPURenderer::SetTexture(&not_estimated, rgba.data(), 40, 30));  // no pop texture yet
  PipelineParams p;
  // With the default parameters a missing pop texture does not stop the frame; the same state must
  // fail once popStrength is 0.5.
  ASSERT_TRUE(GPURenderer::DrawFrame());
  p.popStrength = 0.5f;
  ASSERT_TRUE(GPURenderer::SetPipelineParams(p, processor_.get()));
  // Discards earlier messages, so the check below sees only what the next frame logs.
  log.Drain();
  EXPECT_FALSE(GPURenderer::DrawFrame());
  EXPECT_TRUE(Contains(log.Drain(), "GPURenderer: DrawFrame failed - not initialized"));
  ASSERT_TRUE(GPURenderer::SetPopImageTexture(processor_.get()));
  EXPECT_TRUE(GPURenderer::DrawFrame());
}

TEST_F(GPURendererTest, CompatibilitySectionsAreRemovedAndTheProgramsStillLink) {
  const std::string text = "a\n// COMPATIBILITY MODE REMOVE START\nb\n// COMPATIBILITY MODE REMOVE END\nc\n"
                           "// COMPATIBILITY MODE REMOVE START\nd\n// COMPATIBILITY MODE REMOVE END\ne\n";
  // The newline after each END marker stays, which leaves an empty line per section. The line c
  // between two sections must survive, so a section ends at the nearest END and not at the last
  // one.
  EXPECT_EQ(GPURenderer::StripCompatibilitySections(text), "a\n\nc\n\ne\n");
  EXPECT_EQ(GPURenderer::StripCompatibilitySections("plain"), "plain");
  GPURendererStyle style;
  style.compatibilityMode = true;
  ASSERT_TRUE(Surface(4, 4, style));
  style.aspectRatioSupportEnabled = true;
  ASSERT_TRUE(Surface(4, 4, style));
}

TEST_F(GPURendererTest, ScreenshotIsTopRowFirst) {
  ASSERT_TRUE(Surface(3, 3));
  // No processor is needed here: the call only tells the renderer the surface size that the
  // screenshot uses.
  GPURenderer::SurfaceChanged(nullptr, 3, 3);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // GL counts rows from the bottom, so scissor row 0 is the bottom of the screen and must come
  // back as the last row of the screenshot. glClear honours the scissor box, which lets each clear
  // paint a single row.
  glScissor(0, 0, 3, 1);  // the bottom row red
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 2, 3, 1);  // the top row blue
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  std::unique_ptr<PixelBytes> shot;
  ASSERT_TRUE(GPURenderer::GetScreenShot(&shot));
  ASSERT_EQ(shot->width(), 3);
  EXPECT_EQ(Pixel(*shot, 1, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(*shot, 1, 1), (std::vector<uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(*shot, 1, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(GPURendererTest, ImageScreenRectangleFitsTurnsMarginsAndZooms) {
  ASSERT_TRUE(Surface(1000, 500));
  const std::vector<uint8_t> rgba = SmoothPhoto(400, 300);
  Processor(rgba, 400, 300);
  GPURenderer::SurfaceChanged(processor_.get(), 1000, 500);
  ASSERT_TRUE(GPURenderer::SetTexture(processor_.get(), rgba.data(), 400, 300));
  struct Case {
    float rotate, zoom, zx;
    int fixed_margin;
    float x, y, w, h;
  };
  // A 400 x 300 image in 1000 x 500 is limited by height: scale 5/3 gives 666.667 x 500 at x =
  // (1000 - 666.667) / 2 = 166.667. Turned, it is 300 x 400 at scale 1.25, so 375 x 500. A margin
  // of 20 leaves 960 x 460 and scale 1.5333. At zoom 1 the centre 0.25 is moved to mid-screen, 500
  // - 0.25 * 666.667 = 333.333; above 1 that point stays put while the image grows, hence 166.65
  // for 1.0001.
  const Case cases[] = {
      {0, 1, 0.5f, -1, 166.667f, 0, 666.667f, 500},
      {kPi / 2, 1, 0.5f, -1, 312.5f, 0, 375, 500},
      {-kPi / 2, 1, 0.5f, -1, 166.667f, 0, 666.667f, 500},  // not a sideways turn
      {0, 1, 0.25f, -1, 333.333f, 0, 666.667f, 500},       // zoom 1 pans
      {0, 1.0001f, 0.25f, -1, 166.65f, -0.025f, 666.733f, 500.05f},
      {0, 1, 0.5f, 20, 193.333f, 20, 613.333f, 460},
  };
  for (const Case& k : cases) {
    GPURendererStyle style;
    style.fixedMargin = k.fixed_margin;
    // The rectangle depends on the renderer's current style as well as on the parameters, so each
    // case sets both.
    GPURenderer::SetStyle(style);
    PipelineParams p;
    p.rotateAngle = k.rotate;
    p.zoomScale = k.zoom;
    p.zoomCenterX = k.zx;
    float x, y, w, h;
    ASSERT_TRUE(GPURenderer::GetImageScreenRect(p, &x, &y, &w, &h));
    EXPECT_NEAR(x, k.x, 0.01f) << k.rotate << " " << k.zoom << " " << k.zx;
    EXPECT_NEAR(y, k.y, 0.01f);
    EXPECT_NEAR(w, k.w, 0.01f);
    EXPECT_NEAR(h, k.h, 0.01f);
  }
  // The last case left a fixed margin of 20, which would change the results that follow.
  GPURenderer::SetStyle(GPURendererStyle{});
  PipelineParams p;
  p.cropRight = 0.5f;  // a width-constrained crop, zoom 2 about the middle
  // The rectangle is half the size each way, so the zoom is 1 / 0.5 = 2 and its middle, (0.25 +
  // 0.75) / 2, becomes the zoom centre.
  ASSERT_TRUE(GPURenderer::ZoomToFitRect(0.25f, 0.25f, 0.75f, 0.75f, &p));
  EXPECT_NEAR(p.zoomScale, 2.0f, 1e-4f);
  EXPECT_NEAR(p.zoomCenterX, 0.5f, 1e-5f);
  EXPECT_NEAR(p.zoomCenterY, 0.5f, 1e-5f);
  PipelineParams full;
  ASSERT_TRUE(GPURenderer::ZoomToFitRect(0, 0, 1, 1, &full));
  EXPECT_EQ(full.zoomScale, 1.0f);
  EXPECT_EQ(full.zoomCenterX, 0.5f);

  // Zoomed in twice, the image overflows the surface across: the centre is
  // kept where the surface stays covered.
  struct ZoomCase {
    float zoom, zx, zy, x, y;
  };
  // At zoom 2 the left edge lies at 166.667 - 666.667 * zx and the width is 1333.333. Covering 0
  // to 1000 needs zx between 0.25 and 0.75, so 0.1 and 0.9 are pulled to those limits. Vertically
  // the image already fills the surface at zoom 1, so zy is kept. At zoom 1 the centre comes back
  // unchanged.
  for (const ZoomCase& k : {ZoomCase{1.0f, 0.1f, 0.2f, 0.1f, 0.2f}, ZoomCase{2.0f, 0.1f, 0.2f, 0.25f, 0.2f},
                            ZoomCase{2.0f, 0.9f, 0.6f, 0.75f, 0.6f}, ZoomCase{2.0f, 0.5f, 0.5f, 0.5f, 0.5f}}) {
    PipelineParams zp;
    zp.zoomScale = k.zoom;
    zp.zoomCenterX = k.zx;
    zp.zoomCenterY = k.zy;
    float cx, cy;
    ASSERT_TRUE(GPURenderer::ZoomCenterForMove(zp, &cx, &cy));
    EXPECT_NEAR(cx, k.x, 1e-5f) << k.zoom << " " << k.zx;
    EXPECT_NEAR(cy, k.y, 1e-5f) << k.zoom << " " << k.zy;
  }

  LogCapture log;
  GPURendererStyle own_margins;
  own_margins.fixedMargin = -1;
  GPURenderer::SetStyle(own_margins);
  PipelineParams squeezed;
  // The two margins use up the whole height of 500. The expected ratio of 1000 is the width over a
  // height of 1, so no division by zero takes place, while ZoomToFitRect refuses the empty area.
  squeezed.marginTop = squeezed.marginBottom = 250;
  EXPECT_NEAR(GPURenderer::GetAvailableAspectRatio(squeezed), 1000.0f, 1e-3f);
  EXPECT_FALSE(GPURenderer::ZoomToFitRect(0, 0, 1, 1, &squeezed));
  EXPECT_TRUE(Contains(log.Drain(), "GPURenderer: Cannot ZoomToFitRect on zero-sized screen."));
}

TEST_F(GPURendererTest, QuarterTurnAnimationParameters) {
  ASSERT_TRUE(Surface(600, 600));
  const std::vector<uint8_t> rgba = SmoothPhoto(400, 300);
  Processor(rgba, 400, 300);
  GPURenderer::SurfaceChanged(processor_.get(), 600, 600);
  ASSERT_TRUE(GPURenderer::SetTexture(processor_.get(), rgba.data(), 400, 300));
  PipelineParams start;
  start.applyCrop = false;
  start.cropLeft = 0.1f, start.cropTop = 0.2f, start.cropRight = 0.6f, start.cropBottom = 0.9f;
  PipelineParams same = start;
  // A value that differs from start shows whether a zero turn writes to the output: copying start
  // over it would lose the 7.
  same.look = 7;
  ASSERT_TRUE(GPURenderer::ComputeEndPipelineParamsForResetRotateAnimation(start, 0.0f, true, &same));
  EXPECT_EQ(same.look, 7);  // untouched
  PipelineParams cw, ccw;
  // Clockwise, a point (x, y) goes to (1 - y, x), so the crop's left is 1 - 0.9 = 0.1 and its
  // right 1 - 0.2 = 0.8, while top and bottom take the old left and right. Counter-clockwise it
  // goes to (y, 1 - x), which gives top 1 - 0.6 = 0.4 and bottom 1 - 0.1 = 0.9.
  ASSERT_TRUE(GPURenderer::ComputeEndPipelineParamsForResetRotateAnimation(start, kPi / 2, true, &cw));
  EXPECT_NEAR(cw.cropLeft, 0.1f, 1e-6f);
  EXPECT_NEAR(cw.cropTop, 0.1f, 1e-6f);
  EXPECT_NEAR(cw.cropRight, 0.8f, 1e-6f);
  EXPECT_NEAR(cw.cropBottom, 0.6f, 1e-6f);
  ASSERT_TRUE(GPURenderer::ComputeEndPipelineParamsForResetRotateAnimation(start, kPi / 2, false, &ccw));
  EXPECT_NEAR(ccw.cropLeft, 0.2f, 1e-6f);
  EXPECT_NEAR(ccw.cropTop, 0.4f, 1e-6f);
  EXPECT_NEAR(ccw.cropRight, 0.9f, 1e-6f);
  EXPECT_NEAR(ccw.cropBottom, 0.9f, 1e-6f);

  float fa = 0, fb = 0;
  ASSERT_TRUE(GPURenderer::ComputeSmoothFactorForResetRotateAnimation(start, cw, &fa, &fb));
  float x, y, w, h0, h1;
  GPURenderer::GetImageScreenRect(start, &x, &y, &w, &h0);
  GPURenderer::GetImageScreenRect(cw, &x, &y, &w, &h1);
  // The factor is the square root of the ratio of displayed heights. Without margins the whole
  // image is 450 high before the turn and 600 after it, which gives sqrt(4/3), about 1.155.
  EXPECT_NEAR(fa, std::sqrt(h1 / h0), 1e-5f);
  EXPECT_NEAR(fb, fa, 1e-6f);

  PipelineParams frame0, frame1, half;
  ASSERT_TRUE(GPURenderer::ComputeRotationAnimationPipelineParams(start, cw, 0.0f, fa, fb, &frame0));
  EXPECT_EQ(frame0.zoomScale, start.zoomScale);
  EXPECT_EQ(frame0.straightenAngle, 0.0f);
  EXPECT_EQ(frame0.cropAngle, 0.0f);
  EXPECT_EQ(frame0.rotateAngle, 0.0f);
  ASSERT_TRUE(GPURenderer::ComputeRotationAnimationPipelineParams(start, cw, 1.0f, fa, fb, &frame1));
  EXPECT_NEAR(frame1.zoomScale, cw.zoomScale, 1e-4f);
  EXPECT_NEAR(frame1.straightenAngle, 0.0f, 1e-6f);
  EXPECT_NEAR(frame1.cropAngle, 0.0f, 1e-6f);
  EXPECT_EQ(frame1.rotateAngle, cw.rotateAngle);
  EXPECT_NEAR(frame1.cropLeft, cw.cropLeft, 1e-4f);
  ASSERT_TRUE(GPURenderer::ComputeRotationAnimationPipelineParams(start, cw, 0.25f, fa, fb, &half));
  // A quarter of the way through, the turn is carried by straightenAngle, 0.25 * pi/2 = pi/8 with
  // a negative sign, and rotateAngle still has its start value. At 1 the straighten angle is back
  // to 0 and rotateAngle holds the full turn, so the last frame equals the end state.
  EXPECT_NEAR(half.straightenAngle, -kPi / 8, 1e-6f);
  EXPECT_EQ(half.rotateAngle, 0.0f);
}

TEST_F(GPURendererTest, CropToolShowsTheBannerOverSquareCropsOnly) {
  ASSERT_TRUE(Surface(200, 150));
  const std::vector<uint8_t> rgba = SmoothPhoto(200, 150);
  Processor(rgba, 200, 150);
  ASSERT_TRUE(GPURenderer::SurfaceChanged(processor_.get(), 200, 150));
  std::vector<uint8_t> banner(20 * 6 * 4, 0);
  // Opaque red: the photo's red stays below 210, so a value over 240 above the crop can only come
  // from the banner.
  for (size_t i = 0; i < banner.size(); i += 4) banner[i] = banner[i + 3] = 255;
  ASSERT_TRUE(GPURenderer::SetBanner(banner.data(), 20, 6));
  ASSERT_TRUE(GPURenderer::SetTexture(processor_.get(), rgba.data(), 200, 150));
  struct Case {
    float right;
    bool banner;
  };
  // A right edge of 0.6 makes the crop 60 x 60 pixels and shows the banner; 0.7 makes it 80 x 60
  // and must hide it even at full opacity.
  for (const Case& k : {Case{0.6f, true}, Case{0.7f, false}}) {
    PipelineParams p;
    p.applyCrop = false;
    p.cropLeft = 0.3f, p.cropTop = 0.2f, p.cropRight = k.right, p.cropBottom = 0.6f;  // 0.3 x 0.4 of 200 x 150 is square
    p.bannerOpacity = 1.0f;
    ASSERT_TRUE(GPURenderer::SetPipelineParams(p, processor_.get()));
    ASSERT_TRUE(GPURenderer::DrawFrame());
    std::unique_ptr<PixelBytes> shot;
    ASSERT_TRUE(GPURenderer::GetScreenShot(&shot));
    // Centred above the crop's top edge (screen row 30), past the border.
    const int cx = static_cast<int>(100 * (0.3f + k.right));
    const std::vector<uint8_t> above = Pixel(*shot, cx, 25);
    EXPECT_EQ(above[0] > 240 && above[1] < 16 && above[2] < 16, k.banner) << k.right << ": " << int(above[0]) << " "
                                                                          << int(above[1]) << " " << int(above[2]);
    // Outside the crop the photo is dimmed, inside it is not.
    const std::vector<uint8_t> outside = Pixel(*shot, 10, 140), inside = Pixel(*shot, cx, 60);
    // Photo and surface are both 200 x 150, so a screen pixel can be compared with the photo pixel
    // at the same position.
    const uint8_t* photo_outside = &rgba[(140 * 200 + 10) * 4];
    EXPECT_LT(outside[0], photo_outside[0] * 0.6 + 2);
    const uint8_t* photo_inside = &rgba[(60 * 200 + cx) * 4];
    EXPECT_GT(inside[0] + 40, photo_inside[0]);
  }
}

TEST_F(GPURendererTest, PopImagesMustBePackedRgba) {
  ASSERT_TRUE(Surface(8, 8));
  const std::vector<uint8_t> rgba = SmoothPhoto(40, 30);
  Processor(rgba, 40, 30);
  LogCapture log;
  EXPECT_TRUE(GPURenderer::SetPopImageTexture(processor_.get()));
  EXPECT_FALSE(Contains(log.Drain(), "Wrongly formatted"));
  EditProcessor fresh;  // no pop image yet
  // A processor without a pop image is no failure to the caller: the call returns true and only
  // logs.
  EXPECT_TRUE(GPURenderer::SetPopImageTexture(&fresh));
  EXPECT_TRUE(Contains(log.Drain(), "No pop image to load"));
}

// The preview at the result's size against computeResultImage: the shaders
// reproduce the stages of the result render.
TEST_F(GPURendererTest, PreviewMatchesTheResultRender) {
  const int w = 240, h = 180;
  const std::vector<uint8_t> rgba = SmoothPhoto(w, h);
  std::vector<uint8_t> atlas;
  // The processor gets the look tables and the renderer the atlas from the same ToneLooks call, so
  // look 3 has identical colours on both sides.
  EditProcessor::SetLookDefinitions(ToneLooks(&atlas));
  GPURenderer::SetLookTableData(34 * 15, 289, 15, atlas);
  Processor(rgba, w, h);

  PipelineParams p;
  p.colorStrength = 0.5f;
  p.lightStrength = 0.3f;
  p.popStrength = 0.7f;
  p.straightenAngle = 5.0f * kPi / 180.0f;
  p.look = 3;
  p.lookIntensity = 0.4f;
  p.vignetteStrength = -0.3f;
  p.vignetteCenterX = 0.45f;
  processor_->SetPipelineParams(p);
  std::unique_ptr<PixelBytes> result;
  // This first run serves only to learn the result's whole-pixel size; the image compared comes
  // from the second run.
  ASSERT_TRUE(processor_->RunPipeline(&result));
  // The result keeps whole pixels of the straightened frame; the preview
  // shows the crop of exactly those pixels.
  const float s = ScaleForRotation(w, h, p.straightenAngle);
  // w / s by h / s is the straightened frame, whose sides need not be whole numbers. The extra
  // half pixel keeps a small float error in the crop from falling below the wanted pixel count.
  p.cropRight = (result->width() + 0.5f) / (w / s);
  p.cropBottom = (result->height() + 0.5f) / (h / s);
  processor_->SetPipelineParams(p);
  ASSERT_TRUE(processor_->RunPipeline(&result));
  // The preview gets the exact edge without the half pixel, since it stretches the crop over the
  // surface. Only the renderer sees these values; the processor keeps the ones it rendered with.
  p.cropRight = result->width() / (w / s);
  p.cropBottom = result->height() / (h / s);
  const int rw = result->width(), rh = result->height();

  // A surface of the result's size lets the two images be compared pixel by pixel without
  // resampling.
  ASSERT_TRUE(Surface(rw, rh));
  ASSERT_TRUE(GPURenderer::SurfaceChanged(processor_.get(), rw, rh));
  ASSERT_TRUE(GPURenderer::SetTexture(processor_.get(), rgba.data(), w, h));
  ASSERT_TRUE(GPURenderer::SetPipelineParams(p, processor_.get()));
  ASSERT_TRUE(GPURenderer::DrawFrame());
  std::unique_ptr<PixelBytes> shot;
  ASSERT_TRUE(GPURenderer::GetScreenShot(&shot));
  int largest = 0;
  double total = 0;
  // Two pixels on each side are left out, so differing edge sampling does not count; the divisor
  // of the mean uses the same reduced size.
  for (int y = 2; y < rh - 2; ++y) {
    for (int x = 2; x < rw - 2; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int cpu = result->buffer.host[x * result->buffer.stride[0] + y * result->buffer.stride[1] +
                                            c * result->buffer.stride[2]];
        const int gpu = shot->buffer.host[x * 4 + y * shot->buffer.stride[1] + c];
        largest = std::max(largest, std::abs(cpu - gpu));
        total += std::abs(cpu - gpu);
      }
    }
  }
  const double mean = total / (3.0 * (rw - 4) * (rh - 4));
  std::printf("preview against result (%d x %d): largest difference %d, mean %.3f\n", rw, rh, largest, mean);
  // The two limits catch different errors: one channel off by 9 fails the first, while a shift of
  // 3 levels across the whole image passes it and fails the mean.
  EXPECT_LE(largest, 8);
  EXPECT_LT(mean, 2.0);
}

}  // namespace
