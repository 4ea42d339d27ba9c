/*
 * Lets the user pick a country from the list the search service holds. The model keeps no rows of
 * its own: counts, names and flags are read from the service by row number when the view asks. A
 * typed filter goes to the service with the model as listener; the finish report settles the
 * filter text, gives the listener back and tells the view to update. A tap passes the row number
 * to the same service.
 */
#include "Engine/TQ7CommonUi/mvc/search/CountrySelector.h"

#include "Engine/ApiImpl/MapDetails.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

// Null when the renderer, its owned services or the search is not there, so callers have to test
// the result.
tq7CommonUi::CTQ7CommonUiSearch* ControllerSearch() {
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned = r ? tq7CommonUi::CTQ7CommonUiOwnedServices::Of(r) : nullptr;
  return owned ? owned->GetSearch() : nullptr;
}

// Exact comparison by code unit, so texts that differ only in case count as different.
bool SameText(const tq7Api::IString& a, const tq7Api::IString& b) {
  if (a.GetLength() != b.GetLength()) return false;
  for (int32 i = 0; i < a.GetLength(); ++i)
    if (a.GetBuffer()[i] != b.GetBuffer()[i]) return false;
  return true;
}

}  // namespace

tq7Api::IString& CountrySelectorModel::GetEmpty() {
  // One object serves all callers; it is emptied on each call so that text written into it by one
  // caller does not reach the next.
  static tq7ApiImpl::TStringImpl empty;
  empty.Assign(u"", 0);
  return empty;
}

uint32 CountrySelectorModel::FlagIconOf(const tq7Api::ILandmark* country) {
  if (!country) return 0;
  const tq7Api::IString& iso = country->GetAddressInfo().GetField(14);
  if (iso.GetLength() != 3 || !iso.GetBuffer()) return 0;
  char code[4] = {0, 0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const char16_t c = iso.GetBuffer()[i];
    // The cast to char below would cut a wider character down to some other code, so such a field
    // counts as having no flag.
    if (c > 0x7f) return 0;
    code[i] = char(c);
  }
  return tq7ApiImpl::CMapDetails::FlagIconId(code);
}

CountrySelectorModel::CountrySelectorModel() : m_search(ControllerSearch()), m_icons(ListIconsCache::create()) {}

CountrySelectorModel::~CountrySelectorModel() { ListIconsCache::destroy(m_icons); }

void CountrySelectorModel::release() {
  // If another listener has been installed meanwhile, it stays: cancelling or restoring here would
  // disturb a search that is not this model's.
  if (m_search && m_search->GetSearchListener() == this) {
    m_search->CancelSearch(false);
    m_search->SetSearchListener(m_previous);
  }
  GenericModelImpl::release();
}

void CountrySelectorModel::reload() { setFilter(GetSharedEmptyString()); }

tq7Api::IString* CountrySelectorModel::getTitle() {
  const tq7PWString title = GetLocalizedString(kTitle);
  // m_text is shared with the row and status texts, so the returned pointer shows this title only
  // until the next call that writes m_text.
  m_text.Assign(title.GetString(), int32(title.GetLength()));
  return &m_text;
}

tq7Api::IString* CountrySelectorModel::getFilterHint() {
  tq7Api::IString& hint = GetSharedEmptyString();
  const tq7PWString text = GetLocalizedString(kFilterHint);
  hint.Assign(text.GetString(), int32(text.GetLength()));
  return &hint;
}

int32 CountrySelectorModel::getItemsCount(int32) { return m_search ? m_search->GetCountryCount() : 0; }

tq7Api::IString* CountrySelectorModel::getSimpleText(int32, int32 item) {
  if (m_search) m_search->GetCountry(item, m_text);
  return &m_text;
}

uint32* CountrySelectorModel::getContentImage(int32 chapter, int32 item, int32 width, int32 height) {
  if (!m_icons) return nullptr;
  const tq7Api::ILandmark* entry = m_search ? m_search->GetCountryEntry(item) : nullptr;
  // GetCountry serves as a check of the row here, but it also writes into m_text.
  if (entry && m_search->GetCountry(item, m_text)) {
    const uint32 icon = FlagIconOf(entry);
    TQ7_LOG(TQ7_LOG_DEBUG, "getContentImage(%d, %d) - icon id = %d", chapter, item, int32(icon));
    if (icon != 0) return m_icons->getIconById(icon, width, height, 1);
  }
  return m_icons->getDefaultIcon(width, height);
}

void CountrySelectorModel::setFilter(const tq7Api::IString& text) {
  // Stored before the service is checked, so getFilter() returns the typed text even without a
  // service.
  m_filter.Assign(text);
  if (!m_search) return;
  // While this model's own search still runs, the service's listener is
  // already this model: the one it replaced stays the one to give back.
  if (m_search->GetSearchListener() != this) m_previous = m_search->GetSearchListener();
  m_search->SetSearchListener(this);
  // Result -35 is treated as a search that is already over: the finish handler is run directly,
  // which gives the listener back and updates the view.
  if (m_search->SearchCountry(&m_filter) == -35) OnCountrySearchFinished(0, nullptr);
}

void CountrySelectorModel::OnCountrySearchFinished(int, const tq7Api::IString*) {
  if (m_search) {
    const tq7Api::IString& matched = *m_search->GetCountryFilter();
    // A filter that matched nothing emptied the service's list: the list of
    // the last filter that matched is shown again (answered from the loaded
    // list at once).
    if (m_search->GetCountryCount() == 0 && !SameText(m_filter, matched)) {
      // If "ge" matched and "gex" then empties the list, m_filter goes back to "ge" and is
      // searched again. The SameText test keeps this from repeating, as both texts are then equal.
      m_filter.Assign(matched);
      m_search->SearchCountry(&m_filter);
    }
    m_filter.Assign(*m_search->GetCountryFilter());
    m_search->SetSearchListener(m_previous);
  }
  if (m_ownDelegate) m_ownDelegate->didUpdateAllItems();
}

void CountrySelectorModel::OnSearchError(int, const tq7Api::IString*) {
  if (m_ownDelegate) m_ownDelegate->didUpdateAllItems();
}

void CountrySelectorController::didTapItem(int32, int32 item) {
  if (tq7CommonUi::CTQ7CommonUiSearch* search = ControllerSearch()) search->SelectCountry(item);
  closeView(true);
}

}  // namespace mvc
