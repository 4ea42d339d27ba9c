// The navigation control's requests on the engine started through the
// common UI with the written Andorra map: the questions before a start and
// their answers, the stop of a running operation, the route type from the
// settings, the position check, the data-connection question, and the
// starts of guidance and simulation along the chosen route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Extras/WebLBSServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOnlineHelper.h"
#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/Gps/GpsSys.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Sound/Prompt.h"
#include "andorra_drive.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Engine/Managers/Engine.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Platform/Periphery/ApiString.h"
#include <CommonUiListener.h>

#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/Managers/SceneMgr.h"
#include "support/headless_map_screen.h"
#include "testing/egl_headless.h"
#include "Engine/UI/NavInstructionsDisplayStyle.h"
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include "support/display_style_writer.h"
#include "support/position_text_host.h"
#include "support/common_ui_host.h"
#include "support/navigation_questions_recorder.h"
#include "support/recording_speech.h"
#include "support/wwm_writer.h"
#include "online_replies.pb.h"
#include "support/loopback_traffic.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"
#include "support/traffic_writer.h"
#include "support/host_ui_listener.h"
#include "Engine/ApiImpl/Values/TrafficEvent.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Platform/Internet/DownloadManager.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/MapFormat.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include <curl/curl.h>
#include <map>
#include "support/web_page_views.h"
#include "support/recording_overlays.h"
#include "support/brightness_battery_host.h"
#include "support/guidance_event_counter.h"
#include "support/control_progress_recorder.h"
#include "support/connection_status_recorder.h"

namespace {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;

class NavigationRequestsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{6, u"No position"},
                    {280, u"North"},
                    {281, u"East"},
                    {282, u"South"},
                    {283, u"West"},
                    {483, u"Routing failed"},
                    {484, u"No position for routing"},
                    {485, u"No route"},
                    {683, u"minute"},
                    {684, u"minutes"},
                    {685, u"hour"},
                    {686, u"hours"},
                    {813, u"No data connection"},
                    {1080, u"A better route saves %s"},
                    {1081, u"Route recalculated"},
                    {1115, u"Destination on the right"},
                    {1116, u"Destination on the left"},
                    {1117, u"Waypoint on the right"},
                    {1118, u"Waypoint on the left"}});
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    map = apiimpl_test::WriteAndorraMap(*Manager(), true);
    ASSERT_NE(nullptr, map);
    control = dynamic_cast<CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
    ASSERT_NE(nullptr, control);
    ASSERT_TRUE(control->IsInitialized());
    control->SetQuestions(&questions);
    Settings()->SetInt(54, 0);

    Settings()->SetBool(28, false);
  }
  void TearDown() override {
    if (control) {
      control->SetQuestions(nullptr);
      control->ResetQuietly();
    }
    if (places) Manager()->Release(places);
    places = nullptr;
    if (tq7Api::Audio::Prompt* voice = tq7Api::Audio::GetEnginePrompt())
      if (voice->GetTtsPlayer() == &speech) voice->SetTtsPlayer(nullptr);
    CommonUiHost::TearDown();
  }
  CTQ7CommonUiSettings* Settings() { return CNavInstructionsRenderer::GetInstance()->GetSettings(); }
  CQTMapMgr* map = nullptr;
  // The start's first map service, made current.
  CMapService* ShowStartMap() {
    CMapService* shown = dynamic_cast<CMapService*>(init->GetMapService());
    if (shown) shown->SetAsCurrent(0);
    return shown;
  }
  int32 IntSetting(int32 id) {
    int32 v = -1;
    return Settings()->GetInt(id, v) ? v : -1;
  }
  // Whether the step brings the guidance screen up: the screen's layout
  // (setting 59, 2 for guidance) is taken back to the map's first.
  template <typename Step>
  bool ShowsGuidanceScreen(Step step) {
    Settings()->SetInt(59, 0);
    step();
    return IntSetting(59) == 2;
  }

  // The waypoints of the request: Andorra la Vella, then up the valley (or
  // only the destination).
  void SetWaypoints(bool withStart) {
    if (!places) {
      ASSERT_EQ(0, Manager()->Produce(places));
    }
    places->Clear();
    if (withStart) Add("Andorra la Vella", 42.5063, 1.5218);
    if (viaWaypoint) Add("Escaldes-Engordany", 42.5089, 1.5386);
    Add("Canillo", 42.5343, 1.5805);
    ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
  }
  void Add(const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
  // Ticks until the routes of a calculation are offered.
  bool CalculateRoutes() {
    SetWaypoints(true);
    control->StartRouting(false, true);
    return TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; });
  }
  bool Navigating() {
    return TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); });
  }

  // A drive along the calculated Andorra route: the route's points at 12 m a
  // second written as a receiver's log, replayed through the start's
  // position service (the controller's position listener hears it on the
  // shown map) until the engine has a fix; the host speaks through the
  // product's computer voice.
  struct Drive {
    CNavigationService* engineRoutes = nullptr;
    std::vector<andorra_drive::Fix> track;
    // The last sound id of each instruction's prompt (the start's aside).
    std::set<uint16> manoeuvres;
    std::string log;
    tq7CommonUi::CTQ7CommonUiPositionService* positions = nullptr;
    CTQ7CommonUiPositionListener* heard = nullptr;
    tq7CommonUi::CTQ7CommonUiOwnedServices* owned = nullptr;
  };
  void PrepareDrive(Drive& d) {
    CMapService* shown = dynamic_cast<CMapService*>(init->GetMapService());
    ASSERT_NE(nullptr, shown);
    ASSERT_TRUE(CalculateRoutes());
    control->SelectRoute(0);
    const tq7ApiImpl::CRouteImpl* route = control->GetRoutes()->GetRoute(0);
    CNavigationService* engineRoutes = route->GetNavService();
    d.engineRoutes = engineRoutes;
    CRoutingEngine* routing = engineRoutes->GetRouteInstanceData(route->GetRouteId());
    ASSERT_NE(nullptr, routing);
    std::vector<vec2i> line;
    ASSERT_TRUE(engineRoutes->GetRoute(route->GetRouteId())->GetRoutePoints(line, routing->GetPathLinkSize() - 1, 0));
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const vec2i& p : line) points.push_back({p.x, p.y});
    d.track = andorra_drive::Resample(points, 12.0);
    ASSERT_GT(d.track.size(), 200u);
    if (detour) {
      // 1.8 km along the route, then 600 m away from it at a right angle.
      d.track.resize(150);
      const andorra_drive::Fix at = d.track.back();
      const double side = (at.heading + 90.0) * M_PI / 180.0;
      for (int k = 1; k <= 60; ++k) {
        andorra_drive::Fix f;
        f.x = at.x + 10.0 * k * std::sin(side) / andorra_drive::MetresPerUnitEast(at.y);
        f.y = at.y + 10.0 * k * std::cos(side) / andorra_drive::kMetresPerUnitNorth;
        f.heading = std::fmod(at.heading + 90.0, 360.0);
        d.track.push_back(f);
      }
    }
    const std::vector<andorra_drive::Fix>& track = d.track;
    // The manoeuvres of the route: the last sound id of each instruction's
    // prompt (the start's aside).
    std::set<uint16>& manoeuvres = d.manoeuvres;
    for (uint32 i = 1; i < uint32(routing->GetPathSegmentSize()); ++i) {
      tq7std::vector<uint16> ids;
      if (engineRoutes->GetInstructionPromptIds(ids, route->GetRouteId(), i) && ids.size() > 1)
        manoeuvres.insert(ids.back());
    }
    ASSERT_FALSE(manoeuvres.empty());

    // The log: 12 m a second (43 km/h), then a minute standing at the end.
    d.log = DataRoot() + "gpsdemo.nmea";
    const std::string& log = d.log;
    {
      GPSLogGenerator writer(tq7PWString(log.c_str()), 1);
      ASSERT_TRUE(writer.Init());
      tq7PTime t;
      t.FromFields(2019, 4, 7, 13, 0, 0, 0);
      for (size_t i = 0; i < track.size() + 60; ++i) {
        const andorra_drive::Fix& f = track[std::min(i, track.size() - 1)];
        TQ7::TAdvancedLocation l;
        l.latitude = f.y / 100000.0;
        l.longitude = f.x / 100000.0;
        l.altitude = 1100.0f;
        l.fixValid = l.speedValid = l.headingValid = 1;
        l.satellites = 8;
        l.accuracy = 5.0f;
        l.speed = i < track.size() ? 12.0f : 0.0f;
        l.heading = float(f.heading);
        ASSERT_TRUE(writer.AddGPGGA(t, l));
        ASSERT_TRUE(writer.AddGPRMC(t, l));
        t.SetValue(t.GetValue() + 1000000);
      }
      ASSERT_TRUE(writer.FlushData());
    }
    // The start made the position service; it takes the log at the host's
    // next source switch and feeds the engine; the controller's position
    // listener hears it.
    CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
    auto* positions = dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(controller->GetPositionService());
    ASSERT_NE(nullptr, positions) << "the start made the position service";
    EXPECT_FALSE(positions->IsGpsLogActive()) << "no log in the data root at the start";
    CTQ7CommonUiPositionListener* heard = controller->GetPositionListener();
    d.positions = positions;
    d.heard = heard;
    ASSERT_NE(nullptr, heard);
    EXPECT_EQ(heard, positions->GetPositionListener());
    heard->SetMapService(shown);
    ASSERT_TRUE(positions->InitPositionService(nullptr, 0));
    ASSERT_TRUE(positions->IsGpsLogActive());
    CSensorSys& sensors = Engine()->GetSensorSys();
    ASSERT_TRUE(TickFor([&] {
      sensors.SensorDataUpdate();
      return Scene()->GetNavigationSys().HasGpsFix(false);
    }));

    // The host speaks: a computer voice chosen through the engine's
    // settings, the host's speech player given to the UI sound player.
    tq7Api::ICommonSettings* common = Manager()->GetCommonSettings();
    ASSERT_NE(nullptr, common);
    tq7Api::IVoiceList* voices = nullptr;
    ASSERT_EQ(0, common->GetVoices(voices));
    ASSERT_NE(nullptr, voices);
    tq7ApiImpl::TStringImpl speechVoice;
    for (uint32 i = 0; i < voices->GetCount(); ++i)
      if (voices->GetAt(i)->GetType() == tq7Api::IVoice::eComputer) speechVoice.Assign(voices->GetAt(i)->GetPath());
    voices->Release();
    ASSERT_FALSE(speechVoice.IsEmpty()) << "the product's speech voice";
    ASSERT_EQ(0, common->SetVoiceByPath(speechVoice));
    tq7CommonUi::CTQ7CommonUiOwnedServices* owned = tq7CommonUi::CTQ7CommonUiOwnedServices::Of(controller);
    ASSERT_NE(nullptr, owned);
    ASSERT_EQ(0, owned->GetSoundPlayer()->SetPlayer(&speech, tq7Api::ISound::eMimeTts));
    d.owned = owned;
  }
  // Engine frames on the fake clock, each until the replay thread's next
  // fix reached the sensor system (bounded) and the host's speech ended
  // its text, while go() holds; the number of fixes taken (-1 when
  // the replay stalled).
  int DriveWhile(const std::function<bool()>& go, int limit) {
    CSensorSys& sensors = Engine()->GetSensorSys();
    int frames = 0;
    uint64 lastFix = 0;
    sensors.GetLastFixTime(&lastFix);
    while (go() && frames < limit) {
      const bool next = TickFor(
          [&] {
            sensors.SensorDataUpdate();
            uint64 t = 0;
            return !go() || (sensors.GetLastFixTime(&t) && t > lastFix);
          },
          50);
      if (!next) return -1;
      sensors.GetLastFixTime(&lastFix);
      speech.Finish();
      ++frames;
    }
    return frames;
  }

  CTQ7CommonUiNavigation* control = nullptr;
  wayline_test::NavigationQuestionsRecorder questions;
  // The host's speech player (it outlives the UI sound player that holds it).
  wayline_test::RecordingSpeech speech;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  // The request passes a waypoint between start and destination.
  bool viaWaypoint = false;
  // The drive leaves the route on the way.
  bool detour = false;
};

