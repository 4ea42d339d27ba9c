// The icon of a traffic event (or of a user roadblock's start) at a point
// of its road, placed by the label manager with the other map labels.
#pragma once
#include "Engine/MapOverlay/OverlayIcon.h"
#include "Platform/Imaging/Vector.h"

// The icon of an event type and code (14000 the generic one).
int32 GetTrafficIconId(uint16 type, int32 code);

namespace tq7Api {
class BaseIconImpl;
}
class CTrafficIcon;
// The public icon of a traffic event: the icon of its type and code.
void SetTrafficApiIcon(const CTrafficIcon& icon, tq7Api::BaseIconImpl& out);

class CTrafficIcon : public IOverlayIcon {
 public:
  enum : uint16 { kUserRoadblockType = 100, kNoRoadLayer = 255 };
  CTrafficIcon() { m_pScreenBox = &m_ScreenBox; }
  ~CTrafficIcon() override {}

  // Camera units; beside the road by one road line width when shifted.
  void GetCameraPosition(int32& x, int32& y) const override;
  // Without a shift the icon shows only while its road layer does.
  bool Prepare() override;
  void Hide() override;
  void BeginPass() override;
  bool MatchesAlarm(IOverlayAlarmQuery&) override { return true; }
  uint32 GetGroup() const override { return m_Group; }
  void SetGroup(uint32 group) override { m_Group = group; }
  uint32 GetPriority() const override { return ((uint32(m_ValueB) << 16) | m_EventType) ^ 0xFFFFu; }
  tq7POffscreen* GetImage() override { return nullptr; }
  uint32 GetIconId() const override { return 0xA1000000u | uint32(GetTrafficIconId(m_EventType, m_EventCode)); }
  bool IsImageReady() const override { return false; }
  // Through the label manager's point drawing at the icon's camera
  // position, at the size of the map's point icons: placed with the
  // icon's fade times (flag kDrawn set; kSecondHorizon set when placed),
  // or measured into the screen box, 1 pixel larger on every side.
  bool PlaceInLabelManager(CLabelMgr& labels, TLabelItemBase* label, bool place) override;

  // Packs a unit side offset (x in the low half, y in the high one, each
  // times 32767 rounded half away from zero); 0 for a zero offset.
  static uint32 PackSideShift(float x, float y);

  uint16 m_EventType = 0;
  uint16 m_EventCode = 0;
  uint16 m_ValueB = 0;
  uint16 m_RoadClass = 0;
  uint32 m_ValueA = 0;
  uint32 m_EventId = 0;
  uint8 m_SpeedClass = 0;
  uint32 m_Group = 0;
  TScreenBox m_ScreenBox;
  uint32 m_SideShift = 0;
  // Where the event lies: its first and last link (routing-record offset,
  // map tile; tile 0: not known) and their end points (map units).
  struct TLinkRef {
    uint32 linkId = 0, tileId = 0;
  };
  TLinkRef m_StartLink, m_EndLink;
  vec2i m_StartPoint, m_EndPoint;
  // Fade times (frame clock, ms; -1 none) and whether the last pass placed
  // the icon: kept over the passes, whose labels live one pass each.
  int64 m_FadeOutStart = -1, m_FadeInStart = -1;
  uint8 m_WasShown = 0;
};
