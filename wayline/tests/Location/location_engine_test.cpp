// The location engine: its result container, the keywords of a search text,
// the worker thread with its control words, and the search for places
// around a point over the writer's town with places written into one tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/MapRes/IMultiFileLocations.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/TQ7Platform.h"
#include "QTMap/qtmap_fixture.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "SearchSys/inc/Routing/RoutingServices.h"
#include "poi_blocks.h"
#include "support/capture_log.h"
#include "support/numbered_ui_strings.h"
#include "support/mapwriter/MapWriter.h"
#include "town_location_fixture.h"

namespace {

using mapwriter::Bytes;
using wayline_test::PoiBlock;

// A place of class 11 or 12 at (x, y) of its tile with a category.
wayline_test::PoiSpec Place(uint32 x, uint32 y, int category) { return wayline_test::At(x, y, category); }

std::string Utf8(const tq7PWString& w) { return tq7PAString(w).GetString(); }

TLocationData Record(uint8 group, int32 distance, const char* name) {
  TLocationData d = TLocationData::Blank();
  d.SetGroup(group);
  d.order = distance;
  d.name.Assign(tq7PWString(name).GetString());
  return d;
}

std::vector<std::string> Names(CSearchResults& r) {
  std::vector<std::string> out;
  for (uint32 i = 0; i < r.GetPOICount(); ++i) out.push_back(Utf8(r.GetPOIItem(int32(i))->GetName()));
  return out;
}

TEST(SearchResultsTest, OrderedByGroupThenDistance) {
  CSearchResults r;
  ASSERT_TRUE(r.AddItem(Record(3, 500, "far"), false));
  ASSERT_TRUE(r.AddItem(Record(3, 200, "near"), false));
  ASSERT_TRUE(r.AddItem(Record(2, 90000, "group two"), false));
  ASSERT_TRUE(r.AddItem(Record(3, -5, "negative"), false));
  ASSERT_TRUE(r.AddItem(Record(4, 0, "group four"), true));
  r.SortPOIs();
  EXPECT_EQ((std::vector<std::string>{"group two", "negative", "near", "far", "group four"}), Names(r));
  r.TruncatePOIs(2);
  EXPECT_EQ((std::vector<std::string>{"group two", "negative"}), Names(r));
  r.RemovePOI(0);
  EXPECT_EQ((std::vector<std::string>{"negative"}), Names(r));
  // the views answer null outside the lists
  EXPECT_EQ(nullptr, r.GetPOIItem(1));
  EXPECT_EQ(nullptr, r.GetPOIItem(-1));
  EXPECT_EQ(nullptr, r.GetAdminItem(0));
  EXPECT_EQ(0, r.Clear());
  EXPECT_EQ(0u, r.GetPOICount());
  EXPECT_EQ(0u, r.GetAdminCount());
}

// The sort moves whole records: every field stays with its name.
TEST(SearchResultsTest, SortedRecordsKeepTheirFields) {
  CSearchResults r;
  const int32 distances[] = {700, 30, 450, 31, 9000, 1, 260, 88};
  for (uint32 i = 0; i < 8; ++i) {
    TLocationData d = Record(uint8(i % 2 ? 2 : 3), distances[i], ("place " + std::to_string(i)).c_str());
    d.SetPosition(int32(1000 + i), int32(2000 + i));
    d.values[3] = int32(300 + i);
    d.values[4] = int32(400 + i);
    d.value1 = int32(i) - 4;
    d.SetType(uint8(i + 1));
    d.SetCategory(uint8(20 + i));
    d.SetSubType(uint8(30 + i));
    d.value4 = uint8(200 + i);
    ASSERT_TRUE(r.AddItem(d, false));
  }
  r.SortPOIs();
  ASSERT_EQ(8u, r.GetPOICount());
  for (uint32 k = 0; k < 8; ++k) {
    CSearchResults::ItemPOI* item = r.GetPOIItem(int32(k));
    const std::string name = Utf8(item->GetName());
    const int32 i = std::stoi(name.substr(6));
    vec3 at;
    ASSERT_TRUE(item->GetPosition(at)) << name;
    EXPECT_EQ(float(1000 + i), at.x) << name;
    EXPECT_EQ(float(2000 + i), at.z) << name;
    EXPECT_EQ(300 + i, item->GetLinkIndex()) << name;
    EXPECT_EQ(400 + i, item->GetTileId()) << name;
    EXPECT_EQ(distances[i], item->GetDistance()) << name;
    EXPECT_EQ(i - 4, item->GetSide()) << name;
    EXPECT_EQ(i + 1, item->GetType()) << name;
    EXPECT_EQ(20 + i, item->GetCategory()) << name;
    EXPECT_EQ(30 + i, item->GetSubType()) << name;
    EXPECT_EQ(i % 2 ? 2 : 3, item->GetGroup()) << name;
    EXPECT_EQ(200 + i, item->GetExtra()) << name;
  }
  // group 2 before group 3, each nearest first
  EXPECT_EQ((std::vector<std::string>{"place 5", "place 1", "place 3", "place 7", "place 6", "place 2", "place 0",
                                      "place 4"}),
            Names(r));
}

// A record given up by its caller is added with its name's block and
// fields; the caller's record is left empty.
TEST(SearchResultsTest, RecordsGivenUpAreAddedWhole) {
  CSearchResults r;
  TLocationData kept = Record(3, 40, "kept");
  ASSERT_TRUE(r.AddItem(kept, false));
  TLocationData given = Record(2, 700, "given at the back");
  given.SetPosition(11, 22);
  given.value4 = 9;
  const wchar* block = given.name.GetString();
  ASSERT_TRUE(r.AddItem(std::move(given), false));
  TLocationData first = Record(4, 5, "given at the front");
  ASSERT_TRUE(r.AddItem(std::move(first), true));
  EXPECT_EQ((std::vector<std::string>{"given at the front", "kept", "given at the back"}), Names(r));
  CSearchResults::ItemPOI* back = r.GetPOIItem(2);
  EXPECT_EQ(block, back->GetName().GetString());  // the block itself, not a copy
  EXPECT_EQ(700, back->GetDistance());
  EXPECT_EQ(2, back->GetGroup());
  EXPECT_EQ(9, back->GetExtra());
  vec3 at;
  ASSERT_TRUE(back->GetPosition(at));
  EXPECT_EQ(11.0f, at.x);
  EXPECT_EQ(22.0f, at.z);
  EXPECT_EQ(4, r.GetPOIItem(0)->GetGroup());
  EXPECT_TRUE(given.name.IsEmpty());
  EXPECT_TRUE(first.name.IsEmpty());
  EXPECT_EQ("kept", Utf8(kept.name));  // a copied record stays the caller's
}

TEST(SearchResultsTest, PositionsOfPlacesAndStreets) {
  CSearchResults r;
  TLocationData place = TLocationData::Blank();
  place.SetPosition(1000, 2000);
  place.SetType(11);
  ASSERT_TRUE(r.AddItem(place, false));
  TLocationData street = place;
  street.SetType(255);
  street.values[3] = -1;
  ASSERT_TRUE(r.AddItem(street, false));
  street.values[3] = 7;  // a link, but no engine to read it
  ASSERT_TRUE(r.AddItem(street, false));

  vec3 at;
  CSearchResults::ItemPOI* item = r.GetPOIItem(0);
  // a place of the location searches has the entrance word -1: offsets (-1, -1)
  ASSERT_TRUE(item->GetEntrancePosition(at));
  EXPECT_EQ(vec3(999, 0, 1999), at);
  EXPECT_TRUE(item->GetPosition(at));
  EXPECT_EQ(vec3(1000, 0, 2000), at);
  EXPECT_FALSE(item->IsAddressType());
  item = r.GetPOIItem(1);
  EXPECT_TRUE(item->IsAddressType());
  EXPECT_FALSE(item->GetEntrancePosition(at));
  EXPECT_TRUE(item->GetPosition(at));
  EXPECT_EQ(vec3(1000, 0, 2000), at);
  item = r.GetPOIItem(2);
  EXPECT_FALSE(item->GetPosition(at));
  EXPECT_EQ(vec3(1000, 0, 2000), at);
}

// ---- Keywords --------------------------------------------------------------------------

class KeywordsTest : public testing_platform::PlatformTest {
 protected:
  std::vector<std::string> Parse(const std::u16string& text) {
    engine.m_request.query.Assign(text.c_str());
    TLocationKeyword k[TLocationKeyword::kMaxKeywords];
    uint32 n = 99;
    EXPECT_TRUE(engine.ParseKeywords(k, n));
    std::vector<std::string> out;
    for (uint32 i = 0; i < n; ++i) out.push_back(Utf8(k[i].text));
    return out;
  }
  bool Match(const std::u16string& query, const std::u16string& text, uint8 subType = 0, uint8 options = 0) {
    engine.m_request.query.Assign(query.c_str());
    engine.m_request.options = options;
    TLocationKeyword k[TLocationKeyword::kMaxKeywords];
    uint32 n = 0;
    engine.ParseKeywords(k, n);
    TPoiStruct poi;
    poi.nClass = 11;
    poi.nCategory2 = subType;
    return engine.MatchKeywords(tq7PWString(text.c_str()), k, n, &poi);
  }
  CLocationEngine engine;
};

TEST_F(KeywordsTest, TextsSplitIntoKeywords) {
  typedef std::vector<std::string> K;
  struct Case {
    std::u16string text;
    K want;
  } cases[] = {
      {u"", K{}},
      {u"   ", K{}},
      {u"bar;", K{"bar", ""}},
      {u"  bar  ", K{"bar"}},
      {u"a1-2", K{"a1-2"}},
      {u"a-12", K{"a", "12"}},
      {u"-12", K{"12"}},
      {u"12-", K{"12", ""}},
      {u"(x),y", K{"x", "y"}},
      {u"\u4E2D\u6587\u5B57", K{"\u4E2D", "\u6587", "\u5B57"}},
      {u"\uD55C\uAD6D\uC5B4", K{"\uD55C\uAD6D\uC5B4"}},
      {u"+12", K{"12"}},
      {std::u16string(40, u'k'), K{std::string(29, 'k'), std::string(11, 'k')}},
      {u"a b c d e f g h i j k l m n o p q r s t u v", K{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
                                                            "m", "n", "o", "p", "q", "r", "s", "t"}},
  };
  for (const Case& c : cases) {
    const K got = Parse(c.text);
    std::string joined;
    for (const auto& k : got) joined += "[" + k + "]";
    EXPECT_EQ(c.want, got) << tq7PAString(c.text.c_str()).GetString() << " gave " << joined;
  }
}

TEST_F(KeywordsTest, KeywordsMatchAtWordStarts) {
  struct Case {
    const char* what;
    std::u16string query, text;
    uint8 subType, options;
    bool want;
  } cases[] = {
      {"word start", u"bak", u"City Bakery", 0, 0, true},
      {"inside a word", u"ake", u"City Bakery", 0, 0, false},
      {"whole words: longer word", u"bak", u"City Bakery", 0, 4, false},
      {"whole words: the word", u"bakery", u"City Bakery", 0, 4, true},
      {"empty keyword after a word", u"city;", u"City Bakery", 0, 0, true},
      {"one keyword only after the last bracket", u"north", u"Cafe [Town]\r[North]", 0, 0, false},
      {"two keywords, one in the name", u"cafe north", u"Cafe [Town]\r[North]", 0, 0, true},
      {"category name after a carriage return", u"shop", u"Bakery Lane\rShop", 0, 0, true},
      {"sub-type name with a sub-type", u"bread", u"Bakery Lane\rShop\rBread", 7, 0, true},
      {"every keyword must hit", u"bakery zebra", u"City Bakery", 0, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, Match(c.query, c.text, c.subType, c.options)) << c.what;
  // In the application 48 (the host's application identifier, whatever its
  // application variant) a keyword must also hit the name or the category
  // names, however many keywords there are.
  struct Started {
    uint16 application;
    uint32 variant;
    bool twoKeywordsOnlyAfterTheBracket;
  } started[] = {{48, 0, false}, {48, 16, false}, {0, 48, true}, {16, 48, true}, {0, 0, true}};
  for (const Started& s : started) {
    SCOPED_TRACE(testing::Message() << "application " << s.application << ", variant " << s.variant);
    tq7Platform::SetProductCode(s.application);
    tq7Platform::SetAppVariant(s.variant);
    EXPECT_EQ(s.twoKeywordsOnlyAfterTheBracket, Match(u"north side", u"Cafe [Town]\r[North Side]"));
    EXPECT_TRUE(Match(u"cafe north", u"Cafe [Town]\r[North Side]"));
  }
  tq7Platform::SetProductCode(0);
  tq7Platform::SetAppVariant(0);
  // along the route: every keyword at a word start of the whole text
  TLocationKeyword k[2];
  k[0].text.Assign(u"north");
  k[1].text.Assign(u"caf");
  EXPECT_TRUE(CLocationEngine::MatchKeywordsAlongRoute(tq7PWString(u"Cafe [Town]\r[North]"), k, 2));
  k[1].text.Assign(u"afe");
  EXPECT_FALSE(CLocationEngine::MatchKeywordsAlongRoute(tq7PWString(u"Cafe [Town]\r[North]"), k, 2));
  EXPECT_TRUE(CLocationEngine::MatchKeywordsAlongRoute(tq7PWString(u"anything"), k, 0));
}

// ---- The engine --------------------------------------------------------------------------

TEST(LocationEngineTest, CategoryFilterAndMessages) {
  CLocationEngine engine;
  EXPECT_FALSE(engine.SetCategoryFilter(88, true));
  EXPECT_TRUE(engine.SetCategoryFilter(0xFFFFFFFFu, true));
  for (uint32 i = 0; i < 88; ++i) EXPECT_EQ(1, engine.GetCategoryFilter()[i]) << i;
  EXPECT_TRUE(engine.SetCategoryFilter(87, false));
  EXPECT_EQ(0, engine.GetCategoryFilter()[87]);
  EXPECT_STREQ("Search aborted by user.", CLocationEngine::GetMessageText(11));
  // codes beyond the table do not read past it
  EXPECT_STREQ(CLocationEngine::GetMessageText(21), CLocationEngine::GetMessageText(400));
}

TEST(LocationEngineTest, MainAreaRetrySizes) {
  const uint32 full = 2573312;
  // 10 % of it is still above the smallest size: the next step (0) is not tried
  std::vector<uint32> want = {full, full};
  for (int i = 1; i < 10; ++i) want.push_back(uint32(double(full) * (1.0 - 0.1 * i)));
  const tq7std::vector<uint32> got = CLocationEngine::MainAreaSizes(full, 141312, 48000);
  EXPECT_EQ(want, std::vector<uint32>(got.begin(), got.end()));
  EXPECT_EQ(uint32(full * 0.9), got[2]);
  // a larger auxiliary size is the floor; no size of 0 is ever tried
  const tq7std::vector<uint32> aux = CLocationEngine::MainAreaSizes(full, 141312, 1300000);
  EXPECT_EQ(uint32(double(full) * 0.5), aux[aux.size() - 1]);
  EXPECT_EQ(7u, aux.size());
  const tq7std::vector<uint32> small = CLocationEngine::MainAreaSizes(103424, 10240, 0);
  for (uint32 i = 0; i < small.size(); ++i) EXPECT_GT(small[i], 0u);
}

TEST_F(EngineOnTownTest, ObjectMaskDecidesTheSearch) {
  Engine();
  vec2i corner;
  FirstTile(corner);
  CLocationEngine::TRequest q = AroundWorld(corner + vec2i(10, 10));
  q.datasetFlags = 1;
  HoldingProgress progress;
  Run(q, &progress);
  EXPECT_EQ(10u, engine->GetErrorCode());
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "SearchPOIAroundPoint invoked with POI not selected. Check your API calls"));
  EXPECT_EQ(1, progress.begins);
  EXPECT_EQ(1, progress.ends);
  ASSERT_FALSE(progress.seen.empty());
  EXPECT_EQ(1, progress.seen.front());
  EXPECT_EQ(100, progress.seen.back());
  // the caches grow for the search and shrink after it
  EXPECT_EQ((std::vector<std::pair<uint32, uint32>>{{200, 100}, {50, 10}}), map->sizes);
  // the radius default depends on the kind; a free-text request goes to the
  // keyword search (a request without text is invalid there); an unknown
  // kind is logged
  EXPECT_EQ(200, engine->GetRequest().datasetLimit);
  q.type = 0;
  Run(q);
  EXPECT_EQ(200000, engine->GetRequest().datasetLimit);
  EXPECT_EQ(10u, engine->GetErrorCode());
  EXPECT_EQ(0, log.CountLevel(TQ7_LOG_ERROR, "Invalid search option!"));
  q.type = 4;
  Run(q);
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "Invalid search option!"));
  // the sub-option moves out of the kind word
  q.type = 0x31;
  Run(q);
  EXPECT_EQ(1u, engine->GetRequest().type);
  EXPECT_EQ(3, engine->GetRequest().option);
  // the area mask alone asks for administrative areas: the town's district
  // is the area nearest to the point
  q.type = CLocationEngine::eKindAroundPoint;
  q.datasetFlags = CLocationEngine::kAdminMask;
  HoldingProgress areas;
  Run(q, &areas);
  ASSERT_EQ(1u, engine->GetResults()->GetAdminCount());
  EXPECT_EQ(std::u16string(u"Town District"), std::u16string(engine->GetResults()->GetAdminItem(0)->GetRecord().name));
  EXPECT_EQ(0, log.CountLevel(TQ7_LOG_ERROR, "SearchAdminAroundPoint failed!"));
  EXPECT_FALSE(areas.softError);
  // far from every tile there is none: the search fails with its soft error
  // and leaves the codes alone
  const recti& whole = reader->GetMapRect();
  q.position = vec2i(whole.right + 400000, whole.top);
  HoldingProgress nowhere;
  Run(q, &nowhere);
  EXPECT_EQ(0u, engine->GetResults()->GetAdminCount());
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "SearchAdminAroundPoint failed!"));
  ASSERT_TRUE(nowhere.softError);
  EXPECT_EQ(CLocationEngine::kSoftErrorType, nowhere.softType);
  EXPECT_EQ(u"SearchSys/Location/LocationAroundPoint", nowhere.softFile);
  // a failed cache resize is out of memory
  map->resizeWorks = false;
  q.datasetFlags = 255;
  Run(q);
  EXPECT_EQ(13u, engine->GetErrorCode());
}