TEST_F(NavigationRequestsTest, TheDisclaimerIsAskedOnceAndARouteIsCalculatedAfterItsAnswer) {
  questions.answers["disclaimer"] = 1;
  ASSERT_TRUE(CalculateRoutes());
  EXPECT_EQ(1, questions.Count("disclaimer"));
  EXPECT_EQ(0, questions.Count("stop0")) << "nothing ran, nothing is stopped";
  EXPECT_TRUE(Settings()->IsOn(28));
  EXPECT_EQ(0, control->GetRouteType()) << "driving mode 0 chooses the fastest route";
  EXPECT_EQ(1, control->GetRouteChoice());
  EXPECT_TRUE(questions.messages.empty());
  EXPECT_GE(questions.voiceRefreshes, 1);
  EXPECT_EQ(1, log().Count("CheckRouteType::NavigationRouteType - used from settings!"));
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionNone, control->GetPendingAction());

  // A second request in the same run: the disclaimer is accepted now.
  ASSERT_TRUE(CalculateRoutes());
  EXPECT_EQ(1, questions.Count("disclaimer"));
  EXPECT_EQ(1, log().Count("CheckDisclaimer::AcceptNavigationDisclaimer - already accepted!"));
}

// The alternatives on the current map service's route layer, the selected
// one orange, and the choice recolours them; guidance shows its route alone.
TEST_F(NavigationRequestsTest, TheOfferedRoutesAreColouredOnTheMapAndAChoiceRecoloursThem) {
  Settings()->SetBool(28, true);
  // The start's first map service is the one shown.
  ASSERT_NE(nullptr, ShowStartMap());
  ASSERT_TRUE(CalculateRoutes());
  tq7Api::IRoutesCollection* layer = control->RouteLayer();
  ASSERT_NE(nullptr, layer) << "the start made a map service";
  const int32 count = control->GetRouteCount();
  ASSERT_EQ(count, layer->GetCount());
  auto check = [&](int32 selected) {
    for (int32 i = 0; i < layer->GetCount(); ++i) {
      // The layer brings the selected route to the front (last).
      const tq7Api::IRoute* shown = layer->GetRoute(i);
      int32 index = -1;
      ASSERT_EQ(1, control->FindRouteIndex(shown, &index));
      const bool on = count == 1 || index == selected;
      EXPECT_EQ(on ? 0xFFFF7200u : 0xFF4B4B4Bu, layer->GetColor1(i)) << index;
      EXPECT_EQ(on ? 0xFFFFDB00u : 0xFFFFFFFFu, layer->GetColor2(i)) << index;
      EXPECT_EQ(0xFF808080u, layer->GetColor3(i)) << index;
    }
  };
  check(0);
  if (count > 1) {
    control->SelectRoute(1);
    EXPECT_EQ(1, control->GetCurrentRouteIndex());
    check(1);
    // The map screen's previous and next route buttons go through the same
    // choice.
    CNavInstructionsRenderer::GetInstance()->SelectPreviousRoute();
    EXPECT_EQ(0, control->GetCurrentRouteIndex());
    check(0);
    CNavInstructionsRenderer::GetInstance()->SelectNextRoute();
    check(1);
  }
  // The drawings of the other routes go; the current one stays, unmarked.
  control->RemoveRouteDrawings(false);
  int32 marked = 7;
  EXPECT_FALSE(control->GetMarkedItem(&marked));
  EXPECT_EQ(-1, marked);
  ASSERT_EQ(1, layer->GetCount());
  int32 left = -1;
  ASSERT_EQ(1, control->FindRouteIndex(layer->GetRoute(0), &left));
  EXPECT_EQ(control->GetCurrentRouteIndex(), left);
  control->RemoveRouteDrawings(true);
  EXPECT_EQ(1, layer->GetCount());
  EXPECT_FALSE(control->GetMarkedItem(&marked));
  EXPECT_EQ(-1, marked);
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  ASSERT_EQ(1, layer->GetCount()) << "the guided route alone";
  EXPECT_EQ(0xFFFF7200u, layer->GetColor1(0));
  control->StopCurrent(false);
  EXPECT_EQ(0, layer->GetCount()) << "the end of guidance clears the layer";
  uint32 fill = 0, border = 0, outline = 0;
  CTQ7CommonUiNavigation::GetRouteColours(false, fill, border, outline, true);
  EXPECT_EQ(0xFF969696u, fill);
}

TEST_F(NavigationRequestsTest, RefusingTheDisclaimerCancelsTheRequest) {
  SetWaypoints(true);
  control->StartRouting(false, true);
  ASSERT_EQ(1, questions.Count("disclaimer"));
  EXPECT_TRUE(control->IsStopPending());
  questions.Answer(0);
  EXPECT_FALSE(control->IsStopPending());
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionNone, control->GetPendingAction());
  EXPECT_EQ(0, control->GetViewMode());
  timer.Tick(1000);
  EXPECT_FALSE(control->IsRouting(false));
  EXPECT_EQ(0, control->GetRouteCount());
  EXPECT_FALSE(Settings()->IsOn(28));
}

TEST_F(NavigationRequestsTest, DrivingModeTwoWaitsForTheDrivingModeScreen) {
  Settings()->SetBool(28, true);
  Settings()->SetInt(54, 2);
  SetWaypoints(true);
  control->StartRouting(false, true);
  EXPECT_EQ(1, questions.drivingModeScreens);
  EXPECT_FALSE(control->IsProceeding());
  timer.Tick(1000);
  timer.Tick(1000);
  EXPECT_EQ(0, control->GetRouteCount()) << "nothing starts before the screen's answer";
  EXPECT_TRUE(control->IsRouting(false));
  // The screen's answer: the shortest route.
  control->SetRouteType(true);
  control->ContinueAfterVoices();
  EXPECT_TRUE(control->IsProceeding());
  EXPECT_EQ(1, control->GetViewMode());
  ASSERT_TRUE(TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; }));
  EXPECT_EQ(1, control->GetRouteType());
}

TEST_F(NavigationRequestsTest, WithoutPositionAndOnlyADestinationNothingIsCalculated) {
  Settings()->SetBool(28, true);
  SetWaypoints(false);
  const int32 trips = control->GetTripCount();
  control->StartRouting(false, true);
  ASSERT_TRUE(TickFor([&] { return !questions.messages.empty(); }));
  ASSERT_EQ(1u, questions.messages.size());
  EXPECT_EQ(-19, questions.messages[0].first);
  EXPECT_EQ("No position", questions.messages[0].second);
  EXPECT_EQ(0, control->GetRouteCount());
  EXPECT_FALSE(control->IsRouting(false));
  EXPECT_EQ(0, control->GetViewMode());
  EXPECT_EQ(trips + 1, control->GetTripCount()) << "the route definition is still stored";
}

// A calculation applies the mute state again as the setting reads it, the
// controller's: a volume the controller was given meanwhile unmutes, so the
// stored "Mute" follows and the stored volume comes back.
TEST_F(NavigationRequestsTest, ACalculationAppliesTheMuteStateTheControllerHas) {
  Settings()->SetBool(28, true);
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(Settings()->SetInt(46, 7));
  ASSERT_TRUE(Settings()->SetBool(1, true));
  ASSERT_EQ(0, controller->GetUiVolume());
  ASSERT_TRUE(Settings()->BoolCell(1));
  ASSERT_EQ(5, controller->SetUiVolume(5));
  ASSERT_TRUE(CalculateRoutes());
  EXPECT_FALSE(Settings()->BoolCell(1)) << "the stored value follows the controller";
  EXPECT_EQ(7, controller->GetUiVolume()) << "the stored volume";
  bool muted = true;
  ASSERT_TRUE(Settings()->GetBool(1, muted));
  EXPECT_FALSE(muted);
  int volume = 0;
  ASSERT_TRUE(Settings()->GetInt(46, volume));
  EXPECT_EQ(7, volume);
}

// The mute setting reads the controller's sound player: silenced by another
// hand it reads muted, given a volume again it reads unmuted, whatever the
// store holds.
TEST_F(NavigationRequestsTest, TheMuteSettingReadsTheControllersVolume) {
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ASSERT_NE(nullptr, controller->GetUiSoundPlayer());
  ASSERT_TRUE(Settings()->SetInt(46, 7));
  ASSERT_TRUE(Settings()->SetBool(1, false));
  struct Case {
    int32 volume;
    bool muted;
  } cases[] = {{0, true}, {5, false}, {0, true}, {9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    ASSERT_EQ(c.volume, controller->SetUiVolume(c.volume));
    bool muted = !c.muted;
    ASSERT_TRUE(Settings()->GetBool(1, muted));
    EXPECT_EQ(c.muted, muted);
    EXPECT_FALSE(Settings()->BoolCell(1)) << "the stored value stays";
  }
}

TEST_F(NavigationRequestsTest, ASecondCalculationDuringOneIsRefusedWhileNavigationStopsIt) {
  Settings()->SetBool(28, true);
  SetWaypoints(true);
  control->StartRouting(false, true);
  ASSERT_TRUE(TickFor([&] { return control->IsRouting(true); }, 1));
  ASSERT_TRUE(control->GetRoutingProgressListener().inProgress);
  // Another calculation: refused with -10, the running one goes on.
  control->StartRouting(false, true);
  ASSERT_EQ(1u, questions.messages.size());
  EXPECT_EQ(-10, questions.messages[0].first);
  EXPECT_TRUE(control->IsRouting(true));
  // Guidance requested meanwhile: the calculation stops without a question.
  control->StartNavigation();
  EXPECT_EQ(0, questions.Count("stop0"));
  EXPECT_EQ(1, log().Count("StopNavigation::ShouldStop(ERouting) - no confirmation is required!"));
  EXPECT_FALSE(control->IsRouting(true));
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionNavigation, control->GetPendingAction());
  EXPECT_TRUE(control->IsNavigating(false));
}

TEST_F(NavigationRequestsTest, GuidanceStartsAlongTheSelectedRouteAndTheStopQuestionDecides) {
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  const int32 count = control->GetRouteCount();
  const int32 chosen = count > 1 ? 1 : 0;
  control->SelectRoute(chosen);
  int32 length = 0, seconds = 0, delay = 0;
  ASSERT_EQ(1, control->GetRouteTotals(&length, &seconds, &delay, nullptr));
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  EXPECT_EQ(1, control->GetRouteCount()) << "the route list holds the guided route";
  int32 guidedLength = 0;
  ASSERT_EQ(1, control->GetRouteTotals(&guidedLength, nullptr, nullptr, nullptr));
  EXPECT_EQ(length, guidedLength);

  // A calculation during guidance asks to stop it; keep running: the
  // request disappears and guidance goes on.
  SetWaypoints(true);
  control->StartRouting(false, true);
  ASSERT_EQ(1, questions.Count("stop2"));
  questions.Answer(0);
  EXPECT_FALSE(control->IsStopPending());
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionNone, control->GetPendingAction());
  timer.Tick(1000);
  EXPECT_TRUE(control->GetNavigationService()->IsNavigationActive());

  // A route setting changed: guidance restarts quietly on 50 ms ticks.
  control->Restart();
  EXPECT_EQ(uint32(CTQ7CommonUiNavigation::kRestartIntervalMs), control->GetRequestInterval());
  EXPECT_TRUE(control->IsProceeding());
  EXPECT_FALSE(control->IsRestarting());
  ASSERT_TRUE(Navigating());
  EXPECT_TRUE(questions.messages.empty()) << "no stop or error message of the interrupted guidance";
  EXPECT_EQ(1, questions.Count("stop2"));

  // Now stop it: the operation ends and the backlight follows 30 s later.
  control->StopCurrent(false);
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive());
  EXPECT_TRUE(control->IsScreenDimmed());
  // The host hears the backlight decided again: with nothing guided the
  // stored mode (while guiding) switches it off.
  wayline_test::HostUiListener lights;
  tq7Api::ITQ7CommonUIListener* before = CNavInstructionsRenderer::GetInstance()->GetUiListener();
  CNavInstructionsRenderer::GetInstance()->SetUiListener(&lights);
  timer.Tick(29000);
  EXPECT_TRUE(control->IsScreenDimmed());
  EXPECT_TRUE(lights.backlight.empty());
  timer.Tick(1500);
  EXPECT_FALSE(control->IsScreenDimmed());
  EXPECT_EQ(std::vector<bool>{false}, lights.backlight);
  CNavInstructionsRenderer::GetInstance()->SetUiListener(before);
}

TEST_F(NavigationRequestsTest, ASimulationRunsAlongTheChosenRoute) {
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  EXPECT_TRUE(control->IsSimulating(true));
  // Simulating: a new simulation asks to stop the running one first.
  control->StartSimulation();
  EXPECT_EQ(1, questions.Count("stop1"));
  EXPECT_EQ(1, log().Count("StopSimulation::ShouldStop(ESimulation) - notification sent!"));
  questions.Answer(1);
  EXPECT_FALSE(control->GetSimulationService()->IsSimulationActive());
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
}

