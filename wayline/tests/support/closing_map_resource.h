// A map resource extension (kind 9) with no entries whose database
// counts its closings in the test's counter.
#pragma once
#include "Engine/MapResExt/MapResExt.h"

namespace wayline_test {

struct ClosingDatabase : IMapResExt, IDatabaseItem {
  explicit ClosingDatabase(int* closed) : IMapResExt(9, u"closing"), closed(closed) {}
  bool Init() override { return true; }
  uint32 CountEntries(int32) override { return 0; }
  bool ReleaseItems(bool) override { return true; }
  IDatabaseItem* GetDatabaseItem() override { return this; }
  bool AddDataset(void*, int32) override { return true; }
  void Close() override { ++*closed; }
  int* closed;
};

}  // namespace wayline_test
