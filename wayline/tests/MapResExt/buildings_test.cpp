// The buildings resource over the test town's buildings section and tile
// buildings blocks: the dataset's keys, outline buildings and the textured
// landmark as loaded, the outline layer's effect on what is held, broken
// records, drawing strips and edges, visibility, culling, drawing, context
// loss with the texture read again, and the building vertex buffers fed
// from the loaded outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/MapResExt/Buildings.h"
#include "Engine/MapResExt/StringUncompressor.h"
#include "MapWriter.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"
#include "support/buildings_resext_scene.h"
#include "support/resext_scene.h"
#include "support/vbo_fakes.h"

namespace {

using mapwriter::Bytes;

using BuildingScene = wayline_test::BuildingsResExtScene;

// The shared fixture for the building tests. NodeData objects are locals of a test body, so their
// items are freed before the datasets kept here. scene is declared ahead of datasets and therefore
// outlives them too; keep that order if members are added.
class BuildingsTest : public testing_platform::PlatformTest {
 protected:
  // Built on first use and kept for the whole run, so the tests share one town. It is const: a
  // test that needs a damaged landmark or outline copies it first and alters the copy.
  static const mapwriter::Town& Town() {
    static mapwriter::Town* town = [] {
      mapwriter::TownOptions o;
      o.buildings = true;
      return new mapwriter::Town(o);
    }();
    return *town;
  }
  // Runs the section loader over bytes in memory. The outcome goes into ok, which the next call
  // overwrites, so check it before loading another section. Whatever pointer comes back is stored
  // in datasets, also after a failed load, and callers must not delete it.
  CBuildingDataset* Dataset(const Bytes& section) {
    tq7PBinMem s(const_cast<uint8*>(section.data()), uint32(section.size()));
    CBuildingDataset* d = nullptr;
    ok = CBuildingDataset::LoadBuildingsRes(nullptr, &s, uint32(section.size()), d);
    datasets.emplace_back(d);
    return d;
  }
  CBuildingDataset* TownDataset() { return Dataset(Town().blocks.buildings); }
  // Loads through the fixture's scene, so switches such as scene.outlines and scene.variant have
  // to be set before this call. Loading again into the same node adds to what it already holds.
  bool Load(CBuildingDataset* d, const Bytes& block, TBuildingNodeData& node) {
    return d->LoadTileBlock(&scene, block.data(), uint32(block.size()), node);
  }
  static uint32 Tile(uint32 c, uint32 r) { return mapwriter::MakeTileId(c, r, 6); }
  // at() throws for a tile the town has no block for, so a wrong tile number ends the test instead
  // of loading an empty block.
  const Bytes& Block(uint32 c, uint32 r) { return Town().buildingBlocks.at(Tile(c, r)); }
  // Left and Top are the corner of the buildings rectangle. Records are written relative to it,
  // while the loaded rectangles are absolute, so the tests pass it to the writer and add it to
  // expected values.
  int32 Left() const { return Town().buildingsRect[0]; }
  int32 Top() const { return Town().buildingsRect[1]; }