// The backlight decision half a minute after an operation ended is dropped
// when the backlight was decided again in between (here by the controller,
// as when the host's state changes): the host hears one decision only.
TEST_F(NavigationRequestsTest, ABacklightDecisionInTheHalfMinuteReplacesTheDelayedOne) {
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  control->StopCurrent(false);
  ASSERT_FALSE(control->GetSimulationService()->IsSimulationActive());
  ASSERT_TRUE(control->IsScreenDimmed());
  wayline_test::HostUiListener lights;
  tq7Api::ITQ7CommonUIListener* before = CNavInstructionsRenderer::GetInstance()->GetUiListener();
  CNavInstructionsRenderer::GetInstance()->SetUiListener(&lights);
  timer.Tick(10000);
  EXPECT_TRUE(Settings()->UpdateBacklight(1, -1));
  EXPECT_EQ(std::vector<bool>{false}, lights.backlight);
  EXPECT_FALSE(control->IsScreenDimmed());
  timer.Tick(25000);
  EXPECT_EQ(std::vector<bool>{false}, lights.backlight) << "no second decision 30 s after the stop";
  CNavInstructionsRenderer::GetInstance()->SetUiListener(before);
}

// The objects told about guidance hear a calculation that ends with its
// routes, a run that starts and one that stops; once removed, nothing.
TEST_F(NavigationRequestsTest, GuidanceEventListenersHearCalculationsStartsAndStops) {
  wayline_test::GuidanceEventCounter counter, second;
  Settings()->SetBool(28, true);
  control->AddGuidanceEventListener(&counter);
  control->AddGuidanceEventListener(&counter);
  control->AddGuidanceEventListener(&second);
  ASSERT_TRUE(CalculateRoutes());
  EXPECT_EQ(1, counter.told) << "the calculation's end, told once to a listener added twice";
  EXPECT_EQ(1, second.told);
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  const int started = counter.told;
  EXPECT_GE(started, 2) << "the simulation's start";
  control->StopCurrent(false);
  EXPECT_FALSE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_EQ(started + 1, counter.told) << "its stop";
  control->RemoveGuidanceEventListener(&counter);
  ASSERT_TRUE(CalculateRoutes());
  EXPECT_EQ(started + 1, counter.told) << "removed: not told";
  EXPECT_EQ(started + 2, second.told) << "the other still is";
  control->RemoveGuidanceEventListener(&second);
}

// The map views' controller, once it has the screen, hears the guidance
// events on its own (here without its status notices): when a simulation
// starts the map follows the position, and the controller reads that follow
// state again.
TEST_F(NavigationRequestsTest, TheMapViewsControllerHearsASimulationStart) {
  testing_support::HeadlessGL gl{32, 32};
  ASSERT_TRUE(gl.ok()) << gl.error();
  wayline_test::HeadlessMapScreen screen{&gl};
  // (As the scene's first frame does: the controller's services reach the
  // map views' controller.)
  ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->Initialize());
  CTQ7CommonUiAugRealController* views = CTQ7CommonUiAugRealController::GetInstance();
  views->SetScreen(&screen);
  timer.Tick(5);
  CMapService* shown = dynamic_cast<CMapService*>(CStaticData::GetSceneMgr()->GetCurrentMapService());
  ASSERT_NE(nullptr, shown);
  EXPECT_EQ(2, views->GetViewState().followState);
  control->RemoveOperationStatusListener(views);
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  EXPECT_EQ(2, control->GetOperationStatus());
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  EXPECT_EQ(1, control->GetOperationStatus());
  EXPECT_EQ(1, views->GetViewState().followState) << "the start's guidance event was not heard";
  CTQ7CommonUiAugRealController::DestroyInstance();
}

// The map's menu element opens the tool bar and a second tap closes it; a
// long press does neither, and the change from the map to guidance, which
// makes the menu screen anew, closes it.
TEST_F(NavigationRequestsTest, TheMenuElementOpensAndClosesTheToolBar) {
  const std::string menu = wayline_test::StyleElement("EMIMenu", 420, 0, 60, 60);
  for (const std::string& base : {phone, card})
    for (const char* name : {"MapStyle.xml", "StatusStyle.xml", "StatusStyle_AR.xml", "NavigationStyle.xml",
                             "NavigationStyle_AR.xml", "NavigationStyle_StepByStep.xml", "RouteInfoStyle.xml"})
      wayline_test::WriteFileText(base + "Data/Res/" + name, menu);
  // (As the bridge's start does: the UI models' application controller.)
  ApplicationController::createInstance();
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(c->Initialize());
  // The map of the screen, made by the map views' controller.
  testing_support::HeadlessGL gl{32, 32};
  ASSERT_TRUE(gl.ok()) << gl.error();
  wayline_test::HeadlessMapScreen screen{&gl};
  CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
  timer.Tick(5);
  tq7Api::IMapService* shown = CTQ7CommonUiAugRealController::GetInstance()->GetMapService();
  ASSERT_NE(nullptr, shown);
  c->SetDisplayStyleKind(eDSKMap, shown);
  ASSERT_NE(nullptr, c->GetCurrentStyle(shown));
  EXPECT_FALSE(c->IsMenuFlagSet());
  const struct {
    bool longPress;
    bool open;
  } taps[] = {{false, true}, {false, false}, {false, true}, {true, true}};
  for (const auto& tap : taps) {
    EXPECT_TRUE(c->OnLayoutElementTap(cui::EMIMenu, 10, 10, tap.longPress, shown));
    EXPECT_EQ(tap.open, c->IsMenuFlagSet()) << "long press " << tap.longPress;
  }
  c->SetDisplayStyleKind(eDSKNavigation, shown);
  EXPECT_FALSE(c->IsMenuFlagSet()) << "guidance's menu screen comes with the tool bar closed";
  EXPECT_TRUE(c->OnLayoutElementTap(cui::EMIMenu, 10, 10, false, shown));
  EXPECT_TRUE(c->IsMenuFlagSet());
  CTQ7CommonUiAugRealController::DestroyInstance();
  ApplicationController::destroyInstance();
  // (The next test reads its own style files.)
  CDisplayStyleProducer::Release();
}

TEST_F(NavigationRequestsTest, ARunningSimulationTakesTheSpeedSettingAtOnce) {
  Settings()->SetBool(28, true);
  ASSERT_TRUE(Settings()->SetInt(65, 2));
  ASSERT_TRUE(CalculateRoutes());
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  tq7Api::ISimulationService* simulation = control->GetSimulationService();
  EXPECT_EQ(2, simulation->GetSimulationSpeedFactor()) << "the stored speed at the start";
  struct Case {
    int32 set, expected;
  };
  for (const Case& c : {Case{7, 7}, Case{25, 10}, Case{0, 1}}) {
    SCOPED_TRACE(c.set);
    ASSERT_TRUE(Settings()->SetInt(65, c.set));
    EXPECT_EQ(c.expected, IntSetting(65)) << "stored within 1 to 10";
    EXPECT_EQ(c.expected, simulation->GetSimulationSpeedFactor()) << "the simulation goes on at it";
    EXPECT_TRUE(simulation->IsSimulationActive());
  }
}

TEST_F(NavigationRequestsTest, ANewInterfaceLanguageHasTheGuidedRoutesInstructionsReadAgain) {
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  CNavInstructionsRenderer* screen = CNavInstructionsRenderer::GetInstance();
  // The instruction list as the screen's first frame sets it up, empty.
  CUIElements& instructions = screen->GetRouteInstructions();
  ASSERT_TRUE(instructions.CustomInitialization());
  instructions.Reset(true);
  ASSERT_EQ(0, instructions.GetCount());
  ASSERT_TRUE(Settings()->SetAPILanguage(TStringImpl("English")));
  const int32 count = instructions.GetCount();
  ASSERT_GT(count, 2) << "the guided route's instructions in the new language";
  instructions.Select(2);
  ASSERT_TRUE(Settings()->SetAPILanguage(TStringImpl("English")));
  EXPECT_EQ(count, instructions.GetCount());
  EXPECT_EQ(2, instructions.GetSelectedIndex()) << "the selected instruction stays selected";
  tq7Api::ITQ7PoiCategories* pois = nullptr;
  EXPECT_TRUE(Settings()->GetPoiCategories(93, pois)) << "the POI sets are there again";
}

TEST_F(NavigationRequestsTest, TheDataConnectionQuestionIsPutOnceAndAConnectionIssuesTheRequestAgain) {
  Settings()->SetBool(28, true);
  SetWaypoints(true);
  control->OnDataConnectionRequired(true);
  control->OnDataConnectionRequired(true);
  EXPECT_EQ(1, questions.Count("network"));
  EXPECT_EQ(1, log().Count(" ############### CTQ7CommonUiNavigation::OnDataConnectionRequired ###############"));
  EXPECT_EQ(1, log().Count("CTQ7CommonUiNavigation::OnDataConnectionRequired. Still expecting confirmation - "
                           "notification not sent"));
  // Any answer: the no-data dialog, and the routing request waits.
  questions.Answer(0);
  ASSERT_EQ(1u, questions.dialogs.size());
  EXPECT_EQ("No data connection", questions.dialogs[0]);
  EXPECT_TRUE(control->IsStopPending());
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionRouting, control->GetPendingAction());
  EXPECT_FALSE(control->IsProceeding());
  // Still offline: nothing; connected: the request is issued again.
  EXPECT_TRUE(control->GetDataConnectionConfirmation().OnOnlineStatusChanged(false));
  EXPECT_EQ(0, control->GetRouteCount());
  EXPECT_TRUE(control->GetDataConnectionConfirmation().OnOnlineStatusChanged(true));
  EXPECT_FALSE(control->GetDataConnectionConfirmation().awaitingAnswer);
  ASSERT_TRUE(TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; }));
  // Without a host UI listener nobody is asked and nothing waits.
  questions.hostListener = false;
  control->OnDataConnectionRequired(false);
  EXPECT_EQ(1, questions.Count("network"));
  EXPECT_FALSE(control->GetDataConnectionConfirmation().awaitingAnswer);
}

std::string Utf8(const tq7PWString& s) { return std::string(tq7PAString(s.GetString()).GetString()); }

TEST_F(NavigationRequestsTest, DelayAndGainTextsCountWholeMinutesInHoursAndMinutes) {
  struct Case {
    int32 seconds;
    int32 minutes;
    const char* text;
  } cases[] = {{29, 0, "0 minutes"},          {30, 1, "1 minute"},          {89, 1, "1 minute"},
               {90, 2, "2 minutes"},          {3599, 60, "1 hour"},         {3660, 61, "1 hour 1 minute"},
               {5400, 90, "1 hour 30 minutes"}, {7200, 120, "2 hours"},     {7500, 125, "2 hours 5 minutes"}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.minutes, CTQ7CommonUiNavigation::RoundMinutes(c.seconds)) << c.seconds;
    EXPECT_EQ(c.text, Utf8(CTQ7CommonUiNavigation::FormatMinutesText(c.minutes))) << c.seconds;
  }
  struct Delay {
    int32 seconds;
    int64 sinceMs;
    bool layout, announce;
  } delays[] = {{61, 121000, false, true},  {60, 121000, false, false}, {61, 120999, false, false},
                {-61, 121000, false, true}, {0, 0, true, true},          {-60, 500000, false, false}};
  for (const Delay& d : delays)
    EXPECT_EQ(d.announce, CTQ7CommonUiNavigation::ShouldAnnounceDelay(d.seconds, d.sinceMs, d.layout))
        << d.seconds << " after " << d.sinceMs;
}

