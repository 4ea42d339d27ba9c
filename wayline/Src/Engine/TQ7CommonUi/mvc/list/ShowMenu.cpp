/*
 * Builds the show menu's three chapters from the settings store, the online overlays and the POI
 * categories, and turns taps into changes of them. A tap runs from ShowController::didTapItem to
 * ShowModel::setChecked, which writes the change and tells the delegate which rows to redraw.
 * Check marks are worked out from the stored state when asked for, except the "all categories"
 * mark, which is held in m_allChecked and has to be kept in step with the single categories. The
 * controller registers with the overlays and shop controllers after its model exists and leaves
 * both on closing and on destruction.
 */
#include "Engine/TQ7CommonUi/mvc/list/ShowMenu.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"

#include <LandmarkApi.h>
#include <MarkerOverlayApi.h>
#include <OnlineOverlaysApi.h>
#include <ServicesManager.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/StringRes/CommonUiAccessors.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/overlays/OverlaysControllerImpl.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace mvc {

namespace {

CNavInstructionsRenderer* Renderer() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}


// The screen controller's store, once it started.
tq7Api::ITQ7CommonUiSettings* Settings() { return GetCommonUiSettingsStore(); }

// Unreadable bool settings read as the fallback.
bool ReadBool(int32 id, bool fallback) {
  tq7Api::ITQ7CommonUiSettings* s = Settings();
  bool value = fallback;
  // Returns the fallback itself, so whatever a failed GetBool left in value is not used.
  if (!s || !s->GetBool(id, value)) return fallback;
  return value;
}

tq7Api::ITQ7PoiCategories* PoiCategories() {
  tq7Api::ITQ7CommonUiSettings* s = Settings();
  tq7Api::ITQ7PoiCategories* set = nullptr;
  if (!s || !s->GetPoiCategories(ShowModel::kShowPois, set)) return nullptr;
  return set;
}

// A missing set counts as zero, which is why the loops in setChecked and allPOIChecked can use
// m_poiCategories without a null check of their own.
int32 CategoryCount(tq7Api::ITQ7PoiCategories* set) {
  const tq7Api::IList<tq7Api::ILandmarkCategory>* list = set ? set->GetCategories() : nullptr;
  return list ? list->Count() : 0;
}

void SavePoiCategories() {
  if (tq7Api::ITQ7CommonUiSettings* s = Settings()) s->SavePoiCategories(ShowModel::kShowPois);
}

void AssignText(tq7ApiImpl::TStringImpl& out, int32 id) {
  const tq7PWString text = GetLocalizedString(id);
  out.Assign(text.GetString(), int32(text.GetLength()));
}

}  // namespace

// ---- rows ----

ShowSettingItem::ShowSettingItem(int32 textId, int32 iconId, int32 setting) : SimpleModelItem(nullptr, iconId), m_setting(setting) {
  AssignText(m_simpleText, textId);
}

bool ShowSettingItem::isChecked() { return ReadBool(m_setting, false); }

bool ShowSettingItem::toggle() {
  tq7Api::ITQ7CommonUiSettings* s = Settings();
  return s && s->SetBool(m_setting, !isChecked());
}

OverlayModelItem::OverlayModelItem(tq7Api::IMarkerOverlayInfo* overlay) : m_overlay(overlay) {
  // The overlay's name as the online list gives it.
  if (auto* info = dynamic_cast<CMarkerOverlayInfo*>(overlay)) {
    info->GetName(m_simpleText);
    m_name = tq7PWString(m_simpleText.GetBuffer(), uint32(m_simpleText.GetLength()));
  }
}

uint32* OverlayModelItem::getContentImage(tq7Api::IBitmap& bitmap) {
  auto* info = dynamic_cast<CMarkerOverlayInfo*>(m_overlay);
  tq7Api::IMarkerIcon* icon = info ? info->GetIcon() : nullptr;
  return icon ? drawRenderable(icon, bitmap) : nullptr;
}

bool OverlayModelItem::isChecked() {
  OverlaysController* overlays = OverlaysController::Instance();
  return m_overlay && overlays && overlays->isOverlayVisible(m_overlay);
}

