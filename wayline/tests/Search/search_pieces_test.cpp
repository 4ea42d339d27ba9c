// The keyword search over a large keyword index of the test town (street
// records named with the town's strings): one key
// whose entry list is longer than the data buffer is read in pieces (an
// entry cut by a piece's end read again from its start), with the same
// results as in fewer pieces; and the search allocates no more for a key of
// eighteen thousand candidates than for one of forty (both fill their queues).
#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "large_keyword_town.h"
#include "platform_fixture.h"
#include "support/heap_counter.h"
#include "support/heap_calls.h"

namespace {

constexpr uint32_t kBigEntries = 18000, kSmallEntries = 40;

// The heap refuses the data buffer's larger sizes (60,000 to 104,999 bytes)
// while installed, so that it falls back to a smaller one.
struct SmallDataBuffers {
  static bool Refuse(size_t n) {
    const bool refuse = n > 60000 && n < 105000;
    refused += refuse;
    return refuse;
  }
  static void* Malloc(size_t n) { return Refuse(n) ? nullptr : std::malloc(n); }
  static void* Realloc(void* p, size_t n) { return Refuse(n) ? nullptr : std::realloc(p, n); }
  static std::atomic<int> refused;
};
std::atomic<int> SmallDataBuffers::refused{0};

class SearchPiecesTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // "big" lists all the records, "small" the first few
    town.reset(new search_town::LargeKeywordTown);
    size_t bigBytes = 0;
    ASSERT_TRUE(town->Build(kBigEntries, {"big", "small"},
                            [&](const std::vector<uint32_t>& numbers, search_town::LargeKeywordTown::Lists& lists) {
                              for (const std::string key : {"big", "small"}) {
                                mapwriter::Bytes& b = lists[key];
                                uint32_t x = 0, cell = 0;
                                const uint32_t n = key == "big" ? kBigEntries : kSmallEntries;
                                // cell codes of 1 to 5 bytes of delta, so entries straddle the pieces
                                for (uint32_t i = 0; i < n; ++i)
                                  search_town::LargeKeywordTown::PutEntry(b, x, cell, numbers[i],
                                                                          (i * 2654435761u) >> (i % 29));
                              }
                              bigBytes = lists["big"].size();
                            }));
    ASSERT_GE(town->nameCount, 20u);
    ASSERT_GT(bigBytes, 60000u);
    ASSERT_LT(bigBytes, 103424u);
  }
  void TearDown() override {
    town.reset();
    PlatformTest::TearDown();
  }
  // A free-text search of key; the list's positions.
  std::vector<std::pair<int32, int32>> Search(const char* key, CSearchResults& out) {
    CAlgorithmsBuffer buffers;
    EXPECT_TRUE(town->Search(key, out, buffers));
    std::vector<std::pair<int32, int32>> got;
    for (uint32 i = 0; i < out.GetPOICount(); ++i) got.push_back({out.results[i].X(), out.results[i].Y()});
    return got;
  }

  std::unique_ptr<search_town::LargeKeywordTown> town;
};

TEST_F(SearchPiecesTest, ALongEntryListReadInPiecesGivesTheSameResults) {
  CSearchResults whole;
  const auto inOnePiece = Search("big", whole);
  ASSERT_EQ(15u, inOnePiece.size());
  // the data buffer of 51,712 bytes after nine refused sizes, the list read in two pieces
  SmallDataBuffers::refused = 0;
  wayline_test::ReplaceHeap(&SmallDataBuffers::Malloc, &SmallDataBuffers::Realloc);
  CSearchResults pieces;
  const auto inPieces = Search("big", pieces);
  wayline_test::ReplaceHeap(nullptr, nullptr);
  EXPECT_GE(SmallDataBuffers::refused.load(), 6);
  EXPECT_EQ(inOnePiece, inPieces);
}