TEST_F(NavigationRequestsTest, GuidanceCallbacksAnnounceSidesAndHandleErrors) {
  // The side of a reached place, from its description.
  struct Side {
    const char* description;
    bool waypoint;
    int32 string;
  } sides[] = {{"landmark_orientation = left", true, 1118},
               {"landmark_orientation = left", false, 1116},
               {"Shop\nlandmark_orientation = right", true, 1117},
               {"landmark_orientation = right", false, 1115},
               {"landmark_orientation = ahead", true, 0},
               {"landmark_orientation = lefty", false, 0},
               {"no side", true, 0}};
  for (const Side& side : sides)
    EXPECT_EQ(side.string, CTQ7CommonUiNavigation::SideStringId(TStringImpl(side.description), side.waypoint))
        << side.description;

  // The no-data dialog: once while shown, again only 10 s after the last.
  control->ShowNoDataMessage();
  control->ShowNoDataMessage();
  ASSERT_EQ(1u, questions.dialogs.size());
  EXPECT_EQ("No data connection", questions.dialogs[0]);
  control->OnStopped(CTQ7CommonUiNavigation::kActionNavigation);  // the message state is cleared
  control->ShowNoDataMessage();
  EXPECT_EQ(2u, questions.dialogs.size()) << "shown state and time were reset";

  // Errors during guidance: a missing connection becomes the network
  // question, others a message; a restart hides them.
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  tq7Api::INavigationListener& guidance = control->GetNavigationServiceListener();
  control->ShowFinish();
  ASSERT_TRUE(control->IsFinishPending()) << "without a layout the guidance screen waits";
  guidance.NavigationError(-25);
  EXPECT_FALSE(control->IsFinishPending()) << "a missing connection drops the waiting guidance screen";
  EXPECT_EQ(1, questions.Count("network"));
  EXPECT_TRUE(control->IsGuidanceFailed());
  EXPECT_EQ(1, log().Count("NavigationServiceListener::NavigationError  -25"));
  guidance.NavigationError(-24);
  EXPECT_EQ(1, questions.Count("network")) << "one question at a time";
  EXPECT_EQ(1, log().Count("CTQ7CommonUiNavigation::OnDataConnectionRequired. Still expecting confirmation - "
                           "notification not sent"));
  EXPECT_TRUE(questions.messages.empty());
  guidance.NavigationError(-15);
  ASSERT_EQ(1u, questions.messages.size());
  EXPECT_EQ(-15, questions.messages[0].first);
  EXPECT_EQ("Routing failed", questions.messages[0].second);
  EXPECT_EQ(0, guidance.GetBetterRouteMinTimeGain() - 300);
  EXPECT_EQ(1, guidance.IsSoundAllowed());
  Settings()->SetBool(1, true);
  EXPECT_EQ(0, guidance.IsSoundAllowed());
}

// Messages kept during guidance come at its end; a page opens only when it
// is a web page.
TEST_F(NavigationRequestsTest, KeptMessagesComeAtTheEndAndOnlyWebPagesOpen) {
  struct Case {
    const char* title;
    const char* text;
    int yesNo, dialogs, refused;
  } cases[] = {{"News", "javascript:alert(1)", 1, 0, 1},
               {"News", "https://example.org/news", 1, 0, 0},
               {"Only a title", "", 0, 1, 0},
               {"", "file:///data/secret", 0, 0, 1}};
  int refused = 0;
  for (const Case& c : cases) {
    questions.asked.clear();
    questions.dialogs.clear();
    questions.yesNoTitles.clear();
    control->AddPendingMessage(tq7PWString(TStringImpl(c.title).GetBuffer()),
                               tq7PWString(TStringImpl(c.text).GetBuffer()));
    control->AddPendingMessage(tq7PWString(u"second"), tq7PWString());
    control->OnStopped(CTQ7CommonUiNavigation::kActionSimulation);
    EXPECT_EQ(0, control->GetPendingMessageCount()) << "the list is emptied";
    EXPECT_EQ(c.yesNo, int(questions.yesNoTitles.size())) << c.title;
    EXPECT_EQ(c.dialogs, int(questions.dialogs.size())) << c.title;
    if (c.yesNo) questions.Answer(1);
    refused += c.refused;
    EXPECT_EQ(refused, log().Count("CNavInstructionsRenderer::OpenWebView(): not a web page, ignored")) << c.text;
  }
}

TEST_F(NavigationRequestsTest, ABetterRouteWithAnUnknownGainCountsAsAnHour) {
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  const tq7ApiImpl::CRouteImpl* offered = control->GetRoutes()->GetRoute(0);
  control->GetNavigationServiceListener().BetterRouteFound(*offered, 0, 0, -1);
  EXPECT_TRUE(control->HasBetterRoute());
  EXPECT_EQ(3600, control->GetBetterRouteGain());
  control->GetNavigationServiceListener().BetterRouteFound(*offered, 0, 0, 125);
  EXPECT_EQ(125, control->GetBetterRouteGain());

  // The offer handed out as a copy until it is released.
  tq7ApiImpl::CRouteImpl taken;
  int32 gain = 0;
  ASSERT_TRUE(control->GetBetterRoute(&taken, &gain));
  EXPECT_EQ(125, gain);
  EXPECT_EQ(offered->GetRouteId(), taken.GetRouteId());
  EXPECT_EQ(offered->GetLength(), taken.GetLength());
  EXPECT_FALSE(control->GetBetterRoute(nullptr, &gain));
  control->ReleaseBetterRoute();
  EXPECT_FALSE(control->HasBetterRoute());
  gain = -7;
  EXPECT_FALSE(control->GetBetterRoute(&taken, &gain));
  EXPECT_EQ(-7, gain) << "nothing offered, nothing written";
}

// A better route is shown beside the current one for comparison, the offer
// in the selected route's colours; the way back leaves the current route
// alone on the map. With traffic information off nothing is offered.
TEST_F(NavigationRequestsTest, ABetterRouteIsComparedWithTheCurrentOneUnlessTrafficInformationIsOff) {
  Settings()->SetBool(28, true);
  ASSERT_NE(nullptr, ShowStartMap());
  ASSERT_TRUE(CalculateRoutes());
  ASSERT_GE(control->GetRouteCount(), 2) << "Andorra offers alternatives";
  tq7Api::IRoutesCollection* layer = control->RouteLayer();
  ASSERT_NE(nullptr, layer);
  const tq7ApiImpl::CRouteImpl* current = control->GetRoutes()->GetRoute(0);
  const tq7ApiImpl::CRouteImpl* offer = control->GetRoutes()->GetRoute(1);
  auto idAt = [&](int32 i) {
    const auto* r = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(layer->GetRoute(i));
    return r ? r->GetRouteId() : tq7ApiImpl::CRouteImpl::kNoRoute;
  };

  Settings()->SetInt(61, 2);
  control->GetNavigationServiceListener().BetterRouteFound(*offer, 0, 0, 300);
  EXPECT_FALSE(control->HasBetterRoute()) << "traffic information is off";
  EXPECT_FALSE(control->IsBetterRouteShown());

  Settings()->SetInt(61, 1);
  control->GetNavigationServiceListener().BetterRouteFound(*offer, 0, 0, 300);
  ASSERT_TRUE(control->HasBetterRoute());
  EXPECT_TRUE(control->IsBetterRouteShown());
  ASSERT_EQ(2, layer->GetCount());
  for (int32 i = 0; i < 2; ++i) {
    const bool isOffer = idAt(i) == offer->GetRouteId();
    EXPECT_TRUE(isOffer || idAt(i) == current->GetRouteId()) << i;
    EXPECT_EQ(isOffer ? 0xFFFF7200u : 0xFF4B4B4Bu, layer->GetColor1(i)) << i;
  }

  control->ReturnToCurrentRoute();
  EXPECT_FALSE(control->IsBetterRouteShown());
  ASSERT_EQ(1, layer->GetCount());
  EXPECT_EQ(current->GetRouteId(), idAt(0));
  EXPECT_EQ(0xFFFF7200u, layer->GetColor1(0));
  EXPECT_TRUE(control->HasBetterRoute()) << "the offer stays until it is taken or released";
}

using wayline_test::RecordingOverlays;

// Guidance switches the online overlay of its kind on (33280, from the
// online client's list) when its start completes, and again when it ends;
// without that overlay in the list the start asks nothing and the end shows
// the list's first overlay.
TEST_F(NavigationRequestsTest, GuidanceSelectsTheOnlineOverlayOfItsKind) {
  RecordingOverlays overlays;
  OverlaysController::SetInstance(&overlays);
  OverlaysOffboard* client = Engine() ? Engine()->GetOverlaysOffboard() : nullptr;
  ASSERT_NE(nullptr, client);
  auto give = [&](const std::vector<uint16>& ids) {
    auto list = std::make_shared<OverlaysOffboard::TOverlaysList>();
    for (uint16 id : ids) {
      OverlaysOffboard::OverlayInfo info;
      info.id = id;
      list->emplace_back(info);
    }
    client->OnOverlaysListReceived(list, 0);
  };
  give({0x8100, 0x8300});
  EXPECT_FALSE(control->SelectGuidanceOverlay());
  EXPECT_TRUE(overlays.calls.empty());
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  EXPECT_TRUE(overlays.calls.empty()) << "no overlay of the kind at the start";
  control->StopCurrent(false);
  EXPECT_EQ(std::vector<std::string>{"33024 on"}, overlays.calls) << "none remembered: the first at the end";
  EXPECT_FALSE(control->IsGuidanceOverlayShown());

  overlays.calls.clear();
  give({0x8100, 0x8200});
  ASSERT_TRUE(CalculateRoutes());
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  EXPECT_EQ(std::vector<std::string>{"33280 on"}, overlays.calls) << "the start's completion";
  EXPECT_TRUE(control->IsGuidanceOverlayShown());
  control->StopCurrent(false);
  EXPECT_EQ((std::vector<std::string>{"33280 on", "33280 on"}), overlays.calls) << "reselected at the end";
  OverlaysController::SetInstance(nullptr);
}

// The traffic option follows the route kind: walking and shortest routes
// take none; the routing mode of the preferences comes back after a start.
TEST_F(NavigationRequestsTest, TrafficIsUsedForFastestCarRoutesOnly) {
  Settings()->SetBool(28, true);
  struct Case {
    bool vehicle;
    int32 drivingMode;
    bool traffic;
    int32 routeType;
  } cases[] = {{true, 0, true, 0}, {true, 1, false, 1}, {false, 1, false, 0}};
  for (const Case& c : cases) {
    Settings()->SetInt(54, c.drivingMode);
    SetWaypoints(true);
    ASSERT_EQ(1, control->SetRouteWaypoints(places, c.vehicle));
    control->StartRouting(false, true);
    ASSERT_TRUE(TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; }))
        << c.vehicle << " " << c.drivingMode;
    EXPECT_EQ(c.traffic, control->GetUseTraffic()) << c.vehicle << " " << c.drivingMode;
    EXPECT_EQ(c.routeType, control->GetRouteType()) << c.vehicle << " " << c.drivingMode;
    EXPECT_EQ(c.routeType, control->GetRoutePreferences()->GetDrivingMode()) << "written back";
  }
}

// Without a position the location question is put while location access is
// allowed and its dialog is not up.
TEST_F(NavigationRequestsTest, TheLocationQuestionNeedsLocationAccessAndNoOpenDialog) {
  struct Case {
    bool access, dialogUp;
    int asked;
  } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
  for (const Case& c : cases) {
    questions.asked.clear();
    Settings()->SetBool(41, c.access);
    questions.locationDialogShown = c.dialogUp;
    control->PromptForPosition(1);
    EXPECT_EQ(c.asked, questions.Count("location")) << c.access << c.dialogUp;
    EXPECT_EQ(1, control->GetViewMode());
    if (c.asked) {
      questions.Answer(1);
      EXPECT_EQ(1, questions.locationSettingsOpened);
    }
  }
}

// The zoom before a simulation: its end starts the simulation, or brings a
// running simulation's view back; a touch cancels it with the same
// continuation, a stop ends it without.
TEST_F(NavigationRequestsTest, TheZoomBeforeASimulationStartsOrResumesIt) {
  Settings()->SetBool(28, true);
  ASSERT_NE(nullptr, ShowStartMap());
  // The controller's start lays its screen out: the guidance screen can show.
  ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->Initialize());
  ASSERT_TRUE(CalculateRoutes());
  tq7Api::IProgressListener& zoom = control->GetZoomingProgressListener();

  // A stop ends the zoom: nothing follows.
  control->GetZoomingProgressListener().resumeAfterZoom = false;
  zoom.NotifyStart(false);
  EXPECT_TRUE(control->IsZoomInProgress());
  EXPECT_TRUE(control->IsSimulating(true)) << "the zoom counts as the simulation";
  control->StopSimulationZoom();
  EXPECT_FALSE(control->IsZoomInProgress());
  zoom.NotifyComplete(-3, nullptr);
  EXPECT_EQ(1, log().Count("ZoomingProgressListener::NotifyComplete -3"));
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionNone, control->GetPendingAction());

  // Its end starts the simulation.
  zoom.NotifyStart(false);
  zoom.NotifyComplete(0, nullptr);
  EXPECT_FALSE(control->IsZoomInProgress());
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));

  // During the simulation a touch cancels a zoom that resumes its view:
  // the guidance screen comes back at once.
  control->GetZoomingProgressListener().resumeAfterZoom = true;
  zoom.NotifyStart(false);
  EXPECT_TRUE(ShowsGuidanceScreen([&] { control->CancelZoom(); })) << "the guidance layout";
  EXPECT_FALSE(control->IsZoomInProgress());
  EXPECT_TRUE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_FALSE(ShowsGuidanceScreen([&] { control->CancelZoom(); })) << "no zoom: nothing";

  // A zoom the map cannot animate continues at once.
  EXPECT_TRUE(ShowsGuidanceScreen([&] { EXPECT_FALSE(control->StartSimulationZoom(true)); }));
}

