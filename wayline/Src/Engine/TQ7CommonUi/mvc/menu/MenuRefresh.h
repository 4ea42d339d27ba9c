// What the rest of the engine asks of the live shortcuts menu: rebuild its
// rows after a change of the navigation state. The shortcuts controller
// (mvc/menu/MenuController.h) names itself here while it lives; callers need
// no link to the menu screens.
#pragma once
#include "Platform/TQ7Types.h"

namespace mvc {

class IMenuRefresh {
 public:
  virtual ~IMenuRefresh() {}
  // The live shortcuts menu, or null.
  static IMenuRefresh*& Live() {
    static IMenuRefresh* live = nullptr;
    return live;
  }
  // 1 while the menu is being destroyed (no refresh wanted), else 0.
  virtual int32 GetState() = 0;
  virtual void refresh() = 0;
};

}  // namespace mvc
