// Web pages in a platform web view: the model the view reads (title, address
// or HTML text, base path, orientation, loading switches and a reference
// point on the map), the view interface the platform implements and the one
// way of making a model, createWebView, which refuses empty addresses,
// addresses that are not http or https pages and remote pages while the
// device is offline.
#pragma once
#include <ApiString.h>
#include <CommonUiOnline.h>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

namespace mvc {

typedef int32 TViewOrientation;

class WebViewDelegate : public IViewDelegate {};

class WebViewData : public IViewData {
 public:
  virtual tq7Api::IString* getTitle() = 0;
  virtual tq7Api::IString* getUrl() = 0;
  virtual tq7Api::IString* getBasePath() = 0;
  virtual TViewOrientation getScreenOrientation() { return 2; }
  virtual bool shouldLoadHtml() { return false; }
  virtual bool shouldSetWebViewClient() { return true; }
  virtual bool shouldPreloadViewBeforeDisplay() { return false; }
  virtual bool getExtraFlag() { return false; }
};

// The platform's web view of one model.
class WebView {
 public:
  virtual ~WebView() {}
  virtual void setDelegate(WebViewDelegate* delegate) = 0;
  // Unregisters and destroys the view.
  virtual void release() = 0;
  // Asks the platform to close the page.
  virtual void close(bool animated) = 0;
};

// Web views ask the top-level controller's network provider whether the
// device is connected.

class WebViewImpl : public WebViewData, public WebViewDelegate, public Displayable {
 public:
  // Degrees; 1000 in both: no point.
  struct TReferencePoint {
    double latitude;
    double longitude;
  };
  enum { kOfflineMessage = 488 };

  // The new model, launched, or null: for an empty address, for an address
  // that is not an http or https page (unless html is true), without the
  // network state, or offline with a remote address (a message then
  // says so). The model owns itself from then on.
  static WebViewImpl* createWebView(const wchar* title, const wchar* url, TViewOrientation orientation, bool html,
                                    const wchar* basePath, bool setWebViewClient, bool preloadBeforeDisplay,
                                    TReferencePoint referencePoint, bool extraFlag);
  // True for an address of an http or https page (scheme case ignored).
  static bool isWebPageAddress(const wchar* url);

  // WebViewData
  tq7Api::IString* getTitle() override { return &m_title; }
  tq7Api::IString* getUrl() override { return &m_url; }
  tq7Api::IString* getBasePath() override { return &m_basePath; }
  TViewOrientation getScreenOrientation() override { return m_orientation; }
  bool shouldLoadHtml() override { return m_loadHtml; }
  bool shouldSetWebViewClient() override { return m_setWebViewClient; }
  bool shouldPreloadViewBeforeDisplay() override { return m_preloadBeforeDisplay; }
  bool getExtraFlag() override { return m_extraFlag; }
  // The screen position of the reference point, x in the low and y in the
  // high 32 bits; 0 without a point or a map position for it.
  int64 getReservedValue() override;
  const TReferencePoint& getReferencePoint() const { return m_referencePoint; }

  // WebViewDelegate
  void notifyCloseView() override;

  // Displayable
  int32 display() override;
  void closeView(bool animated) override;
  void destroy() override { delete this; }
  WebView* getWebView() const { return m_view; }

 protected:
  WebViewImpl();
  ~WebViewImpl() override;
  // Fills and launches a made model.
  static WebViewImpl* fill(WebViewImpl* model, const wchar* title, const wchar* url, TViewOrientation orientation,
                           bool html, const wchar* basePath, bool setWebViewClient, bool preloadBeforeDisplay,
                           TReferencePoint referencePoint, bool extraFlag);
  // Whether the page may be shown (the checks of createWebView, the
  // message included).
  static bool mayShow(const wchar* url, bool html);

 private:
  WebView* m_view = nullptr;
  tq7ApiImpl::TStringImpl m_title, m_url, m_basePath;
  TViewOrientation m_orientation = 2;
  bool m_loadHtml = false;
  bool m_setWebViewClient = true;
  bool m_preloadBeforeDisplay = false;
  TReferencePoint m_referencePoint = {1000.0, 1000.0};
  bool m_extraFlag = false;
};

// A web view that tells its owner's listener once when the user closed it
// (its OnBrowserClosed), and not when the engine closed it.
class NotifyingWebView : public WebViewImpl {
 public:
  // As createWebView; the listener is not owned.
  static NotifyingWebView* create(tq7Api::ITQ7CommonUiOnlineHelper* listener, const wchar* title, const wchar* url,
                                  bool html);

  // The user's close: reported (the first time only), then the model goes.
  void notifyCloseView() override;
  // The engine's close: never reported.
  void closeView(bool animated) override;
  // Whether a close was seen (the user's or the engine's).
  bool isCloseReported() const { return m_closeReported; }

 protected:
  explicit NotifyingWebView(tq7Api::ITQ7CommonUiOnlineHelper* listener) : m_closeListener(listener) {}
  // Nobody is told any more.
  void clearCloseListener() { m_closeListener = nullptr; }
  void setCloseReported() { m_closeReported = true; }

 private:
  tq7Api::ITQ7CommonUiOnlineHelper* m_closeListener;
  bool m_closeReported = false;
};

}  // namespace mvc
