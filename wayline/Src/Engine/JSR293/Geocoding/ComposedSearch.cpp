#include "Engine/JSR293/Geocoding/ComposedSearch.h"

#include <cctype>
#include <string>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "GeographicArea.h"
#include "LandmarkApi.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "AdminAreaApi.h"

namespace {
const uint32 kCountryName = 13, kCountryCode = 14, kCity = 9, kStreet = 5, kHouseNumber = 6;

template <class L>
void ReleaseList(L*& list) {
  if (list) list->Release();
  list = nullptr;
}

tq7PWString FieldText(const tq7Api::IAddressInfo& address, uint32 index) {
  const tq7Api::IString& s = address.GetField(index);
  return tq7PWString(s.GetBuffer() ? s.GetBuffer() : u"");
}
}  // namespace

CComposedSearchObj::~CComposedSearchObj() {
  DestroyChild();
  ReleaseList(m_pCountries);
  ReleaseList(m_pCities);
  ReleaseList(m_pStreets);
  ReleaseList(m_pHouseNumbers);
}

bool CComposedSearchObj::CreateChild() {
  if (m_pChild) return false;
  CAtomicSearchObj* atomic = nullptr;
  CGuidedSearchObj* guided = nullptr;
  if (!MakeChild(atomic, guided)) return false;
  if (!atomic->Init()) {
    delete atomic;
    return false;
  }
  m_pChild = atomic;
  m_pGuidedChild = guided;
  return true;
}

bool CComposedOfflineSearchObj::MakeChild(CAtomicSearchObj*& atomic, CGuidedSearchObj*& guided) {
  CAtomicGuidedSearchOffObj* child = new CAtomicGuidedSearchOffObj(EngineOf(), this, GetPriority());
  atomic = child;
  guided = child;
  return child != nullptr;
}

bool CComposedOnlineSearchObj::MakeChild(CAtomicSearchObj*& atomic, CGuidedSearchObj*& guided) {
  CAtomicGuidedSearchOnlineObj* child = new CAtomicGuidedSearchOnlineObj(EngineOf(), this, GetPriority());
  atomic = child;
  guided = child;
  return child != nullptr;
}

void CComposedSearchObj::DestroyChild() {
  delete m_pChild;
  m_pChild = nullptr;
  m_pGuidedChild = nullptr;
}

bool CComposedSearchObj::ReplaceChild() {
  DestroyChild();
  if (!CreateChild()) return false;
  SetUpChild();
  return true;
}

void CComposedSearchObj::SetUpChild() {
  m_pChild->SetArea(nullptr);
  m_pChild->SetProgressListener(this);
  m_pChild->SetPreferences(m_pPreferences, m_pStoreMgr);
}

bool CComposedSearchObj::AddSearch(IAtomicSearchObj*) {
  TQ7_ASSERT_TEXT(false, "false");
  return false;
}

void CComposedSearchObj::NotifyComplete(int code, const tq7Api::IString*) {
  if (code == 0) return;
  m_nError = m_pChild ? m_pChild->GetError() : code;
  m_nStage = eEnding;
  m_nPhase = eDecide;
}

bool CComposedSearchObj::SearchAddress(const tq7Api::IAddressInfo* address) {
  if (!m_pChild || !address) return false;
  if (m_pContainer) m_pContainer->OnSearchStarting();
  m_country = FieldText(*address, kCountryName);
  const tq7PWString code = FieldText(*address, kCountryCode);
  if (m_country.IsEmpty() && !code.IsEmpty()) {
    // The country's name for its code (upper case), from the country table.
    std::string iso;
    for (uint32 i = 0; i < code.GetLength() && i < 8; ++i)
      iso += char(std::toupper(code.GetString()[i] < 128 ? int(code.GetString()[i]) : int('?')));
    const int32 row = iso.size() == 3 ? CountryIndexFromIso3(iso.c_str()) : -1;
    const char* name = row >= 1 ? CountryNameFromIndex(row) : nullptr;
    if (name) m_country.AssignUTF8(name);
  }
  m_city = FieldText(*address, kCity);
  m_street = FieldText(*address, kStreet);
  m_houseNumber = FieldText(*address, kHouseNumber);
  return Execute(0);
}

bool CComposedSearchObj::Execute(int32 step) {
  if (step != 1) {
    if (m_pListener) {
      navservice::TCallOut call;
      m_pListener->NotifyStart(true);
    }
    return m_pContainer && m_pContainer->AddSearch(this);
  }
  m_nStage = eEnding;
  m_nPhase = eDecide;
  if (!StartCountryStep()) m_nError = m_pChild ? m_pChild->GetError() : -1;
  return true;
}

