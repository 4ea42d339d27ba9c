// The engine start through the common UI's initializer, played by a test
// host in the order the Java bridge calls it: the real services manager over
// a root with the Andorra map (or without the world map), the host timer on
// the fake clock, the host's init listener recording what it hears.
#include <CommonSettings.h>
#include <CommonUiApi.h>
#include <ExtrasManagerApi.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiEngineInitializer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Extras/ContentManager.h"
#include <TrafficApi.h>
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/AsyncOp.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include <WebLBSApi.h>
#include "Engine/TQ7CommonUi/TQ7CommonUiSoundPlayer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/TQ7Platform.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactsManager.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"
#include "support/online_server.h"
#include "support/service_host.h"
#include "support/services_list_reply.h"
#include "support/settings_file.h"
#include "support/ui_messages.h"
#include "Extras/shop_fixtures.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"
#include "support/search_listener_recorder.h"
#include "support/timer_tick_counter.h"
#include "support/maps_manager_observer_recorder.h"
#include "support/init_listener_recorder.h"
#include "support/extras_list_recorders.h"

namespace {

using tq7ApiImpl::TStringImpl;

std::string Utf8(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::string(tq7PAString(s.GetBuffer()).GetString()) : std::string();
}

using InitHost = wayline_test::InitListenerRecorder;

using TickCounter = wayline_test::TimerTickCounter;

typedef std::vector<std::string> Events;

class EngineInitializerTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    host.t0 = wayline_test::FakeClock::Read();
    // The product root the start-up fixture writes (string resources, world
    // map, icon database, fonts, the Andorra map under phone/ and card/).
    const std::string make = std::string(WAYLINE_MAKE_ROOT) + " '" + root + "'";
    ASSERT_EQ(0, system(make.c_str())) << make;
    // A root whose engine comes up but cannot make a map service (no
    // texture of the atmosphere).
    noTexture = root + "/notexture/";
    const std::string copy = "cp -r '" + phone + "' '" + noTexture + "'";
    ASSERT_EQ(0, system(copy.c_str())) << copy;
    for (const std::string& base : {phone, card}) {
      // The atmosphere's texture, which a map service needs.
      wayline_test::MakeFile(base + "Data/Res/atm_128.stx");
    }
    // The root without the world map.
    noMap = root + "/nomap/";
    ASSERT_TRUE(apiimpl_test::FillProductRoot(noMap, apiimpl_test::RootParts{false, true}));
  }
  void TearDown() override {
    if (init) init->Release();
    tq7Api::IServicesManager::ReleaseServicesManager();
    tq7Api::ITQ7CommonUiUtil::Release();
    ProductHost::TearDown();
  }

  // The bridge's calling order, with the host's paths and device id.
  void Configure(const std::string& phonePath, const std::string& cardPath, const char* deviceId,
                 bool withListener = true) {
    ASSERT_NE(nullptr, tq7Api::ITQ7CommonUiUtil::Instance());
    tq7Api::ITQ7CommonUiUtil::Instance()->CreateEngineInitializer(&init);
    ASSERT_NE(nullptr, init);
    EXPECT_TRUE(init->IsApiCallLoggingEnabled());
    init->SetDebugMode(false);
    init->SetApiCallLogger(&hostLog);
    init->SetAppId(0);
    init->SetAppVariant(48);
    TStringImpl id(deviceId), card(cardPath.c_str()), phone(phonePath.c_str());
    init->SetImei(&id);
    tq7Api::ITQ7CommonUiInitListener* listener = withListener ? &host : nullptr;
    init->SetInitListener(listener);
    init->SetMmcDataPath(&card);
    init->SetPhoneDataPath(phonePath.empty() ? &card : &phone);
    init->SetReservedOption(true);
    // (The bridge's policy: 3 with both paths, 0 phone only, 1 card only.)
    init->SetDataSavePolicy(!phonePath.empty() && !cardPath.empty() ? tq7Api::IServicesManager::ECardFirst
                            : !phonePath.empty()                    ? tq7Api::IServicesManager::EPhoneOnly
                                                                    : tq7Api::IServicesManager::ECardOnly);
    init->SetTimerService(&timer);
    init->SetMapServiceListener(&mapListener);
    TStringImpl maker("Maker"), settingsText("settings text"), decimal(","), grouping(".");
    init->SetManufacturer(&maker);
    init->SetCommonSettingsText(&settingsText);
    init->SetDecimalSeparator(&decimal);
    init->SetGroupingSeparator(&grouping);
    init->SetConnectionLossNotice(true);
    TStringImpl product("Velmora");
    init->SetProductName(&product);
    init->SetPlatformOption(7);
  }
  tq7Api::ICommonSettings* Settings() {
    tq7Api::IServicesManager* m = tq7Api::IServicesManager::ServicesManager(false);
    return m ? m->GetCommonSettings() : nullptr;
  }
  CTQ7CommonUiEngineInitializer& Impl() { return *static_cast<CTQ7CommonUiEngineInitializer*>(init); }
  // The bridge's start on the Andorra root, then the screen controller
  // initialised over the started engine; with settingsFile its settings
  // file is the user's ("<root>/user_Settings.ini", kept until Stop). Null
  // when the start failed.
  CNavInstructionsRenderer* StartWithController(bool settingsFile) {
    Configure(phone, card, "123456789012345");
    if (settingsFile) {
      if (!prefix) prefix.reset(new TStringImpl((root + "/user_").c_str()));
      init->SetSettingsFilePrefix(prefix.get());
    }
    const int started = init->Start(true);
    EXPECT_EQ(0, started);
    if (started != 0) return nullptr;
    CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
    controller->Initialize();
    return controller;
  }
  // The bridge's shutdown: the settings file's prefix dropped (unless kept
  // for the next start), the engine released, then the controller and its
  // settings store while the engine's services exist, then those services.
  void Stop(CNavInstructionsRenderer* controller, bool keepSettingsFile = false) {
    if (prefix && !keepSettingsFile) {
      init->SetSettingsFilePrefix(nullptr);
      prefix.reset();
    }
    init->Release();
    init = nullptr;
    controller->Release(true);
    tq7Api::IServicesManager::ReleaseServicesManager();
  }

  std::string noMap, noTexture;
  std::unique_ptr<TStringImpl> prefix;  // the user's settings file prefix while set
  InitHost host;
  wayline_test::MapServiceRecorder mapListener;
  tq7Api::ITQ7CommonUiEngineInitializer* init = nullptr;
};

