// The tool bars over the map: the controller that keeps the top and the
// secondary bar, and the three tool-bar models it opens (shortcuts under the
// navigation search bar, the route overview and the traffic proposal with
// its 20-second countdown). Each model exists at most once; the platform's
// tool-bar view reads it through the data interface and reports pushes to
// its delegate.
#pragma once
#include <ApiString.h>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/ToolbarsController.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Timers.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class ITQ7CommonUiSettings;
}

namespace mvc {

class ToolBarViewData : public IViewData {
 public:
  virtual int32 getButtonsCount() = 0;
  virtual tq7Api::IString* getButtonLabel(int32 index) = 0;
  // width x height x 4 bytes (valid until the next call), or null.
  virtual uint32* getButtonIcon(int32 index, int32 width, int32 height) = 0;
  virtual bool buttonIsHighlighted(int32 index) = 0;
  virtual int32 getPlacement() = 0;
  virtual int32 getButtonsStyle() = 0;
  virtual int32 getButtonsAlignment() = 0;
  virtual int32 getReservedA() { return 0; }
  virtual int32 getReservedB() { return 0; }
  virtual int32 getReservedC() { return 0; }
};

class ToolBarViewDelegate : public IViewDelegate {
 public:
  virtual void didPushButton(int32 index) = 0;
};

class ToolBarView : public IView {
 public:
  virtual void setDelegate(ToolBarViewDelegate* delegate) = 0;
  virtual void didUpdateButton(int32 index) = 0;
  virtual void didUpdateAllButtons() = 0;
};

// What the tool bars ask of the screens and services around them; the
// platform's UI may set the one object (not owned). Without it the tool bars
// use the top-level controller's settings, the augmented-reality
// controller's view mode, the registered search bar (SetSearchBarOpener)
// and the map controller's tool-bar notices; the navigation actions then do
// nothing.
class ToolbarServices {
 public:
  virtual ~ToolbarServices() {}
  // The UI settings (key 49: the map display state); null: none.
  virtual tq7Api::ITQ7CommonUiSettings* uiSettings() = 0;
  // The search bar on top: map browsing (false) or navigation (true).
  virtual void showSearchBar(bool navigation) = 0;
  virtual void hideSearchBar() = 0;
  virtual bool searchBarHardwareButton(int32 button) = 0;
  // The map controller's notices that a tool bar came or went.
  virtual void toolbarShown() = 0;
  virtual void toolbarGone() = 0;
  // The augmented-reality controller's view mode.
  virtual bool isViewModeAvailable() = 0;
  virtual int32 getViewModeIcon() = 0;
  virtual void cycleViewMode() = 0;
  // The navigation layout's traffic answers: take the better route, keep
  // the current one; the proposal display withdrawn.
  virtual void takeBetterRoute() = 0;
  virtual void keepCurrentRoute() = 0;
  virtual void hideTrafficProposal() = 0;
  // 1: take the better route unless the user answers.
  virtual int32 trafficDefaultAnswer() = 0;
  // The route overview's actions.
  virtual bool isSimulationActive() = 0;
  virtual void startGuidance() = 0;
  virtual void stopRoute() = 0;
  virtual void navigationBack() = 0;
  // A numbered screen (10 route details, 11 menu).
  virtual void openScreen(int32 screen) = 0;
};

// The map controller's notices that a tool bar came or went (nothing
// before the map controller has its main map).
void ToolbarCame();
void ToolbarWent();

void SetToolbarServices(ToolbarServices* services);
ToolbarServices* GetToolbarServices();

// The map screen's search bar as the tool bars open and close it without
// the platform's services: show (false map browsing, true navigation),
// hide, and its answer to a hardware button. Set by the search bar's
// library; a null entry does nothing (false).
struct SearchBarOpener {
  void (*show)(bool navigation);
  void (*hide)();
  bool (*hardwareButton)(int32 button);
};
void SetSearchBarOpener(const SearchBarOpener& opener);

// The base of the three models: view, display, close and the instance.
class ToolbarModel : public ToolBarViewDelegate, public ToolBarViewData, public Displayable {
 public:
  // ToolBarViewDelegate
  void notifyCloseView() override;
  // Displayable
  int32 display() override;
  void closeView(bool animated) override;
  void destroy() override { delete this; }
  ToolBarView* getToolBarView() const { return m_view; }

