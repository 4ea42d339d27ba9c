// Road vertex buffers: vertex encoding, joining and chunking of the strips,
// the class ranges, the draw order and the failures.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/LinksVBO.h"
#include "platform_fixture.h"
#include "support/vbo_fakes.h"

using namespace vbo_test;

namespace {
// Builds road tiles in memory from short link lists, lets CLinksVBO encode them, and compares the
// bytes that reach a fake renderer with strips the test works out itself. MakeNode groups the
// LinkSpecs by class into a tile, Build runs Create and then Upload on it, and Decode turns the
// uploaded bytes back into points. Strip and Joined give the expected side from the outline code,
// so the tests check joining, offsets and the choice of links rather than the outline's shape. The
// one scene carries hidden layers, widths and modes from one build of a test to the next.
struct LinkSpec {
  int32 cls;
  std::vector<vec2i> points;
  uint8 flags = kLF_Visible;
  uint16 ext = 0;
  int32 lead = 0;  // points of the master's block before the link's own
};

class LinksVBOTest : public testing_platform::PlatformTest {
 protected:
  std::unique_ptr<TestNode> MakeNode(const recti& r, const std::vector<LinkSpec>& links, uint8 levelKind = 1) {
    std::unique_ptr<TestNode> n(new TestNode(r, levelKind, kTS_LoadRoads));
    CRoaTileData* roads = n->MakeRoads();
    // The map sorts the classes, while links of one class keep the order of the list; the expected
    // strips rely on that order.
    std::map<int32, std::vector<const LinkSpec*>> byClass;
    for (auto& l : links) byClass[l.cls].push_back(&l);
    for (auto& c : byClass) {
      CLink* out = roads->NewClassLinks(uint32(c.first), uint32(c.second.size()));
      for (size_t i = 0; i < c.second.size(); ++i) {
        const LinkSpec& s = *c.second[i];
        // With a lead the link starts inside its block: four points and a lead of 2 give a pointer
        // to the third point and a count of 2. The lead must not exceed the number of points, or
        // the unsigned subtraction wraps.
        out[i].m_pPoints = n->Points(s.points) + s.lead;
        out[i].m_uiNumPoints = uint16(s.points.size() - size_t(s.lead));
        out[i].m_flags = s.flags;
        out[i].m_extFlags = s.ext;
      }
    }
    return n;
  }
  CLinksVBO* Build(TestNode& n, bool expectOk = true) {
    CLinksVBO* v = new CLinksVBO(&scene, &n);
    n.SetVBO(kVBO_Roads, v);
    // Create's result is checked only here, so a test that wants a failure passes expectOk =
    // false. Upload runs in either case.
    EXPECT_EQ(expectOk, v->Create());
    v->Upload();
    return v;
  }
  // The strip of a polyline at a width as the outline computation gives it.
  std::vector<vec2i> Strip(const std::vector<vec2i>& pts, float width) {
    std::vector<vec2i> out(size_t(LineOutline::Capacity(int32(pts.size()))));
    int32 count = 0;
    scene.tables.SetWidths(0, width);
    EXPECT_TRUE(LineOutline::Outline2D(scene.tables, pts.data(), int32(pts.size()), count, out.data(), nullptr, false));
    // Outline2D counts one entry more than the strip is compared with, so the last one is dropped.
    out.resize(size_t(count - 1));
    return out;
  }
  // The vertices of an array's buffer back in map units x 32.
  std::vector<vec2i> Decode(const CLinksVBO& v, int32 array, const recti& r) {
    const std::vector<uint8>& b = renderer.Bytes(v.GetBufferId(array));
    std::vector<vec2i> out;
    for (size_t at = 0; at + size_t(v.GetStride()) <= b.size(); at += size_t(v.GetStride())) {
      if (v.IsCompact()) {
        int16 xy[2];
        std::memcpy(xy, &b[at], 4);
        // Compact vertices are 16-bit offsets from the tile's corner, moved down by 31744 = 992 x
        // 32 so that the range straddles zero. An x on the left edge is stored as -31744, and one
        // 1999 units further on as 1999 x 32 - 31744 = 32224, still below 32767.
        out.emplace_back(xy[0] + r.left * 32 + 31744, xy[1] + r.top * 32 + 31744);
      } else {
        float xy[2];
        std::memcpy(xy, &b[at], 8);
        out.emplace_back(int32(xy[0]) + r.left * 32, int32(xy[1]) + r.top * 32);
      }
    }
    return out;
  }
  // A copy of its last vertex follows each strip, and a copy of its first precedes each strip but
  // the first. The repeated vertices make triangles without area, so nothing shows between two
  // roads. Strips of 6 and 4 vertices give 7 + 6 = 13. No strip may be empty, as front() and
  // back() are read.
  static std::vector<vec2i> Joined(std::initializer_list<std::vector<vec2i>> strips) {
    std::vector<vec2i> out;
    for (auto& s : strips) {
      if (!out.empty()) out.push_back(s.front());
      out.insert(out.end(), s.begin(), s.end());
      out.push_back(s.back());
    }
    return out;
  }

