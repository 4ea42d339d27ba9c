// Positions through the started product: receiver fixes of real NMEA logs
// handed in as the position service's source reach the interface's
// listeners through the sensor and navigation systems; a listener records
// them into a position stream made by the services manager, which the
// manager's replay source plays back at one and four times recorded speed;
// the stream's track is drawn by the map's stream path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/AddressFormatter.h"
#include "Engine/ApiImpl/PositionService.h"
#include "Engine/ApiImpl/PositionStream.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Managers/Engine.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Managers/SceneMgr.h"
#include "Navigation/replay.h"
#include "product_root.h"
#include "support/compass_source.h"
#include "support/fake_position_source.h"
#include "support/position_recorders.h"
#include "support/shared_data.h"
#include "support/clock_calls.h"

namespace apiimpl_test {
namespace {

using intake_test::NmeaLogPath;
using intake_test::Reference;

using Fix = wayline_test::PositionFix;
using wayline_test::FixOf;

using RecordingListener = wayline_test::PositionRecorder;

class PositionProductTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(FillProductRoot(phone));
    ASSERT_TRUE(FillProductRoot(card));
  }
};

// Off every installed map the navigation system publishes its positions
// with status 2 (no position): the service holds each one, and tells its
// listeners nothing while no position comes.
TEST_F(PositionProductTest, ReceiverFixesReachThePositionServiceThroughTheNavigationSystem) {
  SKIP_WITHOUT_SHARED_DATA(NMEA_DATA_DIR);
  ASSERT_EQ(0, StartProduct());
  tq7Api::CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  // The navigation system matches positions once it guides over a map.
  ASSERT_NE(nullptr, WriteAndorraMap(*m));
  ASSERT_TRUE(m->GetEngine()->GetSceneMgr()->GetNavigationSys().InitGpsAndNav(20));
  const char* logs[] = {"haicom-305N.log", "telit-he910.log", "gp-320fw-2019-04-07-coldboot.log", "nl2008u.log",
                        "bu353s4.log"};
  for (const char* name : logs) {
    wayline_test::FakePositionSource source;
    tq7Api::IPositionService* service = nullptr;
    ASSERT_EQ(0, m->Produce(service, &source)) << name;
    ASSERT_NE(nullptr, service);
    EXPECT_TRUE(source.running) << name << ": the sensor system started the source";
    RecordingListener listener;
    ASSERT_EQ(0, service->AddListener(&listener, 1000));
    const std::map<int, Reference> refs = intake_test::ReadReference(NmeaLogPath(std::string(name) + ".chk"));
    ASSERT_FALSE(refs.empty()) << name;
    int compared = 0;
    const CNavigationSys& nav = m->GetEngine()->GetSceneMgr()->GetNavigationSys();
    CSensorSys& sensors = m->GetEngine()->GetSensorSys();
    for (const wayline_test::NmeaFix& f : intake_test::ReadLog(NmeaLogPath(name))) {
      source.Deliver(intake_test::ToLocation(f));
      // One engine frame: the sensor system polls its source, the
      // navigation system matches the fix and fills its position.
      sensors.SensorDataUpdate();
      EXPECT_EQ(2, service->GetStatus()) << name << ": off the map";
      // The service holds the navigation system's position of this frame.
      EXPECT_TRUE(nav.GetPosition().IsEqual(service->GetPosition())) << name << " " << f.timeMs;
      // What the sensor system handed on is the receiver's fix.
      const TQ7::TAdvancedLocation& raw = sensors.GetLocation();
      auto it = refs.find(f.timeMs);
      if (!f.Valid() || it == refs.end()) continue;  // the decoder's first fix comes one epoch later
      const Reference& ref = it->second;
      ++compared;
      EXPECT_NEAR(ref.lat, raw.latitude, 1e-6) << name << " " << f.timeMs;
      EXPECT_NEAR(ref.lon, raw.longitude, 1e-6) << name << " " << f.timeMs;
      if (!std::isnan(ref.altitude)) {
        EXPECT_NEAR(ref.altitude, raw.altitude, 0.01) << name << " " << f.timeMs;
      }
      if (ref.hasTrack) {
        EXPECT_NEAR(ref.speed, raw.speed, 2e-3) << name << " " << f.timeMs;
        EXPECT_NEAR(ref.track, raw.heading, 1e-3) << name << " " << f.timeMs;
      }
    }
    EXPECT_GE(compared + 1, int(refs.size())) << name << ": every decoded fix reached the service";
    EXPECT_TRUE(listener.fixes.empty()) << name << ": no position before and none now";
    EXPECT_EQ(0, service->RemoveListener(&listener));
    m->Release(service);
    EXPECT_EQ(tq7Api::IPositionSource::EOutOfService, m->GetEngine()->GetSensorSys().GetPositionSourceState())
        << name << ": detached";
  }
  EXPECT_EQ(1, Release());
}

