// Tile contents of the town: road links of the upper and the detailed level,
// nodes and areas decoded from the sections the writer wrote, compared with
// the writer's record; damaged and edge-case sections made with the writer's
// encoders.
#include <algorithm>
#include <climits>
#include <cstring>
#include <set>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/Tessellation.h"
#include "Engine/Managers/NodeServices.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/MapRes/StreetChains.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/BlockAlloc.h"
#include "Platform/Startup/StaticData.h"
#include "qtmap_fixture.h"
#include "support/fake_clock.h"
#include "support/node_services_double.h"
#include "support/set_label_styles.h"
#include "support/view_render_style.h"
#include "../Camera/camera_fixture.h"

using namespace mapwriter;
// Points as plain pairs, the form in which the writer keeps its rings and streets. A whole
// polyline can then be compared with one EXPECT_EQ, which also prints both lists when they differ.
typedef std::vector<std::pair<int32_t, int32_t>> Pts;

namespace {
// Copies n points in storage order. The caller answers for n lying within the array; 0 gives an
// empty list.
Pts PointsOf(const vec2i* p, uint32 n) {
  Pts out;
  for (uint32 i = 0; i < n; ++i) out.push_back({p[i].x, p[i].y});
  return out;
}
// A null text and an empty one both come out as an empty string, so a test that must tell them
// apart checks the pointer or the call's result first.
std::u16string Text(const wchar* t) { return t ? std::u16string(t) : std::u16string(); }
}  // namespace

// Base of the tile content tests. A test takes a tree node, reads the raw bytes of one of its
// sections and hands them to a tile data object built on the arena, then compares the result with
// the writer's record in town.
class TileContentsTest : public OpenTownTest {
 protected:
  void SetUp() override {
    OpenTownTest::SetUp();
    // Made after the base set-up and new for each test. The tile data get this arena by pointer,
    // so it has to outlive every use of what they decoded.
    arenaOwner.reset(new tq7PBlockAlloc(uint8(0)));
  }
  void TearDown() override {
    arenaOwner.reset();
    TownTest::TearDown();
  }
  // Fetches a node and checks that its header is read, since the tests take the section sizes
  // (m_detailedSize, m_nodeSize and so on) from it. EXPECT is used because the ASSERT macros
  // return without a value and so cannot stand in a function that returns one.
  CQTreeNode* Node(uint32 id) {
    CQTreeNode* n = map->GetNode(id, true, false);
    EXPECT_TRUE(n && n->IsHeaderRead()) << id;
    return n;
  }
  // Reads size bytes of one section from its start. The reader returns the number of bytes it
  // delivered, and a shorter read is a failure here, before a loader could report it as damaged
  // data.
  Bytes Section(CQTreeNode* n, TMapDataTypes kind, uint32 size) {
    Bytes b(size);
    int32 got = map->GetMapDB().ReadMapData_Offbrd(n->GetTileId(), b.data(), 0, size, kind, false, true, nullptr);
    EXPECT_EQ(int32(size), got);
    return b;
  }
  // Ids of the non-empty tiles of level 6, the deepest level, taken from the writer's list and not
  // from the map, so a tile that the map fails to find shows up as a failure.
  std::vector<uint32> DetailedTiles() const {
    std::vector<uint32> ids;
    for (auto& t : town->tiles)
      if (t.level == 6 && !t.empty) ids.push_back(t.id);
    return ids;
  }
  // Start of the string section in the string tile. Decoded links hold name offsets relative to it
  // and the writer's strings hold absolute ones, so a comparison adds it: with base 100, a link
  // offset of 3 means string 103.
  uint32 StringBase() const { return town->Tile(town->stringTile)->bases[kStrings]; }
  std::unique_ptr<tq7PBlockAlloc> arenaOwner;
  tq7PBlockAlloc& Arena() { return *arenaOwner; }
};

// ---- Road links ----------------------------------------------------------------------------

TEST_F(TileContentsTest, DetailedStreetsComeBackAsWritten) {
  // Counts the links really compared. The check against the number of written streets at the end
  // keeps the test from passing when tiles or links were left out of the loops.
  size_t compared = 0;
  for (uint32 id : DetailedTiles()) {
    CQTreeNode* n = Node(id);
    Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
    CRoaTileData roads(&Arena());
    ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false)) << id;
    EXPECT_EQ(town->stringTile, roads.GetStringTileId());
    EXPECT_EQ(StringBase(), roads.GetStringBase());
    // The tile's written streets by road class, in the writer's order. The decoded links of a
    // class must keep that order, because entry i of one list is compared with entry i of the
    // other.
    std::vector<const TownStreet*> want[11];
    for (auto& s : town->streets)
      if (s.tile == id) want[s.roadClass].push_back(&s);
    for (uint32 cls = 0; cls < 11; ++cls) {
      // A class counts as loaded even when the tile has no link of it, so this holds for empty
      // classes too.
      EXPECT_TRUE(roads.IsClassLoaded(cls));
      ASSERT_EQ(want[cls].size(), roads.GetLinkCount(cls)) << id << " class " << cls;
      for (uint32 i = 0; i < roads.GetLinkCount(cls); ++i) {
        const CLink& l = roads.GetLinks(cls)[i];
        const TownStreet& s = *want[cls][i];
        // Two records supply the expectations: name and tunnel belong to the link, which can run
        // through several tiles, while points, record position and direction belong to its street
        // in this tile.
        const TownLink& tl = *std::find_if(town->links.begin(), town->links.end(),
                                           [&](const TownLink& x) { return x.id == s.link; });
        EXPECT_EQ(s.points, PointsOf(l.GetPoints(), l.GetNumPoints())) << "link " << s.link;
        EXPECT_EQ(int32(s.position), l.m_recordPosition);
        // The writer marks a missing address with a negative position, the reader with kNone, so
        // the two have to be translated before they are compared.
        EXPECT_EQ(s.addressPosition < 0 ? CLink::kNone : uint32(s.addressPosition), l.m_addressPosition);
        // The direction sits in the two lowest attribute bits: 1 is forward, 2 is backward, and 0
        // and 3 set neither flag. An attribute value of 6, for example, has low bits 2 and gives
        // backward.
        uint8 oneWay = (s.attributes & 3) == 1 ? kLF_OneWayForward : ((s.attributes & 3) == 2 ? kLF_OneWayBackward : 0);
        EXPECT_EQ(oneWay, l.m_flags & (kLF_OneWayForward | kLF_OneWayBackward)) << "link " << s.link;
        EXPECT_EQ(tl.tunnel, (l.m_flags & kLF_Tunnel) != 0);
        EXPECT_EQ(s.master, (l.m_extFlags & kLX_Master) != 0);
        if (tl.name.empty()) {
          EXPECT_EQ(CLink::kNone, l.m_nameOffset);
        } else {
          // An assertion, because the next line dereferences the string; a name the writer did not
          // store would otherwise end the whole test program.
          ASSERT_NE(nullptr, town->String(tl.name));
          EXPECT_EQ(town->String(tl.name)->offset, l.m_nameOffset + roads.GetStringBase());
        }
        EXPECT_EQ(0u, l.m_adminOffset);
        ++compared;
      }
    }
  }
  // Also shows that no written street lies outside the non-empty tiles of level 6.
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
  // Relies on the record order: a slave refers back to a master stored before it, so slaves are
  // collected only after the master has been met. The walk stays in the master's class.
  for (uint32 i = 0; i < roads.GetLinkCount(master->roadClass); ++i) {
    const CLink& l = roads.GetLinks(master->roadClass)[i];
    if (l.m_recordPosition == int32(master->position)) m = &l;
    if (!(l.m_extFlags & kLX_Master) && m) slaves.push_back(&l);
  }
  ASSERT_NE(nullptr, m);
  ASSERT_FALSE(slaves.empty());
  // The bits above the lowest five hold the number of points stored with the master, which is more
  // than GetNumPoints when slaves use the rest. With six stored points the field is 6 << 5 = 192
  // plus flags, and the shift gives 6 again.
  uint32 total = m->m_extFlags >> 5;
  EXPECT_GT(total, uint32(m->GetNumPoints()));
  for (const CLink* s : slaves) {
    // A slave carries the name of its master, so both must point at the same string.
    EXPECT_EQ(m->m_nameOffset, s->m_nameOffset);
    // the slave's points are a run of the master's stored points
    const vec2i* all = m->GetPoints();
    bool found = false;
    // Tries each start at which the slave's run still fits into the stored points, so nothing past
    // them is read. With 6 stored points and a slave of 3 points, k runs from 0 to 3. Reading
    // beyond the master's own points is intended here.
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
  // The string tile lies two levels above the deepest one, level 4 against 6, and the shift is
  // that difference.
  EXPECT_EQ(2u, roads.GetCoordinateShift());
  // One running index over all classes: the writer's upper streets have to be listed in class
  // order, as the decoded links are visited.
  size_t k = 0;
  for (uint32 cls = 0; cls < 11; ++cls)
    for (uint32 i = 0; i < roads.GetLinkCount(cls); ++i, ++k) {
      // Guards the index into the writer's list; a surplus decoded link fails here and is not
      // compared with memory past the end.
      ASSERT_LT(k, town->upperStreets.size());
      const CLink& l = roads.GetLinks(cls)[i];
      // the writer's grid points, clamped into the tile
      Pts want = town->upperStreets[k].second;
      // In this rectangle top is the smaller y and bottom the larger, so y is raised to top and
      // lowered to bottom. A point at right + 12 is expected at right.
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
  // Complements the bound check in the loop: that one catches surplus links, this one missing
  // links.
  EXPECT_EQ(town->upperStreets.size(), k);
}

// Road classes beyond the render style's zoom limits are left out of a
// tile's decoded roads (class 3 ends at zoom level 9), those within them are
// decoded.
TEST_F(TileContentsTest, HiddenRoadClassesAreNotDecoded) {
  // A link of class 3 supplies the tile, so that the tile is known to contain the class that gets
  // hidden.
  const auto lane = std::find_if(town->links.begin(), town->links.end(),
                                 [](const TownLink& l) { return l.roadClass == 3; });
  ASSERT_NE(town->links.end(), lane);
  uint32 id = lane->tiles.front();
  CQTreeNode* n = Node(id);
  Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
  // Zoom level 10 lies one past the last level of class 3, so the class is hidden while the others
  // are judged by their own limits.
  ViewRenderStyle style(10);
  scene->SetLabelStyles(&style);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  EXPECT_FALSE(roads.IsClassLoaded(3));
  EXPECT_EQ(0u, roads.GetLinkCount(3));
  // Shows that the rest of the tile was decoded, so the empty class 3 comes from the style and not
  // from a load that yielded nothing.
  EXPECT_GT(roads.GetLinkCount(5), 0u);
  // load-all decodes it anyway
  CRoaTileData all(&Arena());
  // The last argument asks for the classes regardless of the style, which is still at zoom level
  // 10 here.
  ASSERT_TRUE(all.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), true));
  EXPECT_GT(all.GetLinkCount(3), 0u);
  // within its limits it is decoded
  style.SetZoomLevel(9);
  CRoaTileData near(&Arena());
  ASSERT_TRUE(near.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  EXPECT_TRUE(near.IsClassLoaded(3));
  EXPECT_GT(near.GetLinkCount(3), 0u);
  // the data that left it out take it from the same section now, and keep
  // the classes they held as they were
  EXPECT_TRUE(roads.HasShownClassToLoad(scene.get()));
  EXPECT_FALSE(near.HasShownClassToLoad(scene.get()));
  // Taken before the second load into the same object. If that load decoded class 5 again, the
  // links would sit at another address and pointers held by others would go stale.
  const CLink* held = roads.GetLinks(5);
  ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  EXPECT_FALSE(roads.HasShownClassToLoad(scene.get()));
  EXPECT_EQ(held, roads.GetLinks(5));
  // The object filled in two loads must equal the one filled in a single load, class by class and
  // in the same link order.
  for (uint32 cls = 0; cls < 11; ++cls) {
    ASSERT_EQ(near.GetLinkCount(cls), roads.GetLinkCount(cls)) << "class " << cls;
    for (uint32 i = 0; i < near.GetLinkCount(cls); ++i) {
      const CLink& a = near.GetLinks(cls)[i];
      const CLink& b = roads.GetLinks(cls)[i];
      EXPECT_EQ(PointsOf(a.GetPoints(), a.GetNumPoints()), PointsOf(b.GetPoints(), b.GetNumPoints()));
      EXPECT_EQ(a.m_recordPosition, b.m_recordPosition);
    }
  }
  // The style is a local of this test, so the scene must let go of it before the test returns.
  scene->SetLabelStyles(nullptr);
}

