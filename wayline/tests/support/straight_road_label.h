// A road label item of a straight road from (20, 300) to (420, 300) named
// with 10 characters of 8 pixels, anchors at 60, 200 and 340 in one set;
// it counts the times it is asked to build its labels (which succeeds).
#pragma once
#include "Engine/Managers/RoadLabeller.h"

namespace wayline_test {

struct StraightRoadLabel : TRoadLabelItem {
  explicit StraightRoadLabel(int16 maxLabels = 3) {
    const vec2 pts[2] = {vec2(20, 300), vec2(420, 300)};
    BuildLabelPath(pts, 2, 0, m_path);
    m_pText = u"Main Roads";
    for (int i = 0; i < 10; ++i) m_advances.push_back(8);
    m_textWidth = 80;
    for (float a : {60.0f, 200.0f, 340.0f}) m_anchors.push_back(a);
    TRoadAnchorSet set;
    set.n = 3, set.first = 0, set.maxLabels = maxLabels;
    m_sets.push_back(set);
    m_flags = kActive;
  }
  int builds = 0;
  bool Build(CRoadLabeller&) override {
    ++builds;
    return true;
  }
};

}  // namespace wayline_test
