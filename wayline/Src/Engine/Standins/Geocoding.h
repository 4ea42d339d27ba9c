// Stand-ins of the geocoding service and the landmark store manager until
// their owners land: the queued-search start and step over a search object,
// and the manager's initialisation.
#pragma once
#include "Engine/Standins/LandmarkStoresSelection.h"
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CJSRClient;

// A search that runs as queued command steps.
class IAtomicSearchObj {
 public:
  virtual ~IAtomicSearchObj() {}
  virtual int32 GetPriority() const = 0;
  // True when the search started.
  virtual bool Start(int32 mode) = 0;
  virtual void Step() = 0;
  virtual bool IsComplete() const = 0;
  // Delivers the results.
  virtual void Finish() = 0;
  virtual void Cancel() = 0;
};

class CGeocodingService {
 public:
  virtual ~CGeocodingService() {}
  int32 Init(CJSRClient* client) {
    m_pClient = client;
    return standin::Fails("CGeocodingService::Init") ? 0 : 1;
  }
  // 1 started, 0 not.
  int32 StartQueuedSearch(IAtomicSearchObj* search) { return search && search->Start(1) ? 1 : 0; }
  // 1 running, 2 finished (results delivered).
  int32 StepQueuedSearch(IAtomicSearchObj* search) {
    if (!search) return 3;
    search->Step();
    if (!search->IsComplete()) return 1;
    search->Finish();
    return 2;
  }

 private:
  CJSRClient* m_pClient = nullptr;
};

class CLandmarkStoreMgr {
 public:
  explicit CLandmarkStoreMgr(CJSRClient* owner) : m_pOwner(owner) {}
  // Loads the landmark stores; false when they cannot be read.
  bool Init() { return !standin::Fails("CLandmarkStoreMgr::Init"); }
  CJSRClient* GetOwner() const { return m_pOwner; }

  enum : int32 { kMapDisplayStoreId = 0x7000000 };
  // The built-in store shown on maps.
  int32 GetMapDisplayStoreId() const { return kMapDisplayStoreId; }
  // Listener registration (the store id is accepted and not used).
  bool AddListener(tq7Api::ILandmarkStoreListener* listener, int32 /*storeId*/) {
    for (uint32 i = 0; i < m_listeners.size(); ++i)
      if (m_listeners[i] == listener) return true;
    if (m_listeners.push_back(listener)) return true;
    m_listeners.clear_failed();
    return false;
  }
  void RemoveListener(tq7Api::ILandmarkStoreListener* listener) {
    for (uint32 i = 0; i < m_listeners.size(); ++i)
      if (m_listeners[i] == listener) {
        m_listeners.erase(m_listeners.begin() + i);
        return;
      }
  }
  uint32 GetListenerCount() const { return m_listeners.size(); }
  bool HasListener(const tq7Api::ILandmarkStoreListener* listener) const {
    for (uint32 i = 0; i < m_listeners.size(); ++i)
      if (m_listeners[i] == listener) return true;
    return false;
  }
  // A store change to every listener: event 0 store changed, 1 and 4
  // landmark changed, 2 and 5 removed, 3 category added; then the host's
  // rendering map services are told about the store (Notify's caller does
  // that through CJSRServer::RedrawMapServicesOfStore).
  void Notify(int32 storeId, int32 event, int32 itemId) {
    for (uint32 i = 0; i < m_listeners.size(); ++i) {
      tq7Api::ILandmarkStoreListener* l = m_listeners[i];
      switch (event) {
        case 0: l->OnStoreChanged(storeId, itemId); break;
        case 1: case 4: l->OnLandmarkChanged(storeId, itemId); break;
        case 2: case 5: l->OnLandmarkRemoved(storeId, itemId); break;
        case 3: l->OnCategoryAdded(storeId, itemId); break;
        case 6: l->OnStoreAdded(storeId); break;
        case 7: l->OnStoreRemoved(storeId); break;
        default: break;
      }
    }
  }

 private:
  CJSRClient* m_pOwner;
  tq7std::vector<tq7Api::ILandmarkStoreListener*> m_listeners;
};
