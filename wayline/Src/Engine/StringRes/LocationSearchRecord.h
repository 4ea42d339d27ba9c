// The working record of the location engine's searches: candidate slots,
// the locations found, the current entry and the marks.
#pragma once
#include <cstdint>
#include <cstring>

#include "Platform/DString.h"
#include "SearchSys/inc/Location/SearchResults.h"
#include "Platform/TQ7Types.h"

struct TLocationCandidate {
  // Unset values compare above (or equal to) any real one.
  int32 field1 = INT32_MAX;
  int32 field2 = -1;
  int32 field3 = INT32_MAX;
  int32 field4 = -1;
  uint8 field5 = 255;
  int64 field6 = INT64_MAX;
};

struct TLocationSearchEntry {
  uint8 flag = 0;
  uint32 field1 = 0;
  int32 field2 = -1;
  uint32 field3 = 0;
  int32 field4 = -1;
  tq7PWString text;
};

struct TLocationSearchRecord {
  TLocationSearchRecord() { Reset(); }
  // The candidate slots, the marks, the entry's flag and first field and the
  // marker byte start again; locations, the rest of the entry and the state stay.
  void Reset() {
    for (TLocationCandidate& c : candidates) c = TLocationCandidate();
    for (TLocationCandidate& c : extraCandidates) c = TLocationCandidate();
    std::memset(marks, 255, sizeof(marks));
    entry.flag = 0;
    entry.field1 = 0;
    marker = 255;
  }

  TLocationCandidate candidates[6];
  TLocationData locations[6];
  TLocationSearchEntry entry;
  uint8 state = 0;
  uint8 marker = 255;
  uint8 marks[48];
  TLocationCandidate extraCandidates[2];
  TLocationData extraLocations[2];
};
