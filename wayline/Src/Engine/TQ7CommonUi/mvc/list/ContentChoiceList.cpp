/*
 * Lists the content items of one kind, stores the chosen one as a setting and runs the screen
 * around that list. refresh puts in the installed items and, without a filter, starts a walk
 * through the content store; performNextStep advances it one stage per call until the catalogue
 * rows replace the installed ones. m_step holds the position of the walk, and m_statusFilter
 * decides in addEntry which items become rows. The controller turns the filter menu and taps into
 * calls on the model, which reports changes back through its delegate.
 */
#include "Engine/TQ7CommonUi/mvc/list/ContentChoiceList.h"

#include <TQ7CommonUiSettings.h>

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/TQ7CommonUi/mvc/list/ExtrasModelItem.h"
#include "Engine/TQ7CommonUi/AsyncCallRunner.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/SimpleModelItem.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"

namespace {

bool ShopUsable() {
  ShopController* shop = ShopController::existing();
  return shop && shop->isConnected();
}

void Localized(tq7ApiImpl::TStringImpl& out, int32 id) {
  const tq7PWString t = GetLocalizedString(id);
  out.Assign(t.GetString(), int32(t.GetLength()));
}

}  // namespace

ContentChoiceModelImpl::ContentChoiceModelImpl(int32 kind, int32 settingKey, int32 titleId)
    : m_kind(kind), m_settingKey(settingKey), m_titleId(titleId) {}

bool ContentChoiceModelImpl::initialize() {
  if (!GenericModelImpl::initialize()) return false;
  // Registered only once the base class is ready, since from here on download notices can arrive
  // and look for rows.
  ExtrasDownloadManager::Instance()->AddDownlodListener(this);
  Localized(m_title, m_titleId);
  return true;
}

tq7PWString ContentChoiceModelImpl::Stored(int32 key) {
  tq7ApiImpl::TStringImpl text;
  if (tq7Api::ITQ7CommonUiSettings* store = mvc::GetSettingsStore()) store->GetString(key, text);
  return tq7PWString(text.GetBuffer(), uint32(text.GetLength()));
}

bool ContentChoiceModelImpl::StoredIs(int32 key, const tq7PWString& value) {
  const tq7PWString stored = Stored(key);
  // An empty text on either side never matches. Otherwise an unset setting would equal the empty
  // identifier of a row without a file.
  return stored.GetLength() != 0 && value.GetLength() != 0 && TQ7StrICmp(stored.GetString(), value.GetString()) == 0;
}

tq7PWString ContentChoiceModelImpl::Identifier(CContentStoreItem* item) {
  return item ? item->GetFilePath() : tq7PWString();
}

void ContentChoiceModelImpl::setStatusFilter(int32 filter) {
  if (filter == m_statusFilter) return;
  m_statusFilter = filter;
  refresh();
}

void ContentChoiceModelImpl::refresh() {
  clearRows();
  addInstalledItems();
  // The installed rows are already in place, so the list has content while the catalogue is being
  // fetched. With the filter on they are all that is wanted, and no walk starts.
  if (m_statusFilter == 0) startBrowsing();
  if (m_delegate) m_delegate->didUpdateAllItems();
}

void ContentChoiceModelImpl::addInstalledItems() {
  m_chapterTitle.Assign(GetSharedEmptyString());
  // The title doubles as the key by which addEntry finds this chapter and the catalogue step
  // removes it, so it must not change in between.
  addChapterNamed(m_chapterTitle, -1);
  addListItems(installedList());
  rowsAdded();
}

void ContentChoiceModelImpl::startBrowsing() {
  // A walk under way is left alone; starting over would launch a second operation beside the
  // pending one.
  if (!browsingIdle()) return;
  m_step = kStart;
  // When the shop is not usable the step stays at kStart, which counts as idle, so a later refresh
  // tries again.
  if (ShopUsable()) {
    performNextStep();
    return;
  }
  // Offline: the installed rows and an empty chapter (the list's note that
  // the shop cannot be reached).
  addChapter(u"", -1);
}

// Advances the walk by one stage. From 0 it opens the store and stands at 1, from 1 it requests
// the catalogue and stands at 2, and from 2 it builds the rows and stands at 3. The step therefore
// names what was last asked for.
bool ContentChoiceModelImpl::performNextStep() {
  switch (m_step) {
    case kStart: {
      // The step moves before the call is queued, so an operation that ends or fails early already
      // finds the new position.
      m_step = kStoreOpened;
      AsyncCall* call = new OpenContentStoreCall(this);
      setAsyncCall(call);
      AsyncCallRunner::Instance()->AddCall(call);
      return true;
    }
    case kStoreOpened: {
      m_step = kCatalogRequested;
      openCatalogAsync(0, m_kind);
      return true;
    }
    case kCatalogRequested:
      // The installed rows go first, because addEntry does not look for duplicates and an
      // installed item found in the catalogue would be listed twice.
      removeChapter(m_chapterTitle);
      addCatalogItems();
      // This is the second rowsAdded of the same load. Rows that a model added to the removed
      // chapter have to be put in again, while rows it keeps elsewhere are still there.
      rowsAdded();
      if (m_delegate) m_delegate->didUpdateAllItems();
      m_step = kDone;
      return true;
    case kDone:
      if (m_delegate) m_delegate->didUpdateAllItems();
      return true;
    default:
      return false;
  }
}

