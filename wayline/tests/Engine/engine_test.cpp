// The engine object: creation and its failures, the frame timer, ticks,
// redraw levels, frame pacing, the camera fade, label fades and the stop of
// frames by an engine error.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <set>

#include "../Platform/platform_fixture.h"
#include "engine_fixture.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/MapRes/HeldMapActions.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "support/frame_listener.h"
#include "support/silent_marker_overlay.h"

namespace engine_test {
namespace {

using testing_platform::FailingHeap;

TEST_F(EngineTest, InitRunsItsStepsInOrder) {
  manager.FillRequirements();
  ASSERT_TRUE(manager.SetOpenGLRequirementResult(8, true, 1));
  size_t mark = Mark();
  ASSERT_TRUE(MakeEngine());
  std::vector<std::string> order =
      Filter(Since(mark), {"progress"});
  std::vector<std::string> expected = {
      "progress 21",
      "progress 23",
      "progress 25",
      "progress 27",
      "progress 30",
      "progress 40",
      "progress 70",
  };
  EXPECT_EQ(expected, order);
  // The sun's tables are set up: a calculation is no longer refused.
  TQ7SpaData sun;
  EXPECT_EQ(0, TQ7SpaValidate(sun));
  // The engine asked for the position feed; the test gave it no source.
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_WARNING, "Sensor source(0) is not set! Required by 0 id owner"));

  // The five context observers, in their order, then the label manager (the
  // screen overlays register with the GL renderer they draw on).
  CSceneMgr& s = scene();
  // Both string resources loaded the installed language.
  EXPECT_EQ("text 7", Text(tq7PWString(s.GetUIString(7))));
  EXPECT_EQ("text 1209", Text(tq7PWString(s.GetVoiceStrings().GetLocalizedString(1))));
  std::vector<IOpenGLStatus*> observers = {
      &s.GetWorldMap().sphere,    &s.GetWorldMap().data,     &s.GetWorldMap().imageryObserver,
      s.GetNavigationSys().GetArrow(), &s.GetMapResExtMgr(), s.GetLabelMgr(),
  };
  const auto& registered = renderer().GetObservers();
  ASSERT_EQ(observers.size(), registered.size());
  for (uint32 i = 0; i < registered.size(); ++i) EXPECT_EQ(observers[i], registered[i]) << i;
  EXPECT_TRUE(renderer().HasCapability(6));
  // The satellite zone files are listed with the online data storage's files.
  EXPECT_FALSE(CSatelliteData::RegisterFileMask(s.GetOnlineDataStorage()));
  EXPECT_NE(nullptr, s.GetLabelMgr());
  EXPECT_NE(nullptr, engine->GetOffboard());
  EXPECT_NE(nullptr, engine->GetOverlaysOffboard());
  EXPECT_NE(nullptr, engine->GetOverlays());
  EXPECT_TRUE(engine->IsAutoUpdateRunning());
  EXPECT_EQ(engine, CStaticData::GetEngine());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_INFO, "Init engine started: free system memory"));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_INFO, "Init engine ended: free system memory"));
}

TEST_F(EngineTest, RendererOptionsNeedTheGrantOfRequirementEight) {
  manager.FillRequirements();
  ASSERT_TRUE(MakeEngine());
  EXPECT_FALSE(renderer().HasCapability(6));
  ASSERT_TRUE(manager.SetOpenGLRequirementResult(8, true, 1));
  engine->ApplyOpenGLRequirements();
  EXPECT_TRUE(renderer().HasCapability(6));
}

