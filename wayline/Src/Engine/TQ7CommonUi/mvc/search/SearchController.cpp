/*
 * Drives the free-text search screen from construction to close. Typed text goes into the
 * SearchModel, the FTSSearcher runs, and searchFinished fills the model from the result and
 * redraws; a tap shows a place or, while the menu is up, opens another screen by the row's tag.
 * Text and mode are shared through CTQ7CommonUiSearch: restoreLastSearch picks them up at opening,
 * and notifyCloseView stores or empties them as m_keepSearch and m_edited direct. The model calls
 * back through a static hook when its text differs from the shared text, which resets the screen's
 * shared flags.
 */
#include "Engine/TQ7CommonUi/mvc/search/SearchController.h"

#include <Coordinates.h>
#include <ServicesManager.h>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/LandmarkModelItem.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertLines.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsModel.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationCoordinates.h"
#include "Engine/TQ7CommonUi/mvc/search/FavouritesModel.h"
#include "Engine/TQ7CommonUi/mvc/search/POIsController.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchBar.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchCoordinates.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/StrOps.h"

namespace mvc {

namespace {

// Set first thing in the constructor and cleared in the destructor, so a second open() during the
// launch already finds this screen.
SearchController* g_open = nullptr;

// Screen ids of the launcher the menu opens.
enum : int32 { kHistoryScreen = 19, kAddressScreen = 5 };

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// The address book's contacts manager, handed out by the controller.
IContactManager* Contacts() {
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::GetInstance();
  return controller ? controller->GetContactManager() : nullptr;
}

bool DebugMode() {
  ::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get();
  return util && util->GetDebugFlag();
}

std::string Narrow(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer(), s.GetLength()).GetString(); }

// Whether a search can run: a map installed or the online connection up.
bool SearchAvailable(FTSSearcher* searcher) {
  // The screen's own search is asked first; the main search stands in when there is no searcher or
  // it has no search.
  tq7CommonUi::CTQ7CommonUiSearch* s = searcher ? searcher->getSearch() : nullptr;
  if (!s) s = ControllerMainSearch();
  return s && s->IsSearchAvailable();
}

// A negative icon id means none is stored, and out then keeps the icon it had. Extra texts are
// appended, so out should start as a fresh landmark.
void StoredToLandmark(const TStoredLandmark& stored, CJSRLandmark& out) {
  out.SetName(tq7ApiImpl::TStringImpl(stored.name.GetString()));
  out.SetPosition(stored.latitude, stored.longitude);
  if (stored.iconId >= 0) out.SetIconId(uint32(stored.iconId));
  auto& texts = out.GetExtraTextList();
  for (const std::u16string& t : stored.extraTexts) texts.Add(tq7ApiImpl::TStringImpl(t.c_str()));
}

// Reached from SearchModel::setSearchFilter by way of the hook that the constructor installs.
void SharedTextLeft() {
  if (g_open) g_open->resetSharedFlags();
}

int32 MakeSearchScreen(int32) { return SearchController::open(nullptr, false) ? 1 : 0; }
void OpenAround(const tq7Api::ILandmark& place) { SearchController::open(&place, false); }

}  // namespace

SearchController* SearchController::getInstance() { return g_open; }

void SearchController::registerScreen() {
  ControllerLauncher::Instance().SetScreenMaker(kScreen, &MakeSearchScreen);
  SetSearchAroundOpener(&OpenAround);
}

// While a screen is open both arguments are ignored: a request around another place gets the
// existing screen with its old reference.
SearchController* SearchController::open(const tq7Api::ILandmark* reference, bool alongRoute) {
  if (g_open) return g_open;
  return new SearchController(reference, alongRoute);
}

