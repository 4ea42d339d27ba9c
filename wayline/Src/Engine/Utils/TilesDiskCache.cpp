/*
 * Stores a map's downloaded tiles in zone files and finds the stream and offset of a tile, in such
 * a file or in an installed region file. Reads go through GetTileDataInfo and GetZoneStream, which
 * loads a zone's offset table on first use. A write is NewTileStart, then NewTileData until its
 * last piece, which queues an update; EndBatch schedules ReloadUpdatedZones, which drops stale
 * tables and tells the map. Lock 0 covers the zone cache and open files, lock 1 the tables inside
 * zone files, lock 2 the update queue. The map's lock is taken before lock 0.
 */
#include "Engine/Utils/TilesDiskCache.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>

#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapFormat.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/Utils/QTreeZones.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/Thread.h"
#include "Platform/Timers.h"

namespace {

// Rounds up to whole blocks of 512: 0 stays 0, 1 gives 512 and 513 gives 1024.
uint32 RoundUp(uint64 n) { return uint32((n + 511) / 512 * 512); }

// Put together byte by byte, so that neither the host's byte order nor the alignment of p matters.
uint32 GetLE32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }

void PutLE32(uint8* p, uint32 v) {
  for (int k = 0; k < 4; ++k) p[k] = uint8(v >> (8 * k));
}

// Records the failure in the thread's error record; its code for the log.
int32 Fail(int32 category, int32 code) {
  TQ7_RAISE(category, code, u"Engine/Utils/TilesDiskCache");
  return category * 100 + code;
}

tq7PAString Narrow(const tq7PWString& w) { return tq7PAString(w.GetString()); }

// The plain file names in folder whose name ends with suffix.
template <typename F>
void ForEachFile(const tq7PWString& folder, const char* suffix, F f) {
  tq7PAString dir = Narrow(folder);
  DIR* d = opendir(dir.GetString());
  if (!d) return;
  size_t n = strlen(suffix);
  while (dirent* e = readdir(d)) {
    size_t len = strlen(e->d_name);
    // Names with a leading dot are passed over, which also covers the entries for the folder
    // itself and its parent. An empty suffix lets the remaining names through; DeleteMapCache
    // relies on that.
    if (e->d_name[0] == '.' || len < n || strcmp(e->d_name + len - n, suffix) != 0) continue;
    f(e->d_name);
  }
  closedir(d);
}

}  // namespace

// The map as the map loader holds it.
class TTilesDiskCache::TLoaderLink : public TTilesDiskCache::IMapLink {
 public:
  explicit TLoaderLink(TTilesDiskCache* cache) : m_pCache(cache) {}
  // Asked for at each call, because this link is created in the cache's constructor, before Init
  // supplies a loader. The methods that use the loader therefore test it for null first.
  CQTMapLoader* Loader() { return m_pCache->GetLoader(); }
  void TileArrived(uint32 tileId, bool second) override {
    if (Loader()) Loader()->GetMapDB().TileReloaded(tileId, second);
  }
  void TileFailed(uint32 tileId, bool second) override {
    if (Loader()) Loader()->GetMapDB().TileRequestDone(tileId, second);
  }
  void TileDelivered(uint32 tileId, uint32 zone) override {
    CMapScene* scene = Loader() ? Loader()->GetScene() : nullptr;
    if (!scene) return;
    tq7PWString path;
    m_pCache->ZoneFilePath(zone, path);
    scene->NotifyTileArrived(m_pCache->GetMapId(), tileId, path.GetString());
  }
  void ForgetBlocks(uint32 zone, uint32 offset, uint32 size) override {
    if (Loader()) Loader()->GetMapDB().InvalidateTileData(zone, offset, size);
  }
  void AreasChanged(const tq7std::vector<recti>& areas) override {
    CMapScene* scene = Loader() ? Loader()->GetScene() : nullptr;
    if (!scene) return;
    scene->SetRedrawFlags(3);
    scene->NotifyAreasArrived(areas);
  }
  void ZoneSizeChanged(uint32, uint32) override {}
  // Visits the zone's own tile and its descendants down to the last level of the zone's range. For
  // the zone at column 2, row 1 of level 3 in a range 3 to 5, level 4 gives the columns 4 to 5 and
  // rows 2 to 3, and the whole walk makes 1 + 4 + 16 = 21 calls.
  template <typename F>
  void ForEachTileOfZone(uint32 zone, F f) {
    CQTreeZones* zones = m_pCache->GetZones();
    if (!zones) return;
    uint32 x = 0, y = 0, l = 0;
    zones->DecodeTileId(zone, x, y, l);
    const CQTreeZones::TRange& r = zones->RangeOf(l == 0 ? 0 : l);
    uint32 last = l >= r.first ? r.last : l;
    // The walk ends at level 12 even when the range goes deeper, which bounds a level 6 zone to
    // seven levels or 5461 tiles.
    for (uint32 level = l; level <= last && level <= 12; ++level) {
      uint32 side = 1u << (level - l);
      for (uint32 j = 0; j < side; ++j)
        for (uint32 i = 0; i < side; ++i) f(zones->MakeTileId((x << (level - l)) + i, (y << (level - l)) + j, level));
    }
  }
  void ReloadTiles(uint32 zone) override {
    CQTMapLoader* loader = Loader();
    if (!loader) return;
    ForEachTileOfZone(zone, [&](uint32 id) {
      CQTreeNode* n = loader->FindCachedNode(id, true);
      // Tiles without a cached node are passed over, and so are nodes whose status is still
      // pending.
      if (n && !(n->GetStatus() & kTS_Pending)) loader->GetMapDB().TileReloaded(id, false);
    });
  }
  bool ZoneInUse(uint32 zone) override {
    CQTMapLoader* loader = Loader();
    bool used = false;
    if (loader)
      ForEachTileOfZone(zone, [&](uint32 id) {
        CQTreeNode* n = loader->FindCachedNode(id, true);
        // The walk cannot be broken off, so a hit is carried through the remaining tiles.
        used = used || (n && n->HasResources());
      });
    return used;
  }
  bool AreVisibleTilesLoaded() override { return !Loader() || Loader()->AreVisibleTilesLoaded(); }
  int32 GetConnectionState() override { return Loader() && Loader()->IsOnlineConnected() ? 2 : 0; }
  void RequestMissingTiles() override {
    if (Loader()) Loader()->RequestMissingTiles();
  }
  // Null when there is no loader or scene; TMaybeLock then goes on without locking.
  tq7PCriticalSection* MapLock() override {
    return Loader() && Loader()->GetScene() ? &Loader()->GetScene()->GetMapDataLock() : nullptr;
  }
  CInstalledMapsList* InstalledMaps() override {
    return Loader() && Loader()->GetScene() ? Loader()->GetScene()->GetInstalledMaps() : nullptr;
  }
  recti TileRect(uint32 tileId) override {
    recti r;
    uint32 x = 0, y = 0, l = 0;
    if (Loader()) {
      Loader()->DecodeTileId(tileId, x, y, l);
      Loader()->GetTileRect(x, y, l, r);
    }
    return r;
  }

 private:
  TTilesDiskCache* m_pCache;
};

// The unique index is cut to five bits because TMultiFileCache::BlockKey has just that much room
// for it. Zones and read entries are not set up here: that is the work of SetupIndex, Init and
// SetMap.
TTilesDiskCache::TTilesDiskCache(const wchar* folder, uint32 mapId, uint32 uniqueIndex)
    : m_cache(this), m_mapId(mapId), m_uniqueIndex(uniqueIndex & 31) {
  m_folder.Assign(folder);
  m_cache.SetFolder(folder);
  m_cache.SetMapId(mapId);
  m_pLoaderLink = new TLoaderLink(this);
}

