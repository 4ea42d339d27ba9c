// The writer's encoders checked against hand-worked bytes of the map formats
// (never against the engine's readers).
#include <gtest/gtest.h>

#include <set>

#include "MapWriter.h"

using namespace mapwriter;

TEST(MapWriterBytes, LanePatternsBlock) {
  Bytes b = LaneBlock({{1, 2}, {3}}, {{1, 3}}, {});
  Bytes want = {2, 0, 0, 0, 0x01, 0x02, 0x00, 0x03, 0x00, 1, 0, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(want, b);
}

TEST(MapWriterBytes, ExtensionRecords) {
  ExtRecord r;
  r.index = 30;
  r.mask = 0x03;
  r.values = {1, 2};
  EXPECT_EQ(26u, SerializeExt(r).size());  // 1 + 16 + 1 + 8

  BaseValues bv;
  bv.SetExt(3, 0, 0x00012345);
  ASSERT_EQ(1u, bv.ext.size());
  Bytes e = SerializeExt(bv.ext[0]);
  ASSERT_EQ(22u, e.size());
  EXPECT_EQ(3, e[0]);
  EXPECT_EQ(0x01, e[17]);
  EXPECT_EQ((Bytes{0x45, 0x23, 0x01, 0x00}), Bytes(e.begin() + 18, e.end()));
  // a second slot of the same group joins the record in bit order
  bv.SetExt(3, 2, 7);
  bv.SetExt(3, 1, 9);
  EXPECT_EQ(0x07, bv.ext[0].mask);
  EXPECT_EQ((std::vector<uint32_t>{0x12345, 9, 7}), bv.ext[0].values);
}

TEST(MapWriterBytes, BaseValuesLayout) {
  BaseValues bv;  // no extension records, no lane records, 6 levels
  size_t checkAt = 0;
  Bytes b = bv.Serialize(&checkAt);
  EXPECT_EQ(394u, b.size());
  EXPECT_EQ(393u, checkAt);
  uint8_t x = 0;
  for (size_t i = 8; i < 393; ++i) x ^= b[i];
  EXPECT_EQ(x, b[393]);
  // the fixed degrees: 10.0 -> 1e12 as a signed 64-bit integer
  bv.refLongitude = 10.0;
  Bytes c = bv.Serialize();
  EXPECT_EQ((Bytes{0x00, 0x10, 0xA5, 0xD4, 0xE8, 0x00, 0x00, 0x00}), Bytes(c.begin() + 8, c.begin() + 16));
}

TEST(MapWriterBytes, TileCountries) {
  EXPECT_EQ((Bytes{0x81, 0x02}), EncodeCountryString({'a', 'b', 'c'}, {'c', 'b'}));
  EXPECT_EQ((Bytes{5, 2, 7, 4, 8}), EncodeCountryEntries({{2, 2}, {4, 2}}, {7, 8}));
}

TEST(MapWriterBytes, TileIdsAndZones) {
  EXPECT_EQ(0x943u, MakeTileId(3, 5, 2));
  EXPECT_EQ(0x80000000u, MakeTileId(0, 0, 12));
  EXPECT_EQ(0x80u, MakeTileId(0, 0, 0));
  // a zone of levels 0..2: 16 tiles of level 2, then 4 of level 1, then the root
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) {
      ZoneOf z = ZoneOfTile(x, y, 2, 6);
      EXPECT_EQ(y * 4 + x, z.index);
      EXPECT_EQ(0x80u, z.zone);
      EXPECT_EQ(21u, z.tiles);
    }
  EXPECT_EQ(16u, ZoneOfTile(0, 0, 1, 6).index);
  EXPECT_EQ(19u, ZoneOfTile(1, 1, 1, 6).index);
  EXPECT_EQ(20u, ZoneOfTile(0, 0, 0, 6).index);
  // levels 3..5 group under their level-3 ancestor; level 6 tiles are zones alone
  ZoneOf z5 = ZoneOfTile(21, 9, 5, 6);
  EXPECT_EQ(MakeTileId(5, 2, 3), z5.zone);
  EXPECT_EQ((9u & 3) * 4 + (21u & 3), z5.index);
  ZoneOf z6 = ZoneOfTile(42, 18, 6, 6);
  EXPECT_EQ(MakeTileId(42, 18, 6), z6.zone);
  EXPECT_EQ(0u, z6.index);
  EXPECT_EQ(1u, z6.tiles);
}

TEST(MapWriterBytes, CompactNumbers) {
  struct Case {
    uint32_t v;
    Bytes want;
  } cases[] = {{0, {0x00}}, {63, {0xFC}}, {64, {0x01, 0x01}}, {16383, {0xFD, 0xFF}}, {16384, {0x02, 0x00, 0x01}}};
  for (auto& c : cases) {
    Bytes b;
    PutCompactU(b, c.v);
    EXPECT_EQ(c.want, b) << c.v;
  }
  Bytes over;
  EXPECT_EQ(-1, PutCompactU(over, 1u << 30));
  Bytes s;
  PutCompactS(s, -1);
  EXPECT_EQ((Bytes{0xFC}), s);
  Bytes sh;
  PutShort(sh, 127);
  PutShort(sh, 128);
  EXPECT_EQ((Bytes{0xFE, 0x01, 0x01}), sh);
  Bytes v;
  PutVarint(v, 300);
  EXPECT_EQ((Bytes{0xAC, 0x02}), v);
}