TEST_F(EngineInitializerTest, TheEngineComesUpInsideStartWithItsMapServiceAndTheHostsTexts) {
  Configure(phone, card, "123456789012345");
  EXPECT_EQ(0, init->Start(true));
  EXPECT_EQ(Events{"OnInitFinished(0)"}, host.Take()) << "reported before Start returned";
  ASSERT_NE(nullptr, tq7Api::IServicesManager::ServicesManager(false));
  EXPECT_NE(nullptr, init->GetMapService());
  EXPECT_EQ(CTQ7CommonUiEngineInitializer::eIdle, Impl().GetState());
  // The Andorra map is installed in the started engine.
  ASSERT_NE(nullptr, Manager());
  EXPECT_NE(nullptr, Manager()->GetEngine()->GetSceneMgr()->GetMultiMapMgr().CreateMap(20));
  // The texts went where they belong.
  CNavigationService* navigation = CStaticData::GetSceneMgr()->GetNavigationService();
  ASSERT_NE(nullptr, navigation);
  EXPECT_EQ(",", navigation->GetDecimalSeparator());
  EXPECT_EQ(".", navigation->GetGroupingSeparator());
  tq7Api::ICommonSettings* settings = Settings();
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ("Velmora", Utf8(settings->GetProductName()));
  EXPECT_EQ("Maker", Utf8(settings->GetHostText1()));
  EXPECT_EQ("settings text", Utf8(settings->GetHostText2()));
  // The host's platform option is the settings' host value (the sign-in's
  // application id); the start's variant stays the platform's own.
  EXPECT_EQ(7, settings->GetHostValue());
  EXPECT_EQ(48u, tq7Platform::GetAppVariant());
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  EXPECT_EQ(",", Utf8(util->GetDecimalSeparator()));
  EXPECT_EQ(".", Utf8(util->GetGroupingSeparator()));
  EXPECT_TRUE(util->GetConnectionLossNotice());
  // The engine took over the host's timer and runs its timers in the ticks.
  EXPECT_NE(nullptr, timer.listener.load());
  EXPECT_NE(static_cast<tq7Api::ITimerListener*>(&Impl()), timer.listener.load());
  for (int i = 0; i < 10; ++i) timer.Tick(25);
  EXPECT_TRUE(host.Take().empty());
  // A late "yes" changes nothing: the engine runs, no failure is told.
  Impl().OnConfirmation(1);
  timer.Tick(25);
  EXPECT_TRUE(host.Take().empty());
  EXPECT_NE(nullptr, tq7Api::IServicesManager::ServicesManager(false));
}

// One scripted run: the start, the answers, and the ticks in between.
struct ScriptedRun {
  const char* name;
  const char* phone;  // "phone", "card", "nomap", "notexture" or ""
  const char* card;
  const char* deviceId;
  bool allowConfirmation;
  bool withListener;
  int startResult;
  Events duringStart;
  std::vector<int> answers;  // -1: a tick instead of an answer
  Events afterwards;
};

TEST_F(EngineInitializerTest, ScriptedRunsOverTheRealStart) {
  const ScriptedRun runs[] = {
      {"the engine up, its map service missing resources: asked on the next tick", "notexture", "",
       "123456789012345", true, true, 0, {}, {-1}, {"OnResourcesDownloadConfirmation"}},
      {"the same without questions: told at once", "notexture", "", "123456789012345", false, true, -36,
       {"OnInitFinished(-36)"}, {-1}, {}},
      {"no path at all", "", "", "123456789012345", true, true, -15, {}, {-1}, {}},
      {"no device id", "phone", "card", "", true, true, -15, {}, {-1}, {}},
      {"card path only", "", "card", "123456789012345", true, true, 0, {"OnInitFinished(0)"}, {}, {}},
      {"11-character device id: told on the next tick", "phone", "card", "12345678901", true, true, 0, {}, {-1, -1},
       {"OnInitFinished(-15)"}},
      {"no world map, no questions allowed", "nomap", "", "123456789012345", false, true, 0, {}, {-1},
       {"OnInitFinished(-36)"}},
      {"no world map, no one to ask", "nomap", "", "123456789012345", true, false, -15, {}, {-1}, {}},
      {"no to the download", "nomap", "", "123456789012345", true, true, 0, {"OnResourcesDownloadConfirmation"}, {0},
       {"OnInitFinished(-3)"}},
      {"yes, then no to the network", "nomap", "", "123456789012345", true, true, 0,
       {"OnResourcesDownloadConfirmation"}, {1, 2}, {"OnStartupNetworkConnectionRequest", "OnInitFinished(-36)"}},
      {"yes twice", "nomap", "", "123456789012345", true, true, 0, {"OnResourcesDownloadConfirmation"}, {1, 1, -1, -1},
       {"OnStartupNetworkConnectionRequest", "OnResourcesDownloadStarted(true)", "OnResourcesDownloadFinished(-24)",
        "OnInitFinished(-24)"}},
  };
  for (const ScriptedRun& r : runs) {
    SCOPED_TRACE(r.name);
    auto path = [this](const std::string& which) {
      return which == "phone" ? phone : which == "card" ? card : which == "nomap"    ? noMap
                                                                                 : which == "notexture" ? noTexture
                                                                                                        : std::string();
    };
    Configure(path(r.phone), path(r.card), r.deviceId, r.withListener);
    EXPECT_EQ(r.startResult, init->Start(r.allowConfirmation));
    EXPECT_EQ(r.duringStart, host.Take());
    for (int a : r.answers) {
      if (a == -1)
        timer.Tick();
      else
        Impl().OnConfirmation(a);
    }
    EXPECT_EQ(r.afterwards, host.Take());
    if (r.afterwards == Events{"OnResourcesDownloadConfirmation"}) {
      EXPECT_EQ(nullptr, tq7Api::IServicesManager::ServicesManager(false)) << "the engine went before the question";
    }
    init->Release();
    init = nullptr;
    tq7Api::IServicesManager::ReleaseServicesManager();
    timer.listener = nullptr;
  }
}

TEST_F(EngineInitializerTest, StartWithoutPathsLeavesARunningEngineAlone) {
  Configure(phone, card, "123456789012345");
  ASSERT_EQ(0, init->Start(true));
  tq7Api::IServicesManager* running = tq7Api::IServicesManager::ServicesManager(false);
  ASSERT_NE(nullptr, running);
  ASSERT_EQ(0, Settings()->SetMapCacheSize(1234));
  tq7Api::ITQ7CommonUiEngineInitializer* second = nullptr;
  tq7Api::ITQ7CommonUiUtil::Instance()->CreateEngineInitializer(&second);
  ASSERT_NE(nullptr, second);
  EXPECT_NE(init, second) << "a new initializer on every call";
  TStringImpl id("123456789012345");
  second->SetImei(&id);
  EXPECT_EQ(-15, second->Start(true));
  EXPECT_EQ(running, tq7Api::IServicesManager::ServicesManager(false));
  EXPECT_EQ(1234, Settings()->GetMapCacheSize());
  second->Release();
  // A second start of the first one replaces the running engine.
  host.Take();
  EXPECT_EQ(0, init->Start(true));
  EXPECT_EQ(Events{"OnInitFinished(0)"}, host.Take());
  ASSERT_NE(nullptr, Settings());
  EXPECT_NE(1234, Settings()->GetMapCacheSize()) << "a fresh engine";
}

TEST_F(EngineInitializerTest, DownloadProgressReachesTheHostOnlyWhileDownloading) {
  Configure(noMap, "", "123456789012345");
  // Outside a download the reports go nowhere.
  Impl().NotifyStart(true);
  Impl().NotifyProgress(10);
  ASSERT_EQ(0, init->Start(true));
  Impl().NotifyProgress(20);
  EXPECT_EQ(Events{"OnResourcesDownloadConfirmation"}, host.Take());
  // While the download is reported: each new value once.
  host.whileDownloading = [this] {
    Impl().NotifyProgress(30);
    Impl().NotifyProgress(30);
    Impl().NotifyProgress(40);
  };
  Impl().OnConfirmation(1);
  Impl().OnConfirmation(1);
  Impl().NotifyProgress(50);
  EXPECT_EQ((Events{"OnStartupNetworkConnectionRequest", "OnResourcesDownloadStarted(true)",
                    "OnResourcesDownloadProgress(30)", "OnResourcesDownloadProgress(40)",
                    "OnResourcesDownloadFinished(-24)"}),
            host.Take());
}