TEST_F(PositionProductTest, RecordedStreamReplaysAtOneAndFourTimesRecordedSpeed) {
  SKIP_WITHOUT_SHARED_DATA(NmeaLogPath("haicom-305N.log"));
  ASSERT_EQ(0, StartProduct());
  tq7Api::CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  ASSERT_NE(nullptr, WriteAndorraMap(*m));
  ASSERT_TRUE(m->GetEngine()->GetSceneMgr()->GetNavigationSys().InitGpsAndNav(20));
  const std::string file = phone + "Data/track.asps";
  tq7ApiImpl::TStringImpl path(file.c_str());
  tq7Api::IPositionStream* stream = nullptr;
  ASSERT_EQ(0, m->Produce(stream, path));
  ASSERT_NE(nullptr, stream);

  wayline_test::FakePositionSource source;
  tq7Api::IPositionService* service = nullptr;
  ASSERT_EQ(0, m->Produce(service, &source));
  // Each frame's receiver fix, as the sensor system handed it on, goes
  // into the stream as a position.
  RecordingListener listener;
  listener.stream = stream;
  for (const wayline_test::NmeaFix& f : intake_test::ReadLog(NmeaLogPath("haicom-305N.log"))) {
    source.Deliver(intake_test::ToLocation(f));
    m->GetEngine()->GetSensorSys().SensorDataUpdate();
    tq7ApiImpl::TPositionImpl fix;
    fix.FillFromLocation(m->GetEngine()->GetSensorSys().GetLocation(), 0);
    listener.PositionInfoUpdated(fix, 0);
  }
  m->Release(service);
  ASSERT_GT(listener.written, 10);
  std::vector<Fix> recorded;
  for (const Fix& f : listener.fixes)
    if (f.valid) recorded.push_back(f);
  ASSERT_EQ(int(recorded.size()), listener.written);
  stream->Release();

  // Reopened: the recorded fixes, and the spacing of the receiver.
  ASSERT_EQ(0, m->Produce(stream, path));
  ASSERT_EQ(listener.written, stream->GetCount());
  auto* impl = static_cast<tq7ApiImpl::CPositionStream*>(stream);
  uint32 smallest = 1000;
  for (size_t i = 1; i < recorded.size(); ++i) {
    const int dt = recorded[i].dayMs - recorded[i - 1].dayMs;
    if (dt > 0 && uint32(dt) < smallest) smallest = uint32(dt);
  }
  EXPECT_EQ(smallest, impl->GetInterval()) << "the smallest spacing of the receiver's fixes";
  EXPECT_GT(smallest, 900u);

  // The replay runs on the wall clock: the test's clock from here on.
  wayline_test::SetNowFunction(&wayline_test::FakeClock::ReadSigned);
  for (int factor : {1, 4}) {
    tq7Api::IPositionSourceStream* replay = nullptr;
    ASSERT_EQ(-15, m->Produce(replay, nullptr));
    ASSERT_EQ(0, m->Produce(replay, stream));
    ASSERT_EQ(0, replay->SetSpeedFactor(factor));
    ASSERT_EQ(0, replay->Start(nullptr));
    // Polled every 250 ms of wall-clock time: recorded time runs factor
    // times as fast; each poll answers the last record before the clock.
    const int64 start = tq7ApiImpl::TimeToMicros(stream->GetPosition(0)->GetSourceTime());
    int64 wall = 0;
    size_t next = 0;
    while (next + 1 < recorded.size() && wall < 3600 * 1000) {
      wayline_test::FakeClock::Advance(250);
      wall += 250;
      const tq7Api::IPosition* p = replay->GetPosition();
      ASSERT_NE(nullptr, p);
      const int64 recordedMs = (tq7ApiImpl::TimeToMicros(p->GetSourceTime()) - start) / 1000;
      EXPECT_LT(recordedMs, wall * factor) << factor;
      while (next + 1 < recorded.size() && recorded[next + 1].dayMs - recorded[0].dayMs <= recordedMs) ++next;
      if (next + 1 < recorded.size()) {
        EXPECT_GE(recorded[next + 1].dayMs - recorded[0].dayMs, wall * factor) << factor << ": the last before the clock";
      }
      const Fix got = FixOf(*p);
      EXPECT_EQ(recorded[next].dayMs, got.dayMs) << factor;
      EXPECT_NEAR(recorded[next].lat, got.lat, 1e-7) << factor;
      EXPECT_NEAR(recorded[next].lon, got.lon, 1e-7) << factor;
      EXPECT_NEAR(recorded[next].altitude, got.altitude, 1e-3) << factor;
      EXPECT_NEAR(recorded[next].speed, got.speed, 1e-3) << factor;
    }
    replay->Release();
  }

  // The replay is a position source: handed in as the position service's
  // source, it is what the sensor system polls on every frame.
  {
    tq7Api::IPositionSourceStream* replay = nullptr;
    ASSERT_EQ(0, m->Produce(replay, stream));
    tq7Api::IPositionService* replayed = nullptr;
    ASSERT_EQ(0, m->Produce(replayed, replay));
    CSensorSys& sensors = m->GetEngine()->GetSensorSys();
    // (the feed is on: the frames below read the replay once it runs)
    EXPECT_EQ(tq7Api::IPositionSource::EOutOfService, sensors.GetPositionSourceState()) << "not started";
    ASSERT_EQ(0, replay->Start(nullptr));
    EXPECT_EQ(tq7Api::IPositionSource::EAvailable, sensors.GetPositionSourceState());
    std::vector<int> seen;
    for (int frame = 0; frame < 5; ++frame) {
      wayline_test::FakeClock::Advance(1000);
      sensors.SensorDataUpdate();
      const tq7Api::IPosition* p = replay->GetPosition();  // the clock stood still: the same record
      ASSERT_NE(nullptr, p);
      const Fix got = FixOf(*p);
      seen.push_back(got.dayMs);
      EXPECT_NEAR(got.lat, sensors.GetLocation().latitude, 1e-7) << frame;
      EXPECT_NEAR(got.lon, sensors.GetLocation().longitude, 1e-7) << frame;
      EXPECT_EQ(got.valid, sensors.GetLocation().fixValid != 0) << frame;
    }
    EXPECT_LT(seen.front(), seen.back()) << "the replay moved on with the frames";
    m->Release(replayed);
    EXPECT_EQ(tq7Api::IPositionSource::EOutOfService, sensors.GetPositionSourceState()) << "detached";
    replay->Release();
  }

  wayline_test::SetNowFunction(nullptr);

  // The track through the map's stream path: one segment per hundred fixes.
  {
    CPosStreamPath drawn(impl);
    ASSERT_EQ(0, drawn.Attach());
    EXPECT_EQ((listener.written - 1) / 100 + 1, drawn.GetLinkCount());
    std::vector<vec2i> points;
    ASSERT_TRUE(impl->ReadChunk(0, false, points));
    EXPECT_EQ(vec2i(int32(std::trunc(recorded[0].lon * 1e7)) / 100, int32(std::trunc(recorded[0].lat * 1e7)) / 100),
              points[0]);
  }
  stream->Release();
  EXPECT_EQ(1, Release());
}

