// The screens' state the common UI's online helper reads (night colours,
// navigating, as a test sets them; the push token registrations counted),
// and the host's observer of the helper, which keeps nothing.
#pragma once
#include <CommonUiOnline.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiOnlineHelper.h"

namespace wayline_test {

class OnlineHelperScreens : public tq7CommonUi::IOnlineHelperHost {
 public:
  bool IsNightColors() override { return night; }
  bool IsNavigating() override { return navigating; }
  void RegisterPushToken() override { ++pushTokens; }
  bool night = false;
  bool navigating = false;
  int pushTokens = 0;
};

struct QuietOnlineHelperObserver : tq7Api::ITQ7CommonUiOnlineHelperObserver {
  void CloseWebView(int) override {}
  void LoadURL(const tq7Api::IString&) override {}
};

}  // namespace wayline_test