// The members that the launch may read (model, searcher, reference, along-route flag) are filled
// before Launch; what needs the view or the finished model follows it.
SearchController::SearchController(const tq7Api::ILandmark* reference, bool alongRoute)
    : GenericControllerImpl(nullptr) {
  g_open = this;
  SetOpenSearchScreen(this);
  SearchModel::setSharedTextLeftHook(&SharedTextLeft);
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~ create search controller");
  m_featureId = kScreen;
  m_searcher = new FTSSearcher(ControllerMainSearch());
  m_searcher->setListener(this);
  CNavInstructionsRenderer* r = Renderer();
  // Tests the parameter and not m_reference, which is still null at this point.
  setModel(new SearchModel(reference != nullptr, r && r->AreAlertsSupported(), DebugMode()));
  if (reference) {
    tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
    // The screen keeps its own copy, so the caller's place need not outlive this call. If none can
    // be produced m_reference stays null and the screen later answers with the plain hint and menu
    // actions.
    if (manager && manager->Produce(m_reference) == 0 && m_reference) m_reference->CopyFrom(*reference);
    m_searcher->setFreeTextSearchMode(true);
  }
  m_alongRoute = alongRoute;
  m_model->initialize();
  ControllerLauncher::Instance().Launch(this);
  // Takes m_view and therefore comes after the launch. Until then the indicator may be null, which
  // restartBusyDelay tests for.
  if (!m_busyIndicator) m_busyIndicator = new BusyIndicatorControllerImpl(m_view);
  m_keepSearch = true;
  // Only a search around the current position resumes the last one; with a reference place the
  // screen starts with its menu.
  if (!reference) restoreLastSearch();
}

// notifyCloseView normally has released the searcher and nulled it; the release here serves a
// screen deleted without that call. The reference goes back to the services manager that produced
// it.
SearchController::~SearchController() {
  if (g_open == this) {
    g_open = nullptr;
    SearchModel::setSharedTextLeftHook(nullptr);
  }
  if (GetOpenSearchScreen() == this) SetOpenSearchScreen(nullptr);
  if (m_searcher) m_searcher->release();
  m_searcher = nullptr;
  if (m_reference)
    if (tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false)) manager->Release(m_reference);
  m_reference = nullptr;
}

void SearchController::restoreLastSearch() {
  const tq7Api::IString* shared = tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchText();
  SearchModel* m = model();
  if (!shared || shared->GetLength() == 0 || !m) return;
  const int32 mode = tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchMode();
  // A non-zero mode means that the text came from a search whose results stand in chapters.
  m_sharedMode = mode != 0;
  tq7ApiImpl::TStringImpl text;
  text.Assign(*shared);
  tq7CommonUi::CTQ7CommonUiSearch::SetSharedSearchText(text, true, mode);
  // The text equals the shared one here, so the model does not call the hook and the m_sharedMode
  // set above survives.
  m->setSearchFilter(&text);
  if (mode == 0) {
    // This overload only reads the list. The one taking a search would clear the shared results
    // before filling them again.
    m->update(tq7CommonUi::CTQ7CommonUiSearch::GetSharedSearchResults());
    return;
  }
  tq7CommonUi::CTQ7CommonUiSearch* last = SearchResultsController::getLastSearch();
  if (last) m_alongRouteResults = last->IsSearchAlongRouteEnabled();
  m->showAroundChapters(last);
}

// A null text counts as an empty one and brings the model back to its menu.
void SearchController::setFilterFromResult(const tq7Api::IString* text, bool sharedMode) {
  SearchModel* m = model();
  if (!m) return;
  tq7ApiImpl::TStringImpl copy;
  if (text) copy.Assign(*text);
  m->setSearchFilter(&copy);
  TQ7_LOG(TQ7_LOG_DEBUG, "Addr search -- FILTER: %s", Narrow(copy).c_str());
  // Must follow setSearchFilter: when the new text differs from the shared one, the hook sets
  // m_sharedMode to false, and an earlier assignment of true would be lost.
  m_sharedMode = sharedMode;
  m_edited = true;
}

// Never answers null: without a model the shared empty string is returned.
tq7Api::IString* SearchController::getFilter() {
  const tq7Api::IString* text = getSearchFilter();
  return text ? const_cast<tq7Api::IString*>(text) : &GetSharedEmptyString();
}