  // Declared before the scene, which takes its address. The nodes are locals of the tests and so
  // are destroyed before both.
  FakeVBORenderer renderer;
  FakeVBOScene scene{&renderer};
};

}  // namespace

TEST_F(LinksVBOTest, VerticesAreCompactOnNarrowTilesAndJoinedIntoOneStrip) {
  // 1999 and 2000 pin the switch: 2000 is the first width here that gets the 8-byte float
  // vertices. The height stays at 1600, so only the width varies.
  struct Case {
    int32 width;
    bool compact;
  } cases[] = {{1600, true}, {1999, true}, {2000, false}, {3000, false}};
  for (const Case& c : cases) {
    const recti r(1060000, 4920000, 1060000 + c.width, 4921600);
    const std::vector<vec2i> a = {{r.left + 100, r.top + 200}, {r.left + 900, r.top + 700}, {r.left + 1500, r.top + 300}};
    const std::vector<vec2i> b = {{r.left + 50, r.top + 1500}, {r.left + 1550, r.top + 1400}};
    auto node = MakeNode(r, {{5, a}, {5, b}});
    CLinksVBO* v = Build(*node);
    EXPECT_EQ(c.compact, v->IsCompact()) << c.width;
    EXPECT_EQ(c.compact ? 4 : 8, v->GetStride());
    EXPECT_EQ(Joined({Strip(a, 24), Strip(b, 24)}), Decode(*v, CLinksVBO::kCasings, r)) << c.width;
    EXPECT_EQ(Joined({Strip(a, 14), Strip(b, 14)}), Decode(*v, CLinksVBO::kFills, r)) << c.width;
    EXPECT_EQ(0u, v->GetTotal(CLinksVBO::kMarked));
  }
}

TEST_F(LinksVBOTest, ClassRangesTunnelsAndWidths) {
  const recti r(1060000, 4920000, 1061600, 4921600);
  // The lines share length and direction, so their strips are expected to have the same vertex
  // count and one number can stand for each.
  auto line = [&](int32 y) { return std::vector<vec2i>{{r.left + 100, r.top + y}, {r.left + 1500, r.top + y}}; };
  const std::vector<LinkSpec> links = {{4, line(100), kLF_Visible | kLF_Tunnel}, {4, line(200)}, {7, line(300)},
                                       {2, line(400)}, {9, line(500)}, {8, line(600)}};
  scene.hidden.insert({0, 2});
  scene.widths[std::make_tuple(0, 9, 0)] = 0;  // class 9 without fill
  scene.widths[std::make_tuple(0, 8, 1)] = 0;  // class 8 without casing
  for (bool tunnelsShown : {true, false}) {
    if (tunnelsShown) scene.hidden.erase({0, 11});
    else scene.hidden.insert({0, 11});
    auto node = MakeNode(r, links);
    CLinksVBO* v = Build(*node);
    // a strip and its closing copy; every later strip of an array adds its leading copy
    const uint32 one = uint32(Strip(line(100), 24).size()) + 1;
    // Offsets accumulate from the tunnels at 11 down to class 0, so GetOffset(a, c) is where class
    // c ends and GetOffset(a, c + 1) is where it begins.
    auto range = [&](int32 a, int32 c) { return v->GetOffset(a, c) - v->GetOffset(a, c + 1); };
    EXPECT_EQ(tunnelsShown ? one : 0u, v->GetOffset(CLinksVBO::kCasings, 11));
    EXPECT_EQ(tunnelsShown ? one : 0u, v->GetOffset(CLinksVBO::kFills, 11));
    // the tunnel is drawn as its class when the tunnel layer is hidden
    EXPECT_EQ(tunnelsShown ? one + 1 : 2 * (one + 1), range(CLinksVBO::kCasings, 4));
    for (int32 a = 0; a < 3; ++a) EXPECT_EQ(0u, range(a, 2)) << a;  // hidden layer
    // Without tunnels class 9 opens the array and needs no leading copy. The casings' total is the
    // same either way: one + 3 * (one + 1) with tunnels, one + (one + 1) + 2 * (one + 1) without.
    EXPECT_EQ(tunnelsShown ? one + 1 : one, range(CLinksVBO::kCasings, 9));
    EXPECT_EQ(0u, range(CLinksVBO::kFills, 9));
    EXPECT_EQ(0u, range(CLinksVBO::kCasings, 8));
    // The count called one was measured at the casing's width, so for this fill only its presence
    // is checked.
    EXPECT_GT(range(CLinksVBO::kFills, 8), 0u);
    // classes follow each other from 10 down to 0 and end at the totals
    for (int32 a = 0; a < 3; ++a) {
      for (int32 c = 0; c < 11; ++c) EXPECT_LE(v->GetOffset(a, c + 1), v->GetOffset(a, c)) << a << " " << c;
      EXPECT_EQ(v->GetTotal(a), v->GetOffset(a, 0)) << a;
    }
  }
}

