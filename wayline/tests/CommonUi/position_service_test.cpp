// The common UI's position service on the engine started through the common
// UI: the demonstration log wins over the host's source, without a log the
// host's source feeds the engine, without any source the last known
// position answers; the last known position through the host's text.
#include <ApiServices.h>
#include <CommonUiListener.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/ApiImpl/PositionService.h"
#include "Engine/Gps/GpsSys.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "Platform/Periphery/ApiString.h"
#include "support/clock_calls.h"
#include "support/position_text_host.h"
#include "support/common_ui_host.h"
#include "support/fake_position_source.h"
#include "support/headless_map_screen.h"
#include "testing/egl_headless.h"
#include "support/shared_data.h"
#include "support/position_listener_recorder.h"
#include "support/host_fixes_listener.h"

namespace {

using tq7CommonUi::CTQ7CommonUiPositionService;

std::string Line(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= unsigned(uint8_t(c));
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// Coordinates of NMEA sentences in 1e-4 minutes of arc, signed (north and
// east positive): "ddmm.mmmm" with its hemisphere.
long long NmeaUnits(const std::string& value, const std::string& hemisphere, int degreeDigits) {
  const long long degrees = std::stoll(value.substr(0, size_t(degreeDigits)));
  const size_t dot = value.find('.');
  const long long minutes = std::stoll(value.substr(size_t(degreeDigits), dot - size_t(degreeDigits)));
  std::string fraction = value.substr(dot + 1);
  fraction.resize(4, '0');
  const long long units = degrees * 600000 + minutes * 10000 + std::stoll(fraction);
  return hemisphere == "S" || hemisphere == "W" ? -units : units;
}

std::string NmeaCoordinate(long long units, int degreeDigits) {
  const long long a = units < 0 ? -units : units;
  char text[32];
  std::snprintf(text, sizeof text, "%0*lld%02lld.%04lld", degreeDigits, a / 600000, a % 600000 / 10000, a % 10000);
  return text;
}

// A receiver's log moved by whole 1e-4 minutes so that its first fix lies
// at (latitude, longitude): the RMC and GGA positions shifted, their
// checksums written anew, everything else (times, fix losses, line ends)
// as recorded. The shift in degrees comes back.
std::string MoveLog(const std::string& log, double latitude, double longitude, double& shiftLat, double& shiftLon) {
  std::string out;
  long long dLat = 0, dLon = 0;
  bool anchored = false;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    end = end == std::string::npos ? log.size() : end + 1;
    std::string line = log.substr(at, end - at);
    at = end;
    const size_t star = line.find('*');
    const bool rmc = line.compare(0, 6, "$GPRMC") == 0, gga = line.compare(0, 6, "$GPGGA") == 0;
    if ((rmc || gga) && star != std::string::npos) {
      std::vector<std::string> f;
      std::string body = line.substr(1, star - 1);
      for (size_t b = 0;;) {
        const size_t c = body.find(',', b);
        f.push_back(body.substr(b, c == std::string::npos ? std::string::npos : c - b));
        if (c == std::string::npos) break;
        b = c + 1;
      }
      const size_t la = rmc ? 3 : 2;
      if (f.size() > la + 3 && !f[la].empty() && !f[la + 2].empty()) {
        long long lat = NmeaUnits(f[la], f[la + 1], 2), lon = NmeaUnits(f[la + 2], f[la + 3], 3);
        if (!anchored) {
          dLat = (long long)std::llround(latitude * 600000.0) - lat;
          dLon = (long long)std::llround(longitude * 600000.0) - lon;
          anchored = true;
        }
        lat += dLat;
        lon += dLon;
        f[la] = NmeaCoordinate(lat, 2);
        f[la + 1] = lat < 0 ? "S" : "N";
        f[la + 2] = NmeaCoordinate(lon, 3);
        f[la + 3] = lon < 0 ? "W" : "E";
        body.clear();
        for (size_t i = 0; i < f.size(); ++i) body += (i ? "," : "") + f[i];
        unsigned sum = 0;
        for (char c : body) sum ^= unsigned(uint8_t(c));
        char check[4];
        std::snprintf(check, sizeof check, "%02X", sum);
        line = "$" + body + "*" + check + line.substr(star + 3);
      }
    }
    out += line;
  }
  shiftLat = double(dLat) / 600000.0;
  shiftLon = double(dLon) / 600000.0;
  return out;
}

// The engine's wall clock where a test takes it over: the real time at the
// take-over, moved on from there only with the fake clock (so nothing the
// engine timed before lies ahead of it).
int64 g_wallAtTakeOver = 0;
uint64 g_fakeAtTakeOver = 0;
int64 HeldWallClock() {
  return g_wallAtTakeOver + int64(wayline_test::FakeClock::Read() - g_fakeAtTakeOver);
}
void TakeOverWallClock() {
  g_wallAtTakeOver = tq7PTime::NowMicros();
  g_fakeAtTakeOver = wayline_test::FakeClock::Read();
  wayline_test::SetNowFunction(&HeldWallClock);
}

// The host's side of the last-known-position text.
using TextHost = wayline_test::PositionTextHost;

using CountingListener = wayline_test::PositionListenerRecorder;

class PositionServiceTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    CTQ7CommonUiPositionService::Loaded() = false;
  }
  void TearDown() override {
    wayline_test::SetNowFunction(nullptr);
    delete service;
    service = nullptr;
    CTQ7CommonUiPositionService::Loaded() = false;
    CommonUiHost::TearDown();
  }
  CTQ7CommonUiPositionService* service = nullptr;
  CountingListener listener;
  wayline_test::FakePositionSource external;
};