const tq7Api::IString* SearchController::getSearchFilter() { return model() ? model()->getSearchFilter() : nullptr; }

tq7Api::IString* SearchController::getFilterHint() {
  tq7PWString hint = GetLocalizedString(m_reference ? kAroundTitle : kTitle);
  if (DebugMode()) hint.Append(u"(debug)");
  // Kept in a member because the caller gets a pointer that has to stay valid after the return.
  m_hint.Assign(hint.GetString(), int32(hint.GetLength()));
  return &m_hint;
}

tq7Api::IString* SearchController::getFilterBarButtonLabel(int32 index) {
  return model() ? model()->getFilterBarButtonLabel(index) : &GetSharedEmptyString();
}

void SearchController::restartBusyDelay() {
  if (m_busyIndicator) m_busyIndicator->restartDelay();
}

bool SearchController::isNotChoosingDestination() {
  CNavInstructionsRenderer* r = Renderer();
  return !(r && r->GetPendingLandmarkChoice() == kScreen);
}

// Stores the text before starting the searcher, since search() is given no text and the listener
// interface offers getSearchFilter for it.
void SearchController::didChangeFilterValue(const tq7Api::IString& text) {
  SearchModel* m = model();
  if (!m) return;
  m_edited = true;
  tq7ApiImpl::TStringImpl copy;
  copy.Assign(text.GetBuffer() ? text.GetBuffer() : u"", text.GetLength());
  if (copy.CompareNoCase(tq7ApiImpl::TStringImpl(u"plovit")) == 0) {
    if (::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get()) {
      const bool on = !util->GetDebugFlag();
      util->SetDebugFlag(on);
      if (CNavInstructionsRenderer* r = Renderer()) r->SetDebugFlag(on);
      copy.Assign(u"");
      m->setSearchFilter(&copy);
      if (GenericViewFactory* factory = GetViewFactory()) factory->popToMap();
    }
    SearchBarImpl::refreshHint();
  }
  m->setSearchFilter(&copy);
  if (m_searcher) m_searcher->search();
  // The model reports a change only when an empty text took it from results back to the menu. With
  // "ca" typed over results, the old rows stay until searchFinished replaces them.
  if (m->isChanged()) {
    didUpdateAllItems();
    m->clearChanged();
  }
}

void SearchController::searchFinished(int reason) {
  TQ7_LOG(TQ7_LOG_DEBUG, "SearchModel - search finished reason = %d", reason);
  // Any reason but 0 leaves the rows as they are.
  if (reason != 0 || !model()) return;
  if (m_searcher) model()->update(m_searcher->getSearch());
  didUpdateAllItems();
  // The redraw has just covered any pending change, so the next keystroke must not draw the rows a
  // second time for it.
  model()->clearChanged();
}

// With results shown, the tapped place goes to the map. With the menu shown, the row's tag picks
// the action, and a missing row gives -1, which matches no case.
void SearchController::didTapItem(int32 chapter, int32 item) {
  SearchModel* m = model();
  if (!m) return;
  ModelItem* row = m->getItem(chapter, item);
  if (!m->isMenuShown()) {
    auto* place = dynamic_cast<LandmarkModelItem*>(row);
    if (place && m_sharedMode) {
      const tq7Api::IString* text = place->getSimpleText();
      tq7ApiImpl::TStringImpl copy;
      if (text) copy.Assign(*text);
      // In shared mode the tapped place's own text becomes the filter. This can fire the hook and
      // clear m_sharedMode, hence the renewed assignment below.
      m->setSearchFilter(&copy);
      TQ7_LOG(TQ7_LOG_DEBUG, "Addr search -- FILTER: %s", Narrow(copy).c_str());
      m_sharedMode = true;
    }
    // Marks the text as worth storing, so that notifyCloseView writes it to the shared state.
    m_edited = true;
    if (place) ShowResultOnMap(place->getLandmark(), kResultOrigin);
    return;
  }
  const int32 action = row ? row->getTag() : -1;
  // A running search is stopped before the next screen opens, so its results do not replace the
  // menu behind it.
  if (m_searcher && m_searcher->isSearching()) {
    setBusy(false);
    m_searcher->cancel();
  }
  if (m_reference)
    openAroundEntry(action);
  else
    openMenuEntry(action);
}