bool CComposedSearchObj::StartCountryStep() {
  if (m_country.IsEmpty() || !m_pChild) return false;
  SetUpChild();
  m_pGuidedChild->SetAdminAreaList(&m_pCountries);
  const tq7ApiImpl::TStringImpl text(m_country.GetString());
  if (!m_pGuidedChild->GuidedSearch(&text, 8197, true)) return false;
  m_nStage = eCountries;
  m_nPhase = eSearching;
  return true;
}

int32 CComposedSearchObj::FindCountryIndex() const {
  std::vector<const tq7Api::IString*> names;
  for (int32 i = 0; m_pCountries && i < m_pCountries->Count(); ++i) names.push_back(&m_pCountries->GetAt(i)->GetName());
  return FindNextMatch(names, 0, m_country);
}

bool CComposedSearchObj::StartCityStep(int32 country) {
  if (country < 0 || m_city.IsEmpty()) return false;
  if (!ReplaceChild()) return false;
  TQ7_ASSERT_TEXT(m_pCountries && country < m_pCountries->Count(), "index < m_pCountries->GetCount()");
  if (m_pCountries && country < m_pCountries->Count()) m_pGuidedChild->SetCountry(m_pCountries->GetAt(country));
  ReleaseList(m_pCities);
  m_nCity = 0;
  m_pChild->SetResultListHolder(&m_pCities);
  const tq7ApiImpl::TStringImpl text(m_city.GetString());
  if (m_pGuidedChild->GuidedSearch(&text, 294, true)) {
    m_nStage = eCities;
    m_nPhase = eSearching;
    return true;
  }
  m_nError = m_pChild->GetError();
  DestroyChild();
  return false;
}

bool CComposedSearchObj::StartStreetStep(int32 city, bool inCountry) {
  if ((city < 0 && !inCountry) || m_street.IsEmpty()) return false;
  if (!ReplaceChild()) return false;
  ReleaseList(m_pStreets);
  m_nStreet = 0;
  m_pChild->SetResultListHolder(&m_pStreets);
  const tq7ApiImpl::TStringImpl text(m_street.GetString());
  bool started;
  if (!inCountry) {
    TQ7_ASSERT_TEXT(m_pCities && city < m_pCities->Count(), "index < m_pCities->GetCount()");
    CJSRLandmark parent;
    if (m_pCities && city < m_pCities->Count()) parent.CopyFrom(*m_pCities->GetAt(city));
    m_pGuidedChild->SetParentLandmark(&parent);
    started = m_pGuidedChild->GuidedSearch(&text, 550, true);
    m_pGuidedChild->SetParentLandmark(nullptr);
  } else {
    m_pGuidedChild->SetCountry(m_pCountries && m_pCountries->Count() > 0 ? m_pCountries->GetAt(0) : nullptr);
    started = m_pGuidedChild->GuidedSearch(&text, 34, true);
  }
  if (started) {
    m_nStage = eStreets;
    m_nPhase = eSearching;
    return true;
  }
  m_nError = m_pChild->GetError();
  DestroyChild();
  return false;
}

bool CComposedSearchObj::StartHouseNumberStep(int32 street) {
  if (street < 0) return false;
  if (!ReplaceChild()) return false;
  TQ7_ASSERT_TEXT(m_pStreets && street < m_pStreets->Count(), "index < m_pStreets->GetCount()");
  CJSRLandmark parent;
  if (m_pStreets && street < m_pStreets->Count()) parent.CopyFrom(*m_pStreets->GetAt(street));
  m_pGuidedChild->SetParentLandmark(&parent);
  ReleaseList(m_pHouseNumbers);
  m_pChild->SetResultListHolder(&m_pHouseNumbers);
  const tq7ApiImpl::TStringImpl text(m_houseNumber.GetString());
  const bool started = m_pGuidedChild->GuidedSearch(&text, 180, true);
  m_pGuidedChild->SetParentLandmark(nullptr);
  if (started) {
    m_nStage = eHouseNumbers;
    m_nPhase = eSearching;
    return true;
  }
  m_nError = m_pChild->GetError();
  DestroyChild();
  return false;
}

int32 CComposedSearchObj::FindNextMatch(const std::vector<const tq7Api::IString*>& names, int32 start,
                                        const tq7PWString& text) {
  if (start < 0 || text.IsEmpty()) return -1;
  const int32 n = int32(names.size());
  if (n <= start || n < 1) return -1;
  if (n == 1) return 0;
  for (int32 i = start; i < n; ++i) {
    const tq7Api::IString* s = names[size_t(i)];
    TQ7_ASSERT_TEXT(s != nullptr, "pszStr != NULL");
    if (s && TQ7StrICmp(s->GetBuffer() ? s->GetBuffer() : u"", text.GetString()) == 0) return i;
  }
  return -1;
}