TEST_F(EngineOnTownTest, QueryTextAndPointAreTakenOver) {
  Engine();
  CLocationEngine::TRequest q;
  q.type = 7;  // no search: only the copy is looked at
  q.query.Assign(std::u16string(100, u'x').c_str());
  q.position = vec2i(reader->GetMapRect().left + 50, reader->GetMapRect().top - 70);
  Run(q);
  EXPECT_EQ(100u, engine->GetRequest().query.GetLength());
  EXPECT_EQ(vec2i(50, 70), engine->GetRequest().position);
  EXPECT_EQ(q.position, engine->GetRequest().reservedPair);
  q.query.Assign(std::u16string(101, u'x').c_str());
  Run(q);
  EXPECT_EQ(99u, engine->GetRequest().query.GetLength());
}

TEST_F(EngineOnTownTest, PlacesAroundAPoint) {
  Engine();
  vec2i corner;
  const uint32 tile = FirstTile(corner);
  // the point at (400, 400) of the tile; categories 82 and 5 are never or not shown
  Serve(tile, PoiBlock({{2, {Place(401, 401, 1)}},
                            {11, {Place(700, 400, 3), Place(410, 400, 3), Place(400, 400, 82), Place(400, 450, 5)}},
                            {12, {Place(400, 600, 4)}}}));
  Engine().SetCategoryFilter(5, false);
  CLocationEngine::TRequest q = InTile(corner, vec2i(400, 400));
  Run(q);
  EXPECT_EQ(0u, engine->GetErrorCode());
  EXPECT_EQ(19u, Status());
  CSearchResults& r = *engine->GetResults();
  ASSERT_EQ(3u, r.GetPOICount());
  const recti& m = reader->GetMapRect();
  std::vector<std::pair<int32, int32>> at;
  int32 last = -1;
  for (uint32 i = 0; i < 3; ++i) {
    CSearchResults::ItemPOI* item = r.GetPOIItem(int32(i));
    at.emplace_back(item->GetDistance() >= last, item->GetGroup());
    last = item->GetDistance();
    vec3 p;
    EXPECT_TRUE(item->GetPosition(p));
    EXPECT_EQ(int32(-1), item->GetLinkIndex());
  }
  CSearchResults::ItemPOI* nearest = r.GetPOIItem(0);
  vec3 p;
  nearest->GetPosition(p);
  EXPECT_EQ(vec3(float(m.left + corner.x + 410), 0, float(m.top - corner.y - 400)), p);
  EXPECT_EQ(3, nearest->GetCategory());
  EXPECT_EQ(11, nearest->GetType());
  EXPECT_EQ((std::vector<std::pair<int32, int32>>{{1, 3}, {1, 3}, {1, 3}}), at);
  EXPECT_EQ(reader->GetWGS84()->GetFlatDistM(corner + vec2i(400, 400), corner + vec2i(410, 400)), nearest->GetDistance());
  // the work area is released after the search
  EXPECT_EQ(0u, C3DFile::GetSearchBuffer(mapId)->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN));
}

