// Test map writer: writes map files, tile records and zone files of a
// synthetic map from first principles, with its own encoders (it includes no
// engine header), and keeps a record of what it wrote for tests to compare
// with what the engine decodes. The same input always gives the same bytes.
//
// Choices the readers depend on (the engine keeps them in
// Engine/MapRes/MapFormat.h):
// - REF_LONGITUDE / REF_LATITUDE are the map rectangle's west and north edges;
// - the town map has 6 quadtree levels, a 1 x 1 grid and a 102400-unit square
//   rectangle (level-6 tiles of 1600 units), local link level offset 1,
//   string level 2, format version 400, 256 shape points, builder 105;
// - the byte size of a detailed tile's 11-count link header is the u32 at
//   tile header offset 65;
// - the names of the road-network readers map to base values as listed in
//   MapFormat.h (e.g. the tile-country size is the second value of pair 4).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mapwriter {

typedef std::vector<uint8_t> Bytes;
typedef std::map<uint16_t, uint32_t> Weights;

// ---- Shared encodings -----------------------------------------------------
void PutU8(Bytes& b, uint8_t v);
void PutU16(Bytes& b, uint16_t v);
void PutU32(Bytes& b, uint32_t v);
void PutU64(Bytes& b, uint64_t v);
void PutI32(Bytes& b, int32_t v);
void PutI64(Bytes& b, int64_t v);
void PutBytes(Bytes& b, const Bytes& more);
void PatchU32(Bytes& b, size_t at, uint32_t v);
uint32_t GetU32(const Bytes& b, size_t at);
// Degrees as the signed 64-bit count of 1e-11 degrees.
void PutFixed(Bytes& b, double degrees);
// Compact unsigned number: value << 2 with (bytes - 1) in the low 2 bits, the
// shortest of 1..4 bytes. Returns the byte count, -1 when it does not fit.
int PutCompactU(Bytes& b, uint32_t v);
// Compact signed number, two's complement in the value bits.
int PutCompactS(Bytes& b, int32_t v);
// Compact signed number, sign and magnitude: magnitude << 3, sign in bit 2.
int PutCompactSM(Bytes& b, int32_t v);
// Short number: one byte v << 1 below 128, else two bytes (v << 1) | 1.
void PutShort(Bytes& b, uint16_t v);
// Base-128 varint, low group first.
void PutVarint(Bytes& b, uint32_t v);
// XOR of the bytes [from, to).
uint8_t XorCheck(const Bytes& b, size_t from, size_t to);

// Bits least significant first, into bytes filled from their bit 0.
class BitWriter {
 public:
  void Put(uint32_t value, int bits);
  void Align();
  size_t BitCount() const { return m_bits; }
  const Bytes& Data() const { return m_bytes; }

 private:
  Bytes m_bytes;
  size_t m_bits = 0;
};

// Huffman table: inner nodes in pre-order, then the leaves in the order the
// walk meets them, so every step is positive. One symbol: no inner node.
class HuffTable {
 public:
  // Symbols with their weights; ties are broken by symbol value.
  explicit HuffTable(const std::map<uint16_t, uint32_t>& weights);
  Bytes Serialize() const;
  void Encode(BitWriter& w, uint16_t symbol) const;
  bool Has(uint16_t symbol) const { return m_codes.count(symbol) != 0; }
  uint16_t Inner() const { return uint16_t(m_links.size() / 2); }
  uint16_t Leaves() const { return uint16_t(m_symbols.size()); }

 private:
  std::vector<uint16_t> m_links;
  std::vector<uint16_t> m_symbols;
  std::map<uint16_t, std::pair<uint32_t, int>> m_codes;  // bits, length
};

// ---- Map base values --------------------------------------------------------
struct ExtRecord {
  uint8_t index = 0;
  uint64_t first = ~0ull, second = ~0ull;
  uint8_t mask = 0;
  std::vector<uint32_t> values;  // one per set bit 0..4
};

struct BaseValues {
  uint64_t mapStamp = 0x1122334455667788ull;
  double refLongitude = 0, refLatitude = 0;
  double geo[4] = {1.0, 0, 0, 0};  // geo[0]: map scale
  uint8_t raw[122] = {};
  uint16_t builderVersion = 105;
  uint16_t formatB = 0;
  uint16_t formatA = 400;  // format version
  std::vector<ExtRecord> ext;
  uint8_t baseByte1 = 0;
  uint32_t wgsX = 0, wgsY = 0;
  uint32_t value1 = 1, value2 = 0;  // value1: level-0 column count
  uint8_t laneCountA = 0, laneCountB = 0;
  uint32_t maxLane = 0, maxLaneFig = 0, maxLaneCon = 0;
  uint16_t conScheme[27] = {};
  std::vector<std::vector<uint8_t>> records9;
  uint32_t values3to12[10] = {};
  uint16_t defaultClassLimit = 11;
  uint16_t word1 = 0;  // largest link record size
  uint32_t value13 = 0, value14 = 0;
  uint16_t word2 = 0;  // largest routing record size
  uint32_t maxShapePoints = 256;
  uint32_t value15 = 0, value16 = 0;
  int32_t rect[4] = {};  // x0 (west), y0 (south), x1 (east), y1 (north)
  uint16_t word3 = 0;  // largest drawing record size
  uint8_t levels = 6;
  uint32_t value17 = 0;  // largest upper-level component count
  uint16_t columns = 1, rows = 1;
  uint16_t word4 = 0;  // largest upper-level record size
  std::vector<uint32_t> levelValues;  // levels + 1 values (filled when short)

