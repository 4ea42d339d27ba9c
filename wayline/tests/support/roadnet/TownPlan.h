// A road network described in metres of a flat frame (x east, y south, the
// orientation of the map's local frame), or directly in local map units.
// The builder turns it into the in-memory road-network double.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "SearchSys/inc/Common/LinkRecords.h"

namespace roadnet_test {

// The ISO 3166 alpha-3 code of an alpha-2 code, from Debian's iso-codes
// ("" when the code or the table is missing).
std::u16string CountryAlpha3(const std::string& alpha2);


struct TownPoint {
  double x = 0;  // east
  double y = 0;  // south
};

struct TownNode {
  TownPoint at;
  std::u16string name;
};

struct TownSign {
  int32 toLink = -1;  // index of the link the signpost points to
  uint16 colour = 0;
  std::u16string text;
  std::u16string description;
};

// A lane connection of a link: the link it names, whether that link is
// driven against its stored order, and its connection pattern (1-based).
struct TownLaneConnection {
  int32 link = -1;
  bool against = false;
  uint16 pattern = 0;
};

struct TownLink {
  int32 from = -1, to = -1;        // node indexes
  std::vector<TownPoint> via;       // shape points between the two nodes
  std::u16string name;
  std::u16string secondName;
  std::u16string country = CountryAlpha3("DE");
  uint8 roadType = 5;
  uint8 layer = 2;
  uint8 speedClass = 5;
  uint8 oneWay = 0;                 // 0 both, 1 along the stored order, 2 against
  uint16 linkAttributes = eLinkAttrVehicle;
  uint16 routeAttributes = eRouteAttrCar | eRouteAttrSecondVehicle | eRouteAttrPedestrian | eRouteAttrThroughTraffic;
  uint8 speedAlong = 0, speedAgainst = 0;
  uint8 traffic = 255;
  std::vector<int16> pointValues;   // one per shape point, or none
  int32 addressRecord = -1;
  int32 adminArea = -1;             // administrative area of the address; -1: numbered like the address record
  std::vector<TownSign> signs;
  uint8 lanes = 0;
  uint16 lanePatterns[2] = {0, 0};
  uint16 laneFigures[2] = {0, 0};
  std::vector<TownLaneConnection> laneConnections;
  std::vector<TRestrictionEntry> restrictions;  // word 0/1 of a turn entry: filled from turnTo
  std::vector<int32> turnTo;                     // per entry: target link index, or -1
  int32 tile = -1;                  // tile index; -1: the tile of the first node
};

struct TownPlan {
  bool localUnits = false;          // coordinates are local map units, not metres
  double originX = 1155000;         // map units (degrees x 100000) of the frame origin
  double originY = 4816000;
  int32 tileWidth = 4096;           // local units per tile side
  std::vector<TownNode> nodes;
  std::vector<TownLink> links;
  std::map<int32, std::vector<std::u16string>> addresses;  // administrative area -> area texts
  std::map<std::pair<int32, int32>, uint8> turnTimes;      // (from link, to link) -> seconds
  // Upper-level (UF) links, each composed of detailed links in driving order
  // (the stored order of the UF link). A UF link runs from the entry node of
  // its first component to the exit node of its last one; it is one-way when
  // any component is, and connects to the UF links that end or start at its
  // two end nodes. Its components carry it as their UF link.
  std::vector<std::vector<int32>> ufLinks;
  // UF links (indexes into ufLinks) the map marks invalid; the mark, like
  // the is-UF mark, is read only while the reader's UF verification is on.
  std::vector<int32> ufInvalid;
  // UF links also join the detailed network at their end nodes: they list
  // the detailed links there (after the UF links), and those list them.
  bool ufJoinsDetailed = false;
  // Grid column (tile index) over which the one UF tile lies.
  int32 ufTileColumn = 0;
  // Sign colour records (1-based by position): three colours of three bytes.
  std::vector<std::vector<uint8>> signColours;
  // Lane pattern tables: (kind, 1-based index) -> number of entries.
  std::map<std::pair<int32, uint16>, uint16> lanePatterns;
  // Contents of lane patterns (lane bytes, figures, connection entries); a
  // pattern listed here without a count above has as many entries.
  std::map<std::pair<int32, uint16>, std::vector<uint16>> laneEntries;

  int32 AddNode(double x, double y, const std::u16string& name = u"") {
    nodes.push_back(TownNode{TownPoint{x, y}, name});
    return int32(nodes.size()) - 1;
  }
  TownLink& AddLink(int32 from, int32 to, const std::u16string& name = u"") {
    TownLink l;
    l.from = from;
    l.to = to;
    l.name = name;
    links.push_back(l);
    return links.back();
  }
};

// Named places of the town fixture (indexes into its nodes and links).
struct Town {
  TownPlan plan;
  int32 grid[5][4];      // nodes by column, row (200 m apart)
  int32 avenueWest = -1, avenueEast = -1;     // links of the avenue (row 1)
  int32 avenueApproach = -1;                  // the 3-lane approach to column 2
  int32 churchSouth = -1;                     // Church Road, row 1 -> 2 (lanes from the approach)
  int32 oneWay = -1;                          // column 1, row 2 -> 3, southbound only
  int32 turnBanFrom = -1, turnBanTo = -1;     // no left turn from the avenue into column 3
  int32 schoolStreet = -1;                    // closed to cars 07:00-09:00 Mon-Fri
  int32 deadEnd = -1;
  int32 roundabout[4] = {-1, -1, -1, -1};
  int32 motorwayNorth[2] = {-1, -1};          // northbound carriageway, south part then north part
  int32 motorwayBetween = -1;                 // northbound between the exit and the entry
  int32 motorwaySouth = -1;                   // southbound carriageway
  int32 offRamp = -1, onRamp = -1;
  int32 ferry = -1;
  int32 interchange = -1;                     // node where the ramps meet the avenue
};

// The town: a 5 x 4 grid with 200 m blocks, an avenue, a one-way street, a
// left-turn ban, a school street, a dead end, a roundabout with four arms,
// a divided motorway with ramps and a signpost (exit "12", "Northtown"), a
// 3-lane approach and a ferry. The town lies in one tile, the motorway in
// the next.
Town MakeTown();

}  // namespace roadnet_test
