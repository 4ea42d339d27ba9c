/*
 * Adapts the AR controller singleton to INavMapServices, so code drawing instructions can ask
 * about map services through the interface alone. Each call looks the controller up again and
 * forwards its arguments unchanged; the adapter has no state of its own.
 */
#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"

#include "Engine/TQ7CommonUi/AugRealController.h"

namespace {

// ApplyPendingViewMode is not overridden, so through this adapter it stays the base class's empty
// body.
class CAugRealMapServices : public INavMapServices {
 public:
  tq7Api::IMapService* GetMainMapService() override { return Ar()->GetMapService(); }
  int32 GetMapServiceCount() override { return Ar()->GetMapServiceCount(); }
  tq7Api::IMapService* GetMapServiceAt(int32 i) override { return Ar()->GetMapServiceAt(i); }
  int32 GetViewportWidth(tq7Api::IMapService* ms) override { return Ar()->GetViewportWidth(ms); }
  int32 GetViewportHeight(tq7Api::IMapService* ms) override { return Ar()->GetViewportHeight(ms); }
  void GetViewportOrigin(tq7Api::IMapService* ms, int32& x, int32& y) override { Ar()->GetViewportOrigin(ms, x, y); }
  bool IsSplitView() override { return Ar()->IsSplitView(); }
  bool IsARModeOn(tq7Api::IMapService* ms) override { return Ar()->IsARModeOn(ms); }
  bool IsAnyMapServiceInARMode() override { return Ar()->IsAnyMapServiceInARMode(); }
  bool IsCameraViewShown() override { return Ar()->IsInARView(); }
  void SetRedrawMark(tq7Api::IMapService* ms, bool on) override { Ar()->SetRedrawMark(ms, on); }
  void AddListener(ITQ7AugRealListener* l) override { Ar()->AddListener(l); }
  // (A controller already gone has no listeners left: none is made for this.)
  void RemoveListener(ITQ7AugRealListener* l) override {
    if (CTQ7CommonUiAugRealController::HasInstance()) Ar()->RemoveListener(l);
  }

 private:
  // Looked up per call rather than cached, so no pointer here can outlive the controller.
  static CTQ7CommonUiAugRealController* Ar() { return CTQ7CommonUiAugRealController::GetInstance(); }
};

}  // namespace

INavMapServices* AugRealMapServices() {
  // Built on the first call and shared by all callers, who must not delete the returned pointer.
  static CAugRealMapServices services;
  return &services;
}
