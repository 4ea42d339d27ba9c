// A navigation instructions renderer that formats every distance itself, in
// whole hectometres ("hm"), and keeps the last distance and mode it was
// asked for (metres * 10 + mode).
#pragma once
#include "support/recording_nav_instructions_renderer.h"

namespace wayline_test {

class HectometreInstructionsRenderer : public CRecordingNavInstructionsRenderer {
 public:
  bool FormatDistance(uint32 metres, int32 mode, tq7PWString& value, tq7PWString& unit) override {
    asked = int32(metres) * 10 + mode;
    value.Format(u"%d", int32(metres / 100));
    unit.Assign(u"hm");
    return true;
  }
  int32 asked = 0;
};

}  // namespace wayline_test
