// The location engine over the writer's town: a reader of the town that
// records the file-cache sizes and the fixture that binds an engine to the town's map (written again with
// the places a test puts into one tile).
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/System.h"
#include "QTMap/qtmap_fixture.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Location/LocationEngine.h"
#include "SearchSys/inc/Routing/RoutingServices.h"
#include "support/cache_sizes_reader.h"
#include "support/capture_log.h"
#include "support/holding_progress.h"
#include "support/installed_maps.h"

// A reader of the town that records the file-cache sizes.
using RecordingMap = wayline_test::CacheSizesReader;

using wayline_test::HoldingProgress;

class EngineOnTownTest : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    Write(options);
    source = Open();
    ASSERT_NE(nullptr, source);
    map.reset(new RecordingMap(source));
    mapId = source->GetMapId();
  }
  void TearDown() override {
    if (engine) CLocationEngine::Destroy(engine);
    engine = nullptr;
    wayline_test::RemoveMapReader(mapId);
    reader.reset();
    map.reset();
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    TownTest::TearDown();
  }
  // Lets go of the engine, the reader and the map before the town is
  // written again.
  void ReleaseTown() {
    if (engine) CLocationEngine::Destroy(engine);
    engine = nullptr;
    wayline_test::RemoveMapReader(mapId);
    reader.reset();
    map.reset();
    scene.reset();
  }
  // Writes the town again with the node section block in the tile and
  // opens it (engine and reader are made anew by Engine()).
  void Serve(uint32 tile, const mapwriter::Bytes& block) {
    ReleaseTown();
    options.nodeBlocks[tile] = block;
    Write(options);
    source = Open();
    ASSERT_NE(nullptr, source);
    map.reset(new RecordingMap(source));
  }
  // An engine on a reader bound to the map as it is now.
  // strings: the UI strings the reader gives the engine (none: no names of
  // categories).
  CLocationEngine& Engine(IUIString* strings = nullptr) {
    if (engine) CLocationEngine::Destroy(engine);
    wayline_test::RemoveMapReader(mapId);
    reader.reset(new C3DFile(mapId, 0));
    EXPECT_TRUE(reader->InitPrivate(map.get(), strings, false));
    EXPECT_TRUE(wayline_test::InstallMapReader(mapId, reader.get()));
    engine = CLocationEngine::Create();
    EXPECT_TRUE(engine->Init(nullptr, nullptr, mapId, false));
    engine->SetCategoryFilter(0xFFFFFFFFu, true);
    return *engine;
  }
  // Runs a search to its end.
  void Run(const CLocationEngine::TRequest& q, IProgress* progress = nullptr) {
    ASSERT_TRUE(engine->StartSearch(q, progress));
    while (engine->IsSearching()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The first collected detailed tile's map-relative corner and world corner.
  uint32 FirstTile(vec2i& corner) {
    const recti& r = reader->GetMapRect();
    uint32 count = 0;
    map->ClearCollectedTiles();
    const recti all(r.left, std::min(r.top, r.bottom), r.right, std::max(r.top, r.bottom), true);
    EXPECT_TRUE(map->CollectVisibleTiles(all, count, false, true));
    EXPECT_GT(count, 0u);
    const recti t = map->GetTileData(0, true)->GetRect();
    corner = vec2i(t.left - r.left, r.top - t.top);
    return map->GetTileData(0, true)->GetTileId();
  }
  // Around a point of the tile at corner, only in that tile (the town's
  // own places lie in other tiles).
  CLocationEngine::TRequest InTile(const vec2i& corner, const vec2i& at) {
    CLocationEngine::TRequest q = AroundWorld(corner + at);
    const recti& m = reader->GetMapRect();
    q.areaBox = recti(m.left + corner.x, m.top - corner.y, m.left + corner.x + 1000, m.top - corner.y - 1000, true);
    return q;
  }
  CLocationEngine::TRequest AroundWorld(const vec2i& local) {
    CLocationEngine::TRequest q;
    q.type = CLocationEngine::eKindAroundPoint;
    const recti& r = reader->GetMapRect();
    q.position = vec2i(r.left + local.x, r.top - local.y);
    return q;
  }
  uint32 Status() {
    uint32 s = 0;
    return engine->GetStatusCode(s);
  }

  mapwriter::TownOptions options;
  wayline_test::CaptureLog log;
  CQTMapMgr* source = nullptr;
  std::unique_ptr<RecordingMap> map;
  std::unique_ptr<C3DFile> reader;
  CLocationEngine* engine = nullptr;
  uint32 mapId = 0;
};

