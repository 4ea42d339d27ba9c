// A map of real streets: the road network of an OpenStreetMap extract
// (OsmRoads.h) written through the test map writer's encoders into the same
// files as the synthetic town (map file, zone files, world map, region file,
// server maps list), so that the engine opens, decodes and walks it like any
// map.
//
// Layout of the written map (stable; other tests rely on it):
// - 6 quadtree levels, a 1 x 1 grid, a 102400-unit square rectangle whose
//   west and south edges are the extract's smallest x and y less the margin,
//   rounded down to whole hundreds of units (or the edges given in Options);
//   detailed tiles are the level-6 tiles of 1600 units;
// - every OSM link is cut at detailed-tile borders and into records of at most
//   Options::maxPoints points; each record is a master (no slaves) with the
//   record's own points, its length in metres (GeographicLib, WGS84, on the
//   map-unit points), the road class of its highway tag, the attribute word
//   of AttributesOf (one-way code 0 both, 1 along the points, 2 against
//   them; access bits of cars, lorries and pedestrians and the through
//   traffic bit from the access tags; tunnel, motorway and toll bits; the
//   routing level min(class, 4) in bits 12-14) and the speeds in km/h
//   (maxspeed, maxspeed:forward and :backward, else the class default; a
//   second speed byte where the two differ);
// - a link whose points all round to one map unit (two nodes less than a
//   unit apart) is left out (OsmMap::collapsedLinks) and its two end nodes
//   count as one junction;
// - records meeting at a point are joined: every record whose own end is at
//   the point (and at the same junction node; an end cut at a tile border or
//   a record split only with the pieces of its own link) is named at that
//   end (the long header where more than two meet or the ends differ); a
//   dead end names the record itself;
// - names: "0<name>" with ",2<ref>" when the way has a ref ("2<ref>" alone
//   without a name), in the strings section of the level-4 string tile above
//   the record's detailed tile (one section per string tile, one character
//   table for the map); the name flag marks names that carry a ref;
// - turn restrictions (type=restriction, from way, via node, to way; the
//   vehicles of restriction:motorcar / :hgv and except=*): on the from-way's
//   record that ends at the via node one leaving entry (0x0010) per banned
//   record there, and on each banned record one entering entry (0x0020)
//   naming the from-way's record, with the class bits of cars (0x0004) and
//   lorries (0x0008); no_* bans the to-way's records at the node (no_u_turn
//   the from-way's record itself, leaving entry only), only_* every other
//   record there (the from-way's own record too). A via-way of one record V
//   gives V manoeuvres of two links (0x0040, first link in the entry): leaving
//   V for each banned record after the from-way's record (0x0010), and
//   entering V from the from-way's record before the banned one (0x0020, the
//   view of a search from the destination). Restrictions whose ways do
//   not end at the via node (or way), of other kinds, past 30 entries on a
//   record, or (via-way) with a via way of several records or a manoeuvre
//   across tiles are listed in OsmMap::droppedRestrictions;
// - base values: the largest record size as the largest link, routing and
//   drawing record sizes, the largest section as the tile block bound;
// - upper-level streets in each string tile: links of classes 0-4 cut to the
//   tile, simplified (the platform's Douglas-Peucker, 2 units) and put on the
//   tile's grid of 4 units, named as the detailed records; the same in each
//   level-5 tile below a string tile (1 unit, a grid of 2 units; names of
//   the string tile above it), which the engine draws at the altitudes
//   between the detailed tiles' and the string tiles' (OsmMap::middleStreets);
// - areas and line features (Network::features) in the area sections of the
//   string tiles that hold names: polygons clipped to the tile (their cut
//   points rounded to whole units), lines cut into their pieces inside it;
//   unnamed, polygons with their triangle list (ear cutting of the clipped
//   ring: the engine draws a polygon with the triangles its map gives), or
//   an empty one (Options::areaTriangles false); the
//   base values' point limit covers the largest;
// - with Options::buildings (the Network's buildings read): map flag 0x10,
//   a buildings section of the map rectangle without keys, and a buildings
//   block in every detailed tile with streets: one outline building of one
//   polygon (no roof triangles) per building whose first point lies in the
//   tile, its height from the way's tags (kDefaultBuildingHeight without);
//   buildings in tiles without streets are left out;
// - turn times at junctions in the records' transition nibbles (by the
//   turn's angle, see turnNibble in OsmMap.cpp);
// - format versions up to 363 (Options::formatVersion) write no routing
//   tail (speed bytes, transitions, position) in the records;
// - the installed-map entries: the server maps list "MapsListBackup.txt"
//   beside the map file and the region file "<id>.cmap" in R/Data/Maps
//   (RegionSpecOf) with the location index in its location section;
// - settlements (Network::places with place=*, PlaceNodeType) as nodes in
//   the node section of the string tile holding them, where it holds street
//   names: on the tile's node grid of 8 units (nodes on its top or right
//   edge left out), named in that tile's strings by the name itself (node
//   strings carry no name-kind digits); the same in the level-5 tiles below
//   such a string tile, on their grid of 4 units (OsmMap::middleNodes), and
//   in the detailed tile holding each, where it holds streets: at its own
//   map unit, before the points of interest (PlaceNode::inDetailedTile);
// - points of interest (Network::places with amenity, shop or tourism,
//   PoiCategoryOf) as nodes of type kPoiNodeType with their category byte
//   in the node section of the detailed tile holding them, where it holds
//   streets and its string tile holds names: at their own map unit, named
//   "<name>" in the string tile's strings, numbered in the tile from 0;
// - house numbers (Network::addresses): each on the nearest record, within
//   150 units, of a way named as its addr:street; a record with numbers
//   carries an address part: the odd ones from the smallest to the largest
//   on the first side, the even ones on the second (form B with both, form
//   A with one);
// - administrative areas (Network::admins, AdminLevelOf): in every string
//   tile with names an admin section: at offset 0 a record of the country
//   alone (all the section holds when the Network has no areas), then one record per distinct set of areas that holds the middle
//   point of a record there (the smallest area of each level), named at its
//   highest level with the lower ones as its parents, the names "0<name>"
//   in the tile's strings; each record names its set's admin record (the
//   country's alone outside every area); an address node names the admin
//   record of its street's first record in its string tile;
// - with Options::upperLevels one upper level (depth 1, count 1: the
//   level-5 tiles): in each level-5 tile one part of the links over the
//   records of classes 0-4 below it, in record order of their first
//   records; a link is composed of the records that follow one another
//   through nodes where they alone meet (in one level-5 tile, of the same
//   attributes and speeds, none named by a turn restriction; each names the
//   link as its parent), joined to the upper-level links its first record's
//   first end and its last record's last end are joined to (neighbour tiles
//   in the nibble form), with the records' attributes (no layer), summed
//   length and speeds, the turn restrictions of its record between upper-
//   level links (a restricted record is a link of its own) and the turn
//   times of the junctions at its ends; the parts in the region file's level tile
//   index (level 0: tile id, record base and composed base as positions in
//   the region file), in place of the level-5 tiles;
// - with Options::upperLevels 2 a second, coarser upper level over those
//   links (count 2; the level above is upper level 1, this one 0): links of
//   the main roads (records of classes 0-2) that go on one in the next where
//   the two alone of the main roads meet (minor roads may join there),
//   straight on (turn time 0 both ways), in one level-5 tile, of the same
//   attributes and speeds in the driving direction (a finer link may run
//   against the coarser one), none named by a turn restriction; composed of
//   the records of the finer links in driving order, joined to the coarser
//   links at their ends, with the turn times there; each finer link names
//   its coarser link as its parent with its position flags (bit 0 it
//   begins it, bit 2 it ends it, bits 1 and 3 it runs against it there),
//   and the records' parent stays the finer link;
// - all section bases 0; without Options::upperLevels no upper-level
//   routing records (upper-level count 0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MapWriter.h"
#include "OsmRoads.h"

