/*
 * Turns the Alerts store into a searchable, sortable list of rows and carries out the taps, edits,
 * deletions and sort choices made on it. The model is either in full mode, where a row number is
 * taken as the store index, or in filtered mode, where m_rowMap translates it. Changes go to the
 * store first; the rows are then rebuilt from it and the view, if there is one, is told. The sort
 * order lives in a UI setting and in the store, not in the model.
 */
#include "Engine/TQ7CommonUi/mvc/alerts/AlertsModel.h"

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace mvc {

namespace {

// Not owned. The constructor sets it, and a controller's destructor clears it only if it still
// points to that controller, so a late deletion of an older list does not hide a newer one.
AlertsViewController* g_current = nullptr;

tq7CommonUi::CTQ7CommonUiLandmarkStore* AlertsStore() {
  IAlertsHost* host = GetAlertsHost();
  return host ? host->GetAlertsStore() : nullptr;
}

// The title folded for search (accents dropped, lower case), trimmed.
tq7PWString FoldedTitle(const tq7Api::ILandmark& l) {
  tq7ApiImpl::TStringImpl title, subtitle;
  if (CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get()) util->FormatLandmarkTitles(title, subtitle, l, 0);
  // The zero added at the end gives the in-place folding a terminated text and makes &buffer[0] a
  // real character even for an empty title.
  std::u16string buffer(title.GetBuffer(), size_t(title.GetLength()));
  buffer.push_back(0);
  TQ7StrNormalizeForSearch(&buffer[0], false);
  tq7PWString out(buffer.c_str());
  out.TrimLeft();
  out.TrimRight();
  return out;
}

// The distance from the current position: number text and unit text (both
// empty without a position).
void DistanceTexts(const tq7Api::ILandmark& l, tq7Api::IString& value, tq7Api::IString& unit) {
  if (!CNavInstructionsRenderer::HasInstance()) return;
  const tq7Api::ICoordinates& c = l.GetQualifiedCoordinates().GetCoordinates();
  TNavCoordinates to;
  to.latitude = c.GetLatitude();
  to.longitude = c.GetLongitude();
  tq7PWString v, u;
  if (!CNavInstructionsRenderer::GetInstance()->GetFormattedDistance(v, u, to, 1, nullptr)) return;
  value.Assign(v.GetString() ? v.GetString() : u"", int(v.GetLength()));
  unit.Assign(u.GetString() ? u.GetString() : u"", int(u.GetLength()));
}

// The store keys of the three orders: primary, secondary, third, ascending.
struct TSortOrder {
  int32 key1, key2, key3;
  bool ascending;
};
// Indexed by the sort type. Type 2, for example, sorts by key 3 (distance), then 1, then 4,
// ascending; type 1 uses key 4 alone, descending, with 0 in the unused places.
const TSortOrder kSortOrders[3] = {{1, 2, 3, true}, {4, 0, 0, false}, {3, 1, 4, true}};
enum { kSortSetting = 64, kDistanceKey = 3 };

}  // namespace

// The stored number is not range-checked here: a value such as 5 is returned as it is,
// ApplyAlertsSortOrder ignores it and the sort menu checks no row.
int32 GetAlertsSortType() {
  IAlertsHost* host = GetAlertsHost();
  tq7Api::ITQ7CommonUiSettings* settings = host ? host->GetUiSettings() : nullptr;
  int value = 0;
  if (!settings || !settings->GetInt(kSortSetting, value)) return 0;
  return value;
}

// Setting and store are updated independently, so either may be missing. The rows keep their old
// order until the list is refreshed, as onSortMenuItemChosen does next.
void SetAlertsSortType(int32 type) {
  IAlertsHost* host = GetAlertsHost();
  if (tq7Api::ITQ7CommonUiSettings* settings = host ? host->GetUiSettings() : nullptr)
    settings->SetInt(kSortSetting, type);
  if (tq7CommonUi::CTQ7CommonUiLandmarkStore* store = AlertsStore()) ApplyAlertsSortOrder(*store, type);
}

void ApplyAlertsSortOrder(tq7CommonUi::CTQ7CommonUiLandmarkStore& store, int32 type) {
  if (type < 0 || type > 2) return;
  const TSortOrder& o = kSortOrders[type];
  store.SetSortOrder(o.key1, o.key2, o.key3, o.ascending);
}

// The row copies its texts and icon number and keeps no pointer to the alert, so the store may
// change under it; it shows the old values until the next rebuild.
AlertsModel::AlertsModelItem::AlertsModelItem(const tq7Api::ILandmark& alert)
    : m_icon(GetAlertFlag(&alert, kAlertEnabledKey) ? int32(alert.GetIcon().GetId()) : int32(kOffIcon)) {
  if (CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get()) util->FormatLandmarkTitles(m_simpleText, m_detailedText, alert, 0);
  DistanceTexts(alert, m_simpleStatusText, m_detailedStatusText);
  m_labels[0].Assign(GetLocalizedString(kEditLabel).GetString());
  m_labels[1].Assign(GetLocalizedString(kDeleteLabel).GetString());
}

tq7Api::IString* AlertsModel::AlertsModelItem::getActionLabel(int32 index) {
  if (index == 0 || index == 1) return &m_labels[index];
  return &GetSharedEmptyString();
}

AlertsModel::AlertsModel() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~ create alerts model");
  setFilteringFlag(true);
}

