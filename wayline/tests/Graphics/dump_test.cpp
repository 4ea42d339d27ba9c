// Pictures for a person to look at (not compared with anything): the
// primitives sheet, one scene in the four orientations, a strip of texture
// formats, and a screenshot file beside the direct read-back (the one
// picture compared: the file holds the frame read back). Written as PNG
// (top row first) to $GRAPHICS_DUMP_DIR or the build folder.
#include <png.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "../Periphery/model_writer.h"
#include "Engine/Graphics/CursorRenderer.h"
#include "Engine/Graphics/Hardware/Mesh.h"
#include "Engine/Graphics/Quaternion.h"
#include "Engine/Graphics/Software/CompassRenderer.h"
#include "Engine/Graphics/VisualAlarm.h"
#include "Platform/Streams/MemStream.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "Engine/Graphics/RouteCanvasGL.h"
#include "Engine/MapRes/TurnArrowMgr.h"
#include "support/route_fakes.h"
#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/MapRes/AreasVBO.h"
#include "Engine/MapRes/LinksVBO.h"
#include "support/vbo_fakes.h"
#include "support/colour_vbo_scene.h"

namespace {

// Size of the default surface, and also the row stride and flip height wherever pixels are read
// back: 256 * 4 bytes a row, 192 rows, 196608 bytes in all. A test that replaces gl with another
// size must not index its pixels with these.
const int SW = 256, SH = 192;

using testing_graphics::DumpDir;
using testing_graphics::DumpFramebuffer;

// Shared state of the picture tests: a headless surface, the context built on it, and a scene that
// reaches the context, camera and service through pointers. The renderer is left empty by SetUp; a
// test makes it with Make or by hand once the surface, context and orientation it wants are in
// place.
class DumpTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    gl.reset(new testing_support::HeadlessGL(SW, SH));
    ASSERT_TRUE(gl->ok());
    ctx.reset(new testing_graphics::HeadlessContext(gl.get()));
    scene.SetGLContext(ctx.get());
    scene.SetCamera(&camera);
    scene.mapService = &service;
    // Colours hold red in the lowest byte, so this background is red F0, green F0, blue E8. The
    // screenshot test counts drawn pixels against exactly these three bytes, so the two must
    // change together.
    water.Show(scene, 0xFFE8F0F0u);
    testing_graphics::TestFonts::Install();
  }
  // Releases in the reverse of the order of construction: the renderer works through the context,
  // and the context was built from the raw gl pointer.
  void TearDown() override {
    r.reset();
    ctx.reset();
    gl.reset();
    PlatformTest::TearDown();
  }
  // Replaces the renderer, so a reference from an earlier call dangles afterwards. The scene must
  // already point to the wanted context. A failed initialisation is reported, but the test goes
  // on.
  COpenGLRenderer& Make(int w = SW, int h = SH) {
    r.reset(new COpenGLRenderer(&scene));
    r->SetScreen(0, 0, w, h, w, h);
    EXPECT_TRUE(r->InitRenderingAPI());
    testing_graphics::MapIsScreen(*r, SW, SH);
    return *r;
  }
  // Loads through r, so a renderer must exist first. Red flips between 40 and 230 from texel to
  // texel, while green grows by 32 a row and blue by 32 a column. A flipped or turned picture
  // therefore shows: texel (0, 0) is 40, 0, 0 and texel (7, 7) is 40, 224, 224.
  uint32 Checker() {
    std::vector<uint8> t(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8* p = &t[size_t(y * 8 + x) * 4];
        const bool on = (x + y) % 2;
        p[0] = on ? 230 : 40;
        p[1] = uint8(y * 32);
        p[2] = uint8(x * 32);
        p[3] = 255;
      }
    CRenderer::TTextureParam tp;
    tp.width = tp.height = 8;
    // Nearest filtering keeps the texels as hard-edged blocks when the 8 x 8 texture is stretched
    // to 40 x 40.
    tp.minFilter = tp.magFilter = GL_NEAREST;
    return r->LoadTexture(tp, t.data(), ETO_Engine);
  }
  // Areas of types 0 to 11, wide-line joins, rectangles and quads.
  void Sheet(COpenGLRenderer& rr, uint32 tex) {
    rr.BeginFrame();
    SheetContent(rr, tex);
    rr.EndFrame();
  }
  // The sheet's primitives, drawn into the frame begun.
  void SheetContent(COpenGLRenderer& rr, uint32 tex) {
    // Shapes 24 wide at a step of 30: type 7 starts at 8 + 210 = 218 and ends at 242, inside the
    // 256 of the frame.
    for (int32 type = 0; type < 8; ++type) {
      const int x = 8 + type * 30, y = SH - 40;
      // The same square in two point orders: pts zigzags as a triangle strip needs it, fan walks
      // round the edge. Types 1 and 5 get the second order.
      const int32 pts[8] = {x, y, x + 24, y, x, y + 24, x + 24, y + 24};
      const int32 fan[8] = {x, y, x + 24, y, x + 24, y + 24, x, y + 24};
      // The shift binds tighter than the or, so the type's step lands in the green byte: type 3
      // gives 0x90 and the colour 0xFF0090C0.
      rr.SetColor(0xFF000000u | uint32(0x30 * type) << 8 | 0xC0, true);
      rr.DrawAreaOGL(type == 5 || type == 1 ? fan : pts, 4, type, false, false, nullptr, false);
    }
    rr.SetFillMode(true);
    rr.SetPenWidth(3);
    rr.SetColor(0xFF2060C0u, true);
    // Three joins that get sharper along the line: turns of about 59, 112 and 139 degrees.
    const vec2i joins[5] = {vec2i(10, 40), vec2i(60, 40), vec2i(90, 90), vec2i(120, 50), vec2i(124, 100)};
    rr.DrawWideLine(joins, 5, 0, false, false);
    rr.Set2DMode(true);
    for (int32 type = 8; type < 12; ++type) {
      const int x = 140 + (type - 8) * 28, y = 110;
      const int32 pts[8] = {x, y + 24, x + 24, y + 24, x, y, x + 24, y};
      // Here the step goes into the red byte, from 0 for type 8 to 0x90 for type 11, over a
      // constant green.
      rr.SetColor(0xFF00A000u | uint32(0x30 * (type - 8)), true);
      rr.DrawAreaOGL(pts, 4, type, false, false, nullptr, false);
    }
    rr.SetColor(0xFF0000FFu, true);
    rr.DrawRectOutline(recti(140, 150, 200, 185));
    rr.SetColor(0xFF00C0FFu, true);
    rr.FillRect(recti(150, 160, 190, 175));
    rr.SetColor(0xFFFFFFFFu, true);
    rr.DrawTexture(recti(160, 20, 200, 60), tex);
    const float turn[2] = {0.5f, FLT_MAX};
    rr.DrawRotatedTexture(recti(210, 20, 250, 60), tex, turn);
    // Leaves 2D mode as it was at the start, because the content is also drawn inside a frame that
    // SaveScreenshot runs.
    rr.Set2DMode(false);
  }

  std::unique_ptr<testing_support::HeadlessGL> gl;
  std::unique_ptr<testing_graphics::HeadlessContext> ctx;
  testing_graphics::TestScene scene;
  C3DCamera camera;
  CMapService service;
  std::unique_ptr<COpenGLRenderer> r;
  testing_graphics::WaterView water;
};

