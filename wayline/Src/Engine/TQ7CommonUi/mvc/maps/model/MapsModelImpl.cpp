/*
 * Lists maps in chapters by first letter, from the local content and, when the shop is connected
 * and no status filter is set, from the store's catalogue. The catalogue is walked by a state
 * machine: performNextStep() reads m_step, starts the next asynchronous call and files the entries
 * the browser lists at that moment. refresh() starts the walk or goes straight to kDone, and
 * onAsyncOperationFailed() sets m_step back so that a stage can be tried again. The screen half
 * keeps one controller in g_maps, whose filter menu sets the model's status filter and so causes a
 * refresh.
 */
#include "Engine/TQ7CommonUi/mvc/maps/model/MapsModelImpl.h"

#include <algorithm>

#include <ServicesManager.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/ContentStoreModelItem.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Platform/Logger.h"

namespace {

// The screen now open, not owned here: make() sets it and the controller's destructor clears it.
mvc::MapsViewController* g_maps = nullptr;

bool ShopUsable() {
  ShopController* shop = ShopController::existing();
  return shop && shop->isConnected();
}

CContentManager* Content() {
  tq7Api::IServicesManager* services = tq7Api::IServicesManager::ServicesManager(false);
  return services ? static_cast<tq7Api::CServicesManager*>(services)->GetContentManager(false) : nullptr;
}

void Localized(tq7ApiImpl::TStringImpl& out, int32 id) {
  const tq7PWString t = GetLocalizedString(id);
  out.Assign(t.GetString(), int32(t.GetLength()));
}

}  // namespace

// ---- the rows ----

MapsModelImpl::MapModelItem::MapModelItem(CContentStoreItem* item, bool filtered)
    : ExtrasModelItem(item), m_filtered(filtered) {
  const tq7PWString price = ContentStoreModelItem::PriceText(item);
  m_simpleStatusText.Assign(price.GetString(), int32(price.GetLength()));
}

// The result tells whether the row goes. After a successful delete with a usable shop, the full
// list keeps the row, as the map can be fetched again, while a filtered list drops it. Without the
// shop the base's answer stands.
bool MapsModelImpl::MapModelItem::remove() {
  const bool removed = ExtrasModelItem::remove();
  if (removed && ShopUsable()) return m_filtered;
  return removed;
}

// ---- the model ----

MapsModelImpl::MapsModelImpl() { TQ7_LOG(TQ7_LOG_DEBUG, "[MVC] MapsModelImpl(0x%08X)", uint32(uintptr_t(this))); }

MapsModelImpl::~MapsModelImpl() { TQ7_LOG(TQ7_LOG_DEBUG, "[MVC] ~MapsModelImpl(0x%08X)", uint32(uintptr_t(this))); }

bool MapsModelImpl::initialize() {
  if (!GenericModelImpl::initialize()) return false;
  m_iconCaches[0] = ListIconsCache::create();
  m_iconCaches[1] = ListIconsCache::create();
  // (The model's own caches: released with it.)
  setContentIcons(m_iconCaches[0]);
  setStatusIcons(m_iconCaches[1]);
  // Tested before the listener is added, so a model that fails here is not registered for
  // downloads.
  if (!m_iconCaches[0] || !m_iconCaches[1]) return false;
  ExtrasDownloadManager::Instance()->AddDownlodListener(this);
  Localized(m_title, kTextTitle);
  return true;
}

// Sorts item statuses into the menu's filters: status 6 passes filters 0 and 3 and no other. A
// status named in no case shows under filter 0 alone, and an unknown filter matches nothing.
bool MapsModelImpl::InFilter(int32 filter, int32 status) {
  switch (filter) {
    case 0: return true;
    case 1: return status == 1;
    case 2: return status == 5 || status == 7;
    case 3: return status == 4 || status == 6;
    case 4: return status == 2 || status == 3;
    default: return false;
  }
}

void MapsModelImpl::setStatusFilter(int32 filter) {
  if (filter == m_statusFilter) return;
  m_statusFilter = filter;
  refresh();
}

void MapsModelImpl::setNewMapIds(const std::vector<int64>& ids) {
  m_newMapIds = ids;
  // addEntry() looks ids up with a binary search, which needs them sorted. Call this before
  // refresh(), because the ids limit which entries are listed.
  std::sort(m_newMapIds.begin(), m_newMapIds.end());
  m_newMapsPass = !m_newMapIds.empty();
}

