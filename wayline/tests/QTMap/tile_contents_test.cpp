// Tile contents of the town: road links of the upper and the detailed level,
// nodes and areas decoded from the sections the writer wrote, compared with
// the writer's record; damaged and edge-case sections made with the writer's
// encoders.
#include <algorithm>
#include <cstring>

#include "Engine/Camera/MapController.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Platform/BlockAlloc.h"
#include "qtmap_fixture.h"

using namespace mapwriter;
typedef std::vector<std::pair<int32_t, int32_t>> Pts;

namespace {
Pts PointsOf(const vec2i* p, uint32 n) {
  Pts out;
  for (uint32 i = 0; i < n; ++i) out.push_back({p[i].x, p[i].y});
  return out;
}
std::u16string Text(const wchar* t) { return t ? std::u16string(t) : std::u16string(); }
}  // namespace

class TileContentsTest : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    Write();
    map = Open();
    ASSERT_NE(nullptr, map);
    arenaOwner.reset(new tq7PBlockAlloc(uint8(0)));
  }
  void TearDown() override {
    arenaOwner.reset();
    TownTest::TearDown();
  }
  CQTreeNode* Node(uint32 id) {
    CQTreeNode* n = map->GetNode(id, true, false);
    EXPECT_TRUE(n && n->IsHeaderRead()) << id;
    return n;
  }
  Bytes Section(CQTreeNode* n, TMapDataTypes kind, uint32 size) {
    Bytes b(size);
    int32 got = map->GetMapDB().ReadMapData_Offbrd(n->GetTileId(), b.data(), 0, size, kind, false, true, nullptr);
    EXPECT_EQ(int32(size), got);
    return b;
  }
  std::vector<uint32> DetailedTiles() const {
    std::vector<uint32> ids;
    for (auto& t : town->tiles)
      if (t.level == 6 && !t.empty) ids.push_back(t.id);
    return ids;
  }
  uint32 StringBase() const { return town->Tile(town->stringTile)->bases[kStrings]; }
  CQTMapMgr* map = nullptr;
  std::unique_ptr<tq7PBlockAlloc> arenaOwner;
  tq7PBlockAlloc& Arena() { return *arenaOwner; }
};

// ---- Road links ----------------------------------------------------------------------------

TEST_F(TileContentsTest, DetailedStreetsComeBackAsWritten) {
  size_t compared = 0;
  for (uint32 id : DetailedTiles()) {
    CQTreeNode* n = Node(id);
    Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
    CRoaTileData roads(&Arena());
    ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false)) << id;
    EXPECT_EQ(town->stringTile, roads.GetStringTileId());
    EXPECT_EQ(StringBase(), roads.GetStringBase());
    std::vector<const TownStreet*> want[11];
    for (auto& s : town->streets)
      if (s.tile == id) want[s.roadClass].push_back(&s);
    for (uint32 cls = 0; cls < 11; ++cls) {
      EXPECT_TRUE(roads.IsClassLoaded(cls));
      ASSERT_EQ(want[cls].size(), roads.GetLinkCount(cls)) << id << " class " << cls;
      for (uint32 i = 0; i < roads.GetLinkCount(cls); ++i) {
        const CLink& l = roads.GetLinks(cls)[i];
        const TownStreet& s = *want[cls][i];
        const TownLink& tl = *std::find_if(town->links.begin(), town->links.end(),
                                           [&](const TownLink& x) { return x.id == s.link; });
        EXPECT_EQ(s.points, PointsOf(l.GetPoints(), l.GetNumPoints())) << "link " << s.link;
        EXPECT_EQ(int32(s.position), l.m_recordPosition);
        EXPECT_EQ(s.addressPosition < 0 ? CLink::kNone : uint32(s.addressPosition), l.m_addressPosition);
        uint8 oneWay = (s.attributes & 3) == 1 ? kLF_OneWayForward : ((s.attributes & 3) == 2 ? kLF_OneWayBackward : 0);
        EXPECT_EQ(oneWay, l.m_flags & (kLF_OneWayForward | kLF_OneWayBackward)) << "link " << s.link;
        EXPECT_EQ(tl.tunnel, (l.m_flags & kLF_Tunnel) != 0);
        EXPECT_EQ(s.master, (l.m_extFlags & kLX_Master) != 0);
        if (tl.name.empty()) {
          EXPECT_EQ(CLink::kNone, l.m_nameOffset);
        } else {
          ASSERT_NE(nullptr, town->String(tl.name));
          EXPECT_EQ(town->String(tl.name)->offset, l.m_nameOffset + roads.GetStringBase());
        }
        EXPECT_EQ(0u, l.m_adminOffset);
        ++compared;
      }
    }
  }
  EXPECT_EQ(town->streets.size(), compared);
}

