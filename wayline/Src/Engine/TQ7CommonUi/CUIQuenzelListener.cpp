#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"

namespace {
CUIQuenzelListener* g_listener = nullptr;
}

CUIQuenzelListener* CUIQuenzelListener::Instance(ICUIQuenzelHost* host) {
  if (!g_listener) g_listener = new CUIQuenzelListener(host);
  return g_listener;
}

CUIQuenzelListener* CUIQuenzelListener::Get() { return g_listener; }

void CUIQuenzelListener::Destroy() {
  delete g_listener;
  g_listener = nullptr;
}

void CUIQuenzelListener::SetState(uint32 index, uint8 value) {
  if (index >= kStateCount) return;
  m_state[index] = value;
  UpdateState();
  if (index == kScreenSwitchedOn && value == 1) {
    if (Is(kSuspended)) ShowResumeQuestion();
    return;
  }
  if (ProcessState() == 1) ResetInputs();
}

bool CUIQuenzelListener::IsIdle() {
  UpdateState();
  for (int32 index : {kAttached, kGridView, kRouting, kSimulating, kSimulationPaused, kNavigating, kSuspended,
                      kRouteOverview})
    if (Is(index)) return false;
  return true;
}

void CUIQuenzelListener::UpdateState() {
  if (!m_host) return;
  const bool values[] = {m_host->IsScreenOn(),          m_host->GetDefaultScreenState(),
                         m_host->GetDefaultApplicationState(), m_host->IsPopoverGridViewVisible(),
                         m_host->IsCarModeGuidance(),   m_host->IsInBackground(),
                         m_host->IsRouting(),           m_host->IsSimulating(),
                         m_host->IsSimulationPaused(),  m_host->IsNavigating(),
                         m_host->IsNavigatingInStatusLayout(), m_host->IsGuidanceSuspended(),
                         m_host->IsRouteOverviewShown(), m_host->IsBetterRouteOnOverview(),
                         m_host->IsTrafficItemReached(), m_host->IsStandingStill()};
  static_assert(sizeof(values) / sizeof(values[0]) == kStateCount - kScreenOn, "one source per flag");
  for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i) m_state[size_t(kScreenOn) + i] = values[i] ? 1 : 0;
}

void CUIQuenzelListener::ResetInputs() {
  for (int32 index = kAttachPending; index <= kScreenSwitchedOff; ++index) m_state[size_t(index)] = 0;
}

int32 CUIQuenzelListener::ProcessState() {
  const bool attached = Is(kAttached);
  if (!Is(kAttachPending)) return 0;
  m_state[kAttachPending] = 0;
  if (!attached && Is(kStandingStill)) SaveCarPlace();
  if (Is(kRouting) || Is(kSimulating) || Is(kSimulationPaused)) return 1;
  if (!Is(kNavigating)) {
    if (Is(kRouteOverview)) return 1;
    if (Is(kSuspended)) {
      if (attached && !Is(kScreenOn) && m_host) m_host->SetScreenState(true);
      return 1;
    }
    // Idle: nothing guided, no overview.
    if (attached) {
      if (!Is(kGridView)) OpenGridMenu();
      return 1;
    }
    if (!Is(kCarModeGuidance)) return 1;
    if (!m_host) return 1;
    m_host->ClearCarModeGuidance();
    if (!Is(kDefaultScreen) && Is(kScreenOn)) m_host->SetScreenState(false);
    if (Is(kGridView) || Is(kDefaultApplication)) return 1;
    m_host->ExitApplication();
    return 1;
  }
  // Navigating (or suspended, from above).
  if (attached && !Is(kScreenOn)) {
    if (m_host) m_host->SetScreenState(true);
    return 1;
  }
  if (Is(kSuspended)) return 1;
  if (attached) {
    if (!Is(kRouteOverview) || !m_host) return 1;
    if (!Is(kBetterRoute))
      m_host->ReturnToGuidanceDisplay(Is(kNavigating));
    else
      m_host->ApplyTrafficToolbarChoice();
    return 1;
  }
  if (Is(kTrafficItemReached))
    RerouteRemaining();
  else if (Is(kStandingStill) && !Is(kStatusLayoutIdle))
    AskSuspend();
  return 1;
}

void CUIQuenzelListener::SaveCarPlace() {
  if (m_host && !m_host->SaveCarPlace()) m_host->ClearCarPlace();
}

void CUIQuenzelListener::ClearCarPlace() {
  if (m_host) m_host->ClearCarPlace();
}

void CUIQuenzelListener::RerouteRemaining() {
  if (m_host) m_host->RerouteRemaining();
}

void CUIQuenzelListener::AskSuspend() {
  if (m_host) m_host->AskSuspend();
}

void CUIQuenzelListener::ShowResumeQuestion() {
  if (m_host && !m_host->HasResumeQuestion()) m_host->ShowResumeQuestion();
}

void CUIQuenzelListener::OpenGridMenu() {
  if (m_host) m_host->OpenGridMenu();
}
