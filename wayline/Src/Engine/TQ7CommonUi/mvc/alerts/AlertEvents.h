// What the alert area transitions (AlertController::onEnterAlertArea and
// onExitAlertArea) use: the listener of the alert e-mails, the confirmed
// social-network posts and the notices' texts.
#pragma once
#include <LandmarkApi.h>
#include <ProgressListener.h>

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

// Posts the alert's arriving (kind 1) or leaving (other kinds) text of a
// network (1 Twitter, 0 Facebook) once the social-network object confirmed;
// an empty text posts nothing.
void PostAlertSocialMessage(const tq7Api::ILandmark* landmark, int32 network, int32 kind);

// A text resource with one "%s" filled by name (other "%" conversions are
// left as they stand, "%%" gives "%").
tq7PWString FillAlertText(const tq7PWString& format, const tq7PWString& name);

}  // namespace mvc
