// The proxies of the Java screens that show one model without a list: the
// web view (GenericWebViewData), the About screen (AboutViewData) and the
// tool bars (ToolBarData). Each registers under an id of its class's own
// counter, opens its Java screen and answers its class's exported natives.
#pragma once
#include "Engine/TQ7CommonUi/mvc/about/AboutController.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"
#include "ViewProxy.h"

class UIGenericWebViewData : public mvc::WebView,
                             public TQ7::ViewProxyBase<UIGenericWebViewData, mvc::WebViewData, mvc::WebViewDelegate> {
 public:
  static constexpr const char* kName = "UIGenericWebViewData";
  explicit UIGenericWebViewData(mvc::WebViewData* data);
  ~UIGenericWebViewData() override;
  // GenericWebViewData.createView(activity, id, address or HTML text, title).
  void openView(int64 activityId);
  void setDelegate(mvc::WebViewDelegate* delegate) override { m_delegate = delegate; }
  void release() override { releaseProxy(this); }
  void close(bool animated) override;
};

class UIAboutViewData : public mvc::AboutView,
                        public TQ7::ViewProxyBase<UIAboutViewData, mvc::AboutViewData, mvc::IViewDelegate> {
 public:
  static constexpr const char* kName = "UIAboutViewData";
  explicit UIAboutViewData(mvc::AboutViewData* data);
  ~UIAboutViewData() override;
  void openView(int64 activityId);
  void setDelegate(mvc::IViewDelegate* delegate) override { m_delegate = delegate; }
  void release() override { releaseProxy(this); }
  void close(bool animated) override;
};

class UIToolBarData : public mvc::ToolBarView,
                      public TQ7::ViewProxyBase<UIToolBarData, mvc::ToolBarViewData, mvc::ToolBarViewDelegate> {
 public:
  static constexpr const char* kName = "UIToolBarData";
  // Registers and opens the Java tool bar.
  explicit UIToolBarData(mvc::ToolBarViewData* data);
  ~UIToolBarData() override;
  void release() override { releaseProxy(this); }
  void close() override;
  void setDelegate(mvc::ToolBarViewDelegate* delegate) override { m_delegate = delegate; }
  void didUpdateButton(int32 index) override;
  void didUpdateAllButtons() override;
};
