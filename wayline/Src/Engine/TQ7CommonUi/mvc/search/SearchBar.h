// The search bar over the map and the map view's hardware buttons.
//
// The bar shows, in map mode, the last search text with a menu button (left)
// and a directions button (right); in navigation mode two labelled buttons
// of the running route. Tapping its field opens the search screen (screen
// 14) or, in navigation mode, the search along the route (screen 20). At
// most one bar is the open bar; a bar made while another is open replaces
// it as the open bar.
//
// The map view's delegate answers the back, menu and search keys of the map
// screen; the top-level controller holds it (SetMapViewDelegate).
#pragma once
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/SearchViews.h"
#include "Platform/Periphery/ApiString.h"

namespace mvc {

class SearchBarImpl : public SearchBarViewDelegate, public SearchBarViewData, public Displayable {
 public:
  enum {
    kMapHint = 21,
    kNavigationHint = 43,
    kLeftLabel = 139,
    kRightLabel = 568,
    kFilterIcon = 22059,
    kMenuIcon = 22025,
    kDirectionsIcon = 22023,
    kSearchScreen = 14,
    kDirectionsScreen = 16,
    kAlongRouteScreen = 20
  };

  // Makes a bar (the open bar is not closed), makes it the open bar and
  // launches it; the bar (alive until its view closes), or null when no
  // view could be made.
  static SearchBarImpl* create(bool navigationMode);
  // The open bar's close; nothing without one.
  static void closeActive();
  // The open bar's key answer; false without an open bar.
  static bool forwardHardwareButton(int32 button);
  // The open bar's view told that the hint (debug mode) or the filter value
  // changed; nothing without an open bar.
  static void refreshHint();
  static void refreshFilterValue();
  static SearchBarImpl* active() { return s_active; }

  // SearchBarViewData
  tq7Api::IString* getFilterValue() override;
  tq7Api::IString* getFilterHint() override;
  uint32* getFilterIcon(int32 width, int32 height) override;
  tq7Api::IString* getLeftButtonLabel() override;
  uint32* getLeftButtonIcon(int32 width, int32 height) override;
  int32 getLeftButtonReserved() override { return 0; }
  tq7Api::IString* getRightButtonLabel() override;
  uint32* getRightButtonIcon(int32 width, int32 height) override;
  int32 getRightButtonReserved() override { return 1; }
  bool hasActionsPopup() override { return false; }
  GenericViewData* getPopupActionsData() override { return nullptr; }
  GenericViewDelegate* getPopupActionsDelegate() override { return nullptr; }

  // SearchBarViewDelegate
  void notifyCloseView() override;
  bool onHardwareButtonPressed(int32 button) override;
  void didPushLeftButton() override;
  void didPushRightButton() override;
  void didChangeFilterValue(const tq7Api::IString& text) override;
  void didTapFilter() override;

  void refreshHintOfView();
  void refreshFilterValueOfView();
  // Displayable
  int32 display() override {
    createView();
    return m_view ? 1 : 0;
  }
  void closeView(bool animated) override;
  void destroy() override;
  IView* getView() override { return m_view; }
  void createView();

  bool isNavigationMode() const { return m_navigation; }
  SearchBarView* getSearchBarView() const { return m_view; }

 private:
  explicit SearchBarImpl(bool navigationMode) : m_navigation(navigationMode) {}
  ~SearchBarImpl() override;
  void setText(tq7ApiImpl::TStringImpl& out, int32 id, bool debugSuffix);

  SearchBarView* m_view = nullptr;
  bool m_navigation;
  tq7ApiImpl::TStringImpl m_hint, m_label, m_value;
  static SearchBarImpl* s_active;
};

// The map's menu key: with the menu shown behind the map it is hidden,
// otherwise the live menu is refreshed and shown behind the map; only while
// the application's view navigation is enabled. Shared by the bar's menu
// button and the map view's menu key.
void ToggleBackgroundMenu();

// The hardware buttons of the map view: 0 back, 1 menu, 2 search.
class MapViewDelegate : public IViewDelegate {
 public:
  void notifyCloseView() override {}
  bool onHardwareButtonPressed(int32 button) override;
  bool onBack();
  bool onMenu();
  bool onSearch() { return false; }
};

// The map view's delegate that the top-level controller holds (made once,
// handed to the controller; safe to call again).
void RegisterMapViewDelegate();

}  // namespace mvc