// A 3DS model of two squares (red left, blue right) turned by quaternions
// about the view axis at 0, 45 and 90 degrees, and mirrored, one per
// quarter of the picture.
TEST_F(DumpTest, TurnedModels) {
  using namespace model_writer;
  COpenGLRenderer& rr = Make();
  // Eight vertices, four to a square, with none shared, though the squares touch along x = 0.
  // Faces 0 and 1 form the left square and carry Red, faces 2 and 3 the right one and carry Blue.
  // The common edge passes through the origin, which is the point the copies turn about.
  const Bytes mesh = Chunk(0x4100, Cat({Positions({-1, -0.5f, 0, 0, -0.5f, 0, 0, 0.5f, 0, -1, 0.5f, 0,  //
                                                   0, -0.5f, 0, 1, -0.5f, 0, 1, 0.5f, 0, 0, 0.5f, 0}),
                                        Faces({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7},
                                              Cat({Group("Red", {0, 1}), Group("Blue", {2, 3})}))}));
  Bytes model = Model(Cat({Object("Squares", mesh), Material("Red", Colour(0xA010, 220, 40, 40)),
                           Material("Blue", Colour(0xA010, 40, 60, 220))}));
  rr.BeginFrame();
  // Mirroring turns the faces' winding round: no culling for the picture.
  rr.Disable(PF_CullFace);
  const float z[3] = {0, 0, 1};
  const struct {
    float x, y;
    double degrees;
    bool mirrored;
  } copies[] = {{-0.5f, 0.5f, 0, false}, {0.5f, 0.5f, 45, false}, {-0.5f, -0.5f, 90, false}, {0.5f, -0.5f, 0, true}};
  std::vector<std::unique_ptr<CMesh>> meshes;
  for (auto& c : copies) {
    // A new stream over the same bytes for each copy, so every load starts at the beginning of the
    // model.
    tq7PBinMem s(model.data(), uint32(model.size()));
    meshes.emplace_back(new CMesh(&rr));
    CMesh& m = *meshes.back();
    ASSERT_TRUE(m.Load(&s));
    // Mirroring comes before the pose is set, while the mesh's transform is still the identity
    // that ApplyTransform relies on here.
    if (c.mirrored) {
      m.MirrorX();
      m.ApplyTransform();  // the identity: the drawing positions take the mirror
    }
    vec4 q;
    // Degrees to radians: 90 becomes about 1.5708. The axis z points along the view, so the
    // squares turn within the picture plane.
    QuatFromAxisAngle(q, c.degrees * 3.14159265358979 / 180, z);
    // Vertices meet these in the opposite order of the calls: turned about the model's origin,
    // shrunk to 0.4, then moved. That keeps the copy centred on its quarter whatever the angle; a
    // turn applied last would swing it round the middle of the picture.
    mat4::Translate(m.GetTransform(), vec3(c.x, c.y, 0), false);
    mat4::Scale(m.GetTransform(), vec3(0.4f, 0.4f, 0.4f), false);
    mat4::Rotate(m.GetTransform(), q, false);
    m.Draw();
  }
  // Written before the checks below, so a failing run still leaves the picture to look at.
  DumpFramebuffer(*gl, "turned_models.png");
  std::vector<uint8_t> px = gl->readPixels();
  // glReadPixels delivers the bottom row first, so y = 0 reads row 191. The result has red in the
  // low byte: the material 220, 40, 40 reads as 0x2828DC, and 40, 60, 220 as 0xDC3C28.
  auto at = [&](int x, int y) {  // y downwards
    const uint8_t* p = &px[(size_t(SH - 1 - y) * SW + x) * 4];
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16;
  };
  // Unturned: red left of the centre of its quarter; mirrored: blue there.
  EXPECT_EQ(0x2828DCu, at(SW / 4 - 20, SH / 4));
  EXPECT_EQ(0xDC3C28u, at(3 * SW / 4 - 20, 3 * SH / 4));
  EXPECT_EQ(0x2828DCu, at(3 * SW / 4 + 20, 3 * SH / 4));
  // A quarter turn stands the squares on end: red below the centre.
  EXPECT_EQ(0x2828DCu, at(SW / 4, 3 * SH / 4 + 12));
}

}  // namespace

