// The traffic information setting: whether route planning uses traffic
// information (setting 61: 0 and 1 on, 2 off). A change of the navigation's
// traffic flag has the route planned again.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

namespace mvc {

class TrafficInformationModel : public GenericModelImpl {
 public:
  enum { kTitle = 659, kSetting = 61 };
  static const int32 kRowTexts[3];
  static constexpr const char* kSettingName = "TrafficInformation";
  TrafficInformationModel();
  bool initialize() override;
  void reload() override;
  bool isChecked(int32 chapter, int32 item) override;
  bool hasContentImage(int32) override { return false; }
  bool hasStatusImage(int32) override { return true; }
  uint32* getStatusImage(int32 chapter, int32 item, int32 width, int32 height) override;
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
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