  // Extension helpers: a group-slot value and the tile countries size.
  void SetExt(uint8_t group, uint8_t slot, uint32_t v);
  void SetPair(uint8_t index, uint64_t first, uint64_t second);
  // A map of one level-0 tile: the square of `side` units from (west,
  // south), `levels` quadtree levels, local link level offset 1, string
  // level 2, the lane maxima (2, 1, 1) and presets 1..27.
  void SetSquareMap(int32_t west, int32_t south, int32_t side, uint8_t levels);
  // Upper routing levels: count levels, the finest of them in the tiles
  // `depth` levels above the detailed ones, with the largest record size and
  // component count of their records.
  void SetUpperLevels(uint8_t depth, uint8_t count, uint16_t largestRecord, uint32_t largestComponents);
  // Serialized block; checkAt receives the offset of the check byte.
  Bytes Serialize(size_t* checkAt = nullptr) const;
};
// One extension record alone (as it appears in the block).
Bytes SerializeExt(const ExtRecord& r);

// ---- Strings ---------------------------------------------------------------
struct Language {
  std::string code;  // "eng", "deu", ... (3 letters)
  std::string region, script;  // 3 and 4 letters
  uint32_t variant = 0;
  std::u16string display, second;
  bool flagged = false;
};

// One encoded string: the first name and optional alternatives.
struct NameEntry {
  std::u16string text;
  int language = 0;  // 1-based record, 0 none
  std::u16string spoken;
};
struct MapString {
  NameEntry main;
  std::vector<NameEntry> alternatives;  // multi when not empty
  bool spoken = false;
};

class StringCodec {
 public:
  StringCodec(std::vector<Language> languages, std::vector<std::u16string> dictionary,
              uint8_t namesPerString);
  // Characters of every string to encode are registered first.
  void Register(const MapString& s);
  void Finish();  // builds the character table
  Bytes Encode(const MapString& s) const;
  // The decoder block (needs Finish); maxEncoded as given or measured.
  Bytes DecoderBlock(uint16_t maxEncoded, uint32_t version = 202, uint16_t maxDecoded = 512) const;
  int LangBits() const;
  int CountBits() const;
  int DictBits() const;

 private:
  void EncodeName(BitWriter& w, const std::u16string& text) const;
  std::vector<Language> m_langs;
  std::vector<std::u16string> m_dict;
  uint8_t m_namesPerString;
  std::map<uint16_t, uint32_t> m_weights;
  HuffTable* m_table = nullptr;
  std::vector<HuffTable> m_keep;
};

// ---- Lane patterns -----------------------------------------------------------
Bytes LaneBlock(const std::vector<std::vector<uint8_t>>& lanes,
                const std::vector<std::vector<uint16_t>>& figures,  // file values
                const std::vector<std::vector<uint16_t>>& connections);

// ---- Map information block ---------------------------------------------------
struct MapInfo {
  std::u16string text1 = u"t1", name = u"Town", text2, notice = u"(c) test", texts4to7[4];
  uint16_t valueB = 0, valueC = 7;
  uint8_t kind = 3, valueE = 0;
  uint32_t valueD = 0;
  std::vector<uint8_t> countries;
  int32_t box[4] = {};
  std::vector<std::vector<uint16_t>> squares;  // per level
  Bytes Serialize() const;
};

// ---- Versioned map information record (region files) ---------------------------------
// Outlines of one country: level 0 and level 1 rings (map units, not closed)
// and the flag bit of each level.
struct CountryOutline {
  uint8_t country = 0;
  bool flags[2] = {};
  std::vector<std::vector<std::pair<int32_t, int32_t>>> rings[2];
};
struct MapInfoRecord {
  uint32_t version = 2040009;
  std::string name = "Town", texts[9];  // texts 1..8 (0 unused)
  uint32_t numberA = 0;
  uint16_t valueB = 0, valueC = 7;
  uint8_t kind = 3, valueE = 0;
  uint32_t valueD = 0, valueF = 0, valueG = 0, valueH = 0;
  std::vector<uint8_t> countries, list2, list3, list4;  // countries ascending
  std::string notice = "(c) test";
  int32_t box[4] = {};
  uint32_t nonZero = 0;  // the compact after the box (the reader wants 0)
  Bytes blob1, blob2;
  bool squaresFlag = false;
  std::vector<std::vector<uint32_t>> squares;  // per level
  uint32_t trailing[2] = {};
  std::vector<CountryOutline> outlines;
  // The outlines: compact N, then per country its value byte and both levels.
  Bytes Outlines() const;
  // u32 length, then version and body.
  Bytes Serialize() const;
};

// ---- Tile countries -------------------------------------------------------------
struct TileCountries {
  std::vector<uint8_t> alphabet;
  std::vector<std::vector<uint8_t>> strings;  // country bytes as looked up
  // per level: (column, row) -> string index, runs starting at the key
  std::vector<std::map<std::pair<uint32_t, uint32_t>, uint32_t>> levels;
  Bytes Serialize() const;
  // The writer's own lookup: the string of the run holding (c, r) or null.
  const std::vector<uint8_t>* Lookup(uint32_t level, uint32_t column, uint32_t row) const;
};
// One string run of the section (symbols stored last first).
Bytes EncodeCountryString(const std::vector<uint8_t>& alphabet, const std::vector<uint8_t>& text);
// Entries of one level from ascending keys.
Bytes EncodeCountryEntries(const std::vector<std::pair<uint32_t, uint32_t>>& keysColumnRow,
                           const std::vector<uint32_t>& indexes);

