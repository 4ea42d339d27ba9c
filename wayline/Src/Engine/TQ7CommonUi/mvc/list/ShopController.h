// The content shop's controller: opens the content screens, keeps the
// user's account signed in, and tells its observers (every list model) when
// the shop becomes usable or stops being usable.
#pragma once
#include <ApiString.h>

#include "Platform/TQ7Types.h"

class ShopController {
 public:
  // Screen ids of requestView.
  enum { kMaps = 0, kVoices = 1, kCarModels = 2, kCatalogue = 3, kColorSchemes = 4 };

  class Observer {
   public:
    // The shop became usable.
    virtual void onShopConnected() {}
    // The shop stopped being usable.
    virtual void onShopDisconnected() {}
    // The shop's content changed; false leaves the observers.
    virtual bool onShopContentChanged() { return true; }
    virtual void onShopReserved() {}
    virtual ~Observer() {}
  };

  virtual void requestView(int32 screen) = 0;
  virtual bool isConnected() = 0;
  virtual bool ensureLoggedIn() = 0;
  virtual bool showAccountProviders() = 0;
  virtual bool IsLoggedIn() = 0;
  virtual bool hasAccount() = 0;
  virtual void getAccountName(tq7Api::IString& out) = 0;
  virtual void signOut() = 0;
  virtual void addObserver(Observer* observer) = 0;
  virtual void removeObserver(Observer* observer) = 0;
  virtual ~ShopController() {}
  virtual void logout() = 0;
  virtual void getPreviousAccountName(tq7Api::IString& out) = 0;

  // The one shop controller, made on first use; null when it cannot be
  // initialised (the next call tries again).
  static ShopController* getInstance();
  // The shop controller when one exists (never makes one).
  static ShopController* existing();
  // Deletes the shop controller, if any.
  static void releaseInstance();
};
