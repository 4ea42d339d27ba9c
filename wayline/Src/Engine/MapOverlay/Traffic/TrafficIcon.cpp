/*
 * Maps a traffic event's type and code to an icon id and carries one map icon through the label
 * passes. The side shift is packed into one integer and unpacked again when the camera position is
 * computed, which both measuring and placing use. The passes share state through m_Flags:
 * BeginPass must read the previous pass's kDrawn before clearing it, a placement sets it again,
 * and Hide combines the kHidden bit set by Prepare with the kSecondHorizon bit left by the latest
 * placement.
 */
#include "Engine/MapOverlay/Traffic/TrafficIcon.h"

#include "Icon/IconHandles.h"

#include <climits>
#include <cmath>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Traffic/TrafficItem.h"
#include "Platform/Startup/StaticData.h"

namespace {

struct TCodeIcon {
  int32 code;
  int32 icon;
};

// The icon of code among a type's special codes, else the type's default.
int32 Pick(const TCodeIcon* codes, uint32 n, int32 code, int32 other) {
  // A linear scan, since the tables need not be sorted: k9 starts with 1854, 28, 403.
  for (uint32 i = 0; i < n; ++i)
    if (codes[i].code == code) return codes[i].icon;
  return other;
}

// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3) and saturates, because casting an
// out-of-range double to int32 is undefined. The negated comparisons also catch NaN, which becomes
// INT32_MIN.
int32 RoundAway(double v) {
  const double r = v < 0 ? v - 0.5 : v + 0.5;
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (!(r < 2147483647.0)) return INT32_MAX;
  return int32(r);
}

}  // namespace

int32 GetTrafficIconId(uint16 type, int32 code) {
  if (type < 1 || type > 100 || (type >= 40 && type <= 99)) return 14000;
  // One icon per type, continuing after type 23's last id: 24 gives 14065, 39 gives 14080.
  if (type >= 24 && type <= 39) return 14041 + type;
  static const TCodeIcon k3[] = {{204, 14003}, {213, 14004}, {338, 14005}};
  static const TCodeIcon k4[] = {{212, 14007}, {394, 14008}, {397, 14009}, {924, 14010}};
  static const TCodeIcon k5[] = {{326, 14012}, {401, 14013}, {665, 14014}, {735, 14015},
                                 {739, 14016}, {740, 14017}, {743, 14018}};
  static const TCodeIcon k6[] = {{26, 14020}};
  static const TCodeIcon k9[] = {{1854, 14024}, {28, 14025}, {403, 14026}};
  static const TCodeIcon k10[] = {{649, 14028}};
  static const TCodeIcon k11[] = {{708, 14030}, {709, 14031}};
  static const TCodeIcon k12[] = {{907, 14033}, {913, 14034}, {914, 14035}, {915, 14036}, {916, 14037}, {977, 14038}};
  static const TCodeIcon k13[] = {{1472, 14040}, {706, 14041}, {852, 14042}, {922, 14043}, {923, 14044}};
  static const TCodeIcon k14[] = {{1006, 14046}, {1018, 14047}};
  static const TCodeIcon k16[] = {{1132, 14051}, {1301, 14052}};
  static const TCodeIcon k20[] = {{748, 14056}};
  static const TCodeIcon k21[] = {{1661, 14058}};
  static const TCodeIcon k23[] = {{1701, 14061}, {1704, 14062}, {1706, 14063}};
// Needs the array itself: with a pointer, sizeof would yield a wrong entry count.
#define TQ7_PICK(table, other) Pick(table, sizeof(table) / sizeof(table[0]), code, other)
  // The range checks above leave only 1 to 23 and 100, so the default case serves 100 alone.
  switch (type) {
    case 1: return 14001;
    case 2: return 14002;
    case 3: return TQ7_PICK(k3, 14006);
    case 4: return TQ7_PICK(k4, 14011);
    case 5: return TQ7_PICK(k5, 14019);
    case 6: return TQ7_PICK(k6, 14021);
    case 7: return 14022;
    case 8: return 14023;
    case 9: return TQ7_PICK(k9, 14027);
    case 10: return TQ7_PICK(k10, 14029);
    case 11: return TQ7_PICK(k11, 14032);
    case 12: return TQ7_PICK(k12, 14039);
    case 13: return TQ7_PICK(k13, 14045);
    case 14: return TQ7_PICK(k14, 14048);
    case 15: return 14049;
    case 16: return TQ7_PICK(k16, 14050);
    case 17: return 14053;
    case 18: return 14054;
    case 19: return 14055;
    case 20: return TQ7_PICK(k20, 14057);
    case 21: return TQ7_PICK(k21, 14059);
    case 22: return 14060;
    case 23: return TQ7_PICK(k23, 14064);
    default: return 14013;  // 100: a user roadblock, the closure's icon
  }
#undef TQ7_PICK
}

