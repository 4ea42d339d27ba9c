// Area vertex buffers: polygons and outlined lines, colours, index batches
// of at most 65532 with their bases, the batch list limit and stencil mode.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/AreasVBO.h"
#include "platform_fixture.h"
#include "support/vbo_fakes.h"

using namespace vbo_test;

namespace {
// One area as a test describes it. The triangles index into the ring, so they may name the closing
// point as well, and the dashes reach the area data only for types from 10 up.
struct AreaSpec {
  uint32 type;
  std::vector<vec2i> ring;  // closed: the last point repeats the first
  std::vector<uint16> triangles;
  uint8 borderLevel = 0;
  std::vector<vec2i> dashes = {};  // map units x 32, start and end pairs
};

// The layout of one vertex in the uploaded buffer: 12 bytes with the colour last. Vertices()
// copies raw bytes into it, so its size and field order must follow the buffer's.
struct Vertex {
  float x, y;
  uint32 colour;
};

class AreasVBOTest : public testing_platform::PlatformTest {
 protected:
  const recti r{1060000, 4920000, 1061600, 4921600};
  // Areas are grouped in a map by type, so they are set up in ascending type order, and in the
  // order given within a type. Expected vertex and index positions in the tests rest on this. A
  // null rect gives the fixture's own tile r.
  std::unique_ptr<TestNode> MakeNode(const std::vector<AreaSpec>& specs, uint16 status = kTS_LoadAreas,
                                     const recti* rect = nullptr) {
    std::unique_ptr<TestNode> n(new TestNode(rect ? *rect : r, 1, status));
    // The area data is constructed in place in memory from the node's arena, so it must not be
    // freed with a plain delete.
    void* mem = n->arena.Alloc(uint32(sizeof(CAraTileData)));
    CAraTileData* areas = new (mem) CAraTileData(&n->arena);
    n->SetAreas(areas);
    n->ownedAreas = areas;
    std::map<uint32, std::vector<const AreaSpec*>> byType;
    for (auto& s : specs) byType[s.type].push_back(&s);
    for (auto& t : byType) {
      CSMPAraData** list = areas->NewAreas(t.first, uint32(t.second.size()));
      for (size_t i = 0; i < t.second.size(); ++i) {
        const AreaSpec& s = *t.second[i];
        list[i]->m_pPoints = n->Points(s.ring);
        list[i]->m_numPoints = uint16(s.ring.size());
        for (uint16 k : s.triangles) list[i]->m_triangles.push_back(k);
        list[i]->m_borderLevel = s.borderLevel;
        // The cast holds only for types from 10 up; dashes given for a lower type are dropped.
        if (t.first >= 10)
          for (auto& d : s.dashes) static_cast<CBORAraData*>(list[i])->m_dashes.push_back(d);
      }
    }
    return n;
  }
  // Hands the buffer to the node first, then creates and uploads it, so that the fake renderer has
  // bytes to read back. The pointer returned is for looking only: the tests reach the same buffer
  // through the node and never delete it.
  CAreasVBO* Build(TestNode& n) {
    CAreasVBO* v = new CAreasVBO(&scene, &n);
    n.ReplaceVBO(kVBO_Areas, v);
    EXPECT_TRUE(v->Create());
    v->Upload();
    n.SetVBOBuildFlag(kVBO_Areas, 0);
    return v;
  }
  std::vector<Vertex> Vertices(const CAreasVBO& v) {
    const std::vector<uint8>& b = renderer.Bytes(v.GetBufferId(0));
    std::vector<Vertex> out(b.size() / 12);
    if (!out.empty()) std::memcpy(out.data(), b.data(), out.size() * 12);
    return out;
  }
  std::vector<uint16> Indexes(const CAreasVBO& v) {
    const std::vector<uint8>& b = renderer.Bytes(v.GetBufferId(1));
    std::vector<uint16> out(b.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), b.data(), b.size());
    return out;
  }
  // A closed rectangle of five points at an offset from the tile's corner, in map units. Only four
  // of them are distinct, which is why each polygon in these tests adds four vertices.
  std::vector<vec2i> Ring(int32 x, int32 y, int32 w, int32 h) {
    return {{r.left + x, r.top + y}, {r.left + x + w, r.top + y}, {r.left + x + w, r.top + y + h},
            {r.left + x, r.top + y + h}, {r.left + x, r.top + y}};
  }
  // The strip the outline computation makes (n as it counts).
  std::vector<vec2i> Strip(const std::vector<vec2i>& pts, float width, bool cameraUnits) {
    // The array is sized to the outline's upper bound, then cut to the count returned. That count
    // is one more than the vertices the buffer holds for the strip.
    std::vector<vec2i> out(size_t(LineOutline::Capacity(int32(pts.size()))));
    int32 count = 0;
    // This overwrites a width in the scene's own tables, which later calls on the same scene see.
    scene.tables.SetWidths(0, width);
    EXPECT_TRUE(LineOutline::Outline2D(scene.tables, pts.data(), int32(pts.size()), count, out.data(), nullptr,
                                       cameraUnits));
    out.resize(size_t(count));
    return out;
  }
  FakeVBORenderer renderer;
  FakeVBOScene scene{&renderer};
};
}  // namespace