CContentStoreBrowser* MapsModelImpl::browser() {
  CContentStore* store = AsyncCallRunner::ContentStore();
  return store ? store->GetBrowser() : nullptr;
}

void MapsModelImpl::startCall(AsyncCall* call) {
  // The model records the call before the runner gets it, so the call is already known when it
  // starts.
  setAsyncCall(call);
  AsyncCallRunner::Instance()->AddCall(call);
}

void MapsModelImpl::openRoot() {
  AsyncOpenCatalogCall* call = new AsyncOpenCatalogCall(this, 0);
  call->id = kMapsKind;
  startCall(call);
}

void MapsModelImpl::openSubcatalog() {
  AsyncOpenCatalogCall* call = new AsyncOpenCatalogCall(this, 1);
  // The index is a position in the root listing, so the root has to be the open catalogue when
  // this call runs.
  call->index = int32(m_catalogIndex);
  startCall(call);
}

// Gives the position of the first folder at or after from in the current listing, or -1 when there
// is none or no browser. A negative from counts as 0.
int32 MapsModelImpl::nextFolder(int32 from) {
  CContentStoreBrowser* b = browser();
  if (!b) return -1;
  const int32 count = b->GetItemCount();
  for (int32 i = std::max(from, 0); i < count; ++i) {
    CContentStoreItem* item = b->GetItem(i);
    if (item && item->IsFolder()) return i;
  }
  return -1;
}

void MapsModelImpl::refresh() {
  // A walk under way is left alone: clearing the rows or resetting m_catalogIndex in the middle
  // would lose its place.
  if (m_step != kNone && m_step != kDone) return;
  m_catalogIndex = 0;
  clear();
  const tq7ApiImpl::TStringImpl filterText(m_filter.GetBuffer());
  CContentManager* content = Content();
  if (content) addListItems(content->GetMapsList());
  const bool usable = ShopUsable();
  // The unnamed chapter has to come last, after the local maps, because hasContentImage()
  // recognises it by that position.
  if (!usable) addChapter(u"", -1);
  // With filter 0 and a usable shop the store is walked from kNone. Otherwise kDone makes the
  // local rows added above the final list.
  m_step = m_statusFilter == 0 && usable ? kNone : kDone;
  performNextStep();
  if (filterText.GetLength() != 0) m_savedFilterText.Assign(filterText);
}

void MapsModelImpl::loaded() {
  if (m_delegate) m_delegate->didUpdateAllItems();
}

