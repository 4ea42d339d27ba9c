// The search locations of a map's region files: which regions give one,
// their order from a reference position, the current location and the
// reads of its sections and strings.
#include "installed_town_fixture.h"

using namespace mapwriter;

namespace {
// Header h0..h16 (the country list right after it), the country list,
// sections B "BBBB", C "CCC", D "DD" and the strings.
Bytes LocationSection(const std::vector<uint8_t>& countries, const recti& box, const Bytes& strings,
                      uint32_t h8 = 0, uint32_t h10 = 0) {
  const Bytes b = {'B', 'B', 'B', 'B'}, c = {'C', 'C', 'C'}, d = {'D', 'D'};
  const int32_t corners[4] = {box.left, box.top, box.right, box.bottom};
  return mapwriter::LocationSection(countries, corners, b, c, d, strings, h8, h10);
}
}  // namespace

class SearchLocationsTest : public InstalledTownTest {
 protected:
  enum : uint32 { kAway = 77, kHome = 78, kFar = 79, kLong = 80, kNone = 81 };
  void SetUp() override {
    InstalledTownTest::SetUp();
    centre = vec2i(Town::kWest + Town::kSide / 2, Town::kSouth + Town::kSide / 2);
    strings = town->String(u"0Town")->encoded;
    strings.insert(strings.end(), size_t(town->maxEncoded) + 2, 0);
  }
  // A region of the town with its own content id, location section and
  // (away) an outline that does not hold the town's centre.
  void PutTownRegion(uint32 contentId, const Bytes& locations, bool away = false) {
    RegionSpec r = town->RegionSpecOf();
    r.contentId = contentId;
    r.locations = locations;
    if (away) {
      MapInfoRecord info;
      info.countries = {0x0E, 0x51};
      CountryOutline o;
      o.country = 0x51;
      const int32_t w = Town::kWest + 4 * Town::kSide, s = Town::kSouth;
      o.rings[0] = {{{w, s}, {w + Town::kSide, s}, {w + Town::kSide, s + Town::kSide}, {w, s + Town::kSide}}};
      o.rings[1] = o.rings[0];
      info.outlines = {o};
      Bytes record = info.Serialize();
      r.countryList.assign(record.begin() + 4, record.end());
    }
    InstalledTownTest::PutRegion(std::to_string(contentId) + ".cmap", r);
  }
  recti Box(int32 dx) const { return recti(centre.x + dx - 5000, centre.y - 5000, centre.x + dx + 5000, centre.y + 5000); }
  // Five regions: two at the same distance (the second one's outline holds
  // the centre), one farther, one with a 61-byte country list, one without
  // location data.
  void PutAll() {
    PutTownRegion(kAway, LocationSection({0x51}, Box(5000), strings), true);
    PutTownRegion(kHome, LocationSection({0x0E, 0x51}, Box(-5000), strings));
    PutTownRegion(kFar, LocationSection({0x0E}, Box(20000), strings, 1, 2));
    std::vector<uint8_t> many(61, 0x10);
    many.back() = 0x51;
    PutTownRegion(kLong, LocationSection(many, Box(40000), strings));
    PutTownRegion(kNone, Bytes());
  }
  CMultiFileLocations& locations() { return map->GetMapDB().GetLocations(); }
  // The content ids of the records in order.
  std::vector<uint32> Order() {
    std::vector<uint32> ids;
    for (uint32 i = 0; i < locations().GetCount(); ++i)
      ids.push_back(list->GetRegion(locations().GetRecord(i)->regionIndex, false)->contentId);
    return ids;
  }
  int32 IndexOf(uint32 contentId) {
    for (uint32 i = 0; i < locations().GetCount(); ++i)
      if (list->GetRegion(locations().GetRecord(i)->regionIndex, false)->contentId == contentId) return int32(i);
    return -1;
  }

  vec2i centre;
  Bytes strings;
};