bool AlertsModel::initialize() {
  rebuildAll();
  setTitle(GetLocalizedString(kTitleText).GetString());
  setFastScrollFlag(true);
  return true;
}

tq7Api::IString* AlertsModel::getFilterHint() {
  // Kept in a member because the caller gets a pointer that must stay valid after the return.
  m_hint.Assign(GetLocalizedString(kFilterHint).GetString());
  return &m_hint;
}

int32 AlertsModel::getItemActionsCount(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row ? row->getActionsCount() : 0;
}

// With a filter that matched store entries 2 and 5, m_rowMap is {2, 5}: row 1 gives 5 and row 2
// gives -1. Callers must test for -1 before using the index.
int32 AlertsModel::storeIndexAt(int32 row) const {
  if (row < 0) return -1;
  if (!m_fullMode) return row < int32(m_rowMap.size()) ? m_rowMap[size_t(row)] : -1;
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = AlertsStore();
  return store && row < store->GetLandmarkCount() ? row : -1;
}

void AlertsModel::rebuildAll() {
  m_fullMode = true;
  clear();
  addChapter(u"", -1);
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = AlertsStore();
  if (store) {
    // By distance: the position moved since the last sort.
    int32 k1 = 0, k2 = 0, k3 = 0;
    bool ascending = true;
    store->GetSortOrder(k1, k2, k3, ascending);
    // Giving the store its own keys again makes it sort anew. This is done only when distance is
    // the first key; order 0, where it is the third, is left as it stands.
    if (k1 == kDistanceKey) store->SetSortOrder(k1, k2, k3, ascending);
  }
  for (int32 i = 0; store && i < store->GetLandmarkCount(); ++i)
    if (const tq7Api::ILandmark* l = store->GetLandmarkAt(i)) addItem(0, new AlertsModelItem(*l));
}

void AlertsModel::filterRows(const tq7PWString& filter) {
  m_filterText = filter;
  if (filter.IsEmpty()) {
    if (!m_fullMode) rebuildAll();
    return;
  }
  m_fullMode = false;
  m_rowMap.clear();
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = AlertsStore();
  for (int32 i = 0; store && i < store->GetLandmarkCount(); ++i) {
    const tq7Api::ILandmark* l = store->GetLandmarkAt(i);
    if (l && FoldedTitle(*l).FindStringNoCase(filter.GetString()) != -1) m_rowMap.push_back(i);
  }
  clear();
  addChapter(u"", -1);
  // m_rowMap is in store order, so the matches keep the sort order. Without a store it is empty
  // and the null store is not touched here.
  for (int32 i : m_rowMap)
    if (const tq7Api::ILandmark* l = store->GetLandmarkAt(i)) addItem(0, new AlertsModelItem(*l));
}

// Store changes make both the rows and the indexes in m_rowMap stale, so the filtered case runs
// the search again with the remembered text instead of reusing the map.
void AlertsModel::refresh() {
  if (m_fullMode)
    rebuildAll();
  else
    filterRows(m_filterText);
}

void AlertsModel::deleteRow(int32 row) {
  IAlertsHost* host = GetAlertsHost();
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = AlertsStore();
  const int32 index = storeIndexAt(row);
  if (!host || !store || index < 0) return;
  const tq7Api::ILandmark* l = store->GetLandmarkAt(index);
  if (!l) return;
  // A copy, because l points into the store and the deletions below may move or remove what it
  // points to, while the id and the search still need the alert.
  CJSRLandmark alert;
  alert.CopyFrom(*l);
  host->DeleteCustomPlace(alert);
  host->RemoveAlertArea(GetAlertField(&alert, kAlertIdKey));
  // The entry of that place (the custom-place deletion may have moved it).
  const int32 at = FindAlertIndex(alert);
  store->RemoveLandmarkAt(at >= 0 ? at : index);
  refresh();
}

AlertsViewController* AlertsViewController::getInstance() { return g_current; }

AlertsViewController::AlertsViewController() : GenericControllerImpl(nullptr) {
  // The store in the order of the setting (which the settings object does
  // not hand to the stores itself).
  IAlertsHost* host = GetAlertsHost();
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = AlertsStore();
  // Must come before the model is initialized, which reads the rows in store order. Without a
  // settings object the store keeps the order it has, instead of getting the fallback type 0.
  if (host && host->GetUiSettings() && store) ApplyAlertsSortOrder(*store, GetAlertsSortType());
  AlertsModel* m = new AlertsModel();
  TQ7_LOG(TQ7_LOG_DEBUG, "mvc::AlertsViewController::AlertsViewController()");
  m->initialize();
  setModel(m);
  if (mvc::IGenericButtonsArray* row = m->ensureButtons(kSortButtonChapter)) row->addButton(new SortMenuButtonImpl());
  g_current = this;
  ControllerLauncher::Instance().Launch(this);
}

