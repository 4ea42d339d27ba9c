// The alarm service over the running engine and the written Andorra map:
// made by the services manager, fed with positions on a real street of
// Andorra la Vella through the navigation system, its checks on the
// engine's 800 ms timer find the landmarks of a real store ahead of the
// vehicle within the alarm distance, its own landmarks, watched areas
// entered and left and the markers of an overlay; its answers and notices
// as the listener hears them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"
#include "Navigation/andorra_drive.h"
#include "OsmMap.h"
#include "landmark_view_host.h"
#include "support/alarm_recorder.h"
#include "support/nmea_reader.h"
#include "support/nmea_writer.h"
#include "support/unknown_geographic_area.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::TStringImpl;

using wayline_test::AlarmRecorder;

class AlarmServiceTest : public LandmarkViewHost {
 protected:
  // A world map without land: the vehicle's fixes stand off every map,
  // where the alarms take them as they come.
  void BeforeEngine() override { wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::Writer().Build()); }
  int32 Favourites(const std::vector<CJSRLandmark>& landmarks) { return Store(u"Favourites", landmarks); }
  AlarmRecorder listener;
};

TEST_F(AlarmServiceTest, TheServiceAnswersItsOperationsAndRelaysNoticesOnlyToAListener) {
  // a services manager without a running command server makes none
  tq7Api::IAlarmService* none = alarm;
  EXPECT_EQ(-14, manager.Produce(none));
  EXPECT_EQ(nullptr, none);
  // no listener: a distance is kept and nothing is sent
  EXPECT_EQ(0, alarm->SetAlarmDistance(50));
  EXPECT_EQ(-15, alarm->SetAlarmDistance(-1));
  EXPECT_EQ(50.0, alarm->GetAlarmDistance());
  alarm->NotifySpeedAboveMaximum(20);
  alarm->NotifyPositionStatus(1);
  EXPECT_TRUE(listener.Calls().empty());

  tq7ApiImpl::TCircleGeographicArea circle(tq7ApiImpl::TCoordinates(kLat, kLon), 100);
  EXPECT_EQ(0, alarm->AddGeographicArea(circle));
  EXPECT_EQ(-5, alarm->AddGeographicArea(tq7ApiImpl::TCircleGeographicArea(circle)));
  tq7ApiImpl::TCircleGeographicArea other(tq7ApiImpl::TCoordinates(kLat, kLon + 0.01), 100);
  EXPECT_EQ(-11, alarm->RemoveGeographicArea(other));
  wayline_test::UnknownGeographicArea odd;
  EXPECT_EQ(-1, alarm->AddGeographicArea(odd));
  EXPECT_EQ(0, alarm->RemoveGeographicArea(circle));
  EXPECT_EQ(-11, alarm->RemoveGeographicArea(circle));

  EXPECT_EQ(-12.0, alarm->GetDistance(20));
  CJSRLandmark out;
  EXPECT_EQ(-12, alarm->GetLandmark(out, unsigned(-1)));
  alarm->SetSpeedTolerance(5, 1);
  alarm->SetSpeedTolerance(9, 0);
  EXPECT_EQ(5.0, alarm->GetSpeedTolerance(7));
  EXPECT_EQ(9.0, alarm->GetSpeedTolerance(0));
  EXPECT_EQ(-1.0, alarm->GetMaxSpeed());
  EXPECT_EQ(-1.0, alarm->GetMinSpeed());

  alarm->SetListener(&listener);
  alarm->NotifySpeedNormal();  // the warning had no listener: it still counts
  alarm->NotifySpeedNormal();
  alarm->NotifyPositionStatus(0);
  alarm->NotifyPositionStatus(1);
  alarm->NotifyPositionStatus(1);
  alarm->NotifyUTurnWaitingStarted();
  alarm->NotifyUTurnWaitingEnded();
  alarm->NotifyGuidanceNotice1();
  alarm->NotifyGuidanceNotice2();
  alarm->NotifySpeedBelowMinimum(3);
  alarm->NotifySpeedNormal();
  EXPECT_EQ((std::vector<std::string>{"normal 0", "status 1", "u-turn started 0", "u-turn ended 0", "notice 1 0",
                                      "notice 2 0", "below 0", "normal 0"}),
            listener.Lines());
  // guidance's notices reach every service of the client through the
  // navigation system
  nav().OnRoadAlarmStarted();
  nav().OnSunset();
  EXPECT_EQ("u-turn started 0", listener.Lines()[8]);
  EXPECT_EQ("notice 2 0", listener.Lines()[9]);
}

