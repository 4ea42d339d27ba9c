// Link records of the road-network reader: routing records (ends, manoeuvres,
// speeds, positions) and drawing records (shape, names, address) of the
// writer's town, and the decoders on records made byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"

#include "QTMap/qtmap_fixture.h"
#include "support/roadnet/TownPicture.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "support/capture_log.h"
#include "support/heap_counter.h"
#include "support/mapwriter/MapWriter.h"
#include "support/forwarding_reader.h"
#include "support/link_record_bytes.h"
#include "support/upper_level_map.h"

namespace {

using mapwriter::Bytes;
typedef std::pair<uint32, uint32> Key;  // tile, link offset

// The tile goes into the upper 32 bits and the link offset into the lower: tile 3, offset 0x10 is
// 0x0000000300000010. The tile is widened first, since a 32-bit value cannot be shifted by 32.
int64 IdOf(uint32 tile, uint32 offset) { return int64((uint64(tile) << 32) | offset); }

// Keeps a private reader bound to the town's map and a log that catches the reader's messages. The
// helpers turn the writer's records into the forms the reader returns, so that a test can compare
// the two directly.
class LinkRecordsTest : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    tq7Platform::Get()->GetLogger()->SetHook(&log);
  }
  void TearDown() override {
    // The reader goes first, because it is bound to the map that the base class set up. The
    // logger's hook is cleared before the log member it points to is destroyed.
    reader.reset();
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    TownTest::TearDown();
  }
  // Writes and opens the town with a private reader bound to it.
  void OpenTown(const mapwriter::TownOptions& o = mapwriter::TownOptions()) {
    // A failed ASSERT ends only this helper, not the calling test, so the later lines of a test
    // still run after a failed opening.
    Write(o);
    CQTMapMgr* map = Open();
    ASSERT_NE(nullptr, map);
    source = map;
    reader.reset(new C3DFile(source->GetMapId(), 0));
    ASSERT_TRUE(reader->InitPrivate(source, nullptr, true));
  }
  // Writer points are absolute with y growing northwards; the reader's are offsets from the map's
  // top left corner with y growing downwards. With left 1000000 and top 5002400, (1000100,
  // 4999000) becomes (100, 3400).
  vec2i Local(const std::pair<int32_t, int32_t>& p) const {
    return vec2i(p.first - reader->GetMapRect().left, reader->GetMapRect().top - p.second);
  }
  const mapwriter::TownLink& LinkOf(uint32 id) const {
    for (const auto& l : town->links)
      if (l.id == id) return l;
    // An unknown id throws, which the test framework reports as a failure of the running test.
    throw std::runtime_error("no such link");
  }
  // What a street's end connects to, as the writer joined it.
  static std::set<Key> Joins(const mapwriter::TownStreet& s, bool endB) {
    std::set<Key> out;
    for (const auto& j : endB ? s.joinsB : s.joinsA) out.insert({j.tile, j.offset});
    if (out.empty()) out.insert({s.tile, s.offset});  // an open end names the record itself
    return out;
  }
  static std::set<Key> Decoded(const TLinkRoutingData& r, bool endB) {
    std::set<Key> out;
    // arrConnected lists the first end's links and then the second's, with nConnectedAtStart as
    // the border: 2 at the start of 5 gives the ranges 0 to 1 and 2 to 4. The sets make the
    // comparison independent of order.
    const uint32 from = endB ? r.nConnectedAtStart : 0, to = endB ? r.arrConnected.size() : r.nConnectedAtStart;
    for (uint32 i = from; i < to; ++i)
      out.insert({uint32(uint64(r.arrConnected[i].nLinkId) >> 32), uint32(r.arrConnected[i].nLinkId)});
    return out;
  }

  wayline_test::CaptureLog log;
  IReader* source = nullptr;
  std::unique_ptr<C3DFile> reader;
};

// Compares the decoded fields of each record with what the writer noted, then looks for the turn
// restrictions from the writer's side, so a restriction missing in the map shows as well.
TEST_F(LinkRecordsTest, EveryTownLinksRoutingRecordIsTheWritersRecord) {
  OpenTown();
  // Without streets the loops below would pass without checking anything.
  ASSERT_FALSE(town->streets.empty());
  const uint32 side = mapwriter::Town::kDetailSide;
  for (const auto& s : town->streets) {
    SCOPED_TRACE(testing::Message() << "tile " << s.tile << " offset " << s.offset << " link " << s.link);
    TLinkRoutingData r;
    ASSERT_TRUE(reader->ReadLinkRouteData(&r, IdOf(s.tile, s.offset), nullptr));
    EXPECT_EQ(s.offset, r.dwLinkOffset);
    EXPECT_EQ(s.tile, r.nTileId);
    EXPECT_EQ(int32(s.length), r.nLength);
    EXPECT_EQ(s.attributes & 3, r.wAttributes & eRouteAttrOneWayMask);
    EXPECT_EQ(uint32(LinkOf(s.link).oneWay), uint32(r.wAttributes & 3)) << "one-way code of the street";
    EXPECT_EQ(s.roadClass, r.nAuxClass);
    EXPECT_EQ(Joins(s, false), Decoded(r, false));
    EXPECT_EQ(Joins(s, true), Decoded(r, true));
    EXPECT_EQ(LinkOf(s.link).speed, r.nSpeedAlong);
    EXPECT_EQ(r.nSpeedAlong, r.nSpeedAgainst) << "no backward speed byte written";
    // a point near the link: its first own point, on a grid of side / 255
    const int32 step = int32(side / 255) + 1;
    // The position is stored on a coarse grid, so the read point may be off by about one grid
    // step. The + 1 makes up for the fraction that the integer division drops: a side of 1600
    // gives 6 + 1 = 7 units.
    EXPECT_NEAR(s.points.front().first, r.ptFirstNode.x, step);
    EXPECT_NEAR(s.points.front().second, r.ptFirstNode.y, step);
    EXPECT_EQ(r.ptFirstNode, r.ptLastNode);
    EXPECT_EQ(0xFFFFFFFFu, r.dwUFIndex) << "no parent links in the town";
  }
  // Every turn restriction sits once on its from-record, naming the to-record.
  for (const auto& rule : town->restrictions) {
    if (rule.tile == 0) continue;
    TLinkRoutingData r;
    ASSERT_TRUE(reader->ReadLinkRouteData(&r, IdOf(rule.tile, rule.fromOffset), nullptr));
    // Entries are counted instead of searched for, so a restriction stored twice fails the test
    // too. A match needs the target's offset, its tile and the mark for no second link.
    int found = 0;
    for (const auto& e : r.arrRestrictions)
      if (e.dwWord0 == rule.toOffset && e.dwWord1 == rule.tile && e.dwWord2 == 0xFFFFFFFFu) ++found;
    EXPECT_EQ(1, found) << rule.fromLink << " -> " << rule.toLink;
    EXPECT_TRUE(r.wAttributes & eRouteAttrRestrictions);
  }
  // The log has been hooked since SetUp, so an error message from the opening or from any read
  // above fails here.
  EXPECT_EQ(0, log.CountLevel(TQ7_LOG_ERROR, ""));
}

// Walks the graph once through the reader and once through the writer's joins and expects the same
// set of records from each start. An error in a single join could pass unseen in a field test but
// changes the reach here.
TEST_F(LinkRecordsTest, TheGraphReadBackIsConnectedAsTheWritersGraph) {
  OpenTown();
  // The joins of both ends are merged, as the walk has no direction. An open end adds the record
  // itself, which the walk has already seen.
  std::map<Key, std::set<Key>> written;
  for (const auto& s : town->streets)
    for (bool e : {false, true})
      for (const Key& k : Joins(s, e)) written[{s.tile, s.offset}].insert(k);
  // A depth-first walk with its own stack. insert(n).second is true only at the first visit, so
  // each record is expanded once and cycles come to an end.
  auto walk = [](const Key& start, const std::function<std::set<Key>(const Key&)>& next) {
    std::set<Key> seen{start};
    std::vector<Key> todo{start};
    while (!todo.empty()) {
      Key k = todo.back();
      todo.pop_back();
      for (const Key& n : next(k))
        if (seen.insert(n).second) todo.push_back(n);
    }
    return seen;
  };
  uint32 reads = 0;
  // The lambda returns a value, so it can only use EXPECT; an ASSERT needs a void function.
  auto decoded = [&](const Key& k) {
    TLinkRoutingData r;
    ++reads;
    EXPECT_TRUE(reader->ReadLinkRouteData(&r, IdOf(k.first, k.second), nullptr));
    std::set<Key> a = Decoded(r, false), b = Decoded(r, true);
    a.insert(b.begin(), b.end());
    return a;
  };
  std::set<Key> starts;
  for (const auto& s : town->streets) starts.insert({s.tile, s.offset});
  std::set<Key> covered;
  for (const Key& s : starts) {
    // Each connected part of the graph is walked once, from its first record; the others of that
    // part are already covered.
    if (covered.count(s)) continue;
    std::set<Key> mine = walk(s, decoded);
    // A key the writer does not know gets an empty set from operator[], so the writer's walk ends
    // there and the sets differ.
    std::set<Key> theirs = walk(s, [&](const Key& k) { return written[k]; });
    EXPECT_EQ(theirs, mine);
    covered.insert(mine.begin(), mine.end());
  }
  // Equality works both ways: no written record is left out, and none is reached that was not
  // written.
  EXPECT_EQ(starts, covered);
  EXPECT_GE(reads, starts.size());
}

// The same record object is used for all walks. The first walk is not counted, as it may load
// tiles and grow the lists; the two after it must do without the heap.
TEST_F(LinkRecordsTest, WalkingEveryLinkAllocatesNothing) {
  OpenTown();
  TLinkRoutingData r;
  auto walk = [&] {
    for (const auto& s : town->streets) ASSERT_TRUE(reader->ReadLinkRouteData(&r, IdOf(s.tile, s.offset), nullptr));
  };
  walk();  // tiles loaded, the record's lists at their largest
  wayline_test::HeapCounter::Arm();
  walk();
  walk();
  EXPECT_EQ(0u, wayline_test::HeapCounter::Disarm()) << "a walk of " << town->streets.size() << " links";
}

