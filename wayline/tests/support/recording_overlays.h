// The Java overlays controller as the engine's content and show-menu
// screens use it: which overlays show and what was asked of them, the
// countries an overlay was enabled for (answered 0, done), and the update
// observers, which Updated() tells; and a counter of the updates.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"

namespace wayline_test {

class RecordingOverlays : public OverlaysController {
 public:
  int32 enableOverlayForCountries(int32 overlay, const std::vector<std::string>& countries) override {
    countryRequests.push_back({overlay, countries});
    return 0;
  }
  void addUpdateObserver(UpdateObserver* o) override { observers.insert(o); }
  void removeUpdateObserver(UpdateObserver* o) override { observers.erase(o); }
  bool isOverlayVisible(const tq7Api::IMarkerOverlayInfo* o) override { return o && visible.count(o->GetId()) != 0; }
  void setOverlayVisible(const tq7Api::IMarkerOverlayInfo* o, bool on) override {
    if (!o) return;
    calls.push_back(std::to_string(o->GetId()) + (on ? " on" : " off"));
    if (on)
      visible.insert(o->GetId());
    else
      visible.erase(o->GetId());
  }
  void refreshSafetyOverlay(const tq7Api::IMarkerOverlayInfo* o) override {
    calls.push_back("refresh " + std::to_string(o ? o->GetId() : 0));
  }
  void Updated() {
    const std::set<UpdateObserver*> all(observers);
    for (UpdateObserver* o : all) o->onOverlaysUpdated();
  }
  std::set<UpdateObserver*> observers;
  std::set<uint16> visible;
  std::vector<std::string> calls;
  std::vector<std::pair<int32, std::vector<std::string>>> countryRequests;
};

// An observer of the overlays that counts the updates it is told.
struct OverlaysUpdateCounter : OverlaysController::UpdateObserver {
  void onOverlaysUpdated() override { ++count; }
  int count = 0;
};

}  // namespace wayline_test
