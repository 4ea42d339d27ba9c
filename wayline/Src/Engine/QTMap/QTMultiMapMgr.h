// CQTMultiMapMgr: the scene's register of open maps with their reference
// counts, and owner of the two block caches through which map files are read.
#pragma once
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/stl/vector.h"

class CQTMapMgr;
class CMapScene;
class CMapDB;
class tq7PBinMem;
struct TUFHeader;
class CBuildingDataset;

class CQTMultiMapMgr {
 public:
  class TMultiMapObserver {
   public:
    virtual ~TMultiMapObserver() {}
    virtual void OnMapRemoved(uint32 mapId) = 0;
  };
  struct TEntry {
    uint32 id;
    CQTMapMgr* map;
    TTilesDiskCache* diskCache;
    tq7PBinMem* header;
    TUFHeader* ufHeader;
    CBuildingDataset* buildings;
    uint32 refs;
  };

  explicit CQTMultiMapMgr(CMapScene* scene) : m_pScene(scene) {}
  ~CQTMultiMapMgr() { Release(); }
  CQTMultiMapMgr(const CQTMultiMapMgr&) = delete;
  CQTMultiMapMgr& operator=(const CQTMultiMapMgr&) = delete;

  void Init();
  void Release();
  CQTMapMgr* CreateMap(uint32 mapId);
  void ReleaseMap(uint32 mapId);
  void RemoveMap(uint32 mapId);
  CQTMapMgr* GetMap(uint32 mapId);
  CQTMapMgr* GetMapData(uint32 mapId, tq7PBinMem** header, CBuildingDataset** buildings);
  bool SetMapDataSources(CMapDB& db);
  bool ResizeFileCaches(uint32 mainBlocks, uint32 auxBlocks);
  bool AddObserver(TMultiMapObserver* o);
  void RemoveObserver(TMultiMapObserver* o);
  void InvalidateTiles(bool release);
  // The maps' tile disk caches start again from their zone files; every
  // cached tile is read again and both read caches are emptied.
  bool ReconnectDataSources();
  // Every open map's level tile index header filled again from its region
  // files; stops at the first map that fails.
  bool ReloadUFData();
  // Every map releases the contents of its top-level tiles.
  void ResetTiles();
  // Traffic on: every open map (and every map opened later) has its traffic
  // manager; off: none has.
  void SetTraffic(bool on);
  bool IsTrafficOn() const { return m_traffic; }
  uint32 GetMapCount() const { return m_maps.size(); }
  // The id of the index-th open map (ascending ids); 0x7FFFFFFF outside.
  uint32 GetMapIdAt(uint32 index) const { return index < m_maps.size() ? m_maps[index].id : 0x7FFFFFFFu; }
  uint32 GetRefCount(uint32 mapId);
  TMultiFileCache* GetMainCache() const { return m_pMain; }
  TMultiFileCache* GetAuxCache() const { return m_pAux; }
  // The reload of the maps after the switch to online data: asked for by
  // Reload, reported until FinishReload.
  void Reload() { m_reloadPending = true; }
  bool HasMapsToReload() const { return m_reloadPending; }
  void FinishReload() { m_reloadPending = false; }

 private:
  TEntry* Find(uint32 mapId, uint32* index);
  void ReleaseEntry(TEntry& e);
  void DestroyCaches();

  tq7std::vector<TEntry> m_maps;  // ordered by map id
  TMultiFileCache* m_pMain = nullptr;
  TMultiFileCache* m_pAux = nullptr;
  tq7std::vector<TMultiMapObserver*> m_observers;
  CMapScene* m_pScene;
  bool m_reloadPending = false;
  bool m_traffic = false;
};
