// Map POI alarms: the ahead test, straight and along-route distances with
// their tolerances, the alarm distance bound, the filled alarm landmark,
// the held map and the tiles loaded and freed as the position moves; the
// landmark names and info key of picked points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "Engine/MapRes/MapPOIAlarm.h"
#include "platform_fixture.h"
#include "support/straight_route_alarm_service.h"
#include "support/tiled_alarm_maps.h"

namespace {

using FakeService = wayline_test::StraightRouteAlarmService;

TMapPoi Poi(int32 x, int32 y, uint8 category, uint8 type = 11) {
  TMapPoi p;
  p.position = vec2i(x, y);
  p.category = category;
  p.nodeType = type;
  p.name = u"poi";
  p.detail = u"detail";
  return p;
}

using FakeMaps = wayline_test::TiledAlarmMaps;

class PoiAlarmTest : public testing_platform::PlatformTest {
 protected:
  FakeService service;
  FakeMaps maps;
};

TEST_F(PoiAlarmTest, OnlyPointsAheadAndBelowTheAlarmDistanceRaiseAlarms) {
  CMapPoiAlarm alarm(&maps);
  std::vector<TMapPoi> pois = {
      Poi(900, 0, 11),     // behind
      Poi(1000, 300, 11),  // beside: no forward part
      Poi(1500, 0, 11),    // 500 ahead
      Poi(6000, 0, 12),    // exactly at the alarm distance
      Poi(5999, 0, 12),    // just below
      Poi(2000, 0, 11, 13),  // node type 13: picked only, never an alarm
      Poi(2500, 0, 40),    // layer not selected
      Poi(30000, 0, 11),   // outside the alarm area
  };
  service.hiddenLayers = {40 | 0x100};
  alarm.CheckTile(pois, service, 1);
  ASSERT_EQ(2u, service.landmarks.size());
  const TPoiAlarmLandmark& l = service.landmarks[0];
  EXPECT_EQ(500, l.distance);
  EXPECT_EQ(u"poi", l.name);
  EXPECT_EQ(u"detail", l.description);
  EXPECT_DOUBLE_EQ(0.015, l.longitude);
  EXPECT_DOUBLE_EQ(0.0, l.latitude);
  EXPECT_EQ(9011, l.icon);
  EXPECT_EQ(0x6000000u, l.store);
  EXPECT_EQ(0x10Bu, l.layer);
  EXPECT_EQ(4999, service.landmarks[1].distance);
}

TEST_F(PoiAlarmTest, AlongTheRouteTolerancesDependOnCategoryAndMapKind) {
  service.alongRoute = true;
  struct Case {
    TMapPoi poi;
    int32 mapKind;
    int32 tolerance;
    bool alarm;
  } cases[] = {
      {Poi(3000, 3, 12), 1, 2, false},   {Poi(3000, 1, 12), 1, 2, true},    {Poi(3000, 99, 11), 1, 100, true},
      {Poi(3000, 100, 11), 1, 100, false}, {Poi(3000, 3, 81), 1, 2, false},  {Poi(3000, 3, 80), 1, 2, false},
      {Poi(3000, 3, 80), 13, 100, true},   {Poi(500, 0, 11), 1, -1, false},  // behind: not measured
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.poi.category) * 1000 + c.poi.position.y);
    service.landmarks.clear();
    service.tolerances.clear();
    CMapPoiAlarm alarm(&maps);
    alarm.CheckTile({c.poi}, service, c.mapKind);
    EXPECT_EQ(c.alarm ? 1u : 0u, service.landmarks.size());
    if (c.tolerance < 0) {
      EXPECT_TRUE(service.tolerances.empty());
    } else {
      ASSERT_EQ(1u, service.tolerances.size());
      EXPECT_EQ(c.tolerance, service.tolerances[0]);
    }
    if (c.alarm) {
      EXPECT_EQ(2000, service.landmarks[0].distance);
    }
  }
}

TEST_F(PoiAlarmTest, AheadTestTruncatesTheDirectionAndRounds) {
  struct Case {
    vec2i d;
    double c, s;
    bool ahead;
  } cases[] = {{{1, 0}, 1, 0, true},   {{0, 1}, 1, 0, false},    {{-1, 5}, 0.0, 1.0, true},
               {{1, 0}, 0.0004, 1, false}, {{1, 1}, -0.7071, 0.7071, false}, {{2, -1}, 0.7071, 0.7071, true}};
  for (const Case& c : cases) EXPECT_EQ(c.ahead, CMapPoiAlarm::IsAhead(c.d, c.c, c.s)) << c.d.x << "," << c.d.y;
}

// The search follows the position: tiles of the alarm area are loaded,
// tiles left behind lose their node data unless they hold more.
TEST_F(PoiAlarmTest, SearchHoldsTheMapAndFreesTilesLeftBehind) {
  maps.nodes[0] = {Poi(3000, 0, 11)};
  maps.nodes[1] = {Poi(12000, 0, 11)};
  CMapPoiAlarm alarm(&maps);
  service.area = {{0, -100}, {9000, -100}, {9000, 100}, {0, 100}};
  ASSERT_TRUE(alarm.SearchAlarm(service));
  EXPECT_EQ(3u, alarm.GetHeldMap());
  EXPECT_EQ(std::vector<uint32>{3}, maps.opened);
  EXPECT_EQ(1u, service.landmarks.size());
  // moved on: the area lies in tile 1 and 2 now
  service.position = vec2i(11000, 0);
  service.area = {{11000, -100}, {21000, -100}, {21000, 100}, {11000, 100}};
  maps.withRoads = {};
  ASSERT_TRUE(alarm.SearchAlarm(service));
  EXPECT_EQ(std::vector<uint32>{0}, maps.freed);
  EXPECT_EQ(2u, service.landmarks.size());
  EXPECT_EQ(std::vector<uint32>{3}, maps.opened);  // still held
  // a tile with roads keeps its nodes
  service.position = vec2i(31000, 0);
  service.area = {{31000, -100}, {39000, -100}, {39000, 100}, {31000, 100}};
  maps.withRoads = {1};
  ASSERT_TRUE(alarm.SearchAlarm(service));
  EXPECT_EQ((std::vector<uint32>{0, 2}), maps.freed);
  // off every map: the held map is released
  maps.mapAt = 0;
  ASSERT_TRUE(alarm.SearchAlarm(service));
  EXPECT_EQ(0u, alarm.GetHeldMap());
  EXPECT_EQ(std::vector<uint32>{3}, maps.released);
}

TEST_F(PoiAlarmTest, FailuresAreLoggedAndNotWantedSearchesNothing) {
  CMapPoiAlarm alarm(&maps);
  service.wants = false;
  EXPECT_TRUE(alarm.SearchAlarm(service));
  EXPECT_TRUE(maps.opened.empty());
  service.wants = true;
  maps.openFails = true;
  EXPECT_FALSE(alarm.SearchAlarm(service));
  EXPECT_EQ(1, log->Count("Error selecting map for POI alarms"));
  EXPECT_EQ(std::vector<uint32>{3}, maps.released);
  // the maps changed: forgotten, not released
  maps.openFails = false;
  ASSERT_TRUE(alarm.SearchAlarm(service));
  alarm.OnMapsChanged();
  EXPECT_EQ(0u, alarm.GetHeldMap());
  EXPECT_EQ(1u, maps.released.size());
}

}  // namespace
