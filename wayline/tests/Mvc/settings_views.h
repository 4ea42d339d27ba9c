// The Java side of the settings screens as the bridge plays it: the screen
// views of the test support (set for a test's lifetime), and the text a
// value shows.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/dialog/GenericDialog.h"
#include "support/screen_views.h"
#include "support/ui_views.h"

namespace mvc_test {

// The text a value shows (see wayline_test::ShownValue).
inline std::string Shown(const mvc::IValue* v) { return wayline_test::ShownValue(v); }



// Sets the factory for a test's lifetime.
class SettingsScreensScope {
 public:
  SettingsScreensScope() { mvc::SetViewFactory(&factory); }
  ~SettingsScreensScope() { mvc::SetViewFactory(nullptr); }
  wayline_test::RecordingScreenViewFactory factory;
};

}  // namespace mvc_test