TEST_F(LinksVBOTest, MarkedLinksGoToTheirOwnCasingsWhileTheirLayerIsShown) {
  const recti r(1060000, 4920000, 1061600, 4921600);
  const std::vector<vec2i> p = {{r.left + 100, r.top + 100}, {r.left + 1500, r.top + 900}};
  for (bool shown : {true, false}) {
    if (shown) scene.hidden.erase({5, 3});
    else scene.hidden.insert({5, 3});
    auto node = MakeNode(r, {{3, p, kLF_Visible | kLF_Style}});
    CLinksVBO* v = Build(*node);
    // While the layer is shown the casing moves to the marked array and leaves the ordinary one
    // empty; hidden, it falls back. The fill stays put in both rounds. The 1 is the closing copy
    // of the only strip.
    EXPECT_EQ(shown ? 0u : 1 + Strip(p, 24).size(), v->GetTotal(CLinksVBO::kCasings));
    EXPECT_EQ(shown ? 1 + Strip(p, 24).size() : 0u, v->GetTotal(CLinksVBO::kMarked));
    EXPECT_EQ(1 + Strip(p, 14).size(), v->GetTotal(CLinksVBO::kFills));
  }
}

TEST_F(LinksVBOTest, DetailedTilesDrawMastersWithTheirWholeGeometryAndSkipSlaves) {
  const recti r(1060000, 4920000, 1061600, 4921600);
  const std::vector<vec2i> whole = {
      {r.left + 100, r.top + 100}, {r.left + 600, r.top + 300}, {r.left + 900, r.top + 900}, {r.left + 1400, r.top + 1000}};
  // The master's own part is the last 2 of the block's 4 points. The extension holds the 4 from
  // bit 5 up, next to the reversed flag.
  LinkSpec reversedMaster{6, whole, kLF_Visible, uint16(4 << 5 | kLX_Master | kLX_Reversed), 2};
  LinkSpec slave{6, {{r.left + 10, r.top + 1500}, {r.left + 1500, r.top + 1500}}, kLF_Visible, 0};
  auto node = MakeNode(r, {reversedMaster, slave}, 2);
  CLinksVBO* v = Build(*node);
  // One strip through all four points: more than the master's own two, and nothing of the second
  // link, which lacks kLX_Master.
  EXPECT_EQ(Joined({Strip(whole, 24)}), Decode(*v, CLinksVBO::kCasings, r));
}

TEST_F(LinksVBOTest, AStripCrossingTheChunkBoundaryIsDrawnFromBothChunks) {
  const recti r(1060000, 4920000, 1061600, 4921600);
  std::vector<vec2i> pts;
  // The points run in rows of 1400, 40 units apart. The last row is 39999 / 1400 = 28, so y ends
  // at 100 + 28 * 40 = 1220, inside the tile.
  for (int32 i = 0; i < 40000; ++i) pts.emplace_back(r.left + 100 + i % 1400, r.top + 100 + (i / 1400) * 40);
  auto node = MakeNode(r, {{6, pts}});
  CLinksVBO* v = Build(*node);
  const std::vector<vec2i> strip = Strip(pts, 24);
  ASSERT_GT(strip.size(), 65536u);
  // The strip must cross exactly one boundary, or the counts below would not hold.
  ASSERT_LT(strip.size(), 2 * 65536u - 8);
  const std::vector<vec2i> got = Decode(*v, CLinksVBO::kCasings, r);
  // The closing copy adds one vertex and the repeated pair two: a strip of 80000 would give 80003.
  ASSERT_EQ(strip.size() + 3, got.size());
  // the second chunk begins with the two vertices before it: a strip of its own
  EXPECT_EQ(got[65534], got[65536]);
  EXPECT_EQ(got[65535], got[65537]);
  // Leaving out the pair at 65536 and 65537 must give back the unbroken strip, so the split loses
  // no vertex.
  std::vector<vec2i> rest(got.begin(), got.begin() + 65536);
  rest.insert(rest.end(), got.begin() + 65538, got.end());
  EXPECT_EQ(Joined({strip}), rest);
  v->DrawLinks(1, 0);
  std::vector<std::pair<int32, int32>> casings;
  for (auto& d : renderer.draws)
    if (d.vbo == v->GetBufferId(CLinksVBO::kCasings)) casings.emplace_back(d.first, d.count);
  EXPECT_EQ((std::vector<std::pair<int32, int32>>{{0, 65536}, {65536, int32(got.size()) - 65536}}), casings);
}

