// Polygons, batches, buffer objects, areas, wide lines, rectangles and
// textured quads: GL primitives through the recorder, shapes in pixels.
#include <cfloat>
#include <cmath>

#include "graphics_fixture.h"
#include "map_view.h"

using testing_graphics::GraphicsTest;
using testing_support::GLRecorder;

namespace {

// Each test draws through a real renderer and checks the result in two ways: as the GL calls kept
// by the recorder, or as pixels fetched with Read() and looked up with At(). Read() has to come
// after the drawing and before the At() or CountColor() checks that depend on it.
class PrimitivesTest : public GraphicsTest {
 protected:
  // The renderer must exist before BeginFrame, and a test body starts inside an open frame. Tests
  // that compare several pictures call BeginFrame again before each one.
  void SetUp() override {
    GraphicsTest::SetUp();
    MakeRenderer();
    renderer->BeginFrame();
  }
  // World view where one map unit is one pixel: map x grows right, map y
  // up, origin at the bottom-left corner (screen row H - 1 - y).
  void MapIsScreen() {
    // The qualified name is needed because this member hides the namespace function of the same
    // name. ApplyMatrices follows so that the new view holds for the next draw.
    testing_graphics::MapIsScreen(*renderer, W, H);
    renderer->ApplyMatrices();
  }
  // The GL mode of the last draw call.
  int LastMode() {
    // Calls are kept as text such as glDrawArrays(5,0,4). The search runs from the newest call
    // backwards, and atoi stops at the first comma, so this example gives 5. A result of -1 means
    // no draw was recorded; 0 would not do, because that is GL_POINTS.
    auto calls = GLRecorder::Get().Calls();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      if (it->rfind("glDrawArrays(", 0) == 0 || it->rfind("glDrawElements(", 0) == 0)
        return std::atoi(it->c_str() + it->find('(') + 1);
    }
    return -1;
  }
};

// A strip over (8, 8)-(24, 24), counter-clockwise on the screen (bottom
// edge first): faces the viewer with culling on.
const int32 kSquare[8] = {8, 24, 24, 24, 8, 8, 24, 8};

}  // namespace

// The primitive depends on the flag word and the fill mode together. 0x808 gives triangles when
// filled and lines in outline mode, 0x400 gives triangles or a line strip, while 0x1 gives a line
// loop even when filled.
TEST_F(PrimitivesTest, FlagWordChoosesThePrimitive) {
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  renderer->Set2DMode(true);
  struct Case {
    uint32 flags;
    bool outline;
    int mode;
  } cases[] = {
      {0x808, false, GL_TRIANGLES}, {0x808, true, GL_LINES},        {0x2100, false, GL_TRIANGLES},
      {0x8100, false, GL_TRIANGLE_FAN}, {0x1, false, GL_LINE_LOOP}, {0x0, true, GL_LINE_LOOP},
      {0x400, true, GL_LINE_STRIP}, {0x1000, true, GL_POINTS},     {0x400, false, GL_TRIANGLES},
      {0x100, true, GL_TRIANGLE_STRIP},
  };
  for (const Case& c : cases) {
    // SetFillMode takes true for filled, hence the negation. The mode lasts between draws, so each
    // case sets it anew.
    renderer->SetFillMode(!c.outline);
    TPolygonDesc d;
    d.nVertices = 4;
    d.pPositions = kSquare;
    // 0x18 describes kSquare's layout, int32 values (0x8) in pairs (0x10), and is the same for
    // each case. Only the other bits choose the primitive.
    d.nFlags = c.flags | 0x18;
    EXPECT_TRUE(renderer->DrawPolygon3D(d, false));
    // LastMode sees the newest draw only, so the recorder need not be cleared between cases.
    EXPECT_EQ(c.mode, LastMode()) << std::hex << c.flags << " outline " << c.outline;
  }
}