void SearchController::openMenuEntry(int32 action) {
  switch (action) {
    case SearchModel::kHistory:
      ControllerLauncher::Instance().CreateController(kHistoryScreen);
      break;
    case SearchModel::kFavourites:
      new FavouritesController(nullptr, false, nullptr);
      break;
    case SearchModel::kContacts:
      // The answer arrives in OnContactLocated or OnContactSearchCompleted, and both take the
      // listener off again.
      if (IContactManager* contacts = Contacts()) contacts->setListener(this);
      if (GenericViewFactory* factory = GetViewFactory()) factory->createUnmanagedView(kContactPicker, nullptr);
      break;
    case SearchModel::kAlerts:
      new AlertsViewController();
      break;
    case SearchModel::kAddress:
      ControllerLauncher::Instance().CreateController(kAddressScreen);
      break;
    case SearchModel::kPointsOfInterest:
      POIsController::show(nullptr, m_alongRoute);
      break;
    case SearchModel::kCoordinates:
      SearchCoordinatesController::Create();
      break;
    default:
      break;
  }
}

// Handles just the three actions that SearchModel::update lists around a place, those with an icon
// for it.
void SearchController::openAroundEntry(int32 action) {
  switch (action) {
    case SearchModel::kPointsOfInterest:
      POIsController::show(m_reference, false);
      break;
    case SearchModel::kFavourites:
      showNearby({CNavInstructionsRenderer::kStoreHome, CNavInstructionsRenderer::kStoreWork,
                  CNavInstructionsRenderer::kStoreCar, CNavInstructionsRenderer::kStoreFavourites},
                 false);
      break;
    case SearchModel::kAlerts:
      showNearby({CNavInstructionsRenderer::kStoreAlerts}, true);
      break;
    default:
      break;
  }
}

// Gathers the places of all given stores into one list. The 250 km limit is measured from the
// reference, but the order is by distance from the current position.
void SearchController::showNearby(const std::vector<int32>& stores, bool alerts) {
  CNavInstructionsRenderer* r = Renderer();
  if (!r || !m_reference) return;
  tq7ApiImpl::TCoordinates current;
  // collectNearby takes no place while current is invalid, so without a known position the user
  // gets the nothing-found text.
  if (::CTQ7CommonUiUtil* util = ::CTQ7CommonUiUtil::Get()) util->GetCurrentCoordinates(current);
  tq7ApiImpl::CLandmarkListImpl list;
  // Runs parallel to list: entry i is the distance of place i. collectNearby refuses to add once
  // the two sizes differ.
  std::vector<double> distances;
  for (int32 store : stores) {
    CTQ7CommonUiLandmarkStore& s = r->GetStore(store);
    // Home, Work and the car give their first place, the others every one.
    const int32 count = store == CNavInstructionsRenderer::kStoreFavourites || store == CNavInstructionsRenderer::kStoreAlerts
                            ? CNavInstructionsRenderer::GetPlaceCount(s)
                            : (CNavInstructionsRenderer::GetPlaceCount(s) > 0 ? 1 : 0);
    for (int32 i = 0; i < count; ++i) {
      TStoredLandmark stored;
      if (!CNavInstructionsRenderer::GetPlaceAt(s, i, stored)) continue;
      CJSRLandmark place;
      StoredToLandmark(stored, place);
      collectNearby(place, list, distances, *m_reference, current);
    }
  }
  if (list.Count() == 0) {
    MessageDialog::show(nullptr, GetLocalizedString(kNothingFoundText).GetString(), false);
    return;
  }
  if (alerts)
    for (int32 i = 0; i < list.Count(); ++i) {
      tq7Api::ILandmark* alert = list.GetAt(i);
      // Enabled alerts keep the icon they were stored with; only a switched-off one is changed.
      if (alert && !GetAlertFlag(alert, kAlertEnabledKey))
        if (CJSRLandmark* jsr = dynamic_cast<CJSRLandmark*>(alert)) jsr->SetIconId(kAlertOffIcon);
    }
  SearchResultsController::show(&list, false);
}