using wayline_test::CompassSource;

using wayline_test::CompassRecorder;

tq7Api::TCompassData Reading(double heading, double accuracy) {
  tq7Api::TCompassData d;
  d.heading = heading;
  d.accuracy = accuracy;
  return d;
}

// The manager's compass service: registered with its source when the
// sensor system's compass feed goes on, readings smoothed on the engine's
// timers on their way to the listeners.
TEST_F(PositionProductTest, CompassReadingsReachListenersSmoothed) {
  ASSERT_EQ(0, StartProduct());
  tq7Api::CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  wayline_test::SetNowFunction(&wayline_test::FakeClock::ReadSigned);
  tq7Api::ICompassService* compass = m->GetCompassService();
  ASSERT_NE(nullptr, compass);
  EXPECT_EQ(compass, m->GetCompassService()) << "kept";
  EXPECT_EQ(50, compass->GetUpdateInterval());
  EXPECT_EQ(-15, compass->SetSource(nullptr));
  CompassSource source, other;
  ASSERT_EQ(0, compass->SetSource(&source));
  EXPECT_EQ(nullptr, source.listener) << "not running yet";
  CompassRecorder listener;
  compass->AddListener(&listener);
  compass->AddListener(&listener);
  CSensorSys& sensors = m->GetEngine()->GetSensorSys();
  sensors.SetCompassUser(true, 7);
  ASSERT_NE(nullptr, source.listener) << "the compass feed went on";

  source.listener->CompassDataUpdated(Reading(100, 32768));
  ASSERT_EQ(1u, listener.readings.size()) << "told once, though added twice";
  EXPECT_EQ(100, listener.readings[0].heading);
  EXPECT_EQ(5.0, listener.readings[0].accuracy) << "unknown accuracy";
  source.listener->CompassDataUpdated(Reading(100, 32768));
  EXPECT_EQ(1u, listener.readings.size()) << "the same reading again";

  // A turn of 60 degrees: the smoother rotates on its timer.
  source.listener->CompassDataUpdated(Reading(160, 3));
  EXPECT_EQ(1u, listener.readings.size());
  ASSERT_TRUE(TickUntil([&] { return listener.readings.back().heading == 160; }, 5000));
  EXPECT_GT(listener.readings.size(), 3u) << "in steps";
  for (size_t i = 1; i < listener.readings.size(); ++i) {
    EXPECT_GT(listener.readings[i].heading, listener.readings[i - 1].heading);
    EXPECT_EQ(3.0, listener.readings[i].accuracy);
  }
  EXPECT_EQ(160, compass->GetCompassData().heading);

  source.listener->CompassStatusChanged(0);
  source.listener->CompassStatusChanged(0);
  EXPECT_EQ((std::vector<int32>{0}), listener.statuses);
  EXPECT_EQ(0, compass->GetStatus());
  EXPECT_EQ(-11, compass->RemoveSource(&other));
  sensors.SetCompassUser(false, 7);
  EXPECT_EQ(nullptr, source.listener) << "the compass feed went off";
  EXPECT_EQ(0, compass->RemoveSource(&source));
  compass->RemoveListener(&listener);
  wayline_test::SetNowFunction(nullptr);
  EXPECT_EQ(1, Release());
}

