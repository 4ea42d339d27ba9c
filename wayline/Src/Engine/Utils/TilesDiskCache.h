// The per-map tile disk cache, read side: where the bytes of a tile lie in
// the map's zone files "<mapId>_<zoneId>.dat1" of the online data folder, and
// the block-cache adapter that reads them.
#pragma once
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MultiFileReadCache.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/shash_map.h"
#include "Platform/stl/vector.h"

class tq7PBinFile;
class CQTMapLoader;
class CQTreeZones;

class TTilesDiskCache : public tq7Alloc {
 public:
  enum { kOwnFile = 0xFF, kLocalSource = 255, kMaxOpenZones = 10 };
  // folder ends with a separator.
  TTilesDiskCache(const wchar* folder, uint32 mapId, uint32 uniqueIndex);
  virtual ~TTilesDiskCache();

  // Sets up the index of the stored tiles for capacity entries: the smallest
  // prime of at least trunc(capacity / load) + 1 buckets, 3 at least. False
  // when the index cannot be allocated.
  bool SetupIndex(uint32 capacity, int32 mode, float load);
  uint32 GetIndexCapacity() const { return m_indexCapacity; }
  uint32 GetIndexBuckets() const { return m_pIndex ? m_pIndex->slot_count() : 0; }
  int32 GetIndexMode() const { return m_indexMode; }
  float GetIndexLoad() const { return m_indexLoad; }
  const tq7PWString& GetFolder() const { return m_folder; }
  uint8 GetState() const { return m_state; }
  void SetState(uint8 state) { m_state = state; }

  // Binds the map loader and its zone table (two nulls detach them).
  bool Init(CQTMapLoader* loader, CQTreeZones* zones);
  // Forgets every zone (open files and tables) and takes the map id.
  bool SetMap(uint32 mapId);
  // The stream of the zone holding the tile; offset gets the tile's offset
  // added; null when the tile is not stored.
  tq7PBinFile* GetTileDataInfo(uint32 zone, uint32 tileIndex, int32& offset, uint32& region, uint32& fileSize);
  // Forgets what is known of a zone (its file changed): the next read opens
  // it again.
  void ReleaseZone(uint32 zone);
  // The stored entry offset of (zone, index), -1 when nothing is stored.
  int32 GetTileOffset(uint32 zone, uint32 tileIndex);
  // 255 when the last read came from local map data; this cache reads the
  // downloaded zone files only.
  uint8 GetSourceIndicator() const { return m_source; }
  uint32 GetMapId() const { return m_mapId; }
  uint32 GetUniqueIndex() const { return m_uniqueIndex; }
  CQTMapLoader* GetLoader() const { return m_pLoader; }
  CQTreeZones* GetZones() const { return m_pZones; }
  void ZoneFilePath(uint32 zone, tq7PWString& path) const;
  // Writes the map file "%u_%u.map" and the level-0 zone files of a region
  // into the online folder (ending with a separator) from the region file;
  // false on failure ("Error saving level 0 data: %d", the file being
  // written deleted).
  static bool SaveRegionLevel0_Data(const CInstalledMapsList::TRegion* region, tq7PStream& file,
                                    const wchar* folder);

 private:
  struct TZoneData {
    uint32 zone = 0xFFFFFFFFu;
    tq7PBinFile* file = nullptr;
    uint32 size = 0;
    uint32* table = nullptr;  // tile offsets, 0 = not stored
    uint32 tiles = 0;
    uint32 stamp = 0;
    bool missing = false;     // the zone has no file
  };
  TZoneData* GetZoneData(uint32 zone);
  void Release(TZoneData& z);
  tq7PWString m_folder;
  uint32 m_mapId, m_uniqueIndex;
  CQTMapLoader* m_pLoader = nullptr;
  CQTreeZones* m_pZones = nullptr;
  tq7std::vector<TZoneData> m_zones;
  uint32 m_clock = 0;
  uint8 m_source = 0;
  uint8 m_state = 0;
  tq7std_ex::shash_map<uint64, uint32>* m_pIndex = nullptr;
  uint32 m_indexCapacity = 0;
  int32 m_indexMode = 0;
  float m_indexLoad = 0;
};

// The block cache of map reads over the tile disk caches of the open maps.
class TMultiFileCache : public tq7PMultiFileReadCache<unsigned int> {
 public:
  void SetDiskCache(TTilesDiskCache* cache) { m_pDiskCache = cache; }
  TTilesDiskCache* GetDiskCache() const { return m_pDiskCache; }
  tq7PStream* ResolveStream(const TReadDescriptor& d, unsigned int fileKey, uint32* fileSize, uint32& offset,
                            uint32& location, bool directFile) override;
  uint64 BlockKey(const TReadDescriptor& d, uint32 location, uint32 blockIndex) override;

 private:
  TTilesDiskCache* m_pDiskCache = nullptr;
};