TEST_F(DumpTest, PrimitivesSheet) {
  COpenGLRenderer& rr = Make();
  // The argument is evaluated before Sheet runs, so the texture is loaded before the frame begins.
  Sheet(rr, Checker());
  DumpFramebuffer(*gl, "primitives_sheet.png");
  EXPECT_TRUE(std::filesystem::exists(DumpDir() + "primitives_sheet.png"));
}

TEST_F(DumpTest, OrientationsAndScreenshot) {
  // A square surface: a turned screen keeps its size.
  testing_support::HeadlessGL square(SH, SH);
  ASSERT_TRUE(square.ok());
  testing_graphics::HeadlessContext squareCtx(&square);
  // The scene now points to a local context. It has to be pointed back to ctx before this test
  // ends, since squareCtx is gone by the time TearDown runs.
  scene.SetGLContext(&squareCtx);
  for (int32 o = 0; o < 4; ++o) {
    // Set before Make, so the renderer is initialised under the new orientation.
    service.m_nScreenOrientation = o;
    COpenGLRenderer& rr = Make(SH, SH);
    rr.BeginFrame();
    rr.Set2DMode(true);
    rr.SetColor(0xFF0000FFu, true);
    // A red bar 40 long along x and a blue bar 60 long along y start at the same corner, blue on
    // top. The unequal lengths and colours tell from the picture which corner is the origin and
    // which way each axis runs.
    rr.FillRect(recti(0, 0, 40, 20));
    rr.SetColor(0xFFFF0000u, true);
    rr.FillRect(recti(0, 0, 10, 60));
    rr.Set2DMode(false);
    DumpFramebuffer(square, "orientation_" + std::to_string(o) + ".png");
  }
  // The renderer made for the square surface goes while that surface and its context still exist.
  // Only then does the scene return to the fixture's context, which must also be made current
  // before Make issues GL calls.
  r.reset();
  scene.SetGLContext(ctx.get());
  ASSERT_TRUE(gl->makeCurrent());
  service.m_nScreenOrientation = 0;
  COpenGLRenderer& rr = Make();
  const uint32 tex = Checker();
  const std::string shot = DumpDir() + "screenshot.png";
  std::u16string wshot(shot.begin(), shot.end());
  // The screenshot's frame draws the sheet; the frame read back with
  // glReadPixels before the overlays goes beside it, and the file holds
  // the same pixels (top row first).
  std::vector<uint8_t> direct;
  // SheetContent and not Sheet, since the screenshot brings its own begin and end of the frame.
  // Both callbacks capture locals by reference and are cleared after the call, so that the scene
  // keeps nothing that refers to this function's stack.
  scene.drawScene = [&] { SheetContent(rr, tex); };
  scene.drawOverlays = [&] {
    // Keeps only the pixels of a frame that is being saved, taken at the moment the overlays are
    // due.
    if (rr.IsScreenshotPending()) {
      direct = gl->readPixels();
      DumpFramebuffer(*gl, "screenshot_readback.png");
    }
  };
  // The empty rectangle selects the whole frame, as the size checks below confirm: the file must
  // come out as 256 x 192.
  EXPECT_EQ(0, rr.SaveScreenshot(wshot.c_str(), recti(0, 0, 0, 0), false, nullptr));
  scene.drawScene = nullptr;
  scene.drawOverlays = nullptr;
  // libpng's simplified reader needs a zeroed structure with the version set before the file is
  // opened.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << shot;
  // The format is chosen between the two read calls: PNG_IMAGE_SIZE depends on it, and gives 256 *
  // 192 * 4 = 196608 bytes for RGBA. The row stride of 0 passed below means tightly packed rows.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> file(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, file.data(), 0, nullptr));
  ASSERT_EQ(uint32(SW), image.width);
  ASSERT_EQ(uint32(SH), image.height);
  // Equal sizes are asserted first because the loop indexes both buffers with the same dimensions.
  ASSERT_EQ(file.size(), direct.size());
  int differing = 0, drawn = 0;
  for (int y = 0; y < SH; ++y)
    for (int x = 0; x < SW; ++x) {
      // Only the read-back is flipped: for y = 0 it takes row 191, while the file takes row 0.
      const uint8_t* a = &direct[(size_t(SH - 1 - y) * SW + x) * 4];
      const uint8_t* b = &file[(size_t(y) * SW + x) * 4];
      differing += std::memcmp(a, b, 4) != 0;
      // A pixel counts as drawn when one of its colour bytes differs from the background. Without
      // this count, two equally empty pictures would pass; the limit below is 49152 / 10 = 4915
      // pixels.
      drawn += b[0] != 0xF0 || b[1] != 0xF0 || b[2] != 0xE8;
    }
  EXPECT_EQ(0, differing) << "the file is the frame read back, byte for byte";
  EXPECT_GT(drawn, SW * SH / 10) << "the sheet is in the frame, not the bare background";
  std::printf("picture: %s\n", shot.c_str());
}

