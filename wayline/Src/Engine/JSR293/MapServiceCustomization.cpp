#include "Engine/JSR293/MapServiceCustomization.h"

#include "Engine/JSR293/MapService.h"
#include "Engine/Standins/MapServiceStyle.h"

namespace {

const uint32 kDayTurnColours[4] = {0xffafafafu, 0xffafafafu, 0xffffffffu, 0xff000000u};
const uint32 kNightTurnColours[4] = {0xff7d7d7du, 0xff7d7d7du, 0xff000000u, 0xffffffffu};

}  // namespace

CMapServiceCustomization::~CMapServiceCustomization() {
  if (m_pFirstCustomIcon) m_pFirstCustomIcon->Release();
  if (m_pSecondCustomIcon) m_pSecondCustomIcon->Release();
}

int32 CMapServiceCustomization::SetRelativeFocusPoint(float x, float y) {
  if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)) return -12;
  m_fRelativeFocusX = x;
  m_fRelativeFocusY = y;
  return 0;
}

int32 CMapServiceCustomization::SetMinZoomLevel(int32 level) {
  if (level < 0 || level > m_service.GetHighestZoomLevel()) return -12;
  m_nMinZoomLevel = level;
  return 0;
}

int32 CMapServiceCustomization::SetMaxZoomLevel(int32 level) {
  if (level < 0 || level > m_service.GetHighestZoomLevel()) return -12;
  m_nMaxZoomLevel = level;
  return 0;
}

void CMapServiceCustomization::SetTurnIconColors(uint32 first, uint32 second, uint32 third, uint32 fourth) {
  m_TurnIconColors[0] = first;
  m_TurnIconColors[1] = second;
  m_TurnIconColors[2] = third;
  m_TurnIconColors[3] = fourth;
  m_bDefaultTurnIconColors = false;
  PublishStyle();
}

void CMapServiceCustomization::GetTurnIconColorsInUse(uint32 out[4]) const {
  if (m_bDefaultTurnIconColors) {
    const uint32* from = m_service.m_bNightColors ? kNightTurnColours : kDayTurnColours;
    for (int i = 0; i < 4; ++i) out[i] = from[i];
    return;
  }
  for (int i = 0; i < 4; ++i) out[i] = m_TurnIconColors[3 - i];
}

void CMapServiceCustomization::PublishStyle() const {
  if (!m_service.IsCurrent()) return;
  TMapServiceStyle& style = CurrentMapServiceStyle();
  style.night = m_service.m_bNightColors != 0;
  style.hasJunctionColours = !m_bDefaultTurnIconColors;
  GetTurnIconColorsInUse(style.junctionColours);
}

void CMapServiceCustomization::SetScaleBarText(int32 font, int32 align) {
  m_nScaleBarFont = font;
  m_nScaleBarTextAlign = align;
  m_bScaleBarTextSet = true;
}

tq7Api::IIcon* CMapServiceCustomization::Keep(tq7Api::IIcon*& slot, const tq7Api::IIcon& icon) {
  tq7Api::IIcon* copy = icon.Clone();
  if (slot) slot->Release();
  slot = copy;
  return copy;
}