TEST_F(LinkRecordsTest, NearestNamedNodeAndLinkOfTheTown) {
  OpenTown();
  C3DFile full(source->GetMapId(), 0);  // buffers with the 2 MiB floor: whole tiles fit
  ASSERT_TRUE(full.InitPrivate(source, nullptr, false));
  // If several nodes have the wanted type, the last one in the writer's list is taken.
  const mapwriter::TownNodeRecord* museum = nullptr;
  for (const auto& n : town->nodeRecords)
    if (n.type == 12) museum = &n;
  ASSERT_NE(nullptr, museum);
  // The search point lies (12, -9) beside the node, 15 units away, so an exact hit is not needed
  // and the distance is not zero.
  const vec2i at = Local(museum->pos) + vec2i(12, -9);
  TNodeAllData node;
  // The node is written into the caller's object through nodeOut, while link starts as null and is
  // pointed at a result by the call if there is one.
  TNodeAllData* nodeOut = &node;
  TLinkAllData* link = nullptr;
  int32 linkDistance = 0, nodeDistance = 0;
  // type 4: the nearest node of classes 11-12 with its references, no link
  ASSERT_TRUE(full.FindNearestMapObjects(at, link, linkDistance, nodeOut, nodeDistance, kRLT_POINTS, true,
                                         TMatchType(4)));
  EXPECT_EQ(nullptr, link);
  // The largest int32 is the distance reported when no link was searched for or found.
  EXPECT_EQ(0x7FFFFFFF, linkDistance);
  EXPECT_EQ(u"0Museum", std::u16string(node.wszName));
  EXPECT_EQ(12, node.nClass);
  EXPECT_EQ(Local(museum->pos), node.ptPosition);
  // The expected distance comes from the reader's own distance function, so the check is on the
  // choice of the node and not on the formula.
  EXPECT_EQ(full.GetWGS84()->GetFlatDistM(at, node.ptPosition), nodeDistance);
  EXPECT_EQ(full.GetStringTileId(museum->tile, false), node.dwStringTile);
  // type 1: the nearest link too, decoded with the flags given
  ASSERT_TRUE(full.FindNearestMapObjects(at, link, linkDistance, nodeOut, nodeDistance, kRLT_POINTS | kRLT_TEXTS |
                                         kRLT_NAME, true, eMatchDebug));
  ASSERT_NE(nullptr, link);
  EXPECT_LT(linkDistance, 100);
  EXPECT_FALSE(link->wszName.IsEmpty());
  // type 1 searches nodes of classes 0-8 with value 1 below 2 only: not the museum
  EXPECT_NE(12, node.nClass);
  // the town's class-8 place (no value byte) is named by the admin area it names
  const mapwriter::TownNodeRecord* place8 = nullptr;
  for (const auto& n : town->nodeRecords)
    if (n.type == 8) place8 = &n;
  ASSERT_NE(nullptr, place8);
  const vec2i near8 = Local(place8->pos) + vec2i(5, 5);
  ASSERT_TRUE(full.FindNearestMapObjects(near8, link, linkDistance, nodeOut, nodeDistance, kRLT_POINTS, true,
                                         eMatchDebug));
  EXPECT_EQ(8, node.nClass);
  EXPECT_EQ(Local(place8->pos), node.ptPosition);
  EXPECT_EQ(u"Town District; Town", std::u16string(node.wszName)) << "the area's text without its brackets";
  // far outside the town: nothing, and still true
  ASSERT_TRUE(full.FindNearestMapObjects(vec2i(100, 100), link, linkDistance, nodeOut, nodeDistance, kRLT_POINTS,
                                         true, eMatchWaypoint));
  // link was set by the first type 1 search above, so null here shows that a search without a hit
  // clears what an earlier one left.
  EXPECT_EQ(nullptr, link);
  EXPECT_EQ(0x7FFFFFFF, linkDistance);
  // The searches took room in the shared reading buffers; a used mark of 0 shows that all of it
  // was given back, also after the search without a result.
  EXPECT_EQ(0u, full.GetReadingBuffers()->GetUsed());
}

// Reads one street at growing levels of detail and then follows its admin reference by hand, so
// the texts that the drawing call fills in can be compared with those of the admin record itself.
TEST_F(LinkRecordsTest, DrawingDataWithTheCountryAndAdminTextsOfTheArea) {
  OpenTown();
  auto text = [](const wchar* t) { return std::u16string(t ? t : u""); };
  // The street must be a master with a name of its own, so the name can be checked without going
  // through another record.
  const mapwriter::TownStreet* street = nullptr;
  for (const auto& s : town->streets)
    if (s.master && !LinkOf(s.link).name.empty()) street = &s;
  ASSERT_NE(nullptr, street);
  const int32 room = 1 << 20;
  // mode 0: points and the admin area, the country code left as it was
  TLinkAllData d;
  d.wszCountryISO3[0] = u'X';
  ASSERT_EQ(0, reader->GetLinkDrawData(street->offset, &d, room, 0, street->tile));
  EXPECT_EQ(u'X', d.wszCountryISO3[0]);
  EXPECT_EQ(int32(street->points.size()), d.nNumPoints);
  EXPECT_EQ(0u, d.dwAdminRef) << "the town's streets name the area at offset 0";
  EXPECT_TRUE(d.wszName.IsEmpty());
  // mode 1: names and the area's country code, as the waypoint gets it
  ASSERT_EQ(0, reader->GetLinkDrawData(street->offset, &d, room, 1, street->tile));
  // The name is compared after mode 1 only; mode 0 above left it empty in the same object.
  EXPECT_EQ(LinkOf(street->link).name, text(d.wszName.GetString()));
  CBaseWaypoint wp;
  const uint32 stringTile = reader->GetStringTileId(street->tile, false);
  EXPECT_EQ(1, reader->ReadAdminRecord(int32(d.dwAdminRef), stringTile, &wp, 0x1F));
  EXPECT_EQ(3u, text(d.wszCountryISO3).size());
  EXPECT_EQ(text(wp.GetText(9).GetString()), text(d.wszCountryISO3));
  EXPECT_EQ(u"Town District", text(wp.GetText(14).GetString()));  // level 2
  EXPECT_EQ(u"Town", text(wp.GetText(17).GetString()));  // level 0
  tq7PWString line;
  ASSERT_TRUE(reader->GetAdminAreaText(int32(d.dwAdminRef), stringTile, line, 0x07));
  EXPECT_EQ(u"[Town District; Town]", text(line.GetString()));
  // A reference of -1 means no area: the call returns 0, where a record that was read returns 1.
  EXPECT_EQ(0, reader->ReadAdminRecord(-1, stringTile, &wp, 0x1F));
  // voice names: the name as spoken (the town's streets have no spoken form)
  uint32 size = 0;
  TLinkAllData v;
  ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, street->offset, &v, nullptr, size, kRLT_NAME | kRLT_TEXTS | kRLT_VOICE,
                                    street->tile));
  EXPECT_EQ(LinkOf(street->link).name, text(v.wszName.GetString()));
  EXPECT_EQ(text(d.wszCountryISO3), text(v.wszCountryISO3));
  // bad tile ids and missing tiles
  EXPECT_EQ(-1, reader->GetLinkDrawData(street->offset, &d, room, 1, 0xFFFFFFFFu));
  EXPECT_EQ(1, log.Count("GetLinkDrawData: uiTileID == TQ7UINT_MAX!"));
  // The results tell two cases apart: -1 for an id that is not a tile of the grid, and -2 for a
  // well-formed id, such as (40, 40, 6), whose tile the map does not hold. Each writes its own
  // message, counted once.
  EXPECT_EQ(-1, reader->GetLinkDrawData(street->offset, &d, room, 1, TQ7MakeTileId(0, 0, 0)));
  EXPECT_EQ(1, log.Count("GetLinkDrawData: uiTileID have incorrect value (not a grid id)!"));
  EXPECT_EQ(-2, reader->GetLinkDrawData(0, &d, room, 1, TQ7MakeTileId(40, 40, 6)));
  EXPECT_EQ(1, log.Count("GetLinkDrawData: Tile"));
  EXPECT_FALSE(reader->GetLinkDrawAttribute(street->offset, &d, 0, 0xFFFFFFFFu));
  EXPECT_EQ(1, log.Count("GetLinkDrawAttribute: nTileID have incorrect value (not a grid id)!"));
  EXPECT_TRUE(reader->GetLinkDrawAttribute(street->offset, &d, 0, street->tile));
  // The one-way code sits in bits 0 and 1 of the written attributes but in bits 8 and 9 of the
  // drawing attributes: code 2 reads back as 0x0200.
  EXPECT_EQ(street->attributes & 3, (d.wLinkAttributes >> 8) & 3);
}

TEST_F(LinkRecordsTest, PointsOfALinkAndTilesNearestFirst) {
  OpenTown();
  const mapwriter::TownStreet& s = town->streets.front();
  // GetLinkDrawPoints gets a bare pointer without a capacity, so the list has to hold the longest
  // shape the map allows.
  std::vector<vec2i> points(reader->MapBaseValues()->LINK_MAX_SHAPE_POINTS);
  // Starts with a value that is no road class of the town, so the comparison shows that the call
  // wrote it. The pointer may also be null, as the second read does.
  uint16 kind = 0xFFFF;
  ASSERT_EQ(int32(s.points.size()), reader->GetLinkDrawPoints(s.offset, false, points.data(), &kind, s.tile, true));
  for (size_t i = 0; i < s.points.size(); ++i) EXPECT_EQ(Local(s.points[i]), points[i]);
  EXPECT_EQ(s.roadClass, kind);
  EXPECT_EQ(int32(s.points.size()), reader->GetLinkDrawPoints(s.offset, false, points.data(), nullptr, s.tile, false));
  EXPECT_EQ(-1, reader->GetLinkDrawPoints(s.offset, false, points.data(), &kind, 0xFFFFFFFFu, false));
  EXPECT_EQ(1, log.Count("GetLinkDrawPoints: uiTileID == TQ7UINT_MAX"));
  EXPECT_EQ(-2, reader->GetLinkDrawPoints(0, false, points.data(), &kind, TQ7MakeTileId(40, 40, 6), false));
  // the town's four detailed tiles, nearest first from a point in each
  const recti whole = reader->GetMapRect();
  uint32 count = 0;
  // Clearing first makes count and the tile indexes below belong to this one collection.
  source->ClearCollectedTiles();
  ASSERT_TRUE(source->CollectVisibleTiles(recti(whole.left, whole.top, whole.right, whole.bottom, true), count, false,
                                          true));
  for (const auto& t : town->tiles) {
    if (t.level != 6 || t.empty) continue;
    recti b;
    source->GetTileBounds(t.id, b, false);
    // Takes a point 100 units inside the west and north edges and converts it to the reader's
    // coordinates. std::max finds the northern edge whichever way round the bounds are stored.
    const vec2i inside(b.left + 100 - whole.left, whole.top - (std::max(b.top, b.bottom) - 100));
    tq7std::vector<C3DFile::TTileDistance> order;
    ASSERT_TRUE(reader->SortCollectedTilesByDistance(count, inside, order));
    ASSERT_EQ(count, order.size());
    // Equal distances are allowed, so neighbours are compared with less or equal.
    for (uint32 i = 1; i < order.size(); ++i) EXPECT_LE(order[i - 1].distance, order[i].distance);
    // The sorted entries hold indexes into the collected tiles, not tile ids, hence the true for
    // access by index.
    EXPECT_EQ(t.id, source->GetTileData(order[0].index, true)->GetTileId());
  }
}

TEST_F(LinkRecordsTest, PositionsAreAvailableWhereTheirDetailedTileIsPresent) {
  OpenTown();
  uint32 present = 0;
  for (const auto& t : town->tiles) {
    if (t.level != 6 || t.empty) continue;
    recti b;
    source->GetTileBounds(t.id, b, false);
    // The smaller y is taken as the top whichever way round the bounds are stored, so the test
    // points below lie inside the tile.
    const int32 top = std::min(b.top, b.bottom), bottom = std::max(b.top, b.bottom);
    // Two opposite corners, each one unit inside, check that a tile's whole area maps to its id
    // and not just its middle.
    for (const vec2i& p : {vec2i(b.left + 1, top + 1), vec2i(b.right - 1, bottom - 1)}) {
      EXPECT_EQ(t.id, source->GetTileId(p, 0xFFFFFFFFu));
      EXPECT_TRUE(reader->IsPositionDataAvailable(p)) << t.id;
    }
    ++present;
  }
  // Without a tile that was checked the loop would prove nothing.
  ASSERT_GT(present, 0u);
  // a detailed tile the town does not hold, beside the map's first one
  const recti whole = reader->GetMapRect();
  // 40 tiles of 1600 units plus 800 lead to the middle of tile (40, 40), 64800 units from the
  // map's corner with the smallest x and y.
  const vec2i far(whole.left + 40 * 1600 + 800, std::min(whole.top, whole.bottom) + 40 * 1600 + 800);
  EXPECT_EQ(TQ7MakeTileId(40, 40, 6), source->GetTileId(far, 0xFFFFFFFFu));
  EXPECT_FALSE(reader->IsPositionDataAvailable(far));
  C3DFile unbound(source->GetMapId(), 0);
  // A reader that was never bound to a map answers false, even for a position inside the map.
  EXPECT_FALSE(unbound.IsPositionDataAvailable(vec2i(whole.left + 1, std::min(whole.top, whole.bottom) + 1)));
}