void SearchController::onPushFilterBarButton(int32 index) {
  if (index != 0) return;
  // Has to be set before closeView, because notifyCloseView reads it to decide whether the shared
  // text is kept or emptied.
  m_keepSearch = false;
  closeView(true);
}

// With results on screen, submit acts as a tap on the first row. Otherwise it starts the search
// again, or explains that none can run.
void SearchController::onPushKeyboardSubmitButton() {
  SearchModel* m = model();
  if (!m) return;
  // The menu is excluded because its rows are actions, not places.
  if (!m->isMenuShown() && m->getChaptersCount() > 0 && m->getItemsCount(0) > 0) {
    auto* first = dynamic_cast<LandmarkModelItem*>(m->getItem(0, 0));
    if (first) {
      setBusy(false);
      ShowResultOnMap(first->getLandmark(), kResultOrigin);
    }
    return;
  }
  if (!SearchAvailable(m_searcher)) {
    const tq7PWString title = GetLocalizedString(kNoMapTitle), text = GetLocalizedString(kNoMapText);
    MessageDialog::show(title.GetString(), text.GetString(), false);
    return;
  }
  tq7ApiImpl::TStringImpl text;
  if (const tq7Api::IString* current = m->getSearchFilter()) text.Assign(*current);
  m->setSearchFilter(&text);
  if (m_searcher) m_searcher->search();
  if (m->isChanged()) {
    didUpdateAllItems();
    m->clearChanged();
  }
}

bool SearchController::onHardwareButtonPressed(int32 button) {
  if (button == 0) {
    // Leaving by the back key drops the search like the bar's button does. False is returned so
    // that the key's usual handling still takes place.
    m_keepSearch = false;
    return false;
  }
  if (button == 2 && supportsFiltering()) {
    onPushKeyboardSubmitButton();
    return true;
  }
  return false;
}

void SearchController::OnContactLocated(const tq7Api::ILandmark* place) {
  ShowResultOnMap(place, kContactOrigin);
  if (IContactManager* contacts = Contacts()) contacts->setListener(nullptr);
}

void SearchController::OnContactSearchCompleted(const tq7Api::ILandmarkList* places) {
  if (IContactManager* contacts = Contacts()) contacts->setListener(nullptr);
  SearchResultsController::show(places, true);
}

// Four outcomes: kept and edited stores the text with its mode; dropped and edited stores an empty
// text with mode 0; unedited, kept or dropped, leaves the shared state alone.
void SearchController::notifyCloseView() {
  if (model()) {
    if (m_keepSearch) {
      if (m_edited) {
        tq7ApiImpl::TStringImpl text;
        if (const tq7Api::IString* current = getSearchFilter()) text.Assign(*current);
        tq7CommonUi::CTQ7CommonUiSearch::SetSharedSearchText(text, true, m_sharedMode ? 1 : 0);
      }
    } else if (m_edited) {
      tq7CommonUi::CTQ7CommonUiSearch::SetSharedSearchText(tq7ApiImpl::TStringImpl(u""), true, 0);
    }
  }
  if (m_searcher) m_searcher->release();
  // Nulled so that the destructor does not release the searcher again.
  m_searcher = nullptr;
  setBusy(false);
  // Closing without a choice withdraws a landmark choice still pending for this screen; one
  // pending for another screen is left alone.
  if (CNavInstructionsRenderer* r = Renderer())
    if (r->GetPendingLandmarkChoice() == kScreen) r->SetPendingLandmarkChoice(-1);
  GenericControllerImpl::notifyCloseView();
}

}  // namespace mvc