TEST_F(EngineInitializerTest, TicksGoToTheEnginesListenerWhileItsTimerRuns) {
  Configure(phone, card, "12345678901");
  ASSERT_EQ(0, init->Start(true));
  EXPECT_TRUE(host.Take().empty()) << "a failed creation is told on the next tick";
  auto calls = timer.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ("StartTimer 5", calls[calls.size() - 2]);
  EXPECT_EQ("RegisterListener", calls.back());
  // The engine's side of the initializer's timer service.
  TickCounter engineListener;
  Impl().RegisterListener(&engineListener);
  EXPECT_EQ(0, Impl().StartTimer(25));
  timer.Tick();
  timer.Tick();
  EXPECT_EQ(2, engineListener.ticks);
  EXPECT_TRUE(host.Take().empty()) << "the state machine waits";
  Impl().StopTimer();
  timer.Tick();
  EXPECT_EQ(2, engineListener.ticks);
  EXPECT_EQ(Events{"OnInitFinished(-15)"}, host.Take());
  EXPECT_EQ(nullptr, timer.listener.load()) << "exactly one tick for the initializer";
}

TEST_F(EngineInitializerTest, DefaultsAndTheErrorTexts) {
  CTQ7CommonUiEngineInitializer fresh;
  EXPECT_EQ(0x700010u, fresh.GetAppVariant());
  EXPECT_EQ(tq7Api::IServicesManager::ECardFirst, fresh.GetDataSavePolicy());
  EXPECT_EQ(-1, fresh.GetAppId());
  EXPECT_TRUE(fresh.GetReservedOption());
  EXPECT_EQ(nullptr, fresh.GetMapService());
  tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance();
  const std::pair<int, int> ids[] = {{-37, 506}, {-36, 502}, {-35, 500}, {-34, 499}, {-33, 498}, {-32, 490},
                                     {-22, 490}, {-21, 486}, {-18, 483}, {-11, 476}, {-10, 475}, {-3, 468},
                                     {-2, 467},  {-1, 4},    {-38, 503}, {0, 503},   {5, 503}};
  for (const auto& c : ids) EXPECT_EQ(c.second, util->GetErrorStringId(c.first)) << c.first;
}

TEST_F(EngineInitializerTest, TheScreenControllerIsHookedIntoTheEngine) {
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  Configure(phone, card, "123456789012345");
  TStringImpl rendererText("renderer 1");
  init->SetRendererText(&rendererText);
  ASSERT_EQ(0, init->Start(true));
  EXPECT_EQ(static_cast<tq7Api::ITQ7UICustomization*>(controller), CStaticData::GetSceneMgr()->GetNavInstructions());
  EXPECT_EQ("renderer 1", wayline_test::Text(controller->GetRendererText()));
  // Its scene side is the engine's, and makes the common UI's layout
  // renderer and navigation layout manager for it.
  INavInstructionsScene* side = controller->GetServices().scene;
  ASSERT_NE(nullptr, side);
  EXPECT_TRUE(side->EndsWithEngine());
  std::unique_ptr<IUILayoutRenderer> made(side->MakeLayoutRenderer());
  EXPECT_NE(nullptr, dynamic_cast<CNavScreenLayoutRenderer*>(made.get()));
  std::unique_ptr<CTQ7NavLayoutMgr> manager(side->MakeNavLayout());
  EXPECT_NE(nullptr, dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(manager.get()));
  made.reset();
  manager.reset();
  // Without a controller the scene gets none.
  init->Release();
  init = nullptr;
  tq7Api::IServicesManager::ReleaseServicesManager();
  EXPECT_EQ(nullptr, controller->GetServices().scene) << "the scene side went with the engine";
  controller->Release(true);
  ASSERT_FALSE(CNavInstructionsRenderer::HasInstance());
  Configure(phone, card, "123456789012345");
  ASSERT_EQ(0, init->Start(true));
  EXPECT_EQ(nullptr, CStaticData::GetSceneMgr()->GetNavInstructions());
}

TEST_F(EngineInitializerTest, TheSettingsFilePrefixNamesTheSettingsFile) {
  Configure(phone, card, "123456789012345");
  TStringImpl prefix((root + "/user_").c_str());
  init->SetSettingsFilePrefix(&prefix);
  EXPECT_EQ(root + "/user_Settings.ini", CTQ7CommonUiSettings::GetSettingsPath());
  init->SetSettingsFilePrefix(nullptr);
  EXPECT_EQ("", CTQ7CommonUiSettings::GetSettingsFilePrefix());
}

// The settings that act on the controller, each set through the store on
// the real start: the volume and the mute move the controller's sound
// volume (a volume of 0 mutes and keeps the level for the unmute), the
// route options and the augmented-reality switch are kept as set.
TEST_F(EngineInitializerTest, TheSoundAndRouteSettingsActOnTheController) {
  CNavInstructionsRenderer* controller = StartWithController(true);
  ASSERT_NE(nullptr, controller);
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_NE(nullptr, settings);
  // The controller's volume is its UI sound player's (the common UI's own
  // player, as its owned services give it).
  tq7Api::UiSoundPlayer player;
  ASSERT_TRUE(player.Initialize());
  tq7Api::IUiSoundPlayer* before = controller->GetUiSoundPlayer();
  if (!before) controller->SetUiSoundPlayer(&player);
  struct Step {
    const char* what;
    int32 id;
    int32 value;  // an int setting's value, else 0/1 for a bool
    int32 volume, storedVolume;
    bool mute;
  };
  const Step steps[] = {
      {"volume 7", 46, 7, 7, 7, false},
      {"volume 0 mutes and keeps 7", 46, 0, 0, 7, true},
      {"unmute gives 7 back", 1, 0, 7, 7, false},
      {"mute", 1, 1, 0, 7, true},
      {"a volume unmutes", 46, 4, 4, 4, false},
      {"avoid motorways", 10, 1, 4, 4, false},
      {"avoid ferries", 12, 1, 4, 4, false},
      {"driving mode", 54, 1, 4, 4, false},
      {"augmented reality off", 30, 0, 4, 4, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.id >= 45 && s.id < 68)  // the int settings
      EXPECT_TRUE(settings->SetInt(s.id, s.value));
    else
      EXPECT_TRUE(settings->SetBool(s.id, s.value != 0));
    EXPECT_EQ(s.volume, controller->GetUiVolume());
    int32 stored = -1;
    bool mute = !s.mute;
    EXPECT_TRUE(settings->GetBool(1, mute));
    EXPECT_EQ(s.mute, mute);
    EXPECT_EQ(s.storedVolume, settings->IntCell(46));
    if (s.id == 46) {
      EXPECT_TRUE(settings->GetInt(46, stored));
      EXPECT_EQ(s.volume, stored) << "a get answers the controller's volume";
    } else if (s.id >= 45 && s.id < 68) {
      EXPECT_TRUE(settings->GetInt(s.id, stored));
      EXPECT_EQ(s.value, stored);
    } else if (s.id != 1) {
      bool on = s.value == 0;
      EXPECT_TRUE(settings->GetBool(s.id, on));
      EXPECT_EQ(s.value != 0, on);
    }
  }
  const std::string file = wayline_test::StoredSetting(root + "/user_Settings.ini", "Volume");
  EXPECT_EQ("4", file);
  EXPECT_EQ("true", wayline_test::StoredSetting(root + "/user_Settings.ini", "AvoidMotorways"));
  Stop(controller);
}