TEST(MapWriterBytes, PolygonRing) {
  // a ring of three points: the first absolute, then differences
  Bytes b;
  PutCompactU(b, 3);
  for (int32_t v : {100, 200, 10, 0, 0, -5}) PutCompactSM(b, v);
  EXPECT_EQ((Bytes{0x0C, 0x21, 0x03, 0x41, 0x06, 0x50, 0x00, 0x00, 0x2C}), b);
}

TEST(MapWriterBytes, HuffmanTables) {
  EXPECT_EQ((Bytes{0, 0, 1, 0, 0x41, 0}), HuffTable(Weights{{0x41, 1}}).Serialize());
  EXPECT_EQ((Bytes{1, 0, 2, 0, 1, 0, 2, 0, 0x41, 0, 0x42, 0}), HuffTable(Weights{{0x41, 1}, {0x42, 2}}).Serialize());
  EXPECT_EQ((Bytes{2, 0, 3, 0, 2, 0, 1, 0, 2, 0, 3, 0, 0x43, 0, 0x41, 0, 0x42, 0}),
            HuffTable(Weights{{0x41, 1}, {0x42, 1}, {0x43, 2}}).Serialize());
}

TEST(MapWriterBytes, EncodedString) {
  // one language, no alternative names, no dictionary: the flag bits, then
  // D = 0 and the characters a (1,0), b (1,1) and the end (0)
  StringCodec codec({Language{"eng", "USA", "Latn", 0, u"English", u"English", false}}, {}, 0);
  MapString s{NameEntry{u"ab", 0, u""}, {}, false};
  codec.Register(s);
  codec.Finish();
  EXPECT_EQ((Bytes{0x68}), codec.Encode(s));
  EXPECT_EQ(1, codec.DictBits());
}

TEST(MapWriterBytes, TileRecordsAndZoneFiles) {
  TileSpec empty;
  empty.column = 3;
  empty.row = 5;
  empty.level = 2;
  empty.empty = true;
  EXPECT_EQ((Bytes{9, 0, 0, 0, 3, 0, 5, 0, 2}), TileRecord(empty));

  TileSpec t;
  t.column = 1;
  t.level = 1;
  t.present[kRoads] = true;
  t.sections[kRoads] = Bytes(10, 0xAA);
  t.bases[kRoads] = 0x5000;
  uint32_t off[kSectionCount];
  Bytes r = TileRecord(t, off);
  ASSERT_EQ(83u, r.size());
  EXPECT_EQ(83u, GetU32(r, 0));
  // sections touch: absent ones take the next offset and no base
  EXPECT_EQ(73u, GetU32(r, 17));
  EXPECT_EQ(0xFFFFFFFFu, GetU32(r, 21));
  EXPECT_EQ(73u, GetU32(r, 33));
  EXPECT_EQ(0x5000u, GetU32(r, 37));
  EXPECT_EQ(83u, GetU32(r, 41));
  EXPECT_EQ(83u, GetU32(r, 57));

  std::vector<uint32_t> at;
  Bytes z = ZoneFile(21, {{20, r}, {3, TileRecord(empty)}}, &at);
  ASSERT_EQ(3u * 512, z.size());
  EXPECT_EQ((std::vector<uint32_t>{512, 1024}), at);
  EXPECT_EQ(512u, GetU32(z, 80));
  EXPECT_EQ(1024u, GetU32(z, 12));
  EXPECT_EQ(0u, GetU32(z, 0));
}

TEST(MapWriterBytes, MapFileBlockOrder) {
  MapFileBlocks m;
  m.flags = 0x04 | 0x08;
  m.baseValues = {1};
  m.decoder = {2, 2};
  m.routeHuffman = {6};
  m.locHuffman = {7};
  m.tileCountries = {9};
  m.mapInfo = {4};  // not announced: not written
  Bytes f = MapFile(m);
  Bytes want = {0x0C, 1, 0, 0, 0, 1, 2, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1, 0, 0, 0, 6, 1, 0, 0, 0, 7, 1, 0, 0, 0, 9};
  EXPECT_EQ(want, f);
}

TEST(MapWriterTown, DeterministicAndConsistent) {
  Town a, b;
  EXPECT_EQ(a.mapFile, b.mapFile);
  EXPECT_EQ(a.zoneFiles, b.zoneFiles);
  // every tile record sits where its zone table says, with its own identity
  for (auto& t : a.tiles) {
    const Bytes& z = a.zoneFiles.at(t.zone);
    ASSERT_EQ(t.fileOffset, GetU32(z, t.index * 4));
    EXPECT_EQ(t.empty ? 9u : t.size, GetU32(z, t.fileOffset));
    EXPECT_EQ(t.column, uint32_t(z[t.fileOffset + 4] | z[t.fileOffset + 5] << 8));
  }
  // links cross the borders of the 2 x 2 detailed tiles
  size_t crossing = 0;
  for (auto& l : a.links) crossing += l.tiles.size() > 1;
  EXPECT_GT(crossing, 10u);
  EXPECT_EQ(2u, a.links.front().tiles.size());
  ASSERT_NE(nullptr, a.countries.Lookup(6, 43, 18));
  EXPECT_EQ(2u, a.countries.Lookup(6, 43, 18)->size());
  EXPECT_EQ(nullptr, a.countries.Lookup(6, 0, 0));
}

TEST(MapWriterBytes, ServerMapsList) {
  ListEntry e;
  e.mapId = 7;
  e.version = 100;
  e.kind = 3;
  e.name = u"Ab";
  e.countries = {{0x51, 2}};
  e.codes = {9};
  Bytes b = ServerMapsList({e});
  ASSERT_EQ(8u + 21 + 4 + 2 + 1, b.size());
  Bytes want = {0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 100, 0, 0, 0, 3, 2, 0, 0, 0, 'A', 0, 'b', 0,
                1, 0, 0, 0, 0x51, 2, 1, 0, 0, 0, 9};
  EXPECT_EQ(want, b);
}

