// Location search results and the removal of adjacent duplicates.
#pragma once
#include "Engine/MapRes/AdminData.h"
#include "Platform/DString.h"
#include "Platform/stl/deque.h"

struct TLocationData {
  int32 values[5] = {0, 0, 0, 0, 0};
  tq7PWString name;
  int32 order = 0;  // the smaller wins
  int32 value1 = 0;
  // The low byte is the keep flag: the item's contents are not replaced.
  uint32 value2 = 0;
  uint16 value3 = 0;
  uint8 value4 = 0;

  bool Keep() const { return (value2 & 0xFF) != 0; }
};

class CSearchResults {
 public:
  // Reduces every run of adjacent items of equal name to its first item,
  // which takes over the fields of the run's item of smallest order value
  // unless its keep flag is set. The list is sorted by the caller.
  void RemoveDuplicates();

  // Both lists emptied, not complete.
  void Clear() {
    results.clear();
    admins.clear();
    complete = false;
  }

  tq7std::deque<TLocationData> results;
  tq7std::deque<TAdminData> admins;
  // Set once a search (or an online reply) delivered its whole list.
  bool complete = false;
};