TEST_F(TileContentsTest, SlavesTakeTheirRangeOfTheMastersPoints) {
  // the master street's tile holds the master and both slaves
  const TownStreet* master = nullptr;
  for (auto& s : town->streets)
    if (s.link == town->masterLink && s.master) master = &s;
  ASSERT_NE(nullptr, master);
  CQTreeNode* n = Node(master->tile);
  Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  const CLink* m = nullptr;
  std::vector<const CLink*> slaves;
  for (uint32 i = 0; i < roads.GetLinkCount(master->roadClass); ++i) {
    const CLink& l = roads.GetLinks(master->roadClass)[i];
    if (l.m_recordPosition == int32(master->position)) m = &l;
    if (!(l.m_extFlags & kLX_Master) && m) slaves.push_back(&l);
  }
  ASSERT_NE(nullptr, m);
  ASSERT_FALSE(slaves.empty());
  uint32 total = m->m_extFlags >> 5;
  EXPECT_GT(total, uint32(m->GetNumPoints()));
  for (const CLink* s : slaves) {
    EXPECT_EQ(m->m_nameOffset, s->m_nameOffset);
    // the slave's points are a run of the master's stored points
    const vec2i* all = m->GetPoints();
    bool found = false;
    for (uint32 k = 0; k + s->GetNumPoints() <= total && !found; ++k)
      found = std::equal(s->GetPoints(), s->GetPoints() + s->GetNumPoints(), all + k);
    EXPECT_TRUE(found);
  }
}

TEST_F(TileContentsTest, UpperLevelStreetsOfTheStringTile) {
  CQTreeNode* n = Node(town->stringTile);
  Bytes data = Section(n, kMDT_Roads, n->m_roadSize);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadUpperLevelsStreets(map, n, data.data(), uint32(data.size()), false));
  EXPECT_EQ(2u, roads.GetCoordinateShift());
  size_t k = 0;
  for (uint32 cls = 0; cls < 11; ++cls)
    for (uint32 i = 0; i < roads.GetLinkCount(cls); ++i, ++k) {
      ASSERT_LT(k, town->upperStreets.size());
      const CLink& l = roads.GetLinks(cls)[i];
      // the writer's grid points, clamped into the tile
      Pts want = town->upperStreets[k].second;
      const recti& r = n->GetRect();
      for (auto& p : want) {
        p.first = std::min(std::max(p.first, r.left), r.right);
        p.second = std::min(std::max(p.second, r.top), r.bottom);
      }
      EXPECT_EQ(want, PointsOf(l.GetPoints(), l.GetNumPoints()));
      EXPECT_EQ(0x51, l.m_country);
      const TownLink& tl = *std::find_if(town->links.begin(), town->links.end(),
                                         [&](const TownLink& x) { return x.id == town->upperStreets[k].first; });
      EXPECT_EQ(town->String(tl.name)->offset, l.m_nameOffset + roads.GetStringBase());
    }
  EXPECT_EQ(town->upperStreets.size(), k);
}

TEST_F(TileContentsTest, HiddenRoadClassesAreNotDecoded) {
  uint32 id = town->streets.front().tile;
  CQTreeNode* n = Node(id);
  Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
  scene->SetLayerHidden(0, 5, true);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  EXPECT_FALSE(roads.IsClassLoaded(5));
  EXPECT_EQ(0u, roads.GetLinkCount(5));
  EXPECT_GT(roads.GetLinkCount(4), 0u);
  // load-all decodes it anyway
  CRoaTileData all(&Arena());
  ASSERT_TRUE(all.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), true));
  EXPECT_GT(all.GetLinkCount(5), 0u);
}

TEST_F(TileContentsTest, NamesOfALinkSplitIntoTypedEntries) {
  const TownStreet* ring = nullptr;
  const TownStreet* street = nullptr;
  for (auto& s : town->streets) {
    const TownLink& tl = *std::find_if(town->links.begin(), town->links.end(),
                                       [&](const TownLink& x) { return x.id == s.link; });
    if (tl.name == u"0Ring Road,2B42" && !ring) ring = &s;
    if (tl.name == u"0Street 3" && !street) street = &s;
  }
  ASSERT_TRUE(ring && street);
  for (auto* s : {ring, street}) {
    CQTreeNode* n = Node(s->tile);
    Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
    CRoaTileData roads(&Arena());
    ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
    CLink* l = nullptr;
    for (uint32 i = 0; i < roads.GetLinkCount(s->roadClass); ++i)
      if (roads.GetLinks(s->roadClass)[i].m_recordPosition == int32(s->position)) l = &roads.GetLinks(s->roadClass)[i];
    ASSERT_NE(nullptr, l);
    ASSERT_TRUE(l->FillValidNames(&roads));
    const TLinkNameList* names = l->GetNames();
    ASSERT_NE(nullptr, names);
    if (s == ring) {
      ASSERT_EQ(2u, names->count);
      EXPECT_EQ(-1, names->items[0].type);
      EXPECT_EQ(u"Ring Road", Text(names->items[0].text));
      EXPECT_EQ(2, names->items[1].type);
      EXPECT_EQ(u"B42", Text(names->items[1].text));
    } else {
      ASSERT_EQ(1u, names->count);
      EXPECT_EQ(u"Street 3", Text(names->items[0].text));
    }
    EXPECT_TRUE(l->FillValidNames(&roads));  // kept
    EXPECT_EQ(names, l->GetNames());
  }
}

