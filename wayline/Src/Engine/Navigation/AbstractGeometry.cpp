/*
 * Fills a junction's item list and four values, either from another junction or from a routing
 * record, and reduces the result to a template number, two side-road masks and a style. The
 * classifier makes one pass over the items in list order and branches on the mode value, so
 * SetValues has to have run before it. Item order matters to it: a waypoint piece only modifies a
 * template that an earlier item has chosen.
 */
#include "Engine/Navigation/AbstractGeometry.h"

#include "Platform/System.h"

void CAbstractGeometry::Clear() {
  m_items.clear();
  m_mode = 0;
  m_alternative = 1;
  m_styleA = m_styleB = 0;
}

void CAbstractGeometry::CopyFrom(const CAbstractGeometry& other) {
  m_items.clear();
  for (uint32 i = 0; i < other.m_items.size(); ++i)
    if (!m_items.push_back(other.m_items[i])) break;
  SetValues(other.m_mode, other.m_alternative, other.m_styleA, other.m_styleB);
}

// The record's item kind becomes the side-road value, its line style the variant and its no-exit
// flag the marked value. The clockwise flag is inverted: set gives alternative 0, clear gives the
// default 1.
void CAbstractGeometry::SetFromRecord(const CAbstractGeometryRecord& record) {
  m_items.clear();
  for (uint32 i = 0; i < record.m_arrItems.size(); ++i) {
    const CAbstractGeometryItemRecord& v = record.m_arrItems[i];
    if (!m_items.push_back(CAbstractGeometryItem(v.m_nShapeForm, v.m_nItemKind, v.m_nLineStyle, v.m_bNoExit,
                                                 v.m_nFromClock, v.m_nToClock, v.m_nCount)))
      break;
  }
  SetValues(record.m_nGeometryKind, record.m_bClockwise ? 0 : 1, record.m_nGeometryAux1, record.m_nGeometryAux2);
}

// Equal sizes are checked first, which keeps the index valid in both lists. The same items in
// another order compare as different.
bool CAbstractGeometry::IsEqual(const CAbstractGeometry& other) const {
  if (m_items.size() != other.m_items.size() || m_mode != other.m_mode || m_alternative != other.m_alternative ||
      m_styleA != other.m_styleA || m_styleB != other.m_styleB)
    return false;
  for (uint32 i = 0; i < m_items.size(); ++i)
    if (!m_items[i].IsEqual(other.m_items[i])) return false;
  return true;
}

namespace {

// Also rejects -1, the value of an unset direction, so the shift by from - 1 stays within bits 0
// to 11.
bool IsDirection(int32 d) { return d >= 1 && d <= 12; }

}  // namespace

bool TQ7ClassifyJunction(const CAbstractGeometry& g, TJunctionTemplate& out) {
  out = TJunctionTemplate();
  // Later tests win, so a style B of 1 or 2 replaces what style A chose.
  if (g.GetStyleA() == 1) out.nStyle = 1;
  if (g.GetStyleA() == 2) out.nStyle = 2;
  if (g.GetStyleB() == 1) out.nStyle = 3;
  if (g.GetStyleB() == 2) out.nStyle = 4;
  const bool waypointMode = g.GetMode() == CAbstractGeometry::eModeWaypoint;
  for (uint32 i = 0; i < g.GetItemCount(); ++i) {
    const CAbstractGeometryItem& item = g.GetItem(i);
    const int32 from = item.GetFromDirection(), to = item.GetToDirection(), variant = item.GetVariant();
    if (item.GetSideRoad() == 1 && item.GetShapeForm() == CAbstractGeometryItem::EStraight) {
      TQ7_ASSERT_TEXT(!waypointMode, "!bWpMode");
      // Only arms with an open far end enter the masks. An arm from 9 sets bit 8, which is 0x100.
      if (to != -1) continue;
      if (!IsDirection(from)) {
        // Clears what earlier items contributed, so a false result never carries a half-filled
        // template.
        out = TJunctionTemplate();
        return false;
      }
      out.wArmMask = uint16(out.wArmMask | (1u << (from - 1)));
      if (item.GetMarked()) out.wMarkedMask = uint16(out.wMarkedMask | (1u << (from - 1)));
    } else if (item.GetSideRoad() == 0 && waypointMode) {
      if (item.GetShapeForm() == CAbstractGeometryItem::EStraight) {
        if (from == -1 && to == 12 && variant == 2)
          out.nTemplate = 62;
        else if (from == 6 && to == 12 && variant == 2)
          out.nTemplate = 66;
        else if (from == 6 && to == -1 && variant == 1)
          out.nTemplate = 64;
        else if (from == 6 && to == 12 && variant == 1)
          out.nTemplate = 68;
        else
          TQ7_ASSERT_TEXT(false, "false");
      } else if (item.GetShapeForm() == CAbstractGeometryItem::EWaypointPiece) {
        // Turns an even waypoint template into its odd neighbour, such as 62 into 63. A second
        // such piece changes nothing, as 63 is not in the test.
        if (from == 3 && (out.nTemplate == 62 || out.nTemplate == 66 || out.nTemplate == 64 || out.nTemplate == 68))
          ++out.nTemplate;
      } else {
        TQ7_ASSERT_TEXT(false, "false");
      }
    } else if (item.GetSideRoad() == 0 && from == 6) {
      if (!IsDirection(to)) {
        out = TJunctionTemplate();
        return false;
      }
      if (g.GetMode() == CAbstractGeometry::eModeRoundabout) {
        TQ7_ASSERT_TEXT(item.GetShapeForm() == CAbstractGeometryItem::ECircleSegment,
                        "item.GetShapeForm() == tq7Api::IAbstractGeometryItem::ECircleSegment");
        // Each case gets its own block of twelve numbers: 14-25 and 26-37 for variant 2, 38-49 and
        // 50-61 for variant 1. Leaving at 3 with variant 2 and alternative 1 gives 16.
        if (variant == 2)
          out.nTemplate = to + (g.GetAlternative() == 1 ? 13 : 25);
        else if (variant == 1)
          out.nTemplate = to + (g.GetAlternative() == 1 ? 37 : 49);
        else
          TQ7_ASSERT_TEXT(false, "false");
      } else if (to == 6) {
        out.nTemplate = g.GetAlternative() == 1 ? 7 : 6;
      } else {
        TQ7_ASSERT_TEXT(variant == 2, "false");
        // Directions after 6 move up by one because going back to 6 takes both 6 and 7: 5 stays 5,
        // 9 becomes 10, 12 becomes 13.
        out.nTemplate = to + (to > 6 ? 1 : 0);
      }
    } else if (item.GetSideRoad() == 0) {
      if (g.GetMode() != CAbstractGeometry::eModeRoundabout) TQ7_ASSERT_TEXT(false, "false");
    } else {
      TQ7_ASSERT_TEXT(false, "false");
    }
  }
  return true;
}
