// Link cost factors, turn costs and the restriction rules of the
// bidirectional search, with the time windows of restriction entries.
#include <cmath>

#include "Platform/System.h"
#include "SearchSys/inc/Navigation/TripStatistics.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {
// Cost units in one second of travel. GetLinkCostFactor charges 1000 / speed per metre, and speed
// / 3.6 metres pass in a second, so the speed cancels out and 1000 / 3.6 remains.
const double kUnitsPerSecond = 277.77777777777777;

int32 TurnUnits(int32 seconds, int32 timeUnits) {
  return timeUnits == 1 ? TQ7RoundHalfAway(seconds * kUnitsPerSecond) : seconds;
}

// Days before each month on a 366-day calendar.
const int32 kDayOfYearStart[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

bool InRange(int32 v, int32 a, int32 b) { return a <= b ? (v >= a && v <= b) : (v >= a || v <= b); }

}  // namespace

// Applies the year limit, the day rule, the minutes and the weekday in turn. nextChange is a delay
// in microseconds that is lowered here but not raised, so the caller must seed it and can gather
// the smallest value over several windows.
bool TQ7TimeWindowHolds(const TTimeWindow& w, const TQ7SystemTime& t, int64* nextChange) {
  const int64 kDay = 86400000000ll, kMinute = 60000000ll;
  auto lower = [nextChange](int64 v) {
    if (nextChange && v >= 0 && v < *nextChange) *nextChange = v;
  };
  bool holds = true;
  if (w.nFirstYear != 0xFFFF && (t.year < w.nFirstYear || t.year > w.nLastYear)) holds = false;
  const uint8 kind = w.nKind & 0x0F;
  const bool fromEnd = (w.nKind & 0x20) != 0;
  uint32 ym = tq7Calendar::YearMonthWord(t), dd = tq7Calendar::DayWord(t);
  if (holds) {
    switch (kind) {
      case 3:
        holds = t.day >= w.nRuleA && t.day <= w.nRuleB;
        break;
      case 4:
        holds = tq7Calendar::MatchesWeekOfMonth(w.nRuleA >> 8, ym, dd, fromEnd, true) &&
                tq7Calendar::MatchesWeekOfMonth(w.nRuleB >> 8, ym, dd, fromEnd, false);
        break;
      case 5:
        holds = tq7Calendar::MatchesWeekOfYear(w.nRuleA >> 8, ym, dd, fromEnd, true) &&
                tq7Calendar::MatchesWeekOfYear(w.nRuleB >> 8, ym, dd, fromEnd, false);
        break;
      case 6:
        holds = tq7Calendar::MatchesWeekOfMonth(w.nRuleA, ym, dd, fromEnd, true) &&
                tq7Calendar::MatchesWeekOfMonth(w.nRuleA, ym, dd, fromEnd, false);
        break;
      case 7:
        holds = tq7Calendar::MatchesWeekOfYear(w.nRuleA, ym, dd, fromEnd, true) &&
                tq7Calendar::MatchesWeekOfYear(w.nRuleA, ym, dd, fromEnd, false);
        break;
      case 8:
        holds = w.nRuleA == 1 ? tq7Calendar::IsEasterSunday(ym, dd) : true;
        break;
      default:
        if (w.nRuleA != 0xFFFF && t.month >= 1 && t.month <= 12) {
          // The leap-year table gives a date the same number in every year; 1 March is always 60.
          int32 day = kDayOfYearStart[t.month - 1] + t.day - 1;
          if (w.nFirstYear != 0xFFFF && w.nFirstYear != w.nLastYear) {
            holds = !((t.year == w.nFirstYear && day < w.nRuleA) || (t.year == w.nLastYear && day > w.nRuleB));
          } else {
            holds = InRange(day, w.nRuleA, w.nRuleB);
          }
          // Whole days until the rule flips. On day 90 a rule ending on 100 gives 11 and one
          // starting on 100 gives 10; on day 350 a wrapped end of 59 gives 366 - 350 + 59 + 1 =
          // 76.
          lower((holds ? (w.nRuleB >= day ? w.nRuleB - day + 1 : 366 - day + w.nRuleB + 1)
                       : (w.nRuleA >= day ? w.nRuleA - day : 366 - day + w.nRuleA)) *
                kDay);
        }
        break;
    }
  }
  if (holds && w.nStartMinute != 0xFFFF) {
    int32 minute = t.hour * 60 + t.minute;
    int32 a = w.nStartMinute, b = w.nEndMinute;
    // The end minute is excluded, and a start after the end runs past midnight: 1320 to 360 holds
    // at minute 60, with the next change 300 minutes away.
    holds = a <= b ? (minute >= a && minute < b) : (minute >= a || minute < b);
    int32 toA = (a - minute + 1440) % 1440, toB = (b - minute + 1440) % 1440;
    lower(int64(toA < toB ? toA : toB) * kMinute);
  }
  if (holds) holds = (w.nWeekdays >> t.dayOfWeek) & 1;
  // Inverts the combined result, year limit and weekday included, so it has to come last.
  if (w.nKind & 0x10) holds = !holds;
  return holds;
}