// The second isChecked call reads the state after the switch, so only a safety overlay that has
// just become visible goes on to the refresh. Without a renderer or network provider the refresh
// is skipped, as it is when offline.
void OverlayModelItem::toggle() {
  OverlaysController* overlays = OverlaysController::Instance();
  if (!m_overlay || !overlays) return;
  overlays->setOverlayVisible(m_overlay, !isChecked());
  if (m_overlay->GetId() != ShowModel::kSafetyOverlay || !isChecked()) return;
  CNavInstructionsRenderer* r = Renderer();
  if (r && r->GetNetworkProvider() && r->GetNetworkProvider()->IsConnected())
    overlays->refreshSafetyOverlay(m_overlay);
}

ShowModel::ShowModelItem::ShowModelItem(int32 categoryId, int32 index, const tq7Api::IString& name)
    : m_categoryId(categoryId), m_index(index) {
  m_simpleText.Assign(name);
}

// Looks the category up by position at each call instead of keeping a pointer into the set. The
// index is checked against the present count, as the set may differ from the one the row was built
// from.
const tq7Api::ILandmarkCategory* ShowModel::ShowModelItem::getCategoryItem() {
  TQ7_LOG(TQ7_LOG_ERROR, "################### Category Item %d", m_index);
  tq7Api::ITQ7PoiCategories* set = PoiCategories();
  const tq7Api::IList<tq7Api::ILandmarkCategory>* list = set ? set->GetCategories() : nullptr;
  const tq7Api::ILandmarkCategory* category =
      list && m_index >= 0 && m_index < list->Count() ? list->GetAt(m_index) : nullptr;
  TQ7_ASSERT_TEXT(category, "category");
  return category;
}

uint32* ShowModel::ShowModelItem::getContentImage(tq7Api::IBitmap& bitmap) {
  const tq7Api::ILandmarkCategory* category = getCategoryItem();
  if (!category) return nullptr;
  return drawIcon(const_cast<tq7Api::IIcon*>(category->GetIcon()), bitmap);
}

// ---- model ----

ShowModel::ShowModel() {
  setTitle(GetLocalizedString(kTitle).GetString());
  // Has to come before allPOIChecked, which reads this member. A null or empty set gives true
  // there.
  m_poiCategories = PoiCategories();
  m_allChecked = allPOIChecked();
}

bool ShowModel::initialize() {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~initialize show model");
  reload();
  return true;
}

// The chapters must be added in this order, because getStatusImage, isChecked and setChecked
// select by the numbers 0, 1 and 2. The delegate is not told here; onOverlaysUpdated does that
// once the list is complete.
void ShowModel::reload() {
  clear();
  tq7ApiImpl::TStringImpl title;
  AssignText(title, kLayersChapter);
  const int32 layers = addChapterNamed(title, -1);
  addItem(layers, new ShowTrafficItem());
  addItem(layers, new ShowBuildingsItem());
  const bool safety = ReadBool(kSafetyInstalled, true);
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::IOnlineMarkerOverlays* online = manager ? manager->GetOnlineMarkerOverlays() : nullptr;
  const int32 overlays = online ? online->GetOverlayCount() : 0;
  for (int32 i = 0; i < overlays; ++i) {
    tq7Api::IMarkerOverlayInfo* overlay = online->GetOverlayInfo(i);
    // A skipped overlay adds no row, so row numbers differ from overlay indexes: if overlay 0 is
    // skipped, overlay 1 lands in row 2, after traffic and buildings. Each row therefore carries
    // its own overlay pointer.
    if (!overlay || overlay->GetId() == kHiddenOverlay) continue;
    if (overlay->GetId() == kSafetyOverlay && !safety) continue;
    addItem(layers, new OverlayModelItem(overlay));
  }
  addItem(layers, new ShowFavoritesItem());

  AssignText(title, kStylesChapter);
  const int32 styles = addChapterNamed(title, -1);
  tq7ApiImpl::TStringImpl text;
  AssignText(text, kStyle0Text);
  // A style's row number is also the value stored under kMapStyle: tapping the second row writes
  // 1. Reordering these rows would change what the stored values mean.
  addItem(styles, new SimpleModelItem(&text, kStyle0Icon));
  AssignText(text, kStyle1Text);
  addItem(styles, new SimpleModelItem(&text, kStyle1Icon));

  AssignText(title, kCategoriesChapter);
  const int32 categories = addChapterNamed(title, -1);
  AssignText(text, kAllCategoriesText);
  auto* all = new SimpleModelItem(&text);
  all->setLastFlag(true);
  addItem(categories, all);
  // Fetched again so that the rows built below and the later visibility calls work on the same
  // set.
  m_poiCategories = PoiCategories();
  const tq7Api::IList<tq7Api::ILandmarkCategory>* list = m_poiCategories ? m_poiCategories->GetCategories() : nullptr;
  for (int32 i = 0; list && i < list->Count(); ++i) {
    const tq7Api::ILandmarkCategory* category = list->GetAt(i);
    if (!category) continue;
    addItem(categories, new ShowModelItem(int32(category->GetId()), i, category->GetName()));
  }
}

