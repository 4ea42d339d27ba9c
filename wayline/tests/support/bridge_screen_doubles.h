// The bridge's screen in the tests of the engine object: the bridge's own
// screen counting the GL contexts it releases (each released as the
// bridge's screen does), and a listener of the screen's property changes
// ("orientation", "size", "rendering", "background", "popover", in order).
#pragma once
#include <string>
#include <vector>

#include "JNIEngine.h"
#include "ScreenAdapter.h"

namespace wayline_test {

// The bridge's screen, counting the contexts handed back to it.
class GLReleaseCountingScreen : public TQ7::TQ7CommonUIIScreen {
 public:
  explicit GLReleaseCountingScreen(TQ7::JNIEngine* engine) : TQ7CommonUIIScreen(engine) {}
  void ReleaseGLContext(tq7Api::IScreenGLContext* context) override {
    ++deleted;
    TQ7CommonUIIScreen::ReleaseGLContext(context);
  }
  int deleted = 0;
};

class ScreenPropertiesRecorder : public tq7Api::IScreen::IScreenPropertiesListener {
 public:
  void OnScreenOrientationChanged() override { events.push_back("orientation"); }
  void OnScreenSizeChanged() override { events.push_back("size"); }
  void OnDirectRenderingStatusChanged() override { events.push_back("rendering"); }
  void OnBackgroundViewVisibilityChanged() override { events.push_back("background"); }
  void OnPopoverGridViewVisibilityChanged() override { events.push_back("popover"); }
  std::vector<std::string> events;
};

}  // namespace wayline_test
