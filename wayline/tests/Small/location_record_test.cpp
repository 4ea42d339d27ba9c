// Start values of the location engine's search record and its reset.
#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/StringRes/LocationSearchRecord.h"

namespace {

// Unset means INT32_MAX or INT64_MAX in three fields, -1 in two and 255 in field5, so a record
// that is merely zeroed does not pass.
void ExpectUnset(const TLocationCandidate& c) {
  EXPECT_EQ(INT32_MAX, c.field1);
  EXPECT_EQ(-1, c.field2);
  EXPECT_EQ(INT32_MAX, c.field3);
  EXPECT_EQ(-1, c.field4);
  EXPECT_EQ(255, c.field5);
  EXPECT_EQ(INT64_MAX, c.field6);
}

TEST(LocationSearchRecord, StartValues) {
  TLocationSearchRecord r;
  for (const auto& c : r.candidates) ExpectUnset(c);
  for (const auto& c : r.extraCandidates) ExpectUnset(c);
  // A pointer to the first element loses the array's length, so the inner loop picks its bound by
  // comparing pointers: 6 for locations, 2 for extraLocations.
  for (const auto* list : {&r.locations[0], &r.extraLocations[0]})
    for (int i = 0; i < (list == &r.locations[0] ? 6 : 2); ++i) {
      EXPECT_EQ(0, list[i].values[0]);
      EXPECT_EQ(0, list[i].values[1]);
      EXPECT_TRUE(list[i].name.IsEmpty());
    }
  EXPECT_EQ(0, r.entry.flag);
  EXPECT_EQ(0u, r.entry.field1);
  EXPECT_EQ(-1, r.entry.field2);
  EXPECT_EQ(0u, r.entry.field3);
  EXPECT_EQ(-1, r.entry.field4);
  EXPECT_TRUE(r.entry.text.IsEmpty());
  EXPECT_EQ(0, r.state);
  EXPECT_EQ(255, r.marker);
  for (uint8 m : r.marks) EXPECT_EQ(255, m);
}

TEST(LocationSearchRecord, ResetKeepsLocationsEntryRestAndState) {
  TLocationSearchRecord r;
  // Each value written here differs from its start value, so what reads back unchanged after
  // Reset() was really kept.
  r.candidates[5].field6 = 3;
  r.extraCandidates[1].field1 = 4;
  r.marks[47] = 1;
  r.entry.flag = 1;
  r.entry.field1 = 9;
  r.entry.field2 = 9;
  r.entry.text = u"Main Street";
  r.locations[2].values[0] = 77;
  r.state = 3;
  r.marker = 0;
  r.Reset();
  ExpectUnset(r.candidates[5]);
  ExpectUnset(r.extraCandidates[1]);
  EXPECT_EQ(255, r.marks[47]);
  // Reset() splits the entry: flag and field1 go back to 0, while field2 and text stay.
  EXPECT_EQ(0, r.entry.flag);
  EXPECT_EQ(0u, r.entry.field1);
  EXPECT_EQ(255, r.marker);
  EXPECT_EQ(9, r.entry.field2);
  EXPECT_EQ(std::u16string(u"Main Street"), std::u16string(r.entry.text.GetString()));
  EXPECT_EQ(77, r.locations[2].values[0]);
  EXPECT_EQ(3, r.state);
}

}  // namespace
