#include "SearchSys/inc/Common/RoadNetwork.h"

const wchar* IRoadNetworkReader::GetStringUI(const int32& id) const {
  IUIString* strings = GetUIString();
  const wchar* text = strings ? strings->GetStringUI(id) : nullptr;
  return text ? text : u"";
}

vec2i IRoadNetworkReader::ToLocal(const vec2i& p) const {
  return vec2i(p.x - TQ7RoundHalfAway(GetOriginX()), TQ7RoundHalfAway(GetOriginY()) - p.y);
}

vec2i IRoadNetworkReader::ToMap(const vec2i& l) const {
  return vec2i(l.x + TQ7RoundHalfAway(GetOriginX()), TQ7RoundHalfAway(GetOriginY()) - l.y);
}