namespace osmmap {

// highway tag -> road class 0..8 (motorway 0, trunk 1, primary 2,
// secondary 3, tertiary 4, unclassified and road 5, residential 6,
// living_street 7, service 8; the _link forms as their road).
uint8_t RoadClassOf(const std::string& highway);
// Speed in km/h of a road class when the way has no maxspeed.
uint8_t DefaultSpeed(uint8_t roadClass);
// The km/h byte of a way's maxspeed (0: none), the class default without.
uint8_t SpeedOf(int maxspeed, uint8_t roadClass);

// The node type of a settlement's place value (city 0, town 2, village 4,
// suburb 5, hamlet 6, neighbourhood and locality 7: the cities group's
// layers from the largest labels down), -1 for other values.
int PlaceNodeType(const std::string& place);
// UTF-8 to UTF-16 (surrogate pairs above the basic plane; bad bytes dropped).
std::u16string Utf16(const std::string& s);

// Points of interest are nodes of this type in the detailed tiles.
constexpr uint8_t kPoiNodeType = 12;
// Categories of the points of interest (the node's category byte).
enum : uint8_t {
  kPoiOther = 6,  // what a node of a point of interest without a category byte reads as
  kPoiFuel = 1,
  kPoiParking = 2,
  kPoiFood = 3,
  kPoiLodging = 4,
  kPoiShop = 5,
  kPoiHealth = 7,
  kPoiMoney = 8,
  kPoiPublic = 9,
  kPoiSight = 10,
};
// The category of an amenity=*, shop=* or tourism=* node (a shop of any
// kind kPoiShop, an amenity or tourism value not listed kPoiOther), -1 for
// other keys.
int PoiCategoryOf(const std::string& key, const std::string& value);

// The level (0-4) of the admin records that an administrative area's
// admin_level takes, from the country down to the finest areas: 2 (the
// country) 0, 3-4 1, 5-6 2, 7-8 3, 9-10 4; -1 for other values.
int AdminLevelOf(int adminLevel);

// The arrows of one lane of a turn:lanes value ("left;through"), bit k for
// arrow k of the map's lane figures: through 0, slight_right 1, right 2,
// sharp_right 3, slight_left 5, left 6, sharp_left 7, reverse 8 (the U-turn
// to the left of right-hand traffic), merge_to_left 9, merge_to_right 10;
// a lane without a known marking ("", "none") is a straight lane.
uint16_t LaneArrowsOf(const std::string& lane);

// Turn markings for an extract that has none: on the primary, secondary and
// tertiary ways a few turn:lanes values in turn, along each way that may be
// driven along its nodes and, on every third such way that may be driven
// against them, backward too. Returns the number of ways marked.
size_t MarkMajorRoads(osmroads::Network& net);

// The sign text of a way's signpost: one item a destination (place name,
// towards) and one a destination:ref (route number with shield type 0,
// towards), on rows 0, 1, ... (at most 8), separated by U+0007; empty when
// the way has neither.
std::u16string SignTextOf(const osmroads::Way& way);

// One lane pattern of the map's lane patterns block (index k is
// lanePatterns[k - 1]): the lane bytes (1 a lane: lane kind 0 without
// attributes) and the figures (the arrows of each lane, from the left).
struct LanePattern {
  std::string turnLanes;  // the turn:lanes value it was made from
  std::vector<uint8_t> lanes;
  std::vector<uint16_t> figures;
};

// Bits of a street record's attribute word.
enum : uint16_t {
  kAttrFoot = 0x0008,           // open to pedestrians
  kAttrCar = 0x0020,            // open to cars
  kAttrTruck = 0x0040,          // open to lorries
  kAttrThrough = 0x0080,        // through traffic allowed
  kAttrTunnel = 0x0100,
  kAttrMotorway = 0x0200,
  kAttrToll = 0x0400,
  kAttrBackwardSpeed = 0x8000,  // a second speed byte for driving against the points
};
// The attribute word of a way's records: one-way code (bits 0-1), access
// and road bits above, the routing level min(class, 4) in bits 12-14.
uint16_t AttributesOf(const osmroads::Way& way);

struct Options {
  uint32_t mapId = 20;
  uint32_t version = 100;
  int32_t margin = 800;     // map units around the extract's roads
  bool fixedEdges = false;  // use west/south below instead of the extract's box
  int32_t west = 0, south = 0;
  uint32_t maxPoints = 100;  // points per record at most
  // the extract's buildings (Network::buildings) as outline buildings
  bool buildings = false;
  // the country number of every tile, the world map's land and the
  // installed-map entries (the engine's country table index; 5 Andorra,
  // 142 Monaco)
  uint8_t country = 0x51;
  // the base values' format version (from 364 on the routes take the
  // Trellis search; the street records always carry their km/h bytes)
  uint16_t formatVersion = 400;
  // the location section as the keyword search reads it (OsmMap::searchLocations):
  // keys of folded words with entry lists, the location block and its strings
  bool keywordIndex = false;
  // the named polygons (parks, woods, waters) carry their names, in the
  // strings of the string tiles they lie in that hold street names
  bool areaNames = false;
  // the polygons carry their triangle list; without, they are stored with
  // none (the engine triangulates such a polygon itself)
  bool areaTriangles = true;
  // With the keyword index: the street names carry the way's names in the
  // extract's other languages (name:ca, :fr, :es) as their variants, each
  // in the same written form as the name ("2CG3,0Carretera ...").
  bool streetNameVariants = false;
  // With the keyword index: the address points listed under their city's
  // key too (beside the streets), so that a street's house-number step can
  // take them.
  bool addressPointsInCityKeys = false;
  // upper routing levels in the tiles one level above the detailed ones:
  // 1, the links over the records of classes 0-4 (OsmMap::upperParts); 2,
  // those and a coarser level over the links of classes 0-2 below them
  // (OsmMap::coarseParts)
  uint8_t upperLevels = 0;
  // roundabout ways (junction=roundabout or circular) marked as roundabout
  // records (the link flag of the record's master byte)
  bool roundabouts = true;
};

// Height of a building whose way tells none (metres).
constexpr double kDefaultBuildingHeight = 6.0;

// One written outline building.
struct BuildingPiece {
  size_t building = 0;  // index in Network::buildings
  mapwriter::OutlinePolygon polygon;
};

// One written street record.
struct Record {
  uint32_t tile = 0, offset = 0;  // detailed tile id, offset from its first record
  size_t link = 0;                // index in Network::links
  uint8_t roadClass = 0, speed = 0;  // speed: km/h along the points
  uint8_t speedBackward = 0;         // km/h against them
  uint16_t attributes = 0;           // as written (AttributesOf)
  int oneWay = 0;
  uint32_t length = 0;            // metres
  std::vector<std::pair<int32_t, int32_t>> points;  // own points, map units
  // the OSM node at each end (first point, last point), 0 where the record
  // ends at a tile border or a record split
  int64_t nodeA = 0, nodeB = 0;
  std::u16string name;            // the string written, empty without
  std::vector<size_t> joinsA, joinsB;  // records named at each end (indexes in records)
  std::vector<uint32_t> houseNumbers;  // of Network::addresses, ascending (the address part's ranges)
  // signposts: (the record the sign points to, index in records; the sign text)
  std::vector<std::pair<size_t, std::u16string>> signs;
};

// One upper-level street record of a string tile.
struct UpperStreet {
  size_t link = 0;  // index in Network::links
  uint8_t roadClass = 0;
  std::vector<std::pair<int32_t, int32_t>> points;  // as the tile's grid gives them back (map units)
};

// One area record of a string tile, in section order (types ascending).
struct AreaPiece {
  size_t feature = 0;  // index in Network::features
  uint8_t type = 0;
  std::vector<std::pair<int32_t, int32_t>> points;  // as written (polygons without the closing point)
};

// One manoeuvre entry written for a turn restriction: on the record at
// (tile, fromOffset), naming the record at (toTile, toOffset).
// One settlement node of a string tile's node section, in section order.
struct PlaceNode {
  size_t place = 0;  // index in Network::places
  uint8_t type = 0;
  std::pair<int32_t, int32_t> pos;  // as the tile's node grid gives it back (map units)
  uint32_t nameOffset = 0;          // in the tile's strings section
  // A settlement whose detailed tile holds streets is a node of that tile
  // too (its type, at its own map unit, the same name).
  bool inDetailedTile = false;
  uint32_t detailedTile = 0, detailedOffset = 0;  // the tile's id, the node's offset in its node section
  // With the keyword index a city, town or village of its detailed tile:
  // the keyword search's location record of the settlement names that node
  // and its city number.
  bool detailed = false;
};

// One point of interest of a detailed tile's node section, in section order.
struct PoiNode {
  size_t place = 0;  // index in Network::places
  uint8_t category = 0;
  std::pair<int32_t, int32_t> pos;  // map units
  uint32_t nameOffset = 0;          // in its string tile's strings section
  uint32_t recordOffset = 0;        // of its record in the tile's node section
};

// One address node of a detailed tile's node section (Options::keywordIndex):
// house numbers of one street, each east and north of the one before.
struct AddressNode {
  uint32_t tile = 0, grid = 0;  // the detailed tile's id and grid index
  uint32_t offset = 0;          // of the node in the tile's node section
  std::vector<std::pair<uint32_t, std::pair<int32_t, int32_t>>> numbers;  // number, position (map units)
};

// One location of the keyword search's location block (Options::keywordIndex).
struct SearchLocation {
  uint32_t number = 0;  // the record's offset in the location block
  uint8_t group = 0;    // 1 settlements, 7 address points, 5 streets, 8 points of interest
  // the record's type: 15 an area name, 0-4 a city's node (settlements, PlaceNode::detailed)
  uint8_t type = 15;
  std::string name;     // UTF-8, as the map names it
  std::pair<int32_t, int32_t> point;  // where the reader puts it (map units)
  size_t place = SIZE_MAX;            // Network::places index (settlements, points of interest)
  uint8_t category = 255;             // points of interest
  // settlements: their city number (1, 2, ... in block order); streets
  // (the only locations of their city's key) and address points: the city number of the nearest settlement of place type 0-4 (city, town,
  // village) to their point, 0 without one
  uint32_t city = 0;
};

struct WrittenRestriction {
  int64_t relation = 0;
  uint32_t tile = 0, fromOffset = 0;
  uint32_t toTile = 0, toOffset = 0;
  uint16_t flags = 0;  // 0x0010 leaving (on the from-way's record), 0x0020 entering; 0x0004 cars, 0x0008 lorries
};

class OsmMap {
 public:
  explicit OsmMap(const osmroads::Network& net, const Options& o = Options());
  // Writes R/Data/Temporary/Tiles/<id>_<ver>.map, the zone files, the
  // server maps list "MapsListBackup.txt" beside them (ListEntryOf), the
  // world map, and the region file R/Data/Maps/<id>.cmap (RegionSpecOf);
  // returns the online data folder (ends with '/').
  std::string WriteTo(const std::string& root) const;
  // The map as one region file: content id and map id the map's, the map
  // file with all nine blocks, the versioned map information record (the
  // map's country Options::country, the map rectangle as its outline at both
  // levels), one country block, every tile in its zone, the tiles of level
  // kLevels - 1 in the level tile index, and the location section with the
  // location index (sections B and C; no D, no strings).
  mapwriter::RegionSpec RegionSpecOf() const;
  // The map's entry of the server maps list (kind 4, country Options::country).
  mapwriter::ListEntry ListEntryOf() const;

