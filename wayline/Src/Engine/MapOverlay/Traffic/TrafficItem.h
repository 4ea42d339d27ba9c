// Traffic drawn along the roads: a flow's speed, an event's extent or a
// user's roadblock, each a polyline of its road with one side offset per
// point that moves it to the driving side (detailed tiles), and the links
// of the map it covers.
#pragma once
#include "Engine/MapOverlay/OverlayTile.h"
#include "Platform/stl/vector.h"

// The line width (map units) of road layer roadClass at the current zoom:
// the fill width, else the outline's; 0 without a render style manager.
float TrafficRoadLineWidth(uint32 roadClass);

class CTrafficItem : public IOverlayItem {
 public:
  enum EKind { eFlow = 0, eEvent = 1, eUserRoadblock = 2 };
  enum : uint32 { kMaxDrawPoints = 8192 };
  CTrafficItem(uint32 colour, uint8 roadClass) : m_RoadClass(roadClass) { m_Color = colour; }
  ~CTrafficItem() override {}
  virtual int32 GetType() const { return eEvent; }
  virtual bool IsDetailed() const { return false; }

  // Replaces the polyline (null or 0 empties it) and sets the rectangle to
  // its bounding box; false when the points cannot be stored.
  bool SetPoints(const vec2i* points, uint32 count);
  // One unit vector per point to the right of the travel direction (the
  // other way with reverse), mitred at inner points and clamped to a
  // largest component of 2. Nothing for fewer than 2 points.
  bool ComputeSideOffsets(bool reverse);
  // The points to draw: the polyline in map units without side offsets;
  // with them, in camera units (x 32) shifted by width (map units) times
  // the offset, x also times inverseScale, into out (room for capacity
  // points). Null when out has no room.
  const vec2i* GetDrawPoints(uint32& count, float width, float inverseScale, vec2i* out, uint32 capacity) const;
  // The drawn width for a road line width w: w / 2 beside the road, 2w / 3
  // on it, halved again when textured.
  float DrawnWidth(float w, bool textured) const;
  // Quads of the line into the canvas (its colour set by the caller).
  bool Draw(IOverlayCanvas& canvas) override;
  // The strips of Draw: textured (the flow pattern, at the render style's
  // zoom level 5 or less) at half the width, with texture coordinates
  // along the line; else plain, with texturing off.
  bool DrawStrips(IOverlayCanvas& canvas, bool textured) const;

  uint8 m_RoadClass;
  // The polyline (map units, the road's digitisation direction) and the
  // vectors to the driving side, one a point (count 0: drawn on the
  // road's middle); each count is that of its array.
  tq7std::vector<vec2i> m_Points;
  uint32 m_PointsCount = 0;
  tq7std::vector<vec2> m_SideOffsets;
  uint32 m_SideOffsetsCount = 0;
};

class CTrafficItem_DetLevel : public CTrafficItem {
 public:
  using CTrafficItem::CTrafficItem;
  bool IsDetailed() const override { return true; }
  // The links the item covers: link id << 1 | (direction byte XOR 1).
  tq7std::vector<uint32> m_LinkKeys;
  uint32 m_LinkKeysCount = 0;
};

class CHDFlowItem : public CTrafficItem {
 public:
  using CTrafficItem::CTrafficItem;
  int32 GetType() const override { return eFlow; }
};

class CHDFlowItem_DetLevel : public CTrafficItem_DetLevel {
 public:
  using CTrafficItem_DetLevel::CTrafficItem_DetLevel;
  int32 GetType() const override { return eFlow; }
};

class CUserRoadblockItem : public CTrafficItem_DetLevel {
 public:
  using CTrafficItem_DetLevel::CTrafficItem_DetLevel;
  int32 GetType() const override { return eUserRoadblock; }
};

// The item of a kind (null for an unknown kind or without memory).
CTrafficItem* MakeTrafficItem(int32 kind, bool detailed, uint32 colour, uint8 roadClass);
