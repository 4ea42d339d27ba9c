// Stand-in of the geocoding service until its owner lands: the queued-search
// start and step over a search object.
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