// The auxiliary work area of a location search holds the map's location
// list (its estimate) and 48000 bytes more.
TEST_F(EngineOnTownTest, TheAuxiliaryAreaHoldsTheMapsLocationList) {
  Engine();
  IMultiFileLocations* locations = source->GetMultiFileLocations();
  ASSERT_NE(nullptr, locations);
  const uint32 estimate = locations->GetLocationBufferEstimate();
  ASSERT_GT(estimate, 0u) << "the town's location list takes room";
  vec2i corner;
  FirstTile(corner);
  Run(InTile(corner, vec2i(400, 400)));
  EXPECT_EQ(0u, engine->GetErrorCode());
  EXPECT_GE(C3DFile::GetSearchBuffer(mapId)->GetBufferSize(CAlgorithmsBuffer::EBUF_AUX), estimate + 48000);
}

TEST_F(EngineOnTownTest, AreaEdgesAndResultLimit) {
  Engine();
  vec2i corner;
  const uint32 tile = FirstTile(corner);
  // a search rectangle [100, 200) x [100, 200) of the tile
  Serve(tile, PoiBlock({{11, {Place(100, 150, 1), Place(199, 150, 1), Place(200, 150, 1), Place(150, 100, 1),
                              Place(150, 200, 1)}}}));
  Engine();
  const recti& m = reader->GetMapRect();
  CLocationEngine::TRequest q = AroundWorld(corner + vec2i(150, 150));
  q.areaBox = recti(m.left + corner.x + 100, m.top - corner.y - 100, m.left + corner.x + 200, m.top - corner.y - 200,
                 true);
  Run(q);
  EXPECT_EQ(3u, engine->GetResults()->GetPOICount());
  // at most 15 with a reserve of 2: after the 13 nearest of twenty places of
  // level 12 only level 11 is taken
  std::vector<wayline_test::PoiSpec> many;
  for (uint32 i = 0; i < 20; ++i) many.push_back(Place(300 + i, 300, 1));
  Serve(tile, PoiBlock({{11, {Place(600, 300, 2), Place(650, 300, 2)}}, {12, many}}));
  Engine();
  q = InTile(corner, vec2i(300, 300));
  Run(q);
  EXPECT_EQ(19u, Status());
  CSearchResults& r = *engine->GetResults();
  ASSERT_EQ(15u, r.GetPOICount());
  for (uint32 i = 0; i < 13; ++i) EXPECT_EQ(12, r.GetPOIItem(int32(i))->GetType()) << i;
  EXPECT_EQ(11, r.GetPOIItem(13)->GetType());
  EXPECT_EQ(11, r.GetPOIItem(14)->GetType());
  // the thirteen nearest, in order of distance
  for (uint32 i = 1; i < 15; ++i)
    EXPECT_LE(r.GetPOIItem(int32(i) - 1)->GetDistance(), r.GetPOIItem(int32(i))->GetDistance()) << i;
  EXPECT_GE(reader->GetWGS84()->GetFlatDistM(corner + vec2i(300, 300), corner + vec2i(312, 300)) + 1,
            r.GetPOIItem(12)->GetDistance());
}

