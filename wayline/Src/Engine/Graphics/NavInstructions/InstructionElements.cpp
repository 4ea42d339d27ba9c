// The elements of the instruction layer besides the bubble: the status
// text, the instructions of the route being browsed with the texts of the
// route alternatives, the speed and safety alarms; the icon texture sizes;
// the controller's sound front (mute, sounds, spoken texts) and the
// per-frame speeding check.
#include <cstdio>
#include <cstdlib>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

// Null while there is no controller, so the elements can be used before it is made and each caller
// has to test the result.
CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

// The safety alarm's icons, without and with its sound.
const int32 kSafetyIcons[2] = {6061, 6062};

tq7PWString Text(const char* s) { return tq7PWString(s); }

}  // namespace

// Brings an icon side to a power of two. It rounds up unless the side is at most 40 percent above
// the lower power. For 44 the powers are 32 and 64, and 12 is within 12.8, so it gives 32; 45 is
// 13 above and gives 64. An exact power stays as it is.
int32 IRNavigationInstruction::TextureSide(int32 v, const char* which) {
  if (v < 0) v = -v;
  if (v == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "~~~~~~~~~~  GetTextureId::%s is 0!!!", which);
    // A side of 0 is logged and replaced, so that the scene is still asked for a real size.
    v = 16;
  }
  int64 p = 1;
  while (p < v) p <<= 1;
  const int64 half = p / 2;
  return int32(double(v - half) <= 0.4 * double(half) ? half : p);
}

uint32 IRNavigationInstruction::GetTextureId(int32 icon, int32 width, int32 height) {
  const int32 w = TextureSide(width, "width"), h = TextureSide(height, "height");
  CNavInstructionsRenderer* c = Controller();
  INavInstructionsScene* scene = c ? c->GetScene() : nullptr;
  // All ones is the answer for "no texture" while the scene or its label manager is not there yet.
  if (!scene || !scene->HasLabelManager()) return 0xFFFFFFFFu;
  return scene->GetIconTextureId(icon, w, h);
}

void CStatusTextInstruction::SetState(bool on) {
  m_state = on;
  CNavInstructionsRenderer* c = Controller();
  INavInstructionsScene* scene = c ? c->GetScene() : nullptr;
  // The text is fetched at each change of state and not when drawn; without a scene it is left
  // empty until the next call.
  m_text = scene ? scene->GetUIString(on ? 127 : 6) : tq7PWString();
}

bool CUIElements::CustomInitialization() {
  m_hasList = true;
  m_hasCoordinates = true;
  return true;
}

void CUIElements::Release(bool full) {
  // A partial release keeps the list and the selection.
  if (!full) return;
  m_list.clear();
  m_hasList = false;
  m_hasCoordinates = false;
  m_selected = -1;
}

// Flattens the segments into one list, so an index counts through the whole route. The old index
// means nothing in the new list; the selection is found again by the coordinates Select kept. If
// several items lie at that point, the last one is selected.
void CUIElements::SetRoute(const TBrowsedRoute& route) {
  m_list.clear();
  m_selected = -1;
  for (const auto& segment : route.segments)
    for (const TRouteInstructionItem& item : segment) {
      if (m_hasCoordinates && item.x == m_x && item.y == m_y) m_selected = int32(m_list.size());
      m_list.push_back(item);
    }
  // A selection found again is not a new choice, so Update must not move the map for it.
  m_selectionChanged = false;
  CNavInstructionsRenderer* c = Controller();
  if (CTQ7NavLayoutMgr* layout = c ? c->GetNavLayout() : nullptr) layout->UpdatePages();
}

void CUIElements::Reset(bool full) {
  m_list.clear();
  m_selected = -1;
  // Without full, the coordinates stay, and the next SetRoute can restore the selection from them.
  if (full) {
    m_x = m_y = 0;
    m_distance = -1.0;
  }
}

void CUIElements::Select(int32 index) {
  // -1 is allowed and clears the selection; the coordinates of the last selected item are kept
  // then.
  if (index < -1 || index >= GetCount()) return;
  m_selected = index;
  if (index != -1) {
    const TRouteInstructionItem& item = m_list[size_t(index)];
    m_x = item.x, m_y = item.y;
    m_distance = item.distance;
  }
  // Picked up by the next Update, which brings the main map to the item.
  m_selectionChanged = true;
  CNavInstructionsRenderer* c = Controller();
  if (tq7Api::ITQ7CommonUiNavigation* navigation = c ? c->GetNavigation() : nullptr)
    navigation->RefreshInstructionView();
}

