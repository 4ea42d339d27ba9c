// The top-level screen controller as the augmented-reality controller sees
// it: navigation control, navigation layout and live main menu in one, with
// the common UI's settings store of the test. Layout mode switches and the
// main map service's clearing go to the journal; the other requests are
// counted.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "support/common_ui_settings_double.h"

namespace wayline_test {

// One object plays all four roles: GetNavigation and GetNavLayout hand out this same object, so
// whatever the controller does through either pointer lands in the same fields and journal. The
// pointers carry no ownership and die with the object.
class ScriptedTopLevel : public ITopLevelScreenServices,
                         public tq7Api::ITQ7CommonUiNavigation,
                         public CTQ7NavLayoutMgr,
                         public mvc::IMenuRefresh {
 public:
  // The journal belongs to the caller, is written without a null check and must outlive this
  // object.
  explicit ScriptedTopLevel(std::vector<std::string>* j) : m_journal(j) {}
  tq7Api::ITQ7CommonUiNavigation* GetNavigation() override { return this; }
  CTQ7NavLayoutMgr* GetNavLayout() override { return this; }
  tq7Api::ITQ7CommonUiSettings* GetCommonUiSettings() override { return &settings; }
  void ClearMainMapService() override { m_journal->push_back("main cleared"); }
  bool HasUiPreferences() override { return hasUiPreferences; }
  int32 GetCameraSide() override { return cameraSide; }
  bool IsFollowFlagSet() override { return false; }
  void RefreshMapServiceDisplay() override { ++displayRefreshes; }
  void Relayout() override { ++relayouts; }
  void UpdateInstructionLayout() override { ++instructionLayouts; }
  void CloseInfoBubbles() override { ++bubbleCloses; }
  void RelayoutInstructions(tq7Api::IMapService*) override {}
  void SetViewVisibility(bool, bool) override {}
  void RedrawAllMapServices() override {}
  void ScheduleNavDisplayRefresh() override {}

  void AddOperationStatusListener(IOperationStatusListener* l) override {
    // A listener added twice is kept once, so a single removal is enough to drop it. Nothing here
    // calls the listeners; a test reaches them through statusListeners.
    if (std::find(statusListeners.begin(), statusListeners.end(), l) == statusListeners.end())
      statusListeners.push_back(l);
  }
  void RemoveOperationStatusListener(IOperationStatusListener* l) override {
    // Removing a listener that was not added leaves the list as it was.
    statusListeners.erase(std::remove(statusListeners.begin(), statusListeners.end(), l), statusListeners.end());
  }
  int32 GetOperationStatus() override { return operationStatus; }
  // A true argument gives 0 whatever guidance holds; the guidance field shows only through a false
  // one.
  int32 IsGuidanceRunning(bool query) override { return query ? 0 : guidance; }

  // Shares the journal with ClearMainMapService, so the order of the two kinds of request can be
  // checked: mode 2 after a clearing reads "main cleared", "layout mode 2".
  void SetDisplayMode(int32 mode) override { m_journal->push_back("layout mode " + std::to_string(mode)); }
  bool IsARToggleBlocked() override { return blocked; }

  int32 GetState() override { return menuState; }
  void refresh() override { ++menuRefreshes; }

  // Handed out by address, so the test and the controller work on the same store.
  StoredSettings settings;
  bool hasUiPreferences = true, blocked = false;
  int32 cameraSide = 1, operationStatus = 1, guidance = 1, menuState = 0;
  int displayRefreshes = 0, relayouts = 0, instructionLayouts = 0, bubbleCloses = 0, menuRefreshes = 0;
  std::vector<IOperationStatusListener*> statusListeners;

 private:
  std::vector<std::string>* m_journal;
};

}  // namespace wayline_test