TEST_F(SearchPiecesTest, AllocationsDoNotGrowWithTheCandidates) {
  CSearchResults warm;
  Search("small", warm);  // the map's caches filled
  CSearchResults few, many;
  wayline_test::HeapCounter::Arm();
  Search("small", few);
  const unsigned small = wayline_test::HeapCounter::Disarm();
  wayline_test::HeapCounter::Arm();
  Search("big", many);
  const unsigned big = wayline_test::HeapCounter::Disarm();
  EXPECT_EQ(15u, few.GetPOICount());
  EXPECT_EQ(15u, many.GetPOICount());
  // the same number of locations handed over; their labels differ in
  // length, and the strings grow a few times more for some
  EXPECT_LE(big, small + 16) << kBigEntries << " candidates against " << kSmallEntries;
}

// The town's street with house numbers (odd 1-39 on its first side, even
// 2-40 on its second) as one street location of city 1 naming its records:
// its numbers listed in the address step and a typed one placed.
class HouseNumberTownTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    town.reset(new search_town::LargeKeywordTown);
    ASSERT_TRUE(town->Build(
        1, {"main", ".c00000001"},
        [](const std::vector<uint32_t>& numbers, search_town::LargeKeywordTown::Lists& lists) {
          uint32_t x = 0, cell = 0;
          search_town::LargeKeywordTown::PutEntry(lists["main"], x, cell, numbers[0], 0);
          mapwriter::PutVarint(lists[".c00000001"], numbers[0] << 1 | 1);  // code keys: X alone
        },
        [&](const mapwriter::Town& t, uint32_t, const std::vector<uint32_t>& names, mapwriter::Bytes& block) {
          // the records of the numbered link, each with the grid number of its tile
          const uint32_t link = t.houseNumbers.at(0).link;
          for (const mapwriter::TownStreet& st : t.streets)
            if (st.link == link)
              for (const mapwriter::TownTile& tile : t.tiles)
                if (tile.id == st.tile) links.push_back({st.offset, tile.row * kColumns + tile.column, st.tile});
          const uint32_t n = uint32_t(links.size());
          mapwriter::PutU8(block, uint8_t(n << 4));
          mapwriter::PutCompactU(block, names[0] << 2);
          mapwriter::PutCompactU(block, 500);
          mapwriter::PutCompactU(block, 500);
          for (uint32_t k = 0; k < n; ++k) {
            mapwriter::PutCompactU(block, k ? links[k].offset - links[k - 1].offset : links[k].offset << 1);
            if (k)
              mapwriter::PutCompactS(block, int32_t(links[k].grid) - int32_t(links[k - 1].grid));
            else
              mapwriter::PutCompactU(block, links[k].grid);
          }
        }));
    ASSERT_FALSE(links.empty());
    for (const Link& l : links) ASSERT_EQ(l.tile, town->reader->GetGridTileId(l.grid)) << "the tile's grid number";
  }
  void TearDown() override {
    town.reset();
    PlatformTest::TearDown();
  }
  // The house numbers of the street beginning as typed, with at most limit
  // results.
  std::vector<uint32> Numbers(const std::string& typed, uint16 limit, CSearchResults& out) {
    CLocationEngine::TRequest q;
    q.type = 7;
    q.scenario = 16;
    q.maxResults = limit;
    q.query.AssignUTF8((typed + "\rMain").c_str());
    q.addressStep[TSearchInput::eAreaCode] = 1;
    q.addressStep[TSearchInput::eLevel] = 4 | 1 << 4;
    q.addressStep[TSearchInput::eLocationCode] = int32(0x51 | town->map->GetMapId() << 8);
    CAlgorithmsBuffer buffers;
    EXPECT_TRUE(town->Search(q, out, buffers));
    std::vector<uint32> got;
    for (uint32 i = 0; i < out.GetPOICount(); ++i) got.push_back(uint32(out.results[i].values[2]));
    return got;
  }

  struct Link {
    uint32_t offset, grid, tile;
  };
  static constexpr uint32_t kColumns = mapwriter::Town::kSide / mapwriter::Town::kDetailSide;
  std::vector<Link> links;
  std::unique_ptr<search_town::LargeKeywordTown> town;
};

