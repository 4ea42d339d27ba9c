/*
 * Merges saved trips and stored recent places into one time-sorted list and acts on the row the
 * user picks. HistoryModel::reload builds the rows. Each row keeps the index of its trip or place
 * in its source, and tapping, editing and deleting go through that index, not the row's position.
 * An index is good only until its source changes, so a deletion and the end of a child screen both
 * lead to a reload. The controller registers itself in g_open, which makes the screen single and
 * lets outside callers refresh it.
 */
#include "Engine/TQ7CommonUi/mvc/search/HistoryController.h"

#include <ServicesManager.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "Engine/TQ7CommonUi/mvc/editroute/EditRouteForm.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

// The one open history screen, or null. The constructor sets it and the destructor clears it; it
// does not own the controller.
HistoryController* g_open = nullptr;

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// Null without a renderer, and also when the renderer's navigation is of another class, since the
// dynamic_cast then fails. Callers test for null before use.
tq7Api::CTQ7CommonUiNavigation* Navigation() {
  CNavInstructionsRenderer* r = Renderer();
  return r ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(r->GetNavigation()) : nullptr;
}

CTQ7CommonUiLandmarkStore* HistoryStore() {
  CNavInstructionsRenderer* r = Renderer();
  return r ? r->GetHistoryStore() : nullptr;
}

// A recent place of the store as a landmark: name, position, icon and its
// extra texts (an alert's settings among them).
void ToLandmark(const TStoredLandmark& stored, CJSRLandmark& out) {
  out.SetName(tq7ApiImpl::TStringImpl(stored.name.GetString()));
  out.SetPosition(stored.latitude, stored.longitude);
  // A negative icon id means the place has none. Casting it to uint32 would give a huge id, so the
  // landmark's icon is left alone.
  if (stored.iconId >= 0) out.SetIconId(uint32(stored.iconId));
  for (const std::u16string& line : stored.extraTexts)
    out.GetExtraTextList().Add(tq7ApiImpl::TStringImpl(line));
}

tq7Api::IServicesManager* Manager() { return tq7Api::IServicesManager::ServicesManager(false); }

int32 IconOf(const tq7Api::ILandmark& l) { return int32(l.GetIcon().GetId()); }

tq7ApiImpl::TStringImpl Localized(int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  return tq7ApiImpl::TStringImpl(text.GetString());
}

// Label ids by filter number: entry i names the filter that PassesFilter and reload know as i, so
// the order must follow theirs.
const int32 kFilterTexts[HistoryController::SortMenuModel::kFilters] = {789, 794, 795, 796, 797, 798};

}  // namespace

// ---- rows ----

HistoryModelItem::HistoryModelItem(const tq7Api::ILandmark& place, int32 index)
    : SimpleModelItem(nullptr, -1, 0), m_kind(kPlace), m_index(index) {
  // The row holds its own copy of the place for later taps and times. If none can be produced
  // m_landmark stays null: the row still shows its titles, but a tap does nothing and its time is
  // 0.
  tq7Api::IServicesManager* manager = Manager();
  if (manager && manager->Produce(m_landmark) == 0 && m_landmark) m_landmark->CopyFrom(place);
  if (CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get()) util->FormatLandmarkTitles(m_simpleText, m_detailedText, place, 0);
  int32 icon = IconOf(place);
  // Only the displayed icon changes for an alert that is switched off. reload filters by the
  // stored icon, so a place with 6060 is still listed under filter 3 while its row shows 6061.
  if (icon == kAlertIcon && !GetAlertFlag(&place, kAlertEnabledKey)) icon = kAlertOffIcon;
  setIconId(icon);
  addAction(1, Localized(kDeleteLabel));
  // Keeps load() from running for a place, where it would take the store index for a trip index
  // and overwrite the titles.
  m_loaded = true;
}

HistoryModelItem::HistoryModelItem(int32 tripIndex) : SimpleModelItem(nullptr, -1, 0), m_kind(kTrip), m_index(tripIndex) {
  // The action ids are the ones didChooseAction tests: 0 edits, 1 deletes. A place row has just
  // action 1.
  addAction(0, Localized(kEditLabel));
  addAction(1, Localized(kDeleteLabel));
}