// The application 48 keeps no reserve for places of the upper level: of
// twenty places of level 12 and two of level 11 it takes the fifteen nearest
// of level 12; every other application (also one whose application variant
// is 48) takes thirteen of level 12 and then the two of level 11.
TEST_F(EngineOnTownTest, TheApplication48KeepsNoReserveForTheUpperLevel) {
  Engine();
  vec2i corner;
  const uint32 tile = FirstTile(corner);
  std::vector<wayline_test::PoiSpec> many;
  for (uint32 i = 0; i < 20; ++i) many.push_back(Place(300 + i, 300, 1));
  Serve(tile, PoiBlock({{11, {Place(600, 300, 2), Place(650, 300, 2)}}, {12, many}}));
  struct Case {
    uint16 application;
    uint32 variant;
    uint32 upperLevel;
  } cases[] = {{48, 0, 15}, {48, 0x400010, 15}, {0, 48, 13}, {16, 48, 13}, {32, 0, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "application " << c.application << ", variant " << c.variant);
    tq7Platform::SetProductCode(c.application);
    tq7Platform::SetAppVariant(c.variant);
    Engine();
    Run(InTile(corner, vec2i(300, 300)));
    CSearchResults& r = *engine->GetResults();
    ASSERT_EQ(15u, r.GetPOICount());
    uint32 upper = 0;
    for (uint32 i = 0; i < 15; ++i) upper += r.GetPOIItem(int32(i))->GetType() == 12 ? 1 : 0;
    EXPECT_EQ(c.upperLevel, upper);
  }
  tq7Platform::SetProductCode(0);
  tq7Platform::SetAppVariant(0);
}

