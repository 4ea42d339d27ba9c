/*
 * Builds maps for the scene from their map files and keeps the label items that no sink takes.
 * CreateMap drives the work: it loads the blocks, has InitMBV validate the base values, sizes and
 * opens the tile disk cache from them, then feeds the remaining blocks to the new map in a fixed
 * order. Whatever fails on the way undoes what was built and yields null. The online folder set by
 * SetRoot must be in place first, since both the map file loader and the disk cache take their
 * path from it.
 */
#include "Engine/Managers/MapScene.h"

#include <cstdio>

#include "Engine/Managers/InitMapData.h"
#include "Engine/Managers/LabelItems.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

// The search stops at the first radius that finds any map, so a different map found at 5000 gives
// false even if the wanted one would appear at 10000.
bool CMapScene::IsPositionOnMap(uint32 mapId, const vec2i& position) const {
  if (!m_pInstalledMaps) return false;
  int32 hit = -1;
  for (int32 radius = 5000; radius <= 80000 && hit < 0; radius *= 2)
    hit = m_pInstalledMaps->FindMapAtPosition(position, radius);
  return hit >= 0 && m_pInstalledMaps->GetMapId(hit) == mapId;
}

bool CMapScene::IsOnlineConnected() const {
  return m_pOffboard && m_pOffboard->GetState() == HTTPOffboard::kConnected;
}

CMapScene::CMapScene(const wchar* root) : m_language("eng"), m_multiMap(this) {
  SetRoot(root);
  // Runs in the body, when every member the manager can reach through the scene pointer is already
  // initialised and the folder is set.
  m_multiMap.Init();
}

void CMapScene::SetRoot(const wchar* root) {
  // The separator is added here, so the append is sound: root "/data" becomes
  // "/data/Data/Temporary/Tiles/".
  SetOnlineDataFolder(root);
  m_onlineFolder.Append(u"Data/Temporary/Tiles/");
}

void CMapScene::SetOnlineDataFolder(const wchar* folder) {
  m_onlineFolder.Assign(folder);
  // The length is tested first because an empty folder has no last character; it stays empty and
  // gets no separator.
  if (m_onlineFolder.GetLength() && m_onlineFolder[m_onlineFolder.GetLength() - 1] != u'/')
    m_onlineFolder.AppendChar(u'/');
}

CMapScene::~CMapScene() {
  ClearLabels();  // gives the tile arenas back before the maps go
  m_multiMap.Release();
}

// The caller keeps ownership of mbv and deletes it on false. The version is checked only after a
// successful read: 0 is accepted, a negative result means too old, a positive one too new.
bool CMapScene::InitMBV(tq7PStream& block, const wchar* mapName, CMapBaseValues* mbv) {
  mbv->SetDefaults();
  bool ok = true;
  if (!mbv->Read(block)) {
    m_lastError = "This map file is wrong. Please update your maps.";
    TQ7_RAISE(3, 0, u"Engine/Managers/SceneMgr");
    ok = false;
  } else if (int32 v = CMapBaseValues::CheckBuilderVersion(mbv->MAP_BUILDER_VERSION)) {
    TQ7_LOG(TQ7_LOG_ERROR, v < 0 ? "Map version of is too old" : "Map version of is too new");
    m_lastError = v < 0 ? "This map version is too old. Please update your maps."
                        : "This map version is too new. Please update your application.";
    TQ7_RAISE(27, 0, u"Engine/Managers/SceneMgr");
    ok = false;
  }
  if (!ok) {
    tq7PAString name;
    name.AssignW(mapName);
    TQ7_LOG(TQ7_LOG_ERROR, "Error opening map file: %s", name.GetString());
    TQ7_LOG(TQ7_LOG_ERROR, "%s", m_lastError);
  }
  return ok;
}

bool CMapScene::DiskCacheCapacity(const CMapBaseValues& values, uint32& capacity) {
  uint32 levels = values.QTREE_LEVELS;
  if (levels > kMaxQTreeLevels) return false;
  // With 8 levels a is 6 and b is 3; with 5 they are 5 and 2; with 4 or fewer b stays 1.
  uint32 a = levels < 6 ? levels : 6;
  uint32 b = a > 4 ? a - 3 : 1;
  // The first term is widened so the whole sum runs in 64 bits; the limit below then guarantees
  // that it fits capacity.
  uint64 sum = uint64(values.LEVEL_VALUES[a]) + values.LEVEL_VALUES[b] + values.LEVEL_VALUES[0] + 500;
  if (sum > kMaxDiskCacheEntries) return false;
  capacity = uint32(sum);
  return true;
}

