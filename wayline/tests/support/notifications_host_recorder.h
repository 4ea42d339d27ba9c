// The host's UI listener as the notifications reach it: the messages shown,
// the confirmations asked (the last answer listener kept) and the exits, as
// text; it is in the map view and names "/old" as the old landmarks' path.
#pragma once
#include <CommonUiApi.h>
#include <CommonUiListener.h>

#include <string>
#include <vector>

#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

class NotificationsHostRecorder : public tq7Api::ITQ7CommonUIListener {
 public:
  void DisplayMessage(int32_t code, const tq7Api::IString* text) override {
    calls.push_back("DisplayMessage(" + std::to_string(code) + ", " + (text ? Text(*text) : "none") + ")");
  }
  void RequestConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* l) override {
    calls.push_back("RequestConfirmation");
    asked = l;
  }
  void ExitApplication() override { calls.push_back("ExitApplication"); }
  bool IsInMapView() override { return true; }
  int32_t GetOldLandmarksPath(tq7Api::IString& out, bool) override {
    out.AssignUtf8("/old", 4);
    return 0;
  }
  std::vector<std::string> calls;
  tq7Api::ITQ7CommonUiConfirmationListener* asked = nullptr;

 private:
  static std::string Text(const tq7Api::IString& s) {
    return s.GetBuffer() ? std::string(tq7PAString(s.GetBuffer()).GetString()) : std::string();
  }
};

}  // namespace wayline_test
