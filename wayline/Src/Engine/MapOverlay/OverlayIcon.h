// An icon of a map overlay at a map position: what the overlay quadtrees,
// the label manager and the icon handles (Icon/IconHandles.h) use of it.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class tq7POffscreen;
class IOverlayAlarmQuery;
class CLabelMgr;
class TLabelItemBase;

class IOverlayIcon : public tq7Alloc {
 public:
  // Flag bits.
  enum : uint32 {
    kLabelled = 1,      // an overlay label exists in the label manager
    kHidden = 2,        // hidden by the label manager
    kDrawn = 4,         // drawn in the current pass
    kOverlapping = 8,   // member of a group
    kGroupHead = 16,    // represents its group and is drawn
    kSuppressed = 32,
    kSecondHorizon = 64,  // visibility tested with the second horizon type
    kHighlighted = 512
  };
  // The icon's place on the screen (pixels), made when it is prepared.
  struct TScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    uint32 group = 0;
    uint32 priority = 0;
  };
  // Headings of a marker (degrees, north 0), read through the marker wrapper.
  struct THeadings {
    const int32* values = nullptr;
    uint32 count = 0;
  };

  IOverlayIcon() = default;
  IOverlayIcon(int32 x, int32 y) : m_X(x), m_Y(y) {}
  virtual ~IOverlayIcon() {}

  // Position in camera units (map units x 32).
  virtual void GetCameraPosition(int32& x, int32& y) const { x = m_X * 32, y = m_Y * 32; }
  // Prepares the icon for drawing; true when it can be shown now.
  virtual bool Prepare() { return true; }
  // The icon left the view.
  virtual void Hide() {}
  // A new pass begins: no screen box, not drawn, not overlapping.
  virtual void BeginPass() {
    if (m_pScreenBox) *m_pScreenBox = TScreenBox();
    m_Flags &= ~uint32(kDrawn | kOverlapping);
  }
  // Whether the icon answers an alarm query.
  virtual bool MatchesAlarm(IOverlayAlarmQuery& query) { return (void)query, false; }
  virtual uint32 GetGroup() const { return m_pScreenBox ? m_pScreenBox->group : 0; }
  virtual void SetGroup(uint32 group) {
    if (m_pScreenBox) m_pScreenBox->group = group;
  }
  virtual uint32 GetPriority() const { return m_pScreenBox ? m_pScreenBox->priority : 0; }
  virtual TScreenBox* GetScreenBox() { return m_pScreenBox; }
  // The marker's headings (none: the icon has no direction).
  virtual THeadings GetMarkerHeadings() const { return THeadings(); }

  // The icon handle's view: the ready-made image, the packed icon id and
  // whether the image is ready.
  virtual tq7POffscreen* GetImage() = 0;
  virtual uint32 GetIconId() const = 0;
  // The label pass (place, with the icon's label) or a measurement into the
  // screen box (label null): true when the label manager placed the icon.
  virtual bool PlaceInLabelManager(CLabelMgr& labels, TLabelItemBase* label, bool place) {
    (void)labels, (void)label, (void)place;
    return false;
  }
  virtual bool IsImageReady() const { return true; }
  // The flags the label pass reads from the object it placed: 0x80 and
  // 0x100 mark the nearest and second-nearest marker alarms.
  virtual uint32 GetObjectFlags() const { return 0; }

  int32 m_X = 0, m_Y = 0;
  uint32 m_Flags = 0;
  TScreenBox* m_pScreenBox = nullptr;
};