TEST_F(LinkRecordsTest, NearestAdminAreaOfThePointsAroundTheTown) {
  OpenTown();
  C3DFile full(source->GetMapId(), 0);
  ASSERT_TRUE(full.InitPrivate(source, nullptr, false));
  const mapwriter::TownStreet& s = town->streets.front();
  // This search takes absolute map units, unlike FindNearestMapObjects, which takes offsets from
  // the map's corner; so the point is not passed through Local.
  const vec2i near(s.points.front().first + 7, s.points.front().second - 5);
  // The search is given the flag by reference and may be stopped through it while it runs, which
  // is why it is volatile.
  volatile bool cancel = false;
  TAdminData admin;
  uint32 index = 0;
  // the town's streets and POIs lie in its district (type 3, country 0x51)
  ASSERT_TRUE(full.FindNearestAdmin(near, &admin, index, cancel, false));
  EXPECT_EQ(0xFFFFFFFFu, index);
  EXPECT_EQ(3, admin.type);
  EXPECT_EQ(0x51u, admin.country);
  // the district's own name, level 2 above its one parent (level 0): level value 1
  EXPECT_EQ(std::u16string(u"Town District"), std::u16string(admin.name));
  EXPECT_EQ(1u, admin.level);
  // the same search through the reader interface guidance holds
  TAdminData again;
  IRoadNetworkReader& asReader = full;
  ASSERT_TRUE(asReader.FindNearestAdmin(near, &again, index, cancel, false));
  EXPECT_EQ(std::u16string(admin.name), std::u16string(again.name));
  // no tile within 49 rings: nothing, and still true
  TAdminData none;
  // The point 50 units inside the map's north-west corner is far from the town but still a valid
  // position, so the empty result comes from the search and not from a refused position.
  const recti r = full.GetMapRect();
  ASSERT_TRUE(full.FindNearestAdmin(vec2i(r.left + 50, std::max(r.top, r.bottom) - 50), &none, index, cancel, false));
  EXPECT_EQ(0u, none.country);
  EXPECT_EQ(0xFFFFFFFFu, none.packed);
  // widen goes on past ring 49 only when the last ring met tiles: none here
  ASSERT_TRUE(full.FindNearestAdmin(vec2i(r.left + 50, std::max(r.top, r.bottom) - 50), &none, index, cancel, true));
  EXPECT_EQ(0u, none.country);
  // A cancelled search returns false. That keeps it apart from one that ran to its end without
  // finding an area, which returns true as above.
  cancel = true;
  EXPECT_FALSE(full.FindNearestAdmin(near, &admin, index, cancel, false));
  EXPECT_EQ(0u, full.GetReadingBuffers()->GetUsed());
}

TEST_F(LinkRecordsTest, MissingTilesAndUnreadableRecords) {
  OpenTown();
  TLinkRoutingData r;
  const uint32 missing = TQ7MakeTileId(40, 40, 6);
  // A missing tile is no read failure: the call returns true and marks the record as not found
  // with the offset 0x7FFFFFFF and the class 255. Callers have to look at the record, not just at
  // the result.
  EXPECT_TRUE(reader->ReadLinkRouteData(&r, IdOf(missing, 0), nullptr));
  EXPECT_EQ(0x7FFFFFFFu, r.dwLinkOffset);
  EXPECT_EQ(255, r.nAuxClass);
  TLinkAllData d;
  uint32 size = 0;
  // ReadLinkDraw tells the cases apart by number: 0 is read, 1 is a record that cannot be decoded,
  // 3 is a missing tile.
  EXPECT_EQ(3, reader->ReadLinkDraw(nullptr, 0, &d, nullptr, size, kRLT_POINTS, missing));

  // An offset past the tile's link block is a failure with its message.
  const auto& s = town->streets.front();
  EXPECT_FALSE(reader->ReadLinkRouteData(&r, IdOf(s.tile, 0x100000), nullptr));
  EXPECT_EQ(1, log.Count("could not be read"));
  EXPECT_EQ(1, reader->ReadLinkDraw(nullptr, 0x100000, &d, nullptr, size, kRLT_POINTS, s.tile));
  EXPECT_EQ(1, log.Count("ReadLinkDraw: failed to read record"));
  EXPECT_EQ(0u, reader->GetReadingBuffers()->GetUsed()) << "the used mark is restored";
}

// Decodes each record twice, once with the reader loading the bytes and once from a block already
// in memory, and expects the same size and shape. The counters at the end show that slaves and
// addresses really occurred.
TEST_F(LinkRecordsTest, EveryTownLinksDrawingRecordHasItsShapeNameAndAddress) {
  OpenTown();
  const uint16 flags = kRLT_POINTS | kRLT_TEXTS | kRLT_ADDRESS | kRLT_NAME | kRLT_REFS;
  // Grouping keeps the writer's order within a tile, which the check on following records relies
  // on.
  std::map<uint32, std::vector<const mapwriter::TownStreet*>> byTile;
  for (const auto& s : town->streets) byTile[s.tile].push_back(&s);
  uint32 slaves = 0, addresses = 0;
  for (const auto& t : byTile) {
    // the whole block, as a tile scan passes it
    IReader::ITileData* td = source->GetTileData(t.first, false);
    ASSERT_TRUE(td && td->IsValid());
    // Link offsets count from the end of the block's header, so the header is added to the start
    // and taken off the size: a block of 1000 bytes with a header of 40 is read as 960 bytes from
    // base + 40.
    const uint32 base = td->GetOffset(kTT_Links), header = td->GetInfo(kTT_Links), bytes = td->GetSize(kTT_Links);
    Bytes block(bytes - header);
    ASSERT_EQ(IReader::kRME_Success,
              source->ReadMapData(block.data(), base + header, uint32(block.size()), kMDT_DetailedLinks, t.first, false));
    for (size_t i = 0; i < t.second.size(); ++i) {
      const mapwriter::TownStreet& s = *t.second[i];
      SCOPED_TRACE(testing::Message() << "tile " << s.tile << " offset " << s.offset << " link " << s.link);
      TLinkAllData d;
      TLocAddressRecord a;
      TLocAddressRecord::Reset(&a);
      uint32 size = 0;
      ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, s.offset, &d, &a, size, flags, s.tile));
      std::vector<vec2i> want;
      for (const auto& p : s.points) want.push_back(Local(p));
      EXPECT_EQ(int32(want.size()), d.nNumPoints);
      EXPECT_EQ(want, std::vector<vec2i>(d.arrPoints.begin(), d.arrPoints.end()));
      EXPECT_EQ(s.roadClass, d.nRoadType);
      const std::u16string& name = LinkOf(s.link).name;
      EXPECT_EQ(name, std::u16string(d.wszName.GetString() ? d.wszName.GetString() : u""));
      // The meaning is turned round between the two forms: bit 0x80 set in the written record
      // leaves bit 0x8000 clear in the drawing attributes.
      EXPECT_EQ(!(s.attributes & 0x80), (d.wLinkAttributes & 0x8000) != 0);
      EXPECT_EQ(s.attributes & 3, (d.wLinkAttributes >> 8) & 3);
      // records follow each other: size leads to the next one
      if (i + 1 < t.second.size()) {
        // A record at offset 40 with a size of 25 must be followed by one at 65; a scan of the
        // tile moves on in just this way.
        EXPECT_EQ(t.second[i + 1]->offset, s.offset + size);
      }
      slaves += s.master ? 0 : 1;
      if (s.addressPosition >= 0) {
        ++addresses;
        const mapwriter::TownHouseNumbers* h = nullptr;
        for (const auto& hn : town->houseNumbers)
          if (hn.link == s.link) h = &hn;
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(h->first, a.side[0].nFirst) << "odd numbers on the first side";
        EXPECT_EQ(h->last, a.side[1].nLast) << "even numbers on the second";
        // The writer notes the address's place in the map, while the reader gives it relative to
        // the first record, so base and header are added before comparing.
        EXPECT_EQ(int64(base + header + uint32(d.nAddressRecord)), s.addressPosition);
      } else {
        EXPECT_EQ(-1, d.nAddressRecord);
      }

      // The same record decoded in the loaded block.
      TLinkAllData fromBlock;
      uint32 blockSize = 0;
      // With a block pointer the record is taken from that memory; the calls above pass null and
      // let the reader fetch the bytes.
      ASSERT_EQ(0, reader->ReadLinkDraw(block.data(), s.offset, &fromBlock, nullptr, blockSize, kRLT_POINTS, s.tile));
      EXPECT_EQ(size, blockSize);
      EXPECT_EQ(want, std::vector<vec2i>(fromBlock.arrPoints.begin(), fromBlock.arrPoints.end()));
      TLinkRoutingData r;
      uint32 routeSize = 0;
      ASSERT_EQ(kRME_OK, reader->ReadLinkRoute(block.data(), s.offset, &r, routeSize, 0, s.tile));
      EXPECT_EQ(int32(s.length), r.nLength);
      // The routing view stops before the drawing part of the record, so its size cannot be used
      // to step to the next record.
      EXPECT_LT(routeSize, size);

      // Without the points option the shape is only stepped over.
      TLinkAllData bare;
      // The number of points and the size are still filled in, so a scan can pass over the record
      // without storing its shape.
      ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, s.offset, &bare, nullptr, size, 0, s.tile));
      EXPECT_TRUE(bare.arrPoints.empty());
      EXPECT_EQ(int32(want.size()), bare.nNumPoints);
    }
  }
  EXPECT_GT(slaves, 0u);
  EXPECT_GT(addresses, 0u);
  EXPECT_EQ(0u, reader->GetReadingBuffers()->GetUsed());
  EXPECT_EQ(0, log.CountLevel(TQ7_LOG_ERROR, ""));
}

TEST_F(LinkRecordsTest, PictureOfTheTownAsReadBack) {
  OpenTown();
  // The writer supplies only the list of records; the shapes and one-way codes that are drawn come
  // from the reader.
  std::vector<roadnet_test::PictureLink> links;
  std::vector<vec2i> ends;
  for (const auto& s : town->streets) {
    TLinkAllData d;
    TLinkRoutingData r;
    uint32 size = 0;
    ASSERT_EQ(0, reader->ReadLinkDraw(nullptr, s.offset, &d, nullptr, size, kRLT_POINTS, s.tile));
    ASSERT_TRUE(reader->ReadLinkRouteData(&r, IdOf(s.tile, s.offset), nullptr));
    links.push_back({std::vector<vec2i>(d.arrPoints.begin(), d.arrPoints.end()), uint8(r.wAttributes & 3)});
    ends.push_back(d.arrPoints.front());
    ends.push_back(d.arrPoints.back());
  }
  std::vector<vec2i> placed;
  // DrawNetwork reports in placed where the shape points landed in the picture, and the check
  // below looks at those pixels.
  const std::string path = roadnet_test::DrawNetwork(links, ends, "town_read_back", {}, {}, &placed);
  ASSERT_FALSE(path.empty());
  // Every shape point the reader gave lies on a drawn (non-white) pixel.
  EXPECT_TRUE(roadnet_test::OnDrawnPixels(path, placed));
}