TEST_F(DumpTest, TextureFormatStrip) {
  COpenGLRenderer& rr = Make();
  // The byte count must fit the format code, because LoadTexture gets a bare pointer with no
  // length: 4 bytes a texel make a buffer of 1024, 1 byte makes 256.
  struct Format {
    int32 code, bytes;
  } formats[] = {{0x4200, 4}, {0x3180, 3}, {0x3100, 2}, {0x4100, 2}, {0x4101, 2}, {0x1080, 1}};
  std::vector<uint32> ids;
  for (const Format& f : formats) {
    std::vector<uint8> t(size_t(16 * 16 * f.bytes));
    // Every byte differs from its neighbours in a repeatable way: texel 7, byte 1 is 259 + 90 =
    // 349, which wraps to 93.
    for (int i = 0; i < 16 * 16; ++i)
      for (int k = 0; k < f.bytes; ++k) t[size_t(i * f.bytes + k)] = uint8((i * 37 + k * 90) & 0xFF);
    CRenderer::TTextureParam tp;
    tp.width = tp.height = 16;
    tp.format = f.code;
    tp.minFilter = tp.magFilter = GL_NEAREST;
    ids.push_back(rr.LoadTexture(tp, t.data(), ETO_Engine));
  }
  // ETC1 from a PVR container of flat blocks.
  std::vector<uint8_t> pvr(52 + 128, 0);
  // Header fields are 32-bit little-endian, so one byte is enough for these small values and the
  // zeroed vector supplies the rest. A 16 x 16 ETC1 image has 16 blocks of 8 bytes, which is the
  // 128 bytes that follow the 52-byte header.
  pvr[4] = pvr[8] = 16;
  pvr[16] = 0x36;
  pvr[20] = 128;
  pvr[24] = 4;
  for (size_t i = 52; i < pvr.size(); ++i) pvr[i] = uint8_t(i * 13);
  tq7PBinMem stream(pvr.data(), uint32(pvr.size()));
  ids.push_back(rr.LoadTextureFromStream(stream, EIFT_PVR, 0, CRenderer::TTextureParam(), ETO_Engine));
  rr.BeginFrame();
  rr.Set2DMode(true);
  rr.SetColor(0xFFFFFFFFu, true);
  // 0xFFFFFFFF is the id of a failed load; the index in the message tells which format it was, 6
  // being the PVR texture. Each 16 x 16 texture is doubled to 32 pixels at a step of 36, so the
  // seventh ends at 252, still inside the frame.
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_NE(0xFFFFFFFFu, ids[i]) << i;
    rr.DrawTexture(recti(4 + int(i) * 36, 80, 36 + int(i) * 36, 112), ids[i]);
  }
  rr.Set2DMode(false);
  DumpFramebuffer(*gl, "texture_formats.png");
}