// A simulation started from the map goes through the zoom to the route's
// start (this map cannot animate, so the zoom ends at once and requests the
// simulation). While it runs, the scene's camera follows its vehicle, except
// while a better route is compared with the current one over it; the return
// to the current route and the stop follow it again.
TEST_F(NavigationRequestsTest, ASimulationIsFollowedUnlessRoutesAreComparedOverIt) {
  Settings()->SetBool(28, true);
  ASSERT_NE(nullptr, ShowStartMap());
  ASSERT_TRUE(CalculateRoutes());
  ASSERT_GE(control->GetRouteCount(), 2) << "Andorra offers alternatives";
  // The second alternative comes back later as the better route.
  tq7ApiImpl::CRouteImpl offer;
  offer.Assign(*control->GetRoutes()->GetRoute(1));
  control->GetZoomingProgressListener().resumeAfterZoom = true;
  control->StartSimulation();
  EXPECT_FALSE(control->GetZoomingProgressListener().resumeAfterZoom) << "the zoom starts a new simulation";
  EXPECT_FALSE(control->IsZoomInProgress());
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  CSceneMgr* scene = Scene();
  EXPECT_TRUE(scene->IsFollowingVehicle());
  EXPECT_TRUE(scene->IsFollowingHeading());

  Settings()->SetInt(61, 1);
  struct Case {
    const char* end;
    std::function<void()> apply;
  } cases[] = {{"back to the current route", [&] { control->ReturnToCurrentRoute(); }},
               {"the stop", [&] { control->StopCurrent(false); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    ASSERT_TRUE(TickFor([&] { return control->IsSimulating(true); }));
    control->GetSimulationServiceListener().BetterRouteFound(offer, 0, 0, 300);
    ASSERT_TRUE(control->IsBetterRouteShown());
    EXPECT_FALSE(scene->IsFollowingVehicle()) << "the comparison stays where the overview put it";
    EXPECT_TRUE(scene->IsFollowingHeading());
    c.apply();
    EXPECT_TRUE(scene->IsFollowingVehicle());
  }
  EXPECT_FALSE(control->GetSimulationService()->IsSimulationActive());
}

// Taking the better route during a simulation: the service stops the run
// and starts it along the taken route; the stop's report does not end the
// run, so the taken route is the control's current one, drawn in the
// selected colour, the vehicle followed, and a later offer is compared with
// it again.
TEST_F(NavigationRequestsTest, TakingABetterRouteDuringASimulationGoesOnAlongIt) {
  Settings()->SetBool(28, true);
  ASSERT_NE(nullptr, ShowStartMap());
  ASSERT_TRUE(CalculateRoutes());
  ASSERT_GE(control->GetRouteCount(), 2) << "Andorra offers alternatives";
  tq7ApiImpl::CRouteImpl first, offer;
  first.Assign(*control->GetRoutes()->GetRoute(0));
  offer.Assign(*control->GetRoutes()->GetRoute(1));
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  Settings()->SetInt(61, 1);
  control->GetSimulationServiceListener().BetterRouteFound(offer, 0, 0, 300);
  ASSERT_TRUE(control->IsBetterRouteShown());
  ASSERT_TRUE(control->AcceptBetterRoute());
  EXPECT_TRUE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_TRUE(control->IsSimulating(true));
  tq7ApiImpl::CRouteImpl current;
  ASSERT_EQ(1, control->GetCurrentRoute(&current)) << "the taken route is the current one";
  EXPECT_TRUE(current.IsEqual(offer));
  tq7Api::IRoutesCollection* layer = control->RouteLayer();
  ASSERT_NE(nullptr, layer);
  ASSERT_EQ(1, layer->GetCount()) << "the taken route stays drawn";
  EXPECT_EQ(0xFFFF7200u, layer->GetColor1(0));
  EXPECT_TRUE(Scene()->IsFollowingVehicle());
  EXPECT_EQ(0, questions.Count("stop1")) << "nobody is asked";
  control->GetSimulationServiceListener().BetterRouteFound(first, 0, 0, 300);
  EXPECT_TRUE(control->IsBetterRouteShown());
  EXPECT_EQ(2, layer->GetCount()) << "compared with the taken route";
}

// The guidance screen waits for the layout and gives way to the no-data
// message; the simulation view is left at the end of a simulation.
// The camera position at a simulation's start is kept; after the map was
// moved into a free view, the guidance display's return leaves the free
// view and puts the camera back there. A new simulation from the map drops
// the kept view before it starts.
TEST_F(NavigationRequestsTest, ASimulationsViewComesBackAfterTheMapWasMoved) {
  Settings()->SetBool(28, true);
  ASSERT_NE(nullptr, ShowStartMap());
  // The controller's start lays its screen out: the guidance screen can show.
  ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->Initialize());
  // The shown view's camera controller (the engine holds one while a view
  // renders; this map does not render, so the test gives it one).
  ASSERT_EQ(nullptr, Engine()->GetMapController());
  std::unique_ptr<CMapController> view(new CMapController());
  ASSERT_TRUE(view->Init(false));
  Engine()->SetMapController(view.get());
  struct Unset {
    CEngine* engine;
    ~Unset() { engine->SetMapController(nullptr); }
  } unset{Engine()};
  CMapController* camera = Scene()->GetMapController();
  ASSERT_EQ(view.get(), camera);
  EXPECT_FALSE(control->HasSimulationView());
  ASSERT_TRUE(CalculateRoutes());
  control->StartSimulation();
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  ASSERT_TRUE(control->HasSimulationView());
  const vec3i kept = camera->GetCamera().GetPosition();

  // The user drags the map away (Canillo's valley, higher up).
  camera->MoveCameraTo(vec2i(158050, 4253430), 5000.0f, true);
  // and a view change of the map is playing
  const double further[3] = {158550, 5000, 4253430};
  const float down[3] = {1.5707964f, 0, 0};
  ASSERT_EQ(1, camera->StartFlyTo(further, down, false, false));
  ASSERT_TRUE(camera->IsFreeViewMode());
  const vec3i moved = camera->GetCamera().GetPosition();
  ASSERT_FALSE(moved.x == kept.x && moved.z == kept.z);
  EXPECT_TRUE(ShowsGuidanceScreen([&] { control->ResumeGuidance(); })) << "the guidance screen shows";
  EXPECT_FALSE(camera->IsFreeViewMode());
  // back from the moved place: on the kept view, from which the map
  // service shows the simulated vehicle's position
  const vec3i back = camera->GetCamera().GetPosition();
  EXPECT_FALSE(back.x == moved.x && back.z == moved.z);
  EXPECT_EQ(kept.y, back.y);

  // Stopped, the map moved again: a simulation requested directly puts the
  // camera back on the kept view first.
  control->StopCurrent(false);
  ASSERT_FALSE(control->GetSimulationService()->IsSimulationActive());
  EXPECT_TRUE(control->HasSimulationView());
  camera->MoveCameraTo(vec2i(158050, 4253430), 5000.0f, true);
  control->RequestSimulation(false);
  const vec3i reset = camera->GetCamera().GetPosition();
  EXPECT_EQ(kept.x, reset.x);
  EXPECT_EQ(kept.y, reset.y);
  EXPECT_EQ(kept.z, reset.z);
  ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
  control->StopCurrent(false);
  ASSERT_FALSE(control->GetSimulationService()->IsSimulationActive());

  // Started again from the map while a view change plays: the old view
  // goes first.
  ASSERT_EQ(1, camera->StartFlyTo(further, down, false, false));
  ASSERT_TRUE(camera->IsFreeViewMode());
  control->StartSimulation();
  EXPECT_FALSE(control->HasSimulationView());
  EXPECT_FALSE(camera->IsFreeViewMode());
}

TEST_F(NavigationRequestsTest, TheGuidanceScreenWaitsForTheLayoutAndTheNoDataMessage) {
  Settings()->SetInt(59, 0);
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ASSERT_EQ(nullptr, controller->GetNavLayout()) << "the controller has not laid its screen out yet";
  EXPECT_FALSE(ShowsGuidanceScreen([&] { control->ShowFinish(); }));
  EXPECT_TRUE(control->IsFinishPending());
  // The controller's start makes its navigation layout.
  ASSERT_TRUE(controller->Initialize());
  ASSERT_NE(nullptr, controller->GetNavLayout());
  EXPECT_TRUE(ShowsGuidanceScreen([&] { control->ShowFinish(); }));
  EXPECT_FALSE(control->IsFinishPending());
  control->ShowNoDataMessage();
  ASSERT_TRUE(control->IsNoDataMessageShown());
  EXPECT_FALSE(ShowsGuidanceScreen([&] { control->ShowFinish(); })) << "the map alone while the message is up";
  EXPECT_EQ(0, control->GetViewMode());
}

// The map's perspective: guidance switches to 3D (2D on foot); otherwise
// the view setting decides against the current view.
TEST_F(NavigationRequestsTest, TheViewAngleFollowsGuidanceOrTheViewSettings) {
  enum { k2D = CMapServicePreferences::EMVP_2D, k3D = CMapServicePreferences::EMVP_3D };
  struct Case {
    bool guidance, walking;
    int32 current, setting, expected;
  } cases[] = {{true, false, k2D, 0, k3D},  {true, true, k3D, 1, k2D},   {false, false, k2D, 1, k3D},
               {false, false, k3D, 0, k2D}, {false, false, k2D, 0, -1},  {false, false, k3D, 1, -1},
               {false, true, k2D, 1, k3D}};
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, CTQ7CommonUiNavigation::ChooseViewPerspective(c.guidance, c.walking, c.current, c.setting))
        << c.guidance << c.walking << c.current << c.setting;
  // On the shown map (it has no drawing surface here, so its view reads
  // 2D): guidance asks for 3D and says so.
  CMapService* shown = ShowStartMap();
  ASSERT_NE(nullptr, shown);
  // The settings act on that map; their perspective is another one than
  // the view's (a view without a surface stays 2D).
  ASSERT_TRUE(Settings()->AttachMapService(shown));
  Settings()->SetInt(50, 1);
  ASSERT_EQ(1, IntSetting(50));
  ASSERT_EQ(CMapServicePreferences::EMVP_2D, shown->GetPreferences()->GetMapViewPerspective());
  control->RestoreViewAngle(false, true);
  EXPECT_EQ(1, log().Count("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ RestoreViewAngle: "
                           "SetMapViewPerspective(tq7Api::IMapServicePreferences::EMVP_3D)"));
  // The settings take the guidance view's perspective and angle.
  EXPECT_EQ(0, IntSetting(50));
  EXPECT_EQ(shown->GetPreferences()->GetTiltAngle(), IntSetting(51));
  Settings()->AttachMapService(nullptr);
}

// The car kit's suspend answer: guidance stops, its route stays as the only
// one, backlight and screen go off; without guidance nothing happens.
TEST_F(NavigationRequestsTest, SuspendingGuidanceKeepsItsRouteAndSwitchesTheScreenOff) {
  control->SuspendGuidance();
  EXPECT_FALSE(control->IsGuidanceSuspended());
  EXPECT_TRUE(questions.screen.empty());

  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  tq7ApiImpl::CRouteImpl guided;
  ASSERT_EQ(1, control->GetCurrentRoute(&guided));
  // The guidance screen's renderer (made by the start's scene side at the
  // controller's first layout) browsed to a later card.
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  c->UpdateLayout(nullptr, false);
  auto* screen = dynamic_cast<CNavScreenLayoutRenderer*>(c->GetLayoutRenderer());
  ASSERT_NE(nullptr, screen) << "the guidance screen's renderer";
  screen->SetCurrentItem(3);
  control->SuspendGuidance();
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive());
  EXPECT_TRUE(control->IsGuidanceSuspended());
  EXPECT_EQ(0, screen->GetCurrentItem()) << "the screen shows the kept route's first item";
  ASSERT_EQ(1, control->GetRouteCount());
  tq7ApiImpl::CRouteImpl kept;
  ASSERT_EQ(1, control->GetCurrentRoute(&kept));
  EXPECT_EQ(guided.GetLength(), kept.GetLength());
  EXPECT_EQ(std::vector<bool>{false}, questions.backlight);
  EXPECT_EQ(std::vector<bool>{false}, questions.screen);
  EXPECT_NE(nullptr, kept.GetNavService()->GetRouteListener(kept.GetRouteId())) << "its traffic is heard";
  // The resume answer clears the flag; guidance starts again along it.
  control->ClearGuidanceSuspended();
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
}