// The places taken are the nearest by their Manhattan distance to the point,
// places at equal distances in the tile's order: the first of a stable
// sort of the places by that distance, for tiles whose nearest places lie
// outside the search rectangle (hundreds of them walked past) and with many
// ties at the last place taken.
TEST_F(EngineOnTownTest, PlacesTakenAreTheNearestInTheTilesOrder) {
  Engine();
  vec2i corner;
  const uint32 tile = FirstTile(corner);
  struct Case {
    const char* name;
    vec2i point;
    uint32 outside;  // places just right of the rectangle, nearer than those inside
    uint32 inside;
    uint32 spread;  // the places inside lie within this many units of the point
  };
  const Case cases[] = {
      {"ties near the point", vec2i(500, 500), 0, 600, 8},
      {"a few outside", vec2i(995, 500), 40, 300, 12},
      {"hundreds outside", vec2i(999, 500), 700, 400, 30},
      {"thousands outside", vec2i(999, 500), 3000, 200, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    std::vector<wayline_test::PoiSpec> places;
    for (uint32 i = 0; i < c.outside; ++i)
      places.push_back(Place(1000 + random() % 4, uint32(c.point.y) + random() % 40 - 20, 1));
    for (uint32 i = 0; i < c.inside; ++i) {
      const int32 x = std::min<int32>(999, c.point.x - int32(c.spread) + int32(random() % (2 * c.spread + 1)));
      places.push_back(Place(uint32(x), uint32(c.point.y - int32(c.spread) + int32(random() % (2 * c.spread + 1))), 1));
    }
    std::shuffle(places.begin(), places.end(), random);
    Serve(tile, PoiBlock({{11, places}}));
    Engine();
    Run(InTile(corner, c.point));
    ASSERT_EQ(0u, engine->GetErrorCode());
    // the expected: inside the rectangle, stable by Manhattan distance
    std::vector<std::pair<int32, int32>> inside;
    for (const wayline_test::PoiSpec& p : places)
      if (p.x < 1000) inside.emplace_back(int32(p.x), int32(p.y));
    std::stable_sort(inside.begin(), inside.end(), [&](const std::pair<int32, int32>& a, const std::pair<int32, int32>& b) {
      return std::abs(a.first - c.point.x) + std::abs(a.second - c.point.y) <
             std::abs(b.first - c.point.x) + std::abs(b.second - c.point.y);
    });
    const recti& m = reader->GetMapRect();
    CSearchResults& r = *engine->GetResults();
    const uint32 k = r.GetPOICount();
    ASSERT_GE(k, 15u);
    ASSERT_LT(k, inside.size());
    inside.resize(k);
    std::sort(inside.begin(), inside.end());
    std::vector<std::pair<int32, int32>> taken;
    for (uint32 i = 0; i < k; ++i) {
      vec3 p;
      ASSERT_TRUE(r.GetPOIItem(int32(i))->GetPosition(p));
      taken.emplace_back(int32(p.x) - m.left - corner.x, m.top - corner.y - int32(p.z));
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(inside, taken);
  }
}

TEST_F(EngineOnTownTest, StoppingASearchWaitsAndDiscards) {
  Engine();
  vec2i corner;
  Serve(FirstTile(corner), PoiBlock({{11, {Place(400, 400, 1)}}}));
  Engine();
  HoldingProgress progress;
  progress.holdAt = 20;
  ASSERT_TRUE(engine->StartSearch(AroundWorld(corner + vec2i(400, 400)), &progress));
  while (!progress.held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(engine->IsSearching());
  // one search at a time
  EXPECT_FALSE(engine->StartSearch(AroundWorld(corner), nullptr));
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    progress.release = true;
  });
  engine->StopSearch(true);
  releaser.join();
  EXPECT_FALSE(engine->IsSearching());
  EXPECT_EQ(1, progress.ends);
  EXPECT_EQ(11u, engine->GetErrorCode());
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
  EXPECT_EQ(21u, Status());
  // the cancelled search left its soft error record on its own thread
  ASSERT_TRUE(progress.softError);
  EXPECT_EQ(CLocationEngine::kSoftErrorType, progress.softType);
  EXPECT_EQ(11, progress.softCode);
  EXPECT_EQ(std::u16string(u"SearchSys/Location/LocationAroundPoint"), progress.softFile);
  // destroying during a search returns after the thread has ended
  HoldingProgress second;
  second.holdAt = 20;
  ASSERT_TRUE(engine->StartSearch(AroundWorld(corner + vec2i(400, 400)), &second));
  while (!second.held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    second.release = true;
  });
  CLocationEngine::Destroy(engine);
  engine = nullptr;
  late.join();
  EXPECT_EQ(1, second.ends);
}

