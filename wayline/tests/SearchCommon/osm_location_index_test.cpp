// The map reader's location index (prefix and whole-name searches over the
// sorted table of coded names, checked against a plain scan of the names)
// on maps written by the OpenStreetMap-fed writer from small extracts made
// here, installed and opened as the device opens them, and the grid numbers
// of their detailed tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/MapRes/IMultiFileLocations.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "InstalledOsmMap.h"
#include "OsmMap.h"
#include "Platform/TQ7Platform.h"
#include "support/forwarding_reader.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "platform_fixture.h"
#include "support/capture_log.h"
#include "support/one_location_file.h"
#include "support/faulty_location_map.h"

namespace {

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// An extract in which every name is a location: its first use names a
// street, the second a village, the third a shop and the fourth is a
// street's ref (a name used more often is left out); one unnamed street
// besides. Read as the map tests read the extracts.
osmroads::Network ExtractOf(const std::vector<std::string>& names) {
  const std::string path = std::string(testing::TempDir()) + "osm_location_names.osm";
  std::ofstream out(path);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"hand\">\n";
  std::map<std::string, int> uses;
  int64_t node = 1, way = 1;
  auto street = [&](int64_t i, const std::string& tag) {
    const double lon = 1.50 + double(i % 20) * 0.002, lat = 42.50 + double(i / 20) * 0.001;
    out << " <node id=\"" << node << "\" lat=\"" << lat << "\" lon=\"" << lon << "\"/>\n";
    out << " <node id=\"" << node + 1 << "\" lat=\"" << lat << "\" lon=\"" << lon + 0.001 << "\"/>\n";
    out << " <way id=\"" << way++ << "\"><nd ref=\"" << node << "\"/><nd ref=\"" << node + 1
        << "\"/><tag k=\"highway\" v=\"residential\"/>" << tag << "</way>\n";
    node += 2;
  };
  street(0, "");
  int64_t at = 1;
  for (const std::string& n : names) {
    const int use = uses[n]++;
    const std::string v = Escaped(n);
    if (use == 0) street(at++, "<tag k=\"name\" v=\"" + v + "\"/>");
    if (use == 3) street(at++, "<tag k=\"ref\" v=\"" + v + "\"/>");
    if (use == 1 || use == 2) {
      const double lon = 1.50 + double(at % 20) * 0.002 + 0.0005, lat = 42.50 + double(at / 20) * 0.001 + 0.0003;
      ++at;
      out << " <node id=\"" << node++ << "\" lat=\"" << lat << "\" lon=\"" << lon << "\">"
          << (use == 1 ? "<tag k=\"place\" v=\"village\"/>" : "<tag k=\"shop\" v=\"bakery\"/>")
          << "<tag k=\"name\" v=\"" << v << "\"/></node>\n";
    }
  }
  out << "</osm>\n";
  out.close();
  osmroads::Network net = osmroads::Read(path);
  net.places = osmroads::ReadPlaces(path, &net.addresses);
  return net;
}

using wayline_test::OneLocationFile;

using wayline_test::NoLocationFiles;

using wayline_test::FaultyLocationMap;

struct Range {
  int32 first, last;
  bool found;
  uint32 dataSize;
  bool operator==(const Range& o) const {
    return first == o.first && last == o.last && found == o.found && dataSize == o.dataSize;
  }
};
std::ostream& operator<<(std::ostream& os, const Range& r) {
  return os << "[" << r.first << ", " << r.last << "] found " << r.found << " bytes " << r.dataSize;
}

class OsmLocationIndexTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    tq7Platform::Get()->GetLogger()->SetHook(&log);
  }
  void TearDown() override {
    reader.reset();
    map.reset();
    installed.reset();
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    PlatformTest::TearDown();
  }
  // Writes, installs and opens the map of the names' extract.
  void Install(const std::vector<std::string>& names) {
    reader.reset();
    map.reset();
    installed.reset();
    installed.reset(new osmmap::InstalledOsmMap(ExtractOf(names)));
    CQTMapMgr* opened = installed->Open();
    ASSERT_NE(nullptr, opened);
    map.reset(new FaultyLocationMap(opened));
    Reader();
  }
  const mapwriter::LocationIndex& Index() const { return installed->written.locations; }
  // A reader bound to the map as it is now (the base values are copied).
  C3DFile& Reader() {
    reader.reset(new C3DFile(map->GetMapId(), 0));
    EXPECT_TRUE(reader->InitPrivate(map.get(), nullptr, false));
    return *reader;
  }
  Range Search(const std::string& key, bool wholeName, bool toEnd = false) {
    Range r{-7, -7, true, 0xDEADu};
    EXPECT_TRUE(reader->SearchLocIndexTable(tq7PWString(key.c_str()), r.first, r.last, wholeName, toEnd, &r.dataSize,
                                            &r.found))
        << key;
    return r;
  }
  // What a scan of the written names gives.
  Range Expected(const std::string& key, bool wholeName) const {
    const std::vector<std::string>& names = Index().names;
    const size_t n = std::min<size_t>(key.size(), map->base.EXT_19_LOW);
    std::vector<int32> hits;
    for (size_t i = 0; i < names.size(); ++i)
      if (wholeName ? names[i] == key : names[i].compare(0, n, key, 0, n) == 0) hits.push_back(int32(i));
    if (hits.empty()) return Range{0, -1, false, 0};
    const int32 first = hits.front(), last = hits.back();
    const uint32 start = first == 0 ? 0 : Index().offsets[size_t(first)];
    const uint32 end =
        size_t(last) + 1 < names.size() ? Index().offsets[size_t(last) + 1] : uint32(Index().records.size());
    return Range{first, last, true, end - start};
  }
  uint32 Offset(size_t i) const { return Index().offsets[i]; }
  uint32 RecordBytes() const { return uint32(Index().records.size()); }

  wayline_test::CaptureLog log;
  std::unique_ptr<osmmap::InstalledOsmMap> installed;
  std::unique_ptr<FaultyLocationMap> map;
  std::unique_ptr<C3DFile> reader;
};