// Type 3 is hidden and type 4 has no triangles, so neither adds anything: the 8 vertices are 4
// from each square of type 2. The second square's indexes start at 4, and its index 4, the closing
// point, becomes 4 + 0 = 4 rather than 8.
TEST_F(AreasVBOTest, PolygonsBecomeTileRelativeVerticesWithTheirTypesColour) {
  // the second square names its closing point, which is its first
  auto node = MakeNode({{2, Ring(100, 100, 400, 300), {0, 1, 2, 0, 2, 3}},
                        {2, Ring(800, 800, 100, 100), {0, 1, 2, 2, 3, 4}},
                        {3, Ring(0, 0, 50, 50), {0, 1, 2}},
                        {4, Ring(0, 0, 50, 50), {}}});
  scene.hidden.insert({3, 3});
  scene.alpha = 0x40;
  CAreasVBO* v = Build(*node);
  const std::vector<Vertex> vs = Vertices(*v);
  ASSERT_EQ(8u, vs.size());
  EXPECT_EQ(100.f * 32, vs[0].x);
  EXPECT_EQ(100.f * 32, vs[0].y);
  EXPECT_EQ(500.f * 32, vs[2].x);
  EXPECT_EQ(400.f * 32, vs[2].y);
  EXPECT_EQ(800.f * 32, vs[7].x);
  EXPECT_EQ(900.f * 32, vs[7].y);
  // The alpha set on the scene is the top byte, and the type, 2, shows in the lowest one.
  for (auto& x : vs) EXPECT_EQ(0x40100002u, x.colour);
  EXPECT_EQ((std::vector<uint16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 6, 7, 4}), Indexes(*v));
  // satellite imagery shown: nothing
  scene.satellite = true;
  // Building again on the same node replaces its first buffer, so v is not used after this.
  CAreasVBO* none = Build(*node);
  EXPECT_EQ(0u, none->GetVertexCount());
  EXPECT_FALSE(none->DrawAreas(0));
}

// Every case gets both a ring and dashes, so a case also shows that the source it does not use is
// ignored. For type 13 the border level decides: level 1 outlines the ring, level 0 the dashes.
TEST_F(AreasVBOTest, LineTypesAreOutlinedFromRingsOrDashes) {
  const std::vector<vec2i> ring = Ring(100, 100, 1000, 600);
  const std::vector<vec2i> dashes = {{(r.left + 100) * 32, (r.top + 900) * 32}, {(r.left + 400) * 32, (r.top + 900) * 32},
                                     {(r.left + 600) * 32, (r.top + 900) * 32}, {(r.left + 900) * 32, (r.top + 1000) * 32}};
  struct Case {
    uint32 type;
    uint8 level;
    bool fromDashes;  // in its own pass
    bool railwayPass;  // drawn a second time from its dashes
    uint32 colour;
  } cases[] = {{13, 1, false, false, 0xFFC0C0C0u}, {13, 0, true, false, 0xFF10000Du},
               {12, 0, false, false, 0xFF10000Cu}, {11, 0, false, true, 0xFF10000Bu}};
  for (const Case& c : cases) {
    auto node = MakeNode({{c.type, ring, {}, c.level, dashes}});
    CAreasVBO* v = Build(*node);
    const float w = scene.GetLineWidth(3, int32(c.type), 0);
    std::vector<std::vector<vec2i>> strips;
    if (c.fromDashes) {
      // Dashes are already multiplied by 32, hence the true for camera units; the ring is in plain
      // map units and passes false.
      strips.push_back(Strip({dashes[0], dashes[1]}, w, true));
      strips.push_back(Strip({dashes[2], dashes[3]}, w, true));
    } else {
      strips.push_back(Strip(ring, w, false));
    }
    if (c.railwayPass) {
      strips.push_back(Strip({dashes[0], dashes[1]}, w, true));
      strips.push_back(Strip({dashes[2], dashes[3]}, w, true));
    }
    std::vector<uint16> want;
    uint32 nv = 0;
    for (auto& s : strips) {
      const uint32 n = uint32(s.size());
      // Turns the strip into a triangle list, swapping the last two corners of odd triangles to
      // keep one winding. With a count of 5 there are 4 vertices and k runs over 0 and 1, giving 0
      // 1 2 and 1 3 2.
      for (uint32 k = 0; k + 3 < n; ++k) {
        want.push_back(uint16(nv + k));
        want.push_back(uint16(nv + k + (k % 2 ? 2 : 1)));
        want.push_back(uint16(nv + k + (k % 2 ? 1 : 2)));
      }
      nv += n - 1;
    }
    EXPECT_EQ(want, Indexes(*v)) << c.type << "/" << int(c.level);
    const std::vector<Vertex> vs = Vertices(*v);
    ASSERT_EQ(nv, vs.size());
    // The tile's corner is subtracted as integers before the cast. At 32 units a step the absolute
    // coordinates are past 2^24, where a float no longer holds every integer, while the difference
    // is small enough to be exact.
    EXPECT_EQ(float(strips[0][1].x - r.left * 32), vs[1].x);
    EXPECT_EQ(float(strips[0][1].y - r.top * 32), vs[1].y);
    EXPECT_EQ(c.colour, vs[0].colour);
    if (c.railwayPass) {
      // The second pass comes after the ring's strip, so the last vertex carries its colour, that
      // of type 15 and not 11.
      EXPECT_EQ(0xFF10000Fu, vs.back().colour);
    }
  }
}