int32 CUIElements::GetAt(TRouteInstructionItem& out, int32 index) const {
  // -15 while there is no list, -12 for an index outside it. In both cases out is left untouched.
  // The methods below pass these codes on.
  if (!m_hasList) return -15;
  if (index < 0 || index >= GetCount()) return -12;
  out = m_list[size_t(index)];
  return 0;
}

int32 CUIElements::GetSignpost(int32 index, tq7PWString& first, tq7PWString& second) const {
  TRouteInstructionItem item;
  const int32 r = GetAt(item, index);
  if (r != 0) return r;
  // An item without a signpost leaves both strings as the caller had them and still returns 0.
  if (item.hasSignpost) {
    first = item.signpost[0];
    second = item.signpost[1];
  }
  return 0;
}

int32 CUIElements::GetFlags(int32 index, bool& a, bool& b) const {
  TRouteInstructionItem item;
  const int32 r = GetAt(item, index);
  if (r != 0) return r;
  a = item.flags[0];
  b = item.flags[1];
  return 0;
}

bool CUIElements::GetAlternative(int32 route, tq7PWString out[6]) const {
  CNavInstructionsRenderer* c = Controller();
  tq7Api::ITQ7CommonUiNavigation* navigation = c ? c->GetNavigation() : nullptr;
  if (!navigation || route < 0 || route >= navigation->GetRouteCount()) return false;
  // The texts are renewed only now and then in Update, so the navigation may already have more
  // routes than there are texts. Such a route has no answer until the next renewal.
  for (const auto& v : m_texts)
    if (size_t(route) >= v.size()) return false;
  for (int32 i = 0; i < 6; ++i) out[i] = m_texts[i][size_t(route)];
  return true;
}

void CUIElements::Update() {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return;
  tq7Api::IMapService* ms = c->GetCurrentMapService();
  tq7Api::ITQ7CommonUiNavigation* navigation = c->GetNavigation();
  TQ7_ASSERT_TEXT(ms != nullptr, "mapService");
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  if (!navigation) return;
  const int32 routes = navigation->GetRouteCount();
  const int64 now = c->NowMs();
  // The texts are renewed once a minute: after a renewal at 100000 the next comes at 160000. A
  // clock that went back counts as due, otherwise the texts would stand still until it caught up.
  if (routes > 0 && (now - m_refreshTime >= 60000 || now < m_refreshTime)) {
    m_refreshTime = now;
    for (auto& v : m_texts) v.clear();
    for (int32 r = 0; r < routes; ++r) {
      int32 seconds = 0, metres = 0, third = 0;
      // Preset to 0, and negative values are cut to 0 below, because the formatting takes unsigned
      // numbers and a negative one would turn huge.
      navigation->GetRouteValues(r, seconds, metres, third);
      tq7PWString t[6];
      FormatDuration(t[0], t[1], uint32(seconds > 0 ? seconds : 0), false, true, false);
      FormatDistance(t[2], t[3], uint32(metres > 0 ? metres : 0), false, false);
      if (third > 0) {
        char b[32];
        std::snprintf(b, sizeof b, "%d", third);
        t[4] = Text(b);
      }
      // All six texts are added for each route, empty ones too. The six lists thus keep the same
      // length, and the route number is the index in each of them. Texts 0 and 1 are the duration,
      // 2 and 3 the distance, 4 the third value if positive; 5 stays empty.
      for (int32 i = 0; i < 6; ++i) m_texts[i].push_back(t[i]);
    }
  }
  if (m_selected >= 0 && m_selected < GetCount() && m_selectionChanged && c->MapServices() &&
      c->MapServices()->GetMainMapService()) {
    // The main map comes to the newly selected instruction (a card paged
    // in the step-by-step view as well as a row tapped in a list).
    const TRouteInstructionItem& item = m_list[size_t(m_selected)];
    c->ShowPointOnMainMap(item.y, item.x, CNavInstructionsRenderer::kShownItemLevel, true);
    const bool stepByStep = navigation->GetGuidanceState(0) != 0 ||
                            (navigation->GetGuidanceState(1) == 1 && !navigation->IsGuidanceView());
    if (stepByStep) c->SetDisplayStyleKind(eDSKStepByStep, nullptr);
    c->RequestRender(nullptr, 3);
    // Cleared only after the map was moved, so a selection made before the main map is there is
    // carried out later, and only once.
    m_selectionChanged = false;
  }
}