// The initialised controller is the screens' top-level services: the
// augmented-reality controller and the settings store reach its store, its
// navigation control and its layout through them; released, it is gone.
TEST_F(EngineInitializerTest, TheInitialisedControllerIsTheScreensTopLevelServices) {
  CNavInstructionsRenderer* controller = StartWithController(false);
  ASSERT_NE(nullptr, controller);
  ITopLevelScreenServices* top = ITopLevelScreenServices::Instance();
  ASSERT_EQ(controller->GetTopLevelFace(), top);
  EXPECT_EQ(static_cast<tq7Api::ITQ7CommonUiSettings*>(controller->GetSettings()), top->GetCommonUiSettings());
  EXPECT_EQ(controller->GetNavigation(), top->GetNavigation());
  EXPECT_EQ(controller->GetNavLayout(), top->GetNavLayout());
  EXPECT_FALSE(top->HasUiPreferences());
  Stop(controller);
  EXPECT_EQ(nullptr, ITopLevelScreenServices::Instance());
}

// The traffic refresh is the traffic feature's: a set puts it to 240 s and
// is refused (the stored value stays), 0 is refused alone, a get answers
// the feature's interval.
TEST_F(EngineInitializerTest, TheTrafficIntervalIsTheTrafficFeaturesOwn) {
  CNavInstructionsRenderer* controller = StartWithController(true);
  ASSERT_NE(nullptr, controller);
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_NE(nullptr, settings);
  auto* manager = static_cast<tq7Api::CServicesManager*>(tq7Api::IServicesManager::ServicesManager(false));
  ASSERT_NE(nullptr, manager);
  CContentManager* content = manager->GetContentManager(true);
  ASSERT_NE(nullptr, content);
  tq7Api::ITraffic* traffic = content->GetTraffic();
  ASSERT_NE(nullptr, traffic);
  EXPECT_EQ(240, traffic->GetUpdateInterval()) << "the feature starts at its shortest interval";
  traffic->SetUpdateInterval(900);
  int32 read = -1;
  EXPECT_TRUE(settings->GetInt(56, read));
  EXPECT_EQ(900, read);
  EXPECT_FALSE(settings->SetInt(56, 3));
  EXPECT_EQ(240, traffic->GetUpdateInterval());
  traffic->SetUpdateInterval(900);
  EXPECT_FALSE(settings->SetInt(56, 0));
  EXPECT_EQ(900, traffic->GetUpdateInterval());
  EXPECT_EQ(2, settings->IntCell(56));
  const std::string stored = wayline_test::StoredSetting(root + "/user_Settings.ini", "TrafficInterval");
  EXPECT_TRUE(stored == "" || stored == "2") << stored;
  Stop(controller);
}

// "ShowTraffic" switches the engine's traffic feature on whichever way it
// is set (off hides traffic on the map views only), so that shown traffic
// has the maps' traffic layers under it.
TEST_F(EngineInitializerTest, ShowTrafficSwitchesTheTrafficFeatureOn) {
  CNavInstructionsRenderer* controller = StartWithController(true);
  ASSERT_NE(nullptr, controller);
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_NE(nullptr, settings);
  auto* manager = static_cast<tq7Api::CServicesManager*>(tq7Api::IServicesManager::ServicesManager(false));
  ASSERT_NE(nullptr, manager);
  tq7Api::ITraffic* traffic = manager->GetContentManager(true)->GetTraffic();
  ASSERT_NE(nullptr, traffic);
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    traffic->SetEnabled(false);
    EXPECT_TRUE(settings->SetBool(23, show));
    EXPECT_TRUE(traffic->IsEnabled());
  }
  Stop(controller);
}

// One "Settings.ini": a setting changed through the controller (the UI mute)
// and one through a row of the settings screen land in the controller's
// store and its file, and a second start of the engine reads both back.
TEST_F(EngineInitializerTest, TheControllerAndTheSettingsScreenKeepOneSettingsFile) {
  const std::string path = root + "/user_Settings.ini";
  CNavInstructionsRenderer* controller = StartWithController(true);
  ASSERT_NE(nullptr, controller);
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_NE(nullptr, settings);
  ASSERT_TRUE(settings->IsInitialized());
  EXPECT_EQ(settings, mvc::GetSettingsStore()) << "the settings screens act on the controller's store";
  EXPECT_EQ(path, CTQ7CommonUiSettings::GetSettingsPath());

  controller->SetMuteOnUi(true);
  mvc::CValue off;
  off.setValueAsBoolean(false);
  mvc::SettingBoolHandler(tq7Api::ITQ7CommonUiSettings::EUCSShowETA, off, mvc::kSettingWrite);
  EXPECT_EQ("true", wayline_test::StoredSetting(path, "Mute"));
  EXPECT_EQ("false", wayline_test::StoredSetting(path, "ShowETA"));
  const std::string others = "find '" + root + "' -name Settings.ini | grep -q .";
  EXPECT_NE(0, system(others.c_str())) << "no second settings file";

  Stop(controller, true);
  ASSERT_FALSE(CNavInstructionsRenderer::HasInstance());
  controller = StartWithController(true);
  ASSERT_NE(nullptr, controller);
  settings = controller->GetSettings();
  ASSERT_TRUE(settings->IsInitialized());
  EXPECT_TRUE(controller->IsMuteSettingOn());
  bool eta = true;
  EXPECT_TRUE(settings->GetBool(tq7Api::ITQ7CommonUiSettings::EUCSShowETA, eta));
  EXPECT_FALSE(eta);
  init->SetSettingsFilePrefix(nullptr);
}

// The host's view of two starts: on the Andorra root, then without the world
// map, answering yes to both questions (each tick 25 ms of the fake clock).
TEST_F(EngineInitializerTest, StartUpAsTheHostSeesIt) {
  Configure(phone, card, "123456789012345");
  ASSERT_EQ(0, init->Start(true));
  EXPECT_EQ(Events{"OnInitFinished(0)"}, host.Take());
  init->Release();
  init = nullptr;
  tq7Api::IServicesManager::ReleaseServicesManager();
  timer.listener = nullptr;
  Configure(noMap, "", "123456789012345");
  ASSERT_EQ(0, init->Start(true));
  timer.Tick(25);
  ASSERT_NE(nullptr, host.asker);
  host.asker->OnConfirmation(1);
  timer.Tick(25);
  host.asker->OnConfirmation(1);
  timer.Tick(25);
  timer.Tick(25);
  EXPECT_EQ((Events{"OnResourcesDownloadConfirmation", "OnStartupNetworkConnectionRequest",
                    "OnResourcesDownloadStarted(true)", "OnResourcesDownloadFinished(-24)", "OnInitFinished(-24)"}),
            host.Take());
}

// The screen controller's own common-UI services on the started engine.
using tq7CommonUi::CTQ7CommonUiOwnedServices;

CTQ7CommonUiOwnedServices* OwnedServices() {
  return CNavInstructionsRenderer::HasInstance() ? CTQ7CommonUiOwnedServices::Of(CNavInstructionsRenderer::GetInstance())
                                                 : nullptr;
}

using MapsObserver = wayline_test::MapsManagerObserverRecorder;

using SearchErrors = wayline_test::SearchListenerRecorder;

// The host made the screen controller before the engine start.
class OwnedServicesTest : public EngineInitializerTest {
 protected:
  void SetUp() override {
    EngineInitializerTest::SetUp();
    controller = CNavInstructionsRenderer::GetInstance();
  }
  void TearDown() override {
    EngineInitializerTest::TearDown();
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
  }
  // The engine started with its controller, the start-up's resume of
  // suspended downloads run to its end.
  void StartEngine() {
    Configure(phone, card, "123456789012345");
    ASSERT_EQ(0, init->Start(true));
    for (int i = 0; i < 200 && AsyncOpGroup::LiveGroups() > 0; ++i) timer.Tick(25);
    ASSERT_EQ(0, AsyncOpGroup::LiveGroups());
  }
  CNavInstructionsRenderer* controller = nullptr;
};