// The destinations of the guided route as name and details texts, and the
// navigation system's mode.
TEST_F(NavigationRequestsTest, TheGuidedRoutesDestinationsHaveTexts) {
  tq7ApiImpl::TStringImpl name, details;
  EXPECT_EQ(-15, control->GetWaypointTexts(0, &name, &details)) << "no list before guidance";
  EXPECT_EQ(0, control->GetWaypointTextCount());
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  ASSERT_EQ(1, control->GetWaypointTextCount());
  ASSERT_EQ(0, control->GetWaypointTexts(0, &name, &details));
  // The route's waypoint name as the navigation service keeps it (the
  // place's name first).
  EXPECT_EQ(0u, std::u16string(name.GetBuffer()).find(u"Canillo"));
  const std::u16string d = details.GetBuffer();
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(u", ", d.substr(d.size() - 2)) << tq7PAString(tq7PWString(d.c_str())).GetString();
  EXPECT_EQ(-12, control->GetWaypointTexts(1, &name, &details));
  EXPECT_EQ(-12, control->GetWaypointTexts(-1, &name, &details));
  control->StopCurrent(false);
  EXPECT_EQ(-15, control->GetWaypointTexts(0, &name, &details)) << "the list goes with guidance";

  control->SetNavigationSysMode(3);
  EXPECT_EQ(3, Scene()->GetNavigationSys().GetMode());
  control->SetNavigationSysMode(0);
  EXPECT_EQ(0, Scene()->GetNavigationSys().GetMode());
}

using DeviceHost = wayline_test::BrightnessBatteryHost;

// The road classes and link flags of an offered route, read from its path
// links: the Andorra map has roads of classes 0 to 8 only; one link of
// class 9 or 10, or with flag 0x10 (the others' flag cleared), in the
// route's calculation is found; an absent route answers false.
TEST_F(NavigationRequestsTest, AnOfferedRoutesLinksTellItsRoadClassesAndFlags) {
  EXPECT_FALSE(control->RoutePassesLinkClass9Or10(0)) << "no routes yet";
  EXPECT_FALSE(control->RouteHasFlaggedLink(0));
  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  const int32 count = control->GetRouteCount();
  for (int32 i = 0; i < count; ++i) EXPECT_FALSE(control->RoutePassesLinkClass9Or10(i)) << i;
  EXPECT_FALSE(control->RoutePassesLinkClass9Or10(count));
  EXPECT_FALSE(control->RouteHasFlaggedLink(-1));
  EXPECT_FALSE(control->RouteHasFlaggedLink(count));
  const tq7ApiImpl::CRouteImpl* route = control->GetRoutes()->GetRoute(0);
  CRoutingEngine* routing = route->GetNavService()->GetRouteInstanceData(route->GetRouteId());
  ASSERT_NE(nullptr, routing);
  CPathLinkArray& links = routing->GetPathLinkArray();
  ASSERT_GT(links.size(), 10u);
  TLinkPathData& middle = links[links.size() / 2];
  const TLinkPathData kept = middle;
  struct Case {
    uint8 type;
    uint16 flags;
    bool class9Or10, flagged;
  } cases[] = {{uint8((kept.m_nLinkType & 0xF0) | 9), 0x0010, true, true},
               {uint8((kept.m_nLinkType & 0xF0) | 10), 0, true, false},
               {uint8(0xF0 | 8), 0, false, false}};
  for (TLinkPathData& l : links) l.m_nLinkFlags = uint16(l.m_nLinkFlags & ~0x0010);
  for (const Case& c : cases) {
    middle.m_nLinkType = c.type;
    middle.m_nLinkFlags = c.flags;
    EXPECT_EQ(c.class9Or10, control->RoutePassesLinkClass9Or10(0)) << int(c.type);
    EXPECT_EQ(c.flagged, control->RouteHasFlaggedLink(0)) << int(c.type);
  }
  middle = kept;
}

// A place's text: its address, else its coordinates with the hemisphere
// words (the sign in the word, not the number).
TEST_F(NavigationRequestsTest, APlaceIsDescribedByItsAddressElseItsCoordinates) {
  ASSERT_EQ(0, Manager()->Produce(places));
  struct Case {
    double lat, lon;
    const char* street;
    const char* text;
    int32 icon;
  } cases[] = {{42.5063, 1.5218, nullptr, "42.506300 North, 1.521800 East", CTQ7CommonUiNavigation::kCoordinatesIcon},
               {-33.5, -70.25, nullptr, "33.500000 South, 70.250000 West", CTQ7CommonUiNavigation::kCoordinatesIcon},
               {42.5063, 1.5218, "Avinguda Meritxell", "Avinguda Meritxell", CTQ7CommonUiNavigation::kAddressIcon}};
  for (const Case& c : cases) {
    places->Clear();
    Add("Place", c.lat, c.lon);
    tq7Api::ILandmark* l = places->GetAt(0);
    if (c.street) l->GetAddressInfo().SetField(5, TStringImpl(c.street));
    tq7PWString text;
    int32 icon = 0;
    ASSERT_TRUE(CTQ7CommonUiNavigation::DescribeLocation(*l, text, icon));
    EXPECT_STREQ(c.text, tq7PAString(text).GetString());
    EXPECT_EQ(c.icon, icon);
  }
}

// Traffic on a route: a closure counts an hour once, other events their
// delay; a change is announced only during guidance.
TEST_F(NavigationRequestsTest, TrafficDelaysCountClosuresOnceAndAreHeardDuringGuidance) {
  struct Event {
    uint8 type;
    int32 delay;
  };
  struct Case {
    std::vector<Event> events;
    int32 seconds;
  } cases[] = {{{}, 0},
               {{{0, 120}, {2, 45}}, 165},
               {{{1, 0}, {1, 0}, {0, 30}}, 3630},
               {{{0, -1}, {0, 90}}, 90}};
  for (const Case& c : cases) {
    TRouteInstance::TTrafficEvents list;
    for (const Event& e : c.events) {
      tq7ApiImpl::CTrafficEventImpl* item = static_cast<tq7ApiImpl::CTrafficEventImpl*>(list.AddNew());
      ASSERT_NE(nullptr, item);
      TRouteTrafficEvent walked;
      walked.type = uint32(e.type);
      walked.delay = e.delay;
      item->SetRouteEvent(walked, 0);
    }
    EXPECT_EQ(c.seconds, CTQ7CommonUiNavigation::SumTrafficDelay(list)) << c.events.size();
  }

  Settings()->SetBool(28, true);
  ASSERT_TRUE(CalculateRoutes());
  EXPECT_FALSE(control->OnRouteTrafficChanged(false, 600)) << "nothing runs";
  // Every offered route is heard; its report reaches the control.
  const tq7ApiImpl::CRouteImpl* offered = control->GetRoutes()->GetRoute(0);
  tq7Api::IRouteListener* heard = offered->GetNavService()->GetRouteListener(offered->GetRouteId());
  ASSERT_NE(nullptr, heard);
  EXPECT_TRUE(heard->RouteTrafficEventsUpdated(90));
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  int32 delay = -1;
  ASSERT_EQ(1, control->GetRouteTotals(nullptr, nullptr, &delay, nullptr));
  EXPECT_EQ(0, delay) << "no traffic on the Andorra map";
  control->RequestDelayAnnouncement();
  EXPECT_FALSE(control->OnRouteTrafficChanged(false, 600)) << "no delay: nothing to announce";
  EXPECT_TRUE(questions.spoken.empty());
}

using wayline_test::PositionTextHost;

// The calculated route driven as a GPS log: "gpsdemo.nmea" written along
// the route by the engine's log writer and taken by the common UI's position
// service (made at the start) at the host's next source switch, replayed on
// its thread one fix a second into the engine; the guidance the control
// started follows it and hands every spoken instruction to the controller's
// instruction player, which speaks it through the UI sound player to the
// host's speech player: the turns on the way, the destination last. The
// host's battery reports start with guidance and end at the arrival, where
// the screen's own brightness comes back and the control tidies up; the last fix survives a restart as the
// last known position.
TEST_F(NavigationRequestsTest, AReplayedDriveAlongTheRouteIsGuidedAndSpeaksItsTurns) {
  Settings()->SetBool(28, true);
  // (The controller's store outlives a test: a muted voice speaks nothing.)
  Settings()->SetBool(1, false);
  CMapService* shown = ShowStartMap();
  ASSERT_NE(nullptr, shown);
  Drive drive;
  ASSERT_NO_FATAL_FAILURE(PrepareDrive(drive));
  CNavigationService* engineRoutes = drive.engineRoutes;
  const std::vector<andorra_drive::Fix>& track = drive.track;
  const std::set<uint16>& manoeuvres = drive.manoeuvres;
  const std::string& log = drive.log;
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  auto* positions = drive.positions;
  CTQ7CommonUiPositionListener* heard = drive.heard;
  CSensorSys& sensors = Engine()->GetSensorSys();
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = drive.owned;

  // The host's screen and battery.
  DeviceHost device;
  controller->SetCommonUiListener(&device);
  controller->SetUiListener(&device);

  // Guidance speaks while the engine's map service is a guidance view (view
  // mode 1 or 4): the controller made the start's shown map the engine's
  // when it started rendering.
  ASSERT_EQ(shown, CStaticData::GetMapService());
  ASSERT_TRUE(shown->viewMode == 1 || shown->viewMode == 4);

  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  // The start along the calculated route completed: the host reports the
  // battery and guidance takes the screen's brightness.
  EXPECT_EQ(std::vector<int32>{1}, device.battery);
  ASSERT_EQ(1u, device.brightness.size());
  EXPECT_GT(device.brightness[0].first, 0);
  EXPECT_EQ(4.0f, device.brightness[0].second);
  const int32 fixesBefore = control->fixUpdates;
  // The drive: engine frames on the fake clock until guidance ends at the
  // destination (each fix a second, the frames four times as often). Each
  // step waits (bounded) until the replay thread's next fix reached the
  // sensor system; the host's speech ends every text within the second.
  int frames = 0;
  const int limit = int(track.size() + 60);
  uint64 lastFix = 0;
  sensors.GetLastFixTime(&lastFix);
  while (control->GetNavigationService()->IsNavigationActive() && frames < limit) {
    ASSERT_TRUE(TickFor(
        [&] {
          sensors.SensorDataUpdate();
          uint64 t = 0;
          return !control->GetNavigationService()->IsNavigationActive() ||
                 (sensors.GetLastFixTime(&t) && t > lastFix);
        },
        50))
        << frames;
    sensors.GetLastFixTime(&lastFix);
    speech.Finish();
    ++frames;
  }
  ASSERT_TRUE(TickFor([&] {
    speech.Finish();
    return !owned->GetSoundPlayer()->IsPlaying();
  }));
  heard->SetMapService(nullptr);
  controller->SetUiListener(nullptr);
  controller->SetCommonUiListener(nullptr);

  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive()) << "arrived after " << frames << " frames";
  // At the arrival the host's battery reports end and the screen's own
  // brightness comes back.
  ASSERT_FALSE(device.battery.empty());
  EXPECT_EQ(-1, device.battery.back());
  ASSERT_FALSE(device.brightness.empty());
  EXPECT_EQ(-1, device.brightness.back().first);
  EXPECT_EQ(4.0f, device.brightness.back().second);
  EXPECT_GT(frames, int(track.size()) * 3 / 4) << "the drive took the log's time";
  EXPECT_FALSE(control->IsNavigating(false));
  EXPECT_EQ(0, control->GetRouteCount()) << "the arrival tidied the routes up";
  EXPECT_TRUE(control->IsScreenDimmed()) << "the backlight follows half a minute later";
  EXPECT_GT(control->fixUpdates - fixesBefore, int32(track.size())) << "the listener heard the drive";
  EXPECT_TRUE(control->lastFixState);
  // Every instruction of guidance reached the control and was spoken, in
  // words of the voice; the turns on the way, the destination last.
  const int32 instructions = engineRoutes->GetInstructionCount();
  EXPECT_EQ(instructions, control->GetLastInstruction());
  ASSERT_EQ(size_t(instructions), speech.lists.size()) << "one spoken text list per instruction";
  tq7Api::Audio::Prompt* voice = Engine()->GetJSRServer()->GetAudio();
  auto words = [voice](uint16 id) { return std::string(tq7PAString(voice->GetSoundText(id)).GetString()); };
  std::set<uint16> announced;
  for (const std::string& spoken : speech.lists) {
    EXPECT_FALSE(spoken.empty());
    for (uint16 id : manoeuvres)
      if (spoken.find(words(id)) != std::string::npos) announced.insert(id);
  }
  EXPECT_GE(announced.size(), 3u) << testing::PrintToString(speech.lists);
  EXPECT_GE(announced.size() * 3, manoeuvres.size()) << "the route's manoeuvres were announced";
  EXPECT_EQ(0u, speech.lists.back().find(words(6))) << "the destination last: " << speech.lists.back();
  EXPECT_EQ(std::string::npos, speech.lists.front().find(words(6)));
  if (std::getenv("WAYLINE_DEMO"))
    for (const std::string& w : speech.lists) std::printf("replayed drive spoke: %s\n", w.c_str());

  // The last fix is the last known position: the host keeps it as
  // text when the application goes to the background, and after a restart
  // (a new engine, a new process's load flag, no log) the start reads it
  // back as the current position.
  PositionTextHost host;
  controller->SetUiListener(&host);
  ASSERT_TRUE(positions->LastKnown().IsValid());
  const tq7Api::ICoordinates& last = positions->LastKnown().GetQualifiedCoordinates().GetCoordinates();
  const double latitude = last.GetLatitude(), longitude = last.GetLongitude();
  // (A fix of the drive: the replay goes on after the arrival, and wraps.)
  double nearest = 1e9;
  for (const andorra_drive::Fix& f : track)
    nearest = std::min(nearest, std::hypot(f.y / 100000.0 - latitude, f.x / 100000.0 - longitude));
  EXPECT_LT(nearest, 1e-4) << latitude << " " << longitude;
  controller->OnEnterBackground();
  ASSERT_EQ(1, host.saves);
  double savedLat = 0, savedLon = 0;
  ASSERT_EQ(2, std::sscanf(host.saved.c_str(), "%lf;%lf;", &savedLat, &savedLon)) << host.saved;
  EXPECT_NEAR(latitude, savedLat, 1e-10);
  EXPECT_NEAR(longitude, savedLon, 1e-10);
  std::remove(log.c_str());
  host.stored = host.saved;
  tq7CommonUi::CTQ7CommonUiPositionService::Loaded() = false;
  const int reads = host.reads;
  const bool restarted = init->Start(true) == 0;
  tq7CommonUi::CTQ7CommonUiPositionService::Loaded() = false;
  controller->SetUiListener(nullptr);
  ASSERT_TRUE(restarted);
  positions = dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(controller->GetPositionService());
  ASSERT_NE(nullptr, positions) << "the new start made it again";
  EXPECT_FALSE(positions->IsGpsLogActive());
  EXPECT_LT(reads, host.reads) << "the start asked the host";
  TNavCoordinates here;
  ASSERT_TRUE(positions->GetCurrentPosition(0, here));
  EXPECT_NEAR(latitude, here.latitude, 1e-10);
  EXPECT_NEAR(longitude, here.longitude, 1e-10);
}

