/*
 * Keeps the open maps in a vector sorted by id and counts how many users each one has. CreateMap
 * either raises the count or has the scene build the map. ReleaseMap lowers the count and frees
 * the entry at zero, while RemoveMap frees it whatever the count and tells the observers first.
 * The two block caches are shared by the maps, whereas a disk cache belongs to one entry. Init has
 * to run before SetMapDataSources can hand out block caches, since they are null until then.
 */
#include "Engine/QTMap/QTMultiMapMgr.h"

#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

// Lower-bound search: index receives the place where the id is or would have to be inserted, even
// when null is returned. With ids 3, 7, 9 and a search for 8, lo goes to 2, hi drops to 2, and
// index becomes 2. The returned pointer holds only until m_maps changes.
CQTMultiMapMgr::TEntry* CQTMultiMapMgr::Find(uint32 mapId, uint32* index) {
  uint32 lo = 0, hi = m_maps.size();
  while (lo < hi) {
    uint32 mid = (lo + hi) / 2;
    if (m_maps[mid].id < mapId)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (index) *index = lo;
  return lo < m_maps.size() && m_maps[lo].id == mapId ? &m_maps[lo] : nullptr;
}

void CQTMultiMapMgr::Init() {
  Release();
  ResizeFileCaches(50, 10);
}

void CQTMultiMapMgr::DestroyCaches() {
  delete m_pMain;
  delete m_pAux;
  m_pMain = m_pAux = nullptr;
}

void CQTMultiMapMgr::Release() {
  DestroyCaches();
  while (!m_maps.empty()) {
    ReleaseEntry(m_maps.back());
    m_maps.pop_back();
  }
}

// Frees what the entry owns but leaves the entry in m_maps; the callers erase it. Pointers are
// nulled as they go, so a second call on the same entry finds nothing to free.
void CQTMultiMapMgr::ReleaseEntry(TEntry& e) {
  // The scene no longer draws a map that goes.
  if (m_pScene && e.map && m_pScene->GetCurrentMap() == e.map) m_pScene->ClearCurrentMap();
  if (e.map) {
    e.map->DestroyTraffic();
    // the region files that served the map's tiles are let go with it
    if (CInstalledMapsList* installed = m_pScene ? m_pScene->GetInstalledMaps() : nullptr)
      installed->CloseRegionFiles(e.id);
  }
  delete e.map;
  e.map = nullptr;
  delete e.diskCache;
  e.diskCache = nullptr;
  delete e.header;
  e.header = nullptr;
  e.ufHeader = nullptr;   // the level tile index comes with the installed region files
  if (m_pScene) m_pScene->DestroyBuildings(e.buildings);
  e.buildings = nullptr;
}

CQTMapMgr* CQTMultiMapMgr::CreateMap(uint32 mapId) {
  uint32 index = 0;
  if (TEntry* e = Find(mapId, &index)) {
    ++e->refs;
    return e->map;
  }
  // Inserting at the index from Find keeps the ids ascending, which the binary search relies on.
  // The count stays 0 until the map exists.
  if (!m_maps.insert(m_maps.begin() + index, TEntry{mapId, nullptr, nullptr, nullptr, nullptr, nullptr, 0}))
    return nullptr;
  TEntry& e = m_maps[index];
  CQTMapMgr* map = m_pScene ? m_pScene->CreateMap(mapId, e.diskCache, e.header, e.ufHeader, e.buildings) : nullptr;
  TEntry* entry = Find(mapId, &index);  // the scene may have opened other maps meanwhile
  if (!map) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error creating map %d", int32(mapId));
    if (entry) {
      ReleaseEntry(*entry);
      m_maps.erase(m_maps.begin() + index);
    }
    return nullptr;
  }
  entry->map = map;
  entry->refs = 1;
  // SetTraffic reaches only the maps open at the time, so a map opened later gets its traffic
  // here.
  if (m_traffic) map->CreateTraffic();
  return map;
}

void CQTMultiMapMgr::SetTraffic(bool on) {
  m_traffic = on;
  for (uint32 i = 0; i < m_maps.size(); ++i) {
    CQTMapMgr* map = m_maps[i].map;
    if (!map) continue;
    if (on)
      map->CreateTraffic();
    else
      map->DestroyTraffic();
  }
}

// After two CreateMap calls for one id, the first ReleaseMap leaves a count of 1 and the second
// frees the map.
void CQTMultiMapMgr::ReleaseMap(uint32 mapId) {
  uint32 index = 0;
  TEntry* e = Find(mapId, &index);
  if (!e) return;
  if (--e->refs > 0) return;
  if (m_pScene && m_pScene->GetCurrentMap() == e->map) m_pScene->ClearCurrentMap();
  ReleaseEntry(*e);
  m_maps.erase(m_maps.begin() + index);
}