// ---- Link address parts (house numbers) -------------------------------------------------
// One side: numbers from start s and step d (upwards s .. s + d), scheme 1
// odd (2n + 1), 2 even (2n), 3 all; a format reference into the string block.
struct AddressSide {
  uint32_t start = 0, step = 0;
  uint8_t scheme = 1;
  bool downwards = false;
  int64_t formatRef = -1;
};
enum AddressLayout { kAddrTagged = 0, kAddrNibble = 1, kAddrBytes = 2 };
// Form A (one side): B0, optional format reference, start and step.
Bytes AddressFormA(const AddressSide& side, bool firstSide, AddressLayout layout);
// Form B (both sides; first odd and second even unless swapped): B0, the two
// format references when either has one, starts, steps (nibble bytes when
// asked and both values fit, else tagged numbers).
Bytes AddressFormB(const AddressSide& first, const AddressSide& second, bool swapSchemes, bool nibbleStarts,
                   bool nibbleSteps);
// The numbers a side stands for: (first, last).
std::pair<uint32_t, uint32_t> AddressNumbers(const AddressSide& side);

// ---- Link record headers --------------------------------------------------------------------
// Short form: H0 bit 0 clear, the link form (connection scheme 0..7) in bits
// 1-3; flags (bits 4-6: preset index, layer values) in the same byte.
Bytes LinkHeaderShort(uint8_t form, uint8_t flags);
// Long form: H0 bit 0 set, count2 in bits 1-5, count1 in bits 6-10 of
// H0 | H1 << 8, flags in H1 bits 4-6; a count of 15 or more is 15 and an
// extension byte (count1's first).
Bytes LinkHeaderLong(uint32_t count1, uint32_t count2, uint8_t flags);

// ---- Administrative area records ------------------------------------------------------
// One record of a tile's admin section. Offsets are relative to the string
// base of the tile holding the names. The area's own level is the highest
// set bit of levelMask; parents are the other set bits, in increasing level.
struct AdminRecordSpec {
  uint32_t nameOffset = 0;
  int type = -1;  // a type byte when >= 0
  uint8_t country = 0;
  uint8_t levelMask = 0;  // bits 0..4
  std::vector<uint32_t> parentOffsets;
};
Bytes AdminRecord(const AdminRecordSpec& a);

// ---- Location index ---------------------------------------------------------------------
// Names sorted in byte order, each a record coded with the index's own
// Huffman table (the map's second decode tree): two characters a symbol,
// low byte first, up to a 0 character, every record starting on a byte.
// The base table holds each record's offset (32 bits).
struct LocationIndex {
  std::vector<std::string> names;  // sorted
  std::vector<uint32_t> offsets;
  Bytes table;    // the Huffman table
  Bytes index;    // the base table (data kind 9)
  Bytes records;  // the records (data kind 10)
  uint32_t largest = 0;  // bytes of the longest record
};
LocationIndex MakeLocationIndex(std::vector<std::string> names);
// The index of map texts: each once, in UTF-8, without its leading
// part-type digit.
LocationIndex MakeLocationIndex(const std::vector<std::u16string>& texts);
// A region file's location section: header words h0..h16 (h0 68, h1..h4
// the ends of the country list and sections B, C and D, h5..h12 the values
// 1005..1012 but h8 and h10 as given, h13..h16 the box), the country list,
// sections B (kind 9), C (kind 10) and D (kind 8), then the strings.
Bytes LocationSection(const std::vector<uint8_t>& countries, const int32_t box[4], const Bytes& b, const Bytes& c,
                      const Bytes& d, const Bytes& strings, uint32_t h8 = 0, uint32_t h10 = 0);
// The same with the eight location-group bounds h5..h12 given.
Bytes LocationSection(const std::vector<uint8_t>& countries, const int32_t box[4], const Bytes& b, const Bytes& c,
                      const Bytes& d, const Bytes& strings, const uint32_t groups[8]);
// A keyword index: the keys (sorted in byte order) coded as MakeLocationIndex
// codes names, each record followed by the key's entry list; largest is the
// largest key alone.
LocationIndex MakeKeywordIndex(const std::map<std::string, Bytes>& entryLists);

// ---- Node sections --------------------------------------------------------------------
// Offsets are in steps of the tile's node grid: x east from the tile's left
// edge, y south from its top edge. Strings are relative to the string base.
struct NodeRecordSpec {
  uint8_t type = 0;  // 0..13
  uint32_t x = 0, y = 0;
  int category = -1, value = -1;  // bytes when >= 0
  std::vector<uint32_t> strings;  // 1..4 offsets, the first absolute, the others too
  uint32_t identifier = 0;        // written in tiles of the deepest level only
};
// Counts of types 0..14 (type 14 always 0) with the records of each type.
Bytes NodeSection(const std::vector<NodeRecordSpec>& nodes, bool deepestLevel);

// ---- Area sections ------------------------------------------------------------------------------
// Types 0-9 are polygons (the closing point is not written), 10-14 lines;
// type 13 carries a border level byte. Points are in map units; the tile
// rectangle's west and north edges anchor the first point.
struct AreaRecordSpec {
  uint8_t type = 0;
  uint8_t borderLevel = 0;
  int64_t name = -1;  // relative to the tile's strings base; -1 unnamed
  std::vector<std::pair<int32_t, int32_t>> points;
  bool byteDeltas = false;  // one signed byte per delta (else signed short numbers)
  bool fan = true;          // polygons: no triangle list
  std::vector<uint16_t> triangles;  // 3 k indices when not a fan (k = 0 allowed)
};
// All areas of a tile of `level` in a map whose deepest level is `deepest`
// (deltas are shifted by deepest - 2 - level; only shift 0 is written).
Bytes AreaSection(const std::vector<AreaRecordSpec>& areas, int32_t tileWest, int32_t tileNorth, uint32_t level,
                  uint32_t deepest);

