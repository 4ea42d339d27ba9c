/*
 * Takes a copy of a picked person, counts its places and one-line addresses, and from that reports
 * at once, searches or asks the user. Locate starts a search directly or opens the chooser, whose
 * tap comes back through didTapItem. The end of a search arrives in the search callbacks, which
 * close the progress dialog and then tell the one listener. The contact copy, search object and
 * result list are members because they are needed after the starting call has returned. The
 * listener and the reference place should be set before setContactInfo, which can already report
 * or search before it returns.
 */
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactsManager.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

ContactsManagerImpl* g_manager = nullptr;

// The controller's services release the manager before their search goes
// (the manager's search object is made from it).
void ReleaseOnShutdown() { IContactManager::releaseInstance(); }

}  // namespace

IContactManager* IContactManager::getInstance() {
  if (!g_manager) {
    g_manager = new ContactsManagerImpl();
    tq7CommonUi::CTQ7CommonUiOwnedServices::AddReleaseHook(&ReleaseOnShutdown);
  }
  return g_manager;
}

void IContactManager::releaseInstance() {
  ContactsManagerImpl* m = g_manager;
  // The pointer is cleared before the delete, so Existing() answers null while the destructor
  // runs. With no manager the delete gets null and does nothing, so a repeated call has no effect.
  g_manager = nullptr;
  delete m;
}

ContactsManagerImpl* ContactsManagerImpl::Existing() { return g_manager; }

ContactsManagerImpl::ContactsManagerImpl() {
  tq7CommonUi::CTQ7CommonUiOwnedServices* owned =
      CNavInstructionsRenderer::HasInstance()
          ? tq7CommonUi::CTQ7CommonUiOwnedServices::Of(CNavInstructionsRenderer::GetInstance())
          : nullptr;
  // Without a controller or its services m_search stays null. Each search then counts as failed
  // with -1 and is reported as nothing found, while a person who already has a position can still
  // be reported.
  m_parentSearch = owned ? owned->GetSearch() : nullptr;
  if (m_parentSearch) m_search = m_parentSearch->CreateSearch();
  if (m_search) m_search->SetSearchListener(this);
}

ContactsManagerImpl::~ContactsManagerImpl() {
  delete m_contact;
  // The chooser has this object as its listener, so it is cut off before it is destroyed.
  if (SimpleTextListControllerImpl* chooser = getChooser()) {
    chooser->clearListener();
    chooser->destroy();
  }
  m_chooser = nullptr;
  CloseProgress();
  delete m_reference;
  delete m_results;
  delete m_address;
  if (m_search) {
    // The listener is removed before the search is handed back. The search was created by
    // m_parentSearch, so the parent must still exist at this point.
    m_search->SetSearchListener(nullptr);
    m_parentSearch->ReleaseSearch(m_search);
  }
}

SimpleTextListControllerImpl* ContactsManagerImpl::getChooser() const {
  // The chooser destroys itself once its view closed.
  return m_chooser && Displayable::isValidDisplayable(m_chooser) ? m_chooser : nullptr;
}

TResult ContactsManagerImpl::setReferenceLandmark(const tq7Api::ILandmark* place) {
  if (!m_reference) m_reference = new CJSRLandmark();
  if (!m_reference) return -1;
  // A null place keeps the earlier reference and does not clear it.
  if (place) m_reference->CopyFrom(*place);
  return 0;
}

// Counts only one-line pairs, since k goes down only after the field test has passed. For the
// pairs name, line A, name, line B, k = 1 gives line B. The result points into m_contact and is
// valid until the contact is replaced.
const tq7PWString* ContactsManagerImpl::OneLineAddress(int32 k) const {
  for (const CContactInfo::TPair& p : m_contact->GetPairs())
    if (p.field == CContactInfo::kOneLineAddress && k-- == 0) return &p.text;
  return nullptr;
}