TTilesDiskCache::~TTilesDiskCache() {
  // The storage and the timer both hold a pointer to this object, so they are detached before
  // anything they could reach is torn down.
  if (m_pStorage && m_registered) m_pStorage->UnregisterStorage(this);
  tq7PEmulTimer::CancelCalls(this);
  m_cache.DropAllZones(true);
  for (auto it = m_open.begin(); it != m_open.end(); ++it) delete it->second.file;
  for (TZoneData* d : m_read) {
    delete d->file;
    TQ7Free(d->table);
    delete d;
  }
  delete m_pLoaderLink;
}

TTilesDiskCache::IMapLink& TTilesDiskCache::Link() { return *m_pLoaderLink; }

// A list set on the cache itself takes precedence over the scene's list.
CInstalledMapsList* TTilesDiskCache::Installed() {
  return m_pInstalled ? m_pInstalled : Link().InstalledMaps();
}

bool TTilesDiskCache::SetupIndex(uint32 capacity, int32 mode, float load) {
  // Cleared first, so that a failed build leaves a capacity of 0 and not the previous one.
  m_indexCapacity = 0;
  if (!m_cache.Build(capacity, load)) return false;
  m_indexCapacity = capacity;
  m_indexMode = mode;
  return true;
}

bool TTilesDiskCache::Init(CQTMapLoader* loader, CQTreeZones* zones) {
  tq7PAutoLock g(m_locks[0]);
  m_pLoader = loader;
  m_pZones = zones;
  m_recentZone[0] = m_recentZone[1] = 0xFFFFFFFFu;
  m_recentEntry[0] = m_recentEntry[1] = nullptr;
  if (!zones) return true;
  // Fills the pool of read entries. A zone borrows one while its offset table is loaded, so the
  // pool's size limits how many zones can have a loaded table at the same time.
  while (m_read.size() < 2 || m_read.size() < kReadEntriesAtInit) {
    TZoneData* d = new TZoneData();
    if (!d || !m_read.push_back(d)) {
      delete d;
      return false;
    }
  }
  // Tables are sized for the largest zone, so an entry can pass from one zone to another without a
  // new allocation.
  uint32 largest = zones->GetLargestZone();
  for (TZoneData* d : m_read) {
    TQ7Free(d->table);
    d->table = static_cast<TZoneData::TTile*>(TQ7Alloc(largest * uint32(sizeof(TZoneData::TTile))));
    if (!d->table) return false;
  }
  if (!m_updates.reserve(10)) return false;
  uint32 bytes = m_cache.MemorySize() + m_read.size() * (uint32(sizeof(TZoneData)) + largest * 8);
  TQ7_LOG(TQ7_LOG_INFO, "Map %d online cache memory size: %d", int32(m_mapId), int32(bytes));
  return true;
}

// Map 7 and zone 1234 give the folder followed by 7_1234.dat1. No separator is put in between, so
// the folder has to end with one.
void TTilesDiskCache::FileName(uint32 mapId, uint32 zone, tq7PWString& path) {
  char name[48];
  std::snprintf(name, sizeof name, "%u_%u.dat1", mapId, zone);
  path.Assign(m_folder.GetString());
  for (const char* c = name; *c; ++c) path.AppendChar(wchar(*c));
}

void TTilesDiskCache::ZoneFilePath(uint32 zone, tq7PWString& path) const {
  const_cast<TTilesDiskCache*>(this)->FileName(m_mapId, zone, path);
}

bool TTilesDiskCache::ParseZoneFileName(const tq7PWString& name, uint32& mapId, uint32& zone) {
  // The reverse of FileName. A leading path is cut off, both numbers must be present and made of
  // digits, and nothing may follow the extension: 7_1234.dat1 gives 7 and 1234, while 7_.dat1 and
  // 7_12x.dat1 are refused. The outputs are written on success alone.
  tq7PAString text = Narrow(name);
  const char* s = text.GetString();
  const char* slash = strrchr(s, '/');
  const char* base = slash ? slash + 1 : s;
  const char* ext = strstr(base, ".dat1");
  if (!ext || ext[5] != 0) return false;
  const char* under = strchr(base, '_');
  if (!under || under == base || under > ext || under + 1 == ext) return false;
  uint64 a = 0, b = 0;
  for (const char* c = base; c < under; ++c) {
    // Testing the limit after each digit keeps the 64-bit value from wrapping, however long the
    // name is.
    if (*c < '0' || *c > '9' || (a = a * 10 + uint64(*c - '0')) > 0xFFFFFFFFull) return false;
  }
  for (const char* c = under + 1; c < ext; ++c) {
    if (*c < '0' || *c > '9' || (b = b * 10 + uint64(*c - '0')) > 0xFFFFFFFFull) return false;
  }
  mapId = uint32(a);
  zone = uint32(b);
  return true;
}

// ---- zone infos -----------------------------------------------------------------

bool TTilesDiskCache::CreateZoneInfo(TZoneInfoPtr& info) {
  TQ7_ASSERT_TEXT(info == nullptr, "ZoneRef.m_pPtr == NULL");
  info = new TTileZoneInfo();
  if (!info) return false;
  // The list owns the info; the cache entry merely points at it. An info is therefore deleted
  // through FreeZoneInfo or FreeAllZoneInfos, and a failure here leaves the caller's pointer null.
  if (!m_infos.push_back(info)) {
    delete info;
    info = nullptr;
    return false;
  }
  info->ownFile = true;
  return true;
}

void TTilesDiskCache::MarkOwnFile(TZoneInfoPtr& info) {
  if (info) info->ownFile = true;
}

void TTilesDiskCache::FreeAllZoneInfos() {
  for (TZoneInfoPtr info : m_infos) {
    // Has to come before the delete, since DropReadData writes through the entry's owner pointer,
    // which is this info.
    if (info->data) DropReadData(info->data);
    delete info;
  }
  m_infos.clear();
}

void TTilesDiskCache::FreeZoneInfo(TZoneInfoPtr& info) {
  for (uint32 i = 0; i < m_infos.size(); ++i)
    if (m_infos[i] == info) {
      m_infos.erase(m_infos.begin() + i);
      break;
    }
  if (info && info->data) DropReadData(info->data);
  delete info;
  info = nullptr;
}

void TTilesDiskCache::ReleaseZoneData(TZoneInfoPtr& info) {
  if (!info || !info->data) return;
  DropReadData(info->data);
}

// Takes a read entry away from its zone and makes it the next one to be reused. It closes the zone
// file and cuts the links in both directions, but keeps the table's memory. The old offsets stay
// in the table until GetZoneStream clears it for the next zone.
void TTilesDiskCache::DropReadData(TZoneData* d) {
  delete d->file;
  d->file = nullptr;
  d->size = 0;
  if (d->owner) d->owner->data = nullptr;
  d->owner = nullptr;
  // to the least recently used end
  for (uint32 i = 0; i < m_read.size(); ++i)
    if (m_read[i] == d) {
      m_read.erase(m_read.begin() + i);
      m_read.push_back(d);
      break;
    }
}