// m_step names the stage last entered, and it is set before a call starts so that the next entry
// handles that call's outcome. Take a root of folder, map, folder: the root's map is added and
// folder 0 opened; its entries are added, the index becomes 1 and the root is reopened; item 1 is
// no folder, so the index moves to 2; that folder is opened and, being the last item, ends the
// walk.
bool MapsModelImpl::performNextStep() {
  CContentStoreBrowser* b = browser();
  switch (m_step) {
    case kNone:
      TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (None => OpenContentStore)");
      m_step = kOpenContentStore;
      startCall(new OpenContentStoreCall(this));
      return true;
    case kOpenContentStore:
      TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenContentStore => OpenMapsCatalog)");
      m_step = kOpenMapsCatalog;
      openRoot();
      return true;
    case kOpenMapsCatalog: {
      // Drops the local rows that refresh() showed in the meantime, as the catalogue's entries now
      // take their place.
      clear();
      addCatalogItems();
      if (m_delegate) m_delegate->didUpdateAllItems();
      // Kept for the end test in kOpenSubcatalog, where the browser lists a folder and its own
      // count would be the wrong one.
      m_catalogCount = b ? b->GetItemCount() : 0;
      CContentStoreItem* at = b ? b->GetItem(int32(m_catalogIndex)) : nullptr;
      if (at && at->IsFolder()) {
        TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenMapsCatalog => OpenSubcatalog)");
        m_step = kOpenSubcatalog;
        openSubcatalog();
        return true;
      }
      const int32 next = nextFolder(int32(m_catalogIndex) + 1);
      if (next < 0) {
        TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenMapsCatalog => Done)");
        m_step = kDone;
      } else {
        // The root is still listed, so the step can be entered directly with the index on a folder
        // and needs no new call.
        m_catalogIndex = next;
        TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenMapsCatalog => OpenRootParentCatalog)");
        m_step = kOpenRootParentCatalog;
      }
      return performNextStep();
    }
    case kOpenSubcatalog:
      // No root item follows this folder, so the walk ends without going back to the root.
      if (m_catalogIndex >= m_catalogCount - 1) {
        TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenSubcatalog = Done)");
        addCatalogItems();
        // Sorting waits until the walk ends, since it would shift the row positions that
        // addEntry() hands out.
        for (int32 c = 0; c < int32(m_chapters.size()); ++c) sortItems(c, nullptr);
        setFastScrollFlag(true);
        setFilteringFlag(true);
        sortChapters();
        m_step = kDone;
        loaded();
        return true;
      }
      TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenSubcatalog => OpenParentCatalog)");
      ++m_catalogIndex;
      m_step = kOpenParentCatalog;
      // The folder's entries have to be taken now: the next step reopens the root, and the browser
      // then lists that instead.
      addCatalogItems();
      return performNextStep();
    case kOpenParentCatalog:
      TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenParentCatalog => OpenRootParentCatalog)");
      // Folder positions count in the root's listing, so the root is opened again before the next
      // folder is chosen.
      m_step = kOpenRootParentCatalog;
      openRoot();
      return true;
    case kOpenRootParentCatalog: {
      CContentStoreItem* at = b ? b->GetItem(int32(m_catalogIndex)) : nullptr;
      if (at && at->IsFolder()) {
        TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenRootParentCatalog => OpenSubcatalog)");
        m_step = kOpenSubcatalog;
        openSubcatalog();
        return true;
      }
      const int32 next = nextFolder(int32(m_catalogIndex) + 1);
      if (next < 0) {
        // The root is listed, not a folder: the walk ends here (the
        // folder's entries were added already).
        TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenRootParentCatalog => Done)");
        m_step = kDone;
      } else {
        m_catalogIndex = next;
        TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (OpenRootParentCatalog => OpenRootParentCatalog)");
      }
      // This cannot loop for long: either m_step is kDone, or the index now stands on a folder
      // that the next pass opens.
      return performNextStep();
    }
    case kDone:
      TQ7_LOG(TQ7_LOG_DEBUG, "[BROWSER] performNextStep (Done)");
      setFastScrollFlag(true);
      setFilteringFlag(true);
      // Without a usable shop the chapters stay unsorted, which leaves the unnamed one from
      // refresh() at the end.
      if (ShopUsable()) sortChapters();
      loaded();
      return true;
    default:
      return false;
  }
}

void MapsModelImpl::NotifyComplete(int result, const tq7Api::IString* message) {
  // Copied before the base handler runs and set again after it, so the typed filter outlasts any
  // rebuilding of the rows.
  const tq7ApiImpl::TStringImpl filterText(m_filter.GetBuffer());
  // A released model passes the result to the base and touches no member afterwards.
  if (m_released) {
    GenericModelImpl::NotifyComplete(result, message);
    return;
  }
  GenericModelImpl::NotifyComplete(result, message);
  m_savedFilterText.Assign(filterText);
  if (filterText.GetLength() != 0) setFilter(filterText);
}

void MapsModelImpl::onAsyncOperationFailed(int32 code) {
  switch (m_step) {
    case kOpenContentStore:
      addChapter(u"", -1);
      if (m_delegate) m_delegate->didUpdateAllItems();
      // Back at kNone, refresh() is allowed to start over.
      m_step = kNone;
      break;
    case kOpenMapsCatalog:
      // Being set back one stage means the next performNextStep() opens the root again. The cases
      // below work the same way.
      m_step = kOpenContentStore;
      if (m_delegate) m_delegate->didUpdateAllItems();
      break;
    case kOpenSubcatalog:
      // m_catalogIndex is unchanged, so the next steps reopen the root and try the same folder
      // again. Code -15 leaves the step as it is, and the walk goes on as after a listed folder.
      if (code != -15) m_step = kOpenParentCatalog;
      break;
    case kOpenParentCatalog:
      m_step = kOpenContentStore;
      break;
    case kOpenRootParentCatalog:
      m_step = kOpenParentCatalog;
      break;
    default:
      break;
  }
}