TTilesDiskCache* CMapScene::CreateTilesDiskCache(const CMapBaseValues* values, uint32 mapId) {
  uint32 capacity = 0;
  if (!values || !DiskCacheCapacity(*values, capacity)) return nullptr;
  // Each attempt uses up a number, so caches of this scene get different ones even when an earlier
  // setup failed.
  TTilesDiskCache* cache = new TTilesDiskCache(m_onlineFolder.GetString(), mapId, m_nextUnique++);
  if (!cache) return nullptr;
  cache->SetInstalledMaps(m_pInstalledMaps);
  cache->SetStorage(m_pStorage);
  // The index must be set up before the map is set; if either step fails, the half-made cache is
  // deleted.
  if (!cache->SetupIndex(capacity, 1, 0.7f) || !cache->SetMap(mapId)) {
    delete cache;
    return nullptr;
  }
  cache->SetState(0);
  return cache;
}

// On success the disk cache, header, upper-level header and buildings pass to the caller along
// with the map; on failure all four are null.
CQTMapMgr* CMapScene::CreateMap(uint32 mapId, TTilesDiskCache*& diskCache, tq7PBinMem*& header, TUFHeader*& ufHeader,
                                CBuildingDataset*& buildings) {
  m_lastError = "";
  // Cleared up front because the early returns leave them as they are and the cleanup below
  // deletes them unconditionally.
  diskCache = nullptr;
  header = nullptr;
  ufHeader = nullptr;
  buildings = nullptr;
  char mapName[32];
  std::snprintf(mapName, sizeof mapName, "Remote map %u", mapId);
  tq7PWString wideName;
  for (const char* c = mapName; *c; ++c) wideName.AppendChar(wchar(*c));
  CInitMapData init(m_onlineFolder.GetString());
  if (!init.Load(mapId)) {
    TQ7_LOG(TQ7_LOG_ERROR, "InitMapData.Load failed on map %u", mapId);
    return nullptr;
  }
  uint8 flags = init.GetFlags();
  // the tile disk cache and the map database need the base values
  if (!(flags & kSendMBV)) {
    m_lastError = "This map file is wrong. Please update your maps.";
    TQ7_LOG(TQ7_LOG_ERROR, "CreateMap() : the map file has no base values");
    return nullptr;
  }
  tq7PBinMem* block = init.GetNextData(nullptr);
  if (!block) {
    m_lastError = "This map file is wrong. Please update your maps.";
    TQ7_LOG(TQ7_LOG_ERROR, "InitMapData.Load InitMapData.GetNextData() == NULL");
    return nullptr;
  }
  CMapBaseValues* mbv = new CMapBaseValues();
  if (!mbv) {
    TQ7_RAISE(1, 0, u"Engine/Managers/SceneMgr");
    return nullptr;
  }
  if (!InitMBV(*block, wideName.GetString(), mbv)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CreateMap() : InitMBV Failed");
    delete mbv;
    return nullptr;
  }
  diskCache = CreateTilesDiskCache(mbv, mapId);
  if (!diskCache) {
    m_lastError = "This map file is wrong. Please update your maps.";
    TQ7_RAISE(1, 0, u"Engine/Managers/SceneMgr");
    delete mbv;
    return nullptr;
  }
  ufHeader = new TUFHeader();
  if (!ufHeader) TQ7_RAISE(1, 0, u"Engine/Managers/SceneMgr");
  CQTMapMgr* map = ufHeader ? new CQTMapMgr(mbv, ufHeader) : nullptr;
  if (!map) {
    delete mbv;
    delete diskCache;
    diskCache = nullptr;
    delete ufHeader;
    ufHeader = nullptr;
    return nullptr;
  }
  // Common exit once the map exists. Unlike the earlier exits it does not delete mbv, which was
  // handed to the map's constructor.
  auto fail = [&](const char* message) -> CQTMapMgr* {
    TQ7_LOG(TQ7_LOG_ERROR, "%s", message);
    delete map;
    delete diskCache;
    diskCache = nullptr;
    delete header;
    header = nullptr;
    delete ufHeader;
    ufHeader = nullptr;
    DestroyBuildings(buildings);
    buildings = nullptr;
    return nullptr;
  };
  if (!map->LoadMap_Offbrd(mapId, this, init)) return fail("CreateMap() : pMapMgr->LoadMap_Offbrd Failed");
  CMapDB& db = map->GetMapDB();
  // Blocks come one after another, so each flagged section must be fetched in this order; skipping
  // a fetch would hand its block to the next section.
  if (flags & kSendMapInfo) {
    block = init.GetNextData(nullptr);
    if (!block) return fail("CreateMap() : InitMBV Failed");
    if (!db.GetMapInfo()->FillOffboardInfo(*block)) return fail("CreateMap() : FillOffboardInfo Failed");
  }
  if (flags & kSendMMD) {
    block = init.GetNextData(nullptr);
    if (!block) return fail("CreateMap() : InitMapData.GetNextData() == NULL with kSendMMD");
    // Copied into its own stream, because header leaves this function while init ends with it.
    header = new tq7PBinMem();
    if (!header || !header->SetSize(block->GetSize()))
      return fail("CreateMap() : the map data description cannot be kept");
    for (uint64 i = 0; i < block->GetSize(); ++i) header->GetData()[i] = block->GetData()[i];
  }
  if (flags & kSendDecoder) {
    // Two blocks follow this one flag: first the route decoder table, then the location one.
    for (int k = 0; k < 2; ++k) {
      block = init.GetNextData(nullptr);
      if (!block)
        return fail(k == 0 ? "CreateMap() : InitMapData.GetNextData() == NULL with kSendDecoder"
                           : "CreateMap() : InitMapData.GetNextData() == NULL with kSendDecoder 2");
      if (k == 0 && !db.InitRouteHuffman(block->GetData(), uint32(block->GetSize())))
        return fail("CreateMap() : InitRouteHuffman failed");
      if (k == 1 && !db.InitLocHuffman(block->GetData(), uint32(block->GetSize())))
        return fail("CreateMap() : InitLocHuffman failed");
    }
  }
  if (flags & kSendBuildings) {
    uint32 offset = 0;
    // Fetched even without a loader, which keeps the tile countries block next in line.
    block = init.GetNextData(&offset);
    if (!block) return fail("CreateMap() : GetNextData( &nHeaderOffset ) == NULL");
    // an empty section: the map has no buildings dataset
    if (m_pBuildingsLoader && block->GetSize() != 0) {
      block->Seek(0, 0);
      if (!m_pBuildingsLoader->LoadBuildings(map, block, uint32(block->GetSize()), buildings))
        return fail("CreateMap() : LoadBuildingsRes failed");
    }
  }
  if ((flags & kSendMBV) && db.GetMBV()->TILE_COUNTRIES_SIZE != 0x00000000FFFFFFFFull) {
    block = init.GetNextData(nullptr);
    // A missing block or one of another size is passed over and the map still loads; only a
    // matching block that fails to load refuses the map.
    if (block && block->GetSize() == db.GetMBV()->TILE_COUNTRIES_SIZE && !map->LoadTilesCountries(block))
      return fail("CreateMap() : LoadTilesCountries failed");
  }
  // the parts of the upper-level routing data come with the installed region files
  if (m_pInstalledMaps && !m_pInstalledMaps->ReloadUFData(*ufHeader, mapId))
    return fail("CreateMap() : ReloadUFData failed");
  return map;
}

// Takes ownership of the label: it goes to the sink, into the scene's list, or is deleted when the
// list cannot grow.
void CMapScene::AppendLabel(TLabelItemBase* label) {
  if (!label) return;  // an item that could not be made is skipped
  if (m_pLabelSink) {
    m_pLabelSink->AddLabel(label);
    return;
  }
  m_labelLock.Lock();
  if (!m_labels.push_back(label)) delete label;
  m_labelLock.Unlock();
}

uint32 CMapScene::GetLabelCount() {
  m_labelLock.Lock();
  uint32 n = m_labels.size();
  m_labelLock.Unlock();
  return n;
}

// An index past the end gives null. The list still owns the item, so the pointer is valid only
// until ClearLabels.
TLabelItemBase* CMapScene::GetLabel(uint32 i) {
  m_labelLock.Lock();
  TLabelItemBase* l = i < m_labels.size() ? m_labels[i] : nullptr;
  m_labelLock.Unlock();
  return l;
}

void CMapScene::ClearLabels() {
  m_labelLock.Lock();
  for (uint32 i = 0; i < m_labels.size(); ++i) delete m_labels[i];
  m_labels.clear();
  m_labelLock.Unlock();
}
