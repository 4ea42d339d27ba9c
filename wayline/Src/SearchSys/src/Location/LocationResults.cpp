// Display positions of located streets: the point at the record's percent
// of the link's shape, moved aside by half the street's width.
#include <cmath>

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/Logger.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Location/LocationEngine.h"

namespace {

// Street width by road class 0-10; other classes (from online replies)
// take the width of the minor classes.
int32 StreetWidth(uint32 roadClass) {
  // Indexed by road class. PlaceOnLink passes four bits, so classes 11 to 15 can occur: class 12
  // takes entry 7, a width of 7.
  static const int32 kWidths[11] = {9, 11, 11, 9, 9, 7, 7, 7, 7, 7, 9};
  return roadClass < 11 ? kWidths[roadClass] : kWidths[7];
}

// Has to round the way StartSearch does, so that the whole-number origin added here equals the one
// taken off there.
int32 RoundHalfAway(double v) { return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// Fills out in every case. False means that a street could not be placed on its link and the
// stored coordinates were used instead.
bool CSearchResults::ItemPOI::GetPosition(vec3& out) const {
  const TLocationData& d = *m_pItem;
  if (d.Type() == TLocationData::kTypeStreet && d.LinkIndex() != -1) {
    if (m_pEngine && m_pEngine->ComputeLocationInfo(out, &d, false, m_plainPosition != 0)) return true;
    out = vec3(float(d.X()), 0.0f, float(d.Y()));
    return false;
  }
  out = vec3(float(d.X()), 0.0f, float(d.Y()));
  return true;
}

// Leaves out untouched when it returns false, so the caller needs a fallback position. The unnamed
// flag has no effect.
bool CLocationEngine::ComputeLocationInfo(vec3& out, const TLocationData* item, bool, bool plainPosition) {
  if (!item || (m_request.scenario & kNoStreetSideFlag) || !m_pMapReader || item->LinkIndex() == -1) return false;
  return PlaceOnLink(m_pMapReader, item, plainPosition, out);
}

// Computes the position from the link's shape and writes out just when it returns true. A plain
// position, or a tile that is not available, gives the record's own coordinates and still counts
// as success.
bool CLocationEngine::PlaceOnLink(C3DFile* reader, const TLocationData* item, bool plainPosition, vec3& out) {
  if (!item || !reader || item->LinkIndex() == -1) return false;
  if (plainPosition || !reader->IsTileAvailable(uint32(item->TileId()))) {
    out = vec3(float(item->X()), 0.0f, float(item->Y()));
    return true;
  }
  const CMapBaseValues* base = reader->MapBaseValues();
  const uint32 capacity = base ? base->LINK_MAX_SHAPE_POINTS : 0;
  // Without a capacity there is no room for the shape, and points[0] would not exist.
  if (!capacity) return false;
  tq7std::vector<vec2i> points;
  if (!points.resize(capacity)) return false;
  uint16 roadKind = 0;
  // In the buffers' order: the shape read takes the main buffer as well.
  CReadingBuffersLock mainLock(reader->GetReadingBuffers(), CReadingBuffers::EBUF_MAIN);
  CReadingBuffersLock lock(reader->GetReadingBuffers(), CReadingBuffers::EBUF_LINK);
  const int32 count = reader->GetLinkDrawPoints(uint32(item->LinkIndex()), false, &points[0], &roadKind,
                                                      uint32(item->TileId()), false);
  if (count < 1) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetLinkPointForPrecent(): GetLinkDrawData(%i) failed! ", item->LinkIndex());
    return false;
  }
  // percents from online replies are held to the link
  const int32 percent = item->LinkPercent() > 100 ? 100 : item->LinkPercent();
  int32 segment = 0;
  const vec2i p = CHelperFunctions::_GetPointFromPercent(reader->GetWGS84(), &points[0], count, percent, false,
                                                         item->value1 == 2, &segment, false);
  // Back from the reader's frame to map coordinates: the origin is added to x, and y is turned
  // around again.
  out = vec3(float(p.x + RoundHalfAway(reader->GetOriginX())), 0.0f,
             float(RoundHalfAway(reader->GetOriginY()) - p.y));
  // A value1 of 0 leaves the point on the link's line; 1 moves it to one side and other values to
  // the opposite one. A direction needs two points.
  if (count >= 2 && item->value1 != 0) {
    // Keeps s + 1 inside the shape: with 4 points, segment 3 becomes 2 and the direction runs from
    // point 2 to point 3.
    const int32 s = segment < 0 ? 0 : (segment >= count - 1 ? count - 2 : segment);
    float dx = float(points[uint32(s + 1)].x - points[uint32(s)].x), dy = float(points[uint32(s + 1)].y - points[uint32(s)].y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // Two equal points give no direction; the check avoids a division by zero and the point stays
    // where it is.
    if (length > 0) {
      dx /= length;
      dy /= length;
      const float w = float(StreetWidth(roadKind & 0x0F));
      const float sign = item->value1 == 1 ? 1.0f : -1.0f;
      // The shift is at right angles to the segment and an eighth of the table width long. For a
      // segment along +x, class 5 and value1 of 1, the width is 7 and z grows by 0.875. The y
      // direction of the shape is reversed in out, which is why both terms carry the same sign.
      out.x += sign * dy * w / 8;
      out.z += sign * dx * w / 8;
    }
  }
  return true;
}