AlertController* AlertsViewController::GetEditor() const {
  // The pointer is not cleared when the editor closes by itself, so it is checked for being a live
  // displayable before isDestroyPending is called on it.
  return m_editor && isValidDisplayable(m_editor) && !m_editor->isDestroyPending() ? m_editor : nullptr;
}

void AlertsViewController::DropEditor() {
  if (AlertController* e = GetEditor()) e->destroy();
  m_editor = nullptr;
}

AlertsViewController::~AlertsViewController() {
  DropEditor();
  if (g_current == this) g_current = nullptr;
}

void AlertsViewController::didTapItem(int32, int32 item) {
  tq7CommonUi::CTQ7CommonUiLandmarkStore* store = AlertsStore();
  const int32 index = m_model ? model()->storeIndexAt(item) : -1;
  const tq7Api::ILandmark* l = store && index >= 0 ? store->GetLandmarkAt(index) : nullptr;
  if (!l) return;
  CJSRLandmark alert;
  alert.CopyFrom(*l);
  if (IAlertsHost* host = GetAlertsHost()) host->ShowLocationDetails(alert, true, this, kAlertsOrigin);
}

void AlertsViewController::didChooseAction(int32, int32 item, int32 actionId) {
  if (!m_model) return;
  if (actionId == 1) {
    model()->deleteRow(item);
    if (m_view) m_view->didUpdateAllItems();
  } else if (actionId == 0) {
    tq7CommonUi::CTQ7CommonUiLandmarkStore* store = AlertsStore();
    const int32 index = model()->storeIndexAt(item);
    const tq7Api::ILandmark* l = store && index >= 0 ? store->GetLandmarkAt(index) : nullptr;
    if (!l) return;
    // The cast relies on the store holding CJSRLandmark objects. The copy is taken before the old
    // editor is destroyed, so the new one does not depend on the store entry staying in place.
    const CJSRLandmark alert(*static_cast<const CJSRLandmark*>(l));
    DropEditor();
    m_editor = AlertController::open(&alert, 0);
  }
}

void AlertsViewController::didChangeFilterValue(const tq7Api::IString& text) {
  if (!m_model) return;
  model()->filterRows(tq7PWString(text.GetBuffer(), uint32(text.GetLength())));
  if (m_view) m_view->didUpdateAllItems();
}

void AlertsViewController::refresh() {
  if (!m_model) return;
  model()->refresh();
  if (m_view) m_view->didUpdateAllItems();
}

void AlertsViewController::didUpdateAllItems() { refresh(); }

// A child may have changed the alerts before it closed, so the rows are read again after the base
// class has handled the closing.
void AlertsViewController::childDestroyed(mvc::Displayable* child) {
  GenericControllerImpl::childDestroyed(child);
  refresh();
}

AlertsViewController::SortMenuModel::SortMenuModel(int32 selected) : m_selectedIndex(selected) {
  setTitle(GetLocalizedString(kTitle).GetString());
}

bool AlertsViewController::SortMenuModel::initialize() {
  clear();
  addChapter(u"", -1);
  for (int32 i = 0; i < kOrders; ++i) {
    // Orders 0, 1 and 2 take the strings 734, 735 and 736. The row number is also the sort type,
    // which onSortMenuItemChosen relies on.
    const tq7ApiImpl::TStringImpl text(GetLocalizedString(kFirstText + i).GetString());
    addItem(0, new SortMenuModelItem(text, i, i == m_selectedIndex));
  }
  return true;
}

void AlertsViewController::openSortMenu() {
  if (m_sortMenu && isValidDisplayable(m_sortMenu)) return;
  m_sortMenu = SortMenuControllerImpl::create(this, new SortMenuModel(GetAlertsSortType()));
}

void AlertsViewController::onPushButton(int32 chapter, int32 button) {
  if (chapter == kSortButtonChapter && button == 0) openSortMenu();
}

bool AlertsViewController::onHardwareButtonPressed(int32 button) {
  if (button == 1) {
    openSortMenu();
    return true;
  }
  if (button == 0) {
    // With no menu open the back key is reported as not handled, and the base class is not asked.
    if (!m_sortMenu || !isValidDisplayable(m_sortMenu)) return false;
    m_sortMenu->closeView(true);
    return true;
  }
  return GenericControllerImpl::onHardwareButtonPressed(button);
}

void AlertsViewController::onSortMenuItemChosen(int32, int32 item, SortMenuModelImpl* menu) {
  SortMenuModel* sort = static_cast<SortMenuModel*>(menu);
  if (!sort || item < 0 || item >= SortMenuModel::kOrders || item == sort->getSelectedIndex()) return;
  SetAlertsSortType(item);
  RefreshAlertsList();
}

void RefreshAlertsList() {
  if (AlertsViewController* c = AlertsViewController::getInstance()) c->refresh();
}

}  // namespace mvc
