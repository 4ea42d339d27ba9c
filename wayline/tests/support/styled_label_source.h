// The fake label source at a render style level a test sets, showing the
// city labels or not as the test says.
#pragma once
#include "support/label_source_doubles.h"

namespace wayline_test {

struct StyledLabelSource : FakeSource {
  int32 GetStyleLevel() override { return level; }
  bool ShowsCityLabels() override { return cities; }
  int32 level = 0;
  bool cities = true;
};

}  // namespace wayline_test