// ---- Upper-level street sections -------------------------------------------------------------
// Points are rounded to the level's grid (1 << shift map units, shift =
// deepest level - tile level) from the tile's west and north edges.
struct UpperStreetSpec {
  uint8_t roadClass = 0;
  std::vector<std::pair<int32_t, int32_t>> points;
  int64_t nameNumber = -1;  // (name offset << 1) | flag, relative to the string base; -1 unnamed
  uint8_t country = 0;      // written with a name
  bool style = false;
};
// decoded receives each record's points as the grid gives them back, in record order.
Bytes UpperStreetSection(const std::vector<UpperStreetSpec>& links, int32_t tileWest, int32_t tileNorth,
                         uint32_t shift,
                         std::vector<std::vector<std::pair<int32_t, int32_t>>>* decoded = nullptr);

// ---- Detailed street records ----------------------------------------------------------------
// A detailed link record as both the drawing and the routing readers take it
// (short header with a symmetric connection scheme, explicit attribute bytes,
// no per-direction values, no lists but the manoeuvre list).
// A conditional manoeuvre entry of a link record (turn restrictions): flags
// E (bit 6: second link present; bit 8, detail entries, is not written),
// first link value T1, second link value T2.
struct CdmEntry {
  uint16_t flags = 0;
  uint32_t first = 0;
  uint32_t second = 0;
};
// The scheme value of a record with the long header: any number of links at
// either end (1 to 270 each, together at most 60 for the readers).
constexpr uint8_t kLongHeader = 8;
struct StreetRecord {
  uint8_t scheme = 3;          // 0 (2 + 2 connections), 3 (1 + 1) or kLongHeader (endA, endB as they are)
  bool master = true;          // false: a slave of the last master before it
  // the master byte: bit 0 -> link flag 0x10 (a roundabout), bits 1-6 ->
  // link flags 0x40, 0x80, 0x0800-0x4000
  uint8_t masterByte = 0;
  uint16_t attributes = 0;     // bits 0-1 direction code, 0x0100 -> link flag 0x08, 0x8000 backward speed
  uint8_t kind = 0;            // road kind byte
  // >= 0: the upper-level link containing this one, its record number at the
  // finest upper level (20 bits): attribute bit 0x0800 and the three-byte
  // kind field (kind in bits 0-3, the parent above)
  int32_t parentLink = -1;
  uint32_t length = 0;         // metres
  // connected links of the first end (A, the first point) and of the last end
  // (B): link offsets, ascending within an end, written as running sums. An
  // end marked as reaching into neighbour tiles holds (offset << 4) | tile
  // nibble per link (bit 0 column + 1, bit 1 column - 1, bit 2 row + 1, bit 3
  // row - 1), each written whole.
  std::vector<uint32_t> endA, endB;
  bool neighbourA = false, neighbourB = false;
  std::vector<CdmEntry> cdm;         // attribute bit 2 when not empty (at most 30)
  uint8_t speedForward = 0, speedBackward = 0;
  std::vector<uint8_t> transitions;  // nibbles of the ends that carry them
  uint8_t posX = 0, posY = 0;        // a point near the link in 1/255 of the tile width
  // master geometry: all points G (own points first), in map units
  std::vector<std::pair<int32_t, int32_t>> points;
  uint32_t ownPoints = 0;  // 0: all points are the link's own
  int64_t nameNumber = -1;  // (name offset << 1) | flag, relative to the string base; -1 no name
  uint32_t adminNumber = 0;  // admin area offset << 1
  int32_t speedValue = -1;   // >= 0: the admin number is made odd and this value follows
                             // (forward km/h / 5 in bits 0-4, backward in bits 5-9)
  // slave
  uint32_t backOffset = 0, slaveStart = 0, slaveCount = 0;
  Bytes address;  // the address part (house numbers) when not empty
  // signposts (display bit 6): the sign text's offset relative to the string
  // base and the link reference of the link the sign points to (V bit 0
  // clear: link << 1 in the record's tile; set: the neighbour form)
  struct Sign {
    uint32_t text = 0;
    uint32_t link = 0;
  };
  std::vector<Sign> signs;
  // lanes of each travel direction (0 along the points, 1 against them):
  // the lane pattern and lane-figure pattern indexes (1-based, 0 none),
  // written as the direction values (display bit 0): the lane pattern, and
  // after a lane pattern that is not 0 the figure pattern
  uint32_t lanePatterns[2] = {0, 0};
  uint32_t laneFigures[2] = {0, 0};
  // lane connections (display bit 1, list L1): the link reference of the
  // link whose lanes lead into this one (the sign form) and the value
  // (lane-connection pattern index << 1 | 1 when that link is driven
  // against its points)
  struct LaneConnection {
    uint32_t link = 0;
    uint32_t value = 0;
  };
  std::vector<LaneConnection> lanes;
  // false for format versions up to 363 (version / 4 <= 90): no speeds,
  // transition nibbles or position bytes after the manoeuvres
  bool routingTail = true;
};
// Symbols the record's geometry needs (to build the table with).
void StreetSymbols(const StreetRecord& r, int32_t tileLeft, int32_t tileTop, Weights& weights);
// The record; addressAt receives the address part's offset in the record (or -1).
Bytes StreetRecordBytes(const StreetRecord& r, int32_t tileLeft, int32_t tileTop, const HuffTable& table,
                        int64_t* addressAt = nullptr);
// The K transition nibbles a record carries, as the readers count them.
uint32_t StreetTransitionCount(const StreetRecord& r);