TEST(MapWriterBytes, RegionFileOfTheTown) {
  Town town;
  RegionLayout lay;
  Bytes r = town.Region(&lay);
  // content header
  EXPECT_EQ((Bytes{'T', 'Q', '7', 3, 0, 0, 0}), Bytes(r.begin(), r.begin() + 7));
  EXPECT_EQ(6, r[17] | r[18] << 8);
  uint64_t total = 0;
  for (int i = 0; i < 8; ++i) total |= uint64_t(r[19 + i]) << (8 * i);
  EXPECT_EQ(r.size(), total);
  uint8_t x = 0;
  for (int i = 64; i < 96; ++i) x ^= r[i];
  EXPECT_EQ(x, r[96]);
  EXPECT_EQ(7u, GetU32(r, 68));
  EXPECT_EQ(lay.tileIndex, GetU32(r, 64) + 68);
  // the embedded map block gives back a map file with all nine blocks: the
  // flag, then the S - 2 bytes after the block's 7-byte head
  uint32_t s = GetU32(r, 108);
  Bytes map;
  map.push_back(r[107]);
  map.insert(map.end(), r.begin() + 114, r.begin() + 114 + s - 2);
  MapFileBlocks all = town.blocks;
  all.flags = 0x7C;
  EXPECT_EQ(MapFile(all), map);
  EXPECT_EQ(0x7C, r[107]);
  // nine blocks from 114, then the country list
  size_t at = 114;
  for (int k = 0; k < 9; ++k) at += 4 + GetU32(r, at);
  EXPECT_EQ(lay.countryList, at);
  // country directory: two blocks, the second starting where the first ends
  uint32_t d = GetU32(r, 84);
  ASSERT_EQ(2, r[d]);
  EXPECT_EQ(0u, GetU32(r, d + 1));
  EXPECT_EQ(GetU32(r, d + 5), GetU32(r, d + 9));
  EXPECT_EQ(0x51, r[d + 1 + 16 + GetU32(r, d + 9) + 9]);
  // tile index -> zone tables -> records with their own identity
  uint32_t zones = GetU32(r, lay.tileIndex);
  EXPECT_EQ(town.zoneFiles.size(), zones);
  for (uint32_t i = 0; i < zones; ++i) {
    uint32_t zone = GetU32(r, lay.tileIndex + 4 + 8 * i), table = GetU32(r, lay.tileIndex + 8 + 8 * i);
    ASSERT_EQ(1, r[table]);
    for (auto& t : town.tiles) {
      if (t.zone != zone) continue;
      uint32_t rec = GetU32(r, table + 1 + 4 * t.index);
      EXPECT_EQ(t.column, uint32_t(r[rec + 4] | r[rec + 5] << 8));
      EXPECT_EQ(t.level, r[rec + 8]);
    }
  }
  // the level tile index: one level of the level-5 tiles
  uint32_t l = GetU32(r, 80);
  ASSERT_EQ(1, r[l]);
  EXPECT_EQ(1u, GetU32(r, l + 13));
  EXPECT_EQ(MakeTileId(21, 9, 5), GetU32(r, l + 17));
}

TEST(MapWriterBytes, WorldMapWithOneLand) {
  // a triangle in the square of column 18, row 9 (origin 0, 0)
  WorldLand land{0x51, {{100, 200}, {110, 200}, {110, 195}}};
  std::vector<uint32_t> squares;
  Bytes f = WorldMapFile({land}, &squares);
  ASSERT_EQ(1u, squares.size());
  EXPECT_EQ(9u * 36 + 18, squares[0]);
  EXPECT_EQ(250001u, GetU32(f, 0));
  EXPECT_EQ(648u, GetU32(f, 4));                 // level-0 squares
  EXPECT_EQ(1000000u, GetU32(f, 4 + 4 * 3));     // level-0 side
  EXPECT_EQ(uint32_t(-18000000), GetU32(f, 4 + 4 * 6));
  uint32_t bitmap = GetU32(f, 4 + 4 * 35), table = GetU32(f, 4 + 4 * 26), data = GetU32(f, 4 + 4 * 17);
  EXPECT_EQ(81u, GetU32(f, 4 + 4 * 37));
  EXPECT_EQ(1u << (342 & 7), f[bitmap + (342 >> 3)]);
  EXPECT_EQ(1u, GetU32(f, 4 + 4 * 27));
  EXPECT_EQ(0, f[table]);  // mode 0: one byte per square
  // class, head (4 points with the closing one: 4 << 4 = 64, unshifted in
  // one byte), first point 100, 200 square-relative, then (+10, 0), (0, -5)
  Bytes want = {0x51, 0x40, 0x91, 0x01, 0x21, 0x03, 0x50, 0x00, 0x00, 0x2C};
  EXPECT_EQ(want.size(), f[table + 1]);
  EXPECT_EQ(want, Bytes(f.begin() + data, f.end()));
}

