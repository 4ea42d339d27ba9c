#include "Engine/JSR293/LandmarkTexts.h"

#include <cmath>
#include <cstdlib>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Icon/IconService.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationServiceCalls.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/EngineServices.h"
#include "Platform/stl/deque.h"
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

tq7PWString Text(const tq7Api::IString& s) { return tq7PWString(s.GetBuffer()); }

tq7PWString Field(const CJSRLandmark& l, int32 f) {
  return f >= 0 && uint32(f) < tq7Api::IAddressInfo::kFieldCount ? Text(l.GetAddressInfo().GetField(uint32(f)))
                                                                   : tq7PWString();
}

void SetField(CJSRLandmark& l, int32 f, const tq7PWString& text) { l.Address().Field(uint32(f)).Assign(text.GetString()); }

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

int32 FindText(const tq7PWString& in, const tq7PWString& what, uint32 from = 0) {
  return what.IsEmpty() ? -1 : in.FindString(what.GetString(), from);
}

bool StartsWith(const tq7PWString& in, const tq7PWString& what) {
  return !what.IsEmpty() && in.GetLength() >= what.GetLength() && FindText(in, what) == 0;
}

// Drops the commas and spaces at the front.
tq7PWString SkipSeparators(const tq7PWString& s) {
  uint32 i = 0;
  while (i < s.GetLength() && (s[i] == u',' || s[i] == u' ')) ++i;
  return s.Mid(i);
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

// The icon of the services manager's icon database with the id, when the
// database knows it; the landmark's icon stays as it is otherwise.
void SetIconKnownToTheDatabase(CJSRLandmark& landmark, int32 id) {
  tq7Api::IEngineServices* services = TQ7GetEngineServices();
  tq7Api::Icon::Service* icons =
      services ? dynamic_cast<tq7Api::Icon::Service*>(services->GetIconDatabase()) : nullptr;
  tq7Api::IIcon* icon = nullptr;
  if (!icons || icons->GetIcon(icon, uint32(id)) != 0 || !icon) return;
  landmark.SetIcon(*icon);
  icon->Release();
}

}  // namespace

int32 LandmarkNumericProperty(const CJSRLandmark& landmark) {
  const auto& texts = landmark.GetExtraTextList();
  for (uint32 i = 0; i < texts.GetCount(); ++i) {
    const tq7PWString p = Text(*texts.GetAt(i));
    if (p.GetLength() < 3 || p[0] != u'#' || p[1] != u'#') continue;
    int32 value = -1;
    return ReadInt32(p.GetString() + 2, value) ? value : -1;
  }
  return -1;
}

bool FillWaypointFromLandmark(CBaseWaypoint& waypoint, const CJSRLandmark& landmark) {
  for (const auto& pair : kFieldPairs) waypoint.SetText(pair[1], Field(landmark, pair[0]));
  waypoint.SetText(kDescriptionField, Text(landmark.GetDescription()));
  tq7PWString identity;
  identity.Format(u"%d", landmark.GetId());
  waypoint.SetText(kIdentityField, identity);
  waypoint.SetValue(uint32(landmark.GetIconId() >= 0 ? landmark.GetIconId() : int32(kNoIcon)));
  const tq7Api::ICoordinates* at = &landmark.GetQualifiedCoordinates().GetCoordinates();
  const tq7Api::ILandmark::IEntranceLocations* entrances = landmark.FindEntranceLocations();
  if (entrances && entrances->Count() > 0 && entrances->GetCoordinates(0)) at = entrances->GetCoordinates(0);
  waypoint.SetPosition(vec2i(ToMapUnits(at->GetLongitude()), ToMapUnits(at->GetLatitude())));
  if (landmark.GetName().GetLength() > 0) waypoint.SetText(0, Text(landmark.GetName()));
  waypoint.SetData(uint32(LandmarkNumericProperty(landmark)));
  return true;
}

void FillAddressFromWaypointTexts(tq7ApiImpl::TAddressInfoImpl& address, const tq7PWString* texts) {
  for (uint32 f = 0; f < tq7Api::IAddressInfo::kFieldCount; ++f) address.Field(f).Assign(u"");
  if (!texts) return;
  for (const auto& pair : kFieldPairs) address.Field(uint32(pair[0])).Assign(texts[pair[1]].GetString());
}

