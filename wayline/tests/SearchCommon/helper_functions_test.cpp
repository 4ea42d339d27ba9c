// Link display names, points along shapes and the localised distances,
// durations and coordinates of the road-network helpers.
#include <gtest/gtest.h>

#include <string>

#include "Platform/LanguageCode.h"
#include "QTMap/qtmap_fixture.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "support/roadnet/TestStrings.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "support/mapwriter/MapWriter.h"

namespace {

std::u16string Str(const tq7PWString& s) { return std::u16string(s.GetString()); }

// The fixture pairs a small town network with a table of test strings, so unit words and road
// labels come from the reader. Passing a null reader instead shows what the helpers can produce
// without any strings.
class HelperFunctionsTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    town = roadnet_test::MakeTown();
    net = std::make_unique<roadnet_test::RoadNetworkDouble>(town.plan, roadnet_test::BuildOptions());
    ASSERT_TRUE(net->AttachReader(roadnet_test::FakeReader(), &strings, true));
  }
  struct Named {
    std::u16string text;
    int32 result;
    std::vector<std::pair<std::u16string, int32>> numbers;
  };
  // The name is rewritten in place. The result is where the plain name starts in the rewritten
  // text, or -1 if it has none, and the road numbers met on the way are collected separately.
  Named Process(const std::u16string& name, IRoadNetworkReader* reader, const wchar* country, uint8 category = 0,
                uint16 flags = 0) {
    tq7PWString n(name.c_str());
    CRoadInfoRecord::list parts;
    Named out;
    out.result = CHelperFunctions::_ProcessLinkName(n, reader, category, net->LinkId(town.avenueWest), flags, country,
                                                    &parts);
    out.text = Str(n);
    for (uint32 i = 0; i < parts.size(); ++i) out.numbers.push_back({Str(parts[i].m_wszText), parts[i].m_nOrder});
    return out;
  }
  roadnet_test::TestStrings strings;
  roadnet_test::Town town;
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net;
};

TEST_F(HelperFunctionsTest, DisplayNamesInPlainAndReaderlessModes) {
  // Both modes have to give the same text for these names; they differ only in how separators are
  // written near the length limit, checked below.
  for (IRoadNetworkReader* reader : {static_cast<IRoadNetworkReader*>(net.get()), static_cast<IRoadNetworkReader*>(nullptr)}) {
    SCOPED_TRACE(reader ? "plain" : "reader-less");
    Named a = Process(u"1A1,0Main Street,#x", reader, u"DEU");
    // The leading digit of a part is a tag and is dropped: 0 stands before a plain name, the
    // others here before road numbers. The part starting with # disappears. "A1, " is four
    // characters long, so the plain name starts at 4.
    EXPECT_EQ(u"A1, Main Street", a.text);
    EXPECT_EQ(4, a.result);
    EXPECT_EQ((std::vector<std::pair<std::u16string, int32>>{{u"A1", 1}}), a.numbers);
    Named b = Process(u"9B7,3E45", reader, u"DEU");
    EXPECT_EQ(u"B7, E45", b.text);
    EXPECT_EQ(-1, b.result) << "no plain name";
    EXPECT_EQ(2u, b.numbers.size());
    EXPECT_EQ(u"Ring", Process(u"0Ring", reader, u"DEU").text);
    EXPECT_EQ(-1, Process(u"", reader, u"DEU").result);
  }
  // Reader-less: a bare ',' once the name is as long as the separators allow.
  std::u16string longName(1021, u'a');
  longName += u",b";
  EXPECT_EQ(longName, Process(longName, nullptr, nullptr).text);
  std::u16string shortName = u"a,b";
  EXPECT_EQ(u"a, b", Process(shortName, nullptr, nullptr).text);
  std::u16string huge(1030, u'z');
  EXPECT_EQ(1024u, Process(huge, net.get(), u"DEU").text.size()) << "cut to 1024";
}