TEST(MapWriterBytes, AddressParts) {
  // first side, scheme 1, start 2 and step 3 as tagged numbers: odd 5 .. 11
  AddressSide odd{2, 3, 1, false, -1};
  EXPECT_EQ((Bytes{0x04, 0x08, 0x0C}), AddressFormA(odd, true, kAddrTagged));
  EXPECT_EQ(std::make_pair(5u, 11u), AddressNumbers(odd));
  // scheme 3 in one nibble byte: start 5, step 2, all numbers 5 .. 7
  AddressSide all{5, 2, 3, false, -1};
  EXPECT_EQ((Bytes{0x4C, 0x52}), AddressFormA(all, true, kAddrNibble));
  EXPECT_EQ(std::make_pair(5u, 7u), AddressNumbers(all));
  // the second side, scheme 2: start 1, step 2, even 2 .. 6
  AddressSide even{1, 2, 2, false, -1};
  EXPECT_EQ((Bytes{0x08, 0x04, 0x08}), AddressFormA(even, false, kAddrTagged));
  EXPECT_EQ(std::make_pair(2u, 6u), AddressNumbers(even));
  // both sides: nibble starts (0 and 1), steps 19 too large for nibbles
  AddressSide a{0, 19, 1, false, -1}, b{1, 19, 2, false, -1};
  EXPECT_EQ((Bytes{0x41, 0x01, 0x4C, 0x4C}), AddressFormB(a, b, false, true, true));
  EXPECT_EQ(std::make_pair(1u, 39u), AddressNumbers(a));
  EXPECT_EQ(std::make_pair(2u, 40u), AddressNumbers(b));
  AddressSide down{2, 3, 1, true, 7};
  EXPECT_EQ(std::make_pair(11u, 5u), AddressNumbers(down));
  EXPECT_EQ((Bytes{0x34, 0x1C, 0x08, 0x0C}), AddressFormA(down, true, kAddrTagged));
}

TEST(MapWriterBytes, LinkHeaders) {
  // count1 15 with the extension byte 5 (count1 = 20), count2 = 3
  EXPECT_EQ((Bytes{0xC7, 0x03, 0x05}), LinkHeaderLong(20, 3, 0));
  // both extended: count1's byte first
  EXPECT_EQ((Bytes{0xDF, 0x03, 0x00, 0x02}), LinkHeaderLong(15, 17, 0));
  EXPECT_EQ((Bytes{0x4B, 0x40}), LinkHeaderLong(1, 5, 0x40));
  EXPECT_EQ((Bytes{0x0A}), LinkHeaderShort(5, 0));
  EXPECT_EQ((Bytes{0x3E}), LinkHeaderShort(7, 0x30));
}

TEST(MapWriterBytes, AdminRecords) {
  // name 5 with type byte 3 (H = 11), country 0x51, level mask 0b101 with one
  // parent (level 0) at 70: own level 2
  AdminRecordSpec a{5, 3, 0x51, 0x05, {70}};
  EXPECT_EQ((Bytes{0x2C, 0x03, 0x51, 0x29, 0x19, 0x01}), AdminRecord(a));
  // level 4 alone, no type byte: H = 64 takes two bytes, no parents
  AdminRecordSpec top{0x20, -1, 7, 0x10, {}};
  EXPECT_EQ((Bytes{0x01, 0x01, 0x07, 0x80}), AdminRecord(top));
  // the parent count must follow the mask
  top.parentOffsets = {1};
  EXPECT_THROW(AdminRecord(top), std::runtime_error);
}

TEST(MapWriterBytes, NodeSections) {
  // a deepest-level POI of type 11: x 10 with category 0x20, y 3, one string
  // at 7, identifier 5 (stored doubled: no extra numbers)
  NodeRecordSpec poi{11, 10, 3, 0x20, -1, {7}, 5};
  Bytes want(11, 0);
  PutBytes(want, Bytes{0x02, 0x2A, 0x0C, 0x20, 0x70, 0x14, 0, 0, 0});
  EXPECT_EQ(want, NodeSection({poi}, true));
  // an upper-level place: x 200 needs two bytes, a value byte, two strings, no identifier
  NodeRecordSpec city;
  city.x = 200;
  city.y = 1;
  city.value = 9;
  city.strings = {4, 300};
  Bytes up = {0x02, 0x21, 0x03, 0x06, 0x09, 0x44, 0xB1, 0x04};
  up.insert(up.end(), 14, 0);
  EXPECT_EQ(up, NodeSection({city}, false));
  NodeRecordSpec last;
  last.type = 14;
  last.strings = {1};
  EXPECT_THROW(NodeSection({last}, true), std::runtime_error);
}

TEST(MapWriterBytes, DetailedStreetRecords) {
  // symbols 0 (bit 0) and 2 (bit 1)
  HuffTable table(Weights{{0, 1}, {2, 2}});
  ASSERT_EQ((Bytes{1, 0, 2, 0, 1, 0, 2, 0, 0, 0, 2, 0}), table.Serialize());
  // a master of scheme 3 (one link at each end, the record itself), one-way,
  // kind 5, 1 m, speed 50; points (left, top) -> (left + 1, top), no name:
  // bits e r f = 000, count 0, x 0, y 0, dx 2 (+1), dy 0, admin area 0
  StreetRecord m;
  m.attributes = 0x0001;
  m.kind = 5;
  m.length = 1;
  m.endA = m.endB = {0};
  m.speedForward = 50;
  m.points = {{1000, 2000}, {1001, 2000}};
  int64_t addr = 0;
  EXPECT_EQ((Bytes{0x86, 0x00, 0x01, 0x00, 0x05, 0x10, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x40, 0x00}),
            StreetRecordBytes(m, 1000, 2000, table, &addr));
  EXPECT_EQ(-1, addr);
  // a slave 14 bytes after its master, taking points 3..4: S = 2 << 8, from a
  // one-symbol table (no bits)
  StreetRecord s;
  s.master = false;
  s.kind = 5;
  s.length = 1;
  s.endA = s.endB = {0};
  s.backOffset = 14;
  s.slaveStart = 3;
  s.slaveCount = 2;
  HuffTable one(Weights{{0x200, 1}});
  EXPECT_EQ((Bytes{0x06, 0x00, 0x00, 0x00, 0x05, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38}),
            StreetRecordBytes(s, 0, 0, one));
  // with an address part (flag 0x10), placed last
  m.address = {0x04, 0x08, 0x0C};
  Bytes withAddr = StreetRecordBytes(m, 1000, 2000, table, &addr);
  EXPECT_EQ(0x10, withAddr[1]);
  ASSERT_EQ(14, addr);
  EXPECT_EQ(m.address, Bytes(withAddr.begin() + 14, withAddr.end()));
}