void ContentChoiceModelImpl::onOperationFailed() {
  // Stepping back makes the next performNextStep repeat the failed stage: a failed catalogue
  // request goes from 2 to 1, and the catalogue is requested again without opening the store anew.
  if (m_step == kCatalogRequested)
    m_step = kStoreOpened;
  else if (m_step == kStoreOpened)
    m_step = kStart;
}

void ContentChoiceModelImpl::OnItemDownloadCompleted(tq7Api::TExtrasType type, tq7Api::TLargeInteger id, int32) {
  if (!acceptsExtrasType(type)) return;
  // An item without a row matters only while the filter is on: it may just have become installed
  // and now belong in the list, so the list is rebuilt. Unfiltered, a missing row is ignored.
  if (!updateItemByExtrasId(id, true) && m_statusFilter != 0) refresh();
}

void ContentChoiceModelImpl::OnItemStatusChanged(tq7Api::TExtrasType type, tq7Api::TLargeInteger id) {
  if (!acceptsExtrasType(type)) return;
  if (!updateItemByExtrasId(id, true) && m_statusFilter != 0) refresh();
}

void ContentChoiceModelImpl::addEntry(CContentStoreItem* item) {
  // Folders, missing items and other kinds are dropped here, so both callers can pass on whatever
  // their source holds.
  if (!item || item->IsFolder() || item->GetType() != m_kind) return;
  // Filter 1 lets through only items of status 1; with filter 0 the status does not matter.
  if (m_statusFilter == 1 && item->GetStatus() != 1) return;
  int32 chapter = findChapter(m_chapterTitle);
  if (chapter < 0) chapter = addChapterNamed(m_chapterTitle, -1);
  if (chapter < 0) return;
  addItem(chapter, createExtrasItem(item));
}

void ContentChoiceModelImpl::addCatalogItems() {
  CContentStore* store = AsyncCallRunner::ContentStore();
  CContentStoreBrowser* b = store ? store->GetBrowser() : nullptr;
  // The chapter is made before the browser is tested, so it exists for rowsAdded even when the
  // catalogue yields nothing.
  if (findChapter(m_chapterTitle) < 0) addChapterNamed(m_chapterTitle, -1);
  if (!b) return;
  for (int32 i = 0; i < b->GetItemCount(); ++i) addEntry(b->GetItem(i));
}

void ContentChoiceModelImpl::addListItems(CExtrasList* list) {
  TQ7_ASSERT_TEXT(list != nullptr, "list != NULL");
  if (!list) return;
  for (int32 i = 0; i < list->Count(); ++i) addEntry(list->GetAt(i));
}

bool ContentChoiceModelImpl::isChecked(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  return row && row->isChecked();
}

int32 ContentChoiceModelImpl::getItemActionsCount(int32 chapter, int32 item) {
  ModelItem* row = getItem(chapter, item);
  // The checked row offers no deletion, since its content is the one in use by the setting.
  if (!row || row->isChecked() || offersNoAction(row)) return 0;
  return row->canRemove() ? 1 : 0;
}

tq7Api::IString* ContentChoiceModelImpl::getItemActionLabel(int32, int32, int32) {
  // The label is written into a member shared by all rows, so the returned pointer stays valid as
  // long as the model but its text is rewritten on each call.
  Localized(m_text, kTextDelete);
  return &m_text;
}

bool ContentChoiceModelImpl::valueOf(ModelItem* row, tq7PWString& value) {
  // A row of another type fails the cast and cannot be chosen here; a model with rows of its own
  // has to override this method to give them a value.
  ExtrasModelItem* extras = dynamic_cast<ExtrasModelItem*>(row);
  CContentStoreItem* content = extras ? extras->getExtrasItem() : nullptr;
  if (!content || !content->IsInstalled()) return false;
  value = Identifier(content);
  return value.GetLength() != 0;
}

