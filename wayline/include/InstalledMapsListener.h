// Told when the list of installed maps was read again (maps installed,
// removed or listed by the online map service).
#pragma once

namespace tq7Api {

class IInstalledMapsListener {
 public:
  virtual ~IInstalledMapsListener() {}        // 0, 1
  virtual void OnInstalledMapsReloaded() = 0;  // 2
};

}  // namespace tq7Api