// A source set while the compass feed is on takes the place of the one
// before: that one lets go of the service (it could not be removed any
// more), and the same source set again is registered once.
TEST_F(PositionProductTest, ACompassSourceSetWhileRunningReplacesTheOneBefore) {
  ASSERT_EQ(0, StartProduct());
  tq7Api::CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  tq7Api::ICompassService* compass = m->GetCompassService();
  ASSERT_NE(nullptr, compass);
  CompassSource first, second;
  ASSERT_EQ(0, compass->SetSource(&first));
  CSensorSys& sensors = m->GetEngine()->GetSensorSys();
  sensors.SetCompassUser(true, 7);
  ASSERT_NE(nullptr, first.listener) << "the compass feed went on";
  EXPECT_EQ(0, compass->SetSource(&first));
  EXPECT_EQ(1, first.adds) << "set again while running";
  EXPECT_EQ(0, compass->SetSource(&second));
  EXPECT_EQ(nullptr, first.listener) << "the source before lets go";
  EXPECT_EQ(1, first.removes);
  EXPECT_NE(nullptr, second.listener);
  CompassRecorder listener;
  compass->AddListener(&listener);
  second.listener->CompassDataUpdated(Reading(40, 3));
  EXPECT_EQ(1u, listener.readings.size()) << "the new source reports";
  sensors.SetCompassUser(false, 7);
  EXPECT_EQ(nullptr, second.listener) << "the compass feed went off";
  EXPECT_EQ(1, first.removes) << "the source before is not asked again";
  EXPECT_EQ(0, compass->RemoveSource(&second));
  compass->RemoveListener(&listener);
  EXPECT_EQ(1, Release());
}

}  // namespace
}  // namespace apiimpl_test

