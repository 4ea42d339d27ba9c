// Start-up, frame cycle, GL state cache, screen metrics, screenshots and
// context loss of the GL renderer, on Mesa and through the call recorder.
#include <png.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <thread>

#include "Engine/Graphics/Hardware/FontManagerOGL.h"
#include "Engine/Graphics/Tessellation.h"
#include "Engine/Graphics/ScreenOverlays.h"
#include "graphics_fixture.h"
#include "support/call_journal.h"
#include "support/hw_error_codes_renderer.h"
#include "support/no_environment_renderer.h"
#include "support/context_reset_order.h"

using testing_graphics::GraphicsTest;
using testing_support::GLRecorder;

namespace {

// Decodes an 8-bit RGB or RGBA PNG into RGBA rows, top row first.
bool ReadPNG(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
  // The outputs are meaningful only when this returns true. After a failure w, h and rgba may be
  // untouched or half filled, which is why callers assert on the result before they look at them.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point instead of returning a code. Anything that
  // goes wrong in the calls below therefore lands in this branch, which frees the read structures
  // and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  w = int(png_get_image_width(png, info));
  h = int(png_get_image_height(png, info));
  // RGB rows get an opaque alpha byte behind each pixel, so both colour types arrive with four
  // bytes per pixel. The transformation has to be requested before png_read_update_info, which
  // makes libpng adopt the new row size; without it the row stride used below would not match the
  // data.
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  // A 64 x 48 picture takes 64 * 48 * 4 = 12288 bytes. The cast to size_t comes first so that the
  // product is not computed in int.
  rgba.assign(size_t(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) png_read_row(png, rgba.data() + size_t(y) * w * 4, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

// A font manager whose start fails: 1 for lack of memory, 2 for the fonts.
// Keeps the codes of the failures it reports.
using CodeRenderer = wayline_test::HWErrorCodesRenderer;

using wayline_test::NoEnvironmentRenderer;

using OrderObserver = wayline_test::ContextResetOrder;

}  // namespace

// Installing the recorder before the renderer is made is what lets the start-up calls be counted.
// Pass-through mode still runs them on the real driver, so the shaders are truly compiled. Program
// 3, the one current after start-up, is the plain program for unlit, untextured drawing without
// vertex colours.
TEST_F(GraphicsTest, InitCompilesShadersSetsDefaultStateAndCreatesItsBuffers) {
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kPassThrough);
  COpenGLRenderer& r = MakeRenderer();
  EXPECT_EQ(15, rec.Count("glCompileShader("));
  EXPECT_EQ(9, rec.Count("glLinkProgram("));
  EXPECT_EQ(3, r.GetProgramIndex(r.GetCurrentProgram()));
  // The default environment, call by call.
  std::vector<std::string> calls = rec.Calls();
  // The search anchors on the first glClearDepthf(1) and then compares the next calls as one
  // block. The order counts, and a call slipped in between these eight fails the test just as a
  // missing one does.
  auto at = std::find(calls.begin(), calls.end(), "glClearDepthf(1)");
  ASSERT_NE(at, calls.end());
  const std::vector<std::string> expected = {
      "glClearDepthf(1)", "glEnable(2884)", "glDepthMask(1)", "glBlendFunc(770,771)", "glStencilMask(4294967295)",
      "glClearStencil(0)", "glStencilFunc(514,0,4294967295)", "glStencilOp(7680,7680,7682)"};
  EXPECT_EQ(expected, std::vector<std::string>(at, at + long(expected.size())));
  EXPECT_EQ(RF_DefaultEnvironment, r.TestRenderFlags(RF_DefaultEnvironment));
  EXPECT_EQ(0u, r.GetFlags()) << "the flag word stays clear although culling is on in GL";
  for (int32 i = 0; i < 18; ++i) {
    // Buffers 6, 7 and 14 to 17 are the 64 KB ones; the other twelve of the eighteen hold 512 KB
    // each.
    const bool small = i == 6 || i == 7 || i >= 14;
    EXPECT_EQ(small ? 65536u : 524288u, r.GetWorkingBuffer(i)->nSize) << i;
    EXPECT_NE(nullptr, r.GetWorkingBuffer(i)->pData);
  }
  EXPECT_EQ(1, r.GetCullMode(0));
  EXPECT_EQ(1, r.GetCullMode(1));
  ASSERT_NE(nullptr, r.GetTessellator());
  EXPECT_EQ(1, r.GetTessellator()->IsDisabled());
  EXPECT_EQ(1, log->Count("HW initialization ... done!"));
  std::printf("GL extension mask: 0x%02x\n", r.GetExtensionMask());
  // ETC1 is what llvmpipe offers here; the placeholder never matches.
  EXPECT_EQ(0u, r.GetExtensionMask() & 0x40u);
}

TEST_F(GraphicsTest, ShaderTextsAreValidGlslEs100) {
  // The shell's exit status is non-zero when the validator is not installed, and the test is then
  // skipped rather than failed.
  if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0) GTEST_SKIP() << "glslangValidator missing";
  const COpenGLRenderer::TShader* s = COpenGLRenderer::ShaderTexts();
  for (int i = 0; i < COpenGLRenderer::kShaderCount; ++i) {
    // The validator picks the shader stage from the file extension. The first six texts are vertex
    // shaders, the rest fragment shaders, so a shader added to the table must keep that split.
    std::string path = ::testing::TempDir() + "shader" + std::to_string(i) + (i < 6 ? ".vert" : ".frag");
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    // GLSL wants the version directive ahead of all other statements, so it is written in front of
    // the source, and the sources themselves come without one.
    std::fprintf(f, "#version 100\n%s", s[i].source);
    std::fclose(f);
    std::string cmd = "glslangValidator " + path + " >/dev/null 2>&1";
    EXPECT_EQ(0, std::system(cmd.c_str())) << "shader " << i << ":\n" << s[i].source;
  }
}

TEST_F(GraphicsTest, EveryInitFailureIsReportedWithItsCode) {
  struct Case {
    const char* what;
    int32 code;
    // Breaks one precondition of Init and then creates the renderer. The loop below owns the
    // object and deletes it, so each entry has to assign r.
    std::function<void(COpenGLRenderer*&)> arrange;
  };
  const std::vector<Case> cases = {
      {"no context", 1, [this](COpenGLRenderer*& r) { scene.SetGLContext(nullptr); r = new COpenGLRenderer(&scene); }},
      {"creation refused", 2,
       [this](COpenGLRenderer*& r) { context->createResult = false; r = new COpenGLRenderer(&scene); }},
      {"not current", 3,
       [this](COpenGLRenderer*& r) {
         context->created = true;
         context->makeCurrentResult = false;
         r = new COpenGLRenderer(&scene);
       }},
      {"compile failure", 6,
       [this](COpenGLRenderer*& r) {
         GLRecorder::Get().Install(GLRecorder::kFake);
         GLRecorder::Get().compileStatus = 0;
         r = new COpenGLRenderer(&scene);
       }},
      {"link failure", 6,
       [this](COpenGLRenderer*& r) {
         GLRecorder::Get().Install(GLRecorder::kFake);
         GLRecorder::Get().linkStatus = 0;
         r = new COpenGLRenderer(&scene);
       }},
      {"default environment", 7, [this](COpenGLRenderer*& r) { r = new NoEnvironmentRenderer(&scene); }},
      // (code 8, no memory for the fonts, comes in the out-of-memory test below)
      {"no font files", 9,
       [this](COpenGLRenderer*& r) {
         const std::filesystem::path empty = std::filesystem::path(testing_graphics::TestFonts::TempBase()) / "no_fonts";
         std::filesystem::create_directories(empty);
         testing_graphics::TestFonts::UseRoot(empty.string());
         r = new COpenGLRenderer(&scene);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's scene, context and log, and each leaves them changed: the
    // first one takes the context away altogether. Everything is put back before arrange runs, so
    // that only the failure of this case is in effect.
    scene.SetGLContext(context.get());
    context->created = false;
    context->createResult = context->makeCurrentResult = true;
    log->lines.clear();
    COpenGLRenderer* r = nullptr;
    c.arrange(r);
    EXPECT_FALSE(r->Init());
    char expected[96];
    // The comma after the number belongs to the match. Without it, code 1 would also be found in a
    // message that reports 10, 11 or 12.
    std::snprintf(expected, sizeof expected, "InitializeDefault: Failed HW initialization. Engine ref %d,", c.code);
    EXPECT_EQ(1, log->Count(expected));
    EXPECT_EQ(1, r->GetCullMode(0));
    if (c.code == 6) {
      // Codes alone do not tell the two shader failures apart, as both give 6. The recorder's
      // compile status decides which message is due: it is 0 in the compile case and non-zero in
      // the link case, where compiling has to succeed before linking is reached.
      EXPECT_EQ(1, log->Count(GLRecorder::Get().compileStatus ? "Shader program link failed:"
                                                              : "Compile vertex shader failed:"));
      EXPECT_EQ(1, log->Count("No error message available!"));
    }
    // The renderer goes before the recorder, so the GL calls of its destructor still pass through
    // the recorder it was set up with. In the fake cases this keeps them away from the real
    // driver.
    delete r;
    GLRecorder::Get().Remove();
    testing_graphics::TestFonts::Install();  // the fonts back for the next case
  }
}

TEST_F(GraphicsTest, OutOfMemoryInInitGivesTheCodeOfTheObjectThatFailed) {
  // Let every allocation of Init from the n-th on fail, for growing n, until
  // Init works:
  // every owned object's failure must show up with its own code.
  std::vector<int32> seen;
  // The limit of 400 only ends the loop should Init never succeed; normally the break after the
  // first successful start does.
  for (int skip = 0; skip < 400; ++skip) {
    CodeRenderer* r = new CodeRenderer(&scene);
    r->SetScreen(0, 0, W, H, W, H);
    // The failing heap is put in place after the renderer exists and removed before its codes are
    // read. Only allocations made inside Init can fail, not those of the test's own vectors.
    testing_platform::FailingHeap::Install(1 << 30);
    testing_platform::FailingHeap::Skip() = skip;
    bool ok = r->Init();
    testing_platform::FailingHeap::Remove();
    for (int32 code : r->codes) {
      if (code == 3) continue;  // InitShader's own report before code 6
      // First appearances: the font loader tolerates some failed
      // allocations, so a later step can fail the fonts once more.
      if (std::find(seen.begin(), seen.end(), code) == seen.end()) seen.push_back(code);
    }
    delete r;
    if (ok) break;
  }
  // These are the codes that a failed allocation has to bring out. Codes 1, 2, 3, 6, 7 and 9 have
  // causes of their own in the test above; 9 is the one that both tests reach.
  for (int32 code : {4, 5, 8, 9, 10, 11, 12})
    EXPECT_NE(std::find(seen.begin(), seen.end(), code), seen.end()) << "code " << code << " seen " << ::testing::PrintToString(seen);
  // A larger skip lets Init get further before it runs dry, so the first failures move from the
  // earliest object to the latest. A code out of order would mean that the start-up sequence and
  // its numbering no longer agree.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "codes come in start-up order: " << ::testing::PrintToString(seen);
}

TEST_F(GraphicsTest, DisplayMetricsFollowTheDeviceDpi) {
  struct Case {
    int32 dpi;
    // Density is the DPI divided by 160 but not less than 1: 240 / 160 = 1.5, while 120 / 160 =
    // 0.75 is raised to 1. The scale is a separate figure that does not simply double with the
    // DPI: 160 gives 1.1 and 320 gives 2.3.
    float scale, density;
  } cases[] = {{160, 1.1f, 1.0f}, {240, 1.7f, 1.5f}, {320, 2.3f, 2.0f}, {480, 3.4f, 3.0f}, {120, 1.0f, 1.0f},
               // A device reporting no DPI counts as 160 instead of dividing by zero.
               {0, 1.1f, 1.0f}};
  COpenGLRenderer& r = MakeRenderer();
  for (const Case& c : cases) {
    scene.SetDpi(c.dpi, c.dpi);
    EXPECT_TRUE(r.AdjustOnScreenResolution());
    EXPECT_FLOAT_EQ(c.scale, r.GetHorizontalScale()) << c.dpi;
    EXPECT_FLOAT_EQ(c.scale, r.GetVerticalScale()) << c.dpi;
    EXPECT_FLOAT_EQ(c.density, r.GetDensityFactor()) << c.dpi;
    EXPECT_TRUE(std::isfinite(r.GetMetersPerPixel()));
  }
  EXPECT_EQ(50, labels.GetPlateAnchorX());
  EXPECT_EQ(24, labels.GetIconSize().y);
  // These three pairs pin down the accepted range at both ends, 86 to 1000 inclusive, and show
  // that it applies to each argument: the first pair fails on its first value, the last on its
  // second.
  EXPECT_FALSE(CRenderer::IsValidDPI(85, 200));
  EXPECT_TRUE(CRenderer::IsValidDPI(86, 1000));
  EXPECT_FALSE(CRenderer::IsValidDPI(300, 1001));
  int32 w, h;
  // Each side goes up to the next power of two on its own, and a side that already is one stays:
  // 300 becomes 512, 256 remains 256.
  CRenderer::RoundTextureSize(300, 256, w, h);
  EXPECT_EQ(512, w);
  EXPECT_EQ(256, h);
  CRenderer::RoundTextureSize(2049, 1, w, h);
  EXPECT_EQ(4096, w);
  // With a zero side nothing is rounded at all: the 300 comes back as 300, not as 512.
  CRenderer::RoundTextureSize(0, 300, w, h);
  EXPECT_EQ(0, w);
  EXPECT_EQ(300, h);
}

TEST_F(GraphicsTest, ScreenMatrixMapsCornersForEachOrientation) {
  // Screen (0, 0) and (W, H) in clip space, per orientation.
  const float expect[4][4] = {{-1, 1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {-1, -1, 1, 1}};
  for (int32 o = 0; o < 4; ++o) {
    mapService.m_nScreenOrientation = o;
    // No Init is needed here. SetScreen alone builds the matrix from the size and the orientation,
    // so the orientation has to be set before the renderer is made.
    COpenGLRenderer r(&scene);
    r.SetScreen(0, 0, W, H, W, H);
    const float* m = r.GetScreenMatrix();
    // Applies the column-major matrix to a point with z = 0; k selects x (0) or y (1) of the
    // result. In orientation 0 the point (0, 0) gives (-1, 1), because screen y runs down while
    // clip y runs up. Each further orientation moves that corner on by a quarter turn.
    auto clip = [m](float x, float y, int k) { return m[k] * x + m[4 + k] * y + m[12 + k]; };
    EXPECT_FLOAT_EQ(expect[o][0], clip(0, 0, 0)) << o;
    EXPECT_FLOAT_EQ(expect[o][1], clip(0, 0, 1)) << o;
    EXPECT_FLOAT_EQ(expect[o][2], clip(W, H, 0)) << o;
    EXPECT_FLOAT_EQ(expect[o][3], clip(W, H, 1)) << o;
  }
}

TEST_F(GraphicsTest, ScreenPixelsLandWhereTheOrientationPutsThem) {
  // A marker in the top-left corner of the screen; orientation 2 turns it
  // to the bottom right.
  for (int32 o : {0, 2}) {
    mapService.m_nScreenOrientation = o;
    COpenGLRenderer& r = MakeRenderer();
    r.BeginFrame();
    r.Set2DMode(true);
    // Colour words hold red in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque
    // red.
    r.SetColor(0xFF0000FFu, true);
    r.FillRect(recti(0, 0, 8, 4));
    Read();
    const bool topLeft = o == 0;
    EXPECT_EQ(0xFF0000FFu, At(topLeft ? 0 : W - 1, topLeft ? 0 : H - 1)) << o;
    // The far corner of the marker. It covers columns 0 to 7 and rows 0 to 3, since right and
    // bottom edges are exclusive. Turned by 180 degrees, pixel (7, 3) ends up at (64 - 8, 48 - 4)
    // = (56, 44). The count of 8 * 4 = 32 then rules out stray pixels elsewhere.
    EXPECT_EQ(0xFF0000FFu, At(topLeft ? 7 : W - 8, topLeft ? 3 : H - 4)) << o;
    EXPECT_EQ(32, CountColor(0xFF0000FFu)) << o;
    // Read-back row H - 1 is the screen's first row.
    EXPECT_EQ(topLeft ? 0xFFu : 0x00u, pixels[(size_t(H - 1) * W) * 4]) << o;
  }
}

TEST_F(GraphicsTest, PipelineFlagsReachGlOncePerFrame) {
  COpenGLRenderer& r = MakeRenderer();
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kPassThrough);
  r.BeginFrame();
  // BeginFrame sends state of its own. Clearing the record afterwards leaves just the calls caused
  // by the flags below, where 2929 is GL_DEPTH_TEST and 3042 is GL_BLEND.
  rec.Clear();
  r.Enable(PF_DepthTest);
  r.Enable(PF_DepthTest);
  r.Disable(PF_Blend);
  r.Disable(PF_Blend);
  EXPECT_EQ(1, rec.Count("glEnable(2929)"));
  EXPECT_EQ(0, rec.Count("glDisable(3042)")) << "BeginFrame already switched blending off";
  // A frame start drops what the cache believes GL to hold, so the first request for a flag is
  // sent even though the previous frame had it on already.
  r.BeginFrame();
  rec.Clear();
  EXPECT_TRUE(r.ApplyState(PF_DepthTest));
  EXPECT_TRUE(r.ApplyState(PF_DepthTest));
  EXPECT_EQ(1, rec.Count("glEnable(2929)")) << "a new frame sends the flag again, once";
  // Texture modes exclude each other.
  r.EnableState(PF_AlphaTexture, false);
  r.EnableState(PF_Texture, false);
  EXPECT_TRUE(r.IsEnabled(PF_Texture));
  EXPECT_FALSE(r.IsEnabled(PF_AlphaTexture));
  EXPECT_EQ(1, r.GetTextureMode());
  // Flags without a GL meaning are ignored.
  r.Enable(PF_Reserved);
  EXPECT_FALSE(r.IsEnabled(PF_Reserved));
  // PopState switches back what changed.
  r.PushState();
  r.Enable(PF_Blend);
  r.PopState();
  EXPECT_FALSE(r.IsEnabled(PF_Blend));
}

TEST_F(GraphicsTest, ProgramFollowsLightingTextureVertexColoursAndAlphaTest) {
  COpenGLRenderer& r = MakeRenderer();
  // Programs 0 to 2 are lit, 3 to 8 unlit. The unlit ones come in pairs, without and with vertex
  // colours: 3 and 4 untextured, 5 and 6 textured, 7 and 8 with an alpha texture. The alpha test
  // makes its own choice among the lit, textured programs, 2 instead of 1.
  struct Case {
    bool lighting;
    uint32 texture;
    bool colors, alphaTest;
    int32 program;
  } cases[] = {
      {true, 0, false, false, 0}, {true, PF_Texture, false, false, 1}, {true, PF_Texture, false, true, 2},
      {false, 0, false, false, 3}, {false, 0, true, false, 4},          {false, PF_Texture, false, false, 5},
      {false, PF_Texture, true, false, 6}, {false, PF_AlphaTexture, false, false, 7},
      {false, PF_AlphaTexture, true, false, 8},
  };
  const float positions[12] = {0, 0, 0, 8, 0, 0, 0, 8, 0, 8, 8, 0};
  const uint32 colors[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
  for (const Case& c : cases) {
    // The cases switch a texture mode on but never off. They rely on the frame start to drop it,
    // or the fourth case would still see the texture of the third and not get program 3.
    r.BeginFrame();
    if (c.lighting) r.Enable(PF_Lighting); else r.Disable(PF_Lighting);
    if (c.alphaTest) r.Enable(PF_AlphaTest); else r.Disable(PF_AlphaTest);
    if (c.texture) r.Enable(c.texture);
    // A draw with a colour array selects the vertex-colour programs.
    TVBOInfo info;
    info.nFlags = 0x100;
    info.nVertices = 4;
    info.pPositions = positions;
    // Strides are in bytes: three floats per position make 12, one packed colour word makes 4.
    info.nPositionStride = 12;
    if (c.colors) {
      info.pColors = colors;
      info.nColorStride = 4;
    }
    ASSERT_TRUE(r.DrawPolygonVBO(info));
    EXPECT_EQ(c.program, r.GetProgramIndex(r.GetCurrentProgram()))
        << c.lighting << " " << c.texture << " " << c.colors << " " << c.alphaTest;
    // The vertex-colour choice lasts for one draw call only. Were it left set, the next draw
    // without a colour array would pick a program that expects one.
    EXPECT_FALSE(r.HasVertexColors());
  }
  EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GraphicsTest, ColourUniformIsSentOnlyWhenItChanged) {
  COpenGLRenderer& r = MakeRenderer();
  r.BeginFrame();
  r.SetColor(0xFF00FF00u, true);
  EXPECT_TRUE(r.IsColorDirty());
  // Choosing the program is also the moment when a pending colour goes out as a uniform, which is
  // what clears the dirty mark.
  r.SelectProgram();
  EXPECT_FALSE(r.IsColorDirty());
  r.SetColor(0xFF00FF00u, true);
  EXPECT_FALSE(r.IsColorDirty()) << "the applied colour again";
  r.SetColor(0xFF0000FFu, false);
  EXPECT_FALSE(r.IsColorDirty()) << "not applied";
  // Green is still the colour last sent, as the red before it was not applied. Only the frame
  // start that follows makes the same value dirty again.
  r.SetColor(0xFF00FF00u, true);
  r.BeginFrame();
  r.SetColor(0xFF00FF00u, true);
  EXPECT_TRUE(r.IsColorDirty()) << "a new frame sends the colour again";
  uint8 c[4];
  r.GetColor(c);
  EXPECT_EQ(0x00, c[0]);
  EXPECT_EQ(0xFF, c[1]);
  EXPECT_EQ(0xFF, c[3]);
}

TEST_F(GraphicsTest, MatrixStackHoldsOneLevel) {
  COpenGLRenderer& r = MakeRenderer();
  float p[16], a[16], b[16];
  for (int i = 0; i < 16; ++i) {
    // Every fifth element lies on the diagonal, so all three arrays start as identity matrices.
    p[i] = (i % 5 == 0) ? 1.f : 0.f;
    a[i] = p[i];
    b[i] = p[i];
  }
  a[3] = 5.f;   // a translation (row order)
  b[3] = -7.f;
  r.SetCameraMatrices(p, a, nullptr);
  std::vector<float> first(r.GetModelView(), r.GetModelView() + 16);
  r.PushMatrix();
  r.SetCameraMatrices(p, b, nullptr);
  // The stack is full, so this push is refused with a log line and the saved matrix stays as it
  // was. That is why the pop below brings back the matrix made from a, with 5, and not the one
  // made from b.
  r.PushMatrix();
  EXPECT_EQ(1, log->Count("PushMatrix() failed: Matrix stack overflow"));
  r.PopMatrix();
  EXPECT_EQ(first, std::vector<float>(r.GetModelView(), r.GetModelView() + 16));
  EXPECT_FLOAT_EQ(-5.f, r.GetModelView()[12]) << "x is negated on the way to GL order";
  // The single saved level has been used up, so this pop finds nothing to restore and reports it.
  r.PopMatrix();
  EXPECT_EQ(1, log->Count("PopMatrix() failed: not paired with PushMatrix"));
  // Scale index 1 stands for coordinates in 1/1024 steps, index 0 for coordinates used as they
  // are.
  r.SetTextureCoordScale(1, true);
  EXPECT_FLOAT_EQ(1.f / 1024.f, r.GetTextureFactor());
  r.SetTextureCoordScale(0, true);
  EXPECT_FLOAT_EQ(1.f, r.GetTextureFactor());
}

TEST_F(GraphicsTest, CompareAndStencilValuesMapToGl) {
  // Engine numbers outside the known range fall back to a harmless GL value: comparison 9 gives
  // GL_ALWAYS like 0 does, and stencil operation 8 gives GL_KEEP.
  EXPECT_EQ(uint32(GL_ALWAYS), COpenGLRenderer::CompareFunction(9));
  EXPECT_EQ(uint32(GL_ALWAYS), COpenGLRenderer::CompareFunction(0));
  EXPECT_EQ(uint32(GL_LEQUAL), COpenGLRenderer::CompareFunction(2));
  EXPECT_EQ(uint32(GL_NOTEQUAL), COpenGLRenderer::CompareFunction(6));
  EXPECT_EQ(uint32(GL_KEEP), COpenGLRenderer::StencilOperation(0));
  EXPECT_EQ(uint32(GL_INCR_WRAP), COpenGLRenderer::StencilOperation(4));
  EXPECT_EQ(uint32(GL_INVERT), COpenGLRenderer::StencilOperation(7));
  EXPECT_EQ(uint32(GL_KEEP), COpenGLRenderer::StencilOperation(8));
}

TEST_F(GraphicsTest, StencilAndDepthStateShowInPixels) {
  // Without stencil bits in the drawing surface the stencil test passes everywhere and the counts
  // below would mean nothing.
  ASSERT_TRUE(gl->hasStencil());
  COpenGLRenderer& r = MakeRenderer();
  r.BeginFrame();
  r.Set2DMode(true);
  // Default stencil state: pass where the stencil is 0, then increment, so
  // a second fill over the same pixels draws nothing.
  r.Enable(PF_StencilTest);
  r.SetColor(0xFF0000FFu, true);
  r.FillRect(recti(0, 0, 16, 16));
  r.SetColor(0xFF00FF00u, true);
  r.FillRect(recti(8, 0, 24, 16));
  r.Disable(PF_StencilTest);
  Read();
  EXPECT_EQ(0xFF0000FFu, At(10, 5)) << "stencil blocked the second fill";
  EXPECT_EQ(0xFF00FF00u, At(20, 5));
  // The first fill covers 16 * 16 = 256 pixels. The second spans columns 8 to 23, but 8 to 15
  // already have a stencil of 1 and are rejected, which leaves 8 * 16 = 128 green pixels.
  EXPECT_EQ(256, CountColor(0xFF0000FFu));
  EXPECT_EQ(128, CountColor(0xFF00FF00u));
}

TEST_F(GraphicsTest, ClearColourFollowsTheScene) {
  // The four cases fix the precedence: augmented reality decides first, then the world map, and
  // the colour of the water layer is used when neither applies. The grey allows a difference of 1,
  // since half intensity falls between 127 and 128 in eight bits.
  struct Case {
    const char* what;
    bool ar;
    bool worldMap;
    uint32 expected;
    int tolerance;
  } cases[] = {
      {"augmented reality without picture", true, false, 0x00808080u, 1},
      {"background layer colour", false, false, 0xFF204060u, 0},
      {"world map", false, true, 0xFF000000u, 0},
      {"augmented reality without picture over the world map", true, true, 0x00808080u, 1},
  };
  water.Show(scene, 0xFF204060u);
  COpenGLRenderer& r = MakeRenderer();
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  for (const Case& c : cases) {
    mapService.m_bAugmentedRealityMode = c.ar;
    scene.GetWorldMap().worldView = c.worldMap;
    r.BeginFrame();
    Read();
    uint32 got = At(W / 2, H / 2);
    // Compares byte by byte. Comparing whole words with a tolerance would let a difference of 1 in
    // red pass but not the same one in green.
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(int(c.expected >> (8 * k) & 0xFF), int(got >> (8 * k) & 0xFF), c.tolerance) << c.what << " byte " << k;
  }
  // One viewport call for each of the four frames above, so the size is sent anew at each frame
  // start.
  EXPECT_EQ(4, GLRecorder::Get().Count("glViewport(0,0,64,48)"));
  // the waters' colour is read for each frame: a new one in the layer
  // manager (a colour scheme's, say) clears the next frame
  mapService.m_bAugmentedRealityMode = false;
  scene.GetWorldMap().worldView = false;
  water.Show(scene, 0xFF603020u);
  r.BeginFrame();
  Read();
  EXPECT_EQ(0xFF603020u, At(W / 2, H / 2));
  mapService.m_nScreenOrientation = 1;
  GLRecorder::Get().Clear();
  r.BeginFrame();
  EXPECT_EQ(1, GLRecorder::Get().Count("glViewport(0,0,48,64)")) << "turned screens swap width and height";
  EXPECT_EQ(1, GLRecorder::Get().Count("glScissor(0,0,48,64)"));
}

TEST_F(GraphicsTest, EndFrameRunsTheOverlayPassInScreenModeAndSwaps) {
  COpenGLRenderer& r = MakeRenderer();
  bool screenMode = false;
  // The flag has to be sampled inside the callback. EndFrame takes it back before it returns, as
  // the check after the call shows.
  scene.drawOverlays = [&] { screenMode = r.TestRenderFlags(RF_ScreenMode) != 0; };
  r.BeginFrame();
  r.EndFrame();
  EXPECT_TRUE(screenMode);
  EXPECT_EQ(0u, r.TestRenderFlags(RF_ScreenMode));
  ASSERT_EQ(1u, scene.overlayFlags.size());
  EXPECT_FALSE(scene.overlayFlags[0]);
  EXPECT_EQ(1, context->swaps);
  // With no context, the frame end logs the problem and returns instead of swapping.
  scene.SetGLContext(nullptr);
  r.EndFrame();
  EXPECT_EQ(1, log->Count("No OpenGL Context"));
}

// The engine's own scene manager (no test overrides): the frame ends with its
// screen layer, its background colour clears the frame and its camera is the
// one a view state restored.

TEST_F(GraphicsTest, TheEngineSceneIsDrawnAndToldOfContextLoss) {
  CSceneMgr real(nullptr, 0);
  testing_graphics::WaterView realWater;
  real.SetGLContext(context.get());
  realWater.Show(real, 0xFF102030u);
  COpenGLRenderer r(&real);
  r.SetScreen(0, 0, W, H, W, H);
  ASSERT_TRUE(r.InitRenderingAPI());
  CScreenOverlays overlays(&real, &r, 0);
  real.SetScreenOverlays(&overlays);
  context->area[2] = W;
  context->area[3] = H;
  EXPECT_EQ(nullptr, real.GetCamera()) << "no map controller";
  wayline_test::journal::Reset();
  // Green is set on purpose, so that finding black after the frame proves that the overlay pass
  // ran and changed the colour.
  r.SetColor(0xFF00FF00u, true);
  r.BeginFrame();
  r.EndFrame();
  Read();
  EXPECT_EQ(0xFF102030u, At(W / 2, H / 2));
  // The scene's overlay pass reached the GL overlays: the watermark, the
  // last of them, left the colour opaque black (this build shows none).
  EXPECT_EQ(0xFF000000u, r.GetColorWord());
  EXPECT_EQ(0xFFFFFFFFu, overlays.GetWatermarkText().GetTexture());
  EXPECT_EQ(1, context->swaps);
  EXPECT_TRUE(r.ResetContext());
  TEngineViewState view;
  r.InitViewState(view, W, H);
  C3DCamera own;
  view.pCamera = &own;
  r.RestoreViewState(view);
  // Restoring a view state hands its camera to the scene as a bare pointer. Both the camera and
  // the record must live until ReleaseViewState.
  EXPECT_EQ(&own, real.GetCamera());
  r.ReleaseViewState();
  // The overlays are destroyed before the scene, being declared after it, so the scene's pointer
  // to them is taken back first.
  real.SetScreenOverlays(nullptr);
}

TEST_F(GraphicsTest, ScreenshotFileEqualsTheFrame) {
  COpenGLRenderer& r = MakeRenderer();
  mapService.tilesInViewStatus = 7;
  // SaveScreenshot renders a frame of its own, so the content has to come from this callback and
  // not from draw calls made beforehand.
  scene.drawScene = [&] {
    r.Set2DMode(true);
    r.SetColor(0xFF0000FFu, true);  // red
    r.FillRect(recti(0, 0, 20, 10));
    r.SetColor(0xFFFF0000u, true);  // blue
    r.FillRect(recti(30, 20, 64, 48));
    r.Set2DMode(false);
  };
  std::vector<uint8_t> direct;
  scene.drawOverlays = [&] {
    // Takes the reference pixels while the screenshot frame is still being drawn; ordinary frames
    // leave the vector alone.
    if (r.IsScreenshotPending()) direct = gl->readPixels();
  };
  const std::string path = ::testing::TempDir() + "shot.png";
  std::u16string wpath(path.begin(), path.end());
  int32 status = 0;
  EXPECT_EQ(0, r.SaveScreenshot(wpath.c_str(), recti(0, 0, 0, 0), false, &status));
  EXPECT_EQ(7, status);
  EXPECT_EQ(1, log->Count("SaveScreenshot - TilesInViewStatus = 7"));
  ASSERT_EQ(1u, scene.overlayFlags.size());
  EXPECT_TRUE(scene.overlayFlags[0]) << "the overlay pass knows it is a screenshot";
  int w = 0, h = 0;
  std::vector<uint8_t> file;
  ASSERT_TRUE(ReadPNG(path, w, h, file));
  ASSERT_EQ(W, w);
  ASSERT_EQ(H, h);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(direct[(size_t(H - 1 - y) * W + x) * 4 + k], file[(size_t(y) * W + x) * 4 + k]) << x << "," << y;
  EXPECT_EQ(0xFF, file[0]) << "red stays red, first row on top";
  EXPECT_EQ(0x00, file[2]);
  // A part of the screen, in a 24-bit context.
  context->colorFormat = 0;
  // The cut-out runs from (30, 20) to (40, 30) and lies wholly inside the blue rectangle, so its
  // first pixel must be blue. The status pointer may be null.
  EXPECT_EQ(0, r.SaveScreenshot(wpath.c_str(), recti(30, 20, 40, 30), false, nullptr));
  ASSERT_TRUE(ReadPNG(path, w, h, file));
  EXPECT_EQ(10, w);
  EXPECT_EQ(10, h);
  EXPECT_EQ(0xFF, file[2]) << "blue";
  // Zero width away from the origin is refused with -15, whereas the all-zero rectangle used above
  // means the whole screen.
  EXPECT_EQ(-15, r.SaveScreenshot(wpath.c_str(), recti(5, 0, 5, 10), false, nullptr));
  testing_platform::FailingHeap::Install(1000);
  EXPECT_EQ(-14, r.SaveScreenshot(wpath.c_str(), recti(0, 0, 0, 0), false, nullptr));
  testing_platform::FailingHeap::Remove();
}

TEST_F(GraphicsTest, HandleHwErrorNamesThePendingError) {
  COpenGLRenderer& r = MakeRenderer();
  r.HandleHWError(u"Probe.", 5);
  EXPECT_EQ(1, log->Count("Probe. Engine ref 5, Error id 0: GL_NO_ERROR"));
  glEnable(0x1234);  // GL_INVALID_ENUM
  // Reading the error also clears it in GL, which the last check of this test depends on. The id
  // 1280 is simply 0x0500, the value of GL_INVALID_ENUM.
  r.HandleHWError(u"Probe.", 6);
  EXPECT_EQ(1, log->Count("Probe. Engine ref 6, Error id 1280: GL_INVALID_ENUM"));
  EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GraphicsTest, ContextLossIsSurvivedWithTheSamePixels) {
  COpenGLRenderer& r = MakeRenderer();
  std::vector<int> order;
  OrderObserver first(&order, 1), second(&order, 2);
  r.RegisterObserver(&first);
  r.RegisterObserver(&second);
  // Registering an observer twice must not make it run twice; the order {1, 2} expected below
  // shows that the repeat is ignored.
  r.RegisterObserver(&first);
  // A 2 x 2 texture owned by the scene, re-created lazily after the loss.
  uint32 tex = 0xFFFFFFFFu;
  // Row 0 is red and green, row 1 blue and white. Drawn at 32 x 32 with nearest filtering, each
  // texel fills 16 x 16 pixels, so (0, 0) is red and (0, 31) is blue.
  const uint8 texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto frame = [&] {
    if (tex == 0xFFFFFFFFu) {
      CRenderer::TTextureParam p;
      p.width = p.height = 2;
      p.minFilter = p.magFilter = GL_NEAREST;
      tex = r.LoadTexture(p, texels, ETO_Engine);
    }
    r.BeginFrame();
    r.Set2DMode(true);
    r.SetColor(0xFFFFFFFFu, true);
    r.DrawTexture(recti(0, 0, 32, 32), tex);
    r.SetColor(0xFF00FFFFu, true);
    r.FillRect(recti(40, 8, 60, 40));
    r.EndFrame();
    Read();
    // Returns a copy, so the picture from before the loss is not overwritten by the next Read.
    return pixels;
  };
  std::vector<uint8_t> before = frame();
  ASSERT_TRUE(gl->recreate());
  EXPECT_TRUE(r.ResetContext());
  const uint32 forgotten = tex;
  tex = 0xFFFFFFFFu;  // what an observer does in OnContextReset
  EXPECT_EQ((std::vector<int>{1, 2}), order);
  EXPECT_EQ(1, log->Count("ResetContext: OpenGL context reset! "));
  EXPECT_EQ(1, scene.cityResets);
  // The register forgot the texture.
  r.SetActiveTexture(forgotten);
  EXPECT_EQ(1, log->Count("CTextureManager::SetActiveTexture failed to find " + std::to_string(forgotten) + " texture!"));
  // ResetContext only forgets the lost objects. Shaders and buffers have to be built again before
  // the next frame, which then also reloads the texture because tex holds the "none" value.
  EXPECT_TRUE(r.InitRenderingAPI());
  std::vector<uint8_t> after = frame();
  EXPECT_EQ(before, after);
  EXPECT_EQ(0xFF0000FFu, At(0, 0)) << "texture row 0 is at the top";
  EXPECT_EQ(0xFFFF0000u, At(0, 31));
}

TEST_F(GraphicsTest, ContextLossWithoutCurrentContextForgetsWithoutGlCalls) {
  COpenGLRenderer& r = MakeRenderer();
  CRenderer::TTextureParam p;
  p.width = p.height = 4;
  std::vector<uint8> texels(64, 0x80);
  const uint32 id = r.LoadTexture(p, texels.data(), ETO_Engine);
  EXPECT_NE(0xFFFFFFFFu, id);
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  context->makeCurrentResult = false;
  // Reset counts as successful even though the context cannot be made current; the failure is only
  // logged.
  EXPECT_TRUE(r.ResetContext());
  EXPECT_EQ(1, log->Count("ResetContext failed because MakeCurrent failed! "));
  EXPECT_EQ(0, GLRecorder::Get().Count("glDeleteTextures"));
  context->makeCurrentResult = true;
  // The context works again from here, so a deletion merely postponed by the reset would show up
  // in this frame. In a new context the old names may belong to other objects.
  r.BeginFrame();
  EXPECT_EQ(0, GLRecorder::Get().Count("glDeleteTextures")) << "the lost names are never deleted";
  // Forgotten: not bound, and its bytes no longer count.
  r.SetActiveTexture(id);
  EXPECT_EQ(0, GLRecorder::Get().Count("glBindTexture"));
  EXPECT_EQ(1, log->Count("CTextureManager::SetActiveTexture failed to find " + std::to_string(id) + " texture!"));
  r.EndFrame();
  EXPECT_EQ(0, log->Count("Maximum memory used by"));
}

TEST_F(GraphicsTest, ForwardingWithoutTextureManagerDoesNothing) {
  // Without Init there is no texture manager to forward to. Deletions then answer false and
  // loading answers 0xFFFFFFFF, the value for "no object".
  COpenGLRenderer r(&scene);
  uint32 id = 5;
  EXPECT_FALSE(r.DeleteVBO(id));
  EXPECT_EQ(0xFFFFFFFFu, r.LoadVBO(EVBO_Vertex, nullptr, 16, ETO_Engine));
  EXPECT_FALSE(r.DeleteTexture(id));
  EXPECT_TRUE(r.ResetContext());
}

TEST_F(GraphicsTest, ViewStatesCarryTheRenderersViewFields) {
  COpenGLRenderer& r = MakeRenderer();
  r.SetColor(0xFF112233u, true);
  r.SetPenWidth(3);
  TEngineViewState first;
  r.SaveViewState(first);
  TEngineViewState second;
  r.InitViewState(second, 32, 16);
  // The labels point at the caller's record itself, not at a copy, so the record has to outlive
  // its use as the current view. ReleaseViewState sets the pointer back to null.
  EXPECT_EQ(&second, labels.m_pView);
  EXPECT_EQ(recti(0, 0, 32, 16), second.viewRect);
  second.projection[0] = 2.f;  // the second view's own camera
  r.RestoreViewState(second);
  EXPECT_EQ(recti(0, 0, 32, 16), r.GetViewportRect());
  EXPECT_EQ(second.projection, r.GetProjection()) << "matrices of the record";
  EXPECT_NE(0u, r.TestRenderFlags(RF_MatricesChanged)) << "a non-identity projection is applied";
  r.SetColor(0xFF00FF00u, true);
  r.RestoreViewState(first);
  EXPECT_EQ(recti(0, 0, W, H), r.GetViewportRect());
  EXPECT_EQ(0xFF112233u, r.GetColorWord());
  EXPECT_EQ(3, r.GetPenWidth());
  // The flag is still set from the second view. It is cleared here so that the next check tells
  // whether restoring an identity projection raises it.
  r.ClearRenderFlags(RF_MatricesChanged);
  r.RestoreViewState(first);
  EXPECT_EQ(0u, r.TestRenderFlags(RF_MatricesChanged)) << "identity projection";
  r.ReleaseViewState();
  EXPECT_EQ(nullptr, labels.m_pView);
  r.InvalidateView();
  EXPECT_EQ((std::vector<int32>{0}), scene.centreRequests) << "centre kept in view unless it is inside";
}

TEST_F(GraphicsTest, SmallStateOperationsMapToTheirGlCalls) {
  COpenGLRenderer& r = MakeRenderer();
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kPassThrough);
  // The operations run in table order on one renderer, and state carries over between them. The
  // whole call list is compared, so an empty list demands that the operation sends nothing.
  struct Case {
    const char* what;
    std::function<void()> op;
    std::vector<std::string> calls;  // the GL calls, in order
  } cases[] = {
      {"depth func above 7", [&] { r.SetDepthFunc(9); }, {"glDepthFunc(519)"}},
      {"stencil op keep", [&] { r.SetStencilOp(0, 0, 0); }, {"glStencilOp(7680,7680,7680)"}},
      {"stencil op", [&] { r.SetStencilOp(1, 2, 6); }, {"glStencilOp(0,7681,34056)"}},
      {"stencil func", [&] { r.SetStencilFunc(5, 1, 255); }, {"glStencilFunc(514,1,255)"}},
      {"no polygon offset", [&] { r.SetPolygonOffset(0, 0); }, {}},
      {"polygon offset", [&] { r.SetPolygonOffset(1, 2); }, {"glPolygonOffset(1,2)", "glEnable(32823)"}},
      {"cull front", [&] { r.SetCullFace(1); }, {"glCullFace(1028)"}},
      {"cull both", [&] { r.SetCullFace(2); }, {"glCullFace(1032)"}},
      {"scissor", [&] { r.SetScissor(1, 2, 3, 4); }, {"glEnable(3089)", "glScissor(1,2,3,4)"}},
      {"wrap", [&] { r.SetTextureWrap(1, 5); },
       {"glTexParameteri(3553,10242,33648)", "glTexParameteri(3553,10243,10497)"}},
      {"filters", [&] { r.SetTextureFilter(9728, 9729); },
       {"glTexParameteri(3553,10240,9728)", "glTexParameteri(3553,10241,9729)"}},
      {"pen", [&] { r.SetPenWidth(3); }, {"glLineWidth(3)"}},
  };
  for (const Case& c : cases) {
    rec.Clear();
    c.op();
    EXPECT_EQ(c.calls, rec.Calls()) << c.what;
  }
  // "Cull front" set mode 1 and "cull both" then set mode 2: index 0 holds the current mode and
  // index 1 the one before it.
  EXPECT_EQ(1, r.GetCullMode(1)) << "previous culling mode kept";
  EXPECT_EQ(2, r.GetCullMode(0));
  // Texture rectangles only in formats with an upload pair.
  const uint8 px[16] = {0};
  rec.Clear();
  EXPECT_FALSE(r.UpdateTextureRect(recti(0, 0, 2, 2), 0x3041, px));
  EXPECT_EQ(0, rec.Count("glTexSubImage2D"));
  // The corners are given in reverse. The offset is the first corner, (2, 2), and the size is the
  // distance between the two, 2 x 2.
  EXPECT_TRUE(r.UpdateTextureRect(recti(2, 2, 0, 0), 0x4200, px));
  EXPECT_EQ(1, rec.Count("glTexSubImage2D(3553,0,2,2,2,2,6408,5121,p)"));
  // Buffer kinds other than vertex and index are refused.
  EXPECT_FALSE(r.BindVBO(2, 1));
  EXPECT_EQ(1, log->Count("BindVBO failed!"));
  EXPECT_FALSE(r.UpdateVBO(1, 3, 0, 4, px, false));
  EXPECT_EQ(1, log->Count("UpdateVBO failed!"));
  r.BeginFrame();
  EXPECT_EQ(0x7FFFFFFFu, r.GetBoundTexture()) << "texturing off";
}

TEST_F(GraphicsTest, LocalModelViewFollowsTheMapPoint) {
  COpenGLRenderer& r = MakeRenderer();
  camera.m_gridOffset = vec2i(64, 32);
  r.BeginLocalModelView();
  // One map cell is 32 units: 10 * 32 = 320 and 20 * 32 = 640, taken from the grid offset (64,
  // 32).
  r.MoveModelViewTo(vec2i(10, 20), false);
  // t = (64 - 320, 32 - 640); the translation moves by -t (x along the first
  // column, y along the third).
  EXPECT_FLOAT_EQ(256.f, r.GetCombinedMatrix()[12]);
  EXPECT_FLOAT_EQ(0.f, r.GetCombinedMatrix()[13]);
  EXPECT_FLOAT_EQ(608.f, r.GetCombinedMatrix()[14]);
  r.MoveModelViewTo(vec2i(10, 20), false);
  EXPECT_FLOAT_EQ(256.f, r.GetCombinedMatrix()[12]) << "the same point again changes nothing";
  r.MoveModelViewTo(vec2i(10, 20), true);
  EXPECT_FLOAT_EQ(256.f + 31744.f, r.GetCombinedMatrix()[12]) << "the shifted target lies 31744 units lower";
  r.SwapLocalAxes();
  EXPECT_FLOAT_EQ(0.f, r.GetCombinedMatrix()[5]);
  EXPECT_FLOAT_EQ(1.f, r.GetCombinedMatrix()[6]) << "y and z axes swapped";
}

TEST_F(GraphicsTest, MapQuadsSwitchTheDepthTestOff) {
  COpenGLRenderer& r = MakeRenderer();
  CRenderer::TTextureParam p;
  p.width = p.height = 2;
  const uint8 texels[16] = {0};
  const uint32 tex = r.LoadTexture(p, texels, ETO_Engine);
  r.BeginFrame();
  r.Enable(PF_DepthTest);
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  const float quad[12] = {0, 0, 0, 32, 0, 0, 0, 0, 32, 32, 0, 32};
  // The quad goes out as two triangles with six 16-bit indices. Texturing is switched off again
  // afterwards but the depth test is not, so a caller that needs depth must enable it anew.
  r.DrawTexturedQuad3D(quad, tex, nullptr, true, false, false);
  EXPECT_FALSE(r.IsEnabled(PF_DepthTest)) << "and it stays off";
  EXPECT_EQ(1, GLRecorder::Get().Count("glDisable(2929)"));
  EXPECT_EQ(1, GLRecorder::Get().Count("glDrawElements(4,6,5123,p)"));
  EXPECT_FALSE(r.IsEnabled(PF_Texture));
  GLRecorder::Get().Clear();
  r.DrawTexturedQuad3D(quad, 0xFFFFFFFFu, nullptr, true, false, false);
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw")) << "no texture, nothing drawn";
}

TEST_F(GraphicsTest, ResolutionUpdateIsTakenAtTheNextFrame) {
  COpenGLRenderer& r = MakeRenderer();
  EXPECT_FLOAT_EQ(1.1f, r.GetHorizontalScale());
  scene.SetDpi(480, 480);
  r.BeginFrame();
  EXPECT_FLOAT_EQ(1.1f, r.GetHorizontalScale()) << "nothing asked for";
  // The request only sets a flag. The next BeginFrame acts on it and clears it, so a changed DPI
  // alone has no effect, and one request causes one update.
  r.RequestResolutionUpdate();
  r.BeginFrame();
  EXPECT_FLOAT_EQ(3.4f, r.GetHorizontalScale());
  EXPECT_TRUE(r.GetFontManager()->IsLoaded()) << "fonts loaded again";
  EXPECT_EQ(0u, r.TestRenderFlags(RF_ResolutionUpdate));
}

TEST_F(GraphicsTest, DefaultLightingAndAlphaTestValuesReachTheShaders) {
  COpenGLRenderer& r = MakeRenderer();
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  r.BeginFrame();
  r.Enable(PF_Lighting);
  r.Enable(PF_AlphaTest);
  r.Enable(PF_Texture);
  r.SelectProgram();
  EXPECT_EQ(2, r.GetProgramIndex(r.GetCurrentProgram()));
  // The recorder was installed after start-up, so a match here proves that the values are sent
  // while drawing is prepared. The search begins at the comma because the uniform location in
  // front of it depends on the driver.
  auto threes = GLRecorder::Get().Matching("glUniform3f(");
  EXPECT_NE(std::find_if(threes.begin(), threes.end(),
                         [](const std::string& c) { return c.find(",0.2,0.2,0.2)") != std::string::npos; }),
            threes.end())
      << "ambient light model 0.2";
  auto ones = GLRecorder::Get().Matching("glUniform1f(");
  EXPECT_NE(std::find_if(ones.begin(), ones.end(),
                         [](const std::string& c) { return c.find(",0.3)") != std::string::npos; }),
            ones.end())
      << "alpha test value 0.3";
}

TEST_F(GraphicsTest, PendingGlErrorsAreLoggedWithTheOperation) {
  COpenGLRenderer& r = MakeRenderer();
  r.BeginFrame();
  // The error is raised between BeginFrame and EndFrame, so it is the check at the start of
  // EndFrame that finds and logs it.
  glEnable(0x1234);  // GL_INVALID_ENUM outside the renderer
  r.EndFrame();
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "GL error GL_INVALID_ENUM after EndFrame() start"));
  EXPECT_EQ(1, context->swaps) << "the frame still ends";
}

// The drawing buffers bring the pool of temporary point arrays: five 8 KB
// blocks, made once and kept over a second set-up.
TEST_F(GraphicsTest, TheDrawingBuffersBringFiveEightKilobytePointBlocks) {
  COpenGLRenderer fresh(&scene);
  EXPECT_EQ(nullptr, fresh.GetPointPool());
  COpenGLRenderer& r = MakeRenderer();
  TIndexedBlockPool* pool = r.GetPointPool();
  ASSERT_NE(nullptr, pool);
  void* blocks[5];
  for (void*& b : blocks) {
    b = pool->Alloc(8192);
    ASSERT_NE(nullptr, b);
  }
  // With the five blocks taken, even a request for 80 bytes fails: the pool hands out whole blocks
  // and does not grow.
  EXPECT_EQ(nullptr, pool->Alloc(80));
  for (void* b : blocks) pool->Free(b);
  // The second set-up must keep the same pool, since pointers to it may still be held. All blocks
  // were given back beforehand.
  EXPECT_TRUE(r.InitRenderingAPI());
  EXPECT_EQ(pool, r.GetPointPool());
}
