// The primitive batch: strip joining, generated indexes, growth and the
// full-batch flush, compact values, vertex colours, and its drawing on GL.
#include <vector>

#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "graphics_fixture.h"

using testing_graphics::GraphicsTest;
using testing_support::GLRecorder;

namespace {

// Checks how a primitive batch turns strips, fans and lines into arrays, and what it then sends to
// GL. A test opens a buffer with Begin, which fixes the operation, fills it with AddPrimitive and
// compares the vertices, indexes or colours held in main memory. Where drawing matters, a recorder
// that passes calls through to GL counts the draw calls, and the last test also reads the pixels
// back. The set-up starts a frame in 2D mode, so positions are screen pixels.
class HWBufferTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    MakeRenderer();
    renderer->BeginFrame();
    renderer->Set2DMode(true);
  }
  // A strip of n vertices whose vertex i is (base + i, 10 * i, 0).
  static std::vector<float> Strip(int n, float base) {
    // The x values tell the strips apart once they are joined: Strip(4, 100) has x = 100 to 103,
    // so a copied vertex shows as a repeated x.
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.insert(v.end(), {base + float(i), 10.f * float(i), 0.f});
    return v;
  }
  static std::vector<uint16> Indexes(const CHWBuffer& b) {
    return std::vector<uint16>(b.GetIndexes(), b.GetIndexes() + b.GetIndexCount());
  }
  // This holds for batches with float positions, three to a vertex. Compact batches store two
  // shorts instead and are read through GetCompactPositions.
  static float X(const CHWBuffer& b, int vertex) { return b.GetBatch().pPositions[3 * vertex]; }
};

TEST_F(HWBufferTest, StripsInATriangleBatchAreJoinedWithRepeatedEnds) {
  CHWBuffer b(renderer.get());
  ASSERT_TRUE(b.IsValid());
  // The batch takes strips without indexes here. The repeated vertices between two strips make
  // triangles without area, which draw nothing, so the joined strips can go out as one.
  b.Begin(GL_TRIANGLES, false, nullptr, false, false);
  const std::vector<float> s1 = Strip(4, 0), s2 = Strip(4, 100), s3 = Strip(3, 200), s4 = Strip(4, 300);
  ASSERT_EQ(1, b.AddPrimitive(s1.data(), nullptr, nullptr, nullptr, 4, 0, GL_TRIANGLE_STRIP, nullptr, 0));
  EXPECT_EQ(5, b.GetVertexCount()) << "its vertices and a copy of the last";
  ASSERT_EQ(1, b.AddPrimitive(s2.data(), nullptr, nullptr, nullptr, 4, 0, GL_TRIANGLE_STRIP, nullptr, 0));
  // The second strip begins at vertex 6: five vertices were there and its first one is copied
  // once. An even start matters because the winding in a strip alternates from triangle to
  // triangle.
  EXPECT_EQ(11, b.GetVertexCount()) << "the first copied, its vertices, the last copied";
  EXPECT_EQ((std::vector<float>{0, 1, 2, 3, 3, 100, 100, 101, 102, 103, 103}),
            (std::vector<float>{X(b, 0), X(b, 1), X(b, 2), X(b, 3), X(b, 4), X(b, 5), X(b, 6), X(b, 7), X(b, 8),
                                X(b, 9), X(b, 10)}));
  // A strip of odd length leaves the next one on an odd vertex: a second
  // copy of the first vertex keeps its triangles' winding.
  ASSERT_EQ(1, b.AddPrimitive(s3.data(), nullptr, nullptr, nullptr, 3, 0, GL_TRIANGLE_STRIP, nullptr, 0));
  // 11 + one copy + 3 vertices + one copy = 16. The odd length of this strip makes the next free
  // place even, so a single copy would put the following strip on vertex 17.
  ASSERT_EQ(16, b.GetVertexCount());
  ASSERT_EQ(1, b.AddPrimitive(s4.data(), nullptr, nullptr, nullptr, 4, 0, GL_TRIANGLE_STRIP, nullptr, 0));
  EXPECT_EQ(0, (16 + 2) % 2);
  EXPECT_EQ(300.f, X(b, 16));
  EXPECT_EQ(300.f, X(b, 17));
  EXPECT_EQ(300.f, X(b, 18)) << "the strip itself starts on an even vertex";
  EXPECT_EQ(23, b.GetVertexCount());
  // The strips have 4 + 4 + 3 + 4 = 15 vertices. The other 8 of the 23 are copies.
  EXPECT_EQ(15, b.GetAddedVertices()) << "joining copies are not counted as added";
  EXPECT_EQ(0, b.GetIndexCount());
}

