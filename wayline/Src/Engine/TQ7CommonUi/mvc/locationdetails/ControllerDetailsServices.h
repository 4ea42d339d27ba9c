// The details and the directions screen over the running application: the
// screen controller's navigation control, map, position and alerts switch,
// the engine's colours, language and screen, the localized texts, the view
// factory and the dialogs; the screen controller's landmark stores (a store
// set here stands in for the controller's).
#pragma once
#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"
#include "Engine/TQ7CommonUi/mvc/directions/DirectionsShortcuts.h"
#include "Engine/TQ7CommonUi/mvc/locationdetails/LocationDetails.h"

namespace mvc {

class ControllerDetailsServices : public LocationDetailsServices, public DirectionsServices {
 public:
  // A store of the host used instead of the controller's (not owned; null:
  // the controller's).
  static void setStore(int32 which, tq7Api::ITQ7CommonUiLandmarkStore* store);
  static void setCarStore(tq7Api::ITQ7CommonUiLandmarkStore* store);

  tq7Api::ITQ7CommonUiLandmarkStore* GetStore(int32 which) override;
  tq7Api::ITQ7CommonUiNavigation* GetNavigation() override;
  void ShowOnMap(const tq7Api::ILandmark& place, int32 origin) override;
  void PopToMap() override;
  bool IsNightColours() override;
  bool AlertsSwitchOn() override;
  // The host application's answer through the screen controller's host
  // listener (its feature query); false without a controller or a host.
  bool HostCapability(int32 question) override;
  void GetPageSize(int32& width, int32& height) override;
  std::u16string GetLanguage() override;
  std::u16string GetUiString(int32 id) override;
  bool FormatDistance(const tq7Api::ILandmark& place, std::u16string& value, std::u16string& unit) override;
  void DeleteCustomPlace(const tq7Api::ILandmark& place, bool withTrips) override;
  void CreateUnmanagedView(int32 kind, const tq7Api::ILandmark* place, const std::u16string& text) override;
  // The replace question of the Home (kind 1) or Work (0) place; nothing
  // while one is open.
  void AskReplaceCustomPlace(int32 kind, const tq7Api::ILandmark& place, const std::u16string& question) override;
  // The search screen around the place, through the opener the search
  // screen sets (SetSearchAroundOpener; nothing without one).
  void OpenSearchAround(const tq7Api::ILandmark& place) override;
  // No results screen of places exists yet: the results are logged.
  void OpenSearchResults(tq7CommonUi::CTQ7CommonUiSearch& results) override;
  // The address the online overlay 32768 builds for the place (empty
  // without that overlay).
  std::u16string GetWeatherAddress(const tq7Api::ILandmark& place) override;
  // Only the engine's own page reaches the controller here: refused.
  bool ConfirmOutsideAction(const char*) override { return false; }

  bool GetCurrentPosition(double& latitude, double& longitude) override;
  // The first place the current map service finds at the point.
  bool GetAddressAt(double latitude, double longitude, tq7Api::IAddressInfo& out) override;
  void ShowMessage(const std::u16string& text) override;
  tq7CommonUi::CTQ7CommonUiSearch* GetMainSearch() override;
  tq7Api::ITQ7CommonUiLandmarkStore* GetShortcutStore(int32 which) override;
  // The shortcuts' screens made by the controller launcher: history (19),
  // address (5), points of interest (18), coordinates (17), the Home (26)
  // and Work (27) searches; the favourites and the alerts through their
  // openers (logged without one).
  void OpenShortcutScreen(int32 action) override;
  // The launcher's screen id of a shortcut's action; -1 for none.
  static int32 ShortcutScreenId(int32 action);
};

}  // namespace mvc
