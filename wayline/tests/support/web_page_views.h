// The platform's view factory as the Java side makes web pages: each page
// opened is kept with its model, and the opens ("open <url>", " client" when
// the page wants the engine's web client), the engine's close requests
// ("close <url>") and the returns to the map ("popToMap") are traced in
// order, with the opened addresses apart; no other view is made. A page
// reports its close when the test plays the platform's close.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"

namespace wayline_test {

// The platform's view layer: the web views it was asked to show and close,
// the way back to the map and the screens opened.
class WebPageViews : public mvc::GenericViewFactory {
 public:
  struct Page : mvc::WebView {
    void setDelegate(mvc::WebViewDelegate* d) override { delegate = d; }
    void release() override {
      released = true;
      delegate = nullptr;
    }
    void close(bool) override {
      closeAsked = true;
      trace->push_back("close " + Narrow(*data->getUrl()));
    }
    // The platform reports a page closed (by its user, or after the
    // engine's close).
    void Closed() {
      if (delegate) delegate->notifyCloseView();
    }
    mvc::WebViewData* data = nullptr;
    mvc::WebViewDelegate* delegate = nullptr;
    std::vector<std::string>* trace = nullptr;
    bool released = false;
    bool closeAsked = false;
  };
  mvc::GenericView* createGenericView(mvc::GenericViewData*) override { return nullptr; }
  void createUnmanagedView(int32, const void*) override {}
  void popToView(mvc::IView*) override {}
  void popToMap() override { trace.push_back("popToMap"); }
  void showBackgroundView() override {}
  void hideBackgroundView() override {}
  void showBusyIndicator() override {}
  void hideBusyIndicator() override {}
  mvc::WebView* createWebView(mvc::WebViewData* data) override {
    pages.emplace_back(new Page());
    Page* page = pages.back().get();
    page->data = data;
    page->trace = &trace;
    urls.push_back(Narrow(*data->getUrl()));
    trace.push_back("open " + urls.back() + (data->shouldSetWebViewClient() ? " client" : ""));
    return page;
  }
  // The platform's close reports of the pages the engine closed.
  void PlayCloses() {
    for (auto& p : pages)
      if (p->closeAsked && !p->released) p->Closed();
  }
  Page* Find(mvc::WebViewImpl* model) {
    for (auto& p : pages)
      if (!p->released && p->data == model) return p.get();
    return nullptr;
  }
  // The user closes every page still shown.
  void CloseAll() {
    for (auto& p : pages)
      if (p->delegate) p->delegate->notifyCloseView();
  }
  static std::string Narrow(const tq7Api::IString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out += char(s.GetBuffer()[i]);
    return out;
  }
  std::vector<std::unique_ptr<Page>> pages;
  std::vector<std::string> trace;
  // The addresses of the pages opened, in order.
  std::vector<std::string> urls;
};

}  // namespace wayline_test
