// The guided points-of-interest search of the common-UI search: an area
// (level 1), a sub-area inside it (level 2), then the places of a category
// inside the sub-area (level 3). The helper prepares the search preferences
// and hands each request, after a one-shot delay (500 ms while typing, else
// 1 ms), to the POI search service; a newer request replaces a pending one,
// which then completes with -3.
#pragma once
#include <AdminAreaApi.h>
#include <ApiList.h>
#include <Coordinates.h>
#include <ISOCode.h>
#include <LandmarkApi.h>
#include <ProgressListener.h>
#include <SearchPreferences.h>

#include <vector>

#include "Engine/TQ7CommonUi/ITQ7CommonUiSearch.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/Timers.h"

namespace tq7CommonUi {

typedef tq7Api::IList<tq7Api::IAdminArea> TAdminAreaList;
typedef tq7Api::IList<tq7Api::ILandmark> TLandmarkList;

// The engine's POI search service. Search answers 0 when it took the
// request, which then ends with exactly one NotifyComplete on the listener.
class IPOISearchService {
 public:
  virtual ~IPOISearchService() {}
  virtual int32 Search(TLandmarkList** landmarks, TAdminAreaList** areas, TAdminAreaList* parents,
                       tq7Api::IProgressListener* listener, const tq7Api::IString& filter,
                       tq7Api::ISearchPreferences* preferences, int32 scenario, bool flag) = 0;
  virtual int32 Cancel(tq7Api::IProgressListener* listener) = 0;
  // An empty area list into out.
  virtual void MakeList(TAdminAreaList** out) = 0;
};

// What the helper asks of the common-UI search that owns it.
class IPOISearchOwner {
 public:
  virtual ~IPOISearchOwner() {}
  virtual void FillSearchPreferences(tq7Api::ISearchPreferences& preferences) = 0;
  virtual void GetSearchCentre(tq7Api::ICoordinates& centre) = 0;
  virtual bool IsOnlineSearch() = 0;
  // Cancels a level-1 request through the search's own search object; -21
  // without one.
  virtual int32 CancelOwnSearch(tq7Api::IProgressListener* listener) = 0;
  // The map POI store leaves the preferences' store selection, then comes
  // back whole or with only the listed categories.
  virtual void SelectPoiCategories(tq7Api::ISearchPreferences& preferences, bool wholeStore,
                                   const std::vector<int32>& categories) = 0;
  // The categories of a UI category group (0 to 14).
  virtual std::vector<int32> GetCategoryGroup(int32 group) = 0;
  // The map details' name of the country of an ISO code into out: their
  // answer, -21 without the map details.
  virtual int32 GetCountryName(tq7Api::IString& out, const tq7Api::IString& iso) {
    (void)out, (void)iso;
    return -21;
  }
};

class CPOISearch : public tq7Api::ITQ7CommonUiSearch::IPOISearchHelper, public tq7PEmulTimer {
 public:
  enum : int32 { kAreaScenario = 0x11, kSubAreaScenario = 0xC011, kPoiScenario = 0x22 };
  enum : uint32 { kTypingDelayMs = 500, kDelayMs = 1 };
  // The area texts holding its level-1 and level-2 names.
  enum : int32 { kLevel1NameText = 1, kLevel2NameText = 2 };

  struct TSearchData : public tq7Alloc {
    class POISearchProgressListener : public tq7Api::IProgressListener, public tq7Alloc {
     public:
      POISearchProgressListener(CPOISearch* owner, TSearchData* level, tq7Api::IProgressListener* caller, bool first)
          : m_owner(owner), m_level(level), m_caller(caller), m_first(first) {}
      void NotifyStart(bool value) override {
        if (m_caller) m_caller->NotifyStart(value);
      }
      void NotifyProgress(int value) override {
        if (m_caller) m_caller->NotifyProgress(value);
      }
      void NotifyStatusChanged() override {}
      // Passes the mapped reason on and deletes this listener.
      void NotifyComplete(int reason, const tq7Api::IString* message) override;
      bool IsFirstLevel() const { return m_first; }

     private:
      CPOISearch* m_owner;
      TSearchData* m_level;
      tq7Api::IProgressListener* m_caller;
      bool m_first;
    };

