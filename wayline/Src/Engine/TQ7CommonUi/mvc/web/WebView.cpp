/*
 * Opens web pages or HTML text in a platform web view and looks after the model until it is
 * closed. createWebView and NotifyingWebView::create both run mayShow first and then give a new
 * model to fill, which copies the arguments and launches it. display makes the platform view and
 * sets the model as its delegate. Closing runs in two directions: closeView asks the view to
 * close, while notifyCloseView starts the destruction of the model, whose destructor releases the
 * view. NotifyingWebView adds one flag that decides whether its listener hears of the close.
 */
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"

#include "Engine/TQ7CommonUi/mvc/MapScreenPosition.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

// The prefix must be in lower case, since only the letters of text are folded. A text shorter than
// the prefix stops at its terminating zero, which matches no prefix character, so nothing behind
// it is read.
bool StartsWithNoCase(const wchar* text, const char* prefix) {
  for (; *prefix; ++prefix, ++text) {
    wchar c = *text;
    if (c >= 'A' && c <= 'Z') c = wchar(c - 'A' + 'a');
    if (c != wchar(*prefix)) return false;
  }
  return true;
}

bool Empty(const wchar* text) { return !text || !*text; }

// text must not be null, because its length is counted up to the terminating zero. fill tests the
// optional texts first, and mayShow has refused an empty address.
void Set(tq7ApiImpl::TStringImpl& out, const wchar* text) {
  int32 n = 0;
  while (text[n]) ++n;
  out.Assign(text, n);
}

}  // namespace

bool WebViewImpl::isWebPageAddress(const wchar* url) {
  if (Empty(url)) return false;
  const wchar* rest = nullptr;
  if (StartsWithNoCase(url, "http://"))
    rest = url + 7;
  else if (StartsWithNoCase(url, "https://"))
    rest = url + 8;
  return rest && *rest;
}

WebViewImpl::WebViewImpl() {}

WebViewImpl::~WebViewImpl() {
  if (m_view) {
    // The member is cleared before the release, so code that reaches this model meanwhile finds no
    // view.
    WebView* view = m_view;
    m_view = nullptr;
    view->release();
  }
}

bool WebViewImpl::mayShow(const wchar* url, bool html) {
  if (Empty(url)) return false;
  if (!html) {
    tq7PAString address;
    address.AssignW(url);
    TQ7_LOG(TQ7_LOG_DEBUG, "mvc::WebViewImpl::createWebView(): url = %s", address.GetString());
    // Addresses come from map data, links and landmarks: only web pages open.
    if (!isWebPageAddress(url)) {
      TQ7_LOG(TQ7_LOG_WARNING, "mvc::WebViewImpl::createWebView(): not a web page, refused");
      return false;
    }
  }
  // Without the controller's provider the device counts as offline (a page
  // text needs no connection).
  const auto* provider =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetNetworkProvider() : nullptr;
  const bool connected = provider && provider->IsConnected();
  if (!connected && !html) {
    const tq7PWString text = GetLocalizedString(kOfflineMessage);
    MessageDialog::show(nullptr, text.GetString(), false);
    return false;
  }
  return true;
}

WebViewImpl* WebViewImpl::fill(WebViewImpl* model, const wchar* title, const wchar* url, TViewOrientation orientation,
                               bool html, const wchar* basePath, bool setWebViewClient, bool preloadBeforeDisplay,
                               TReferencePoint referencePoint, bool extraFlag) {
  // A null title or base path leaves the empty text of a new model. All values are set before
  // Launch, because the view made for the model reads them through its getters.
  if (title) Set(model->m_title, title);
  Set(model->m_url, url);
  if (basePath) Set(model->m_basePath, basePath);
  model->m_orientation = orientation;
  model->m_loadHtml = html;
  model->m_setWebViewClient = setWebViewClient;
  model->m_preloadBeforeDisplay = preloadBeforeDisplay;
  model->m_referencePoint = referencePoint;
  model->m_extraFlag = extraFlag;
  ControllerLauncher::Instance().Launch(model);
  return model;
}

WebViewImpl* WebViewImpl::createWebView(const wchar* title, const wchar* url, TViewOrientation orientation, bool html,
                                        const wchar* basePath, bool setWebViewClient, bool preloadBeforeDisplay,
                                        TReferencePoint referencePoint, bool extraFlag) {
  if (!mayShow(url, html)) return nullptr;
  return fill(new WebViewImpl(), title, url, orientation, html, basePath, setWebViewClient, preloadBeforeDisplay,
              referencePoint, extraFlag);
}

int64 WebViewImpl::getReservedValue() {
  // The page's point on the main map; none (1000, 1000) or one the map
  // cannot place gives (0, 0).
  if (m_referencePoint.latitude == 1000.0 && m_referencePoint.longitude == 1000.0) return 0;
  return MainMapScreenPosition(m_referencePoint.latitude, m_referencePoint.longitude);
}

void WebViewImpl::notifyCloseView() { asyncDestroy(); }

int32 WebViewImpl::display() {
  GenericViewFactory* factory = GetViewFactory();
  if (!factory) return 0;
  m_view = factory->createWebView(this);
  if (!m_view) return 0;
  m_view->setDelegate(this);
  return 1;
}

void WebViewImpl::closeView(bool animated) {
  // Before display has made a view there is nothing to close.
  if (m_view) m_view->close(animated);
}

NotifyingWebView* NotifyingWebView::create(tq7Api::ITQ7CommonUiOnlineHelper* listener, const wchar* title,
                                           const wchar* url, bool html) {
  if (!mayShow(url, html)) return nullptr;
  NotifyingWebView* model = new NotifyingWebView(listener);
  fill(model, title, url, 2, html, nullptr, true, false, {1000.0, 1000.0}, false);
  return model;
}

void NotifyingWebView::notifyCloseView() {
  if (!m_closeReported) {
    // Raised before the call, so a second notice that arrives while the listener runs is not
    // reported again.
    m_closeReported = true;
    if (m_closeListener) m_closeListener->OnBrowserClosed();
  }
  WebViewImpl::notifyCloseView();
}

void NotifyingWebView::closeView(bool animated) {
  // Raised before the view is asked to close, so a notifyCloseView that follows skips the listener
  // and goes on to the base class.
  m_closeReported = true;
  WebViewImpl::closeView(animated);
}

}  // namespace mvc
