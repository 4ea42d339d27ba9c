// The keyword search's parts on their own: the keyword tokens of typed
// queries, the result set's sizes, candidate table and queues, the data
// buffer's fallback sizes and the cell distances.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "SearchSys/Search/SSearchEngine.h"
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
const uint16 W = TKeywordToken::kWord, N = TKeywordToken::kNumeric, R = TKeywordToken::kRangeMember;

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(c.expected, Tokens(c.query, c.scope));
  }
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
