// Map strings: the decoder block, the bit format of names and the choice of
// the best name, decoded from blocks and strings the test writer encodes.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/StringReader.h"
#include "MapWriter.h"
#include "platform_fixture.h"

using namespace mapwriter;

namespace {
Language Lang(const char* code, const char* region, const char* script, const char16_t* name) {
  return Language{code, region, script, 0, name, name, false};
}

class StringsTest : public testing_platform::PlatformTest {
 protected:
  // A reader over the codec's block; strings encoded by the same codec.
  struct Fixture {
    StringCodec codec;
    Bytes block;
    CStringReader* reader = nullptr;
    explicit Fixture(StringCodec c) : codec(std::move(c)) {}
    ~Fixture() { delete reader; }
  };
  Fixture* Make(std::vector<Language> langs, std::vector<std::u16string> dict, uint8_t perString,
                const std::vector<MapString>& texts) {
    Fixture* f = new Fixture(StringCodec(langs, dict, perString));
    for (auto& t : texts) f->codec.Register(t);
    f->codec.Finish();
    f->block = f->codec.DecoderBlock(200);
    f->reader = new CStringReader(reinterpret_cast<const char*>(f->block.data()), uint32(f->block.size()));
    m_keep.emplace_back(f);
    return f;
  }
  std::u16string Best(Fixture* f, const MapString& s, const char* wanted, bool voice = false, uint8 country = 255) {
    Bytes e = f->codec.Encode(s);
    e.resize(e.size() + 4, 0);
    wchar out[2048];
    if (!f->reader->DecodeString(e.data(), uint32(e.size()), TLanguageCode(wanted), out, 2048, voice, country))
      return u"<failed>";
    std::u16string r(out);
    if (voice) r += u"|" + std::u16string(out + r.size() + 1);
    return r;
  }
  // Every name of s into the reader's work buffer, with the language mask.
  struct AllNames {
    bool ok = false;
    wchar* out = nullptr;
    uint8 count = 0;
    uint8* mask = nullptr;
  };
  AllNames DecodeAll(Fixture* f, const MapString& s) {
    Bytes e = f->codec.Encode(s);
    e.resize(e.size() + 4, 0);
    AllNames a;
    a.ok = f->reader->DecodeAllNames(e.data(), uint32(e.size()), TLanguageCode("eng"), &a.out, &a.count, &a.mask);
    return a;
  }
  void TearDown() override {
    m_keep.clear();
    PlatformTest::TearDown();
  }
  std::vector<std::unique_ptr<Fixture>> m_keep;
};

const std::vector<Language> kTwo = {Lang("eng", "USA", "Latn", u"English"), Lang("deu", "DEU", "Latn", u"German")};
}  // namespace

TEST_F(StringsTest, TownNamesDecode) {
  Town town;
  CStringReader reader(reinterpret_cast<const char*>(town.blocks.decoder.data()), uint32(town.blocks.decoder.size()));
  ASSERT_TRUE(reader.IsLoaded());
  EXPECT_EQ(town.maxEncoded, reader.GetMaxEncodedSize());
  EXPECT_EQ(2u, reader.GetHelper().DictBits());
  CMapLanguagesList* list = reader.GetLanguages();
  ASSERT_EQ(4u, list->Count());
  EXPECT_EQ(std::u16string(u"English"), list->GetDisplayName(2));
  EXPECT_EQ(std::u16string(u"German"), list->GetDisplayName(3));
  EXPECT_EQ(TLanguageCode::Letters("qaa"), list->GetCode(1).language);
  ASSERT_EQ(1u, list->GetFlaggedCount());
  EXPECT_EQ(1, list->GetFlagged()[0]);
  // the writer's strings section, decoded name by name
  const TownTile* st = town.Tile(town.stringTile);
  ASSERT_NE(nullptr, st);
  const Bytes& zone = town.zoneFiles.at(st->zone);
  for (auto& s : town.strings) {
    if (s.text.main.text.find(u'\b') != std::u16string::npos) continue;
    uint32 at = st->fileOffset + st->offsets[kStrings] + (s.offset - st->bases[kStrings]);
    wchar out[600];
    ASSERT_TRUE(reader.DecodeString(zone.data() + at, uint32(zone.size() - at), TLanguageCode("eng"), out, 600, false,
                                    255));
    std::u16string want = s.text.alternatives.empty() ? s.text.main.text : s.text.alternatives[0].text;
    EXPECT_EQ(want, std::u16string(out));
  }
}

