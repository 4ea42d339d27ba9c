// The online data storage's host: the external-save answer, the start mode
// and the storage limit (KiB) a test sets; it records the redraw flags and
// the online-mode failures the storage reports.
#pragma once
#include <vector>

#include "Engine/Utils/OnlineDataStorage.h"

namespace wayline_test {

class OnlineStorageHost : public COnlineDataStorage::THost {
 public:
  bool IsExternalSave() override { return external; }
  int32 GetStartMode() override { return mode; }
  uint32 GetOnlineStorageLimit() override { return limitKiB; }
  void SetRedrawFlags(uint32 flags) override { redraws.push_back(flags); }
  void OnOnlineModeFailed(int32 reason) override { failures.push_back(reason); }
  bool external = false;
  int32 mode = 0;
  uint32 limitKiB = 0;
  std::vector<uint32> redraws;
  std::vector<int32> failures;
};

}  // namespace wayline_test