TEST_F(HouseNumberTownTest, AStreetsNumbersSmallestFirst) {
  struct Case {
    const char* typed;
    uint16 limit;
    std::vector<uint32> want;
    uint32 hint;
  } cases[] = {
      {"", 100, {}, 19},
      {"1", 100, {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 19},
      {"3", 100, {3, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}, 19},
      {"", 5, {1, 2, 3, 4, 5}, 20},
      {"41", 100, {}, 21},
  };
  for (uint32 n = 1; n <= 40; ++n) cases[0].want.push_back(n);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " limit " + std::to_string(c.limit));
    CSearchResults out;
    EXPECT_EQ(c.want, Numbers(c.typed, c.limit, out));
    EXPECT_EQ(c.hint, town->lastHint);
    for (uint32 i = 0; i < out.GetPOICount(); ++i) {
      const TLocationData& d = out.results[i];
      const uint32 n = uint32(d.values[2]);
      EXPECT_EQ(n % 2 ? 1 : 2, d.value1) << n;
      EXPECT_EQ(u"<" + std::u16string(tq7PWString(std::to_string(n).c_str()).GetString()) + u"> ",
                std::u16string(d.name.GetString()).substr(0, std::to_string(n).size() + 3));
    }
    // the numbers run along the link: the first of a side at its start
    if (c.want.size() == 40) {
      EXPECT_LT(out.results[0].LinkPercent(), out.results[38].LinkPercent());
      EXPECT_LT(out.results[1].LinkPercent(), out.results[39].LinkPercent());
    }
  }
}

// A typed number is placed on its side of the street; one beyond the
// street's numbers is not.
TEST_F(HouseNumberTownTest, ATypedNumberIsPlacedOnItsSide) {
  struct Case {
    const char* query;
    const char16_t* label;  // the start of the first result's label
    int32 side;
  } cases[] = {{"main 12", u"<12> ", 2}, {"main 7", u"<7> ", 1}, {"main 40", u"<40> ", 2}, {"main 41", u"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    CSearchResults out;
    CAlgorithmsBuffer buffers;
    ASSERT_TRUE(town->Search(c.query, out, buffers));
    ASSERT_GE(out.GetPOICount(), 1u);
    const TLocationData& d = out.results[0];
    const std::u16string label(d.name.GetString());
    if (c.side) {
      EXPECT_EQ(c.label, label.substr(0, std::char_traits<char16_t>::length(c.label)));
      EXPECT_EQ(c.side, d.value1);
      EXPECT_EQ(CSSearchResults::eClassStreetNumber, d.Flags());
    } else {
      EXPECT_NE(u'<', label[0]);
    }
  }
}

// Numbers facing each other at the same point of the link (1 and 2 are the
// first of their sides) are moved apart to their sides by half the street's
// width each.
TEST_F(HouseNumberTownTest, FacingNumbersLieAStreetsWidthApart) {
  TLocationData placed[2];
  const char* queries[2] = {"main 1", "main 2"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(queries[k]);
    CSearchResults out;
    CAlgorithmsBuffer buffers;
    ASSERT_TRUE(town->Search(queries[k], out, buffers));
    ASSERT_GE(out.GetPOICount(), 1u);
    placed[k] = out.results[0];
    ASSERT_EQ(k + 1, placed[k].value1);
  }
  ASSERT_EQ(placed[0].LinkPercent(), placed[1].LinkPercent());
  const double dx = double(placed[0].X()) - placed[1].X(), dy = double(placed[0].Y()) - placed[1].Y();
  const double apart = std::sqrt(dx * dx + dy * dy);
  // the street widths run from 7 to 11 map units; the positions are whole units
  EXPECT_GE(apart, 7.0 - 1.5);
  EXPECT_LE(apart, 11.0 + 1.5);
}

}  // namespace
