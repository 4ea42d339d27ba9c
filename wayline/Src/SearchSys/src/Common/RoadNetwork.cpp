/*
 * Gives network readers null-free UI texts and conversion between map units and a local frame
 * around the rounded origin, with y flipped.
 */
#include "SearchSys/inc/Common/RoadNetwork.h"

const wchar* IRoadNetworkReader::GetStringUI(const int32& id) const {
  IUIString* strings = GetUIString();
  const wchar* text = strings ? strings->GetStringUI(id) : nullptr;
  return text ? text : u"";
}

// Coordinates wrap in 32 bits (a reader without an origin answers the
// extreme value).
static int32 Wrapped(int64 v) { return int32(uint32(uint64(v))); }

vec2i IRoadNetworkReader::ToLocal(const vec2i& p) const {
  const int64 ox = TQ7RoundHalfAway(GetOriginX()), oy = TQ7RoundHalfAway(GetOriginY());
  return vec2i(Wrapped(int64(p.x) - ox), Wrapped(oy - int64(p.y)));
}

// Undoes ToLocal exactly, since both round the origin alike: oy - (oy - y) is y, even after
// wrapping.
vec2i IRoadNetworkReader::ToMap(const vec2i& l) const {
  const int64 ox = TQ7RoundHalfAway(GetOriginX()), oy = TQ7RoundHalfAway(GetOriginY());
  return vec2i(Wrapped(int64(l.x) + ox), Wrapped(oy - int64(l.y)));
}
