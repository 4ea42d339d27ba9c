// Background and foreground, phone calls (the voice fades during a call),
// the mute switch, the online questions and the screen brightness kept
// during guidance.
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/NavInstructions/CarKitHost.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/alerts/AlertLines.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

// Carries application and phone events to the services, the host, the settings and the car kit,
// and keeps the state that must last between events. Several flows span two calls: a volume saved
// when a call starts is restored when it ends, and an online question is answered before the
// action is tried again. Social network questions are objects held in m_socialQuestions until
// their answer arrives. Car kit states pass through NotifyCarKit, which does nothing until
// StartCarKitListener has created a host.
bool InCall(int32 state) { return state == 1 || state == 2; }

// One hook serves the whole process rather than one renderer; null means there is none.
CNavInstructionsRenderer::MapListHook g_mapListHook = nullptr;

// The text with its first "%s" replaced by the value; the text is never
// used as a format.
tq7PWString Substitute(const tq7PWString& text, const tq7PWString& value) {
  const wchar* t = text.GetString();
  tq7PWString out;
  // Reading t[i + 1] stays within the text, since at the last character it is the terminating
  // zero. In "Go %s now" the match is at 3: three characters are copied, then the value, then the
  // rest from 5. Without a match the text comes back unchanged.
  for (uint32 i = 0; t[i]; ++i)
    if (t[i] == u'%' && t[i + 1] == u's') {
      out.AppendN(t, i);
      out.Append(value.GetString());
      out.Append(t + i + 2);
      return out;
    }
  return text;
}

}  // namespace

void CNavInstructionsRenderer::SaveLastPositionAndCamera() {
  // While the camera view is shown, neither the position nor the view state is saved, so the
  // earlier saved state stays.
  if (m_mapServices && m_mapServices->IsCameraViewShown()) return;
  CTQ7CommonUiSettings* settings = GetSettings();
  if (!settings) return;
  if (m_services.position) m_services.position->SaveLastKnownPosition(*settings);
  settings->SaveViewState();
}

// Position and view are saved first, before the engine is told that the application is inactive.
void CNavInstructionsRenderer::OnEnterBackground() {
  SaveLastPositionAndCamera();
  if (m_services.engineServices) m_services.engineServices->SetApplicationActive(0);
  m_inBackground = true;
  if (m_owned) m_owned->OnEnterBackground();
  if (m_hostListener)
    if (CTQ7CommonUiSettings* settings = GetSettings()) settings->UpdateBacklight(5, -1);
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (navigation && (navigation->IsNavigating(false) || navigation->IsSimulating(false))) OnNotificationsChanged();
  NotifyCarKit(2, 1);
  // The application exits only if this was requested by flag, the main service shows the map style
  // and the host is in its map view; during guidance styles it stays alive.
  if (m_hostListener && m_exitInBackground && GetStyleKind(Main()) == eDSKMap && m_hostListener->IsInMapView()) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::OnEnterBackground(): exit application due to resource updating");
    m_hostListener->ExitApplication();
  }
}

void CNavInstructionsRenderer::OnEnterForeground() {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  if (m_services.engineServices) m_services.engineServices->SetApplicationActive(1);
  // A logged-in shop user gets web notifications; the online helper sends
  // the push token again as it switches them on.
  if (m_hostListener && m_hostListener->IsShopUserLoggedIn() && m_owned) m_owned->SetAccountActive(true);
  m_inBackground = false;
  const bool guiding = navigation && (navigation->IsNavigating(true) || navigation->IsSimulating(true));
  if (m_hostListener) {
    if (CTQ7CommonUiSettings* settings = GetSettings()) settings->UpdateBacklight(6, -1);
    // The value comes from SaveScreenBrightness, which leaves -1 when it had nothing to keep.
    if (guiding) m_hostListener->SetScreenBrightness(m_savedBrightness, 4.0f);
  }
  if (navigation && (navigation->IsNavigating(false) || navigation->IsSimulating(false))) OnNotificationsCleared();
  NotifyCarKit(1, 1);
}

// Without a navigation layout the orientation is not kept anywhere, and the call has no effect.
void CNavInstructionsRenderer::SetOrientation(int32 orientation) {
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  if (!layout) return;
  layout->SetOrientation(orientation);
  UpdateLayout(Main(), true);
}