TEST_F(OwnedServicesTest, TheStartedControllerOwnsItsCommonUiServicesOverTheRunningEngine) {
  StartEngine();
  ASSERT_TRUE(CNavInstructionsRenderer::HasInstance());
  CTQ7CommonUiOwnedServices* owned = OwnedServices();
  ASSERT_NE(nullptr, owned);
  EXPECT_TRUE(owned->IsInitialized());
  // The maps manager over the engine's content manager, the search its
  // map-list observer's receiver; downloads and catalogue requests ready.
  ASSERT_NE(nullptr, owned->GetMapsManager());
  EXPECT_EQ(Manager()->GetContentManager(false), owned->GetMapsManager()->GetContentManager());
  ASSERT_NE(nullptr, ExtrasDownloadManager::Existing());
  EXPECT_EQ(Manager()->GetContentManager(false), ExtrasDownloadManager::Existing()->GetContentManager());
  EXPECT_EQ(Manager()->GetContentManager(false)->GetContentStore(), AsyncCallRunner::ContentStore());
  // The online helper is the observer of the engine's notification service.
  auto* notifications =
      static_cast<tq7Api::WebLBS::IService*>(Manager()->GetFeature(tq7Api::WebLBS::IService::kFeatureId));
  ASSERT_NE(nullptr, notifications);
  EXPECT_EQ(static_cast<tq7Api::WebLBS::IObserver*>(owned->GetOnlineHelper()), notifications->GetObserver());
  // Four alarm kinds; speed without the proximity flag.
  for (int32 kind = 0; kind < CTQ7CommonUiOwnedServices::kAlarmKinds; ++kind) {
    SCOPED_TRACE(kind);
    ASSERT_NE(nullptr, owned->GetAlarms(kind));
    EXPECT_EQ(kind, owned->GetAlarms(kind)->GetType());
    EXPECT_EQ(kind == 2 ? 127 : 128, int(CTQ7CommonUiOwnedServices::AlarmFlags(kind)));
  }
  ASSERT_NE(nullptr, owned->GetSoundPlayer());
  EXPECT_TRUE(owned->GetSoundPlayer()->IsInitialized());
  ASSERT_NE(nullptr, owned->GetScreenshots());
  EXPECT_FALSE(owned->GetScreenshots()->GetRequestFilePath().IsEmpty());
  EXPECT_EQ(static_cast<IScreenshotHelper*>(owned->GetScreenshots()), controller->GetScreenshotHelper())
      << "the controller's screenshots client";
  ASSERT_NE(nullptr, owned->GetSearch());
  EXPECT_TRUE(owned->GetSearch()->IsInitialized());
  // The engine's installed-maps listener.
  EXPECT_EQ(static_cast<tq7Api::IInstalledMapsListener*>(owned),
            CStaticData::GetSceneMgr()->GetInstalledMapsListener());
  // A second initialisation (the controller's own) changes nothing.
  tq7CommonUi::CTQ7CommonUiMapsManager* maps = owned->GetMapsManager();
  EXPECT_TRUE(owned->Initialize());
  EXPECT_EQ(maps, owned->GetMapsManager());
}

// Downloads over the mobile network follow the user's "AllowDownloadUsing3G"
// of the started settings store; over Wi-Fi they need no permission.
TEST_F(OwnedServicesTest, MobileDownloadsFollowTheStoredPermission) {
  StartEngine();
  CTQ7CommonUiOwnedServices* owned = OwnedServices();
  ASSERT_NE(nullptr, owned);
  tq7CommonUi::CTQ7CommonUiMapsManager* maps = owned->GetMapsManager();
  ASSERT_NE(nullptr, maps);
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_NE(nullptr, settings);
  tq7CommonUi::CTQ7CommonUiNetworkProvider* provider = controller->GetNetworkProvider();
  ASSERT_NE(nullptr, provider);
  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eMobile, tq7Api::INetworkListener::eNoProxy,
                                      nullptr, 0);
  const struct {
    bool allowed;
    int32 usable;
  } cases[] = {{false, 0}, {true, 1}, {false, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.allowed);
    settings->SetBool(32, k.allowed);
    EXPECT_EQ(k.usable, maps->CanUseNetwork());
  }
  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi, tq7Api::INetworkListener::eNoProxy,
                                      nullptr, 0);
  EXPECT_EQ(1, maps->CanUseNetwork());
}

// The controller's one network provider is the engine's: the host's
// connection reports reach the engine's listener and the controller's
// questions, the engine's traffic totals reach the provider through the
// controller's online-data face; the engine's end takes the provider away.
TEST_F(OwnedServicesTest, TheControllersNetworkProviderIsTheEnginesAndCountsItsTraffic) {
  StartEngine();
  CTQ7CommonUiOwnedServices* owned = OwnedServices();
  ASSERT_NE(nullptr, owned);
  tq7CommonUi::CTQ7CommonUiNetworkProvider* provider = controller->GetNetworkProvider();
  ASSERT_NE(nullptr, provider);
  EXPECT_EQ(owned->GetNetworkProvider(), provider);
  EXPECT_TRUE(provider->IsInitialized());
  auto* settings = static_cast<CCommonSettingsImpl*>(Manager()->GetCommonSettings());
  ASSERT_NE(nullptr, settings);
  EXPECT_EQ(static_cast<tq7Api::INetworkProvider*>(provider), settings->GetNetworkProvider());
  EXPECT_EQ(controller->GetOffboardListenerFace(), settings->GetOffboardListener());
  EXPECT_EQ(settings->GetNetworkProvider(), controller->GetNetworkProviderObject());

  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi, tq7Api::INetworkListener::eNoProxy,
                                      nullptr, 0);
  EXPECT_TRUE(controller->GetNetworkProvider()->IsConnected());
  // Traffic over Wi-Fi is a baseline; on mobile each 20 MiB is one notice.
  // (The notice reaches the host's UI listener.)
  wayline_test::UiMessages ui;
  const std::vector<std::u16string>& notices = ui.texts;
  tq7Api::ITQ7CommonUIListener* before = controller->GetUiListener();
  controller->SetUiListener(&ui);
  settings->OnCountersChanged(10, 50000);
  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eMobile,
                                      tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  settings->OnCountersChanged(20, 60000);
  EXPECT_EQ(10000, provider->GetMobileTrafficKiB());
  EXPECT_TRUE(notices.empty());
  settings->OnCountersChanged(30, 70480);
  EXPECT_EQ(1u, notices.size());
  EXPECT_EQ(0, provider->GetMobileTrafficKiB());
  controller->SetUiListener(before);
  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eNone, tq7Api::INetworkListener::eNoProxy,
                                      nullptr, 0);
  EXPECT_FALSE(controller->GetNetworkProvider()->IsConnected());

  // The engine goes: the controller keeps no provider.
  init->Release();
  init = nullptr;
  tq7Api::IServicesManager::ReleaseServicesManager();
  ASSERT_TRUE(CNavInstructionsRenderer::HasInstance());
  EXPECT_EQ(nullptr, controller->GetNetworkProvider());
  EXPECT_EQ(nullptr, controller->GetNetworkProviderObject());
}