TZoneData* TTilesDiskCache::TakeReadEntry() {
  // An empty pool is grown here. Running out of memory part of the way is accepted as long as one
  // entry was added.
  if (m_read.empty()) {
    uint32 largest = m_pZones ? m_pZones->GetLargestZone() : 0;
    for (uint32 k = 0; k < kReadGrowth; ++k) {
      TZoneData* d = new TZoneData();
      if (!d) break;
      d->table = static_cast<TZoneData::TTile*>(TQ7Alloc(largest * uint32(sizeof(TZoneData::TTile))));
      if (!d->table || !m_read.push_back(d)) {
        TQ7Free(d->table);
        delete d;
        break;
      }
    }
    if (m_read.empty()) return nullptr;
  }
  // Releasing a read entry always succeeds: the least recently used one.
  TZoneData* d = m_read.back();
  DropReadData(d);
  m_read.pop_back();
  if (!m_read.insert(m_read.begin(), d)) {
    m_read.push_back(d);
    return nullptr;
  }
  return d;
}

// ---- the zone cache -------------------------------------------------------------

TTilesDiskCache::TCache::TEntry* TTilesDiskCache::FindZone(uint32 zone) {
  // The two zones found last are tried before the hash lookup. An entry may have been freed or
  // given to another zone since, so its bucket and key are compared again. A hit in the second
  // slot swaps the two, which keeps the latest zone in front.
  for (int k = 0; k < 2; ++k)
    if (m_recentZone[k] == zone && m_recentEntry[k] && m_recentEntry[k]->bucket != TCache::kFree &&
        m_recentEntry[k]->key == zone) {
      if (k == 1) {
        std::swap(m_recentZone[0], m_recentZone[1]);
        std::swap(m_recentEntry[0], m_recentEntry[1]);
      }
      return m_recentEntry[0];
    }
  TCache::TEntry* e = m_cache.Lookup(zone, true);
  if (!e) return nullptr;
  m_recentZone[1] = m_recentZone[0];
  m_recentEntry[1] = m_recentEntry[0];
  m_recentZone[0] = zone;
  m_recentEntry[0] = e;
  return e;
}

// To be called when an entry leaves the cache, so that FindZone does not hold on to its pointer.
void TTilesDiskCache::Forget(TCache::TEntry* entry) {
  for (int k = 0; k < 2; ++k)
    if (m_recentEntry[k] == entry) {
      m_recentEntry[k] = nullptr;
      m_recentZone[k] = 0xFFFFFFFFu;
    }
}

bool TTilesDiskCache::LoadExternalZones() {
  CInstalledMapsList* list = Installed();
  if (!list) return true;
  // Regions of this map with an older version than the newest one are left out, so tiles of
  // different versions are not mixed. The 64-bit compare lets -1 stand for no region found.
  int32 newest = -1;
  for (uint32 i = 0; i < list->GetRegionCount(); ++i) {
    CInstalledMapsList::TRegion* r = list->GetRegion(i, false);
    if (r && r->mapId == m_mapId && int64(r->version) > newest) newest = int64(r->version);
  }
  for (uint32 i = 0; i < list->GetRegionCount(); ++i) {
    CInstalledMapsList::TRegion* r = list->GetRegion(i, true);
    if (!r || r->mapId != m_mapId || int64(r->version) != newest || !r->file || !r->file->IsOpen()) continue;
    m_installedRegions = true;
    tq7std::vector<uint64> index;
    if (!CInstalledMapsList::ReadRegionTileIndex(r, index)) return false;
    for (uint64 record : index) {
      // The low half of a record is the zone id and the high half is the position of the zone's
      // offset table in the region file.
      const uint32 zone = uint32(record), tableAt = uint32(record >> 32);
      TCache::TEntry* e = nullptr;
      int32 found = m_cache.FindOrAdd(zone, e, true);
      if (!e) {
        TQ7_LOG(TQ7_LOG_ERROR, "Offboard tiles cache full !");
        return false;
      }
      // Several regions can hold tiles of the same zone. The first one creates the info, and the
      // later ones add themselves as further sources.
      if (!found) {
        if (!CreateZoneInfo(e->info)) {
          // Without this an entry would stay behind that has no info, which other methods reach
          // through without a test.
          m_cache.Remove(e);
          return false;
        }
        // Undoes the default of CreateZoneInfo: a region knows the zone, but no zone file has been
        // seen yet. SetMap sets it again when it finds one.
        e->info->ownFile = false;
      }
      TTileZoneInfo::TSource s;
      s.tableOffset = tableAt;
      // The source is kept as a position in the installed list and looked up again at each load,
      // so the positions must stay valid until SetMap runs again.
      s.region = i;
      if (!e->info->sources.push_back(s)) return false;
    }
  }
  return true;
}

bool TTilesDiskCache::SetMap(uint32 mapId) {
  tq7PAutoLock g(m_locks[0]);
  // Everything that belongs to the former map goes first, including the two remembered entries. If
  // the installed regions cannot be read, the cache ends up empty but already under the new map
  // id.
  m_cache.DropAllZones(false);
  Forget(m_recentEntry[0]);
  Forget(m_recentEntry[1]);
  m_mapId = mapId;
  m_cache.SetMapId(mapId);
  m_installedRegions = false;
  if (!LoadExternalZones()) {
    m_installedRegions = false;
    m_cache.DropAllZones(false);
    m_cache.SetMapId(mapId);
    return false;
  }
  // Runs after the installed regions, so that a zone known from a region merely gets its own file
  // marked as a further place to look.
  ForEachFile(m_folder, ".dat1", [&](const char* name) {
    tq7PWString path(m_folder);
    path.AppendUTF8(name);
    uint32 map = 0, zone = 0;
    if (!ParseZoneFileName(path, map, zone)) {
      tq7PFiles::DeleteFile(path.GetString());
      return;
    }
    if (map != m_mapId) return;  // another map's file
    TCache::TEntry* e = nullptr;
    // The file is deleted when no entry can be had for its zone. A false result that still
    // delivers an entry counts as success.
    if (!m_cache.LoadZone(zone, e) && !e) {
      tq7PFiles::DeleteFile(path.GetString());
      return;
    }
    MarkOwnFile(e->info);
  });
  if (m_pStorage && !m_registered) m_registered = m_pStorage->RegisterStorage(this);
  return true;
}

// ---- reading --------------------------------------------------------------------

namespace {
// Takes a lock when there is one.
class TMaybeLock {
 public:
  explicit TMaybeLock(tq7PCriticalSection* lock) : m_pLock(lock) {
    if (m_pLock) m_pLock->Lock();
  }
  // Tries until the lock is taken or giveUp is set (the lock is then not
  // held).
  TMaybeLock(tq7PCriticalSection* lock, const std::atomic<bool>& giveUp) : m_pLock(lock) {
    // Polls once per millisecond instead of blocking, so that giveUp is noticed while another
    // thread holds the lock. A lock that is free at the first try is taken without looking at
    // giveUp.
    while (m_pLock && m_pLock->Lock(0) == 0) {
      if (giveUp.load()) {
        // Cleared so that the destructor does not unlock a lock that was not taken.
        m_pLock = nullptr;
        m_held = false;
        return;
      }
      tq7PThread::Sleep(1);
    }
  }
  // Also true when there was no lock to take; false just after giving up.
  bool Held() const { return m_held; }
  ~TMaybeLock() {
    if (m_pLock) m_pLock->Unlock();
  }
  TMaybeLock(const TMaybeLock&) = delete;
  TMaybeLock& operator=(const TMaybeLock&) = delete;

 private:
  tq7PCriticalSection* m_pLock;
  bool m_held = true;
};
}  // namespace

// The size of the offset table at the head of a zone file, four bytes per tile in whole blocks: 21
// tiles need 84 bytes and so take 512.
uint32 TTilesDiskCache::TableBytes(uint32 zone) const {
  return m_pZones ? RoundUp(uint64(m_pZones->GetTilesPerZone(zone)) * 4) : 0;
}