TEST(MapWriterBytes, StreetConnectionsAndTransitions) {
  // scheme 0: two links at each end, given as ascending differences; the
  // transition nibbles of the ends a direction code leaves open, low nibble first
  struct Case {
    uint16_t dir;
    uint32_t nibbles;
  } cases[] = {{0, 4}, {1, 2}, {2, 2}, {3, 4}};
  for (auto& c : cases) {
    StreetRecord r;
    r.scheme = 0;
    r.attributes = c.dir;
    EXPECT_EQ(c.nibbles, StreetTransitionCount(r)) << c.dir;
  }
  StreetRecord r;
  r.scheme = 0;
  r.endA = {3, 7};
  r.endB = {70, 70};
  r.transitions = {1, 2, 3, 4};
  r.points = {{0, 0}, {0, -2}};
  HuffTable t(Weights{{0, 1}, {5, 1}});  // dy -2: code 5
  Bytes b = StreetRecordBytes(r, 0, 0, t);
  EXPECT_EQ((Bytes{0x0C, 0x10, 0x19, 0x01, 0x00, 0x00, 0x21, 0x43}), Bytes(b.begin() + 6, b.begin() + 14));
  // descending connections, schemes whose ends the readers count apart, and
  // lists are refused
  r.endA = {7, 3};
  EXPECT_THROW(StreetRecordBytes(r, 0, 0, t), std::runtime_error);
  r.endA = {3, 7};
  r.scheme = 1;
  EXPECT_THROW(StreetRecordBytes(r, 0, 0, t), std::runtime_error);
}

// n bytes of a tile section at a position in the section's numbering
static Bytes SectionBytes(const Town& town, const TownTile& t, int kind, uint32_t position, size_t n) {
  const Bytes& z = town.zoneFiles.at(t.zone);
  size_t at = t.fileOffset + t.offsets[kind] + (position - t.bases[kind]);
  return Bytes(z.begin() + long(at), z.begin() + long(at + n));
}

TEST(MapWriterBytes, StreetJunctions) {
  HuffTable table(Weights{{0, 1}, {2, 2}});
  // the one-way master of above, its first end unjoined (the record itself at
  // offset 0), its last end meeting the record at offset 14 of the same tile
  StreetRecord m;
  m.attributes = 0x0001;
  m.kind = 5;
  m.length = 1;
  m.endA = {0};
  m.endB = {14};
  m.speedForward = 50;
  m.points = {{1000, 2000}, {1001, 2000}};
  EXPECT_EQ((Bytes{0x86, 0x00, 0x01, 0x00, 0x05, 0x10, 0x00, 0x38, 0x32, 0x00, 0x00, 0x00, 0x40, 0x00}),
            StreetRecordBytes(m, 1000, 2000, table));
  // the last end meeting the record at offset 5 of the tile one column east:
  // tag 1 << 2 | 2 = 6, value 5 << 4 | 1 = 81 -> compact 45 01
  m.endB = {5 << 4 | 1};
  m.neighbourB = true;
  EXPECT_EQ((Bytes{0x86, 0x00, 0x01, 0x00, 0x05, 0x18, 0x00, 0x45, 0x01, 0x32, 0x00, 0x00, 0x00, 0x40, 0x00}),
            StreetRecordBytes(m, 1000, 2000, table));
  // two links at a neighbour-tile end are each written whole (no running sum):
  // 36 (offset 2, row + 1) and 48 (offset 3, same tile) -> 90 C0, not 90 30
  StreetRecord r;
  r.scheme = 0;
  r.endA = {36, 48};
  r.neighbourA = true;
  r.endB = {70, 70};
  r.transitions = {0, 0, 0, 0};
  r.points = {{0, 0}, {1, 0}};
  Bytes b = StreetRecordBytes(r, 0, 0, table);
  EXPECT_EQ((Bytes{0x04, 0x90, 0xC0, 0x19, 0x01, 0x00}), Bytes(b.begin() + 5, b.begin() + 11));
}

