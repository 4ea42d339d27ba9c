// The composed search of a whole address: the guided steps (country, city,
// street, house number) run one after another inside one search command,
// each step's chosen candidate the context of the next; the caller gets the
// list of the deepest step reached.
#pragma once
#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "Platform/DString.h"
#include "ProgressListener.h"

class CComposedSearchObj : public IAtomicSearchObj, public IAtomicSearchObjContainer, public tq7Api::IProgressListener {
 public:
  enum TStage : int32 { eEnding = 1, eEnded = 2, eCountries = 3, eCities = 4, eStreets = 5, eHouseNumbers = 6 };
  enum TPhase : int32 { eSearching = 1, eWaiting = 2, eDecide = 3, eFinished = 4 };
  CComposedSearchObj(CEngine* engine, IAtomicSearchObjContainer* container, int32 priority)
      : m_pEngine(engine), m_pContainer(container), m_nPriority(priority) {}
  ~CComposedSearchObj() override;
  CComposedSearchObj(const CComposedSearchObj&) = delete;
  CComposedSearchObj& operator=(const CComposedSearchObj&) = delete;

  // IAtomicSearchObj
  bool Init() override { return CreateChild(); }
  bool SetArea(const tq7Api::IGeographicArea* area) override {
    m_pFilter = area;
    return true;
  }
  void SetProgressListener(tq7Api::IProgressListener* listener) override { m_pListener = listener; }
  void SetResultListHolder(TLandmarkList** holder) override { m_pHolder = holder; }
  void SetResultList(TLandmarkList* list) override { m_pList = list; }
  void SetPreferences(const tq7Api::ISearchPreferences* preferences, CLandmarkStoreMgr* storeMgr) override {
    m_pPreferences = preferences;
    m_pStoreMgr = storeMgr;
  }
  void SetRoute(CRoutingEngine*) override {}
  bool SearchText(const tq7Api::IString*) override { return false; }
  bool SearchAddress(const tq7Api::IAddressInfo* address) override;
  bool Search(const tq7Api::IString*, const CJSRLandmark*, tq7Api::IGuidedAddressSearch::TAddressDetailLevel&) override {
    return false;
  }
  bool SearchAlongRoute(const tq7Api::IRoute*, const tq7Api::IString*) override { return false; }
  bool SearchAtPosition(int32, int32, const tq7Api::IString*, bool) override { return false; }
  bool Cancel() override { return m_pChild && m_pChild->Cancel(); }
  int32 GetError() const override { return m_nError; }
  bool Execute(int32 step) override;
  void Step() override;
  int32 IsFinished() override { return m_nPhase == eFinished ? 1 : 0; }
  void Finish() override;
  int32 GetPriority() const override { return m_nPriority; }
  bool IsInArea(int32, int32) const override { return false; }

  // IAtomicSearchObjContainer: the children start at once and never queue.
  void OnSearchStarting() override {}
  bool AddSearch(IAtomicSearchObj* search) override;
  // IProgressListener: the child's start and progress stay here.
  void NotifyStart(bool) override {}
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString* message) override;

  // The index of the first entry from start named like text (case ignored);
  // a single entry is taken as it is; -1 for none.
  static int32 FindNextMatch(const std::vector<const tq7Api::IString*>& names, int32 start, const tq7PWString& text);

 protected:
  bool CreateChild();
  // A new guided child of the composed search's kind (not initialised).
  virtual bool MakeChild(CAtomicSearchObj*& atomic, CGuidedSearchObj*& guided) = 0;
  CEngine* EngineOf() const { return m_pEngine; }

 private:
  void DestroyChild();
  bool ReplaceChild();
  void SetUpChild();
  bool StartCountryStep();
  // The found country named as the address's country (FindNextMatch).
  int32 FindCountryIndex() const;
  bool StartCityStep(int32 country);
  bool StartStreetStep(int32 city, bool inCountry);
  bool StartHouseNumberStep(int32 street);
  void Decide();
  void End(int32 error) {
    m_nError = error;
    m_nStage = eEnding;
  }
  void DeliverResults();
  static std::vector<const tq7Api::IString*> Names(TLandmarkList* list, bool houseNumbers);

  CEngine* m_pEngine;
  IAtomicSearchObjContainer* m_pContainer;
  const tq7Api::IGeographicArea* m_pFilter = nullptr;
  int32 m_nPriority;
  const tq7Api::ISearchPreferences* m_pPreferences = nullptr;
  CLandmarkStoreMgr* m_pStoreMgr = nullptr;
  CAtomicSearchObj* m_pChild = nullptr;
  CGuidedSearchObj* m_pGuidedChild = nullptr;  // the same child's guided part
  tq7PWString m_country, m_city, m_street, m_houseNumber;
  TLandmarkList** m_pHolder = nullptr;
  TLandmarkList* m_pList = nullptr;
  CGuidedSearchObj::TAdminAreaList* m_pCountries = nullptr;
  TLandmarkList* m_pCities = nullptr;
  int32 m_nCity = 0;
  TLandmarkList* m_pStreets = nullptr;
  int32 m_nStreet = 0;
  TLandmarkList* m_pHouseNumbers = nullptr;
  tq7Api::IProgressListener* m_pListener = nullptr;
  int32 m_nStage = 0;
  int32 m_nPhase = 0;
  int32 m_nError = 0;
};

// The composed search over the offline map search: offline guided steps.
class CComposedOfflineSearchObj : public CComposedSearchObj {
 public:
  using CComposedSearchObj::CComposedSearchObj;

 protected:
  bool MakeChild(CAtomicSearchObj*& atomic, CGuidedSearchObj*& guided) override;
};

// The composed search over the online map search: online guided steps.
class CComposedOnlineSearchObj : public CComposedSearchObj {
 public:
  using CComposedSearchObj::CComposedSearchObj;

 protected:
  bool MakeChild(CAtomicSearchObj*& atomic, CGuidedSearchObj*& guided) override;
};