TEST_F(LinksVBOTest, RenderLinksBuildsOnTheWorkerAndDrawsMajorRoadsLast) {
  ASSERT_TRUE(renderer.Start());
  const recti r(1060000, 4920000, 1061600, 4921600);
  auto line = [&](int32 y) { return std::vector<vec2i>{{r.left + 100, r.top + y}, {r.left + 1500, r.top + y}}; };
  // Class 0 stands first in the list, so the order expected below cannot come from the input.
  auto node = MakeNode(r, {{0, line(800)}, {5, line(700)}, {1, line(100), kLF_Visible | kLF_Tunnel}});
  CQTreeNode* list[] = {node.get()};
  // the node's first draw gives it its builders
  EXPECT_TRUE(CLinksVBO::RenderLinks(&scene, list, 1));
  ASSERT_NE(nullptr, node->GetVBO(kVBO_Areas));
  // The flag is already clear, so this one call also waited for the worker and the upload.
  EXPECT_EQ(0u, node->GetVBOBuildFlag(kVBO_Roads));
  const CLinksVBO* v = static_cast<CLinksVBO*>(node->GetVBO(kVBO_Roads));
  const uint32 cas = v->GetBufferId(CLinksVBO::kCasings), fill = v->GetBufferId(CLinksVBO::kFills);
  ASSERT_NE(0u, cas);
  std::vector<std::pair<uint32, uint32>> got;  // buffer, colour
  for (auto& d : renderer.draws) got.emplace_back(d.vbo, d.colour);
  // The colours tell the passes apart: the low byte is the class, and bits 16 to 23 are 0 for
  // casings, 1 for fills and 2 for tunnels. Each casing comes before its fill, so the fill ends up
  // on top.
  const std::vector<std::pair<uint32, uint32>> want = {
      {cas, 0xFF020000u}, {fill, 0xFF020000u},   // tunnels
      {cas, 0xFF000005u}, {fill, 0xFF010005u},   // group 0: classes 10..3
      {cas, 0xFF000000u}, {fill, 0xFF010000u}};  // class 0 last
  EXPECT_EQ(want, got);
  EXPECT_EQ(r, renderer.origin);
  EXPECT_TRUE(renderer.compactOrigin);
  // a second frame draws from the same buffers without building
  renderer.draws.clear();
  // Only the alpha changes, which shows that colours are fetched again for a frame while the
  // buffers are kept.
  scene.alpha = 0x80;
  EXPECT_TRUE(CLinksVBO::RenderLinks(&scene, list, 1));
  ASSERT_EQ(want.size(), renderer.draws.size());
  EXPECT_EQ(fill, renderer.draws.back().vbo);
  EXPECT_EQ(0x80010000u, renderer.draws.back().colour);
}

TEST_F(LinksVBOTest, ElevationModeAndOutlineFailures) {
  const recti r(1060000, 4920000, 1061600, 4921600);
  const std::vector<vec2i> p = {{r.left + 100, r.top + 100}, {r.left + 1500, r.top + 900}};
  scene.elevation = true;
  auto node = MakeNode(r, {{3, p}});
  CLinksVBO* v = Build(*node);
  // Create still reports success without an elevation tile, but the arrays stay empty.
  for (int32 a = 0; a < 3; ++a) EXPECT_EQ(0u, v->GetTotal(a));
  EXPECT_EQ(1, log->Count("Failed to find elevation tile for"));
  scene.elevation = false;
  // The second link has a single point, too few for an outline. The valid link before it does not
  // save the build: Create returns false for the tile.
  auto broken = MakeNode(r, {{3, p}, {3, {{r.left + 5, r.top + 5}}}});
  Build(*broken, false);
  EXPECT_EQ(1, log->Count("Compute margine points failed!"));
}
