// The search service's view of the screen controller: setting 87 in the
// UI settings, the position service's last fix, the network provider's
// connection flag, the utility's current position, the navigation control's
// state, route and destination, its distance texts, the scene's UI strings
// and the installed maps.
#pragma once
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"

class CNavInstructionsRenderer;

namespace tq7CommonUi {

class CControllerSearchHost : public ISearchHost {
 public:
  // The controller (null: the process-wide one, when there is one).
  explicit CControllerSearchHost(CNavInstructionsRenderer* controller = nullptr) : m_controller(controller) {}

  bool ReadSearchCountry(tq7PWString& out) override;
  void WriteSearchCountry(const tq7PWString& iso) override;
  bool GetLastFix(double& latitude, double& longitude) override;
  int32 GetOperatingMode() override;
  bool GetCurrentCoordinates(tq7Api::ICoordinates& out) override;
  bool HasNavigation() override;
  bool IsRouting() override;
  bool IsNavigating() override;
  bool GetActiveRoute(tq7Api::IRoute& out) override;
  bool GetDestination(tq7Api::ICoordinates& out) override;
  int32 GetMainMapServiceState() override;
  void FormatDistance(int32 metres, tq7Api::IString& value, tq7Api::IString& unit) override;
  void GetUiString(int32 id, tq7Api::IString& out) override;
  bool IsOnlineConnected() override;
  int32 GetInstalledMapCount() override;
  std::vector<int32> GetPoiCategoryGroup(int32 group) override;
  bool ParseCoordinate(const tq7Api::IString& text, bool latitude, double& out) override;
  // On the controller's main map: the store selected for display (category
  // 0, as a store without categories is shown), one place centred under the
  // position point at the level of a shown item, several fitted into the
  // screen kept clear of its edges by an icon's size.
  void ShowStoreOnMap(int32 storeId, const tq7Api::IList<tq7Api::ILandmark>& places) override;
  void HideStoreOnMap(int32 storeId) override;

 private:
  CNavInstructionsRenderer* Controller();
  CNavInstructionsRenderer* m_controller;
};

}  // namespace tq7CommonUi