void ContentChoiceModelImpl::selectItem(int32 chapter, int32 item) {
  ModelItem* chosen = getItem(chapter, item);
  if (!chosen) return;
  int32 checkedChapter = -1, checkedItem = -1;
  // The old choice is looked up before the setting is written, because a check that follows the
  // setting would have moved by then. Only the first checked row is taken.
  for (ItemIterator it = beginItems(); !it.atEnd(); ++it) {
    if ((*it)->isChecked()) {
      checkedChapter = it.chapter();
      checkedItem = it.item();
      break;
    }
  }
  tq7PWString value;
  // A row without a value leaves the setting and both checks as they were.
  if (!valueOf(chosen, value)) return;
  tq7Api::ITQ7CommonUiSettings* store = mvc::GetSettingsStore();
  if (!store) return;
  store->SetString(m_settingKey, tq7ApiImpl::TStringImpl(value.GetString()));
  if (checkedChapter >= 0) {
    if (ModelItem* before = getItem(checkedChapter, checkedItem)) before->releaseStatusImage();
    if (m_delegate) m_delegate->didUpdateItem(checkedChapter, checkedItem);
  }
  chosen->releaseStatusImage();
  if (m_delegate) m_delegate->didUpdateItem(chapter, item);
}

// ---- the screen ----

namespace mvc {

bool ContentChoiceControllerImpl::open(FeatureID feature) {
  GenericModelImpl* model = createModelForFeature(feature);
  if (!model) return false;
  m_featureId = feature;
  setModel(model);
  // The filter bar: its one button opens the filter menu (onPushButton).
  if (IGenericButtonsArray* bar = model->ensureButtons(m_filterButton)) bar->addButton(new SortMenuButtonImpl());
  // The view is created before the rows are loaded, so the notice sent by refresh finds it. The
  // model must be bound earlier still, since choices() reads it.
  createView();
  choices()->refresh();
  return true;
}

ContentChoiceControllerImpl::~ContentChoiceControllerImpl() {
  // The menu's model points back to this controller, so an open menu is closed along with it. The
  // validity test covers a menu that is already gone.
  if (m_filterMenu && isValidDisplayable(m_filterMenu)) m_filterMenu->closeView(false);
}

bool ContentChoiceControllerImpl::FilterMenuModel::initialize() {
  // Clearing first keeps a repeated initialize from doubling the two rows.
  clear();
  Localized(m_title, kTextFilterTitle);
  addChapter(u"", -1);
  // The second number is the row's value and becomes the status filter: choosing row 1 leads to
  // setStatusFilter(1). The check mark goes by row position instead.
  static const int32 kRows[2][2] = {{kTextAll, 0}, {kTextInstalled, 1}};
  for (const auto& r : kRows) {
    tq7ApiImpl::TStringImpl text;
    Localized(text, r[0]);
    addItem(0, new SortMenuModelItem(text, r[1], false));
  }
  return true;
}

bool ContentChoiceControllerImpl::FilterMenuModel::isChecked(int32, int32 item) {
  return m_owner && isValidDisplayable(m_owner) && item == m_owner->m_selectedFilterRow;
}

void ContentChoiceControllerImpl::openFilterMenu() {
  // Works as a switch: with a menu known, the call closes it and forgets it, and the next call
  // makes a new one.
  if (m_filterMenu) {
    if (isValidDisplayable(m_filterMenu)) m_filterMenu->closeView(true);
    m_filterMenu = nullptr;
    return;
  }
  m_filterMenu = SortMenuControllerImpl::create(this, makeFilterMenu());
}

void ContentChoiceControllerImpl::onFilterChosen(int32 chapter, int32 item, SortMenuModelImpl* model) {
  // Choosing the row that is already checked changes nothing and causes no reload.
  if (!model || item == m_selectedFilterRow || !choices()) return;
  auto* row = static_cast<SimpleModelItem*>(model->getItem(chapter, item));
  if (!row) return;
  choices()->setStatusFilter(row->getValue());
  m_selectedFilterRow = item;
}

bool ContentChoiceControllerImpl::onHardwareButtonPressed(int32 button) {
  if (button == 1) {
    if (!m_filterMenu) openFilterMenu();
    return true;
  }
  // Button 0 is taken only while the menu is open, and then closes just the menu. Otherwise false
  // is returned and the press is left to the caller. Button 1 above opens the menu but never
  // closes it.
  if (button == 0 && m_filterMenu) {
    openFilterMenu();
    return true;
  }
  return false;
}

void ContentChoiceControllerImpl::onTap(int32 chapter, int32 item) {
  GenericControllerImpl::didTapItem(chapter, item);
  // Tap kind 0 is the choosing tap, so the screen closes after the base class has handled it.
  // Other kinds leave the screen open, for example to follow a download.
  if (m_model && m_model->getItemTapKind(chapter, item) == 0) closeView(true);
}

void ContentChoiceControllerImpl::didUpdateItem(int32 chapter, int32 item) {
  // With a filter on, a changed item may no longer belong in the list, so redrawing one row is not
  // enough. refresh reports through didUpdateAllItems, so it does not lead back here.
  if (choices() && choices()->getStatusFilter() != 0) {
    choices()->refresh();
    return;
  }
  GenericControllerImpl::didUpdateItem(chapter, item);
}

}  // namespace mvc
