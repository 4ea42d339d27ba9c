// The common UI's online helper for the tests of the pages it owns.
#pragma once
#include <CommonUiOnline.h>

namespace wayline_test {

// The online helper as the owner of a notifying page: it opens nothing and
// keeps no observer; the browser's closes are counted.
struct ClosesCountingOnlineHelper : tq7Api::ITQ7CommonUiOnlineHelper {
  void OpenWebPage(int32_t, tq7Api::IString*) override {}
  void SetObserver(tq7Api::ITQ7CommonUiOnlineHelperObserver*) override {}
  void OnBrowserClosed() override { ++closes; }
  void OnOperation(const tq7Api::IParameters&) override {}
  void OnNotificationsRetrieved(const tq7Api::WebLBS::INotificationList&) override {}
  void OnNotificationsRetrieveError(int) override {}
  int closes = 0;
};

}  // namespace wayline_test