// Acts only on entering or leaving a call. With volume 60, going from 0 to 1 stores 60 and sets 0;
// going from 1 to 2 changes nothing; going back to 0 restores 60.
void CNavInstructionsRenderer::NotifyPhoneCallState(tq7Api::ITQ7UICustomization::TPhoneCallState state) {
  if (state == m_phoneCallState) return;
  const int32 volume = GetUiVolume();
  const bool fade = !InCall(m_phoneCallState) && InCall(state) && volume > 0;
  const bool unfade = InCall(m_phoneCallState) && !InCall(state) && m_nVolumeBeforeCallFade > 0;
  // The state is recorded before any return, so it stays right even when there is no volume to
  // fade.
  m_phoneCallState = state;
  if (InCall(state)) {
    if (!fade) return;
    TQ7_LOG(TQ7_LOG_DEBUG, "CNavInstructionsRenderer::NotifyPhoneCallState(): fade, volume = %d", volume);
    if (m_uiSound) {
      m_uiSound->Cancel();
      // The sound object is set directly: SetUiVolume would return early, because the state
      // already says a call is on.
      m_uiSound->SetVolume(0);
    }
    m_nVolumeBeforeCallFade = volume;
    return;
  }
  if (!unfade) return;
  TQ7_LOG(TQ7_LOG_DEBUG,
          "CNavInstructionsRenderer::NotifyPhoneCallState(): unfade, m_nVolumeBeforeCallFade = %d, IsMuteOnUi = %d",
          m_nVolumeBeforeCallFade, m_muteOnUi ? 1 : 0);
  if (m_uiSound) m_uiSound->SetVolume(m_nVolumeBeforeCallFade);
  // Zero means that nothing is saved, so a later call that starts at volume 0 has nothing to
  // restore.
  m_nVolumeBeforeCallFade = 0;
}

int32 CNavInstructionsRenderer::SetUiVolume(int32 v) {
  // During a call the new value is ignored and the volume waiting to be restored is returned, so
  // the faded voice stays silent.
  if (InCall(m_phoneCallState)) return m_nVolumeBeforeCallFade;
  const int32 old = GetUiVolume();
  if (m_uiSound) {
    if (v < 1) m_uiSound->Cancel();
    m_uiSound->SetVolume(v);
  }
  const int32 now = GetUiVolume();
  // A redraw is needed only when sound goes on or off: 40 to 0 asks for one, 40 to 60 does not.
  if ((old > 0) != (now > 0)) RequestRender(nullptr, 2);
  // The result is the volume read back after the change, which can differ from the one requested.
  return now != v ? now : v;
}

void CNavInstructionsRenderer::SetMuteOnUi(bool mute) {
  CTQ7CommonUiSettings* settings = GetSettings();
  bool stored = false;
  const bool known = settings && settings->GetBool(CTQ7CommonUiSettings::EUCSMute, stored);
  // The early return also needs the stored setting to exist and agree; otherwise the setting is
  // written even though the member already matches.
  if (mute == m_muteOnUi && known && stored == mute) return;
  if (settings) settings->SetBool(CTQ7CommonUiSettings::EUCSMute, mute);
  // This must come before the member is updated, because it compares with the old value to detect
  // a real unmuting.
  if (!mute && m_muteOnUi && m_hostListener) m_hostListener->OnUnmute();
  m_muteOnUi = mute;
  if (mvc::IMenuRefresh* menu = mvc::IMenuRefresh::Live()) menu->refresh();
}

void CNavInstructionsRenderer::OnOnlineModeFailed(int32 reason) {
  TQ7_LOG(TQ7_LOG_ERROR, "CNavInstructionsRenderer::OnOnlineModeFailed : %d", reason);
  // OnlineModeAction sets this flag when it refuses, so the failure that follows shows no message.
  // It covers one failure only.
  if (m_suppressNextFailure) {
    m_suppressNextFailure = false;
    return;
  }
  if (reason > 2 || reason < 0 || !m_hostListener || !m_services.scene) return;
  if (reason == 1)
    m_hostListener->DisplayMessage(m_services.scene->GetUIString(474), -9);
  else
    m_hostListener->DisplayMessage(m_services.scene->GetUIString(18), -1);
}

