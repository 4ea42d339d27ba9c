// A category mapping provider with a small fixed table: sources 0-2 over
// targets 10-15, target 12 cannot be delivered.
#pragma once
#include "Engine/JSR293/Landmarks/CategoryMappings.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"

namespace wayline_test {

// In FillMapping source 0 gets four targets, of which three can be delivered, source 1 gets one
// and source 2 none.
class SmallProvider : public CCustomCategoryMapping::ICategoryMappingProvider {
 public:
  int32 FillSourceCategories(tq7Api::ICategoryOutList& list) override {
    for (uint32 i = 0; i < 3; ++i) {
      CJSRLandmarkCategoryRecord c;
      c.SetId(i);
      c.SetName(i == 0 ? u"zeta" : i == 1 ? u"Alpha" : u"beta");
      list.Append(c);
    }
    return 0;
  }
  int32 GetSourceRange(int32& first, int32& last) override {
    // Moves only the reported start of the range: with firstSource 1 the range is 1 to 2, while
    // FillSourceCategories still lists 0, 1 and 2.
    first = firstSource;
    last = 2;
    return 0;
  }
  int32 GetTargetCategory(tq7Api::ILandmarkCategory& out, int32 id) override {
    ++targetReads;
    // Counted in targetReads all the same, and out is left untouched.
    if (id == 12) return -15;
    CJSRLandmarkCategoryRecord c;
    c.SetId(uint32(id));
    // Mixed case tells sort orders apart: ignoring case gives 14, 13, 11, 10, 15, by character
    // code 14, 11, 13, 10, 15.
    const char16_t* names[] = {u"d", u"C", u"-", u"b", u"A", u"e"};
    c.SetName(names[id - 10]);
    out.CopyFrom(c);
    return 0;
  }
  int32 GetTargetRange(int32& first, int32& last) override {
    first = 10;
    last = 15;
    return 0;
  }
  int32 FillMapping(CCustomCategoryMapping& m) override {
    m.AddPair(0, 10);
    m.AddPair(0, 11);
    m.AddPair(0, 12);
    m.AddPair(0, 14);
    m.AddPair(1, 13);
    m.AddPair(1, 99);  // outside the targets: ignored
    m.AddPair(7, 15);  // outside the sources: ignored
    return 0;
  }
  int32 firstSource = 0;
  int32 targetReads = 0;
};

}  // namespace wayline_test