// A layout is accepted or refused together with the current mode, so the same descriptor is tried
// first in world mode and then in screen mode.
TEST_F(PrimitivesTest, UnsupportedPositionLayoutsAreRefused) {
  const float pts[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  TPolygonDesc d;
  d.nVertices = 4;
  d.pPositions = pts;
  d.nFlags = 0x10;  // 2-D floats, not map positions, in world mode
  EXPECT_FALSE(renderer->DrawPolygon3D(d, false));
  renderer->Set2DMode(true);
  d.nFlags = 0x50;  // map positions in screen mode
  EXPECT_FALSE(renderer->DrawPolygon3D(d, false));
  d.nFlags = 0x8;   // int32 3-D positions in screen mode
  // Four 3-D points would take 12 values and pts holds 8, so the refusal has to come before the
  // points are read.
  EXPECT_FALSE(renderer->DrawPolygon3D(d, false));
}

// A separate batch collects the vertices without drawing them, so the converted floats can be read
// directly. Each coordinate becomes map value * 32 - grid offset - origin.
TEST_F(PrimitivesTest, MapPointsBecomeCameraRelativeFloats) {
  camera.m_gridOffset = vec2i(100, 200);
  camera.m_origin = vec2(10.5f, 20.25f);
  CHWBuffer batch(renderer.get());
  ASSERT_EQ(1, batch.Init());
  batch.Begin(5);
  const int32 pts[4] = {1000, 2000, 1500, 2500};
  TPolygonDesc d;
  d.nVertices = 2;
  d.pPositions = pts;
  // 0x100 asks for a strip, 0x40 marks map positions and 0x18 means int32 pairs.
  d.nFlags = 0x158;
  ASSERT_TRUE(renderer->DrawPolygon3DToBuffer(d, &batch));
  const float* v = batch.GetBatch().pPositions;
  // 32000 - 100 - 10.5 = 31889.5.
  EXPECT_FLOAT_EQ(1000 * 32 - 100 - 10.5f, v[0]);
  EXPECT_FLOAT_EQ(0.f, v[1]);
  // Map y lands in the third float, with the height 0 between: 64000 - 200 - 20.25 = 63779.75.
  EXPECT_FLOAT_EQ(2000 * 32 - 200 - 20.25f, v[2]);
  EXPECT_FLOAT_EQ(1500 * 32 - 100 - 10.5f, v[3]);
  // Already in camera units, without grid offset.
  batch.Begin(5);
  // With these two bits added, neither the factor 32 nor the grid offset is applied. Only the
  // origin is subtracted: 1000 - 10.5 = 989.5.
  d.nFlags = 0x158 | 0x200 | 0x2;
  ASSERT_TRUE(renderer->DrawPolygon3DToBuffer(d, &batch));
  EXPECT_FLOAT_EQ(1000 - 10.5f, batch.GetBatch().pPositions[0]);
  // The conditional yields the batch's address only if the renderer still has it as its current
  // one, so a null result shows that it does not.
  EXPECT_EQ(nullptr, renderer->GetCurrentHWBuffer() == &batch ? &batch : nullptr) << "own batch put back";
}

TEST_F(PrimitivesTest, PolygonBeyondTheWrapThresholdMovesByOneWorldWidth) {
  camera.m_wraps = true;
  // The threshold is compared in camera units: map x 40000 is 1280000 there and exceeds it, though
  // 40000 itself would not.
  camera.m_wrapThreshold = 1000000;
  CHWBuffer batch(renderer.get());
  ASSERT_EQ(1, batch.Init());
  batch.Begin(5);
  // The first point decides for the whole polygon.
  const int32 pts[6] = {40000, 0, 20000, 10, 40000, 20};
  TPolygonDesc d;
  d.nVertices = 3;
  d.pPositions = pts;
  d.nFlags = 0x158;
  ASSERT_TRUE(renderer->DrawPolygon3DToBuffer(d, &batch));
  const float* v = batch.GetBatch().pPositions;
  // One world width is 36000000 map units, or 1152000000 camera units. 1280000 less that is
  // -1150720000. Floats of this size are 128 apart, so the sum is done in doubles and rounded
  // once.
  EXPECT_FLOAT_EQ(float(40000.0 * 32 - 1152000000.0), v[0]);
  // The second point is at 640000, below the threshold, and still moves with the first. Otherwise
  // the polygon would be torn across the whole world.
  EXPECT_FLOAT_EQ(float(20000.0 * 32 - 1152000000.0), v[3]);
  // The third point's map y, 20 * 32 = 640, shows that only x is moved.
  EXPECT_FLOAT_EQ(float(20 * 32), v[8]);
  batch.Begin(5);
  const int32 west[4] = {-40000, 0, -40000, 10};
  d.pPositions = west;
  d.nVertices = 2;
  ASSERT_TRUE(renderer->DrawPolygon3DToBuffer(d, &batch));
  // West of the negative threshold the shift goes the other way, by plus one world width.
  EXPECT_FLOAT_EQ(float(-40000.0 * 32 + 1152000000.0), batch.GetBatch().pPositions[0]);
}

// Two separate strips can share one draw call if the vertices between them are repeated, since
// triangles with two equal corners have no area and leave no pixels.
TEST_F(PrimitivesTest, BatchedStripsAreJoinedAndDrawnInOneCall) {
  renderer->Set2DMode(true);
  renderer->SetColor(0xFF0000FFu, true);
  CHWBuffer* batch = renderer->GetCurrentHWBuffer();
  batch->Begin(5);
  const int32 a[8] = {0, 8, 8, 8, 0, 0, 8, 0};
  const int32 b[8] = {40, 28, 48, 28, 40, 20, 48, 20};
  TPolygonDesc d;
  d.nVertices = 4;
  d.nFlags = 0x118;
  d.pPositions = a;
  // The second argument true collects the polygon in the renderer's current batch. Nothing is
  // drawn until Flush.
  ASSERT_TRUE(renderer->DrawPolygon3D(d, true));
  d.pPositions = b;
  ASSERT_TRUE(renderer->DrawPolygon3D(d, true));
  // Indices 0 to 3 hold the first strip and 4 repeats its last vertex. Index 5 repeats the second
  // strip's first vertex, 6 to 9 hold that strip, and 10 repeats its last one, ready for a further
  // strip.
  ASSERT_EQ(11, batch->GetVertexCount()) << "4 + 1, then 1 + 4 + 1 joining vertices";
  const float* v = batch->GetBatch().pPositions;
  EXPECT_EQ(0, std::memcmp(v + 3 * 3, v + 3 * 4, 12)) << "last vertex of the first strip repeated";
  EXPECT_EQ(0, std::memcmp(v + 3 * 5, v + 3 * 6, 12)) << "first vertex of the second strip repeated";
  EXPECT_EQ(0, std::memcmp(v + 3 * 9, v + 3 * 10, 12));
  EXPECT_EQ(0, 6 % 2) << "the second strip starts on an even index: its winding is kept";
  // Installed before Flush, so that the single draw of all 11 vertices is recorded.
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  EXPECT_TRUE(batch->Flush());
  EXPECT_EQ((std::vector<std::string>{"glDrawArrays(5,0,11)"}), GLRecorder::Get().Matching("glDraw"));
  Read();
  EXPECT_EQ(64 + 64, CountColor(0xFF0000FFu)) << "two squares and nothing between them";
  EXPECT_EQ(0xFF0000FFu, At(44, 24));
}

TEST_F(PrimitivesTest, OutlineFlagAddsABlackBorderAndKeepsTheColour) {
  renderer->Set2DMode(true);
  renderer->SetColor(0xFF00FF00u, true);
  const int32 quad[8] = {10, 10, 10, 30, 30, 30, 30, 10};
  TPolygonDesc d;
  d.nVertices = 4;
  d.pPositions = quad;
  // 0x8000 makes the quad a triangle fan and 0x80 adds the border.
  d.nFlags = 0x8018 | 0x80;
  ASSERT_TRUE(renderer->DrawPolygon3D(d, false));
  EXPECT_EQ(0xFF00FF00u, renderer->GetColorWord());
  Read();
  EXPECT_EQ(0xFF00FF00u, At(20, 20));
  int black = 0;
  // The line may fall on row 10 or 11, and both lie inside the green quad, so black there comes
  // from the border. Of the 18 columns checked, 16 must show it.
  for (int x = 11; x < 29; ++x) black += At(x, 10) == 0xFF000000u || At(x, 11) == 0xFF000000u;
  EXPECT_GE(black, 16) << "the border line";
}

TEST_F(PrimitivesTest, VertexColoursColourTheFill) {
  renderer->Set2DMode(true);
  // Four RGBA bytes for each vertex, all opaque red. No flat colour is set in this test before the
  // draw, so the red comes from here.
  const uint8 colours[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  TPolygonDesc d;
  d.nVertices = 4;
  d.pPositions = kSquare;
  d.pColors = colours;
  d.nFlags = 0x118;
  ASSERT_TRUE(renderer->DrawPolygon3D(d, false));
  EXPECT_FALSE(renderer->HasVertexColors()) << "vertex colours are switched off again";
  Read();
  const uint32 c = At(16, 16);
  EXPECT_NEAR(255, int(c & 0xFF), 1);
  EXPECT_EQ(0u, (c >> 8) & 0xFFFF);
  renderer->SetColor(0xFF00FF00u, true);
  EXPECT_TRUE(renderer->IsColorDirty()) << "the flat colour is sent again after vertex colours";
}

TEST_F(PrimitivesTest, BufferObjectsDrawAndBadPrimitivesFail) {
  renderer->Set2DMode(true);
  renderer->SetColor(0xFFFF0000u, true);
  // A strip over (32, 0)-(64, 16) with x, y and z as floats, which makes the stride 12 bytes.
  const float v[12] = {32, 16, 0, 64, 16, 0, 32, 0, 0, 64, 0, 0};
  uint32 vb = renderer->LoadVBO(EVBO_Vertex, const_cast<float*>(v), sizeof v, ETO_Engine);
  // 0xFFFFFFFF is the id for no buffer, returned here on failure.
  ASSERT_NE(0xFFFFFFFFu, vb);
  TVBOInfo info;
  info.nFlags = 0x100;
  info.nVertices = 4;
  info.nPositionBuffer = vb;
  info.pPositions = nullptr;  // offset 0 in the buffer
  info.nPositionStride = 12;
  EXPECT_TRUE(renderer->DrawPolygonVBO(info));
  // While a vertex buffer stays bound, GL takes vertex pointers as offsets into it, so a later
  // draw from plain memory would read the wrong data.
  EXPECT_EQ(0xFFFFFFFFu, renderer->GetTextureManager()->GetActiveVertexBuffer()) << "released after drawing";
  Read();
  EXPECT_EQ(32 * 16, CountColor(0xFFFF0000u));
  EXPECT_EQ(0xFFFF0000u, At(32, 0));
  // 0x400 draws filled triangles through DrawPolygon3D, but the buffer path refuses it and logs
  // one line.
  info.nFlags = 0x400;
  EXPECT_FALSE(renderer->DrawPolygonVBO(info));
  EXPECT_EQ(1, log->Count("DrawPolygonVBO failed! Engine ref 1"));
}

// The batch gives a number of position values, not of vertices. 16-bit positions come in pairs, so
// 8 values make 4 vertices; float positions come in threes, so 9 values make 3.
TEST_F(PrimitivesTest, HardwareBatchCountsVerticesFromItsLayout) {
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  renderer->Set2DMode(true);
  const int16 pts[8] = {0, 64, 64, 64, 0, 0, 64, 0};  // eighths of a pixel
  THWBatch b;
  b.pPositions = reinterpret_cast<float*>(const_cast<int16*>(pts));
  b.nPositionValues = 8;
  b.nPrimitive = GL_TRIANGLE_STRIP;
  b.bPositions16 = true;
  b.nColor = 0xFF0000FFu;
  EXPECT_TRUE(renderer->DrawHWBuffer(b));
  EXPECT_EQ((std::vector<std::string>{"glDrawArrays(5,0,4)"}), GLRecorder::Get().Matching("glDraw"));
  Read();
  EXPECT_EQ(64, CountColor(0xFF0000FFu)) << "an 8 x 8 square";
  // Triangles without indices in outline mode: still one strip.
  renderer->SetFillMode(false);
  const float tri[9] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
  THWBatch t;
  t.pPositions = const_cast<float*>(tri);
  t.nPositionValues = 9;
  t.nPrimitive = GL_TRIANGLES;
  GLRecorder::Get().Clear();
  renderer->DrawHWBuffer(t);
  EXPECT_EQ((std::vector<std::string>{"glDrawArrays(5,0,3)"}), GLRecorder::Get().Matching("glDraw"));
  THWBatch empty;
  EXPECT_FALSE(renderer->DrawHWBuffer(empty));
}

// The type picks the primitive and also changes the fill mode, which stays changed after the call.
// Code that draws next must set the mode it needs.
TEST_F(PrimitivesTest, AreaTypesChooseFlagsAndLeaveTheFillMode) {
  MapIsScreen();
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  // The order matters for type 12, which keeps the mode it finds: it draws filled triangles here
  // because type 11 before it left filling on.
  struct Case {
    int32 type;
    int mode;
    bool outlineAfter;
  } cases[] = {{0, GL_TRIANGLES, false},  {1, GL_LINE_LOOP, true},      {2, GL_LINE_STRIP, true},
               {3, GL_LINES, true},       {4, GL_TRIANGLE_STRIP, false}, {5, GL_TRIANGLE_FAN, false},
               {6, GL_POINTS, true},      {7, GL_TRIANGLES, false},     {8, GL_TRIANGLES, false},
               {9, GL_LINE_STRIP, true},  {10, GL_TRIANGLE_STRIP, false}, {11, GL_TRIANGLE_FAN, false},
               {12, GL_TRIANGLES, false}};
  for (const Case& c : cases) {
    // Types 8 to 11 take screen points and the others map points, so the renderer's mode has to
    // match or the draw is refused.
    const bool screen = c.type >= 8 && c.type <= 11;
    renderer->Set2DMode(screen);
    GLRecorder::Get().Clear();
    EXPECT_TRUE(renderer->DrawAreaOGL(kSquare, 4, c.type, false, false, nullptr, false)) << c.type;
    auto draws = GLRecorder::Get().Matching("glDraw");
    ASSERT_FALSE(draws.empty()) << c.type;
    EXPECT_EQ(c.mode, std::atoi(draws[0].c_str() + draws[0].find('(') + 1)) << c.type;
    EXPECT_EQ(c.type == 1 ? 2u : 1u, draws.size()) << "type 1 draws again in black";
    EXPECT_EQ(c.outlineAfter, renderer->TestRenderFlags(RF_Outline) != 0) << c.type;
  }
  // Type 12 keeps the mode and draws a line loop in outline mode.
  renderer->SetFillMode(false);
  renderer->Set2DMode(false);
  GLRecorder::Get().Clear();
  renderer->DrawAreaOGL(kSquare, 4, 12, false, false, nullptr, false);
  EXPECT_EQ(GL_LINE_LOOP, LastMode());
  EXPECT_NE(0u, renderer->TestRenderFlags(RF_Outline));
}

TEST_F(PrimitivesTest, AreaPointCountsOutsideTheRangeDrawNothing) {
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  // A count outside the range is not a failure to the caller: the result is true and nothing is
  // drawn. Too few points are logged, too many are skipped silently.
  EXPECT_TRUE(renderer->DrawAreaOGL(kSquare, 2, 0, false, false, nullptr, false));
  EXPECT_EQ(1, log->Count("CRenderer::DrawAreaOGL() - [A] Number of points: 2"));
  std::vector<int32> many(2 * 70000, 5);
  // Cleared so that the next check sees only what the large count logs.
  log->lines.clear();
  EXPECT_TRUE(renderer->DrawAreaOGL(many.data(), 70000, 4, false, false, nullptr, false));
  EXPECT_TRUE(log->lines.empty());
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw"));
  // A drawing failure is reported.
  EXPECT_FALSE(renderer->DrawAreaOGL(kSquare, 4, 8, false, false, nullptr, false)) << "screen points in world mode";
  EXPECT_EQ(1, log->Count("CRenderer::DrawAreaOGL() - DrawPolygon3D failed"));
}

TEST_F(PrimitivesTest, FilledAreaCoversExactlyItsPixels) {
  MapIsScreen();
  renderer->SetColor(0xFFFF00FFu, true);
  // Map x 8 to 40, map y 32 to 40: screen rows 8 to 15.
  const int32 strip[8] = {8, 32, 40, 32, 8, 40, 40, 40};
  EXPECT_TRUE(renderer->DrawAreaOGL(strip, 4, 4, false, false, nullptr, false));
  // The short form takes camera units (x 32 already).
  renderer->SetColor(0xFF00FFFFu, true);
  // Divided by 32 this is map x 8 to 16 and y 0 to 4, an area of 8 x 4 pixels in the bottom rows.
  // It does not touch the first strip, so both pixel counts stay exact.
  const int32 camera[8] = {8 * 32, 0, 16 * 32, 0, 8 * 32, 4 * 32, 16 * 32, 4 * 32};
  renderer->DrawAreaOGL(camera, 4, false, nullptr);
  Read();
  EXPECT_EQ(32 * 8, CountColor(0xFFFF00FFu));
  EXPECT_EQ(0xFFFF00FFu, At(8, 8));
  // The far edges are exclusive: column 39 and row 15 are the last ones filled, 40 and 16 the
  // first left out.
  EXPECT_EQ(0xFFFF00FFu, At(39, 15));
  EXPECT_NE(0xFFFF00FFu, At(40, 15));
  EXPECT_NE(0xFFFF00FFu, At(8, 16));
  EXPECT_EQ(8 * 4, CountColor(0xFF00FFFFu));
  EXPECT_EQ(0xFF00FFFFu, At(8, H - 1));
}

TEST_F(PrimitivesTest, WideLineStripShapes) {
  // The builder gets no capacity for its output, so the caller must provide the room. These lines
  // need at most 10 points.
  std::vector<vec2i> out(64);
  const vec2i straight[3] = {vec2i(0, 0), vec2i(100, 0), vec2i(200, 0)};
  // Two points, one on each side, for every line point that needs no corner: 3 * 2 = 6. The sides
  // lie 10 units from the line.
  EXPECT_EQ(6, CRenderer::BuildWideLineStrip(straight, 3, 1.f, 10.f, out.data()));
  EXPECT_EQ(vec2i(0, 10), out[0]);
  EXPECT_EQ(vec2i(0, -10), out[1]);
  const vec2i corner[3] = {vec2i(0, 0), vec2i(100, 0), vec2i(100, 100)};
  // The two ends take 2 points each and the turn takes 6. A single point or a zero width gives an
  // empty strip.
  EXPECT_EQ(10, CRenderer::BuildWideLineStrip(corner, 3, 1.f, 10.f, out.data()));
  EXPECT_EQ(0, CRenderer::BuildWideLineStrip(corner, 1, 1.f, 10.f, out.data()));
  EXPECT_EQ(0, CRenderer::BuildWideLineStrip(corner, 3, 0.f, 10.f, out.data()));
  // A U-turn gets a corner too.
  const vec2i uturn[3] = {vec2i(0, 0), vec2i(100, 0), vec2i(0, 1)};
  EXPECT_EQ(2 + 6 + 2, CRenderer::BuildWideLineStrip(uturn, 3, 1.f, 10.f, out.data()));
}

TEST_F(PrimitivesTest, WideLineCoversItsWidthAndDuplicatePointsDrawNothing) {
  MapIsScreen();
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  // Equal points have no direction to widen along. The call still succeeds.
  const vec2i same[3] = {vec2i(5, 5), vec2i(5, 5), vec2i(5, 5)};
  renderer->SetPenWidth(4);
  EXPECT_TRUE(renderer->DrawWideLine(same, 3, 0, false, false));
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw"));
  renderer->SetColor(0xFF0000FFu, true);
  const vec2i line[3] = {vec2i(8, 24), vec2i(30, 24), vec2i(56, 24)};
  EXPECT_TRUE(renderer->DrawWideLine(line, 3, 0, false, false));
  EXPECT_EQ((std::vector<std::string>{"glDrawArrays(5,0,6)"}), GLRecorder::Get().Matching("glDraw"));
  Read();
  // The line runs from x 8 to 56 and covers map y 20 to 28, so 48 * 8 = 384 pixels in rows H - 28
  // to H - 21.
  EXPECT_EQ(48 * 8, CountColor(0xFF0000FFu)) << "4 pixels to each side";
  EXPECT_EQ(0xFF0000FFu, At(8, H - 28));
  EXPECT_NE(0xFF0000FFu, At(8, H - 29));
  EXPECT_EQ(0xFF0000FFu, At(55, H - 21));
  // A long line (beyond any fixed scratch block) still draws.
  std::vector<vec2i> longLine;
  // x jumps between 8 and 48, so neighbouring points are never equal and the line turns back at
  // every inner point, which makes the strip far longer than its 5000 points.
  for (int i = 0; i < 5000; ++i) longLine.push_back(vec2i(8 + (i % 2) * 40, 10 + i % 3));
  GLRecorder::Get().Clear();
  EXPECT_TRUE(renderer->DrawWideLine(longLine.data(), int32(longLine.size()), 0, false, false));
  EXPECT_EQ(1, GLRecorder::Get().Count("glDrawArrays(5,0,"));
}

TEST_F(PrimitivesTest, RectanglesOnPixelBoundaries) {
  renderer->Set2DMode(true);
  renderer->SetColor(0xFF00FF00u, true);
  renderer->FillRect(recti(4, 6, 14, 16));
  renderer->SetColor(0xFFFF0000u, true);
  renderer->DrawRectOutline(recti(30, 10, 40, 20));
  // Unlike the line types of DrawAreaOGL, the rectangle outline leaves the renderer in fill mode.
  EXPECT_EQ(0u, renderer->TestRenderFlags(RF_Outline));
  Read();
  // Right and bottom are exclusive: 10 x 10 pixels, the last at (13, 15).
  EXPECT_EQ(100, CountColor(0xFF00FF00u));
  EXPECT_EQ(0xFF00FF00u, At(4, 6));
  EXPECT_EQ(0xFF00FF00u, At(13, 15));
  // The outline lies in the rectangle's border pixels only.
  int inside = 0, border = 0, outside = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (At(x, y) != 0xFFFF0000u) continue;
      const bool in = x >= 30 && x < 40 && y >= 10 && y < 20;
      const bool edge = in && (x == 30 || x == 39 || y == 10 || y == 19);
      (edge ? border : in ? inside : outside)++;
    }
  EXPECT_EQ(0, inside);
  EXPECT_EQ(0, outside);
  // The full ring of a 10 x 10 rectangle has 100 - 64 = 36 pixels. The bound of 32 lets up to four
  // be missing, while no pixel may lie off the ring.
  EXPECT_GE(border, 32);
}

TEST_F(PrimitivesTest, TexturedQuadsKeepTheImageUpright) {
  CRenderer::TTextureParam p;
  p.width = p.height = 2;
  // Nearest filtering keeps the four texels as flat blocks with hard edges, so exact colours and
  // counts can be compared.
  p.minFilter = p.magFilter = GL_NEAREST;
  // Red and green in the first row, blue and white in the second. The first row must appear at the
  // top.
  const uint8 texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const uint32 tex = renderer->LoadTexture(p, texels, ETO_Engine);
  renderer->BeginFrame();
  renderer->Set2DMode(true);
  // White leaves the texture's colours as they are.
  renderer->SetColor(0xFFFFFFFFu, true);
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  renderer->DrawTexture(recti(0, 0, 32, 32), tex);
  // Two triangles (mode 4) from 6 indices of type 5123, GL_UNSIGNED_SHORT.
  EXPECT_EQ((std::vector<std::string>{"glDrawElements(4,6,5123,p)"}), GLRecorder::Get().Matching("glDraw"));
  EXPECT_FALSE(renderer->IsEnabled(PF_Texture)) << "texturing switched off again";
  EXPECT_FALSE(renderer->IsEnabled(PF_Blend));
  Read();
  // Copied because the next Read() replaces the pixels.
  std::vector<uint8_t> plain = pixels;
  EXPECT_EQ(0xFF0000FFu, At(0, 0));
  EXPECT_EQ(0xFF00FF00u, At(31, 0));
  EXPECT_EQ(0xFFFF0000u, At(0, 31));
  EXPECT_EQ(0xFFFFFFFFu, At(31, 31));
  EXPECT_EQ(256, CountColor(0xFF0000FFu));
  renderer->BeginFrame();
  renderer->Set2DMode(true);
  const float angle0[2] = {0.f, FLT_MAX};
  renderer->DrawRotatedTexture(recti(0, 0, 32, 32), tex, angle0);
  Read();
  EXPECT_EQ(plain, pixels) << "no turn is the plain texture";
  renderer->BeginFrame();
  renderer->Set2DMode(true);
  const float half[2] = {float(M_PI), FLT_MAX};
  renderer->DrawRotatedTexture(recti(0, 0, 32, 32), tex, half);
  Read();
  EXPECT_EQ(0xFF0000FFu, At(31, 31)) << "half a turn puts the first texel at the bottom right";
  EXPECT_EQ(0xFFFFFFFFu, At(0, 0));
  // Odd sides: without a turn the quad is the rectangle itself, and half a
  // turn covers the same pixels.
  auto covered = [&] { return W * H - CountColor(At(W - 1, H - 1)); };
  // An odd side puts the centre of rotation on half a pixel, 16.5 for a side of 33, where a
  // rounded centre would shift the turned quad by a pixel.
  for (const recti& r : {recti(0, 0, 33, 33), recti(3, 5, 20, 18), recti(2, 2, 31, 40)}) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
    renderer->BeginFrame();
    renderer->Set2DMode(true);
    renderer->DrawTexture(r, tex);
    Read();
    const std::vector<uint8_t> whole = pixels;
    const int area = covered();
    EXPECT_EQ((r.right - r.left) * (r.bottom - r.top), area);
    renderer->BeginFrame();
    renderer->Set2DMode(true);
    renderer->DrawRotatedTexture(r, tex, angle0);
    Read();
    EXPECT_EQ(whole, pixels) << "no turn is the plain texture";
    renderer->BeginFrame();
    renderer->Set2DMode(true);
    renderer->DrawRotatedTexture(r, tex, half);
    Read();
    EXPECT_EQ(area, covered()) << "half a turn covers the rectangle";
    EXPECT_EQ(0xFF0000FFu, At(r.right - 1, r.bottom - 1)) << "the first texel at the bottom right";
  }
  // A region of the texture over a rectangle.
  renderer->BeginFrame();
  renderer->Set2DMode(true);
  // The region is given in texture coordinates from 0 to 1. The quarter from 0.5 to 1 is the white
  // texel, spread over 16 x 16 = 256 pixels.
  renderer->DrawTextureRegionF(rectf(0, 0, 16, 16), tex, rectf(0.5f, 0.5f, 1.f, 1.f), false, false);
  Read();
  EXPECT_EQ(256, CountColor(0xFFFFFFFFu));
  double scale[2] = {0.5, 0.5};
  renderer->BeginFrame();
  renderer->Set2DMode(true);
  renderer->DrawTextureRect(recti(0, 0, 16, 16), tex, scale, false);
  Read();
  EXPECT_EQ(256, CountColor(0xFF0000FFu)) << "texture coordinates scaled to the first texel";
}