TEST_F(SearchLocationsTest, RegionsAreKeptByCountryAndOrderedByDistance) {
  PutAll();
  Load();
  ASSERT_EQ(5u, list->GetRegionCount());
  EXPECT_TRUE(locations().IsAvailable());
  const vec2i unset(0x7FFFFFFF, 0x7FFFFFFF);
  // unsorted: region order, the region without location data left out
  ASSERT_TRUE(locations().Build(0xFFFFFFFFu, unset));
  std::vector<uint32> inRegionOrder;
  for (uint32 i = 0; i < list->GetRegionCount(); ++i)
    if (list->GetRegion(i, false)->contentId != kNone) inRegionOrder.push_back(list->GetRegion(i, false)->contentId);
  EXPECT_EQ(inRegionOrder, Order());
  ASSERT_TRUE(locations().Build(0xFFFFFFFFu, vec2i(0x7FFFFFFF, centre.y)));
  EXPECT_EQ(inRegionOrder, Order());
  EXPECT_EQ(-1, locations().GetRecord(0)->distance);
  // sorted: the home region first at an equal distance
  ASSERT_TRUE(locations().Build(0xFFFFFFFFu, centre));
  EXPECT_EQ((std::vector<uint32>{kHome, kAway, kFar, kLong}), Order());
  struct Case {
    uint32 country;
    std::vector<uint32> kept;
  } cases[] = {
      {0x51, {kHome, kAway}},  // a 61-byte country list keeps no region
      {0x0E, {kHome, kFar}},
      {0x10, {}},
      {300, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    ASSERT_TRUE(locations().Build(c.country, centre));
    EXPECT_EQ(c.kept, Order());
  }
  // the record's values and box
  ASSERT_TRUE(locations().Build(0xFFFFFFFFu, centre));
  const CMultiFileLocations::TRecord* r = locations().GetRecord(0);
  EXPECT_EQ(Box(-5000), r->box);
  EXPECT_EQ((std::vector<uint32>{1005, 1006, 1007, 1012, 1011, 0, 1009, 0}),
            std::vector<uint32>(r->values, r->values + 8));
  EXPECT_EQ(68u, r->countries[0]);
  EXPECT_EQ(2u, r->countries[1]);
  EXPECT_EQ(0xFFFFFFFFu, r->sectionE[0]);
  EXPECT_TRUE(locations().HasOpenRange());  // kFar's h8 is below its h10
  ASSERT_TRUE(locations().Build(0x51, centre));
  EXPECT_FALSE(locations().HasOpenRange());
}

// A box with both corners near the end of the int32 range (words 13 and 15
// 0x7FFF0000): its centre lies there, far beyond a region 3,000 km away, and
// is taken without overflow (wrapped, it came out west of the town, ahead of
// the farther region).
TEST_F(SearchLocationsTest, BoxesAtTheEndOfTheRangeSortWithoutOverflow) {
  PutTownRegion(kHome, LocationSection({0x0E}, Box(-5000), strings));
  PutTownRegion(kLong, LocationSection({0x0E}, Box(3000000), strings));
  PutTownRegion(kNone, LocationSection({0x0E}, recti(0x7FFF0000, centre.y - 5000, 0x7FFF0000, centre.y + 5000),
                                       strings));
  Load();
  ASSERT_TRUE(locations().Build(0xFFFFFFFFu, centre));
  EXPECT_EQ((std::vector<uint32>{kHome, kLong, kNone}), Order());
  EXPECT_GT(locations().GetRecord(2)->distance, 2000000000);
}

TEST_F(SearchLocationsTest, TheCurrentLocationServesItsSections) {
  PutAll();
  Load();
  CMapDB& db = map->GetMapDB();
  ASSERT_TRUE(locations().Build(0xFFFFFFFFu, centre));
  ASSERT_EQ(4u, locations().GetCount());
  uint8 buffer[8] = {};
  // nothing current: the default record
  EXPECT_EQ(0u, locations().GetStringBase());
  EXPECT_EQ(0xFFFFFFFFu, locations().GetSections(-1).regionIndex);
  EXPECT_EQ(-1, db.ReadMapData_Offbrd(0, buffer, 0, 4, kMDT_Location9, false, true, nullptr));
  // index 2 becomes current through GetSections
  const IMultiFileLocations::TSections& s = locations().GetSections(2);
  EXPECT_EQ(2, locations().GetCurrent());
  EXPECT_EQ(locations().GetRecord(2)->regionIndex, s.regionIndex);
  struct Case {
    TMapDataTypes kind;
    uint32 offset, size;
    int32 result;
    std::string bytes;
  } cases[] = {
      {kMDT_Location9, 0, 4, 4, "BBBB"},
      {kMDT_Location10, 1, 2, 2, "CC"},
      {kMDT_Location8, 0, 2, 2, "DD"},
      {kMDT_Location8, 3, 1, -1, ""},  // past the section
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::fill(buffer, buffer + sizeof buffer, 0);
    EXPECT_EQ(c.result, db.ReadMapData_Offbrd(0, buffer, c.offset, c.size, c.kind, false, true, nullptr));
    if (c.result > 0) {
      EXPECT_EQ(c.bytes, std::string(reinterpret_cast<char*>(buffer), size_t(c.result)));
    }
  }
  // location strings are read with tile kNoTile, numbered from the string base
  db.GetMBV()->LOCATION_ID_BASE.first = 0x100;
  db.GetMBV()->LOCATION_ID_BASE.second = 5;
  EXPECT_EQ(0x100u + (2u << 24) + 5u, locations().GetStringBase());
  EXPECT_EQ(u"0Town", Text(db.ReadString_Offbrd(locations().GetStringBase(), kNoTile, true, nullptr, nullptr, false,
                                                255, nullptr)));
  // one past the last record may be selected; it names no record
  EXPECT_FALSE(locations().Select(5));
  EXPECT_EQ(2, locations().GetCurrent());
  EXPECT_TRUE(locations().Select(4));
  EXPECT_EQ(0xFFFFFFFFu, locations().GetSections(-1).regionIndex);
  EXPECT_EQ(-1, db.ReadMapData_Offbrd(0, buffer, 0, 4, kMDT_Location9, false, true, nullptr));
  EXPECT_EQ(u"", Text(db.ReadString_Offbrd(0, kNoTile, true, nullptr, nullptr, false, 255, nullptr)));
  locations().Clear();
  EXPECT_EQ(0u, locations().GetCount());
  EXPECT_EQ(-1, locations().GetCurrent());
}

TEST_F(SearchLocationsTest, AreasAndNearness) {
  PutAll();
  Load();
  EXPECT_FALSE(locations().IsInsideLocationsArea(Box(0)));  // no locations yet
  ASSERT_TRUE(locations().Build(0x51, centre));              // boxes left and right of the centre
  const int32 home = IndexOf(kHome);
  ASSERT_GE(home, 0);
  struct Area {
    recti rect;
    bool inside;
  } areas[] = {
      {recti(centre.x - 5000, centre.y - 5000, centre.x + 5000, centre.y + 4999), true},  // half in each box
      {Box(0), false},  // the bottom edge lies outside (boxes are half open)
      {recti(centre.x - 9000, centre.y - 100, centre.x - 8000, centre.y + 100), true},
      {recti(centre.x - 100, centre.y - 100, centre.x + 10000, centre.y + 100), false},  // x1 is not inside
      {recti(centre.x - 100, centre.y - 6000, centre.x + 100, centre.y), false},
  };
  for (const Area& a : areas) EXPECT_EQ(a.inside, locations().IsInsideLocationsArea(a.rect)) << a.rect.left;
  struct Near {
    vec2i point;
    int32 distance;
    bool near;
  } points[] = {
      {vec2i(centre.x, centre.y), 0, true},  // on the right edge: inside
      {vec2i(centre.x + 100, centre.y), 200, true},
      {vec2i(centre.x + 100, centre.y), 50, false},
      {vec2i(centre.x - 10000 - 30, centre.y - 5000 - 30), 50, true},  // near a corner
  };
  for (const Near& p : points)
    EXPECT_EQ(p.near, locations().IsNearLocation(uint32(home), p.point, p.distance)) << p.point.x << " " << p.distance;
  tq7PWString code;
  EXPECT_TRUE(locations().GetCountryCode(0x51, code));
  EXPECT_EQ(0x51, locations().GetCountryNumber(code));
  EXPECT_EQ(-1, locations().GetCountryNumber(tq7PWString(u"QQQ")));
}

TEST_F(SearchLocationsTest, WithoutTheInstalledListThereAreNone) {
  PutAll();
  Load();
  scene->SetInstalledMaps(nullptr);
  EXPECT_FALSE(locations().IsAvailable());
  EXPECT_FALSE(locations().Build(0xFFFFFFFFu, centre));
  EXPECT_EQ(0u, locations().GetCount());
  // the reference of the map view is the scene's camera position
  scene->SetCamera(centre.x, centre.y, 1.0f);
  vec2i p;
  EXPECT_EQ(centre.x, locations().GetReferencePosition(true, p));
  EXPECT_EQ(centre, p);
  EXPECT_EQ(0x7FFFFFFF, locations().GetReferencePosition(false, p));
  EXPECT_EQ(vec2i(0x7FFFFFFF, 0x7FFFFFFF), p);
  scene->SetInstalledMaps(list);
}