TEST_F(HelperFunctionsTest, NumberLabelModeLabelsTheFirstRoadNumberOfAnUnnamedRoad) {
  // The label depends on the tag digit, the category and the flags together: tag 3 gives Freeway
  // in category 0, but Highway or Expressway in category 1, depending on 0x4000. Only the first
  // number is labelled, so A5 is dropped. A plain name that follows a number replaces it, while a
  // number that follows the name is labelled and appended.
  struct Case {
    std::u16string name;
    uint8 category;
    uint16 flags;
    std::u16string text;
    int32 result;
  } cases[] = {
      {u"3101,2A5", 0, 0, u"Freeway 101", -1},
      {u"3101,2A5", 1, 0x4000, u"Expressway 101", -1},
      {u"3101,2A5", 2, 0x40, u"Provincial 101", -1},
      {u"3101", 1, 0, u"Highway 101", -1},
      {u"4101", 2, 0, u"County 101", -1},
      {u"5101", 2, 0, u"101", -1},
      {u"3101", 3, 0, u"Unnamed road", -1},
      {u"3101,Main Street", 0, 0, u"Main Street", 0},
      {u"Main Street,3101", 0, 0, u"Main Street, Freeway 101", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    Named n = Process(c.name, net.get(), u"TWN", c.category, c.flags);
    EXPECT_EQ(c.text, n.text);
    EXPECT_EQ(c.result, n.result);
  }
  // The failure strikes when the label needs the link's route record. By then 101 has been
  // collected but the text has not been rewritten, so the caller gets its own name back together
  // with one number.
  net->FailNext(roadnet_test::RoadNetworkDouble::kReadRoute);
  Named failed = Process(u"3101,2A5", net.get(), u"TWN");
  EXPECT_EQ(u"3101,2A5", failed.text) << "unchanged when the record cannot be read";
  EXPECT_EQ(-1, failed.result);
  EXPECT_EQ(1u, failed.numbers.size()) << "the numbers met so far stay";
}

TEST_F(HelperFunctionsTest, RemovingRoadNumbers) {
  // Only numbers in front of the plain name are removed. "05" is a plain name "5" behind its tag
  // 0, a name made of numbers alone becomes empty, and a number after the name stays.
  struct Case {
    std::u16string in, out;
  } cases[] = {{u"1A1,2E5,0Ring", u"Ring"}, {u"05", u"5"}, {u"3A7", u""}, {u"Main,1A1", u"Main,1A1"}};
  for (const Case& c : cases) {
    tq7PWString s(c.in.c_str());
    CHelperFunctions::RemoveRoadNumbers(s);
    EXPECT_EQ(c.out, Str(s));
  }
}

TEST_F(HelperFunctionsTest, DistancesForNavigationAndDisplay) {
  // Units 0 are metric, 1 miles and yards, 2 miles and feet. Navigation output rounds in steps
  // that grow with the distance: 7 m to 5, 87 to 90, 432 to 450, and 100 m, being 328 ft, to 350
  // ft. Display output keeps 432 m and 328 ft, and gives kilometres two decimals. The returned
  // code picks the spoken unit; display output and feet have none.
  struct Case {
    uint32 metres;
    int32 units;
    bool nav;
    std::u16string text;
    int32 code;
  } cases[] = {
      {7, 0, true, u"5 m", eSpokenMetres},        {1, 0, true, u"", eSpokenMetresFew},
      {1499, 0, true, u"1.5 km", eSpokenKilometres}, {1500, 0, true, u"1.5 km", eSpokenKilometres},
      {12345, 0, true, u"12 km", eSpokenKilometres}, {1020, 0, true, u"1 km", eSpokenKilometresOne},
      {87, 0, true, u"90 m", eSpokenMetres},     {432, 0, true, u"450 m", eSpokenMetres},
      {432, 0, false, u"432 m", eSpokenNone},    {12345, 0, false, u"12.35 km", eSpokenNone},
      {2414, 1, true, u"1.5 mi", eSpokenMiles},  {1609, 1, true, u"1 mi", eSpokenAboutOneMile},
      {100, 1, true, u"100 yd", eSpokenYards},   {1, 1, true, u"", eSpokenYardsFew},  // 1 yd, 0 in steps of 5
      {100, 2, true, u"350 ft", eSpokenNone},    {100, 2, false, u"328 ft", eSpokenNone},
  };
  TLanguageCode english("eng");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    SCOPED_TRACE(c.units);
    tq7PWString out;
    const int32 code = CHelperFunctions::FormatDistance(out, c.metres, c.units, net.get(), c.nav, english, nullptr,
                                                        nullptr);
    EXPECT_EQ(c.text, Str(out));
    EXPECT_EQ(c.code, code);
  }
  tq7PWString bare;
  // The unit word comes from the reader's strings, so without a reader only the rounded 5 is left.
  CHelperFunctions::FormatDistance(bare, 7, 0, nullptr, true, english, nullptr, nullptr);
  EXPECT_EQ(u"5", Str(bare)) << "navigation output without a reader: the number alone";
}