TEST_F(LinkRecordsTest, ThreadsShareTheMapsReader) {
  // Route calculation, guidance and the location engine read through the
  // map's one shared reader from their own threads.
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  source = map;
  // The shared reader is taken with Acquire and given back with Release under the same map id. The
  // fixture's private reader stays empty in this test.
  IRoadNetworkReader* shared = C3DFile::Acquire(source->GetMapId(), 0);
  ASSERT_TRUE(shared->AttachReader(source, nullptr, false));
  // The expected values are read by one thread before the others start. After that the list is
  // only read, so the threads need no lock for it.
  std::vector<std::pair<int32, size_t>> want;
  for (const auto& s : town->streets) {
    TLinkRoutingData r;
    ASSERT_TRUE(shared->ReadLinkRouteData(&r, IdOf(s.tile, s.offset), nullptr));
    want.push_back({r.nLength, r.arrConnected.size()});
  }
  // The threads only count mismatches; the comparison is made by the main thread once all of them
  // have ended.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread decodes into its own records, so the reader is the only thing they share.
      TLinkRoutingData r;
      TLinkAllData d;
      for (int round = 0; round < 5; ++round)
        for (size_t i = 0; i < town->streets.size(); ++i) {
          // Thread t starts 7 * t streets further on, thread 3 at street 21, so the threads are at
          // different records at the same time and compete for the reader's buffers.
          const auto& s = town->streets[(i + size_t(t) * 7) % town->streets.size()];
          // s refers to an element of the list, so its distance from the first element is the
          // index of its expected values.
          const size_t k = size_t(&s - town->streets.data());
          uint32 size = 0;
          if (!shared->ReadLinkRouteData(&r, IdOf(s.tile, s.offset), nullptr) || r.nLength != want[k].first ||
              r.arrConnected.size() != want[k].second ||
              shared->ReadLinkDraw(nullptr, s.offset, &d, nullptr, size, kRLT_POINTS, s.tile) != 0 ||
              d.arrPoints.size() != s.points.size())
            ++wrong;
        }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(0, wrong.load());
  EXPECT_EQ(0u, shared->GetReadingBuffers()->GetUsed());
  C3DFile::Release(shared, source->GetMapId(), 0);
}

// ---- Records made byte by byte ----------------------------------------------------------

class LinkDecoderTest : public LinkRecordsTest {
 protected:
  // The town is opened only for realistic base values. They are copied, so a test can change a
  // limit or the format value without touching the map that the base class holds.
  void SetUp() override {
    LinkRecordsTest::SetUp();
    OpenTown();
    base = *source->GetMapBaseVal();
    // a tile of the deepest level whose frame is a 1600-unit square
    tile = TQ7RecordTile::Of(TQ7MakeTileId(5, 6, 6), recti(1000000, 5000000, 1001600, 4998400),
                             recti(1000000, 5002400, 1102400, 4900000));
  }
  // A record of the routing view: long head, display byte, attributes, kind,
  // connection tag, the connected values, optional manoeuvre bytes, a tail.
  static Bytes Route(uint32 count1, uint32 count2, uint8 flags, uint16 attributes, uint8 kind, uint32 tag,
                     const std::vector<uint32>& values, const Bytes& manoeuvres, const Bytes& tail) {
    // The fields must follow in the order the decoder reads them. The caller sees to it that
    // flags, attributes and tag fit the values, manoeuvre bytes and tail it passes, as nothing is
    // checked here.
    Bytes b = mapwriter::LinkHeaderLong(count1, count2, flags);
    mapwriter::PutU8(b, 0);
    mapwriter::PutU16(b, attributes);
    mapwriter::PutU8(b, kind);
    mapwriter::PutCompactU(b, tag);
    for (uint32 v : values) mapwriter::PutCompactU(b, v);
    mapwriter::PutBytes(b, manoeuvres);
    mapwriter::PutBytes(b, tail);
    mapwriter::PutCompactU(b, 0);  // a slave's back offset
    return b;
  }
  // The decoder gets the exact size of the bytes, so reading past the end shows as a fault in st.
  bool Decode(const Bytes& b, TLinkRoutingData& r, TLinkDecodeStatus& st) {
    return TQ7DecodeLinkRoute(b.data(), uint32(b.size()), &base, tile, &r, st);
  }

  CMapBaseValues base;
  TQ7RecordTile tile;
};

// The limit applies to the sum of both ends, not to each of them: 30 + 30 is accepted and 31 + 30
// is refused.
TEST_F(LinkDecoderTest, ConnectedLinkCountsAndTheirLimit) {
  struct Case {
    uint32 count1, count2;
    bool ok;
  } cases[] = {{20, 3, true}, {15, 15, true}, {30, 30, true}, {31, 30, false}, {1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count1 << " + " << c.count2);
    // Connected links are stored as differences from the one before. With 1 everywhere, link i of
    // an end decodes to i + 1, so the last of 20 is link 20.
    std::vector<uint32> values(c.count1 + c.count2, 1);
    // a nibble per link at each end with two links or more
    const uint32 nibbles = (c.count1 >= 2 ? c.count1 : 0) + (c.count2 >= 2 ? c.count2 : 0);
    // The tail is a speed byte, the nibbles rounded up to whole bytes and two position bytes. For
    // 20 + 3 links that is 23 nibbles in 12 bytes, 15 bytes in all.
    Bytes tail(1 + (nibbles + 1) / 2 + 2, 0);
    Bytes b = Route(c.count1, c.count2, 0, 0, 4, 100 << 2, values, {}, tail);
    TLinkRoutingData r;
    TLinkDecodeStatus st;
    EXPECT_EQ(c.ok, Decode(b, r, st));
    if (!c.ok) {
      EXPECT_EQ(kLRF_Connected, st.fault);
      // The fault's value is the refused sum, 61 in the failing case.
      EXPECT_EQ(c.count1 + c.count2, st.value);
      continue;
    }
    EXPECT_EQ(c.count1, r.nConnectedAtStart);
    EXPECT_EQ(c.count2, r.nConnectedAtEnd);
    // running sums restart at the second end
    EXPECT_EQ(int64((uint64(tile.id) << 32) | c.count1), r.arrConnected[c.count1 - 1].nLinkId);
    EXPECT_EQ(int64((uint64(tile.id) << 32) | 1), r.arrConnected[c.count1].nLinkId);
    EXPECT_EQ(100, r.nLength);
    EXPECT_EQ(b.size() - 1, st.size) << "the routing view ends before the slave's back offset";
  }
}

TEST_F(LinkDecoderTest, NeighbourTilesTransitionsAndPositions) {
  // first end across tile borders (tag bit 0): value (7 << 4) | 0b0101 is
  // link 7 one column right and one row up; the sum restarts after it.
  const std::vector<uint32> values = {7u << 4 | 5, 3u << 4, 4, 2};
  // The low nibble of a byte comes first, so 0x21 0x43 gives 1, 2, 3, 4. The decoded times are
  // twice the nibble, hence 2, 4, 6, 8 below.
  Bytes tail{30, 0x21, 0x43, 255, 51};  // speed, nibbles 1 2 3 4, position
  Bytes b = Route(2, 2, 0, 0, 4, 100 << 2 | 1, values, {}, tail);
  TLinkRoutingData r;
  TLinkDecodeStatus st;
  ASSERT_TRUE(Decode(b, r, st)) << st.fault;
  EXPECT_EQ(int64((uint64(TQ7MakeTileId(6, 7, 6)) << 32) | 7), r.arrConnected[0].nLinkId);
  EXPECT_EQ(int64((uint64(tile.id) << 32) | 3), r.arrConnected[1].nLinkId) << "sum restarted";
  EXPECT_EQ(int64((uint64(tile.id) << 32) | 4), r.arrConnected[2].nLinkId);
  // The second end is 4 and then 4 + 2 = 6; the 3 at which the first end stopped is not carried
  // over.
  EXPECT_EQ(int64((uint64(tile.id) << 32) | 6), r.arrConnected[3].nLinkId) << "second end sums from 0";
  const uint8 turns[] = {2, 4, 6, 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(turns[i], r.arrConnected[i].nTurnTime) << i;
  EXPECT_EQ(30, r.nSpeedAlong);
  EXPECT_EQ(30, r.nSpeedAgainst);
  // s = 1600 / 255: x 255 -> the east edge, y 51 -> 320 units north of the south edge
  EXPECT_EQ(vec2i(1000000 + 1600, 4998400 + int32(51 * (1600 / 255.0))), r.ptFirstNode);

  // One-way along the points (code 1): the first group carries no nibbles.
  Bytes oneWay = Route(2, 2, 0, 1, 4, 100 << 2, {1, 1, 1, 1}, {}, {30, 0x65, 0, 0});
  ASSERT_TRUE(Decode(oneWay, r, st));
  // 0x65 holds 5 and then 6. They belong to the second end, giving 10 and 12; read for the first
  // end they would move each time to the wrong link.
  EXPECT_EQ(0, r.arrConnected[0].nTurnTime);
  EXPECT_EQ(10, r.arrConnected[2].nTurnTime);
  EXPECT_EQ(12, r.arrConnected[3].nTurnTime);
  // A single link at an end reads no nibble for it.
  Bytes single = Route(1, 2, 0, 0, 4, 100 << 2, {1, 1, 1}, {}, {30, 0x21, 0, 0});
  ASSERT_TRUE(Decode(single, r, st));
  // The nibbles 1 and 2 go to the two links of the second end, so its times are 2 and 4, while the
  // lone link keeps 0.
  EXPECT_EQ(0, r.arrConnected[0].nTurnTime);
  EXPECT_EQ(2, r.arrConnected[1].nTurnTime);
  EXPECT_EQ(4, r.arrConnected[2].nTurnTime);
  // Layers in the values (flag bit 6), backward speed byte (W bit 15), layer
  // bits 12-14, road kind 10 marks the attribute word.
  Bytes layered = Route(1, 1, 0x40, 0x8000 | 0x3000 | 2, 10, 50 << 2, {9u << 3 | 5, 2u << 3 | 1}, {}, {40, 20, 0, 0});
  ASSERT_TRUE(Decode(layered, r, st));
  // Each value carries the layer in its low three bits and the link difference above them: 9 << 3
  // | 5 is link 9 on layer 5.
  EXPECT_EQ(int64((uint64(tile.id) << 32) | 9), r.arrConnected[0].nLinkId);
  EXPECT_EQ(5, r.arrConnected[0].uiLayer);
  EXPECT_EQ(1, r.arrConnected[1].uiLayer);
  EXPECT_EQ(3, r.uiLayer);
  EXPECT_EQ(0xB002, r.wAttributes);
  EXPECT_EQ(40, r.nSpeedAlong);
  EXPECT_EQ(20, r.nSpeedAgainst);
}

TEST_F(LinkDecoderTest, ManoeuvreEntriesAndTheirLimits) {
  // Builds the manoeuvre part: a count byte, then for each entry the flag word and the first link.
  // The second link follows only with flag 0x40 and the time windows only with 0x100, as the
  // decoder uses the same bits to know what comes next.
  auto entries = [](uint32 n, uint16 flags, uint32 t1, uint32 t2, uint32 windows) {
    Bytes m;
    mapwriter::PutU8(m, uint8_t(n));
    for (uint32 i = 0; i < n; ++i) {
      mapwriter::PutU16(m, flags);
      mapwriter::PutCompactU(m, t1);
      if (flags & 0x40) mapwriter::PutCompactU(m, t2);
      if (flags & 0x100) {
        mapwriter::PutU8(m, uint8_t(windows));
        for (uint32 k = 0; k < windows; ++k) {
          // The head byte says which fields follow. There is no end minute and no kind here, so
          // these decode to 0xFFFF and 0 below; 480 minutes is eight o'clock.
          mapwriter::PutU8(m, 0x82);  // start minute, weekdays
          mapwriter::PutU16(m, 480);
          mapwriter::PutU8(m, 0x3E);
        }
      }
    }
    return m;
  };
  TLinkRoutingData r;
  TLinkDecodeStatus st;
  // Attribute bit 4 announces the manoeuvre bytes; without it they would be read as the tail. With
  // one link at each end no nibbles are needed, so the tail is just the speed and the position.
  auto run = [&](const Bytes& m) { return Decode(Route(1, 1, 0, 4, 4, 10 << 2, {1, 1}, m, {9, 0, 0}), r, st); };
  EXPECT_TRUE(run(entries(30, 0, 5, 0, 0)));
  // 30 entries are the most a record may have, and 8 windows the most an entry may have. One more
  // of either is refused, with the count as the fault's value.
  EXPECT_EQ(30u, r.arrRestrictions.size());
  EXPECT_FALSE(run(entries(31, 0, 5, 0, 0)));
  EXPECT_EQ(kLRF_Cdm, st.fault);
  EXPECT_EQ(31u, st.value);
  EXPECT_TRUE(run(entries(1, 0x100, 5, 0, 8)));
  ASSERT_EQ(8, r.arrRestrictions[0].nWindows);
  EXPECT_EQ(480, r.arrRestrictions[0].arrWindows[7].nStartMinute);
  EXPECT_EQ(0xFFFF, r.arrRestrictions[0].arrWindows[7].nEndMinute);
  EXPECT_EQ(0x3E, r.arrRestrictions[0].arrWindows[7].nWeekdays);
  EXPECT_EQ(0, r.arrRestrictions[0].arrWindows[7].nKind);
  EXPECT_FALSE(run(entries(1, 0x100, 5, 0, 9)));
  EXPECT_EQ(kLRF_Dtm, st.fault);
  EXPECT_EQ(9u, st.value);

  // First links: T1 - 1 (0 -> none), T1 itself with E bit 9 or 10; second
  // links: none, in the tile ((T2 >> 1) - 1) or an extended neighbour form.
  struct Case {
    uint16 flags;
    uint32 t1, t2;
    uint32 first, second, secondTile;
  } cases[] = {
      {0, 0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, tile.id},
      {0x200, 0, 0, 0, 0xFFFFFFFFu, tile.id},
      {0x400, 7, 0, 7, 0xFFFFFFFFu, tile.id},
      {0, 8, 0, 7, 0xFFFFFFFFu, tile.id},
      {0x40, 8, 0, 7, 0xFFFFFFFFu, tile.id},
      {0x40, 8, 10 << 1, 7, 9, tile.id},
      // extended: link 4, one column left (bits 2-4 = 1, bit 1), two rows up
      {0x40, 8, (5u << 9) | (2u << 6) | (1u << 2) | 2 | 1, 7, 4, TQ7MakeTileId(4, 8, 6)},
  };
  // Worked through: T2 = 10 << 1 gives (20 >> 1) - 1 = 9. In the extended case the link is 5 - 1 =
  // 4, and one column left and two rows up from tile (5, 6) lead to (4, 8).
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " t1 " << c.t1 << " t2 " << c.t2);
    ASSERT_TRUE(run(entries(1, c.flags, c.t1, c.t2, 0)));
    EXPECT_EQ(c.first, r.arrRestrictions[0].dwWord0);
    EXPECT_EQ(tile.id, r.arrRestrictions[0].dwWord1);
    EXPECT_EQ(c.second, r.arrRestrictions[0].dwWord2);
    EXPECT_EQ(c.secondTile, r.arrRestrictions[0].dwWord3);
    EXPECT_EQ(c.flags, r.arrRestrictions[0].wFlags);
  }
  // Across tile borders (a tag neighbour bit), T1 is a nibble form.
  ASSERT_TRUE(Decode(Route(1, 1, 0, 4, 4, 10 << 2 | 2, {1, 1}, entries(1, 0, 3u << 4 | 8, 0, 0), {9, 0, 0}), r, st));
  // 3 << 4 | 8 holds link 3 - 1 = 2 above the nibble, and the nibble 8 is one row down, from tile
  // (5, 6) to (5, 5).
  EXPECT_EQ(2u, r.arrRestrictions[0].dwWord0);
  EXPECT_EQ(TQ7MakeTileId(5, 5, 6), r.arrRestrictions[0].dwWord1);
}

