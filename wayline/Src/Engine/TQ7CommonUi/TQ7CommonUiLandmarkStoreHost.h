// What a user landmark store of the screens needs of the screen controller
// that owns it, and the listener of a store's import of a delivered file.
#pragma once
#include <TQ7CommonUiSettings.h>

#include "Platform/DString.h"
#include "Platform/System.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class ICoordinates;
class IMapService;
}  // namespace tq7Api

namespace tq7CommonUi {

class CTQ7CommonUiLandmarkStore;

// Hears the end of an import: (path, 0) when the file was read, else -1.
class IImportLandmarksListener {
 public:
  virtual ~IImportLandmarksListener() {}
  virtual void OnImportLandmarksList(const tq7PWString& path, int32 result) = 0;
};

// What a store needs of the screen controller that owns it: the settings
// (the "Home" and "Work" flags), the current position as the sort
// reference, the map service, the cloud folder, the upload queue and the
// alert zones. Null: those steps are skipped.
class ILandmarkStoreHost {
 public:
  virtual ~ILandmarkStoreHost() {}
  virtual tq7Api::ITQ7CommonUiSettings* GetSettings() = 0;
  // 0 with out set, -21 when no position is known.
  virtual int32 GetCurrentPosition(tq7Api::ICoordinates& out) = 0;
  virtual tq7Api::IMapService* GetMapService() = 0;
  // The cloud-synchronisation folder with its trailing separator (empty: none).
  virtual tq7PWString GetCloudFolder() = 0;
  virtual void UpdateContentOnCloud(const tq7PWString& path) = 0;
  virtual void AddAlertZone(double latitude, double longitude, int32 radius, const tq7PWString& id) = 0;
  virtual void RemoveAlertZone(const tq7PWString& id) = 0;
  // The "Home" (36) or "Work" (37) flag of the settings: by default through
  // GetSettings; a controller keeping its settings elsewhere writes it there.
  virtual void SetPlaceFlag(int32 id, bool value) {
    tq7Api::ITQ7CommonUiSettings* settings = GetSettings();
    TQ7_ASSERT_TEXT(settings, "m_commonUiSettings");
    if (settings) settings->SetBool(id, value);
  }
  // Whether the alerts feature is on ("Alerts" shown on the map).
  virtual bool AlertsEnabled() { return true; }
  // The application variant given at start-up.
  virtual uint32 GetAppVariant() { return 0; }
};

}  // namespace tq7CommonUi