  BuildingScene scene;
  bool ok = false;
  std::vector<std::unique_ptr<CBuildingDataset>> datasets;
};

// Node data that frees its items when it leaves scope, which keeps a failed ASSERT from leaking
// them.
struct NodeData : TBuildingNodeData {
  ~NodeData() { CBuildingDataset::FreeNodeData(this); }
  std::vector<int32> Types() const {
    std::vector<int32> t;
    for (uint32 i = 0; i < count; ++i) t.push_back(items[i]->GetType());
    return t;
  }
  // The casts here and in Landmark are unchecked. They fit type 1 and type 3 items respectively,
  // so compare Types() first when the content of a tile is in doubt.
  CBuildingOutlineItem* Outline(uint32 i) { return static_cast<CBuildingOutlineItem*>(items[i]); }
  C3DLandmarkItem_v2* Landmark(uint32 i) { return static_cast<C3DLandmarkItem_v2*>(items[i]); }
};

TEST_F(BuildingsTest, SectionGivesTheRectangleAndSortedKeys) {
  EXPECT_TRUE(Town().blocks.flags & 0x10);
  CBuildingDataset* d = TownDataset();
  ASSERT_TRUE(ok);
  EXPECT_EQ(recti(Left(), Top(), Town().buildingsRect[2], Town().buildingsRect[3]), d->GetRect());
  ASSERT_EQ(3u, d->Keys().size());
  EXPECT_EQ(10u, d->Keys()[0].key);
  EXPECT_EQ(20u, d->Keys()[1].key);
  EXPECT_EQ(30u, d->Keys()[2].key);
  EXPECT_NE(nullptr, d->FindKey(20));
  EXPECT_TRUE(d->HasSettings());
  EXPECT_EQ(std::u16string(u"Building dataset map 0"), std::u16string(d->GetDisplayName().GetString()));
  // the rectangle alone: no keys
  CBuildingDataset* bare = Dataset(mapwriter::BuildingsSection(1, 2, 3, 4, {}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(0u, bare->Keys().size());
  // cut inside the rectangle, or inside a key
  for (size_t cut : {size_t(10), Town().blocks.buildings.size() - 1}) {
    // A cut of 10 bytes ends within the first fields; a cut of size - 1 takes one byte off the
    // last key.
    Bytes shortened(Town().blocks.buildings.begin(), Town().blocks.buildings.begin() + cut);
    shortened.back() |= 0x03;  // a key announcing more bytes than are left
    Dataset(shortened);
    EXPECT_FALSE(ok) << cut;
  }
  // One line for each of the two cuts. The section without keys was accepted and adds none.
  EXPECT_EQ(2, log->Count("Invalid building content for map : 0"));
}

TEST_F(BuildingsTest, OutlineBuildingsKeepPointsFromTheirRectangle) {
  CBuildingDataset* d = TownDataset();
  NodeData node;
  ASSERT_TRUE(Load(d, Block(42, 18), node));
  ASSERT_EQ((std::vector<int32>{1, 1, 1}), node.Types());
  EXPECT_TRUE(node.flags & TBuildingNodeData::kOutlinesLoaded);
  const auto& houses = Town().outlines.at(Tile(42, 18));
  for (uint32 i = 0; i < 3; ++i) {
    CBuildingOutlineItem* item = node.Outline(i);
    ASSERT_EQ(int32(houses[i].size()), item->GetPolygonCount());
    // The expected rectangle is worked out afresh from the points that were written, over all
    // polygons of the house, starting from the extremes so that the first point replaces them.
    int32 l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    uint16 highest = 0;
    for (auto& p : houses[i])
      for (auto& pt : p.points) {
        l = std::min(l, pt.first), r = std::max(r, pt.first), t = std::min(t, pt.second), b = std::max(b, pt.second);
        // Heights are scaled by 1.636364 and rounded to whole units: 22 becomes 36. The building
        // keeps the largest result among its polygons.
        highest = std::max<uint16>(highest, uint16(std::lround(p.height * 1.636364)));
      }
    EXPECT_EQ(recti(l, t, r, b), item->GetRect()) << i;
    EXPECT_EQ(highest, item->GetHighest()) << i;
    for (int32 k = 0; k < item->GetPolygonCount(); ++k) {
      const TBuildingPolygon& poly = item->GetPolygons()[k];
      ASSERT_EQ(houses[i][k].points.size(), poly.pointCount);
      for (uint32 n = 0; n < poly.pointCount; ++n) {
        // Points are stored as x, y pairs relative to the building's own rectangle, not to the
        // map. Point n sits at 2n and 2n + 1, and adding the rectangle's left and top gives back
        // the map position.
        EXPECT_EQ(houses[i][k].points[n].first - l, poly.points[2 * n]) << i << " " << k << " " << n;
        EXPECT_EQ(houses[i][k].points[n].second - t, poly.points[2 * n + 1]) << i << " " << k << " " << n;
      }
    }
  }
  // the roofed block: its triangles name top vertices
  const TBuildingPolygon& roofed = node.Outline(0)->GetPolygons()[0];
  ASSERT_EQ(6u, roofed.indexCount);
  // Point k of a footprint owns two vertices, 2k at the bottom and 2k + 1 at the top. The roof
  // triangles 0 1 2 and 0 2 3 are therefore held as 1 3 5 and 1 5 7.
  EXPECT_EQ((std::vector<uint16>{1, 3, 5, 1, 5, 7}), std::vector<uint16>(roofed.indices, roofed.indices + 6));
  EXPECT_EQ(0u, node.Outline(1)->GetPolygons()[0].indexCount);
  // the second part of house 2 lies left of the first: the first part's
  // points moved right by the difference (30)
  EXPECT_EQ(30, node.Outline(2)->GetPolygons()[0].points[0]);
}

TEST_F(BuildingsTest, HiddenOutlineLayerKeepsOnlyLandmarksAndTurningItOnAddsOutlinesAfterThem) {
  CBuildingDataset* d = TownDataset();
  mapwriter::LandmarkModel model = Town().landmark;
  const Bytes landmark = mapwriter::LandmarkRecord(model);
  const Bytes house = mapwriter::OutlineRecord(Town().outlines.at(Tile(42, 18))[1], Left(), Top());
  // Outlines and landmarks alternate in the block, so the order 3, 3, 1, 1 further down can't come
  // from the block's own order.
  const Bytes block = mapwriter::TileBuildingsBlock({{1, house}, {3, landmark}, {1, house}, {3, landmark}});
  NodeData node;
  scene.outlines = false;
  ASSERT_TRUE(Load(d, block, node));
  EXPECT_EQ((std::vector<int32>{3, 3}), node.Types());
  EXPECT_FALSE(node.flags & TBuildingNodeData::kOutlinesLoaded);
  EXPECT_FALSE(CBuildingDataset::NeedsNodeReload(&scene, &node));
  // The address is remembered to show that the later load and the dropping of outlines leave the
  // landmark item in place. An item made anew would lose whatever had been attached to the old
  // one.
  C3DLandmarkItem_v2* first = node.Landmark(0);
  scene.outlines = true;
  ASSERT_TRUE(CBuildingDataset::NeedsNodeReload(&scene, &node));
  // The second load runs over the same block and node. The landmarks are already there and are not
  // added twice; the two outlines go behind them.
  ASSERT_TRUE(Load(d, block, node));
  EXPECT_EQ((std::vector<int32>{3, 3, 1, 1}), node.Types());
  EXPECT_EQ(first, node.Landmark(0));
  EXPECT_FALSE(CBuildingDataset::NeedsNodeReload(&scene, &node));
  EXPECT_FALSE(CBuildingDataset::DropOutlines(&scene, &node));  // layer still shown
  scene.outlines = false;
  // Works because outlines stand behind the landmarks: taking them off leaves the front of the
  // list as it was. The loaded flag goes as well, so that showing the layer again asks for a new
  // load.
  ASSERT_TRUE(CBuildingDataset::DropOutlines(&scene, &node));
  EXPECT_EQ((std::vector<int32>{3, 3}), node.Types());
  EXPECT_EQ(first, node.Landmark(0));
  EXPECT_FALSE(node.flags & TBuildingNodeData::kOutlinesLoaded);
}

TEST_F(BuildingsTest, PolygonsWithoutPointsOrWithOnePointLoad) {
  CBuildingDataset* d = TownDataset();
  mapwriter::OutlinePolygon none, one, two;
  // This point lies right of and below both points of the other polygon. Were it counted, the
  // rectangle would reach to 500, 700 instead of 450, 650.
  one.points = {{Left() + 500, Top() + 700}};
  two.points = {{Left() + 400, Top() + 600}, {Left() + 450, Top() + 650}};
  NodeData node;
  ASSERT_TRUE(Load(d, mapwriter::TileBuildingsBlock({{1, mapwriter::OutlineRecord({none, none}, Left(), Top())},
                                                      {1, mapwriter::OutlineRecord({one, two}, Left(), Top())}}),
                   node));
  ASSERT_EQ(2u, node.count);
  EXPECT_EQ(2, node.Outline(0)->GetPolygonCount());
  // the one-point polygon is not part of the rectangle, but kept from it
  EXPECT_EQ(recti(Left() + 400, Top() + 600, Left() + 450, Top() + 650), node.Outline(1)->GetRect());
  // 500 - 400 and 700 - 600: the lone point is still stored relative to the corner the two-point
  // polygon gave.
  EXPECT_EQ(100, node.Outline(1)->GetPolygons()[0].points[0]);
  EXPECT_EQ(100, node.Outline(1)->GetPolygons()[0].points[1]);
  EXPECT_TRUE(node.Outline(1)->Prepare());
  EXPECT_EQ(8u, node.Outline(1)->GetPolygons()[0].indexCount);  // 3 + 6 - 1
}

TEST_F(BuildingsTest, EmptyBlockHasNoDataOffsetAndNoItems) {
  CBuildingDataset* d = TownDataset();
  NodeData node;
  ASSERT_TRUE(Load(d, Block(42, 19), node));
  // An offset of -1 stands for no data, and no item array is allocated, so items must not be read
  // without looking at count.
  EXPECT_EQ(-1, node.dataOffset);
  EXPECT_EQ(0u, node.capacity);
  EXPECT_EQ(nullptr, node.items);
}

// One bad record makes the load of the tile fail as a whole: no items, a count of zero and no
// flags stay behind, even when a good record came before it. Each case damages a copy of valid
// town data in one respect.
TEST_F(BuildingsTest, BrokenRecordsFailTheWholeTile) {
  CBuildingDataset* d = TownDataset();
  const auto& houses = Town().outlines.at(Tile(42, 18));
  Bytes house = mapwriter::OutlineRecord(houses[0], Left(), Top());
  mapwriter::LandmarkModel wideFace = Town().landmark;
  // Valid indexes run from 0 to 7, so 8 is the first one out of range.
  wideFace.faces[0].indices[2] = 8;  // the model has 8 vertices
  mapwriter::LandmarkModel wideMask = Town().landmark;
  wideMask.width = 32;  // the picture has 16 columns
  // 32 columns by 16 rows at one bit each make 64 bytes. The mask itself is complete, so the case
  // fails on the size of the picture and not on missing mask data.
  wideMask.maskBits.assign(64, 0xFF);
  mapwriter::LandmarkModel far = Town().landmark;
  far.vertices[3][0] = 1 << 28;  // beyond any map
  mapwriter::LandmarkModel huge = Town().landmark;
  // One byte more than the buffer holds, the smallest picture that has to be refused.
  huge.jpeg.assign(tq7Platform::GetScratchBufferSize(1) + 1, 0);
  std::vector<mapwriter::OutlinePolygon> badRoof = houses[0];
  badRoof[0].roof[4] = 4;  // four points
  std::vector<mapwriter::OutlinePolygon> partRoof = houses[0];
  // Two indexes can't form a triangle; the length of a roof list has to be a multiple of three.
  partRoof[0].roof.resize(2);
  Bytes manyItems;
  // A count of a million with eight bytes behind it. The loader has to compare the count with the
  // bytes left before it allocates anything by it.
  mapwriter::PutCompactU(manyItems, 1000000);
  manyItems.insert(manyItems.end(), 8, 1);
  struct Case {
    const char* name;
    Bytes block;
    // Part of the message expected in the log. An empty string means that no particular line is
    // looked for, as with the cut record.
    const char* line;
    // The number at the end of the closing failure line. It differs by the stage that gave up: 0
    // for the item count, 4 for an unknown type, 6 for a record that can't be read.
    int32 code;
  } cases[] = {
      {"type 2", mapwriter::TileBuildingsBlock({{1, house}, {2, house}}),
       "CBuildingDataset::LoadNodeData() Invalid building type: 2", 4},
      {"cut record", [&] {
         Bytes b = mapwriter::TileBuildingsBlock({{1, house}});
         b.resize(b.size() - 3);
         return b;
       }(),
       "", 6},
      {"roof index", mapwriter::TileBuildingsBlock({{1, house}, {1, mapwriter::OutlineRecord(badRoof, Left(), Top())}}),
       "Building roof index 4 beyond the polygon's 4 points", 6},
      {"roof of two indexes", mapwriter::TileBuildingsBlock({{1, mapwriter::OutlineRecord(partRoof, Left(), Top())}}),
       "Building roof of 2 indexes, not whole triangles", 6},
      {"face index", mapwriter::TileBuildingsBlock({{3, mapwriter::LandmarkRecord(wideFace)}}),
       "Landmark face index 8 beyond the model's 8 vertices", 6},
      {"mask wider than the picture", mapwriter::TileBuildingsBlock({{3, mapwriter::LandmarkRecord(wideMask)}}),
       "Landmark texture decoded to 16 x 16, 32 x 16 expected", 6},
      {"vertex far out", mapwriter::TileBuildingsBlock({{3, mapwriter::LandmarkRecord(far)}}),
       "Landmark vertex out of range", 6},
      {"texture beyond the work buffer", mapwriter::TileBuildingsBlock({{3, mapwriter::LandmarkRecord(huge)}}),
       "do not fit the work buffer", 6},
      {"count beyond the block", manyItems, "cannot hold 1000000 items", 0},
  };
  for (auto& c : cases) {
    // The log is emptied for each case, so a count of one below belongs to this case and not to an
    // earlier one.
    log->lines.clear();
    NodeData node;
    EXPECT_FALSE(Load(d, c.block, node)) << c.name;
    EXPECT_EQ(nullptr, node.items) << c.name;
    EXPECT_EQ(0u, node.count) << c.name;
    EXPECT_EQ(0u, node.flags) << c.name;
    if (*c.line) {
      EXPECT_EQ(1, log->Count(c.line)) << c.name;
    }
    EXPECT_EQ(1, log->Count("Building subtile loading failed: " + std::to_string(c.code))) << c.name;
  }
}

TEST_F(BuildingsTest, LandmarkFacesColoursTextureAndBounds) {
  CBuildingDataset* d = TownDataset();
  NodeData node;
  scene.outlines = false;
  ASSERT_TRUE(Load(d, Block(43, 18), node));
  ASSERT_EQ(std::vector<int32>{3}, node.Types());
  C3DLandmarkItem_v2* lm = node.Landmark(0);
  const mapwriter::LandmarkModel& m = Town().landmark;
  // 40 x 1.636364 is 65.45, kept as 65.
  const int32 x0 = m.dx + Left(), y0 = m.dy + Top(), top = 65;  // 40 x 1.636364
  EXPECT_EQ(recti(x0, y0, x0 + 60, y0 + 60), lm->GetRect());
  const CIndexedGroup<int>& g = lm->GetModel();
  // The box holds the low corner and then the high corner, with height as the middle value of
  // each: x, height, y.
  EXPECT_EQ((std::vector<int>{x0, 0, y0, x0 + 60, top, y0 + 60}), std::vector<int>(g.box, g.box + 6));
  // The sphere's height is 65 >> 1 = 32. Its last value is half the box diagonal: the root of 60²
  // + 65² + 60² is about 106.9, cut to 106 and halved to 53.
  EXPECT_EQ((std::vector<int>{x0, top >> 1, y0, int(std::sqrt(60.0 * 60 + 65 * 65 + 60 * 60)) >> 1}),
            std::vector<int>(g.sphere, g.sphere + 4));
  ASSERT_EQ(8u, lm->GetVertexCount());
  // Six numbers are stored for a vertex, so vertex 3 starts at 18. Its position comes first, in
  // the order x, height, y, and doubled; the box and the rectangle hold undoubled values.
  EXPECT_EQ(2 * (x0 + 60), lm->GetVertices()[3 * 6]);
  EXPECT_EQ(2 * top, lm->GetVertices()[3 * 6 + 1]);
  EXPECT_EQ(2 * (y0 + 60), lm->GetVertices()[3 * 6 + 2]);
  ASSERT_EQ(5u, g.faceCount);
  struct Face {
    // Opacity is in the separate alpha field and must not be read from the top byte of colour.
    // That byte is FF where the byte below it has its top bit set, as in FFF80000, and 00
    // otherwise, as in 0000FC00. The fourth face has alpha 0 and a top byte of FF.
    uint32 colour;
    uint8 alpha, flag;
  } faces[5] = {{0xFFF80000u, 255, 0}, {0x0000FC00u, 255, 0}, {0x000000F8u, 255, 0}, {0xFFF8FCF8u, 0, 1},
                {0xFF808080u, 255, 0}};
  for (uint32 f = 0; f < 5; ++f) {
    EXPECT_EQ(faces[f].colour, g.faces[f].colour) << f;
    EXPECT_EQ(faces[f].alpha, g.faces[f].alpha) << f;
    EXPECT_EQ(faces[f].flag, g.faces[f].flag) << f;
    EXPECT_EQ(-1, g.faces[f].minusOne);
    EXPECT_EQ(256, g.faces[f].word256);
    ASSERT_EQ(4u, g.faces[f].GetIndexCount());
    EXPECT_FLOAT_EQ(1.0f, g.faces[f].texCoords[1 + 2]);  // 256 / (16 x 16)
  }
  EXPECT_FLOAT_EQ(1.0f, g.faces[4].normal[1]);
  uint32 n = 0;
  // The table cuts a four-cornered face into two triangles that share corner 0. The first argument
  // chooses between two tables of opposite winding, and n receives the number of entries.
  const uint16* fan = lm->GetFanTable(0, n);
  EXPECT_EQ((std::vector<uint16>{0, 1, 2, 0, 2, 3}), std::vector<uint16>(fan, fan + n));
  fan = lm->GetFanTable(1, n);
  EXPECT_EQ((std::vector<uint16>{0, 2, 1, 0, 3, 2}), std::vector<uint16>(fan, fan + n));
  // the picture: red left, blue right; the mask shows the top half
  ASSERT_TRUE(lm->HasMask());
  ASSERT_EQ(16, g.image.GetWidth());
  // Pixels are 16 bits wide, but rows are stepped by GetLineSize in bytes, so the row offset is
  // added before the cast. Red is in the top five bits, blue in bits 1 to 5, and bit 0 carries the
  // mask.
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint16*>(g.image.GetBits() + y * g.image.GetLineSize())[x];
  };
  EXPECT_EQ(1, pixel(2, 2) & 1);
  // Full red is 31. The picture has been through JPEG, which does not keep exact values, so 28 and
  // above is accepted.
  EXPECT_GE(pixel(2, 2) >> 11, 28);  // red
  EXPECT_EQ(0, pixel(13, 13) & 1);
  EXPECT_GE((pixel(13, 13) >> 1) & 31, 28);  // blue, one bit up
  EXPECT_LE(pixel(13, 13) >> 11, 3);
}

TEST_F(BuildingsTest, OutlineStripsAndEdges) {
  struct Case {
    const char* name;
    uint16 points;
    // Point indexes, three to a triangle; an empty list leaves the roof to be made from the
    // footprint.
    std::vector<uint16> roof;
    // Walls come first: an extra 1, then top and bottom of each point, closed by 1 0. For the
    // square that is 1 1 0 3 2 5 4 7 6 1 0. A roof made from the footprint goes in from both ends,
    // points 0 3 1 2, hence 1 7 3 5. Repeated indexes give triangles without area, which join the
    // pieces of the strip.
    std::vector<uint16> strip;
  } cases[] = {
      {"square, no roof", 4, {}, {1, 1, 0, 3, 2, 5, 4, 7, 6, 1, 0, 1, 1, 7, 3, 5, 5, 5}},
      {"triangle, no roof", 3, {}, {1, 1, 0, 3, 2, 5, 4, 1, 0, 1, 1, 5, 3, 3}},
      {"second triangle on the last edge", 4, {0, 1, 2, 2, 1, 3},
       {1, 1, 0, 3, 2, 5, 4, 7, 6, 1, 0, 0, 0, 1, 1, 3, 5, 7, 7, 7}},
      {"second triangle on the last vertex", 4, {0, 1, 2, 0, 2, 3},
       {1, 1, 0, 3, 2, 5, 4, 7, 6, 1, 0, 0, 0, 1, 1, 3, 5, 5, 1, 7, 7, 7}},
      {"second triangle apart", 6, {0, 1, 2, 3, 4, 5},
       {1, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 1, 0, 0, 0, 1, 1, 3, 5, 5, 9, 9, 7, 11, 11, 11}},
  };
  // The three cases with two roof triangles differ in how the second one meets the first. Sharing
  // the last edge costs one new index (7). Sharing the last vertex repeats it and adds two (5 1
  // 7). A triangle apart repeats the end of the first and the start of its own: 5 9 9 7 11.
  CBuildingDataset* d = TownDataset();
  for (auto& c : cases) {
    mapwriter::OutlinePolygon p;
    // x rises by 10 a point and y switches between 100 and 107. The expected lists follow from the
    // number of points and the roof, not from these positions.
    for (uint16 k = 0; k < c.points; ++k) p.points.push_back({Left() + 100 + 10 * k, Top() + 100 + (k % 2) * 7});
    p.roof = c.roof;
    p.height = 10;
    NodeData node;
    // Edges are expected with 48 and not with 0. The value has to be in the scene before the item
    // is loaded and prepared.
    scene.variant = c.points == 4 ? 48 : 0;
    ASSERT_TRUE(Load(d, mapwriter::TileBuildingsBlock({{1, mapwriter::OutlineRecord({p}, Left(), Top())}}), node))
        << c.name;
    CBuildingOutlineItem* item = node.Outline(0);
    ASSERT_TRUE(item->Prepare());
    ASSERT_TRUE(item->Prepare());  // once only
    const TBuildingPolygon& poly = item->GetPolygons()[0];
    EXPECT_EQ(c.strip, std::vector<uint16>(poly.indices, poly.indices + poly.indexCount)) << c.name;
    if (c.roof.empty()) {
      // Four points give 12 + 6 = 18 indexes, three give 9 + 6 - 1 = 14. The length is even either
      // way, so a strip placed behind this one would keep its winding.
      EXPECT_EQ(3u * c.points + 6 - c.points % 2, poly.indexCount) << c.name;
    }
    if (c.points == 4) {
      // Each point gives two lines: its upright, 2k to 2k + 1, and the top line to the next point.
      // The last top line closes the ring from 7 to 1. Bottom lines are left out.
      EXPECT_EQ((std::vector<uint16>{0, 1, 1, 3, 2, 3, 3, 5, 4, 5, 5, 7, 6, 7, 7, 1}),
                std::vector<uint16>(poly.edges, poly.edges + poly.edgeCount))
          << c.name;
    } else {
      EXPECT_EQ(0u, poly.edgeCount) << c.name;
    }
  }
}

TEST_F(BuildingsTest, VisibilityByDistanceMarginLevelAndTerrain) {
  CBuildingDataset* d = TownDataset();
  NodeData node;
  ASSERT_TRUE(Load(d, Block(42, 18), node));
  CBuildingItem* house = node.items[0];
  const recti& r = house->GetRect();
  // The camera stands 1000 to the right of the middle of the house and level with it. A limit of
  // 1000 still shows the house and 999 does not, so the limit itself counts as inside.
  scene.camera[0] = float((r.left + r.right) / 2 + 1000);
  scene.camera[2] = float((r.top + r.bottom) / 2);
  struct Case {
    const char* name;
    int32 limit;
    // With the margin set, an item that was near gets an eighth more: 900 + 112 = 1012 covers the
    // distance of 1000, while 888 + 111 = 999 misses it by one. An item that was not near gets no
    // extra, so one at the border does not flicker.
    bool margin, wasNear;
    bool terrain, outlines;
    bool visible;
  } cases[] = {
      {"inside the limit", 1000, false, false, false, true, true},
      {"beyond the limit", 999, false, false, false, true, false},
      {"beyond, near before, margin set", 900, true, true, false, true, true},
      {"beyond, not near before, margin set", 900, true, false, false, true, false},
      {"beyond the limit and its eighth", 888, true, true, false, true, false},
      {"outline layer hidden", 1000, false, false, false, false, false},
      {"terrain mode", 1000, false, false, true, true, false},
  };
  for (auto& c : cases) {
    scene.limit = c.limit;
    scene.terrain = c.terrain;
    scene.outlines = c.outlines;
    // The item remembers being near from one call to the next, and all cases use the same house.
    // Each case therefore brings it into the wanted state first and only then asks its question.
    if (c.wasNear) {
      scene.margin = true;
      scene.limit = 1000;
      ASSERT_TRUE(house->IsVisibleInView(&scene, 1000));
      ASSERT_TRUE(house->IsNear());
    } else {
      scene.margin = false;
      // With the outline layer hidden the test fails whatever the limit, and failing is what
      // clears the near state. The case's own switches are put back afterwards.
      scene.outlines = scene.terrain = false;
      house->IsVisibleInView(&scene, 1000000);  // clears near
      EXPECT_FALSE(house->IsNear());
      scene.terrain = c.terrain;
      scene.outlines = c.outlines;
    }
    scene.margin = c.margin;
    EXPECT_EQ(c.visible, house->IsVisibleInView(&scene, c.limit)) << c.name;
  }
  // a landmark is not distance-tested from controller level 114 on
  NodeData lmNode;
  // The last case left terrain mode on, which would hide the house; it is reset so that distance
  // and level alone decide below.
  scene.terrain = false;
  scene.margin = false;
  ASSERT_TRUE(Load(d, Block(43, 18), lmNode));
  CBuildingItem* lm = lmNode.items[0];
  // 500 away with a limit of 100, so the distance test would refuse the landmark. Only the level
  // changes between the two calls.
  scene.camera[0] = float(lm->GetRect().right + 500);
  scene.camera[2] = float(lm->GetRect().top);
  scene.level = 113;
  EXPECT_FALSE(lm->IsVisibleInView(&scene, 100));
  scene.level = 114;
  EXPECT_TRUE(lm->IsVisibleInView(&scene, 100));
}

TEST_F(BuildingsTest, CullingDrawingAndTextureReadAgainAfterContextLoss) {
  // Both nodes are declared before res and are destroyed after it, so the items it has drawn
  // outlive it.
  CBuildingDataset* d = TownDataset();
  NodeData houses, landmark;
  ASSERT_TRUE(Load(d, Block(42, 18), houses));
  ASSERT_TRUE(Load(d, Block(43, 18), landmark));
  scene.tiles = {{Tile(42, 18), &houses}, {Tile(43, 18), &landmark}};
  ASSERT_TRUE(d->CullNode(&scene, &houses, false));
  ASSERT_TRUE(d->CullNode(&scene, &landmark, false));
  EXPECT_FALSE(houses.items[0]->IsVisible());  // outlines are culled only in terrain mode with a change
  EXPECT_TRUE(landmark.items[0]->IsVisible());
  EXPECT_EQ(3u, landmark.items[0]->GetFlags() & 3);
  CBuildings res;
  res.SetScene(&scene);
  // A null dataset is accepted and takes a place of its own: the count is 2 after d follows, and d
  // is the current one.
  ASSERT_TRUE(res.PushDataset(nullptr));
  ASSERT_TRUE(res.PushDataset(d));
  EXPECT_EQ(d, res.GetCurrent());
  EXPECT_EQ(2u, res.GetDatasetCount());
  ASSERT_TRUE(res.Render(&scene));
  // The landmark is drawn as a model by itself, while the outline buildings go through their
  // vertex buffers in one step after it.
  EXPECT_EQ((std::vector<std::string>{"begin", "model 3", "outline buffers", "end"}), scene.drawn);
  EXPECT_EQ(Tile(43, 18), res.GetCurrentTile());
  // the texture went to the GPU, the picture was let go; then the context is lost
  C3DLandmarkItem_v2* lm = landmark.Landmark(0);
  // Read now because the picture's bits are destroyed two lines down. The same pixel is compared
  // after the reload.
  const uint16 before = reinterpret_cast<const uint16*>(lm->GetModel().image.GetBits())[2];
  lm->SetTexture(5);
  lm->GetModel().image.Destroy();
  // The texture number is set back to -1, since a number from the lost context no longer names
  // anything.
  ASSERT_TRUE(res.OnContextReset());
  EXPECT_EQ(-1, lm->GetTexture());
  EXPECT_EQ("forget ids", scene.drawn.back());
  // The scene hands out the tile's block again, which is where the picture is decoded from. The
  // item itself stays and gets its image back.
  scene.blockTile = Tile(43, 18);
  scene.block = Block(43, 18);
  ASSERT_TRUE(res.ReloadTexture(lm));
  // Whatever was locked for reading has been unlocked again. A lock left over would show here.
  EXPECT_EQ(0, scene.locks);
  ASSERT_TRUE(lm->GetModel().image.HasBits());
  EXPECT_EQ(before, reinterpret_cast<const uint16*>(lm->GetModel().image.GetBits())[2]);
  // With no block for the landmark's tile the reload has nothing to read and reports failure.
  scene.blockTile = 0;
  EXPECT_FALSE(res.ReloadTexture(lm));
  res.PushDataset(nullptr);  // the datasets stay with their maps
}

TEST_F(BuildingsTest, LoadedOutlinesFeedTheBuildingVertexBuffers) {
  CBuildingDataset* d = TownDataset();
  NodeData data;
  ASSERT_TRUE(Load(d, Block(42, 18), data));
  ASSERT_TRUE(CBuildingDataset::BuildVertexList(data));
  ASSERT_EQ(3u, data.vertexList.count);
  vbo_test::FakeVBORenderer renderer;
  vbo_test::FakeVBOScene vboScene{&renderer};
  // A tile is 1600 units wide at this level, so column 42 and row 18 give the node's corner
  // relative to the buildings rectangle.
  const int32 c = 42 * 1600, r = 18 * 1600;
  vbo_test::TestNode node(recti(Left() + c, Top() + r, Left() + c + 1600, Top() + r + 1600), 2, kTS_LoadBuildings);
  // The node gets a pointer into data, which therefore has to outlive it; data is declared first
  // for that.
  node.SetBuildings(&data.vertexList);
  CBuildingsVBO* v = new CBuildingsVBO(&vboScene, &node);
  node.SetVBO(kVBO_Buildings, v);
  // Create prepares the contents and Upload passes them to the renderer, so the buffers can be
  // read back only after both.
  ASSERT_TRUE(v->Create());
  v->Upload();
  // 4 points a polygon, 4 polygons, two vertices a point
  EXPECT_EQ(32u, v->GetVertexCount());
  const std::vector<uint8>& bytes = renderer.Bytes(v->GetBufferId(0));
  ASSERT_EQ(32u * 16, bytes.size());
  float top[3];
  // A vertex takes 16 bytes. The first is the bottom of point 0, so 16 bytes on is the top of the
  // same point; its position is the leading three floats.
  std::memcpy(top, bytes.data() + 16, 12);
  const int32 x0 = Town().outlines.at(Tile(42, 18))[0][0].points[0].first;
  // Positions are relative to the node's corner and multiplied by 32, heights too: 36 x 32 = 1152.
  EXPECT_FLOAT_EQ(float((x0 - node.GetRect().left) * 32), top[0]);
  EXPECT_FLOAT_EQ(float(36 * 32), top[1]);  // 22 x 1.636364
  // every face index names a vertex of its footprint
  const std::vector<uint8>& faces = renderer.Bytes(v->GetBufferId(1));
  ASSERT_FALSE(faces.empty());
  // Indexes are 16 bits wide with the low byte first. One of 32 or more would point past the
  // vertex buffer.
  for (size_t i = 0; i + 1 < faces.size(); i += 2) EXPECT_LT(uint32(faces[i] | faces[i + 1] << 8), 32u);
}

// The string decoder's sink and source: where strings end, input refilled
// from the stream a buffer at a time, output grown by at least 32.
TEST_F(BuildingsTest, StringUncompressorEndsRefillsAndGrows) {
  tq7PStringUncompressor<char> u(nullptr, 4);
  EXPECT_TRUE(u.AcceptChar('a'));
  EXPECT_FALSE(u.AcceptChar(0)) << "a string ends at NUL";
  u.SetStopAtNul(false);
  ASSERT_TRUE(u.AddStop(','));
  ASSERT_TRUE(u.AddStop(';'));
  EXPECT_TRUE(u.AcceptChar(0));
  EXPECT_FALSE(u.AcceptChar(','));
  EXPECT_FALSE(u.AcceptChar(';'));
  EXPECT_TRUE(u.AcceptChar(char(0xFF))) << "the stop set's empty marker is no stop";
  EXPECT_TRUE(u.AcceptChar('a'));
  uint32 position = 0;
  EXPECT_FALSE(u.Refill(position)) << "no stream";
  EXPECT_EQ(1, log->Count("m_pStream != NULL"));
  uint8 bytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  tq7PBinMem stream(bytes, sizeof bytes);
  tq7PStringUncompressor<char> fed(&stream, 4);
  std::string read;
  // The bound on k ends the loop even if Refill kept succeeding. Refill sets position back to 0
  // when it has read new input.
  for (int k = 0; k < 5 && fed.Refill(position); ++k) {
    EXPECT_EQ(0u, position);
    read.append(fed.GetInput(), fed.GetInputCount());
    position = fed.GetInputCount();
    // One character before the end there is still input, so Refill succeeds without touching the
    // stream. The increment below moves back to the end, where the next round has to read.
    EXPECT_TRUE(fed.Refill(--position)) << "input left: nothing read";
    ++position;
  }
  EXPECT_EQ("0123456789", read);
  EXPECT_FALSE(fed.Refill(position)) << "the stream is used up";
  ASSERT_TRUE(u.Grow(0, 5));
  EXPECT_EQ(32u, u.GetOutputSize()) << "at least 32 more";
  std::memcpy(u.GetOutput(), "abcde", 5);
  // 5 + 27 is exactly 32, so the present buffer is enough. Next, 30 + 40 = 70 needs 38 more, above
  // the minimum step of 32, and the size becomes 70.
  EXPECT_TRUE(u.Grow(5, 27));
  EXPECT_EQ(32u, u.GetOutputSize()) << "it fits";
  ASSERT_TRUE(u.Grow(30, 40));
  EXPECT_EQ(70u, u.GetOutputSize()) << "the whole need when above 32";
  EXPECT_EQ(0, std::memcmp(u.GetOutput(), "abcde", 5)) << "what was written stays";
  EXPECT_FALSE(u.Grow(71, 1)) << "a position beyond the output";
}

}  // namespace