TEST_F(LinkDecoderTest, OlderMapsCarryNoRoutingTail) {
  base.FORMAT_VALUE_A = 363;  // >> 2 = 90
  TLinkRoutingData r;
  // A recognisable position, set beforehand, shows that the decoder leaves the field alone when
  // the record has none.
  r.ptFirstNode = vec2i(11, 12);
  TLinkDecodeStatus st;
  for (uint8 kind : {4, 9, 10}) {
    Bytes b = Route(2, 2, 0, 0, kind, 10 << 2, {1, 1, 1, 1}, {}, {});
    ASSERT_TRUE(Decode(b, r, st));
    // Without a speed byte the speeds come from the road kind: 0xB for kind 10, 0xA for kind 9 and
    // 0 for kind 4.
    const uint8 speed = kind == 10 ? 0xB : kind == 9 ? 0xA : 0;
    EXPECT_EQ(speed, r.nSpeedAlong);
    EXPECT_EQ(speed, r.nSpeedAgainst);
    EXPECT_EQ(0, r.arrConnected[0].nTurnTime);
    EXPECT_EQ(b.size() - 1, st.size);
  }
  EXPECT_EQ(vec2i(11, 12), r.ptFirstNode) << "positions stay as they were";
  // 364 >> 2 is 91, one more than before, and from there on the speed, nibbles and position are
  // read. The same record then ends too early.
  base.FORMAT_VALUE_A = 364;
  Bytes b = Route(2, 2, 0, 0, 4, 10 << 2, {1, 1, 1, 1}, {}, {});
  EXPECT_FALSE(Decode(b, r, st)) << "a newer map expects the tail";
}

TEST_F(LinkDecoderTest, EveryCutRecordFails) {
  // The record uses as many optional parts as fit into one: layers, a backward speed, a neighbour
  // end and a manoeuvre with a second link and two differently built time windows. So the cuts
  // fall into each of these fields.
  Bytes b = Route(2, 2, 0x40, 0x8004, 4, 100 << 2 | 1, {7u << 4 | 5, 3u << 4, 4, 2},
                  Bytes{1, 0x40, 0x01, 8, 20, 2, 0x80, 1, 0, 0x01, 1}, {30, 31, 0x21, 0x43, 255, 51});
  TLinkRoutingData r;
  TLinkDecodeStatus st;
  ASSERT_TRUE(Decode(b, r, st)) << st.fault;
  // The loop stops before size - 1: the last byte is the back offset, which the routing view does
  // not read, so a record lacking just that byte still decodes.
  for (uint32 cut = 0; cut + 1 < b.size(); ++cut) {
    EXPECT_FALSE(TQ7DecodeLinkRoute(b.data(), cut, &base, tile, &r, st)) << cut;
    EXPECT_EQ(kLRF_Bytes, st.fault) << cut;
  }
}

// Drawing records through the writer's street encoder and its symbol table.
class LinkDrawDecoderTest : public LinkDecoderTest {
 protected:
  using Records = wayline_test::LinkRecordBytes;
  // A master of ten points (4 of its own) at offset 0 and a slave of points
  // slaveStart .. slaveStart + slaveCount - 1 at offset 40.
  void Make(uint32 slaveStart, uint32 slaveCount, bool slaveReversed) {
    // Everything is built anew on each call: the two records, the code table they share and the
    // place where the decoder looks for the master.
    mapwriter::StreetRecord m;
    m.length = 50;
    m.endA = m.endB = {0};
    // The points step 10 units east and 7 south. No two are alike, so a shape taken from a wrong
    // place in the master is noticed.
    for (int i = 0; i < 10; ++i) m.points.push_back({1000100 + 10 * i, 4999000 - 7 * i});
    // The master draws its first four points only; the others are stored in it for slaves to use.
    m.ownPoints = 4;
    m.nameNumber = 12 << 1;
    m.adminNumber = 3 << 1;
    m.speedValue = 7 | 12 << 5;  // 35 km/h along the points, 60 against them
    // The slave starts as a copy and then gives up its points and name, so it has to get both from
    // the master.
    mapwriter::StreetRecord s = m;
    s.master = false;
    s.points.clear();
    s.nameNumber = -1;
    // The distance back to the master: a slave at offset 40 finds it at 40 - 40 = 0.
    s.backOffset = 40;
    s.slaveStart = slaveStart;
    s.slaveCount = slaveCount;
    mapwriter::Weights w;
    // The symbols of both records are counted before the table is made, since a symbol that was
    // not counted would have no code to be written with.
    mapwriter::StreetSymbols(m, 1000000, 5000000, w);
    mapwriter::StreetSymbols(s, 1000000, 5000000, w);
    mapwriter::HuffTable table(w);
    Bytes t = table.Serialize();
    const uint8* p = t.data();
    ASSERT_TRUE(huffman.Load(p, t.data() + t.size()));
    records.at[0] = mapwriter::StreetRecordBytes(m, 1000000, 5000000, table);
    slave = mapwriter::StreetRecordBytes(s, 1000000, 5000000, table);
    // The top bit of the second byte marks the points as reversed; it is set by hand in the
    // finished record.
    if (slaveReversed) slave[1] |= 0x80;
  }
  bool Draw(const Bytes& rec, uint32 offset, TLinkAllData& d, TLinkDecodeStatus& st, uint16 flags = kRLT_POINTS) {
    // The decoder returns places of texts and not the texts. Only the name's place is kept, in
    // nameOffset, for the tests to check.
    TLinkTextRefs texts;
    bool ok = TQ7DecodeLinkDraw(rec.data(), uint32(rec.size()), offset, &base, &huffman, tile, flags, &records, &d,
                                nullptr, nullptr, texts, st);
    nameOffset = texts.nameOffset;
    return ok;
  }
  // The i-th point as the decoder gives it, measured from the corner of the map frame set in
  // SetUp: point 5 is (150, 5002400 - 4998965) = (150, 3435).
  vec2i Point(int i) const { return vec2i(1000100 + 10 * i - 1000000, 5002400 - (4999000 - 7 * i)); }

  CHuffman huffman;
  Records records;
  Bytes slave;
  int64 nameOffset = -1;
};

TEST_F(LinkDrawDecoderTest, SlavesTakeTheirPointsFromTheMaster) {
  Make(5, 3, false);
  TLinkAllData d;
  TLinkDecodeStatus st;
  ASSERT_TRUE(Draw(records.at[0], 0, d, st)) << st.fault;
  ASSERT_EQ(4, d.nNumPoints);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Point(i), d.arrPoints[i]) << i;
  EXPECT_EQ(12, nameOffset);
  EXPECT_EQ(7 | 12 << 5, d.nSpeedValue);
  EXPECT_FALSE(d.bPointsInverted);

  ASSERT_TRUE(Draw(slave, 40, d, st, kRLT_POINTS | kRLT_NAME)) << st.fault;
  ASSERT_EQ(3, d.nNumPoints);
  // A start of 5 and a count of 3 select the master's points 5, 6 and 7, all of them beyond the
  // four it draws itself.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Point(5 + i), d.arrPoints[i]) << i;
  EXPECT_EQ(12, nameOffset) << "the master's name";
  EXPECT_EQ(slave.size(), st.size);

  Make(5, 3, true);
  ASSERT_TRUE(Draw(slave, 40, d, st)) << st.fault;
  ASSERT_EQ(3u, d.arrPoints.size());
  // The same three points come back as 7, 6, 5, and bPointsInverted tells the caller that the
  // order was turned.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Point(7 - i), d.arrPoints[i]) << "reversed " << i;
  EXPECT_TRUE(d.bPointsInverted);
  EXPECT_EQ(7 | 12 << 5, d.nSpeedValue) << "the master's speed value";
  // A master without a speed value after its admin area number.
  mapwriter::StreetRecord plain;
  plain.length = 5;
  plain.endA = plain.endB = {0};
  plain.points = {{1000100, 4999000}, {1000110, 4999000}};
  plain.adminNumber = 3 << 1;
  mapwriter::Weights w;
  mapwriter::StreetSymbols(plain, 1000000, 5000000, w);
  mapwriter::HuffTable table(w);
  Bytes t = table.Serialize();
  const uint8* p = t.data();
  ASSERT_TRUE(huffman.Load(p, t.data() + t.size()));
  ASSERT_TRUE(Draw(mapwriter::StreetRecordBytes(plain, 1000000, 5000000, table), 0, d, st)) << st.fault;
  // -1 means that no speed value is stored. d still held the value of the slave read before, so
  // the decoder must have reset it.
  EXPECT_EQ(-1, d.nSpeedValue);
}