TEST(MapWriterTown, StreetEndsJoinAtSharedPoints) {
  Town town;
  const int32_t x0 = Town::kWest + 68000, y0 = 4929600;
  auto find = [&](uint32_t tile, uint32_t offset) {
    return std::find_if(town.streets.begin(), town.streets.end(),
                        [&](const TownStreet& s) { return s.tile == tile && s.offset == offset; });
  };
  auto onBorder = [&](const std::pair<int32_t, int32_t>& p) {
    return (p.first - Town::kWest) % int32_t(Town::kDetailSide) == 0 ||
           (p.second - Town::kSouth) % int32_t(Town::kDetailSide) == 0;
  };
  int across = 0, within = 0;
  for (auto& s : town.streets) {
    for (int e = 0; e < 2; ++e) {
      auto end = e ? s.points.back() : s.points.front();
      const auto& js = e ? s.joinsB : s.joinsA;
      EXPECT_LE(js.size(), s.scheme == 0 ? 2u : 1u);
      // a piece cut at a tile border goes on in the neighbour tile
      if (onBorder(end)) {
        EXPECT_TRUE(std::any_of(js.begin(), js.end(), [&](const TownJoin& j) { return j.tile != s.tile; }))
            << s.link << " end " << e;
      }
      for (auto& j : js) {
        auto o = find(j.tile, j.offset);
        ASSERT_NE(town.streets.end(), o);
        EXPECT_EQ(o->link, j.link);
        // the other record has an end here and names this record back
        ASSERT_TRUE(o->points.front() == end || o->points.back() == end) << s.link << " / " << o->link;
        const auto& back = o->points.front() == end ? o->joinsA : o->joinsB;
        EXPECT_NE(back.end(), std::find(back.begin(), back.end(), TownJoin{s.tile, s.link, s.offset}));
        (j.tile == s.tile ? within : across)++;
      }
    }
  }
  EXPECT_GT(across, 0);
  EXPECT_GT(within, 0);
  // the south-west corner: street 1 starts where avenue 1 starts
  const TownStreet* street1 = nullptr;
  for (auto& s : town.streets)
    if (s.link == town.links[0].id && s.points.front() == std::make_pair(x0, y0)) street1 = &s;
  ASSERT_NE(nullptr, street1);
  ASSERT_EQ(1u, street1->joinsA.size());
  EXPECT_EQ(town.links[1].id, street1->joinsA[0].link);
  EXPECT_EQ(street1->tile, street1->joinsA[0].tile);
  // street 1 crosses into the next column: its last end in tile (42, 18) names
  // its piece in (43, 18) as (offset << 4) | 1, the tag carrying bit 1
  EXPECT_EQ(MakeTileId(42, 18, 6), street1->tile);
  ASSERT_EQ(1u, street1->joinsB.size());
  const TownJoin& next = street1->joinsB[0];
  EXPECT_EQ(MakeTileId(43, 18, 6), next.tile);
  EXPECT_EQ(town.links[0].id, next.link);
  const TownTile* t = town.Tile(street1->tile);
  ASSERT_NE(nullptr, t);
  Bytes rec = SectionBytes(town, *t, kDetailed, street1->position, 16);
  Bytes want;
  PutCompactU(want, street1->length << 2 | 2);
  PutCompactU(want, street1->joinsA[0].offset);
  PutCompactU(want, next.offset << 4 | 1);
  EXPECT_EQ(want, Bytes(rec.begin() + 5, rec.begin() + 5 + long(want.size())));
  // the roundabout: each piece ends where the next one starts
  for (int q = 0; q < 4; ++q) {
    uint32_t id = town.links[41 + q].id, nextId = town.links[41 + (q + 1) % 4].id;
    auto s = std::find_if(town.streets.begin(), town.streets.end(), [&](const TownStreet& x) { return x.link == id; });
    ASSERT_NE(town.streets.end(), s);
    ASSERT_EQ(1u, s->joinsB.size());
    EXPECT_EQ(nextId, s->joinsB[0].link);
  }
}

TEST(MapWriterBytes, StreetLongSymbols) {
  // a name number of 15 bits or more takes two symbols: ((v & 0x3FFF) << 1) | 1, then v >> 14
  StreetRecord r;
  r.points = {{0, 0}, {1, 0}};
  r.nameNumber = 0x8000;
  Weights w;
  StreetSymbols(r, 0, 0, w);
  EXPECT_EQ((Weights{{0, 5}, {1, 1}, {2, 2}}), w);
  r.nameNumber = 0x1FFFFFF;
  EXPECT_NO_THROW(StreetSymbols(r, 0, 0, w));
  r.nameNumber = 0x2000000;
  EXPECT_THROW(StreetSymbols(r, 0, 0, w), std::runtime_error);
}