// Each failing step ends the creation with its message; the half-built
// engine is deleted without touching what was never made, nothing stays
// allocated, and no timer of it stays with the timer service (the ticks
// after it would read a freed one).
TEST_F(EngineTest, EachFailingInitStepLogsAndLeavesNothingForTheTickWithNoUseAfterFree) {
  // A step fails through a double's switch, or through the memory manager
  // running out at the object's block.
  struct Case {
    const char* failing;
    size_t block;
    const char* message;
    const char* sceneMessage;
  } cases[] = {
      {"CCompassRenderer::Init", 0, "Scene manager init failed!", "Compass renderer init failed"},
      {"new CAugReal", sizeof(CAugReal), "Scene manager init failed!", "Init(): Failed initializing m_pAugReal!"},
      {"new CVanishingPointAnalysis", sizeof(CVanishingPointAnalysis), "Scene manager init failed!",
       "Init(): Failed initializing m_pAugReal!"},
      {"new COverlayQuadtreesManager", sizeof(COverlayQuadtreesManager), "Scene manager init failed!",
       "Init(): Failed allocating m_pMapOverlays!"},
      {"new CRecordingRenderer", 0, "Renderer initialization failed!", nullptr},
      {"new OverlaysOffboard", sizeof(OverlaysOffboard), "Error creating overlays offboard communication object.",
       nullptr},
      {"new CMarkerOverlayRegistry", sizeof(CMarkerOverlayRegistry), "Error creating overall overlays manager.",
       nullptr},
  };
  uint32 before = mm()->GetUsage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    if (c.block) {
      // Blocks of the object's size asked for before it are given in turn
      // until the refusal is the object's: the creation stops at its step.
      const char* step = c.sceneMessage ? c.sceneMessage : c.message;
      bool made = true;
      for (int skip = 0; skip < 128; ++skip) {
        FailingHeap::InstallForBlock(c.block, skip);
        log().lines.clear();
        made = MakeEngine();
        FailingHeap::Remove();
        if (made) DestroyEngine();
        if (!made && log().CountLevel(TQ7_LOG_ERROR, step) > 0) break;
        before = mm()->GetUsage();  // (a refusal at another step may keep what it made)
      }
      EXPECT_FALSE(made);
      EXPECT_EQ(1, log().CountLevel(TQ7_LOG_FATAL, "Out of memory allocating"));
    } else {
      wayline_test::journal::SetFailing(c.failing, true);
      log().lines.clear();
      EXPECT_FALSE(MakeEngine());
    }
    EXPECT_EQ(nullptr, engine);
    EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, c.message));
    if (c.sceneMessage) {
      EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, c.sceneMessage));
    }
    EXPECT_EQ(0, log().Count("Init engine ended"));
    EXPECT_EQ(before, mm()->GetUsage());
    Ticks(3);
    EXPECT_EQ(before, mm()->GetUsage());
    wayline_test::journal::SetFailing(c.failing, false);
  }
  // Without a renderer maker there is nothing to draw with.
  CEngine::SetRendererMaker(nullptr);
  log().lines.clear();
  EXPECT_FALSE(MakeEngine());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "No renderer to draw with!"));
  EXPECT_EQ(before, mm()->GetUsage());
  CEngine::SetRendererMaker(rendererMaker);
  // Without the globe's texture or the world-wide map file the world map cannot start.
  ASSERT_EQ(0, unlink((phone + "Data/Res/earth.stx").c_str()));
  log().lines.clear();
  EXPECT_FALSE(MakeEngine());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Opening sphere texture file failed!"));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "World map init failed!"));
  EXPECT_EQ(-36, status->GetErrorCode());  // its message stays in the status record
  before = mm()->GetUsage();
  ASSERT_EQ(0, unlink((phone + "Data/Res/WWM.mmd").c_str()));
  log().lines.clear();
  EXPECT_FALSE(MakeEngine());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Opening world map file failed!"));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "World map init failed!"));
  EXPECT_EQ(before, mm()->GetUsage());
}

// The label manager reads the display density of the scene's screen
// metrics: the larger of the two values, at least 96. The engine's own has
// its atlases from start-up.
TEST_F(EngineTest, TheLabelManagerTakesTheLargerDensity) {
  ASSERT_TRUE(MakeEngine());
  ASSERT_NE(nullptr, labels().GetIconAtlas(0));
  EXPECT_EQ(1024, labels().GetIconAtlas(0)->GetWidth());
  EXPECT_EQ(128, labels().GetIconAtlas(1)->GetWidth());
  IEngineRenderer* r = &renderer();
  struct Case {
    int32 x, y, dpi;
  } cases[] = {{72, 72, 96}, {160, 240, 240}, {240, 160, 240}, {96, 95, 96}};
  for (const Case& c : cases) {
    scene().SetDpi(c.x, c.y);
    CLabelMgr m(&r);
    EXPECT_EQ(c.dpi, m.GetDpi()) << c.x << " " << c.y;
  }
}

// Maps open from the online data folder the online storage chose (phone
// memory without the external-save option, even with a memory card
// present), where the installed maps list also unpacks the regions' map
// files: the map file written there is opened.
TEST_F(EngineTest, MapsOpenFromTheOnlineStoragesFolder) {
  ASSERT_TRUE(MakeEngine());
  const tq7PWString& folder = scene().GetMapScene().GetOnlineDataFolder();
  std::string path;
  for (uint32 i = 0; i < folder.GetLength(); ++i) path += char(folder.GetString()[i]);
  EXPECT_EQ(phone + "Data/Temporary/Tiles/", path);
  EXPECT_EQ(path, Text(scene().GetOnlineDataStorage().GetPath()));
  AttachView(3);
  ASSERT_NE(nullptr, scene().GetCurrentMap());
  EXPECT_EQ(3u, scene().GetCurrentMap()->GetMapId());
  EXPECT_EQ(1u, scene().GetMultiMapMgr().GetRefCount(3));
  // The online connection asks whether a map opens, and leaves it as it was.
  HTTPOffboard::THost& online = engine->GetOffboard()->Host();
  EXPECT_TRUE(online.CanOpenMap(3));
  EXPECT_EQ(1u, scene().GetMultiMapMgr().GetRefCount(3));
  EXPECT_FALSE(online.CanOpenMap(99));
  EXPECT_EQ(nullptr, scene().GetMultiMapMgr().GetMap(99));
}