// An upper-level link record (the routing data of an upper-level tile, one
// part of it): the same connection scheme as a detailed record, with link
// values that are record offsets in the part (running sums, restarting at
// each end and after a neighbour-tile entry), a composed-record offset
// relative to the part's composed base, and four position words.
struct UpperLevelRecord {
  uint32_t composedOffset = 0;
  bool composed = false;   // made of detailed links (head flag 0x80)
  bool continued = false;  // continued in the tile's next part (head flag 0x40)
  uint16_t attributes = 0;  // bits 0-1 direction code, 0x4000 ferry-like kind, 0x8000 backward speed
  // >= 0: the containing link on the next coarser upper level (record offset
  // there) and the position flags (0-15) of this link in it
  int32_t parentLink = -1;
  uint8_t relation = 0;
  uint32_t length = 0;  // metres
  std::vector<uint32_t> endA, endB;  // as StreetRecord's, values are record offsets
  bool neighbourA = false, neighbourB = false;
  std::vector<CdmEntry> cdm;
  uint8_t speedForward = 0, speedBackward = 0;
  // one nibble per connected link of each end the link can be left by
  std::vector<uint8_t> transitions;
  // first and last node: x, y in 1/65535 of the tile side plus 1000 units
  uint16_t first[2] = {0, 0}, last[2] = {0, 0};
  bool routingTail = true;  // false up to format 363
};
// The transition nibbles an upper-level record carries.
uint32_t UpperLevelTransitionCount(const UpperLevelRecord& r);
Bytes UpperLevelRecordBytes(const UpperLevelRecord& r);
// A composed record: the detailed links an upper-level link is made of, in
// path order, each by its tile below the upper-level tile (column and row
// offsets inside it) and its record offset there.
struct ComposedComponent {
  uint8_t column = 0, row = 0;
  uint32_t offset = 0;
};
Bytes ComposedRecordBytes(const std::vector<ComposedComponent>& components);

// The pieces of a polyline inside a rectangle (west, south, east, north;
// borders included), in the polyline's direction; cut points are rounded to
// whole map units, the same on both sides of a border.
std::vector<std::vector<std::pair<int32_t, int32_t>>> ClipToTile(const std::vector<std::pair<int32_t, int32_t>>& points,
                                                                 int32_t west, int32_t south, int32_t east,
                                                                 int32_t north);

// ---- Detailed street sections -------------------------------------------------------
// Placement of street records in the detailed tiles of a map: the pieces are
// joined where their own end points coincide (same tile or one of the eight
// neighbours), offsets settle over repeated encodings, and each tile gets its
// section (11 class counts, then the records). Used by the town and by the
// OpenStreetMap writer; the API stays as it is for other writers.
struct StreetPiece {
  uint32_t column = 0, row = 0;  // detailed tile
  uint32_t link = 0;             // the caller's link id: pieces of one link are joined first
  // the record's own fields (kind = road class 0..10, attributes, length,
  // speeds, position, points, name, address, master/slave range); the ends,
  // scheme, transitions, manoeuvres and back offset are filled here
  StreetRecord rec;
  std::vector<std::pair<int32_t, int32_t>> own;  // the piece's own points (its ends are matched)
  // ends join only where their keys are equal too (e.g. the node id of a
  // real junction, the link at cuts): two points that round to one map unit
  // stay apart, and so do two links cut at one point of a tile border
  int64_t endKeys[2] = {0, 0};
  // signposts pointing to other pieces (piece index, sign text offset
  // relative to the string base): the link references are filled here
  std::vector<std::pair<size_t, uint32_t>> signsTo;
  // lane connections naming other pieces (piece index, value as in
  // StreetRecord::LaneConnection): the link references are filled here
  std::vector<std::pair<size_t, uint32_t>> lanesTo;
};
// A manoeuvre entry: the from-record carries one entry naming the to-record
// (the flags given, first link = its offset + 1, in the nibble form when the
// from-record has an end across a tile border). Both in one tile or in
// neighbour tiles (then the from-record has an end across the border).
struct StreetRule {
  size_t from, to;  // piece indexes
  uint16_t flags = 0;
  // a manoeuvre of several links (flags 0x0040): the piece where it begins,
  // in the from-record's tile
  size_t first = SIZE_MAX;
};
struct DetailedGrid {
  int32_t west, south;  // the map rectangle's west and south edges (map units)
  uint32_t side;        // detailed tile side (map units)
};
struct DetailedSection {
  Bytes bytes;              // the detailed section: class counts, then the records
  uint32_t headerSize = 0;  // bytes of the class counts (the tile header's value at 65)
};
struct DetailedStreets {
  Bytes table;  // the geometry symbols' table (the map's route table block)
  std::map<std::pair<uint32_t, uint32_t>, DetailedSection> sections;  // (column, row) -> section
  std::vector<uint32_t> offsets;     // per piece: offset from its tile's first record
  std::vector<int64_t> addressAt;    // per piece: the address part's offset in the record, -1 none
  std::vector<std::vector<size_t>> joins[2];  // per end (0: first point) and piece: the pieces joined
};
// Pieces go in tile order of the caller's choice, road classes ascending
// within a tile. maxJoins 0: every record meeting an end is named (schemes 0
// and 3 where they fit, else the long header); maxJoins n > 0: at most n per
// end, schemes 0 and 3 only (an end with fewer repeats its last link).
// alsoTiles get a section even without records. turnNibble, when given,
// fills the transition nibbles: (piece, end left by, piece entered, records
// meeting there) -> the nibble (turn time in 2 s); without it they are 0.
typedef std::function<uint8_t(size_t, int, size_t, size_t)> TurnNibble;
DetailedStreets PlaceStreets(std::vector<StreetPiece>& pieces, const std::vector<StreetRule>& rules,
                             const DetailedGrid& grid, size_t maxJoins,
                             const std::vector<std::pair<uint32_t, uint32_t>>& alsoTiles = {},
                             const TurnNibble& turnNibble = nullptr);