TEST_F(PositionServiceTest, TheDemonstrationLogWinsOverTheHostsSource) {
  ASSERT_EQ(0, StartCommonUi());
  const std::string root = DataRoot();
  std::string text;
  for (int s = 0; s < 5; ++s) {
    char body[96];
    std::snprintf(body, sizeof body, "GPRMC,1200%02d,A,4230.000,N,00131.%03d,E,010.0,090.0,291226,,", s, s * 100);
    text += Line(body);
  }
  wayline_test::WriteFileText(root + "gpsdemo.nmea", text);
  auto* debug = static_cast<tq7Api::IDebug*>(Manager()->GetFeature(20091130));
  ASSERT_NE(nullptr, debug);
  debug->SetIgnoreGpsTime(true);
  service = new CTQ7CommonUiPositionService(Manager(), root.c_str(), &listener);
  EXPECT_TRUE(service->IsGpsLogActive());
  ASSERT_NE(nullptr, service->GetEnginePositionService());
  EXPECT_EQ(1, log().Count("~~~ GPS log position source"));
  // The host's source is recorded but the log stays the source.
  EXPECT_TRUE(service->InitPositionService(&external, 5));
  EXPECT_TRUE(service->IsGpsLogActive());
  EXPECT_EQ(1000, service->GetUpdateInterval());
  auto* engineService = static_cast<tq7ApiImpl::CPositionService*>(service->GetEnginePositionService());
  EXPECT_EQ(5, engineService->GetEngineValue());
  EXPECT_EQ(0, external.starts);
  EXPECT_EQ(0, external.reads);
  // The engine reads the replay through the service.
  CSensorSys& sensors = Engine()->GetSensorSys();
  ASSERT_TRUE(TickFor([&] {
    sensors.SensorDataUpdate();
    return sensors.GetLocation().fixValid != 0;
  }));
  EXPECT_NEAR(42.5, sensors.GetLocation().latitude, 1e-5);
  // The engine clock follows the fix time (29 December 2026).
  EXPECT_FALSE(debug->GetIgnoreGpsTime());
  uint64 fixTime = 0;
  ASSERT_TRUE(sensors.GetLastFixTime(&fixTime));
  EXPECT_EQ(int64(fixTime), tq7Platform::GetExternalFunctions()->GetCurrentTime(true));
  tq7PTime noon;
  noon.FromFields(2026, 12, 29, 12, 0, 0, 0);
  EXPECT_GE(int64(fixTime), noon.GetValue());
  EXPECT_LE(int64(fixTime), noon.GetValue() + 4000000);
  // Guidance took the installed map under the replay: the current position
  // is the one guidance made of the fixes (matched to the map's roads and
  // led ahead, as the map shows it), not the receiver's raw fix.
  CNavigationSys& navigation = Scene()->GetNavigationSys();
  EXPECT_EQ(20, navigation.GetEngineMapId());
  vec2d shown;
  navigation.GetCurrentPositionExact(&shown);
  TNavCoordinates here;
  ASSERT_TRUE(service->GetCurrentPosition(0, here));
  EXPECT_NEAR(shown.y / 100000.0, here.latitude, 1e-9);
  EXPECT_NEAR(shown.x / 100000.0, here.longitude, 1e-9);
  // (within 100 m of the log's first fix, 42.5 N 1 deg 31' E)
  EXPECT_NEAR(42.5, here.latitude, 100.0 / 111320.0);
  EXPECT_NEAR(1.0 + 31.0 / 60.0, here.longitude, 100.0 / 82000.0);
  EXPECT_EQ(0, external.reads);
}