// Texts in the nine alignments around their marked positions, outlined,
// rotated and turned labels, Hebrew with points, the bubbles; then the
// glyph atlas as grey.
TEST_F(DumpTest, TextAndBubbles) {
  // Emptied first, because reset(new ...) alone would build the new surface before destroying the
  // old one. The context must be rebuilt too, as it was made from the old surface's pointer.
  gl.reset();
  gl.reset(new testing_support::HeadlessGL(480, 320));
  ASSERT_TRUE(gl->ok());
  ctx.reset(new testing_graphics::HeadlessContext(gl.get()));
  scene.SetGLContext(ctx.get());
  water.Show(scene, 0xFF303030u);
  // Built by hand, since Make would set up the map for a 256 x 192 screen. The comma expression
  // stores the renderer first and then yields its pointer.
  COpenGLRenderer& rr = *(r.reset(new COpenGLRenderer(&scene)), r.get());
  rr.SetScreen(0, 0, 480, 320, 480, 320);
  ASSERT_TRUE(rr.InitRenderingAPI());
  rr.BeginFrame();
  rr.Set2DMode(true);
  const float one = 1.f;
  rr.SetFontSize(14, true);
  // Horizontal and vertical alignment values, combined in all nine ways. The red 3 x 3 mark sits
  // on the text position itself, so the picture shows on which side of it each text falls.
  const int32 hs[3] = {1, 4, 2}, vs[3] = {8, 32, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const float x = 70.f + 120.f * float(i), y = 20.f + 34.f * float(j);
      rr.SetColor(0xFF4040FFu, true);
      rr.FillRect(recti(int32(x) - 1, int32(y) - 1, int32(x) + 2, int32(y) + 2));
      rr.SetColor(0xFFFFFFFFu, true);
      rr.SetTextAlign(hs[i], vs[j]);
      rr.SetTextPosition(x, y);
      rr.DrawText(u"Align me", &one, nullptr, 0, 0, false);
    }
  rr.SetTextAlign(1, 0);
  rr.SetFontSize(24, true);
  rr.SetColor(0xFFFFFFFFu, true);
  rr.ApplyFont();
  rr.GetFontRenderer()->DrawText(u"Outlined", 0, 20, 150, 1, 0, 1.f, 0xFF0000C0u, 0);
  // Cosine and sine of 30 degrees. The aligned texts above pass cosine 1 and a null sine for no
  // turn.
  const float c = 0.8660254f, s = 0.5f;
  rr.SetTextPosition(200, 170);
  rr.DrawText(u"Turned 30\u00B0", &c, &s, 0, 0, false);
  const std::u16string label = u"Down the road";
  TPlacedText t;
  // The label structure holds a bare pointer into the string, so the string must stay unchanged
  // until the label is drawn.
  t.text = label.c_str();
  t.length = int32(label.size());
  t.x = 450;
  t.y = 120;
  // The unit direction (0, 1) runs the label along y instead of x.
  t.dirX = 0;
  t.dirY = 1;
  rr.SetFontSize(16, true);
  rr.DrawScreenLabel(t, 0, 0);
  rr.SetFontSize(30, true);
  rr.ApplyFont();
  // Three letters (0x5D1, 0x5D9, 0x5EA) and three points, which show in the picture whether marks
  // sit against letters or take up room of their own.
  const std::u16string hebrew = {0x5B4, 0x5BC, 0x5D1, 0x5B8, 0x5D9, 0x5EA};
  rr.GetFontRenderer()->DrawText(hebrew.c_str(), 0, 300, 230, 1, 0, 0, 0, 0);
  const float light[4] = {20, 200, 150, 250}, dark[4] = {170, 250, 290, 310};
  // The pointer's base lies on the lower edge of the light bubble (y = 250, from x = 60 to 75) and
  // its tip 30 below. The light bubble has a pointer and no text, the dark one text and no
  // pointer.
  const vec2 pointer[3] = {vec2(60, 250), vec2(70, 280), vec2(75, 250)};
  rr.DrawBubble(light, 6, 6, pointer, 1, nullptr, 0, 0, 0, true);
  const tq7PWString lines[3] = {tq7PWString(u"Title"), tq7PWString(u"first line"), tq7PWString(u"second line")};
  rr.SetFontSize(10, true);
  rr.DrawBubble(dark, 6, 6, nullptr, 4, lines, 3, 2, 18, false);
  const float p[2] = {330, 318};
  const tq7Api::IconImpl pinA(7001), pinB(7002);
  rr.DrawMapBubble(p, &pinA, &pinB, 1.f, 2, u"2 places", nullptr);
  DumpFramebuffer(*gl, "text_and_bubbles.png");

  // The info bubble kept off a protected area around its point.
  rr.BeginFrame();
  rr.Set2DMode(true);
  const vec2i at(120, 160);
  tq7std::vector<recti> keepOff;
  // The point (120, 160) is the middle of this rectangle, 80 from its left and right sides and 60
  // from top and bottom, so a bubble right beside the point would cover the protected area.
  keepOff.push_back(recti(40, 100, 200, 220));
  rr.SetColor(0xFF804040u, true);
  rr.FillRect(keepOff[0]);
  rr.SetColor(0xFF40FF40u, true);
  rr.FillRect(recti(at.x - 2, at.y - 2, at.x + 3, at.y + 3));
  const tq7PWString info[3] = {tq7PWString(u"Info bubble"), tq7PWString(u"its pointer side is chosen"),
                               tq7PWString(u"by the nearest shortened side")};
  recti placed;
  ASSERT_TRUE(rr.DrawInfoBubble(at, &pinA, info, 3, keepOff, false, placed));
  DumpFramebuffer(*gl, "info_bubble.png");

  // The atlas, drawn over the whole frame.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Read last, so that the atlas holds the glyphs of the texts drawn so far.
  CTextureAtlas* atlas = rr.GetFontRenderer()->GetAtlas();
  ASSERT_NE(0xFFFFFFFFu, atlas->GetTexture());
  rr.SetColor(0xFFFFFFFFu, true);
  rr.Enable(PF_AlphaTexture);
  // Corners and texture coordinates go round in the same order; changing one list alone would flip
  // or twist the atlas. The alpha-texture state is switched off again after the quad.
  const float corners[8] = {0, 0, 0, 320, 320, 320, 320, 0};
  const vec2 uv[4] = {vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0)};
  rr.DrawTexturedQuad(corners, atlas->GetTexture(), uv, true, false, false);
  rr.Disable(PF_AlphaTexture);
  DumpFramebuffer(*gl, "glyph_atlas.png");
}