TEST_F(AlarmServiceTest, ChecksOnTheTimerFindTheStoresLandmarksAheadWithinTheAlarmDistance) {
  Fix(kLat, kLon);
  Fix(kLat + 0.0001, kLon + 0.00013);
  alarm->SetListener(&listener);
  EXPECT_EQ(0, alarm->SetAlarmDistance(400));
  ASSERT_NE(vec2i(0, 0), alarm->GetPosition());
  EXPECT_EQ(0u, listener.Count("landmarks")) << "the first check without alarms sends nothing";

  const int32 id = Favourites({At(u"near", Ahead(100)), At(u"far", Ahead(300)), At(u"behind", Ahead(-100)),
                               At(u"beyond", Ahead(600))});
  const int32 uses = stores().FindInfo(id)->useCount;
  ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().AddStore(id));
  // the 800 ms timer: nothing before it is due
  Tick(795);
  EXPECT_EQ(0u, listener.Count("landmarks"));
  Ticks(2);
  ASSERT_EQ(1u, listener.Count("landmarks"));
  EXPECT_EQ((std::vector<std::string>{"near", "far"}), listener.names);
  ASSERT_EQ(2u, listener.distances.size());
  EXPECT_NEAR(100, listener.distances[0], 3);
  EXPECT_NEAR(300, listener.distances[1], 6);
  EXPECT_EQ(uses + 1, stores().FindInfo(id)->useCount) << "held while selected; every other open given back";

  // the alarm distance itself is no alarm: just below it is
  const int32 far = int32(listener.distances[1]);
  ASSERT_EQ(0, alarm->SetAlarmDistance(far));
  EXPECT_EQ((std::vector<std::string>{"near"}), listener.names);
  ASSERT_EQ(0, alarm->SetAlarmDistance(far + 1));
  EXPECT_EQ((std::vector<std::string>{"near", "far"}), listener.names);

  // a check that empties the table tells once with 0, the next nothing
  ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().RemoveStore(id));
  const size_t told = listener.Count("landmarks");
  Tick(800);
  EXPECT_EQ(told + 1, listener.Count("landmarks"));
  EXPECT_EQ("landmarks 0", listener.Lines().back());
  EXPECT_EQ(uses, stores().FindInfo(id)->useCount) << "no longer selected: given back";
  Tick(800);
  EXPECT_EQ(told + 1, listener.Count("landmarks"));

  // no listener: the timer stops
  alarm->SetListener(nullptr);
  EXPECT_FALSE(alarm->IsActive());
}

TEST_F(AlarmServiceTest, OfManyLandmarksAheadTheTwentyNearestAreKeptInOrder) {
  Fix(kLat, kLon);
  Fix(kLat + 0.0001, kLon + 0.00013);
  alarm->SetListener(&listener);
  ASSERT_EQ(0, alarm->SetAlarmDistance(600));
  // 25 places ahead, stored farthest first
  std::vector<CJSRLandmark> places;
  for (int i = 25; i >= 1; --i) {
    const std::u16string name = u"p" + std::u16string(1, char16_t(u'A' + i - 1));
    places.push_back(At(name.c_str(), Ahead(20.0 * i)));
  }
  ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().AddStore(Favourites(places)));
  Tick(800);
  std::vector<std::string> nearest;
  for (int i = 1; i <= 20; ++i) nearest.push_back(std::string("p") + char('A' + i - 1));
  EXPECT_EQ(nearest, listener.names);
  for (size_t i = 1; i < listener.distances.size(); ++i) EXPECT_LT(listener.distances[i - 1], listener.distances[i]);
}

