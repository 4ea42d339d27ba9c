// The three category mappings of the services manager over the running
// engine's store manager: every row of the table, the source lists (only
// categories owning a point-of-interest category, sorted by name), the
// point-of-interest lists read from the map-POI store, and the caches.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Engine/JSR293/Landmarks/CategoryMappings.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Platform/Startup/StaticData.h"
#include "landmark_fixture.h"
#include "support/service_host.h"

namespace landmarks_test {
namespace {

// Checks the mappings in both directions against a table file: from a point-of-interest category
// to its source category, and from a source back to its list of categories. SetUp starts an engine
// for each test, because the mappings read names, icons and lists through its store manager.
// ReadTable supplies the expected rows, and Member picks a mapping by number so that one loop can
// cover the three. The later tests look at fixed categories, at the caches and at what happens
// when the engine is replaced.
class CategoryMappingTest : public wayline_test::ServiceHost {
 protected:
  void SetUp() override {
    ServiceHost::SetUp();
    ASSERT_TRUE(MakeEngine());
  }
  // The number also selects the table column: mapping m is compared with r[1 + m], so the order of
  // the cases must follow the order of the columns.
  tq7Api::IPoiCategoryMapping* Member(int m) {
    switch (m) {
      case 0:
        return manager.GetLandmarkToPoiCategoryMapping();
      case 1:
        return manager.GetTarselToPoiCategoryMapping();
      default:
        return static_cast<tq7Api::IKorvexToPoiCategoryMapping*>(
            manager.GetFeature(tq7Api::IKorvexToPoiCategoryMapping::kFeatureId));
    }
  }
  // The names of a list in its order.
  static std::vector<std::string> Names(const tq7Api::IList<tq7Api::ILandmarkCategory>& l) {
    std::vector<std::string> out;
    for (uint32 i = 0; i < l.GetCount(); ++i) out.push_back(Utf8(l.GetAt(i)->GetName()));
    return out;
  }
  static void ExpectSortedByName(const tq7Api::IList<tq7Api::ILandmarkCategory>& l) {
    // Starting at 1 compares neighbours without ever computing GetCount() - 1, which would wrap
    // around for an empty list. Names that differ only in case count as equal and may stand in
    // either order.
    for (uint32 i = 1; i < l.GetCount(); ++i)
      EXPECT_LE(l.GetAt(i - 1)->GetName().CompareNoCase(l.GetAt(i)->GetName()), 0)
          << Utf8(l.GetAt(i - 1)->GetName()) << " before " << Utf8(l.GetAt(i)->GetName());
  }
};

// Rows "poi landmark tarsel korvex" ('-' unmapped).
std::vector<std::array<int, 4>> ReadTable() {
  // A file that cannot be opened gives no rows, which the row count asserted in the test then
  // catches.
  std::ifstream in(WAYLINE_POI_CATEGORY_TABLE);
  std::vector<std::array<int, 4>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::array<int, 4> r{};
    for (int& v : r) {
      std::string t;
      f >> t;
      // A row with fewer than four fields leaves t empty, and std::stoi throws on it, so a damaged
      // row cannot pass as unmapped. Category 339 of the tests below would read "339 0 3 7".
      v = t == "-" ? -1 : std::stoi(t);
    }
    rows.push_back(r);
  }
  return rows;
}

TEST_F(CategoryMappingTest, EveryPointOfInterestCategoryMapsAsTheTableSays) {
  const auto rows = ReadTable();
  // 88 is the number of ids from 256 to 343; the ids on either side, 255 and 344, are expected to
  // give -1.
  ASSERT_EQ(88u, rows.size());
  // Both bounds are inclusive, so the mappings have 15, 17 and 12 sources. One past the last must
  // give null, while an empty source inside the range must give an empty list.
  const int firstSource[3] = {0, 0, 0}, lastSource[3] = {14, 16, 11};
  for (int m = 0; m < 3; ++m) {
    tq7Api::IPoiCategoryMapping* map = Member(m);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(-1, map->GetSourceCategoryId(255));
    EXPECT_EQ(-1, map->GetSourceCategoryId(344));
    std::map<int, std::set<uint32>> bySource;
    for (const auto& r : rows) {
      EXPECT_EQ(r[1 + m], map->GetSourceCategoryId(r[0])) << "member " << m << " category " << r[0];
      // This turns the table round, from source to categories. Unmapped rows are left out, as -1
      // is not a source.
      if (r[1 + m] >= 0) bySource[r[1 + m]].insert(uint32(r[0]));
    }
    // the point-of-interest list of each source holds exactly its rows, by name
    for (int s = firstSource[m]; s <= lastSource[m]; ++s) {
      tq7Api::IList<tq7Api::ILandmarkCategory>* l = map->GetPoiCategories(s);
      ASSERT_NE(nullptr, l) << m << " " << s;
      std::set<uint32> ids;
      for (uint32 i = 0; i < l->GetCount(); ++i) {
        ids.insert(l->GetAt(i)->GetId());
        ASSERT_NE(nullptr, l->GetAt(i)->GetIcon());
        // Point-of-interest ids start at 256 but the static data counts from 0, so 318 is looked
        // up as 62.
        EXPECT_EQ(uint32(CStaticData::GetPoiCategoryResId(l->GetAt(i)->GetId() - 256)), l->GetAt(i)->GetIcon()->GetId());
      }
      EXPECT_EQ(bySource[s], ids) << m << " " << s;
      // The set drops repeated ids, so only the comparison of sizes notices a category listed
      // twice.
      EXPECT_EQ(ids.size(), size_t(l->GetCount()));
      ExpectSortedByName(*l);
      // a source owning no point-of-interest category has no record
      EXPECT_EQ(ids.empty(), map->GetSourceCategory(s) == nullptr) << m << " " << s;
    }
    EXPECT_EQ(nullptr, map->GetPoiCategories(lastSource[m] + 1));
    EXPECT_EQ(nullptr, map->GetPoiCategories(-1));
    EXPECT_EQ(nullptr, map->GetSourceCategory(lastSource[m] + 1));
    tq7Api::IList<tq7Api::ILandmarkCategory>* sources = map->GetSourceCategories();
    ASSERT_NE(nullptr, sources);
    size_t owning = 0;
    // Reading bySource[s] above added an empty set for each source without rows, so
    // bySource.size() would count too many.
    for (const auto& e : bySource) owning += e.second.empty() ? 0 : 1;
    EXPECT_EQ(owning, size_t(sources->GetCount())) << m;
    ExpectSortedByName(*sources);
  }
}

TEST_F(CategoryMappingTest, TheLandmarkMappingShowsTheBuiltInCategoriesThatOwnPointsOfInterest) {
  tq7Api::IPoiCategoryMapping* map = manager.GetLandmarkToPoiCategoryMapping();
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(0, map->GetSourceCategoryId(339));
  EXPECT_EQ(3, manager.GetTarselToPoiCategoryMapping()->GetSourceCategoryId(339));
  EXPECT_EQ(7, manager.GetKorvexToPoiCategoryMapping()->GetSourceCategoryId(339));
  EXPECT_EQ(-1, manager.GetKorvexToPoiCategoryMapping()->GetSourceCategoryId(268));

  tq7Api::IList<tq7Api::ILandmarkCategory>* sources = map->GetSourceCategories();
  ASSERT_NE(nullptr, sources);
  // Of the 15 built-in categories, 0 to 14, only 8 owns no point-of-interest category and is
  // missing here.
  ASSERT_EQ(14u, sources->GetCount());
  std::set<uint32> ids;
  for (uint32 i = 0; i < sources->GetCount(); ++i) {
    const tq7Api::ILandmarkCategory& c = *sources->GetAt(i);
    ids.insert(c.GetId());
    // the built-in category's current name and icon
    const wchar* text = scene().GetUIStrings().GetString(691 + c.GetId());
    // This must stop the test before the next line, as building a std::u16string from a null
    // pointer is undefined.
    ASSERT_NE(nullptr, text) << c.GetId();
    EXPECT_EQ(std::u16string(text), c.GetName().GetBuffer());
    EXPECT_FALSE(c.GetName().IsEmpty());
    EXPECT_EQ(24066 + c.GetId(), c.GetIcon()->GetId());
  }
  EXPECT_EQ((std::set<uint32>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}), ids);
  EXPECT_EQ(nullptr, map->GetSourceCategory(8));
  // The lookup goes by category id and not by position: the list has no 8, yet 9 must still give
  // the record with id 9.
  ASSERT_NE(nullptr, map->GetSourceCategory(9));
  EXPECT_EQ(9u, map->GetSourceCategory(9)->GetId());