// The holder's quadtree map is the map the scene shows: none before a view
// shows one, then the scene's current map, and again none once the engine
// is gone.
TEST_F(EngineTest, TheHoldersQuadtreeMapIsTheScenesCurrentMap) {
  ASSERT_TRUE(MakeEngine());
  ASSERT_EQ(&scene(), CStaticData::GetSceneMgr());
  EXPECT_EQ(nullptr, CStaticData::GetQTMap());
  AttachView(3);
  CQTMapMgr* shown = scene().GetCurrentMap();
  ASSERT_NE(nullptr, shown);
  CQTMap* held = CStaticData::GetQTMap();
  ASSERT_EQ(static_cast<CQTMap*>(shown), held);
  EXPECT_EQ(3u, static_cast<CQTMapMgr*>(held)->GetMapId());
  for (auto& v : views) {
    if (engine->GetMapController() == v->record.mapController) engine->SetMapController(nullptr);
    scene().DiscardViewState(v->record);
  }
  views.clear();
  DestroyEngine();
  EXPECT_EQ(nullptr, CStaticData::GetQTMap());
}

// A map service's render styles name every kind of area from the detailed
// level of the map the scene shows on, and on coarser tiles only the kinds
// named at every level; before any map is shown no level is detailed.
TEST_F(EngineTest, AreaNamesOfEveryKindStartAtTheDetailedLevelOfTheShownMap) {
  ASSERT_TRUE(MakeEngine());
  const std::set<int32> everywhere = {1, 2, 5, 6, 9, 10, 12};
  MakeResourceFiles();
  TestView lone(engine);
  ASSERT_NE(nullptr, lone.styles());
  ASSERT_EQ(nullptr, CStaticData::GetQTMap());
  for (int32 kind = 0; kind < 15; ++kind)
    EXPECT_EQ(everywhere.count(kind) == 1, lone.styles()->IsAreaLabelAllowed(30, kind)) << kind;

  TestView& v = AttachMapView(3, 480, 640);
  CQTMap* shown = CStaticData::GetQTMap();
  ASSERT_NE(nullptr, shown);
  const int32 detailed = int32(shown->GetDepth());
  ASSERT_GT(detailed, 1);
  for (CRenderStyleMgr* styles : {v.styles(), lone.styles()}) {
    ASSERT_NE(nullptr, styles);
    for (int32 kind = 0; kind < 15; ++kind) {
      SCOPED_TRACE(kind);
      EXPECT_TRUE(styles->IsAreaLabelAllowed(detailed, kind));
      EXPECT_EQ(everywhere.count(kind) == 1, styles->IsAreaLabelAllowed(detailed - 1, kind));
      EXPECT_EQ(everywhere.count(kind) == 1, styles->IsAreaLabelAllowed(0, kind));
    }
  }
}

// The online data folder is kept under the size limit of the common
// settings: once a limit is set, the storage's periodic check deletes the
// oldest online files above it; without one nothing goes.
TEST_F(EngineTest, TheOnlineFolderIsKeptUnderTheCommonSettingsLimit) {
  ASSERT_TRUE(MakeEngine());
  CCommonSettingsImpl& settings = engine->GetCommonSettings();
  EXPECT_EQ(0u, settings.GetOnlineStorageLimit());
  EXPECT_EQ(-15, settings.SetOnlineStorageLimit(-1));
  EXPECT_EQ(0u, settings.GetOnlineStorageLimit());
  const std::string folder = Text(scene().GetOnlineDataStorage().GetPath());
  // Three 6 MiB zone files, modified 300, 200 and 100 s ago.
  const char* names[] = {"oldest.dat1", "older.dat1", "newest.dat1"};
  const time_t now = time(nullptr);
  for (int i = 0; i < 3; ++i) {
    const std::string path = folder + names[i];
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    fclose(f);
    ASSERT_EQ(0, truncate(path.c_str(), off_t(6) << 20));
    struct timeval tv[2] = {{now - 300 + 100 * i, 0}, {now - 300 + 100 * i, 0}};
    ASSERT_EQ(0, utimes(path.c_str(), tv));
  }
  auto exists = [&](const char* name) {
    struct stat st;
    return stat((folder + name).c_str(), &st) == 0;
  };
  // The first check finds no limit.
  Tick(COnlineDataStorage::kTimerPeriodMs);
  Ticks(4);
  for (const char* name : names) EXPECT_TRUE(exists(name)) << name;
  // An 8 MiB limit: the next check (60 s on) frees the 10 MiB above it,
  // oldest first.
  ASSERT_EQ(0, settings.SetOnlineStorageLimit(8 * 1024));
  EXPECT_EQ(8u * 1024u, settings.GetOnlineStorageLimit());
  Tick(60000);
  EXPECT_TRUE(TickUntil([&] { return !exists("older.dat1"); }, 5000));
  EXPECT_FALSE(exists("oldest.dat1"));
  EXPECT_TRUE(exists("newest.dat1"));
  EXPECT_TRUE(TickUntil([&] { return scene().GetOnlineDataStorage().GetState() == COnlineDataStorage::kReadWrite; },
                        5000));
}