// Of landmarks at one distance the table keeps the last offered: with more
// of them than room, which ones stay follows the order the store's index
// gives them, however the check reads them.
TEST_F(AlarmServiceTest, OfEqualDistancesTheLastOfferedStay) {
  Fix(kLat, kLon);
  Fix(kLat + 0.0001, kLon + 0.00013);
  alarm->SetListener(&listener);
  ASSERT_EQ(0, alarm->SetAlarmDistance(600));
  std::vector<CJSRLandmark> places;
  for (int i = 1; i <= 30; ++i) {
    const std::u16string name = u"q" + std::u16string(1, char16_t(u'A' + i - 1));
    places.push_back(At(name.c_str(), Ahead(i % 3 == 0 ? 100.0 : 200.0)));
  }
  ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().AddStore(Favourites(places)));
  Tick(800);
  std::string kept;
  for (const std::string& n : listener.names) kept += n.substr(1);
  // the ten at 100 m, then the last ten offered at 200 m; newest first
  EXPECT_EQ("^[XUROLIFC]\\ZYWVTSQP", kept);
}

TEST_F(AlarmServiceTest, OwnAndVirtualStoreLandmarksRankByStoreKindAndUnknownStoresGoLast) {
  Fix(kLat, kLon);
  Fix(kLat + 0.0001, kLon + 0.00013);
  alarm->SetListener(&listener);
  ASSERT_EQ(0, alarm->SetAlarmDistance(500));
  // a virtual store's landmark (no categories: alarmed)
  const int32 vid = stores().CreateVirtualLandmarkStore(TStringImpl(u"Contacts"), -1);
  ASSERT_GT(vid, 0);
  auto* v = static_cast<CVirtualLandmarkStore*>(stores().OpenLandmarkStore(vid));
  ASSERT_NE(nullptr, v);
  CJSRLandmark contact = At(u"contact", Ahead(200));
  ASSERT_EQ(0, v->AddLandmark(contact, -1));
  // (held open by the client: the last release frees a store in memory)
  // (a store without categories is selected through category 0)
  ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().AddCategory(vid, 0));
  // own landmarks: one of the favourites' store, one of a store that does
  // not exist (the check goes on past it, ranked last)
  const int32 fav = Favourites({});
  CJSRLandmark mine = At(u"mine", Ahead(250));
  mine.SetStoreId(fav);
  CJSRLandmark stray = At(u"stray", Ahead(50));
  stray.SetStoreId(0x3F000001);
  ASSERT_EQ(0, alarm->GetLandmarks().Add(stray));
  ASSERT_EQ(0, alarm->GetLandmarks().Add(mine));
  const int32 uses = stores().FindInfo(fav)->useCount, held = stores().FindInfo(vid)->useCount;
  Tick(800);
  EXPECT_EQ((std::vector<std::string>{"contact", "mine", "stray"}), listener.names)
      << "kind 1 ranks 20, the virtual store's kind 1 too, an unknown store last";
  EXPECT_EQ(uses, stores().FindInfo(fav)->useCount);
  EXPECT_EQ(held + 1, stores().FindInfo(vid)->useCount) << "held while selected";
  stores().ReleaseLandmarkStore(v);
}

