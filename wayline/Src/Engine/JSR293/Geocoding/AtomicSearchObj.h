// The interface of every search object of the search tree (atomic, guided
// and composed), and of the owner that queues started search objects.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "SearchApi.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IAddressInfo;
class IGeographicArea;
class ILandmarkList;
class IProgressListener;
class IRoute;
class ISearchPreferences;
class IString;
}  // namespace tq7Api
class CJSRLandmark;
class CLandmarkStoreMgr;
class CRoutingEngine;

// One search request from its set-up to its published results. The API
// command server steps it: Execute(1) first, then Step and IsFinished until
// it reports 1, then Finish; the server destroys it afterwards.
class IAtomicSearchObj : public tq7Alloc {
 public:
  typedef tq7Api::ILandmarkList TLandmarkList;
  virtual ~IAtomicSearchObj() {}
  virtual bool Init() = 0;
  // The area to search or filter by (may be null).
  virtual bool SetArea(const tq7Api::IGeographicArea* area) = 0;
  virtual void SetProgressListener(tq7Api::IProgressListener* listener) = 0;
  // The caller's list pointer: a list is created there when it is null.
  virtual void SetResultListHolder(TLandmarkList** holder) = 0;
  // A list the caller owns; results are appended.
  virtual void SetResultList(TLandmarkList* list) = 0;
  virtual void SetPreferences(const tq7Api::ISearchPreferences* preferences, CLandmarkStoreMgr* storeMgr) = 0;
  // The routing engine holding the route of an along-route search.
  virtual void SetRoute(CRoutingEngine* route) = 0;
  virtual bool SearchText(const tq7Api::IString* text) = 0;
  virtual bool SearchAddress(const tq7Api::IAddressInfo* address) = 0;
  // A search of one address detail level below the parent.
  virtual bool Search(const tq7Api::IString* text, const CJSRLandmark* parent, tq7Api::IGuidedAddressSearch::TAddressDetailLevel& level) = 0;
  virtual bool SearchAlongRoute(const tq7Api::IRoute* route, const tq7Api::IString* text) = 0;
  // x = longitude, y = latitude, in 1e-5 degree.
  virtual bool SearchAtPosition(int32 x, int32 y, const tq7Api::IString* text, bool withCategories) = 0;
  virtual bool Cancel() = 0;
  virtual int32 GetError() const = 0;
  // The first step of a queued search; true when it runs.
  virtual bool Execute(int32 step) = 0;
  virtual void Step() = 0;
  // 1 when the search has finished.
  virtual int32 IsFinished() = 0;
  // Publishes the results and tells the listener.
  virtual void Finish() = 0;
  virtual int32 GetPriority() const = 0;
  virtual bool IsInArea(int32 x, int32 y) const = 0;
};

// The owner of search objects: told when one starts, and queues a started
// one (true when queued; a refused object has been destroyed).
class IAtomicSearchObjContainer {
 public:
  virtual ~IAtomicSearchObjContainer() {}
  virtual void OnSearchStarting() = 0;
  virtual bool AddSearch(IAtomicSearchObj* search) = 0;
};