TEST_F(PositionServiceTest, WithoutALogTheHostsSourceFeedsTheEngine) {
  ASSERT_EQ(0, StartCommonUi());
  service = new CTQ7CommonUiPositionService(Manager(), DataRoot().c_str(), &listener);
  // The screens and the bridge hold it by its interface.
  tq7Api::ITQ7CommonUiPositionService& face = *service;
  EXPECT_EQ(1, log().Count("~~~ Real GPS position source"));
  EXPECT_FALSE(face.IsGpsLogActive());
  // No source at all: the defaults, the last known position (none yet).
  EXPECT_EQ(nullptr, face.GetEnginePositionService());
  EXPECT_EQ(tq7Api::IPositionSource::EOutOfService, service->GetStatus());
  EXPECT_EQ(nullptr, static_cast<tq7Api::IPositionSource&>(*service).GetPosition());
  EXPECT_EQ(-1, service->GetUpdateInterval());
  EXPECT_FALSE(service->IsAvailable());
  TNavCoordinates here;
  EXPECT_FALSE(service->GetCurrentPosition(0, here));
  EXPECT_FALSE(face.InitPositionService(nullptr, 0));

  external.state = tq7Api::IPositionSource::EAvailable;
  ASSERT_TRUE(face.InitPositionService(&external, 1));
  EXPECT_FALSE(face.IsGpsLogActive());
  ASSERT_NE(nullptr, face.GetEnginePositionService());
  EXPECT_EQ(tq7Api::IPositionSource::EAvailable, service->GetStatus()) << "the host's source's state";
  EXPECT_EQ(1, external.starts);  // the sensor system switched the feed on
  // The engine's clock stands still between the steps below, and the
  // host's fix carries the time of that clock, as a host's fix does.
  TakeOverWallClock();
  wayline_test::GpsFix l;
  l.latitude = 42.5063;
  l.longitude = 1.5218;
  l.fixTime = l.deviceTime = HeldWallClock();
  l.timeValid = l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
  l.accuracy = 5.0f;
  external.Deliver(l);
  Engine()->GetSensorSys().SensorDataUpdate();
  EXPECT_DOUBLE_EQ(42.5063, Engine()->GetSensorSys().GetLocation().latitude);
  EXPECT_LT(0, external.reads);
  auto* engineService = static_cast<tq7ApiImpl::CPositionService*>(service->GetEnginePositionService());
  EXPECT_EQ(1, engineService->GetEngineValue());
  // A second start from the host keeps its source and flag.
  ASSERT_TRUE(service->InitPositionService(&external, 7));
  EXPECT_EQ(7, engineService->GetEngineValue());
  const int reads = external.reads;
  Engine()->GetSensorSys().SensorDataUpdate();
  EXPECT_LT(reads, external.reads);
  // The host's fixes turn invalid: the sensor system has no fix. Guidance,
  // bound to the installed map under the fix, holds the last fix for 2 s;
  // then its own position falls back to no fix, while the published
  // position goes on as a lost fix (state 3) at the held place until 10 s
  // have passed without a fix, and is invalid (state 4) from then on.
  external.latest.SetValid(false);
  external.last.SetValid(false);
  Engine()->GetSensorSys().SensorDataUpdate();
  EXPECT_EQ(0, Engine()->GetSensorSys().GetLocation().fixValid);
  CNavigationSys& navigation = Scene()->GetNavigationSys();
  EXPECT_EQ(20, navigation.GetEngineMapId());
  const CSmoother& smoother = *navigation.GetSmoother();
  const tq7Api::IPosition& published = engineService->GetPosition();
  struct Step {
    uint64 ms;       // since the last valid fix
    bool held;       // guidance still holds that fix
    bool valid;      // the published position
    int32 state;     // its state (-1: any but the lost-fix states)
  };
  const Step steps[] = {{1000, true, true, -1},  {1900, true, true, -1},   {2500, false, true, 3},
                        {9500, false, true, 3},  {11000, false, false, 4}, {40000, false, false, 4}};
  uint64 at = 0;
  for (const Step& step : steps) {
    wayline_test::FakeClock::Advance(step.ms - at);
    at = step.ms;
    Engine()->GetSensorSys().SensorDataUpdate();
    EXPECT_EQ(step.held, smoother.GetCurrentRecord().fixValid != 0) << step.ms;
    EXPECT_EQ(step.held, smoother.GetLastOutput().fixValid != 0) << step.ms;
    EXPECT_EQ(step.valid, published.IsValid()) << step.ms;
    if (step.state < 0) {
      EXPECT_NE(3, published.GetPositionState()) << step.ms;
      EXPECT_NE(4, published.GetPositionState()) << step.ms;
    } else {
      EXPECT_EQ(step.state, published.GetPositionState()) << step.ms;
    }
    // (at the place guidance made of the fix: on a road within 30 m of it)
    const tq7Api::ICoordinates& c = published.GetQualifiedCoordinates().GetCoordinates();
    EXPECT_NEAR(42.5063, c.GetLatitude(), 30.0 / 111320.0) << step.ms;
    EXPECT_NEAR(1.5218, c.GetLongitude(), 30.0 / 82000.0) << step.ms;
  }
  // Once the host's source goes, the last known position a listener reported.
  tq7ApiImpl::TPositionImpl p;
  p.Coordinates().GetCoordinates().Set(42.5343, 1.5805, 0);
  p.SetValid(true);
  service->UpdateLastKnownPosition(p);
  EXPECT_FALSE(face.InitPositionService(nullptr, 0));
  EXPECT_EQ(nullptr, face.GetEnginePositionService());
  ASSERT_TRUE(service->GetCurrentPosition(0, here));
  EXPECT_DOUBLE_EQ(42.5343, here.latitude);
  EXPECT_DOUBLE_EQ(1.5805, here.longitude);
}

