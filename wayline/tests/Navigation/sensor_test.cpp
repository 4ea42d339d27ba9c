// The sensor system inside a running engine: conversion of the source's
// locations, the feeds and their owners, the compass and second sensor
// blocks, the track log, the national datum on China maps, simulation, and
// a real receiver log replayed with the track log on and read back by two
// independent NMEA decoders.
#include <dirent.h>

#include <climits>
#include <map>
#include <set>
#include <cmath>

#include "../Engine/engine_fixture.h"
#include "../Engine/town_route.h"
#include "Engine/Gps/NationalDatum.h"
#include "Engine/Navigation/FixValidity.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "replay.h"
#include "support/handed_locations.h"
#include "support/position_generator.h"
#include "support/run_command.h"
#include "support/shared_data.h"
#include "support/clock_calls.h"

namespace intake_test {
namespace {

using wayline_test::NmeaFix;
using wayline_test::NmeaReader;

int64 ReadFakeClock() { return int64(engine_test::FakeClock::Read()); }

class SensorTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    wayline_test::SetNowFunction(&ReadFakeClock);
  }
  void TearDown() override {
    tq7ApiImpl::CCompassServiceImpl::Instance() = nullptr;
    wayline_test::WatchHandedLocations(nullptr, nullptr);
    EngineTest::TearDown();
    wayline_test::SetNowFunction(nullptr);
  }
  // The engine, with the track log when asked, and the test's source.
  void Start(bool trackLog) {
    if (trackLog) {
      engine_test::MakeFile(phone + "TrackGPS.txt");
      engine_test::MakeFile(card + "TrackGPS.txt");
    }
    ASSERT_TRUE(MakeEngine());
    AttachPositions();
    wayline_test::WatchHandedLocations(&Handed, this);
  }
  static void Handed(void* self, const TQ7::TAdvancedLocation& l, bool bindMap) {
    static_cast<SensorTest*>(self)->handed.push_back(l);
    static_cast<SensorTest*>(self)->bindMapFlags.push_back(bindMap ? 1 : 0);
  }
  // What the sensor system handed to the navigation system.
  std::vector<TQ7::TAdvancedLocation> handed;
  std::vector<int> bindMapFlags;
  CSensorSys& sensors() { return engine->GetSensorSys(); }
  CNavigationSys& nav() { return scene().GetNavigationSys(); }
  // One frame's worth of sensor work.
  const TQ7::TAdvancedLocation& Frame() {
    sensors().SensorDataUpdate();
    EXPECT_FALSE(handed.empty());
    return handed.empty() ? sensors().GetLocation() : handed.back();
  }
  static wayline_test::GpsFix Located(double lat, double lon) {
    wayline_test::GpsFix l;
    l.latitude = lat;
    l.longitude = lon;
    l.altitude = 5.0f;
    l.fixTime = l.deviceTime = int64(1554642000) * 1000000;
    l.timeValid = true;
    l.satellites = 8;
    l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
    l.accuracy = 8.0f;
    return l;
  }
  // The track log files written into either root.
  std::vector<std::string> TrackLogs() {
    std::vector<std::string> out;
    for (const std::string& folder : {phone, card}) {
      DIR* d = opendir(folder.c_str());
      if (!d) continue;
      while (dirent* e = readdir(d))
        if (std::string(e->d_name).rfind("GpsLog_", 0) == 0) out.push_back(folder + e->d_name);
      closedir(d);
    }
    return out;
  }
  // Outlives the engine, which unregisters from it.
  tq7ApiImpl::CCompassServiceImpl compass;
  int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
    return n;
  }
};

