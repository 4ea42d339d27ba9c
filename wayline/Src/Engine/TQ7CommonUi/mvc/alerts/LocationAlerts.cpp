/*
 * Lets the location details ask whether a place is an alert and whether it is switched on, and
 * open the alert editor.
 */
#include "Engine/TQ7CommonUi/mvc/alerts/LocationAlerts.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertController.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertFields.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"

namespace mvc {

namespace {

class CLocationAlerts : public LocationAlertsHook {
 public:
  // The method hides the free function of the same name, so the call needs mvc:: to reach it.
  bool IsAlertLandmark(const tq7Api::ILandmark& place) override { return mvc::IsAlertLandmark(&place); }
  bool IsAlertEnabled(const tq7Api::ILandmark& place) override {
    const int32 index = FindAlertIndex(place);
    IAlertsHost* host = GetAlertsHost();
    tq7CommonUi::CTQ7CommonUiLandmarkStore* store = host ? host->GetAlertsStore() : nullptr;
    const tq7Api::ILandmark* alert = index >= 0 && store ? store->GetLandmarkAt(index) : nullptr;
    // A place the store does not hold has index -1 and counts as off.
    return alert && GetAlertFlag(alert, kAlertEnabledKey);
  }
  void OpenAlert(const tq7Api::ILandmark& place, int32 mode) override { AlertController::open(&place, mode); }
};

}  // namespace

void UseLocationAlerts() {
  // Static, because the hook is passed by address and must outlive this call.
  static CLocationAlerts alerts;
  LocationDetailsController::setAlertsHook(&alerts);
}

}  // namespace mvc
