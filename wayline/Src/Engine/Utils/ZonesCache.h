// The zone cache: a fixed table of zones (the files that hold groups of
// tiles or squares) in most-recently-used order, reached through an
// open-addressing hash of zone keys. Everything that touches files is asked
// of an observer. It has no lock of its own: its owner serialises it.
#pragma once
#include <cmath>
#include <new>

#include "Platform/DString.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/mru_ring.h"
#include "Platform/stl/shash_map.h"

// What the zone cache asks of its owner.
template <typename Key, typename Id, typename Info>
class TZoneCacheObserver {
 public:
  virtual ~TZoneCacheObserver() {}
  // Enters the zones that installed files hold; false on failure.
  virtual bool LoadExternalZones() = 0;
  // A new entry's zone info; false without memory.
  virtual bool CreateZoneInfo(Info& info) = 0;
  // The zone has its own zone file.
  virtual void MarkOwnFile(Info& info) = 0;
  virtual void FreeAllZoneInfos() = 0;
  // Closes what is open for reading of the zone.
  virtual void ReleaseZoneData(Info& info) = 0;
  // The mask of the zone files ("*.dat1").
  virtual const char* FileMask() = 0;
  // The full path of a zone's file.
  virtual void FileName(Id mapId, Key zone, tq7PWString& path) = 0;
  // The map id and zone key of a file name; false when it is not a zone
  // file name.
  virtual bool ParseFileName(const tq7PWString& name, Id& mapId, Key& zone) = 0;
  virtual void ReloadZoneTiles(Key zone, Info& info) = 0;
  // Whether the cache may drop a zone on its own to make room.
  virtual bool MayEvict(Key zone, Info& info) {
    (void)zone;
    (void)info;
    return false;
  }
  // Whether an unknown zone exists on disk (lazy caches only).
  virtual bool ZoneExistsOnDisk(Key zone) {
    (void)zone;
    return false;
  }
};

template <typename Key, typename Id, typename Info>
class TZoneCache {
 public:
  typedef TZoneCacheObserver<Key, Id, Info> Observer;
  enum : uint32 { kFree = 0xFFFFFFFFu };
  struct TEntry {
    Info info{};
    Key key{};
    uint32 prev = 0, next = 0;
    uint32 bucket = kFree;  // kFree: the entry holds no zone
  };

  explicit TZoneCache(Observer* observer) : m_pObserver(observer) {
    TQ7_ASSERT_TEXT(observer != nullptr, "m_pObserver != NULL");
  }
  // The owner drops the zones (DropAllZones) before it goes: the observer
  // is asked then.
  ~TZoneCache() { Free(); }
  TZoneCache(const TZoneCache&) = delete;
  TZoneCache& operator=(const TZoneCache&) = delete;

  // Buckets: the smallest prime of at least max(n / f + 1, 3); entries:
  // floor(buckets x f). Without memory the cache has no entries.
  bool Build(uint32 n, float f) {
    Free();
    if (!(f > 0.0f && f <= 1.0f)) return false;
    double wanted = std::ceil(double(n) / double(f) + 1.0);
    if (wanted > double(0x7FFFFFFF)) return false;
    m_pHash = new (std::nothrow) tq7std_ex::shash_map<Key, uint32>(uint32(wanted < 3 ? 3 : wanted));
    if (!m_pHash || m_pHash->slot_count() == 0) return Free();
    uint32 entries = uint32(double(m_pHash->slot_count()) * double(f));
    if (entries == 0) return Free();
    m_pEntries = new (std::nothrow) TEntry[entries];
    if (!m_pEntries) return Free();
    for (uint32 i = 0; i < entries; ++i) {
      m_pEntries[i].prev = i == 0 ? entries - 1 : i - 1;
      m_pEntries[i].next = i + 1 == entries ? 0 : i + 1;
    }
    m_entries = entries;
    m_head = 0;
    m_load = f;
    return true;
  }

  uint32 GetBucketCount() const { return m_pHash ? m_pHash->slot_count() : 0; }
  uint32 GetEntryCount() const { return m_entries; }
  uint32 GetUsedCount() const { return m_used; }
  float GetLoad() const { return m_load; }
  void SetFolder(const wchar* folder) { m_folder.Assign(folder); }
  const tq7PWString& GetFolder() const { return m_folder; }
  Id GetMapId() const { return m_mapId; }
  void SetMapId(Id id) { m_mapId = id; }
  Observer* GetObserver() const { return m_pObserver; }
  // Caches that find their zones on disk on demand keep an evicted zone's
  // file: only its read data is released.
  void SetKeepEvictedFiles(bool keep) { m_keepEvictedFiles = keep; }