TEST_F(SensorTest, ConvertLocationTable) {
  struct Case {
    const char* name;
    void (*change)(wayline_test::GpsFix&);
    void (*check)(const TQ7::TAdvancedLocation&);
  } cases[] = {
      {"speed and heading are clamped",
       [](wayline_test::GpsFix& l) { l.hasSpeed = l.hasHeading = true, l.speed = 300.0f, l.heading = -5.0f; },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(255.0f, r.speed);
         EXPECT_EQ(0.0f, r.heading);
         EXPECT_EQ(1, r.speedValid + 0);
         EXPECT_EQ(1, r.headingValid + 0);
       }},
      {"heading above 360", [](wayline_test::GpsFix& l) { l.hasHeading = true, l.heading = 361.0f; },
       [](const TQ7::TAdvancedLocation& r) { EXPECT_EQ(360.0f, r.heading); }},
      {"absent speed and heading", [](wayline_test::GpsFix& l) { l.speed = 7.0f, l.heading = 7.0f; },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(0.0f, r.speed);
         EXPECT_EQ(0, r.speedValid + r.headingValid);
       }},
      {"25 m without satellites", [](wayline_test::GpsFix& l) { l.satellites = 0, l.accuracy = 25.0f; },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(7, r.satellites);
         EXPECT_EQ(3, r.fixQuality);
       }},
      {"60 m without satellites", [](wayline_test::GpsFix& l) { l.satellites = 0, l.accuracy = 60.0f; },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(3, r.satellites);
         EXPECT_EQ(2, r.fixQuality);
       }},
      // A source that only lists its satellites: those used in the fix count.
      {"no count, four of five listed satellites used",
       [](wayline_test::GpsFix& l) {
         l.satellites = 0;
         for (int32 n = 1; n <= 5; ++n) {
           wayline_test::GpsSatellite s;
           s.number = n, s.signal = 30, s.valid = n != 3;
           l.satelliteList.push_back(s);
         }
       },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(4, r.satellites);
         EXPECT_EQ(3, r.fixQuality);
         EXPECT_EQ(0xFF, r.satSignals[2]);
       }},
      // A fix time that is not valid is none.
      {"no valid time", [](wayline_test::GpsFix& l) { l.timeValid = false; },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(0, r.fixTime);
         EXPECT_EQ(int64(1554642000) * 1000000, r.deviceTime);
       }},
      {"50 m", [](wayline_test::GpsFix& l) { l.satellites = 0, l.accuracy = 50.0f; },
       [](const TQ7::TAdvancedLocation& r) { EXPECT_EQ(5, r.satellites); }},
      {"10 m", [](wayline_test::GpsFix& l) { l.satellites = 0, l.accuracy = 10.0f; },
       [](const TQ7::TAdvancedLocation& r) { EXPECT_EQ(9, r.satellites); }},
      {"network cell id",
       [](wayline_test::GpsFix& l) { l.sourceKind = 4, l.hasSpeed = l.hasHeading = true, l.speed = l.heading = 9; },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(1, r.locationKind);
         EXPECT_EQ(1, r.fixQuality);
         EXPECT_EQ(0, r.speedValid + r.headingValid);
         EXPECT_EQ(0.0f, r.speed + r.heading);
       }},
      {"network wifi", [](wayline_test::GpsFix& l) { l.sourceKind = 5; },
       [](const TQ7::TAdvancedLocation& r) { EXPECT_EQ(2, r.locationKind); }},
      {"not a valid fix with three satellites", [](wayline_test::GpsFix& l) { l.validFix = false, l.satellites = 3; },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(1, r.fixValid);
         EXPECT_EQ(2, r.fixQuality);
       }},
      {"not a valid fix with two", [](wayline_test::GpsFix& l) { l.validFix = false, l.satellites = 2; },
       [](const TQ7::TAdvancedLocation& r) { EXPECT_EQ(0, r.fixValid); }},
      // A source location without an accuracy never becomes a fix.
      {"no accuracy", [](wayline_test::GpsFix& l) { l.hasAccuracy = false; },
       [](const TQ7::TAdvancedLocation& r) {
         EXPECT_EQ(0, r.fixValid);
         EXPECT_EQ(1, r.fixQuality);
         EXPECT_EQ(-1.0f, r.accuracy);
       }},
      {"satellites 1 to 32 only",
       [](wayline_test::GpsFix& l) {
         int32 numbers[] = {0, 1, 32, 33, 5};
         for (int32 n : numbers) {
           wayline_test::GpsSatellite s;
           s.number = n, s.signal = 40 + n, s.elevation = n, s.azimuth = 300 + n, s.valid = n != 5;
           l.satelliteList.push_back(s);
         }
       },
       [](const TQ7::TAdvancedLocation& r) {
         for (int i = 0; i < 32; ++i) {
           bool kept = i == 0 || i == 31;
           EXPECT_EQ(kept ? 41 + i : 0xFF, r.satSignals[i]) << i;
           if (kept) {
             EXPECT_EQ(301 + i, r.satAzimuths[i]);
           }
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wayline_test::GpsFix l = Located(52.5, 4.9);
    c.change(l);
    TQ7::TAdvancedLocation r;
    CSensorSys::ConvertLocation(r, wayline_test::ToPosition(l));
    c.check(r);
  }
}

TEST_F(SensorTest, EachFrameHandsTheNewestLocationOn) {
  Start(false);
  ASSERT_TRUE(InitNavigation());
  CSmoother& smoother = *nav().GetGpsAndNav()->GetEngine()->GetSmoother();
  positions.Deliver(Located(52.5, 4.9));
  const TQ7::TAdvancedLocation r = Frame();
  EXPECT_EQ(52.5, r.latitude);
  EXPECT_EQ(4.9, r.longitude);
  EXPECT_EQ(1, r.fixValid);
  for (double c : r.compass) EXPECT_EQ(32768.0, c);
  EXPECT_EQ(1, bindMapFlags.back());
  EXPECT_EQ(0.0, smoother.GetLocationSource());
  // The same fix again on the next frame: the record is re-read each frame.
  size_t n = handed.size();
  Frame();
  EXPECT_EQ(n + 1, handed.size());
  // Through the engine's own frames too.
  AttachView();
  StartFreeView();  // frames are wanted on every tick
  n = handed.size();
  Ticks(4);
  EXPECT_LT(n, handed.size());
  // Feed off: the default record, and the matcher is reset (its fix dropped).
  EXPECT_EQ(1, smoother.GetCurrentRecord().fixValid);
  sensors().SetSensorFeed(CSensorSys::eSensorPosition, false, 0);
  const TQ7::TAdvancedLocation off = Frame();
  EXPECT_EQ(2147483647.0, off.latitude);
  EXPECT_EQ(0, off.fixValid);
  EXPECT_EQ(0, smoother.GetCurrentRecord().fixValid);
}

TEST_F(SensorTest, CompassAndSecondSensorBlocks) {
  tq7ApiImpl::CCompassServiceImpl::Instance() = &compass;
  Start(false);
  ASSERT_EQ(1u, compass.GetListeners().size());
  positions.Deliver(Located(52.5, 4.9));
  tq7Api::TCompassData reading;
  reading.heading = 123.0;
  reading.accuracy = 4.0;
  compass.GetListeners()[0]->CompassDataUpdated(reading);
  // Without a compass user the feed is off.
  EXPECT_EQ(32768.0, Frame().compass[0]);
  sensors().SetCompassUser(true, 7);
  sensors().SetCompassUser(true, 7);
  EXPECT_TRUE(compass.IsRunning());
  const TQ7::TAdvancedLocation r = Frame();
  EXPECT_EQ(123.0, r.compass[0]);
  EXPECT_EQ(4.0, r.compass[1]);
  EXPECT_EQ(32768.0, r.compass[2]);
  compass.GetListeners()[0]->CompassStatusChanged(1);
  EXPECT_EQ(32768.0, Frame().compass[0]);
  size_t mark = log().lines.size();
  sensors().SetCompassUser(false, 7);
  EXPECT_FALSE(compass.IsRunning());
  EXPECT_EQ(1, LogSince(mark, "Sent notification to disable feeding of sensor(2) required by 4 id owner"));

  // No second sensor source exists: its feed stays off and the motion block
  // of every record is zero.
  mark = log().lines.size();
  sensors().SetSensorFeed(CSensorSys::eSensorSecond, true, 0);
  EXPECT_EQ(1, LogSince(mark, "Sensor source(1) is not set! Required by 0 id owner"));
  // (the feed stayed off: switching it off has nothing to do)
  sensors().SetSensorFeed(CSensorSys::eSensorSecond, false, 0);
  EXPECT_EQ(0, LogSince(mark, "disable feeding of sensor(1)"));
  const TQ7::TAdvancedLocation m = Frame();
  EXPECT_EQ(0.0, m.motion[0] + m.motion[1] + m.motion[2]);
  EXPECT_EQ(0, m.motionTime);
  EXPECT_EQ(52.5, m.latitude);
}

TEST_F(SensorTest, FeedsAndTheirOwners) {
  ASSERT_TRUE(MakeEngine());
  wayline_test::WatchHandedLocations(&Handed, this);
  size_t mark = log().lines.size();
  sensors().SetSensorFeed(CSensorSys::eSensorSecond, true, 9);
  sensors().SetCompassUser(true, 1);
  EXPECT_EQ(1, LogSince(mark, "Sensor source(1) is not set! Required by 9 id owner"));
  EXPECT_EQ(1, LogSince(mark, "Sensor source(2) is not set! Required by 4 id owner"));
  EXPECT_EQ(2, sensors().GetPositionSourceState());
  positions.startAnswer = false;
  AttachPositions();
  EXPECT_EQ(1, LogSince(mark, "Sensor source(0) is not set! Required by 2 id owner"));
  EXPECT_EQ(&sensors(), positions.listener);
  positions.startAnswer = true;
  positions.state = 1;
  EXPECT_EQ(1, sensors().GetPositionSourceState());
  // The source tells it became available: the feed goes on for owner 3.
  positions.listener->OnAvailabilityChanged();
  EXPECT_TRUE(positions.running);
  positions.Deliver(Located(52.5, 4.9));
  EXPECT_EQ(52.5, Frame().latitude) << "the source's location is read";
  EXPECT_EQ(1, LogSince(mark, "enable feeding of sensor(0) required by 3 id owner."));
  positions.available = false;
  positions.listener->OnAvailabilityChanged();
  EXPECT_FALSE(positions.running);
  EXPECT_EQ(TQ7::TAdvancedLocation().latitude, Frame().latitude) << "the feed is off: no location";
  EXPECT_EQ(&sensors(), positions.listener);  // kept for the next change
  EXPECT_EQ(1, LogSince(mark, "disable feeding of sensor(0) required by 3 id owner"));
  // The source removed: the feed stays as it was, the arrow is hidden, and
  // the first frame without locations refreshes the landmark scene once.
  positions.available = true;
  positions.listener->OnAvailabilityChanged();
  positions.Deliver(Located(52.5, 4.9));
  Frame();
  sensors().SetPositionSource(nullptr);
  MakeResourceFiles();
  CMapService* service = client().CreateMapService();  // the scene refresh reaches the client's map services
  ASSERT_NE(nullptr, service);
  service->GetViewState().redraw = false;
  service->GetViewState().redrawMask = 0;
  sensors().SensorDataUpdate();
  sensors().SensorDataUpdate();
  EXPECT_EQ(INT_MAX, nav().GetArrow()->GetMapPosition().x);
  // Not the current one: the redraw waits in its record.
  EXPECT_TRUE(service->GetViewState().redraw);
  EXPECT_EQ(3u, service->GetViewState().redrawMask);
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "CSensorSys::SetSensorFeed CStaticData::GetJSRServer()->UpdateScene();"));
}

