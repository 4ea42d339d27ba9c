// The process-wide holder of the running engine's main objects. Creating it
// starts the platform; destroying it shuts the platform down. It also
// carries the log hook that connects the engine logger to the host's
// API-call logger, and the label manager's pools of reusable buffers.
#pragma once
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/tree.h"
#include "SearchSys/inc/Common/RoutePreferences.h"

#include <ApiCallLogger.h>

namespace tq7Api {
class CServicesManager;
}  // namespace tq7Api

class CEngine;
class CSceneMgr;
class IEngineRenderer;
class CQTMap;
class CLabelMgr;
class CJSRServer;
class CMapService;
class CStringResourceManager;
struct TEngineStatus;

// The engine objects the accessors return; the services manager hands them
// over while it initialises (all null before).
struct TStaticDataLinks {
  CEngine* engine = nullptr;
  CSceneMgr* sceneMgr = nullptr;
  IEngineRenderer* renderer = nullptr;
  CLabelMgr* labelMgr = nullptr;
  CJSRServer* jsrServer = nullptr;
  CMapService* mapService = nullptr;
};

// One entry of the label manager's entry pool.
struct TLabelPoolEntry {
  tq7std::set<uint32> first;
  tq7std::set<uint32> second;
  void* buffer = nullptr;  // owned, from the memory manager
};

// A small growable byte buffer of the label manager's buffer pools.
struct TLabelBuffer {
  uint8* data;
  uint8* end;
  uint8* capacity;
};

// Room made 20 items at a time.
template <typename T>
class TLabelPool {
 public:
  enum : uint32 { kStep = 20 };
  TLabelPool() {}
  ~TLabelPool() { TQ7Free(m_items); }
  TLabelPool(const TLabelPool&) = delete;
  TLabelPool& operator=(const TLabelPool&) = delete;

  bool Reserve(uint32 capacity) {
    if (capacity <= m_capacity) return true;
    T* grown = static_cast<T*>(TQ7Realloc(m_items, capacity * uint32(sizeof(T))));
    if (!grown) return false;
    m_items = grown;
    m_capacity = capacity;
    return true;
  }
  bool Add(const T& item) {
    if (m_count == m_capacity && !Reserve(m_capacity + kStep)) return false;
    m_items[m_count++] = item;
    return true;
  }
  T& operator[](uint32 i) { return m_items[i]; }
  uint32 GetCount() const { return m_count; }
  uint32 GetCapacity() const { return m_capacity; }
  void Clear() { m_count = 0; }

 private:
  T* m_items = nullptr;
  uint32 m_count = 0;
  uint32 m_capacity = 0;
};

typedef TLabelPool<TLabelPoolEntry*> TLabelEntryPool;
typedef TLabelPool<TLabelBuffer*> TLabelBufferPool;

class CStaticData : public tq7Alloc {
 public:
  // Connects the engine logger to the host's API-call logger.
  class LogHook : public tq7PLogInterface {
   public:
    void Attach(tq7Api::IApiCallLogger* logger) { m_pLogger = logger; }
    tq7Api::IApiCallLogger* GetLogger() const { return m_pLogger; }
    void Write(int32 level, const char* text, uint32 length) override;
    // The host logger's minimum level, 3 (information) without one.
    int32 GetMinLevel() override;

   private:
    tq7Api::IApiCallLogger* m_pLogger = nullptr;
  };
  enum { kLabelBufferPools = 4 };

  // Starts the platform and makes the holder; 1 on success (also when it
  // exists already, which changes nothing), 0 on failure.
  static int32 Create(tq7Api::IApiCallLogger* hostLogger);
  // Frees the holder and the route preferences and shuts the platform down.
  static int32 Destroy();
  static bool Exists();
  static CStaticData* Get();

  static void SetServicesManager(tq7Api::CServicesManager* manager) { Get()->m_pServicesManager = manager; }
  static tq7Api::CServicesManager* GetServicesManager() { return Get()->m_pServicesManager; }
  static void SetEngineLinks(const TStaticDataLinks& links) { Get()->m_links = links; }
  static void SetJSRServerLink(CJSRServer* server) { Get()->m_links.jsrServer = server; }
  static CEngine* GetEngine() { return Get()->m_links.engine; }
  static CSceneMgr* GetSceneMgr() { return Get()->m_links.sceneMgr; }
  static IEngineRenderer* GetRenderer() { return Get()->m_links.renderer; }
  // The scene manager's quadtree map: the map it shows; null while it
  // shows none.
  static CQTMap* GetQTMap();
  static CLabelMgr* GetLabelMgr() { return Get()->m_links.labelMgr; }
  static CJSRServer* GetJSRServer() { return Get()->m_links.jsrServer; }
  static CMapService* GetMapService() { return Get()->m_links.mapService; }
  // The scene manager's user-interface strings; null before the scene
  // exists.
  static CStringResourceManager* GetStringTable();
  static void SetEngineStatus(TEngineStatus* status) { Get()->m_pStatus = status; }
  static TEngineStatus* GetEngineStatus() { return Get()->m_pStatus; }

  static uint8 GetLandmarkFlag() { return Get()->m_landmarkFlag; }
  static void SetLandmarkFlag(uint8 flag) { Get()->m_landmarkFlag = flag; }
  static TLabelEntryPool* GetLabelPoolA() { return &Get()->m_entryPool; }
  static TLabelBufferPool* GetLabelPoolB() { return &Get()->m_bufferPools[0]; }
  static LogHook* GetLogHook() { return Get()->m_pLogHook; }
  static TRoutePreferences* GetRoutePreferences();

  static void ClearLabelText(wchar* text);
  // Empties the entry's sets and frees its buffer.
  static void ResetLabelEntry(TLabelPoolEntry* entry);
  // Reads and clears the system object's last-failure flag: -9 when a write
  // failed or space ran out, otherwise -6.
  static int32 TakeLastErrorCode();
  static int32 GetCategoryIconResId(uint32 category);
  static int32 GetPoiCategoryResId(uint32 category);

 private:
  CStaticData();
  ~CStaticData();
  bool MakePools();

  TEngineStatus* m_pStatus = nullptr;
  tq7PWString m_text;
  tq7PWString m_wide;
  tq7Api::CServicesManager* m_pServicesManager = nullptr;
  uint8 m_landmarkFlag = 0;
  LogHook* m_pLogHook = nullptr;  // owned by the logger once attached
  TLabelEntryPool m_entryPool;
  TLabelBufferPool m_bufferPools[kLabelBufferPools];
  TStaticDataLinks m_links;
};
