// The tool bars' controller as the screens below the tool bars reach it:
// the top and secondary bar types and the refresh of the top bar. The
// tool bars' own controller names itself the live one when it is made and
// forgets it when it goes, so that the navigation layout refreshes the
// traffic bar without knowing the tool bars.
#pragma once
#include "Platform/TQ7Types.h"

namespace mvc {

class ToolbarsController {
 public:
  enum ToolbarType {
    None = 0,
    MapBrowsingSearchbar = 1,
    NavigationSearchbar = 2,
    RouteOverview = 3,
    TrafficOverview = 4,
    Shortcuts = 5
  };
  virtual ~ToolbarsController() {}
  virtual int32 getTopToolbar() = 0;
  virtual int32 getSecondaryToolbar() = 0;
  virtual bool setTopToolbar(int32 type) = 0;
  virtual void refresh() = 0;
  virtual bool onHardwareButtonPressed(int32 button) = 0;
  // The live controller, or null.
  static ToolbarsController*& Live() {
    static ToolbarsController* live = nullptr;
    return live;
  }
};

}  // namespace mvc