// Returns true only when the user has already agreed. The first attempt asks the question and
// returns false at once; the answer arrives through OnOnlineModeAnswer, and a later attempt picks
// it up.
bool CNavInstructionsRenderer::OnlineModeAction(int32 action, const std::vector<tq7PWString>& data) {
  TQ7_LOG(TQ7_LOG_INFO, "CNavInstructionsRenderer::OnlineModeAction : %d", action);
  // Action 0 is refused without a question while the network is down, and a stored answer is left
  // untouched.
  if (action == 0 && m_services.scene && !m_services.scene->IsNetworkConnected()) {
    m_suppressNextFailure = true;
    return false;
  }
  if (m_onlineAnswer == 1) {
    // A yes is used up by one action; the next one has to ask again.
    m_onlineAnswer = -1;
    return true;
  }
  // A no is not cleared here, so it keeps refusing until another answer replaces it. While a
  // question is open, no second one is asked.
  if (m_onlineAnswer == 0 || m_confirmationPending) {
    m_suppressNextFailure = true;
    return false;
  }
  int32 textId = -1;
  switch (action) {
    case 2:
      textId = 17;
      break;
    case 1:
      textId = 16;
      break;
    case 0:
      textId = 15;
      // The offboard services are switched off before the question is put, not after the answer.
      if (m_services.engineSettings) m_services.engineSettings->SetAllowOffboardServices(false);
      break;
    default:
      m_suppressNextFailure = true;
      return false;
  }
  m_onlineAction = action;
  const tq7PWString text = m_services.scene ? m_services.scene->GetUIString(textId) : tq7PWString();
  m_suppressNextFailure = true;
  // With no scene the text is empty: no question is asked and nothing is marked pending, but the
  // action is still refused.
  if (!text.IsEmpty() && m_hostListener) {
    m_confirmationPending = true;
    m_hostListener->OnYesNoConfirmation(&m_onlineConfirmation, Substitute(text, data.empty() ? tq7PWString() : data[0]));
  }
  return false;
}

void CNavInstructionsRenderer::OnOnlineModeAnswer(int32 answer) {
  m_confirmationPending = false;
  m_onlineAnswer = answer;
}

bool CNavInstructionsRenderer::SaveScreenBrightness(int32& level) {
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  TQ7_ASSERT_TEXT(Main() != nullptr, "mapService");
  // Reset first, so any early return leaves -1 rather than a level from an earlier session.
  m_savedBrightness = -1;
  if (!m_hostListener || !navigation || !(navigation->IsNavigating(true) || navigation->IsSimulating(true)))
    return false;
  int32 value = 0, mode = 0;
  if (!m_hostListener->GetScreenBrightnessStatus(value, mode)) return false;
  // In mode 0 the level is raised to at least 90: 40 becomes 90, 120 stays. In mode 1 it becomes
  // 90 whatever was read.
  if (mode == 0 && value < 90) value = 90;
  if (mode == 1) value = 90;
  m_savedBrightness = value;
  level = value;
  return true;
}

int32 CNavInstructionsRenderer::OnMapScreenShown() {
  m_mapScreen = true;
  NotifyCarKit(3, 1);
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  if (!navigation || !(navigation->IsNavigating(false) || navigation->IsSimulating(false)) || !m_hostListener) return 0;
  // A question that is already open is not shown twice; the caller gets -1716 instead of 0.
  if (HasResumeQuestion()) return -1716;
  ShowResumeQuestion();
  return 0;
}

namespace {
// Shared by all renderers. Each one falls back to the host on its own when null, so the two need
// to be set together, or the check and the display would go to different places.
CNavInstructionsRenderer::ResumeQuestionExists s_resumeExists = nullptr;
CNavInstructionsRenderer::ResumeQuestionShow s_resumeShow = nullptr;
}  // namespace

void CNavInstructionsRenderer::SetResumeQuestion(ResumeQuestionExists exists, ResumeQuestionShow show) {
  s_resumeExists = exists;
  s_resumeShow = show;
}

bool CNavInstructionsRenderer::HasResumeQuestion() {
  if (s_resumeExists) return s_resumeExists();
  return m_hostListener && m_hostListener->HasResumeNavigationDialog();
}

void CNavInstructionsRenderer::ShowResumeQuestion() {
  if (s_resumeShow)
    s_resumeShow();
  else if (m_hostListener)
    m_hostListener->ShowResumeNavigationDialog();
}

// Returns -4 when there is no engine or no overlay with the id 32768; otherwise the result is that
// of the first matching overlay.
int32 CNavInstructionsRenderer::GetOverlayPreviewUrl(tq7PWString& out, double latitude, double longitude) {
  IEngineServices* engine = m_services.engineServices;
  if (!engine) return -4;
  for (IMarkerOverlayInfo* overlay : engine->GetMarkerOverlays()) {
    if (!overlay || overlay->GetId() != 32768) continue;
    int32 w = 0, h = 0;
    engine->GetPreviewWindow(w, h);
    return overlay->GetPreviewUrl(out, latitude, longitude, w, h);
  }
  return -4;
}

