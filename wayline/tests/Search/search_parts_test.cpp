// The keyword search's parts on their own: the keyword tokens of typed
// queries, the result set's sizes, candidate table and queues, the data
// buffer's fallback sizes and the cell distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "Platform/StrOps.h"
#include "SearchSys/Search/SSearchEngine.h"
#include "SearchSys/inc/Location/SearchResults.h"
#include "SearchSys/inc/Common/BufferMgr.h"
#include "platform_fixture.h"

namespace {

class SearchPartsTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    engine.reset(new CSSearchEngine(nullptr, &request, &cancel, &list, &buffers, nullptr, nullptr));
    maps.reset(new CSSearchMaps(engine.get()));
    tokens.reset(new CSKeywordTokens(engine.get()));
    engine->maps = maps.get();
    engine->tokens = tokens.get();
  }
  void TearDown() override {
    tokens.reset();
    maps.reset();
    engine.reset();
    buffers.Release();
    PlatformTest::TearDown();
  }
  // The main tokens of a free-text query: (text, flags) in token order.
  std::vector<std::pair<std::u16string, uint16>> Tokens(const char* query, uint16 scope) {
    engine->kind = CSSearchEngine::eKindFreeText;
    engine->scope = scope;
    engine->query.AssignUTF8(query);
    tokens.reset(new CSKeywordTokens(engine.get()));
    engine->tokens = tokens.get();
    std::vector<std::pair<std::u16string, uint16>> out;
    if (!tokens->Init()) return out;
    for (uint32 i = 0; i < tokens->MainCount(); ++i)
      out.push_back({std::u16string(tokens->Main(i).text.GetString()), tokens->Main(i).flags});
    return out;
  }

  CLocationEngine::TRequest request;
  std::atomic<uint32> cancel{0};
  CSearchResults list;
  CAlgorithmsBuffer buffers;
  std::unique_ptr<CSSearchEngine> engine;
  std::unique_ptr<CSSearchMaps> maps;
  std::unique_ptr<CSKeywordTokens> tokens;
};

typedef std::vector<std::pair<std::u16string, uint16>> TokenList;
const uint16 W = TKeywordToken::kWord, N = TKeywordToken::kNumeric, R = TKeywordToken::kRangeMember,
             C = TKeywordToken::kCjk;

// The candidate table's sizes: 70 % of the nominal count as entries, the
// first prime from entries / 0.8 as buckets; the same when a size comes
// again, after another, or right after itself.
TEST(CandidateTableSize, EntriesAndThePrimeBucketCountForEachNominalSize) {
  const struct {
    uint32 nominal, entries, buckets;
  } cases[] = {{200000, 140000, 175003}, {200, 140, 179}, {200000, 140000, 175003}, {200000, 140000, 175003},
               {4000000, 2800000, 3500017}, {1, 0, 2}, {0, 0, 2}, {200, 140, 179}};
  for (const auto& c : cases) {
    uint32 entries = 1, buckets = 1;
    CSSearchResults::TableSize(c.nominal, entries, buckets);
    EXPECT_EQ(c.entries, entries) << c.nominal;
    EXPECT_EQ(c.buckets, buckets) << c.nominal;
  }
}