TEST_F(HWBufferTest, StripsAndFansBecomeIndexedTrianglesAndLines) {
  // In a strip the second triangle is written 2, 1, 3 and not 1, 2, 3, which keeps its winding
  // equal to that of the first. Line batches made from triangles list three edges per triangle, so
  // a fan of 4 points gives 2 * 3 * 2 = 12 indexes. In loops and line strips a point is joined to
  // the one before it, and the loop adds 0, 2 to close.
  struct Case {
    int32 operation, op, n;
    std::vector<uint16> indexes;  // relative to the base vertex
  } cases[] = {
      {CHWBuffer::GL_TRIANGLE_INDEX, GL_TRIANGLE_FAN, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {CHWBuffer::GL_TRIANGLE_INDEX, GL_TRIANGLE_STRIP, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {CHWBuffer::GL_LINE_INDEX, GL_TRIANGLE_FAN, 4, {0, 1, 1, 2, 2, 0, 0, 2, 2, 3, 3, 0}},
      {CHWBuffer::GL_LINE_INDEX, GL_TRIANGLE_STRIP, 4, {0, 1, 1, 2, 2, 0, 1, 2, 2, 3, 3, 1}},
      {GL_LINES, GL_LINE_LOOP, 3, {1, 0, 2, 1, 0, 2}},
      {GL_LINES, GL_LINE_STRIP, 3, {1, 0, 2, 1}},
      {GL_LINES, GL_LINES, 4, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    CHWBuffer b(renderer.get());
    b.Begin(c.operation, false, nullptr, false, false);
    // A first primitive moves the base vertex of the second to 3.
    const std::vector<float> first = Strip(3, 0), v = Strip(c.n, 50);
    // A line batch takes lines alone, so the first primitive has to match the operation of the
    // case.
    ASSERT_EQ(1, b.AddPrimitive(first.data(), nullptr, nullptr, nullptr, 3,
                                0, c.operation == GL_LINES ? GL_LINES : GL_TRIANGLE_STRIP, nullptr, 0));
    const int32 before = b.GetIndexCount();
    ASSERT_EQ(1, b.AddPrimitive(v.data(), nullptr, nullptr, nullptr, c.n, 0, c.op, nullptr, 0));
    std::vector<uint16> got = Indexes(b);
    // Removes the indexes of the first primitive, so that just those of the tested one are
    // compared.
    got.erase(got.begin(), got.begin() + before);
    std::vector<uint16> want = c.indexes;
    for (uint16& i : want) i = uint16(i + 3);
    EXPECT_EQ(want, got) << "operation " << c.operation << " op " << c.op;
  }
}

TEST_F(HWBufferTest, GivenIndexesAreRebasedAndMisuseIsReported) {
  CHWBuffer b(renderer.get());
  b.Begin(GL_TRIANGLES, false, nullptr, false, false);
  const std::vector<float> v = Strip(3, 0);
  const uint16 tri[3] = {0, 2, 1};
  ASSERT_EQ(1, b.AddPrimitive(v.data(), nullptr, tri, nullptr, 3, 3, GL_TRIANGLES, nullptr, 0));
  // The same indexes again, now with three vertices already in the batch: 0, 2, 1 becomes 3, 5, 4.
  ASSERT_EQ(1, b.AddPrimitive(v.data(), nullptr, tri, nullptr, 3, 3, GL_TRIANGLES, nullptr, 0));
  EXPECT_EQ((std::vector<uint16>{0, 2, 1, 3, 5, 4}), Indexes(b));
  // No assertion has been logged up to here, so the counts of 1 below come from the two wrong
  // calls. The assertion is looked up by its text, and the test runs on after it.
  EXPECT_EQ(0, log->Count("Assert - "));
  // An unindexed strip into the indexed batch, and lines into triangles.
  b.AddPrimitive(v.data(), nullptr, nullptr, nullptr, 3, 0, GL_TRIANGLE_STRIP, nullptr, 0);
  EXPECT_EQ(1, log->Count("!m_nIndexesStatus||pI"));
  const uint16 line[2] = {0, 1};
  b.AddPrimitive(v.data(), nullptr, line, nullptr, 2, 2, GL_LINES, nullptr, 0);
  EXPECT_EQ(1, log->Count("m_nOperation==GL_LINES && oper==GL_LINES"));
}

TEST_F(HWBufferTest, ArraysGrowToTheLimitThenAFullBatchIsDrawnFirst) {
  CHWBuffer b(renderer.get());
  EXPECT_EQ(5000, b.GetVertexLimit());
  EXPECT_EQ(15000, CHWBuffer::GetMaxVertices());
  b.Begin(CHWBuffer::GL_TRIANGLE_INDEX, false, nullptr, false, false);
  // The values do not matter in this test, only the number of vertices.
  std::vector<float> big(3 * 15001, 1.f);
  // One vertex more than the largest batch can hold is refused with 0, and nothing is added.
  EXPECT_EQ(0, b.AddPrimitive(big.data(), nullptr, nullptr, nullptr, 15001, 0, GL_TRIANGLE_FAN, nullptr, 0));
  EXPECT_EQ(0, b.GetVertexCount());
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  // Exactly 15,000 vertices still fit. The arrays grow and nothing is drawn, as the check on the
  // recorder shows.
  ASSERT_EQ(1, b.AddPrimitive(big.data(), nullptr, nullptr, nullptr, 15000, 0, GL_TRIANGLE_FAN, nullptr, 0));
  EXPECT_EQ(15000, b.GetVertexLimit()) << "grown in steps of 5000";
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw"));
  EXPECT_FALSE(b.Grow()) << "no step beyond 15000 vertices";
  EXPECT_TRUE(b.IsValid()) << "a refused step leaves the arrays as they were";
  // The next fan does not fit: the batch is drawn and the fan goes into
  // the emptied buffer, indexed from 0.
  ASSERT_EQ(1, b.AddPrimitive(big.data(), nullptr, nullptr, nullptr, 4, 0, GL_TRIANGLE_FAN, nullptr, 0));
  // A fan of 15,000 points has 14,998 triangles, or 44,994 indexes. 4 is GL_TRIANGLES and 5123 is
  // GL_UNSIGNED_SHORT. The text is cut after 27 characters because the index pointer that follows
  // differs between runs.
  EXPECT_EQ((std::vector<std::string>{"glDrawElements(4,44994,5123"}),
            std::vector<std::string>{GLRecorder::Get().Matching("glDraw").at(0).substr(0, 27)});
  EXPECT_EQ(4, b.GetVertexCount());
  EXPECT_EQ((std::vector<uint16>{0, 1, 2, 0, 2, 3}), Indexes(b));
  EXPECT_EQ(CHWBuffer::GL_TRIANGLE_INDEX, b.GetOperation()) << "the operation is kept";
}

TEST_F(HWBufferTest, CompactModesStoreRoundedShorts) {
  CHWBuffer b(renderer.get());
  b.Begin(CHWBuffer::GL_TRIANGLE_INDEX, false, nullptr, true, true);
  // Times 8, 1.06 becomes 8.48 and is stored as 8, while 0.0625 becomes 0.5 and rounds to 1. In a
  // short this scale reaches up to about 4,095 pixels.
  const float pos[9] = {1.06f, -1.06f, 5.f, 0.0625f, -0.0625f, 0.f, 100.f, 0.f, 0.f};
  const float tex[6] = {0.5f, -0.5f, 1.f, 0.f, 0.25f, 0.75f};
  ASSERT_EQ(1, b.AddPrimitive(pos, tex, nullptr, nullptr, 3, 0, GL_TRIANGLE_FAN, nullptr, 0));
  const int16* p = b.GetCompactPositions();
  EXPECT_EQ((std::vector<int16>{8, -8, 1, -1, 800, 0}), std::vector<int16>(p, p + 6))
      << "x 8, halves away from zero, z dropped";
  // In this mode the texture pointer leads to shorts, scaled by 32767: 0.5 gives 16383.5, stored
  // as 16384, and 0.75 gives 24575.25, stored as 24575.
  const int16* t = reinterpret_cast<const int16*>(b.GetBatch().pTexCoords);
  EXPECT_EQ((std::vector<int16>{16384, -16384, 32767, 0, 8192, 24575}), std::vector<int16>(t, t + 6));
  EXPECT_TRUE(b.GetBatch().bTexCoords);
  EXPECT_EQ(9, b.GetVertexCount() * 3);
}

TEST_F(HWBufferTest, VertexColoursFollowTheJoiningCopies) {
  CHWBuffer b(renderer.get());
  b.Begin(GL_TRIANGLES, true, nullptr, false, false);
  const std::vector<float> v = Strip(3, 0);
  const uint32 colours[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  ASSERT_EQ(1, b.AddPrimitive(v.data(), nullptr, nullptr, colours, 3, 0, GL_TRIANGLE_STRIP, nullptr, 0));
  // Without a colour array the last argument colours the whole strip. The first strip and its end
  // copy fill vertices 0 to 3. Two start copies then bring the second strip to vertex 6, so with
  // its end copy it has six grey entries, ten in all.
  ASSERT_EQ(1, b.AddPrimitive(v.data(), nullptr, nullptr, nullptr, 3, 0, GL_TRIANGLE_STRIP, nullptr, 0x80808080u));
  const uint32* c = b.GetColours();
  EXPECT_EQ((std::vector<uint32>{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u, 0x80808080u, 0x80808080u,
                                 0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u}),
            std::vector<uint32>(c, c + b.GetVertexCount()));
}

TEST_F(HWBufferTest, FlushDrawsGeneratedTrianglesInOneCallAfterTheBindCallback) {
  // The callback has to be a lambda without captures to pass as a plain function pointer, so its
  // counter is static. It is set to 0 for a repeated run in the same process.
  static int binds;
  binds = 0;
  renderer->SetColor(0xFF0000FFu, true);
  CHWBuffer b(renderer.get());
  b.Begin(CHWBuffer::GL_TRIANGLE_INDEX, false, [](CHWBuffer*) { ++binds; }, false, false);
  // Two squares as fans, screen pixels.
  const float a[12] = {4, 4, 0, 4, 20, 0, 20, 20, 0, 20, 4, 0};  // counter-clockwise on the screen
  const float c[12] = {40, 4, 0, 40, 20, 0, 56, 20, 0, 56, 4, 0};
  ASSERT_EQ(1, b.AddPrimitive(a, nullptr, nullptr, nullptr, 4, 0, GL_TRIANGLE_FAN, nullptr, 0));
  ASSERT_EQ(1, b.AddPrimitive(c, nullptr, nullptr, nullptr, 4, 0, GL_TRIANGLE_FAN, nullptr, 0));
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  EXPECT_TRUE(b.Flush());
  EXPECT_EQ(1, binds);
  // Two fans of two triangles give 12 indexes in a single call.
  EXPECT_EQ(1, GLRecorder::Get().Count("glDrawElements(4,12,")) << "drawn as GL_TRIANGLES";
  EXPECT_EQ(1, GLRecorder::Get().Count("glDraw"));
  EXPECT_EQ(0, b.GetOperation());
  Read();
  // The edges lie on whole pixels, so a square covers exactly 16 x 16 pixel centres and the count
  // can be tested for equality.
  EXPECT_EQ(2 * 16 * 16, CountColor(0xFF0000FFu));
  EXPECT_EQ(0xFF0000FFu, At(10, 10));
  EXPECT_NE(0xFF0000FFu, At(30, 10)) << "nothing between the squares";
  // An idle buffer draws nothing.
  GLRecorder::Get().Clear();
  // The flush before has closed the batch and set its operation to 0. Flushing again succeeds
  // without a draw call.
  EXPECT_TRUE(b.Flush());
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw"));
}

}  // namespace