// A record's lanes: the values of each travel direction are its lane and
// lane-figure pattern indexes (a figure only after a lane pattern that is
// not 0; none for a direction the record is closed in), list L1 its lane
// connections (the link named, in its tile or a neighbour, and the value:
// the connection pattern index << 1 | driven against). The signs and the
// address after them still read; the lists' bounds hold.
TEST_F(LinkDrawDecoderTest, LanePatternsAndLaneConnectionsOfARecord) {
  mapwriter::StreetRecord r;
  r.length = 5;
  r.endA = r.endB = {0};
  r.points = {{1000100, 4999000}, {1000110, 4999000}};
  mapwriter::Weights w;
  // One table serves all cases, because they share r's points and differ only in attributes, lanes
  // and signs.
  mapwriter::StreetSymbols(r, 1000000, 5000000, w);
  mapwriter::HuffTable table(w);
  Bytes t = table.Serialize();
  const uint8* p = t.data();
  ASSERT_TRUE(huffman.Load(p, t.data() + t.size()));
  // The larger of the two counts, 2, bounds the lane connections of a record. The third case uses
  // it in full, and the record with three connections further down goes past it.
  base.LANE_COUNT_A = 2;
  base.LANE_COUNT_B = 1;
  const uint32 neighbour = 9u << 9 | 1u << 6 | 1u << 2 | 1u;  // record 9 one column east, one row north
  const struct {
    uint16 attributes;
    uint32 patterns[2], figures[2];
    std::vector<mapwriter::StreetRecord::LaneConnection> lanes;
  } cases[] = {
      {0, {3, 0}, {4, 0}, {}},
      {0, {0, 2}, {0, 0}, {{7u << 1, 5u << 1 | 1}}},
      {0, {300, 4464}, {65535, 1}, {{7u << 1, 5u << 1 | 1}, {neighbour, 32767u << 1}}},
      {1, {6, 0}, {1, 0}, {}},  // one-way along the points: no values against them
      {2, {0, 6}, {0, 1}, {}},  // one-way against them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "patterns " << c.patterns[0] << ", " << c.patterns[1]);
    mapwriter::StreetRecord lanes = r;
    lanes.attributes = c.attributes;
    for (int k = 0; k < 2; ++k) lanes.lanePatterns[k] = c.patterns[k], lanes.laneFigures[k] = c.figures[k];
    lanes.lanes = c.lanes;
    // A sign is added behind the lane data. If the decoder took one value too many or too few
    // there, the sign's link would not come out as 3.
    lanes.signs = {{5, 3u << 1}};
    const Bytes b = mapwriter::StreetRecordBytes(lanes, 1000000, 5000000, table);
    TLinkAllData d;
    TLinkDecodeStatus st;
    ASSERT_TRUE(Draw(b, 0, d, st, kRLT_POINTS | kRLT_LANES_SIGNS)) << st.fault;
    EXPECT_EQ(b.size(), st.size);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(c.patterns[k], d.arrLanePatterns[k]) << k;
      EXPECT_EQ(c.figures[k], d.arrLaneFigures[k]) << k;
    }
    ASSERT_EQ(c.lanes.size(), d.arrLaneCons.size());
    EXPECT_EQ(c.lanes.size(), d.nLanes);
    for (size_t i = 0; i < c.lanes.size(); ++i) {
      const TLaneConnection& l = d.arrLaneCons[i];
      const bool far = c.lanes[i].link == neighbour;
      EXPECT_EQ(far ? 9u : 7u, l.nLinkOffset) << i;
      EXPECT_EQ(far ? tile.Neighbour(1, 1) : tile.id, l.nTileId) << i;
      // The low bit of a stored value is the flag and the rest is the pattern index: 5 << 1 | 1 is
      // 11 and gives pattern 5 with flag 1.
      EXPECT_EQ(c.lanes[i].value >> 1, l.nPatternIndex) << i;
      EXPECT_EQ(c.lanes[i].value >> 1, l.wValue) << i;
      EXPECT_EQ(c.lanes[i].value & 1, l.nFlags) << i;
    }
    ASSERT_EQ(1u, d.arrSigns.size());
    EXPECT_EQ(3u, d.arrSigns[0].nLinkOffset);
    // without the lanes flag the values are stepped over
    ASSERT_TRUE(Draw(b, 0, d, st, kRLT_POINTS)) << st.fault;
    EXPECT_EQ(b.size(), st.size);
    // d still held the lanes of the read before, so zeros here also show that the decoder clears
    // them. The four values are joined with OR, which is 0 only if each of them is.
    EXPECT_EQ(0, d.arrLanePatterns[0] | d.arrLanePatterns[1] | d.arrLaneFigures[0] | d.arrLaneFigures[1]);
    EXPECT_TRUE(d.arrLaneCons.empty());
    for (uint32 cut = 0; cut + 1 < b.size(); ++cut) EXPECT_FALSE(Draw(Bytes(b.begin(), b.begin() + cut), 0, d, st)) << cut;
  }
  // More connections than the map's largest lane count.
  mapwriter::StreetRecord many = r;
  many.lanes.assign(3, {7u << 1, 1u << 1});
  TLinkAllData d;
  TLinkDecodeStatus st;
  EXPECT_FALSE(Draw(mapwriter::StreetRecordBytes(many, 1000000, 5000000, table), 0, d, st, kRLT_LANES_SIGNS));
  EXPECT_EQ(kLRF_Lanes, st.fault);
  EXPECT_EQ(3u, st.value);
  // A pattern index past 16 bits: the record is refused.
  mapwriter::StreetRecord wide = r;
  wide.lanePatterns[0] = 1;
  Bytes b = mapwriter::StreetRecordBytes(wide, 1000000, 5000000, table);
  // the values: along 1, then its figure 0; against 0
  ASSERT_EQ((Bytes{1, 0, 0}), Bytes(b.end() - 3, b.end()));
  b.resize(b.size() - 3);
  // 0x10000 is the first index that does not fit; 65535 was accepted as a figure in the third case
  // above.
  mapwriter::PutVarint(b, 0x10000);
  mapwriter::PutVarint(b, 0);
  mapwriter::PutVarint(b, 0);
  EXPECT_FALSE(Draw(b, 0, d, st, kRLT_LANES_SIGNS));
  EXPECT_EQ(kLRF_Bytes, st.fault);
  EXPECT_EQ(0x10000u, st.value);
}

TEST_F(LinkDrawDecoderTest, RefusedSlavesAndMasters) {
  TLinkAllData d;
  TLinkDecodeStatus st;
  // The range runs past the master's ten points.
  Make(8, 3, false);
  EXPECT_FALSE(Draw(slave, 40, d, st));
  // Start 8 and count 3 would need points 8 to 10, but the master's last is number 9. Start 7 ends
  // exactly there and is accepted.
  EXPECT_EQ(kLRF_SlaveRange, st.fault);
  Make(7, 3, false);
  EXPECT_TRUE(Draw(slave, 40, d, st)) << "the last three points";
  // The master would lie before the block.
  EXPECT_FALSE(Draw(slave, 39, d, st));
  // At offset 39 the back offset of 40 leads to -1, which is refused before a record is looked
  // for.
  EXPECT_EQ(kLRF_MasterPosition, st.fault);
  // The record at the master's place is a slave itself.
  records.at[0] = slave;
  EXPECT_FALSE(Draw(slave, 40, d, st));
  EXPECT_EQ(kLRF_MasterIsSlave, st.fault);
  // Without points, name or references the master is not read at all.
  EXPECT_TRUE(Draw(slave, 40, d, st, 0));
  // The number of points stands in the slave itself, so it is known without the master.
  EXPECT_EQ(3, d.nNumPoints);
  // No record at the master's place: the master's offset is the fault's value.
  records.at.erase(0);
  EXPECT_FALSE(Draw(slave, 40, d, st));
  EXPECT_EQ(kLRF_MasterRead, st.fault);
  EXPECT_EQ(0u, st.value);
  // inMaster stays false because the fault is in finding the master and not in decoding its bytes.
  EXPECT_FALSE(st.inMaster);

  // A master stored reversed without slaves.
  mapwriter::StreetRecord m;
  m.length = 5;
  m.endA = m.endB = {0};
  m.points = {{1000100, 4999000}, {1000110, 4999000}};
  mapwriter::Weights w;
  mapwriter::StreetSymbols(m, 1000000, 5000000, w);
  mapwriter::HuffTable table(w);
  Bytes t = table.Serialize();
  const uint8* p = t.data();
  ASSERT_TRUE(huffman.Load(p, t.data() + t.size()));
  Bytes alone = mapwriter::StreetRecordBytes(m, 1000000, 5000000, table);
  EXPECT_TRUE(Draw(alone, 0, d, st));
  alone[1] |= 0x80;
  EXPECT_FALSE(Draw(alone, 0, d, st));
  EXPECT_EQ(kLRF_InvertedAlone, st.fault);
}


// ---- Upper-level records -------------------------------------------------------------------

using wayline_test::UpperLevelMap;

// An upper-level record: composed offset, long head (flag byte F), W,
// [parent], connection tag, [manoeuvre flags], connected values,
// [manoeuvre links], speed, nibbles, four position words.
Bytes UpperRecord(uint32 composedOffset, uint8 f, uint32 count1, uint32 count2, uint16 w, int64 parent, uint32 tag,
                  const std::vector<uint32>& values, const Bytes& manoeuvreFlags, const std::vector<uint32>& cdmLinks,
                  const Bytes& tail) {
  Bytes b;
  mapwriter::PutCompactU(b, composedOffset);
  // In the head word bit 0 marks the long form, the second count starts at bit 1, the first at bit
  // 6 and the flag byte at bit 8. Counts 1 and 2 with flags 0xC0 give 0xC045. A first count above
  // 3 reaches into bits 8 and 9, so the two lowest bits of f must be 0.
  const uint32 c1 = std::min<uint32>(count1, 15), c2 = std::min<uint32>(count2, 15);
  const uint32 word = 1 | c2 << 1 | c1 << 6 | uint32(f) << 8;
  mapwriter::PutU8(b, uint8_t(word));
  mapwriter::PutU8(b, uint8_t(word >> 8));
  // A count of 15 in the head says that another byte holds the rest: 20 links are written as 15
  // and then 5, and exactly 15 as 15 and then 0.
  if (c1 == 15) mapwriter::PutU8(b, uint8_t(count1 - 15));
  if (c2 == 15) mapwriter::PutU8(b, uint8_t(count2 - 15));
  mapwriter::PutU16(b, w);
  // A negative parent leaves the field out. The caller has to set bit 0x0800 of w exactly when a
  // parent is given, because the decoder goes by that bit.
  if (parent >= 0) mapwriter::PutCompactU(b, uint32(parent));
  mapwriter::PutCompactU(b, tag);
  // Unlike in a detailed record, the manoeuvre part is split: its flags and times stand before the
  // connected values and its links after them.
  mapwriter::PutBytes(b, manoeuvreFlags);
  for (uint32 v : values) mapwriter::PutCompactU(b, v);
  for (uint32 v : cdmLinks) mapwriter::PutCompactU(b, v);
  mapwriter::PutBytes(b, tail);
  return b;
}