void CQTMultiMapMgr::RemoveMap(uint32 mapId) {
  uint32 index = 0;
  if (!Find(mapId, &index)) return;
  for (uint32 i = 0; i < m_observers.size(); ++i) m_observers[i]->OnMapRemoved(mapId);
  // Looked up again because an observer may have released the map or opened another one, which
  // would leave the earlier position stale.
  TEntry* e = Find(mapId, &index);
  if (!e) return;
  if (m_pScene && m_pScene->GetCurrentMap() == e->map) m_pScene->ClearCurrentMap();
  ReleaseEntry(*e);
  m_maps.erase(m_maps.begin() + index);
  if (m_pMain) m_pMain->Empty();
  if (m_pAux) m_pAux->Empty();
}

CQTMapMgr* CQTMultiMapMgr::GetMap(uint32 mapId) {
  TEntry* e = Find(mapId, nullptr);
  return e ? e->map : nullptr;
}

CQTMapMgr* CQTMultiMapMgr::GetMapData(uint32 mapId, tq7PBinMem** header, CBuildingDataset** buildings) {
  TEntry* e = Find(mapId, nullptr);
  if (!e) return nullptr;
  if (header) *header = e->header;
  if (buildings) *buildings = e->buildings;
  return e->map;
}

uint32 CQTMultiMapMgr::GetRefCount(uint32 mapId) {
  TEntry* e = Find(mapId, nullptr);
  return e ? e->refs : 0;
}

bool CQTMultiMapMgr::SetMapDataSources(CMapDB& db) {
  TEntry* e = Find(db.GetMapId(), nullptr);
  if (!e) return false;
  db.SetDataSources(m_pMain, m_pAux, e->diskCache);
  return true;
}

// After each call either both caches exist or neither does, because a failure of one destroys the
// other too.
bool CQTMultiMapMgr::ResizeFileCaches(uint32 mainBlocks, uint32 auxBlocks) {
  if (!m_pMain) m_pMain = new TMultiFileCache();
  bool ok = m_pMain && m_pMain->Resize(mainBlocks, 1, 4096, 0.5f);
  if (ok && !m_pAux) m_pAux = new TMultiFileCache();
  ok = ok && m_pAux && m_pAux->Resize(auxBlocks, 1, 4096, 0.5f);
  if (!ok) {
    TQ7_RAISE(1, 0, u"" __FILE__);
    TQ7_LOG(TQ7_LOG_ERROR, "Error resizing file caches");
    DestroyCaches();
    return false;
  }
  TQ7_LOG(TQ7_LOG_VERBOSE, "Multi map files caches size: Main %d, Aux %d", int32(m_pMain->GetMemorySize()),
          int32(m_pAux->GetMemorySize()));
  return true;
}

// A second registration of the same observer succeeds without a second entry, so one
// RemoveObserver is enough.
bool CQTMultiMapMgr::AddObserver(TMultiMapObserver* o) {
  for (uint32 i = 0; i < m_observers.size(); ++i)
    if (m_observers[i] == o) return true;
  return m_observers.push_back(o);
}

void CQTMultiMapMgr::RemoveObserver(TMultiMapObserver* o) {
  for (uint32 i = 0; i < m_observers.size(); ++i)
    if (m_observers[i] == o) {
      m_observers.erase(m_observers.begin() + i);
      return;
    }
}

void CQTMultiMapMgr::InvalidateTiles(bool release) {
  for (uint32 i = 0; i < m_maps.size(); ++i)
    if (m_maps[i].map) m_maps[i].map->ResetTileStates(release);
}

// A disk cache that fails to set its map ends the call before tiles or block caches are touched.
bool CQTMultiMapMgr::ReconnectDataSources() {
  for (uint32 i = 0; i < m_maps.size(); ++i)
    if (m_maps[i].diskCache && !m_maps[i].diskCache->SetMap(m_maps[i].id)) return false;
  InvalidateTiles(true);
  if (m_pMain) m_pMain->Empty();
  if (m_pAux) m_pAux->Empty();
  return true;
}

void CQTMultiMapMgr::ResetTiles() {
  for (uint32 i = 0; i < m_maps.size(); ++i) {
    CQTMapMgr* map = m_maps[i].map;
    if (!map) continue;
    if (CTrafficManager* traffic = map->GetTrafficManager()) traffic->ResetTiles();
    for (uint32 r = 0; r < map->GetRows(); ++r)
      for (uint32 c = 0; c < map->GetColumns(); ++c)
        if (CQTreeNode* n = map->GetGridNode(c, r)) n->ReleaseResources();
  }
}