TEST_F(SensorTest, LastFixQueries) {
  Start(false);
  vec2i p;
  uint64 t;
  int32 kind;
  EXPECT_FALSE(sensors().GetLastFixPosition(&p));
  EXPECT_FALSE(sensors().GetLastFixTime(&t));
  wayline_test::GpsFix l = Located(52.123456, -4.000005);
  l.sourceKind = 5;
  positions.Deliver(l);
  EXPECT_TRUE(sensors().GetLastFixTime(&t));
  EXPECT_EQ(uint64(l.fixTime), t);
  positions.Deliver(Located(1.0, 1.0));
  ASSERT_TRUE(sensors().GetLastFixPosition(&p));
  EXPECT_EQ(5212346, p.y);
  EXPECT_EQ(-400001, p.x);  // half away from zero
  vec2d e;
  ASSERT_TRUE(sensors().GetLastFixPositionExact(&e));
  EXPECT_NEAR(-400000.5, e.x, 1e-6);
  ASSERT_TRUE(sensors().GetLastFixKind(&kind));
  EXPECT_EQ(2, kind);
}

TEST_F(SensorTest, TrackLogWritesEachFixOnceAndGapsAtMostOncePerSecond) {
  Start(true);
  std::vector<std::string> files = TrackLogs();
  ASSERT_EQ(1u, files.size());
  positions.Deliver(Located(52.5, 4.9));
  Frame();
  Frame();  // the same fix: nothing new
  wayline_test::GpsFix moved = Located(52.5001, 4.9);
  moved.fixTime += 1000000;
  positions.Deliver(moved);
  Frame();
  // No fix: one no-position set per second at most, counted from the last
  // write of any kind.
  wayline_test::GpsFix none = Located(52.5, 4.9);
  none.validFix = false;
  none.satellites = 0;
  positions.Deliver(none);
  for (int i = 0; i < 10; ++i) {
    Frame();
    engine_test::FakeClock::Advance(100);
  }
  Frame();  // 1000 ms after the last fix
  for (int i = 0; i < 9; ++i) {
    engine_test::FakeClock::Advance(111);
    Frame();
  }
  engine_test::FakeClock::Advance(1);
  Frame();  // 1000 ms after the first gap line
  DestroyEngine();  // flushes the log
  std::string text = ReadAll(files[0]);
  EXPECT_EQ(0u, text.find("$TARSEL GPS TRACK*")) << text;
  EXPECT_EQ(2, Count(text, "$TYPE New Satellite,"));
  EXPECT_EQ(1, Count(text, "$GPGGA,130000.000,5230.0000,N,00454.0000,E,1,08,"));
  EXPECT_EQ(1, Count(text, "$GPRMC,130000.000,A,5230.0000,N,00454.0000,E,,,070419,,*"));
  EXPECT_EQ(1, Count(text, "$GPGGA,130001.000,5230.00"));
  EXPECT_EQ(2, Count(text, "$GPGGA,,,,,,0,,,,,,,,*"));
  EXPECT_EQ(2, Count(text, "$GPRMC,,V,,,,,,,,,,N*"));
}