// The same frame drawn again must send the same GL calls, with no state carried over from one
// frame to the next and no engine memory kept.
TEST_F(PrimitivesTest, SteadyFrameLoopRepeatsTheSameCallsWithoutAllocating) {
  MapIsScreen();
  CRenderer::TTextureParam p;
  p.width = p.height = 2;
  const uint8 texels[16] = {0};
  const uint32 tex = renderer->LoadTexture(p, texels, ETO_Engine);
  const vec2i line[4] = {vec2i(2, 2), vec2i(30, 5), vec2i(40, 30), vec2i(60, 40)};
  auto frame = [&] {
    renderer->BeginFrame();
    renderer->SetPenWidth(2);
    renderer->SetColor(0xFF0000FFu, true);
    renderer->DrawWideLine(line, 4, 0, false, false);
    renderer->DrawAreaOGL(kSquare, 4, 4, false, false, nullptr, false);
    renderer->Set2DMode(true);
    renderer->SetColor(0xFFFFFFFFu, true);
    renderer->DrawTexture(recti(0, 0, 8, 8), tex);
    renderer->DrawTexture(recti(8, 0, 16, 8), tex);
    // Back to world mode, which the wide line and the area at the start of the next frame need for
    // their map points.
    renderer->Set2DMode(false);
    renderer->EndFrame();
  };
  // The first frame runs unrecorded, so that work done only once does not enter the reference. The
  // second frame gives the reference calls and the memory level.
  frame();
  GLRecorder& rec = GLRecorder::Get();
  rec.Install(GLRecorder::kPassThrough);
  frame();
  const std::vector<std::string> first = rec.Calls();
  const uint32 bytes = mm()->GetUsage();
  for (int i = 0; i < 5; ++i) {
    rec.Clear();
    frame();
    EXPECT_EQ(first, rec.Calls()) << "frame " << i;
  }
  EXPECT_EQ(bytes, mm()->GetUsage()) << "no engine memory held per frame";
  // The first quad binds its texture and binds it again with the textured
  // program; the second quad's bind of the same id stays in the cache.
  EXPECT_EQ(2, rec.Count("glBindTexture"));
  // Each quad switches blending on and restores it.
  EXPECT_EQ(2, rec.Count("glEnable(3042)"));
  // The recorder is cleared before each pass, so these counts cover the last frame alone: 1 + 2 =
  // 3.
  EXPECT_EQ(3, rec.Count("glDisable(3042)")) << "once when the frame starts, once after each quad";
}