TResult ContactsManagerImpl::setContactInfo(IContactInfo* info) {
  // With no listener set the manager listens to itself and shows a located place on the map.
  if (!m_listener) m_listener = this;
  CContactInfo* given = dynamic_cast<CContactInfo*>(info);
  // A contact with an open group is refused, because that group's place may not be in the list
  // yet. This return does not notify the listener; the caller sees only the -1.
  if (!given || given->IsGroupOpen()) return -1;
  delete m_contact;
  m_contact = new CContactInfo();
  if (!m_contact) {
    m_listener->OnContactSearchCompleted(nullptr);
    return -1;
  }
  m_contact->CopyFrom(*given);
  const tq7ApiImpl::CLandmarkListImpl& places = m_contact->GetPlaces();
  // One place with a valid position needs no search. A one-line address beside it makes two
  // candidates, which go to the chooser instead.
  if (places.Count() == 1 && m_contact->CountPairs(CContactInfo::kOneLineAddress) == 0) {
    const tq7Api::ILandmark* place = places.GetAt(0);
    if (place && place->GetQualifiedCoordinates().GetCoordinates().IsValid()) {
      m_listener->OnContactLocated(place);
      return 0;
    }
  }
  const TResult r = Locate();
  // Locate returns -1 only for a contact with neither places nor one-line addresses. A search that
  // fails to start reports by itself and still returns 0, so nothing is reported twice.
  if (r == -1 && m_listener) m_listener->OnContactSearchCompleted(nullptr);
  return r;
}

TResult ContactsManagerImpl::Locate() {
  const int32 places = m_contact->GetPlaces().Count();
  const int32 lines = m_contact->CountPairs(CContactInfo::kOneLineAddress);
  if (places + lines >= 2) {
    Choose();
    return 0;
  }
  if (places == 1) {
    SearchAddress(*m_contact->GetPlaces().GetAt(0));
    return 0;
  }
  if (lines == 1) {
    m_searchText = *OneLineAddress(0);
    FreeTextSearch();
    return 0;
  }
  return -1;
}

void ContactsManagerImpl::Choose() {
  if (SimpleTextListControllerImpl* old = getChooser()) {
    old->clearListener();
    old->destroy();
  }
  m_chooser = new SimpleTextListControllerImpl();
  m_chooser->setListener(this);
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  const tq7ApiImpl::CLandmarkListImpl& places = m_contact->GetPlaces();
  // Places come first and one-line addresses after them, and didTapItem relies on that order. A
  // place that cannot be formatted still gets an empty row, which keeps the row numbers in step
  // with the list.
  for (int32 i = 0; i < places.Count(); ++i) {
    tq7ApiImpl::TStringImpl text;
    if (util && places.GetAt(i)) util->FormatAddressFields(text, *places.GetAt(i), nullptr, false);
    m_chooser->addText(text);
  }
  for (const CContactInfo::TPair& p : m_contact->GetPairs())
    if (p.field == CContactInfo::kOneLineAddress) m_chooser->addText(tq7ApiImpl::TStringImpl(p.text.GetString()));
  m_chooser->refresh();
}

void ContactsManagerImpl::SearchAddress(const tq7Api::ILandmark& place) {
  if (!m_address) m_address = new tq7ApiImpl::TAddressInfoImpl();
  if (!m_address) return;
  m_address->Assign(place.GetAddressInfo());
  CloseProgress();
  // The dialog is up before the search starts, so a callback that comes during Search has a dialog
  // to close.
  m_progress = MessageDialog::showBusy(nullptr, GetLocalizedString(kProgressText).GetString());
  const int32 code = m_search ? m_search->Search(*m_address, true) : -1;
  // On 0 the dialog stays open and the outcome comes through a callback. Any other code is
  // reported here.
  if (code == 0) return;
  CloseProgress();
  ReportNothing();
}

void ContactsManagerImpl::FreeTextSearch() {
  const tq7ApiImpl::TStringImpl text(m_searchText.GetString());
  // m_reference is null when no reference place was ever set. Unlike SearchAddress, this opens no
  // progress dialog.
  const int32 code = m_search ? m_search->SearchAround(&text, m_reference) : -1;
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~ Addr search FreeTextSearch result: %d", code);
  if (code == 0) return;
  CloseProgress();
  ReportNothing();
}

void ContactsManagerImpl::didTapItem(int32 index) {
  TQ7_LOG(TQ7_LOG_ERROR, "~~~~ Addr search OnDidTapItem - index: %d", index);
  if (m_contact) {
    const int32 places = m_contact->GetPlaces().Count();
    // With 3 places, rows 0 to 2 are places and row 4 is OneLineAddress(1). A negative index or
    // one past the last row starts no search.
    if (index >= 0 && index < places) {
      if (const tq7Api::ILandmark* place = m_contact->GetPlaces().GetAt(index)) SearchAddress(*place);
    } else if (const tq7PWString* line = index >= places ? OneLineAddress(index - places) : nullptr) {
      m_searchText = *line;
      FreeTextSearch();
    }
  }
  // Only the first tap counts; without its listener the chooser cannot start a second search.
  if (SimpleTextListControllerImpl* chooser = getChooser()) chooser->clearListener();
}

