// The shop's online catalogue: one chapter with the entries of the shop's
// root catalogue (content-store rows), requested through the content
// store's browser with the shop controller's catalogue listener and asked
// again whenever the shop becomes usable or stops being usable.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"

class CContentStoreBrowser;

class OnlineCatalogModel : public GenericModelImpl, public ShopControllerImpl::CatalogListener {
 public:
  enum : int32 { kCatalogId = 100002, kTextTitle = 666 };
  // Null when the model cannot be initialised.
  static OnlineCatalogModel* create(ShopControllerImpl::ProgressListener* listener);

  bool initialize() override;
  // The rows' prices and download states.
  bool hasSimpleStatusText(int32) override { return true; }
  bool hasStatusImage(int32) override { return true; }
  bool hasProgress(int32) override { return true; }
  void reload() override { refresh(); }
  void refresh();
  void fillCatalog(int32 code);
  void onCatalogComplete(int32 code) override { fillCatalog(code); }
  ModelItem* createCatalogItem(CContentStoreItem* element) override;
  CContentStoreBrowser* browser() const { return m_browser; }

 protected:
  explicit OnlineCatalogModel(ShopControllerImpl::ProgressListener* listener);
  ~OnlineCatalogModel() override;

 private:
  void request();
  CContentStoreBrowser* m_browser = nullptr;
  ShopControllerImpl::ProgressListener* m_listener;
};

class OnlineCatalogViewController : public GenericControllerImpl {
 public:
  // Builds the screen over the listener; null when no model or no view.
  static OnlineCatalogViewController* open(ShopControllerImpl::ProgressListener* listener);
  int32 getStyleType() override { return m_model ? m_model->getStyleType() : 0; }

 private:
  OnlineCatalogViewController() : GenericControllerImpl(nullptr) {}
};