bool UiAlarmsManager::CustomInitialization() {
  CNavInstructionsRenderer* c = Controller();
  if (!c || !c->GetScene()) {
    TQ7_LOG(TQ7_LOG_ERROR, "UiAlarmsManager::CustomInitialization - Invalid scene manager!");
    return false;
  }
  // Until this is set, SetAlarm refuses the speeding alarm.
  m_hasServices = true;
  return true;
}

bool UiAlarmsManager::IsSoundPlayerReady() {
  CNavInstructionsRenderer* c = Controller();
  return c && c->GetUiSoundPlayer();
}

void UiAlarmsManager::Release(bool full) {
  // Shows nothing any more, but leaves the alarms themselves as they were set up.
  m_shown = -1;
  if (full) m_shownIcon = -1;
}

void UiAlarmsManager::SetAlarm(int32 kind, const std::vector<int32>& icons, bool withSound, bool flag, uint32 tint,
                               int32 value) {
  if (kind < 0 || kind >= eUATCount) return;
  TAlarm& a = m_alarms[kind];
  // The first set-up of a kind counts and later ones are ignored. SetSpeedAlarmValue and
  // DisplayAlarm mark a kind as made too.
  if ((kind == eUATSpeeding && !m_hasServices) || a.made) return;
  a.made = true;
  // The safety alarm takes its icon from the fixed pair, whatever list is passed; the other kinds
  // take the first icon of the list, or -1 if it is empty.
  a.icon = kind == eUATSafety ? kSafetyIcons[withSound ? 1 : 0] : icons.empty() ? -1 : icons.front();
  a.flags = uint16(flag ? (a.flags | kThird) : (a.flags & ~kThird));
  a.tint = tint;
  a.value = value;
}

void UiAlarmsManager::SetSpeedAlarmValue(double a, double b) {
  TAlarm& s = m_alarms[eUATSpeeding];
  s.made = true;
  s.values[0] = a;
  s.values[1] = b;
}

void UiAlarmsManager::OnAlarm(int32 kind, int32 value, bool active, bool withSound, double speed, bool flag) {
  CNavInstructionsRenderer* c = Controller();
  if (kind == eUATSafety) {
    CTQ7CommonUiSettings* settings = c ? c->GetSettings() : nullptr;
    if (settings && settings->IsOn(CTQ7CommonUiSettings::EUCSSafetyOn)) {
      TAlarm& a = m_alarms[eUATSafety];
      if (withSound) {
        // The sound is due only with a value other than 0 and while moving; at a standstill a
        // sound still waiting is taken back.
        if (value != 0 && speed >= 0.01)
          a.flags |= kSoundPending;
        else
          a.flags = uint16(a.flags & ~kSoundPending);
      }
      a.value = value;
      a.values[0] = double(int32(speed));
      a.flags = uint16(active ? (a.flags | kActive) : (a.flags & ~kActive));
      // Has to come before the update, which never takes down an alarm by itself: it clears the
      // shown values only if m_shown is already -1.
      if (!active && m_shown == eUATSafety) m_shown = -1;
      UpdateActiveAlarm(eUATSafety);
    }
  } else if (kind == eUATSpeeding) {
    if (!active) {
      m_limit = 69.44444f, m_second = 0, m_speedWarning = false;
    } else if (!flag) {
      // (The limit back to none: no warning against it either.)
      m_limit = 69.44444f, m_second = float(speed), m_speedWarning = false;
    } else {
      m_limit = float(speed), m_second = 0, m_speedWarning = speed > 0;
    }
  }
  // Sent for each kind, and with no change to the speeds it repeats the current ones.
  if (CTQ7NavLayoutMgr* layout = c ? c->GetNavLayout() : nullptr) layout->SetSpeedLimit(m_limit, m_second);
}

// Types 1 and 3 share one kind, so a later alarm of either replaces the values of the other. An
// unknown type gives -1 and is dropped by DisplayAlarm.
int32 UiAlarmsManager::KindOfAlarmType(int32 type) {
  switch (type) {
    case 0: return eUATSafety;
    case 1:
    case 3: return eUATOther;
    case 2: return eUATSpeeding;
    default: return -1;
  }
}