// Guidance suspended on the way (the car holder left, the car standing)
// keeps its route; the resume question's yes starts it again along that
// route and the drive's prompts go on to the destination. The guidance
// display comes back after the route overview: the overview closes and the
// guidance screen shows.
TEST_F(NavigationRequestsTest, ASuspendedGuidanceResumesAlongItsRouteAndGoesOnSpeaking) {
  Settings()->SetBool(28, true);
  Settings()->SetBool(1, false);
  CMapService* shown = ShowStartMap();
  ASSERT_NE(nullptr, shown);
  // The controller's start lays its screen out: the guidance screen can show.
  ASSERT_TRUE(CNavInstructionsRenderer::GetInstance()->Initialize());
  Drive drive;
  ASSERT_NO_FATAL_FAILURE(PrepareDrive(drive));
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  tq7ApiImpl::CRouteImpl guided;
  ASSERT_EQ(1, control->GetCurrentRoute(&guided));

  // The overview: the guidance display comes back.
  ASSERT_EQ(1, control->ShowRouteOverview());
  EXPECT_TRUE(control->IsRouteOverviewShown());
  EXPECT_TRUE(ShowsGuidanceScreen([&] { control->ResumeGuidance(); })) << "the guidance screen shows";
  EXPECT_FALSE(control->IsRouteOverviewShown());
  EXPECT_EQ(1, control->GetViewMode());

  // On the way until the first turn is spoken.
  auto spoken = [&] { return speech.lists.size(); };
  ASSERT_GT(DriveWhile([&] { return spoken() < 2; }, int(drive.track.size())), 0);
  ASSERT_GE(spoken(), 2u);

  // Suspended: no guidance, nothing spoken while the car stands; the
  // display's return does nothing now.
  control->SuspendGuidance();
  ASSERT_TRUE(control->IsGuidanceSuspended());
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive());
  const size_t heardWhileSuspended = spoken();
  EXPECT_FALSE(ShowsGuidanceScreen([&] { control->ResumeGuidance(); }));
  ASSERT_GT(DriveWhile([] { return true; }, 5), 0);
  EXPECT_EQ(heardWhileSuspended, spoken());

  // The screen comes on: the resume question, answered yes (the host's
  // view would close it).
  ResumeNavigationDialog* question = ResumeNavigationDialog::create();
  ASSERT_NE(nullptr, question);
  question->didPushButton(ResumeNavigationDialog::kYesButton);
  question->destroy();
  EXPECT_FALSE(control->IsGuidanceSuspended());
  ASSERT_TRUE(Navigating());
  tq7ApiImpl::CRouteImpl resumed;
  ASSERT_EQ(1, control->GetCurrentRoute(&resumed));
  EXPECT_EQ(guided.GetLength(), resumed.GetLength()) << "along the kept route";
  EXPECT_NE(nullptr, resumed.GetNavService()->GetRouteListener(resumed.GetRouteId())) << "its traffic is heard";

  // The rest of the drive: prompts go on, the destination last.
  const int frames = DriveWhile([&] { return control->GetNavigationService()->IsNavigationActive(); },
                                int(drive.track.size() + 60));
  ASSERT_GT(frames, 0);
  ASSERT_TRUE(TickFor([&] {
    speech.Finish();
    return !drive.owned->GetSoundPlayer()->IsPlaying();
  }));
  drive.heard->SetMapService(nullptr);
  std::remove(drive.log.c_str());
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive()) << "arrived after " << frames << " frames";
  ASSERT_GT(spoken(), heardWhileSuspended + 1) << testing::PrintToString(speech.lists);
  tq7Api::Audio::Prompt* voice = Engine()->GetJSRServer()->GetAudio();
  const std::string destination(tq7PAString(voice->GetSoundText(6)).GetString());
  EXPECT_EQ(0u, speech.lists.back().find(destination)) << "the destination last: " << speech.lists.back();
}

// The account's notifications along the replayed drive, heard by the
// controller's online helper on its navigation listener proxy: the
// immediate one opens as the list arrives, the waypoint's when guidance
// passes the waypoint, the destination's on arrival; the host opens each
// page once.
TEST_F(NavigationRequestsTest, TheAccountsNotificationsOpenAtOnceAtTheWaypointAndOnArrival) {
  Settings()->SetBool(28, true);
  Settings()->SetBool(1, false);
  CMapService* shown = ShowStartMap();
  ASSERT_NE(nullptr, shown);
  viaWaypoint = true;
  Drive drive;
  ASSERT_NO_FATAL_FAILURE(PrepareDrive(drive));
  wayline_test::WebPageViews host;
  mvc::SetViewFactory(&host);
  tq7CommonUi::CTQ7CommonUiOnlineHelper* helper = drive.owned->GetOnlineHelper();
  ASSERT_NE(nullptr, helper);
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  drive.owned->GetNetworkProvider()->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi,
                                                               tq7Api::INetworkListener::eNoProxy, nullptr, 0);

  const std::string now = "https://site.test/now", waypoint = "https://site.test/waypoint",
                    arrival = "https://site.test/arrival";
  weblbs::NotificationList list;
  for (const auto& n : {std::make_pair(2u, waypoint), std::make_pair(3u, arrival), std::make_pair(1u, now)}) {
    tq7Api::WebLBS::INotification* added = list.AddNew();
    ASSERT_NE(nullptr, added);
    static_cast<weblbs::Notification*>(added)->Set(n.first, n.second.c_str(), uint32(n.second.size()), 0);
  }
  helper->OnNotificationsRetrieved(list);
  EXPECT_EQ(std::vector<std::string>{now}, host.urls);

  const int frames = DriveWhile([&] { return control->GetNavigationService()->IsNavigationActive(); },
                                int(drive.track.size() + 60));
  drive.heard->SetMapService(nullptr);
  std::remove(drive.log.c_str());
  host.CloseAll();
  timer.Tick(25);
  mvc::SetViewFactory(nullptr);
  ASSERT_GT(frames, 0);
  EXPECT_FALSE(control->GetNavigationService()->IsNavigationActive()) << "arrived after " << frames << " frames";
  EXPECT_EQ((std::vector<std::string>{now, waypoint, arrival}), host.urls);
  if (std::getenv("DEMO_OUTPUT"))
    for (size_t i = 0; i < host.urls.size(); ++i)
      std::printf("notification page opened %s: %s\n", i ? "while guided" : "before guidance", host.urls[i].c_str());
}

TEST(NavigationPositionTest, ThePolesAndTheDateLineAreValidPositions) {
  struct Case {
    double lat, lon;
    bool valid;
  } cases[] = {{90, 0, true},         {-90, 0, true},    {0, 180, true},   {0, -180, true},
               {90.0001, 0, false},   {0, 180.0001, false}, {-91, 10, false}, {42.5, 1.5, true}};
  for (const Case& c : cases)
    EXPECT_EQ(c.valid, CTQ7CommonUiNavigation::IsValidPosition(c.lat, c.lon)) << c.lat << " " << c.lon;
}


// The loopback traffic service's closure on the simulated route, taken in
// through the started engine: the control's route listener hears the
// change, the control holds the route's events (the closure counts an
// hour) and learns each event's places, loading the map data of those
// whose places are not known yet.
class NavigationTrafficTest : public NavigationRequestsTest {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    NavigationRequestsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(traffic.Connect(Engine(), ticker));
  }
  void TearDown() override {
    wayline_test::LoopbackTraffic::Disconnect(Engine());
    NavigationRequestsTest::TearDown();
    traffic.server.reset();
  }
  // Traffic on, the Andorra route simulated (current: the simulated route)
  // and a closure served on its middle.
  void SimulateIntoClosure(tq7ApiImpl::CRouteImpl& current) {
    CTrafficManager* manager = wayline_test::LoopbackTraffic::On(map);
    ASSERT_NE(nullptr, manager);
    Settings()->SetBool(28, true);
    ASSERT_TRUE(CalculateRoutes());
    control->StartSimulation();
    ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
    ASSERT_EQ(1, control->GetCurrentRoute(&current));
    CRoutingEngine* engineRoute = current.GetNavService()->GetRouteInstanceData(current.GetRouteId());
    ASSERT_NE(nullptr, engineRoute);
    const CPathLinkArray links = engineRoute->GetPathLinkArray();
    ASSERT_GT(links.size(), 12u);
    ASSERT_NO_FATAL_FAILURE(traffic.ServeClosure(map, manager, links, 2, ticker));
  }
  wayline_test::LoopbackTraffic traffic;
  wayline_test::LoopbackTraffic::TTicker ticker = [this](const std::function<bool()>& done) {
    return TickFor(done);
  };
};

