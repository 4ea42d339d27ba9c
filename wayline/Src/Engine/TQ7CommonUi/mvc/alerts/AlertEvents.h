// The device entering or leaving the area of an alert (the host watches the
// areas and reports the transitions by the alert's id): the first alert of
// the Alerts store with that id (case-sensitive) sends its e-mail through
// the account service, asks for its social-network posts, and its notice is
// shown in the status bar and spoken.
#pragma once
#include <LandmarkApi.h>
#include <ProgressListener.h>

#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace mvc {

// The one listener of every alert e-mail: a failure only reaches the log.
class CSendEmailProgressListener : public tq7Api::IProgressListener {
 public:
  static CSendEmailProgressListener* Get();
  void NotifyStart(bool) override {}
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int code, const tq7Api::IString* text) override;
};

// The handler of the controller's alert transitions while an alerts host is
// installed (SetAlertsHost installs and removes it).
class CAlertAreaEvents : public AlertController {
 public:
  static void onEnterAlertArea(const tq7PWString& id) { Transition(id, true); }
  static void onExitAlertArea(const tq7PWString& id) { Transition(id, false); }
  static void Install();
  static void Uninstall();

 protected:
  void EnterAlertArea(const tq7PWString& id) override { Transition(id, true); }
  void ExitAlertArea(const tq7PWString& id) override { Transition(id, false); }

 private:
  static void Transition(const tq7PWString& id, bool arriving);
};

// Posts the alert's arriving (kind 1) or leaving (other kinds) text of a
// network (1 Twitter, 0 Facebook) once the social-network object confirmed;
// an empty text posts nothing.
void PostAlertSocialMessage(const tq7Api::ILandmark* landmark, int32 network, int32 kind);

// A text resource with one "%s" filled by name (other "%" conversions are
// left as they stand, "%%" gives "%").
tq7PWString FillAlertText(const tq7PWString& format, const tq7PWString& name);

}  // namespace mvc