uint16 CRoutingEngine::VehicleAccessBit() const {
  return m_nVehicleType == 2 ? eRouteAttrPedestrian : m_nVehicleType == 1 ? eRouteAttrSecondVehicle : eRouteAttrCar;
}

uint16 CRoutingEngine::VehicleClassMask() const {
  return m_nVehicleType == 2 ? eRestrClassPedestrian
                             : m_nVehicleType == 1 ? eRestrClassSecondVehicle : eRestrClassCar;
}

// Judges the windows for now plus an estimated travel time. An entry without windows is not
// active. At speed 50 an elapsed cost of 10000 on route type 0 is 500 m, or 36 seconds.
bool CRoutingEngine::IsTimeConditionActive(const TRestrictionEntry& entry, int32 direction, int32 elapsedCost) {
  if (entry.nWindows == 0) return false;
  double e = 0;
  if (elapsedCost >= 1) {
    double v = m_pRoutePreferences ? m_pRoutePreferences->GetSpeed(m_nVehicleType == 2 ? 9 : 5) : 30.0;
    if (v <= 0) v = 1;
    double d = m_nRouteType == 0 ? elapsedCost / (1000.0 / v) : double(elapsedCost);
    if (direction != 0) {
      e = d / (v / 3.6);
    } else {
      int32 a = m_nLegDistance;
      double x = 0, y = 15000;
      if (a > 10000) {
        x = a - 10000;
      } else if (a < 10000) {
        y = int32(1.5 * a);
      }
      // For direction 0 the covered part is taken off an estimated trip time. The estimate takes
      // 1.5 times the leg up to 10000, and beyond that 15000 plus the excess at double speed: a
      // leg of 30000 at speed 50 gives 1080 + 720 = 1800 seconds.
      e = y / (v / 3.6) + x / (2 * v / 3.6) - d / (v / 3.6);
      if (e < 0) e = 0;
    }
  }
  tq7PTime when;
  when.SetNowLocal();
  when.SetValue(when.GetValue() + int64(TQ7RoundHalfAway(e)) * 1000000);
  TQ7SystemTime t;
  when.ToSystemTime(t);
  bool active = false;
  // There is no early exit on a match, as each window may still lower m_nNextChangeTime.
  for (uint8 i = 0; i < entry.nWindows && i < kLINK_MAX_WINDOWS; ++i)
    if (TQ7TimeWindowHolds(entry.arrWindows[i], t, &m_nNextChangeTime)) active = true;
  return active;
}