// The extras' downloads the controller hands to the screens are the ones
// over the started engine's content (its installed voices among them), and
// its contacts manager is the address book's one manager.
TEST_F(OwnedServicesTest, TheControllerHandsOutTheStartedExtrasAndContacts) {
  StartEngine();
  CTQ7CommonUiOwnedServices* owned = OwnedServices();
  ASSERT_NE(nullptr, owned);
  ExtrasDownloadManager* extras = controller->GetExtrasDownloadManager();
  ASSERT_NE(nullptr, extras);
  ASSERT_NE(nullptr, owned->GetMapsManager());
  CContentManager* content = extras->GetContentManager();
  ASSERT_NE(nullptr, content);
  EXPECT_EQ(owned->GetMapsManager()->GetContentManager(), content);
  EXPECT_NE(nullptr, content->GetVoicesList());
  mvc::IContactManager* contacts = controller->GetContactManager();
  ASSERT_NE(nullptr, contacts);
  EXPECT_EQ(contacts, controller->GetContactManager());
}

// The host's connection reports take the started engine online and back
// offline: Wi-Fi brings the services list from the directory and the online
// map service connects to the listed address; losing the network fails the
// network listeners, drops the list and disconnects; the next report starts
// again from a fresh list.
TEST_F(OwnedServicesTest, TheHostsConnectionReportsTakeTheEngineOnlineAndOffline) {
  wayline_test::OnlineServer online;
  ASSERT_NE(0, online.Port());
  const std::string list = wayline_test::Record(1, online.Base() + "/") + wayline_test::Record(7, online.Base());
  const std::string reply = wayline_test::OnlineServer::Reply(200, list);
  ASSERT_TRUE(online.Script("/services_list", "[" + reply + "," + reply + "]"));
  StartEngine();
  CEngine* engine = CStaticData::GetEngine();
  ASSERT_NE(nullptr, engine);
  // The server keeps the online mode: its maps list names each map the
  // device holds, in the version held (a map it left out would be a
  // withdrawn map for the user to confirm).
  std::string entries;
  CInstalledMapsList* installed = CStaticData::GetSceneMgr()->GetInstalledMaps();
  ASSERT_NE(nullptr, installed);
  for (uint32 i = 0; i < installed->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* e = installed->GetEntry(i);
    if (!e->onDevice) continue;
    entries += std::string(entries.empty() ? "" : ", ") + "{\"id\": " + std::to_string(e->mapId) +
               ", \"version\": " + std::to_string(e->version) + ", \"name\": \"Andorra\", \"countries\": []}";
  }
  if (entries.empty()) entries = "{\"id\": 99, \"version\": 1, \"name\": \"Andorra\", \"countries\": []}";
  const std::string maps = wayline_test::OnlineServer::Reply(200, online.MapsList("[" + entries + "]"));
  ASSERT_TRUE(online.Script("/listmap_terra6", "[" + maps + "," + maps + "]"));
  engine->GetCommonSettings().SetServicesDirectory(online.Base().c_str());
  tq7CommonUi::CTQ7CommonUiNetworkProvider* provider = controller->GetNetworkProvider();
  ASSERT_NE(nullptr, provider);
  EXPECT_FALSE(engine->IsOffboardConnected());
  auto paths = [&] {
    std::vector<std::string> out;
    for (const wayline_test::ServerRequest& r : online.Requests()) out.push_back(r.path);
    return out;
  };
  auto show = [&](const char* report) {
    if (getenv("DEMO_OUTPUT"))
      printf("connection report %s: engine %s, services list %s, online requests so far:%s\n", report,
             engine->IsOffboardConnected() ? "online" : "offline",
             engine->GetCommonSettings().GetServicesList().IsLoaded() ? "loaded" : "not loaded",
             [&] {
               std::string all;
               for (const std::string& p : paths()) all += " " + p;
               return all;
             }()
                 .c_str());
  };
  show("none yet");

  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi, tq7Api::INetworkListener::eNoProxy,
                                      nullptr, 0);
  ASSERT_TRUE(TickUntil([&] { return engine->IsOffboardConnected(); }));
  show("Wi-Fi");
  EXPECT_TRUE(provider->IsOnline());
  EXPECT_EQ((std::vector<std::string>{"/services_list", "/listmap_terra6"}), paths());
  EXPECT_TRUE(engine->GetCommonSettings().GetServicesList().IsLoaded());

  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eNone, tq7Api::INetworkListener::eNoProxy,
                                      nullptr, 0);
  show("no network");
  EXPECT_FALSE(engine->IsOffboardConnected());
  EXPECT_FALSE(provider->IsOnline());
  EXPECT_FALSE(engine->GetCommonSettings().GetServicesList().IsLoaded()) << "the list is dropped";
  EXPECT_FALSE(engine->GetCommonSettings().GetAllowOffboardServices()) << "the online services are off";

  provider->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi, tq7Api::INetworkListener::eNoProxy,
                                      nullptr, 0);
  ASSERT_TRUE(TickUntil([&] { return engine->IsOffboardConnected(); }));
  show("Wi-Fi again");
  EXPECT_EQ((std::vector<std::string>{"/services_list", "/listmap_terra6", "/services_list", "/listmap_terra6"}),
            paths());
}

TEST_F(OwnedServicesTest, TheEnginesReloadedMapListReachesTheHostsMapsObserverAndTheSearch) {
  StartEngine();
  CTQ7CommonUiOwnedServices* owned = OwnedServices();
  ASSERT_NE(nullptr, owned);
  MapsObserver observer;
  owned->GetMapsManager()->SetObserver(&observer);
  // The installed maps read again, as after an install.
  CInstalledMapsList* installed = CStaticData::GetSceneMgr()->GetInstalledMaps();
  ASSERT_NE(nullptr, installed);
  // (the search logs each map-list refresh it takes)
  auto refreshes = [&] { return log().Count("~~~. CTQ7CommonUiSearch::MapListChanged"); };
  const int before = refreshes();
  ASSERT_TRUE(installed->Reload(false, nullptr));
  EXPECT_EQ(1, observer.available);
  EXPECT_EQ(before + 1, refreshes());
  // A catalogue download or delete: the controller's map-list change, whose
  // listener refreshes the search.
  owned->GetMapsManager()->MapListChanged();
  EXPECT_EQ(before + 2, refreshes());
  EXPECT_EQ(1, observer.available);
  owned->GetMapsManager()->SetObserver(nullptr);
}

// The application observes the public maps list while the controller's maps
// manager follows the same list: each keeps hearing of the list's changes
// (one observer slot shared by both lost the manager's).
TEST_F(OwnedServicesTest, TheHostsMapsListObserverAndTheMapsManagerBothHearTheList) {
  StartEngine();
  CTQ7CommonUiOwnedServices* owned = OwnedServices();
  ASSERT_NE(nullptr, owned);
  MapsObserver observer;
  owned->GetMapsManager()->SetObserver(&observer);
  tq7Api::IContentManager* manager = tq7Api::IServicesManager::ServicesManager(false)->GetContentManager();
  ASSERT_NE(nullptr, manager);
  tq7Api::IExtrasList* maps = manager->GetMapsList();
  ASSERT_NE(nullptr, maps);
  wayline_test::ExtrasListObserverRecorder host;
  ASSERT_EQ(0, maps->SetObserver(&host));
  // An item leaves the engine's maps list (one it no longer holds: the list
  // still reports the removal).
  CExtrasList* engineMaps = Manager()->GetContentManager(false)->GetMapsList();
  ASSERT_NE(nullptr, engineMaps);
  engineMaps->Remove(nullptr);
  EXPECT_EQ(std::vector<tq7Api::IExtrasList*>{maps}, host.lists);
  EXPECT_EQ(0, observer.available) << "the manager's observer hears it on the next tick";
  timer.Tick(25);
  EXPECT_EQ(1, observer.available);
  wayline_test::ListUpdateCounter updates;
  ASSERT_EQ(0, maps->SetUpdateListener(&updates));
  engineMaps->Remove(nullptr);
  timer.Tick(25);
  EXPECT_EQ(1, updates.count);
  EXPECT_EQ(1, observer.available);
  EXPECT_EQ(2u, host.lists.size());
  ASSERT_EQ(0, maps->SetUpdateListener(nullptr));
  engineMaps->Remove(nullptr);
  timer.Tick(25);
  EXPECT_EQ(1, updates.count);
  EXPECT_EQ(3u, host.lists.size());
  maps->ClearObserver();
  owned->GetMapsManager()->SetObserver(nullptr);
}

