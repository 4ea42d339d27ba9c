// The country list of the screens: the built-in country table's codes, with
// the localized names and flags that the map details give for them.
#include <MapDetailsApi.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Icon/IconHandles.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiList.h"

TCountryDetailsImpl::TCountryDetailsImpl() : m_flag(new tq7Api::IconImpl()) {}

TCountryDetailsImpl::~TCountryDetailsImpl() { delete m_flag; }

void TCountryDetailsImpl::CopyFrom(const tq7Api::TCountryDetails& other) {
  if (&other == this) return;
  other.GetCode(m_code);
  other.GetName(m_name);
  if (m_flag) other.GetFlag(*m_flag);
}

void TCountryDetailsImpl::GetFlag(tq7Api::IIcon& out) const {
  if (m_flag) out.CopyFrom(*m_flag);
}

void CTQ7CommonUiUtil::ListCountries(tq7Api::IList<tq7Api::TCountryDetails>*& out, bool withCodes, bool withNames,
                                     bool withFlags) {
  typedef tq7ApiImpl::CListImpl<tq7Api::TCountryDetails, TCountryDetailsImpl> TCountryList;
  TCountryList* list = new TCountryList();
  out = list;
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::IMapDetails* details = manager ? manager->GetMapDetails() : nullptr;
  TCountryDetailsImpl record;
  for (int32 index = 0; index < kCountryRows; ++index) {
    const char* code = CountryIso3FromIndex(index);
    tq7ApiImpl::TStringImpl iso3(code ? code : "");
    record.Code().Assign(u"", 0);
    record.Name().Assign(u"", 0);
    if (record.Flag()) record.Flag()->Clear();
    if (withCodes && iso3.GetLength() > 0) record.Code().Assign(iso3);
    // (An entry whose name the map details do not know is not listed.)
    if (withNames && (!details || details->GetCountryName(record.Name(), iso3) != 0)) continue;
    if (withFlags && details && record.Flag()) details->GetCountryFlag(*record.Flag(), iso3);
    if (list->Add(record) != 0) return;
  }
}