  // 1 when the zone was there (made most recent with touch); 0 with a new
  // entry bound to the key, or 0 with no entry when the cache is full.
  int32 FindOrAdd(const Key& key, TEntry*& out, bool touch) {
    out = nullptr;
    if (!m_pHash || !m_entries) return 0;
    bool found = false;
    auto* slot = m_pHash->find_or_insert(key, found);
    if (found) {
      out = &m_pEntries[slot->second];
      if (touch) MoveToHead(slot->second);
      return 1;
    }
    if (!slot) return 0;  // no free bucket
    const uint32 start = Prev(m_head);  // the least recently used entry
    uint32 at = start;
    while (m_pEntries[at].bucket != kFree && !m_pObserver->MayEvict(m_pEntries[at].key, m_pEntries[at].info)) {
      at = Prev(at);
      if (at == start) {
        m_pHash->erase(slot);  // full: nothing is evicted
        return 0;
      }
    }
    TEntry& e = m_pEntries[at];
    if (e.bucket != kFree) {
      // An evictable zone gives its entry (and its file, unless the cache
      // keeps the files of evicted zones) up.
      Key old = e.key;
      if (m_keepEvictedFiles)
        m_pObserver->ReleaseZoneData(e.info);
      else
        ReleaseZoneFile(old, &e, false);
      Unbind(e);
      slot = m_pHash->find_or_insert(key, found);
      if (!slot) return 0;
    }
    slot->second = at;
    e.key = key;
    e.bucket = m_pHash->slot_index(slot);
    ++m_used;
    if (touch) MoveToHead(at);
    out = &e;
    return 0;
  }

  // Find or add with touch; a new zone gets its zone info from the
  // observer (failure frees the entry again: 0 with no entry).
  int32 LoadZone(const Key& key, TEntry*& out) {
    int32 found = FindOrAdd(key, out, true);
    if (found || !out) return found;
    if (!m_pObserver->CreateZoneInfo(out->info)) {
      Remove(out);
      out = nullptr;
    }
    return 0;
  }

  // The zone's entry or null; with touch it becomes the most recent.
  TEntry* Lookup(const Key& key, bool touch) {
    if (!m_pHash) return nullptr;
    uint32* index = m_pHash->lookup(key);
    if (!index) return nullptr;
    if (touch) MoveToHead(*index);
    return &m_pEntries[*index];
  }

  // The observer releases the zone's read data (and with reload reloads its
  // tiles in the map); the zone's file is deleted.
  void ReleaseZoneFile(const Key& key, TEntry* e, bool reload) {
    if (e) {
      m_pObserver->ReleaseZoneData(e->info);
      if (reload) m_pObserver->ReloadZoneTiles(key, e->info);
    }
    tq7PWString path;
    m_pObserver->FileName(m_mapId, key, path);
    DeleteZoneFile(path);
  }

  // Unbinds the entry from its key, moves it to the least recent end and
  // marks it free (its zone info stays the observer's to free).
  void Remove(TEntry* e) {
    if (!e || e->bucket == kFree) return;
    Unbind(*e);
    MoveToTail(uint32(e - m_pEntries));
  }

  // Every zone's read data released; all = true frees the tables too. The
  // observer then frees all zone infos; the map id becomes 0.
  void DropAllZones(bool all) {
    for (uint32 i = 0; i < m_entries; ++i) {
      TEntry& e = m_pEntries[i];
      if (e.bucket == kFree) continue;
      m_pObserver->ReleaseZoneData(e.info);
      Unbind(e);
    }
    m_pObserver->FreeAllZoneInfos();
    for (uint32 i = 0; i < m_entries; ++i) m_pEntries[i].info = Info();
    if (all) Free();
    m_mapId = Id();
  }

  // f(key, entry) for each entry holding a zone, most recent first.
  template <typename F>
  void ForEachZone(F f) {
    if (!m_entries) return;
    uint32 at = m_head;
    for (uint32 n = 0; n < m_entries; ++n, at = m_pEntries[at].next)
      if (m_pEntries[at].bucket != kFree) f(m_pEntries[at].key, m_pEntries[at]);
  }
  // The zones in most-recently-used order (tests and diagnostics).
  uint32 IndexOf(const TEntry* e) const { return uint32(e - m_pEntries); }
  uint32 GetHeadIndex() const { return m_head; }
  uint32 MemorySize() const {
    return m_entries * uint32(sizeof(TEntry)) +
           GetBucketCount() * uint32(sizeof(typename tq7std_ex::shash_map<Key, uint32>::element));
  }

  static bool DeleteZoneFile(const tq7PWString& path) { return tq7PFiles::DeleteFile(path.GetString()); }

 private:
  uint32 Prev(uint32 i) const { return m_pEntries[i].prev; }
  void MoveToHead(uint32 i) { tq7std::ring_move_to_head(m_pEntries, m_entries, m_head, i); }
  void MoveToTail(uint32 i) { tq7std::ring_move_to_tail(m_pEntries, m_entries, m_head, i); }
  void Unbind(TEntry& e) {
    if (e.bucket == kFree) return;
    m_pHash->erase_key(e.key);
    e.bucket = kFree;
    --m_used;
  }
  bool Free() {
    delete m_pHash;
    m_pHash = nullptr;
    delete[] m_pEntries;
    m_pEntries = nullptr;
    m_entries = m_used = 0;
    m_head = 0;
    return false;
  }

  tq7std_ex::shash_map<Key, uint32>* m_pHash = nullptr;
  TEntry* m_pEntries = nullptr;
  uint32 m_entries = 0, m_used = 0, m_head = 0;
  float m_load = 0;
  tq7PWString m_folder;
  Id m_mapId{};
  Observer* m_pObserver;
  bool m_keepEvictedFiles = false;
};
