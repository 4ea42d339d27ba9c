// The help menu: three help pages shown in a web view and the about screen.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericControllerImpl.h"

namespace mvc {

class HelpModel : public GenericModelImpl {
 public:
  enum { kTitle = 33, kAbout = 35 };
  static const int32 kPages[3];
  HelpModel();
  bool initialize() override;
  bool hasContentImage(int32) override { return false; }
  bool hasStatusImage(int32) override { return false; }
  bool acceptsExtrasType(tq7Api::TExtrasType) override { return false; }
};

class HelpController : public GenericControllerImpl {
 public:
  // The shown help menu, or null.
  static HelpController* create();
  void didTapItem(int32 chapter, int32 item) override;

 protected:
  HelpController();
};

}  // namespace mvc