HistoryModelItem::~HistoryModelItem() {
  // The landmark came from the services manager, so it goes back there; plain delete serves when
  // the manager is already gone.
  if (m_landmark) {
    if (tq7Api::IServicesManager* manager = Manager())
      manager->Release(m_landmark);
    else
      delete m_landmark;
  }
  m_landmark = nullptr;
}

void HistoryModelItem::load() {
  if (m_loaded) return;
  // Set before the trip is read, so a failed read is not repeated each time the row is drawn. Such
  // a row stays untitled until a reload makes a new one.
  m_loaded = true;
  tq7Api::CTQ7CommonUiNavigation* navigation = Navigation();
  tq7Api::CRouteDefinition trip;
  if (!navigation || !navigation->ReadTrip(m_index, trip)) return;
  const tq7PWString name = navigation->GetTripName(m_index);
  m_simpleText.Assign(name.GetString(), int32(name.GetLength()));
  // The trip with a start of its own is told apart from one that starts at
  // the current position.
  setIconId(trip.startGiven ? kFlaggedTripIcon : kTripIcon);
}

tq7Api::IString* HistoryModelItem::getSimpleText() {
  load();
  return SimpleModelItem::getSimpleText();
}

uint32* HistoryModelItem::getContentImage(tq7Api::IBitmap& bitmap) {
  load();
  return SimpleModelItem::getContentImage(bitmap);
}

// Gives the sort key, with 0 for anything that cannot be read, which puts it behind rows with a
// positive time. Place times are milliseconds since 1970 and Later compares them directly with
// trip.timestamp, so both must use one unit. For a trip each call reads the definition again.
int64 HistoryModelItem::getTime() const {
  if (m_kind == kPlace) {
    if (!m_landmark || !m_landmark->GetTimeStamp().IsValid()) return 0;
    return m_landmark->GetTimeStamp().GetMillisecondsSince1970();
  }
  tq7Api::CTQ7CommonUiNavigation* navigation = Navigation();
  tq7Api::CRouteDefinition trip;
  return navigation && navigation->ReadTrip(m_index, trip) ? trip.timestamp : 0;
}

void HistoryModelItem::handleTap() const {
  if (m_kind == kPlace) {
    if (m_landmark) LocationDetailsController::showLocationDetails(m_landmark, true, nullptr, HistoryController::kOrigin);
    return;
  }
  tq7Api::CTQ7CommonUiNavigation* navigation = Navigation();
  // The trip must be loaded as the current route before routing starts; when loading fails no
  // routing is started and the failure is logged.
  if (navigation && navigation->LoadRecentTrip(m_index)) {
    navigation->StartRouting(false, true);
    return;
  }
  TQ7_LOG(TQ7_LOG_ERROR, "HistoryModelItem::handleTap; failed to add waypoint");
}

// Uses the index taken when the row was built. After a successful deletion the indices of other
// rows may no longer fit, so the caller has to reload before using them.
bool HistoryModelItem::deleteData() const {
  if (m_kind == kPlace) {
    CTQ7CommonUiLandmarkStore* store = HistoryStore();
    return store && CNavInstructionsRenderer::DeletePlaceAt(*store, m_index);
  }
  tq7Api::CTQ7CommonUiNavigation* navigation = Navigation();
  return navigation && navigation->DeleteRecentTrip(m_index);
}

// ---- the model ----

HistoryModel::HistoryModel(int32 filter) : m_filter(filter) { setTitle(GetLocalizedString(kTitle).GetString()); }

bool HistoryModel::initialize() {
  reload();
  return true;
}

// Filters 1 to 4 split the places without overlap, and 2 takes whatever the others leave. Icon
// 8056 passes 1, 6060 passes 3, 6030 lies within 6025 to 6033 and passes 4, and 6100 passes 2.
// Filter 5 falls to the default, as it lists no places.
bool HistoryModel::PassesFilter(int32 filter, int32 icon) {
  const bool poi = icon == 6008 || (icon >= 6025 && icon <= 6033) || icon == 22064;
  const bool favourite = icon == 6005 || icon == 8056 || icon == 8112;
  switch (filter) {
    case 0:
      return true;
    case 1:
      return favourite;
    case 2:
      return !favourite && !poi && icon != 6060;
    case 3:
      return icon == 6060;
    case 4:
      return poi;
    default:
      return false;
  }
}

