#include "SearchSys/inc/Common/HelperFunctions.h"

#include "Platform/StrOps.h"

int32 CHelperFunctions::_ProcessLinkName(tq7PWString& name, IRoadNetworkReader*, uint8, int64, uint16,
                                         const wchar*, CRoadInfoRecord::list*) {
  // The display rewrite of names and the collection of name parts belong to
  // the map's name processing; this form keeps the stored text as it is.
  return name.IsEmpty() ? -1 : 0;
}

void CHelperFunctions::GetPositionText(const vec2i& p, tq7PWString& out) {
  double lon = p.x / 100000.0, lat = p.y / 100000.0;
  out.Format(u"%.2f %s  %.2f %s", lon < 0 ? -lon : lon, lon < 0 ? u"W" : u"E", lat < 0 ? -lat : lat,
             lat < 0 ? u"S" : u"N");
}

void CHelperFunctions::StripNamePrefix(tq7PWString& text) {
  int32 brace = text.Find(u'}');
  int32 angle = text.Find(u'>');
  int32 cut = brace > angle ? brace : angle;
  if (cut < 0) return;
  uint32 end = uint32(cut) + 1;
  while (end < text.GetLength() && text[end] == u' ') ++end;
  text.Delete(0, end);
}
