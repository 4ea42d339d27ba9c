// The service host over the written Andorra map with a drawn map view (the
// engine's map controller, the current map service), an alarm service of
// the client, positions fed through the position source and the sensor
// system, and persistent landmark stores filled at places of Andorra.
#pragma once
#include <cmath>
#include <vector>

#include "Engine/JSR293/AlarmService.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/TQ7Time.h"
#include "andorra_host.h"
#include "support/fake_position_source.h"
#include "support/sized_gl_context.h"
#include "support/clock_calls.h"

namespace jsr_test {

// A street of Andorra la Vella (Avinguda Meritxell), driven north-east.
constexpr double kLat = 42.50779, kLon = 1.52740;

class LandmarkViewHost : public AndorraHost {
 protected:
  void SetUp() override {
    AndorraHost::SetUp();
    if (HasFatalFailure()) return;
    MakeResourceFiles();
    // The host made the command server itself: its client makes the
    // service, as the services manager's produce asks it to.
    alarm = client().CreateAlarmService();
    ASSERT_NE(nullptr, alarm);
    // A drawn map view: the checks need the engine's map controller.
    view = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(0, view->AttachRenderingArea(&context, 0));
    view->ActivateView();
    ASSERT_NE(nullptr, engine->GetMapController());
    ASSERT_TRUE(scene().SelectMap(kMapId) || scene().GetCurrentMap() != nullptr);
    Now() = int64(1554642000) * 1000000;
    wayline_test::SetNowFunction(&ReadNow);
    engine->GetSensorSys().SetPositionSource(&positions);
  }
  void TearDown() override {
    if (engine) engine->GetSensorSys().SetPositionSource(nullptr);
    wayline_test::SetNowFunction(nullptr);
    if (alarm) client().ReleaseAlarmService(alarm);
    if (view) client().ReleaseMapService(view);
    AndorraHost::TearDown();
  }
  CLandmarkStoreMgr& stores() { return client().GetLandmarkStoreMgr(); }
  CNavigationSys& nav() { return scene().GetNavigationSys(); }
  // A fix at a place, heading north-east (degrees) at 36 km/h, a second
  // after the last, delivered by the position source and taken in by the
  // sensor system.
  void Fix(double lat, double lon, double heading = 45.0) {
    Now() += 1000000;
    positions.Deliver(wayline_test::MovingFix(lat, lon, 10.0f, float(heading), Now()));
    engine->GetSensorSys().SensorDataUpdate();
  }
  static int64& Now() {
    static int64 now = 0;
    return now;
  }
  static int64 ReadNow() { return Now(); }
  // The point metres ahead (and to the right) of the service's position
  // along its heading, with its own distance scales.
  vec2i Ahead(double metres, double right = 0) {
    const vec2i p = alarm->GetPosition();
    const double s = alarm->GetHeadingSin(), c = alarm->GetHeadingCos();
    const double east = metres * s + right * c, north = metres * c - right * s;
    const double unitNorth = 1.112, unitEast = unitNorth * std::cos(kLat * M_PI / 180.0);
    return vec2i(p.x + int32(std::lround(east / unitEast)), p.y + int32(std::lround(north / unitNorth)));
  }
  static CJSRLandmark At(const char16_t* name, const vec2i& p) {
    CJSRLandmark l;
    l.SetName(name);
    l.SetPosition(p.y / 100000.0, p.x / 100000.0);
    return l;
  }
  // A persistent store holding the landmarks; its id.
  int32 Store(const char16_t* name, const std::vector<CJSRLandmark>& landmarks) {
    const int32 id = stores().CreateLandmarkStore(tq7ApiImpl::TStringImpl(name),
                                                  tq7Api::ILandmarkStoreManager::EPublic, -1, nullptr);
    EXPECT_GT(id, 0);
    tq7Api::ILandmarkStore* store = stores().OpenLandmarkStore(id);
    EXPECT_NE(nullptr, store);
    if (!store) return id;
    for (CJSRLandmark l : landmarks) EXPECT_EQ(0, store->AddLandmark(l, -1));
    stores().ReleaseLandmarkStore(store);
    return id;
  }

  CAlarmService* alarm = nullptr;
  CMapService* view = nullptr;
  wayline_test::FakePositionSource positions;
  // The host's surface of 480 x 800 pixels.
  wayline_test::SizedGLContext context;
};

}  // namespace jsr_test
