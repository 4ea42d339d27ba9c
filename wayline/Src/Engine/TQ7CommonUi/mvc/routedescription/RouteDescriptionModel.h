// The turn-by-turn list of the route the common UI's navigation control
// holds: one row per instruction with its text, street, distance from the
// start and icon. The first list of the route information screen.
#pragma once
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteInstructionsProvider.h"

namespace tq7Api {
class CTQ7CommonUiNavigation;
}

// Value and unit of a distance in whole metres as the route lists show it:
// the layout renderer's units when the scene's unit texts exist, else
// kilometres with two decimals and text 239; "0.00" reads "0".
void FormatRouteListDistance(int32 metres, tq7ApiImpl::TStringImpl& value, tq7ApiImpl::TStringImpl& unit);
// Trailing "." characters removed.
void TrimTrailingDots(tq7ApiImpl::TStringImpl& text);
// The common UI's navigation control of the top-level controller, or null.
tq7Api::CTQ7CommonUiNavigation* CurrentNavigationControl();

class RouteDescriptionItem : public ModelItem {
 public:
  enum { kAction = 1, kStyle = 1, kWarningStyle = 5 };
  RouteDescriptionItem(const RouteInstructionsProvider& provider, int32 index);
  uint32* getContentImage(tq7Api::IBitmap& bitmap) override;
  int32 getInstructionIndex() const { return m_index; }
  const RouteInstructionsProvider& getProvider() const { return m_provider; }

 private:
  const RouteInstructionsProvider& m_provider;
  int32 m_index;
};

namespace mvc {

// The lists of the route screens: wrapped texts, a detailed text, a value
// and a unit per row, and each row's own style.
class RouteRowsModel : public GenericModelImpl {
 public:
  bool allowSimpleTextWrapping(int32) override { return true; }
  bool hasDetailedText(int32) override { return true; }
  bool hasSimpleStatusText(int32) override { return true; }
  bool hasDetailedStatusText(int32) override { return true; }
  int32 getItemStyle(int32 chapter, int32 item) override {
    ModelItem* row = getItem(chapter, item);
    return row ? row->getTag() : 0;
  }
};

class RouteDescriptionModel : public RouteRowsModel {
 public:
  enum { kTitleText = 23 };
  RouteDescriptionModel() {}
  bool initialize() override;
  void reload() override;
  bool showSelectionWhenPressed(int32, int32 item) override { return item != 0; }
  const RouteInstructionsProvider& getProvider() const { return m_provider; }

 private:
  RouteInstructionsProvider m_provider;
};

}  // namespace mvc