bool TTilesDiskCache::FillFromRegion(TZoneData& d, const TTileZoneInfo::TSource& s, uint32 tiles, bool& complete) {
  CInstalledMapsList* list = Installed();
  CInstalledMapsList::TRegion* r = list ? list->GetRegion(s.region, true) : nullptr;
  if (!r || !r->file || !r->file->IsOpen()) {
    Fail(kErrRead, 1);
    return false;
  }
  tq7PStream& f = *r->file;
  const uint64 fileSize = f.GetSize();
  tq7std::vector<uint8> scratch;
  // One bit per tile, so 21 tiles need 3 bytes. The buffer below has room for the bitmap with an
  // offset for each tile, which also covers the plain table.
  const uint32 bitmapBytes = (tiles - 1) / 8 + 1;
  if (!scratch.resize(tiles * 4 + 2 + (tiles - 1) / 8)) {
    Fail(kErrMemory, 0);
    return false;
  }
  // The table opens with a flag byte. If it is not zero, an offset for each tile follows. If it is
  // zero, a bitmap follows and then offsets for just the tiles whose bit is set.
  uint8 full = 0;
  if (!f.Seek(s.tableOffset, 0) || !f.ReadUInt8(&full)) {
    Fail(kErrRead, 1);
    return false;
  }
  auto take = [&](uint32 i, uint32 offset) {
    // Offsets of 0 and of all ones mean that the tile is absent. An entry that is already filled
    // stays, so the first source that has a tile wins.
    if (offset == 0 || offset == 0xFFFFFFFFu || d.table[i].offset != 0) return;
    if (offset >= fileSize) return;  // past the region file: not stored
    d.table[i].offset = offset;
    d.table[i].region = s.region;
  };
  if (full) {
    if (f.Read(scratch.data(), tiles * 4) != tiles * 4) {
      Fail(kErrRead, 1);
      return false;
    }
    for (uint32 i = 0; i < tiles; ++i) take(i, GetLE32(&scratch[i * 4]));
  } else {
    if (f.Read(scratch.data(), bitmapBytes) != bitmapBytes) {
      Fail(kErrRead, 1);
      return false;
    }
    uint32 set = 0;
    for (uint32 i = 0; i < tiles; ++i) set += (scratch[i / 8] >> (i % 8)) & 1;
    uint8* offsets = scratch.data() + bitmapBytes;
    if (set && f.Read(offsets, set * 4) != set * 4) {
      Fail(kErrRead, 1);
      return false;
    }
    // k counts the set bits and so steps through the packed offsets. With just the bits 0 and 4
    // set, tile 0 takes offset 0 and tile 4 takes offset 1.
    uint32 k = 0;
    for (uint32 i = 0; i < tiles; ++i)
      if ((scratch[i / 8] >> (i % 8)) & 1) take(i, GetLE32(&offsets[4 * k++]));
  }
  // Tells GetZoneStream whether it can spare itself the remaining sources and the zone file.
  complete = true;
  for (uint32 i = 0; i < tiles && complete; ++i) complete = d.table[i].offset != 0;
  return true;
}

bool TTilesDiskCache::FillFromOwnFile(uint32 zone, TZoneData& d, uint32 tiles) {
  tq7PWString path;
  FileName(m_mapId, zone, path);
  // Stored in the entry at once, so that DropReadData, which the caller runs on failure, closes
  // the file as well.
  d.file = new tq7PBinFile();
  // unbuffered: the block cache above keeps what is read
  if (!d.file || !d.file->Open(path.GetString(), 2, tq7PBinFile::kUnbuffered, 0)) {
    Fail(kErrOpen, 3);
    return false;
  }
  tq7std::vector<uint8> table;
  if (!table.resize(tiles * 4)) {
    Fail(kErrMemory, 0);
    return false;
  }
  uint64 size = 0;
  {
    // EnterTile rewrites this table under the same lock, so a half-written one is not read here.
    tq7PAutoLock g(m_locks[1]);
    size = d.file->GetSize();
    if (!d.file->Seek(0, 0) || d.file->Read(table.data(), tiles * 4) != tiles * 4) {
      Fail(kErrRead, 5);
      return false;
    }
  }
  // Offsets in the table have 32 bits, so a larger file is refused.
  if (size == 0 || size > 0xFFFFFFFFull) {
    Fail(kErrOpen, 4);
    return false;
  }
  d.size = uint32(size);
  for (uint32 i = 0; i < tiles; ++i) {
    uint32 offset = GetLE32(&table[i * 4]);
    // Tiles that a region has already supplied keep that source; the zone file just fills the
    // gaps.
    if (offset == 0 || offset == 0xFFFFFFFFu || d.table[i].offset != 0) continue;
    if (offset >= d.size) {
      // A damaged table pointing past its file: the tile is not stored.
      TQ7_LOG(TQ7_LOG_ERROR, "Error loading zone %d tile %d ( Err : %d )", int32(zone), int32(i),
              Fail(kErrRead, 6));
      continue;
    }
    d.table[i].offset = offset;
    d.table[i].region = kOwnFile;
  }
  return true;
}

tq7PStream* TTilesDiskCache::GetZoneStream(uint32 zone, TCache::TEntry* entry, uint32 tileIndex) {
  TTileZoneInfo* info = entry ? entry->info : nullptr;
  if (!info || !m_pZones) return nullptr;
  const uint32 tiles = m_pZones->GetTilesPerZone(zone);
  if (tileIndex >= tiles) return nullptr;
  TZoneData* d = info->data;
  if (!d) {
    d = TakeReadEntry();
    if (!d || !d->table) {
      TQ7_LOG(TQ7_LOG_ERROR, "Error loading zone %d tile %d ( Err : %d )", int32(zone), int32(tileIndex),
              Fail(kErrMemory, 0));
      return nullptr;
    }
    // The entry may still hold another zone's offsets, and the fill functions leave entries that
    // are not zero alone. The whole table is therefore cleared, not just this zone's part.
    for (uint32 i = 0; i < m_pZones->GetLargestZone(); ++i) d->table[i] = TZoneData::TTile();
    // Linked before the loading starts, so that DropReadData can undo both sides if a source
    // fails.
    d->owner = info;
    info->data = d;
    bool ok = true, complete = false;
    for (uint32 s = 0; ok && s < info->sources.size() && !complete; ++s)
      ok = FillFromRegion(*d, info->sources[s], tiles, complete);
    // The zone file is opened just when the regions leave gaps.
    if (ok && !complete && info->ownFile) ok = FillFromOwnFile(zone, *d, tiles);
    if (!ok) {
      tq7PException* e = tq7PException::GetLast();
      TQ7_LOG(TQ7_LOG_ERROR, "Error loading zone %d tile %d ( Err : %d )", int32(zone), int32(tileIndex),
              e ? e->type * 100 + e->code : -1);
      DropReadData(d);
      return nullptr;
    }
  } else {
    TQ7_ASSERT_TEXT(d->owner == info, "pZoneData->m_pEntry == ZoneRef.m_pPtr");
    // A zone that is loaded already moves to the front, which keeps it from being the next one
    // reused.
    for (uint32 i = 0; i < m_read.size(); ++i)
      if (m_read[i] == d && i > 0) {
        m_read.erase(m_read.begin() + i);
        m_read.insert(m_read.begin(), d);
        break;
      }
  }
  const TZoneData::TTile& t = d->table[tileIndex];
  // The zone is known but this tile is not stored, which is an ordinary miss and is not logged.
  if (t.offset == 0) return nullptr;
  if (t.region == kOwnFile) return d->file;
  CInstalledMapsList* list = Installed();
  CInstalledMapsList::TRegion* r = list ? list->GetRegion(t.region, true) : nullptr;
  if (!r || !r->file) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetZoneStream() - region index invalid: map_id(%d), zone(%d), tile_idx(%d), reg_idx(%d)",
            int32(m_mapId), int32(zone), int32(tileIndex), int32(t.region));
    Fail(kErrState, 10);
    return nullptr;
  }
  return r->file;
}

