// The lane questions of the turn rules answered with fixed answers (and
// the next link's flags the test sets); both questions are counted.
#pragma once
#include "SearchSys/inc/Routing/TurnRules.h"

namespace wayline_test {

class FixedLanes : public turnrules::ILaneQuestion {
 public:
  explicit FixedLanes(const turnrules::TLaneAnswers& a) : answers(a) {}
  turnrules::TLaneAnswers Ask() override {
    ++asked;
    return answers;
  }
  uint16 NextLinkFlags() override {
    ++nextReads;
    return nextFlags;
  }
  turnrules::TLaneAnswers answers;
  int32 asked = 0;
  uint16 nextFlags = 0;
  int32 nextReads = 0;
};

}  // namespace wayline_test