// Navigation distances read whole kilometres (or miles) only within 50 m of
// them on either side; anything further off keeps its tenths, whether the
// distance rounds down or up to the whole number.
TEST_F(HelperFunctionsTest, WholeOrTenthsAroundEachRoundingEdge) {
  // In miles the margin around a whole number is 0.05 mi, about 80 m: 3138 m is 1.9499 mi and
  // reads 1.9, 3139 m is 1.9505 mi and reads 2. From 9.5 km up only whole kilometres are given.
  // Yards change to miles where rounding to fifties would reach 1000: 891 m is 974 yd and reads
  // 950, 892 m is 975.5 yd and reads 0.6 mi.
  struct Case {
    uint32 metres;
    int32 units;
    std::u16string text;
    int32 code;
  } cases[] = {
      {1049, 0, u"1 km", eSpokenKilometresOne}, {1050, 0, u"1.1 km", eSpokenKilometres},
      {1449, 0, u"1.4 km", eSpokenKilometres},  {1949, 0, u"1.9 km", eSpokenKilometres},
      {1951, 0, u"2 km", eSpokenKilometres},    {2049, 0, u"2 km", eSpokenKilometres},
      {2051, 0, u"2.1 km", eSpokenKilometres},  {2460, 0, u"2.5 km", eSpokenKilometres},
      {2500, 0, u"2.5 km", eSpokenKilometres},  {2700, 0, u"2.7 km", eSpokenKilometres},
      {9449, 0, u"9.4 km", eSpokenKilometres},  {9500, 0, u"10 km", eSpokenKilometres},
      {3138, 1, u"1.9 mi", eSpokenMiles},       {3139, 1, u"2 mi", eSpokenMiles},
      {3298, 1, u"2 mi", eSpokenMiles},         {3300, 1, u"2.1 mi", eSpokenMiles},
      {4023, 1, u"2.5 mi", eSpokenMiles},       {4024, 1, u"2.5 mi", eSpokenMiles},
      {4024, 2, u"2.5 mi", eSpokenMiles},       {15288, 1, u"9.5 mi", eSpokenMiles},
      {16093, 1, u"10 mi", eSpokenMiles},       {891, 1, u"950 yd", eSpokenYards},  // 974 yd
      {892, 1, u"0.6 mi", eSpokenMiles},        {297, 2, u"950 ft", eSpokenNone},   // 974 ft
  };
  TLanguageCode english("eng");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    SCOPED_TRACE(c.units);
    tq7PWString out;
    EXPECT_EQ(c.code, CHelperFunctions::FormatDistance(out, c.metres, c.units, net.get(), true, english, nullptr,
                                                       nullptr));
    EXPECT_EQ(c.text, Str(out));
  }
}

TEST_F(HelperFunctionsTest, GroupedNumbersAndSeparators) {
  TLanguageCode english("eng");
  tq7PWString s;
  CHelperFunctions::FormatGroupedInt(s, english, 1234567, u".");
  EXPECT_EQ(u"1.234.567", Str(s));
  // Three digits fill one group, so a separator placed by counting characters instead of digits
  // would give "-,123".
  CHelperFunctions::FormatGroupedInt(s, english, -123, u",");
  EXPECT_EQ(u"-123", Str(s)) << "never right after the sign";
  // The first separator is the decimal mark, the second the one between groups. The value is
  // rounded by the format first, 12345.678 to 12345.68, and grouped afterwards.
  CHelperFunctions::FormatGroupedFloat(s, 12345.678, u"%.2f", english, u",", u" ");
  EXPECT_EQ(u"12 345,68", Str(s));
  CHelperFunctions::FormatIntWithUnit(s, 25000, net.get(), 285, english, u"'");
  EXPECT_EQ(u"25'000 m", Str(s));
  // With no reader there is no unit, so the plain number format is used instead of the one with
  // %s. Null separators leave the digits ungrouped and the decimal point as it is.
  CHelperFunctions::FormatFloatWithUnit(s, 1234.5, u"%.1f", u"%.1f %s", nullptr, 286, english, nullptr, nullptr);
  EXPECT_EQ(u"1234.5", Str(s));
}

TEST_F(HelperFunctionsTest, DurationsCoordinatesAndPrefixes) {
  TLanguageCode english("eng");
  // Two units at most are shown: 3725 s is 1 h 2 min 5 s, and the seconds are dropped once there
  // are hours. Zero clears the old text, while 59 s still gets its "0 min".
  struct Case {
    uint32 seconds;
    std::u16string text;
  } cases[] = {{3725, u"1 h 2 min"}, {125, u"2 min 5 s"}, {0, u""}, {59, u"0 min 59 s"}};
  for (const Case& c : cases) {
    tq7PWString s(u"old");
    CHelperFunctions::FormatDuration(s, c.seconds, net.get(), english);
    EXPECT_EQ(c.text, Str(s));
  }
  tq7PWString s;
  // Map coordinates are degrees times 100000, with the longitude in x: 152000 is 1.52. The letter
  // follows the sign, which is also kept in the number.
  vec2i p(152000, -4232000);
  CHelperFunctions::FormatCoordinates(&p, s);
  EXPECT_EQ(u"1.52 E  -42.32 S", Str(s)) << "the numbers keep their sign";
  // A prefix has to open with { or < at the very start and ends at the first closing bracket, so
  // the second > in "<b>x>  y" stays. Spaces right behind the prefix go with it, and a lone } is
  // ordinary text.
  struct Prefix {
    std::u16string in, out;
  } prefixes[] = {{u"{a}  Name", u"Name"}, {u"<b>x>  y", u"x>  y"}, {u"}x", u"}x"}, {u"plain", u"plain"}};
  for (const Prefix& c : prefixes) {
    tq7PWString t(c.in.c_str());
    CHelperFunctions::StripTextPrefix(t);
    EXPECT_EQ(c.out, Str(t));
  }
}

