// The satellite squares' zone files "<high>_<low>_128.sat" (the zone key's
// high and low 32-bit words) in the online data folder:
//
//   offset table  4 x Q bytes   one uint32 per square index of the zone:
//                               the file position of its record, 0 = none
//   zeros         up to H       H = 8 x Q rounded up to 512 bytes
//   records       from H        each at a multiple of 512, whole blocks:
//                               uint64 key, uint32 n, n JPEG bytes
//
// A record with n = 0 marks a square the service has no image for.
// Downloads write on the HTTP thread (NewSquareStart, NewSquareData,
// CancelSquare) through one write handle per zone; the engine's thread
// reads through a pool of at most 10 open read streams. A record becomes
// visible to readers when its table entry is written, after its data was
// flushed. Locks (recursive), always in this order: 0 guards zone creation,
// the write handles and deletions; 1 the offset tables; 2 the completion
// records.
#pragma once
#include <map>
#include <vector>

#include "Engine/MapRes/WorldMap/SatSquareData.h"
#include "Engine/MapRes/WorldMap/SatZones.h"
#include "Engine/Utils/SatelliteSquareCache.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Engine/Utils/ZonesCache.h"
#include "Platform/DString.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/ThreadSync.h"
#include <set>

struct TSatZoneData;

// The zone cache's value per zone: the zone's read stream, or null.
struct TSatZonePtr {
  TSatZoneData* data = nullptr;
};

// An open read stream of one zone file, owned by the read pool.
struct TSatZoneData {
  tq7PBinFile m_ZoneFile;
  uint32 m_nSize = 0;             // the file size when it was opened
  TSatZonePtr* m_pEntry = nullptr;  // the zone pointer that owns it
  uint64 m_nStamp = 0;            // last use; 0 = least recently used
};

// What the square cache needs of the satellite layer and its scene, on the
// engine's thread.
class ISatSquareHost : public ISatTextures {
 public:
  enum : uint32 { kTerrain = 1, kImages = 2 };
  // The layer's mode bits (kTerrain, kImages) and its current level.
  virtual uint32 GetModeBits() = 0;
  virtual int32 GetLevel() = 0;
  // A requested square arrived or failed: it is no longer pending.
  virtual void ClearPending(uint64 key) = 0;
  virtual void RemoveElvHeader(uint64 key) = 0;
  virtual void SetRedrawFlags(uint32 flags) = 0;
  // The map services are told of the changed area; false without a client.
  virtual bool BroadcastChangedArea(const recti& area) = 0;
  // The online storage is full: it switches to its clean-up.
  virtual void CleanUpStorage() = 0;

 protected:
  ~ISatSquareHost() {}
};