// The last known position through the host's text: restored with its
// course and speed into the scene, a later host location preferred,
// refused texts tried again, an invalid position saved as "".
TEST_F(PositionServiceTest, TheLastKnownPositionThroughTheHostsText) {
  ASSERT_EQ(0, StartCommonUi());  // (the platform's memory and strings)
  CTQ7CommonUiPositionService s(nullptr, "", nullptr);
  TextHost host;
  // Nothing stored, no host location: nothing loaded.
  EXPECT_FALSE(s.GetLastKnownPosition(&host)->IsValid());
  EXPECT_FALSE(CTQ7CommonUiPositionService::Loaded());
  EXPECT_TRUE(s.SaveLastKnownPosition(&host));
  EXPECT_EQ("", host.saved);
  EXPECT_FALSE(s.SaveLastKnownPosition(nullptr));
  EXPECT_EQ(nullptr, s.GetLastKnownPosition(nullptr));

  // Seven tokens, then a token that does not scan: ignored, tried again.
  for (const char* broken : {"42.5;1.5;1;90;1;10;0", "42.5;1.5;1;ninety;1;10;0;1000"}) {
    host.stored = broken;
    EXPECT_FALSE(s.GetLastKnownPosition(&host)->IsValid()) << broken;
    EXPECT_FALSE(CTQ7CommonUiPositionService::Loaded()) << broken;
  }
  host.stored = "42.5063123456;1.5218123456;1;90;1;10;0;1000";
  const tq7Api::IPosition* p = s.GetLastKnownPosition(&host);
  ASSERT_TRUE(p->IsValid());
  EXPECT_TRUE(CTQ7CommonUiPositionService::Loaded());
  // Read in double precision.
  EXPECT_DOUBLE_EQ(42.5063123456, p->GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_DOUBLE_EQ(1.5218123456, p->GetQualifiedCoordinates().GetCoordinates().GetLongitude());
  // The course and speed go to the engine's scene.
  ASSERT_NE(nullptr, Scene());
  EXPECT_TRUE(Scene()->IsHeadingKnown());
  EXPECT_EQ(90.0, Scene()->GetHeading());
  EXPECT_FLOAT_EQ(36.0f, Scene()->GetSpeedKmh());
  // Once per process: a second read does not ask the host.
  const int reads = host.reads;
  s.GetLastKnownPosition(&host);
  EXPECT_EQ(reads, host.reads);
  // Saved with the scene's current heading.
  Scene()->SetHeading(180.0);
  EXPECT_TRUE(s.SaveLastKnownPosition(&host));
  EXPECT_EQ("42.5063123456;1.5218123456;1;180.0000000000;1;10.0000000000;0;1000", host.saved);

  // A host location later than the stored time wins; its accuracy becomes both.
  CTQ7CommonUiPositionService::Loaded() = false;
  CTQ7CommonUiPositionService t(nullptr, "", nullptr);
  t.SetLastKnownLocation(42.5343, 1.5805, 0.0, 12.0, 2000, 1);
  p = t.GetLastKnownPosition(&host);
  ASSERT_TRUE(p->IsValid());
  EXPECT_DOUBLE_EQ(42.5343, p->GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_EQ(12.0, p->GetQualifiedCoordinates().GetHorizontalAccuracy());
  EXPECT_EQ(12.0, p->GetQualifiedCoordinates().GetVerticalAccuracy());
  EXPECT_EQ(1, p->GetPositionState());
  EXPECT_TRUE(p->HasCourse());  // course and speed from the text
  // An earlier host location loses to the text.
  CTQ7CommonUiPositionService::Loaded() = false;
  CTQ7CommonUiPositionService u(nullptr, "", nullptr);
  u.SetLastKnownLocation(42.5343, 1.5805, 0.0, 12.0, 999, 1);
  EXPECT_DOUBLE_EQ(42.5063123456, u.GetLastKnownPosition(&host)->GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  // Empty text with a host location: the host's.
  CTQ7CommonUiPositionService::Loaded() = false;
  host.stored.clear();
  CTQ7CommonUiPositionService w(nullptr, "", nullptr);
  w.SetLastKnownLocation(42.5343, 1.5805, 0.0, 12.0, 999, 1);
  p = w.GetLastKnownPosition(&host);
  ASSERT_TRUE(p->IsValid());
  EXPECT_FALSE(p->HasCourse());
  EXPECT_DOUBLE_EQ(1.5805, p->GetQualifiedCoordinates().GetCoordinates().GetLongitude());
  CTQ7CommonUiPositionService::Loaded() = false;
}

// A real receiver's log replayed as the demonstration log through the
// start's position service: three fixes, the fix lost indoors for a
// while, then fixes again. The last known position the engine reads is
// invalid before the first fix, follows the valid positions the engine
// reports, and keeps the last one after the source stops.
TEST_F(PositionServiceTest, TheLastKnownPositionKeepsTheLastValidFixOfAReplayedLog) {
  SKIP_WITHOUT_SHARED_DATA(std::string(NMEA_DATA_DIR) + "/garmin-10x.log");
  // (The controller first: the start then wires its services.)
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ASSERT_NE(nullptr, controller);
  ASSERT_EQ(0, StartCommonUi());
  auto* positions = dynamic_cast<CTQ7CommonUiPositionService*>(controller->GetPositionService());
  ASSERT_NE(nullptr, positions) << "the start made the position service";
  // No map surface yet (none attached to the controller's settings): the
  // fixes still keep the last known position.
  CTQ7CommonUiPositionListener* heard = controller->GetPositionListener();
  ASSERT_NE(nullptr, heard);
  ASSERT_EQ(nullptr, heard->GetMapService());
  // (Moved onto the Andorra map: guidance reports positions off every map
  // as no position.)
  std::ifstream in(std::string(NMEA_DATA_DIR) + "/garmin-10x.log", std::ios::binary);
  ASSERT_TRUE(in.good());
  std::stringstream log;
  log << in.rdbuf();
  double shiftLat = 0, shiftLon = 0;
  wayline_test::WriteFileText(DataRoot() + "gpsdemo.nmea", MoveLog(log.str(), 42.5063, 1.5218, shiftLat, shiftLon));
  ASSERT_TRUE(positions->InitPositionService(&external, 0));
  ASSERT_TRUE(positions->IsGpsLogActive());
  tq7Api::IPositionSource& engineSide = *positions;
  auto* engineService = static_cast<tq7ApiImpl::CPositionService*>(positions->GetEnginePositionService());
  ASSERT_NE(nullptr, engineService);

  // Before the first fix: a position, not valid; the sensor system has no last fix.
  const tq7Api::IPosition* last = engineSide.GetLastKnownPosition();
  ASSERT_EQ(&positions->LastKnown(), last);
  EXPECT_FALSE(last->IsValid());
  CSensorSys& sensors = Engine()->GetSensorSys();
  vec2d fix;
  EXPECT_FALSE(sensors.GetLastFixPositionExact(&fix));
  // (Guidance takes the sensor system's fixes to the engine position service.)
  ASSERT_TRUE(Scene()->GetNavigationSys().InitGpsAndNav(20));

  // The receiver: 0 before its first fix, 1 fixes, 2 fix lost, 3 fixes
  // again. Guidance bridges the loss with its own positions; the last known
  // position follows every valid position the engine reports.
  int phase = 0, again = 0, lostSteps = 0;
  double validLat = 0, validLon = 0, firstLat = 0, firstLon = 0;
  auto latitude = [](const tq7Api::IPosition& p) { return p.GetQualifiedCoordinates().GetCoordinates().GetLatitude(); };
  auto longitude = [](const tq7Api::IPosition& p) { return p.GetQualifiedCoordinates().GetCoordinates().GetLongitude(); };
  ASSERT_TRUE(TickFor(
      [&] {
        sensors.SensorDataUpdate();
        const tq7Api::IPosition& now = engineService->GetPosition();
        if (now.IsValid() && engineService->GetStatus() == 0) {
          EXPECT_TRUE(last->IsValid());
          EXPECT_EQ(latitude(now), latitude(*last));
          EXPECT_EQ(longitude(now), longitude(*last));
          if (validLat == 0) {
            firstLat = latitude(now);
            firstLon = longitude(now);
          }
          validLat = latitude(now);
          validLon = longitude(now);
        }
        const bool receiver = sensors.GetLocation().fixValid != 0;
        if (receiver && phase == 0) phase = 1;
        if (!receiver && phase == 1) phase = 2;
        if (!receiver && phase == 2) ++lostSteps;
        if (receiver && phase == 2) phase = 3;
        if (receiver && phase == 3) ++again;
        return phase == 3 && again >= 60;
      },
      50, 60000))
      << phase;
  EXPECT_LT(20, lostSteps) << "the receiver had no fix for a while";
  EXPECT_TRUE(heard->WillCentreOnFirstFix()) << "the centring waits for a map";
  // The first position: the log's first fix, matched (within 30 m).
  EXPECT_NEAR(42.5063, firstLat, 30.0 / 111320.0);
  EXPECT_NEAR(1.5218, firstLon, 30.0 / 82000.0);
  EXPECT_EQ(last, engineSide.GetLastKnownPosition());
  ASSERT_TRUE(sensors.GetLastFixPositionExact(&fix));
  EXPECT_DOUBLE_EQ(validLon * 100000.0, fix.x);
  EXPECT_DOUBLE_EQ(validLat * 100000.0, fix.y);

  // The source stops (the log goes, the host gives none): no source at
  // all, and the last known position stays, also as the current one.
  std::remove((DataRoot() + "gpsdemo.nmea").c_str());
  EXPECT_FALSE(positions->InitPositionService(nullptr, 0));
  EXPECT_EQ(nullptr, positions->GetEnginePositionService());
  for (int i = 0; i < 5; ++i) {
    timer.Tick(1000);
    sensors.SensorDataUpdate();
  }
  ASSERT_EQ(last, engineSide.GetLastKnownPosition());
  ASSERT_TRUE(last->IsValid());
  EXPECT_EQ(validLat, latitude(*last));
  EXPECT_EQ(validLon, longitude(*last));
  EXPECT_EQ(last, engineSide.GetPosition());
  // The host keeps it across runs.
  TextHost host;
  EXPECT_TRUE(positions->SaveLastKnownPosition(&host));
  double savedLat = 0, savedLon = 0;
  ASSERT_EQ(2, std::sscanf(host.saved.c_str(), "%lf;%lf;", &savedLat, &savedLon)) << host.saved;
  EXPECT_NEAR(validLat, savedLat, 1e-10);
  EXPECT_NEAR(validLon, savedLon, 1e-10);
}

}  // namespace

namespace {

// The first fix of a receiver's log: the first GPRMC with status "A".
bool FirstActiveFix(const std::string& text, double& lat, double& lon) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 7, "$GPRMC,") != 0) continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, ',');) f.push_back(part);
    if (f.size() < 7 || f[2] != "A") continue;
    auto degrees = [](const std::string& v, int whole) {
      return std::atof(v.substr(0, size_t(whole)).c_str()) + std::atof(v.substr(size_t(whole)).c_str()) / 60.0;
    };
    lat = degrees(f[3], 2) * (f[4] == "S" ? -1 : 1);
    lon = degrees(f[5], 3) * (f[6] == "W" ? -1 : 1);
    return true;
  }
  return false;
}

