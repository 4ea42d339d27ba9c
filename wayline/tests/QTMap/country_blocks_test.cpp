// The country blocks of the installed region files as the map reads them
// (names, level names, entry records, bases), and the regions' search
// locations: built, ordered, selected and read.
#include "installed_town_fixture.h"

using namespace mapwriter;

class CountryBlocksTest : public InstalledTownTest {
 protected:
  const Bytes& Encoded(const std::u16string& text) {
    const TownString* s = town->String(text);
    EXPECT_NE(nullptr, s);
    static const Bytes none;
    return s ? s->encoded : none;
  }
  // The town's region: country 0x51 named "Hauptstraße" / "Main Street"
  // with level names at levels 1 and 3 and two entry records; country 0x0E
  // bare with one entry record (its compact value is small).
  RegionSpec NamedRegion() {
    RegionSpec r = town->RegionSpecOf();
    Bytes strings;
    auto add = [&](const std::u16string& t) {
      int32_t at = int32_t(strings.size());
      const Bytes& e = Encoded(t);
      strings.insert(strings.end(), e.begin(), e.end());
      return at;
    };
    RegionCountry& named = r.countries[1];
    named.name = add(u"Hauptstraße");
    named.levels[1] = add(u"0Town");
    named.levels[3] = add(u"0Park Lane");
    named.hasExtra = true;
    named.extra = 0x44;
    named.smallValue = 3;
    strings.insert(strings.end(), size_t(town->maxEncoded) + 2, 0);
    named.strings = strings;
    // entry 1: stored size, extra byte, rank 1 (level 3), its name "0Town"
    Bytes& e = named.entries;
    PutU8(e, 0);
    PutU32(e, 111);
    PutU32(e, 222);
    PutCompactU(e, uint32_t(named.levels[1]) << 2 | 2);
    PutU8(e, 1 | 1 << 1);
    PutU32(e, 99);
    PutCompactU(e, 12345);
    PutCompactU(e, 77);  // the block's compact value is large: a compact number
    PutU8(e, 0x5A);
    entry2 = uint32_t(e.size());
    // entry 2: no stored size, no extra byte, rank 5 (beyond the named levels)
    PutU8(e, 0);
    PutU32(e, 1);
    PutU32(e, 2);
    PutCompactU(e, 1);
    PutU8(e, 5 << 1);
    PutCompactU(e, 3);
    PutCompactU(e, 300);
    Bytes& small = r.countries[0].entries;
    PutU8(small, 0);
    PutU32(small, 5);
    PutU32(small, 6);
    PutCompactU(small, 1);
    PutU8(small, 0);
    PutCompactU(small, 7);
    PutU8(small, 9 << 1 | 1);  // two bytes: (bytes as little-endian) >> 1
    PutU8(small, 1);
    return r;
  }

  uint32 entry2 = 0;
};

TEST_F(CountryBlocksTest, BlocksGiveTheirNamesLevelsAndValues) {
  PutRegion("town.cmap", NamedRegion());
  Load();
  ASSERT_EQ(2u, db().GetCountryBlockCount());
  TAdminData data;
  uint16 header = 0;
  tq7PWString names;
  ASSERT_TRUE(db().GetCountryBlockData(1, &header, data, 1, false, &names));
  // the map language's name (the town's English one) with the alpha-3 code;
  // the level names in level order, each ended by U+0007, six in all
  EXPECT_EQ(u"Main Street [" + Iso3(0x51) + u"]", Text(data.name));
  EXPECT_EQ(u"Hauptstraße|Main Street", Text(names.GetString()));
  EXPECT_EQ(u"0Town\a0Park Lane\a\a\a\a\a", Text(data.levelNames));
  EXPECT_EQ(list->GetCountryBlock(1)->headerSize, header);
  EXPECT_EQ(0x51u | 7u << 8, data.country);
  EXPECT_EQ(0x060504u, data.value0);
  EXPECT_EQ(11u, data.first);
  EXPECT_EQ(21u, data.second);
  EXPECT_EQ(2u, data.attribute);
  EXPECT_EQ(0x44u, data.type);
  EXPECT_EQ(0x0Au, data.mask);
  EXPECT_EQ(3u, data.smallValue);
  EXPECT_EQ(0u, data.flags);
  // the languages of the names: 255 for the first, the record of the next
  const CInstalledMapsList::TCountryBlock* b = list->GetCountryBlock(1);
  ASSERT_EQ(2u, b->languages.size());
  EXPECT_EQ(255u, b->languages[0]);
  EXPECT_NE(255u, b->languages[1]);
  // as text: every name and the alpha-3 code
  tq7PWString text;
  ASSERT_TRUE(db().GetCountryBlockData(1, nullptr, data, 2, false, &text));
  EXPECT_EQ(u"Hauptstraße|Main Street|" + Iso3(0x51), Text(text.GetString()));
  // a block without a name or level names: the code alone and six separators
  ASSERT_TRUE(db().GetCountryBlockData(0, nullptr, data, 1, false, nullptr));
  EXPECT_EQ(u" [" + Iso3(0x0E) + u"]", Text(data.name));
  EXPECT_EQ(u"\a\a\a\a\a\a", Text(data.levelNames));
  EXPECT_FALSE(db().GetCountryBlockData(2, nullptr, data, 1, false, nullptr));
  // the country of a block named by the low byte of a record's country
  data.country = 0x0701;
  EXPECT_EQ(0x51, db().GetCountryOfBlock(data));
  data.country = 0x0705;
  EXPECT_EQ(-1, db().GetCountryOfBlock(data));
}