void ContactsManagerImpl::CloseProgress() {
  // The dialog may already be gone, so it is checked before use, and the pointer is dropped either
  // way.
  if (m_progress && Displayable::isValidDisplayable(m_progress)) m_progress->closeView(true);
  m_progress = nullptr;
}

void ContactsManagerImpl::ReportNothing() {
  if (m_listener) m_listener->OnContactSearchCompleted(nullptr);
}

void ContactsManagerImpl::ReportResults() {
  if (!m_results) m_results = new tq7ApiImpl::CLandmarkListImpl();
  if (!m_results || !m_search) return;
  m_results->Clear();
  const int32 count = m_search->GetAroundResultCount(0);
  for (int32 i = 0; i < count; ++i) {
    CJSRLandmark found;
    // A result that cannot be read is left out, so the list may be shorter than count. An empty
    // list is reported as null, and the next report clears the list, so a listener should take
    // what it needs during the call.
    if (m_search->GetAroundResult(found, 0, i)) m_results->Append(found);
  }
  if (!m_listener) return;
  m_listener->OnContactSearchCompleted(m_results->Count() > 0 ? m_results : nullptr);
}

void ContactsManagerImpl::OnAddressSearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnAddressSearchFinished");
  CloseProgress();
  ReportResults();
}

void ContactsManagerImpl::OnFreeTextSearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnFreeTextSearchFinished");
  CloseProgress();
  ReportResults();
}

// With code -11 the result list is still read, so results already there reach the listener; other
// codes report null at once.
void ContactsManagerImpl::OnSearchError(int code, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnSearchError: %d", code);
  CloseProgress();
  // Every ending is reported, so that the asking screen is not left
  // waiting: nothing found, or nothing at all.
  if (code == -11)
    ReportResults();
  else
    ReportNothing();
}

// This callback and the ones below it, down to the reverse geocode one, only log. The outcome
// arrives through OnAddressSearchFinished, OnFreeTextSearchFinished or OnSearchError.
void ContactsManagerImpl::OnSearchStarted(bool) { TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnSearchStarted"); }
void ContactsManagerImpl::OnSearchProgress(int) { TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnSearchProgress"); }
void ContactsManagerImpl::OnCountrySearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnCountrySearchFinished");
}
void ContactsManagerImpl::OnCitySearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnCitySearchFinished");
}
void ContactsManagerImpl::OnStreetSearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnStreetSearchFinished");
}
void ContactsManagerImpl::OnHouseNumberSearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnHouseNumberSearchFinished");
}
void ContactsManagerImpl::OnCrossingSearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnCrossingSearchFinished");
}
void ContactsManagerImpl::OnPostalCodesSearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnPostalCodesSearchFinished");
}
void ContactsManagerImpl::OnReverseGeocodeSearchFinished(int, const tq7Api::IString*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnReverseGeocodeSearchFinished");
}

void ContactsManagerImpl::OnContactLocated(const tq7Api::ILandmark* place) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnContactLocated");
  if (place && CNavInstructionsRenderer::HasInstance()) {
    TStoredLandmark shown;
    shown.name = tq7PWString(place->GetName().GetBuffer(), place->GetName().GetLength());
    const tq7Api::ICoordinates& c = place->GetQualifiedCoordinates().GetCoordinates();
    shown.latitude = c.GetLatitude();
    shown.longitude = c.GetLongitude();
    shown.iconId = int32(place->GetIcon().GetId());
    // The map centred on the place with its marker; the place goes to the
    // recent places.
    CNavInstructionsRenderer::GetInstance()->ShowPlaceOnMap(shown);
  }
  // The manager steps down as listener after one outcome, so a late callback finds null and
  // reports nothing. The next setContactInfo puts it back unless another listener was set.
  m_listener = nullptr;
}

void ContactsManagerImpl::OnContactSearchCompleted(const tq7Api::ILandmarkList*) {
  TQ7_LOG(TQ7_LOG_ERROR, "search ~~~~~~ OnContactSearchCompleted");
  m_listener = nullptr;
}

}  // namespace mvc