// Finds where a tile can be read. The returned stream belongs to the read entry or to the region,
// not to the caller; for a zone file it goes away when the entry is dropped or reused.
tq7PStream* TTilesDiskCache::GetTileDataInfo(uint32 zone, uint32 tileIndex, int32& offset, uint32& region,
                                             uint32& fileSize) {
  tq7PAutoLock g(m_locks[0]);
  TCache::TEntry* e = FindZone(zone);
  if (!e) return nullptr;
  tq7PStream* s = GetZoneStream(zone, e, tileIndex);
  TZoneData* d = e->info ? e->info->data : nullptr;
  if (!s || !d) return nullptr;
  const TZoneData::TTile& t = d->table[tileIndex];
  if (t.offset == 0 || t.offset == 0xFFFFFFFFu) return nullptr;
  if (t.region == kOwnFile) {
    fileSize = d->size;
  } else {
    CInstalledMapsList* list = Installed();
    CInstalledMapsList::TRegion* r = list ? list->GetRegion(t.region, true) : nullptr;
    if (!r || !r->file) {
      TQ7_LOG(TQ7_LOG_ERROR,
              "GetTileDataInfo() - region index invalid: map_id(%d), zone(%d), tile_idx(%d), reg_idx(%d)",
              int32(m_mapId), int32(zone), int32(tileIndex), int32(t.region));
      TQ7_ASSERT_TEXT(false, "false");
      return nullptr;
    }
    uint64 size = r->file->GetSize();
    fileSize = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32(size);
  }
  // The caller passes a position within the tile's record and gets back one within the file: 16 in
  // a record at 1024 becomes 1040.
  offset += int32(t.offset);
  region = t.region;
  m_source = t.region == kOwnFile ? 2 : 1;
  return s;
}

tq7PStream* TTilesDiskCache::GetCmapsExtendedSectionsInfo(uint32 region, uint32& size) {
  CInstalledMapsList* list = Installed();
  CInstalledMapsList::TRegion* r = list ? list->GetRegion(region, true) : nullptr;
  if (!r || !r->file) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "GetCmapsExtendedSectionsInfo() - region index invalid: map_id(%d), zone(%d), tile_idx(%d), reg_idx(%d)",
            int32(m_mapId), 0, 0, int32(region));
    TQ7_ASSERT_TEXT(false, "false");
    return nullptr;
  }
  uint64 s = r->file->GetSize();
  size = s > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32(s);
  return r->file;
}

// Gives -1 for an unknown zone or an absent tile. The offset may refer to a region file as well as
// to the zone file.
int32 TTilesDiskCache::GetTileOffset(uint32 zone, uint32 tileIndex) {
  tq7PAutoLock g(m_locks[0]);
  TCache::TEntry* e = FindZone(zone);
  if (!e || !GetZoneStream(zone, e, tileIndex) || !e->info->data) return -1;
  uint32 at = e->info->data->table[tileIndex].offset;
  return (at == 0 || at == 0xFFFFFFFFu) ? -1 : int32(at);
}

void TTilesDiskCache::ReleaseZone(uint32 zone) {
  tq7PAutoLock g(m_locks[0]);
  TCache::TEntry* e = m_cache.Lookup(zone, false);
  // A zone that is not in the cache yet is entered now. For a known one the table is dropped, so
  // that the next read takes it from disk again.
  if (!e) m_cache.LoadZone(zone, e);
  if (!e) return;
  ReleaseZoneData(e->info);
  MarkOwnFile(e->info);
}

void TTilesDiskCache::ReloadZoneTiles(uint32 zone, TZoneInfoPtr& info) {
  Link().ReloadTiles(zone);
  if (info && info->data && info->data->size >= 1) Link().ZoneSizeChanged(zone, info->data->size);
}

// ---- writing ----------------------------------------------------------------------

void TTilesDiskCache::DropOpenZone(uint32 zone, bool failed) {
  // Callers hold lock 0.
  auto it = m_open.find(zone);
  if (it == m_open.end()) return;
  TOpenZone& z = it->second;
  // NewTileStart adds a reference for each tile being written, and the file stays open until the
  // last one ends. A failure closes it for all of them, and their next NewTileData call then finds
  // no open zone and fails too.
  if (!failed && z.refs > 1) {
    --z.refs;
    return;
  }
  bool shortFile = z.file && z.file->IsOpen() && z.file->GetSize() < z.tableBytes;
  tq7PWString path;
  // The path is copied out because the file object is gone by the time the file may have to be
  // deleted.
  if (z.file) path = z.file->GetPath();
  delete z.file;
  m_open.erase(it);
  // A zone file is never left shorter than its offset table.
  if (shortFile && !path.IsEmpty()) tq7PFiles::DeleteFile(path.GetString());
}

int32 TTilesDiskCache::NewTileStart(uint32 tileId, uint32 size, bool second) {
  if (m_writesStopped.load()) return -1;
  tq7PAutoLock g(m_locks[0]);
  int32 error = 0;
  uint32 zone = 0xFFFFFFFFu, index = 0;
  auto fail = [&](int32 category, int32 code, bool disk) -> int32 {
    error = Fail(category, code);
    // ReloadUpdatedZones picks this flag up and asks the storage to clean up.
    if (disk) m_diskError = true;
    if (zone != 0xFFFFFFFFu) DropOpenZone(zone, true);
    TQ7_LOG(TQ7_LOG_ERROR, "NewTileStart error: %d ( out of disk space )", error);
    return -1;
  };
  if (!m_pZones || !m_pZones->IsInitialized()) return fail(kErrState, 1, false);
  if (size > kMaxRecordSize) return fail(kErrCreate, 4, false);
  const uint32 z0 = m_pZones->GetZone(tileId, &index);
  const uint32 tableBytes = TableBytes(z0);
  // Refused before a file is created, because a zone that is new to a full cache could not be
  // entered when the tile is complete.
  if (!m_cache.Lookup(z0, false) && m_cache.GetUsedCount() >= m_cache.GetEntryCount())
    return fail(kErrState, 0, false);
  auto it = m_open.find(z0);
  TOpenZone* z;
  if (it != m_open.end()) {
    zone = z0;
    z = &it->second;
  } else {
    auto ins = m_open.insert(z0, TOpenZone());
    if (!ins.second) return fail(kErrMemory, 0, false);
    zone = z0;
    z = &ins.first->second;
    z->tableBytes = tableBytes;
    z->file = new tq7PBinFile();
    if (!z->file) return fail(kErrMemory, 0, false);
    tq7PWString path;
    FileName(m_mapId, zone, path);
    bool exists = tq7PFiles::Exists(path.GetString());
    if (exists && !z->file->Open(path.GetString(), 4, tq7PBinFile::kUnbuffered, 0)) exists = false;
    if (!exists && second) return fail(kErrMemory, 0, false);  // no first block to link to
    if (!exists && !z->file->Open(path.GetString(), 5, tq7PBinFile::kUnbuffered, 0)) return fail(kErrCreate, 2, true);
    if (z->file->GetSize() < tableBytes) {
      // a new file (or one cut short): a zeroed offset table
      if (second) return fail(kErrMemory, 0, false);
      tq7std::vector<uint8> zeros;
      if (!zeros.resize(tableBytes, 0)) return fail(kErrMemory, 0, false);
      if (!z->file->Seek(0, 0) || z->file->Write(zeros.data(), tableBytes) != tableBytes || !z->file->Flush())
        return fail(kErrCreate, 3, true);
    }
  }
  ++z->refs;
  // Records start on a 512-byte boundary after the present end of the file: a file of 5000 bytes
  // gives 5120.
  const uint32 start = RoundUp(z->file->GetSize());
  // An empty tile still gets one block, so that the offset table has a record to point to. It
  // carries the tile's place: x in the low 16 bits and y above it, so that x 5 and y 3 give
  // 0x00030005, followed by the level.
  if (size == 0 && !second) {
    uint8 record[kRecordAlign] = {};
    uint32 x = 0, y = 0, level = 0;
    m_pZones->DecodeTileId(tileId, x, y, level);
    PutLE32(record, kEmptyRecord);
    PutLE32(record + 4, (x & 0xFFFF) | (y << 16));
    record[8] = uint8(level);
    if (!z->file->Seek(start, 0) || z->file->Write(record, kRecordAlign) != kRecordAlign || !z->file->Flush())
      return fail(kErrCreate, 6, true);
  } else if (size > 0) {
    // The file grows to its full size now, which reserves the room. The next tile started in this
    // zone takes its position from the file's size and so lands behind this record, even though no
    // data has arrived yet.
    if (!z->file->SetSize(uint64(start) + RoundUp(size))) return fail(kErrCreate, 4, true);
  }
  return int32(start);
}