std::vector<std::string> SampleNames(size_t count, uint32 seed) {
  std::vector<std::string> fixed = {"AB",   "ABC",    "ABD",  "ABD",       "B",     "Main",      "Main Street",
                                    "Mainz", "Straße", "Zürich", "Zürichsee", "a",    "ab",        "abcdefgh"};
  std::mt19937 random(seed);
  std::vector<std::string> out(fixed.begin(), fixed.begin() + std::min(count, fixed.size()));
  while (out.size() < count) {
    std::string s;
    const int length = 1 + int(random() % 9);
    for (int i = 0; i < length; ++i) s.push_back(char('A' + random() % 4));
    out.push_back(s);
  }
  return out;
}

TEST_F(OsmLocationIndexTest, SearchesAgreeWithAScanOfTheNames) {
  // small tables whose matches sit at either end (a name of several kinds
  // is several entries), then larger ones
  std::vector<std::vector<std::string>> tables = {
      {"AB", "AB"}, {"A", "AB", "ABC"}, {"B", "C", "C", "C"}, {"A", "A", "A", "B"}, {"A", "B", "B", "B", "B"}};
  for (size_t count : {1u, 2u, 5u, 14u, 60u}) tables.push_back(SampleNames(count, uint32(count)));
  for (const auto& table : tables) {
    SCOPED_TRACE(table.size());
    ASSERT_NO_FATAL_FAILURE(Install(table));
    // every name of the table is in the index, as often as it names a kind
    for (const std::string& n : table)
      EXPECT_EQ(std::min<long>(std::count(table.begin(), table.end(), n), 4),
                std::count(Index().names.begin(), Index().names.end(), n))
          << n;
    std::vector<std::string> keys = {"AA", "zzz", "0", "Zz", "ABCD", "Mainzer"};
    for (const std::string& n : Index().names)
      for (size_t k = 1; k <= n.size(); ++k) keys.push_back(n.substr(0, k));
    for (const std::string& key : keys)
      for (bool whole : {false, true}) EXPECT_EQ(Expected(key, whole), Search(key, whole)) << key << " whole " << whole;
  }
}

TEST_F(OsmLocationIndexTest, RangesAtTheEdgesOfTheIndex) {
  ASSERT_NO_FATAL_FAILURE(Install({"AB", "ABC", "B"}));
  ASSERT_EQ((std::vector<std::string>{"AB", "ABC", "B"}), Index().names);
  // prefix "AB" takes both, the whole name only the first; a match at entry 0
  // counts its bytes from 0
  EXPECT_EQ((Range{0, 1, true, Offset(2)}), Search("AB", false));
  EXPECT_EQ((Range{0, 0, true, Offset(1)}), Search("AB", true));
  // the last entry's bytes end at the end of the record data
  EXPECT_EQ((Range{2, 2, true, RecordBytes() - Offset(2)}), Search("B", true));
  // toEnd runs a found range to the last entry; nothing found stays empty
  EXPECT_EQ(2, Search("AB", false, true).last);
  EXPECT_EQ((Range{0, -1, false, 0}), Search("C", false, true));
  // an empty name gives the whole index and reads nothing
  int32 first = -5, last = -5;
  bool found = true;
  ASSERT_TRUE(reader->SearchLocIndexTable(tq7PWString(""), first, last, false, false, nullptr, &found));
  EXPECT_EQ(0, first);
  EXPECT_EQ(2, last);
  EXPECT_FALSE(found);
  // one name only
  ASSERT_NO_FATAL_FAILURE(Install({"Main"}));
  EXPECT_EQ((Range{0, 0, true, RecordBytes()}), Search("Ma", false));
}

TEST_F(OsmLocationIndexTest, AMapWithoutNamesFindsNothing) {
  osmroads::Network net = ExtractOf({});
  installed.reset(new osmmap::InstalledOsmMap(net));
  ASSERT_TRUE(installed->written.locations.names.empty());
  CQTMapMgr* opened = installed->Open();
  // a map with an empty location index is opened; no name is found in it
  ASSERT_NE(nullptr, opened);
  map.reset(new FaultyLocationMap(opened));
  Reader();
  EXPECT_EQ((Range{0, -1, false, 0}), Search("Main", false));
}

