// The traffic information setting: whether route planning uses traffic
// information (setting 61: 0 and 1 on, 2 off). A change of the navigation's
// traffic flag has the route planned again.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"
#include "Engine/TQ7CommonUi/mvc/traffic/CheckedRows.h"

namespace mvc {

class TrafficInformationModel : public CheckedChoiceModel {
 public:
  enum { kTitle = 659, kSetting = 61 };
  static const int32 kRowTexts[3];
  static constexpr int32 kSettingName = 61;  // "TrafficInformation"
  TrafficInformationModel();
  bool initialize() override;
  bool isChecked(int32 chapter, int32 item) override;
  // Setting 61, 0 when it cannot be read.
  static int32 current();
};

class TrafficInformationController : public GenericControllerImpl {
 public:
  // A new traffic information screen, launched.
  static TrafficInformationController* create();
  void didTapItem(int32 chapter, int32 item) override;

 private:
  TrafficInformationController();
};

}  // namespace mvc