TEST_F(TileContentsTest, HouseNumberAtAPickedPlace) {
  ASSERT_FALSE(town->houseNumbers.empty());
  const TownHouseNumbers& h = town->houseNumbers.front();
  const TownStreet* s = nullptr;
  for (auto& x : town->streets)
    if (x.link == h.link && x.addressPosition >= 0) s = &x;
  ASSERT_NE(nullptr, s);
  CQTreeNode* n = Node(s->tile);
  Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  CLink* l = nullptr;
  for (uint32 i = 0; i < roads.GetLinkCount(s->roadClass); ++i)
    if (roads.GetLinks(s->roadClass)[i].m_recordPosition == int32(s->position)) l = &roads.GetLinks(s->roadClass)[i];
  ASSERT_NE(nullptr, l);
  ASSERT_EQ(2u, l->GetNumPoints());
  vec2i a = l->GetPoint(0), b = l->GetPoint(1);
  // at the very start on either side: the first numbers of the two sides
  char text[64];
  for (int32 offset : {10, -10}) {
    vec2i pick(a.x, a.y + offset);  // the street runs west to east
    if (a.x == b.x) pick = vec2i(a.x + offset, a.y);
    int32 side = 0;
    ASSERT_TRUE(l->GetLinkHouseNo(&roads, pick, a, 0, text, sizeof text, side));
    ASSERT_TRUE(side == 1 || side == 2);
    TQ7MapBytes in(h.address.data(), uint32(h.address.size()));
    TQ7LinkCodec::TLinkAddress addr;
    ASSERT_TRUE(TQ7LinkCodec::ReadAddress(in, &addr));
    int32 first = std::min(addr.first[side - 1], addr.last[side - 1]);
    EXPECT_EQ("<" + std::to_string(first) + "> ", std::string(text));
  }
  // off the link: the far end, the side kept
  int32 side = 1;
  ASSERT_TRUE(l->GetLinkHouseNo(&roads, b, b, 5, text, sizeof text, side));
  EXPECT_EQ(1, side);
  EXPECT_EQ("<" + std::to_string(h.last - 1) + "> ", std::string(text));
}

TEST_F(TileContentsTest, NearestLinkUnderAPoint) {
  uint32 id = town->streets.front().tile;
  CQTreeNode* n = Node(id);
  Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  for (auto& s : town->streets) {
    if (s.tile != id || s.points.size() < 2 || !s.master) continue;
    vec2i p((s.points[0].first + s.points[1].first) / 2 + 3, (s.points[0].second + s.points[1].second) / 2 + 3);
    int32 d = 0;
    CLink* l = roads.FindNearestLink(p, &d);
    ASSERT_NE(nullptr, l);
    EXPECT_LE(d, 5);
    vec2i foot;
    int32 seg = -1;
    EXPECT_EQ(d, l->NearestPoint(p, false, foot, seg));
  }
}

TEST_F(TileContentsTest, CullingFollowsTheView) {
  uint32 id = town->streets.front().tile;
  CQTreeNode* n = Node(id);
  Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  CMapController view;
  const recti& r = n->GetRect();
  // the west half of the tile
  view.SetView(recti(r.left, r.top, (r.left + r.right) / 2, r.bottom), 6);
  roads.CullLinks(view, 1, CRoaTileData::kCullTest);
  int shown = 0, hidden = 0;
  for (uint32 cls = 0; cls < 11; ++cls)
    for (uint32 i = 0; i < roads.GetLinkCount(cls); ++i) {
      const CLink& l = roads.GetLinks(cls)[i];
      recti box = l.GetBoundingBox();
      bool inView = box.left <= (r.left + r.right) / 2;
      EXPECT_EQ(inView, (l.m_flags & kLF_Visible) != 0);
      (inView ? shown : hidden)++;
    }
  EXPECT_GT(shown, 0);
  EXPECT_GT(hidden, 0);
  roads.CullLinks(view, 1, CRoaTileData::kCullHideAll);
  for (uint32 i = 0; i < roads.GetLinkCount(4); ++i) EXPECT_FALSE(roads.GetLinks(4)[i].m_flags & kLF_Visible);
}