namespace apiimpl_test {
namespace {

// Without a country code a landmark's address follows the template of the
// table row the started product's world map gives for its position: the
// test world's lands all carry row 0 (no template: no lines), the sea none
// (the default row); a code always wins.
TEST_F(PositionProductTest, AddressTemplatesFollowTheCountryOfTheWorldMap) {
  ASSERT_EQ(0, StartProduct());
  tq7Api::CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  CWorldData& world = m->GetEngine()->GetSceneMgr()->GetWorldMap().data;
  ASSERT_TRUE(world.IsOpen());
  ASSERT_EQ(0, world.GetCountryAt(vec2i(-370380, 4041680), 0)) << "Madrid";
  ASSERT_EQ(-1, world.GetCountryAt(vec2i(400000, 3950000), 0)) << "the Balearic sea";
  tq7ApiImpl::TAddressFormatter::ResetCountryCache();
  auto landmark = [](double lat, double lon, const char16_t* code) {
    auto l = std::make_unique<CJSRLandmark>();
    l->SetPosition(lat, lon);
    l->Address().Field(5).Assign(u"Calle Mayor");
    l->Address().Field(6).Assign(u"1");
    l->Address().Field(9).Assign(u"Madrid");
    if (code) l->Address().Field(14).Assign(code);
    return l;
  };
  auto lines = [](const CJSRLandmark& l) {
    tq7ApiImpl::TAddressFormatter f(l);
    tq7ApiImpl::TAddressFormatter::TFieldList fields;
    tq7ApiImpl::TAddressFormatter::SelectFields(0, fields);
    f.Format(fields);
    std::vector<std::string> out;
    for (int32 i = 0; i < f.GetLineCount(); ++i) out.push_back(tq7PAString(f.GetLine(i)).GetString());
    return out;
  };
  EXPECT_EQ(std::vector<std::string>(), lines(*landmark(40.4168, -3.7038, nullptr))) << "land of row 0";
  EXPECT_EQ((std::vector<std::string>{"1 Calle Mayor", "Madrid", "", ""}), lines(*landmark(39.5, 4.0, nullptr)))
      << "the sea: the default row";
  EXPECT_EQ((std::vector<std::string>{"Calle Mayor 1", "Madrid", ""}), lines(*landmark(40.4168, -3.7038, u"esp")))
      << "the code";
}

}  // namespace
}  // namespace apiimpl_test