TEST(MapWriterTown, StreetNodeAndAdminSections) {
  Town town;
  auto sectionAt = [&](const TownTile& t, int kind, uint32_t position, size_t n) {
    return SectionBytes(town, t, kind, position, n);
  };
  // the admin record sits at the start of the string tile's admin section
  const TownTile* st = town.Tile(town.stringTile);
  ASSERT_NE(nullptr, st);
  ASSERT_TRUE(st->present[kAdmin]);
  EXPECT_EQ(town.adminRecord, sectionAt(*st, kAdmin, st->bases[kAdmin], town.adminRecord.size()));
  // after H (its length in the low two bits) and the type byte: country and
  // one parent under a level-2 area
  size_t h = (town.adminRecord[0] & 3u) + 1;
  ASSERT_LT(h + 2, town.adminRecord.size());
  EXPECT_EQ(0x03, town.adminRecord[h]);
  EXPECT_EQ(0x51, town.adminRecord[h + 1]);
  EXPECT_EQ(0x29, town.adminRecord[h + 2]);
  // park, lake, railway and border in the string tile's area section
  ASSERT_TRUE(st->present[kAreaOrBuildings]);
  ASSERT_EQ(4u, town.areaRecords.size());
  EXPECT_EQ(6, town.areaRecords[0].type);
  EXPECT_EQ(13, town.areaRecords[3].type);
  // the motorway (class 0, on the 4-unit grid of level 4), the class-1 lane and the ring road as upper-level streets
  ASSERT_TRUE(st->present[kRoads]);
  ASSERT_EQ(3u, town.upperStreets.size());
  const TownLink& motorway = *std::find_if(town.links.begin(), town.links.end(), [](const TownLink& l) { return l.roadClass == 0; });
  EXPECT_EQ(motorway.id, town.upperStreets[0].first);
  EXPECT_EQ(motorway.points, town.upperStreets[0].second);
  // nodes: the city in the string tile, each POI in its detailed tile, then
  // one place of each other type
  ASSERT_EQ(14u, town.nodeRecords.size());
  EXPECT_EQ(town.stringTile, town.nodeRecords[0].tile);
  EXPECT_EQ(MakeTileId(42, 18, 6), town.nodeRecords[1].tile);
  EXPECT_EQ(MakeTileId(43, 19, 6), town.nodeRecords[2].tile);
  // streets: the eleven counts match the records; slaves follow a master of
  // their tile; the house numbers are written once, where the record says
  int addresses = 0;
  for (uint32_t id : {MakeTileId(42, 18, 6), MakeTileId(43, 18, 6), MakeTileId(42, 19, 6), MakeTileId(43, 19, 6)}) {
    const TownTile* t = town.Tile(id);
    ASSERT_NE(nullptr, t);
    Bytes head = sectionAt(*t, kDetailed, t->bases[kDetailed], 11);
    uint32_t lastMaster = ~0u;
    std::vector<int> perClass(11, 0);
    for (auto& s : town.streets) {
      if (s.tile != id) continue;
      ++perClass[s.roadClass];
      if (s.master) lastMaster = s.link;
      else EXPECT_EQ(town.masterLink, lastMaster);
      EXPECT_EQ(t->bases[kDetailed] + 11 + s.offset, s.position);
      // the attribute word and the connection tag (metres << 2) as the record holds them
      Bytes rec = sectionAt(*t, kDetailed, s.position, 12);
      EXPECT_EQ(s.attributes, rec[2] | rec[3] << 8);
      auto link = std::find_if(town.links.begin(), town.links.end(), [&](const TownLink& l) { return l.id == s.link; });
      ASSERT_NE(town.links.end(), link);
      EXPECT_EQ(link->oneWay, s.attributes & 3);
      auto across = [&](const std::vector<TownJoin>& js) {
        return std::any_of(js.begin(), js.end(), [&](const TownJoin& j) { return j.tile != s.tile; });
      };
      Bytes tag;
      PutCompactU(tag, s.length << 2 | (across(s.joinsA) ? 1u : 0u) | (across(s.joinsB) ? 2u : 0u));
      EXPECT_EQ(tag, Bytes(rec.begin() + 5, rec.begin() + 5 + long(tag.size())));
      if (s.addressPosition >= 0) {
        ++addresses;
        const Bytes& a = town.houseNumbers[0].address;
        EXPECT_EQ(town.houseNumbers[0].link, s.link);
        EXPECT_EQ(a, sectionAt(*t, kDetailed, uint32_t(s.addressPosition), a.size()));
      }
    }
    for (int c = 0; c < 11; ++c) EXPECT_EQ(perClass[c] << 1, head[size_t(c)]) << id << " class " << c;
    EXPECT_EQ(11u, GetU32(town.zoneFiles.at(t->zone), t->fileOffset + 65));  // the count header's size
  }
  EXPECT_EQ(1, addresses);
  // each turn restriction sits on its from-link's record, naming the to-link's
  // offset + 1 (in the nibble form, << 4, when the record has an end across
  // tile borders)
  for (auto& rule : town.restrictions) {
    const TownTile* t = town.Tile(rule.tile);
    ASSERT_NE(nullptr, t);
    Bytes rec = sectionAt(*t, kDetailed, t->bases[kDetailed] + 11 + rule.fromOffset, 40);
    EXPECT_EQ(0x04, rec[2] & 0x04);
    size_t at = 5;
    for (int k = 0; k < 3; ++k) at += (rec[at] & 3u) + 1;  // connection tag, the two connections
    EXPECT_EQ(1, rec[at]);
    EXPECT_EQ(0, rec[at + 1] | rec[at + 2]);
    bool across = false;
    for (auto& st : town.streets)
      if (st.tile == rule.tile && st.offset == rule.fromOffset)
        for (const auto* js : {&st.joinsA, &st.joinsB})
          for (auto& j : *js) across = across || j.tile != st.tile;
    Bytes t1;
    PutCompactU(t1, across ? (rule.toOffset + 1) << 4 : rule.toOffset + 1);
    EXPECT_EQ(t1, Bytes(rec.begin() + long(at) + 3, rec.begin() + long(at + 3 + t1.size())));
  }
  std::set<uint32_t> slaves;
  for (auto& s : town.streets)
    if (!s.master) slaves.insert(s.link);
  EXPECT_EQ(std::set<uint32_t>(town.slaveLinks.begin(), town.slaveLinks.end()), slaves);
}

