/*
 * Fills a list with the entries of one root catalogue. The model registers itself with the shop's
 * progress listener and asks the content browser; the answer returns through that listener to
 * fillCatalog, which rebuilds the rows and tells the delegate. The listener's running state keeps
 * refresh from sending a second request.
 */
#include "Engine/TQ7CommonUi/mvc/shop/OnlineCatalog.h"

#include <ServicesManager.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/ContentStoreModelItem.h"
#include "Platform/Logger.h"

OnlineCatalogModel* OnlineCatalogModel::create(ShopControllerImpl::ProgressListener* listener) {
  OnlineCatalogModel* model = new OnlineCatalogModel(listener);
  if (!model->initialize()) {
    model->release();
    return nullptr;
  }
  return model;
}

OnlineCatalogModel::OnlineCatalogModel(ShopControllerImpl::ProgressListener* listener) : m_listener(listener) {
  tq7Api::IServicesManager* services = tq7Api::IServicesManager::ServicesManager(true);
  CContentManager* content =
      services ? static_cast<tq7Api::CServicesManager*>(services)->GetContentManager(false) : nullptr;
  // Stays null when a service is missing; initialize then fails and create returns null.
  m_browser = content ? content->GetBrowser() : nullptr;
  if (m_listener) m_listener->catalogListener = this;
}

OnlineCatalogModel::~OnlineCatalogModel() {
  if (m_listener) {
    // Unhooked before the cancel, so that a completion reported meanwhile cannot reach a model
    // being destroyed.
    m_listener->catalogListener = nullptr;
    if (m_browser) m_browser->Cancel(m_listener);
  }
}

bool OnlineCatalogModel::initialize() {
  if (!GenericModelImpl::initialize()) return false;
  if (!m_browser || !m_listener) return false;
  const tq7PWString title = GetLocalizedString(kTextTitle);
  setTitle(title.GetString());
  request();
  return true;
}

void OnlineCatalogModel::request() {
  const int32 code = m_browser->OpenRootCatalog(kCatalogId, m_listener);
  // Code 0 means the answer follows through the listener; any other code is final and is handled
  // at once, which empties the list.
  if (code == 0)
    m_listener->state = ShopControllerImpl::kRunning;
  else
    fillCatalog(code);
}

void OnlineCatalogModel::refresh() {
  if (!m_browser || !m_listener || m_listener->state == ShopControllerImpl::kRunning) return;
  request();
}

ModelItem* OnlineCatalogModel::createCatalogItem(CContentStoreItem* element) {
  return new ContentStoreModelItem(element, false);
}

void OnlineCatalogModel::fillCatalog(int32 code) {
  clear();
  for (auto& b : m_buttons) {
    mvc::IGenericButtonsArray::release(b);
    b = nullptr;
  }
  ShopControllerImpl* shop = ShopControllerImpl::existingImpl();
  // After an error, or while the network is down, the list stays empty and the delegate is still
  // told.
  if (code == 0 && shop && shop->isNetworkUp()) {
    if (!m_browser || m_browser->GetItemCount() == 0) return;
    addItemsFromCatalog(tq7ApiImpl::TStringImpl(), m_browser);
  }
  if (m_delegate) m_delegate->didUpdateAllItems();
}

OnlineCatalogViewController* OnlineCatalogViewController::open(ShopControllerImpl::ProgressListener* listener) {
  OnlineCatalogViewController* controller = new OnlineCatalogViewController();
  OnlineCatalogModel* model = OnlineCatalogModel::create(listener);
  if (!model) {
    delete controller;
    return nullptr;
  }
  controller->setModel(model);
  // The view first, so that it hears the first answer.
  controller->createView();
  if (!controller->getView()) {
    controller->destroyNow();
    return nullptr;
  }
  // Does nothing while the request from initialize is running; if that one was refused at once,
  // this asks again with the view in place.
  model->refresh();
  return controller;
}