TEST_F(StringsTest, BestNameChoice) {
  MapString multi{NameEntry{u"Hauptstrasse", 2, u""}, {NameEntry{u"Main Street", 1, u""}}, false};
  MapString ties{NameEntry{u"Haupt", 2, u""}, {NameEntry{u"First", 1, u""}, NameEntry{u"Second", 1, u""}}, false};
  std::vector<Language> langs = {Lang("eng", "USA", "Latn", u"English"), Lang("deu", "DEU", "Latn", u"German"),
                                 Lang("fra", "FRA", "Latn", u"French"), Lang("ita", "ITA", "Latn", u"Italian")};
  MapString romance{NameEntry{u"Strasse", 2, u""}, {NameEntry{u"Rue", 3, u""}}, false};
  Fixture* f = Make(langs, {}, 3, {multi, ties, romance});
  ASSERT_TRUE(f->reader->IsLoaded());
  EXPECT_EQ(u"Main Street", Best(f, multi, "eng"));
  EXPECT_EQ(u"Hauptstrasse", Best(f, multi, "deu"));
  EXPECT_EQ(u"First", Best(f, ties, "eng"));
  // nobody carries Italian: the Latin alternatives fall below 3 and count 0
  EXPECT_EQ(u"Strasse", Best(f, romance, "ita"));

  // every name, one after another, with the mask of the languages used
  AllNames all = DecodeAll(f, ties);
  ASSERT_TRUE(all.ok);
  wchar* out = all.out;
  uint8* mask = all.mask;
  EXPECT_EQ(3, all.count);
  EXPECT_EQ(u"Haupt", std::u16string(out));
  EXPECT_EQ(u"First", std::u16string(out + 6));
  EXPECT_EQ(u"Second", std::u16string(out + 12));
  EXPECT_EQ(0x01, mask[0]);
  EXPECT_EQ(2, mask[11]);
}

