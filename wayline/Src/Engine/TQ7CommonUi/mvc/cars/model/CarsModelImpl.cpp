/*
 * Feeds the car-model list from the content manager and keeps the current cars screen in g_cars,
 * which instance() fills on demand and existing() only looks up.
 */
#include "Engine/TQ7CommonUi/mvc/cars/model/CarsModelImpl.h"

#include "Engine/Extras/ContentManager.h"
#include "Engine/Extras/ContentStoreItem.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Platform/StrOps.h"

namespace {

mvc::CarsControllerImpl* g_cars = nullptr;

}  // namespace

CarsModelItem::CarsModelItem(CContentStoreItem* item) : ExtrasModelItem(item) { m_sortText.Assign(u"", 0); }

bool CarsModelItem::isChecked() {
  return ContentChoiceModelImpl::StoredIs(CarsModelImpl::kCarSetting, ContentChoiceModelImpl::Identifier(getExtrasItem()));
}

bool CarsModelItem::remove() {
  const bool removed = ExtrasModelItem::remove();
  // The base class has already done the deletion at this point; false here only tells the caller
  // that the row is to stay.
  ShopController* shop = ShopController::existing();
  return shop && shop->isConnected() ? false : removed;
}

CExtrasList* CarsModelImpl::installedList() {
  ExtrasDownloadManager* extras = ExtrasDownloadManager::Instance();
  CContentManager* content = extras ? extras->GetContentManager() : nullptr;
  return content ? content->GetCarModelsList() : nullptr;
}

namespace mvc {

CarsControllerImpl* CarsControllerImpl::instance() {
  // A screen whose view has closed (its model gone, its deletion still
  // pending, e.g. across an engine restart) is not handed out again.
  if (g_cars && g_cars->choices()) return g_cars;
  CarsControllerImpl* c = new CarsControllerImpl();
  // Set before open() so that existing() already finds the screen while it is opening; a failed
  // open takes it back.
  g_cars = c;
  if (!c->open(kFeature)) {
    g_cars = nullptr;
    delete c;
    return nullptr;
  }
  return c;
}

CarsControllerImpl* CarsControllerImpl::existing() { return g_cars; }

CarsControllerImpl::~CarsControllerImpl() {
  // A closed screen may be deleted after its successor was made; it must not clear the successor's
  // pointer.
  if (g_cars == this) g_cars = nullptr;
}

}  // namespace mvc