ModelItem* MapsModelImpl::createExtrasItem(CContentStoreItem* element) {
  // The row keeps the filter state it was made under. A change of filter goes through refresh(),
  // which makes the rows anew.
  return new MapModelItem(element, m_statusFilter != 0);
}

// Files one entry under the first character of its name, so "France" goes to chapter "F", making
// the chapter when needed. Nulls, folders, ids outside a given new-map list and statuses outside
// the filter are skipped. The (chapter, row) pair put into added holds until rows are sorted or
// cleared.
void MapsModelImpl::addEntry(CContentStoreItem* item, std::vector<std::pair<int32, int32>>& added) {
  if (!item || item->IsFolder()) return;
  if (!m_newMapIds.empty() && !std::binary_search(m_newMapIds.begin(), m_newMapIds.end(), int64(item->GetId())))
    return;
  if (m_statusFilter != 0 && !InFilter(m_statusFilter, item->GetStatus())) return;
  const tq7PWString name = item->GetName();
  const wchar first[2] = {name.GetLength() ? name.GetString()[0] : wchar(0), 0};
  const tq7ApiImpl::TStringImpl title(first);
  int32 chapter = findChapter(title);
  if (chapter < 0) chapter = addChapterNamed(title, -1);
  // When no chapter could be made, the row goes into the last one there is.
  if (chapter < 0) chapter = int32(m_chapters.size()) - 1;
  addItem(chapter, createExtrasItem(item));
  added.push_back({chapter, int32(m_chapters[size_t(chapter)]->m_items.size()) - 1});
}

void MapsModelImpl::finishNewMapsPass(const std::vector<std::pair<int32, int32>>& added) {
  if (!m_newMapsPass) return;
  // Cleared before anything starts, so later listings of the same walk do not request the
  // downloads again.
  m_newMapsPass = false;
  tq7CommonUi::CTQ7CommonUiNetworkProvider* provider = ShopControllerImpl::NetworkProvider();
  const int32 state = provider ? provider->GetConnectionMethod() : 0;
  // State 1 downloads at once and state 2 asks first; any other state, or no provider, starts
  // nothing.
  if (state == 1) {
    for (const auto& p : added) m_chapters[size_t(p.first)]->m_items[size_t(p.second)]->download(0);
  } else if (state == 2 && !added.empty()) {
    // One question for all the new maps.
    if (mvc::DownloadOverMobileNetworkDialog* d = mvc::DownloadOverMobileNetworkDialog::create()) {
      d->setTargets(this, added);
      mvc::ControllerLauncher::Instance().Launch(d);
    }
  }
}

void MapsModelImpl::addCatalogItems() {
  CContentStoreBrowser* b = browser();
  if (!b) return;
  std::vector<std::pair<int32, int32>> added;
  const int32 count = b->GetItemCount();
  // Folders are passed over by addEntry(), so the root listing adds just the maps that stand
  // directly in it.
  for (int32 i = 0; i < count; ++i) addEntry(b->GetItem(i), added);
  finishNewMapsPass(added);
}

void MapsModelImpl::addListItems(CExtrasList* list) {
  if (!list) return;
  std::vector<std::pair<int32, int32>> added;
  for (int32 i = 0; i < list->Count(); ++i) addEntry(list->GetAt(i), added);
  finishNewMapsPass(added);
}

bool MapsModelImpl::hasContentImage(int32 chapter) {
  // The last chapter is the unnamed one that refresh() adds without a usable shop; it has an image
  // only while a filter text is saved.
  if (!ShopUsable() && chapter == getChaptersCount() - 1) return m_savedFilterText.GetLength() != 0;
  return true;
}

int32 MapsModelImpl::getItemActionsCount(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row && row->canRemove() ? 1 : 0;
}

tq7Api::IString* MapsModelImpl::getItemActionLabel(int32, int32, int32) {
  // m_text is shared with getFilterHint(), so the returned text lasts until the next call of
  // either.
  Localized(m_text, kTextDelete);
  return &m_text;
}

tq7Api::IString* MapsModelImpl::getFilterHint() {
  Localized(m_text, kTextFilterHint);
  return &m_text;
}

// ---- the screen ----