  Options options;
  int32_t west = 0, south = 0;  // the map rectangle's west and south edges
  static constexpr int32_t kSide = 102400;
  static constexpr uint32_t kDetailSide = 1600, kLevels = 6;
  mapwriter::BaseValues base;
  std::vector<Record> records;  // per detailed tile in tile order, classes ascending
  std::vector<WrittenRestriction> restrictions;
  std::vector<int64_t> droppedRestrictions;  // relation ids
  std::vector<size_t> collapsedLinks;        // indexes in Network::links, not written
  std::vector<uint32_t> detailedTiles, stringTiles;
  // Options::upperLevels: per level-5 tile its part (records and composed
  // records), and per record of `records` its upper-level record offset in
  // its part (-1: none; the records of one upper-level link share it), and
  // per upper-level link its records in driving order
  std::map<uint32_t, mapwriter::LevelPart> upperParts;
  std::vector<int32_t> upperOffsets;
  std::vector<std::vector<size_t>> upperLinks;
  // Options::upperLevels 2: the coarser level's parts, per record its
  // coarser link's record offset (-1: none), and per coarser link its
  // records in driving order
  std::map<uint32_t, mapwriter::LevelPart> coarseParts;
  std::vector<int32_t> coarseOffsets;
  std::vector<std::vector<size_t>> coarseLinks;
  std::map<uint32_t, std::vector<UpperStreet>> upperStreets;  // string tile -> records in section order
  std::map<uint32_t, std::vector<AreaPiece>> areas;           // string tile -> records in section order
  std::map<uint32_t, std::vector<PlaceNode>> placeNodes;      // string tile -> settlement nodes
  // the same of the tiles one level below the string tiles (level kLevels - 1)
  std::map<uint32_t, std::vector<UpperStreet>> middleStreets;
  std::map<uint32_t, std::vector<PlaceNode>> middleNodes;
  std::map<uint32_t, std::vector<PoiNode>> poiNodes;          // detailed tile -> point-of-interest nodes
  std::map<uint32_t, mapwriter::Bytes> adminSections;         // string tile -> its admin section
  std::map<uint32_t, std::vector<BuildingPiece>> buildings;   // detailed tile -> items in block order
  std::map<uint32_t, mapwriter::Bytes> buildingBlocks;        // detailed tile -> its buildings block
  // The lane patterns block: one pattern (a lane pattern and a figure
  // pattern of the same index) per distinct turn:lanes value of the ways,
  // in the order the ways meet them; no lane-connection patterns. The base
  // values' maxima are the table sizes.
  std::vector<LanePattern> lanePatterns;
  // way index (Network::ways) -> the pattern indexes along and against its
  // nodes (0: none), for the ways with turn markings
  std::map<size_t, std::pair<uint32_t, uint32_t>> wayLanes;
  // The lane-connection patterns (index k is laneConnections[k - 1]): per
  // lane that leads on, (lane number from the left << 5) | 1. The records
  // of such ways carry the pattern indexes of their travel directions, and
  // each record leaving the junction a way leads into (its last node
  // along, its first against) names the way's record there with the
  // pattern of the lanes whose arrows point its way.
  std::vector<std::vector<uint16_t>> laneConnections;
  mapwriter::Bytes mapFile;
  mapwriter::MapFileBlocks mapBlocks;  // the blocks of mapFile
  std::map<uint32_t, mapwriter::Bytes> zoneFiles;  // zone id -> file
  std::vector<mapwriter::PlacedTile> placedTiles;  // where each tile record went
  int32_t box[4] = {0, 0, 0, 0};                    // the roads' extent: west, south, east, north
  uint32_t maxRecordSize = 0;
  // The location index: every way's name and ref, and the names of
  // Network::places (name and name:<language>), each once per kind (street
  // names, refs, settlements, points of interest: a name that names two
  // kinds is two entries); its table is the
  // map's second decode tree, base pairs 9 and 10 give its sizes, and the
  // region file's location section holds it (kinds 9 and 10).
  mapwriter::LocationIndex locations;
  // With Options::keywordIndex the location index holds instead the folded
  // words (TQ7StrNormalizeForSearch, mode 0) of the search locations' names
  // and the map's country code folded ("and"), each key followed by its
  // entry list; the location section carries the location block (kind 8),
  // its strings (kind 25) and the group bounds h5..h12. See KeywordIndex in
  // OsmMap.cpp for the records.
  std::vector<SearchLocation> searchLocations;  // in block order
  uint32_t groupBounds[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  mapwriter::Bytes locationBlock, locationStrings;
  std::map<std::string, uint32_t> locationStringAt;  // name -> its offset in locationStrings
  // street name -> its address nodes, in node-offset order
  std::map<std::string, std::vector<AddressNode>> addressNodes;

  // The record at (tile, offset), or null.
  const Record* Find(uint32_t tile, uint32_t offset) const;

 private:
  void KeywordIndex(const osmroads::Network& net, const mapwriter::StringCodec& codec, uint16_t& maxEncoded);
  // A settlement's location string: its name, with its names in the
  // extract's other languages (name:ca, :fr, :es) as its variants.
  static mapwriter::MapString VariantString(const std::string& name, const std::map<std::string, std::string>& names);
  uint32_t VariantStringOffset(const std::string& name, const std::map<std::string, std::string>& names,
                               const mapwriter::StringCodec& codec, uint16_t& maxEncoded);
  // The offset of a name ("0<name>") in the location strings, written once.
  uint32_t LocationString(const std::string& name, const mapwriter::StringCodec& codec, uint16_t& maxEncoded);
  std::map<std::pair<uint32_t, uint32_t>, size_t> m_index;
};

// Whether q lies inside the ring (crossings of a ray to the east).
bool Inside(const std::vector<std::pair<int32_t, int32_t>>& ring, const std::pair<int32_t, int32_t>& q);

// The points of a GPX track file in absolute map units (degrees x 100000),
// (x, y) = (longitude, latitude).
std::vector<std::pair<int32_t, int32_t>> TrackPoints(const std::string& path);

}  // namespace osmmap