TEST_F(SensorTest, NationalDatumOnlyOnChinaMaps) {
  Start(false);
  AttachView();
  ASSERT_NE(nullptr, scene().GetCurrentMap());
  positions.Deliver(Located(39.915, 116.404));
  EXPECT_EQ(39.915, Frame().latitude);
  EXPECT_EQ(0, log().Count("wgtochina_lb_static"));
  scene().GetCurrentMap()->SetCoordinateSystem(2);
  const TQ7::TAdvancedLocation r = Frame();
  EXPECT_NEAR(39.91640428150164, r.latitude, 1e-6);
  EXPECT_NEAR(116.41024449916938, r.longitude, 1e-6);
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_DEBUG, "wgtochina_lb_static initialize with status: 0"));
  // The same input is answered from the cache.
  const TQ7::TAdvancedLocation again = Frame();
  EXPECT_EQ(r.latitude, again.latitude);
  EXPECT_EQ(r.longitude, again.longitude);
  // Outside the datum's box: the WGS-84 position stays, the status is logged.
  positions.Deliver(Located(52.5, 4.9));
  const TQ7::TAdvancedLocation outside = Frame();
  EXPECT_EQ(52.5, outside.latitude);
  EXPECT_EQ(4.9, outside.longitude);
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_DEBUG, "wgtochina_lb_static status: 2"));
  EXPECT_EQ(1, log().Count("wgtochina_lb_static initialize"));
}