TEST_F(EngineTest, NonFatalSceneStepsOnlyLog) {
  wayline_test::journal::SetFailing("new CSurfaceRenderer", true);
  ASSERT_TRUE(MakeEngine());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Error creating surface renderer!"));
  EXPECT_TRUE(scene().IsInitialised());
  DestroyEngine();
  wayline_test::journal::Reset();
  wayline_test::journal::SetFailing("CSurfaceRenderer::Init", true);
  ASSERT_TRUE(MakeEngine());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Error initializing surface renderer!"));
}

TEST_F(EngineTest, MissingStringResourcesSetTheResourceError) {
  std::string cmd = "rm -rf '" + phone + "Data/StringRes'";
  ASSERT_EQ(0, system(cmd.c_str()));
  EXPECT_FALSE(MakeEngine());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "String resources manager initialization failed!"));
  EXPECT_EQ(-36, status->GetErrorCode());
  EXPECT_EQ(5, status->GetMessageIndex());
}

TEST_F(EngineTest, AutoUpdateStartAndStopAreIdempotent) {
  ASSERT_TRUE(MakeEngine());
  AttachPositions();
  size_t mark = log().lines.size();
  EXPECT_TRUE(engine->StartAutoUpdateMode());
  EXPECT_EQ(0, LogSince(mark, "feeding of sensor"));
  // Still the one frame timer: each tick runs it once, which an engine error
  // shows by its one log line a tick.
  status->SetErrorCode(-14);
  Ticks(4);
  EXPECT_EQ(4, log().CountLevel(TQ7_LOG_ERROR, "Error = Error allocating memory"));
  status->SetMessageIndex(-1);
  engine->StopAutoUpdateMode();
  EXPECT_FALSE(engine->IsAutoUpdateRunning());
  EXPECT_EQ(1, LogSince(mark, "disable feeding of sensor(0) required by 0 id owner"));
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_VERBOSE, "Main engine timer loop stopped"));
  size_t lines = log().lines.size();
  engine->StopAutoUpdateMode();
  EXPECT_EQ(lines, log().lines.size());
  EXPECT_EQ(1, LogSince(mark, "feeding of sensor"));
  EXPECT_TRUE(engine->StartAutoUpdateMode());
  EXPECT_TRUE(engine->IsAutoUpdateRunning());
  EXPECT_TRUE(positions.running) << "the position source started again";
  EXPECT_EQ(1, LogSince(mark, "enable feeding of sensor(0) required by 0 id owner."));
}

TEST_F(EngineTest, PauseWhileNavigatingKeepsTickingWithoutFrames) {
  ASSERT_TRUE(MakeEngine());
  AttachPositions();
  AttachView();
  StartFreeView();  // every tick wants a full frame
  ASSERT_TRUE(InitNavigation());
  scene().GetNavigationSys().SetNavigationActive(true);
  size_t mark = Mark();
  Ticks(4);
  EXPECT_EQ(4, Frames(mark));
  engine->PauseAutoUpdateMode();
  int polls = positions.reads;
  mark = Mark();
  Ticks(10);
  EXPECT_EQ(0, Frames(mark));
  EXPECT_EQ(polls + 10, positions.reads);
  EXPECT_TRUE(engine->IsAutoUpdateRunning());

  // Resumed before the navigation ends: frames again.
  engine->ResumeAutoUpdateMode();
  mark = Mark();
  Ticks(3);
  EXPECT_EQ(3, Frames(mark));

  // Paused again; the tick after the navigation ended stops the timer.
  engine->PauseAutoUpdateMode();
  Ticks(2);
  scene().GetNavigationSys().SetNavigationActive(false);
  Tick();
  EXPECT_FALSE(engine->IsAutoUpdateRunning());
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_VERBOSE, "Main engine timer loop stopped"));
  polls = positions.reads;
  Ticks(5);
  EXPECT_EQ(polls, positions.reads);
  engine->ResumeAutoUpdateMode();
  EXPECT_TRUE(engine->IsAutoUpdateRunning());
}

TEST_F(EngineTest, RequestRedrawKeepsTheMostUrgentLevel) {
  ASSERT_TRUE(MakeEngine());
  struct Case {
    int32 level, request, expected;
    bool redrawFlag;
  } cases[] = {
      {1, 2, 1, false}, {2, 1, 1, false}, {0, 3, 3, true}, {0, 2, 2, false}, {3, 1, 1, false},
  };
  for (const Case& c : cases) {
    engine->StopRendering();  // clears the redraw flag
    engine->SetRedrawLevel(c.level);
    engine->RequestRedraw(c.request);
    EXPECT_EQ(c.expected, engine->GetRedrawLevel()) << c.level << " " << c.request;
    EXPECT_EQ(c.redrawFlag, engine->NeedsRedraw()) << c.level << " " << c.request;
  }
}

TEST_F(EngineTest, ANegativeLevelIsNeverChangedByTicksOrFrames) {
  ASSERT_TRUE(MakeEngine());
  AttachView();
  StartFreeView();
  engine->SetRedrawLevel(-1);
  size_t mark = Mark();
  Ticks(5);
  EXPECT_EQ(-1, engine->GetRedrawLevel());
  EXPECT_EQ(5, Frames(mark));
}