namespace mvc {

// Builds and registers the screen, or returns null when there is no model. A screen for new maps
// gets their ids in place of the filter bar. refresh() comes last because it reads those ids and
// reports its rows to the delegate.
MapsViewController* MapsViewController::make(const std::vector<int64>* newMaps) {
  GenericModelImpl* model = GenericControllerImpl::createModelForFeature(0);
  if (!model) return nullptr;
  MapsViewController* c = new MapsViewController();
  c->m_featureId = 0;
  c->setModel(model);
  if (newMaps) {
    static_cast<MapsModelImpl*>(model)->setNewMapIds(*newMaps);
  } else if (IGenericButtonsArray* bar = model->ensureButtons(c->m_filterButton)) {
    // The filter bar: its one button opens the filter menu (onPushButton).
    bar->addButton(new SortMenuButtonImpl());
  }
  c->createView();
  g_maps = c;
  static_cast<MapsModelImpl*>(model)->refresh();
  return c;
}

MapsViewController* MapsViewController::instance() { return g_maps ? g_maps : make(nullptr); }

MapsViewController* MapsViewController::existing() { return g_maps; }

MapsViewController* MapsViewController::openWithNewMaps(const std::vector<int64>& ids) {
  return g_maps ? g_maps : make(&ids);
}

MapsViewController::~MapsViewController() {
  // The check keeps another registered screen from being forgotten when this one goes.
  if (g_maps == this) g_maps = nullptr;
  if (m_filterMenu && isValidDisplayable(m_filterMenu)) m_filterMenu->closeView(false);
}

bool MapsViewController::SortMenuModel::initialize() {
  clear();
  Localized(m_title, kTextFilterTitle);
  addChapter(u"", -1);
  const bool usable = ShopUsable();
  // Pairs of text id and filter value for InFilter(). Without the shop, values 2 and 3 are left
  // out, so row 2 then carries value 4: a row's position and its value are different things.
  const int32 rows[5][2] = {{789, 0}, {790, 1}, {791, 2}, {792, 3}, {793, 4}};
  for (const auto& r : rows) {
    if (!usable && (r[1] == 2 || r[1] == 3)) continue;
    tq7ApiImpl::TStringImpl text;
    Localized(text, r[0]);
    addItem(0, new SortMenuModelItem(text, r[1], false));
  }
  return true;
}

bool MapsViewController::SortMenuModel::isChecked(int32, int32 item) {
  MapsViewController* c = MapsViewController::existing();
  // Compares row positions, matching what onSortMenuItemChosen() stores.
  return c && item == c->m_selectedFilterRow;
}

void MapsViewController::openFilterMenu() {
  // Works as a toggle: with a menu held, the call closes it if it is still valid and forgets it,
  // and the next call opens a new one.
  if (m_filterMenu) {
    if (isValidDisplayable(m_filterMenu)) m_filterMenu->closeView(true);
    m_filterMenu = nullptr;
    return;
  }
  // (The menu initializes its model.)
  SortMenuModel* model = new SortMenuModel();
  m_filterMenu = SortMenuControllerImpl::create(this, model);
}

void MapsViewController::onSortMenuItemChosen(int32 chapter, int32 item, SortMenuModelImpl* model) {
  if (!model || item == m_selectedFilterRow || !maps()) return;
  auto* row = static_cast<SimpleModelItem*>(model->getItem(chapter, item));
  if (!row) return;
  // The filter comes from the row's value, since positions shift when rows are left out. Setting
  // it also refreshes the list.
  maps()->setStatusFilter(row->getValue());
  m_selectedFilterRow = item;
}

bool MapsViewController::onHardwareButtonPressed(int32 button) {
  // Button 1 is consumed even with the menu open. Button 0 is consumed only when it closes the
  // menu, and otherwise stays free for the caller to handle.
  if (button == 1) {
    if (!m_filterMenu) openFilterMenu();
    return true;
  }
  if (button == 0 && m_filterMenu) {
    openFilterMenu();
    return true;
  }
  return false;
}

void MapsViewController::didUpdateItem(int32 chapter, int32 item) {
  // Under a filter, a new status can move a row out of the list: going from 1 to 5 leaves filter
  // 1. The whole list is therefore rebuilt instead of one row redrawn.
  if (maps() && maps()->getStatusFilter() != 0) {
    maps()->refresh();
    didUpdateAllItems();
    return;
  }
  GenericControllerImpl::didUpdateItem(chapter, item);
}

}  // namespace mvc