bool HistoryModel::Later(ModelItem* a, ModelItem* b) {
  const HistoryModelItem* x = static_cast<HistoryModelItem*>(a);
  const HistoryModelItem* y = static_cast<HistoryModelItem*>(b);
  const int64 tx = x->getTime(), ty = y->getTime();
  // The larger time goes first: 2000 is listed before 1000.
  if (tx != ty) return tx > ty;
  // Without times: the trips are kept newest first, and so are the recent
  // places (the History store sorts by update time, the newest first).
  if (x->isTrip() != y->isTrip()) return false;
  return x->getIndex() < y->getIndex();
}

// Rebuilds the rows for m_filter. Chapter 0 is added before the renderer is checked, so without
// one the list is empty but still has its chapter.
void HistoryModel::reload() {
  clear();
  addChapterNamed(tq7ApiImpl::TStringImpl(), -1);
  CNavInstructionsRenderer* r = Renderer();
  if (!r) return;
  tq7Api::CTQ7CommonUiNavigation* navigation = Navigation();
  if (navigation && (m_filter == 0 || m_filter == 5)) {
    // The trips the navigation control keeps (as many as the settings'
    // trip count), at most 50.
    int32 n = navigation->GetTripCount();
    // With 80 saved trips, rows are made for indices 0 to 49.
    if (n > kMaxTrips) n = kMaxTrips;
    for (int32 i = 0; i < n; ++i) addItem(0, new HistoryModelItem(i));
  }
  if (m_filter != 5) {
    CTQ7CommonUiLandmarkStore* store = HistoryStore();
    // The row gets the store index i, not its place in the list. If only entry 2 of three passes
    // the filter, it becomes the first row but still deletes entry 2.
    for (int32 i = 0; store && i < CNavInstructionsRenderer::GetPlaceCount(*store); ++i) {
      TStoredLandmark stored;
      if (!CNavInstructionsRenderer::GetPlaceAt(*store, i, stored)) continue;
      CJSRLandmark place;
      ToLandmark(stored, place);
      if (PassesFilter(m_filter, IconOf(place))) addItem(0, new HistoryModelItem(place, i));
    }
  }
  // Trips were added ahead of places, so this sort is what mixes the two by time.
  sortItems(0, &Later);
}

int32 HistoryModel::getItemActionsCount(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row ? row->getActionsCount() : 0;
}

bool HistoryModel::deleteItem(int32 chapter, int32 item) {
  auto* row = static_cast<HistoryModelItem*>(getItem(chapter, item));
  if (row && row->deleteData()) {
    // The reload renews the indices after the deletion and must come before the delegate redraws.
    // The old row is not used past this point.
    reload();
    if (m_delegate) m_delegate->didUpdateAllItems();
  }
  return true;
}

// ---- the filter menu ----

HistoryController::SortMenuModel::SortMenuModel() { setTitle(GetLocalizedString(kTitle).GetString()); }

bool HistoryController::SortMenuModel::initialize() {
  clear();
  addChapter(u"", -1);
  // The check mark comes from the open controller's current filter; with no open history no entry
  // is marked.
  HistoryController* open = HistoryController::getInstance();
  for (int32 i = 0; i < kFilters; ++i)
    addItem(0, new SortMenuModelItem(Localized(kFilterTexts[i]), i, open && open->getCurrentFilter() == i));
  return true;
}

// ---- the controller ----

HistoryController* HistoryController::getInstance() { return g_open; }

HistoryController::HistoryController(int32 filter) : GenericControllerImpl(nullptr), m_currentFilter(filter) {
  g_open = this;
}

HistoryController::~HistoryController() {
  if (g_open == this) g_open = nullptr;
  // An open filter menu finds its owner gone through the live list.
  m_filterMenu = nullptr;
}

HistoryController* HistoryController::open(int32 filter) {
  // An already open history is returned as it is; the filter asked for is not applied to it.
  if (g_open) return g_open;
  HistoryController* c = new HistoryController(filter);
  HistoryModel* model = new HistoryModel(filter);
  // The rows are read before the launch, so the view has a filled model from the start.
  model->reload();
  c->setModel(model);
  if (mvc::IGenericButtonsArray* row = model->ensureButtons(kFilterButtonChapter)) row->addButton(new SortMenuButtonImpl());
  ControllerLauncher::Instance().Launch(c);
  // No view after the launch means the screen could not be shown. Deleting the controller also
  // clears g_open, so a later call can try again.
  if (!c->m_view) {
    delete c;
    return nullptr;
  }
  return c;
}