// A receiver's recorded log (CR LF lines, as the receiver sends them) put
// into the data root is taken by the position service the common UI's start
// made, at the host's next source switch, and its first valid fix reaches
// the engine.
TEST_F(PositionServiceTest, AReceiversLogReplacesTheSourceOfTheStartsPositionService) {
  SKIP_WITHOUT_SHARED_DATA(std::string(NMEA_DATA_DIR) + "/ch-4701.log");
  // The controller exists before the start, as the host makes it: the start
  // gives it its position service.
  ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
  ASSERT_EQ(0, StartCommonUi());
  auto* positions = dynamic_cast<CTQ7CommonUiPositionService*>(CNavInstructionsRenderer::GetInstance()->GetPositionService());
  ASSERT_NE(nullptr, positions) << "the start made the position service";
  EXPECT_FALSE(positions->IsGpsLogActive());
  std::ifstream in(std::string(NMEA_DATA_DIR) + "/ch-4701.log", std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string recorded = buf.str();
  ASSERT_NE(std::string::npos, recorded.find("\r\n")) << "the receiver's own line ends";
  double lat = 0, lon = 0;
  ASSERT_TRUE(FirstActiveFix(recorded, lat, lon));
  wayline_test::WriteFileText(DataRoot() + "gpsdemo.nmea", recorded);
  ASSERT_TRUE(positions->InitPositionService(nullptr, 0));
  EXPECT_TRUE(positions->IsGpsLogActive());
  CSensorSys& sensors = Engine()->GetSensorSys();
  ASSERT_TRUE(TickFor([&] {
    sensors.SensorDataUpdate();
    return sensors.GetLocation().fixValid != 0;
  }));
  // The first valid fix of the log, to the 32-bit coordinates of the fix.
  EXPECT_NEAR(lat, sensors.GetLocation().latitude, 2e-5);
  EXPECT_NEAR(lon, sensors.GetLocation().longitude, 2e-5);
}

using StatusListener = wayline_test::PositionListenerRecorder;

// Fixes handed in by the host the way the Java bridge hands them (a host
// source behind the position service the start made) bind guidance to the
// installed Andorra map under them: the engine's position service reports
// them as valid positions to its listeners, not as "no position".
TEST_F(PositionServiceTest, TheHostsFixesInAndorraAreValidPositionsOnTheInstalledMap) {
  // The root again with a world map whose land round Andorra is Andorra's
  // (the country that names the installed map there).
  const std::string make = "rm -rf '" + root + "' && " + std::string(WAYLINE_MAKE_ROOT) + " '" + root + "' --andorra-world";
  ASSERT_EQ(0, system(make.c_str())) << make;
  for (const std::string& base : {phone, card}) wayline_test::MakeFile(base + "Data/Res/atm_128.stx");
  ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());  // made by the host before the start
  ASSERT_EQ(0, StartCommonUi());
  auto* positions = dynamic_cast<CTQ7CommonUiPositionService*>(CNavInstructionsRenderer::GetInstance()->GetPositionService());
  ASSERT_NE(nullptr, positions);
  external.state = tq7Api::IPositionSource::EAvailable;
  ASSERT_TRUE(positions->InitPositionService(&external, 0));
  tq7Api::IPositionService* engineService = positions->GetEnginePositionService();
  ASSERT_NE(nullptr, engineService);
  StatusListener heard;
  ASSERT_EQ(0, engineService->AddListener(&heard, 250));
  CNavigationSys& navigation = Scene()->GetNavigationSys();
  EXPECT_EQ(-1, navigation.GetEngineMapId()) << "nothing binds guidance before a fix";
  CSensorSys& sensors = Engine()->GetSensorSys();
  // Andorra la Vella, then a few metres east each second.
  int64 t = int64(1554642000) * 1000000;
  int fixes = 0;
  const bool heardValid = TickFor([&] {
    wayline_test::GpsFix l;
    l.latitude = 42.5063;
    l.longitude = 1.5218 + 0.00005 * fixes++;
    l.altitude = 1050.0f;
    l.fixTime = l.deviceTime = t;
    t += 1000000;
    l.timeValid = l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
    l.accuracy = 5.0f;
    l.satellites = 8;
    l.sourceKind = 1;  // the method Java's fixes come with
    l.hasSpeed = l.hasHeading = true;
    l.speed = 4.0f;
    l.heading = 90.0f;
    external.Deliver(l);
    sensors.SensorDataUpdate();
    return heard.valid >= 3;
  });
  EXPECT_TRUE(heardValid) << heard.calls << " reports, the last with status " << heard.last;
  EXPECT_EQ(20, navigation.GetEngineMapId()) << "guidance bound to the map under the fixes";
  EXPECT_FALSE(navigation.IsPositionOffMap());
  EXPECT_TRUE(navigation.HasGpsFix(true));
  engineService->RemoveListener(&heard);
}