Bytes Words(std::initializer_list<uint16> words) {
  Bytes b;
  for (uint16 w : words) mapwriter::PutU16(b, w);
  return b;
}

TEST_F(LinkDecoderTest, UpperLevelRecords) {
  base.EXT_LEVEL_18 = 2;
  base.EXT_LEVEL_6 = 2;  // level-4 tiles
  const uint8 level = 1;
  // The part's second number is where its records start, and the third is added to the composed
  // offsets of its records: 5000 + 40 is the 5040 expected below.
  TUFHeaderRec part{TQ7MakeTileId(2, 3, 4), 100, 5000, 0};
  TQ7RecordTile ufTile = TQ7RecordTile::Of(part.tileId, recti(1012800, 4921600, 1019200, 4915200),
                                           recti(1000000, 5002400, 1102400, 4900000));
  // one link at the first end (it still carries a nibble), two across tile
  // borders at the second; W bit 14, a parent, one manoeuvre with a time entry
  Bytes tail{33};
  mapwriter::PutU8(tail, 0x21);  // nibbles 1, 2
  mapwriter::PutU8(tail, 0x03);  // nibble 3
  // Four 16-bit words, x and y of the first node and then of the last, in place of the two bytes
  // of a detailed record.
  mapwriter::PutBytes(tail, Words({0, 65535, 32768, 100}));
  Bytes flags{1, 0x40, 0x01, 1, 0x01, 9};  // one entry: E = 0x0140, one time entry (kind byte 9)
  Bytes b = UpperRecord(40, 0xC0, 1, 2, 0x4000 | 0x0800 | 0x0004, (7u << 4) | 5, 80 << 2 | 2, {6, 3u << 4 | 1, 2u << 4},
                        flags, {9u << 4 | 4, 4u << 1}, tail);
  TLinkRoutingData r;
  TLinkDecodeStatus st;
  ASSERT_TRUE(TQ7DecodeUpperLevelRoute(b.data(), uint32(b.size()), &base, level, part, ufTile, &r, st)) << st.fault;
  EXPECT_EQ(b.size(), st.size);
  EXPECT_EQ(5040u, r.dwLinkOffset) << "composed offset + the part's composed base";
  EXPECT_EQ(0x40, r.nUFDiscardable);
  EXPECT_EQ(0x80, r.nUFComposed);
  // 255 minus the level: 254 on level 1 here, and 255 on level 0 in the test with several parts.
  EXPECT_EQ(254, r.uiLayer);
  // The low 12 bits are kept, 0x0804, and bit 14 of the written word becomes the pair 0xA000.
  EXPECT_EQ(0xA804, r.wAttributes);
  EXPECT_EQ(5, r.nUFRelation);
  // The parent value 7 << 4 | 5 splits into link 7 and relation 5. The low two bits of an index
  // hold the level, 0 here, one below the record's own.
  EXPECT_EQ((7u << 2) | 0u, r.dwUFIndex) << "the parent on the next coarser level";
  EXPECT_EQ(80, r.nLength);
  ASSERT_EQ(3u, r.arrConnected.size());
  // Link ids on these levels also carry the level in their low two bits: link 6 on level 1 is 6 <<
  // 2 | 1 = 25.
  EXPECT_EQ(int64((uint64(part.tileId) << 32) | (6u << 2 | level)), r.arrConnected[0].nLinkId);
  EXPECT_EQ(int64((uint64(TQ7MakeTileId(3, 3, 4)) << 32) | (3u << 2 | level)), r.arrConnected[1].nLinkId);
  EXPECT_EQ(int64((uint64(part.tileId) << 32) | (2u << 2 | level)), r.arrConnected[2].nLinkId) << "sum restarted";
  EXPECT_EQ(254, r.arrConnected[2].uiLayer);
  EXPECT_EQ(2, r.arrConnected[0].nTurnTime) << "a single link's nibble is read on the upper levels";
  EXPECT_EQ(4, r.arrConnected[1].nTurnTime);
  EXPECT_EQ(6, r.arrConnected[2].nTurnTime);
  ASSERT_EQ(1u, r.arrRestrictions.size());
  const TRestrictionEntry& e = r.arrRestrictions[0];
  EXPECT_EQ(TQ7MakeTileId(2, 4, 4), e.dwWord1);
  // The first link is 9 - 1 = 8, and its nibble 4 is one row up, in tile (2, 4). The second link
  // is stored without a tile and is 4 - 1 = 3.
  EXPECT_EQ((8u << 2) | level, e.dwWord0);
  EXPECT_EQ((3u << 2) | level, e.dwWord2);
  EXPECT_EQ(1, e.nWindows);
  EXPECT_EQ(9, e.arrWindows[0].nKind);
  // The 65535 steps cover the side of the tile plus 1000 units, 7400 here, so a node may lie
  // somewhat outside the frame: y 65535 is 4915200 + 7400 = 4922600.
  const double s = (6400 + 1000) / 65535.0;
  EXPECT_EQ(vec2i(1012800, int32(4915200 + 65535 * s)), r.ptFirstNode);
  EXPECT_EQ(vec2i(int32(1012800 + 32768 * s), int32(4915200 + 100 * s)), r.ptLastNode);
  // An upper-level record has no bytes that the decoder leaves unread, so here even a cut of a
  // single byte must fail.
  for (uint32 cut = 0; cut < b.size(); ++cut)
    EXPECT_FALSE(TQ7DecodeUpperLevelRoute(b.data(), cut, &base, level, part, ufTile, &r, st)) << cut;

  // Composed records: components in path order in the detailed tiles below.
  Bytes c;
  // A component count, then for each component its column and row within the upper tile and the
  // link. A level 4 tile spans 4 by 4 tiles of level 6, so (2, 3) starts at (8, 12), and column 1,
  // row 2 lead to (9, 14).
  mapwriter::PutCompactU(c, 2);
  mapwriter::PutBytes(c, Bytes{1, 2});
  mapwriter::PutCompactU(c, 300);
  mapwriter::PutBytes(c, Bytes{3, 0});
  mapwriter::PutCompactU(c, 7);
  base.BASE_VALUE_17 = 2;
  // The decoder is given no capacity for ids; BASE_VALUE_17 limits the count, so it must not be
  // larger than this array.
  int64 ids[4] = {};
  EXPECT_EQ(2u, TQ7DecodeComposed(c.data(), uint32(c.size()), &base, ufTile, ids, st));
  EXPECT_EQ(int64((uint64(TQ7MakeTileId(9, 14, 6)) << 32) | 300), ids[0]);
  EXPECT_EQ(int64((uint64(TQ7MakeTileId(11, 12, 6)) << 32) | 7), ids[1]);
  EXPECT_EQ(c.size(), st.size);
  EXPECT_EQ(0xFFFFFFFFu, TQ7DecodeComposed(c.data(), uint32(c.size()) - 1, &base, ufTile, ids, st));
  // The same bytes are refused once the limit is below their two components, and the result is
  // 0xFFFFFFFF, not a smaller count.
  base.BASE_VALUE_17 = 1;
  EXPECT_EQ(0xFFFFFFFFu, TQ7DecodeComposed(c.data(), uint32(c.size()), &base, ufTile, ids, st));
  EXPECT_EQ(kLRF_Components, st.fault);
}

