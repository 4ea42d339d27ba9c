// The search service of the public interface: made by the service client on
// first demand, it queues started search objects as search commands of the
// API command server, runs their steps for the server, and counts the bytes
// of the online search requests.
#pragma once
#include "Engine/ApiImpl/TransferStatistics.h"
#include "Engine/JSR293/Geocoding/AtomicSearchObj.h"
#include "Platform/TQ7Types.h"

class CAPISearchImpl;
class CGuidedSearchObj;
class CJSRClient;

class CGeocodingService : public TOffboardDataTransferStatistics, public IAtomicSearchObjContainer {
 public:
  CGeocodingService() {}
  ~CGeocodingService() override;
  CGeocodingService(const CGeocodingService&) = delete;
  CGeocodingService& operator=(const CGeocodingService&) = delete;

  // Keeps the client and makes the public search object; false when it
  // cannot be made.
  bool Init(CJSRClient* client);
  CJSRClient* GetClient() const { return m_pClient; }
  // The object behind the three public search interfaces (null before Init).
  CAPISearchImpl* GetSearchApi() const { return m_pSearchApi; }

  // The first step of a queued search command: the object's Execute(1)
  // (non-zero when the search started); 0 without an object.
  int32 StartQueuedSearch(IAtomicSearchObj* search);
  // Later steps: 1 running, 2 done (results published), 3 failed (no object).
  int32 StepQueuedSearch(IAtomicSearchObj* search);

  // The landmark store manager handed to every search object with its
  // preferences.
  void SetLandmarkStoreMgr(CLandmarkStoreMgr* mgr) { m_pLandmarkStoreMgr = mgr; }
  CLandmarkStoreMgr* GetLandmarkStoreMgr() const { return m_pLandmarkStoreMgr; }

  // The search objects, each made with the engine, this container and the
  // priority and initialised (null when that fails). Mode 1 makes an
  // offline object, others CreateSearchObject(priority, false, true).
  IAtomicSearchObj* CreateSearchObjectByMode(int32 mode, int32 priority);
  // Forced: online as asked; else online only while the engine is online.
  IAtomicSearchObj* CreateSearchObject(int32 priority, bool forced, bool online);
  // A guided object (both results point into the one object): mode 1
  // offline, others online while the engine is; false when none is made.
  bool CreateGuidedSearchObjectByMode(CGuidedSearchObj*& guided, IAtomicSearchObj*& atomic, int32 mode,
                                      int32 priority);
  // The same with the choice of CreateSearchObject.
  bool CreateGuidedSearchObject(CGuidedSearchObj*& guided, IAtomicSearchObj*& atomic, int32 priority, bool forced,
                                bool online);
  // A composed object of a whole-address search (same choice as
  // CreateSearchObject).
  IAtomicSearchObj* CreateComposedSearchObject(int32 priority, bool forced, bool online);
  // The engine's online state is "connected".
  static bool IsEngineOnline();
  // True once after AddSearch refused (and so destroyed) an object.
  bool TakeRefusal() {
    const bool r = m_bRefused;
    m_bRefused = false;
    return r;
  }

  void OnSearchStarting() override {}
  // Queues a started object as a search command of the client's server,
  // ordered by its priority; a refused object is destroyed.
  bool AddSearch(IAtomicSearchObj* search) override;

 private:
  CJSRClient* m_pClient = nullptr;
  CAPISearchImpl* m_pSearchApi = nullptr;
  CLandmarkStoreMgr* m_pLandmarkStoreMgr = nullptr;
  bool m_bRefused = false;
};