TEST_F(OwnedServicesTest, GoingToTheBackgroundEndsTheSearchStillWaitingForTheEngine) {
  StartEngine();
  CTQ7CommonUiOwnedServices* owned = OwnedServices();
  ASSERT_NE(nullptr, owned);
  SearchErrors screen;
  owned->GetSearch()->SetSearchListener(&screen);
  TStringImpl text("meritxell");
  ASSERT_EQ(0, owned->GetSearch()->SearchAround(&text, nullptr));
  EXPECT_NE(int32(tq7CommonUi::CTQ7CommonUiSearch::kIdle), owned->GetSearch()->GetCurrentSearchKind());
  CNavInstructionsRenderer::GetInstance()->OnEnterBackground();
  EXPECT_EQ(int32(tq7CommonUi::CTQ7CommonUiSearch::kIdle), owned->GetSearch()->GetCurrentSearchKind());
  EXPECT_EQ(std::vector<int>{-3}, screen.errors);
  for (int i = 0; i < 5; ++i) timer.Tick(25);
  EXPECT_EQ(std::vector<int>{-3}, screen.errors) << "nothing reached the engine afterwards";
  CNavInstructionsRenderer::GetInstance()->OnEnterForeground();
  owned->GetSearch()->SetSearchListener(nullptr);
}

// The controller's landmark stores live on over an engine restart: they
// let go of the first engine's stores and open over the next engine, with
// what was stored before.
TEST_F(OwnedServicesTest, TheLandmarkStoresOpenAgainOverARestartedEngine) {
  StartEngine();
  ASSERT_TRUE(controller->InitializeStores());
  TStoredLandmark home;
  home.name = tq7PWString(u"Canillo");
  home.latitude = 42.5343;
  home.longitude = 1.5805;
  ASSERT_TRUE(controller->AddPlace(CNavInstructionsRenderer::kStoreHome, home));
  ASSERT_EQ(0, init->Start(true));
  for (int i = 0; i < 200 && AsyncOpGroup::LiveGroups() > 0; ++i) timer.Tick(25);
  ASSERT_TRUE(controller->InitializeStores());
  ASSERT_EQ(1, controller->GetPlaceCount(CNavInstructionsRenderer::kStoreHome));
  TStoredLandmark work;
  work.name = tq7PWString(u"Encamp");
  work.latitude = 42.5360;
  work.longitude = 1.5830;
  EXPECT_TRUE(controller->AddPlace(CNavInstructionsRenderer::kStoreWork, work));
  EXPECT_EQ(1, controller->GetPlaceCount(CNavInstructionsRenderer::kStoreWork));
  TStoredLandmark read;
  ASSERT_TRUE(controller->GetPlaceAt(CNavInstructionsRenderer::kStoreHome, 0, read));
  EXPECT_EQ(std::u16string(u"Canillo"), std::u16string(read.name.GetString()));
}

TEST_F(OwnedServicesTest, TheSettingsStoreOpensAgainOverARestartedEngine) {
  StartEngine();
  CTQ7CommonUiSettings* store = controller->GetSettings();
  ASSERT_NE(nullptr, store);
  ASSERT_TRUE(store->IsInitialized());
  store->SetBool(CTQ7CommonUiSettings::EUCSShowETA, false);
  // A second start over the running engine: the first engine's settings
  // file is written and closed, the next engine's opened and read.
  ASSERT_EQ(0, init->Start(true));
  for (int i = 0; i < 200 && AsyncOpGroup::LiveGroups() > 0; ++i) timer.Tick(25);
  ASSERT_EQ(store, controller->GetSettings());
  ASSERT_TRUE(store->IsInitialized());
  EXPECT_FALSE(store->IsOn(CTQ7CommonUiSettings::EUCSShowETA));
  store->SetBool(CTQ7CommonUiSettings::EUCSShowScale, false);
  // The engine goes and a new one starts: what was set over the second
  // engine reached the file.
  init->Release();
  init = nullptr;
  controller->CloseStores();
  tq7Api::IServicesManager::ReleaseServicesManager();
  EXPECT_FALSE(store->IsInitialized());
  StartEngine();
  ASSERT_TRUE(store->IsInitialized());
  EXPECT_FALSE(store->IsOn(CTQ7CommonUiSettings::EUCSShowETA));
  EXPECT_FALSE(store->IsOn(CTQ7CommonUiSettings::EUCSShowScale));
}

TEST_F(OwnedServicesTest, TheOwnedServicesGoBeforeTheEnginesServicesAndComeBackWithARestart) {
  StartEngine();
  ASSERT_NE(nullptr, OwnedServices());
  // A restart: the first set goes with the first engine, a new one comes.
  ASSERT_EQ(0, init->Start(true));
  for (int i = 0; i < 200 && AsyncOpGroup::LiveGroups() > 0; ++i) timer.Tick(25);
  CTQ7CommonUiOwnedServices* second = OwnedServices();
  ASSERT_NE(nullptr, second);
  EXPECT_TRUE(second->IsInitialized());
  EXPECT_EQ(static_cast<tq7Api::IInstalledMapsListener*>(second), CStaticData::GetSceneMgr()->GetInstalledMapsListener());
  // The engine goes: nothing is left of them.
  init->Release();
  init = nullptr;
  tq7Api::IServicesManager::ReleaseServicesManager();
  ASSERT_TRUE(CNavInstructionsRenderer::HasInstance());
  EXPECT_EQ(nullptr, CNavInstructionsRenderer::GetInstance()->GetOwnedServices());
  EXPECT_EQ(nullptr, ExtrasDownloadManager::Existing());
  EXPECT_EQ(nullptr, tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchText());
}

}  // namespace

