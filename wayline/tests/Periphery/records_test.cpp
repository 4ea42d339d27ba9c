// Navigation records, value companions, landmark category ids and the
// removal of duplicate search results.
#include <cstring>

#include "Platform/Periphery/NavRecords.h"
#include "SearchSys/inc/Location/SearchResults.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Platform/Periphery/ValueCompanions.h"
#include "periphery_fixture.h"

namespace periphery_test {
namespace {

class Records : public PeripheryTest {};

TTravelSample Sample(float speed, int64 ms, bool valid = true) {
  TTravelSample s;
  s.valid = valid;
  s.speed = speed;
  s.time = tq7PTime(ms * 1000);
  return s;
}

TEST_F(Records, TravelStatisticsCountFromTheSecondSampleAfterEnabling) {
  TTravelStatistics st;
  EXPECT_TRUE(st.firstSample);
  st.Update(Sample(30, 1000), true);
  st.Update(Sample(30, 2000), true);
  EXPECT_EQ(0.0f, st.maxSpeed);  // ignored until enabled
  st.Enable();
  st.Update(Sample(10, 5000), true);  // first: only its time
  EXPECT_EQ(0.0f, st.totalDistance);
  EXPECT_EQ(0, st.totalTimeMs);
  EXPECT_EQ(10.0f, st.maxSpeed);
  st.Update(Sample(99, 6000, false), true);  // invalid: nothing
  st.Update(Sample(20, 7500), true);         // 2.5 s at 20 since the first
  EXPECT_FLOAT_EQ(50.0f, st.totalDistance);
  EXPECT_EQ(2500, st.totalTimeMs);
  EXPECT_FLOAT_EQ(50.0f, st.guidedDistance);
  st.Update(Sample(20, 7500), false);  // no time passed: nothing
  EXPECT_EQ(2500, st.totalTimeMs);
  st.Update(Sample(12, 8500), false);  // not guided: totals only
  EXPECT_FLOAT_EQ(62.0f, st.totalDistance);
  EXPECT_EQ(3500, st.totalTimeMs);
  EXPECT_FLOAT_EQ(62.0f / 3500 / 1000, st.averageSpeed);
  EXPECT_FLOAT_EQ(50.0f, st.guidedDistance);
  EXPECT_FLOAT_EQ(50.0f / 2500, st.guidedAverageSpeed);
  EXPECT_EQ(20.0f, st.maxSpeed);
  st.resync = 1;
  st.Update(Sample(5, 60000), true);  // resync: only the time
  EXPECT_EQ(3500, st.totalTimeMs);
  EXPECT_EQ(0, st.resync);
  st.Update(Sample(5, 61000), true);
  EXPECT_EQ(4500, st.totalTimeMs);
  EXPECT_EQ(55, st.GetGuidedDistance());
  EXPECT_EQ(3, st.GetGuidedSeconds());  // 3500 ms
  st.guidedDistance = 2.5f;
  EXPECT_EQ(3, st.GetGuidedDistance());  // half away from zero
  st.ResetGuided();
  EXPECT_EQ(0, st.guidedTimeMs);
}

TEST_F(Records, SpeakTurnsStartsWithTwoEmptyTexts) {
  tq7GpsAndNav* engine = reinterpret_cast<tq7GpsAndNav*>(this);
  CSpeakTurns turns(engine);
  EXPECT_EQ(engine, turns.m_pGpsAndNav);
  EXPECT_TRUE(turns.promptText.IsEmpty());
  EXPECT_TRUE(turns.promptText2.IsEmpty());
}

TEST_F(Records, LandmarkCategoryIdsConvertBothWays) {
  const uint32 fromStored[][2] = {{28, 14}, {29, 29}, {27, 13}, {0, 0}, {1, 0}, {100, 100}};
  for (auto& c : fromStored) EXPECT_EQ(c[1], LandmarkCategoryFromStoredId(c[0])) << c[0];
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
