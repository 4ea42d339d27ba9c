/*
 * Reads and rewrites trip descriptions, strings of fields that each end in a semicolon. Every
 * function first splits its string into fields; the readers fall back to defaults when fields are
 * missing, and the writers return a new string of five fields. Fields 1 and 2 hold flags, field 3
 * says whether field 4 counts as a custom name.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiTripNames.h"

#include <stdlib.h>
#include <string.h>

namespace tq7CommonUi {

namespace {

int32 AsInt(const tq7PWString& s) { return atoi(tq7PAString(s.GetString()).GetString()); }

// "%s;%s;%s;%s;%s;" with five fields, else "%s;%s;%s;%s;;".
tq7PWString WriteFields(std::vector<tq7PWString> f) {
  if (f.size() < 4) {
    f.resize(4);
    f[3] = u"0";
  }
  tq7PWString out;
  if (f.size() >= 5)
    out.Format(u"%s;%s;%s;%s;%s;", f[0].GetString(), f[1].GetString(), f[2].GetString(), f[3].GetString(),
               f[4].GetString());
  else
    out.Format(u"%s;%s;%s;%s;;", f[0].GetString(), f[1].GetString(), f[2].GetString(), f[3].GetString());
  return out;
}

}  // namespace

// Empty fields between semicolons are kept so that indexes stay stable, but nothing is added after
// a final semicolon: "A;1;0;0;;" gives five fields, the last one empty.
std::vector<tq7PWString> TripDescriptionFields(const tq7PWString& description) {
  std::vector<tq7PWString> out;
  tq7PWString piece;
  for (uint32 i = 0; i < description.GetLength(); ++i) {
    if (description[i] == u';') {
      out.push_back(piece);
      piece.Empty();
    } else {
      piece.AppendChar(description[i]);
    }
  }
  if (piece.GetLength()) out.push_back(piece);
  return out;
}

void ReadTripFlags(const tq7PWString& description, int32 waypointCount, bool& startGiven, bool& secondFlag) {
  const std::vector<tq7PWString> f = TripDescriptionFields(description);
  // Without a stored flag the waypoint count decides: two or more waypoints mean a given start.
  if (f.size() < 2) {
    startGiven = waypointCount > 1;
    secondFlag = true;
  } else {
    startGiven = AsInt(f[1]) == 1;
    secondFlag = f.size() == 2 || AsInt(f[2]) == 1;
  }
}

bool GetTripCustomName(const tq7PWString& description, tq7PWString& name) {
  const std::vector<tq7PWString> f = TripDescriptionFields(description);
  // The name counts only if field 3 is nonzero and field 4 is not empty.
  if (f.size() < 5 || AsInt(f[3]) == 0 || f[4].GetLength() == 0) return false;
  name = f[4];
  return true;
}

int32 GetTripNumber(const tq7PWString& name) {
  const std::vector<tq7PWString> f = TripDescriptionFields(name);
  for (const tq7PWString& piece : f) {
    if (piece.GetLength() == 0) continue;
    const tq7PAString first(piece.GetString());
    const char* at = nullptr;
    // Keeps the last match, so "Route 3 Route 12" yields 12; later fields are never searched.
    for (const char* p = first.GetString(); p && (p = strstr(p, "Route")) != nullptr; p += 5) at = p;
    return at ? atoi(at + 5) : 0;
  }
  return 0;
}

tq7PWString RenamedTripDescription(const tq7PWString& description, int32 waypointCount, bool secondFlag,
                                   const tq7PWString& name) {
  const std::vector<tq7PWString> f = TripDescriptionFields(description);
  tq7PWString out;
  if (f.size() < 3) {
    out.Format(u"%s;%d;%d;1;%s;", f.empty() ? u"" : f[0].GetString(), waypointCount > 1 ? 1 : 0, secondFlag ? 1 : 0,
               name.GetString());
  } else {
    out.Format(u"%s;%s;%s;%d;%s;", f[0].GetString(), f[1].GetString(), f[2].GetString(), 1, name.GetString());
  }
  return out;
}

tq7PWString TripDescriptionWithFlags(const tq7PWString& description, bool startGiven, bool secondFlag) {
  std::vector<tq7PWString> f = TripDescriptionFields(description);
  // Makes indexes 1 and 2 valid; "A" with true and false becomes "A;1;0;0;;".
  if (f.size() < 3) f.resize(3);
  f[1] = startGiven ? u"1" : u"0";
  f[2] = secondFlag ? u"1" : u"0";
  return WriteFields(f);
}

tq7PWString TripDescriptionWithoutName(const tq7PWString& description, bool startGiven, bool secondFlag) {
  std::vector<tq7PWString> f = TripDescriptionFields(description);
  // The flag arguments only fill missing fields; stored flags win.
  if (f.size() < 2) f.resize(2), f[1] = startGiven ? u"1" : u"0";
  if (f.size() < 3) f.resize(3), f[2] = secondFlag ? u"1" : u"0";
  if (f.size() < 5) f.resize(5);
  f[3] = u"0";
  f[4].Empty();
  return WriteFields(f);
}

}  // namespace tq7CommonUi
