// The traffic road-name formatter and the grid tile ids of the traffic
// tile store.
#include <gtest/gtest.h>

#include <string>

#include "Engine/MapRes/MapBaseValues.h"
#include "SearchSys/src/TMC/TrafficMapData.h"
#include "platform_fixture.h"

namespace {

class TrafficMapDataTest : public testing_platform::PlatformTest {};

std::u16string Format(const std::u16string& raw, uint16 shortNumbers = 0) {
  TTrafficNameSettings s;
  s.shortNumbers = shortNumbers;
  tq7PWString out;
  EXPECT_TRUE(FormatTrafficRoadName(s, raw.c_str(), out));
  return std::u16string(out.GetString(), out.GetLength());
}

TEST_F(TrafficMapDataTest, RoadNames) {
  struct Case {
    std::u16string raw;
    uint16 shortNumbers;
    std::u16string want;
  } cases[] = {
      {u"0Main,Elm", 0, u"Main\nElm"},
      {u"0Main", 0, u"Main"},
      {u"", 0, u""},
      {u"Main,Elm,Oak", 0, u"Main,Elm\nOak"},
      {u"1A-xy-rest", 1, u"xy"},
      {u"1A-xy rest", 1, u"xy"},
      {u"1A-xyz", 1, u"xyz"},
      {u"1A-xy-rest", 0, u"A-xy-rest"},
      {u"##Ring,,0#Elm", 0, u"Ring\nElm"},
      // led by code 7: its first token loses the code, commas
      // before position 3 stay
      {std::u16string(1, u'\x07') + u"a,bc,0Main", 0, u"a,bc\nMain"},
      {std::u16string(1, u'\x07') + u"0Road,Elm", 0, u"Road\nElm"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, Format(c.raw, c.shortNumbers)) << std::string(c.raw.begin(), c.raw.end());
  // a text past 4095 characters is cut there
  std::u16string longText = u"0" + std::u16string(5000, u'a');
  EXPECT_EQ(4094u, Format(longText).size());
}

TEST_F(TrafficMapDataTest, GridTileIds) {
  EXPECT_EQ(0xFFF80000u | 5u | (7u << 10), MakeGridTileId9(5, 7));
  EXPECT_EQ(0xFFF80000u | 1023u | (511u << 10), MakeGridTileId9(1023, 511));
  CMapBaseValues base;
  base.QTREE_LEVELS = 9;
  base.EXT_LEVEL_6 = 4;  // upper routing depth: d = 5
  EXPECT_EQ(3u | (2u << 8) | ~((1u << 15) - 1), MakeGridTileId(base, 3, 2));
}

}  // namespace