using HostFixes = wayline_test::HostFixesListener;

// A drive through Andorra la Vella as a receiver's log: one RMC and one GGA
// sentence a second, eastwards from (42.5063 N, 1.5218 E).
std::string AndorraLaVellaLog() {
  std::string text;
  for (int s = 0; s < 20; ++s) {
    char lon[16], body[128];
    std::snprintf(lon, sizeof lon, "00131.%03d", 308 + s * 3);
    std::snprintf(body, sizeof body, "GPRMC,1000%02d,A,4230.378,N,%s,E,008.0,090.0,150519,,", s, lon);
    text += Line(body);
    std::snprintf(body, sizeof body, "GPGGA,1000%02d,4230.378,N,%s,E,1,08,0.9,1050.0,M,50.0,M,,", s, lon);
    text += Line(body);
  }
  return text;
}

class StartedPositionListenerTest : public PositionServiceTest {
 protected:
  void SetUp() override {
    PositionServiceTest::SetUp();
    if (HasFatalFailure()) return;
    // The root with a world map whose land round Andorra is Andorra's, so
    // that the fixes lie on the installed map.
    const std::string make = "rm -rf '" + root + "' && " + std::string(WAYLINE_MAKE_ROOT) + " '" + root + "' --andorra-world";
    ASSERT_EQ(0, system(make.c_str())) << make;
    for (const std::string& base : {phone, card}) wayline_test::MakeFile(base + "Data/Res/atm_128.stx");
  }
  void TearDown() override {
    // (As the bridge does when it goes: its listener leaves the controller.)
    if (CNavInstructionsRenderer::HasInstance() && CNavInstructionsRenderer::GetInstance()->GetUiListener() == &host)
      CNavInstructionsRenderer::GetInstance()->SetUiListener(nullptr);
    CTQ7CommonUiAugRealController::DestroyInstance();
    PositionServiceTest::TearDown();
  }
  // The start, the bridge's UI listener and main map (the map of the host's
  // screen, attached through the controller's settings store), the
  // demonstration log taken up; the map starts over Encamp. A second call
  // starts the engine again.
  void StartAndReplay() {
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());  // made by the host before the start
    ASSERT_EQ(0, init ? init->Start(true) : StartCommonUi());
    controller = CNavInstructionsRenderer::GetInstance();
    controller->SetUiListener(&host);
    ASSERT_TRUE(gl.ok()) << gl.error();
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick(5);
    map = dynamic_cast<CMapService*>(CTQ7CommonUiAugRealController::GetInstance()->GetMapService());
    ASSERT_NE(nullptr, map);
    ASSERT_TRUE(controller->GetSettings()->AttachMapService(map));
    map->SetCenterEx(encamp, nullptr, nullptr, 40, Cursor(), 0, nullptr);
    positions = dynamic_cast<CTQ7CommonUiPositionService*>(controller->GetPositionService());
    ASSERT_NE(nullptr, positions);
    wayline_test::WriteFileText(DataRoot() + "gpsdemo.nmea", AndorraLaVellaLog());
    ASSERT_TRUE(positions->InitPositionService(nullptr, 0));
    ASSERT_TRUE(positions->IsGpsLogActive());
  }
  void HearFixes(int count) {
    CSensorSys& sensors = Engine()->GetSensorSys();
    ASSERT_TRUE(TickFor([&] {
      sensors.SensorDataUpdate();
      return host.valid >= count;
    })) << host.calls << " fixes heard";
  }
  // The position point of the main map.
  vec2i Cursor() {
    int32 x = 0, y = 0;
    EXPECT_TRUE(CNavInstructionsRenderer::GetInstance()->GetPositionScreenPoint(map, x, y));
    return vec2i(x, y);
  }
  // The map's place under its cursor point (where the position is shown).
  tq7ApiImpl::TCoordinates UnderCursor() {
    tq7ApiImpl::TCoordinates c;
    EXPECT_EQ(0, map->ScreenToWorld(c, Cursor()));
    return c;
  }
  const tq7ApiImpl::TCoordinates encamp{42.5343, 1.5805, 2500};
  CNavInstructionsRenderer* controller = nullptr;
  CMapService* map = nullptr;
  CTQ7CommonUiPositionService* positions = nullptr;
  HostFixes host;
  testing_support::HeadlessGL gl{32, 32};
  wayline_test::HeadlessMapScreen screen{&gl};
};