TEST_F(AlarmServiceTest, AWatchedAreaIsReportedWhenEnteredAndWhenLeft) {
  Fix(kLat, kLon);
  alarm->SetListener(&listener);
  ASSERT_EQ(0, alarm->SetAlarmDistance(100));
  const vec2i p = alarm->GetPosition();
  tq7ApiImpl::TCircleGeographicArea circle(tq7ApiImpl::TCoordinates(p.y / 100000.0, p.x / 100000.0), 200);
  ASSERT_EQ(0, alarm->AddGeographicArea(circle));
  Tick(800);
  EXPECT_EQ(1u, listener.Count("areas"));
  Tick(800);
  EXPECT_EQ(1u, listener.Count("areas")) << "staying inside is no news";
  Fix(kLat + 0.02, kLon + 0.02);
  Fix(kLat + 0.0201, kLon + 0.0201);
  Tick(800);
  EXPECT_EQ(2u, listener.Count("areas"));
  EXPECT_EQ("areas 1", listener.Lines().back());
}

// The recorded Andorra drive, resampled at one fix every 5 m, read back
// from its NMEA text and fed one fix a second (18 km/h): favourites lie on
// the road driven, one beside it; the checks of the engine's timer report
// each one while it lies ahead within 100 m, nearest first, and never once
// it is behind; the fix's state is told once. (The drive turns: a bearing
// of about 120 degrees, where sine and cosine differ.)
TEST_F(AlarmServiceTest, ADriveAlongRealStreetsHearsTheFavouritesAheadAndTheSpeedNotices) {
  const std::vector<andorra_drive::Fix> track =
      andorra_drive::Resample(osmmap::TrackPoints(std::string(WAYLINE_OSM_DATA) + "/andorra_for_map_matching.gpx"), 5.0);
  ASSERT_GT(track.size(), 120u);
  const size_t stops[] = {30, 60, 90};
  std::vector<CJSRLandmark> places;
  for (size_t i : stops) {
    const std::u16string name = u"stop " + std::u16string(1, char16_t(u'0' + i / 30));
    places.push_back(At(name.c_str(), vec2i(int32(track[i].x), int32(track[i].y))));
  }
  // 500 m off the road: never ahead in the area
  places.push_back(At(u"aside", vec2i(int32(track[30].x) + 600, int32(track[30].y))));
  alarm->SetListener(&listener);
  ASSERT_EQ(0, alarm->SetAlarmDistance(100));
  ASSERT_EQ(0, alarm->GetLandmarkStoresSelection().AddStore(Favourites(places)));
  std::map<std::string, std::vector<size_t>> heardAt;  // fixes at which a place was the nearest
  std::map<std::string, double> nearest;
  int second = 10 * 3600;
  for (size_t f = 0; f < 110; ++f) {
    wayline_test::NmeaReader reader;
    reader.FeedText(wayline_test::NmeaOf(track[f].y / 100000.0, track[f].x / 100000.0, 5.0, track[f].heading,
                                         second++));
    ASSERT_FALSE(reader.fixes.empty());
    Fix(reader.fixes.back().lat, reader.fixes.back().lon, reader.fixes.back().track);
    const size_t before = listener.Count("landmarks");
    Ticks(4, 250);
    if (listener.Count("landmarks") == before || listener.names.empty()) continue;
    heardAt[listener.names.front()].push_back(f);
    for (size_t i = 0; i < listener.names.size(); ++i)
      if (!nearest.count(listener.names[i]) || listener.distances[i] < nearest[listener.names[i]])
        nearest[listener.names[i]] = listener.distances[i];
  }
  for (size_t i : stops) {
    const std::string name = "stop " + std::to_string(i / 30);
    SCOPED_TRACE(name);
    ASSERT_TRUE(heardAt.count(name)) << "heard while ahead";
    EXPECT_LE(heardAt[name].back(), i) << "never once passed";
    EXPECT_GE(heardAt[name].front(), i - 22) << "not before it is within 100 m";
    EXPECT_LT(nearest[name], 20.0) << "heard close up";
  }
  EXPECT_FALSE(heardAt.count("aside"));
  EXPECT_FALSE(nearest.count("aside"));
  EXPECT_EQ(1u, listener.Count("status")) << "the fix became usable once";
}

}  // namespace
}  // namespace jsr_test
