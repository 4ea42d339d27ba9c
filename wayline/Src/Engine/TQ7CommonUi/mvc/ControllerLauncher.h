// The controller launcher: the process-wide launcher that has a controller
// show its view and makes the screens by screen id through the makers the
// screens register.
#pragma once
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Platform/TQ7Types.h"

namespace mvc {

class ControllerLauncher {
 public:
  static ControllerLauncher& Instance() {
    static ControllerLauncher launcher;
    return launcher;
  }
  // Has the controller show its view: the controller's answer (1 when its
  // view was made, 0 when none could be).
  int32 Launch(Displayable* controller) { return controller ? controller->display() : 0; }
  // The screen controller of the screen id, made and launched, with its
  // maker's answer; a screen without a maker is the list screen of that
  // feature id (through the feature opener), answering 0.
  int32 CreateController(int32 screenId);
  // The screens' own makers by screen id (0 to 63; null forgets one): the
  // maker's answer is CreateController's.
  typedef int32 (*ScreenMaker)(int32 screenId);
  enum { kMaxScreenId = 63 };
  void SetScreenMaker(int32 screenId, ScreenMaker maker) {
    if (screenId >= 0 && screenId <= kMaxScreenId) m_makers[screenId] = maker;
  }
  // Opens a list screen by feature id (the menus' feature ids 8 and 9 from
  // the map's layout); set by the list screens, nothing without one.
  typedef void (*FeatureOpener)(int32 featureId);
  void SetFeatureOpener(FeatureOpener opener) { m_opener = opener; }
  void OpenFeature(int32 featureId) {
    if (m_opener) m_opener(featureId);
  }
  ScreenMaker GetScreenMaker(int32 screenId) const {
    return screenId >= 0 && screenId <= kMaxScreenId ? m_makers[screenId] : nullptr;
  }

 private:
  ScreenMaker m_makers[kMaxScreenId + 1] = {};
  FeatureOpener m_opener = nullptr;
};

}  // namespace mvc