bool TTilesDiskCache::EnterTile(uint32 zone, uint32 index, TOpenZone& z, uint32 recordStart) {
  (void)zone;
  tq7PAutoLock g(m_locks[1]);
  tq7std::vector<uint8> entries;
  if (!entries.resize((index + 1) * 4)) {
    // without memory the one entry is written in place
    uint8 one[4];
    PutLE32(one, recordStart);
    if (!z.file->Seek(int64(index) * 4, 0) || z.file->Write(one, 4) != 4) {
      Fail(kErrWrite, 7);
      return false;
    }
    return true;
  }
  // The table is read from its start up to this tile's entry, changed in that one place and
  // written back. For index 20 that is 84 bytes.
  if (!z.file->Seek(0, 0) || z.file->Read(entries.data(), entries.size()) != entries.size()) {
    Fail(kErrWrite, 5);
    return false;
  }
  PutLE32(&entries[index * 4], recordStart);
  if (!z.file->Seek(0, 0) || z.file->Write(entries.data(), entries.size()) != entries.size() || !z.file->Flush()) {
    Fail(kErrWrite, 6);
    return false;
  }
  return true;
}

// Writes one piece of a record at a position in the file. A recordStart of -1 announces more
// pieces; the position from NewTileStart marks the last one, which makes the tile known. The
// second flag stands for a tile's further record, which is linked from its first one and gets no
// table entry.
bool TTilesDiskCache::NewTileData(uint32 tileId, uint32 offset, const uint8* data, uint32& size, bool second,
                                  int32 recordStart) {
  uint32 zone = 0, index = 0;
  int32 error = 0;
  auto fail = [&](int32 category, int32 code) {
    // Some of the calls come from the block that already holds lock 0, so this relies on the lock
    // being re-entrant.
    tq7PAutoLock g(m_locks[0]);
    // Category 0 means that EnterTile has already recorded the failure.
    if (category) error = Fail(category, code);
    DropOpenZone(zone, true);
    TQ7_LOG(TQ7_LOG_ERROR, "NewZoneData failed: err %d", error);
    m_diskError = true;
    return false;
  };
  uint32 first = 0;
  tq7PBinFile* file = nullptr;
  {
    tq7PAutoLock g(m_locks[0]);
    if (m_writesStopped.load()) {
      if (m_pZones && m_pZones->IsInitialized()) DropOpenZone(m_pZones->GetZone(tileId, nullptr), true);
      return false;
    }
    if (!m_pZones || !m_pZones->IsInitialized()) {
      Fail(kErrState, 0);
      return false;
    }
    zone = m_pZones->GetZone(tileId, &index);
    auto it = m_open.find(zone);
    if (it == m_open.end()) {
      error = Fail(kErrState, 0);
      TQ7_LOG(TQ7_LOG_ERROR, "NewZoneData failed: err %d", error);
      return false;
    }
    TOpenZone& z = it->second;
    file = z.file;
    if (size > 0) {
      // Just whole blocks are written while more data follows: of 1300 bytes 1024 are taken. The
      // changed size tells the caller to send the other 276 again with the next piece.
      if (recordStart == -1) size = size / kRecordAlign * kRecordAlign;
      if (size > 0) {
        if (!data || !file->Seek(offset, 0)) return fail(kErrWrite, 1);
        if (file->Write(data, size) != size) return fail(kErrWrite, 2);
      }
    }
    if (recordStart == -1) return true;
    // The record goes out before the table entry that points to it is written.
    if (!file->Flush()) return fail(kErrWrite, 2);
    if (!second) {
      if (!EnterTile(zone, index, z, uint32(recordStart))) return fail(0, 0);
    } else {
      uint8 entry[4] = {};
      tq7PAutoLock t(m_locks[1]);
      if (!file->Seek(int64(index) * 4, 0) || file->Read(entry, 4) != 4) return fail(kErrWrite, 3);
      first = GetLE32(entry);
      // The link is stored as a forward distance, so the first record must exist and lie before
      // this one.
      if (first == 0 || first == 0xFFFFFFFFu || first >= uint32(recordStart)) return fail(kErrWrite, 3);
    }
  }
  if (second) {
    // The first record's link fields change while readers may read it: under
    // the map's lock, taken with lock 0 let go (the open zone's reference
    // keeps the file). A stop of the writes meanwhile ends the wait: whoever
    // stops them may hold that lock while the transfer is ended.
    uint32 length = offset + size - uint32(recordStart);
    // The link holds the distance from the first record to this one and this one's length. Records
    // at 1024 and 4096 give a distance of 3072; a last piece of 300 bytes at 5120 gives a length
    // of 1324. A length of 0 is written as all ones.
    uint8 link[8];
    PutLE32(link, uint32(recordStart) - first);
    PutLE32(link + 4, length == 0 ? 0xFFFFFFFFu : length);
    bool ok;
    {
      TMaybeLock map(Link().MapLock(), m_writesStopped);
      if (!map.Held()) {
        // Lock 0 was let go above and has to be taken again before the open zone is touched.
        tq7PAutoLock g(m_locks[0]);
        DropOpenZone(zone, true);
        return false;
      }
      ok = file->Seek(int64(first) + kLinkOffset, 0) && file->Write(link, 8) == 8 && file->Flush();
    }
    if (!ok) return fail(kErrWrite, 4);
  }
  tq7PAutoLock g(m_locks[0]);
  // The tile is on disk now, but a table that was loaded earlier does not show it. The queued
  // update makes ReloadUpdatedZones drop that table.
  DropOpenZone(zone, false);
  TUpdatedTile u;
  u.zone = zone;
  u.tile = tileId;
  u.record = uint32(recordStart);
  u.first = second ? first : 0;
  u.second = second;
  AddUpdate(u);
  return true;
}

void TTilesDiskCache::AddUpdate(const TUpdatedTile& u) {
  tq7PAutoLock g(m_locks[2]);
  // Without memory for the update the tile stays in its file, and the map is not told about it.
  if (!m_updates.push_back(u)) TQ7_LOG(TQ7_LOG_ERROR, "Updated tile %d lost", int32(u.tile));
}