TEST_F(EngineTest, AnEngineErrorStopsFrameUpdates) {
  ASSERT_TRUE(MakeEngine());
  AttachPositions();
  AttachView();
  StartFreeView();
  status->SetErrorCode(-14);
  size_t mark = Mark();
  int polls = positions.reads;
  Ticks(3);
  EXPECT_EQ(0, Frames(mark));
  EXPECT_EQ(polls, positions.reads);
  EXPECT_EQ(3, log().CountLevel(TQ7_LOG_ERROR, "Error = Error allocating memory"));
  status->SetMessageIndex(-1);
  Ticks(2);
  EXPECT_EQ(2, Frames(mark));
}

TEST_F(EngineTest, TicksNeedAnInitialisedServicesManager) {
  ASSERT_TRUE(MakeEngine());
  AttachView();
  StartFreeView();
  manager.SetInitState(1);
  size_t mark = Mark();
  Ticks(3);
  EXPECT_EQ(0, Frames(mark));
  manager.SetInitState(2);
  Tick();
  EXPECT_EQ(1, Frames(mark));
}

TEST_F(EngineTest, WithoutMapServicesTicksPollButDrawNothing) {
  ASSERT_TRUE(MakeEngine());
  AttachPositions();
  size_t mark = Mark();
  int polls = positions.reads;
  // One virtual second: the pacing lets one tick in 100 ms through.
  Ticks(200);
  EXPECT_EQ(0, Frames(mark));
  EXPECT_EQ(polls + 10, positions.reads);
}

TEST_F(EngineTest, AnEmptyRedrawMaskRunsNoSceneUpdate) {
  ASSERT_TRUE(MakeEngine());
  AttachView();
  Ticks(4);  // the start of rendering is drawn
  const TLabelItemBase* orphan = PlantOrphanLabel();
  size_t mark = Mark();
  Ticks(50);
  EXPECT_TRUE(HasLabel(orphan)) << "no label collection";
  EXPECT_EQ(0, Frames(mark));
  EXPECT_EQ(0u, scene().GetRedrawMask());
}

// Frames over one virtual second in each pacing mode.
TEST_F(EngineTest, FramePacingPerMode) {
  ASSERT_TRUE(MakeEngine());
  TestView& v = AttachView();
  StartFreeView();  // frames are wanted on every tick
  Ticks(20);
  size_t mark = Mark();
  Ticks(200);
  EXPECT_EQ(200, Frames(mark));  // interacting: every 5 ms

  v.service.routeAnimation = true;  // steady
  Ticks(20);
  mark = Mark();
  Ticks(200);
  EXPECT_EQ(25, Frames(mark));  // every 40 ms (frames take no virtual time)

  // Steady by an idle scene with a recent GPS fix.
  v.service.routeAnimation = false;
  controller().EndFreeView();
  ASSERT_TRUE(GiveNavigationAFix(52.5, 4.9));
  Ticks(20);
  mark = Mark();
  for (int i = 0; i < 200; ++i) {
    scene().SetRedrawFlags(3);
    Tick();
  }
  EXPECT_EQ(25, Frames(mark));
}

// Each drawn frame of the last map service takes frameMs of virtual time.
struct FrameCost {
  static void Advance(void* ms) { FakeClock::Advance(*static_cast<uint64*>(ms)); }
};

TEST_F(EngineTest, FrameDurationsKeepTheLastFive) {
  ASSERT_TRUE(MakeEngine());
  TestView& v = AttachView();
  StartFreeView();
  uint64 cost = 0;
  wayline_test::FrameListener frames(v.service, [&cost] { FrameCost::Advance(&cost); });
  for (uint64 ms = 1; ms <= 6; ++ms) {
    cost = ms;
    Tick(50);
  }
  ASSERT_EQ(5, engine->GetFrameDurationCount());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i + 2, engine->GetFrameDurations()[i]);
}

TEST_F(EngineTest, SteadyIdleGapIsATenthOfTheAverageCappedAt30) {
  struct Case {
    uint64 cost;
    int32 gap;
  } cases[] = {{10, 1}, {400, 30}, {4, 0}, {15, 2}, {25, 3}};
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeEngine());
    TestView& v = AttachView();
    StartFreeView();
    uint64 cost = c.cost;
    auto frames = std::make_unique<wayline_test::FrameListener>(v.service, [&cost] { FrameCost::Advance(&cost); });
    for (int i = 0; i < 5; ++i) Tick(500);
    EXPECT_EQ(c.gap, engine->GetIdleGapMs()) << c.cost;
    frames.reset();
    DestroyEngine();
    views.clear();
  }
}

TEST_F(EngineTest, SteadyFramesWaitForTheIdleGapAfterTheLastFrame) {
  ASSERT_TRUE(MakeEngine());
  TestView& v = AttachView();
  StartFreeView();
  v.service.routeAnimation = true;
  uint64 cost = 300;  // gap 30 ms
  wayline_test::FrameListener frames(v.service, [&cost] { FrameCost::Advance(&cost); });
  for (int i = 0; i < 5; ++i) Tick(1000);
  ASSERT_EQ(30, engine->GetIdleGapMs());
  cost = 0;
  size_t mark = Mark();
  Tick(25);  // 25 ms after the last frame's end: within the gap
  EXPECT_EQ(0, Frames(mark));
  Tick(10);  // 35 ms after its end, but its start was 335 ms ago
  EXPECT_EQ(1, Frames(mark));
}

