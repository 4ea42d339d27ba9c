// The roadblock screen: three lengths of road to block ahead of the current
// position (metric or in miles after the unit system). Choosing a row closes
// the screen; once the view has closed the navigation blocks that length
// and the route goes round it.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/traffic/CheckedRows.h"

namespace mvc {

class RoadblockModel : public CheckedChoiceModel {
 public:
  enum { kTitle = 692, kMetres = 238, kKilometres = 239, kMiles = 241 };
  RoadblockModel();
  bool initialize() override;
  bool isChecked(int32 chapter, int32 item) override;

  int32 getSelectedIndex() const { return m_selectedIndex; }
  void setSelectedIndex(int32 index) { m_selectedIndex = index; }
  // The length in metres of a row (0 to 2) in a unit system (0 metric).
  static int32 lengthOf(int32 row, int32 unitSystem);
  // The scene's unit system (0 metric, 1 and 2 miles; 0 without settings).
  static int32 unitSystem();

 private:
  int32 m_selectedIndex = -1;
};

class RoadblockController : public GenericControllerImpl {
 public:
  // A new roadblock screen, launched.
  static RoadblockController* create();
  void didTapItem(int32 chapter, int32 item) override;
  void notifyCloseView() override;
  RoadblockModel* model() const { return static_cast<RoadblockModel*>(m_model); }

 private:
  RoadblockController();
};

}  // namespace mvc