// The capability: on a first run the started controller's listener brings
// the shown map from Encamp to the first replayed fix once, and passes every
// fix on to the host's UI listener registered after the start.
TEST_F(StartedPositionListenerTest, AFirstRunCentresTheShownMapOnceAtTheFirstReplayedFix) {
  StartAndReplay();
  if (HasFatalFailure()) return;
  CTQ7CommonUiPositionListener* listener = controller->GetPositionListener();
  ASSERT_NE(nullptr, listener);
  EXPECT_EQ(static_cast<tq7Api::IMapService*>(map), listener->GetMapService());
  EXPECT_TRUE(listener->WillCentreOnFirstFix()) << "a new settings file is a first run";
  EXPECT_GT(std::fabs(UnderCursor().GetLongitude() - 1.5218), 0.03);
  HearFixes(1);
  EXPECT_FALSE(listener->WillCentreOnFirstFix());
  EXPECT_EQ(88, map->GetZoomLevel());
  tq7ApiImpl::TCoordinates at = UnderCursor();
  EXPECT_NEAR(42.5063, at.GetLatitude(), 0.0005);
  EXPECT_NEAR(1.5218, at.GetLongitude(), 0.0005);
  // Later fixes (further east) leave the view alone.
  HearFixes(4);
  at = UnderCursor();
  EXPECT_NEAR(42.5063, at.GetLatitude(), 0.0005);
  EXPECT_NEAR(1.5218, at.GetLongitude(), 0.0005);
  EXPECT_EQ(1, log().Count("PositionInfoUpdated pos.isValid = 1"));
}

// After the first run (the map view detached once, which ends it) a
// restarted engine's fixes reach the host but leave the shown map where the
// user had it.
TEST_F(StartedPositionListenerTest, AfterTheFirstRunTheFixesLeaveTheShownMapAlone) {
  ASSERT_EQ(0, StartCommonUi());
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(c->GetSettings()->AttachMapService(init->GetMapService()));
  c->GetSettings()->AttachMapService(nullptr);
  bool firstRun = true;
  ASSERT_TRUE(c->GetSettings()->GetBool(CTQ7CommonUiPositionListener::kFirstRun, firstRun));
  ASSERT_FALSE(firstRun);
  StartAndReplay();
  if (HasFatalFailure()) return;
  EXPECT_FALSE(controller->GetPositionListener()->WillCentreOnFirstFix());
  HearFixes(3);
  const tq7ApiImpl::TCoordinates at = UnderCursor();
  EXPECT_NEAR(encamp.GetLatitude(), at.GetLatitude(), 0.0005);
  EXPECT_NEAR(encamp.GetLongitude(), at.GetLongitude(), 0.0005);
  EXPECT_EQ(0, log().Count("PositionInfoUpdated pos.isValid = 1"));
}

}  // namespace