bool ShowModel::mapStyleIs(int32 style) {
  tq7Api::ITQ7CommonUiSettings* s = Settings();
  int32 value = -1;
  // An unreadable style checks neither row.
  return s && s->GetInt(kMapStyle, value) && value == style;
}

bool ShowModel::categoryShown(int32 c) {
  if (m_poiCategories && m_poiCategories->IsVisible(c)) return true;
  if (m_allChecked) {
    // Cleared before the delegate is told, so a redraw started from within that call finds "all"
    // unchecked and does not enter this branch again.
    m_allChecked = false;
    tell(2, 0);
  }
  return false;
}

void ShowModel::dropStatusImage(int32 chapter, int32 item) {
  if (ModelItem* row = getItem(chapter, item)) row->releaseStatusImage();
}

void ShowModel::tell(int32 chapter, int32 item) {
  if (GenericModelDelegate* d = getDelegate()) d->didUpdateItem(chapter, item);
}

// Null means no mark. Chapters 1 and 2 derive the mark from the present state at each call; in
// chapter 2 row 0 is "all" and row 3 asks for category 2.
uint32* ShowModel::getStatusImage(int32 chapter, int32 item, int32 width, int32 height) {
  switch (chapter) {
    case 0:
      return GenericModelImpl::getStatusImage(chapter, item, width, height);
    case 1:
      return (item == 0 || item == 1) && mapStyleIs(item) ? RenderIconToBitmap(ModelItem::kCheckedIconId, width, height)
                                                          : nullptr;
    case 2:
      if (item == 0) return m_allChecked ? RenderIconToBitmap(ModelItem::kCheckedIconId, width, height) : nullptr;
      if (item > 0 && categoryShown(item - 1)) return RenderIconToBitmap(ModelItem::kCheckedIconId, width, height);
      return nullptr;
    default:
      return nullptr;
  }
}

bool ShowModel::isChecked(int32 chapter, int32 item) {
  switch (chapter) {
    case 0: {
      ModelItem* row = getItem(chapter, item);
      return row && row->isChecked();
    }
    case 1:
      return (item == 0 || item == 1) && mapStyleIs(item);
    case 2:
      if (item == 0) return m_allChecked;
      return item > 0 && categoryShown(item - 1);
    default:
      return false;
  }
}

