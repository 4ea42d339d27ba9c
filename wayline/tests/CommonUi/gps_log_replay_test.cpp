// The recorded Andorra drive replayed into the engine started through the
// common UI: "gpsdemo.nmea" written by the engine's own log writer from the
// Andorra track, found in the data root by the demonstration source, read
// on its thread and handed to the sensor system once a second of the fake
// clock until guidance has a fix; gpsdecode reads the same file alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/Gps/GpsSys.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionSource.h"
#include "OsmMap.h"
#include "Platform/TQ7Time.h"
#include "andorra_drive.h"
#include "support/common_ui_host.h"
#include "support/run_command.h"
#include "support/position_listener_recorder.h"

namespace {

using tq7CommonUi::CommonUiGPSLogSource;
using tq7CommonUi::TGpsLogFix;

using HeardPositions = wayline_test::PositionListenerRecorder;

class GpsLogReplayTest : public wayline_test::CommonUiHost {
 protected:
  void TearDown() override {
    if (service) {
      service->RemoveListener(&heard);
      Manager()->Release(service);
    }
    service = nullptr;
    delete source;
    source = nullptr;
    CommonUiHost::TearDown();
  }
  // The first fixes of the track at 10 m steps, a second apart, 36 km/h.
  std::vector<TQ7::TAdvancedLocation> WriteLog(const std::string& path, int count) {
    std::vector<andorra_drive::Fix> track = andorra_drive::Resample(
        osmmap::TrackPoints(std::string(WAYLINE_OSM_DATA) + "/andorra_for_map_matching.gpx"), 10.0);
    EXPECT_LT(size_t(count), track.size());
    GPSLogGenerator writer(tq7PWString(path.c_str()), 1);
    EXPECT_TRUE(writer.Init());
    std::vector<TQ7::TAdvancedLocation> written;
    tq7PTime t;
    t.FromFields(2019, 4, 7, 13, 0, 0, 0);
    for (int i = 0; i < count && i < int(track.size()); ++i) {
      TQ7::TAdvancedLocation l;
      l.latitude = track[size_t(i)].y / 100000.0;
      l.longitude = track[size_t(i)].x / 100000.0;
      l.altitude = 1050.0f;
      l.fixValid = 1;
      l.satellites = 8;
      l.accuracy = 5.0f;
      l.speed = 10.0f;
      l.speedValid = 1;
      l.heading = float(track[size_t(i)].heading);
      l.headingValid = 1;
      EXPECT_TRUE(writer.AddGPGGA(t, l));
      EXPECT_TRUE(writer.AddGPRMC(t, l));
      written.push_back(l);
      t.SetValue(t.GetValue() + 1000000);
    }
    EXPECT_TRUE(writer.FlushData());
    return written;
  }

  CommonUiGPSLogSource* source = nullptr;
  tq7Api::IPositionService* service = nullptr;
  HeardPositions heard;
};

TEST_F(GpsLogReplayTest, TheAndorraDriveReachesGuidanceOneFixASecond) {
  ASSERT_EQ(0, StartCommonUi());
  ASSERT_NE(nullptr, Engine());
  const std::string folder = DataRoot();
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "gpsdemo.nmea";
  const std::vector<TQ7::TAdvancedLocation> written = WriteLog(path, 30);

  source = new CommonUiGPSLogSource(folder.c_str());
  ASSERT_TRUE(source->HasReader());
  ASSERT_FALSE(source->IsTextLog());
  EXPECT_EQ(1, log().Count("~~~ GPS log position source"));
  source->ResumeReplay();
  // The engine position service over the source: the sensor system reads it.
  ASSERT_EQ(0, Manager()->Produce(service, source));
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AddListener(&heard, 250));
  CSensorSys& sensors = Engine()->GetSensorSys();
  EXPECT_EQ(1, log().Count("Sent notification to enable feeding of sensor(0) required by 2 id owner."));
  EXPECT_EQ(CommonUiGPSLogSource::kRunning, source->GetStatus());  // the sensor system enabled it