    explicit TSearchData(int32 scenarioCode) : scenario(scenarioCode) {}
    virtual ~TSearchData() { Reset(); }
    virtual void Reset();

    TAdminAreaList* areas = nullptr;
    TAdminAreaList* parents = nullptr;
    TLandmarkList* landmarks = nullptr;
    tq7ApiImpl::TStringImpl filter;
    int32 selected = -1;
    int32 scenario;
    int32 category = -1;
  };

  // service may be null (the helper is then not ready); preferences and
  // owner must outlive the helper.
  CPOISearch(IPOISearchOwner* owner, IPOISearchService* service, tq7Api::ISearchPreferences* preferences);
  ~CPOISearch() override;
  CPOISearch(const CPOISearch&) = delete;
  CPOISearch& operator=(const CPOISearch&) = delete;

  bool IsReady() const { return m_service && m_levels[0] && m_levels[1]; }
  void ResetLevels();

  int32 StartAreaSearch(tq7Api::IProgressListener* listener, int32 delayed);
  int32 StartAreaSearch(const tq7Api::IString& filter, tq7Api::IProgressListener* listener, int32 delayed);
  int32 StartSubAreaSearch(const tq7Api::IString& filter, tq7Api::IProgressListener* listener, int32 delayed);
  int32 StartPOISearch(const tq7Api::IString& filter, int32 category, tq7Api::IProgressListener* listener,
                       int32 delayed);
  int32 CancelSearch();
  int32 GetAreaCount() const { return Count(m_levels[0]->areas); }
  // The area's name, and its country's name from the map details.
  int32 GetAreaInfo(tq7Api::IString& name, tq7Api::IString& country, int32 index) const;
  int32 GetAreaName(tq7Api::IString& name, int32 index) const;
  int32 GetAreaIsoCode(tq7Api::IISOCode& code, int32 index) const;
  void SelectArea(int32 index) { m_levels[0]->selected = index; }
  int32 GetSelectedArea() const { return m_levels[0]->selected; }
  bool HasAreaResults() const { return m_levels[0]->areas != nullptr; }
  int32 GetSubAreaCount() const { return Count(m_levels[1]->areas); }
  int32 GetSubAreaName(tq7Api::IString& text, int32 index) const;
  void SelectSubArea(int32 index) { m_levels[1]->selected = index; }
  int32 GetSelectedSubArea() const { return m_levels[1]->selected; }
  bool HasSubAreaResults() const { return m_levels[1]->areas != nullptr; }
  int32 GetPOICount() const { return m_levels[2]->landmarks ? m_levels[2]->landmarks->Count() : 0; }
  tq7Api::ILandmark* GetPOI(int32 index);
  bool HasPOIResults() const { return m_levels[2]->landmarks != nullptr; }
  void StartPendingSearch();

  // The timer's expiry: the pending request is sent.
  void OnTimer() override;
  TSearchData* GetLevel(int32 i) const { return i >= 0 && i < 3 ? m_levels[i] : nullptr; }
  bool HasPendingRequest() const { return m_pending != nullptr; }
  bool HasRunningRequest() const { return m_running != nullptr; }

 private:
  static int32 Count(const TAdminAreaList* l) { return l ? l->Count() : 0; }
  int32 ScheduleSearch(const tq7Api::IString& filter, tq7Api::IProgressListener* listener, int32 delayed);
  int32 StartSearch(bool notifyFailure);
  void ApplyCategorySelection();
  // Inserts the chosen area of from into the parents of to.
  void AddParent(TSearchData* to, const tq7Api::IAdminArea& area);
  void Finished(TSearchData::POISearchProgressListener* listener);

  IPOISearchOwner* m_owner;
  IPOISearchService* m_service;
  tq7Api::ISearchPreferences* m_preferences;
  TSearchData* m_levels[3] = {nullptr, nullptr, nullptr};
  TSearchData* m_current = nullptr;
  TSearchData::POISearchProgressListener* m_running = nullptr;
  TSearchData::POISearchProgressListener* m_pending = nullptr;
  // Requests withdrawn for a newer one that have not completed yet: they go
  // when they complete, or with the helper.
  std::vector<TSearchData::POISearchProgressListener*> m_withdrawn;
};

}  // namespace tq7CommonUi
