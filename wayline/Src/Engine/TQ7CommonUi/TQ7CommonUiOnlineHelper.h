// The common UI's link to the product's web site and to the in-app
// notifications of the user's account: the site's fixed pages, the
// account's notifications retrieved and their pages shown at once, at the
// next waypoint or at the destination, and the commands the site sends
// (open a page, close it, open the shop).
#pragma once
#include <CommonUiOnline.h>
#include <NavigationApi.h>
#include <WebLBSApi.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "Engine/UI/ServiceProxies.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

class CTQ7CommonUiNetworkProvider;
class CTQ7CommonUiOnlineHelper;

struct TNotificationData {
  tq7ApiImpl::TStringImpl url;
  bool clientFlag = false;
};

// A page the helper shows, a notifying web view of the view layer (which
// owns it once launched) whose close listener is the helper: the user
// closing it (OnClose) tells the helper once; the engine closing it (Close)
// does not. The helper hears when it goes.
class WebLBSNotificationWebView : public mvc::NotifyingWebView {
 public:
  // The view of the page, launched; null when the view layer refuses it (an
  // empty address, not an http or https page, no connection).
  static WebLBSNotificationWebView* Create(CTQ7CommonUiOnlineHelper* owner, const tq7Api::IString& url,
                                           const tq7Api::IString* title, bool clientFlag);
  // The view is being closed by its user.
  void OnClose() { notifyCloseView(); }
  // The engine closes the view.
  void Close(bool animated) { closeView(animated); }
  bool IsClosed() const { return isCloseReported(); }
  const tq7Api::IString& GetUrl() { return *getUrl(); }
  const tq7Api::IString& GetTitle() { return *getTitle(); }
  bool GetClientFlag() { return shouldSetWebViewClient(); }
  // The helper goes first: nobody is told any more.
  void Detach();

  // mvc::NotifyingWebView: the platform's close and the engine's. A model
  // without a platform view goes at once on the engine's close (no view
  // will report it).
  void notifyCloseView() override;
  void closeView(bool animated) override;

 private:
  explicit WebLBSNotificationWebView(CTQ7CommonUiOnlineHelper* owner);
  ~WebLBSNotificationWebView() override;
  CTQ7CommonUiOnlineHelper* m_pOwner;
  bool m_destroying = false;
};

// What the helper asks of the screens' state.
class IOnlineHelperHost {
 public:
  virtual ~IOnlineHelperHost() {}
  virtual bool IsNightColors() { return false; }
  // Real guidance runs (a simulation does not count).
  virtual bool IsNavigating() { return false; }
  // The controller registers its stored push token again.
  virtual void RegisterPushToken() {}
};

// The guidance listener that opens the stored pages.
class WebLbsNavigationListener : public tq7Api::INavigationListener {
 public:
  explicit WebLbsNavigationListener(CTQ7CommonUiOnlineHelper* owner) : m_pOwner(owner) {}
  void WaypointReached(const tq7Api::ILandmark& waypoint) override;
  void DestinationReached(const tq7Api::ILandmark& destination) override;
  int32 IsSoundAllowed() override { return 0; }
  int32 GetBetterRouteMinTimeGain() override { return 60; }

 private:
  CTQ7CommonUiOnlineHelper* m_pOwner;
};

class CTQ7CommonUiOnlineHelper : public tq7Api::ITQ7CommonUiOnlineHelper, public tq7Api::WebLBS::IObserver {
 public:
  enum { kPageHome = 0, kPageTerms = 1, kPagePrivacy = 2, kPageLegal = 3, kPageHome2 = 4 };

  // proxy: the controller's navigation listener proxy; service: the
  // notifications service (the helper becomes its observer); push: the push
  // registration (may be null).
  CTQ7CommonUiOnlineHelper(tq7Api::ProxyNavigationListener* proxy, tq7Api::WebLBS::IService* service,
                           tq7Api::WebLBS::IPushNotificationService* push);
  ~CTQ7CommonUiOnlineHelper() override;
  CTQ7CommonUiOnlineHelper(const CTQ7CommonUiOnlineHelper&) = delete;
  CTQ7CommonUiOnlineHelper& operator=(const CTQ7CommonUiOnlineHelper&) = delete;

  void SetHost(IOnlineHelperHost* host) { m_pHost = host; }
  void SetNetworkProvider(CTQ7CommonUiNetworkProvider* provider) { m_pProvider = provider; }

  // tq7Api::ITQ7CommonUiOnlineHelper
  // The address of a fixed page of the site.
  void OpenWebPage(int32 page, tq7Api::IString* url) override;
  // The host's observer (notifications are retrieved only while one is set).
  void SetObserver(tq7Api::ITQ7CommonUiOnlineHelperObserver* observer) override;
  // The user closed a page the helper opened.
  void OnBrowserClosed() override;

  // tq7Api::WebLBS::IObserver and tq7Api::ITQ7CommonUiOnlineHelper
  void OnOperation(const tq7Api::IParameters& parameters) override;
  void OnNotificationsRetrieved(const tq7Api::WebLBS::INotificationList& list) override;
  void OnNotificationsRetrieveError(int code) override;

  void RetrieveNotifications();
  void CancelRetrieveNotifications();
  void SetAccountActive(bool active);
  void CallOpenUrl(const TNotificationData& data);
  void ShowImmediateNotification(const TNotificationData& data);
  bool HandleCommandUrl(const tq7Api::IString* url);

  bool IsRetrieving() const { return m_retrieving; }
  WebLBSNotificationWebView* GetCurrentView() { return m_pCurrentView; }
  const TNotificationData& GetWaypointPage() const { return m_waypointPage; }
  const TNotificationData& GetDestinationPage() const { return m_destinationPage; }
  IOnlineHelperHost* GetHost() { return m_pHost; }
  bool IsNavigating() { return m_pHost && m_pHost->IsNavigating(); }
  // A view the helper opened goes (the view layer destroys it).
  void ViewGone(WebLBSNotificationWebView* view);

 private:
  bool HasConnection() const;
  // Opens a view of the page (http and https only): the view or null.
  WebLBSNotificationWebView* OpenView(const tq7Api::IString& url, const tq7Api::IString* title, bool clientFlag);
  void CloseCurrentView();

  WebLbsNavigationListener m_navigationListener;
  tq7Api::ITQ7CommonUiOnlineHelperObserver* m_pObserver = nullptr;
  TNotificationData m_destinationPage;
  TNotificationData m_waypointPage;
  tq7Api::ProxyNavigationListener* m_pProxy;
  tq7Api::WebLBS::IService* m_pService;
  tq7Api::WebLBS::IPushNotificationService* m_pPush;
  bool m_retrieving = false;
  WebLBSNotificationWebView* m_pCurrentView = nullptr;
  // The views opened that still exist (owned by the view layer).
  std::vector<WebLBSNotificationWebView*> m_views;
  IOnlineHelperHost* m_pHost = nullptr;
  CTQ7CommonUiNetworkProvider* m_pProvider = nullptr;
  std::string m_site;
};

}  // namespace tq7CommonUi