void UiAlarmsManager::DisplayAlarm(int32 type, const tq7PWString& name, bool visible, bool changed, float value,
                                   bool last) {
  (void)last;
  const int32 kind = KindOfAlarmType(type);
  if (kind < 0) return;
  if (kind == eUATSpeeding) {
    // (changed: the limit; else the second speed; hidden: both back.)
    OnAlarm(eUATSpeeding, 0, visible, false, double(value), changed);
    return;
  }
  TAlarm& a = m_alarms[kind];
  a.made = true;
  if (visible && !m_visual[kind]) {
    // Not shown: a new landmark's warning is only heard.
    CNavInstructionsRenderer* c = Controller();
    // The alarm is not marked active here, so it can never become the shown one.
    if (changed && !a.sound.IsEmpty() && c) c->PlayUiSoundFile(a.sound, true);
    return;
  }
  if (visible) {
    a.value = int32(value);
    a.name = name;
    if (changed) a.flags |= kSoundPending;
    a.flags |= kActive;
    // The kind shown already: its new landmark and distance at once, the
    // sound of a new one played (in place of a sound still playing).
    if (m_shown == kind) {
      m_shownValue = a.value;
      m_shownName = a.name;
      CNavInstructionsRenderer* c = Controller();
      if ((a.flags & kSoundPending) && !a.sound.IsEmpty() && c) c->PlayUiSoundFile(a.sound, true);
      a.flags = uint16(a.flags & ~kSoundPending);
    }
  } else {
    // The pending sound goes with the alarm, otherwise it would be played when the kind is next
    // shown.
    a.flags = uint16(a.flags & ~(kActive | kSoundPending));
    if (m_shown == kind) m_shown = -1;
  }
  // Looks only at this kind and those with a smaller number, which is why the loop after it is
  // needed for the rest.
  UpdateActiveAlarm(kind);
  // An alarm of a later kind still active comes back when this one goes.
  for (int32 k = 0; m_shown < 0 && k < eUATCount; ++k)
    if (k != eUATSpeeding && (m_alarms[k].flags & kActive)) UpdateActiveAlarm(k);
  if (CNavInstructionsRenderer* c = Controller()) c->RequestRedraw();
}

void UiAlarmsManager::Show(int32 kind) {
  // An alarm already shown is not started again, so its sound is not repeated.
  if (m_shown == kind) return;
  TAlarm& a = m_alarms[kind];
  m_shown = kind;
  // The shown values are copies. A later change to the alarm appears only when it is copied again,
  // as DisplayAlarm does for the kind shown.
  m_shownIcon = a.icon;
  m_shownValue = a.value;
  m_shownName = a.name;
  m_shownColour = kind == eUATSafety ? int32(0xFF4040FF) : -1;
  CNavInstructionsRenderer* c = Controller();
  if ((a.flags & kSoundPending) && !a.sound.IsEmpty() && c) c->PlayUiSoundFile(a.sound, false);
  // Cleared even if nothing could be played, so an old sound does not come late.
  a.flags = uint16(a.flags & ~kSoundPending);
}

// Chooses what is shown: among the active alarms the smaller kind number goes first, and the given
// kind only if no smaller one is active. Speeding takes no part, as it has its own display in the
// layout.
void UiAlarmsManager::UpdateActiveAlarm(int32 kind) {
  if (kind == eUATSpeeding || kind < 0 || kind >= eUATCount) return;
  CNavInstructionsRenderer* c = Controller();
  // While a sound plays, the shown alarm is not exchanged; only its icon is brought up to date.
  if (c && c->IsSoundPlaying()) {
    if (m_shown >= 0) m_shownIcon = m_alarms[m_shown].icon;
    return;
  }
  bool found = false;
  for (int32 k = 0; k < kind; ++k) {
    if (k == eUATSpeeding || !(m_alarms[k].flags & kActive)) continue;
    found = true;
    Show(k);
    break;
  }
  if (!found && (m_alarms[kind].flags & kActive)) Show(kind);
  if (m_shown < 0) {
    m_shownIcon = -1;
    m_shownValue = 0;
    m_shownName.SetLength(0);
    // One more frame is asked for, so that the alarm disappears from the map.
    if (c && c->MapServices()) c->RequestRender(c->MapServices()->GetMainMapService(), 3);
  }
}