// A stored name is a comma-separated list whose pieces start with a type character. "0Ring
// Road,2B42" gives two entries: type -1 with "Ring Road" for the mark 0, and type 2 with "B42".
TEST_F(TileContentsTest, NamesOfALinkSplitIntoTypedEntries) {
  const TownStreet* ring = nullptr;
  const TownStreet* street = nullptr;
  // Picks the first street of either name: one with two pieces, one with a single piece.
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
    // A decoded link is found again by the position of its record in the section, which both sides
    // know; its index in the class is not in the writer's record.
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
    // The second call must keep the list of the first. An equal pointer proves that the names were
    // not built anew, so callers may go on holding them.
    EXPECT_EQ(names, l->GetNames());
  }
}

TEST_F(TileContentsTest, HouseNumberAtAPickedPlace) {
  ASSERT_FALSE(town->houseNumbers.empty());
  const TownHouseNumbers& h = town->houseNumbers.front();
  const TownStreet* s = nullptr;
  // Needs the street that carries the address record, since a link can have further streets
  // without one.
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
  // With exactly two points, point 0 is the start and point 1 the far end, which the picks below
  // depend on.
  ASSERT_EQ(2u, l->GetNumPoints());
  vec2i a = l->GetPoint(0), b = l->GetPoint(1);
  // at the very start on either side: the first numbers of the two sides
  char text[64];
  for (int32 offset : {10, -10}) {
    // The pick is moved 10 units at right angles to the street, once to either side. On a street
    // that runs north to south a shift in y would stay on the line, so x is shifted instead.
    vec2i pick(a.x, a.y + offset);  // the street runs west to east
    if (a.x == b.x) pick = vec2i(a.x + offset, a.y);
    // In and out: 0 means that no side is known yet, and the call must settle on 1 or 2 from the
    // position of the pick.
    int32 side = 0;
    ASSERT_TRUE(l->GetLinkHouseNo(&roads, pick, a, 0, text, sizeof text, side));
    ASSERT_TRUE(side == 1 || side == 2);
    TQ7MapBytes in(h.address.data(), uint32(h.address.size()));
    TQ7LinkCodec::TLinkAddress addr;
    ASSERT_TRUE(TQ7LinkCodec::ReadAddress(in, &addr));
    // Numbers may rise or fall along the link, so the smaller of the side's two end numbers is
    // expected. Sides count from 1 and the arrays from 0; a side running from 9 down to 1 gives 1
    // and the text "<1> ".
    int32 first = std::min(addr.first[side - 1], addr.last[side - 1]);
    EXPECT_EQ("<" + std::to_string(first) + "> ", std::string(text));
  }
  // off the link: the far end, the side kept
  int32 side = 1;
  ASSERT_TRUE(l->GetLinkHouseNo(&roads, b, b, 5, text, sizeof text, side));
  EXPECT_EQ(1, side);
  // Side 1 ends one below the highest number of the record: if last is 20, the text is "<19> ".
  EXPECT_EQ("<" + std::to_string(h.last - 1) + "> ", std::string(text));
}

TEST_F(TileContentsTest, NearestLinkUnderAPoint) {
  uint32 id = town->streets.front().tile;
  CQTreeNode* n = Node(id);
  Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  for (auto& s : town->streets) {
    // Left out are streets of other tiles, streets without a segment to take a middle from, and
    // slaves.
    if (s.tile != id || s.points.size() < 2 || !s.master) continue;
    // The middle of the first segment, moved by 3 units in x and in y. That place is at most about
    // 4.2 units from the street, and the bound of 5 leaves room for rounding. Another link may lie
    // nearer, so the test does not ask which link was found.
    vec2i p((s.points[0].first + s.points[1].first) / 2 + 3, (s.points[0].second + s.points[1].second) / 2 + 3);
    int32 d = 0;
    CLink* l = roads.FindNearestLink(p, &d);
    ASSERT_NE(nullptr, l);
    EXPECT_LE(d, 5);
    vec2i foot;
    int32 seg = -1;
    // The tile's search and the link's own search must agree on the distance; foot and segment are
    // filled but not compared.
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
      // It is enough to look at the left edge of the box, because the links lie within the tile. A
      // box that starts exactly on the middle line still touches the view and counts as visible.
      bool inView = box.left <= (r.left + r.right) / 2;
      EXPECT_EQ(inView, (l.m_flags & kLF_Visible) != 0);
      (inView ? shown : hidden)++;
    }
  // Both outcomes must occur; otherwise a cull that shows or hides everything could pass.
  EXPECT_GT(shown, 0);
  EXPECT_GT(hidden, 0);
  roads.CullLinks(view, 1, CRoaTileData::kCullHideAll);
  // Class 4 stands for the others here; flags that the pass before had set must be cleared.
  for (uint32 i = 0; i < roads.GetLinkCount(4); ++i) EXPECT_FALSE(roads.GetLinks(4)[i].m_flags & kLF_Visible);
}

namespace {

// A tile arena with one reference, which belongs to the caller and is given back through
// TQ7ReleaseTileArena. The object is constructed in memory from TQ7Alloc, so a plain delete must
// not be used on it.
TTileArena* NewTileArena() {
  TTileArena* a = new (TQ7Alloc(uint32(sizeof(TTileArena)))) TTileArena();
  a->arena = new tq7PBlockAlloc(uint8(0));
  a->refs.store(1);
  return a;
}

// End point of a link as its chain runs through it. A link with kLF_Reversed is walked backwards,
// so its head is the last stored point: with four points, head is index 0 normally and 3 when
// reversed, and the tail is the other one.
vec2i ChainEnd(const CLink& l, bool head) {
  const bool rev = (l.m_flags & kLF_Reversed) != 0;
  return l.GetPoints()[head != rev ? 0 : l.GetNumPoints() - 1];
}
}  // namespace