TEST_F(EngineOnTownTest, ReverseMatchOfAStreetAndAPlace) {
  Engine();
  const mapwriter::TownLink* named = nullptr;
  for (const auto& l : town->links)
    if (!l.name.empty() && l.points.size() >= 2) named = &l;
  ASSERT_NE(nullptr, named);
  CLocationEngine::TRequest q;
  q.type = CLocationEngine::eKindReverseMatch;
  q.position = vec2i((named->points[0].first + named->points[1].first) / 2,
                  (named->points[0].second + named->points[1].second) / 2);
  q.reverseOptions = 2;
  Run(q);
  EXPECT_EQ(0u, engine->GetErrorCode());
  EXPECT_EQ(19u, Status());
  CSearchResults& r = *engine->GetResults();
  ASSERT_EQ(1u, r.GetPOICount());
  CSearchResults::ItemPOI* street = r.GetPOIItem(0);
  EXPECT_EQ(255, street->GetType());
  EXPECT_EQ(77, street->GetCategory());
  EXPECT_LT(street->GetDistance(), 30);
  EXPECT_EQ(-1, street->GetLinkIndex());
  // the street's name as shown (without its name kind digit) followed by
  // the text of its area
  const std::u16string name(street->GetName().GetString());
  ASSERT_EQ(u'0', named->name[0]);
  EXPECT_EQ(0u, name.find(named->name.substr(1))) << Utf8(street->GetName());
  EXPECT_GT(name.size(), named->name.size() - 1);
  EXPECT_EQ(0u, C3DFile::GetSearchBuffer(mapId)->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN));
  // the default match type finds objects but makes no record
  q.reverseOptions = 1;
  Run(q);
  EXPECT_EQ(21u, Status());
  EXPECT_EQ(0u, r.GetPOICount());
  // the nearest place
  const mapwriter::TownNodeRecord* museum = nullptr;
  for (const auto& n : town->nodeRecords)
    if (n.type == 12) museum = &n;
  ASSERT_NE(nullptr, museum);
  q.position = vec2i(museum->pos.first + 5, museum->pos.second + 5);
  q.reverseOptions = 4;
  Run(q);
  EXPECT_EQ(19u, Status());
  ASSERT_EQ(1u, r.GetPOICount());
  EXPECT_EQ(12, r.GetPOIItem(0)->GetType());
  vec3 at;
  r.GetPOIItem(0)->GetPosition(at);
  EXPECT_EQ(vec3(float(museum->pos.first), 0, float(museum->pos.second)), at);
  EXPECT_EQ(0u, std::u16string(r.GetPOIItem(0)->GetName().GetString()).find(u"0Museum"));
  // west of the map: no result and no status
  q.position = vec2i(reader->GetMapRect().left - 10, museum->pos.second);
  Run(q);
  EXPECT_EQ(0u, Status());
  EXPECT_EQ(0u, r.GetPOICount());
}