TEST_F(AreasVBOTest, IndexBatchesCloseAt65532AndCountFromTheirBase) {
  // a polygon of k indexes over three vertices
  auto poly = [&](uint32 k) {
    // All k indexes are valid but name only corners 0 to 2; the area still adds four vertices. The
    // second bases follow: two areas before the new batch give 8, three give 12.
    AreaSpec s{1, Ring(10, 10, 100, 100), std::vector<uint16>(k, 0)};
    for (uint32 i = 0; i < k; ++i) s.triangles[i] = uint16(i % 3);
    return s;
  };
  struct Case {
    std::vector<uint32> sizes;
    uint32 secondBatchAt;  // index where the second batch's first index lies
    uint32 secondBase;     // its base vertex
  } cases[] = {
      {{30000, 30000, 6000}, 65532, 8},  // 66000 would pass: closed with 5532 zeros
      {{30000, 30000, 5532, 3}, 65532, 12},  // exactly 65532 stays; the next begins the new batch
      {{30000, 30000, 5532}, 0, 0},          // one full batch
  };
  for (const Case& c : cases) {
    std::vector<AreaSpec> specs;
    for (uint32 k : c.sizes) specs.push_back(poly(k));
    auto node = MakeNode(specs);
    CAreasVBO* v = Build(*node);
    const std::vector<uint16> idx = Indexes(*v);
    // A zero marks the case that must stay in one batch.
    if (!c.secondBatchAt) {
      EXPECT_EQ(1, v->GetBatchCount());
      EXPECT_EQ(65532u, idx.size());
      continue;
    }
    ASSERT_EQ(2, v->GetBatchCount());
    EXPECT_EQ(c.secondBase, v->GetBatchBase(1));
    ASSERT_EQ(c.secondBatchAt + c.sizes.back(), idx.size());
    // Checks the padding. With three areas it runs from 60000 to 65531; with four, the third area
    // fills the batch exactly, the start is 65532 and the loop has nothing to check.
    for (uint32 i = 60000 + (c.sizes.size() == 4 ? 5532 : 0); i < c.secondBatchAt; ++i) ASSERT_EQ(0, idx[i]) << i;
    // the new batch's indexes are relative to its base
    EXPECT_EQ(0, idx[c.secondBatchAt]);
    EXPECT_EQ(1, idx[c.secondBatchAt + 1]);
    EXPECT_EQ(2, idx[c.secondBatchAt + 2]);
    // The renderer is shared by the cases, so draws recorded for an earlier one are dropped before
    // counting.
    renderer.draws.clear();
    EXPECT_TRUE(v->DrawAreas(0));
    ASSERT_EQ(2u, renderer.draws.size());
    EXPECT_EQ(0, renderer.draws[0].first);
    EXPECT_EQ(65532, renderer.draws[0].count);
    EXPECT_EQ(0, renderer.draws[0].base);
    EXPECT_EQ(65532, renderer.draws[1].first);
    EXPECT_EQ(int32(c.sizes.back()), renderer.draws[1].count);
    EXPECT_EQ(int32(c.secondBase), renderer.draws[1].base);
    EXPECT_EQ(12, renderer.draws[1].stride);
  }
  EXPECT_EQ(0, log->Count("m_nCurrentOffsetLQ"));
}