TEST_F(TileContentsTest, NamedLinksOfATileChainEndToEnd) {
  // the detailed tile with the most named links
  uint32 id = 0;
  size_t most = 0;
  for (uint32 t : DetailedTiles()) {
    size_t named = 0;
    for (auto& s : town->streets)
      if (s.tile == t)
        for (auto& l : town->links)
          if (l.id == s.link && !l.name.empty()) ++named;
    // The comma makes both assignments the body of the if. Since the comparison is strict, the
    // first tile wins a tie.
    if (named > most) most = named, id = t;
  }
  // With fewer than two named links nothing could be joined, and the checks below would say
  // little.
  ASSERT_GT(most, 1u);
  CQTreeNode* n = Node(id);
  Bytes data = Section(n, kMDT_DetailedLinks, n->m_detailedSize);
  TTileArena* tileArena = NewTileArena();
  // On the heap because the test deletes it halfway, to see the chains and the arena outlive the
  // tile's data.
  CRoaTileData* roads = new CRoaTileData(tileArena->arena);
  ASSERT_TRUE(roads->LoadDetailedLevelStreets(map, n, data.data(), uint32(data.size()), false));
  ASSERT_TRUE(roads->BuildLabelChains(tileArena));
  CStreetChainSet* chains = roads->GetLabelChains();
  ASSERT_NE(nullptr, chains);
  EXPECT_EQ(2u, tileArena->refs.load()) << "the chains keep the tile's arena";
  ASSERT_TRUE(roads->BuildLabelChains(tileArena));
  EXPECT_EQ(chains, roads->GetLabelChains()) << "made once";

  // each named link in exactly one chain of its class; a chain's links share
  // the name and meet end to end in the chain's direction
  size_t chained = 0, longest = 0;
  for (uint32 cls = 0; cls < 11; ++cls) {
    // One set for each class, as a chain holds links of its own class; the sets are compared with
    // that class's link list below.
    std::set<const CLink*> seen;
    for (CStreetChain* c = chains->FirstChain(int32(cls)); c; c = chains->NextChain(int32(cls), c)) {
      // The links form a ring around a head node that carries no link itself: the first link is at
      // s->next, and the walk ends when it is back at s.
      const CStreetChain::TLinkNode* s = c->GetLinks();
      longest = std::max<size_t>(longest, c->GetLinkCount());
      for (const CStreetChain::TLinkNode* k = s->next; k != s; k = k->next) {
        // The insertion fails for a link that was met before, so this catches a link in two chains
        // as well as one entered twice in the same chain.
        EXPECT_TRUE(seen.insert(k->link).second);
        EXPECT_EQ(s->next->link->m_nameOffset, k->link->m_nameOffset);
        // The last link has no follower, its next being the head node, so there is no joint to
        // check.
        if (k->next != s) {
          EXPECT_EQ(ChainEnd(*k->link, false), ChainEnd(*k->next->link, true));
        }
        ++chained;
      }
    }
    for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
      const CLink& l = roads->GetLinks(cls)[i];
      // Works both ways: a named link missing from the chains fails, and so does an unnamed link
      // found in one.
      EXPECT_EQ(l.m_nameOffset != CLink::kNone, seen.count(&l) == 1) << "class " << cls << " link " << i;
    }
  }
  // The count of named streets came from the writer's lists, so it checks the chains independently
  // of the decoded links.
  EXPECT_EQ(most, chained);
  EXPECT_GT(longest, 1u) << "the town's streets run over several links";

  // a chain takes its name from the map's strings
  CStreetChain* named = nullptr;
  for (uint32 cls = 0; cls < 11 && !named; ++cls) named = chains->FirstChain(int32(cls));
  // Looks the name up through the tile data, so it has to happen while roads still exists.
  ASSERT_TRUE(named && named->FindName(roads));
  const CLink& first = *named->GetLinks()->next->link;
  const TownLink* tl = nullptr;
  // Goes back from the chain's first link to the writer's record; record positions are relative to
  // a section, so the tile must match too.
  for (auto& s : town->streets)
    if (s.tile == id && int32(s.position) == first.m_recordPosition)
      for (auto& l : town->links)
        if (l.id == s.link) tl = &l;
  ASSERT_NE(nullptr, tl);
  // the written text's plain name: its first piece without the "0" mark
  std::u16string want = tl->name.substr(0, tl->name.find(u','));
  if (!want.empty() && want[0] == u'0') want.erase(0, 1);
  EXPECT_EQ(want, Text(named->GetName().GetString()));

  // culling: the chains of a shown tile become visible; another mode after
  // it marks every layout for a reset, a second one not again
  CMapController controller;
  controller.SetView(n->GetRect(), 6);
  CMapControllerChainView view(controller);  // the controller's own view of the chains
  roads->CullLinks(controller, 1, CRoaTileData::kCullShow, &view);
  EXPECT_TRUE(named->flags & CStreetChain::kVisible);
  EXPECT_EQ(1, chains->GetMode());
  // The mode goes from 1 to 0. This change is what marks the layouts, not the culling as such.
  roads->CullLinks(controller, 0, 0, &view);
  EXPECT_TRUE(named->flags & CStreetChain::kResetLayout);
  EXPECT_EQ(0, chains->GetMode());
  // Cleared by hand so that the next call, with the mode unchanged, shows whether it sets the flag
  // again.
  named->flags &= ~CStreetChain::kResetLayout;
  roads->CullLinks(controller, 0, 0, &view);
  EXPECT_FALSE(named->flags & CStreetChain::kResetLayout);
  roads->CullLinks(controller, 1, CRoaTileData::kCullHideAll, &view);
  EXPECT_FALSE(named->flags & CStreetChain::kVisible) << "no link shown";

  // a labeller's reference outlives the tile's data, with the arena
  chains->AddRef();
  delete roads;
  EXPECT_EQ(1, chains->GetRefCount());
  EXPECT_TRUE(named->flags & CStreetChain::kResetLayout) << "marked for a fresh layout";
  // Gives back the reference of NewTileArena: the count falls from 2 to 1, and the one left
  // belongs to the chains, whose memory must stay valid.
  TQ7ReleaseTileArena(tileArena);
  EXPECT_EQ(1u, tileArena->refs.load());
  // The last reference, so Release reports the end of the set. chains, named and tileArena must
  // not be touched after it, which is why the arena's count is checked before.
  EXPECT_TRUE(chains->Release());
}

TEST_F(TileContentsTest, CoarseTilesGetNoLabelChains) {
  // the string tile lies two levels up (shift 2): chains of classes 0-3
  CQTreeNode* n = Node(town->stringTile);
  Bytes data = Section(n, kMDT_Roads, n->m_roadSize);
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(roads.LoadUpperLevelsStreets(map, n, data.data(), uint32(data.size()), false));
  // Without a tile arena the chains are built but hold no reference to one, so the tile data and
  // the fixture's arena have to outlive them here.
  ASSERT_TRUE(roads.BuildLabelChains(nullptr));
  ASSERT_NE(nullptr, roads.GetLabelChains());
  for (uint32 cls = 4; cls < 11; ++cls) EXPECT_EQ(0u, roads.GetLabelChains()->GetChainCount(int32(cls)));
  CRoaTileData empty(&Arena());
  // Success does not promise a chain set: on data that were never loaded the call returns true and
  // GetLabelChains stays null, so users have to test the pointer.
  ASSERT_TRUE(empty.BuildLabelChains(nullptr)) << "nothing to build above shift 2";
  EXPECT_EQ(nullptr, empty.GetLabelChains());
}

// ---- Nodes --------------------------------------------------------------------------------