TEST_F(OsmLocationIndexTest, TheCurrentLocationFileSizesTheIndex) {
  ASSERT_NO_FATAL_FAILURE(Install({"AB", "ABC", "B", "C"}));
  OneLocationFile file(uint32(Index().index.size() - 4), Offset(3));  // the first three entries
  map->locations = &file;
  map->base.PAIRS[9].first = 0;
  Reader();
  EXPECT_EQ((Range{2, 2, true, Offset(3) - Offset(2)}), Search("B", true));
  EXPECT_EQ((Range{0, -1, false, 0}), Search("C", true));
  // a map whose location files are none goes by the base values
  NoLocationFiles noFiles;
  map->locations = &noFiles;
  map->base.PAIRS[9].first = Index().index.size();
  Reader();
  EXPECT_EQ(3, Search("C", true).first);
}

TEST_F(OsmLocationIndexTest, LongKeysCompareOverTheLargestRecord) {
  // 254 characters of three bytes each that code to more than 256 bytes
  std::mt19937 random(3);
  std::string longName = "M";
  for (int i = 0; i < 253; ++i) {
    const uint32 c = 0x4E00 + random() % 0x5000;
    longName.push_back(char(0xE0 | c >> 12));
    longName.push_back(char(0x80 | (c >> 6 & 0x3F)));
    longName.push_back(char(0x80 | (c & 0x3F)));
  }
  ASSERT_NO_FATAL_FAILURE(Install({"A", longName, longName + "N", "Z"}));
  ASSERT_EQ(4u, Index().names.size());
  ASSERT_GE(map->base.EXT_19_LOW, 256u);
  // a key of 256 bytes or more is not an empty comparison: "A" and "Z" do not match
  EXPECT_EQ((Range{1, 2, true, Offset(3) - Offset(1)}), Search(longName.substr(0, 1 + 3 * 86), false));
  EXPECT_EQ((Range{0, -1, false, 0}), Search(std::string(256, 'B'), false));
  EXPECT_EQ(0, reader->CompareLocRecord(tq7PAString(longName.c_str()), Offset(1), true));
  EXPECT_LT(reader->CompareLocRecord(tq7PAString(longName.c_str()), Offset(2), true), 0);
  EXPECT_GT(reader->CompareLocRecord(tq7PAString("B"), Offset(0), false), 0);
}

TEST_F(OsmLocationIndexTest, AFailedReadFailsTheSearch) {
  ASSERT_NO_FATAL_FAILURE(Install(SampleNames(14, 1)));
  ASSERT_EQ(14u, Index().names.size());
  // entry 6 is the first probe of 14
  map->failingEntryOffset = 6 * 4;
  int32 first = 0, last = 0;
  EXPECT_FALSE(reader->SearchLocIndexTable(tq7PWString("Main"), first, last, false, false, nullptr, nullptr));
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "SearchLocIndexTable: Failed reading base table record(24)"));
  // a record that cannot be read
  EXPECT_EQ(0x7FFFFFFF, reader->CompareLocRecord(tq7PAString("A"), RecordBytes() + 10, false));
  C3DFile unbound(map->GetMapId(), 0);
  EXPECT_EQ(0, unbound.CompareLocRecord(tq7PAString("A"), 0, false));
  EXPECT_FALSE(unbound.SearchLocIndexTable(tq7PWString("A"), first, last, false, false, nullptr, nullptr));
}

TEST_F(OsmLocationIndexTest, GridNumbersNameTheDetailedTiles) {
  // streets over several detailed tiles
  ASSERT_NO_FATAL_FAILURE(Install(SampleNames(60, 2)));
  C3DFile& r = *reader;
  const CMapBaseValues& b = map->base;
  const uint32 levels = b.QTREE_LEVELS;
  ASSERT_EQ(osmmap::OsmMap::kLevels, levels);
  const uint32 columns = b.GetLevel0Columns() << levels;
  size_t checked = 0;
  for (const osmmap::Record& rec : installed->written.records) {
    // the column and row of the record's tile from its middle point
    const auto& p = rec.points[rec.points.size() / 2];
    const auto& q = rec.points[rec.points.size() / 2 - 1];
    const uint32 column = uint32((p.first + q.first) / 2 - installed->written.west) / osmmap::OsmMap::kDetailSide;
    const uint32 row = uint32((p.second + q.second) / 2 - installed->written.south) / osmmap::OsmMap::kDetailSide;
    EXPECT_EQ(rec.tile, r.GetGridTileId(row * columns + column)) << column << "," << row;
    ++checked;
  }
  std::set<uint32> tiles(installed->written.detailedTiles.begin(), installed->written.detailedTiles.end());
  EXPECT_GT(tiles.size(), 1u);
  EXPECT_GT(checked, 3u);
  map->base.BASE_VALUE_1 = 0;  // no level-0 columns: no grid
  EXPECT_EQ(0xFFFFFFFFu, Reader().GetGridTileId(0));
}

}  // namespace
