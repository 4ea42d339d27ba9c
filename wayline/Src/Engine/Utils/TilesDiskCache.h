// The per-map tile disk cache: where the bytes of every tile of an online
// map lie (the installed region files of the map, or the map's own zone
// files "<mapId>_<zoneId>.dat1" in the online data folder), the writing of
// downloaded tiles into zone files, and the block-cache adapter through
// which the map database reads them.
//
// Locks, always taken in this order and never the other way round:
//   the map's lock (the scene's map-data lock) -> lock 0 -> lock 1 -> lock 2.
// Lock 0 guards the zone cache, the read data and the open zones; lock 1 the
// offset tables of zone files; lock 2 the updated-tiles list. Readers come
// under the map's lock and take lock 0 inside it; the write path (HTTP
// workers) takes lock 0 alone and lets it go before it takes the map's lock
// to link a second block; the reload collects under lock 2, then works under
// the map's lock and lock 0; a clean-up question takes the map's lock and
// then lock 0.
#pragma once
#include <atomic>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MultiFileReadCache.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Engine/Utils/ZonesCache.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"

class tq7PBinFile;
class tq7PStream;
class CQTMapLoader;
class CQTreeZones;

class TTilesDiskCache;

// A zone as the tile disk cache knows it.
struct TTileZoneInfo {
  struct TSource {
    uint32 tableOffset = 0;  // the zone table block in the region file
    uint32 region = 0;       // region index in the installed-maps list
  };
  struct TZoneData* data = nullptr;  // read data, null when none
  tq7std::vector<TSource> sources;   // installed regions holding the zone, in list order
  bool ownFile = false;              // the zone has its own zone file
};
typedef TTileZoneInfo* TZoneInfoPtr;

// The read data of a zone: its tile table (where each tile lies) and its
// own file opened for reading.
struct TZoneData {
  struct TTile {
    uint32 offset = 0;    // 0: not stored
    uint32 region = 0xFF;  // 0xFF: the zone's own file
  };
  tq7PBinFile* file = nullptr;
  uint32 size = 0;
  TTile* table = nullptr;  // sized for the largest zone
  TZoneInfoPtr owner = nullptr;
};