// Active entries are applied in order and the last one wins. The value 4 in dwWord0 closes the
// link whatever the lowest bit says: 5 and 0 close, 1 opens. An elapsed cost of 0 means that the
// present time is tested, in either direction.
bool CRoutingEngine::IsLinkOpen(const TLinkRoutingData& link, int32 direction) {
  bool open = (link.wAttributes & VehicleAccessBit()) != 0;
  const uint16 cls = VehicleClassMask();
  for (const TRestrictionEntry& e : link.arrRestrictions) {
    if (!(e.wFlags & eRestrAccess) || !(e.wFlags & cls) || !IsTimeConditionActive(e, direction, 0)) continue;
    open = (e.dwWord0 & 4) ? false : (e.dwWord0 & 1) != 0;
  }
  return open;
}

bool CRoutingEngine::HasThroughTraffic(const TLinkRoutingData& link, int32 direction) {
  bool through = (link.wAttributes & eRouteAttrThroughTraffic) != 0;
  const uint16 cls = VehicleClassMask();
  for (const TRestrictionEntry& e : link.arrRestrictions) {
    if (!(e.wFlags & eRestrAccess) || !(e.wFlags & cls) || !IsTimeConditionActive(e, direction, 0)) continue;
    through = e.dwWord0 != 2;
  }
  return through;
}

// Unlike the access entries, an entry without eRestrTimed applies at any time. Pedestrians are
// given 0 without a look at the link.
uint8 CRoutingEngine::GetOneWay(const TLinkRoutingData& link, int32 direction) {
  if (m_nVehicleType == 2) return 0;
  uint8 state = link.wAttributes & eRouteAttrOneWayMask;
  const uint16 cls = VehicleClassMask();
  for (const TRestrictionEntry& e : link.arrRestrictions) {
    if (!(e.wFlags & eRestrOneWay) || !(e.wFlags & cls)) continue;
    if ((e.wFlags & eRestrTimed) && !IsTimeConditionActive(e, direction, 0)) continue;
    state = uint8(e.dwWord0 & 3);
  }
  return state;
}