TEST_F(EngineTest, OnlyTheFirstMapServicePaces) {
  ASSERT_TRUE(MakeEngine());
  TestView& first = AttachView();
  first.service.routeAnimation = true;  // steady
  StartFreeView();
  // The first one alone: one frame in 40 ms.
  Ticks(8);
  size_t mark = Mark();
  Ticks(16);
  EXPECT_EQ(2, Frames(mark));
  // A second one renders too: the two take turns, and a turn of the second
  // keeps the pacing decision of the first's turn before it.
  TestView& second = AttachView();
  second.service.routeAnimation = true;
  StartFreeView();
  int secondTurns = 0;
  bool firstDecision = false;
  for (int i = 0; i < 16; ++i) {
    Tick();
    if (server->GetCurrentMapService() != &second.service) {
      firstDecision = engine->IsSkippingFrame();
      continue;
    }
    ++secondTurns;
    EXPECT_EQ(firstDecision, engine->IsSkippingFrame()) << i;
  }
  EXPECT_EQ(8, secondTurns);
}

// A clock set back must not stall the steady frames.
TEST_F(EngineTest, AClockSetBackDoesNotStallFrames) {
  ASSERT_TRUE(MakeEngine());
  TestView& v = AttachView();
  StartFreeView();
  v.service.routeAnimation = true;
  Ticks(40);
  FakeClock::MoveBack(60000);
  size_t mark = Mark();
  Ticks(16);  // 80 ms
  EXPECT_GE(Frames(mark), 2);
}

TEST_F(EngineTest, CameraFadeRunsDownAndUpIn26Frames) {
  ASSERT_TRUE(MakeEngine());
  TestView& v = AttachView();
  StartFreeView();
  // the view comes back with its map faded over the camera picture
  engine->SaveViewState(v.record, false);
  v.record.arFade = true;
  engine->LoadViewState(v.record, 1);
  ASSERT_TRUE(scene().GetArFade());
  v.service.m_bAugmentedRealityMode = true;
  std::vector<int> down;
  for (int i = 0; i < 26; ++i) {
    Tick(40);
    down.push_back(engine->GetCameraFade());
    EXPECT_FLOAT_EQ(1.0f - engine->GetCameraFade() / 255.0f, engine->GetCameraAlpha());
    // the route drawings see the same fade
    EXPECT_EQ(int32(engine->GetCameraFade()), scene().GetRouteView()->GetArFadeLevel());
  }
  std::vector<int> expectedDown;
  for (int f = 245; f >= 5; f -= 10) expectedDown.push_back(f);
  expectedDown.push_back(0);
  EXPECT_EQ(expectedDown, down);
  EXPECT_TRUE(scene().GetAugReal()->IsActive());

  v.service.m_bAugmentedRealityMode = false;
  std::vector<int> up;
  for (int i = 0; i < 26; ++i) {
    Tick(40);
    up.push_back(engine->GetCameraFade());
  }
  EXPECT_EQ(10, up.front());
  EXPECT_EQ(250, up[24]);
  EXPECT_EQ(255, up[25]);
  EXPECT_FLOAT_EQ(0.0f, engine->GetCameraAlpha());
}

TEST_F(EngineTest, RouteDrawingsSeeTheApplicationVariant) {
  ASSERT_TRUE(MakeEngine());
  EXPECT_EQ(0, scene().GetRouteView()->GetDisplayVariant());
  tq7Platform::SetAppVariant(0x700010);  // the low half names the variant
  EXPECT_EQ(16, scene().GetRouteView()->GetDisplayVariant());
  tq7Platform::SetAppVariant(0);
}

TEST_F(EngineTest, CameraWithoutFadingSwitchesAtOnce) {
  ASSERT_TRUE(MakeEngine());
  TestView& v = AttachView();
  StartFreeView();
  v.service.m_bAugmentedRealityMode = true;
  Tick(40);
  EXPECT_EQ(0, engine->GetCameraFade());
  EXPECT_FLOAT_EQ(1.0f, engine->GetCameraAlpha());
  v.service.m_bAugmentedRealityMode = false;
  Tick(40);
  EXPECT_EQ(255, engine->GetCameraFade());
  EXPECT_FLOAT_EQ(0.0f, engine->GetCameraAlpha());
}

TEST_F(EngineTest, LabelFadesKeepFramesComingUntilTheDeadline) {
  ASSERT_TRUE(MakeEngine());
  AttachView();
  Ticks(4);
  for (int64 fade : {250, 350}) {
    SCOPED_TRACE(fade);
    engine->RaiseLabelRefreshDeadline(CEngine::NowMs() + fade);
    const TLabelItemBase* orphan = PlantOrphanLabel();
    size_t mark = Mark();
    int ticks = 0;
    while (engine->GetLabelRefreshDeadline() != -1 && ticks < 1000) {
      Tick();
      ++ticks;
    }
    // Frames on every tick until just after the deadline.
    EXPECT_EQ(fade / 5 + 1, ticks);
    EXPECT_EQ(ticks, Frames(mark));
    // Once per tick, and once more at the end.
    EXPECT_FALSE(HasLabel(orphan)) << "kept labels are updated while they fade";
    mark = Mark();
    Ticks(10);
    EXPECT_EQ(0, Frames(mark));
  }
}

