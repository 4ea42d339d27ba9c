// The traffic tile store of one map: the downloaded traffic records (tiles,
// upper-level and roadblock records) with their expiry in one streams-cache
// file "<online folder><map id>_<file number>.olr", whose header names the
// traffic server, its creation time and the map's countries. A header for
// other countries empties the store; a recent one gives the server back.
#pragma once
#include "Platform/DString.h"
#include "Platform/Files/StreamsCache.h"
#include "Platform/TQ7Time.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/vector.h"

class tq7PBinMem;
class tq7PStream;

class CTrafficTileStore : public tq7Alloc {
 public:
  // What the store asks of its owner (the traffic manager).
  class IHost {
   public:
    // The downloader's current base URL, and its restoring from a header.
    virtual const char* GetBaseUrl() = 0;
    virtual void SetBaseUrl(const char* url) = 0;
    // Every cached traffic tile dropped so that it is read again.
    virtual void ClearCachedTiles() = 0;
    // The online data storage asked to clean up (later, on the timer thread).
    virtual void CleanUpStorage() = 0;

   protected:
    virtual ~IHost() {}
  };

  enum : uint32 {
    kMaxRecords = 65534,
    kChunkSize = 512,
    kMaxUrlLength = 4096,
    // A header younger than this gives its URL back (seconds).
    kUrlToleranceSec = 240,
  };
  static const char kMagic[6];

  // lock: the owner's (recursive) lock, taken by every operation.
  CTrafficTileStore(IHost* host, tq7PCriticalSection* lock);
  ~CTrafficTileStore();
  CTrafficTileStore(const CTrafficTileStore&) = delete;
  CTrafficTileStore& operator=(const CTrafficTileStore&) = delete;

  // folder: the online data folder (a separator is added when missing).
  void SetFile(const wchar* folder, int32 mapId, int32 fileNumber);
  // The map's country codes, ascending.
  void SetCountries(const tq7std::vector<uint8>& countries) { m_countries = countries; }
  const tq7std::vector<uint8>& GetCountries() const { return m_countries; }
  const tq7PWString& GetPath() const { return m_path; }

  // The header writer and checker the streams cache is given when it opens
  // (unset: the store's own).
  void SetHeaderCallbacks(const CStreamsCache::TCallback& check, const CStreamsCache::TCallback& write) {
    m_checkHeader = check;
    m_writeHeader = write;
  }
  // Opens the store (discard: its file deleted first). Without countries
  // nothing is opened (true); a failed open empties the country list. Either
  // way the cached tiles are dropped.
  bool Open(bool discard);
  // Saves the index and the header, and closes.
  void Close();
  bool IsOpen() const { return m_pCache != nullptr; }

  // The record of key into out (its bytes; out reset first); found false
  // without a store or record. False when the record cannot be read whole.
  bool ReadTileRecord(tq7PBinMem& out, uint32 key, bool& found, tq7PTime* expiry);
  // A tile of a reply: replaces, merges or keeps the stored record (events
  // and flows changed flags E and F, has-data flags e and f). changed: set
  // to whether a section changed. False when the record cannot be written
  // (the old one stays, the storage cleans up).
  bool ReceiveTileData(uint32 key, const uint8* data, uint32 size, bool eventsChanged, bool flowsChanged,
                       bool hasEvents, bool hasFlows, uint32 eventsLength, const tq7PTime* expiry, bool* changed);
  // The server changed: the file is deleted and made anew.
  void URLChanged();

  // The store header's writer and checker (the streams cache's callbacks).
  bool WriteStoreHeader(tq7PStream& out);
  bool CheckStoreHeader(tq7PStream& in);
  // Reads a store header; false for a malformed one. Fuzzed.
  static bool ParseStoreHeader(tq7PStream& in, tq7PAString& url, int64& created, tq7std::vector<uint8>& countries);

  CStreamsCache* GetCache() const { return m_pCache; }

 private:
  bool WriteRecord(uint32 key, const tq7PTime& expiry, const uint8* a, uint32 na, const uint8* b, uint32 nb,
                   const uint8* c, uint32 nc);

  IHost* m_pHost;
  tq7PCriticalSection* m_pLock;
  CStreamsCache* m_pCache = nullptr;
  tq7PWString m_path;
  tq7std::vector<uint8> m_countries;
  CStreamsCache::TCallback m_checkHeader, m_writeHeader;
};