// Mode 1 returns a cost per length, other modes a speed, so a larger result is worse in the first
// and faster in the second. It also updates m_nMeanCostFactor and the bit 4 flags in
// m_RoutingInfo.
float CRoutingEngine::GetLinkCostFactor(const TLinkRoutingData& link, int32 mode, uint16, uint8* flag,
                                        int32 direction) {
  if (flag) *flag = 0;
  const bool timeMode = mode == 1;
  const uint16 attr = link.wAttributes;
  int32 c = link.GetSpeedClass();
  if (m_bAllowSimple && timeMode) {
    if (!HasThroughTraffic(link, direction) && c > 6 && m_nVehicleType != 2) c = 6;
  }
  tq7Api::IRoutePreferences* o = m_pRoutePreferences ? m_pRoutePreferences->pOptions : nullptr;
  // Avoided roads are priced at 1000 rather than closed, so they remain a last resort. With
  // m_bAllowSimple set, avoidance is ignored. Classes 10 and 11 both pass the ferry test.
  const bool avoided = o && ((o->GetAvoidMotorways() && (attr & eRouteAttrMotorway)) ||
                             ((c & 0x0E) == 10 && o->GetAvoidFerries()) ||
                             (o->GetAvoidTollRoads() && (attr & eRouteAttrToll)));
  if (m_nRouteType == 1 && timeMode) {
    float f = 1.0f;
    if (m_nLegDistance > 1000 && (attr & 0x0010)) {
      m_RoutingInfo.bBit4Priced = 1;
      if (m_RoutingInfo.bBit4Penalty) f = 200.0f;
    }
    if (!m_bAllowSimple && avoided) return 1000.0f;
    m_nMeanCostFactor = 1;
    return f;
  }
  if (timeMode && !m_bAllowSimple && avoided) return 1000.0f;
  const int32 layer = link.uiLayer;
  if (m_nVehicleType != 2) {
    if (c > 6 && layer < 3) c = 6;
    if (m_bMapKind2Recent && link.nAuxClass != 255 && layer == 3 && c == 4 && link.nAuxClass > 3) c = 5;
  }
  float s = !m_pRoutePreferences ? 30.0f
            : (c >= 0 && c < TRoutePreferences::kSpeeds) ? float(m_pRoutePreferences->GetSpeed(c)) : 0.0f;
  // Maps with routing tails give every road its speed in km/h (a byte per
  // direction, the one-way direction's for one-way roads) and no speed
  // class but a ferry's: their roads are priced by that speed, ferries by
  // their class.
  const uint8 kmh = (attr & 3) == 2 ? link.nSpeedAgainst : link.nSpeedAlong;
  // The class is asked of the link again, since c may have been lowered to 6 above and would no
  // longer show a ferry.
  if (kmh != 0 && (link.GetSpeedClass() & 0x0E) != 10 && m_pDBReader &&
      (m_pDBReader->GetFormatVersion() >> 2) > 90) {
    s = float(kmh);
  } else {
    if (c == 0 && m_bMapKind2Recent) {
      if (m_bMapBaseFlag1) {
        s -= 5;
      } else if (attr & eRouteAttrMotorway) {
        s += 25;
      }
    }
    if (c == 4) s += 5;
    if (c == 2) s += (m_bMapBaseFlag1 && m_bMapKind2Recent) ? 5 : -5;
    if (m_bMapKind13) {
      if ((layer + 1) % 256 < 3 && (c == 5 || c == 6)) s += 10;
      if (attr & eRouteAttrMotorway) s += 10;
    } else if (layer != 3 && (c == 5 || c == 6)) {
      s += 10;
    }
  }
  if (m_nVehicleType == 2) {
    s = m_pRoutePreferences ? float(m_pRoutePreferences->GetSpeed(TRoutePreferences::kWalkingSpeed)) : 5.0f;
    if (s == 0) s = 1;
  }
  float f;
  if (timeMode) {
    f = 1000.0f / s;
  } else {
    f = (m_nVehicleType != 2 && (m_bMapKind2Recent || m_bMapKind13)) ? s * 0.8f : s;
  }
  if (m_nLegDistance > 1000 && timeMode && (attr & 0x0010)) {
    m_RoutingInfo.bBit4Priced = 1;
    if (m_RoutingInfo.bBit4Penalty) f = 200.0f;
  }
  // A running mean that gives half the weight to the newest link: 40 followed by 20 gives 30.
  m_nMeanCostFactor = int32((f + float(m_nMeanCostFactor)) * 0.5f);
  return f;
}