  tq7Api::IList<tq7Api::ILandmarkCategory>* one = map->GetPoiCategories(1);
  ASSERT_NE(nullptr, one);
  ASSERT_EQ(1u, one->GetCount());
  EXPECT_EQ(318u, one->GetAt(0)->GetId());
  EXPECT_EQ(std::u16string(scene().GetUIStrings().GetString(197 + 62)), one->GetAt(0)->GetName().GetBuffer());
  tq7Api::IList<tq7Api::ILandmarkCategory>* none = map->GetPoiCategories(8);
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(0u, none->GetCount());
  EXPECT_EQ(nullptr, map->GetPoiCategories(15));
  // the lookups give the map-POI store back
  EXPECT_EQ(client().GetLandmarkStoreMgr().FindInfo(0x6000000)->useCount,
            (map->GetPoiCategories(0), client().GetLandmarkStoreMgr().FindInfo(0x6000000)->useCount));
}

TEST_F(CategoryMappingTest, ListsAreCachedUntilTheMappingsAreReset) {
  TTarselToPoiCategoryMapping* map = manager.GetTarselToPoiCategoryMapping();
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(map, manager.GetTarselToPoiCategoryMapping());
  tq7Api::IList<tq7Api::ILandmarkCategory>* first = map->GetPoiCategories(3);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, map->GetPoiCategories(3));
  // The names are copied because the reset frees the lists; after it, neither first nor sources
  // may be read. The mapping itself is used again, so the reset must leave that object alive.
  const std::vector<std::string> names = Names(*first);
  EXPECT_EQ(8u, names.size());
  tq7Api::IList<tq7Api::ILandmarkCategory>* sources = map->GetSourceCategories();
  ASSERT_NE(nullptr, sources);
  const uint32 count = sources->GetCount();
  manager.ResetPoiCategoryMappings();
  // made again (the freed list's address may come back: the machine's own
  // test counts the reads)
  tq7Api::IList<tq7Api::ILandmarkCategory>* again = map->GetPoiCategories(3);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(names, Names(*again));
  EXPECT_EQ(count, map->GetSourceCategories()->GetCount());
  // All 17 sources of this mapping, 0 to 16, own at least one category, so none is left out of the
  // list.
  EXPECT_EQ(17u, count);
}

TEST_F(CategoryMappingTest, ANewCommandServerGetsNewMappings) {
  ASSERT_NE(nullptr, manager.GetLandmarkToPoiCategoryMapping());
  EXPECT_EQ(&client().GetLandmarkStoreMgr(), manager.GetLandmarkToPoiCategoryMapping()->GetStoreManager());
  DestroyEngine();
  // Without an engine there is no store manager to read from, and the getter gives null instead of
  // the earlier mapping.
  EXPECT_EQ(nullptr, manager.GetLandmarkToPoiCategoryMapping());
  ASSERT_TRUE(MakeEngine());
  // The mapping has to be fetched again, since one obtained before DestroyEngine would belong to
  // the old store manager. The list read below shows that the new one works and does not merely
  // exist.
  TLandmarkToPoiCategoryMapping* map = manager.GetLandmarkToPoiCategoryMapping();
  ASSERT_NE(nullptr, map);
  EXPECT_EQ(&client().GetLandmarkStoreMgr(), map->GetStoreManager());
  ASSERT_NE(nullptr, map->GetPoiCategories(1));
  EXPECT_EQ(1u, map->GetPoiCategories(1)->GetCount());
}

}  // namespace
}  // namespace landmarks_test
