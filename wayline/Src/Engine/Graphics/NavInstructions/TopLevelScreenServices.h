// The top-level screen controller's services as the augmented-reality
// controller and the common UI's settings call them (the controller,
// CNavInstructionsRenderer, installs itself while it exists).
#pragma once
#include <MapServiceApi.h>
#include <TQ7CommonUiSettings.h>

#include "Engine/TQ7CommonUi/ITQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Platform/TQ7Types.h"

class ITopLevelScreenServices {
 public:
  virtual ~ITopLevelScreenServices() {}
  virtual tq7Api::ITQ7CommonUiNavigation* GetNavigation() = 0;
  virtual CTQ7NavLayoutMgr* GetNavLayout() = 0;
  virtual tq7Api::ITQ7CommonUiSettings* GetCommonUiSettings() = 0;
  virtual void ClearMainMapService() = 0;
  // Whether a user-interface preferences object exists, and its camera-side
  // answer (1 = camera view on the right).
  virtual bool HasUiPreferences() = 0;
  virtual int32 GetCameraSide() = 0;
  virtual bool IsFollowFlagSet() = 0;
  virtual void RefreshMapServiceDisplay() = 0;
  virtual void Relayout() = 0;
  virtual void UpdateInstructionLayout() = 0;
  virtual void CloseInfoBubbles() = 0;
  virtual void RelayoutInstructions(tq7Api::IMapService* service) = 0;
  virtual void SetViewVisibility(bool background, bool popoverGrid) = 0;
  virtual void RedrawAllMapServices() = 0;
  virtual void ScheduleNavDisplayRefresh() = 0;
  static ITopLevelScreenServices*& Instance() {
    static ITopLevelScreenServices* instance = nullptr;
    return instance;
  }
};