// Each area fills a batch by itself, so the 101st would need a batch past the limit of 100. It is
// left out whole, vertices included: 100 * 4 = 400 remain, and the last batch's base is 99 * 4 =
// 396. What was built before it is still drawn.
TEST_F(AreasVBOTest, AFullBatchListLeavesLaterAreasOutWithAnError) {
  std::vector<AreaSpec> specs;
  for (int i = 0; i < 101; ++i) {
    AreaSpec s{1, Ring(10, 10, 100, 100), std::vector<uint16>(65532, 0)};
    for (uint32 k = 0; k < 65532; ++k) s.triangles[k] = uint16(k % 3);
    specs.push_back(std::move(s));
  }
  auto node = MakeNode(specs);
  CAreasVBO* v = Build(*node);
  EXPECT_EQ(100, v->GetBatchCount());
  EXPECT_EQ(100u * 65532, v->GetIndexCount());
  EXPECT_EQ(400u, v->GetVertexCount());
  EXPECT_EQ(1, log->Count("later items left out"));
  EXPECT_TRUE(v->DrawAreas(0));
  EXPECT_EQ(100u, renderer.draws.size());
  EXPECT_EQ(396, renderer.draws.back().base);
  EXPECT_EQ(0, log->Count("m_nCurrentOffsetLQ"));
}

TEST_F(AreasVBOTest, StencilModeKeepsEachTileOutsideTheTilesDrawnBefore) {
  // Both tiles share their top left corner, so the small one covers a quarter of the big one and
  // the two overlap.
  const recti left(1060000, 4920000, 1061600, 4921600), big(1060000, 4920000, 1063200, 4923200);
  auto a = MakeNode({{1, Ring(10, 10, 100, 100), {0, 1, 2}}}, kTS_LoadAreas, &left);
  auto b = MakeNode({{1, Ring(10, 10, 100, 100), {0, 1, 2}}}, kTS_LoadAreas | kTS_InPlaceOfChildren, &big);
  Build(*a);
  Build(*b);
  CQTreeNode* list[] = {a.get(), b.get()};
  for (bool lowLevel : {false, true}) {
    renderer.events.clear();
    renderer.draws.clear();
    scene.levels = lowLevel ? 2 : 8;  // level 0 < 8 - 2; not below 2 - 2
    EXPECT_TRUE(CAreasVBO::RenderAreas(&scene, list, 2));
    std::vector<std::string> stencil;
    // Only the stencil, quad and colour events are compared; the others, such as the closing
    // reset, are left out of the sequence.
    for (auto& e : renderer.events)
      if (e.compare(0, 7, "stencil") == 0 || e.compare(0, 4, "quad") == 0 || e.compare(0, 6, "colour") == 0)
        stencil.push_back(e);
    if (lowLevel) {
      EXPECT_TRUE(stencil.empty());
    } else {
      // The big tile's steps come first, as it is last in the list: its quad is 3200 * 32 = 102400
      // wide, the small one's 1600 * 32 = 51200. Each quad lies between the two changes of the
      // colour writes.
      const std::vector<std::string> want = {
          "stencil begin",
          "stencil 1 1 1", "stencil 0 2 1", "colour writes 00", "quad 102400 102400", "colour writes 10",
          "stencil 1 1 1", "stencil 0 2 1", "colour writes 00", "quad 51200 51200", "colour writes 10",
          "stencil 0 0 0", "stencil end"};
      EXPECT_EQ(want, stencil);
    }
    // the last of the list is drawn first
    ASSERT_EQ(2u, renderer.draws.size());
    EXPECT_EQ(b->GetVBO(kVBO_Areas) ? static_cast<CAreasVBO*>(b->GetVBO(kVBO_Areas))->GetBufferId(0) : 0u,
              renderer.draws[0].vbo);
    // The reset must come last in both modes, with or without stencil steps.
    EXPECT_EQ("reset", renderer.events.back());
  }
}

// Create still succeeds here, as Build expects it to; the missing elevation tile shows only as an
// empty buffer, a draw that returns false and one log entry.
TEST_F(AreasVBOTest, ElevationModeBuildsNothing) {
  scene.elevation = true;
  auto node = MakeNode({{1, Ring(10, 10, 100, 100), {0, 1, 2}}});
  CAreasVBO* v = Build(*node);
  EXPECT_EQ(0u, v->GetVertexCount());
  EXPECT_FALSE(v->DrawAreas(0));
  EXPECT_EQ(1, log->Count("Failed to find elevation tile for"));
}