void CNavInstructionsRenderer::OnSocialNetworkConfirmation(const TStoredLandmark& alert, int32 answer, int32 network) {
  if (answer != 0) return;
  // The alert is looked up again by name, so the change goes to what is stored now and not to the
  // copy made when the question was asked. An alert no longer found is ignored.
  const int32 i = FindPlace(kStoreAlerts, alert.name);
  TStoredLandmark stored;
  if (i < 0 || !GetPlaceAt(kStoreAlerts, i, stored)) return;
  // Network 1 selects the Twitter key; any other value selects the Facebook key.
  mvc::SetAlertLine(stored.extraTexts, network == 1 ? mvc::kAlertTwitterEnabledKey : mvc::kAlertFacebookEnabledKey,
                    u"0");
  StorePlace(kStoreAlerts, i, stored);
}

void CNavInstructionsRenderer::RequestSocialNetworkConfirmation(tq7Api::ITQ7SocialNetworkConfirmationListener* source,
                                                                int32 network, const TStoredLandmark* alert,
                                                                int32 direction, bool flag) {
  if (!alert || !m_hostListener) return;
  // The listener is stored before the host is asked, so an answer given during the call already
  // finds it in the list. The list owns it until then.
  m_socialQuestions.emplace_back(new CSocialNetworkConfirmationListener(source, *alert, direction, flag));
  m_hostListener->RequestSocialNetworkConfirmation(network, m_socialQuestions.back().get(), flag);
}

namespace {
// A function rather than a pointer, so the open screen is looked up when the answer arrives.
tq7Api::ITQ7SocialNetworkConfirmationListener* (*g_alertsScreenListener)() = nullptr;
}  // namespace

void CNavInstructionsRenderer::SetAlertsScreenListenerSource(
    tq7Api::ITQ7SocialNetworkConfirmationListener* (*source)()) {
  g_alertsScreenListener = source;
}

void CNavInstructionsRenderer::AskSocialNetwork(int32 network, tq7Api::ITQ7SocialNetworkConfirmationListener* listener,
                                                bool flag) {
  if (listener && m_hostListener) m_hostListener->RequestSocialNetworkConfirmation(network, listener, flag);
}

void CNavInstructionsRenderer::CSocialNetworkConfirmationListener::OnSocialNetworkConfirmation(int32 answer,
                                                                                             int32 network) {
  // The answer may come after the renderer is gone; nothing is touched then.
  if (!HasInstance()) return;
  CNavInstructionsRenderer* c = GetInstance();
  ITQ7CommonUiHost* host = c->m_hostListener;
  // The alerts screen that asked hears the answer only while it is still open.
  const bool screenOpen = source && ((g_alertsScreenListener && g_alertsScreenListener() == source) ||
                                     (host && host->GetAlertsScreenListener() == source));
  // Zero is a refusal. An open screen handles it itself; otherwise the renderer switches the
  // network off in the stored alert.
  if (answer == 0) {
    if (screenOpen)
      source->OnSocialNetworkRefused(network, flag);
    else
      c->OnSocialNetworkConfirmation(alert, 0, network);
  } else {
    if (screenOpen) source->OnSocialNetworkAccepted(network);
    // Direction 0 leaves the alert message alone, 1 enables it and any other value disables it.
    if (direction != 0 && host) host->EnableAlertMessage(alert, network, direction == 1);
  }
  auto& pending = c->m_socialQuestions;
  for (size_t i = 0; i < pending.size(); ++i)
    if (pending[i].get() == this) {
      pending.erase(pending.begin() + long(i));  // deletes this listener: nothing may follow
      return;
    }
}

void CNavInstructionsRenderer::SetMapListHook(MapListHook hook) { g_mapListHook = hook; }

void CNavInstructionsRenderer::OnMapListChanged(int32 code) {
  if (g_mapListHook) g_mapListHook();
  // A copy is walked, so a listener that adds or removes entries does not disturb the loop.
  const std::vector<IMapListListener*> listeners = m_mapListListeners;
  for (IMapListListener* l : listeners)
    if (l) l->OnMapListChanged(code);
  OnShopChanged();
  if (m_offboardListener) m_offboardListener->OnMapListChanged(code);
}

void CNavInstructionsRenderer::OnOnlineState(bool online) {
  // Over a copy: a listener may leave while it is told.
  const std::vector<tq7Api::ITQ7CommonUiOnlineStatusListener*> listeners = m_onlineStatusListeners;
  for (tq7Api::ITQ7CommonUiOnlineStatusListener* l : listeners)
    for (tq7Api::ITQ7CommonUiOnlineStatusListener* live : m_onlineStatusListeners)
      if (live == l) {
        // Only listeners still registered are called, so one removed by an earlier listener is
        // skipped. The break must follow the call, because the listener may have changed the list
        // being walked.
        l->OnOnlineStatusChanged(online);
        break;
      }
}