TEST_F(EngineTest, StartUpStatePassesLayersThenDone) {
  ASSERT_TRUE(MakeEngine());
  ASSERT_TRUE(scene().GetMapResExtMgr().AddResource(new RecordingExtraResource()));
  AttachView();
  wayline_test::ProgressRecorder started;
  views.back()->service.SetProgressListener(&started);
  engine->StartRendering(1);
  EXPECT_EQ(CEngine::kStartupAnimating, engine->GetStartupState());
  Tick();
  EXPECT_EQ(CEngine::kStartupAnimating, engine->GetStartupState());
  EXPECT_TRUE(controller().IsStartUpFlight());
  controller().StepAnimation(true);  // the start-up flight ends
  views.back()->MarkVisibility();
  size_t mark = Mark();
  Tick();
  EXPECT_EQ(CEngine::kStartupLayers, engine->GetStartupState());
  EXPECT_TRUE(views.back()->VisibilityUpdated());
  // (the view update of the changed altitude and the start's end both
  // update the extensions, for the altitude where the flight ended)
  char landed[64];
  std::snprintf(landed, sizeof landed, "ExtraResource::UpdateVisibility %.2f", controller().GetAltitude());
  EXPECT_LE(1, CountSince(mark, landed));
  EXPECT_EQ(CountSince(mark, landed), CountSince(mark, "ExtraResource::UpdateVisibility"));
  Tick();
  EXPECT_EQ(CEngine::kStartupDone, engine->GetStartupState());
  // The start's completion is posted to the service's listener for the next tick.
  EXPECT_EQ(nullptr, views.back()->service.GetProgressListener());
  Tick();
  EXPECT_EQ((std::vector<std::string>{"NotifyComplete 0"}), started.Lines());
}

TEST_F(EngineTest, HeldActionsRunEveryWantedFrame) {
  ASSERT_TRUE(MakeEngine());
  AttachView();
  Ticks(4);
  CHeldMapActions* held = scene().GetHeldMapActions();
  ASSERT_NE(nullptr, held);
  // a tilted view, where a tilt about the pivot can go both ways
  C3DCamera& camera = controller().GetCamera();
  camera.Rotate(float(60 * M_PI / 180 - camera.GetAngle(C3DCamera::eAxeX)), C3DCamera::eAxeX);
  camera.Set3DMode();
  controller().EndFreeView();

  // a held move in direction 2 moves left and runs the scene's move action
  held->StartMove(2);
  ASSERT_EQ(uint32(eHA_Move2), engine->GetCameraCommands());
  vec3i before = camera.GetPosition();
  Tick();
  EXPECT_LT(camera.GetPosition().x, before.x);
  EXPECT_TRUE(scene().GetMoveAction().running);
  EXPECT_EQ(2, scene().GetMoveAction().value);
  held->StopMove();
  EXPECT_EQ(0u, engine->GetCameraCommands());
  before = camera.GetPosition();
  Tick();
  EXPECT_EQ(before.x, camera.GetPosition().x) << "a stopped move moves no more";

  // a held zoom in lowers the camera on every frame
  held->StartZoom(0);
  ASSERT_EQ(uint32(eHA_ZoomIn), engine->GetCameraCommands());
  before = camera.GetPosition();
  Tick();
  const int32 once = camera.GetPosition().y;
  EXPECT_LT(once, before.y);
  Tick();
  EXPECT_LT(camera.GetPosition().y, once);
  held->StopZoom();

  // a held tilt (camera mode 0) tilts down about the pivot by one step, the
  // step growing by 1.2 per frame
  const float tilt = camera.GetTiltAngle();
  held->StartCamera(0);
  ASSERT_EQ(uint32(eHA_Camera0), engine->GetCameraCommands());
  scene().SetRedrawFlags(3);
  Tick();
  const double step = 0.005 * 180 / M_PI;
  EXPECT_NEAR(tilt + step, camera.GetTiltAngle(), 1e-3);
  const float second = camera.GetTiltAngle();
  Tick();
  EXPECT_NEAR(second + 1.2 * step, camera.GetTiltAngle(), 1e-3);
  held->StopCamera();

  // at the zoom-in limit a running zoom action is stopped instead
  held->StartZoom(0);
  ASSERT_EQ(uint32(eHA_ZoomIn), engine->GetCameraCommands());
  scene().StartZoomAction(1);
  const vec3i& p = camera.GetPosition();
  camera.SetPositionS(p.x, int32(std::lround(controller().ZoomInLimitAltitude() * 32)), p.z, nullptr, true);
  const int32 atLimit = camera.GetPosition().y;
  Tick();
  EXPECT_EQ(atLimit, camera.GetPosition().y);
  EXPECT_FALSE(scene().GetZoomAction().running);
}