void TTilesDiskCache::TileFailed(uint32 tileId, bool second) {
  TUpdatedTile u;
  u.tile = tileId;
  u.failed = true;
  u.second = second;
  {
    tq7PAutoLock g(m_locks[0]);
    if (m_pZones && m_pZones->IsInitialized()) {
      u.zone = m_pZones->GetZone(tileId, nullptr);
      // Gives back just this tile's reference, so that other tiles being written to the same zone
      // can go on.
      DropOpenZone(u.zone, false);
    }
  }
  AddUpdate(u);
}

void TTilesDiskCache::EndBatch() {
  if (m_writesStopped.load()) return;
  tq7PAutoLock g(m_locks[2]);
  // One scheduled call serves the updates that are queued until it runs, so a second one is not
  // needed.
  if (m_reloadPending) return;
  m_reloadPending = true;
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &TTilesDiskCache::ReloadUpdatedZones));
}

uint32 TTilesDiskCache::GetPendingUpdates() {
  tq7PAutoLock g(m_locks[2]);
  return m_updates.size();
}

void TTilesDiskCache::ReloadUpdatedZones() {
  tq7std::vector<TUpdatedTile> list;
  {
    tq7PAutoLock g(m_locks[2]);
    // Taking the whole list lets writers go on queueing during the work below. The flag is reset
    // under the same lock, so an update that arrives after the swap gets a new call from its
    // EndBatch.
    list.swap(m_updates);
    m_reloadPending = false;
  }
  bool full = false;
  tq7std::vector<TUpdatedTile> delivered;
  {
    IMapLink& link = Link();
    // Taken before lock 0, the same order as in CanDeleteFile. The opposite order in one of them
    // could make the two wait for each other.
    TMaybeLock map(link.MapLock());
    tq7std::vector<recti> areas;
    {
      tq7PAutoLock g(m_locks[0]);
      for (const TUpdatedTile& u : list) {
        if (u.failed) {
          link.TileFailed(u.tile, u.second);
          continue;
        }
        TCache::TEntry* e = m_cache.Lookup(u.zone, false);
        if (!e) {
          m_cache.LoadZone(u.zone, e);
          if (!e) {
            TQ7_LOG(TQ7_LOG_ERROR, "### Online data cache full !");
            full = true;
            link.TileFailed(u.tile, u.second);
            continue;
          }
        } else {
          // The loaded table dates from before the write, so it is dropped and read again at the
          // next access.
          ReleaseZoneData(e->info);
          MarkOwnFile(e->info);
        }
        // Blocks read earlier at these positions hold old bytes. They are forgotten before the map
        // hears of the tile, so that it does not read them again. For a second record that
        // includes the first one, whose link fields have changed.
        link.ForgetBlocks(u.zone, u.record, kForgetBytes);
        if (u.second) link.ForgetBlocks(u.zone, u.first, kForgetBytes);
        link.TileArrived(u.tile, u.second);
        if (!u.second) delivered.push_back(u);
        if (!areas.push_back(link.TileRect(u.tile))) break;
      }
    }
    if (!areas.empty()) link.AreasChanged(areas);
  }
  // Runs after the map's lock and lock 0 have been released, for first records alone.
  for (const TUpdatedTile& u : delivered) Link().TileDelivered(u.tile, u.zone);
  // The storage is asked with no cache lock held.
  bool diskError = m_diskError.exchange(false);
  if ((full || diskError) && m_pStorage) m_pStorage->CleanUp();
}

// ---- the storage's clean-up -------------------------------------------------------

bool TTilesDiskCache::CanDeleteFile(const tq7PWString& name, bool* cont) {
  // Answers true just when the file was deleted here. Clearing cont tells the caller that the
  // matter is settled. Zones of level 0 and 1 are kept, even those of other maps.
  uint32 map = 0, zone = 0;
  if (!ParseZoneFileName(name, map, zone)) return false;
  const uint32 level = TQ7TileLevel(zone);
  if (map != m_mapId) {
    if (level <= 1 && cont) *cont = false;
    return false;
  }
  if (cont) *cont = false;  // this map's file: only the cache deletes it
  if (level <= 1) return false;
  IMapLink& link = Link();
  TMaybeLock mapLock(link.MapLock());
  tq7PAutoLock g(m_locks[0]);
  TCache::TEntry* e = m_cache.Lookup(zone, false);
  // The cache does not know the zone, so nothing can be reading it through an entry.
  if (!e) return tq7PFiles::DeleteFile(name.GetString());
  TTileZoneInfo* info = e->info;
  // The file stays while it is open for reading or writing, or while a cached tile of the zone
  // still holds resources. The map's lock and lock 0 keep that state steady until the file is
  // gone.
  if ((info && info->data && info->data->file) || m_open.find(zone) != m_open.end() || link.ZoneInUse(zone))
    return false;
  m_cache.ReleaseZoneFile(zone, e, true);
  // A zone that also comes from an installed region keeps its entry and just loses its own file.
  // Otherwise the entry goes, and Forget runs before it is removed.
  if (!info || info->sources.empty()) {
    Forget(e);
    FreeZoneInfo(e->info);
    m_cache.Remove(e);
  } else {
    info->ownFile = false;
  }
  return true;
}

void TTilesDiskCache::OnStorageReady(int64* bytes) {
  (void)bytes;
  IMapLink& link = Link();
  // Cleaning up may have made room, so tiles in view that are still missing are asked for again
  // when the map is online.
  if (link.GetConnectionState() == 2 && !link.AreVisibleTilesLoaded()) link.RequestMissingTiles();
}

void TTilesDiskCache::DeleteMapCache(const wchar* folder, uint32 mapId) {
  char prefix[16];
  // The underscore belongs to the prefix, so that map 7 does not match 71_3.dat1.
  std::snprintf(prefix, sizeof prefix, "%u_", mapId);
  tq7PWString dir(folder);
  ForEachFile(dir, "", [&](const char* name) {
    if (strncmp(name, prefix, strlen(prefix)) != 0 || !strchr(name, '.')) return;
    tq7PWString path(dir);
    path.AppendUTF8(name);
    tq7PFiles::DeleteFile(path.GetString());
  });
}

void TTilesDiskCache::ClearOnlineCache(const wchar* folder) {
  tq7PWString dir(folder);
  // Goes by the suffix alone, so the files of all maps are deleted.
  for (const char* suffix : {".dat1", ".db", ".map", ".txt"})
    ForEachFile(dir, suffix, [&](const char* name) {
      tq7PWString path(dir);
      path.AppendUTF8(name);
      tq7PFiles::DeleteFile(path.GetString());
    });
}

// ---- the read cache's adapter -----------------------------------------------------

tq7PStream* TMultiFileCache::ResolveStream(const TReadDescriptor& d, unsigned int, uint32* fileSize, uint32& offset,
                                           uint32& location, bool directFile) {
  if (!m_pDiskCache) return nullptr;
  uint32 size = 0;
  if (directFile) {
    // an extended read: the region file of the given location
    tq7PStream* s = m_pDiskCache->GetCmapsExtendedSectionsInfo(location, size);
    if (s) *fileSize = size;
    return s;
  }
  // On entry offset is a position within the tile's record; on success it becomes one within the
  // returned stream. location then names the region, or the zone file.
  int32 off = int32(offset);
  uint32 region = 0;
  tq7PStream* f = m_pDiskCache->GetTileDataInfo(d.zone, d.tileIndex, off, region, size);
  if (!f) return nullptr;
  offset = uint32(off);
  location = region;
  *fileSize = size;
  return f;
}

