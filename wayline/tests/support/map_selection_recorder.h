// The listener of a map service as the map service recorder keeps it, that
// also counts the selection changes it is told of.
#pragma once
#include "support/service_host.h"

namespace wayline_test {

class MapSelectionRecorder : public MapServiceRecorder {
 public:
  void OnSelectionChanged(tq7Api::IMapService*) override { ++changes; }
  int changes = 0;
};

}  // namespace wayline_test
