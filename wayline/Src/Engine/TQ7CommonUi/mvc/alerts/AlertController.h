// The alerts screens' controller, while one exists: told when the device
// enters or leaves the area of an alert (by the alert's id). The alert
// area events (AlertEvents.h) are the one the common UI installs with its
// alerts host.
#pragma once
#include "Platform/DString.h"

namespace mvc {

class AlertController {
 public:
  virtual ~AlertController() {}
  static AlertController*& Instance() {
    static AlertController* instance = nullptr;
    return instance;
  }
  static void onEnterAlertArea(const tq7PWString& id) {
    if (Instance()) Instance()->EnterAlertArea(id);
  }
  static void onExitAlertArea(const tq7PWString& id) {
    if (Instance()) Instance()->ExitAlertArea(id);
  }

 protected:
  virtual void EnterAlertArea(const tq7PWString& id) = 0;
  virtual void ExitAlertArea(const tq7PWString& id) = 0;
};

}  // namespace mvc