int32 CRoutingEngine::GetTurnCost(const TLinkRoutingData& link, int64 previousId, uint8 leadingLayer, int32 apply,
                                  int32 timeUnits) {
  if (apply != 1) return 0;
  const int64 self = (int64(link.nTileId) << 32) | link.dwLinkOffset;
  // Ids occur plain or complemented, and both mean the same link. Turning back onto the link
  // itself costs 20 seconds.
  if (previousId == self || ~previousId == self) return TurnUnits(20, timeUnits);
  const uint32 nStart = link.nConnectedAtStart, total = uint32(link.arrConnected.size());
  int32 at = -1;
  for (uint32 i = 0; i < total; ++i)
    if (link.arrConnected[i].nLinkId == previousId || link.arrConnected[i].nLinkId == ~previousId) {
      at = int32(i);
      break;
    }
  // arrConnected lists the links at the start first, then those at the end. Only the side where
  // the previous link hangs is counted: with 3 at the start and the previous one at index 1,
  // entries 0 and 2 count. If it is not found, the end part is used.
  uint32 from = nStart, to = total;
  if (at >= 0 && uint32(at) < nStart) {
    from = 0;
    to = nStart;
  }
  int32 more = 0, other = 0;
  for (uint32 i = from; i < to; ++i) {
    if (int32(i) == at) continue;
    if (link.arrConnected[i].uiLayer > leadingLayer) {
      ++more;
    } else {
      ++other;
    }
  }
  TQ7_ASSERT_TEXT((leadingLayer == 0xFF && link.uiLayer == 0xFF) || (leadingLayer != 0xFF && link.uiLayer != 0xFF),
                  "(uiLeadingToLayer == 0xFF && linkRouteDataCon.uiLayer == 0xFF) || (uiLeadingToLayer != 0xFF && "
                  "linkRouteDataCon.uiLayer != 0xFF)");
  const int32 n = more + other;
  int32 seconds = 0;
  if (link.uiLayer == leadingLayer) {
    if (other == 1) {
      seconds = 2;
    } else if (link.GetSpeedClass() == 4 && leadingLayer != 255 && leadingLayer != 0 && leadingLayer != 1 &&
               link.nAuxClass >= 3 && n > 0) {
      seconds = 1;
    }
    // Overrides the values above when more than one other link meets here: 10 seconds, or 2 on a
    // link shorter than 30 with several links at both ends.
    if (n > 1) seconds = (nStart > 1 && link.nLength < 30 && link.nConnectedAtEnd >= 2) ? 2 : 10;
  } else if (link.uiLayer < leadingLayer) {
    // Moving to a lower layer number costs less than moving to a higher one: with one other link 2
    // seconds against 10.
    seconds = n == 0 ? 0 : n == 1 ? 2 : 4;
  } else {
    seconds = n == 0 ? 0 : n == 1 ? 10 : 20;
  }
  return TurnUnits(seconds, timeUnits);
}

// The return value only tells whether the check could be made; the answer is in suppressed. False
// comes only from a failed read, with suppressed still 0.
bool CRoutingEngine::IsRestrictionSuppressed(const TLinkRoutingData& link, TLinkRoutingData& spare,
                                             uint8* suppressed, int32 direction, int32 entry, uint16 accessBit,
                                             uint16, uint8 mapKind2) {
  if (suppressed) *suppressed = 0;
  if (entry < 0 || uint32(entry) >= link.arrRestrictions.size()) return true;
  const TRestrictionEntry& e = link.arrRestrictions[uint32(entry)];
  if (m_bAllowSimple && (e.wFlags & eRestrPenalty)) {
    if (suppressed) *suppressed = 1;
    return true;
  }
  if (mapKind2 != 1) return true;
  const int32 side = direction != 0 ? 0 : 1;
  const uint16 a = m_nAccessCounter[side], t = m_nThroughCounter[side];
  if (t >= 20 && a != 0) return true;
  const bool accessRelaxed = a == 0, throughRelaxed = t < 20;
  (void)accessBit;
  for (uint32 j = 0; j < link.arrRestrictions.size(); ++j) {
    const TRestrictionEntry& o = link.arrRestrictions[j];
    if (int32(j) == entry || o.dwWord0 != e.dwWord0 || o.dwWord1 != e.dwWord1) continue;
    // Only a twin counts: the same two words but different 0x0030 bits. dwWord1 is then the tile
    // and dwWord0 the offset of the link read into spare, so the caller must not keep anything
    // there.
    if ((o.wFlags & 0x0030) == (e.wFlags & 0x0030)) continue;
    if (!m_pDBReader || !m_pDBReader->ReadLinkRouteData(&spare, (int64(e.dwWord1) << 32) | e.dwWord0, nullptr))
      return false;
    bool hit = false;
    if (accessRelaxed && (!IsLinkOpen(link, direction) || !IsLinkOpen(spare, direction))) hit = true;
    if (!hit && throughRelaxed) {
      if (!HasThroughTraffic(link, direction)) hit = true;
      if (!HasThroughTraffic(spare, direction)) {
        if (suppressed) *suppressed = 1;
        return true;
      }
    }
    if (hit) {
      if (suppressed) *suppressed = 1;
      return true;
    }
  }
  return true;
}
