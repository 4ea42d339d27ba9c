// Process-wide registries of the platform: the active-file list, the
// network clients, the shared DNS cache, the proxy settings, the network
// value and the traffic counter. Made by Init with the platform record and
// destroyed by Shutdown before it; without them the operations fall back to
// doing nothing (or, for a move, the plain file move).
#pragma once
#include <curl/curl.h>

#include "Platform/DString.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"

class tq7PBinFile;

// What a network client (an HTTP engine) offers the platform.
class tq7PNetworkClient {
 public:
  virtual ~tq7PNetworkClient() {}
  // The next request starts on a new handle and a new DNS share.
  virtual void ResetConnection() = 0;
  virtual void Cancel(bool wait, int32 code) = 0;
};

// Receives the traffic totals of HTTP transfers, in KiB.
class HttpEngineCounterListener {
 public:
  virtual ~HttpEngineCounterListener() {}
  virtual void OnCountersChanged(int32 sentKiB, int32 receivedKiB) = 0;
};

class tq7PTrafficCounter : public tq7Alloc {
 public:
  enum : int64 { kReportThreshold = 1024, kReportIntervalUs = 500000 };

  tq7PTrafficCounter();
  void SetListener(HttpEngineCounterListener* listener);
  // Clears the listener when it is this one (a listener going away).
  void RemoveListener(HttpEngineCounterListener* listener);
  void AddSent(int32 bytes);
  void AddReceived(int32 bytes);
  // Hands the totals to the listener when due and half a second has passed
  // since the last report.
  void Report();

 private:
  void Evaluate();

  HttpEngineCounterListener* m_pListener;
  int64 m_sentSnapshot;
  int64 m_receivedSnapshot;
  int64 m_sent;
  int64 m_received;
  tq7PTime m_lastReport;
  uint8 m_due;
  tq7PCriticalSection m_lock;
};

class tq7PRegistries {
 public:
  enum { kProxyHostUnits = 254 };
  // MoveOrDeleteOpenFile modes: delete path (its streams closed); rename it
  // to newPath (its streams re-open there); or delete path once its copy at
  // newPath is whole (its streams re-open at the copy: a move that copied).
  enum { kModeDelete = 0, kModeMove = 1, kModeCopied = 2 };

  // 1 when made (or already there); 0 when memory ran out.
  static int32 Init();
  static void Shutdown();
  static bool IsActive();

  static void RegisterFile(tq7PBinFile* file);
  static void UnregisterFile(tq7PBinFile* file);
  // Suspends the registered files on storage root B.
  static bool SuspendActiveFiles();
  static void CloseFileByPath(const wchar* path);
  static int32 MoveOrDeleteOpenFile(const wchar* path, const wchar* newPath, int32 mode);

  static void RegisterNetworkClient(tq7PNetworkClient* client);
  static void UnregisterNetworkClient(tq7PNetworkClient* client);
  static void NotifyNetworkClients(int32 state, int32 code);

  static CURLSH* AcquireDnsShare();
  static void AddRefDnsShare(CURLSH* share);
  // AcquireDnsShare and AddRefDnsShare under one lock: a network change
  // between the two would drop the share while the caller is about to use it.
  static CURLSH* AcquireHeldDnsShare();
  static void ReleaseDnsShare(CURLSH* share);

  static void SetProxy(const char* host, int32 port, int32 type);
  static void GetProxy(tq7PAString& host, int32& port, int32& type);

  static void SetNetworkValue(int32 value);
  static int32 GetNetworkValue();

  // Made on first use; null without registries or memory.
  static tq7PTrafficCounter* GetTrafficCounter();
};