TEST_F(NavigationTrafficTest, AClosureOnTheSimulatedRouteIsHeldWithItsPlaces) {
  tq7ApiImpl::CRouteImpl current;
  ASSERT_NO_FATAL_FAILURE(SimulateIntoClosure(current));

  // The route's listener hears the closure; the control holds it.
  ASSERT_TRUE(TickFor([&] {
    const tq7Api::IList<tq7Api::IRouteTrafficEvent>* held = control->GetHeldTrafficEvents();
    return held && held->Count() > 0;
  }));
  const tq7Api::IList<tq7Api::IRouteTrafficEvent>& held = *control->GetHeldTrafficEvents();
  ASSERT_EQ(1, held.Count());
  const tq7Api::IRouteTrafficEvent& closure = *held.GetAt(0);
  EXPECT_TRUE(closure.IsDelayUnknown()) << "a closed road";
  EXPECT_EQ(1, closure.GetCategory());
  // The run's delay is the held events': the closure's hour.
  EXPECT_EQ(3600, control->GetTrafficDelay(nullptr, false));
  int32 delay = 0;
  ASSERT_EQ(1, control->GetRouteTotals(nullptr, nullptr, &delay, nullptr));
  EXPECT_EQ(3600, delay);
  // Its places are on the device: known at once, nothing to load.
  EXPECT_TRUE(CTQ7CommonUiNavigation::TrafficEventPlacesKnown(closure));
  tq7Api::ILandmark* start = nullptr;
  ASSERT_EQ(0, closure.GetStartLandmark(start));
  ASSERT_NE(nullptr, start);
  EXPECT_NE(0, start->GetName().GetLength());
  start->Release();
  EXPECT_EQ(0, control->GetTrafficPlacesListener().started);

  // An event without map references has no places to learn.
  tq7ApiImpl::CTrafficEventImpl bare;
  EXPECT_TRUE(CTQ7CommonUiNavigation::TrafficEventPlacesKnown(bare));

  // The next change lets the held events go: a load of the control's own
  // is ended first (its listener hears -3 once, nothing after), while a
  // list row's load on a copy runs on to its completion.
  tq7Api::IRouteListener* heard = current.GetNavService()->GetRouteListener(current.GetRouteId());
  ASSERT_NE(nullptr, heard);
  tq7Api::TrafficPlacesListener& own = control->GetTrafficPlacesListener();
  const int32 completedBefore = own.completed;
  // (a copy shares the held event's load)
  struct Releaser {
    void operator()(tq7Api::IRouteTrafficEvent* e) const { e->Release(); }
  };
  typedef std::unique_ptr<tq7Api::IRouteTrafficEvent, Releaser> TEventCopy;
  TEventCopy ownCopy(control->GetHeldTrafficEvents()->GetAt(0)->Clone());
  ASSERT_NE(nullptr, ownCopy);
  ASSERT_EQ(0, ownCopy->LoadLocationData(&own));
  EXPECT_TRUE(heard->RouteTrafficEventsUpdated(0));
  EXPECT_EQ(completedBefore + 1, own.completed) << "cancelled";
  ASSERT_NE(nullptr, control->GetHeldTrafficEvents());
  ASSERT_EQ(1, control->GetHeldTrafficEvents()->Count());
  wayline_test::ControlProgressRecorder row;
  TEventCopy rowEvent(control->GetHeldTrafficEvents()->GetAt(0)->Clone());
  ASSERT_NE(nullptr, rowEvent);
  ASSERT_EQ(0, rowEvent->LoadLocationData(&row));
  EXPECT_TRUE(heard->RouteTrafficEventsUpdated(0));
  ASSERT_TRUE(TickFor([&] { return row.calls.size() == 2; }));
  EXPECT_EQ((std::vector<std::string>{"start", "complete 0"}), row.calls);
  int ticks = 0;
  EXPECT_TRUE(TickFor([&] { return ++ticks > 200; }));  // past a few checks of the loads
  EXPECT_EQ(completedBefore + 1, own.completed) << "nothing after the cancellation";

  // The control's events go with the run; a later stop lets them go with
  // no load left behind.
  control->ResetQuietly();
  EXPECT_TRUE(TickFor([&] { return !control->IsSimulating(false); }));
}

// The navigation layout asks for the delay to be spoken at the next traffic
// change (from its start, and again when the better route was dropped with
// the announcement); the control speaks it then and clears the layout's
// ask, so that a further change within two minutes stays quiet.
TEST_F(NavigationTrafficTest, TheLayoutsAskToAnnounceTheDelayIsSpokenOnceAndCleared) {
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  if (!controller->GetNavLayout()) controller->Initialize();
  auto* layout = dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(controller->GetNavLayout());
  ASSERT_NE(nullptr, layout);
  EXPECT_TRUE(layout->GetAnnounceDelayFlag()) << "asked from the start";
  // (The controller's store outlives a test: a muted voice speaks nothing.)
  Settings()->SetBool(1, false);
  tq7ApiImpl::CRouteImpl current;
  ASSERT_NO_FATAL_FAILURE(SimulateIntoClosure(current));
  // The closure's arrival is the first change: its hour is spoken.
  ASSERT_TRUE(TickFor([&] { return !questions.spoken.empty(); }));
  EXPECT_EQ(1u, questions.spoken.size());
  EXPECT_FALSE(layout->GetAnnounceDelayFlag()) << "cleared once spoken";
  tq7Api::IRouteListener* heard = current.GetNavService()->GetRouteListener(current.GetRouteId());
  ASSERT_NE(nullptr, heard);
  EXPECT_TRUE(heard->RouteTrafficEventsUpdated(0));
  EXPECT_EQ(1u, questions.spoken.size()) << "nothing new to say";

  layout->DropBetterRoute(true);
  EXPECT_TRUE(layout->GetAnnounceDelayFlag());
  EXPECT_TRUE(heard->RouteTrafficEventsUpdated(0));
  EXPECT_EQ(2u, questions.spoken.size()) << "the layout asked";
  EXPECT_EQ(questions.spoken[0], questions.spoken[1]);
  EXPECT_FALSE(layout->GetAnnounceDelayFlag());
  EXPECT_TRUE(heard->RouteTrafficEventsUpdated(0));
  EXPECT_EQ(2u, questions.spoken.size());
  control->ResetQuietly();
  EXPECT_TRUE(TickFor([&] { return !control->IsSimulating(false); }));
}

// A request whose places lie off every installed map while the engine is
// offline: the data-connection question is put once and the request waits;
// once the engine connects to its online services (the loopback server), the
// engine's online report issues the request again, it goes to the online
// route service, and its reply gives the route.
class NavigationOnlineRequestTest : public NavigationRequestsTest {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    NavigationRequestsTest::SetUp();
    if (HasFatalFailure()) return;
    online.reset(new wayline_test::OnlineServer());
    ASSERT_NE(0, online->Port());
    // The server's maps: the written Andorra map and one elsewhere.
    osmmap::Options o;
    o.mapId = 20;
    const std::string andorra = "{\"id\": 20, \"version\": " + std::to_string(o.version) +
                                ", \"kind\": 4, \"name\": \"OpenStreetMap extract\", \"countries\": [[" +
                                std::to_string(unsigned(o.country)) + ", 0]]}";
    const std::string maps =
        online->MapsList("[" + andorra + ", {\"id\": 99, \"version\": 1, \"name\": \"Elsewhere\"}]");
    ASSERT_TRUE(online->Script("/listmap_terra6", "[" + wayline_test::OnlineServer::Reply(200, maps) + "]"));
    const std::string list = wayline_test::Record(1, online->Base()) + wayline_test::Record(7, online->Base());
    ASSERT_TRUE(online->Script("/services_list", "[" + wayline_test::OnlineServer::Reply(200, list) + "]"));
    Engine()->GetCommonSettings().SetServicesDirectory(online->Base().c_str());
    // The device on Wi-Fi; the engine is kept from its online services until
    // the test lets it connect.
    ASSERT_NO_FATAL_FAILURE(wayline_test::LoopbackTraffic::DeviceOnWifi());
    Engine()->GetCommonSettings().SetAllowOffboardServices(false);
    // The application's listener of the engine's online connection (as the
    // host sets it).
    ASSERT_NE(nullptr, Engine()->GetOffboard());
    Engine()->GetOffboard()->statusListener = &connection;
  }
  void TearDown() override {
    if (Engine()) Engine()->GetCommonSettings().SetAllowConnection(false);
    if (Engine() && Engine()->GetOffboard()) Engine()->GetOffboard()->statusListener = nullptr;
    NavigationRequestsTest::TearDown();
    online.reset();
  }
  // A route of three links as the online service sends it.
  static std::string RouteReply() {
    online_test::RouteReply reply;
    online_test::Route* route = reply.add_routes();
    route->set_driving_mode(1);
    route->set_exists(true);
    for (int i = 0; i < 3; ++i) {
      online_test::PathLink* l = route->add_links();
      l->set_x0(235000 + i * 100);
      l->set_y0(4885000);
      l->set_x1(235100 + i * 100);
      l->set_y1(4885050);
      l->set_length(120);
      l->set_speed(50);
    }
    return std::string("\x03", 1) + reply.SerializeAsString() + std::string("\x04", 1);
  }
  int RouteRequests() {
    int n = 0;
    for (const wayline_test::ServerRequest& r : online->Requests()) n += r.path == "/route_terra6";
    return n;
  }
  wayline_test::ConnectionStatusRecorder connection;
  std::unique_ptr<wayline_test::OnlineServer> online;
};

TEST_F(NavigationOnlineRequestTest, ARequestOffTheMapsWaitsForTheConnectionAndThenGoesOnline) {
  Settings()->SetBool(28, true);
  ASSERT_EQ(0, Manager()->Produce(places));
  // North of the principality, off the Andorra map (within reach of it).
  Add("Toulouse", 43.6047, 1.4442);
  Add("Montauban", 44.0176, 1.3550);
  ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
  ASSERT_FALSE(Engine()->IsOffboardConnected());
  control->StartRouting(false, true);
  ASSERT_TRUE(TickFor([&] { return questions.Count("network") == 1; }));
  EXPECT_TRUE(control->GetDataConnectionConfirmation().awaitingAnswer);
  questions.Answer(0);
  EXPECT_EQ(CTQ7CommonUiNavigation::kActionRouting, control->GetPendingAction());
  EXPECT_EQ(0, control->GetRouteCount());
  EXPECT_EQ(0, RouteRequests());

  // The engine connects: its report issues the request again, online.
  ASSERT_TRUE(online->Script("/route_terra6", "[" + wayline_test::OnlineServer::Reply(200, RouteReply()) + "]"));
  Engine()->GetCommonSettings().SetAllowOffboardServices(true);
  Engine()->GetCommonSettings().SetAllowConnection(true);
  ASSERT_TRUE(TickFor([&] { return Engine()->IsOffboardConnected(); }));
  ASSERT_TRUE(TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; }));
  EXPECT_EQ(1, RouteRequests());
  EXPECT_EQ(std::vector<int32>{1}, connection.states);
  EXPECT_FALSE(control->GetDataConnectionConfirmation().awaitingAnswer);
  EXPECT_EQ(1, questions.Count("network")) << "asked once";
  EXPECT_EQ(1, control->GetRouteCount()) << "the reply's one route";
}

}  // namespace

namespace {

// A drive that leaves the guided route: guidance calculates the route again
// from the vehicle's position and the recalculation is announced once.
TEST_F(NavigationRequestsTest, ADetourIsRecalculatedAndAnnounced) {
  // (The host's screen side reaches the controller as its top-level services.)
  CNavInstructionsRenderer::GetInstance()->Initialize();
  Settings()->SetBool(28, true);
  Settings()->SetBool(1, false);
  ASSERT_NE(nullptr, ShowStartMap());
  Drive drive;
  detour = true;
  ASSERT_NO_FATAL_FAILURE(PrepareDrive(drive));
  control->StartNavigation();
  ASSERT_TRUE(Navigating());
  tq7ApiImpl::CRouteImpl before;
  ASSERT_EQ(1, control->GetCurrentRoute(&before));
  const double lengthBefore = before.GetLength();
  // Without an instruction the time left is the guided route's own (no
  // traffic on it).
  EXPECT_EQ(before.GetDuration(), GetRemainingTravelTime(nullptr));
  auto announced = [&] { return std::count(questions.spoken.begin(), questions.spoken.end(), "Route recalculated"); };
  const int frames = DriveWhile([&] { return announced() == 0; }, int(drive.track.size()));
  drive.heard->SetMapService(nullptr);
  std::remove(drive.log.c_str());
  ASSERT_GT(frames, 150) << "not before the drive left the route";
  EXPECT_EQ(1, announced()) << testing::PrintToString(questions.spoken);
  EXPECT_TRUE(control->GetNavigationService()->IsNavigationActive());
  tq7ApiImpl::CRouteImpl after;
  ASSERT_EQ(1, control->GetCurrentRoute(&after));
  EXPECT_NE(lengthBefore, after.GetLength()) << "guidance follows the new route";
}

}  // namespace
