// What the common UI tells its host about the online side: the online
// mode's connection, and the web pages of the online helper.
#pragma once
#include <ApiString.h>

namespace tq7Api {

class ITQ7CommonUiOnlineListener {
 public:
  virtual ~ITQ7CommonUiOnlineListener() {}                      // 0, 1
  virtual void OnConnectionStatusUpdate(bool connected) = 0;    // 2
  virtual void OnOnlineModeRequested() {}                        // 3
  virtual void OnOnlineModeLeft() {}                             // 4
};

class ITQ7CommonUiOnlineHelperObserver {
 public:
  virtual ~ITQ7CommonUiOnlineHelperObserver() {}                // 0, 1
  // The argument is not used.
  virtual void CloseWebView(int reason) = 0;                     // 2
  virtual void LoadURL(const IString& url) = 0;                  // 3
};

}  // namespace tq7Api