// What a user stored reaches the engine at the next start over the same
// phone data path: the units the engine formats distances in, the map cache,
// the map-label language, the lane information, the guidance voice and the
// traffic refresh; each read of the setting answers the stored value.
TEST_F(EngineInitializerTest, StoredSettingsReachTheEngineAtTheNextStart) {
  const std::string path = root + "/user_Settings.ini";
  TStringImpl prefix((root + "/user_").c_str());
  auto start = [&]() -> CNavInstructionsRenderer* {
    Configure(phone, card, "123456789012345");
    init->SetSettingsFilePrefix(&prefix);
    // (The controller exists before the start, as the host makes it.)
    CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
    EXPECT_EQ(0, init->Start(true));
    controller->Initialize();
    return controller;
  };
  auto distanceText = [](CNavInstructionsRenderer* controller) {
    auto* control = dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(controller->GetNavigation());
    if (!control) return std::string("no navigation control");
    tq7PWString value, unit;
    control->FormatDistance(1609, value, unit);
    return std::string(tq7PAString(value).GetString()) + " " + tq7PAString(unit).GetString();
  };
  // A recorded voice on the data root.
  const std::string voices = phone + "Data/AudioRes/";
  ASSERT_EQ(0, system(("mkdir -p '" + voices + "'").c_str()));
  const std::string bundle = std::string("BD\0\0\0\0", 6) + std::string(8, '\0');
  wayline_test::WriteFileText(voices + "Anna_12.vox", shop_test::ContentFileBytes(4, bundle,
      shop_test::Record(shop_test::MonacoInfoText(), "InfoData")));

  CNavInstructionsRenderer* controller = start();
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_NE(nullptr, settings);
  tq7Api::ICommonSettings* common = Settings();
  ASSERT_NE(nullptr, common);
  const std::string metric = distanceText(controller);
  const bool nativeLabels = common->GetNativeMapLanguage();
  ASSERT_TRUE(settings->SetAPILanguage(TStringImpl("English")));
  ASSERT_TRUE(settings->SetInt(48, 1));
  const std::string yards = distanceText(controller);
  ASSERT_NE(metric, yards);
  ASSERT_TRUE(settings->SetInt(60, 2048));
  ASSERT_TRUE(settings->SetBool(4, !nativeLabels));
  ASSERT_TRUE(settings->SetBool(6, false));
  ASSERT_TRUE(settings->SetString(82, TStringImpl((voices + "Anna_12.vox").c_str())));
  Stop(controller);
  // The engine's own values start from its defaults again.
  ASSERT_EQ("1", wayline_test::StoredSetting(path, "UnitSystem"));
  // (The traffic refresh the user once chose, which the store keeps.)
  wayline_test::WriteFileText(path, wayline_test::FileBytes(path) + "TRAFFICINTERVAL=5\r\n");

  controller = start();
  settings = controller->GetSettings();
  ASSERT_TRUE(settings->IsInitialized());
  common = Settings();
  ASSERT_NE(nullptr, common);
  auto* manager = static_cast<tq7Api::CServicesManager*>(tq7Api::IServicesManager::ServicesManager(false));
  tq7Api::ITraffic* traffic = manager->GetContentManager(true)->GetTraffic();
  ASSERT_NE(nullptr, traffic);
  std::string voicePath;
  tq7Api::IVoice* voice = nullptr;
  if (common->GetVoice(voice) == 0 && voice) {
    voicePath = tq7CommonUi::Utf8Text(voice->GetPath());
    voice->Release();
  }
  struct Row {
    int32 id;
    std::string stored, engine, read;
  };
  auto text = [](long v) { return std::to_string(v); };
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  int32 units = -1, cache = -1, interval = -1;
  bool labels = nativeLabels, lanes = true;
  settings->GetInt(48, units);
  settings->GetInt(60, cache);
  settings->GetInt(56, interval);
  settings->GetBool(4, labels);
  settings->GetBool(6, lanes);
  const Row rows[] = {
      {48, "1", distanceText(controller) == yards ? "yards" : distanceText(controller), text(units)},
      {60, "2048", text(common->GetMapCacheSize()) + (common->GetMapCacheSizeInUse() ? "" : " unused"), text(cache)},
      {4, flag(!nativeLabels), flag(common->GetNativeMapLanguage()), flag(labels)},
      {6, "false", flag(controller->GetShowLaneInformation()), flag(lanes)},
      {82, voices + "Anna_12.vox", voicePath, settings->StringCell(82)},
      {56, text(settings->IntCell(56)), text(traffic->GetUpdateInterval()), text(interval)},
  };
  const Row expected[] = {
      {48, "1", "yards", "1"},
      {60, "2048", "2048", "2048"},
      {4, flag(!nativeLabels), flag(!nativeLabels), flag(!nativeLabels)},
      {6, "false", "false", "false"},
      {82, voices + "Anna_12.vox", voices + "Anna_12.vox", voices + "Anna_12.vox"},
      // (The feature's shortest refresh; the user's choice stays stored.)
      {56, "5", "240", "240"},
  };
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
    SCOPED_TRACE(rows[i].id);
    EXPECT_EQ(expected[i].stored, rows[i].stored);
    EXPECT_EQ(expected[i].engine, rows[i].engine);
    EXPECT_EQ(expected[i].read, rows[i].read);
  }
  Stop(controller);
  CTQ7CommonUiSettings::SetSettingsFilePrefix(nullptr);
}

// A controller made after the engine's start has no UI sound player: a
// voice chosen then is stored and waits; the next start, which gives the
// controller its sound player, chooses it for the engine.
TEST_F(EngineInitializerTest, AVoiceChosenWhileTheControllerHasNoSoundPlayerReachesTheEngineAtTheNextStart) {
  const std::string voices = phone + "Data/AudioRes/";
  ASSERT_EQ(0, system(("mkdir -p '" + voices + "'").c_str()));
  const std::string bundle = std::string("BD\0\0\0\0", 6) + std::string(8, '\0');
  wayline_test::WriteFileText(voices + "Anna_12.vox", shop_test::ContentFileBytes(4, bundle,
      shop_test::Record(shop_test::MonacoInfoText(), "InfoData")));
  const std::string anna = voices + "Anna_12.vox";
  const std::string waits = "TQ7CommonUiSettings::Voice(): SOUND SERVICE NOT YET INITIALIZED";
  auto engineVoice = [&]() {
    std::string path;
    tq7Api::IVoice* voice = nullptr;
    tq7Api::ICommonSettings* common = Settings();
    if (common && common->GetVoice(voice) == 0 && voice) {
      path = tq7CommonUi::Utf8Text(voice->GetPath());
      voice->Release();
    }
    return path;
  };
  ASSERT_FALSE(CNavInstructionsRenderer::HasInstance());
  Configure(phone, card, "123456789012345");
  ASSERT_EQ(0, init->Start(true));
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  ASSERT_EQ(nullptr, controller->GetUiSoundPlayer());
  CTQ7CommonUiSettings* settings = controller->GetSettings();
  ASSERT_NE(nullptr, settings);
  ASSERT_TRUE(settings->IsInitialized());
  ASSERT_TRUE(settings->SetAPILanguage(TStringImpl("English")));
  const int waited = log().Count(waits);
  EXPECT_LE(1, waited) << "the language's new choice waits";
  ASSERT_TRUE(settings->SetString(82, TStringImpl(anna.c_str())));
  EXPECT_EQ(waited + 1, log().Count(waits));
  EXPECT_EQ(anna, settings->StringCell(82));
  EXPECT_NE(anna, engineVoice());
  EXPECT_EQ(0, log().Count("TQ7CommonUiSettings::Voice(): Voice " + anna + " set with return code"));

  // The next start over the same data: the controller gets its sound player
  // and the stored voice is the engine's.
  init->Release();
  init = nullptr;
  tq7Api::IServicesManager::ReleaseServicesManager();
  EXPECT_FALSE(settings->IsInitialized()) << "the store let go of the engine that went";
  EXPECT_NE(settings, mvc::GetSettingsStore());
  Configure(phone, card, "123456789012345");
  ASSERT_EQ(0, init->Start(true));
  EXPECT_TRUE(controller->GetSettings()->IsInitialized()) << "open over the new engine";
  ASSERT_NE(nullptr, controller->GetUiSoundPlayer());
  EXPECT_EQ(anna, engineVoice());
  EXPECT_EQ(1, log().Count("TQ7CommonUiSettings::Voice(): Voice " + anna + " set with return code 0"));
  EXPECT_EQ(anna, controller->GetSettings()->StringCell(82));
  Stop(controller);
}