// True only if a warning was really started; CheckSpeedAlarm begins its pause on that answer
// alone.
bool UiAlarmsManager::PlaySpeedAlarm() {
  TAlarm& a = m_alarms[eUATSpeeding];
  // Set before the tests, so the flag stays up if another sound is in the way.
  a.flags |= kSoundPending;
  CNavInstructionsRenderer* c = Controller();
  if (!c || c->IsSoundPlaying()) return false;
  a.flags = uint16(a.flags & ~kSoundPending);
  const tq7PWString text = c->GetScene() ? c->GetScene()->GetUIString(1078) : tq7PWString();
  if (c->GetAudioStatus() == 1 && !text.IsEmpty()) {
    // Speech is tried first. Only -4 and -21 lead on to the sound file; any other failure ends the
    // attempt with false.
    const int32 r = c->ShowAlarmText(text);
    // (No speech now or no speech player: the file instead.)
    if (r != -4 && r != -21) return r == 0;
  }
  if (a.sound.IsEmpty()) return false;
  tq7PWString path(u"Data\\Sounds\\");
  path.Append(a.sound.GetString());
  path.Append(u".mp3");
  return c->PlayUiSoundFile(path, false) == 0;
}

bool CNavInstructionsRenderer::IsMuted() { return m_muteOnUi || IsMuteSettingOn(); }

void CNavInstructionsRenderer::SetMute(bool on) {
  if (CTQ7CommonUiSettings* settings = GetSettings()) settings->SetBool(CTQ7CommonUiSettings::EUCSMute, on);
  // The user interface's own mute is not lifted by the setting. The host listener is told, as
  // IsMuted stays true while m_muteOnUi is set.
  if (!on && m_muteOnUi && m_hostListener) m_hostListener->OnUnmute();
}

int32 CNavInstructionsRenderer::GetAudioStatus() {
  INavInstructionsScene* scene = AnyScene();
  TQ7_ASSERT_TEXT(scene != nullptr, "pAudio");
  return scene ? scene->GetAudioState() : 0;
}

void CNavInstructionsRenderer::PlaySound(const tq7Api::ISound& sound, bool interrupt) {
  // Muted sounds are dropped and not kept for later.
  if (!m_uiSound || IsMuted()) return;
  m_uiSound->Play(sound, interrupt, false);
}

void CNavInstructionsRenderer::PlayText(const tq7PWString& text, bool interrupt) {
  if (!m_uiSound || IsMuted()) return;
  m_uiSound->PlayText(tq7ApiImpl::TStringImpl(text.GetString()), interrupt);
}

int32 CNavInstructionsRenderer::ShowAlarmText(const tq7PWString& text) {
  // Unlike PlayText this returns the player's result, with -21 for no player, so that
  // PlaySpeedAlarm can fall back to its file.
  return m_uiSound ? m_uiSound->PlayText(tq7ApiImpl::TStringImpl(text.GetString()), false) : -21;
}

int32 CNavInstructionsRenderer::PlayUiSoundFile(const tq7PWString& path, bool interrupt) {
  return m_uiSound ? m_uiSound->PlayFile(tq7ApiImpl::TStringImpl(path.GetString()), interrupt, true) : -21;
}

void CNavInstructionsRenderer::CheckSpeedAlarm() {
  if (!m_scene || !m_scene->HasNavigationService() || !m_navigationInfo) return;
  CTQ7CommonUiSettings* settings = GetSettings();
  if (!settings || !settings->IsOn(CTQ7CommonUiSettings::EUCSSpeedOn)) {
    // Forgets the last warning, so that switching the alarm on again can warn at once.
    m_speeding = false;
    return;
  }
  if (m_scene->GetCurrentRouteType() == 2) return;
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  if (!layout) return;
  const double speed = layout->GetCurrentSpeed();
  double limit = 0, second = 0;
  layout->GetSpeedLimit(limit, second);
  const int64 now = NowMs();
  // After a warning that was played, nothing is checked for five minutes: a difference of 300000
  // ms is still quiet, 300001 is not. Slowing down in between does not shorten the pause.
  if (now - m_speedingTime < 300001 && m_speeding) return;
  m_speeding = false;
  layout->SetShownSpeeds(limit, second);
  // 0 or less means no limit is known, and there is nothing to compare with.
  if (limit <= 0) return;
  double threshold = 0;
  // A limit of exactly 60 still uses the threshold for inside built-up areas.
  settings->GetDouble(limit > 60 ? CTQ7CommonUiSettings::EUCSAlarmSpeedThresholdOutsideBuildUpAreas
                                 : CTQ7CommonUiSettings::EUCSAlarmSpeedThresholdInsideBuildUpAreas,
                      threshold);
  // The threshold is added to the limit and must be exceeded: with a limit of 50 and a threshold
  // of 5, a speed of 55 is still quiet.
  if (speed > limit + threshold) {
    const bool played = m_alarms.PlaySpeedAlarm();
    // If nothing was played, neither the time nor the flag is set, and the next call tries again.
    if (played) m_speedingTime = now;
    m_speeding = played;
  }
}