// Records of the map writer: a detailed record naming its parent, an
// upper-level record and a composed record, read back by the decoders.
TEST_F(LinkDecoderTest, WrittenUpperLevelRecordsReadBack) {
  base.EXT_LEVEL_18 = 2;
  base.EXT_LEVEL_6 = 1;  // level-5 tiles
  // Allows just the three components of the composed record at the end; the last check lowers it
  // to 2.
  base.BASE_VALUE_17 = 3;

  // the parent link on a detailed record: finest upper level (count - 1)
  mapwriter::StreetRecord d;
  // The kind and the length are set to values that would come out wrong if the decoder misjudged
  // the width of the parent field in front of or between them.
  d.kind = 7;
  d.length = 42;
  d.endA = d.endB = {0};
  d.points = {{1000100, 4999000}, {1000110, 4999000}};
  mapwriter::Weights w;
  mapwriter::StreetSymbols(d, 1000000, 5000000, w);
  const mapwriter::HuffTable table(w);
  // The values go up to 0xFFFFF, the largest the field takes; the next one, 0x100000, makes the
  // writer throw below.
  for (int32_t parent : {0, 5, 0x12345, 0xFFFFF}) {
    SCOPED_TRACE(parent);
    d.parentLink = parent;
    const Bytes b = mapwriter::StreetRecordBytes(d, 1000000, 5000000, table);
    TLinkRoutingData r;
    TLinkDecodeStatus st;
    ASSERT_TRUE(Decode(b, r, st)) << st.fault;
    // With two upper levels the finest is number 1, which goes into the low two bits: parent 5
    // gives 5 << 2 | 1 = 21.
    EXPECT_EQ((uint32(parent) << 2) | 1u, r.dwUFIndex);
    EXPECT_EQ(7, r.nAuxClass);
    EXPECT_EQ(42, r.nLength);
    ASSERT_EQ(2u, r.arrConnected.size());
    EXPECT_EQ(int64(uint64(tile.id) << 32), r.arrConnected[1].nLinkId) << "the links after the wider kind field";
  }
  d.parentLink = 0x100000;
  EXPECT_THROW(mapwriter::StreetRecordBytes(d, 1000000, 5000000, table), std::runtime_error);

  const uint8 level = 1;
  const TUFHeaderRec part{TQ7MakeTileId(2, 3, 5), 100, 5000, 0};
  const TQ7RecordTile ufTile = TQ7RecordTile::Of(part.tileId, recti(1006400, 4990400, 1009600, 4987200),
                                                 recti(1000000, 5002400, 1102400, 4900000));
  struct Case {
    bool composed, continued, neighbourB;
    int32_t parent;
    uint16 attributes;
    std::vector<uint32> endA, endB;
  } cases[] = {
      {true, false, false, -1, 0x0000, {12}, {3, 40, 41}},
      {false, true, true, 9, 0x8001, {0, 7}, {(6u << 4) | 1}},  // one-way: the first end carries no nibbles
      {true, true, false, 0x4567, 0x4002, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {300}},
  };
  // The cases vary what changes the layout: the two flags, a parent, a neighbour end, the one-way
  // code, the backward speed and a first end of 16 links, which no longer fits into the head.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.endA.size() << "+" << c.endB.size());
    mapwriter::UpperLevelRecord u;
    u.composedOffset = 77;
    u.composed = c.composed;
    u.continued = c.continued;
    u.attributes = c.attributes;
    u.parentLink = c.parent;
    u.relation = 6;
    u.length = 1234;
    u.endA = c.endA;
    u.endB = c.endB;
    u.neighbourB = c.neighbourB;
    // Both forms of the first entry name link 2 - 1 = 1 in the same tile; the neighbour form has
    // an empty nibble under the number. The second entry has only a second link, 3 - 1 = 2.
    u.cdm = {{0x0010, c.neighbourB ? 2u << 4 : 2u, 0}, {0x0040, 0, 3u << 1}};  // a tile nibble where the tag says
    u.speedForward = 90;
    u.speedBackward = 50;
    // The count depends on both ends and on the one-way code, so these must be set before it is
    // asked for. The values repeat from 0 to 15, as a nibble holds no more.
    u.transitions.assign(mapwriter::UpperLevelTransitionCount(u), 0);
    for (size_t i = 0; i < u.transitions.size(); ++i) u.transitions[i] = uint8_t(i % 16);
    u.first[0] = 0, u.first[1] = 65535, u.last[0] = 32768, u.last[1] = 100;
    const Bytes b = mapwriter::UpperLevelRecordBytes(u);
    TLinkRoutingData r;
    TLinkDecodeStatus st;
    ASSERT_TRUE(TQ7DecodeUpperLevelRoute(b.data(), uint32(b.size()), &base, level, part, ufTile, &r, st)) << st.fault;
    EXPECT_EQ(b.size(), st.size);
    EXPECT_EQ(5077u, r.dwLinkOffset);
    EXPECT_EQ(c.composed ? 0x80 : 0, r.nUFComposed);
    EXPECT_EQ(c.continued ? 0x40 : 0, r.nUFDiscardable);
    EXPECT_EQ(1234, r.nLength);
    EXPECT_EQ(c.parent < 0 ? 0xFFFFFFFFu : (uint32(c.parent) << 2), r.dwUFIndex);
    EXPECT_EQ(c.parent < 0 ? 0 : 6, r.nUFRelation);
    // The writer is expected to add bit 0x0004 for the manoeuvres and bit 0x0800 for a parent by
    // itself; the case's attributes do not contain them.
    const uint16 written = uint16(c.attributes | 0x0004 | (c.parent >= 0 ? 0x0800 : 0));
    EXPECT_EQ((written & 0x0FFF) | ((written & 0x4000) ? 0xA000 : 0), r.wAttributes);
    EXPECT_EQ(90, r.nSpeedAlong);
    // Bit 15 announces the backward speed. Without it the 50 is not stored, and both directions
    // get 90.
    EXPECT_EQ((c.attributes & 0x8000) ? 50 : 90, r.nSpeedAgainst);
    ASSERT_EQ(c.endA.size() + c.endB.size(), r.arrConnected.size());
    EXPECT_EQ(c.endA.size(), r.nConnectedAtStart);
    size_t nibble = 0;
    for (size_t i = 0; i < r.arrConnected.size(); ++i) {
      const bool atA = i < c.endA.size();
      // The writer's record holds plain link numbers and the bytes hold differences, so the
      // numbers must come back unchanged, as 3, 40, 41 do in the first case.
      const uint32 v = atA ? c.endA[i] : c.endB[i - c.endA.size()];
      const bool neighbour = !atA && c.neighbourB;
      const uint32 tileId = neighbour ? ufTile.NibbleNeighbour(v) : part.tileId;
      EXPECT_EQ(int64((uint64(tileId) << 32) | ((neighbour ? v >> 4 : v) << 2) | level), r.arrConnected[i].nLinkId)
          << i;
      const uint32 dir = c.attributes & 3;
      // Code 1 leaves the first end without nibbles and code 2 the second. The counter moves on
      // only for links that have one, so it follows the position in the record and not the link's
      // index.
      if (atA ? dir != 1 : dir != 2) {
        EXPECT_EQ(2 * (nibble % 16), r.arrConnected[i].nTurnTime) << i;
        ++nibble;
      } else {
        EXPECT_EQ(0, r.arrConnected[i].nTurnTime) << i;
      }
    }
    ASSERT_EQ(2u, r.arrRestrictions.size());
    EXPECT_EQ(0x0010, r.arrRestrictions[0].wFlags);
    EXPECT_EQ(((2u - 1) << 2) | level, r.arrRestrictions[0].dwWord0);
    EXPECT_EQ(0xFFFFFFFFu, r.arrRestrictions[1].dwWord0) << "no first link";
    EXPECT_EQ(((3u - 1) << 2) | level, r.arrRestrictions[1].dwWord2);
    // The same scale as in the test above, now for a side of 3200 units: 4200 units over 65535
    // steps.
    const double s = (ufTile.frame.east - ufTile.frame.west + 1000) / 65535.0;
    EXPECT_EQ(vec2i(ufTile.frame.west, int32(ufTile.frame.south + 65535 * s)), r.ptFirstNode);
    EXPECT_EQ(vec2i(int32(ufTile.frame.west + 32768 * s), int32(ufTile.frame.south + 100 * s)), r.ptLastNode);
    for (uint32 cut = 0; cut < b.size(); ++cut)
      EXPECT_FALSE(TQ7DecodeUpperLevelRoute(b.data(), cut, &base, level, part, ufTile, &r, st)) << cut;
  }

  // composed records: detailed links in the level-6 tiles below
  const Bytes c = mapwriter::ComposedRecordBytes({{0, 1, 300}, {1, 1, 0}, {1, 0, 70000}});
  int64 ids[4] = {};
  TLinkDecodeStatus st;
  ASSERT_EQ(3u, TQ7DecodeComposed(c.data(), uint32(c.size()), &base, ufTile, ids, st));
  // A level 5 tile spans 2 by 2 tiles of level 6, so (2, 3) starts at (4, 6). The offsets (0, 1),
  // (1, 1) and (1, 0) give (4, 7), (5, 7) and (5, 6).
  EXPECT_EQ(int64((uint64(TQ7MakeTileId(4, 7, 6)) << 32) | 300), ids[0]);
  EXPECT_EQ(int64((uint64(TQ7MakeTileId(5, 7, 6)) << 32) | 0), ids[1]);
  EXPECT_EQ(int64((uint64(TQ7MakeTileId(5, 6, 6)) << 32) | 70000), ids[2]);
  EXPECT_EQ(c.size(), st.size);
  base.BASE_VALUE_17 = 2;
  EXPECT_EQ(0xFFFFFFFFu, TQ7DecodeComposed(c.data(), uint32(c.size()), &base, ufTile, ids, st))
      << "more components than the base values allow";
}

TEST_F(LinkRecordsTest, UpperLevelLinksFollowTheirPartsAndComeBackFromTheFirst) {
  OpenTown();
  // The map with the upper level wraps the town's map, so one reader can be asked about tiles of
  // both kinds.
  UpperLevelMap map(source);
  C3DFile ufReader(source->GetMapId(), 0);
  ASSERT_TRUE(ufReader.InitPrivate(&map, nullptr, true));
  ASSERT_TRUE(ufReader.IsUpperLevelTile(UpperLevelMap::kTile));
  EXPECT_EQ(UpperLevelMap::kTile, ufReader.GetUFTileId(TQ7MakeTileId(9, 14, 6)));
  EXPECT_FALSE(ufReader.IsUpperLevelTile(town->streets.front().tile));

  // The same record offset (8) in three parts, told apart by their lengths.
  auto record = [](uint32 length, bool continued) {
    // The speed, one byte with the nibbles of the two links, and four position words. Only the
    // length and the continued flag differ between the records.
    Bytes tail{20, 0};
    mapwriter::PutBytes(tail, Words({0, 0, 0, 0}));
    return UpperRecord(4, continued ? 0x40 : 0, 1, 1, 0, -1, length << 2, {1, 1}, {}, {}, tail);
  };
  auto install = [&](std::vector<std::pair<uint32, bool>> recs) {
    // All parts, the records and the cursor are set back, so a case does not see what the case
    // before it installed.
    map.records.assign(1000, 0);
    map.parts.clear();
    map.cursor = 0;
    for (size_t i = 0; i < recs.size(); ++i) {
      // The parts start at 100, 200 and 300, and each has its record 8 bytes in, at 108, 208 and
      // 308. The composed bases 1000, 2000 and 3000 tell in dwLinkOffset which part a result came
      // from.
      const uint32 at = uint32(100 * (i + 1));
      Bytes r = record(recs[i].first, recs[i].second);
      std::copy(r.begin(), r.end(), map.records.begin() + at + 8);
      map.parts.push_back(TUFHeaderRec{UpperLevelMap::kTile, at, 1000 * uint32(i + 1), 0});
    }
  };
  // The offset of the record within its part is shifted above the two level bits: 8 << 2 | 0.
  const int64 id = int64((uint64(UpperLevelMap::kTile) << 32) | (8u << 2) | 0u);
  TLinkRoutingData r;
  struct Case {
    std::vector<std::pair<uint32, bool>> parts;
    uint8 continued;
  } cases[] = {
      {{{111, false}}, 0},
      {{{111, true}}, 0x40},                              // continued, no second part: a missing part
      {{{111, true}, {222, false}}, 0},                   // the chain ends
      {{{111, true}, {222, true}, {333, true}}, 0x40},    // ends on a continued part
      {{{111, true}, {222, true}, {333, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.parts.size() << " parts");
    install(c.parts);
    ASSERT_TRUE(ufReader.ReadLinkRouteData(&r, id, nullptr));
    EXPECT_EQ(111, r.nLength) << "the first part's record";
    // 4 from the record plus 1000 from the first part. The second part would have given 2004, so
    // the result was not taken from a later link of the chain.
    EXPECT_EQ(1004u, r.dwLinkOffset);
    EXPECT_EQ(UpperLevelMap::kTile, r.nTileId);
    // The flag tells how the chain ended and not what the first record says: 0 if the last part
    // read closes it, 0x40 if that one still asks for a further part.
    EXPECT_EQ(c.continued, r.nUFDiscardable);
    EXPECT_EQ(0u, map.cursor) << "the part cursor is back";
    EXPECT_EQ(255, r.uiLayer);
    EXPECT_EQ(int64((uint64(UpperLevelMap::kTile) << 32) | (1u << 2)), r.arrConnected[0].nLinkId);
  }
  // A tile without parts: not found.
  map.parts.clear();
  // As with a missing detailed tile the call succeeds, and the fields of the record say that
  // nothing was found.
  ASSERT_TRUE(ufReader.ReadLinkRouteData(&r, id, nullptr));
  EXPECT_EQ(0x7FFFFFFFu, r.dwLinkOffset);
  EXPECT_EQ(0xFFFFFFFFu, r.nTileId);

  // Composed records through the map.
  map.composed.assign(64, 0);
  // Small numbers in this coding take one byte, with the value above the two low bits. The record
  // at offset 10 is thus four bytes long: the count 1, column 1, row 2 and link 5.
  map.composed[10] = 1 << 2;  // one component
  map.composed[11] = 1;
  map.composed[12] = 2;
  map.composed[13] = 5 << 2;
  int64 ids[4] = {};
  uint32 size = 0;
  EXPECT_EQ(1u, ufReader.ReadUFComposedData(int64((uint64(UpperLevelMap::kTile) << 32) | 10), ids, &size));
  EXPECT_EQ(int64((uint64(TQ7MakeTileId(9, 14, 6)) << 32) | 5), ids[0]);
  EXPECT_EQ(4u, size);
  // Read after a successful call, this shows that the bytes fetched for the composed record were
  // released again.
  EXPECT_EQ(0u, ufReader.GetReadingBuffers()->GetUsed());
  map.composed[10] = 9 << 2;
  EXPECT_EQ(0xFFFFFFFFu, ufReader.ReadUFComposedData(int64((uint64(UpperLevelMap::kTile) << 32) | 10), ids, &size));
  EXPECT_EQ(1, log.Count("ReadUFComposedData: Record at offset 10 failed to be processed!"));
}

}  // namespace