// A fly-over along a planned route of the test town: the sensor system
// hands on the fly-over's fix instead of reading the source.
class SimulationSensorTest : public engine_test::TownRouteHost<SensorTest> {};

TEST_F(SimulationSensorTest, SimulationHandsOnTheFlyOversFix) {
  Start(false);
  AttachView(1);
  CNavigationService* service = scene().GetNavigationService();
  ASSERT_NE(nullptr, service);
  const vec2i west = engine_test::OnStreet(5, 20), east = engine_test::OnStreet(5, 1690);
  uint32 id = 0;
  ASSERT_NO_FATAL_FAILURE(engine_test::PlanTownRoute(*service, scene(), 1, {west, east}, nullptr, id));
  nav().SetRoutingObj(nullptr, id, server->GetClient(), 0xFFFFFFFFu);
  ASSERT_EQ(0, service->GetTripTour().StartFly(false));
  ASSERT_TRUE(service->IsSimulating());
  size_t n = handed.size();
  sensors().SensorDataUpdate();  // the fly-over has no fix yet: nothing handed on
  EXPECT_EQ(n, handed.size());
  service->GetTripTour().TimerEvent();  // the vehicle stands at the first waypoint
  const TQ7::TAdvancedLocation r = Frame();
  EXPECT_NEAR(west.y / 100000.0, r.latitude, 1e-9);
  EXPECT_NEAR(west.x / 100000.0, r.longitude, 1e-9);
  EXPECT_EQ(3, r.locationKind);
  EXPECT_EQ(0, positions.reads);
  service->GetTripTour().StopFly(false);
  EXPECT_FALSE(service->IsSimulating());
}