TEST_F(CountryBlocksTest, EntryRecordsDecode) {
  PutRegion("town.cmap", NamedRegion());
  Load();
  const uint32 h1 = list->GetCountryBlock(1)->headerSize, h0 = list->GetCountryBlock(0)->headerSize;
  struct Case {
    uint8 block;
    uint32 offset, size, first, second, level, recordSize, packed, sub, flags, type;
  } cases[] = {
      {1, h1, entry2, 111, 222, 3, 99, 12345, 77, 0x01, 0x5A},
      {1, h1 + entry2, 14, 1, 2, 5, 14, 3, 300, 0x10, 0},
      {0, h0, 14, 5, 6, 0, 14, 7, 0x89, 0x10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    TAdminData e;
    uint32 size = 0, packed = 0;
    ASSERT_TRUE(db().GetCountryBlockEntry(c.block, c.offset, &size, &e, &packed, false, nullptr));
    EXPECT_EQ((std::vector<uint32>{c.size, c.offset, c.first, c.second, c.level, c.recordSize, c.packed, c.packed,
                                   c.sub, c.flags, c.type, c.block}),
              (std::vector<uint32>{size, e.entryOffset, e.first, e.second, e.level, e.recordSize, packed, e.packed,
                                   e.subValue, e.flags, e.type, e.country}));
  }
  // with its name, read after the block end
  TAdminData e;
  ASSERT_TRUE(db().GetCountryBlockEntry(1, h1, nullptr, &e, nullptr, true, nullptr));
  EXPECT_EQ(u"0Town", Text(e.name));
  EXPECT_FALSE(db().GetCountryBlockEntry(9, 0, nullptr, &e, nullptr, false, nullptr));
}

TEST_F(CountryBlocksTest, AdminStringsMatchKeysAndListTheirNames) {
  PutRegion("town.cmap", NamedRegion());
  Load();
  const uint32 at = list->GetCountryBlock(1)->end;  // the block's name
  tq7PWString out;
  uint8 languages[4] = {};
  uint32 count = 0;
  ASSERT_TRUE(db().ReadAdmString(0, at, out, true, true, nullptr, 1, languages, &count));
  EXPECT_EQ(u"Hauptstraße|Main Street", Text(out.GetString()));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(255u, languages[0]);
  tq7PWString best;
  ASSERT_TRUE(db().ReadAdmString(0, at, best, true, true, nullptr, -2, nullptr, nullptr));
  struct Case {
    const wchar* key;
    std::u16string expected;
  } cases[] = {
      {u"main", u"Main Street"},      // the first characters
      {u"\rstreet", u"Main Street"},  // anywhere after a leading CR
      {u"street", Text(best.GetString())},  // not at the start: the best name
      {u"zzz", Text(best.GetString())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tq7PAString(tq7PWString(c.key)).GetString());
    tq7PWString key(c.key);
    ASSERT_TRUE(db().ReadAdmString(0, at, out, true, true, &key, -2, nullptr, nullptr));
    EXPECT_EQ(c.expected, Text(out.GetString()));
  }
  EXPECT_FALSE(db().ReadAdmString(5, at, out, true, true, nullptr, -2, nullptr, nullptr));
  EXPECT_EQ(1, log->Count("Fail read admin string from"));
  uint8 byte = 0;
  EXPECT_EQ(-1, db().ReadMapData_Offbrd(5, &byte, 0, 1, kMDT_RegionAdminStrings, false, true, nullptr));
  EXPECT_EQ(-1, db().ReadMapData_Offbrd(uint32(-1), &byte, 0, 1, kMDT_RegionRaw, false, true, nullptr));
  ASSERT_EQ(1, db().ReadMapData_Offbrd(0, &byte, 0, 1, kMDT_RegionRaw, false, true, nullptr));
  EXPECT_EQ('T', byte);
}

TEST_F(CountryBlocksTest, BlockBasesSumTheRegionsCompactValues) {
  PutRegion("town.cmap", NamedRegion());
  Load();
  const uint32 c0 = list->GetCountryBlock(0)->compact, c1 = list->GetCountryBlock(1)->compact;
  uint32 total = 0;
  EXPECT_EQ(0, db().GetCountryBlockBase(0, 0, &total));
  EXPECT_EQ(int32(c0), db().GetCountryBlockBase(0, 1, &total));
  EXPECT_EQ(c0 + c1, total);
  EXPECT_EQ(list->GetCountryBlock(1), list->GetSelectedCountryBlock());
  EXPECT_EQ(-1, db().GetCountryBlockBase(0, 7, &total));
  EXPECT_EQ(-1, db().GetCountryBlockBase(3, 0, &total));
}