TEST_F(TileContentsTest, NodesComeBackAsWritten) {
  // A set, so that a tile with several node records is loaded once. The tiles can lie on different
  // levels.
  std::set<uint32> tiles;
  for (auto& r : town->nodeRecords) tiles.insert(r.tile);
  size_t compared = 0;
  for (uint32 id : tiles) {
    CQTreeNode* n = Node(id);
    Bytes data = Section(n, kMDT_Nodes, n->m_nodeSize);
    CNodTileData nodes(&Arena());
    // Goes in as the wish to leave out types 11 and 12 and comes back as what was done; false must
    // stay false.
    bool leaveOut = false;
    ASSERT_TRUE(nodes.Load(map, n, data.data(), uint32(data.size()), leaveOut)) << id;
    EXPECT_FALSE(leaveOut);
    EXPECT_EQ(town->stringTile, nodes.GetStringTileId());
    for (uint32 type = 0; type < 15; ++type) {
      std::vector<const TownNodeRecord*> want;
      for (auto& r : town->nodeRecords)
        if (r.tile == id && r.type == type) want.push_back(&r);
      if (type == 8) {  // read, never kept
        EXPECT_EQ(0u, nodes.GetNodeCount(type));
        // Counted although there is nothing to compare, or the total at the end would fall short
        // of the written records.
        compared += want.size();
        continue;
      }
      ASSERT_EQ(want.size(), nodes.GetNodeCount(type));
      for (uint32 i = 0; i < want.size(); ++i) {
        const CNodData& d = nodes.GetNodes(type)[i];
        EXPECT_EQ(want[i]->pos.first, d.x);
        EXPECT_EQ(want[i]->pos.second, d.y);
        // GetStringOffset adds the base itself, so it returns an absolute offset that can be
        // compared with the writer's directly.
        EXPECT_EQ(want[i]->nameOffset, d.GetStringOffset(0, nodes.GetStringBase()));
        EXPECT_EQ(1u, d.GetStringCount());
        if (type == 11 || type == 12) {
          // These two types carry a category, and the town's writer sets it to 40 plus the type:
          // 51 and 52.
          EXPECT_EQ(40 + type, d.category);
        }
        // Node records store an identifier on level 6, the deepest, but not on the levels above,
        // where the reader sets -1 and leaves kNF_ShortId clear.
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
  // Number of records seen so far for a type. A new key starts at 0, so the increment below yields
  // 0, 1, 2 and so on as the index within the type, in the writer's order.
  std::map<uint32, uint32> seen;
  for (auto& rec : town->areaRecords) {
    const TownArea& a = town->areas[rec.area];
    CSMPAraData* got = areas.GetArea(rec.type, seen[rec.type]++);
    ASSERT_NE(nullptr, got) << int(rec.type);
    Pts want = a.ring;
    // Types below 10 are polygons, and the reader repeats their first point at the end; a ring of
    // 4 corners has 5 points. Types from 10 on are lines and stay open.
    if (rec.type < 10) want.push_back(want.front());  // closed
    EXPECT_EQ(want, PointsOf(got->m_pPoints, got->m_numPoints)) << int(rec.type);
    if (a.name.empty()) {
      // Areas hold an absolute name offset, unlike links, and a value with all bits set when there
      // is no name.
      EXPECT_EQ(0xFFFFFFFFu, got->m_nameId);
    } else {
      EXPECT_EQ(town->String(a.name)->offset, got->m_nameId);
      wchar* name = nullptr;
      ASSERT_TRUE(got->GetName(&map->GetMapDB(), &Arena(), name));
      EXPECT_FALSE(Text(name).empty());
    }
    // Type 9 is written with a triangle list of its own, three indices for one triangle. The other
    // polygon types are marked as fans, and their triangles are made later, in culling.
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
  // A closed ring of n corners has n + 1 points, and its fan has n - 2 triangles, which is the
  // number of points minus 3. For 4 corners: 5 points, 2 triangles, 6 indices.
  EXPECT_EQ(3u * (park->m_numPoints - 3u), park->m_triangles.size());
  // The cast holds because type 11 is a line type, kept as CBORAraData with its dash data.
  CBORAraData* rail = static_cast<CBORAraData*>(areas.GetArea(11, 0));
  ASSERT_NE(nullptr, rail);
  EXPECT_EQ(30.0f, rail->m_dashLength);
  EXPECT_FALSE(rail->m_dashes.empty());
  ASSERT_TRUE(areas.Culling(scene.get(), 3, view));
  EXPECT_FALSE(park->m_flags & kAF_Visible);
}

// ---- Single records: edge cases and damaged sections ---------------------------------------

namespace {
// The count header of a road section. The readers expect 11 counts, so the list passed in must
// have 11 entries; a class without links is written as 0.
Bytes Counts11(const std::vector<uint16_t>& perClass) {
  Bytes b;
  for (uint16_t n : perClass) PutShort(b, n);
  return b;
}
}  // namespace

TEST_F(TileContentsTest, UpperLevelRecordCases) {
  CQTreeNode* n = Node(town->stringTile);
  const recti& r = n->GetRect();
  // On this map y grows to the north, so the rectangle's bottom is its north edge. Records are
  // encoded relative to this north-west corner.
  const int32 west = r.left, north = r.bottom;
  auto load = [&](const Bytes& b, CRoaTileData& roads) {
    return roads.LoadUpperLevelsStreets(map, n, b.data(), uint32(b.size()), false);
  };
  {  // every class empty: all loaded, nothing read
    CRoaTileData roads(&Arena());
    // A count of 0 takes a single byte, so eleven zero bytes are a complete section without links.
    ASSERT_TRUE(load(Bytes(11, 0), roads));
    for (uint32 c = 0; c < 11; ++c) EXPECT_TRUE(roads.IsClassLoaded(c));
  }
  {  // a count field of 0: two points; clamping keeps the unclamped running value
    UpperStreetSpec two{3, {{west + 40, north - 40}, {west + 80, north - 80}}, -1, 0, true};
    // The second point lies 400 west of the tile and the third is back at +40, so the steps are
    // -440 and +440. Clamped to 0 for output, the running value must remain -400: -400 + 440 gives
    // 40, while going on from the clamped 0 would give 440.
    UpperStreetSpec out{3, {{west + 40, north - 40}, {west - 400, north - 40}, {west + 40, north - 40}}, 10, 0x22, false};
    std::vector<Pts> got;
    Bytes b = UpperStreetSection({two, out}, west, north, 2, &got);
    CRoaTileData roads(&Arena());
    ASSERT_TRUE(load(b, roads));
    ASSERT_EQ(2u, roads.GetLinkCount(3));
    const CLink& a = roads.GetLinks(3)[0];
    EXPECT_EQ(got[0], PointsOf(a.GetPoints(), a.GetNumPoints()));
    EXPECT_TRUE(a.m_flags & kLF_Style);
    const CLink& c = roads.GetLinks(3)[1];
    EXPECT_EQ((Pts{{west + 40, north - 40}, {west, north - 40}, {west + 40, north - 40}}),
              PointsOf(c.GetPoints(), c.GetNumPoints()));
    // The stored number is twice the name offset, so 10 is decoded as 5.
    EXPECT_EQ(5u, c.m_nameOffset);
    EXPECT_EQ(0x22, c.m_country);
  }
  // 4097 points: refused at the map's 256, accepted when the map allows them
  Pts many;
  // The points alternate between x offsets 0 and 4, so they differ from their neighbours while all
  // of them stay inside the tile.
  for (int i = 0; i < 4097; ++i) many.push_back({west + 4 * (i % 2), north - 4});
  Bytes big = UpperStreetSection({UpperStreetSpec{0, many, -1, 0, false}}, west, north, 2);
  {
    CRoaTileData roads(&Arena());
    EXPECT_FALSE(load(big, roads));
    EXPECT_EQ(1, log->Count("CRoaTileData::load : m_uiNumPoints(4097) > LINK_MAX_SHAPE_POINTS(256)"));
  }
  // Raised only after the refused load, so the same bytes are tried under both limits.
  map->GetMapBaseVal()->LINK_MAX_SHAPE_POINTS = 5000;
  {
    CRoaTileData roads(&Arena());
    ASSERT_TRUE(load(big, roads));
    EXPECT_EQ(4097, roads.GetLinks(0)[0].GetNumPoints());
  }
  // name numbers: 0x1FFFFFF accepted, 0x2000000 refused
  for (int64_t number : {int64_t(0x1FFFFFF), int64_t(0x2000000)}) {
    Bytes b = UpperStreetSection({UpperStreetSpec{1, {{west, north}, {west + 8, north}}, number, 1, false}}, west,
                                 north, 2);
    CRoaTileData roads(&Arena());
    EXPECT_EQ(number < 0x2000000, load(b, roads));
  }
  EXPECT_EQ(1, log->Count("LoadUpperLevelsStreets - string offset(33554432) > 0x00FFFFFF"));
  // a cut section fails and reads nothing past its end
  Bytes cut = UpperStreetSection({UpperStreetSpec{1, {{west, north}, {west + 8, north}}, 4, 1, false}}, west, north, 2);
  // Five bytes end within the eleven class counts, so the section breaks off before its first
  // record.
  cut.resize(5);
  CRoaTileData roads(&Arena());
  EXPECT_FALSE(load(cut, roads));
  EXPECT_EQ(1, log->Count("CRoaTileData::LoadUpperLevelsStreets - invalid parsing"));
}

class DetailedRecordTest : public TileContentsTest {
 protected:
  // Records of class 5 in the tile, with a geometry table of their own
  // installed in the map.
  Bytes Section(std::vector<StreetRecord> recs, std::vector<size_t>* at = nullptr) {
    node = Node(town->streets.front().tile);
    const recti& r = node->GetRect();
    Weights w;
    // The symbols of all records are gathered before the table is made, because one table has to
    // encode every one of them.
    for (auto& rec : recs) StreetSymbols(rec, r.left, r.bottom, w);
    HuffTable table(w);
    Bytes t = table.Serialize();
    EXPECT_TRUE(map->GetMapDB().InitRouteHuffman(t.data(), uint32(t.size())));
    Bytes b = Counts11({0, 0, 0, 0, 0, uint16_t(recs.size()), 0, 0, 0, 0, 0});
    for (auto& rec : recs) {
      // Start of the record counted from the start of the section, the class counts included.
      // Positions are appended, so a vector passed to a second call keeps those of the first in
      // front.
      if (at) at->push_back(b.size());
      PutBytes(b, StreetRecordBytes(rec, r.left, r.bottom, table));
    }
    return b;
  }
  // A master with the given points. own is how many of them it draws itself, with the rest left
  // for slaves; 0 means that there are no extra points. The name number 6 is decoded as offset 3.
  StreetRecord Master(const Pts& pts, uint32_t own = 0) {
    StreetRecord m;
    m.endA = {0};
    m.endB = {0};
    m.points = pts;
    m.ownPoints = own;
    m.nameNumber = 6;
    return m;
  }
  // A slave stores no points: back is the distance in bytes to its master's record, and start and
  // count pick a run of the points stored there.
  StreetRecord Slave(uint32_t back, uint32_t start, uint32_t count) {
    StreetRecord s;
    s.master = false;
    s.endA = {0};
    s.endB = {0};
    s.backOffset = back;
    s.slaveStart = start;
    s.slaveCount = count;
    return s;
  }
  // Uses the node and the table that Section set, so Section has to be called first.
  bool Load(const Bytes& b, CRoaTileData& roads) {
    return roads.LoadDetailedLevelStreets(map, node, b.data(), uint32(b.size()), false);
  }
  // A line of k distinct points inside the tile, so that a wrong run or order cannot look right by
  // chance. It also works before the first Section call, by fetching the same tile itself. For k =
  // 6 the last point is at left + 45, bottom - 35.
  Pts Line(int k) {
    const recti& r = node ? node->GetRect() : Node(town->streets.front().tile)->GetRect();
    Pts p;
    for (int i = 0; i < k; ++i) p.push_back({r.left + 10 + 7 * i, r.bottom - 20 - 3 * i});
    return p;
  }
  CQTreeNode* node = nullptr;
};

TEST_F(DetailedRecordTest, ReversedMasterAndItsSlaves) {
  Pts g = Line(6);
  std::vector<size_t> at;
  StreetRecord m = Master(g, 3);
  // A trial run with back offset 0, made to learn the record positions. The distance is known only
  // once the master has been encoded.
  Bytes b = Section({m, Slave(0, 3, 3)}, &at);
  // back offset of the slave: its distance to the master
  b = Section({m, Slave(uint32_t(at[1] - at[0]), 3, 3)}, &at);
  // The top bit of a record's second byte is the reverse flag. It is set in the finished bytes, so
  // the points themselves stay in the order of g.
  b[at[0] + 1] |= 0x80;  // points stored in reverse
  b[at[1] + 1] |= 0x80;
  CRoaTileData roads(&Arena());
  ASSERT_TRUE(Load(b, roads));
  ASSERT_EQ(2u, roads.GetLinkCount(5));
  const CLink& master = roads.GetLinks(5)[0];
  // The master owns the first three of the six points and shows them backwards. The reversal stays
  // within its own part and does not reach the slave's points.
  EXPECT_EQ((Pts{g[2], g[1], g[0]}), PointsOf(master.GetPoints(), master.GetNumPoints()));
  // The total of 6 counts the slave's points too, although the master itself has three.
  EXPECT_EQ(uint16(6 << 5 | kLX_Master | kLX_Reversed), master.m_extFlags);
  EXPECT_TRUE(master.m_flags & kLF_Reversed);
  // the slave takes G[3..5] in stream order, reversed by its own flag
  const CLink& slave = roads.GetLinks(5)[1];
  EXPECT_EQ((Pts{g[5], g[4], g[3]}), PointsOf(slave.GetPoints(), slave.GetNumPoints()));
  EXPECT_EQ(3u, master.m_nameOffset);
  // The slave was made without a name number, so this value can only come from its master.
  EXPECT_EQ(3u, slave.m_nameOffset);
}

TEST_F(DetailedRecordTest, DamagedRecordsFailTheLoad) {
  Pts g = Line(5);
  std::vector<size_t> at;
  // A trial run to measure the master's record, so that the cases can use the right back offset or
  // miss it by one on purpose.
  Section({Master(g, 3), Slave(0, 3, 2)}, &at);
  const uint32_t back = uint32_t(at[1] - at[0]);
  // One damaged section: its records, how its bytes are changed afterwards, and the message to be
  // logged. In the second case the master has points 0 to 4 and the slave asks for 4 and 5, one
  // too many.
  struct Case {
    const char* what;
    std::vector<StreetRecord> recs;
    int reverseFirst;  // set the reverse flag of the first record
    size_t cut;        // bytes dropped from the end
    const char* message;
  } cases[] = {
      {"slave missing its master", {Master(g, 3), Slave(back + 1, 3, 2)}, 0, 0,
       "Invalid slave road record:Tile"},
      {"slave past the master's points", {Master(g, 3), Slave(back, 4, 2)}, 0, 0, "could not find master"},
      {"slave without a master", {Slave(1, 1, 2)}, 0, 0, "could not find master"},
      {"reversed master without extra points", {Master(g)}, 1, 0,
       "Points are inverted and no slave links exist"},
      {"cut record", {Master(g)}, 0, 2, "CRoaTileData::LoadDetailedLevelStreets - invalid parsing"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<size_t> pos;
    Bytes b = Section(c.recs, &pos);
    if (c.reverseFirst) b[pos[0] + 1] |= 0x80;
    b.resize(b.size() - c.cut);
    // Two cases share a message and the log runs on through the loop, so the count is compared
    // with its value just before the load.
    int before = log->Count(c.message);
    CRoaTileData roads(&Arena());
    EXPECT_FALSE(Load(b, roads));
    EXPECT_EQ(before + 1, log->Count(c.message));
  }
}

// ---- Node records ---------------------------------------------------------------------------

TEST_F(TileContentsTest, NodeRecordCases) {
  CQTreeNode* n = Node(town->streets.front().tile);  // deepest level: grid step 1
  const recti& r = n->GetRect();
  // Returns the load's result and the flag as the loader left it, so both can be checked.
  auto load = [&](const Bytes& b, CNodTileData& nodes, bool leaveOut = false) {
    bool flag = leaveOut;
    bool ok = nodes.Load(map, n, b.data(), uint32(b.size()), flag);
    return std::make_pair(ok, flag);
  };
  // A record on the tile's top edge, and after it one on the right edge. Both are expected one
  // unit inside the tile.
  NodeRecordSpec top{3, 5, 0, -1, -1, {9}, 4};
  NodeRecordSpec edge{3, uint32_t(r.right - r.left), 7, -1, -1, {9}, 4};
  // Values above 128 are split: 200 gives value 0 and extra 200 - 128 = 72, while exactly 128
  // stays in value with extra 0.
  NodeRecordSpec poi200{11, 10, 10, 40, 200, {9}, 5};
  NodeRecordSpec poi128{12, 10, 10, 40, 128, {9}, 5};
  NodeRecordSpec valueOnly{12, 10, 10, -1, 17, {9}, 5};
  NodeRecordSpec four{4, 1, 1, -1, -1, {3, 20, 30, 40}, 6};
  Bytes b = NodeSection({top, edge, poi200, poi128, valueOnly, four}, true);
  CNodTileData nodes(&Arena());
  ASSERT_TRUE(load(b, nodes).first);
  ASSERT_EQ(2u, nodes.GetNodeCount(3));
  EXPECT_EQ(r.bottom - 1, nodes.GetNodes(3)[0].y);  // one unit below the top
  EXPECT_EQ(r.left + 5, nodes.GetNodes(3)[0].x);
  EXPECT_EQ(r.right - 1, nodes.GetNodes(3)[1].x);  // one unit left of the right edge
  const CNodData& p200 = nodes.GetNodes(11)[0];
  EXPECT_EQ(0, p200.value);
  EXPECT_EQ(72, p200.extra);
  EXPECT_EQ(5, p200.identifier);
  const CNodData& p128 = nodes.GetNodes(12)[0];
  EXPECT_EQ(128, p128.value);
  EXPECT_EQ(0, p128.extra);
  // This record was written with a value but without a category, and the reader puts 6 in its
  // place.
  EXPECT_EQ(6, nodes.GetNodes(12)[1].category);
  const CNodData& f = nodes.GetNodes(4)[0];
  // Four strings were written and three are kept: index 2 gives 100 + 30, and index 3 gives plain
  // 0, without the base, as the sign that there is no such string.
  EXPECT_EQ(3u, f.GetStringCount());
  EXPECT_EQ(100u + 3, f.GetStringOffset(0, 100));
  EXPECT_EQ(100u + 30, f.GetStringOffset(2, 100));
  EXPECT_EQ(0u, f.GetStringOffset(3, 100));
  // leaving types 11 and 12 out
  CNodTileData without(&Arena());
  auto res = load(b, without, true);
  EXPECT_TRUE(res.first);
  EXPECT_TRUE(res.second);
  EXPECT_EQ(0u, without.GetNodeCount(11));
  EXPECT_EQ(0u, without.GetNodeCount(12));
  EXPECT_EQ(2u, without.GetNodeCount(3));
  // all counts 0: success, with the assertion
  CNodTileData empty(&Arena());
  EXPECT_TRUE(load(Bytes(15, 0), empty).first);
  EXPECT_EQ(1, log->Count("nNumAllNodes"));
  // a cut section fails
  Bytes cut(b.begin(), b.end() - 4);
  CNodTileData broken(&Arena());
  EXPECT_FALSE(load(cut, broken).first);
  EXPECT_EQ(1, log->Count("Error parsing area for tile : " + std::to_string(n->GetTileId())));
}

// ---- Area records ---------------------------------------------------------------------------

TEST_F(TileContentsTest, AreaRecordCases) {
  CQTreeNode* n = Node(town->stringTile);  // two levels above the deepest: unshifted deltas
  const recti& r = n->GetRect();
  auto load = [&](const Bytes& b, CAraTileData& areas) { return areas.Load(map, n, b.data(), uint32(b.size())); };
  auto fails = log->Count("Error parsing area for tile");
  {
    CAraTileData areas(&Arena());
    // Unlike a node section, an area section with all counts at 0 is an error.
    EXPECT_FALSE(load(Bytes(15, 0), areas));
    EXPECT_EQ(fails + 1, log->Count("Error parsing area for tile"));
  }
  {  // stored count 0: a polygon covers the tile, a line has two points
    Bytes b(15, 0);
    // Counts and records alternate: a type's count is followed by its records, then comes the next
    // type's count. The byte 0x02 is the count 1, in the same encoding in which 0x04 is 2.
    b[6] = 0x02;
    Bytes head{0x01, 0x00};
    b.insert(b.begin() + 7, head.begin(), head.end());
    Bytes line{0x01, 0x00};
    // The first point, 5 to the east and 6 to the south of the north-west corner; the two short
    // numbers after it are steps, +2 and -1, which lead to 7 and 7.
    PutCompactS(line, 5);
    PutCompactS(line, 6);
    line.push_back(0x04);  // +2 (signed short number)
    line.push_back(0xFE);  // -1
    // The two bytes inserted behind index 6 move the later counts up by two, so the count of type
    // 10 is at 12 and its record starts at 13.
    b[12] = 0x02;          // type 10 (after the polygon's head and types 7-9)
    b.insert(b.begin() + 13, line.begin(), line.end());
    CAraTileData areas(&Arena());
    ASSERT_TRUE(load(b, areas));
    CSMPAraData* tile = areas.GetArea(6, 0);
    ASSERT_NE(nullptr, tile);
    EXPECT_EQ((Pts{{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}),
              PointsOf(tile->m_pPoints, tile->m_numPoints));
    CSMPAraData* l = areas.GetArea(10, 0);
    ASSERT_NE(nullptr, l);
    EXPECT_EQ((Pts{{r.left + 5, r.bottom - 6}, {r.left + 7, r.bottom - 7}}), PointsOf(l->m_pPoints, l->m_numPoints));
  }
  // 255 points plus the closing one: short-number triangle indices; a bad
  // index drops the list (the engine triangulates instead)
  AreaRecordSpec big;
  big.type = 2;
  big.fan = false;
  big.byteDeltas = true;
  // With the closing point the ring has 256 points, one more than a byte can count, which is what
  // switches the triangle indices to the longer form.
  for (int i = 0; i < 255; ++i) big.points.push_back({r.left + 10 + (i % 2), r.bottom - 10 - i});
  big.triangles = {0, 1, 254};
  AreaRecordSpec bad = big;
  bad.points.resize(4);
  bad.triangles = {0, 1, 5};  // 5 > 4 distinct points
  AreaRecordSpec none = bad;
  none.triangles = {};
  // an L of six corners without triangles, clockwise on the map
  AreaRecordSpec ell = none;
  ell.points = {{r.left + 10, r.bottom - 10}, {r.left + 40, r.bottom - 10}, {r.left + 40, r.bottom - 20},
                {r.left + 20, r.bottom - 20}, {r.left + 20, r.bottom - 40}, {r.left + 10, r.bottom - 40}};
  AreaRecordSpec rail;
  rail.type = 11;
  rail.points = {{r.left + 10, r.bottom - 10}, {r.left + 1000, r.bottom - 10}};
  AreaRecordSpec border0 = rail;
  border0.type = 13;
  border0.borderLevel = 0;
  AreaRecordSpec water = rail;
  water.type = 10;
  // Four records share type 2 and keep this order, so GetArea(2, 0) to GetArea(2, 3) are big, bad,
  // none and ell.
  Bytes b = AreaSection({big, bad, none, ell, rail, border0, water}, r.left, r.bottom, n->GetLevel(), 6);
  CAraTileData areas(&Arena());
  ASSERT_TRUE(load(b, areas));
  CSMPAraData* a = areas.GetArea(2, 0);
  ASSERT_EQ(256, a->m_numPoints);
  ASSERT_EQ(3u, a->m_triangles.size());
  EXPECT_EQ(254, a->m_triangles[2]);
  CSMPAraData* dropped = areas.GetArea(2, 1);
  EXPECT_TRUE(dropped->m_triangles.empty());
  // A wrong index costs the area its triangles but not the tile its load: the message is logged
  // once and the records after it are still read.
  EXPECT_EQ(1, log->Count("uByte <= nVerticesCount"));
  EXPECT_TRUE(areas.GetArea(2, 2)->m_triangles.empty());
  // culling: the tessellator fills what the map left empty, whatever the
  // ring's winding; a ring without area keeps no triangles and is not
  // tried again; dash lengths
  TAreaView view;
  CMapController c;
  view.controller = &c;
  view.mapUnitsPerPixel = 0.5;
  CTessellator tessellator;
  view.tessellator = &tessellator;
  ASSERT_TRUE(areas.Culling(scene.get(), 0, view));
  CSMPAraData* l = areas.GetArea(2, 3);
  ASSERT_EQ(7, l->m_numPoints);
  // four triangles of the six corners, whose areas make up the L's 500
  ASSERT_EQ(12u, l->m_triangles.size());
  // Sum of the triangles' doubled areas, so no halves are needed. Absolute values are added
  // because the direction of the triangles is left open.
  int64 covered = 0;
  for (uint32 t = 0; t < 12; t += 3) {
    const vec2i &p = l->m_pPoints[l->m_triangles[t]], &q = l->m_pPoints[l->m_triangles[t + 1]],
                &s = l->m_pPoints[l->m_triangles[t + 2]];
    // Index 6 is the closing point, the same place as index 0, and must not be used.
    for (uint32 k = t; k < t + 3; ++k) EXPECT_LT(l->m_triangles[k], 6);
    const int64 twice = int64(q.x - p.x) * (s.y - p.y) - int64(q.y - p.y) * (s.x - p.x);
    EXPECT_NE(0, twice);
    covered += twice < 0 ? -twice : twice;
  }
  // The L is a bar of 30 x 10 and a leg of 10 x 20, 300 + 200 = 500.
  EXPECT_EQ(2 * 500, covered);
  EXPECT_TRUE(areas.GetArea(2, 1)->m_triangles.empty());
  EXPECT_TRUE(areas.GetArea(2, 2)->m_triangles.empty());
  // One message each for bad and none. Their four points zigzag between two x values, and the
  // halves of that ring cancel out: its area is 0.
  EXPECT_EQ(2, log->Count("Tesselation error"));
  ASSERT_TRUE(areas.Culling(scene.get(), 0, view));
  // The count stays at 2 after a second culling, so a ring that failed is remembered and does not
  // cost time or log lines in each pass.
  EXPECT_EQ(2, log->Count("Tesselation error"));
  EXPECT_EQ(30.0f, static_cast<CBORAraData*>(areas.GetArea(11, 0))->m_dashLength);
  EXPECT_EQ(10.0f, static_cast<CBORAraData*>(areas.GetArea(13, 0))->m_dashLength);
  // A negative dash length stands for a line that is drawn without dashes.
  EXPECT_EQ(-1.0f, static_cast<CBORAraData*>(areas.GetArea(10, 0))->m_dashLength);
  // a layer the render style switched off hides its areas
  ViewRenderStyle style;
  style.styles.SetAreaVisible(CRenderStyleMgr::eAreas, 11, false);
  scene->SetLabelStyles(&style);
  ASSERT_TRUE(areas.Culling(scene.get(), 0, view));
  EXPECT_FALSE(areas.GetArea(11, 0)->m_flags & kAF_Visible);
  EXPECT_TRUE(areas.GetArea(10, 0)->m_flags & kAF_Visible);
  scene->SetLabelStyles(nullptr);
}

TEST_F(TileContentsTest, DashSegments) {
  tq7std::vector<vec2i> out;
  vec2i line[2] = {vec2i(0, 0), vec2i(600, 0)};
  ASSERT_TRUE(CBORAraData::ComputeStippleLineSegments(line, 2, 30.0f, out));
  // 20 dash lengths -> 3 * 6 + 2 = 20 parts, half a gap first: dashes alternate
  ASSERT_EQ(20u, out.size());
  // The results are in 1/32 of a map unit. A part is 600 / 20 = 30 units or 960, and half of it
  // comes first: 15 * 32 = 480.
  EXPECT_EQ(vec2i(480, 0), out[0]);
  EXPECT_EQ(vec2i(480 + 960, 0), out[1]);
  // The points come in pairs, start and end of a dash. Ten dashes of 960, nine gaps of 960 and
  // half a gap at either end make 19200, which is 600 * 32.
  for (uint32 i = 0; i + 1 < out.size(); i += 2) EXPECT_EQ(960, out[i + 1].x - out[i].x) << i;
  // a segment of 4000 steps or more is one solid piece
  vec2i longLine[2] = {vec2i(0, 0), vec2i(4000 * 40, 0)};
  // The vector still holds the 20 points of the first line; the two points expected now show that
  // it is refilled, not extended.
  ASSERT_TRUE(CBORAraData::ComputeStippleLineSegments(longLine, 2, 20.0f, out));
  // m = 8000 -> 3 * 2666 + 2 parts of 20 units (x 32): len / step >= 4000
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(vec2i(0, 0), out[0]);
  EXPECT_EQ(vec2i(4000 * 40 * 32, 0), out[1]);
  EXPECT_FALSE(CBORAraData::ComputeStippleLineSegments(line, 1, 30.0f, out));
  // all points in one place: no length, no dashes
  vec2i spot[3] = {vec2i(7, 7), vec2i(7, 7), vec2i(7, 7)};
  EXPECT_FALSE(CBORAraData::ComputeStippleLineSegments(spot, 3, 30.0f, out));
  // A failed call leaves the list empty too, so no dashes of an earlier line remain in it.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(CBORAraData::ComputeStippleLineSegments(line, 2, 0.05f, out));
}

TEST_F(TileContentsTest, NodeNamesAreCachedPerLanguageClass) {
  const TownNodeRecord* museum = nullptr;
  for (auto& r : town->nodeRecords)
    if (r.type == 12) museum = &r;
  ASSERT_NE(nullptr, museum);
  CQTreeNode* n = Node(museum->tile);
  Bytes data = Section(n, kMDT_Nodes, n->m_nodeSize);
  CNodTileData nodes(&Arena());
  bool leaveOut = false;
  ASSERT_TRUE(nodes.Load(map, n, data.data(), uint32(data.size()), leaveOut));
  CNodData& d = nodes.GetNodes(12)[0];
  wchar* first = nullptr;
  ASSERT_TRUE(d.GetName(first, map, false, nodes.GetStringBase(), &Arena()));
  // The node name keeps its leading type mark, unlike the area names.
  EXPECT_EQ(u"0Museum", Text(first));
  EXPECT_FALSE(d.flags & kNF_NameForQaa);
  // under "qaa" a second variant is built and kept beside the first
  scene->SetMapLanguage(TLanguageCode("qaa"));
  wchar* second = nullptr;
  ASSERT_TRUE(d.GetName(second, map, false, nodes.GetStringBase(), &Arena()));
  EXPECT_TRUE(d.flags & kNF_TwoNames);
  EXPECT_FALSE(Text(second).empty());
  // switching back and forth reuses both without reading again
  wchar* cache = d.nameCache;
  scene->SetMapLanguage(TLanguageCode("eng"));
  wchar* again = nullptr;
  ASSERT_TRUE(d.GetName(again, map, false, nodes.GetStringBase(), &Arena()));
  EXPECT_EQ(cache, again);
  scene->SetMapLanguage(TLanguageCode("qaa"));
  ASSERT_TRUE(d.GetName(again, map, false, nodes.GetStringBase(), &Arena()));
  // Both variants share one buffer, the second right behind the first: "0Museum" has 7 characters
  // and its terminator, so the second starts at 8.
  EXPECT_EQ(cache + 8, again);
  EXPECT_EQ(cache, d.nameCache);
}

// ---- Node texts, landmarks and the POI pass ------------------------------------------------

class NodeTextsTest : public TileContentsTest {
 protected:
  void SetUp() override {
    TileContentsTest::SetUp();
    tile = Node(town->streets.front().tile);  // deepest level: identifiers are stored
    // The tests look up names and area records in the same tile, so the writer must have put both
    // there.
    ASSERT_EQ(town->adminTile, town->stringTile);
  }
  // Offset of a written text as a node record stores it, relative to the string base. The text
  // must be one of the town's strings.
  uint32 Rel(const std::u16string& text) { return town->String(text)->offset - StringBase(); }
  // An area name as the area readers give it: without the leading plain-name mark.
  static std::u16string AreaText(const std::u16string& t) { return t.size() > 1 && t[0] == u'0' ? t.substr(1) : t; }
  // The name as the map's own reader returns it for the current language, so the expectations need
  // not repeat the reader's choice among variants.
  std::u16string Best(const std::u16string& text) {
    const TownString* s = town->String(text);
    return Text(map->GetMapDB().ReadString_Offbrd(s->offset, s->tile, true, nullptr, nullptr, false, 255, nullptr));
  }
  // Loads the nodes into a fresh tile data of the fixture.
  CNodTileData& Load(const std::vector<NodeRecordSpec>& specs) {
    nodes.reset(new CNodTileData(&Arena()));
    Bytes b = NodeSection(specs, true);
    bool leaveOut = false;
    EXPECT_TRUE(nodes->Load(map, tile, b.data(), uint32(b.size()), leaveOut));
    return *nodes;
  }
  // A tilted view over the tile and three visible points of its middle line:
  // before horizon line 5, between lines 5 and 6, and beyond line 6.
  bool TiltedView(CMapController& mc, camera_test::BaseTiles& tiles, vec2i& nearPoint, vec2i& between,
                  vec2i& beyond) {
    if (!mc.Init(false)) return false;
    mc.SetViewport(480, 640, nullptr);
    mc.SetBaseMap(&tiles.base);
    const recti& r = tile->GetRect();
    C3DCamera& cam = mc.GetCamera();
    // points on the view's middle line, sorted by what the horizon lines say
    bool haveNear = false, haveBetween = false, haveBeyond = false;
    // Which places can be seen beyond the horizon lines depends on the tilt, so flatter angles are
    // tried until one view offers all three kinds of point.
    for (double tilt : {45.0, 30.0, 20.0, 12.0}) {
      cam.SetPositionS((r.left + r.right) / 2 * 32, 3000 * 32, (r.bottom - 500) * 32, nullptr, true);
      camera_test::Turn(cam, tilt, 0);
      cam.Set3DMode();
      mc.UpdateView(false);
      if (mc.IsFlatView()) return false;
      // Cleared for each tilt: points found under another camera position say nothing about this
      // one, and the three must belong to the same view.
      haveNear = haveBetween = haveBeyond = false;
      const vec2i* f = mc.GetFootprint().pts;
      // The middles of two opposite sides of the view's footprint on the ground; the line between
      // them is the middle line that is searched.
      const vec2d a((f[0].x + f[3].x) / 2.0, (f[0].y + f[3].y) / 2.0),
          b((f[1].x + f[2].x) / 2.0, (f[1].y + f[2].y) / 2.0);
      // Walks the line in steps of 1/400 without its two ends, where a point could fall on the
      // edge of the view.
      for (int k = 1; k < 400; ++k) {
        const double t = k / 400.0;
        const vec2i p(int32(a.x + (b.x - a.x) * t), int32(a.y + (b.y - a.y) * t));
        if (!mc.IsPointVisible(p)) continue;
        const bool b5 = mc.IsPointBeyondHorizon(p, 5), b6 = mc.IsPointBeyondHorizon(p, 6);
        if (!b5 && !b6 && !haveNear) nearPoint = p, haveNear = true;
        if (b5 && !b6 && !haveBetween) between = p, haveBetween = true;
        if (b6 && !haveBeyond) beyond = p, haveBeyond = true;
      }
      if (haveNear && haveBetween && haveBeyond) break;
    }
    return haveNear && haveBetween && haveBeyond;
  }
  CQTreeNode* tile = nullptr;
  std::unique_ptr<CNodTileData> nodes;
};

TEST_F(NodeTextsTest, DescriptionAddressAndLandmark) {
  // The offset of an area record, given to both nodes as their identifier; through it a node finds
  // its address.
  const uint32 area = town->moreAdminOffsets[0];  // every level named
  const recti& r = tile->GetRect();
  CNodTileData& data = Load({{12, 10, 10, 40, 5, {Rel(u"0Museum"), Rel(u"0Ring Road,2B42")}, area},
                             {12, 20, 20, 41, 5, {Rel(u"0Fuel Station")}, area}});
  CNodData& museum = data.GetNodes(12)[0];
  ASSERT_TRUE(museum.HasIdentifier());
  const std::u16string district = AreaText(Best(u"0Town District")), street = Best(u"Hauptstraße"),
                       city = AreaText(Best(u"0Town")), lane = AreaText(Best(u"0Park Lane"));
  // string 0, the area on one line without duplicates, string 1
  wchar text[512];
  // The area's parts follow in rising order of the address fields checked below, 8 to 14. Fields 8
  // and 9 both hold the district, which therefore appears once.
  ASSERT_TRUE(museum.GetString(text, 512, map, true));
  EXPECT_EQ(Best(u"0Museum") + u" [" + district + u"; " + street + u"; " + city + u"; " + lane + u"; ALB]" +
                Best(u"0Ring Road,2B42"),
            Text(text));
  // a short buffer is cut, not overrun
  wchar small[8];
  EXPECT_TRUE(museum.GetString(small, 8, map, true));
  // A buffer of 8 holds 7 characters and the terminator. Cutting the text is not an error, the
  // call still returns true.
  EXPECT_EQ(Best(u"0Museum").substr(0, 7), Text(small));
  wchar name[64], detail[64];
  ASSERT_TRUE(data.GetNodes(12)[1].GetNameAndDetail(map, 3, name, detail, 64));
  EXPECT_EQ(Best(u"0Fuel Station"), Text(name));
  // This node has a single string, so the detail must be set to an empty text and not be left as
  // it was.
  EXPECT_EQ(u"", Text(detail));

  // the landmark: name, address fields of the area, the detail's remainder in
  // field 5, category, icon of the kind or of the category, coordinates
  struct Case {
    uint32 kind;
    int32 icon;
  } cases[] = {{2, 6028}, {7, 6027}, {8, CStaticData::GetPoiCategoryResId(40)}};
  // The same node is asked for each kind: kinds 2 and 7 bring icons of their own, and kind 8 falls
  // back to the icon of the node's category, 40.
  for (const Case& c : cases) {
    TNodeLandmark lm;
    ASSERT_TRUE(museum.FillLandmark(lm, map, c.kind));
    EXPECT_EQ(c.icon, lm.icon) << c.kind;
    EXPECT_EQ(Best(u"0Museum"), Text(lm.name));
    EXPECT_TRUE(lm.hasAddress);
    EXPECT_EQ(lane, Text(lm.address.fields[13]));
    EXPECT_EQ(u"ALB", Text(lm.address.fields[14]));
    EXPECT_EQ(city, Text(lm.address.fields[11]));
    EXPECT_EQ(street, Text(lm.address.fields[10]));
    EXPECT_EQ(district, Text(lm.address.fields[9]));
    EXPECT_EQ(district, Text(lm.address.fields[8]));
    // The whole second string becomes one field: the comma turns into a space and the leading mark
    // stays.
    EXPECT_EQ(u"0Ring Road 2B42", Text(lm.address.fields[5]));
    EXPECT_EQ(0x6000000u, lm.categoryGroup);
    EXPECT_EQ(40u + 0x100u, lm.categoryId);
    // Map units are 1/100000 of a degree: a y of 5250000 is a latitude of 52.5.
    EXPECT_DOUBLE_EQ(museum.y / 100000.0, lm.latitude);
    EXPECT_DOUBLE_EQ(museum.x / 100000.0, lm.longitude);
    EXPECT_EQ(r.left + 10, museum.x);
  }
  // an area record that cannot be read ends the address fields
  TNodeDetails info;
  EXPECT_FALSE(CNodData::GetAdminFields(&map->GetMapDB(), info, 0x7FFFFF, town->stringTile));
}

TEST_F(NodeTextsTest, TokensOfAText) {
  struct Case {
    std::u16string text;
    bool skip;
    std::vector<std::u16string> tokens;
  } cases[] = {
      {u"a,b", false, {u"a", u"b"}},
      {u"a,,b", false, {u"a", u"", u"b"}},
      {u",,a;b", true, {u"a", u"b"}},
      {u"", false, {}},
  };
  for (const Case& c : cases) {
    // The tokenizer takes a writable text, so it works on a copy and the case's own text stays as
    // it is.
    std::u16string buffer = c.text;
    TNodeTokenizer t;
    t.text = &buffer[0];
    t.delimiters = u",;";
    t.skipLeading = c.skip;
    std::vector<std::u16string> got;
    // Null marks the end, and an empty token is a valid pointer. That is why "a,,b" gives three
    // tokens and the empty text none.
    for (wchar* token = t.Next(); token; token = t.Next()) got.push_back(Text(token));
    EXPECT_EQ(c.tokens, got) << c.skip;
  }
}

using wayline_test::NodeServicesDouble;

TEST_F(NodeTextsTest, ThePoiPassFiltersByCategoryAndName) {
  CNodTileData& data = Load({{3, 5, 5, -1, -1, {Rel(u"0Town")}, 1},
                             {11, 10, 10, 40, 5, {Rel(u"0Fuel Station")}, 1},
                             {12, 20, 20, 41, 5, {Rel(u"0Museum")}, 1},
                             {13, 30, 30, 41, 5, {Rel(u"0Museum")}, 1}});
  CMapController view;
  view.SetView(tile->GetRect(), 6);
  auto visible = [&](uint32 type) { return (data.GetNodes(type)[0].flags & kNF_Visible) != 0; };
  NodeServicesDouble services;  // the current view's name filter
  scene->SetNodeServices(&services);
  struct Case {
    int hiddenCategory;
    const wchar* filter;
    bool fuel, museum, place;
  } cases[] = {
      {-1, u"", true, true, true},
      {41, u"", true, false, true},        // the museum's category is filtered out
      {-1, u"MUSEUM", false, true, false},  // the name filter ignores case and holds for every node
      {-1, u"zzz", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hiddenCategory);
    // Visible flags last from one pass to the next. They are cleared so that each case shows what
    // its own passes set, above all for type 3, which the POI pass does not touch.
    for (uint32 type : {3u, 11u, 12u, 13u}) data.GetNodes(type)[0].flags &= uint16(~kNF_Visible);
    // At most one of the two categories is hidden; with -1 both are switched on again after an
    // earlier case.
    for (uint8 k = 40; k <= 41; ++k) scene->SetPoiCategoryHidden(k, int(k) == c.hiddenCategory);
    services.filter = c.filter;
    ASSERT_TRUE(data.CullingPOIs(scene.get(), view));
    EXPECT_EQ(c.fuel, visible(11));
    EXPECT_EQ(c.museum, visible(12));
    // The type 13 node has the museum's category and name, so both filters must treat it like the
    // museum.
    EXPECT_EQ(c.museum, visible(13));
    EXPECT_FALSE(visible(3));  // not a POI type: the POI pass leaves it
    // The full culling covers places too, and there the name filter holds for them: "Town" goes
    // when the filter is "MUSEUM".
    ASSERT_TRUE(data.Culling(scene.get(), view, 1));
    EXPECT_EQ(c.place, visible(3));
    EXPECT_EQ(c.museum, visible(12));
  }
  scene->SetNodeServices(nullptr);
}

// In a tilted view a place beyond the far horizon line is hidden, and one
// beyond the nearer line unless its label is placed; a flat view shows them.
TEST_F(NodeTextsTest, ATiltedViewHidesPlacesBeyondTheHorizon) {
  // Installed before the controller is made, so that its time readings come from the fake clock
  // from the start.
  wayline_test::FakeClock::InstallForStopwatches();
  CMapController mc;
  camera_test::BaseTiles tiles(1000);
  vec2i nearPoint, between, beyond;
  ASSERT_TRUE(TiltedView(mc, tiles, nearPoint, between, beyond));
  CNodTileData& data = Load({{3, 5, 5, -1, -1, {Rel(u"0Town")}, 1},
                             {3, 6, 6, -1, -1, {Rel(u"0Town")}, 1},
                             {3, 7, 7, -1, -1, {Rel(u"0Town")}, 1},
                             {3, 8, 8, -1, -1, {Rel(u"0Town")}, 1}});
  ASSERT_EQ(4u, data.GetNodeCount(3));
  CNodData* n = data.GetNodes(3);
  const struct {
    vec2i at;
    bool placed, shown;
  } cases[] = {{nearPoint, false, true}, {between, false, false}, {between, true, true}, {beyond, true, false}};
  for (int k = 0; k < 4; ++k) {
    // The coordinates of the records were placeholders; the nodes are moved to the points found in
    // the view. The order of the four matches the cases.
    n[k].x = cases[k].at.x, n[k].y = cases[k].at.y;
    // Sets a known start: not visible, and the label placed or not. That flag is what lets the
    // third place stay where the second is hidden, while the fourth is hidden in spite of it.
    n[k].flags = uint16((n[k].flags & ~(kNF_Visible | kNF_LabelPlaced)) | (cases[k].placed ? kNF_LabelPlaced : 0));
  }
  ASSERT_TRUE(data.Culling(scene.get(), mc, 1));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(cases[k].shown, (n[k].flags & kNF_Visible) != 0) << k;
  // the same points in a flat view over them
  CMapController flat;
  int32 l = INT32_MAX, bt = INT32_MAX, rt = INT32_MIN, tp = INT32_MIN;
  for (const auto& c : cases) {
    l = std::min(l, c.at.x), rt = std::max(rt, c.at.x);
    bt = std::min(bt, c.at.y), tp = std::max(tp, c.at.y);
  }
  // The box around the four points, widened by 10 units on each side so that none lies on the edge
  // and the view has an extent even if the points share a coordinate.
  flat.SetView(recti(l - 10, bt - 10, rt + 10, tp + 10), 6);
  // Besides the visible flag, the traces of placed labels from the tilted pass are removed, so the
  // flat view alone decides.
  for (int k = 0; k < 4; ++k) n[k].flags = uint16(n[k].flags & ~(kNF_Visible | kNF_LabelPlaced | kNF_HiddenWhilePlaced));
  ASSERT_TRUE(data.Culling(scene.get(), flat, 1));
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(n[k].flags & kNF_Visible) << k;
  wayline_test::FakeClock::RemoveAll();
}

// Fuel stations and parkings (types 11, 12) only while the render style
// shows their layer at the camera's altitude; the other POIs stay.
TEST_F(NodeTextsTest, TheRenderStyleSwitchesTheFuelAndParkingLayersAsAWhole) {
  CNodTileData& data = Load({{11, 10, 10, 40, 5, {Rel(u"0Fuel Station")}, 1},
                             {11, 12, 12, 40, 5, {Rel(u"0Fuel Station")}, 1},
                             {12, 20, 20, 41, 5, {Rel(u"0Museum")}, 1},
                             {13, 30, 30, 41, 5, {Rel(u"0Museum")}, 1}});
  wayline_test::SetLabelStyles styles;
  scene->SetLabelStyles(&styles);
  CMapController view;
  view.SetView(tile->GetRect(), 6);
  const struct {
    // hidden is the layer that the style reports as switched off, -1 for none. The last case names
    // layer 13 and still expects its node to be shown, because the layer switch applies to types
    // 11 and 12.
    int32 hidden;
    bool fuel, parking, other;
  } cases[] = {{-1, true, true, true}, {11, false, true, true}, {12, true, false, true}, {13, true, true, true}};
  for (const auto& c : cases) {
    styles.hiddenPoiLayer = c.hidden;
    ASSERT_TRUE(data.Culling(scene.get(), view, 1));
    // Both fuel stations are looked at, as the layer has to go as a whole and not just its first
    // node.
    for (uint32 i = 0; i < 2; ++i) EXPECT_EQ(c.fuel, (data.GetNodes(11)[i].flags & kNF_Visible) != 0) << c.hidden;
    EXPECT_EQ(c.parking, (data.GetNodes(12)[0].flags & kNF_Visible) != 0) << c.hidden;
    EXPECT_EQ(c.other, (data.GetNodes(13)[0].flags & kNF_Visible) != 0) << c.hidden;
  }
  scene->SetLabelStyles(nullptr);
}


// While guidance shows its route only parkings near it are shown; the
// other POIs and places stay.
TEST_F(NodeTextsTest, ParkingsFollowTheShownRoute) {
  const recti& r = tile->GetRect();
  CNodTileData& data = Load({{12, 10, 10, 41, 5, {Rel(u"0Museum")}, 1},
                             {12, 30, 10, 41, 5, {Rel(u"0Museum")}, 1},
                             {13, 30, 10, 41, 5, {Rel(u"0Museum")}, 1},
                             {3, 30, 10, -1, -1, {Rel(u"0Town")}, 1}});
  NodeServicesDouble services;
  // The edge lies between the two parkings, at 10 and 30 units from the tile's west side. A POI
  // and a place stand at the far position too, to show that distance alone does not hide them.
  services.routeEdge = r.left + 20;  // the first parking lies near the route
  scene->SetNodeServices(&services);
  CMapController view;
  view.SetView(r, 6);
  auto shown = [&](uint32 type, uint32 i) { return (data.GetNodes(type)[i].flags & kNF_Visible) != 0; };
  // Without the route first: the second parking is then shown, so its absence in the second round
  // is due to the route.
  for (bool routeShown : {false, true}) {
    SCOPED_TRACE(routeShown);
    services.routeShown = routeShown;
    for (uint32 type : {3u, 12u, 13u})
      for (uint32 i = 0; i < data.GetNodeCount(type); ++i) data.GetNodes(type)[i].flags &= uint16(~kNF_Visible);
    ASSERT_TRUE(data.Culling(scene.get(), view, 1));
    EXPECT_TRUE(shown(12, 0));
    EXPECT_EQ(!routeShown, shown(12, 1));
    EXPECT_TRUE(shown(13, 0));
    EXPECT_TRUE(shown(3, 0));
  }
  EXPECT_EQ(100, services.asked);
  scene->SetNodeServices(nullptr);
}

// Newer online overlay data of one of the tile's countries replace its fuel
// stations and parkings, in culling and when the node loads its nodes.
TEST_F(NodeTextsTest, OnlineOverlaysSupersedeFuelAndParking) {
  // The countries that the tile belongs to; the first one serves as the country covered by the
  // overlay in the matching cases.
  const uint8* countries = map->LookupTile(tile->GetTileId());
  ASSERT_TRUE(countries && countries[0]);
  NodeServicesDouble services;
  scene->SetNodeServices(&services);
  // the engine's online connection, offline until a case connects it
  HTTPOffboard connection;
  scene->SetOffboard(&connection);
  auto connect = [&](bool on) { connection.state = on ? HTTPOffboard::kConnected : HTTPOffboard::kOffline; };
  // The map's own stamp. An overlay must be strictly newer: 11 replaces the map's nodes, 10 does
  // not.
  map->SetDataStamp(10);
  const struct {
    bool online;
    uint32 stamp;
    uint8 covered;
    bool superseded;
  } cases[] = {
      {true, 11, countries[0], true},
      {false, 11, countries[0], false},  // not connected
      {true, 10, countries[0], false},   // not newer than the map
      {true, 11, 0xEE, false},           // another country
  };
  // Loaded directly, without the leave-out flag, so types 11 and 12 are present and culling has to
  // hide them. Leaving them out while loading is tested further down.
  CNodTileData& data = Load({{11, 10, 10, 40, 5, {Rel(u"0Fuel Station")}, 1},
                             {12, 20, 20, 41, 5, {Rel(u"0Museum")}, 1},
                             {13, 30, 30, 41, 5, {Rel(u"0Museum")}, 1}});
  CMapController view;
  view.SetView(tile->GetRect(), 6);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.online << " " << c.stamp << " " << int(c.covered));
    connect(c.online);
    services.stamp = c.stamp;
    services.covered = c.covered;
    // The rule itself and its effect in culling are checked with the same settings, so the two
    // cannot drift apart.
    EXPECT_EQ(c.superseded, CNodTileData::AreTypes11And12Superseded(scene.get(), map, tile->GetTileId()));
    ASSERT_TRUE(data.Culling(scene.get(), view, 1));
    EXPECT_EQ(!c.superseded, (data.GetNodes(11)[0].flags & kNF_Visible) != 0);
    EXPECT_EQ(!c.superseded, (data.GetNodes(12)[0].flags & kNF_Visible) != 0);
    EXPECT_TRUE(data.GetNodes(13)[0].flags & kNF_Visible);
  }
  EXPECT_FALSE(CNodTileData::AreTypes11And12Superseded(nullptr, map, tile->GetTileId()));
  // a tile of the town with fuel stations or parkings loads without them
  // and is marked for a reload
  const TownNodeRecord* poi = nullptr;
  for (auto& rec : town->nodeRecords)
    if ((rec.type == 11 || rec.type == 12) && !poi) poi = &rec;
  ASSERT_NE(nullptr, poi);
  CQTreeNode* other = Node(poi->tile);
  const uint8* its = map->LookupTile(poi->tile);
  ASSERT_TRUE(its && its[0]);
  connect(true);
  services.stamp = 11;
  services.covered = its[0];
  // Drops what the node may hold already and forgets an earlier mark, so the load below starts
  // afresh and has to set the status itself.
  other->ReleaseResources();
  other->ClearStatus(kTS_OverlaySuperseded);
  ASSERT_TRUE(other->LoadResources_Offbrd(map));
  ASSERT_NE(nullptr, other->GetNodes());
  EXPECT_TRUE(other->GetStatus() & kTS_OverlaySuperseded);
  EXPECT_EQ(0u, other->GetNodes()->GetNodeCount(poi->type));
  // once the connection is gone the next load reads the nodes again, with them
  connect(false);
  // No release comes before this call: the mark alone must make the node read its section again,
  // or the fuel stations would stay away for as long as the tile is held.
  ASSERT_TRUE(other->LoadResources_Offbrd(map));
  ASSERT_NE(nullptr, other->GetNodes());
  EXPECT_FALSE(other->GetStatus() & kTS_OverlaySuperseded);
  EXPECT_LT(0u, other->GetNodes()->GetNodeCount(poi->type));
  connect(true);
  other->ReleaseResources();
  other->ClearStatus(kTS_OverlaySuperseded);
  // Connected and with a newer stamp, but for a country that is not the tile's, so the nodes are
  // kept and no mark is set.
  services.covered = 0xEE;
  ASSERT_TRUE(other->LoadResources_Offbrd(map));
  EXPECT_FALSE(other->GetStatus() & kTS_OverlaySuperseded);
  EXPECT_LT(0u, other->GetNodes()->GetNodeCount(poi->type));
  other->ReleaseResources();
  connect(false);
  // The connection and the services are locals, so the scene must give up both before they are
  // destroyed.
  scene->SetOffboard(nullptr);
  scene->SetNodeServices(nullptr);
  map->SetDataStamp(0);
}

// The POI icons' size decides at the node's screen row of a tilted view.
TEST_F(NodeTextsTest, PoiIconsAreTestedAtTheirScreenRow) {
  wayline_test::FakeClock::InstallForStopwatches();
  CMapController mc;
  camera_test::BaseTiles tiles(1000);
  vec2i nearPoint, between, beyond;
  ASSERT_TRUE(TiltedView(mc, tiles, nearPoint, between, beyond));
  wayline_test::SetLabelStyles styles;
  scene->SetLabelStyles(&styles);
  CNodTileData& data = Load({{13, 5, 5, 41, 5, {Rel(u"0Museum")}, 1},
                             {13, 6, 6, 41, 5, {Rel(u"0Museum")}, 1},
                             {3, 7, 7, -1, -1, {Rel(u"0Town")}, 1}});
  CNodData* n = data.GetNodes(13);
  n[0].x = nearPoint.x, n[0].y = nearPoint.y;
  n[1].x = between.x, n[1].y = between.y;
  n[1].flags |= kNF_LabelPlaced;  // passes the nearer horizon line
  // The place stands at the same point as the second POI, so a test of the icon size at that row
  // would show up for it as well.
  data.GetNodes(3)[0].x = between.x, data.GetNodes(3)[0].y = between.y;
  data.GetNodes(3)[0].flags |= kNF_LabelPlaced;
  ASSERT_TRUE(data.Culling(scene.get(), mc, 1));
  ASSERT_EQ(2u, styles.rows.size()) << "asked for the POIs only";
  // The style was asked with the layer of the nodes, one question for each of the two POIs.
  EXPECT_EQ(std::vector<int32>({13, 13}), styles.layers);
  EXPECT_TRUE(n[0].flags & kNF_Visible);
  EXPECT_TRUE(n[1].flags & kNF_Visible);
  // the nearer point lies lower on the screen; a limit between the rows
  // keeps only the icon whose row passes
  const float nearRow = styles.rows[0], farRow = styles.rows[1];
  ASSERT_NE(nearRow, farRow);
  // Halfway between the two rows, so one icon passes and the other does not.
  styles.firstRow = (nearRow + farRow) / 2;
  ASSERT_TRUE(data.Culling(scene.get(), mc, 1));
  // Phrased by comparing the rows, so the check holds whichever of the two points has the larger
  // row.
  EXPECT_EQ(nearRow > farRow, (n[0].flags & kNF_Visible) != 0);
  EXPECT_EQ(farRow > nearRow, (n[1].flags & kNF_Visible) != 0);
  EXPECT_TRUE(data.GetNodes(3)[0].flags & kNF_Visible) << "places have no icon test";
  scene->SetLabelStyles(nullptr);
  wayline_test::FakeClock::RemoveAll();
}