bool FillLandmarkFromWaypoint(CJSRLandmark& landmark, const CBaseWaypoint& waypoint, bool completeAddress) {
  for (uint32 f = 0; f < tq7Api::IAddressInfo::kFieldCount; ++f) landmark.Address().Field(f).Assign(u"");
  for (const auto& pair : kFieldPairs) SetField(landmark, pair[0], waypoint.GetText(pair[1]));
  landmark.SetDescription(waypoint.GetText(kDescriptionField).GetString());
  int32 identity = 0;
  landmark.SetId(ReadInt32(waypoint.GetText(kIdentityField).GetString(), identity) ? identity : 0);
  SetIconKnownToTheDatabase(landmark, *waypoint.GetValueAddress());
  const vec2i at = waypoint.GetPosition();
  landmark.SetPosition(at.y / 100000.0, at.x / 100000.0);
  landmark.SetName(waypoint.GetText(0).GetString());
  tq7PWString name;
  GetLandmarkDisplayName(landmark, name, completeAddress);
  landmark.SetName(name.GetString());
  landmark.SetArea(tq7ApiImpl::TRectangleGeographicArea(tq7ApiImpl::TCoordinates(at.y / 100000.0, at.x / 100000.0),
                                                        tq7ApiImpl::TCoordinates((double(at.y) + 1) / 100000.0,
                                                                                 (double(at.x) + 1) / 100000.0)));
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
    const tq7PWString text = Field(landmark, order[i]);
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
  if (!ignoreName && landmark.GetName().GetLength() > 0) {
    out = Text(landmark.GetName());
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
  if (landmark.GetIconId() == kStreetAndNumberIcon) {
    out.Append(u" ");
    out.Append(Field(landmark, 7).GetString());
  }
}

const CJSRLandmark* LandmarkAt(const tq7Api::ILandmarkList& landmarks, uint32 index, CJSRLandmark& copy) {
  const tq7Api::ILandmark* item = landmarks.GetAt(index);
  if (!item) return nullptr;
  if (const CJSRLandmark* own = dynamic_cast<const CJSRLandmark*>(item)) return own;
  copy.CopyFrom(*item);
  return &copy;
}

bool InsertRouteWaypoints(IWaypointsEng* waypoints, const tq7Api::ILandmarkList& landmarks) {
  const uint32 n = landmarks.GetCount();
  if (n == 0) return true;
  if (!waypoints) return false;
  for (uint32 i = 0; i < n; ++i) {
    CJSRLandmark copy;
    const CJSRLandmark* landmark = LandmarkAt(landmarks, i, copy);
    if (!landmark) return false;
    CBaseWaypoint waypoint;
    FillWaypointFromLandmark(waypoint, *landmark);
    TQ7_LOG(TQ7_LOG_PERF, "Waypoint %d - coordinates (%.5f, %.5f)", int32(i),
            waypoint.GetPosition().x / 100000.0, waypoint.GetPosition().y / 100000.0);
    waypoint.m_nWptFlags = uint8(waypoint.m_nWptFlags | CBaseWaypoint::eFlagUpdateTexts);
    if (!waypoints->InsertWaypoint(waypoint, waypoints->GetCount(), true)) return false;
  }
  return true;
}

void GetLandmarkDescriptionLines(tq7PWString& first, tq7PWString& second, const CJSRLandmark& landmark,
                                 bool noField13, bool ignoreName, bool noField6) {
  tq7PWString one;
  GetLandmarkShortDescription(one, landmark, ignoreName, noField6);
  one.Trim();
  if (one.GetLength() > 0 && one[0] == u'<' && one.FindString(u"<<") < 0) {
    tq7std::vector<int32> street;
    street.push_back(5);
    street.push_back(6);
    JoinAddressFields(one, landmark, &street, false);
  }
  auto wanted = [&](int32 f) { return !Field(landmark, f).IsEmpty() && FindText(one, Field(landmark, f)) < 0; };
  tq7std::vector<int32> fields;
  if (wanted(5)) {
    fields.push_back(5);
    fields.push_back(6);
  }
  for (int32 f : {8, 9, 15, 10, 11, 13}) {
    if (f == 13 && noField13) continue;
    if (wanted(f)) fields.push_back(f);
  }
  tq7PWString two;
  JoinAddressFields(two, landmark, &fields, false);
  two.Trim();
  if (two.GetLength() >= 2 && two[0] == u',' && two[1] == u' ') two = two.Mid(2);
  // A city named twice (field 8 equal to field 9) is kept once.
  const tq7PWString city = Field(landmark, 8);
  if (!city.IsEmpty() && SameText(city, Field(landmark, 9))) {
    const uint32 n = city.GetLength();
    if (StartsWith(two, city)) {
      const tq7PWString rest = two.Mid(n);
      if (!StartsWith(SkipSeparators(rest), city)) two = SkipSeparators(rest);
    } else {
      const int32 at = FindText(two, city);
      if (at > 0 && FindText(two, city, uint32(at) + n) >= 0) {
        tq7PWString joined = two.Left(uint32(at));
        joined.Append(SkipSeparators(two.Mid(uint32(at) + n)).GetString());
        two = joined;
      }
    }
  }
  first = one;
  second = two;
  if (first.IsEmpty() && second.IsEmpty()) second = Text(landmark.GetName());
}

namespace {

// Without a street, place or city of its own, a landmark takes those the
// current map service finds at its position (street 5, place 9, city 8 and
// field 10, each only where the landmark's own is empty).
void CompleteAddressFromMap(CJSRLandmark& landmark) {
  if (!Field(landmark, 9).IsEmpty() || !Field(landmark, 8).IsEmpty() || !Field(landmark, 10).IsEmpty()) return;
  CJSRServer* server = CStaticData::Exists() ? CStaticData::GetJSRServer() : nullptr;
  CMapService* service = server ? server->GetCurrentMapService() : nullptr;
  if (!service) return;
  const tq7Api::ICoordinates& at = landmark.GetQualifiedCoordinates().GetCoordinates();
  tq7Api::IList<tq7Api::ILandmark>* found = nullptr;
  service->GetLandmarksAt(found, tq7ApiImpl::TCoordinates(at.GetLatitude(), at.GetLongitude()));
  const tq7Api::ILandmark* first = found && found->GetCount() > 0 ? found->GetAt(0) : nullptr;
  if (first) {
    for (const int32 f : {5, 9, 8, 10}) {
      const tq7PWString theirs = Text(first->GetAddressInfo().GetField(uint32(f)));
      if (Field(landmark, f).IsEmpty() && !theirs.IsEmpty()) SetField(landmark, f, theirs);
    }
  }
  delete found;
}

}  // namespace

void GetLandmarkDisplayName(CJSRLandmark& landmark, tq7PWString& out, bool completeAddress) {
  if (completeAddress) CompleteAddressFromMap(landmark);
  const tq7PWString name = Text(landmark.GetName()), street = Field(landmark, 5), number = Field(landmark, 6),
                    city = Field(landmark, 8), place = Field(landmark, 9);
  static const wchar kUnknown[] = u"Unknown_xyz";
  landmark.SetName(u"");
  const bool replaced = !name.IsEmpty() && street.IsEmpty();
  if (replaced) SetField(landmark, 5, tq7PWString(kUnknown));
  tq7PWString first, second;
  GetLandmarkDescriptionLines(first, second, landmark, true, false, false);
  first.Trim();
  second.Trim();
  if (SameText(first, tq7PWString(kUnknown))) first.Empty();
  landmark.SetName(name.GetString());
  if (replaced) SetField(landmark, 5, street);
  tq7std::deque<tq7PWString> parts;
  name.Tokenize(&parts, u";", false);
  for (tq7PWString& p : parts) p.Trim();
  bool streetMatch = false, placeMatch = false, lineMatch = false;
  for (const tq7PWString& p : parts) {
    streetMatch = streetMatch || SameText(p, street);
    placeMatch = placeMatch || SameText(p, place) || SameText(p, city);
    lineMatch = lineMatch || SameText(p, second);
  }
  if (!streetMatch && name.GetLength() > 1 && name[0] == u'<' && name.Find(u'>', 1) > 0 &&
      name.FindString(u"<<") < 0 && name.FindString(u">>") < 0 && !number.IsEmpty() && FindText(name, number) == 1 &&
      !parts.empty() && FindText(parts[0], street) > 0)
    streetMatch = true;
  tq7PWString result;
  const bool withSecond = !second.IsEmpty();
  if (streetMatch || name.IsEmpty()) {
    if (!first.IsEmpty()) {
      result = first;
      if (withSecond) {
        result.Append(u"; ");
        result.Append(second.GetString());
      }
    } else if (name.IsEmpty()) {
      result = UIText(71);
      if (withSecond) {
        result.Append(u"; ");
        result.Append(second.GetString());
      }
    } else {
      result = name;
      if (!lineMatch && !placeMatch && withSecond) {
        result.Append(u"; ");
        result.Append(second.GetString());
      }
    }
  } else {
    result = name;
    if (!lineMatch && !placeMatch && withSecond) {
      result.Append(u"; ");
      result.Append(second.GetString());
    }
  }
  out = result;
}