  // Guidance over the Andorra map matches the fixes.
  CNavigationSys& navigation = Scene()->GetNavigationSys();
  ASSERT_TRUE(navigation.InitGpsAndNav(20));
  // Each step: host timer ticks, then one engine frame's sensor poll.
  auto frame = [&] { sensors.SensorDataUpdate(); };
  ASSERT_TRUE(TickFor([&] {
    frame();
    return navigation.HasGpsFix(false);
  }));
  // The fixes the sensor system read: in the written order, a second apart.
  std::vector<TGpsLogFix> seen;
  ASSERT_TRUE(TickFor(
      [&] {
        frame();
        TGpsLogFix f = source->TakeNextFix();
        if (seen.empty() || seen.back().fixTime != f.fixTime) seen.push_back(f);
        return seen.size() >= 4;
      },
      250));
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i - 1].fixTime + 1000, seen[i].fixTime) << i;
  tq7PTime first;
  first.FromFields(2019, 4, 7, 13, 0, 0, 0);
  const int64 index = (seen[0].fixTime - first.GetValue() / 1000) / 1000;
  ASSERT_GE(index, 0);
  ASSERT_LT(index + 3, int64(written.size()));
  for (size_t i = 0; i < seen.size(); ++i) {
    const TQ7::TAdvancedLocation& w = written[size_t(index) + i];
    // The writer keeps four decimals of a minute: about 2e-6 degree.
    EXPECT_NEAR(w.latitude, seen[i].latitude, 1e-5) << i;
    EXPECT_NEAR(w.longitude, seen[i].longitude, 1e-5) << i;
    EXPECT_NEAR(10.0, seen[i].speed, 0.06) << i;  // knots with one decimal
    EXPECT_EQ(1, seen[i].fixValid);
  }
  EXPECT_LE(3, heard.valid) << heard.calls;
  uint64 fixTime = 0;
  ASSERT_TRUE(sensors.GetLastFixTime(&fixTime));
  EXPECT_GE(fixTime, uint64(first.GetValue()));

  // gpsdecode reads the same positions from the file.
  const std::string out = wayline_test::RunCommand("gpsdecode < '" + path + "' 2>/dev/null");
  int agreed = 0;
  size_t at = 0;
  while ((at = out.find("\"class\":\"TPV\"", at)) != std::string::npos) {
    size_t end = out.find('\n', at);
    const std::string rec = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t lat = rec.find("\"lat\":"), lon = rec.find("\"lon\":"), t = rec.find("\"time\":\"");
    at = end;
    if (lat == std::string::npos || lon == std::string::npos || t == std::string::npos) continue;
    const int second = std::atoi(rec.c_str() + t + 25);
    const int minute = std::atoi(rec.c_str() + t + 22);
    const size_t i = size_t(minute * 60 + second);
    if (i >= written.size()) continue;
    EXPECT_NEAR(written[i].latitude, std::atof(rec.c_str() + lat + 6), 1e-5) << rec;
    EXPECT_NEAR(written[i].longitude, std::atof(rec.c_str() + lon + 6), 1e-5) << rec;
    ++agreed;
  }
  EXPECT_LE(int(written.size()) - 2, agreed);
}

}  // namespace

namespace {

std::u16string StreetOf(const tq7Api::IPosition* p) {
  const tq7Api::IAddressInfo* a = p ? p->GetAddress() : nullptr;
  if (!a) return u"(no address)";
  return std::u16string(a->GetField(5).GetBuffer(), a->GetField(5).GetLength());
}

// Matched to the Andorra map without a route, the drive names the street it
// is on: in guidance's record, in the instruction and in the street field of
// the position published to the position service's listeners.
TEST_F(GpsLogReplayTest, TheDriveNamesItsStreetWithoutARoute) {
  ASSERT_EQ(0, StartCommonUi());
  const std::string folder = DataRoot();
  ASSERT_FALSE(folder.empty());
  WriteLog(folder + "gpsdemo.nmea", 30);
  source = new CommonUiGPSLogSource(folder.c_str());
  ASSERT_TRUE(source->HasReader());
  source->ResumeReplay();
  ASSERT_EQ(0, Manager()->Produce(service, source));
  ASSERT_EQ(0, service->AddListener(&heard, 250));
  CSensorSys& sensors = Engine()->GetSensorSys();
  CNavigationSys& navigation = Scene()->GetNavigationSys();
  ASSERT_TRUE(navigation.InitGpsAndNav(20));
  const TNavInfo& record = navigation.GetGpsAndNav()->GetEngine()->GetNavInfo();
  ASSERT_TRUE(TickFor(
      [&] {
        sensors.SensorDataUpdate();
        return navigation.HasGpsFix(false) && !record.wszCurrentStreet.IsEmpty();
      },
      100));
  const std::u16string street = u"Carretera General";
  EXPECT_EQ(street, std::u16string(record.wszCurrentStreet.GetString()));
  EXPECT_EQ(street, std::u16string(navigation.GetNavigationInfo()->currentStreet.GetString()));
  EXPECT_EQ(street, StreetOf(&navigation.GetPosition()));
  EXPECT_EQ(street, StreetOf(navigation.GetNavigationInfo()->GetInstructionPosition()));
  EXPECT_EQ(street, StreetOf(&service->GetPosition()));
}

}  // namespace
