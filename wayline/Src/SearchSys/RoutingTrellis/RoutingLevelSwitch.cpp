/*
 * Decides which road levels each search direction may still expand. Init picks a parameter set
 * from the straight-line distance; CountSettled then tallies settled links, and every 128th one
 * lets one direction try to give up a level. IsRefused reads the resulting bounds. Outside scaled
 * mode those bounds only narrow during a search, so a level given up does not return before the
 * next Init.
 */
#include "SearchSys/RoutingTrellis/RoutingLevelSwitch.h"

#include "Platform/Imaging/Vector.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "SearchSys/inc/Common/WGS84Utils.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"

namespace {
// One group per counter of the level to be left: 0-4, then 255, 254 and 253. Each row holds the
// counts needed on that level, on the target and all levels above it together, and on the target
// alone. Later rows ask for more on the old level and less elsewhere. A row starting with 0 ends
// its group, so the empty sixth group means level 255 is never left.
#define LEVEL_RULES                                                        \
  {{{1000, 1500, 50}, {2000, 1000, 20}, {6000, 50, 0}, {0, 0, 0}},        \
   {{3000, 1500, 50}, {4500, 1000, 20}, {8000, 50, 0}, {0, 0, 0}},        \
   {{6000, 2000, 50}, {8000, 1500, 20}, {12000, 50, 0}, {0, 0, 0}},       \
   {{15000, 2500, 50}, {20000, 1500, 20}, {35000, 50, 0}, {0, 0, 0}},     \
   {{2500, 1000, 50}, {4000, 500, 20}, {8000, 50, 0}, {0, 0, 0}},         \
   {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},                          \
   {{16000, 2500, 50}, {24000, 1500, 20}, {40000, 50, 0}, {0, 0, 0}},     \
   {{15000, 3000, 50}, {20000, 2000, 20}, {35000, 50, 0}, {0, 0, 0}}}

}  // namespace

// Must stay sorted by distance, because the first limit above the distance wins: 120 km takes the
// 150 row, exactly 150 km the 350 row. The last row catches everything else.
const TLevelSwitchParams CRoutingLevelSwitch::kLevelSwitchParams[kParamSets] = {
    {50, 300000, LEVEL_RULES},     {150, 400000, LEVEL_RULES},  {350, 600000, LEVEL_RULES},
    {1500, 800000, LEVEL_RULES},   {2000, 1000000, LEVEL_RULES}, {4294967295u, 1400000, LEVEL_RULES},
};
#undef LEVEL_RULES

int32 CRoutingLevelSwitch::CounterOf(uint32 level) {
  if (level <= 4) return int32(level);
  if (level >= kLevelLowest && level <= kLevelTop) return int32(5 + (kLevelTop - level));
  return -1;
}

bool CRoutingLevelSwitch::Init(const TWayPoint& start, const TWayPoint& destination, const TRoutePreferences& prefs,
                               IRoadNetworkReader* reader) {
  const int32 transport = prefs.pOptions ? prefs.pOptions->GetCarType() : 0;
  return Init(start, destination, transport, reader ? reader->GetUpperLevelCount() : 0, reader);
}

bool CRoutingLevelSwitch::Init(const TWayPoint& start, const TWayPoint& destination, int32 transport,
                               uint8 upperLevels, IRoadNetworkReader* reader) {
  m_pReader = reader;
  m_bNextBackward = 1;
  m_nSettleCount = 0;
  m_bUFEnabled = 1;
  m_bScaled = 0;
  // Both directions start with all low levels open. Two upper levels give an upper bound of 1,
  // which admits 255 and 254; none gives -1, which admits no upper level.
  for (TDirectionLevels* rec : {&m_Forward, &m_Backward}) {
    for (uint32& c : rec->arrCounts) c = 0;
    rec->nLowBound = 4;
    rec->nUpperBound = int16(int32(upperLevels) - 1);
    rec->nSwitchMark = int16(int32(upperLevels) - 1);
  }
  if (transport == kScaledTransport) {
    m_bUFEnabled = 0;
    m_bScaled = 1;
  }
  return ChooseParams(start, destination);
}

bool CRoutingLevelSwitch::ChooseParams(const TWayPoint& start, const TWayPoint& destination) {
  CWGS84Utils* geo = m_pReader ? m_pReader->GetWGS84() : nullptr;
  // waypoint positions: map units
  const vec2i& a = start.GetPosition();
  const vec2i& b = destination.GetPosition();
  const int32 metres = geo ? geo->GetGeodesicDistM(a, b) : 0;
  uint32 km = uint32(double(metres < 0 ? 0 : metres) / 1000.0);
  // Scaled mode must be set before this point. There 40 km counts as 400 and picks the 1500 row,
  // whose settle limit of 800000 then becomes 3200000.
  if (m_bScaled) km *= 10;
  m_nKm = km;
  for (const TLevelSwitchParams& p : kLevelSwitchParams) {
    if (p.nDistanceLimitKm > km || &p == &kLevelSwitchParams[kParamSets - 1]) {
      // A copy, so the scaling below leaves the shared table unchanged and does not build up over
      // repeated calls.
      m_Params = p;
      break;
    }
  }
  if (m_bScaled) m_Params.nSettleLimit *= 4;
  return true;
}