// ---- Nodes --------------------------------------------------------------------------------

TEST_F(TileContentsTest, NodesComeBackAsWritten) {
  std::set<uint32> tiles;
  for (auto& r : town->nodeRecords) tiles.insert(r.tile);
  size_t compared = 0;
  for (uint32 id : tiles) {
    CQTreeNode* n = Node(id);
    Bytes data = Section(n, kMDT_Nodes, n->m_nodeSize);
    CNodTileData nodes(&Arena());
    bool leaveOut = false;
    ASSERT_TRUE(nodes.Load(map, n, data.data(), uint32(data.size()), leaveOut)) << id;
    EXPECT_FALSE(leaveOut);
    EXPECT_EQ(town->stringTile, nodes.GetStringTileId());
    for (uint32 type = 0; type < 15; ++type) {
      std::vector<const TownNodeRecord*> want;
      for (auto& r : town->nodeRecords)
        if (r.tile == id && r.type == type) want.push_back(&r);
      ASSERT_EQ(want.size(), nodes.GetNodeCount(type));
      for (uint32 i = 0; i < want.size(); ++i) {
        const CNodData& d = nodes.GetNodes(type)[i];
        EXPECT_EQ(want[i]->pos.first, d.x);
        EXPECT_EQ(want[i]->pos.second, d.y);
        EXPECT_EQ(want[i]->nameOffset, d.GetStringOffset(0, nodes.GetStringBase()));
        EXPECT_EQ(1u, d.GetStringCount());
        if (type == 11 || type == 12) {
          EXPECT_EQ(40 + type, d.category);
        }
        if (n->GetLevel() != 6) {
          EXPECT_EQ(-1, d.identifier);
        }
        EXPECT_EQ(n->GetLevel() == 6, (d.flags & kNF_ShortId) != 0);
        ++compared;
      }
    }
  }
  EXPECT_EQ(town->nodeRecords.size(), compared);
}

// ---- Areas --------------------------------------------------------------------------------

TEST_F(TileContentsTest, AreasComeBackAsWritten) {
  CQTreeNode* n = Node(town->stringTile);
  Bytes data = Section(n, kMDT_Areas, n->m_areaSize);
  CAraTileData areas(&Arena());
  ASSERT_TRUE(areas.Load(map, n, data.data(), uint32(data.size())));
  std::map<uint32, uint32> seen;
  for (auto& rec : town->areaRecords) {
    const TownArea& a = town->areas[rec.area];
    CSMPAraData* got = areas.GetArea(rec.type, seen[rec.type]++);
    ASSERT_NE(nullptr, got) << int(rec.type);
    Pts want = a.ring;
    if (rec.type < 10) want.push_back(want.front());  // closed
    EXPECT_EQ(want, PointsOf(got->m_pPoints, got->m_numPoints)) << int(rec.type);
    if (a.name.empty()) {
      EXPECT_EQ(0xFFFFFFFFu, got->m_nameId);
    } else {
      EXPECT_EQ(town->String(a.name)->offset, got->m_nameId);
      wchar* name = nullptr;
      ASSERT_TRUE(got->GetName(&map->GetMapDB(), &Arena(), name));
      EXPECT_FALSE(Text(name).empty());
    }
    if (rec.type == 9) {
      EXPECT_FALSE(got->m_flags & kAF_Fan);
      ASSERT_EQ(3u, got->m_triangles.size());
    } else if (rec.type < 10) {
      EXPECT_TRUE(got->m_flags & kAF_Fan);
    }
    if (rec.type == 13) {
      EXPECT_EQ(2, got->m_borderLevel);
    }
  }
  // culling: status 0 shows all, 3 hides all; a fan gets its triangles
  TAreaView view;
  CMapController c;
  view.controller = &c;
  ASSERT_TRUE(areas.Culling(scene.get(), 0, view));
  CSMPAraData* park = areas.GetArea(6, 0);
  ASSERT_NE(nullptr, park);
  EXPECT_TRUE(park->m_flags & kAF_Visible);
  EXPECT_EQ(3u * (park->m_numPoints - 3u), park->m_triangles.size());
  CBORAraData* rail = static_cast<CBORAraData*>(areas.GetArea(11, 0));
  ASSERT_NE(nullptr, rail);
  EXPECT_EQ(30.0f, rail->m_dashLength);
  EXPECT_FALSE(rail->m_dashes.empty());
  ASSERT_TRUE(areas.Culling(scene.get(), 3, view));
  EXPECT_FALSE(park->m_flags & kAF_Visible);
}
