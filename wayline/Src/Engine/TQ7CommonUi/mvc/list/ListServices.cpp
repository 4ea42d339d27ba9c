#include "Engine/TQ7CommonUi/mvc/list/ListServices.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/mvc/about/AboutController.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/web/WebView.h"

namespace mvc {

namespace {

// A null-terminated copy of an engine text (empty for none).
tq7PWString Wide(const tq7Api::IString* text) {
  if (!text || !text->GetBuffer()) return tq7PWString();
  return tq7PWString(text->GetBuffer(), uint32(text->GetLength()));
}

// The application's own screens: the message dialog, the web view and the
// About screen of the UI models, and the screen controller's network state.
class ApplicationListServices : public ListScreenServices {
 public:
  int32 showMessageDialog(const tq7Api::IString* title, const tq7Api::IString& message, int32 flag) override {
    MessageDialog::show(Wide(title).GetString(), Wide(&message).GetString(), flag != 0);
    return 0;
  }
  // (Without the screen controller's network state nothing is known, and a
  // download is not held back for it.)
  bool isNetworkConnected() override {
    CNavInstructionsRenderer* r = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
    tq7CommonUi::CTQ7CommonUiNetworkProvider* network = r ? r->GetNetworkProvider() : nullptr;
    return !network || network->IsConnected();
  }
  bool createWebView(const tq7Api::IString* title, const tq7Api::IString& content, int32 orientation, bool pageText,
                     const tq7Api::IString* basePath, bool flag1, bool flag2, double latitude, double longitude,
                     bool flag3) override {
    const WebViewImpl::TReferencePoint at = {latitude, longitude};
    return WebViewImpl::createWebView(Wide(title).GetString(), Wide(&content).GetString(), orientation, pageText,
                                      basePath ? Wide(basePath).GetString() : nullptr, flag1, flag2, at,
                                      flag3) != nullptr;
  }
  void showAboutScreen() override { AboutControllerImpl::show(); }
  // The screen controller gives no help pages' texts.
  bool getHelpContent(int32, tq7Api::IString&) override { return false; }
};

ListScreenServices* g_services = nullptr;

}  // namespace

void SetListScreenServices(ListScreenServices* services) { g_services = services; }

ListScreenServices* GetListScreenServices() {
  static ApplicationListServices application;
  return g_services ? g_services : &application;
}

}  // namespace mvc