void CNavInstructionsRenderer::OnShopChanged() {
  IEngineServices* engine = m_services.engineServices;
  // The ids stay queued while the content manager is busy; a later call offers them.
  if (m_localMapIds.empty() || !engine || !engine->IsContentManagerIdle()) return;
  if (m_hostListener) m_hostListener->OfferLocalMaps(m_localMapIds);
  // Cleared even when there is no host, so each collected batch is offered at most once.
  m_localMapIds.clear();
}

void CNavInstructionsRenderer::SetScreenshotsMapService(tq7Api::IMapService* ms) {
  TQ7_LOG(TQ7_LOG_WARNING, "~~~SET SCREENSHOTS MAP SERVICE %p %p", static_cast<void*>(m_screenshots),
          static_cast<void*>(ms));
  if (!m_screenshots) return;
  // The new service is handed over and linked as client before the waiting requests are processed.
  // Null is handed over too, but without linking a client.
  m_screenshots->TakeMapService(ms);
  if (ms && m_services.mapOperations) m_services.mapOperations->SetScreenshotClient(ms, m_screenshots);
  m_screenshots->ProcessRequests();
}

// Screenshots finish and navigation shuts down while the map services still exist; those are torn
// down last.
void CNavInstructionsRenderer::OnExitApplication() {
  if (m_screenshots) m_screenshots->Finish();
  if (tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation()) navigation->Shutdown();
  SaveLastPositionAndCamera();
  if (m_owned) m_owned->CancelRetrieveNotifications();
  if (!m_mapServices) return;
  std::vector<tq7Api::IMapService*> services;
  // The pointers are collected first, since destroying a service may change the list and its
  // indexes.
  for (int32 i = 0; i < m_mapServices->GetMapServiceCount(); ++i) services.push_back(m_mapServices->GetMapServiceAt(i));
  for (tq7Api::IMapService* ms : services) OnMapServiceDestroyed(ms);
}

void CNavInstructionsRenderer::SetCarKitIndicator(bool value, bool trackChange) {
  // Once set here the changed mark stays: tracked calls with true and then true again, starting
  // from false, both report 1 for kind 0.
  if (trackChange && value != m_carKitIndicator) m_carKitChanged = true;
  m_carKitIndicator = value;
  NotifyCarKit(5, value ? 1 : 0);
  if (trackChange) NotifyCarKit(0, m_carKitChanged ? 1 : 0);
}

// The host pointer is the switch: without it the listener is not even looked up, and the state is
// dropped.
void CNavInstructionsRenderer::NotifyCarKit(int32 kind, int32 value) {
  if (CUIQuenzelListener* listener = m_carKitHost ? CUIQuenzelListener::Get() : nullptr)
    listener->SetState(uint32(kind), uint8(value));
}

void CNavInstructionsRenderer::StartCarKitListener() {
  // A second start reuses the existing host instead of allocating another.
  if (!m_carKitHost) m_carKitHost = new CControllerCarKitHost(*this);
  CUIQuenzelListener::Instance(m_carKitHost);
}

// True only with the car kit attached and none of the listed states active. The states are
// refreshed first, so the answer does not rest on old values.
bool CNavInstructionsRenderer::ShowCarModeGridView() {
  CUIQuenzelListener* listener = m_carKitHost ? CUIQuenzelListener::Get() : nullptr;
  if (!listener) return false;
  listener->UpdateState();
  if (!listener->GetState(CUIQuenzelListener::kAttached)) return false;
  for (uint32 busy : {CUIQuenzelListener::kGridView, CUIQuenzelListener::kRouting, CUIQuenzelListener::kSimulating,
                      CUIQuenzelListener::kSimulationPaused, CUIQuenzelListener::kNavigating,
                      CUIQuenzelListener::kSuspended, CUIQuenzelListener::kRouteOverview})
    if (listener->GetState(busy)) return false;
  return true;
}

void CNavInstructionsRenderer::StopCarKitListener() {
  if (!m_carKitHost) return;
  // The listener was given the host when it started, so it is destroyed first. The null pointer
  // afterwards silences NotifyCarKit and allows a new start.
  CUIQuenzelListener::Destroy();
  delete m_carKitHost;
  m_carKitHost = nullptr;
}

// Leaves m_carKitChanged as it is and sends no change report, unlike a tracked SetCarKitIndicator
// call.
void CNavInstructionsRenderer::ClearCarKitIndicator() {
  m_carKitIndicator = false;
  NotifyCarKit(5, 0);
}