 protected:
  ToolbarModel() {}
  ~ToolbarModel() override;
  // Clears the single-instance pointer when it names this model.
  virtual void forgetInstance() = 0;
  // Launches the model; false when no view was made.
  bool launch();
  tq7ApiImpl::TStringImpl m_label;
  ToolBarView* m_view = nullptr;
};

class ShortcutsToolbarImpl : public ToolbarModel {
 public:
  enum { kMapOn = 22070, kMapOff = 22071, kSound = 22072, kMuted = 22073, kMenu = 22058, kMenuScreen = 11 };
  enum { kDisplayStateSetting = 49 };
  static void show();
  static void hide();
  static void update();
  static ShortcutsToolbarImpl* getInstance();

  int32 getButtonsCount() override;
  tq7Api::IString* getButtonLabel(int32) override { return &m_label; }
  uint32* getButtonIcon(int32 index, int32 width, int32 height) override;
  bool buttonIsHighlighted(int32) override { return false; }
  int32 getPlacement() override { return 1; }
  int32 getButtonsStyle() override { return 1; }
  int32 getButtonsAlignment() override { return 2; }
  void didPushButton(int32 index) override;
  // The kind of the button at index (0 map display, 1 sound, 2 view mode,
  // 3 menu).
  int32 kindOf(int32 index);

 private:
  ~ShortcutsToolbarImpl() override;
  void forgetInstance() override;
  bool initialize();
  bool m_viewModeAvailable = false;
  int32 m_viewModeIcon = -1;
};

class RouteOverviewToolbarImpl : public ToolbarModel {
 public:
  enum { kStartIcon = 22118, kDetailsIcon = 22117, kStopLabel = 829, kDetailsScreen = 10 };
  static void show();
  static void hide();
  static bool onHardwareButton(int32 button);
  static RouteOverviewToolbarImpl* getInstance();

  int32 getButtonsCount() override;
  tq7Api::IString* getButtonLabel(int32 index) override;
  uint32* getButtonIcon(int32 index, int32 width, int32 height) override;
  bool buttonIsHighlighted(int32 index) override { return index == getButtonsCount() - 1; }
  int32 getPlacement() override { return 0; }
  int32 getButtonsStyle() override { return 0; }
  int32 getButtonsAlignment() override { return 1; }
  void didPushButton(int32 index) override;
  bool onHardwareButtonPressed(int32 button) override;

 private:
  ~RouteOverviewToolbarImpl() override;
  void forgetInstance() override;
};

class TrafficToolbarImpl : public ToolbarModel {
 public:
  enum { kButtonText = 568, kSeconds = 20, kTickMs = 1000 };
  static void show();
  // 1: the default answer at once; anything else closes the bar without an
  // answer.
  static void answer(int32 value);
  static void refresh();
  static bool onHardwareButton(int32 button);
  static TrafficToolbarImpl* getInstance();

  int32 getButtonsCount() override { return 1; }
  tq7Api::IString* getButtonLabel(int32 index) override;
  uint32* getButtonIcon(int32, int32, int32) override { return nullptr; }
  bool buttonIsHighlighted(int32) override { return true; }
  int32 getPlacement() override { return 0; }
  int32 getButtonsStyle() override { return 0; }
  int32 getButtonsAlignment() override { return 2; }
  void didPushButton(int32 index) override;
  bool onHardwareButtonPressed(int32 button) override;
  void closeView(bool animated) override;
  int32 getTicks() const { return m_ticks; }
  // Restarts the countdown (a touch on the map).
  void restartCountdown();

 private:
  ~TrafficToolbarImpl() override;
  void forgetInstance() override;
  bool initialize();
  void recompute();
  void tick();
  void runAnswer();
  tq7ApiImpl::TStringImpl m_buttonText, m_spareText;
  // The label as last handed out: the button text and the seconds left.
  tq7ApiImpl::TStringImpl m_composedLabel;
  tq7PEmulTimer m_countdownTimer;
  int32 m_ticks = 0;
  int32 m_defaultAnswer = 0;
  bool m_shown = false;
};

class ToolbarsControllerImpl : public ToolbarsController, public tq7Alloc {
 public:
  // The one controller, made on first use.
  static ToolbarsControllerImpl* getInstance();
  static void destroyInstance();
  static const char* typeName(int32 type);

  int32 getTopToolbar() override { return m_top; }
  int32 getSecondaryToolbar() override { return m_secondaryToolbar; }
  bool setTopToolbar(int32 type) override;
  void refresh() override;
  bool onHardwareButtonPressed(int32 button) override;

 private:
  int32 m_top = None;
  int32 m_secondaryToolbar = None;
};

}  // namespace mvc
