// The car-kit listener: what the application does when the phone is put
// into or taken out of its car holder. The host's reports (attach changes,
// screen on and off, foreground and background) and a snapshot of the
// guidance state are kept as 22 flags; each attach report with a pending
// change picks one reaction (save the car's place, screen state, exit,
// grid menu, back to full-screen guidance, the traffic tool bar's choice,
// a new route through the remaining waypoints, the suspend question).
// Switching the screen on while guidance is suspended asks to resume it.
// It exists while the "CarMode" setting is on; the screen controller makes
// it, keeps the pointer and is the only caller of SetState.
#pragma once
#include <vector>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// Where the listener reads the system's state and what it asks of it.
class ICUIQuenzelHost {
 public:
  virtual ~ICUIQuenzelHost() {}
  // The sources of flags 6 to 21.
  virtual bool IsScreenOn() = 0;
  virtual bool GetDefaultScreenState() = 0;
  virtual bool GetDefaultApplicationState() = 0;
  virtual bool IsPopoverGridViewVisible() = 0;
  virtual bool IsCarModeGuidance() = 0;
  virtual bool IsInBackground() = 0;
  virtual bool IsRouting() = 0;
  virtual bool IsSimulating() = 0;
  virtual bool IsSimulationPaused() = 0;
  virtual bool IsNavigating() = 0;
  // Navigating in the status layout with the controller not busy.
  virtual bool IsNavigatingInStatusLayout() = 0;
  virtual bool IsGuidanceSuspended() = 0;
  virtual bool IsRouteOverviewShown() = 0;
  virtual bool IsBetterRouteOnOverview() = 0;
  virtual bool IsTrafficItemReached() = 0;
  // Guidance information whose position's speed is exactly 0.
  virtual bool IsStandingStill() = 0;

  // The reactions.
  virtual void ClearCarModeGuidance() = 0;
  virtual void SetScreenState(bool on) = 0;
  virtual void ExitApplication() = 0;
  // Bars hidden, information bubble closed, guidance back on its own
  // display (resumed while navigating, else a navigation request).
  virtual void ReturnToGuidanceDisplay(bool navigating) = 0;
  virtual void ApplyTrafficToolbarChoice() = 0;
  // The car's place stored as the "Car" landmark (false when none could
  // be found: the stored one is removed), and removed.
  virtual bool SaveCarPlace() = 0;
  virtual void ClearCarPlace() = 0;
  virtual void RerouteRemaining() = 0;
  virtual void AskSuspend() = 0;
  virtual bool HasResumeQuestion() = 0;
  virtual void ShowResumeQuestion() = 0;
  virtual void OpenGridMenu() = 0;
};

class ICUIQuenzelListener : public tq7Alloc {
 public:
  virtual ~ICUIQuenzelListener() {}                           // 0, 1
  virtual uint8 GetState(uint32 index) const = 0;              // 2
  virtual void SetState(uint32 index, uint8 value) = 0;        // 3
  virtual bool IsIdle() = 0;                                   // 4
  virtual void UpdateState() = 0;                              // 5
  virtual void ResetInputs() = 0;                              // 6
  virtual void SaveCarPlace() = 0;                             // 7
  virtual void ClearCarPlace() = 0;                            // 8
  virtual void RerouteRemaining() = 0;                         // 9
  virtual void AskSuspend() = 0;                               // 10
  virtual void ShowResumeQuestion() = 0;                       // 11
  virtual void OpenGridMenu() = 0;                             // 12
};

class CUIQuenzelListener : public ICUIQuenzelListener {
 public:
  enum {
    kAttachPending = 0, kForeground, kBackground, kScreenSwitchedOn, kScreenSwitchedOff, kAttached,
    kScreenOn, kDefaultScreen, kDefaultApplication, kGridView, kCarModeGuidance, kInBackground,
    kRouting, kSimulating, kSimulationPaused, kNavigating, kStatusLayoutIdle, kSuspended,
    kRouteOverview, kBetterRoute, kTrafficItemReached, kStandingStill, kStateCount
  };

  // The process's listener, made on the first call over the given host
  // (later calls return it as it is); Destroy deletes it.
  static CUIQuenzelListener* Instance(ICUIQuenzelHost* host);
  static CUIQuenzelListener* Get();
  static void Destroy();

  explicit CUIQuenzelListener(ICUIQuenzelHost* host) : m_host(host), m_state(kStateCount, 0) {}
  CUIQuenzelListener(const CUIQuenzelListener&) = delete;
  CUIQuenzelListener& operator=(const CUIQuenzelListener&) = delete;

  // Indices from 22 on answer 0 and store nothing.
  uint8 GetState(uint32 index) const override { return index < kStateCount ? m_state[index] : 0; }
  void SetState(uint32 index, uint8 value) override;
  bool IsIdle() override;
  void UpdateState() override;
  void ResetInputs() override;
  void SaveCarPlace() override;
  void ClearCarPlace() override;
  void RerouteRemaining() override;
  void AskSuspend() override;
  void ShowResumeQuestion() override;
  void OpenGridMenu() override;
  // The decision rules: 0 when no attach report was pending, else 1.
  int32 ProcessState();

 private:
  bool Is(int32 index) const { return m_state[size_t(index)] != 0; }
  ICUIQuenzelHost* m_host;
  std::vector<uint8> m_state;
};
