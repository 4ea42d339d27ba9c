#include "SearchSys/inc/Common/HelperFunctions.h"

#include <cmath>

#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "SearchSys/inc/Common/WGS84Utils.h"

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

vec2i CHelperFunctions::_GetPointFromPercent(CWGS84Utils* geo, const vec2i* points, int32 count, double percent, bool,
                                             bool, int32* segment, bool) {
  if (segment) *segment = 0;
  if (!geo || !points || count < 1) return vec2i();
  int32 total = geo->GetPolylineLengthM(points, count);
  if (total == 0) {
    tq7PLogRecord::Begin(TQ7_LOG_ERROR, __PRETTY_FUNCTION__, __FILE__, __LINE__, "E")
        .Write("_GetPointFromPercent(): Divide by 0!");
    return points[0];
  }
  double target = double(total) * percent / 100.0, covered = 0;
  for (int32 i = 0; i + 1 < count; ++i) {
    double d = geo->GetFlatDistM(points[i], points[i + 1]);
    if (covered + d >= target && d > 0) {
      double t = (target - covered) / d;
      if (segment) *segment = i;
      return vec2i(points[i].x + int32(std::lround((points[i + 1].x - points[i].x) * t)),
                   points[i].y + int32(std::lround((points[i + 1].y - points[i].y) * t)));
    }
    covered += d;
  }
  if (segment) *segment = count > 1 ? count - 2 : 0;
  return points[count - 1];
}