// The street of a reverse match is named as the map shows it: its road
// numbers joined to its name, without the kinds of the stored parts.
TEST_F(EngineOnTownTest, AReverseMatchedStreetIsNamedAsShown) {
  Engine();
  struct Case {
    std::u16string stored, shown;
  } cases[] = {{u"0Ring Road,2B42", u"Ring Road, B42"}, {u"0Street 2", u"Street 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(tq7PWString(c.stored.c_str())));
    const mapwriter::TownLink* link = nullptr;
    for (const auto& l : town->links)
      if (l.name == c.stored && l.points.size() >= 2) link = &l;
    ASSERT_NE(nullptr, link);
    CLocationEngine::TRequest q;
    q.type = CLocationEngine::eKindReverseMatch;
    q.position = vec2i((link->points[0].first + link->points[1].first) / 2,
                       (link->points[0].second + link->points[1].second) / 2);
    q.reverseOptions = 2;
    Run(q);
    ASSERT_EQ(1u, engine->GetResults()->GetPOICount());
    const std::u16string name(engine->GetResults()->GetPOIItem(0)->GetName().GetString());
    EXPECT_EQ(c.shown + u"[Town District; Town]", name) << Utf8(engine->GetResults()->GetPOIItem(0)->GetName());
  }
}

using NumberedStrings = wayline_test::NumberedUiStrings;

TEST_F(EngineOnTownTest, AReverseMatchedPlaceIsNamedWithItsCategory) {
  NumberedStrings strings;
  Engine(&strings);
  const mapwriter::TownNodeRecord* museum = nullptr;
  for (const auto& n : town->nodeRecords)
    if (n.type == 12) museum = &n;
  ASSERT_NE(nullptr, museum);
  CLocationEngine::TRequest q;
  q.type = CLocationEngine::eKindReverseMatch;
  q.position = vec2i(museum->pos.first + 5, museum->pos.second + 5);
  q.reverseOptions = 4;
  Run(q);
  ASSERT_EQ(1u, engine->GetResults()->GetPOICount());
  const std::u16string name(engine->GetResults()->GetPOIItem(0)->GetName().GetString());
  // the name, then on a line of its own the name of its category (the map
  // writer gives a class-12 place category 52: UI string 197 + 52)
  EXPECT_EQ(0u, name.find(u"0Museum")) << Utf8(engine->GetResults()->GetPOIItem(0)->GetName());
  EXPECT_EQ(name.size() - 6, name.find(u"\rui249")) << Utf8(engine->GetResults()->GetPOIItem(0)->GetName());
}

TEST_F(EngineOnTownTest, StreetRecordsArePlacedOnTheirLink) {
  Engine();
  const mapwriter::TownStreet* street = nullptr;
  for (const auto& st : town->streets)
    if (st.master && st.points.size() >= 2) street = &st;
  ASSERT_NE(nullptr, street);
  CSearchResults& r = *engine->GetResults();
  TLocationData d = TLocationData::Blank();
  d.SetType(255);
  d.SetPosition(1, 2);
  d.values[3] = int32(street->offset);
  d.values[4] = int32(street->tile);
  d.value1 = 0;
  struct Case {
    uint8 percent;
    std::pair<int32_t, int32_t> want;
  } cases[] = {{0, street->points.front()}, {100, street->points.back()}, {250, street->points.back()}};
  for (const Case& c : cases) {
    d.SetLinkPercent(c.percent);
    r.Clear();
    ASSERT_TRUE(r.AddItem(d, false));
    vec3 at;
    EXPECT_TRUE(r.GetPOIItem(0)->GetPosition(at)) << int(c.percent);
    EXPECT_NEAR(c.want.first, at.x, 1.5) << int(c.percent);
    EXPECT_NEAR(c.want.second, at.z, 1.5) << int(c.percent);
  }
  // the plain-position flag skips the map
  r.SetPlainPosition(1);
  vec3 at;
  EXPECT_TRUE(r.GetPOIItem(0)->GetPosition(at));
  EXPECT_EQ(vec3(1, 0, 2), at);
  r.SetPlainPosition(0);
  // a link that cannot be read: the stored position and false
  d.values[3] = 0x0FFFFFFF;
  r.Clear();
  ASSERT_TRUE(r.AddItem(d, false));
  EXPECT_FALSE(r.GetPOIItem(0)->GetPosition(at));
  EXPECT_EQ(vec3(1, 0, 2), at);
}

}  // namespace