// A generated drive with every kind of trouble: each location reaches the
// navigation system as its kind says, the compass bearing rides along, and
// the track log writes each fix once.
TEST_F(SensorTest, GeneratedDriveReachesGuidanceKindByKind) {
  tq7ApiImpl::CCompassServiceImpl::Instance() = &compass;
  Start(true);
  sensors().SetCompassUser(true, 1);
  wayline_test::DriveOptions o;
  o.seed = 37;
  o.path = {{52.0, 4.3}, {52.01, 4.3}, {52.01, 4.33}, {52.03, 4.35}};
  o.speeds = {{0.0, 8.0}, {1500.0, 25.0}, {4000.0, 14.0}};
  o.noiseMetres = 3.0;
  o.dropoutRate = o.frozenRate = o.networkRate = 0.06;
  o.jumpRate = 0.03;
  wayline_test::PositionGenerator drive(o), twin(o);
  std::map<int, int> kinds;
  std::set<int64> fixTimes;
  wayline_test::GpsFix l, same;
  TQ7::TAdvancedLocation previous;
  while (drive.Next(l)) {
    ASSERT_TRUE(twin.Next(same));
    ASSERT_EQ(l.latitude, same.latitude);  // the seed fixes the drive
    positions.Deliver(l);
    tq7Api::TCompassData reading;
    reading.heading = drive.bearing;
    reading.accuracy = 3.0;
    compass.GetListeners()[0]->CompassDataUpdated(reading);
    engine_test::FakeClock::Advance(o.periodMs);
    const TQ7::TAdvancedLocation r = Frame();
    ++kinds[drive.kind];
    SCOPED_TRACE(testing::Message() << "location " << handed.size() << " kind " << drive.kind);
    EXPECT_EQ(drive.bearing, r.compass[0]);
    switch (drive.kind) {
      case wayline_test::PositionGenerator::kNetwork:
        EXPECT_EQ(l.sourceKind == 4 ? 1 : 2, r.locationKind);
        EXPECT_EQ(0, r.speedValid + r.headingValid);
        EXPECT_EQ(3, r.satellites);  // estimated from the 500 m accuracy
        break;
      case wayline_test::PositionGenerator::kDropout:
        EXPECT_EQ(0, r.fixValid);
        break;
      case wayline_test::PositionGenerator::kFrozen:
        EXPECT_EQ(previous.latitude, r.latitude);
        EXPECT_EQ(previous.fixTime, r.fixTime);
        break;
      case wayline_test::PositionGenerator::kJump:
        EXPECT_LT(1000.0, wayline_test::PositionGenerator::Metres({previous.latitude, previous.longitude},
                                                                  {r.latitude, r.longitude}) + 60.0);
        [[fallthrough]];
      case wayline_test::PositionGenerator::kFix:
        EXPECT_EQ(0, r.locationKind);
        EXPECT_EQ(1, r.fixValid);
        EXPECT_EQ(3, r.fixQuality);
        EXPECT_EQ(1, r.speedValid);
        break;
    }
    if (TQ7::IsValidFix(r)) fixTimes.insert(r.fixTime);
    previous = r;
  }
  for (int k = 0; k < 5; ++k) EXPECT_LT(0, kinds[k]) << "kind " << k << " never came";
  std::vector<std::string> files = TrackLogs();
  ASSERT_EQ(1u, files.size());
  DestroyEngine();
  NmeaReader reader;
  reader.FeedText(ReadAll(files[0]));
  int written = 0;
  for (const NmeaFix& f : reader.fixes) written += f.Valid();
  EXPECT_EQ(int(fixTimes.size()), written);
}