TEST_F(DumpTest, OverlayFrame) {
  // A 480 x 800 frame: map-like blocks, the cross-hair and an icon cursor,
  // the compass, the speed-alarm sign at 30, 50 and 130, the watermark.
  gl.reset();
  gl.reset(new testing_support::HeadlessGL(480, 800));
  ASSERT_TRUE(gl->ok());
  ctx.reset(new testing_graphics::HeadlessContext(gl.get(), 480, 800));
  scene.SetGLContext(ctx.get());
  CLabelMgr labels(nullptr);
  // The scene keeps a pointer to this local, which is why it is set back to null before the test
  // ends.
  scene.SetLabelMgr(&labels);
  COpenGLRenderer& rr = *(r.reset(new COpenGLRenderer(&scene)), r.get());
  rr.SetScreen(0, 0, 480, 800, 480, 800);
  ASSERT_TRUE(rr.InitRenderingAPI());
  rr.BeginFrame();
  rr.Set2DMode(true);
  // Cleared with direct GL calls after BeginFrame, so this colour replaces the background the
  // frame started with.
  glClearColor(0.93f, 0.92f, 0.88f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  rr.SetColor(0xFFB0D8B0u, true);
  rr.FillRect(recti(30, 420, 250, 640));
  rr.SetColor(0xFFFFFFFFu, true);
  rr.FillRect(recti(0, 380, 480, 396));
  rr.FillRect(recti(300, 0, 316, 800));

  // Two renderers, so that the icon given to one does not change the cross-hair of the other. The
  // position comes from the scene, which holds a single one, so it must be set before each Render.
  CCursorRenderer cross(&rr, 0), iconCursor(&rr, 0);
  cross.SetScale(rr.GetHorizontalScale(), rr.GetVerticalScale());
  scene.SetCursorPosition(vec2i(240, 400));
  cross.Render(&scene);
  tq7Api::IconImpl pin(7001);
  const int32 pinSize[2] = {48, 32};
  iconCursor.SetIcon(&pin, pinSize);
  scene.SetCursorPosition(vec2i(380, 560));
  iconCursor.Render(&scene);

  const int32 area[4] = {400, 100, 64, 64};
  service.SetElementArea(4, area);
  // The compass area is registered under 4 and the element is switched on by its bit; the or
  // leaves the other elements as they were.
  service.m_nScreenElements |= 4u;
  camera.Rotate(0.5f, C3DCamera::eAxeY);
  CCompassRenderer compass(&rr);
  compass.Init(false);
  compass.Render(&scene);

  CVisualAlarm alarm(&scene, &rr);
  const char* speeds[3] = {"30", "50", "130"};
  for (int i = 0; i < 3; ++i) {
    // One alarm object drawn three times: it takes its data from the service, so all fields are
    // filled in before each call. The signs start at x = 20, 120 and 220.
    service.speedAlarm.x = 20 + 100 * i;
    service.speedAlarm.y = 680;
    service.speedAlarm.text = tq7PWString(speeds[i]);
    service.speedAlarm.color = 0xFF3030E0u;
    service.speedAlarm.shown = true;
    alarm.RenderSpeedAlarmH();
  }
  // The engine's build draws no watermark over them.
  CWatermarkText mark(&scene, &rr, 0);
  EXPECT_FALSE(mark.Render());
  DumpFramebuffer(*gl, "overlay_frame.png");
  scene.SetLabelMgr(nullptr);
  EXPECT_TRUE(std::filesystem::exists(DumpDir() + "overlay_frame.png"));
}

// A route over a grid of grey streets: the driven part, the route ahead
// with its border, the turn arrow at the corner, and the progressive
// animation at a quarter, half and the whole.
TEST_F(DumpTest, RoutePictures) {
  using namespace route_fakes;
  COpenGLRenderer& rr = Make();
  camera.m_origin = vec2(float(kOx) * 32.f, float(kOy) * 32.f);
  // Repeated after Make, because the camera's origin has changed since. The origin is given in
  // 1/32 of a map unit, which puts (kOx, kOy) at the frame's origin.
  testing_graphics::MapIsScreen(rr, SW, SH);
  // Travel order: east along y = 40 from x = 20 to 200, then north to
  // y = 160; ten links of 30 units.
  FakeRoute route;
  FakeMap map;
  std::vector<vec2i> corners;
  for (int32 t = 0; t <= 6; ++t) corners.push_back(vec2i(kOx + 20 + 30 * t, kOy + 40));
  // Starts at 1, as the corner (200, 40) was already added by the loop above: 7 + 4 = 11 corners
  // make 10 links.
  for (int32 t = 1; t <= 4; ++t) corners.push_back(vec2i(kOx + 200, kOy + 40 + 30 * t));
  const int32 links = int32(corners.size()) - 1;
  // The route lists its links from the destination back, so travel link t ends up at index links -
  // 1 - t: the first link driven is links[9] and the last is links[0].
  for (int32 t = links - 1; t >= 0; --t) {
    TLinkPathData r;
    r.m_rcLinkBounds = recti(Local(corners[size_t(t)]).x, Local(corners[size_t(t)]).y,
                             Local(corners[size_t(t) + 1]).x, Local(corners[size_t(t) + 1]).y, true);
    r.m_ptLinkFirstPoint = Local(corners[size_t(t)]);
    // The same number is the key of the road in map.roads, which is how a route link finds its
    // geometry; the two must stay equal.
    r.m_nLinkOffset = 10 + t;
    r.m_nLinkLength = 30;
    r.m_nLinkDist = 30;
    r.m_nPathTurnID = t < 6 ? 0 : 1;
    r.m_nTileID = int32((1u << 17) | (1u << 9));
    route.links.push_back(r);
    FakeMap::Road road;
    // Four points a link, ends included. Multiplying before dividing keeps the integer steps
    // exact: x from 20 to 50 gives 20, 30, 40, 50.
    for (int32 i = 0; i <= 3; ++i) {
      const vec2i a = corners[size_t(t)], b = corners[size_t(t) + 1];
      road.points.push_back(vec2i(a.x + (b.x - a.x) * i / 3, a.y + (b.y - a.y) * i / 3));
    }
    map.roads[10 + t] = road;
  }
  route.segmentLengths = {links * 30, links * 30};  // path link 0 is in segment 1
  // The second segment starts at path index 3, which is travel link 9 - 3 = 6, the first one north
  // of the corner (200, 40).
  route.segments = {{links - 1, 21, vec2d()}, {3, 24, vec2d(kOx + 200, kOy + 40)}};
  CRouteDrawingData data(&route, &map);
  ASSERT_TRUE(data.Create());
  // Hides the fixture's member of the same name. Its address stands for one view of the route; the
  // animation below passes another int for a second one.
  int service = 0;
  data.SetCurrentState(&service);
  FakeView view;
  CLineTables tables;
  tables.SetLongitudeScale(1.f);
  CRouteCanvasGL canvas(&rr, &tables);
  TRouteColours colours;
  colours.fill = 0xFF2070E0u;
  colours.outline = 0xFF103080u;
  colours.passed = 0xFF909090u;
  // Streets at y = 40, 100, 160 and x = 20, 110, 200. The route follows the first row and the last
  // column, so it must be drawn after them to lie on top.
  auto streets = [&]() {
    canvas.SetColour(0xFFC8C8C8u);
    canvas.Begin();
    for (int32 y = 40; y <= 160; y += 60) {
      const vec2i line[2] = {vec2i(kOx, kOy + y), vec2i(kOx + SW, kOy + y)};
      canvas.DrawPolyline(line, 2, 3, false);
    }
    for (int32 x = 20; x <= 200; x += 90) {
      const vec2i line[2] = {vec2i(kOx + x, kOy), vec2i(kOx + x, kOy + SH)};
      canvas.DrawPolyline(line, 2, 3, false);
    }
    canvas.Flush();
  };
  // The route with the vehicle a third of the way and the turn arrow.
  rr.BeginFrame();
  streets();
  data.Culling(&view);
  // Path index links - 3 = 7 is travel link 2, from x = 80 to 110, and x = 95 is its middle.
  data.SetVehicle(links - 3, 1, vec2i(kOx + 95, kOy + 40));
  data.Render(&canvas, colours, 4, 1.5f);
  CTurnArrowMgr arrows(&data);
  bool atWaypoint = false;
  float heading = 0;
  ASSERT_TRUE(arrows.UpdateTurnArrow(1, atWaypoint, true, heading));
  data.GetTurnArrowStyle().width = 3;
  // The first culling ran before the turn arrow existed, so it is repeated before the arrows are
  // drawn.
  data.Culling(&view);
  data.DrawTurnArrows(&canvas, 0xFFFFFFFFu, 0xFF202020u);
  DumpFramebuffer(*gl, "route.png");
  rr.EndFrame();
  // The animation, in a second view of the route.
  data.SetVehicle(-1, -1, vec2i());
  int animated = 0;
  data.SetCurrentState(&animated);
  // Makes this route the animated one in the view; cleared again below so that progress no longer
  // applies to the later pictures.
  view.animationOwner = &data;
  for (float p : {0.25f, 0.5f, 1.f}) {
    view.progress = p;
    rr.BeginFrame();
    streets();
    data.Culling(&view);
    data.Render(&canvas, colours, 4, 1.5f);
    DumpFramebuffer(*gl, "route_animation_" + std::to_string(int(p * 100)) + ".png");
    rr.EndFrame();
  }
  // The augmented-reality band with its two textures, behind and ahead of
  // the vehicle, and the direction markers (icon textures of the scene).
  view.animationOwner = nullptr;
  data.Culling(&view);
  data.SetVehicle(links - 3, 1, vec2i(kOx + 95, kOy + 40));
  // Indices count from the destination: 2 is the northward link from y = 70 to 100, 5 the eastward
  // one from x = 140 to 170.
  route.links[2].m_nLinkFlags |= 0xC000;  // two links with a direction
  route.links[5].m_nLinkFlags |= 0x4000;
  CRouteDrawingData::TRouteFrame frame;
  frame.colours.fill = frame.colours.passed = 0xFFFFFFFFu;
  frame.width = 4;
  frame.border = 1.5f;
  route.kind = 2;  // drawn as the band
  frame.markerColours[0] = frame.markerColours[1] = frame.markerColours[2] = 0xFFFFFFFFu;
  frame.markersTextured = true;
  rr.BeginFrame();
  streets();
  data.RenderFrame(&canvas, frame);
  DumpFramebuffer(*gl, "route_ar_band.png");
  rr.EndFrame();
  route.kind = 0;
  // An augmented-reality view: the outline pass and the textured centre
  // line over it.
  view.augmentedReality = true;
  rr.BeginFrame();
  streets();
  data.Render(&canvas, colours, 4, 1.5f);
  DumpFramebuffer(*gl, "route_ar_centre_line.png");
  rr.EndFrame();
  // The same view fading in: the outline lets the streets through.
  view.fadeLevel = 100;
  CRouteDrawingData::TRouteFrame fading;
  fading.colours = colours;
  fading.width = 4;
  fading.border = 1.5f;
  rr.BeginFrame();
  streets();
  data.RenderFrame(&canvas, fading);
  DumpFramebuffer(*gl, "route_ar_fading.png");
  rr.EndFrame();
  view.fadeLevel = 255;
  view.augmentedReality = false;
  EXPECT_TRUE(std::filesystem::exists(DumpDir() + "route_ar_centre_line.png"));
  EXPECT_TRUE(std::filesystem::exists(DumpDir() + "route_animation_100.png"));
}

// A street grid of three road classes over parks and a lake, built into
// vertex buffers on the builder thread and drawn from them: map_vbo.png.
TEST_F(DumpTest, MapVertexBufferPicture) {

  COpenGLRenderer& rr = Make();
  const int32 x0 = 1060000, y0 = 4920000;
  // The grid offset is in 1/32 of a map unit: 1060000 * 32 = 33920000 and 4920000 * 32 =
  // 157440000, both within int32. It brings the node's corner to the frame's origin, so the shapes
  // below can be given in screen-sized numbers.
  camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
  testing_graphics::MapIsScreen(rr, SW, SH);
  CMapVBOCanvasGL canvas(&rr);
  wayline_test::ColourVBOScene vs(
      &canvas,
      [](int32 kind, int32 cls) {
        // Fill colours for classes 0, 3 and the rest, in that order; kind 0 is the same grey for
        // every class.
        static const uint32 fill[3] = {0xFF40C0F0u, 0xFF80E0FFu, 0xFFFFFFFFu};
        return kind == 0 ? 0xFF606060u : fill[cls == 0 ? 0 : cls == 3 ? 1 : 2];
      },
      [](int32 pass) { return pass == 1 ? 0xFF70C070u : 0xFFE0A060u; });
  vs.tables.SetLongitudeScale(1.f);
  // The width ending in 1 exceeds the one ending in 0 by 2, 1.5 and 1.5, which leaves a rim of 1
  // or 0.75 on each side where one stroke lies over the other. Every class added below needs its
  // entries here.
  for (int32 c : {0, 3, 6}) {
    vs.widths[std::make_tuple(0, c, 1)] = c == 0 ? 5.f : c == 3 ? 4.f : 3.f;
    vs.widths[std::make_tuple(0, c, 0)] = c == 0 ? 3.f : c == 3 ? 2.5f : 1.5f;
  }
  vbo_test::TestNode node(recti(x0, y0, x0 + 1600, y0 + 1600), 1, kTS_LoadRoads | kTS_LoadAreas);
  CRoaTileData* roads = node.MakeRoads();
  // Takes lines relative to the node's corner and shifts a copy to map coordinates. The links of a
  // class are requested in one call with their full count, then filled in.
  auto addClass = [&](uint32 cls, const std::vector<std::vector<vec2i>>& lines) {
    CLink* l = roads->NewClassLinks(cls, uint32(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
      std::vector<vec2i> p = lines[i];
      for (auto& q : p) q = vec2i(q.x + x0, q.y + y0);
      l[i].m_pPoints = node.Points(p);
      l[i].m_uiNumPoints = uint16(p.size());
      l[i].m_flags = kLF_Visible;
    }
  };
  std::vector<std::vector<vec2i>> minor, middle;
  // Six lines each way: x = 20 to 220 in steps of 40 and y = 16 to 176 in steps of 32.
  for (int32 x = 20; x < SW; x += 40) minor.push_back({{x, 0}, {x, SH}});
  for (int32 y = 16; y < SH; y += 32) minor.push_back({{0, y}, {SW, y}});
  middle.push_back({{0, 96}, {80, 100}, {160, 92}, {SW, 96}});
  addClass(6, minor);
  addClass(3, middle);
  addClass(0, {{{10, 180}, {120, 110}, {180, 60}, {250, 10}}});
  void* mem = node.arena.Alloc(uint32(sizeof(CAraTileData)));
  // Constructed in the node's arena, so its memory belongs to the arena and the object must not be
  // passed to an ordinary delete.
  CAraTileData* areas = new (mem) CAraTileData(&node.arena);
  node.SetAreas(areas);
  node.ownedAreas = areas;
  auto square = [&](uint32 type, int32 ax, int32 ay, int32 bx, int32 by) {
    CSMPAraData** a = areas->NewAreas(type, 1);
    // The ring is closed, its fifth point repeating the first, which makes the count 5. The
    // triangles 0 1 2 and 0 2 3 use only the four distinct corners.
    const std::vector<vec2i> ring = {{x0 + ax, y0 + ay}, {x0 + bx, y0 + ay}, {x0 + bx, y0 + by},
                                     {x0 + ax, y0 + by}, {x0 + ax, y0 + ay}};
    a[0]->m_pPoints = node.Points(ring);
    a[0]->m_numPoints = 5;
    for (uint16 i : {0, 1, 2, 0, 2, 3}) a[0]->m_triangles.push_back(i);
  };
  square(1, 24, 120, 96, 176);
  square(2, 168, 20, 236, 84);
  CQTreeNode* list[] = {&node};
  rr.BeginFrame();
  rr.ApplyMatrices();
  // Areas before links, so that the streets cover the parks and the lake.
  EXPECT_TRUE(CAreasVBO::RenderAreas(&vs, list, 1));
  EXPECT_TRUE(CLinksVBO::RenderLinks(&vs, list, 1));
  DumpFramebuffer(*gl, "map_vbo.png");
  camera.m_gridOffset = vec2i();
}
