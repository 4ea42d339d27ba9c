// Online map initialisation: downloads a map's file (its header data without
// tiles) into the online data folder as "<map>_<version>.map.part" and
// renames it to "<map>_<version>.map" when it is complete.
#pragma once
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/DString.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"

class tq7PBinFile;

class HTTPOffboardInitMap;

// The receiver of one map file: every block goes straight to the file (which
// it owns); an error page is not written, and the transfer fails.
class InitMapEngineObserver : public HttpEngineObserver {
 public:
  InitMapEngineObserver(HTTPOffboardInitMap* owner, uint32 mapId, uint32 version, tq7PBinFile* file,
                        const HTTPOffboard::TOperationObserver& observer);
  ~InitMapEngineObserver() override;
  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

 private:
  HTTPOffboardInitMap* m_pOwner;
  uint32 m_mapId;
  uint32 m_version;
  tq7PBinFile* m_pFile;
  HTTPOffboard::TOperationObserver m_observer;
  bool m_statusError = false;
};

class HTTPOffboardInitMap : public tq7Alloc {
 public:
  explicit HTTPOffboardInitMap(HTTPOffboard* owner) : m_pOwner(owner) {}
  ~HTTPOffboardInitMap();
  HTTPOffboardInitMap(const HTTPOffboardInitMap&) = delete;
  HTTPOffboardInitMap& operator=(const HTTPOffboardInitMap&) = delete;

  // True when the map is being initialised (already or now); the observer is
  // told only of a transfer this call started.
  bool InitMap(uint32 mapId, uint32 version, TOffboardDataTransferStatistics* statistics,
               const HTTPOffboard::TOperationObserver& observer);

  // The file names in the online data folder.
  static tq7PWString FileName(const tq7PWString& folder, uint32 mapId, uint32 version, bool part);

  // On an HTTP worker thread, once per transfer.
  void OnInitMapCompleted(int32 result, uint32 mapId, uint32 version, tq7PBinFile* file,
                          const HTTPOffboard::TOperationObserver& observer);

 private:
  static uint64 Key(uint32 mapId, uint32 version) { return uint64(mapId) << 32 | version; }
  // On the timer thread.
  void FinishInitMap(uint32 mapId, uint32 version, HTTPOffboard::TOperationObserver observer);
  void Forget(uint32 mapId, uint32 version);
  // The observers of later calls for a running download, taken out.
  tq7std::vector<HTTPOffboard::TOperationObserver> TakeWaiters(uint64 key);
  tq7PWString Folder();

  HTTPOffboard* m_pOwner;
  // (map id, version) of running downloads and of finished ones.
  tq7std::set<uint64> m_running;
  tq7std::set<uint64> m_done;
  struct TWaiter {
    uint64 key;
    HTTPOffboard::TOperationObserver observer;
  };
  tq7std::vector<TWaiter> m_waiters;
  tq7PCriticalSection m_lock;
};