uint64 TMultiFileCache::BlockKey(const TReadDescriptor& d, uint32 location, uint32 blockIndex) {
  TQ7_ASSERT_TEXT(blockIndex < (1u << 19) && location < (1u << 8), "nZone < ( 1 << 19 ) && nLocation < ( 1 << 8 )");
  uint32 unique = m_pDiskCache ? m_pDiskCache->GetUniqueIndex() : 0;
  // The low word holds the block index in bits 0 to 18, the cache's unique index in 19 to 23 and
  // the location in 24 to 31. Unique 3, location 2 and block 7 give (3 + 64) << 19 | 7. The zone
  // fills the high word, so blocks of different maps, files and zones get different keys.
  uint32 low = (blockIndex & 0x7FFFF) | (((unique & 31) + 32 * (location & 0xFF)) << 19);
  return uint64(d.zone) << 32 | low;
}

namespace {
// A level 0 zone has 16 + 4 + 1 = 21 tiles, with the level 0 tile last.
enum : uint32 { kRegionMapBlock = 107, kZoneTiles0 = 21, kRecordAlign = 512 };

bool CopyBytes(tq7PStream& from, tq7PStream& to, uint32 count) {
  uint8 buffer[4096];
  while (count) {
    uint32 n = count < sizeof buffer ? count : uint32(sizeof buffer);
    if (from.Read(buffer, n) != n || to.Write(buffer, n) != n) return false;
    count -= n;
  }
  return true;
}

void AppendName(tq7PWString& path, const wchar* folder, const char* name) {
  path.Assign(folder);
  for (const char* c = name; *c; ++c) path.AppendChar(wchar(*c));
}

// The region file offset of the zone's last tile (its own level-0 tile) in a
// zone table of n tiles; 0 when the zone does not hold it.
uint32 LastTileOffset(tq7PStream& file, uint32 tableAt, uint32 n) {
  uint8 full = 0;
  if (!file.Seek(tableAt, 0) || !file.ReadUInt8(&full)) return 0;
  uint32 offset = 0;
  if (full) {
    // Skips the flag byte and the 20 offsets ahead of the last one: for n = 21 that is 81 bytes
    // from the table's start.
    if (!file.Seek(int64(tableAt) + 1 + 4 * (n - 1), 0) || !file.ReadUInt32(&offset)) return 0;
    return offset;
  }
  uint8 bits[3] = {};
  uint32 bytes = (n - 1) / 8 + 1;
  if (bytes > sizeof bits || file.Read(bits, bytes) != bytes) return 0;
  if (!(bits[(n - 1) / 8] & (1u << ((n - 1) % 8)))) return 0;
  uint32 before = 0;
  // The packed offsets have no gaps, so the position follows from the number of set bits ahead.
  // With 5 of them and a 3-byte bitmap the offset lies 1 + 3 + 20 = 24 bytes from the table's
  // start.
  for (uint32 i = 0; i + 1 < n; ++i) before += (bits[i / 8] >> (i % 8)) & 1;
  if (!file.Seek(int64(tableAt) + 1 + bytes + 4 * before, 0) || !file.ReadUInt32(&offset)) return 0;
  return offset;
}
}  // namespace

// Copies what is needed to show a region's map at level 0 into a folder: the map file, and for
// each level 0 zone a zone file that holds just the level 0 tile.
bool TTilesDiskCache::SaveRegionLevel0_Data(CInstalledMapsList::TRegion* region, tq7PStream& file,
                                            const wchar* folder) {
  if (!region || !folder) return false;
  tq7PWString path;
  tq7PBinFile out;
  // Deletes the file being written. path is emptied after each finished file, so those written
  // before stay.
  auto fail = [&]() {
    TQ7_LOG(TQ7_LOG_ERROR, "Error saving level 0 data: %d", -1);
    out.Close();
    if (!path.IsEmpty()) tq7PFiles::DeleteFile(path.GetString());
    return false;
  };
  // the map file: the flag, then the S - 2 bytes after the map block's head
  uint8 flag = 0;
  int32 s = 0;
  // The size is checked before use: below 2 the count s - 2 would turn negative, and the block
  // must end within the region file.
  if (!file.Seek(kRegionMapBlock, 0) || !file.ReadUInt8(&flag) || !file.ReadInt32(&s) || s < 2 ||
      uint64(kRegionMapBlock) + 7 + uint64(s - 2) > file.GetSize())
    return fail();
  char name[48];
  std::snprintf(name, sizeof name, "%u_%u.map", region->mapId, region->version);
  AppendName(path, folder, name);
  if (!out.Open(path.GetString(), 5, 0, 0) || !out.IsOpen()) return fail();
  if (!file.Seek(kRegionMapBlock + 7, 0) || out.Write(&flag, 1) != 1 || !CopyBytes(file, out, uint32(s - 2)))
    return fail();
  // the number of levels from the map's base values
  CMapBaseValues mbv;
  // Read back from the file just written, which is why it is still open here.
  if (!out.Seek(5, 0) || !mbv.Read(out)) return fail();
  out.Close();
  path.Empty();
  if (mbv.QTREE_LEVELS <= 5) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  // Counts the tiles of a zone in the deepest range, from level 6 on: 10 levels give (4^5 - 1) / 3
  // = 341, and so a table of 1536 bytes. The limit in the loop keeps the product within 32 bits.
  uint32 largest = 1;
  for (uint32 i = 0; i < uint32(mbv.QTREE_LEVELS) - 5 && largest < 0x40000000u; ++i) largest *= 4;
  largest = (largest - 1) / 3;
  if (largest < kZoneTiles0) largest = kZoneTiles0;
  const uint32 tableBytes = (largest * 4 + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
  // the level-0 zones of the region's tile index
  tq7std::vector<uint64> index;
  if (!CInstalledMapsList::ReadRegionTileIndex(region, index)) return fail();
  for (uint64 record : index) {
    const uint32 zone = uint32(record), tableAt = uint32(record >> 32);
    if (TQ7TileLevel(zone) != 0) continue;
    uint32 at = LastTileOffset(file, tableAt, kZoneTiles0);
    // The region may hold the zone without its level 0 tile; there is nothing to copy then.
    if (!at) continue;
    uint32 size = 0;
    // A record starts with its own length, which must be at least 9 and stay within the file.
    if (!file.Seek(at, 0) || !file.ReadUInt32(&size) || size < 9 || uint64(at) + size > file.GetSize()) return fail();
    std::snprintf(name, sizeof name, "%u_%u.dat1", region->mapId, zone);
    AppendName(path, folder, name);
    if (!out.Open(path.GetString(), 5, 0, 0) || !out.IsOpen()) return fail();
    tq7std::vector<uint8> table;
    if (!table.resize(tableBytes, 0)) return fail();
    // The last of the 21 entries points to the record, which is written straight after the table.
    uint32 entry = kZoneTiles0 - 1;
    for (uint32 k = 0; k < 4; ++k) table[entry * 4 + k] = uint8(tableBytes >> (8 * k));
    const uint32 padded = (size + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
    // Reading the length moved the stream, so it goes back to copy the record from its start.
    if (out.Write(table.data(), tableBytes) != tableBytes || !file.Seek(at, 0) || !CopyBytes(file, out, size))
      return fail();
    tq7std::vector<uint8> pad;
    // Fills the last block up with zeros: a record of 700 bytes gets 324 more to reach 1024.
    if (!pad.resize(padded - size, 0) || (padded > size && out.Write(pad.data(), padded - size) != padded - size))
      return fail();
    out.Close();
    path.Empty();
  }
  return true;
}