// Components must lie within -1 to 1, or the int16 casts wrap. The uint16 step keeps a negative x
// from sign-extending into y's half: (-1, 0.5) gives 0x8001 and 0x4000, packed as 0x40008001.
uint32 CTrafficIcon::PackSideShift(float x, float y) {
  const int32 px = RoundAway(double(x) * 32767), py = RoundAway(double(y) * 32767);
  return uint32(uint16(int16(px))) | uint32(uint16(int16(py))) << 16;
}

void CTrafficIcon::GetCameraPosition(int32& x, int32& y) const {
  // (positions come from the network: held within int32)
  double cx = double(m_X) * 32, cy = double(m_Y) * 32;
  if (m_SideShift != 0) {
    const double w = TrafficRoadLineWidth(m_RoadClass);
    // The int16 casts restore each half's sign. With a line width of 2, 0x40008001 moves the icon
    // by -64 and 32 camera units.
    const double dx = int16(m_SideShift & 0xFFFF) / 32767.0, dy = int16(m_SideShift >> 16) / 32767.0;
    cx += double(RoundAway(w * 32 * dx));
    cy += double(RoundAway(w * 32 * dy));
  }
  x = RoundAway(cx);
  y = RoundAway(cy);
}

bool CTrafficIcon::Prepare() {
  // A shifted icon, or one with kNoRoadLayer, skips the layer test, and so does one without a
  // scene or style manager. A refusal leaves the flags as they were.
  if (m_SideShift == 0 && m_RoadClass != kNoRoadLayer) {
    CSceneMgr* scene = CStaticData::GetSceneMgr();
    CRenderStyleMgr* styles = scene ? scene->GetRenderStyleMgr() : nullptr;
    if (scene && styles &&
        !scene->GetLayerVisibility(CRenderStyleMgr::eRoads, int32(m_RoadClass), uint32(styles->GetZoomLevel())))
      return false;
  }
  if (!(m_Flags & kSuppressed)) m_Flags |= kHidden;
  return true;
}

// An icon prepared and last placed successfully becomes suppressed and keeps kGroupHead; otherwise
// kGroupHead is dropped. Once kSuppressed is set, Prepare no longer sets kHidden.
void CTrafficIcon::Hide() {
  if ((m_Flags & kHidden) && (m_Flags & kSecondHorizon))
    m_Flags |= kSuppressed;
  else
    m_Flags &= ~uint32(kHidden | kGroupHead);
  m_Flags &= ~uint32(kHidden);
}

bool CTrafficIcon::PlaceInLabelManager(CLabelMgr& labels, TLabelItemBase* label, bool place) {
  CLabelMgr::PoiDrawStructure s;
  GetCameraPosition(s.m_x, s.m_y);
  s.m_iconId = GetTrafficIconId(m_EventType, m_EventCode);
  s.m_sizePercent = 100;
  s.m_layer = kLayerOVR0;  // sized as the map's point icons
  // Measuring changes neither flags nor fades, and a failed measurement leaves the screen box
  // untouched.
  if (!place) {
    rectf box;
    if (!labels.DrawPoi(s, &box, false, true)) return false;
    m_ScreenBox.x0 = box.left - 1;
    m_ScreenBox.y0 = box.top - 1;
    m_ScreenBox.x1 = box.right + 1;
    m_ScreenBox.y1 = box.bottom + 1;
    return true;
  }
  // An overlay label lives one pass (the next pass makes a new one), so
  // the fades and the shown mark live in the icon: taken from the label,
  // an icon would start its fade-in anew every frame and never show.
  s.m_fadeOutStart = m_FadeOutStart;
  s.m_fadeInStart = m_FadeInStart;
  s.m_bWasShown = m_WasShown;
  s.m_bNoCollision = (m_Flags & kOverlapping) ? 1 : 0;
  const bool placed = labels.DrawPoi(s, nullptr, true, false);
  // Copied back even when the placement failed, so the next pass resumes from the times DrawPoi
  // left.
  m_FadeOutStart = s.m_fadeOutStart;
  m_FadeInStart = s.m_fadeInStart;
  m_WasShown = placed ? 1 : 0;
  if (label) {
    label->m_nFadeOutStart = s.m_fadeOutStart;
    label->m_nFadeInStart = s.m_fadeInStart;
  }
  // kSecondHorizon outlives BeginPass, so Hide can still see how the latest placement ended.
  if (placed)
    m_Flags |= kDrawn | kSecondHorizon;
  else
    m_Flags &= ~uint32(kSecondHorizon);
  return placed;
}

void CTrafficIcon::BeginPass() {
  // Not placed by the last pass: it fades in again when next placed.
  if (!(m_Flags & kDrawn)) m_WasShown = 0;
  m_ScreenBox = TScreenBox();
  m_Flags &= ~uint32(kDrawn | kOverlapping);
}

// Passes the bare icon id, without the 0xA1000000 bits that GetIconId adds.
void SetTrafficApiIcon(const CTrafficIcon& icon, tq7Api::BaseIconImpl& out) {
  out.SetId(uint32(GetTrafficIconId(icon.m_EventType, icon.m_EventCode)));
}