// The main name scores as a name in its own language: for a reader of
// another language in the same script it matches as well as an English
// alternative, and the earlier name, the main one, stays.
TEST_F(StringsTest, TheMainNameScoresInItsOwnLanguage) {
  std::vector<Language> langs = {Lang("eng", "GBR", "Latn", u"English"), Lang("deu", "DEU", "Latn", u"German"),
                                 Lang("fra", "FRA", "Latn", u"French"), Lang("rus", "RUS", "Cyrl", u"Russian")};
  MapString english{NameEntry{u"Hauptstrasse", 2, u""}, {NameEntry{u"Main Street", 1, u""}}, false};
  MapString russian{NameEntry{u"Hauptstrasse", 2, u""}, {NameEntry{u"Главная", 4, u""}}, false};
  Fixture* f = Make(langs, {}, 3, {english, russian});
  ASSERT_TRUE(f->reader->IsLoaded());
  struct Case {
    const MapString* s;
    const char* wanted;
    const char16_t* best;
  } cases[] = {
      {&english, "fra-FRA", u"Hauptstrasse"},
      {&english, "eng-GBR", u"Main Street"},
      {&english, "deu-DEU", u"Hauptstrasse"},
      {&russian, "rus-RUS", u"Главная"},
      {&russian, "fra-FRA", u"Hauptstrasse"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string(c.best), Best(f, *c.s, c.wanted)) << c.wanted;
}

TEST_F(StringsTest, VoiceTags) {
  std::vector<Language> langs = {Lang("eng", "USA", "Latn", u"English"), Lang("deu", "ZZZ", "Latn", u"German")};
  MapString plain{NameEntry{u"Elm", 1, u""}, {}, false};
  MapString zzz{NameEntry{u"Linde", 2, u""}, {}, false};
  MapString spoken{NameEntry{u"Oak", 1, u"ouk"}, {}, true};
  Fixture* f = Make(langs, {}, 2, {plain, zzz, spoken});
  EXPECT_EQ(u"Elm|S[eng-USA-Latn]", Best(f, plain, "eng", true));
  EXPECT_EQ(u"Linde|S[deu-ZZZ-Latn]", Best(f, zzz, "deu", true, 255));
  std::string iso = CountryIso3FromIndex(81);
  ASSERT_EQ(3u, iso.size());
  EXPECT_EQ(u"Linde|S[deu-" + std::u16string(iso.begin(), iso.end()) + u"-Latn]", Best(f, zzz, "deu", true, 81));
  EXPECT_EQ(u"Oak|P[eng-USA-Latn](ouk)", Best(f, spoken, "eng", true));
  EXPECT_EQ(u"Oak", Best(f, spoken, "eng", false));
}

TEST_F(StringsTest, DictionaryIndexWidth) {
  for (uint32 n : {1023u, 1024u}) {
    std::vector<std::u16string> dict;
    for (uint32 i = 0; i < n; ++i) dict.push_back(u"w" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(0x100 + i));
    MapString s{NameEntry{dict[n - 1] + u" x", 1, u""}, {}, false};
    Fixture* f = Make({Lang("eng", "USA", "Latn", u"English")}, dict, 1, {s});
    ASSERT_TRUE(f->reader->IsLoaded()) << n;
    EXPECT_EQ(n == 1023 ? 10u : 11u, f->reader->GetHelper().DictBits());
    EXPECT_EQ(n, f->reader->GetHelper().WordCount());
    EXPECT_EQ(dict[n - 1] + u" x", Best(f, s, "eng"));
  }
}

TEST_F(StringsTest, OneSymbolTableReadsNoBits) {
  // only the end symbol: its table has no inner node, names are empty
  StringCodec codec({Lang("eng", "USA", "Latn", u"English")}, {}, 0);
  codec.Finish();
  Bytes block = codec.DecoderBlock(4);
  CStringReader reader(reinterpret_cast<const char*>(block.data()), uint32(block.size()));
  ASSERT_TRUE(reader.IsLoaded());
  MapString empty{NameEntry{u"", 0, u""}, {}, false};
  Bytes e = codec.Encode(empty);
  ASSERT_EQ(1u, e.size());  // multi, spoken and D: three bits
  wchar out[16] = {u'x'};
  EXPECT_TRUE(reader.DecodeString(e.data(), 1, TLanguageCode("eng"), out, 16, false, 255));
  EXPECT_EQ(0, out[0]);
}

// Pair decoding ends at a 0 byte or when the room is full, also for a table
// of one symbol, which takes no bits (it decoded forever before).
TEST_F(StringsTest, PairDecodingStopsAtTheEndOrWhenFull) {
  struct Case {
    const char* what;
    Bytes table;
    Bytes bits;
    uint32 capacity;
    Bytes want;
  } cases[] = {
      {"one symbol without a 0 byte", {0, 0, 1, 0, 1, 1}, {0xFF}, 5, {1, 1, 1, 1, 1}},
      {"one symbol, no bits at all", {0, 0, 1, 0, 0x41, 0x42}, {}, 4, {0x41, 0x42, 0x41, 0x42}},
      {"one symbol ending in a 0 byte", {0, 0, 1, 0, 0x41, 0}, {}, 8, {0x41, 0}},
      {"two symbols up to the terminator", {1, 0, 2, 0, 1, 0, 2, 0, 0x41, 0x42, 0, 0}, {0x02}, 8, {0x41, 0x42, 0}},
      {"no room", {0, 0, 1, 0, 1, 1}, {}, 0, {}},
  };
  for (const Case& c : cases) {
    CHuffman table;
    const uint8* cursor = c.table.data();
    ASSERT_TRUE(table.Load(cursor, c.table.data() + c.table.size())) << c.what;
    TQ7BitReader bits(c.bits.data(), uint32(c.bits.size()));
    Bytes out(c.capacity + 1, 0xEE);
    table.DecodePairs(bits, out.data(), c.capacity);
    EXPECT_EQ(c.want, Bytes(out.begin(), out.begin() + long(c.want.size()))) << c.what;
    EXPECT_EQ(0xEE, out[c.capacity]) << c.what;  // nothing past the room
  }
}

// A table's symbols decode as the walk of its tree one bit at a time gives
// them, for shallow and deep trees (codes longer than a byte), streams that
// end inside a code, any starting bit and a reader already failed: the same
// symbol, result, bit position and state after every symbol.
TEST_F(StringsTest, SymbolsDecodeAsTheTreeWalk) {
  // A random tree of `inner` inner nodes in the table's layout: the inner
  // nodes in breadth-first order, then the leaves; `chain` makes each split
  // the newest leaf's (codes as long as the tree is deep).
  auto makeTable = [](std::mt19937& rng, uint32 inner, bool chain) {
    std::vector<std::array<int, 2>> kids(1, {{-1, -1}});  // -1: a leaf not split
    std::vector<std::pair<int, int>> leaves{{0, 0}, {0, 1}};
    for (uint32 i = 1; i < inner; ++i) {
      const size_t k = chain ? leaves.size() - 1 : std::uniform_int_distribution<size_t>(0, leaves.size() - 1)(rng);
      const auto at = leaves[k];
      leaves.erase(leaves.begin() + long(k));
      kids[size_t(at.first)][size_t(at.second)] = int(kids.size());
      leaves.push_back({int(kids.size()), 0});
      leaves.push_back({int(kids.size()), 1});
      kids.push_back({{-1, -1}});
    }
    // breadth-first numbers of the inner nodes, then the leaves in that order
    std::vector<int> order{0}, number(kids.size());
    for (size_t i = 0; i < order.size(); ++i)
      for (int c : kids[size_t(order[i])])
        if (c >= 0) order.push_back(c);
    for (size_t i = 0; i < order.size(); ++i) number[size_t(order[i])] = int(i);
    Bytes t = {uint8(inner), uint8(inner >> 8), uint8(inner + 1), uint8((inner + 1) >> 8)};
    uint32 leaf = inner;
    for (int n : order)
      for (int c : kids[size_t(n)]) {
        const uint32 target = c >= 0 ? uint32(number[size_t(c)]) : leaf++;
        const uint32 step = target - uint32(number[size_t(n)]);
        t.push_back(uint8(step));
        t.push_back(uint8(step >> 8));
      }
    for (uint32 i = 0; i <= inner; ++i) {
      const uint16 symbol = uint16(rng());
      t.push_back(uint8(symbol));
      t.push_back(uint8(symbol >> 8));
    }
    return t;
  };
  // the tree walk of the table's bytes, bit by bit
  auto walk = [](const Bytes& t, TQ7BitReader& bits, uint16& symbol) {
    const uint32 inner = uint32(t[0] | t[1] << 8);
    uint32 node = 0;
    while (node < inner) {
      const uint32 b = bits.Bit();
      if (!bits.ok) return false;
      node += uint32(t[4 + 4 * node + 2 * b] | t[5 + 4 * node + 2 * b] << 8);
    }
    const uint32 at = 4 + 4 * inner + 2 * (node - inner);
    symbol = uint16(t[at] | t[at + 1] << 8);
    return true;
  };
  std::mt19937 rng(5);
  struct Case {
    uint32 inner;
    bool chain;
  } cases[] = {{1, false}, {3, false}, {40, false}, {300, false}, {12, true}, {30, true}};
  for (const Case& c : cases)
    for (int round = 0; round < 20; ++round) {
      const Bytes t = makeTable(rng, c.inner, c.chain);
      CHuffman table;
      const uint8* cursor = t.data();
      ASSERT_TRUE(table.Load(cursor, t.data() + t.size())) << c.inner;
      Bytes data(std::uniform_int_distribution<size_t>(0, 40)(rng));
      for (uint8& b : data) b = uint8(rng());
      TQ7BitReader mine(data.data(), uint32(data.size())), theirs = mine;
      mine.pos = theirs.pos = std::uniform_int_distribution<uint32>(0, 7)(rng);
      if (round == 19) mine.ok = theirs.ok = false;
      for (;;) {
        uint16 a = 0, b = 0;
        const bool ra = table.Decode(mine, a), rb = walk(t, theirs, b);
        ASSERT_EQ(rb, ra) << c.inner << " at bit " << theirs.pos;
        ASSERT_EQ(theirs.pos, mine.pos) << c.inner;
        ASSERT_EQ(theirs.ok, mine.ok) << c.inner;
        if (!rb) break;
        ASSERT_EQ(b, a) << c.inner << " at bit " << theirs.pos;
      }
    }
}

TEST_F(StringsTest, InvalidAlternativeLanguage) {
  std::vector<Language> langs;
  for (int i = 0; i < 100; ++i) {
    char code[4] = {char('a' + i / 26 % 26), char('a' + i % 26), 'x', 0};
    langs.push_back(Lang(code, "USA", "Latn", u"L"));
  }
  MapString ok{NameEntry{u"a", 1, u""}, {NameEntry{u"b", 88, u""}}, false};    // zero-based 87
  MapString bad{NameEntry{u"a", 1, u""}, {NameEntry{u"b", 89, u""}}, false};   // zero-based 88
  Fixture* f = Make(langs, {}, 2, {ok, bad});
  ASSERT_TRUE(f->reader->IsLoaded());
  EXPECT_NE(u"<failed>", Best(f, ok, "eng"));
  EXPECT_EQ(u"<failed>", Best(f, bad, "eng"));
  EXPECT_EQ(1, log->Count("Invalid language index : unLang( 88 )"));
}

TEST_F(StringsTest, MalformedBlocks) {
  Fixture* f = Make(kTwo, {u"Road"}, 2, {MapString{NameEntry{u"x", 1, u""}, {}, false}});
  ASSERT_TRUE(f->reader->IsLoaded());
  // the language section's length below 15 + 16 L: no negative names area
  Bytes small = f->block;
  const size_t sAt = 8;  // after MaxEncodedSize, version and MaxDecodedLength
  for (uint32 s : {0u, 15u + 16u * 2 - 1, 0xFFFFFFF0u}) {
    PatchU32(small, sAt, s);
    CStringReader r(reinterpret_cast<const char*>(small.data()), uint32(small.size()));
    EXPECT_FALSE(r.IsLoaded()) << s;
  }
  // a dictionary announcing nearly 4 GiB of text: the words still load,
  // and no more room is taken than the block's bits could fill
  {
    Bytes huge = f->block;
    size_t at = GetU32(huge, sAt);                                  // the Huffman table
    at += 4 + size_t(huge[at] | huge[at + 1] << 8) * 4 + size_t(huge[at + 2] | huge[at + 3] << 8) * 2;
    ASSERT_EQ(2u * 5, GetU32(huge, at + 4));                        // "Road" + 1, in bytes
    PatchU32(huge, at + 4, 0xFFFFFFFEu);
    const uint32 before = mm()->GetUsage();
    CStringReader r(reinterpret_cast<const char*>(huge.data()), uint32(huge.size()));
    EXPECT_TRUE(r.IsLoaded());
    EXPECT_LT(mm()->GetUsage() - before, 1u << 20);
  }
  // truncated anywhere: never loaded, never read past the block
  for (size_t n = 0; n < f->block.size(); n += 3) {
    Bytes cut(f->block.begin(), f->block.begin() + n);
    CStringReader r(reinterpret_cast<const char*>(cut.data()), uint32(cut.size()));
    EXPECT_FALSE(r.IsLoaded()) << n;
  }
}

TEST_F(StringsTest, SecondDecodeAllocatesNothing) {
  MapString s{NameEntry{u"Hauptstrasse", 2, u""}, {NameEntry{u"Main Road", 1, u""}}, false};
  Fixture* f = Make(kTwo, {u"Road"}, 2, {s});
  Bytes e = f->codec.Encode(s);
  e.resize(e.size() + 4, 0);
  wchar* out = nullptr;
  ASSERT_TRUE(f->reader->DecodeToBuffer(e.data(), uint32(e.size()), TLanguageCode("eng"), &out, false, 255));
  EXPECT_EQ(u"Main Road", std::u16string(out));
  uint32 before = mm()->GetUsage();
  ASSERT_TRUE(f->reader->DecodeToBuffer(e.data(), uint32(e.size()), TLanguageCode("eng"), &out, false, 255));
  EXPECT_EQ(before, mm()->GetUsage());
}

// The record that suits the map language best among a string's names: the
// mask narrows the candidates, a script override replaces the wanted script,
// and a Latin main name with nothing suiting well gives 0 (keep the main name).
// Serbian in Latin letters is told apart by its variant, as codes normalise
// to the language's own script.
TEST_F(StringsTest, BestLanguageRecord) {
  Language serbianLatin = Lang("srp", "SRB", "Latn", u"Serbian");
  serbianLatin.variant = 512;
  std::vector<Language> langs = {Lang("eng", "USA", "Latn", u"English"), Lang("srp", "SRB", "Cyrl", u"Serbian"),
                                 serbianLatin, Lang("deu", "DEU", "Latn", u"German"),
                                 Lang("fra", "FRA", "Latn", u"French"), Lang("ukr", "UKR", "Cyrl", u"Ukrainian")};
  MapString street{NameEntry{u"Улица", 2, u""}, {NameEntry{u"Ulica", 3, u""}, NameEntry{u"Street", 1, u""}}, false};
  MapString german{NameEntry{u"Hauptstrasse", 4, u""}, {NameEntry{u"Rue", 5, u""}}, false};
  MapString cyrillic{NameEntry{u"Главна", 2, u""}, {NameEntry{u"Haupt", 4, u""}}, false};
  MapString mixed{NameEntry{u"Hauptstrasse", 4, u""}, {NameEntry{u"Головна", 6, u""}}, false};
  Fixture* f = Make(langs, {}, 3, {street, german, cyrillic, mixed});
  ASSERT_TRUE(f->reader->IsLoaded());
  const int32 latin = int32(TLanguageCode::Letters("Latn"));
  struct Case {
    const MapString* s;
    const char* mapLanguage;
    int32 scriptOverride;
    int onlyRecord;  // 0: the string's own mask
    uint32 expected;
  } cases[] = {
      {&street, "srp-SRB", 0, 0, 2},
      {&street, "srp-SRB-Latn-2", 0, 0, 3},
      {&street, "eng-USA", 0, 0, 1},
      {&street, "deu-DEU", 0, 0, 1},
      // without the English name, Serbian in Latin letters suits a German reader
      {&street, "deu-DEU", 0, 3, 3},
      {&german, "deu-DEU", 0, 0, 4},
      {&german, "fra-FRA", 0, 0, 5},
      {&german, "rus-RUS", 0, 0, 0},
      {&cyrillic, "rus-RUS", 0, 0, 2},
      {&mixed, "rus-RUS", 0, 0, 6},
      {&mixed, "rus-RUS", latin, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mapLanguage << " override " << c.scriptOverride << " only " << c.onlyRecord);
    AllNames all = DecodeAll(f, *c.s);
    ASSERT_TRUE(all.ok);
    const uint8* mask = all.mask;
    f->reader->SetMapLanguage(TLanguageCode(c.mapLanguage));
    uint8 narrowed[12] = {};
    narrowed[11] = mask[11];
    if (c.onlyRecord) narrowed[(c.onlyRecord - 1) / 8] = uint8(1u << ((c.onlyRecord - 1) % 8));
    EXPECT_EQ(c.expected, f->reader->GetBestLanguage(c.scriptOverride, c.onlyRecord ? narrowed : mask));
  }
  // without a mask every record of the map competes
  ASSERT_TRUE(DecodeAll(f, street).ok);
  f->reader->SetMapLanguage(TLanguageCode("deu-DEU"));
  EXPECT_EQ(4u, f->reader->GetBestLanguage(0, nullptr));
}