TEST_F(SearchPartsTest, QueriesSplitIntoKeywords) {
  struct Case {
    const char* query;
    uint16 scope;
    TokenList expected;
  } cases[] = {
      // separators, and an apostrophe inside its word
      {"Avinguda (Meritxell), d'Europa;x", 0, {{u"Avinguda", W}, {u"Meritxell", W}, {u"d'Europa", W}, {u"x", W}}},
      // a hyphen joins two house numbers into a range
      {"12-14 Main St", 0x0010, {{u"12", N | R}, {u"14", N | R}, {u"Main", W}, {u"St", W}}},
      // numbers are words without the house-number scope
      {"12 Main", 0, {{u"12", W}, {u"Main", W}}},
      {"12a Main", 0x0010, {{u"12a", N}, {u"Main", W}}},
      // a postcode pair after a word is dropped, at the start kept; compass
      // abbreviations close no pair
      {"Carrer 1234 AB", 0x0008, {{u"Carrer", W}}},
      {"1234 AB Carrer", 0x0008, {{u"1234", W}, {u"AB", W}, {u"Carrer", W}}},
      {"Carrer 1234 NW", 0x0008, {{u"Carrer", W}, {u"1234", W}, {u"NW", W}}},
      {"Carrer A1B 2C3", 0x0008, {{u"Carrer", W}}},
      {"Carrer 12345A6", 0x0008, {{u"Carrer", W}}},
      {"Carrer 123456A", 0x0008, {{u"Carrer", W}, {u"123456A", W}}},
      // a repeated word once
      {"major Major major", 0, {{u"major", W}, {u"Major", W}}},
      // tags and marks at the ends
      {"  <placa> ", 0, {{u"placa", W}}},
      // ideographs each a token of their own, other characters in pieces
      // between; Hangul syllables stay words
      {"\u5317\u4eac Main", 0, {{u"\u5317", W | C}, {u"\u4eac", W | C}, {u"Main", W}}},
      {"ab\u6e2fcd", 0, {{u"ab", W}, {u"\u6e2f", W | C}, {u"cd", W}}},
      {"\uc11c\uc6b8", 0, {{u"\uc11c\uc6b8", W}}},
      // a house-number mark after a number makes it a house number
      {"\u6e2f\u533a5\u53f7", 0x0010, {{u"\u6e2f", W | C}, {u"\u533a", W | C}, {u"5", N}}},
      {"\u6e2f\u533a12", 0x0010, {{u"\u6e2f", W | C}, {u"\u533a", W | C}, {u"12", N}}},
      {"\u6e2f5\u53f7", 0, {{u"\u6e2f", W | C}, {u"5", W}, {u"\u53f7", W | C}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(c.expected, Tokens(c.query, c.scope));
  }
}

// Ideographs keep their run and their place in it: the runs are counted
// through the query, the places from 1 in each run.
TEST_F(SearchPartsTest, IdeographsKeepTheirRunAndPlace) {
  const uint8 runs[] = {1, 1, 0, 2, 2, 2};
  const uint8 places[] = {1, 2, 0, 1, 2, 3};
  Tokens("\u5317\u4eac x \u6e2f\u533a\u5e02", 0);
  ASSERT_EQ(6u, tokens->MainCount());
  for (uint32 i = 0; i < 6; ++i) {
    EXPECT_EQ(runs[i], tokens->Main(i).rank) << i;
    EXPECT_EQ(places[i], tokens->Main(i).position) << i;
    EXPECT_EQ(places[i] ? TKeywordToken::kMatchExact : 0, tokens->Main(i).match) << i;
  }
  EXPECT_EQ(1u, tokens->cjkPositions);
  Tokens("plain words", 0);
  EXPECT_EQ(0u, tokens->cjkPositions);
}

TEST_F(SearchPartsTest, TokenLimitsAndMasks) {
  std::string many;
  for (int i = 0; i < 31; ++i) many += "w" + std::to_string(i) + " ";
  EXPECT_EQ(30u, Tokens(many.c_str(), 0).size());
  // numbers only: one word still required, no optional numbers
  EXPECT_EQ(2u, Tokens("12 14", 0x0010).size());
  EXPECT_EQ(1u, tokens->wordCount);
  EXPECT_EQ(0u, tokens->optionalMask);
  EXPECT_EQ(2u, tokens->numericCount);
  Tokens("Avinguda Meritxell 12", 0x0010);
  EXPECT_EQ(2u, tokens->wordCount);
  EXPECT_EQ(uint64(4), tokens->optionalMask);
  EXPECT_EQ(uint64(3), tokens->streetMask);
  // no keyword: the query is invalid
  EXPECT_TRUE(Tokens(" ; ", 0).empty());
  EXPECT_EQ(10u, engine->error);
}

TEST_F(SearchPartsTest, ResultSetSizes) {
  struct Case {
    uint32 limit;
    uint16 queue;
  } queues[] = {{29, 58}, {30, 37}, {10, 20}, {15, 30}, {60000, 65535}};
  for (const Case& c : queues) EXPECT_EQ(c.queue, CSSearchResults::QueueSize(c.limit)) << c.limit;
  uint32 entries = 0, buckets = 0;
  CSSearchResults::TableSize(200000, entries, buckets);
  EXPECT_EQ(140000u, entries);
  EXPECT_EQ(175003u, buckets);
  CSSearchResults::TableSize(50000, entries, buckets);
  EXPECT_EQ(35000u, entries);
  EXPECT_EQ(43753u, buckets);
  // free-text queues by scope
  engine->kind = CSSearchEngine::eKindFreeText;
  engine->scope = 0x0004 | 0x0001;
  request.maxResults = 15;
  CSSearchResults r(engine.get());
  ASSERT_TRUE(r.Init());
  const uint16 expected[6] = {30, 30, 0, 0, 30, 30};
  for (uint32 i = 0; i < 6; ++i) EXPECT_EQ(expected[i], r.Queue(i).capacity) << i;
}

// A street's house numbers: the smallest keys kept, a larger one refused when
// full, a long text cut with its terminator.
TEST_F(SearchPartsTest, HouseNumberRecordsKeepTheSmallestKeys) {
  engine->kind = CSSearchEngine::eKindAddress;
  engine->scope = 0x4000 | 0x0002;
  request.maxResults = 1;  // a queue of 2, 4 house numbers
  CSSearchResults r(engine.get());
  ASSERT_TRUE(r.Init());
  EXPECT_EQ(2u, r.Queue(0).capacity);
  for (uint32 key : {7u, 3u, 9u, 5u}) EXPECT_TRUE(r.AddHouseNumber(u"n", 1, 0, 0, 0, key)) << key;
  EXPECT_FALSE(r.AddHouseNumber(u"n", 1, 0, 0, 0, 9)) << "not below the largest";
  EXPECT_FALSE(r.AddHouseNumber(u"n", 1, 0, 0, 0, 12));
  EXPECT_TRUE(r.AddHouseNumber(u"a very long house number text", 2, 50, 4, 6, 1));
  std::vector<uint32> keys;
  for (uint32 i = 0; i < r.HouseNumberCount(); ++i) keys.push_back(r.HouseNumber(i).key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ((std::vector<uint32>{1, 3, 5, 7}), keys);
  EXPECT_TRUE(r.AddHouseNumber(u"n", 1, 0, 0, 0, 6)) << "replaces 7";
  EXPECT_FALSE(r.AddHouseNumber(u"n", 1, 0, 0, 0, 7));
  for (uint32 i = 0; i < r.HouseNumberCount(); ++i)
    if (r.HouseNumber(i).key == 1) {
      EXPECT_EQ(std::u16string(u"a very long house n"), std::u16string(r.HouseNumber(i).label));
      EXPECT_EQ(2, r.HouseNumber(i).side);
      EXPECT_EQ(50, r.HouseNumber(i).percent);
    }
  // other searches keep no house numbers
  engine->scope = 0x0800 | 0x0002;
  CSSearchResults streets(engine.get());
  ASSERT_TRUE(streets.Init());
  EXPECT_FALSE(streets.AddHouseNumber(u"n", 1, 0, 0, 0, 1));
}

// A crossing search keeps each crossing name once (a long one cut with its
// terminator) up to the queue's capacity, and remembers each link once.
// A street's house numbers and crossings are kept for as many results as
// the caller asks for, not for the twenty street candidates of the step.
TEST_F(SearchPartsTest, HouseNumberAndCrossingRecordsFollowTheResultLimit) {
  engine->kind = CSSearchEngine::eKindAddress;
  const struct {
    uint16 scope;
    uint32 limit, records;
  } cases[] = {{0x4000, 10, 40}, {0x4000, 30, 74}, {0x4000, 50, 124}, {0x8000, 10, 20}, {0x8000, 25, 50},
               {0x8000, 40, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.scope << std::dec << " limit " << c.limit);
    engine->scope = uint16(c.scope | 0x0002);
    request.maxResults = uint16(c.limit);
    CSSearchResults r(engine.get());
    ASSERT_TRUE(r.Init());
    EXPECT_EQ(20u, r.Queue(0).capacity) << "the street candidates stay at most twenty";
    uint32 kept = 0;
    TLocationData d = TLocationData::Blank();
    for (uint32 k = 1; k <= c.records + 1; ++k) {
      const std::u16string name = u"Carrer " + std::u16string(1, char16_t(u'A' + k % 26)) + char16_t(u'a' + k / 26);
      d.name.Assign(name.c_str());
      const bool added = c.scope == 0x4000 ? r.AddHouseNumber(u"n", 1, 0, 0, 0, k) : r.AddCrossingName(d);
      kept += added ? 1 : 0;
    }
    EXPECT_EQ(c.records, kept) << "one more is refused";
    EXPECT_EQ(c.records, c.scope == 0x4000 ? r.HouseNumberCount() : r.CrossingCount());
  }
}

TEST_F(SearchPartsTest, CrossingNamesAndRememberedLinks) {
  engine->kind = CSSearchEngine::eKindAddress;
  engine->scope = 0x8000 | 0x0002;
  request.maxResults = 1;  // a queue of 2: two crossing names
  CSSearchResults r(engine.get());
  ASSERT_TRUE(r.Init());
  TLocationData d = TLocationData::Blank();
  d.name.Assign(u"");
  EXPECT_TRUE(r.AddCrossingName(d)) << "an empty name is ignored";
  std::u16string longName(600, u'x');
  d.name.Assign(longName.c_str());
  d.values[3] = 7;
  d.values[4] = 9;
  d.SetPosition(11, -12);
  EXPECT_TRUE(r.AddCrossingName(d));
  EXPECT_TRUE(r.AddCrossingName(d)) << "a name recorded already";
  d.name.Assign(u"Carrer Major");
  EXPECT_TRUE(r.AddCrossingName(d));
  d.name.Assign(u"Carrer Nou");
  EXPECT_FALSE(r.AddCrossingName(d)) << "full";
  ASSERT_EQ(2u, r.CrossingCount());
  EXPECT_EQ(longName.substr(0, 511), std::u16string(r.Crossing(0).name));
  EXPECT_EQ(7u, r.Crossing(0).link);
  EXPECT_EQ(9u, r.Crossing(0).tile);
  EXPECT_EQ(11, r.Crossing(0).x);
  EXPECT_EQ(-12, r.Crossing(0).y);
  r.ForgetLinks();
  const uint64 a = uint64(5) << 32 | 100, b = uint64(6) << 32 | 100;
  EXPECT_TRUE(r.RememberLink(a));
  EXPECT_FALSE(r.RememberLink(a));
  EXPECT_TRUE(r.RememberLink(b));
  EXPECT_EQ(2u, r.GetCandidateCount());
  r.ForgetLinks();
  EXPECT_TRUE(r.RememberLink(a));
  // other searches keep no crossing names
  engine->scope = 0x0800 | 0x0002;
  CSSearchResults streets(engine.get());
  ASSERT_TRUE(streets.Init());
  EXPECT_FALSE(streets.AddCrossingName(d));
}

// A link's label is its name part (a road number only when it has no other
// name), without a leading list of comma-separated numbers.
TEST(SearchLabelTest, LinkNamesAndTheirCleanUp) {
  struct Case {
    const char16_t* names;
    const char16_t* label;
  } cases[] = {
      {u"0Avinguda Meritxell", u"Avinguda Meritxell"},
      {u"0Avinguda Meritxell,2CG-1", u"Avinguda Meritxell"},
      {u"2CG-3,0Carretera de la Comella", u"Carretera de la Comella"},
      {u"2CG-3", u"CG-3"},
      {u"012,14,Carrer Major", u"Carrer Major"},
      {u"0 3 , 5,Carrer Nou", u"Carrer Nou"},
      {u"012,14", u"12,14"},
      {u"0Carrer 12", u"Carrer 12"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    tq7PWString label;
    CSSearchMaps::AppendLinkName(tq7PWString(c.names), label);
    EXPECT_EQ(std::u16string(c.label), std::u16string(label.GetString() ? label.GetString() : u""))
        << std::string(c.names, c.names + std::char_traits<char16_t>::length(c.names));
  }
}

// A side's numbers from the file are bounded: a span of four thousand million
// that no number of matches ends after the first hundred thousand; the
// percent of a number far along stays in its range.
TEST_F(SearchPartsTest, AHugeNumberSpanIsBounded) {
  engine->kind = CSSearchEngine::eKindAddress;
  engine->scope = 0x4000 | 0x0002;
  request.maxResults = 1;
  engine->query.AssignUTF8("x\rMain");
  ASSERT_TRUE(tokens->Init());
  ASSERT_EQ(1u, tokens->AuxCount());
  CSSearchResults r(engine.get());
  ASSERT_TRUE(r.Init());
  engine->results = &r;
  TLocAddressRecord address;
  TLocAddressRecord::Reset(&address);
  address.side[0].wszScheme[0] = u'M';
  address.side[0].nFirst = 1;
  address.side[0].nLast = 4000000000u;
  maps->ListHouseNumbers(address, 3, 4);  // returns: the span is cut
  EXPECT_EQ(0u, r.HouseNumberCount());
  // without a typed number the smallest are kept, the far end's percent near 100
  tokens->Aux(0).text.Empty();
  address.side[1].wszScheme[0] = u'E';
  address.side[1].nFirst = 4000000000u;
  address.side[1].nLast = 2;
  maps->ListHouseNumbers(address, 3, 4);
  ASSERT_EQ(4u, r.HouseNumberCount());
  std::vector<uint32> keys;
  for (uint32 i = 0; i < 4; ++i) keys.push_back(r.HouseNumber(i).key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ((std::vector<uint32>{1, 2, 2, 3}), keys);
  for (uint32 i = 0; i < 4; ++i) {
    if (r.HouseNumber(i).side == 2) {
      EXPECT_GE(r.HouseNumber(i).percent, 99);
    }
  }
  engine->results = nullptr;
}

TEST_F(SearchPartsTest, CandidatesAndQueues) {
  engine->kind = CSSearchEngine::eKindFreeText;
  engine->scope = 0x0004;
  request.maxResults = 1;  // queues of 2
  CSSearchResults r(engine.get());
  ASSERT_TRUE(r.Init());
  // a new candidate must start with the first character, unless it is a
  // full match of groups above 7
  EXPECT_TRUE(r.InsertLsd(7, 0, 0, 5, 0, 2, 1, false));
  EXPECT_EQ(0u, r.GetCandidateCount());
  EXPECT_TRUE(r.InsertLsd(7, 0, 1, 8, 0, 2, 1, false));
  EXPECT_EQ(1u, r.GetCandidateCount());
  // the same keyword again adds a full match up to the keyword count
  EXPECT_EQ(1u, r.ConfirmCandidate(7, 1, 8, 0, 0, 1, 0xFFFFFFFFu, false));
  EXPECT_EQ(0u, r.ConfirmCandidate(8, 1, 8, 0, 0, 1, 0xFFFFFFFFu, false));  // no candidate
  EXPECT_EQ(0u, r.ConfirmCandidate(7, 1, 8, 0, 0, 2, 0xFFFFFFFFu, false));  // a new keyword
  EXPECT_EQ(2u, r.ConfirmCandidate(7, 1, 8, 0, 0, 2, 0xFFFFFFFFu, false));
  r.FlushCandidates();
  EXPECT_EQ(0u, r.GetCandidateCount());
  ASSERT_EQ(1u, r.Queue(4).count);
  EXPECT_EQ(7u, r.Queue(4).entries[0].location);
  // a full queue: an equal lowest primary farther away is rejected, a nearer one replaces the farthest
  r.InsertLsd(1, 10, 1, 8, 0, 0, 3, false);
  r.InsertLsd(1, 10, 1, 8, 0, 0, 3, false);
  r.FlushCandidates();
  ASSERT_EQ(2u, r.Queue(4).count);
  EXPECT_FALSE(r.Limited());
  const uint32 primary = r.Queue(4).entries[1].primary;
  r.InsertLsd(2, 30, 1, 8, 0, 0, 3, false);
  r.InsertLsd(2, 30, 1, 8, 0, 0, 3, false);
  r.FlushCandidates();
  EXPECT_TRUE(r.Limited());
  EXPECT_TRUE(r.Dropped());
  EXPECT_EQ(primary, r.Queue(4).entries[0].primary);
  r.InsertLsd(3, 5, 1, 8, 0, 0, 3, false);
  r.InsertLsd(3, 5, 1, 8, 0, 0, 3, false);
  r.FlushCandidates();
  std::vector<uint32> held = {r.Queue(4).entries[0].location, r.Queue(4).entries[1].location};
  EXPECT_EQ((std::vector<uint32>{7, 3}), held) << "the farthest of the equal ones left";
  // a group without scope queues nothing
  r.InsertLsd(4, 0, 1, 4, 0, 0, 3, false);
  r.FlushCandidates();
  EXPECT_EQ(0u, r.Queue(2).count);
}

// The flush hands the candidates to the queues in table order, whatever
// order they came in: with equal scores that order decides which one a full
// queue gives up. Candidates are emptied by the flush, and a location may
// come back after it.
TEST_F(SearchPartsTest, FlushGoesInTableOrder) {
  engine->kind = CSSearchEngine::eKindFreeText;
  engine->scope = 0x0004;
  request.maxResults = 1;  // queues of 2
  CSSearchResults r(engine.get());
  ASSERT_TRUE(r.Init());
  // locations below the bucket count sit in their own bucket
  for (uint32 location : {300u, 200u, 100u}) ASSERT_TRUE(r.InsertLsd(location, 10, 1, 8, 0, 0, 3, false));
  ASSERT_EQ(3u, r.GetCandidateCount());
  r.FlushCandidates();
  ASSERT_EQ(2u, r.Queue(4).count);
  EXPECT_EQ(100u, r.Queue(4).entries[0].location);
  EXPECT_EQ(300u, r.Queue(4).entries[1].location) << "the last of the equal ones in the table replaces the second";
  EXPECT_EQ(0u, r.ConfirmCandidate(200, 1, 8, 0, 0, 3, 0xFFFFFFFFu, false)) << "emptied by the flush";
  ASSERT_TRUE(r.InsertLsd(200, 10, 1, 8, 0, 0, 3, false));
  EXPECT_EQ(1u, r.GetCandidateCount());
  EXPECT_EQ(2u, r.ConfirmCandidate(200, 1, 8, 0, 0, 3, 0xFFFFFFFFu, false));
}

// The list's heap sort, written out with whole items swapped: the order the
// sort must leave, equal items included (a heap sort does not keep the
// order of equal items, so the order they end in is the sort's own).
std::vector<TLocationData> HeapSortedByHand(std::vector<TLocationData> v) {
  auto less = [](const TLocationData& a, const TLocationData& b) {
    if (a.Flags() != b.Flags()) return a.Flags() < b.Flags();
    if (a.order != b.order) return a.order < b.order;
    if (a.values[4] != b.values[4]) return a.values[4] > b.values[4];
    return TQ7StrCmp(a.name.GetString(), b.name.GetString()) < 0;
  };
  const uint32 n = uint32(v.size());
  auto sift = [&](uint32 root, uint32 end) {
    for (;;) {
      uint32 child = 2 * root + 1;
      if (child >= end) return;
      if (child + 1 < end && less(v[child], v[child + 1])) ++child;
      if (!less(v[root], v[child])) return;
      std::swap(v[root], v[child]);
      root = child;
    }
  };
  for (uint32 i = n / 2; i-- > 0;) sift(i, n);
  for (uint32 end = n; end > 1; --end) {
    std::swap(v[0], v[end - 1]);
    sift(0, end - 1);
  }
  return v;
}

TEST_F(SearchPartsTest, FreeTextSortOrderWithEqualItems) {
  // few classes, orders and names, so that many items are equal; values[0]
  // tells the items apart
  const char* const names[] = {"placa", "Placa", "carrer"};
  for (uint32 n : {0u, 1u, 2u, 7u, 40u, 300u}) {
    std::vector<TLocationData> items;
    uint32 x = 12345 + n;
    for (uint32 i = 0; i < n; ++i) {
      x = x * 1103515245u + 12345u;
      TLocationData d;
      d.values[0] = int32(i);
      d.values[4] = int32((x >> 8) % 3);
      d.order = int32((x >> 12) % 2);
      d.value2 = (x >> 16) % 2 ? 10u : 30u;
      d.name.AssignUTF8(names[(x >> 20) % 3]);
      items.push_back(d);
    }
    CSearchResults out;
    for (const TLocationData& d : items) out.results.push_back(d);
    CSSearchResults::Sort(&out, CSSearchEngine::eKindFreeText, 0);
    const std::vector<TLocationData> want = HeapSortedByHand(items);
    ASSERT_EQ(want.size(), size_t(out.results.size()));
    for (uint32 i = 0; i < n; ++i) {
      EXPECT_EQ(want[i].values[0], out.results[i].values[0]) << n << " items, place " << i;
      EXPECT_EQ(0, TQ7StrCmp(want[i].name.GetString(), out.results[i].name.GetString()));
    }
  }
}

TEST_F(SearchPartsTest, DataBufferFallbackSizes) {
  const tq7std::vector<uint32> sizes = CSSearchEngine::DataBufferSizes(103424, 48000);
  std::vector<uint32> got(sizes.begin(), sizes.end());
  EXPECT_EQ((std::vector<uint32>{103424, 103424, 93081, 82739, 72396, 62054, 51712}), got);
  const tq7std::vector<uint32> small = CSSearchEngine::DataBufferSizes(103424, 10240);
  ASSERT_EQ(11u, small.size());
  EXPECT_EQ(10342u, small[10]);
}

TEST_F(SearchPartsTest, CellCodesAndDistances) {
  EXPECT_EQ(0u, CSSearchMaps::Interleave(0, 0));
  EXPECT_EQ(1u, CSSearchMaps::Interleave(1, 0));
  EXPECT_EQ(2u, CSSearchMaps::Interleave(0, 1));
  EXPECT_EQ(0x3Fu, CSSearchMaps::Interleave(7, 7));
  EXPECT_EQ(0u, CSSearchMaps::CellDistance(0x3F, 0x3F));
  // farther cells give larger distances
  const uint32 r = CSSearchMaps::Interleave(10, 10);
  EXPECT_LT(CSSearchMaps::CellDistance(CSSearchMaps::Interleave(11, 10), r),
            CSSearchMaps::CellDistance(CSSearchMaps::Interleave(20, 10), r));
}

}  // namespace

// A fresh input record asks for nothing: every field at its neutral value.
TEST(SearchInputTest, FreshRecordHoldsItsDefaults) {
  TSearchInput in;
  struct Case {
    const char* field;
    int64_t got, want;
  } cases[] = {
      {"state", in.state, 0},
      {"type", in.type, 0},
      {"scenario", in.scenario, 3},
      {"dataset flags", in.datasetFlags, 255},
      {"dataset limit", in.datasetLimit, 0x7fffffff},
      {"maximum results", in.maxResults, 15},
      {"map id", in.mapId, 0x7fffffff},
      {"map file number", in.mapFileNumber, 0x7fffffff},
      {"offline map id", in.offlineMapId, 0x7fffffff},
      {"position x", in.position.x, 0x7fffffff},
      {"position y", in.position.y, 0x7fffffff},
      {"saved position x", in.savedPosition.x, 0},
      {"saved position y", in.savedPosition.y, 0},
      {"reverse options", in.reverseOptions, 1},
      {"last link index", in.lastLinkIndex, -1},
      {"start argument", in.startArgument, -1},
      {"options", in.options, 0},
      {"step marker", in.addressStep[TSearchInput::eStepMarker], -1},
      {"location code", in.addressStep[TSearchInput::eLocationCode], -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.field;
  EXPECT_TRUE(in.query.IsEmpty());
  EXPECT_TRUE(in.routeLinks.empty());
  EXPECT_TRUE(in.linkDetails.empty());
  EXPECT_EQ(nullptr, in.poiCategories);
  EXPECT_EQ(nullptr, in.owner);
  EXPECT_TRUE(in.areaBox.IsEmpty());
}

// A route link packs the direction into bit 0 and the signed value above it.
TEST(SearchInputTest, RouteLinkPacksDirectionAndSignedValue) {
  struct Case {
    bool direction;
    int16 value;
    int32 packed;
  } cases[] = {{false, 0, 0}, {true, 0, 1}, {false, 5, 10}, {true, 5, 11}, {true, -1, -1}, {false, -3, -6},
               {true, 32767, 65535}, {false, -32768, -65536}};
  for (const Case& c : cases) {
    TSearchLinkRecord r;
    r.packedValue = TSearchLinkRecord::Pack(c.direction, c.value);
    EXPECT_EQ(c.packed, r.packedValue) << c.value;
    EXPECT_EQ(c.direction, r.Direction());
    EXPECT_EQ(c.value, r.Value());
  }
  EXPECT_EQ(255, TSearchLinkRecord().detailIndex);
  EXPECT_EQ(int32('A' | 'N' << 8 | 'D' << 16), TSearchInput::PackIso3("AND"));
}