TEST(MapWriterBytes, AreaSections) {
  const int32_t w = 1000, n = 5000;
  // a named park (type 6) drawn as a fan, three points, short-number deltas
  // +5, -3 (one byte each) and -70 (two bytes), 0
  AreaRecordSpec park;
  park.type = 6;
  park.name = 9;
  park.points = {{w + 10, n - 20}, {w + 15, n - 23}, {w - 55, n - 23}};
  Bytes want(6, 0);
  PutBytes(want, Bytes{0x02, 0x08, 0x24, 0x28, 0x50, 0x0A, 0xFA, 0x75, 0xFF, 0x00});
  want.insert(want.end(), 8, 0);
  EXPECT_EQ(want, AreaSection({park}, w, n, 4, 6));
  // an unnamed border line (type 13, level 2) of two points with byte deltas: long head 05 00
  AreaRecordSpec border;
  border.type = 13;
  border.borderLevel = 2;
  border.byteDeltas = true;
  border.points = {{w, n - 5}, {w + 100, n - 105}};
  Bytes line(13, 0);
  PutBytes(line, Bytes{0x02, 0x02, 0x05, 0x00, 0x00, 0x14, 0x64, 0x9C, 0x00});
  EXPECT_EQ(line, AreaSection({border}, w, n, 4, 6));
  // a named lake (type 9) with one triangle as byte indices
  AreaRecordSpec lake;
  lake.type = 9;
  lake.name = 3;
  lake.byteDeltas = true;
  lake.fan = false;
  lake.triangles = {0, 1, 2};
  lake.points = {{w + 1, n - 1}, {w + 3, n - 1}, {w + 2, n - 3}};
  Bytes poly(9, 0);
  PutBytes(poly, Bytes{0x02, 0x0E, 0x0C, 0x04, 0x04, 0x02, 0x00, 0xFF, 0xFE, 0x02, 0x00, 0x01, 0x02});
  poly.insert(poly.end(), 5, 0);
  EXPECT_EQ(poly, AreaSection({lake}, w, n, 4, 6));
  // shifted deltas (other levels) and too large byte deltas are refused
  EXPECT_THROW(AreaSection({park}, w, n, 3, 6), std::runtime_error);
  border.points[1].first = w + 200;
  EXPECT_THROW(AreaSection({border}, w, n, 4, 6), std::runtime_error);
}

TEST(MapWriterBytes, UpperStreetSections) {
  const int32_t w = 1000, n = 5000;
  // shift 2: a named class-0 link (country 0x51, name number 12) from (8, 4)
  // grid units ... (2, 1) steps, then +12 east and 20 south: +3 and +5 steps
  UpperStreetSpec a{0, {{w + 8, n - 4}, {w + 20, n - 24}}, 12, 0x51, false};
  std::vector<std::vector<std::pair<int32_t, int32_t>>> got;
  Bytes want = {0x02, 0x01, 0x51, 0x04, 0x02, 0x0C, 0x14, 0x30};
  want.insert(want.end(), 10, 0);
  EXPECT_EQ(want, UpperStreetSection({a}, w, n, 2, &got));
  // unnamed class 1: west and north steps set the sign bits
  UpperStreetSpec b{1, {{w, n}, {w - 4, n + 8}}, -1, 0, false};
  Bytes back = {0x00, 0x02, 0x00, 0x00, 0x00, 0x06, 0x0A};
  back.insert(back.end(), 9, 0);
  EXPECT_EQ(back, UpperStreetSection({b}, w, n, 2));
  // 17 points fit the head byte (0xF0); 18 take the 12-bit count (08 10)
  UpperStreetSpec c{0, std::vector<std::pair<int32_t, int32_t>>(17, {w, n}), -1, 0, false};
  EXPECT_EQ(0xF0, UpperStreetSection({c}, w, n, 0)[1]);
  c.points.push_back({w, n});
  Bytes twelve = UpperStreetSection({c}, w, n, 0);
  EXPECT_EQ((Bytes{0x08, 0x10}), Bytes(twelve.begin() + 1, twelve.begin() + 3));
  // off-grid points come back rounded to the grid
  UpperStreetSpec d{0, {{w + 5, n - 3}, {w + 7, n - 9}}, -1, 0, false};
  got.clear();
  UpperStreetSection({d}, w, n, 2, &got);
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{w + 4, n - 4}, {w + 8, n - 8}}), got[0]);
}

TEST(MapWriterBytes, ManoeuvreEntries) {
  // one entry with a second link: attribute bit 2 set, then after the
  // connections: count 1, flags 40 00, T1 5, T2 6; the speed byte follows
  StreetRecord r;
  r.endA = r.endB = {0};
  r.points = {{0, 0}, {1, 0}};
  r.speedForward = 0x77;
  r.cdm = {CdmEntry{0x0040, 5, 6}};
  HuffTable t(Weights{{0, 1}, {2, 2}});
  Bytes b = StreetRecordBytes(r, 0, 0, t);
  EXPECT_EQ((Bytes{0x04, 0x00}), Bytes(b.begin() + 2, b.begin() + 4));
  EXPECT_EQ((Bytes{0x01, 0x40, 0x00, 0x14, 0x18, 0x77}), Bytes(b.begin() + 8, b.begin() + 14));
  // without bit 6 no second value
  r.cdm = {CdmEntry{0, 5, 6}};
  b = StreetRecordBytes(r, 0, 0, t);
  EXPECT_EQ((Bytes{0x01, 0x00, 0x00, 0x14, 0x77}), Bytes(b.begin() + 8, b.begin() + 13));
  r.cdm = {CdmEntry{0x0100, 5, 0}};
  EXPECT_THROW(StreetRecordBytes(r, 0, 0, t), std::runtime_error);
}

TEST(MapWriterBytes, StreetSpeedValue) {
  // 130 km/h both ways: S = 26 | 26 << 5 = 858 after the odd admin number 1 (symbol 2)
  StreetRecord r;
  r.points = {{0, 0}, {1, 0}};
  r.speedValue = 26 | 26 << 5;
  Weights w;
  StreetSymbols(r, 0, 0, w);
  EXPECT_EQ((Weights{{0, 4}, {2, 2}, {858, 1}}), w);
}
