// The service factory's answers and the small services of the interface:
// the string formatter, features, sound players, routes folders, the OpenGL
// requirements, the engine's rows before the start, the host timer through
// the platform's hook, the current time, the language, the proxy setting
// and the lock of foreign threads.
#include <Coordinates.h>
#include <GeographicArea.h>
#include <MapDownloaderApi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <type_traits>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "Engine/ApiImpl/SmallServices.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/ApiImpl/PositionService.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/MapRes/DrawnPaths.h"
#include "Engine/ApiImpl/PositionStream.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/NavigationService.h"
#include "Icon/IconHandles.h"
#include "MarkerOverlayApi.h"
#include "support/offboard_listener_recorder.h"
#include "support/overlay_list_body.h"
#include "LandmarkExchangeApi.h"
#include "AdminAreaApi.h"
#include "Sound/SoundSources.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "Platform/LanguageCode.h"
#include "Platform/Timers.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "OffboardListener.h"
#include "product_root.h"
#include "support/online_server.h"
#include "support/recording_position_service.h"
#include "support/services_list_reply.h"
#include "support/traffic_download_listener.h"
#include "support/heap_calls.h"
#include "support/capture_log.h"

namespace apiimpl_test {
namespace {

using tq7Api::CServicesManager;
using tq7Api::IServicesManager;
using tq7ApiImpl::TStringImpl;

// GetString points into the temporary tq7PAString. Building the std::string copies the characters
// before that temporary ends with the statement.
std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

using FactoryTest = StartedProduct;

TEST_F(FactoryTest, CoordinatesAsText) {
  struct Case {
    int slot;  // 0 latitude, 1 longitude, 2 coordinate
    double value;
    int form;
    bool ok;
    const char* text;
  };
  // The sign shows only as a hemisphere letter in forms 1 and 2: -0.25 is 0.25 * 60 = 15 minutes
  // S, and the plain coordinate -1.5 gives 1:30.000 with no sign at all. 10.1 has no exact binary
  // value, yet its fraction must come out as 06 minutes and 00.00 seconds, not as 05 and 60. Form
  // 3 succeeds with an empty text. The limits themselves, 90 and 180, are refused. The literals
  // are split after the degree sign because a hexadecimal escape would swallow the digits that
  // follow it.
  const Case cases[] = {
      {0, 45.5, 1, true, "45\xC2\xB0" "30'00.00\" N"},
      {0, -0.25, 2, true, "0\xC2\xB0 15.000' S"},
      {1, -179.999, 0, true, "-179.999000\xC2\xB0"},
      {0, 10.1, 1, true, "10\xC2\xB0" "06'00.00\" N"},
      {1, 2.5, 1, true, "2\xC2\xB0" "30'00.00\" E"},
      {1, -2.5, 2, true, "2\xC2\xB0 30.000' W"},
      {2, 10.1, 1, true, "10:06:00.00"},
      {2, -1.5, 2, true, "1:30.000"},
      {2, 3.25, 0, true, "3.250000"},
      {0, 45.0, 3, true, ""},
      {2, 45.0, 3, true, ""},
      {0, 90.0, 0, false, "untouched"},
      {0, -90.0, 1, false, "untouched"},
      {1, 180.0, 0, false, "untouched"},
      {2, -180.0, 0, false, "untouched"},
  };
  for (const Case& c : cases) {
    // The text starts filled so that two outcomes can be told apart: a refused value leaves it as
    // it was, while form 3 empties it.
    TStringImpl out("untouched");
    bool ok = c.slot == 0 ? m->FormatLatitude(out, c.value, c.form)
                          : c.slot == 1 ? m->FormatLongitude(out, c.value, c.form)
                                        : m->FormatCoordinate(out, c.value, c.form);
    EXPECT_EQ(c.ok, ok) << c.value;
    EXPECT_EQ(std::string(c.text), Utf8(out)) << c.value << " form " << c.form;
  }
  // Through the interface's own slot.
  TStringImpl out;
  EXPECT_TRUE(m->GetStringFormatter()->FormatLatitude(out, 45.5, 1));
  TStringImpl phoneNumber;
  EXPECT_TRUE(m->FormatPhoneNumber(phoneNumber, TStringImpl("0123 45"), true));
  EXPECT_EQ("0123 45", Utf8(phoneNumber)) << "a number without '+' is copied";
}

TEST_F(FactoryTest, FeaturesAndValueObjects) {
  // GetFeature hands out untyped pointers by number, and a caller must cast to the right interface
  // itself. A number that is not known, 0 included, gives null. A known one gives the same object
  // on each call, so it is not released here.
  void* proxy = m->GetFeature(20100423);
  ASSERT_NE(nullptr, proxy);
  EXPECT_EQ(proxy, m->GetFeature(20100423)) << "cached";
  EXPECT_NE(nullptr, m->GetFeature(20091130));
  EXPECT_EQ(static_cast<void*>(m->GetDmSmsTest()), m->GetFeature(20091209)) << "the message test of its own slot";
  EXPECT_EQ(nullptr, m->GetFeature(20100101));
  EXPECT_EQ(nullptr, m->GetFeature(0));
  EXPECT_EQ(nullptr, m->GetReserved());
  EXPECT_EQ(-4, m->ProduceReserved());
  m->SetClientValue(7);
  EXPECT_EQ(7, m->GetClientValue());
  tq7Api::TVersion v;
  EXPECT_STREQ("97CA016", m->GetVersion(v));
  EXPECT_EQ(6, v.major);
  EXPECT_EQ(66, v.minor);
  EXPECT_STREQ("97CA016", v.tag);
  // From here on each object produced belongs to the caller and goes back through the manager's
  // Release, unlike the features above.
  tq7Api::IString* s = nullptr;
  ASSERT_EQ(0, m->Produce(s));
  EXPECT_EQ(0, s->GetLength());
  m->Release(s);
  tq7Api::ITextFilter* f = nullptr;
  ASSERT_EQ(0, m->Produce(f));
  m->Release(f);
  tq7Api::IList<tq7Api::IString>* texts = nullptr;
  ASSERT_EQ(0, m->Produce(texts));
  EXPECT_EQ(0, texts->Add(TStringImpl("a")));
  EXPECT_EQ(1, texts->Count());
  m->Release(texts);
  tq7Api::IList<int>* numbers = nullptr;
  ASSERT_EQ(0, m->Produce(numbers));
  // Removing from an empty list is answered with -12 and leaves the list usable.
  EXPECT_EQ(-12, numbers->Remove(0));
  m->Release(numbers);
  tq7Api::IList<tq7Api::IRoute>* routes = nullptr;
  ASSERT_EQ(0, m->Produce(routes));
  EXPECT_EQ(0, routes->Count());
  m->Release(routes);
  // Each map downloader is a new one, the caller's.
  tq7Api::IMapDownloaderService* downloader = nullptr;
  tq7Api::IMapDownloaderService* other = nullptr;
  ASSERT_EQ(0, m->Produce(downloader));
  // The first downloader is still held while the second is produced, so different addresses really
  // mean two objects.
  ASSERT_EQ(0, m->Produce(other));
  EXPECT_NE(downloader, other);
  EXPECT_EQ(20000, downloader->GetMaxArea());
  m->Release(other);
  m->Release(downloader);
  EXPECT_EQ(static_cast<tq7Api::IOpenGLRequirements*>(m), m->GetOpenGLRequirements());
}

TEST_F(FactoryTest, SoundPlayersByKind) {
  struct Case {
    int kind;
    int result;
  };
  for (const Case& c : {Case{0, 0}, Case{1, -4}, Case{2, -14}}) {
    // The pointer starts as a non-null dummy that is never followed. If Produce left it alone on
    // failure, the null check for kinds 1 and 2 would fail.
    tq7Api::ISoundPlayer* player = reinterpret_cast<tq7Api::ISoundPlayer*>(m);
    EXPECT_EQ(c.result, m->Produce(player, c.kind)) << c.kind;
    EXPECT_EQ(c.result == 0, player != nullptr) << c.kind;
    // For kinds 1 and 2 this passes null, so Release has to accept a null player.
    m->Release(player);
  }
  tq7Api::ISoundPlayingService* service = nullptr;
  ASSERT_EQ(0, m->Produce(service));
  m->Release(service);
}

TEST_F(FactoryTest, RoutesFolderNeedsAPathToCreate) {
  tq7Api::IRoutesFolder* folder = reinterpret_cast<tq7Api::IRoutesFolder*>(m);
  // Asking to create an empty path is the caller's error: -15, a null result, one fatal log line,
  // and the same code left in the engine status.
  EXPECT_EQ(-15, m->Produce(folder, TStringImpl(""), true));
  EXPECT_EQ(nullptr, folder);
  EXPECT_EQ(1, log().CountLevel(
                   TQ7_LOG_FATAL, "CServicesManager::Produce(IRoutesFolder...): Want to create path, but path is empty!"));
  EXPECT_EQ(-15, CStaticData::GetEngineStatus()->GetErrorCode());
  // Here the path is given, but its parent folder "none" does not exist. The answer is -6 and the
  // log names the whole path.
  EXPECT_EQ(-6, m->Produce(folder, TStringImpl((root + "/none/deeper").c_str()), true));
  EXPECT_EQ(1, log().Count("Could not create path (" + root + "/none/deeper)!"));
}

TEST_F(FactoryTest, OpenGLRequirements) {
  // The columns are identifier, value1, value2, value3 and requested. Identifiers count from 1
  // while GetRequirement counts from 0, so identifier 8 is found at index 7.
  const int rows[8][5] = {{1, 2, 9, 2, 1},  {2, 0, 9, 0, 1}, {3, 16, 32, 16, 1}, {4, 8, 32, 16, 1},
                          {5, 0, 32, 4, 1}, {6, 0, 1, 1, 0}, {7, 0, 16, 4, 0},   {8, 0, 1, 1, 0}};
  ASSERT_EQ(8u, m->GetRequirementCount());
  for (uint32 i = 0; i < 8; ++i) {
    const CServicesManager::TRequirementImpl* r = m->GetRequirement(i);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(rows[i][0], r->identifier);
    EXPECT_EQ(rows[i][1], r->value1);
    EXPECT_EQ(rows[i][2], r->value2);
    EXPECT_EQ(rows[i][3], r->value3);
    EXPECT_EQ(rows[i][4] != 0, r->requested);
    EXPECT_FALSE(r->granted);
    EXPECT_EQ(-1, r->grantedValue);
  }
  // Results are stored and read by identifier, not by index. 9 is unknown, so setting and reading
  // both return false.
  EXPECT_FALSE(m->SetOpenGLRequirementResult(9, true, 1));
  bool granted = true;
  int32 value = 0;
  EXPECT_FALSE(m->GetOpenGLRequirementResult(9, granted, value));
  // The return value says only that the identifier is known. Whether the host granted it comes
  // back in the out-parameter, which was set to true above so that the false read here must have
  // been written by the call.
  ASSERT_TRUE(m->GetOpenGLRequirementResult(8, granted, value));
  EXPECT_FALSE(granted);
  EXPECT_TRUE(m->SetOpenGLRequirementResult(8, true, 1));
  ASSERT_TRUE(m->GetOpenGLRequirementResult(8, granted, value));
  EXPECT_TRUE(granted);
  EXPECT_EQ(1, value);
  CServicesManager::TRequirementImpl copy;
  // CopyFrom takes the host's answer along with the requirement: the record at index 7 was granted
  // just above, and the copy says so too.
  copy.CopyFrom(*m->GetRequirement(7));
  EXPECT_EQ(8, copy.identifier);
  EXPECT_TRUE(copy.granted);

  // The same records through the interface's list.
  tq7Api::IList<tq7Api::IOpenGLRequirements::TRequirement>* list =
      m->GetOpenGLRequirements()->GetOpenGLRequirementsList();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(8, list->Count());
  // The list hands out the manager's own records and no copies, so the addresses match. CopyAt is
  // the way to get an independent record; with index 8, one past the end, it answers -11.
  EXPECT_EQ(static_cast<const tq7Api::IOpenGLRequirements::TRequirement*>(m->GetRequirement(0)), list->GetAt(0));
  CServicesManager::TRequirementImpl out;
  EXPECT_EQ(0, list->CopyAt(out, 2));
  EXPECT_EQ(3, out.identifier);
  EXPECT_EQ(16, out.value1);
  EXPECT_EQ(-11, list->CopyAt(out, 8));
}

using wayline_test::RecordingPositionService;

using wayline_test::CountingTrackingListener;

TEST_F(FactoryTest, TrackingPassesGoodPositionsOn) {
  tq7Api::ITrackingService* tracking = nullptr;
  ASSERT_EQ(0, m->Produce(tracking));
  ASSERT_NE(nullptr, tracking);
  RecordingPositionService service;
  CountingTrackingListener listener;
  // The calls before a good start must have no effect on the service. Stopping without a start
  // gives -11, and a missing listener or a missing service gives -15 before anything is
  // registered.
  EXPECT_EQ(-11, tracking->StopTracking()) << "not started";
  EXPECT_EQ(-15, tracking->StartTracking(nullptr, &service));
  EXPECT_EQ(-15, tracking->StartTracking(&listener, nullptr));
  EXPECT_TRUE(service.calls.empty());
  EXPECT_EQ(0, tracking->StartTracking(&listener, &service));
  // Tracking has registered its own listener with the service. The test drives that listener by
  // hand, so a null one has to end the test before it is followed.
  ASSERT_NE(nullptr, service.listener);
  const tq7ApiImpl::TPositionImpl fix;
  service.listener->PositionInfoUpdated(fix, 1);
  service.listener->PositionInfoUpdated(fix, 2);
  EXPECT_TRUE(listener.positions.empty()) << "only updates of status 0 are passed on";
  service.listener->PositionInfoUpdated(fix, 0);
  ASSERT_EQ(1u, listener.positions.size());
  // The listener gets the very object the service reported, compared here by address.
  EXPECT_EQ(&fix, listener.positions[0]);
  EXPECT_EQ(0, tracking->StopTracking());
  tracking->Release();
  EXPECT_EQ((std::vector<std::string>{"add 100", "remove", "remove"}), service.calls)
      << "the service stays known after a stop, and the release lets go of it again";
}

// Tracking started again, with the same position service of the engine or
// with another one, is registered once: after its stop nothing reaches it,
// and the service it left tells it nothing more.
TEST_F(FactoryTest, TrackingStartedAgainIsRegisteredOnce) {
  tq7Api::IPositionService* service = nullptr;
  ASSERT_EQ(0, m->Produce(service, nullptr));
  ASSERT_NE(nullptr, service);
  tq7Api::ITrackingService* tracking = nullptr;
  ASSERT_EQ(0, m->Produce(tracking));
  ASSERT_NE(nullptr, tracking);
  tq7ApiImpl::TPositionImpl fix;
  fix.SetValid(true);
  fix.Coordinates().GetCoordinates().Set(42.5, 1.5, 0);
  CountingTrackingListener listener;
  ASSERT_EQ(0, tracking->StartTracking(&listener, service));
  ASSERT_EQ(0, tracking->StartTracking(&listener, service));
  // The update reaches the listener during the call, so the counts can be read at once without
  // ticking the timer. After two starts with the same service a double registration would give 2
  // here.
  service->UpdatePositionAndState(fix, 0, false);
  EXPECT_EQ(1u, listener.positions.size()) << "told once";
  EXPECT_EQ(0, tracking->StopTracking());
  service->UpdatePositionAndState(fix, 0, false);
  EXPECT_EQ(1u, listener.positions.size()) << "stopped";

  // This service is an object of the test and not one of the manager's, so it is not released
  // through the manager. It lives until the end of the test, past the release of the tracking
  // service that registers with it.
  tq7ApiImpl::CPositionService other;
  ASSERT_EQ(0, tracking->StartTracking(&listener, service));
  ASSERT_EQ(0, tracking->StartTracking(&listener, &other));
  // Tracking moved to the other service without a stop in between. An update from the first one
  // must therefore leave the count at 1, and only the next update, from the other service, raises
  // it to 2.
  service->UpdatePositionAndState(fix, 0, false);
  EXPECT_EQ(1u, listener.positions.size()) << "the service before let go";
  other.UpdatePositionAndState(fix, 0, false);
  EXPECT_EQ(2u, listener.positions.size());
  tracking->Release();
  other.UpdatePositionAndState(fix, 0, false);
  service->UpdatePositionAndState(fix, 0, false);
  EXPECT_EQ(2u, listener.positions.size()) << "released";
  m->Release(service);
}

TEST_F(FactoryTest, OnlineOverlaysOfAnOfflineEngine) {
  tq7Api::IOnlineMarkerOverlays* overlays = m->GetOnlineMarkerOverlays();
  ASSERT_NE(nullptr, overlays);
  EXPECT_EQ(overlays, m->GetOnlineMarkerOverlays());
  // The request needs an online engine and is refused with -25, but the count and the lookups work
  // offline on whatever list is stored. Without a list the count is 0 and each index tried gives
  // null.
  EXPECT_EQ(-25, overlays->RequestOverlaysList(nullptr)) << "the engine is not online";
  EXPECT_EQ(0, overlays->GetOverlayCount());
  for (int index : {-1, 0, 1}) EXPECT_EQ(nullptr, overlays->GetOverlayInfo(index)) << index;
  // The list the engine keeps in its online data folder.
  tq7PWString folder(CStaticData::GetSceneMgr()->GetOnlineDataStorage().GetPath());
  ASSERT_FALSE(folder.IsEmpty());
  ASSERT_TRUE(folder.Append(tq7PWString("overlay.list").GetString()));
  // The file is written after the count was already asked for. The service has to look again,
  // since an empty answer kept from before would still give 0 below.
  ASSERT_TRUE(wayline_test::WriteOverlayListFile(
      TSharedPath(new tq7PWString(folder)),
      wayline_test::OverlayListEntry(7, "Fuel", 1) + wayline_test::OverlayListEntry(9, "Parking", 1)));
  ASSERT_EQ(2, overlays->GetOverlayCount());
  // Entries keep the order of the file, so index 1 is the second one, with identifier 9. Indexes
  // run from 0 to 1; -1 and 2 are answered with null.
  ASSERT_NE(nullptr, overlays->GetOverlayInfo(1));
  EXPECT_EQ(9, overlays->GetOverlayInfo(1)->GetId());
  EXPECT_EQ(overlays->GetOverlayInfo(1), overlays->GetOverlayInfo(1)) << "the same list element";
  for (int index : {-1, 2}) EXPECT_EQ(nullptr, overlays->GetOverlayInfo(index)) << index;
}

// The host timer through the platform's hook: one owner at a time, kept only
// when the host accepted; ticks reach only the registered owner.
TEST_F(FactoryTest, HostTimerThroughThePlatformHook) {
  tq7Api::CExternalFunctionsImpl* hook = m->GetExternalFunctions();
  ASSERT_NE(nullptr, hook);
  EXPECT_EQ(hook, tq7Platform::GetExternalFunctions());
  tq7PMultiTimer* engineTimers = hook->GetTimerOwner();
  ASSERT_NE(nullptr, engineTimers) << "the engine's timers run on the host timer";
  tq7PMultiTimer other;
  // The number of calls made to the host so far is noted, so that the refused start and the
  // stranger's stop can be shown to leave the host timer alone.
  const size_t before = timer.Calls().size();
  EXPECT_EQ(0, hook->IsHostTimerAvailable());
  EXPECT_FALSE(hook->CanStartTimer());
  EXPECT_EQ(0, hook->StartHostTimer(10, &other)) << "another owner is registered";
  EXPECT_EQ(before, timer.Calls().size()) << "the host timer is not touched";
  hook->StopHostTimer(&other);
  EXPECT_EQ(engineTimers, hook->GetTimerOwner()) << "a stranger's stop changes nothing";
  EXPECT_EQ(before, timer.Calls().size());

  // Only the registered owner can free the timer. After its stop the timer counts as available
  // again, which the start attempts below depend on.
  hook->StopHostTimer(engineTimers);
  EXPECT_EQ("StopTimer", timer.Calls().back());
  EXPECT_EQ(1, hook->IsHostTimerAvailable());
  EXPECT_TRUE(hook->CanStartTimer());
  timer.refuse = true;
  EXPECT_EQ(0, hook->StartHostTimer(5, engineTimers));
  // If the refused owner stayed registered, the hook would go on taking the timer as busy and the
  // next start could not succeed.
  EXPECT_EQ(nullptr, hook->GetTimerOwner()) << "a refused start keeps no owner";
  timer.refuse = false;
  // This start also gives the engine's timers their tick source back, and the probe below relies
  // on it.
  EXPECT_EQ(1, hook->StartHostTimer(5, engineTimers)) << "a later start still works";
  EXPECT_EQ(engineTimers, hook->GetTimerOwner());

  struct Counter {
    std::atomic<int> fired{0};
    void Fire() { ++fired; }
  } counter;
  tq7PEmulTimer probe;
  probe.SetCallback(tq7std::procedure<void>(&counter, &Counter::Fire));
  ASSERT_EQ(1, probe.Start(5, 0, 0));
  // The probe runs on the platform's timers, which now get their ticks from the host. Four ticks
  // are given and three firings asked for, so one tick may pass without a firing.
  for (int i = 0; i < 4; ++i) timer.Tick();
  EXPECT_GE(counter.fired.load(), 3) << "host ticks reach the platform's timers";
  probe.Stop();
}


// Switching the automatic updates off pauses them: the engine's timer runs
// on while guidance is active and stops at the first tick without it; on
// again, it starts. On while not paused changes nothing.
TEST_F(FactoryTest, AutomaticUpdatesPauseOutsideGuidanceAndResume) {
  CEngine* engine = m->GetEngine();
  ASSERT_NE(nullptr, engine);
  // The updates must be running first; otherwise the later checks could not tell a pause from an
  // engine that never started updating.
  ASSERT_TRUE(TickUntil([&] { return engine->IsAutoUpdateRunning(); }));
  CNavigationSys& navigation = engine->GetSceneMgr()->GetNavigationSys();
  navigation.SetNavigationActive(true);
  // Switching off only records a request. The engine looks at it on its own ticks, so the request
  // shows at once while the updates run on for as long as navigation is active.
  m->SetAutoUpdate(false);
  EXPECT_TRUE(engine->IsPauseRequested());
  for (int i = 0; i < 10; ++i) timer.Tick();
  EXPECT_TRUE(engine->IsAutoUpdateRunning()) << "guidance keeps the updates";
  navigation.SetNavigationActive(false);
  // With guidance over, the pending request takes effect on a tick and not in the call that ended
  // guidance, so the test has to tick here.
  ASSERT_TRUE(TickUntil([&] { return !engine->IsAutoUpdateRunning(); }));

  m->SetAutoUpdate(true);
  EXPECT_FALSE(engine->IsPauseRequested());
  EXPECT_TRUE(engine->IsAutoUpdateRunning());

  // The updates are stopped directly this time, with no pause requested. SetAutoUpdate(true) only
  // takes back a pause, so it must not restart them.
  engine->StopAutoUpdateMode();
  m->SetAutoUpdate(true);
  EXPECT_FALSE(engine->IsAutoUpdateRunning()) << "not paused: nothing to resume";
  // The updates are started again by hand, so the engine goes into the teardown in its usual
  // running state.
  engine->StartAutoUpdateMode();
}

// Suspending closes the open files (their positions kept) and marks the
// engine; resuming runs the updates again.
TEST_F(FactoryTest, SuspendAndResume) {
  CEngine* engine = m->GetEngine();
  ASSERT_NE(nullptr, engine);
  // The mark is read from the engine itself right after each call, so suspending and resuming both
  // take effect without a tick. Resuming must also leave the automatic updates running.
  EXPECT_TRUE(m->Suspend(true));
  EXPECT_TRUE(engine->IsSuspended());
  m->Suspend(false);
  EXPECT_FALSE(engine->IsSuspended());
  EXPECT_TRUE(engine->IsAutoUpdateRunning());
}

TEST_F(FactoryTest, CurrentTimeAndLanguage) {
  tq7Api::CExternalFunctionsImpl* hook = m->GetExternalFunctions();
  EXPECT_EQ(0, hook->GetCurrentTime(true)) << "no GPS time";
  tq7PTime now;
  now.SetNowLocal();
  // The two clock readings are taken one after the other, so the values may differ a little; the
  // margin covers the time between them.
  EXPECT_NEAR(double(now.GetValue()), double(hook->GetCurrentTime(false)), 5e6) << "the local wall clock";
  TLanguageCode language, scene;
  hook->GetLanguage(language);
  // The hook's answer is compared with the scene's language and not with a fixed code, so the test
  // does not depend on which language the engine started with.
  m->GetEngine()->GetSceneMgr()->GetLanguage(scene, false);
  EXPECT_TRUE(scene == language) << "the scene's language once it has one";
  EXPECT_FALSE(hook->ShouldRetryAllocation());
  EXPECT_EQ(0, hook->Reserved());
  // Entering and leaving must be paired. Between them the engine reports a callback in progress,
  // and a missing leave would keep it in that state.
  hook->EnterCallback();
  EXPECT_FALSE(m->GetEngine()->NoCallbackInProgress());
  hook->LeaveCallback();
  EXPECT_TRUE(m->GetEngine()->NoCallbackInProgress());
  // The debug object's flag hides a GPS time (none here: 0 either way).
  auto* debug = static_cast<tq7Api::IDebug*>(m->GetFeature(20091130));
  debug->SetIgnoreGpsTime(true);
  EXPECT_TRUE(debug->GetIgnoreGpsTime());
  EXPECT_EQ(0, hook->GetCurrentTime(true));
  EXPECT_GT(debug->GetMemoryInUse(), 0);
  // The peak can never be below the present use, whatever the test allocated in between.
  EXPECT_GE(debug->GetMemoryPeak(), debug->GetMemoryInUse());
}

TEST_F(FactoryTest, DebugLogsWriteTheirArgumentsInBothWidths) {
  auto* debug = static_cast<tq7Api::IDebug*>(m->GetFeature(20091130));
  ASSERT_NE(nullptr, debug);
  tq7PLogger* logger = tq7Platform::Get()->GetLogger();
  tq7PLogInterface* previous = logger->GetHook();
  wayline_test::CaptureLog log;
  // The capture replaces the logger's hook, so these lines do not go to the fixture's log. Inside
  // this test the local object hides the fixture's log() function.
  logger->SetHook(&log);
  debug->Log(TQ7_LOG_ERROR, "narrow %d of %s", 3, "four");
  // The wide format takes its %s argument as a char16_t text, the narrow one as a char text. The
  // double percent sign in the next call must come out as a single one.
  debug->LogW(TQ7_LOG_ERROR, u"wide %d of %s", 5, u"six");
  debug->LogW(TQ7_LOG_ERROR, u"caf\u00e9 %d%%", 7);
  // The earlier hook goes back before the checks and, above all, before the local capture object
  // ends; the logger would otherwise keep a pointer to it.
  logger->SetHook(previous);
  EXPECT_EQ(1, log.Count("narrow 3 of four"));
  EXPECT_EQ(1, log.Count("wide 5 of six")) << "the wide format's arguments are written too";
  EXPECT_EQ(1, log.Count("caf\xc3\xa9 7%")) << "as UTF-8";
}

TEST_F(FactoryTest, ProxyAddress) {
  struct Case {
    const char* address;  // null: none
    bool flag;
    const char* expected;
    bool expectedFlag;
  };
  const std::string fallback = std::string(COffboardProxyFeature::GetDefaultProxyHost()) + ":443";
  ASSERT_NE(":443", fallback) << "the build names a default host";
  // An address without a port gets 443, and one with a port is kept as it is. An empty or missing
  // address brings the default host back and clears the flag, although true was passed: the flag
  // holds only together with an address of the caller's own.
  const Case cases[] = {
      {"proxyhost", true, "proxyhost:443", true},
      {"h:8080", true, "h:8080", true},
      {"", true, fallback.c_str(), false},
      {nullptr, true, fallback.c_str(), false},
  };
  COffboardProxyFeature feature;
  EXPECT_EQ(fallback, Utf8(feature.GetProxyAddress())) << "a new object holds the default";
  EXPECT_FALSE(feature.GetProxyFlag());
  // The same object goes through the rows in order. The last two therefore also show that an
  // earlier address, "h:8080", is really replaced by the default.
  for (const Case& c : cases) {
    TStringImpl address(c.address ? c.address : "");
    feature.SetProxy(c.address ? &address : nullptr, c.flag);
    EXPECT_EQ(std::string(c.expected), Utf8(feature.GetProxyAddress())) << (c.address ? c.address : "null");
    EXPECT_EQ(c.expectedFlag, feature.GetProxyFlag());
  }
  feature.SetProxyOption(3);
  EXPECT_EQ(3, feature.GetProxyOption());
}

// Two foreign threads inside the engine one after the other; a nested
// enter leaves first; leaving restores the thread's own data.
TEST_F(FactoryTest, ForeignThreadsSerialiseOnTheEngineLock) {
  tq7Api::IExternalThreadSupport* support = nullptr;
  ASSERT_EQ(0, m->Produce(support));
  support->Release();
  // The first counter holds the threads that are inside now, the second the highest number ever
  // seen. A final value of 1 proves that the two threads never overlapped.
  std::atomic<int> inside{0}, most{0};
  std::atomic<tq7PThreadData*> shared{nullptr};
  // Each thread makes its own support object and goes in and out 50 times. Its thread data is
  // noted before the first entry, so that the test can check that it is swapped on entering and
  // put back on leaving.
  auto worker = [&] {
    tq7Api::CExternalThreadSupport s;
    tq7PThreadData* own = tq7Platform::GetThreadData();
    for (int i = 0; i < 50; ++i) {
      s.EnterEngine();
      // The second entry must not count as a second level: a single LeaveEngine further down has
      // to give the thread its own data back.
      s.EnterEngine();  // leaves first, then enters again
      const int now = ++inside;
      int seen = most.load();
      // This keeps the maximum without a lock. When the exchange fails, it reloads the current
      // value into seen, and the loop ends once the stored value is at least as high as this
      // thread's count.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      tq7PThreadData* entered = tq7Platform::GetThreadData();
      tq7PThreadData* expected = nullptr;
      // The first thread to get here stores its record, and later exchanges fail because the
      // pointer is no longer null. Each entry is then compared with that first record.
      shared.compare_exchange_strong(expected, entered);
      EXPECT_NE(own, entered);
      EXPECT_EQ(shared.load(), entered);  // every foreign thread runs on the one engine record
      // The count has to drop while the lock is still held. After LeaveEngine the other thread
      // could enter and count to 2, although the two were never inside together.
      --inside;
      s.LeaveEngine();
      EXPECT_EQ(own, tq7Platform::GetThreadData());
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  EXPECT_EQ(1, most.load());
}

// Before the start the engine's rows give -14 and a null out-parameter.
TEST(FactoryBeforeStart, EngineRowsNeedTheStartedEngine) {
  // This test does without the started product and makes only the static data. The manager lives
  // in the inner block so that it is gone before CStaticData::Destroy runs.
  ASSERT_EQ(1, CStaticData::Create(nullptr));
  {
    CServicesManager m;
    // The out-pointers start as non-null dummies here as well, so the null checks prove that
    // Produce writes null when it answers -14.
    tq7Api::INavigationService* nav = reinterpret_cast<tq7Api::INavigationService*>(&m);
    EXPECT_EQ(-14, m.Produce(nav));
    EXPECT_EQ(nullptr, nav);
    tq7Api::ISimulationService* sim = reinterpret_cast<tq7Api::ISimulationService*>(&m);
    EXPECT_EQ(-14, m.Produce(sim));
    EXPECT_EQ(nullptr, sim);
    tq7Api::IRoutingService* routing = reinterpret_cast<tq7Api::IRoutingService*>(&m);
    EXPECT_EQ(-14, m.Produce(routing));
    EXPECT_EQ(nullptr, routing);
    EXPECT_EQ(nullptr, m.GetLandmarkStoreManager());
    EXPECT_NE(nullptr, m.GetLandmarkExport()) << "the converter works without stores";
    EXPECT_EQ(0, m.GetInitState());
    EXPECT_EQ(IServicesManager::ECardFirst, m.GetDataSavePolicy());
    // The start arguments carry the wanted policy, but the variant call decides what is in force.
    // With true the result is ECardFirst although EPhoneFirst was asked for; with false the asked
    // policy applies, as the ECardOnly case shows once more.
    m.SetStartArguments(nullptr, false, IServicesManager::EPhoneFirst, false);
    m.SetDataSavePolicyVariant(true);
    EXPECT_EQ(IServicesManager::ECardFirst, m.GetDataSavePolicy());
    m.SetDataSavePolicyVariant(false);
    EXPECT_EQ(IServicesManager::EPhoneFirst, m.GetDataSavePolicy());
    m.SetStartArguments(nullptr, false, IServicesManager::ECardOnly, false);
    m.SetDataSavePolicyVariant(false);
    EXPECT_EQ(IServicesManager::ECardOnly, m.GetDataSavePolicy());
    m.OnTimer();  // nothing registered: nothing happens
    // Without an engine the language is "eng" and no time comes from GPS.
    tq7Api::CExternalFunctionsImpl hook(&m);
    TLanguageCode language, english("eng");
    // The expected code is normalized with the defaults before it is compared, since the hook
    // gives back a full code and not just the three letters.
    english.Normalize(TLanguageCode::enDefaults);
    hook.GetLanguage(language);
    EXPECT_TRUE(english == language);
    EXPECT_EQ(0, hook.GetCurrentTime(true));
    EXPECT_FALSE(hook.GetRendererFlag());
    // The code tells the two situations apart: -1 when there is no engine at all, against -25 from
    // a started engine that is offline.
    EXPECT_EQ(-1, m.GetOnlineMarkerOverlays()->RequestOverlaysList(nullptr)) << "no engine, no overlay client";
    EXPECT_EQ(0, m.GetOnlineMarkerOverlays()->GetOverlayCount());
  }
  CStaticData::Destroy();
}

// The value types through the started engine's manager: coordinates start
// invalid, areas empty; a polygon made from a produced list of coordinates
// around Andorra la Vella holds the town centre, and its bounding rectangle
// is produced too.
TEST_F(FactoryTest, CoordinatesAndAreasOfTheStartedEngine) {
  // The test goes through the interface pointer, as an application would, and not through the
  // implementation class.
  IServicesManager* manager = m;
  tq7Api::ICoordinates* centre = nullptr;
  ASSERT_EQ(0, manager->Produce(centre));
  EXPECT_FALSE(centre->IsValid());
  // A coordinate that was never set holds 2147483647, that is 2^31 - 1, far outside the range of
  // degrees. Callers should ask IsValid before using the numbers.
  EXPECT_EQ(2147483647.0, centre->GetLatitude());
  centre->Set(42.5078, 1.5211, 1023);
  tq7Api::IQualifiedCoordinates* fix = nullptr;
  ASSERT_EQ(0, manager->Produce(fix));
  EXPECT_FALSE(fix->GetCoordinates().IsValid());
  EXPECT_FALSE(fix->HasHorizontalAccuracy());
  fix->GetCoordinates().Set(42.4633, 1.4913, 840);  // Sant Julia de Loria
  // A rough check by hand: 0.0445 degrees of latitude are about 4.9 km, and 0.0298 degrees of
  // longitude at this latitude about 2.4 km, which together make about 5.5 km.
  EXPECT_NEAR(5516, centre->DistanceTo(fix->GetCoordinates()), 30);
  const double bearing = centre->AzimuthTo(fix->GetCoordinates());
  EXPECT_GT(bearing, 180);
  EXPECT_LT(bearing, 270) << "south-west";

  tq7Api::IList<tq7Api::ICoordinates>* ring = nullptr;
  ASSERT_EQ(0, manager->Produce(ring));
  // The four corners are given once each; the first is not repeated to close the ring. AddNew
  // returns the element inside the list, so Set fills it in place. The centre at 42.5078, 1.5211
  // lies within 42.50 to 42.52 and 1.51 to 1.53, while the other point at 42.4633 lies south of
  // the ring.
  for (const auto& p : {std::pair<double, double>{42.50, 1.51}, {42.50, 1.53}, {42.52, 1.53}, {42.52, 1.51}})
    ring->AddNew()->Set(p.first, p.second, 0);
  tq7Api::IPolygonGeographicArea* town = nullptr;
  ASSERT_EQ(0, manager->Produce(town));
  EXPECT_FALSE(town->Contains(*centre)) << "a new polygon holds nothing";
  town->SetVertices(*ring);
  EXPECT_TRUE(town->Contains(*centre));
  EXPECT_FALSE(town->Contains(fix->GetCoordinates()));
  tq7Api::IRectangleGeographicArea* box = nullptr;
  ASSERT_EQ(0, manager->Produce(box));
  town->GetBoundingRectangle(*box);
  EXPECT_TRUE(box->Contains(*centre));
  tq7Api::ICircleGeographicArea* circle = nullptr;
  ASSERT_EQ(0, manager->Produce(circle));
  EXPECT_EQ(0, circle->GetRadius());
  circle->SetCenter(*centre);
  // The distance measured above is about 5516, so a radius of 7000 around the centre takes in the
  // second point.
  circle->SetRadius(7000);
  EXPECT_TRUE(circle->Contains(fix->GetCoordinates()));
  EXPECT_FALSE(circle->IsEqual(*box));

  // The manager made these objects for the caller, so each one is handed back to it.
  manager->Release(circle);
  manager->Release(box);
  manager->Release(town);
  manager->Release(ring);
  manager->Release(fix);
  manager->Release(centre);
}

// A language made without a name takes the display name of the started
// engine's installed language file.
TEST_F(FactoryTest, ALanguageWithoutANameIsNamedByTheEnginesStrings) {
  const tq7ApiImpl::CLanguageImpl english{TLanguageCode("eng")};
  EXPECT_EQ("English", Utf8(english.GetName()));
  // Only "eng" was given; region, script and the last part are filled in by the language object.
  // The cast is needed because GetCodeStringA is not a const method.
  EXPECT_STREQ("eng-USA-Latn-0", const_cast<tq7ApiImpl::CLanguageImpl&>(english).GetCodeStringA());
  // A name passed by the caller wins over the engine's own "English".
  const TStringImpl given("Englisch");
  const tq7ApiImpl::CLanguageImpl named(TLanguageCode("eng"), &given);
  EXPECT_EQ("Englisch", Utf8(named.GetName()));
}

// Codes, languages and language lists come from the factory and work with
// the common settings' languages.
TEST_F(FactoryTest, CodesAndLanguagesFromTheFactoryAskTheCommonSettings) {
  IServicesManager* manager = m;
  tq7Api::IISOCode *language = nullptr, *none = nullptr;
  ASSERT_EQ(0, manager->Produce(language));
  // This code stays empty, with value 0, and stands for "no further wish" in the second and third
  // places of the language request below.
  ASSERT_EQ(0, manager->Produce(none));
  EXPECT_EQ(0u, language->GetCode());
  EXPECT_EQ(0, language->Set("eng", 3));
  tq7Api::ILanguage* best = nullptr;
  ASSERT_EQ(0, manager->GetCommonSettings()->GetBestLanguage(best, *language, *none, *none, 0));
  EXPECT_EQ("English", Utf8(best->GetName()));

  tq7Api::ILanguage* empty = nullptr;
  ASSERT_EQ(0, manager->Produce(empty));
  EXPECT_EQ(0u, empty->GetLanguageCode().GetCode());
  tq7Api::IList<tq7Api::ILanguage>* list = nullptr;
  ASSERT_EQ(0, manager->Produce(list));
  EXPECT_EQ(0, list->Count());
  EXPECT_EQ(0, list->Add(*best));
  // Assign turns the empty language into a copy of the best one, and the second list entry is made
  // from it. The code read at index 1 therefore checks Assign and Add together.
  empty->Assign(*best);
  EXPECT_EQ(0, list->Add(*empty));
  ASSERT_EQ(2, list->Count());
  EXPECT_STREQ("eng", list->GetAt(1)->GetLanguageCode().GetStringA());

  manager->Release(list);
  manager->Release(empty);
  // This language came from the common settings and not from the manager's Produce, so it is
  // released through its own method.
  best->Release();
  manager->Release(none);
  manager->Release(language);
}

// The engine goes online through the product path: the host allows the
// connection without a network provider, the services list comes from the
// directory (its transfer counted in the scene's statistics), and one tick
// later the online connection fetches its map list from the listed address.
TEST_F(FactoryTest, TheEngineGoesOnlineThroughTheServicesDirectory) {
  wayline_test::OnlineServer online;
  ASSERT_NE(0, online.Port());
  // Each record prepares a later check. Service 1 has a trailing slash that must disappear,
  // service 4 is already https, and service 6 has a default address and a second one for the
  // countries AND and ESP.
  const std::string list = wayline_test::Record(1, online.Base() + "/") + wayline_test::Record(7, online.Base()) +
                           wayline_test::Record(4, "https://shop.test") +
                           wayline_test::Record(6, "http://s.test", "http://s-and.test", "AND\tESP");
  ASSERT_TRUE(online.Script("/services_list", "[" + wayline_test::OnlineServer::Reply(200, list) + "]"));
  // The server's only map lies in Andorra (after an invalid country entry).
  const std::string maps = online.MapsList("[{\"id\": 99, \"version\": 1, \"name\": \"Elsewhere\", \"countries\": [[255, 0], [" +
                                           std::to_string(CountryIndexFromIso3("AND")) + ", 0]]}]");
  ASSERT_TRUE(online.Script("/listmap_terra6", "[" + wayline_test::OnlineServer::Reply(200, maps) + "]"));
  CEngine* engine = m->GetEngine();
  ASSERT_NE(nullptr, engine);
  tq7Api::ICommonSettings* settings = m->GetCommonSettings();
  ASSERT_EQ(&engine->GetCommonSettings(), settings);
  // The directory has to be set before the connection is allowed, because the permission is what
  // sets off the request for the services list.
  engine->GetCommonSettings().SetServicesDirectory(online.Base().c_str());
  // The scene's counter may not be 0 at this point, so its value is noted first. The services list
  // and the map list should add at least two transfers to it.
  const uint32 started = engine->GetSceneMgr()->GetTransferStatistics().counters[1].load();

  settings->SetAllowConnection(true);
  ASSERT_TRUE(TickUntil([&] { return engine->IsOffboardConnected(); }));
  EXPECT_EQ(1, log().Count("### Request services list"));
  EXPECT_EQ(1, log().Count("Go online"));
  const std::vector<wayline_test::ServerRequest> requests = online.Requests();
  // The size is checked first because the next lines index into the list. Their order matters: the
  // address for the map list is known only after the services list has arrived.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ("/services_list", requests[0].path);
  EXPECT_EQ("/listmap_terra6", requests[1].path);
  EXPECT_GE(engine->GetSceneMgr()->GetTransferStatistics().counters[1].load(), started + 2);
  tq7PAString url;
  ASSERT_TRUE(engine->GetCommonSettings().GetServiceAddress(4, -1, url));
  EXPECT_STREQ("https://shop.test", url.GetString());
  ASSERT_TRUE(engine->GetCommonSettings().GetServiceAddress(1, -1, url));
  EXPECT_EQ(online.Base(), url.GetString()) << "the trailing slash is gone";
  // The map's first valid country has a list of its own.
  const int64 andorra = 99;
  CCommonSettingsImpl& impl = engine->GetCommonSettings();
  // Map 99 lies in Andorra, so service 6 resolves to the address listed for AND. The same request
  // for the unknown map 12345 falls back to the default address.
  TServiceUrl forMap = impl.GetServiceUrlForMap(6, false, andorra);
  ASSERT_TRUE(forMap);
  EXPECT_EQ("http://s-and.test", *forMap);
  // Addresses are compared without regard to case. The default address does not count as a server
  // of this map, because the country's list takes its place, while a null address is accepted.
  EXPECT_TRUE(impl.IsServiceUrlForMap(6, "HTTP://S-AND.TEST", andorra));
  EXPECT_FALSE(impl.IsServiceUrlForMap(6, "http://s.test", andorra));
  EXPECT_TRUE(impl.IsServiceUrlForMap(6, nullptr, andorra));
  forMap = impl.GetServiceUrlForMap(6, false, 12345);
  ASSERT_TRUE(forMap);
  EXPECT_EQ("http://s.test", *forMap) << "a map that is not installed takes the default list";
  EXPECT_TRUE(impl.IsServiceUrlForMap(6, "http://s.test", 12345)) << "and the default list serves it";
  EXPECT_FALSE(impl.IsServiceUrlForMap(6, "http://s-and.test", 12345));
  ASSERT_TRUE(impl.GetServiceAddress(6, andorra, url));
  EXPECT_STREQ("http://s-and.test", url.GetString());

  // Switching the offboard services off cuts the online connection but not the network permission.
  // Switching them on again is therefore enough to reconnect, with no new SetAllowConnection.
  settings->SetAllowOffboardServices(false);
  EXPECT_EQ(1, log().Count("Go offline"));
  EXPECT_FALSE(engine->IsOffboardConnected());
  settings->SetAllowOffboardServices(true);
  ASSERT_TRUE(TickUntil([&] { return engine->IsOffboardConnected(); }));
  // Taking the permission back goes further than the switch above: it ends the connection and also
  // throws the loaded services list away.
  settings->SetAllowConnection(false);
  EXPECT_FALSE(engine->IsOffboardConnected());
  EXPECT_FALSE(engine->GetCommonSettings().GetServicesList().IsLoaded()) << "the list is reset";
}

// The application's online listener: the common settings hand it to the
// online map service and report the totals of the engine's transfers to it.
using TotalsListener = wayline_test::OffboardListenerRecorder;

TEST_F(FactoryTest, TheOnlineListenerHearsTheTrafficTotalsInKilobytes) {
  CEngine* engine = m->GetEngine();
  ASSERT_NE(nullptr, engine);
  CCommonSettingsImpl& impl = engine->GetCommonSettings();
  auto* details = static_cast<tq7Api::IOffboardDetails*>(m->GetFeature(tq7Api::IOffboardDetails::kFeatureId));
  ASSERT_EQ(static_cast<tq7Api::IOffboardDetails*>(&impl), details);
  // The value set through the feature object has to arrive in the engine's online map service,
  // where the next check reads it.
  details->SetOffboardDetails(3);
  ASSERT_NE(nullptr, engine->GetOffboard());
  EXPECT_EQ(3, engine->GetOffboard()->offboardDetails);

  TotalsListener listener;
  EXPECT_EQ(0, m->GetCommonSettings()->SetOffboardListener(&listener));
  EXPECT_EQ(&listener, engine->GetOffboard()->offboardListener);
  EXPECT_EQ(&listener, impl.GetOffboardListener());

  // A services list of some kilobytes: its transfer alone passes the report threshold.
  wayline_test::OnlineServer online;
  ASSERT_NE(0, online.Port());
  std::string list = wayline_test::Record(1, online.Base());
  // Ten addresses of 53 characters and thirty of 54 make 2150 bytes on their own, so the list
  // passes the 2048 asserted below even without the bytes that frame each record.
  for (int i = 0; i < 40; ++i)
    list += wayline_test::Record(7, "http://mirror-" + std::to_string(i) + ".example.test/a/long/enough/path/of/it");
  ASSERT_GT(list.size(), 2048u);
  ASSERT_TRUE(online.Script("/services_list", "[" + wayline_test::OnlineServer::Reply(200, list) + "]"));
  impl.SetServicesDirectory(online.Base().c_str());
  m->GetCommonSettings()->SetAllowConnection(true);
  ASSERT_TRUE(TickUntil([&] { return !listener.Totals().empty(); }));
  // Later transfers may add further reports, so only the first one is compared; it belongs to the
  // services list.
  const std::pair<int32_t, int32_t> first = listener.Totals().front();
  // the list's bytes are all the engine received, the requests a few
  // hundred bytes it sent
  EXPECT_EQ(int32_t(list.size() / 1024), first.second) << "received, in KiB";
  EXPECT_EQ(0, first.first) << "sent, in KiB";

  // Without a listener the totals are dropped.
  EXPECT_EQ(0, m->GetCommonSettings()->SetOffboardListener(nullptr));
  const size_t heard = listener.Totals().size();
  // The counter callback is called by hand, through the base class that the transfer side sees.
  // With no listener set, the new totals must reach nobody and the recorder's count stays as it
  // was.
  static_cast<HttpEngineCounterListener&>(impl).OnCountersChanged(7, 9);
  EXPECT_EQ(heard, listener.Totals().size());
  EXPECT_EQ(nullptr, engine->GetOffboard()->offboardListener);
  m->GetCommonSettings()->SetAllowConnection(false);
}

using TrafficCompletions = wayline_test::TileCompletions;

// A traffic server that answers 503 is dropped from the engine's services
// list while the list names another, and the next request goes there; the
// last one is kept.
TEST_F(FactoryTest, ATrafficServerAnswering503IsDroppedWhileAnotherIsListed) {
  wayline_test::OnlineServer directory, first, second;
  ASSERT_NE(0, first.Port());
  ASSERT_NE(0, second.Port());
  // Service 5 gets two addresses in one record, separated by a tab. They form the pool from which
  // a failing server may be dropped.
  const std::string list = wayline_test::Record(7, directory.Base()) +
                           wayline_test::Record(5, first.Base() + "/tr\t" + second.Base() + "/tr");
  ASSERT_TRUE(directory.Script("/services_list", "[" + wayline_test::OnlineServer::Reply(200, list) + "]"));
  // The test does not know which server is asked first, so both are prepared for either turn, with
  // two answers of 503 each.
  for (wayline_test::OnlineServer* s : {&first, &second})
    ASSERT_TRUE(s->Script("/tr/rawtraffic", "[" + wayline_test::OnlineServer::Reply(503) + ", " +
                                                wayline_test::OnlineServer::Reply(503) + "]"));
  CEngine* engine = m->GetEngine();
  CCommonSettingsImpl& settings = engine->GetCommonSettings();
  settings.SetServicesDirectory(directory.Base().c_str());
  settings.SetAllowConnection(true);
  ASSERT_TRUE(TickUntil([&] { return settings.GetServicesList().IsLoaded(); }));
  ASSERT_EQ(2, settings.GetServicesList().GetServiceUrlCount(5, nullptr));

  CTrafficDownloader downloader(engine->GetSceneMgr()->GetTrafficServices());
  TrafficCompletions done;
  // Each call asks for one tile and reports to the shared completion recorder, which counts over
  // both requests.
  auto request = [&] {
    CTrafficDownloader::TReqTilesLits tiles;
    tiles.push_back(CTrafficDownloader::TReqTileEntry{100, 0, 0});
    return downloader.RequestTiles(20, 1, tiles, nullptr, nullptr, false, nullptr, 0, &done, nullptr);
  };
  ASSERT_TRUE(request());
  ASSERT_TRUE(done.Wait(1));
  // This finds out which server was chosen first. The other must not have been asked yet, because
  // a 503 only shortens the list and the same request is not repeated elsewhere.
  const bool firstAsked = first.Requests().size() == 1;
  EXPECT_EQ(firstAsked ? 0u : 1u, second.Requests().size());
  EXPECT_EQ(1, settings.GetServicesList().GetServiceUrlCount(5, nullptr)) << "the server that answered 503 is gone";

  ASSERT_TRUE(request());
  // The wait takes the total number of completions, so the second request is waited for with 2.
  ASSERT_TRUE(done.Wait(2));
  wayline_test::OnlineServer& other = firstAsked ? second : first;
  EXPECT_EQ(1u, other.Requests().size()) << "the next request goes to the other server";
  // The second server answered 503 as well, but dropping it would leave the service without an
  // address, so the count stays at 1.
  EXPECT_EQ(1, settings.GetServicesList().GetServiceUrlCount(5, nullptr)) << "the last server is kept";
  // The completion recorder was declared after the downloader and is destroyed before it, so
  // anything still pending is cancelled while the recorder exists.
  downloader.CancelAll();
  settings.SetAllowConnection(false);
}

// Every value row of the landmark, contact, satellite, sound, icon and
// administrative-area kinds gives a new object of its class, a new one each
// time, that the manager takes back.
TEST_F(FactoryTest, ValueRowsGiveNewObjectsOfTheirClasses) {
  IServicesManager* manager = m;
  // A row hides the interface type behind void pointers so that objects of unrelated kinds fit
  // into one table. The release and the class check must cast back to the very type that produce
  // stored, which holds because row() builds all three from the same I.
  struct Row {
    const char* name;
    std::function<int(void*&)> produce;
    std::function<void(void*)> release;
    std::function<bool(void*)> isItsClass;
  };
  // Produce through the row, check the class through the interface.
  auto row = [&](const char* name, auto* tag, auto check) {
    using I = std::remove_pointer_t<decltype(tag)>;
    return Row{name,
               [manager](void*& out) {
                 I* object = reinterpret_cast<I*>(manager);  // overwritten on every answer
                 const int r = manager->Produce(object);
                 out = object;
                 return r;
               },
               [manager](void* object) { manager->Release(static_cast<I*>(object)); },
               [check](void* object) { return check(static_cast<I*>(object)); }};
  };
  // Each check looks at the class behind the interface and at the state of a new object. Several
  // also change it, for example by adding an element, so a check is meant to run once on a fresh
  // object.
  const Row rows[] = {
      row("satellite", static_cast<tq7Api::ISatelliteInfo*>(nullptr),
          [](tq7Api::ISatelliteInfo* s) {
            return dynamic_cast<tq7ApiImpl::TSatelliteInfoImpl*>(s) && !s->IsUsedInFix() && s->GetId() == 0;
          }),
      row("satellites", static_cast<tq7Api::IList<tq7Api::ISatelliteInfo>*>(nullptr),
          [](tq7Api::IList<tq7Api::ISatelliteInfo>* l) { return l->Count() == 0 && l->AddNew() && l->Count() == 1; }),
      row("marker wrappers", static_cast<tq7Api::IList<tq7Api::IMarkerWrapper>*>(nullptr),
          [](tq7Api::IList<tq7Api::IMarkerWrapper>* l) {
            const CMarkerOverlayWrapper none;
            // The stored element must be a copy: it has the wrapper's class but not the address of
            // the local one that was added.
            return l->Count() == 0 && l->Add(none) == 0 && dynamic_cast<CMarkerOverlayWrapper*>(l->GetAt(0)) &&
                   l->GetAt(0) != &none && !l->GetAt(0)->GetMarker();
          }),
      row("landmark", static_cast<tq7Api::ILandmark*>(nullptr),
          [](tq7Api::ILandmark* l) {
            return dynamic_cast<CJSRLandmark*>(l) && l->GetName().GetLength() == 0 && l->GetId() == -1 &&
                   l->GetStoreId() == -1;
          }),
      row("category", static_cast<tq7Api::ILandmarkCategory*>(nullptr),
          [](tq7Api::ILandmarkCategory* c) {
            return dynamic_cast<CJSRLandmarkCategoryRecord*>(c) && c->GetName().GetLength() == 0 &&
                   c->GetId() == 0xFFFFFFFFu;
          }),
      row("categories", static_cast<tq7Api::IList<tq7Api::ILandmarkCategory>*>(nullptr),
          [](tq7Api::IList<tq7Api::ILandmarkCategory>* l) {
            CJSRLandmarkCategoryRecord ski;
            ski.SetName(u"Ski");
            return l->Count() == 0 && l->Add(ski) == 0 && l->GetAt(0)->GetName().GetLength() == 3;
          }),
      row("landmarks", static_cast<tq7Api::IList<tq7Api::ILandmark>*>(nullptr),
          [](tq7Api::IList<tq7Api::ILandmark>* l) {
            CJSRLandmark a;
            a.SetName(TStringImpl("Canillo"));
            return dynamic_cast<tq7Api::ILandmarkList*>(l) && l->Add(a) == 0 &&
                   Utf8(l->GetAt(0)->GetName()) == "Canillo";
          }),
      row("contacts", static_cast<tq7Api::IContactInfo*>(nullptr),
          [](tq7Api::IContactInfo* c) {
            return c->Count() == 0 && c->AddField(0, TStringImpl("+376 800000"), TStringImpl("tel")) == 0 &&
                   c->Count() == 1 && Utf8(c->GetValue(0)) == "+376 800000";
          }),
      row("sound preferences", static_cast<tq7Api::ISoundPreferences*>(nullptr),
          [](tq7Api::ISoundPreferences* p) {
            if (!dynamic_cast<tq7Api::Sound::Preferences*>(p) || p->GetVolume() != 5) return false;
            // A volume of 11 is out of range and is dropped without an error, so the default of 5
            // stays.
            p->SetVolume(11);
            return p->GetVolume() == 5;
          }),
      row("icon", static_cast<tq7Api::IIconBase*>(nullptr),
          [](tq7Api::IIconBase* i) { return i->GetIconContainer() && !i->GetIconContainer()->Held(); }),
      row("admin area", static_cast<tq7Api::IAdminArea*>(nullptr),
          [](tq7Api::IAdminArea* a) {
            return dynamic_cast<tq7ApiImpl::TAdminAreaImpl*>(a) && a->GetName().GetLength() == 0 &&
                   a->GetIdentifier() == 0;
          }),
      row("admin areas", static_cast<tq7Api::IList<tq7Api::IAdminArea>*>(nullptr),
          [](tq7Api::IList<tq7Api::IAdminArea>* l) { return l->Count() == 0 && l->AddNew() && l->Count() == 1; }),
      row("route", static_cast<tq7Api::IRoute*>(nullptr),
          [](tq7Api::IRoute* r) {
            auto* route = dynamic_cast<tq7ApiImpl::CRouteImpl*>(r);
            return route && route->GetRouteId() == tq7ApiImpl::CRouteImpl::kNoRoute && r->GetLength() == 0;
          }),
      row("route segments", static_cast<tq7Api::IList<tq7Api::IRouteSegment>*>(nullptr),
          [](tq7Api::IList<tq7Api::IRouteSegment>* l) { return l->Count() == 0 && l->AddNew() && l->Count() == 1; }),
      row("route segment", static_cast<tq7Api::IRouteSegment*>(nullptr),
          [](tq7Api::IRouteSegment* s) {
            tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl> none;
            return dynamic_cast<tq7ApiImpl::CRouteSegmentImpl*>(s) && s->GetInstructions(none) == 0 &&
                   s->GetLength() == 0;
          }),
      row("route instructions", static_cast<tq7Api::IList<tq7Api::IRouteInstruction>*>(nullptr),
          [](tq7Api::IList<tq7Api::IRouteInstruction>* l) {
            return l->Count() == 0 && l->AddNew() && l->Count() == 1;
          }),
      row("route instruction", static_cast<tq7Api::IRouteInstruction*>(nullptr),
          [](tq7Api::IRouteInstruction* i) {
            auto* in = dynamic_cast<tq7ApiImpl::CRouteInstructionImpl*>(i);
            return in && in->GetIndex() == tq7ApiImpl::CRouteInstructionImpl::kNone &&
                   in->GetDirty() == tq7ApiImpl::CRouteInstructionImpl::kAllDirty;
          }),
      row("address", static_cast<tq7Api::IAddressInfo*>(nullptr),
          [](tq7Api::IAddressInfo* a) {
            if (!dynamic_cast<tq7ApiImpl::TAddressInfoImpl*>(a) || a->GetField(0).GetLength() != 0) return false;
            return a->SetField(2, TStringImpl("Canillo")) == 0 && Utf8(a->GetField(2)) == "Canillo";
          }),
      row("circles", static_cast<tq7Api::IList<tq7Api::ICircleGeographicArea>*>(nullptr),
          [](tq7Api::IList<tq7Api::ICircleGeographicArea>* l) {
            // The circle added is a local object. The list must keep a copy with the same radius
            // of 250 and not a pointer to it.
            tq7ApiImpl::TCircleGeographicArea circle;
            circle.SetRadius(250);
            return l->Count() == 0 && l->Add(circle) == 0 && l->GetAt(0) != &circle && l->GetAt(0)->GetRadius() == 250;
          }),
      row("polygons", static_cast<tq7Api::IList<tq7Api::IPolygonGeographicArea>*>(nullptr),
          [](tq7Api::IList<tq7Api::IPolygonGeographicArea>* l) {
            return l->Count() == 0 && l->AddNew() && l->Count() == 1 &&
                   dynamic_cast<tq7ApiImpl::TPolygonGeographicArea*>(l->GetAt(0));
          }),
  };
  for (const Row& r : rows) {
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(0, r.produce(first)) << r.name;
    // The second object is made while the first is still held. If the first were released before,
    // the allocator could give its address out again, and the comparison below would say nothing.
    ASSERT_EQ(0, r.produce(second)) << r.name;
    ASSERT_NE(nullptr, first) << r.name;
    EXPECT_NE(first, second) << r.name << ": a new object each time";
    EXPECT_TRUE(r.isItsClass(first)) << r.name;
    r.release(first);
    r.release(second);
  }
}

// An icon over an image file needs the file; an administrative area made for
// a country carries its code and sorts after the searched areas.
TEST_F(FactoryTest, IconFilesAndCountryAreas) {
  tq7Api::IIconBase* icon = reinterpret_cast<tq7Api::IIconBase*>(m);
  EXPECT_EQ(-11, m->Produce(icon, TStringImpl((phone + "Data/Res/none.png").c_str())));
  EXPECT_EQ(nullptr, icon);
  // The failed call above has set the pointer to null, so the dummy is put back to make the next
  // null check count.
  icon = reinterpret_cast<tq7Api::IIconBase*>(m);
  EXPECT_EQ(-11, m->Produce(icon, TStringImpl("")));
  EXPECT_EQ(nullptr, icon);
  const std::string png = phone + "Data/Res/pin.png";
  // The same kind of path now works because the file exists; the earlier -11 came from the missing
  // file and, in the second case, from the empty name.
  wayline_test::MakeFile(png);
  ASSERT_EQ(0, m->Produce(icon, TStringImpl(png.c_str())));
  ASSERT_NE(nullptr, icon->GetIconContainer());
  // Two objects are involved: the icon handed out is a container, and the file's icon sits inside
  // it. Their kinds differ accordingly.
  tq7Api::IconFileImpl* file = icon->GetIconFileImpl();
  ASSERT_NE(nullptr, file) << "the container holds the file's icon";
  EXPECT_EQ(tq7Api::kIconKindFile, file->GetKind());
  EXPECT_EQ(tq7Api::kIconKindContainer, icon->GetKind());
  m->Release(icon);

  tq7ApiImpl::CISOCodeImpl andorra;
  ASSERT_EQ(0, andorra.Set(TStringImpl("AND")));
  // An area made from a country code alone has no search result behind it: its identifier is 0 and
  // its location -2, while the country can be read both as a number and as a code object.
  tq7Api::IAdminArea* area = nullptr;
  ASSERT_EQ(0, m->Produce(area, andorra));
  EXPECT_EQ(0, area->GetIdentifier());
  EXPECT_EQ(-2, area->GetLocationId());
  EXPECT_EQ(int32(andorra.GetCode()), area->GetCountryValue());
  EXPECT_EQ(andorra.GetCode(), area->GetCountryCode().GetCode());
  EXPECT_EQ(uint32('A'), andorra.GetCode() & 0xFF) << "first letter in the low byte";
  m->Release(area);
}

// The routing and store rows hand out the started client's services; the
// exchange writes the client's landmarks and reads them back into one of
// its stores; the recent landmarks live in their file across producers.
TEST_F(FactoryTest, RoutingStoresAndTheLandmarkExchange) {
  CJSRClient* client = m->GetJSRServer()->GetClient();
  tq7Api::IRoutingService* routing = nullptr;
  ASSERT_EQ(0, m->Produce(routing));
  EXPECT_EQ(static_cast<tq7Api::IRoutingService*>(client->GetNavigationService(false)), routing);
  tq7Api::IRoutingService* again = nullptr;
  ASSERT_EQ(0, m->Produce(again));
  EXPECT_EQ(routing, again) << "the client keeps one navigation service";
  // Both pointers name the client's single service. Releasing them must not destroy it, so the
  // client is asked once more afterwards and has to give the same address.
  m->Release(routing);
  m->Release(again);
  EXPECT_EQ(routing, static_cast<tq7Api::IRoutingService*>(client->GetNavigationService(false)))
      << "the client's service stays after a release";

  tq7Api::ILandmarkStoreManager* stores = m->GetLandmarkStoreManager();
  ASSERT_EQ(static_cast<tq7Api::ILandmarkStoreManager*>(&client->GetLandmarkStoreMgr()), stores);
  tq7Api::ILandmarkExport* exchange = m->GetLandmarkExport();
  ASSERT_NE(nullptr, exchange);
  EXPECT_EQ(exchange, m->GetLandmarkExport()) << "one converter";

  // Two landmarks made and listed through the factory go out as a document...
  tq7Api::IList<tq7Api::ILandmark>* list = nullptr;
  ASSERT_EQ(0, m->Produce(list));
  // The ampersand in the second name checks that a character with a meaning of its own in markup
  // comes back unchanged from the exported document.
  const std::pair<const char*, std::pair<double, double>> places[] = {{"Encamp", {42.5361, 1.5828}},
                                                                      {"Ordino & La Massana", {42.5563, 1.5331}}};
  for (const auto& p : places) {
    tq7Api::ILandmark* l = nullptr;
    ASSERT_EQ(0, m->Produce(l));
    l->SetName(TStringImpl(p.first));
    l->GetQualifiedCoordinates().GetCoordinates().Set(p.second.first, p.second.second, 0);
    // The landmark is released right after it is added, so the list has to hold its own copy for
    // the export to read.
    ASSERT_EQ(0, list->Add(*l));
    m->Release(l);
  }
  const TStringImpl document((phone + "Data/Landmarks/out.lmx").c_str());
  ASSERT_EQ(0, exchange->ExportToFile(document, *list, nullptr));
  // ...and come into a store of the client, each once.
  const int32 id = stores->CreateLandmarkStore(TStringImpl("Imported"), tq7Api::ILandmarkStoreManager::EPublic, -1,
                                               nullptr);
  ASSERT_GT(id, 0);
  tq7Api::ILandmarkStore* store = stores->OpenLandmarkStore(id);
  ASSERT_NE(nullptr, store);
  ASSERT_EQ(0, exchange->ImportToStore(document, *store, nullptr, false));
  tq7Api::ILandmarkList* imported = nullptr;
  ASSERT_EQ(0, store->CreateLandmarkList(imported, -1));
  ASSERT_EQ(2u, imported->GetCount());
  std::vector<std::string> names;
  for (uint32 i = 0; i < imported->GetCount(); ++i) names.push_back(Utf8(imported->GetAt(i)->GetName()));
  // The order inside the store is not part of the check, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"Encamp", "Ordino & La Massana"}), names);
  // After sorting, names[0] is "Encamp". The store's list is unsorted, so the first entry's name
  // decides whether the latitude is read from index 0 or 1.
  EXPECT_NEAR(42.5361, imported->GetAt(names[0] == Utf8(imported->GetAt(0)->GetName()) ? 0 : 1)
                           ->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-6);

  // The recent landmarks keep what was added in the named file.
  const TStringImpl recentFile((phone + "Data/Landmarks/recent.bin").c_str());
  tq7Api::IRecentLandmarks* recent = nullptr;
  ASSERT_EQ(0, m->Produce(recent, recentFile));
  EXPECT_EQ(0, recent->GetCount()) << "no file yet";
  for (uint32 i = 0; i < imported->GetCount(); ++i) ASSERT_EQ(0, recent->Add(*imported->GetAt(i)));
  // The entries were added in the order 0, 1, so the landmark at index 1 is the newest and should
  // come first when the file is read again.
  const std::string newest = Utf8(imported->GetAt(1)->GetName());
  m->Release(recent);
  tq7Api::IRecentLandmarks* reread = nullptr;
  // The first producer's object is gone by now, so the two entries can only come from the file.
  // The landmark's store identifier must have been saved along with its name.
  ASSERT_EQ(0, m->Produce(reread, recentFile));
  ASSERT_EQ(2, reread->GetCount());
  EXPECT_EQ(newest, Utf8(reread->GetAt(0)->GetName()));
  EXPECT_EQ(id, reread->GetAt(0)->GetStoreId());
  m->Release(reread);

  // A file that is no landmark list: its error, and nothing handed out.
  const std::string broken = phone + "Data/Landmarks/broken.bin";
  wayline_test::WriteFile(broken, std::vector<uint8_t>{5, 0, 0, 0, 1});
  tq7Api::IRecentLandmarks* none = reinterpret_cast<tq7Api::IRecentLandmarks*>(m);
  // A file that exists but cannot be read as a list is an error, unlike the missing file above,
  // which simply counted as empty.
  EXPECT_EQ(-6, m->Produce(none, TStringImpl(broken.c_str())));
  EXPECT_EQ(nullptr, none);

  // The landmark list taken from the store is released before the store it came from.
  imported->Release();
  stores->ReleaseLandmarkStore(store);
  m->Release(list);
}

// A map path follows a position stream: it reads the stream's chunks, and
// the positions written later reach it.
// A path over coordinate lists takes the points as the lists hold them when
// it is made, in map units (longitude first), with its box around them.
TEST_F(FactoryTest, APathOverCoordinateLists) {
  tq7Api::IList<tq7Api::ICoordinates>* points = nullptr;
  tq7Api::IList<tq7Api::ICoordinates>* marks = nullptr;
  ASSERT_EQ(0, m->Produce(points));
  ASSERT_EQ(0, m->Produce(marks));
  const double route[][2] = {{42.5063, 1.5218}, {42.5447, 1.5156}, {42.4616, 1.4898}};
  for (const auto& p : route) {
    tq7ApiImpl::TCoordinates c;
    // Set takes latitude first, while the path keeps longitude in x and latitude in y. The checks
    // on the second point below would catch the two being swapped.
    c.Set(p[0], p[1], 0);
    ASSERT_EQ(0, points->Add(c));
  }
  tq7ApiImpl::TCoordinates start;
  start.Set(42.5063, 1.5218, 0);
  ASSERT_EQ(0, marks->Add(start));

  tq7Api::IPath* path = reinterpret_cast<tq7Api::IPath*>(m);
  ASSERT_EQ(0, m->Produce(path, points, marks));
  auto* drawn = dynamic_cast<CCoordListPath*>(path);
  ASSERT_NE(nullptr, drawn);
  EXPECT_EQ(0, drawn->GetKind());
  ASSERT_NE(nullptr, drawn->GetCoordinates());
  ASSERT_EQ(3u, drawn->GetCoordinates()->size());
  EXPECT_DOUBLE_EQ(1.5156, (*drawn->GetCoordinates())[1].x);
  EXPECT_DOUBLE_EQ(42.5447, (*drawn->GetCoordinates())[1].y);
  ASSERT_NE(nullptr, drawn->GetMarkers());
  EXPECT_EQ(1u, drawn->GetMarkers()->size());
  // The box is in degrees times 100000: the smallest longitude, 1.4898, gives left = 148980, and
  // the largest, 1.5218, gives right = 152180. Top holds the smaller latitude, 42.4616 as 4246160,
  // and bottom the larger one, 42.5447 as 4254470.
  const recti* box = drawn->GetLinkRect(0);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(148980, box->left);
  EXPECT_EQ(152180, box->right);
  EXPECT_EQ(4246160, box->top);
  EXPECT_EQ(4254470, box->bottom);

  // The lists stay the caller's: emptying and releasing them leaves the path whole.
  points->Clear();
  m->Release(points);
  m->Release(marks);
  EXPECT_EQ(3u, drawn->GetCoordinates()->size());
  path->Release();

  path = reinterpret_cast<tq7Api::IPath*>(m);
  ASSERT_EQ(0, m->Produce(path, nullptr, nullptr)) << "missing lists count as empty";
  ASSERT_NE(nullptr, dynamic_cast<CCoordListPath*>(path));
  EXPECT_EQ(0u, dynamic_cast<CCoordListPath*>(path)->GetCoordinates()->size());
  path->Release();
}

TEST_F(FactoryTest, APathOverAPositionStream) {
  tq7Api::IPath* path = reinterpret_cast<tq7Api::IPath*>(m);
  // The cast picks the overload for position streams; a bare nullptr would not name its type. A
  // missing stream is refused with -15, while missing coordinate lists are taken as empty in the
  // test above.
  EXPECT_EQ(-15, m->Produce(path, static_cast<tq7Api::IPositionStream*>(nullptr)));
  EXPECT_EQ(nullptr, path);
  tq7Api::IPositionStream* stream = nullptr;
  ASSERT_EQ(0, m->Produce(stream, TStringImpl((phone + "Data/track.asps").c_str())));
  // Three valid positions are written before the path is made, at latitudes 42.50, 42.51 and
  // 42.52, so the path finds something to index as soon as it is produced.
  for (int i = 0; i < 3; ++i) {
    tq7ApiImpl::TPositionImpl fix;
    fix.SetValid(true);
    fix.Coordinates().GetCoordinates().Set(42.50 + 0.01 * i, 1.52, 1000);
    ASSERT_EQ(0, stream->Write(fix));
  }
  ASSERT_EQ(0, m->Produce(path, stream));
  CPosStreamPath* drawn = dynamic_cast<CPosStreamPath*>(path);
  ASSERT_NE(nullptr, drawn);
  EXPECT_EQ(1, drawn->GetKind());
  // The two interfaces are bases of CPositionStream, so the cast goes down to that class first and
  // then up to the other base. This yields the address under which the path knows the stream.
  EXPECT_EQ(static_cast<IPathPositionStream*>(static_cast<tq7ApiImpl::CPositionStream*>(stream)), drawn->GetStream());
  ASSERT_GE(drawn->GetLinkCount(), 1) << "the stream was indexed";
  const recti* box = drawn->GetLinkRect(0);
  ASSERT_NE(nullptr, box);
  // The path holds a pointer to the stream, so it is released first.
  path->Release();
  stream->Release();
}

// The engine's hook tells the memory manager not to retry: a failed
// allocation is tried once more after compacting, then given up.
namespace failing_heap {
// Only the test's own allocations fail (and count).
std::atomic<int> calls{0}, failures{0};
// The engine's other threads go on allocating during the test. The stored thread lets Malloc pass
// their calls straight on, so they neither fail nor count.
std::atomic<pthread_t> tester{};
void* Malloc(size_t n) {
  if (!pthread_equal(pthread_self(), tester.load())) return malloc(n);
  ++calls;
  // fetch_sub returns the value before the subtraction. With failures set to 1 the first call sees
  // 1 and fails, the second sees 0 and succeeds; later calls only take the number further below
  // zero.
  return failures.fetch_sub(1) > 0 ? nullptr : malloc(n);
}
}  // namespace failing_heap

TEST_F(FactoryTest, AFailedAllocationIsNotRetriedOnTheEnginesWord) {
  tq7Api::CExternalFunctionsImpl* hook = m->GetExternalFunctions();
  ASSERT_EQ(static_cast<tq7PExternalFunctions*>(hook), tq7Platform::GetExternalFunctions());
  EXPECT_FALSE(hook->ShouldRetryAllocation());
  tq7PMemMgr* mm = tq7Platform::Get()->GetMemMgr();
  struct Case {
    int failures;
    bool succeeds;
    int calls;
  };
  // One failure is overcome by the second try. With two the second try fails as well, and with
  // five there are still only two calls, which shows that the manager gives up and does not go on
  // until the heap recovers.
  for (const Case& c : {Case{1, true, 2}, Case{2, false, 2}, Case{5, false, 2}}) {
    failing_heap::calls = 0;
    failing_heap::failures = c.failures;
    // The counters and the thread are set before the heap is replaced, so the first call that
    // reaches the replacement already finds them ready.
    failing_heap::tester = pthread_self();
    wayline_test::ReplaceHeap(failing_heap::Malloc, nullptr);
    void* p = mm->Alloc(64);
    // The count is taken and the normal heap put back before any check runs, because the checks
    // may allocate on this thread themselves and would be counted or made to fail.
    const int calls = failing_heap::calls.load();
    wayline_test::ReplaceHeap(nullptr, nullptr);
    EXPECT_EQ(c.succeeds, p != nullptr) << c.failures;
    EXPECT_EQ(c.calls, calls) << c.failures << ": the first try and one after compacting";
    // For the two failing rows p is null, and Free is called with it all the same.
    mm->Free(p);
  }
  // The rows with two and five failures each end in a failed allocation, so at least two fatal
  // lines are expected.
  EXPECT_GE(log().CountLevel(TQ7_LOG_FATAL, "Out of memory allocating"), 2);
}

}  // namespace
}  // namespace apiimpl_test