// ---- Tiles and zones -------------------------------------------------------------
uint32_t MakeTileId(uint32_t column, uint32_t row, uint32_t level);
struct ZoneOf {
  uint32_t zone;   // zone tile id
  uint32_t index;  // index in the zone
  uint32_t tiles;  // tiles per zone
};
// The zone of a tile for a map of `levels` quadtree levels (> 5).
ZoneOf ZoneOfTile(uint32_t column, uint32_t row, uint32_t level, uint32_t levels);

enum SectionKind { kStrings = 0, kAreaOrBuildings, kRoads, kNodes, kAdmin, kDetailed, kSectionCount };
struct TileSpec {
  uint32_t column = 0, row = 0, level = 0;
  bool empty = false;
  uint32_t number = 0, linkBase = 0;
  Bytes sections[kSectionCount];
  bool present[kSectionCount] = {};
  uint32_t bases[kSectionCount] = {};
  uint32_t detailedHeaderSize = 0;  // written at header offset 65
  static TileSpec Of(uint32_t column, uint32_t row, uint32_t level, uint32_t number, bool empty);
};
// The tile block: the 73-byte header, then the sections in header order.
// offsets receives the section offsets inside the block.
Bytes TileRecord(const TileSpec& t, uint32_t offsets[kSectionCount] = nullptr);

// One zone file: the offset table padded to 512, then the records, each
// 512-aligned. recordOffsets receives where each record starts.
Bytes ZoneFile(uint32_t tilesPerZone, const std::vector<std::pair<uint32_t, Bytes>>& indexRecords,
               std::vector<uint32_t>* recordOffsets = nullptr);

// The tile records of a map sorted into zone files (zone id -> file);
// placed receives, per spec, where its record went.
struct PlacedTile {
  uint32_t id, zone, index, fileOffset, size;
  uint32_t offsets[kSectionCount];  // section offsets inside the record
};
std::map<uint32_t, Bytes> ZoneFiles(const std::vector<TileSpec>& specs, uint32_t levels,
                                    std::vector<PlacedTile>* placed = nullptr);

// The map file: flags and the blocks, in their fixed order.
struct MapFileBlocks {
  uint8_t flags = 0x4C;
  Bytes baseValues, decoder, lanes, mapInfo, mmd, routeHuffman, locHuffman, buildings, tileCountries;
};
Bytes MapFile(const MapFileBlocks& m);

// Writes R/Data/Temporary/Tiles/<id>_<ver>.map and the zone files
// <id>_<zone>.dat1, R/Data/Res/WWM.mmd, and creates R/Data/Maps. Returns the
// online data folder (ends with '/').
std::string WriteMapFolder(const std::string& root, uint32_t mapId, uint32_t version, const Bytes& mapFile,
                           const std::map<uint32_t, Bytes>& zoneFiles, const Bytes& worldMap);

// ---- Server maps list and region files ------------------------------------------------
struct ListEntry {
  uint32_t mapId = 0, version = 0;
  uint8_t kind = 0;
  std::u16string name;
  std::vector<std::pair<uint8_t, uint8_t>> countries;  // country number, attribute byte
  std::vector<uint8_t> codes;
};
// "MapsListBackup.txt": header word 0, entry count, the entries.
Bytes ServerMapsList(const std::vector<ListEntry>& entries);

struct RegionCountry {
  RegionCountry(uint8_t attribute_ = 0, uint8_t country_ = 0, uint32_t first_ = 0, uint32_t second_ = 0,
                uint32_t value24_ = 0, uint32_t compact_ = 0)
      : attribute(attribute_), country(country_), first(first_), second(second_), value24(value24_),
        compact(compact_) {}
  uint8_t attribute, country;
  uint32_t first, second, value24, compact;
  // the block's name (offset after the block end, -1 none), its extra byte,
  // small value and level names (offsets after the block end, -1 none)
  int32_t name = -1;
  bool hasExtra = false;
  uint8_t extra = 0, smallValue = 0;
  int32_t levels[5] = {-1, -1, -1, -1, -1};
  Bytes entries;  // after the header, inside the block
  Bytes strings;  // after the block end
};
// One part of a tile's upper-level data: its records and composed records.
struct LevelPart {
  uint32_t tile = 0;
  Bytes records, composed;
};
struct RegionSpec {
  uint32_t contentId = 77, mapId = 7, version = 100;
  Bytes mapFile;  // the embedded map file: flags byte and its nine blocks
  std::vector<uint8_t> countryList;
  std::vector<RegionCountry> countries;
  // level tile index, coarsest level last: per level (tile id, three values)
  std::vector<std::vector<std::pair<uint32_t, std::vector<uint32_t>>>> levels;
  // or (when not empty, `levels` empty) the parts per upper level (0 the
  // coarsest; its block is written last): per level the records (tile id, record base, composed
  // base, 0), then all parts' records, then all composed records; the bases
  // are positions in the file; parts of one tile stay in their order
  std::vector<std::vector<LevelPart>> partLevels;
  // zones: zone id -> (tiles per zone, index -> tile record)
  std::map<uint32_t, std::pair<uint32_t, std::map<uint32_t, Bytes>>> zones;
  // zones whose table is written as a bitmap of the stored tiles and their
  // offsets (the others: every tile's offset, 0 when not stored)
  std::set<uint32_t> bitmapZones;
  // the location section (header and sections) before the level tile index;
  // empty: the section's first word is 0 (no location data)
  Bytes locations;
};
struct RegionLayout {
  uint32_t mapBlock, countryList, countryDirectory, countryEnd, levelIndex, tileIndex;
  uint32_t locationStart = 0;  // header offset 76
  std::vector<uint32_t> countryBlocks;  // block starts (from the country directory)
  std::map<uint32_t, uint32_t> zoneTables;        // zone id -> position of its zone table
  std::map<uint64_t, uint32_t> recordPositions;   // zone id << 32 | index -> record position
};
// The region file "*.cmap": content header "TQ7" (type 3, second version 6,
// total size), the header fields 64..95 with their XOR at 96, the embedded
// map block, the country list, directory and blocks, the level tile index,
// the tile index of (zone id, zone table position) and full zone tables.
Bytes RegionFile(const RegionSpec& r, RegionLayout* layout = nullptr);