bool CRoutingLevelSwitch::IsSwitchDue(const TDirectionLevels& rec, uint32 fromLevel, uint32 toLevel) const {
  const int32 from = CounterOf(fromLevel), to = CounterOf(toLevel);
  if (from < 0 || to < 0) return false;
  const uint32 cf = rec.arrCounts[from], ct = rec.arrCounts[to];
  uint32 s = 0;
  // The sum covers the target level and everything more important. For a low target that means the
  // open upper levels plus low levels 0 up to the target.
  if (toLevel >= kLevelLowest) {
    for (uint32 u = kLevelTop; u >= toLevel; --u) s += rec.arrCounts[CounterOf(u)];
  } else {
    for (int32 d = 0; d <= rec.nUpperBound && d <= 2; ++d) s += rec.arrCounts[5 + d];
    for (uint32 l = 0; l <= toLevel; ++l) s += rec.arrCounts[l];
  }
  // One satisfied row is enough. Leaving level 4 for 3 is due, for example, with 2500 links
  // settled on level 4, 1000 on level 3 and above, and 50 on level 3 itself.
  for (const TLevelSwitchRule& r : m_Params.arrGroups[from]) {
    if (r.nFromCount == 0) return false;
    if (cf >= r.nFromCount && s >= r.nCumulativeCount && ct >= r.nToCount) return true;
  }
  return false;
}

// A low target leaves the upper levels as they are. An upper target closes all low levels at once:
// 254 sets the bounds to -1 and 1.
void CRoutingLevelSwitch::Switch(TDirectionLevels& rec, uint32 target) {
  rec.nSwitchMark = 0;
  if (target <= 4) {
    rec.nLowBound = int16(target);
  } else {
    rec.nLowBound = -1;
    rec.nUpperBound = int16(kLevelTop - int32(target));
  }
}

// The directions take turns whichever one settled the last link, so each is looked at once in 256
// settled links.
void CRoutingLevelSwitch::AdvanceLevels() {
  const bool backward = m_bNextBackward != 0;
  m_bNextBackward = backward ? 0 : 1;
  TDirectionLevels& rec = backward ? m_Backward : m_Forward;
  const int32 b = rec.nLowBound, u = rec.nUpperBound;
  if (b >= 0) {
    // Starts at the least important open level, and the first switch due wins. With an upper bound
    // of 1, level 4 aims at 3, levels 3 and 2 at 254, and levels 1 and 0 at 255. A switch found
    // further down the loop can therefore skip levels.
    for (int32 from = b; from >= 0; --from) {
      // Targets beyond the map's upper levels (a map with fewer than two)
      // have no counter and are skipped rather than wrapped into a byte.
      const int32 target = from == 4 ? 3 : from >= 2 ? kLevelTop - u : kLevelTop + 1 - u;
      if (CounterOf(uint32(target)) < 0) continue;
      if (IsSwitchDue(rec, uint32(from), uint32(target))) {
        Switch(rec, uint32(target));
        return;
      }
    }
    return;
  }
  if (u < 1) return;
  // Only upper levels are left here. With an upper bound of 2 it tries 253 to 254, then 254 to
  // 255.
  for (int32 k = 0; k < u; ++k) {
    const int32 from = kLevelTop - u + k, target = from + 1;
    if (IsSwitchDue(rec, uint32(from), uint32(target))) {
      Switch(rec, uint32(target));
      return;
    }
  }
}

void CRoutingLevelSwitch::CountSettled(bool forward, uint8 level) {
  ++m_nSettleCount;
  TDirectionLevels& rec = Record(forward);
  const int32 c = CounterOf(level);
  if (c >= 0) ++rec.arrCounts[c];
  ++rec.arrCounts[TDirectionLevels::kTotal];
  if ((m_nSettleCount & 0x7Fu) == 0) AdvanceLevels();
}

// True means the link must not be expanded. The settle limit counts both directions together, and
// once it is reached every level is refused in both.
bool CRoutingLevelSwitch::IsRefused(bool forward, uint8 level) const {
  if (m_bScaled) return false;
  if (m_nSettleCount >= m_Params.nSettleLimit) return true;
  const TDirectionLevels& rec = Record(forward);
  if (level <= 4) return int32(level) > rec.nLowBound;
  return int32(kLevelTop - level) > rec.nUpperBound;
}
