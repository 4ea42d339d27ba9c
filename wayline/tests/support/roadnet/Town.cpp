#include "support/roadnet/TownPlan.h"

#include <fstream>
#include <sstream>

namespace roadnet_test {

namespace {

const std::u16string kRowNames[4] = {u"North Street", u"Long Avenue", u"Oak Street", u"South Street"};
const std::u16string kColumnNames[5] = {u"West Lane", u"Mill Lane", u"Church Road", u"Park Lane", u"East Lane"};

TRestrictionEntry TurnBan() {
  TRestrictionEntry e;
  e.wFlags = eRestrLeaving | eRestrClassCar | eRestrClassSecondVehicle;
  return e;
}

TRestrictionEntry SchoolClosure() {
  TRestrictionEntry e;
  e.dwWord0 = 4;  // closed
  e.wFlags = eRestrAccess | eRestrTimed | eRestrClassCar | eRestrClassSecondVehicle;
  e.nWindows = 1;
  e.arrWindows[0].nStartMinute = 7 * 60;
  e.arrWindows[0].nEndMinute = 9 * 60;
  e.arrWindows[0].nWeekdays = 0x3E;  // Monday to Friday
  return e;
}

}  // namespace

std::u16string CountryAlpha3(const std::string& alpha2) {
  static const std::string table = [] {
    std::ifstream in("/usr/share/iso-codes/json/iso_3166-1.json");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }();
  size_t at = table.find("\"alpha_2\": \"" + alpha2 + "\"");
  if (at == std::string::npos) return u"";
  const std::string key = "\"alpha_3\": \"";
  size_t code = table.find(key, at);
  size_t next = table.find('}', at);
  if (code == std::string::npos || code > next) return u"";
  std::string value = table.substr(code + key.size(), 3);
  return std::u16string(value.begin(), value.end());
}

Town MakeTown() {
  Town t;
  TownPlan& s = t.plan;
  // The grid: columns 200 m apart from x = 200, rows from y = 200 (metres
  // east and south of the frame origin).
  for (int c = 0; c < 5; ++c)
    for (int r = 0; r < 4; ++r) t.grid[c][r] = s.AddNode(200 + 200 * c, 200 + 200 * r);
  // Rows west to east; row 1 is the avenue.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c + 1 < 5; ++c) {
      TownLink& l = s.AddLink(t.grid[c][r], t.grid[c + 1][r], kRowNames[r]);
      int32 index = int32(s.links.size()) - 1;
      if (r == 1) {
        l.roadType = 3;
        l.layer = 1;
        l.speedClass = 3;
        if (c == 0) t.avenueWest = index;
        if (c == 2) t.turnBanFrom = index;
        if (c == 1) t.avenueApproach = index;
      }
      if (r == 2 && c == 3) {
        l.name = u"School Street";
        t.schoolStreet = index;
      }
    }
  }
  // Columns north to south.
  for (int c = 0; c < 5; ++c) {
    for (int r = 0; r + 1 < 4; ++r) {
      TownLink& l = s.AddLink(t.grid[c][r], t.grid[c][r + 1], kColumnNames[c]);
      int32 index = int32(s.links.size()) - 1;
      if (c == 1 && r == 2) {
        l.oneWay = 1;
        l.linkAttributes |= eLinkAttrNoTravelAgainst;
        t.oneWay = index;
      }
      if (c == 3 && r == 0) t.turnBanTo = index;
      if (c == 2 && r == 1) t.churchSouth = index;
    }
  }
  // No left turn from the avenue (eastbound) into Park Lane northbound.
  s.links[size_t(t.turnBanFrom)].restrictions.push_back(TurnBan());
  s.links[size_t(t.turnBanFrom)].turnTo.push_back(t.turnBanTo);
  s.links[size_t(t.schoolStreet)].restrictions.push_back(SchoolClosure());
  s.links[size_t(t.schoolStreet)].turnTo.push_back(-1);
  // Three lanes on the avenue approaching Church Road from the west: two
  // for straight on, the third for straight on and bearing right. The
  // avenue beyond takes all three, Church Road southwards only the third.
  TownLink& approach = s.links[size_t(t.avenueApproach)];
  approach.lanes = 3;
  approach.lanePatterns[0] = 1;
  approach.laneFigures[0] = 1;
  s.lanePatterns[{0, 1}] = 3;
  s.lanePatterns[{1, 1}] = 3;
  const uint16 straight = 1u << 0, bearRight = 1u << 1;
  s.laneEntries[{0, 1}] = {0x01, 0x01, 0x01};
  s.laneEntries[{1, 1}] = {straight, straight, uint16(straight | bearRight)};
  s.laneEntries[{2, 1}] = {(1 << 5) | 1, (2 << 5) | 1, (3 << 5) | 1};  // all three lanes
  s.laneEntries[{2, 2}] = {(3 << 5) | 1};                              // the third lane
  for (int32 k : {t.turnBanFrom, t.churchSouth}) {
    TownLink& after = s.links[size_t(k)];
    after.lanes = 1;
    after.laneConnections.push_back({t.avenueApproach, false, uint16(k == t.turnBanFrom ? 1 : 2)});
  }

  // A dead end south of the south-east corner.
  int32 closeEnd = s.AddNode(1000, 950, u"Close End");
  s.AddLink(t.grid[4][3], closeEnd, u"Dead End Close");
  t.deadEnd = int32(s.links.size()) - 1;

  // The roundabout south of Church Road: four one-way links clockwise
  // (north, east, south, west nodes), its north arm from the grid.
  int32 rn = s.AddNode(600, 1000), re = s.AddNode(630, 1030), rs = s.AddNode(600, 1060), rw = s.AddNode(570, 1030);
  int32 ring[4] = {rn, re, rs, rw};
  for (int k = 0; k < 4; ++k) {
    TownLink& l = s.AddLink(ring[k], ring[(k + 1) % 4], u"Ring");
    l.via.push_back(TownPoint{600 + (k == 0 || k == 1 ? 21.2 : -21.2), 1030 + (k == 1 || k == 2 ? 21.2 : -21.2)});
    l.oneWay = 1;
    l.linkAttributes |= eLinkAttrRoundabout | eLinkAttrNoTravelAgainst;
    t.roundabout[k] = int32(s.links.size()) - 1;
  }
  s.AddLink(t.grid[2][3], rn, u"Church Road");
  s.AddLink(re, s.AddNode(730, 1030), u"Mill Road");
  int32 harbour = s.AddNode(600, 1160, u"Harbour");
  s.AddLink(rs, harbour, u"Harbour Road");
  s.AddLink(rw, s.AddNode(470, 1030), u"Quarry Road");
  // The ferry from the harbour to the island.
  int32 island = s.AddNode(600, 1700, u"Island");
  TownLink& ferry = s.AddLink(harbour, island, u"Island Ferry");
  ferry.roadType = 6;
  ferry.speedClass = 10;
  t.ferry = int32(s.links.size()) - 1;

  // The avenue goes on east to the interchange with the motorway in the next tile.
  t.interchange = s.AddNode(3300, 400, u"Interchange");
  TownLink& east = s.AddLink(t.grid[4][1], t.interchange, kRowNames[1]);
  east.roadType = 3;
  east.layer = 1;
  east.speedClass = 3;
  t.avenueEast = int32(s.links.size()) - 1;

  // The divided motorway: northbound at x = 3400, southbound at x = 3420,
  // each split where the ramps join.
  auto motorway = [&s](int32 from, int32 to) -> int32 {
    TownLink& l = s.AddLink(from, to, u"A9");
    l.roadType = 0;
    l.layer = 0;
    l.speedClass = 0;
    l.oneWay = 1;
    l.linkAttributes = eLinkAttrVehicle | eLinkAttrDivided | eLinkAttrMainCarriageway | eLinkAttrNoTravelAgainst;
    l.routeAttributes = eRouteAttrCar | eRouteAttrSecondVehicle | eRouteAttrThroughTraffic | eRouteAttrMotorway;
    l.tile = 1;
    return int32(s.links.size()) - 1;
  };
  int32 nSouth = s.AddNode(3400, 1200), nExit = s.AddNode(3400, 500), nEntry = s.AddNode(3400, 300),
        nNorth = s.AddNode(3400, 0);
  int32 sNorth = s.AddNode(3420, 0), sSouth = s.AddNode(3420, 1200);
  t.motorwayNorth[0] = motorway(nSouth, nExit);
  t.motorwayBetween = motorway(nExit, nEntry);
  t.motorwayNorth[1] = motorway(nEntry, nNorth);
  t.motorwaySouth = motorway(sNorth, sSouth);
  auto ramp = [&s](int32 from, int32 to, const std::u16string& name) -> int32 {
    TownLink& l = s.AddLink(from, to, name);
    l.roadType = 1;
    l.layer = 0;
    l.speedClass = 2;
    l.oneWay = 1;
    l.linkAttributes = eLinkAttrVehicle | eLinkAttrRamp | eLinkAttrNoTravelAgainst;
    l.routeAttributes = eRouteAttrCar | eRouteAttrSecondVehicle | eRouteAttrThroughTraffic;
    l.tile = 1;
    return int32(s.links.size()) - 1;
  };
  t.offRamp = ramp(nExit, t.interchange, u"Exit 12");
  t.onRamp = ramp(t.interchange, nEntry, u"A9 North");
  // The signpost before the exit.
  TownSign sign;
  sign.toLink = t.offRamp;
  sign.colour = 1;
  sign.text = u"Northtown";
  sign.description = u"12";
  s.links[size_t(t.motorwayNorth[0])].signs.push_back(sign);
  s.signColours.push_back({0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x20, 0x30});  // white on blue
  return t;
}

}  // namespace roadnet_test