void HistoryController::refreshActive(bool reload) {
  HistoryController* c = g_open;
  if (!c || !c->m_model) return;
  // Without reload the existing rows are just drawn again, which suits a change that leaves the
  // stored trips and places alone.
  if (reload) c->m_model->reload();
  if (mvc::GenericModelDelegate* d = c->m_model->getDelegate()) d->didUpdateAllItems();
}

// Checks both indices against the model, so callers need only test for null.
HistoryModelItem* HistoryController::rowAt(int32 chapter, int32 item) const {
  if (!m_model || chapter < 0 || chapter >= m_model->getChaptersCount()) return nullptr;
  if (item < 0 || item >= m_model->getItemsCount(chapter)) return nullptr;
  return static_cast<HistoryModelItem*>(m_model->getItem(chapter, item));
}

void HistoryController::didTapItem(int32 chapter, int32 item) {
  if (HistoryModelItem* row = rowAt(chapter, item)) row->handleTap();
}

void HistoryController::didChooseAction(int32 chapter, int32 item, int32 action) {
  if (g_open != this || !m_model) return;
  HistoryModelItem* row = rowAt(chapter, item);
  if (action == 0) {
    // Places are not editable here. The controller passes itself to the form, and childDestroyed
    // reads the list again when a child goes away.
    if (row && row->isTrip()) EditRouteFormController::create(row->getIndex(), Navigation(), false, this);
  } else if (action == 1) {
    m_model->deleteItem(chapter, item);
  }
}

void HistoryController::onPushButton(int32 chapter, int32 button) {
  // Button 0 is the sort button that open() put into this chapter.
  if (chapter == m_filterButtonChapter && button == 0) openSortMenu();
}

bool HistoryController::onHardwareButtonPressed(int32 button) {
  if (button == 1) {
    openSortMenu();
    return true;
  }
  if (button == 0) {
    // Button 0 is taken only while the filter menu is open, which it closes; otherwise false
    // leaves the press to others.
    if (!m_filterMenu || !isValidDisplayable(m_filterMenu)) return false;
    m_filterMenu->closeView(true);
    return true;
  }
  return false;
}

// Works as a toggle: a second call closes the open menu. The validity check comes before the
// pointer is used because the menu may already be gone.
void HistoryController::openSortMenu() {
  if (m_filterMenu && isValidDisplayable(m_filterMenu)) {
    m_filterMenu->closeView(true);
    return;
  }
  m_filterMenu = SortMenuControllerImpl::create(this, new SortMenuModel());
}

void HistoryController::onSortMenuItemChosen(int32, int32 item, SortMenuModelImpl* menu) {
  if (item == m_currentFilter || !m_model || !menu) return;
  auto* entry = static_cast<SortMenuModelImpl::SortMenuModelItem*>(menu->getItem(0, item));
  if (!entry) return;
  // The filter has to be set before the reload, which reads it. initialize() numbers the entries
  // from 0 in menu order, so the item number kept in m_currentFilter names the same filter.
  model()->setFilterKind(entry->getValue());
  m_model->reload();
  didUpdateAllItems();
  m_currentFilter = item;
}

void HistoryController::childDestroyed(mvc::Displayable* child) {
  GenericControllerImpl::childDestroyed(child);
  if (!m_model) return;
  // The child may have changed a trip or place, so the rows are read again before anything is
  // redrawn.
  m_model->reload();
  if (mvc::GenericModelDelegate* d = m_model->getDelegate()) d->didUpdateAllItems();
  if (m_view) m_view->didUpdateAllItems();
}

// ---- the launcher's screen ----

namespace {
// The launcher's argument is ignored: the screen opens with filter 0, showing all. Returns 1 when
// the history is open, 0 when it could not be made.
int32 MakeHistory(int32) { return HistoryController::open(0) ? 1 : 0; }
}  // namespace

void RegisterHistoryScreen() { ControllerLauncher::Instance().SetScreenMaker(HistoryController::kScreen, &MakeHistory); }

}  // namespace mvc