// ---- World-wide map ----------------------------------------------------------------------
struct WorldLand {
  uint8_t landClass;  // the land's country number
  std::vector<std::pair<int32_t, int32_t>> ring;  // map units, not closed
};
// A minimal "WWM.mmd" (version 250001): the 700-byte header and level-0
// lands of layer 3 (squares of 10 degrees over the world box, no names, no
// triangulations). squareOf receives the square of each land.
Bytes WorldMapFile(const std::vector<WorldLand>& lands, std::vector<uint32_t>* squareOf = nullptr);

// ---- Buildings ---------------------------------------------------------------------
// Compact 16-bit numbers (one tag bit): unsigned and two's complement.
void PutShortS(Bytes& b, int16_t v);
// The buildings section of the map file: the rectangle (four int32), then
// compact keys.
Bytes BuildingsSection(int32_t left, int32_t top, int32_t right, int32_t bottom, const std::vector<uint32_t>& keys);
struct OutlinePolygon {
  std::vector<std::pair<int32_t, int32_t>> points;  // map units
  uint16_t height = 0;                              // stored (unscaled)
  std::vector<uint16_t> roof;                       // point numbers, three per triangle
};
// An outline building record (body only), points relative to the dataset
// rectangle's left and top.
Bytes OutlineRecord(const std::vector<OutlinePolygon>& polygons, int32_t left, int32_t top);
struct LandmarkFace {
  std::vector<uint16_t> indices;
  int8_t normal[3] = {0, 0, 0};
  std::vector<std::pair<int32_t, int32_t>> uv;  // one pair per index
  uint16_t colour = 0;                          // 5-6-5
  uint8_t alpha = 0x7F;
};
struct LandmarkModel {
  int32_t dx = 0, dy = 0;  // from the dataset rectangle's left and top
  int32_t box[6] = {0, 0, 0, 0, 0, 0};  // min x, height, y, max x, height (stored), y; x and y from dx, dy
  std::vector<std::array<int32_t, 3>> vertices;  // x, height, y from dx, dy
  std::vector<LandmarkFace> faces;
  bool mask = false;
  uint16_t width = 0, height = 0;
  Bytes jpeg;
  Bytes maskBits;  // ceil(width * height / 8) bytes with the mask
  // the record's texture block starts this many bytes into the record body
  size_t textureAt = 0;
};
Bytes LandmarkRecord(LandmarkModel& model);
// One item of a tile buildings block: type (1 outline, 3 landmark) and body.
struct BuildingItemSpec {
  uint8_t type = 1;
  Bytes body;
};
// The tile buildings block: the item count, then per item the type byte, an
// unused compact number and the body. bodyAt receives where each body starts.
Bytes TileBuildingsBlock(const std::vector<BuildingItemSpec>& items, std::vector<size_t>* bodyAt = nullptr);
// A baseline JPEG of width x height RGB pixels (r, g, b per pixel).
Bytes JpegImage(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb, int quality = 95);

// ---- The synthetic town -----------------------------------------------------------
struct TownLink {
  uint32_t id;
  std::vector<std::pair<int32_t, int32_t>> points;  // map units
  std::u16string name;
  uint8_t roadClass;
  int oneWay;  // 0 both, 1 forward, 2 backward
  std::vector<uint32_t> tiles;  // detailed tiles the link touches
  bool tunnel = false;
  uint8_t speed = 0;
};
// Points, areas and rules of the town the writer records (the city and the
// POIs go to node sections, the admin area to the string tile's admin
// section; areas and rules are recorded only).
struct TownNode {
  uint8_t nodeClass;  // 11, 12: POIs; 0: the city
  std::pair<int32_t, int32_t> pos;
  std::u16string name;
};
struct TownArea {
  enum Kind { kPark, kLake, kRailway, kBorder, kAdmin } kind;
  std::vector<std::pair<int32_t, int32_t>> ring;
  std::u16string name;
};
struct TownRule {
  uint32_t fromLink, toLink;  // a turn restriction
  // where it is written: the detailed tile, the offsets (from the first
  // record) of the from-link's and to-link's records there
  uint32_t tile = 0, fromOffset = 0, toOffset = 0;
};
struct TownHouseNumbers {
  uint32_t link;
  uint32_t first, last;  // odd on the first side, even on the second
  Bytes address;         // the link record's address part (form B)
};
// A record joined at a street record's end: its detailed tile, link and offset.
struct TownJoin {
  uint32_t tile, link, offset;
  bool operator==(const TownJoin& o) const { return tile == o.tile && link == o.link && offset == o.offset; }
};
// One street record the writer put into a detailed tile.
struct TownStreet {
  uint32_t tile, link;
  uint8_t roadClass;
  bool master;
  uint32_t offset;    // from the tile's first link record
  uint32_t position;  // detailed section base + offset in the section
  int64_t addressPosition;  // same numbering, -1 without an address part
  std::vector<std::pair<int32_t, int32_t>> points;  // the link's own points in this tile
  uint32_t length;      // metres, as the connection tag carries it
  uint16_t attributes;  // the attribute word as written (direction code in bits 0-1)
  // the other records meeting at the first (A) and last (B) own point, in the
  // order written; an end without any connects to the record itself
  std::vector<TownJoin> joinsA, joinsB;
  uint8_t scheme = 3;
};
struct TownAreaRecord {
  uint32_t tile;
  uint8_t type;
  size_t area;  // index in Town::areas
};
struct TownNodeRecord {
  uint32_t tile;
  uint8_t type;
  std::pair<int32_t, int32_t> pos;  // as the grid of the tile gives it back
  uint32_t nameOffset;              // map numbering of the strings section
};
struct TownString {
  uint32_t tile;    // string tile id
  uint32_t offset;  // in the map numbering of the tile's strings section
  MapString text;
  Bytes encoded;  // the string as the tiles hold it
};
struct TownTile {
  uint32_t id, column, row, level, zone, index, fileOffset, size;
  bool empty;
  uint32_t offsets[kSectionCount];
  uint32_t bases[kSectionCount];
  bool present[kSectionCount];
};