// The engine's registry holds one manager per overlay however many
// collections show it; the engine going shuts down those still held.
TEST_F(EngineTest, DestructionShutsDownTheOverlayManagersStillHeld) {
  ASSERT_TRUE(MakeEngine());
  ASSERT_NE(nullptr, engine->GetOverlays());
  wayline_test::SilentMarkerOverlay a, b;
  b.id = 2;
  auto* first = new CMarkerOverlayCollectionBase();
  auto* second = new CMarkerOverlayCollectionBase();
  ASSERT_EQ(0, first->AddOverlay(&a));
  ASSERT_EQ(0, second->AddOverlay(&a));
  ASSERT_EQ(0, second->AddOverlay(&b));
  CMarkerOverlayRegistry& registry = *engine->GetOverlays();
  ASSERT_EQ(2u, registry.GetCount());
  EXPECT_EQ(2u, registry.GetEntry(0)->m_References);
  EXPECT_EQ(1u, registry.GetEntry(1)->m_References);
  // A collection that goes gives its overlays back: b's manager goes.
  delete second;
  EXPECT_EQ(1u, registry.GetCount());
  EXPECT_EQ(0, a.gone);
  EXPECT_EQ(1, b.gone);
  EXPECT_EQ(nullptr, b.listener);
  CMarkerOverlayManagerPtr held = first->GetManagerAt(0);
  ASSERT_TRUE(held);
  held.reset();
  EXPECT_FALSE(first->GetManagerAt(0)->IsStopping());
  DestroyEngine();
  // Stopped with the engine; it lives until the collection lets it go.
  EXPECT_TRUE(first->GetManagerAt(0)->IsStopping());
  EXPECT_EQ(0, a.gone);
  delete first;
  EXPECT_EQ(1, a.gone);
  EXPECT_EQ(nullptr, a.listener);
}


// The timer cannot start when the timer service's list has no room and no
// memory can be had: logged, and the engine can start it again later.
TEST_F(EngineTest, ATimerThatCannotStartLeavesTheEngineUsable) {
  ASSERT_TRUE(MakeEngine());
  engine->StopAutoUpdateMode();
  std::vector<std::unique_ptr<tq7PEmulTimer>> fillers;
  for (int i = 0; i < 4096; ++i) fillers.emplace_back(new tq7PEmulTimer());
  FailingHeap::Install(1 << 30);
  bool full = false;
  for (auto& t : fillers)
    if (!t->Start(1000, 0, 0)) {
      full = true;
      break;
    }
  ASSERT_TRUE(full) << "the list never filled";
  size_t mark = log().lines.size();
  EXPECT_FALSE(engine->StartAutoUpdateMode());
  FailingHeap::Remove();
  EXPECT_EQ(1, log().CountLevel(TQ7_LOG_ERROR, "Cannot start engine auto-update timer!"));
  EXPECT_FALSE(engine->IsAutoUpdateRunning());
  EXPECT_EQ(0, LogSince(mark, "Sensor source(0)"));
  EXPECT_EQ(0, LogSince(mark, "feeding of sensor"));
  EXPECT_TRUE(engine->StartAutoUpdateMode());
  EXPECT_TRUE(engine->IsAutoUpdateRunning());
  for (auto& t : fillers) t->Stop();
}

TEST_F(EngineTest, PrimaryTicksRotateTheMapServicesAndTheLastOneIsMeasured) {
  ASSERT_TRUE(MakeEngine());
  TestView& first = AttachView();
  AttachView();
  MakeCurrent(first, 1);
  StartFreeView();
  // A width no view has marks a record: a view given up saves the engine's
  // width over it, a view taken loads it into the engine.
  const int32 width = engine->GetWidth();
  first.record.width = 4321;
  Tick();
  EXPECT_EQ(&views[1]->service, server->GetCurrentMapService());
  EXPECT_EQ(width, first.record.width) << "the first view given up";
  EXPECT_EQ(views[1]->record.mapController, engine->GetMapController()) << "the second one taken";
  CMapService* shown = server->GetCurrentMapService();
  views[1]->record.width = 4321;
  engine->RequestRedraw(1);
  engine->UpdateFrame(false);
  EXPECT_EQ(shown, server->GetCurrentMapService());
  EXPECT_EQ(4321, views[1]->record.width) << "not given up";
  EXPECT_EQ(width, engine->GetWidth()) << "not taken again";
  views[1]->record.width = width;
  // Only frames of the last of the two services are measured; the primary
  // ticks take turns.
  int lastFrames = 0;
  for (int i = 0; i < 6; ++i) {
    const int before = engine->GetFrameDurationCount();
    Tick();
    const bool last = server->GetCurrentMapService() == &views[1]->service;
    lastFrames += last;
    if (!last) {
      EXPECT_EQ(before, engine->GetFrameDurationCount());
    }
  }
  EXPECT_EQ(3, lastFrames);
  EXPECT_GT(engine->GetFrameDurationCount(), 0);
}

}  // namespace
}  // namespace engine_test
