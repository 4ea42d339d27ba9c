// An observer of the shop controller: it counts the connections,
// disconnections and content changes it hears; it can leave while told of a
// disconnection, and stays on content changes unless told otherwise.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"

namespace wayline_test {

class ShopObserverRecorder : public ShopController::Observer {
 public:
  void onShopConnected() override { ++connected; }
  void onShopDisconnected() override {
    ++disconnected;
    if (leaveOnDisconnect) ShopController::existing()->removeObserver(this);
  }
  bool onShopContentChanged() override {
    ++changed;
    return stay;
  }
  int connected = 0, disconnected = 0, changed = 0;
  bool leaveOnDisconnect = false, stay = true;
};

}  // namespace wayline_test
