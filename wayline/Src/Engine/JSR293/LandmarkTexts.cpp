#include "Engine/JSR293/LandmarkTexts.h"

#include <cmath>
#include <cstdlib>

#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Platform/Logger.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {

// Landmark address field and waypoint field, in both directions.
const int32 kFieldPairs[][2] = {{5, 1},  {9, 2},   {7, 3},   {15, 8},  {18, 10}, {8, 13},
                                {10, 14}, {11, 15}, {6, 16}, {13, 17}};
enum { kDescriptionField = 7, kIdentityField = 4, kNoIcon = 6005, kStreetAndNumberIcon = 22051 };

int32 ToMapUnits(double degrees) {
  const double v = degrees * 100000.0;
  return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

const tq7PWString& Field(const CJSRLandmark& l, int32 f) {
  static const tq7PWString empty;
  return f >= 0 && f < CJSRLandmark::kAddressFields ? l.address[f] : empty;
}

// A decimal number of at most 32 bits from the text's start (an optional
// sign, then digits); false without digits or out of range.
bool ReadInt32(const wchar* s, int32& out) {
  bool negative = false;
  if (*s == u'-' || *s == u'+') negative = *s++ == u'-';
  if (*s < u'0' || *s > u'9') return false;
  int64 value = 0;
  for (; *s >= u'0' && *s <= u'9'; ++s) {
    value = value * 10 + (*s - u'0');
    if (value > int64(0x80000000LL)) return false;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) return false;
  out = int32(value);
  return true;
}

bool SameText(const tq7PWString& a, const tq7PWString& b) {
  const wchar *p = a.GetString(), *q = b.GetString();
  while (*p && *p == *q) ++p, ++q;
  return *p == *q;
}

const wchar* UIText(uint32 id) {
  CSceneMgr* scene = navservice::Scene();
  const wchar* text = scene ? scene->GetUIString(id) : nullptr;
  return text ? text : u"";
}

}  // namespace

int32 LandmarkNumericProperty(const CJSRLandmark& landmark) {
  for (uint32 i = 0; i < landmark.textProperties.size(); ++i) {
    const tq7PWString& p = landmark.textProperties[i];
    if (p.GetLength() < 3 || p[0] != u'#' || p[1] != u'#') continue;
    int32 value = -1;
    return ReadInt32(p.GetString() + 2, value) ? value : -1;
  }
  return -1;
}

bool FillWaypointFromLandmark(CBaseWaypoint& waypoint, const CJSRLandmark& landmark) {
  for (const auto& pair : kFieldPairs) waypoint.SetText(pair[1], Field(landmark, pair[0]));
  waypoint.SetText(kDescriptionField, landmark.description);
  tq7PWString identity;
  identity.Format(u"%d", landmark.identity);
  waypoint.SetText(kIdentityField, identity);
  waypoint.SetIconId(landmark.icon >= 0 ? landmark.icon : int32(kNoIcon));
  double longitude = landmark.longitude, latitude = landmark.latitude;
  if (!landmark.entrances.empty()) {
    longitude = landmark.entrances[0].x;
    latitude = landmark.entrances[0].y;
  }
  waypoint.SetPosition(vec2i(ToMapUnits(longitude), ToMapUnits(latitude)));
  if (!landmark.name.IsEmpty()) waypoint.SetText(0, landmark.name);
  waypoint.SetRefId(LandmarkNumericProperty(landmark));
  return true;
}

bool FillLandmarkFromWaypoint(CJSRLandmark& landmark, const CBaseWaypoint& waypoint) {
  for (tq7PWString& f : landmark.address) f.Empty();
  for (const auto& pair : kFieldPairs) landmark.address[pair[0]] = waypoint.GetText(pair[1]);
  landmark.description = waypoint.GetText(kDescriptionField);
  int32 identity = 0;
  landmark.identity = ReadInt32(waypoint.GetText(kIdentityField).GetString(), identity) ? identity : 0;
  landmark.latitude = waypoint.GetPosition().y / 100000.0;
  landmark.longitude = waypoint.GetPosition().x / 100000.0;
  landmark.name = waypoint.GetText(0);
  return true;
}

int JoinAddressFields(tq7PWString& out, const CJSRLandmark& landmark, const tq7std::vector<int32>* fields,
                      bool shortOrder) {
  static const int32 kOrder[] = {6, 5, 9, 8, 15, 10, 13};
  tq7std::vector<int32> order;
  if (fields) {
    order = *fields;
  } else {
    for (uint32 i = 0; i < (shortOrder ? 6u : 7u); ++i) order.push_back(kOrder[i]);
  }
  tq7PWString result;
  for (uint32 i = 0; i < order.size(); ++i) {
    const tq7PWString& text = Field(landmark, order[i]);
    if (i > 0 && SameText(text, Field(landmark, order[i - 1]))) continue;
    tq7PWString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty()) continue;
    if (!result.IsEmpty()) result.Append(u", ");
    result.Append(trimmed.GetString());
  }
  const uint32 n = result.GetLength();
  if (n >= 2 && result[n - 2] == u',' && result[n - 1] == u' ') result.SetLength(n - 2);
  out = result;
  return 0;
}

void GetLandmarkShortDescription(tq7PWString& out, const CJSRLandmark& landmark, bool ignoreName, bool noField6) {
  if (!ignoreName && !landmark.name.IsEmpty()) {
    out = landmark.name;
    return;
  }
  if (!Field(landmark, 5).IsEmpty()) {
    tq7std::vector<int32> fields;
    fields.push_back(5);
    if (!noField6) fields.push_back(6);
    JoinAddressFields(out, landmark, &fields, false);
    return;
  }
  if (Field(landmark, 9).IsEmpty()) {
    for (int32 f : {8, 10, 11, 13}) {
      if (Field(landmark, f).IsEmpty()) continue;
      out = Field(landmark, f);
      return;
    }
    out = UIText(209);
    return;
  }
  out = Field(landmark, 9);
  if (landmark.icon == kStreetAndNumberIcon) {
    out.Append(u" ");
    out.Append(Field(landmark, 7).GetString());
  }
}

bool InsertRouteWaypoints(IWaypointsEng* waypoints, const tq7Api::ILandmarkList& landmarks) {
  const uint32 n = landmarks.GetCount();
  if (n == 0) return true;
  if (!waypoints) return false;
  for (uint32 i = 0; i < n; ++i) {
    CJSRLandmark landmark;
    if (!landmarks.CopyAt(i, landmark)) return false;
    CBaseWaypoint waypoint;
    FillWaypointFromLandmark(waypoint, landmark);
    TQ7_LOG(TQ7_LOG_PERF, "Waypoint %d - coordinates (%.5f, %.5f)", int32(i),
            waypoint.GetPosition().x / 100000.0, waypoint.GetPosition().y / 100000.0);
    waypoint.m_nWptFlags = uint8(waypoint.m_nWptFlags | CBaseWaypoint::eFlagUpdateTexts);
    if (!waypoints->InsertWaypoint(waypoint, waypoints->GetCount(), true)) return false;
  }
  return true;
}
