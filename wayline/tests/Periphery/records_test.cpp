// Value companions, landmark category ids and the removal of duplicate
// search results.
#include <cstring>

#include "SearchSys/inc/Location/SearchResults.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Platform/Periphery/ValueCompanions.h"
#include "periphery_fixture.h"

namespace periphery_test {
namespace {

// Checks three unrelated pieces of logic: the two category id conversions against tables of pairs,
// the one shared object that stands in for bounds a value does not hold, and the merging of
// neighbouring search results of one name. The value test reads the fixture's memory usage to see
// bounds come and go. The duplicate test marks several fields of an item with one number, so an
// item that was only partly taken over shows up.
class Records : public PeripheryTest {};

TEST_F(Records, LandmarkCategoryIdsConvertBothWays) {
  // Ids below 29 are halved and rounded down, so 27 gives 13 and 1 gives 0; 29 and above pass
  // unchanged.
  const uint32 fromStored[][2] = {{28, 14}, {29, 29}, {27, 13}, {0, 0}, {1, 0}, {100, 100}};
  for (auto& c : fromStored) EXPECT_EQ(c[1], LandmarkCategoryFromStoredId(c[0])) << c[0];
  // The way back doubles ids below 15. 15 itself is stored as 15, which reading would then halve.
  const uint32 toStored[][2] = {{14, 28}, {15, 15}, {0, 0}, {7, 14}, {1000, 1000}};
  for (auto& c : toStored) EXPECT_EQ(c[1], LandmarkCategoryToStoredId(c[0])) << c[0];
  // The two undo each other below 15 only.
  for (uint32 id = 0; id < 40; ++id)
    EXPECT_EQ(id < 15 || id >= 29, LandmarkCategoryFromStoredId(LandmarkCategoryToStoredId(id)) == id) << id;
}

TEST_F(Records, MissingBoundsAreTheOneSharedEmptyValue) {
  mvc::CValue* v = new mvc::CValue();
  mvc::IValue* shared = GetSharedEmptyValue();
  EXPECT_EQ(shared, v->getLowerBoundValue());
  EXPECT_EQ(shared, v->getUpperBoundValue());
  EXPECT_EQ(shared, v->getIterationStep());
  v->setBounded(true);
  mvc::IValue* lo = v->getLowerBoundValue();
  EXPECT_NE(shared, lo);
  EXPECT_NE(lo, v->getUpperBoundValue());
  EXPECT_NE(lo, v->getIterationStep());
  const uint32 withBounds = Usage();
  v->setBounded(false);
  EXPECT_LT(Usage(), withBounds);
  EXPECT_EQ(shared, v->getIterationStep());
  v->setBounded(true);
  const uint32 before = Usage();
  delete v;  // the bounds go with it
  // The second set of bounds is alive when before is read, so deleting v must free at least three
  // values' worth. The sum stands on the left because Usage() is unsigned and a subtraction could
  // wrap.
  EXPECT_LE(Usage() + 3 * sizeof(mvc::CValue), before);
  EXPECT_EQ(shared, GetSharedEmptyValue());
}

// ---- duplicates ----

TLocationData Item(const char* name, int32 order, bool keep = false, int32 tag = 0) {
  TLocationData d;
  d.name = tq7PWString(name);
  d.order = order;
  d.value2 = keep ? 1 : 0;
  d.values[0] = tag;
  // The tag is repeated in narrower fields, so tags must stay below 256 to compare equal later.
  d.value3 = uint16(tag);
  d.value4 = uint8(tag);
  return d;
}

std::string Names(CSearchResults& r) {
  std::string s;
  for (uint32 i = 0; i < r.results.size(); ++i) s += N(r.results[i].name.GetString()) + ",";
  return s;
}

TEST_F(Records, DuplicatesLeaveTheRunsFirstItemWithTheBestFields) {
  struct Case {
    std::vector<TLocationData> in;
    std::string names;
    std::vector<int32> tags;  // values[0] of the remaining items
  };
  const std::vector<Case> cases = {
      {{}, "", {}},
      {{Item("A", 5, false, 1)}, "A,", {1}},
      {{Item("A", 1, false, 1), Item("A", 2, false, 2), Item("B", 3, false, 3), Item("A", 0, false, 4)},
       "A,B,A,", {1, 3, 4}},
      // The smallest order value wins, with all its fields.
      {{Item("A", 5, false, 1), Item("A", 3, false, 2), Item("A", 4, false, 3)}, "A,", {2}},
      // A kept first item keeps its fields; the others still go.
      {{Item("A", 5, true, 1), Item("A", 3, false, 2), Item("B", 1, false, 3), Item("B", 1, false, 4)},
       "A,B,", {1, 3}},
      // A taken-over keep flag blocks later takeovers.
      {{Item("A", 5, false, 1), Item("A", 3, true, 2), Item("A", 1, false, 3)}, "A,", {2}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    CSearchResults r;
    for (auto& d : cases[k].in) r.results.push_back(d);
    // Only neighbours merge: in the third case the last A has the smallest order, 0, yet stays
    // because B separates it from the first run.
    r.RemoveDuplicates();
    EXPECT_EQ(cases[k].names, Names(r)) << k;
    std::vector<int32> tags;
    for (uint32 i = 0; i < r.results.size(); ++i) {
      tags.push_back(r.results[i].values[0]);
      EXPECT_EQ(r.results[i].values[0], int32(r.results[i].value3)) << k;
      EXPECT_EQ(r.results[i].values[0], int32(r.results[i].value4)) << k;
    }
    EXPECT_EQ(cases[k].tags, tags) << k;
  }
}

}  // namespace
}  // namespace periphery_test