class TSquareCache : public tq7Alloc,
                        public TZoneCacheObserver<uint64, uint32, TSatZonePtr>,
                        public ISatelliteSquareCache,
                        public COnlineDataStorage::TStorage {
 public:
  typedef TZoneCache<uint64, uint32, TSatZonePtr> TCache;
  enum : uint32 {
    kBlock = 512,
    kRecordHeader = 12,
    kReadStreams = 10,
    kKeptHandles = 5,
    kCacheCapacity = 100,
    kNotStored = 0xFFFFFFFFu,
  };
  enum TKind { kImage = 0, kOther = 1 };
  // What a finished or cancelled square leaves for the timer thread.
  struct TCompletion {
    uint64 zone, key;
    uint32 image, other;
    bool cancelled;
  };
  // The outcome of reading a square's record.
  enum TReadResult { kRead = 0, kNoZone, kNotInZone, kEmpty, kBroken, kNoStream };

  TSquareCache();
  ~TSquareCache() override;
  TSquareCache(const TSquareCache&) = delete;
  TSquareCache& operator=(const TSquareCache&) = delete;

  // folder ends with a separator. False when the zone cache cannot be built.
  bool Init(const CSatQTreeZones* zones, const wchar* folder);
  // Releases every read stream and the zone cache.
  void Close();
  bool IsOpen() const { return m_bOpen; }

  bool IsSquareStored(uint64 key);
  // The image bytes of a stored square (empty for a square without image).
  TReadResult ReadSquareBytes(uint64 key, std::vector<uint8>& image);

  // The write protocol of the satellite download (HTTP thread).
  int32 NewSquareStart(uint64 key, uint32 size, TDataType kind) override;
  bool NewSquareData(uint64 key, uint32 position, const uint8* data, uint32& size, TDataType kind,
                     int32 final) override;
  void CancelSquare(uint64 key, uint32 failed) override;
  // A stored square or the end of a request (HTTP thread).
  void SquaresCompleted() override { ScheduleCompletion(); }
  // Takes the collected completions (lock 2) on the engine's thread; the
  // zones of stored squares are no longer counted as missing.
  std::vector<TCompletion> TakeCompletions();

  // The loaded squares' side (engine thread). The host must outlive the
  // cache's pending completion calls.
  void SetHost(ISatSquareHost* host) { m_pHost = host; }
  // Reads the stored square into its acquired data: decoded while images are
  // shown, else skipped. ready tells whether the square can be drawn. False
  // only on a read or decode error (logged).
  bool ReadSquare(TSquare& square, bool& ready);
  // Posts ProcessCompleted to the thread that ticks the engine (any thread).
  void ScheduleCompletion();
  // Applies the collected completions: pending states cleared, reopened
  // zones, redraws and one broadcast of the changed area.
  void ProcessCompleted();

  // The clean-up request of the online data storage: notMine stays true for
  // names that are not zone files; true when the file was deleted.
  bool TryDeleteFile(const tq7PWString& name, bool& notMine);
  bool CanDeleteFile(const tq7PWString& name, bool* cont) override;
  void OnStorageReady(int64*) override { m_bStorageFull = false; }

  static bool FormatZoneFileName(const tq7PWString& folder, uint64 zone, tq7PWString& out);
  static bool ParseZoneFileName(const tq7PWString& name, uint64& zone);
  // H of the zone: its offset table rounded up to whole blocks.
  uint32 HeaderSize(uint64 zone) const;

  tq7PCriticalSection* GetLock(uint32 i) { return i < 3 ? &m_locks[i] : nullptr; }
  bool IsStorageFull() const { return m_bStorageFull; }
  bool IsMissing(uint64 zone) const { return m_Missing.count(zone) != 0; }
  uint32 OpenReadStreams() const;
  uint32 WriteHandles() const;
  // References held on the zone's write handle.
  uint32 HandleReferences(uint64 zone) const;
  TCache& ZoneCache() { return m_Cache; }

  // The zone-file side of the zone cache.
  tq7PBinFile* GetZoneStream(uint64 zone, TSatZonePtr& ref);
  void ReleaseZoneStream(TSatZonePtr& ref);
  uint32 GetSquareOffset(uint32 index, TSatZonePtr& ref);
  bool CanRemoveZone(uint64 zone, TSatZonePtr& ref);
  bool ZoneFileExists(uint64 zone);

  // Zone cache observer.
  bool LoadExternalZones() override { return true; }
  bool CreateZoneInfo(TSatZonePtr& info) override {
    info = TSatZonePtr();
    return true;
  }
  void MarkOwnFile(TSatZonePtr&) override {}
  void FreeAllZoneInfos() override {}
  void ReleaseZoneData(TSatZonePtr& info) override { ReleaseZoneStream(info); }
  const char* FileMask() override { return "*.sat"; }
  void FileName(uint32, uint64 zone, tq7PWString& path) override { FormatZoneFileName(m_Cache.GetFolder(), zone, path); }
  bool ParseFileName(const tq7PWString& name, uint32& mapId, uint64& zone) override {
    mapId = 0;
    return ParseZoneFileName(name, zone);
  }
  void ReloadZoneTiles(uint64, TSatZonePtr&) override {}
  bool MayEvict(uint64 zone, TSatZonePtr& info) override { return CanRemoveZone(zone, info); }
  bool ZoneExistsOnDisk(uint64 zone) override { return ZoneFileExists(zone); }

 private:
  // One per zone being written; each started square holds a reference
  // (a square started twice holds two).
  struct THandle {
    tq7PBinFile file;
    std::multiset<uint64> squares;
  };
  // The zone's cache entry, found or (lazily, when its file exists) added.
  TSatZonePtr* LookupZone(uint64 zone);
  THandle* AcquireHandle(uint64 zone, uint64 key, bool& isNew);
  void ReleaseHandle(uint64 zone, uint64 key);
  // Closes a failed handle's file (deleting it when shorter than its
  // header) and gives its reference back.
  void AbandonHandle(uint64 zone, uint64 key);
  bool WriteTableEntry(THandle& h, uint32 index, uint32 value);
  // Finds the square's record; with kRead or kEmpty the stream stands at the
  // image bytes, n of them, which lie inside the file.
  TReadResult OpenRecord(uint64 key, tq7PBinFile*& f, uint32& n);
  void ApplyCompletion(const TCompletion& c, recti& changed);
  void AddCompletion(const TCompletion& c);

  TCache m_Cache;
  bool m_bOpen = false;
  const CSatQTreeZones* m_pZones = nullptr;
  TSatZoneData m_Available[kReadStreams];
  uint64 m_nClock = 0;
  std::set<uint64> m_Missing;
  std::map<uint64, THandle*> m_Handles;
  std::vector<THandle*> m_FreeHandles;
  std::vector<TCompletion> m_Completions;
  bool m_bStorageFull = false;
  ISatSquareHost* m_pHost = nullptr;
  tq7PCriticalSection m_locks[3];
};