class TTilesDiskCache : public tq7Alloc,
                        public TZoneCacheObserver<uint32, uint32, TZoneInfoPtr>,
                        public COnlineDataStorage::TStorage {
 public:
  typedef TZoneCache<uint32, uint32, TZoneInfoPtr> TCache;
  enum { kOwnFile = 0xFF, kLocalSource = 255 };
  enum : uint32 {
    kRecordAlign = 512,
    kEmptyRecord = 9,
    kLinkOffset = 25,  // second block's offset, relative to the first record
    kLinkLength = 29,  // second block's length (0 written as 0xFFFFFFFF)
    kForgetBytes = 73,
    kMaxRecordSize = 16u << 20,
    kReadEntriesAtInit = 7,
    kReadGrowth = 5,
    kReleaseTries = 10,
  };
  // Error categories of the thread's error record.
  enum { kErrMemory = 1, kErrOpen = 3, kErrRead = 5, kErrWrite = 6, kErrCreate = 7, kErrState = 9 };

  // What the cache tells and asks the map it belongs to (this base: a map
  // that hears nothing): the map loader given to Init.
  class IMapLink {
   public:
    virtual ~IMapLink() {}
    virtual void TileArrived(uint32 tileId, bool second) { (void)tileId, (void)second; }
    virtual void TileFailed(uint32 tileId, bool second) { (void)tileId, (void)second; }
    // After TileArrived of a tile's first block, with no cache lock held: the
    // tile's data are in the zone's file.
    virtual void TileDelivered(uint32 tileId, uint32 zone) { (void)tileId, (void)zone; }
    // Drops the read cache's blocks of [offset, offset + size) of a zone file.
    virtual void ForgetBlocks(uint32 zone, uint32 offset, uint32 size) { (void)zone, (void)offset, (void)size; }
    virtual void AreasChanged(const tq7std::vector<recti>& areas) { (void)areas; }
    virtual void ZoneSizeChanged(uint32 zone, uint32 size) { (void)zone, (void)size; }
    // Unloads and reloads the loaded tiles of a zone that are not pending.
    virtual void ReloadTiles(uint32 zone) { (void)zone; }
    // Whether a tile of the zone has road, area or node data loaded.
    virtual bool ZoneInUse(uint32 zone) {
      (void)zone;
      return false;
    }
    virtual bool AreVisibleTilesLoaded() { return true; }
    // The online connection's state (2 connected).
    virtual int32 GetConnectionState() { return 0; }
    virtual void RequestMissingTiles() {}
    // The map's lock (null: none).
    virtual tq7PCriticalSection* MapLock() { return nullptr; }
    virtual CInstalledMapsList* InstalledMaps() { return nullptr; }
    // The map rectangle of a tile.
    virtual recti TileRect(uint32 tileId) {
      (void)tileId;
      return recti();
    }
  };

  // folder ends with a separator.
  TTilesDiskCache(const wchar* folder, uint32 mapId, uint32 uniqueIndex);
  ~TTilesDiskCache() override;
  TTilesDiskCache(const TTilesDiskCache&) = delete;
  TTilesDiskCache& operator=(const TTilesDiskCache&) = delete;

  // The zone cache for capacity zones at a load factor: the smallest prime
  // of at least capacity / load + 1 buckets (3 at least), floor(buckets x
  // load) entries. False when it cannot be built.
  bool SetupIndex(uint32 capacity, int32 mode, float load);
  uint32 GetIndexCapacity() const { return m_indexCapacity; }
  uint32 GetIndexBuckets() const { return m_cache.GetBucketCount(); }
  uint32 GetIndexEntries() const { return m_cache.GetEntryCount(); }
  int32 GetIndexMode() const { return m_indexMode; }
  float GetIndexLoad() const { return m_cache.GetLoad(); }
  const tq7PWString& GetFolder() const { return m_folder; }
  uint8 GetState() const { return m_state; }
  void SetState(uint8 state) { m_state = state; }
  TCache& GetZoneCache() { return m_cache; }

  // Binds the map loader and its zone definition (two nulls detach them);
  // false without memory. Logs the estimated memory of the cache.
  bool Init(CQTMapLoader* loader, CQTreeZones* zones);
  void SetInstalledMaps(CInstalledMapsList* list) { m_pInstalled = list; }
  void SetStorage(COnlineDataStorage* storage) { m_pStorage = storage; }
  // Drops every zone, takes the map id, enters the zones of the installed
  // regions and of the zone files in the folder (deleting zone files that
  // do not parse or cannot be entered; other maps' files stay) and
  // registers with the storage.
  bool SetMap(uint32 mapId);

  // The stream of the file holding the tile; offset gets the tile's offset
  // added; null when the tile is not stored.
  tq7PStream* GetTileDataInfo(uint32 zone, uint32 tileIndex, int32& offset, uint32& region, uint32& fileSize);
  // The stream and size of installed region file i; null when unknown.
  tq7PStream* GetCmapsExtendedSectionsInfo(uint32 region, uint32& size);
  // The zone's own file changed: its read data goes and the zone is known
  // to have its own file.
  void ReleaseZone(uint32 zone);
  // The stored entry offset of (zone, index), -1 when nothing is stored.
  int32 GetTileOffset(uint32 zone, uint32 tileIndex);
  uint8 GetSourceIndicator() const { return m_source; }
  // Whether installed region files of the map supply its zones (SetMap):
  // the map is on the device, a tile they lack has no data.
  bool HasInstalledRegions() const { return m_installedRegions; }
  uint32 GetMapId() const { return m_mapId; }
  uint32 GetUniqueIndex() const { return m_uniqueIndex; }
  CQTMapLoader* GetLoader() const { return m_pLoader; }
  CQTreeZones* GetZones() const { return m_pZones; }
  void ZoneFilePath(uint32 zone, tq7PWString& path) const;

  // The write path (HTTP workers). NewTileStart: the record's start offset
  // in the zone file, -1 on failure. NewTileData: recordStart -1 writes
  // whole 512-byte blocks only (size gives back what was written); else the
  // last piece, which enters the tile. False on failure.
  int32 NewTileStart(uint32 tileId, uint32 size, bool second);
  bool NewTileData(uint32 tileId, uint32 offset, const uint8* data, uint32& size, bool second, int32 recordStart);
  void TileFailed(uint32 tileId, bool second);
  // Posts the reload of the changed zones to the timer thread.
  void EndBatch();
  // Stops the write path (true) while the map's transfers are ended, which
  // may come under the map's lock: a write waiting for that lock gives up,
  // every later one is refused and nothing more is posted to the timer
  // thread. false lets writes in again.
  void SetWritesStopped(bool stopped) { m_writesStopped.store(stopped); }
  bool AreWritesStopped() const { return m_writesStopped.load(); }
  // On the timer thread: the map hears of the arrived and failed tiles.
  void ReloadUpdatedZones();
  uint32 GetPendingUpdates();
  bool HasDiskError() const { return m_diskError.load(); }

  // COnlineDataStorage::TStorage
  bool CanDeleteFile(const tq7PWString& name, bool* cont) override;
  void OnStorageReady(int64* bytes) override;

  // Deletes every "<mapId>_*.*" file of the folder.
  static void DeleteMapCache(const wchar* folder, uint32 mapId);
  // Deletes every "*.dat1", "*.db", "*.map" and "*.txt" file of the folder.
  static void ClearOnlineCache(const wchar* folder);
  // Writes the map file "%u_%u.map" and the level-0 zone files of a region
  // into the online folder (ending with a separator) from the region file;
  // false on failure ("Error saving level 0 data: %d", the file being
  // written deleted).
  static bool SaveRegionLevel0_Data(CInstalledMapsList::TRegion* region, tq7PStream& file,
                                    const wchar* folder);
  // "<map>_<zone>.dat1" after the last '/': false when the name is not of
  // that form.
  static bool ParseZoneFileName(const tq7PWString& name, uint32& mapId, uint32& zone);

  // TZoneCacheObserver
  bool LoadExternalZones() override;
  bool CreateZoneInfo(TZoneInfoPtr& info) override;
  void MarkOwnFile(TZoneInfoPtr& info) override;
  void FreeAllZoneInfos() override;
  void ReleaseZoneData(TZoneInfoPtr& info) override;
  const char* FileMask() override { return "*.dat1"; }
  void FileName(uint32 mapId, uint32 zone, tq7PWString& path) override;
  bool ParseFileName(const tq7PWString& name, uint32& mapId, uint32& zone) override {
    return ParseZoneFileName(name, mapId, zone);
  }
  void ReloadZoneTiles(uint32 zone, TZoneInfoPtr& info) override;

  uint32 GetReadEntryCount() const { return m_read.size(); }

 private:
  struct TOpenZone {
    tq7PBinFile* file = nullptr;
    uint32 refs = 0;
    uint32 tableBytes = 0;
  };
  struct TUpdatedTile {
    uint32 zone = 0, tile = 0, record = 0, first = 0;
    bool failed = false, second = false;
  };
  class TLoaderLink;

  IMapLink& Link();
  CInstalledMapsList* Installed();
  TCache::TEntry* FindZone(uint32 zone);
  tq7PStream* GetZoneStream(uint32 zone, TCache::TEntry* entry, uint32 tileIndex);
  bool FillFromRegion(TZoneData& d, const TTileZoneInfo::TSource& s, uint32 tiles, bool& complete);
  bool FillFromOwnFile(uint32 zone, TZoneData& d, uint32 tiles);
  TZoneData* TakeReadEntry();
  void DropReadData(TZoneData* d);
  uint32 TableBytes(uint32 zone) const;
  // Closes an open zone (deleting its file when it is shorter than its
  // table) and forgets it.
  void DropOpenZone(uint32 zone, bool failed);
  void AddUpdate(const TUpdatedTile& u);
  bool EnterTile(uint32 zone, uint32 index, TOpenZone& z, uint32 recordStart);
  bool LinkSecondBlock(uint32 zone, uint32 index, TOpenZone& z, uint32 recordStart, uint32 length);
  void Forget(TCache::TEntry* entry);
  void FreeZoneInfo(TZoneInfoPtr& info);

  TCache m_cache;
  tq7PWString m_folder;
  uint32 m_mapId, m_uniqueIndex;
  CQTMapLoader* m_pLoader = nullptr;
  CQTreeZones* m_pZones = nullptr;
  TLoaderLink* m_pLoaderLink = nullptr;
  CInstalledMapsList* m_pInstalled = nullptr;
  COnlineDataStorage* m_pStorage = nullptr;
  bool m_registered = false;
  tq7std::vector<TZoneInfoPtr> m_infos;  // every zone info made
  tq7std::vector<TZoneData*> m_read;    // most recently used first
  tq7std::map<uint32, TOpenZone> m_open;
  tq7std::vector<TUpdatedTile> m_updates;
  bool m_reloadPending = false;
  std::atomic<bool> m_diskError{false};
  std::atomic<bool> m_writesStopped{false};
  // the last two zones used (zone id, entry), most recent first
  uint32 m_recentZone[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  TCache::TEntry* m_recentEntry[2] = {nullptr, nullptr};
  uint8 m_source = 0;
  bool m_installedRegions = false;
  uint8 m_state = 0;
  uint32 m_indexCapacity = 0;
  int32 m_indexMode = 0;
  tq7PCriticalSection m_locks[3];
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