struct TownOptions {
  uint32_t mapId = 7;
  uint32_t version = 100;
  bool zeroBases = false;       // every present section with base 0
  uint8_t flags = 0x4C;
  bool withLanes = true;
  bool withTileCountries = true;
  uint16_t builderVersion = 105;
  int32_t west = 1000000;  // map rectangle's west edge (map units)
  // the map's own world-map database (a world-map file's bytes); when not
  // empty it is written as the map file's block 0x20
  Bytes mmd;
  // the base values' format version; up to 363 the street records carry no
  // routing tail (and route calculation takes the bidirectional search)
  uint16_t formatVersion = 400;
  // the base values' most components of an upper-level link (the most
  // steps a road is followed towards that network, plus one)
  uint32_t upperLevelComponents = 0;
  // a location index of the town's names: the map's second decode tree is
  // its table, and the region file carries it in its location section
  bool locationIndex = false;
  // a buildings section (map file flag 0x10) and buildings blocks in the
  // detailed tiles: outline buildings on the street blocks of tile (42, 18),
  // a 16 x 16 textured landmark with a mask in tile (43, 18)
  bool buildings = false;
  // node sections written in place of a tile's own (tile id -> the
  // section's bytes as they are to be read, damaged ones too); the town's
  // node records of such a tile are left out of nodeRecords
  std::map<uint32_t, Bytes> nodeBlocks;
  // the kind byte of the map file's information block
  uint8_t mapKind = 3;
};

class Town {
 public:
  explicit Town(const TownOptions& o = TownOptions());
  ~Town();
  // Writes R/Data/Temporary/Tiles/<id>_<ver>.map and the zone files, and
  // creates R/Data/Maps. Returns the online data folder (ends with '/').
  std::string WriteTo(const std::string& root) const;
  // The world-wide map with the town's country as one land.
  Bytes WorldMap() const;
  // The town as one region file of the maps folder; at its country list
  // position the versioned map information record (countries 0x0E and 0x51,
  // the town's square as the outline of 0x51 at both levels). The header
  // value at 76 is the location section's start; the reserved value at 92 is
  // 0x22222222.
  Bytes Region(RegionLayout* layout = nullptr) const;
  // What Region writes, for tests to add to before RegionFile.
  RegionSpec RegionSpecOf() const;

  TownOptions options;
  BaseValues base;
  std::vector<Language> languages;
  std::vector<std::u16string> dictionary;
  std::vector<TownLink> links;
  std::vector<TownString> strings;
  std::vector<TownTile> tiles;
  std::vector<TownNode> nodes;
  std::vector<TownArea> areas;
  std::vector<TownRule> restrictions;
  std::vector<TownHouseNumbers> houseNumbers;
  std::vector<TownStreet> streets;       // detailed street records, per tile in record order
  std::vector<TownNodeRecord> nodeRecords;
  std::vector<TownAreaRecord> areaRecords;
  // upper-level street records of the string tile: (link id, points as decoded)
  std::vector<std::pair<uint32_t, std::vector<std::pair<int32_t, int32_t>>>> upperStreets;
  uint32_t adminTile = 0, adminOffset = 0;  // the admin record (offset relative to the section)
  Bytes adminRecord;
  // offsets of the admin section's further records: every level named
  // (4 and 3 alike: "0Town District"; 2: "Hauptstraße"/"Main Street"; 1:
  // "0Town"; 0: "0Park Lane"; country 2, type 9), and a bare one (no type
  // byte, no named level, country 0x51)
  std::vector<uint32_t> moreAdminOffsets;
  uint32_t masterLink = 0;
  std::vector<uint32_t> slaveLinks;
  TileCountries countries;
  MapFileBlocks blocks;
  Bytes mapFile;
  std::map<uint32_t, Bytes> zoneFiles;  // zone id -> file
  uint16_t maxEncoded = 0;
  uint32_t stringTile = 0;
  Bytes streetTable;  // the geometry symbols' table (the route table block)
  LocationIndex locations;  // with TownOptions::locationIndex: the names of the town's strings
  // with TownOptions::buildings: the dataset rectangle, the buildings block of
  // each detailed tile (tile id -> block) and the landmark as written
  int32_t buildingsRect[4] = {0, 0, 0, 0};
  std::map<uint32_t, Bytes> buildingBlocks;
  std::map<uint32_t, std::vector<std::vector<OutlinePolygon>>> outlines;
  LandmarkModel landmark;
  uint32_t landmarkTile = 0;
  size_t landmarkBodyAt = 0;  // in its tile's buildings block
  const TownTile* Tile(uint32_t id) const;
  const TownString* String(const std::u16string& mainText) const;
  static constexpr int32_t kWest = 1000000, kSouth = 4900000, kSide = 102400;
  int32_t west = kWest;
  static constexpr uint32_t kDetailSide = 1600;  // level 6 tile side

 private:
  void TownSections(std::vector<TileSpec>& specs, TileSpec& stringTile);
  void TownBuildings(std::vector<TileSpec>& specs, int32_t x0, int32_t y0);
};

}  // namespace mapwriter
