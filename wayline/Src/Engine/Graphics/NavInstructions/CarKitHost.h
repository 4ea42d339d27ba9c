// The car-kit listener's view of the running screen controller: the
// guidance state it reads (navigation control, display style, the live
// guidance instruction's speed, the screen and background flags), the
// display states the host reports, and the reactions carried out through
// the controller (the "Car" store, the host's screen state, exit and the
// resume dialog, the grid main menu).
#pragma once
#include <functional>

#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"
#include "Platform/DString.h"

class CNavInstructionsRenderer;

class CControllerCarKitHost : public ICUIQuenzelHost, public tq7Alloc {
 public:
  enum { kCarPlaceText = 729, kSuspendText = 731, kGridMenuScreen = 25, kStatusLayout = 1 };
  explicit CControllerCarKitHost(CNavInstructionsRenderer& controller) : m_controller(controller) {}

  // The UI models (a library above the controller's) hand in, while their
  // application controller lives, the yes/no question with an empty title
  // and the default buttons whose "yes" runs the given procedure, and the
  // traffic tool bar's answer: the choice it shows applied, false when no
  // traffic tool bar is up. Without them the suspend question and the tool
  // bar's choice do nothing.
  typedef void (*YesNoQuestion)(const tq7PWString& message, std::function<void()> yes);
  typedef bool (*TrafficToolbarAnswer)();
  static void SetUiModels(YesNoQuestion question, TrafficToolbarAnswer trafficAnswer);

  // The display states the host reports, kept for the listener.
  void SetDefaultScreenState(bool on) { m_defaultScreen = on; }
  void SetDefaultApplicationState(bool on) { m_defaultApplication = on; }

  bool IsScreenOn() override;
  bool GetDefaultScreenState() override { return m_defaultScreen; }
  bool GetDefaultApplicationState() override { return m_defaultApplication; }
  // What the host last reported to the screen the maps are drawn on (false
  // before a screen is there).
  bool IsPopoverGridViewVisible() override;
  // The navigation control's flag: guidance started with the phone in the
  // holder in car mode.
  bool IsCarModeGuidance() override;
  bool IsInBackground() override;
  bool IsRouting() override;
  bool IsSimulating() override;
  bool IsSimulationPaused() override;
  bool IsNavigating() override;
  bool IsNavigatingInStatusLayout() override;
  bool IsGuidanceSuspended() override;
  bool IsRouteOverviewShown() override;
  bool IsBetterRouteOnOverview() override;
  bool IsTrafficItemReached() override;
  bool IsStandingStill() override;

  void ClearCarModeGuidance() override;
  void SetScreenState(bool on) override;
  void ExitApplication() override;
  void ReturnToGuidanceDisplay(bool navigating) override;
  void ApplyTrafficToolbarChoice() override;
  bool SaveCarPlace() override;
  void ClearCarPlace() override;
  void RerouteRemaining() override;
  // "Suspend the guidance?" (UI text 731); "yes" suspends it through the
  // navigation control, "no" leaves everything as it is.
  void AskSuspend() override;
  bool HasResumeQuestion() override;
  void ShowResumeQuestion() override;
  void OpenGridMenu() override;

 private:
  CNavInstructionsRenderer& m_controller;
  bool m_defaultScreen = false, m_defaultApplication = false;
};