TEST_F(HelperFunctionsTest, PointsAlongAShape) {
  CWGS84Utils* geo = net->GetWGS84();
  // 30 m east in map-relative units.
  const vec2i metres30 = geo->MetresToMapUnits(vec2i(30, 0));
  const vec2i shape[2] = {vec2i(100, 100), vec2i(100 + metres30.x, 100)};
  int32 seg = -1;
  EXPECT_EQ(shape[0], CHelperFunctions::_GetPointFromPercent(geo, shape, 2, 0, false, false, &seg, false));
  EXPECT_EQ(0, seg);
  EXPECT_EQ(shape[1], CHelperFunctions::_GetPointFromPercent(geo, shape, 2, 100, false, false, &seg, false));
  const vec2i middle(100 + (metres30.x + 1) / 2, 100);
  // A margin of 20 m at both ends would need 40 m. On a shape of 30 m the two margins overlap, so
  // every percentage has to fall back to the middle instead of running past an end.
  for (int32 percent : {1, 25, 50, 75, 99}) {
    vec2i p = CHelperFunctions::_GetPointFromPercent(geo, shape, 2, percent, false, false, &seg, true);
    EXPECT_NEAR(middle.x, p.x, 1) << "30 m with a 20 m margin: the middle, " << percent;
    EXPECT_EQ(100, p.y);
  }
  // With the margin switched off, 25 percent is a plain quarter of the length again.
  vec2i quarter = CHelperFunctions::_GetPointFromPercent(geo, shape, 2, 25, false, false, &seg, false);
  EXPECT_NEAR(100 + metres30.x / 4.0, quarter.x, 1);
  // Moved aside by the margin, to opposite sides.
  const vec2i long1[2] = {vec2i(0, 0), vec2i(geo->MetresToMapUnits(vec2i(500, 0)).x, 0)};
  // The two calls differ only in the side flag. Each point is moved 20 m across the line, so they
  // lie 40 m apart at the same distance along it.
  vec2i a = CHelperFunctions::_GetPointFromPercent(geo, long1, 2, 50, true, true, &seg, true);
  vec2i b = CHelperFunctions::_GetPointFromPercent(geo, long1, 2, 50, true, false, &seg, true);
  vec2i am = geo->MapUnitsToMetres(a), bm = geo->MapUnitsToMetres(b);
  EXPECT_NEAR(40, std::abs(am.y - bm.y), 2) << "20 m to either side";
  EXPECT_NEAR(am.x, bm.x, 1);
  // A shape of no length gives its first point.
  const vec2i still[3] = {vec2i(5, 5), vec2i(5, 5), vec2i(5, 5)};
  EXPECT_EQ(still[0], CHelperFunctions::_GetPointFromPercent(geo, still, 3, 40, false, false, &seg, false));
  EXPECT_LE(1, log->Count("_GetPointFromPercent(): Divide by 0!"));
}

// Map 35057 labels road numbers without a country code.
class NumberLabelMapTest : public TownTest {};

TEST_F(NumberLabelMapTest, TheMapIdChoosesNumberLabelModeWithoutACountry) {
  roadnet_test::TestStrings strings;
  // Map 7 is the counter-example: the same name, category and null country give plain text there,
  // so only the map id can cause the label.
  for (uint32 id : {uint32(CHelperFunctions::kNumberLabelMapId), 7u}) {
    SCOPED_TRACE(id);
    mapwriter::TownOptions o;
    o.mapId = id;
    // The earlier scene is dropped before the town is written again under the next id.
    scene.reset();
    Write(o);
    CQTMapMgr* map = Open(id);
    ASSERT_NE(nullptr, map);
    // A real reader over the written map is used here rather than the network double, because the
    // mode is chosen from the id of the opened map.
    C3DFile reader(map->GetMapId(), 0);
    ASSERT_TRUE(reader.InitPrivate(map, &strings, true));
    ASSERT_FALSE(town->streets.empty());
    const auto& street = town->streets[0];
    tq7PWString name(u"3101,2A5");
    // The link id joins the tile in the upper 32 bits with the offset in the lower. The list of
    // numbers is optional, so null is passed for it.
    CHelperFunctions::_ProcessLinkName(name, &reader, 0, int64(uint64(street.tile) << 32 | street.offset), 0, nullptr,
                                       nullptr);
    EXPECT_EQ(id == 7 ? u"101, A5" : u"Freeway 101", Str(name));
  }
}

}  // namespace