// Takes no target state: in chapters 0 and 2 it flips the row, in chapter 1 it selects it.
void ShowModel::setChecked(int32 chapter, int32 item) {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~ setChecked chapter = %d, item = %d", chapter, item);
  if (chapter == 0) {
    ModelItem* row = getItem(chapter, item);
    if (!row) return;
    const bool was = row->isChecked();
    // Rows are told apart by type, so a new kind of switchable row needs its own branch here.
    if (auto* setting = dynamic_cast<ShowSettingItem*>(row))
      setting->toggle();
    else if (auto* overlay = dynamic_cast<OverlayModelItem*>(row))
      overlay->toggle();
    row->releaseStatusImage();
    // Compares the state before and after, so a refused write causes no row update.
    if (row->isChecked() != was) tell(0, item);
  } else if (chapter == 1) {
    if (item != 0 && item != 1) return;
    if (!mapStyleIs(item))
      if (tq7Api::ITQ7CommonUiSettings* s = Settings()) s->SetInt(kMapStyle, item);
    // Both rows are refreshed because choosing one style unchecks the other.
    dropStatusImage(1, 0);
    dropStatusImage(1, 1);
    tell(1, 0);
    tell(1, 1);
  } else if (chapter == 2 && item == 0) {
    const bool old = m_allChecked;
    m_allChecked = !old;
    const int32 count = CategoryCount(m_poiCategories);
    for (int32 c = 0; c < count; ++c) {
      // All categories get the new "all" state: with three categories and "all" off, each is made
      // visible, rows 1 to 3 are updated, and the set is saved once after the loop.
      m_poiCategories->SetVisible(!old, c);
      dropStatusImage(2, c + 1);
      tell(2, c + 1);
    }
    SavePoiCategories();
    dropStatusImage(2, 0);
    tell(2, 0);
  } else if (chapter == 2 && item > 0) {
    const int32 c = item - 1;
    // With four categories the last valid row is 4; row 5 gives c = 4 and is ignored.
    if (!m_poiCategories || c >= CategoryCount(m_poiCategories)) return;
    const bool shown = m_poiCategories->IsVisible(c);
    if (!shown && m_allChecked) {
      m_allChecked = false;
      tell(2, 0);
    }
    m_poiCategories->SetVisible(!shown, c);
    tell(2, item);
    SavePoiCategories();
    // Worked out again after the change: showing the last hidden category turns "all" on, and
    // hiding one turns it off. If a redraw during tell has already cleared the flag through
    // categoryShown, the values agree and row 0 is not updated twice.
    const bool all = allPOIChecked();
    if (all != m_allChecked) {
      m_allChecked = all;
      dropStatusImage(2, 0);
      tell(2, 0);
    }
  }
}

// Stops at the first hidden category.
bool ShowModel::allPOIChecked() {
  const int32 count = CategoryCount(m_poiCategories);
  for (int32 c = 0; c < count; ++c) {
    if (!m_poiCategories->IsVisible(c)) {
      TQ7_LOG(TQ7_LOG_DEBUG, "~~~~~ all categories [category %d] is not checked", c);
      return false;
    }
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~~~  all categories are checked ~~~~");
  return true;
}

// ---- controller ----

ShowController::ShowController() : GenericControllerImpl(nullptr) {
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~create show controller");
}

ShowController::~ShowController() { leaveObservers(); }

ShowController* ShowController::create() {
  // The online overlays' controller is made on first use.
  if (!OverlaysController::Instance()) OverlaysControllerImpl::Instance();
  ShowController* controller = new ShowController();
  // Registration waits until init has succeeded, so observer notices go only to a controller that
  // has its model.
  if (!controller->init(kFeature)) {
    controller->destroyNow();
    return nullptr;
  }
  if (OverlaysController* overlays = OverlaysController::Instance()) overlays->addUpdateObserver(controller);
  // Uses existing() so that opening the menu does not create a shop; without one no shop notices
  // arrive.
  if (ShopController* shop = ShopController::existing()) shop->addObserver(controller);
  return controller;
}

bool ShowController::init(mvc::FeatureID featureId) {
  if (featureId != kFeature) return GenericControllerImpl::init(featureId);
  return initWithModel(featureId, new ShowModel());
}

// Runs on closing and again in the destructor, so a controller destroyed without being closed does
// not stay registered as a dangling observer.
void ShowController::leaveObservers() {
  if (ShopController* shop = ShopController::existing()) shop->removeObserver(this);
  if (OverlaysController* overlays = OverlaysController::Instance()) overlays->removeUpdateObserver(this);
}

void ShowController::didTapItem(int32 chapter, int32 item) {
  if (chapter >= 0 && chapter <= 2 && m_model) m_model->setChecked(chapter, item);
}

void ShowController::notifyCloseView() {
  leaveObservers();
  GenericControllerImpl::notifyCloseView();
}

// Overlay rows hold pointers they do not own, so a changed overlay list means building the rows
// again before the view is told to read them.
void ShowController::onOverlaysUpdated() {
  if (!m_model) return;
  m_model->reload();
  if (GenericModelDelegate* d = m_model->getDelegate()) d->didUpdateAllItems();
}

bool ShowController::onShopContentChanged() {
  if (m_model)
    if (GenericModelDelegate* d = m_model->getDelegate()) d->didUpdateAllItems();
  // True keeps this controller registered; false would leave the observers.
  return true;
}

}  // namespace mvc
