// The content shop's controller as the list models see it: observers told
// when the shop's contents change. No shop controller exists yet:
// getInstance answers null.
#pragma once

class ShopController {
 public:
  class Observer {
   public:
    virtual ~Observer() {}
    virtual bool onShopUpdated() = 0;
    virtual bool onShopStatusChanged() = 0;
    virtual bool onShopItemsChanged() = 0;
  };
  virtual ~ShopController() {}
  virtual void addObserver(Observer* observer) = 0;
  virtual void removeObserver(Observer* observer) = 0;
  // True while the shop's first status query is outstanding.
  virtual bool isFirstStatusPending() = 0;
  static ShopController* getInstance() { return nullptr; }
};
