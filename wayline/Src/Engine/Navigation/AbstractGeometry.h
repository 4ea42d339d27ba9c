// The junction picture of a turn: arms around a centre in twelve clock
// directions (12 ahead, 3 right, 6 where the route comes from, 9 left), and
// the turn icon's classification of it into a template of prepared pieces.
#pragma once
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Routing/PathArrays.h"

// One arm or piece of a junction.
class CAbstractGeometryItem {
 public:
  enum TShapeForm { EStraight = 0, ECircleSegment = 1, EWaypointPiece = 2 };
  CAbstractGeometryItem() {}
  CAbstractGeometryItem(int32 shape, int32 sideRoad, int32 variant, int32 marked, int32 from, int32 to, int32 extra)
      : m_shape(shape), m_sideRoad(sideRoad), m_variant(variant), m_marked(marked), m_from(from), m_to(to),
        m_extra(extra) {}

  void CopyFrom(const CAbstractGeometryItem& o) { *this = o; }
  bool IsEqual(const CAbstractGeometryItem& o) const {
    return m_shape == o.m_shape && m_sideRoad == o.m_sideRoad && m_variant == o.m_variant && m_marked == o.m_marked &&
           m_from == o.m_from && m_to == o.m_to && m_extra == o.m_extra;
  }
  int32 GetShapeForm() const { return m_shape; }
  int32 GetSideRoad() const { return m_sideRoad; }
  int32 GetVariant() const { return m_variant; }
  int32 GetMarked() const { return m_marked; }
  int32 GetFromDirection() const { return m_from; }
  int32 GetToDirection() const { return m_to; }
  int32 GetExtra() const { return m_extra; }

 private:
  int32 m_shape = 0;
  int32 m_sideRoad = 1;
  int32 m_variant = 0;
  int32 m_marked = 0;
  int32 m_from = -1;
  int32 m_to = -1;
  int32 m_extra = 0;
};

class CAbstractGeometry : public tq7Alloc {
 public:
  enum { eModeRoundabout = 1, eModeWaypoint = 2 };

  // Empties the items, then copies those of other in order (stopping at
  // the first that cannot be added) and its four values.
  void CopyFrom(const CAbstractGeometry& other);
  void SetFromRecord(const CAbstractGeometryRecord& record);
  void Clear();
  bool IsEqual(const CAbstractGeometry& other) const;
  bool AddItem(const CAbstractGeometryItem& item) { return m_items.push_back(item); }
  void SetValues(int32 mode, int32 alternative, int32 styleA, int32 styleB) {
    m_mode = mode;
    m_alternative = alternative;
    m_styleA = styleA;
    m_styleB = styleB;
  }

  int32 GetMode() const { return m_mode; }
  int32 GetAlternative() const { return m_alternative; }
  int32 GetStyleA() const { return m_styleA; }
  int32 GetStyleB() const { return m_styleB; }
  uint32 GetItemCount() const { return m_items.size(); }
  const CAbstractGeometryItem& GetItem(uint32 i) const { return m_items[i]; }

 private:
  tq7std::vector<CAbstractGeometryItem> m_items;
  int32 m_mode = 0;
  int32 m_alternative = 1;
  int32 m_styleA = 0;
  int32 m_styleB = 0;
};

// What the turn icon keeps of a junction: its template (0 = no picture),
// the arm and marked masks of the side roads (bit d - 1 for direction d)
// and the style (0-4).
struct TJunctionTemplate {
  int32 nTemplate = 0;
  uint16 wArmMask = 0;
  uint16 wMarkedMask = 0;
  int32 nStyle = 0;
};

// The classification of a junction into its template. Directions outside
// 1-12 (geometry from online replies) give no template and false.
bool TQ7ClassifyJunction(const CAbstractGeometry& geometry, TJunctionTemplate& out);