std::vector<const tq7Api::IString*> CComposedSearchObj::Names(TLandmarkList* list, bool houseNumbers) {
  std::vector<const tq7Api::IString*> names;
  for (int32 i = 0; list && i < list->Count(); ++i) {
    const tq7Api::ILandmark* l = list->GetAt(i);
    names.push_back(!l ? nullptr : houseNumbers ? &l->GetAddressInfo().GetField(kHouseNumber) : &l->GetName());
  }
  return names;
}

void CComposedSearchObj::Step() {
  switch (m_nPhase) {
    case eSearching:
      if (!m_pChild) {
        m_nPhase = eDecide;
      } else if (m_pChild->IsFinished() != 1) {
        m_pChild->Step();
      } else {
        m_pChild->Finish();
        m_nPhase = eDecide;
      }
      break;
    case eWaiting:
      if (!m_pChild || m_pChild->IsFinished() == 1) m_nPhase = eDecide;
      break;
    case eDecide:
      Decide();
      break;
    default:
      break;
  }
}

void CComposedSearchObj::Decide() {
  bool started = true;
  switch (m_nStage) {
    case eEnding:
      m_nStage = eEnded;
      m_nPhase = eWaiting;
      return;
    case eEnded:
      m_nPhase = eFinished;
      return;
    case eCountries: {
      m_nStage = eEnding;
      if (!m_pCountries || m_pCountries->Count() == 0) return End(0);
      if (!m_city.IsEmpty()) {
        started = StartCityStep(FindCountryIndex());
      } else {
        started = StartStreetStep(-1, true);
      }
      break;
    }
    case eCities:
      m_nStage = eEnding;
      if (!m_pCities || m_pCities->Count() == 0) return End(0);
      m_nCity = FindNextMatch(Names(m_pCities, false), m_nCity, m_city);
      started = StartStreetStep(m_nCity, false);
      break;
    case eStreets:
      m_nStage = eEnding;
      if (!m_pStreets || m_pStreets->Count() == 0) {
        m_nCity = FindNextMatch(Names(m_pCities, false), m_nCity + 1, m_city);
        if (m_nCity < 0) return End(0);
        started = StartStreetStep(m_nCity, false);
      } else if (m_houseNumber.IsEmpty()) {
        return End(0);
      } else {
        m_nStreet = FindNextMatch(Names(m_pStreets, false), m_nStreet, m_street);
        started = StartHouseNumberStep(m_nStreet);
      }
      break;
    case eHouseNumbers:
      m_nStage = eEnding;
      if (m_pHouseNumbers && m_pHouseNumbers->Count() > 0) {
        const int32 i = FindNextMatch(Names(m_pHouseNumbers, true), 0, m_houseNumber);
        if (i < 0) return End(0);
        tq7ApiImpl::CLandmarkListImpl* one = new tq7ApiImpl::CLandmarkListImpl();
        if (one && one->Add(*m_pHouseNumbers->GetAt(i)) == 0) {
          ReleaseList(m_pHouseNumbers);
          m_pHouseNumbers = one;
        } else {
          delete one;
        }
        return End(0);
      }
      m_nStreet = FindNextMatch(Names(m_pStreets, false), m_nStreet + 1, m_street);
      if (m_nStreet < 0) return End(0);
      started = StartHouseNumberStep(m_nStreet);
      break;
    default:
      TQ7_ASSERT_TEXT(false, "false");
      return;
  }
  // A step that could not start leaves its error; the search ends.
  if (!started && m_pChild) m_nError = m_pChild->GetError();
}

void CComposedSearchObj::Finish() {
  if (m_nError != 0 && m_nError != -16 && m_nError != -37) {
    if (m_pListener) m_pListener->NotifyComplete(m_nError, nullptr);
    return;
  }
  if (m_nPhase == eFinished) DeliverResults();
  if (m_pListener) m_pListener->NotifyComplete(m_nError, nullptr);
}

void CComposedSearchObj::DeliverResults() {
  TLandmarkList* final = m_pHouseNumbers ? m_pHouseNumbers : m_pStreets ? m_pStreets : m_pCities;
  if (!final) return;
  TLandmarkList* target = m_pList;
  if (!target && m_pHolder) {
    if (!*m_pHolder) *m_pHolder = new tq7ApiImpl::CLandmarkListImpl();
    target = *m_pHolder;
  }
  if (!target) return;
  if (!m_pFilter) {
    target->Assign(*final);
    return;
  }
  for (int32 i = 0; i < final->Count(); ++i) {
    const tq7Api::ILandmark* l = final->GetAt(i);
    if (l && m_pFilter->Contains(l->GetQualifiedCoordinates().GetCoordinates()) && target->Add(*l) != 0) break;
  }
}
