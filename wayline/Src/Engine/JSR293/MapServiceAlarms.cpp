// The screen alarms a map service shows over its view: the visual alarm
// (icon, text and value) and the speed sign the visual-alarm renderer draws.
#include <cstdio>

#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Icon/IconHandles.h"

namespace {

// Only icons of the database kind have an id the alarm can use; a null icon or another kind gives
// kNoAlarmIcon. The alarm keeps the number, not the icon object.
uint32 DatabaseIconId(const tq7Api::IIcon* icon) {
  return icon && icon->GetKind() == tq7Api::kIconKindDb ? icon->GetId() : CMapService::kNoAlarmIcon;
}

// An alarm's place and size from a rectangle of the caller's screen.
template <class TAlarm>
void PlaceInRect(const CMapService& service, const tq7Api::TScreenRect& rect, TAlarm& alarm) {
  int32 device[4];
  service.ToDeviceRect(rect, device);
  alarm.x = device[0];
  alarm.y = device[1];
  alarm.width = device[2];
  alarm.height = device[3];
}

}  // namespace

// The position is stored as given, without the screen conversion the rectangle variant makes, and
// the size is fixed at 20 by 20.
int32 CMapService::ShowVisualAlarm(const vec2i& position, const tq7Api::IIcon* icon, const tq7Api::IString& text,
                                   int32 value) {
  if (!m_pContext) return -17;
  m_VisualAlarm.x = position.x;
  m_VisualAlarm.y = position.y;
  m_VisualAlarm.width = 20;
  m_VisualAlarm.height = 20;
  m_VisualAlarm.icon = DatabaseIconId(icon);
  m_VisualAlarm.text = tq7PWString(text.GetBuffer(), uint32(text.GetLength()));
  m_VisualAlarm.value = value;
  m_VisualAlarm.visible = true;
  if (IsRendering() && m_pEngine) {
    CMapServiceScope scope(this);
    // No redraw is requested while the map is animating or being dragged. The alarm's values are
    // already stored by then, so a later frame can pick them up.
    const bool idle = !IsMapAnimationRunning() && !(m_pSceneMgr && m_pSceneMgr->IsDragging());
    if (idle) m_pEngine->RequestRedraw(2);
  }
  return 0;
}

int32 CMapService::ShowVisualAlarmInRect(const tq7Api::TScreenRect& rect, const tq7Api::IIcon* icon,
                                         const tq7Api::IString& text, int32 value) {
  if (!m_pContext) return -17;
  PlaceInRect(*this, rect, m_VisualAlarm);
  m_VisualAlarm.icon = DatabaseIconId(icon);
  m_VisualAlarm.text = tq7PWString(text.GetBuffer(), uint32(text.GetLength()));
  m_VisualAlarm.value = value;
  m_VisualAlarm.visible = true;
  if (IsRendering() && m_pEngine) m_pEngine->RequestRedraw(2);
  return 0;
}

void CMapService::HideVisualAlarm() {
  if (!m_pContext) return;
  // Only the flag changes; icon, text, value and place stay until the next show call.
  m_VisualAlarm.visible = false;
  if (IsRendering() && m_pEngine) m_pEngine->RequestRedraw(3);
}

// Sets the text and colour but not the place, so the sign appears wherever ShowSpeedAlarmInRect
// last put it.
int32 CMapService::ShowSpeedAlarm(const tq7Api::TScreenRect& /*unused*/, int32 speed, int32 colour) {
  if (!m_pContext) return -17;
  // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes are
  // enough.
  char digits[16];
  snprintf(digits, sizeof digits, "%d", speed);
  speedAlarm.text = tq7PWString(digits);
  speedAlarm.color = uint32(colour);
  speedAlarm.shown = true;
  if (IsRendering() && m_pEngine) m_pEngine->RequestRedraw(3);
  return 0;
}

int32 CMapService::ShowSpeedAlarmInRect(const tq7Api::TScreenRect& rect, int32 speed, int32 colour) {
  if (!m_pContext) return -17;
  // The place is set first, because ShowSpeedAlarm requests the redraw.
  PlaceInRect(*this, rect, speedAlarm);
  return ShowSpeedAlarm(rect, speed, colour);
}

void CMapService::HideSpeedAlarm() {
  if (!m_pContext) return;
  speedAlarm.shown = false;
  if (IsRendering() && m_pEngine) m_pEngine->RequestRedraw(3);
}
