// What the common UI tells its host about the online side: the online
// mode's connection, and the web pages of the online helper.
#pragma once
#include <ApiString.h>
#include <WebLBSApi.h>

#include <stdint.h>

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

// The common UI's online side as the host sees it: the site's fixed pages,
// the host's observer (notifications are fetched while one is set), the
// closing of a page by its user, and the notification service's reports.
class ITQ7CommonUiOnlineHelper {
 public:
  virtual ~ITQ7CommonUiOnlineHelper() {}                                               // 0, 1
  // Pages 0 and 4 the home page, 1 the sales terms, 2 the privacy policy,
  // 3 the legal page; others empty.
  virtual void OpenWebPage(int32_t page, IString* url) = 0;                           // 2
  virtual void SetObserver(ITQ7CommonUiOnlineHelperObserver* observer) = 0;           // 3
  // A page the helper opened was closed by its user.
  virtual void OnBrowserClosed() = 0;                                                 // 4
  // A command from the site.
  virtual void OnOperation(const IParameters& parameters) = 0;                        // 5
  virtual void OnNotificationsRetrieved(const WebLBS::INotificationList& list) = 0;  // 6
  virtual void OnNotificationsRetrieveError(int error) = 0;                           // 7
};

}  // namespace tq7Api