// A real drive replayed at one fix per second with the track log on; the
// written file is read back by our reader and by the reference decoder.
TEST_F(SensorTest, ReplayedDriveRoundTripsThroughTheTrackLog) {
  SKIP_WITHOUT_SHARED_DATA(NmeaLogPath("haicom-305N.log"));
  Start(true);
  std::vector<NmeaFix> fixes = ReadLog(NmeaLogPath("haicom-305N.log"));
  int valid = 0;
  for (const NmeaFix& f : fixes) {
    positions.Deliver(ToLocation(f));
    engine_test::FakeClock::Advance(1000);
    Frame();
    valid += f.Valid();
  }
  ASSERT_LT(60, valid);
  std::vector<std::string> files = TrackLogs();
  ASSERT_EQ(1u, files.size());
  int handedValid = 0, handedNoFix = 0;
  for (uint32 i = 0; i < handed.size(); ++i) (handed[i].fixValid ? handedValid : handedNoFix)++;
  DestroyEngine();  // flushes the log
  std::string text = ReadAll(files[0]);
  if (const char* demo = getenv("INTAKE_DEMO_DIR")) {
    std::string copy = std::string(demo) + "/" + files[0].substr(files[0].rfind('/') + 1);
    std::ofstream(copy, std::ios::binary) << text;
    printf("replayed %zu fixes of haicom-305N.log: %d handed on with a fix, %d without; track log %s (%zu bytes)\n",
           fixes.size(), handedValid, handedNoFix, copy.c_str(), text.size());
  }
  NmeaReader reader;
  reader.FeedText(text);
  EXPECT_EQ(0, reader.rejected);
  std::vector<const NmeaFix*> written;
  for (const NmeaFix& f : reader.fixes)
    if (f.Valid()) written.push_back(&f);
  std::vector<const NmeaFix*> original;
  for (const NmeaFix& f : fixes)
    if (f.Valid()) original.push_back(&f);
  ASSERT_EQ(original.size(), written.size());
  for (size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(original[i]->timeMs, written[i]->timeMs) << i;
    EXPECT_NEAR(original[i]->lat, written[i]->lat, 2e-6) << i;
    EXPECT_NEAR(original[i]->lon, written[i]->lon, 2e-6) << i;
    if (original[i]->hasSpeed) {
      EXPECT_NEAR(original[i]->speedMs, written[i]->speedMs, 0.03) << i;
    }
  }
  // The reference decoder accepts every sentence and finds the same fixes.
  std::string out = wayline_test::RunCommand("gpsdecode < '" + files[0] + "' 2>&1");
  ASSERT_FALSE(out.empty()) << "gpsdecode (gpsd-tools) is needed";
  int tpvWithFix = 0;
  size_t at = 0;
  while ((at = out.find("\"class\":\"TPV\"", at)) != std::string::npos) {
    size_t end = out.find('\n', at);
    std::string rec = out.substr(at, end - at);
    size_t lat = rec.find("\"lat\":");
    if (lat != std::string::npos) {
      double v = std::atof(rec.c_str() + lat + 6);
      bool found = false;
      for (const NmeaFix* f : original) found = found || std::fabs(f->lat - v) < 2e-6;
      EXPECT_TRUE(found) << rec;
      ++tpvWithFix;
    }
    at = end;
  }
  // It reports the first fix one epoch late (it waits for a satellite status).
  EXPECT_LE(int(original.size()) - 1, tpvWithFix);
  EXPECT_EQ(std::string::npos, out.find("checksum")) << out.substr(0, 400);
}

}  // namespace
}  // namespace intake_test
