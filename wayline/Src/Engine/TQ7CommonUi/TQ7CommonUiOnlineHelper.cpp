/*
 * Shows web pages that the online service asks for, either as notifications or as commands.
 * Retrieved notifications are opened at once or kept as the waypoint or destination page, which
 * the navigation listener opens when that point is reached. OnOperation handles commands that open
 * a page, close it or go to the shop. The helper keeps a list of its open views without owning
 * them: a view takes itself off the list when it is destroyed, and the helper detaches the
 * remaining ones when it goes first. Opening a page needs both a host and a connection.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiOnlineHelper.h"

#include <algorithm>

#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/Logger.h"

#ifndef WAYLINE_WEB_SITE
// Used unless the build defines its own site. It has no trailing slash because the page paths
// added to it begin with one.
#define WAYLINE_WEB_SITE "http://www.tarsel.invalid"
#endif

namespace tq7CommonUi {
namespace {

// Takes the length from the string instead of searching for a terminator. The buffer's units must
// be 16 bits wide, as the cast relies on it.
std::u16string Units(const tq7Api::IString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.GetBuffer()), size_t(text.GetLength()));
}

}  // namespace

// Returns null for an address the view layer refuses, and checks this before allocating, so there
// is nothing to undo. Putting the view on the owner's list is left to OpenView.
WebLBSNotificationWebView* WebLBSNotificationWebView::Create(CTQ7CommonUiOnlineHelper* owner,
                                                              const tq7Api::IString& url,
                                                              const tq7Api::IString* title, bool clientFlag) {
  const std::u16string address = Units(url);
  if (!mayShow(address.c_str(), false)) return nullptr;
  const std::u16string heading = title ? Units(*title) : std::u16string();
  WebLBSNotificationWebView* view = new WebLBSNotificationWebView(owner);
  fill(view, title ? heading.c_str() : nullptr, address.c_str(), 2, false, nullptr, clientFlag, false,
       {1000.0, 1000.0}, false);
  return view;
}

WebLBSNotificationWebView::WebLBSNotificationWebView(CTQ7CommonUiOnlineHelper* owner)
    : mvc::NotifyingWebView(owner), m_pOwner(owner) {}

// Takes the view out of the helper's list, so the helper keeps no pointer to a destroyed view.
// After Detach there is no owner left to tell.
WebLBSNotificationWebView::~WebLBSNotificationWebView() {
  if (m_pOwner) m_pOwner->ViewGone(this);
}

// Cuts both ways back to the helper, the owner pointer and the close listener, because the view
// can outlive it.
void WebLBSNotificationWebView::Detach() {
  m_pOwner = nullptr;
  clearCloseListener();
}

void WebLBSNotificationWebView::notifyCloseView() {
  // Lets the closing take effect once; a second report would start freeing the model again.
  if (m_destroying) return;
  m_destroying = true;
  mvc::NotifyingWebView::notifyCloseView();
}

void WebLBSNotificationWebView::closeView(bool animated) {
  // The platform's view reports its closing (notifyCloseView then frees the
  // model); a model that has none goes at once.
  if (getWebView()) {
    // The destroying flag is deliberately left unset on this path: notifyCloseView would otherwise
    // return early and the model would not be freed.
    mvc::NotifyingWebView::closeView(animated);
  } else {
    setCloseReported();
    if (!m_destroying) {
      // Set first, so that a close report arriving during the teardown is ignored.
      m_destroying = true;
      asyncDestroy();
    }
  }
}

// Unlike DestinationReached, this does not ask whether navigation is running. If no waypoint page
// was received, the address is empty and CallOpenUrl does nothing.
void WebLbsNavigationListener::WaypointReached(const tq7Api::ILandmark&) {
  if (m_pOwner) m_pOwner->CallOpenUrl(m_pOwner->GetWaypointPage());
}

void WebLbsNavigationListener::DestinationReached(const tq7Api::ILandmark&) {
  if (!m_pOwner || !m_pOwner->IsNavigating()) return;
  TQ7_LOG(TQ7_LOG_VERBOSE, "WebLbsNavigationListener::DestinationReached %p", static_cast<void*>(m_pOwner));
  m_pOwner->CallOpenUrl(m_pOwner->GetDestinationPage());
}

CTQ7CommonUiOnlineHelper::CTQ7CommonUiOnlineHelper(tq7Api::ProxyNavigationListener* proxy,
                                                   tq7Api::WebLBS::IService* service,
                                                   tq7Api::WebLBS::IPushNotificationService* push)
    : m_navigationListener(this), m_pProxy(proxy), m_pService(service), m_pPush(push), m_site(WAYLINE_WEB_SITE) {
  // The navigation listener is not registered here; that waits until a waypoint or destination
  // notification arrives.
  if (m_pService) m_pService->SetObserver(this);
}

CTQ7CommonUiOnlineHelper::~CTQ7CommonUiOnlineHelper() {
  // Shown pages stay with the view layer; they no longer report here.
  for (WebLBSNotificationWebView* view : m_views) view->Detach();
  m_views.clear();
  m_pCurrentView = nullptr;
  // Each registration is undone only if it still points here, so an observer or listener set by
  // someone else in the meantime stays in place.
  if (m_pService && m_pService->GetObserver() == this) m_pService->SetObserver(nullptr);
  if (m_pProxy && m_pProxy->GetSecondaryListener() == &m_navigationListener) m_pProxy->SetSecondaryListener(nullptr);
}

bool CTQ7CommonUiOnlineHelper::HasConnection() const { return m_pProvider && m_pProvider->HasConnection(); }

// Opens nothing itself; it writes the page's address into url. A page number not listed adds no
// site address.
void CTQ7CommonUiOnlineHelper::OpenWebPage(int32 page, tq7Api::IString* url) {
  std::string text;
  switch (page) {
    case kPageHome:
    case kPageHome2:
      text = m_site;
      break;
    case kPageTerms:
      text = m_site + "/terms-for-online-sales/";
      break;
    case kPagePrivacy:
      text = m_site + "/privacy-policy/";
      break;
    case kPageLegal:
      text = m_site + "/legal/";
      break;
    default:
      break;
  }
  if (m_pHost && m_pHost->IsNightColors()) text += "&style=dark";
  if (url) url->AssignUtf8(text.c_str(), int(text.size()));
}

void CTQ7CommonUiOnlineHelper::SetObserver(tq7Api::ITQ7CommonUiOnlineHelperObserver* observer) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiOnlineHelper::SetObserver %p", static_cast<void*>(observer));
  m_pObserver = observer;
  // The observer is kept even when there is no host or connection; just the retrieval and the push
  // registration are skipped.
  if (!m_pHost || !HasConnection()) return;
  TQ7_LOG(TQ7_LOG_VERBOSE, "~~~LBS connection activated");
  if (!observer) return;
  if (!m_retrieving) RetrieveNotifications();
  m_pHost->RegisterPushToken();
}

// Has no effect until both a host and an observer are set. Deactivating cancels a retrieval in
// progress as well as the push service.
void CTQ7CommonUiOnlineHelper::SetAccountActive(bool active) {
  if (!m_pHost || !m_pObserver) return;
  if (active) {
    if (!m_retrieving) RetrieveNotifications();
    m_pHost->RegisterPushToken();
    return;
  }
  CancelRetrieveNotifications();
  if (m_pPush) m_pPush->Cancel();
}

void CTQ7CommonUiOnlineHelper::RetrieveNotifications() {
  if (m_retrieving || !m_pService) return;
  TQ7_LOG(TQ7_LOG_VERBOSE, "~~~WEBLBS retrieve notifications");
  // The flag keeps a second request from starting until the list, an error or a cancel clears it.
  // A refused request leaves it false, so a later call can try again.
  if (m_pService->RetrieveNotifications(nullptr, nullptr, nullptr)) {
    m_retrieving = true;
    return;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "~~~WEBLBS retrieve notifications - iWebLbsService.RetrieveNotifications() returned false");
}

void CTQ7CommonUiOnlineHelper::CancelRetrieveNotifications() {
  if (!m_retrieving) return;
  TQ7_LOG(TQ7_LOG_VERBOSE, "~~~WEBLBS Cancel retrieve notifications");
  if (m_pService) m_pService->CancelRetrieveNotifications();
  m_retrieving = false;
}

void CTQ7CommonUiOnlineHelper::OnNotificationsRetrieved(const tq7Api::WebLBS::INotificationList& list) {
  m_retrieving = false;
  TQ7_LOG(TQ7_LOG_VERBOSE, "CTQ7CommonUiOnlineHelper::SetObserver %p", static_cast<void*>(m_pObserver));
  TQ7_LOG(TQ7_LOG_VERBOSE, "~~~WEBLBS Notif retrieved count=%d", list.Count());
  // Type 1 is opened now, while 2 and 3 are stored for the navigation listener. One page is kept
  // per type: of two waypoint notifications the later wins, and a list without any leaves the
  // earlier page in place.
  for (int i = 0; i < list.Count(); ++i) {
    const tq7Api::WebLBS::INotification* n = list.GetAt(i);
    if (!n) continue;
    TNotificationData data;
    data.url.Assign(n->GetUrl(nullptr));
    data.clientFlag = true;
    switch (n->GetType()) {
      case 1:
        ShowImmediateNotification(data);
        break;
      case 2:
        m_waypointPage.url.Assign(data.url);
        if (m_pProxy) m_pProxy->SetSecondaryListener(&m_navigationListener);
        break;
      case 3:
        m_destinationPage.url.Assign(data.url);
        if (m_pProxy) m_pProxy->SetSecondaryListener(&m_navigationListener);
        break;
      default:
        break;
    }
  }
}

void CTQ7CommonUiOnlineHelper::OnNotificationsRetrieveError(int code) {
  TQ7_LOG(TQ7_LOG_VERBOSE, "~~~WEBLBS Notifications retrieve error=%d", code);
  m_retrieving = false;
}

void CTQ7CommonUiOnlineHelper::ShowImmediateNotification(const TNotificationData& data) {
  if (m_pHost) CallOpenUrl(data);
}

// The current view is replaced only when a new one really opened. The previous one is not closed
// and stays on the list.
void CTQ7CommonUiOnlineHelper::CallOpenUrl(const TNotificationData& data) {
  if (!m_pHost || !HasConnection() || data.url.GetLength() == 0) return;
  if (WebLBSNotificationWebView* view = OpenView(data.url, nullptr, data.clientFlag)) m_pCurrentView = view;
}

WebLBSNotificationWebView* CTQ7CommonUiOnlineHelper::OpenView(const tq7Api::IString& url, const tq7Api::IString* title,
                                                              bool clientFlag) {
  if (!m_pHost || !HasConnection() || url.GetLength() == 0) return nullptr;
  // (The view layer opens http and https pages only.)
  WebLBSNotificationWebView* view = WebLBSNotificationWebView::Create(this, url, title, clientFlag);
  if (!view) {
    TQ7_LOG(TQ7_LOG_WARNING, "[CTQ7CommonUiOnlineHelper] page not opened");
    return nullptr;
  }
  // Listed so that the destructor can detach the view if it is still open then.
  m_views.push_back(view);
  return view;
}

// Called from the view's destructor, so the pointer is compared but not followed.
void CTQ7CommonUiOnlineHelper::ViewGone(WebLBSNotificationWebView* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  if (m_pCurrentView == view) m_pCurrentView = nullptr;
}

void CTQ7CommonUiOnlineHelper::CloseCurrentView() {
  WebLBSNotificationWebView* view = m_pCurrentView;
  // Forgotten before closing, since Close can lead back into ViewGone.
  m_pCurrentView = nullptr;
  if (view && !view->IsClosed()) view->Close(true);
}

void CTQ7CommonUiOnlineHelper::OnOperation(const tq7Api::IParameters& constParameters) {
  // (The lookup is a read; the interface does not mark it so.)
  tq7Api::IParameters& parameters = const_cast<tq7Api::IParameters&>(constParameters);
  const tq7ApiImpl::TStringImpl commandsKey("commands");
  const tq7Api::IParameters::IValue* commandsValue = parameters.GetValue(&commandsKey);
  int32_t commands = 0;
  // A missing or non-integer "commands" value ends the operation.
  if (!commandsValue || commandsValue->GetInt(&commands) != 0) return;
  // The bits are tested independently in the order 4, 1, 8, so one operation can carry several
  // commands. The value 5 (4 + 1) opens the page and then closes it; 12 (4 + 8) opens the page and
  // then goes to the shop.
  if (commands & 4) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "~~~LBS open URL command");
    const tq7ApiImpl::TStringImpl titleKey("openurl_title"), urlKey("openurl_url");
    tq7ApiImpl::TStringImpl title, url;
    bool hasTitle = false;
    // The title is optional, but without a readable address the command is dropped and the current
    // page stays open.
    if (const tq7Api::IParameters::IValue* v = parameters.GetValue(&titleKey)) hasTitle = v->GetString(&title) == 0;
    const tq7Api::IParameters::IValue* urlValue = parameters.GetValue(&urlKey);
    if (urlValue && urlValue->GetString(&url) == 0) {
      CloseCurrentView();
      // Opened as a notification view, so that its closing by the user is
      // reported and the helper never closes a view that is gone.
      m_pCurrentView = OpenView(url, hasTitle ? &title : nullptr, true);
    }
  }
  if (commands & 1) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "~~~LBS close command");
    CloseCurrentView();
  }
  if (commands & 8) {
    TQ7_LOG(TQ7_LOG_VERBOSE, "~~~LBS open shop command");
    // Without a view factory the return to the map is skipped, but the controller is still
    // created.
    if (mvc::GenericViewFactory* factory = mvc::GetViewFactory()) factory->popToMap();
    mvc::ControllerLauncher::Instance().CreateController(3);
  }
}

// Only the pointer is forgotten; the view stays on the list until its destructor removes it.
void CTQ7CommonUiOnlineHelper::OnBrowserClosed() { m_pCurrentView = nullptr; }

// False also when there is no address or no service, so the caller can tell that the address was
// not handled.
bool CTQ7CommonUiOnlineHelper::HandleCommandUrl(const tq7Api::IString* url) {
  return url && m_pService && m_pService->HandleUrl(*url);
}

}  // namespace tq7CommonUi
