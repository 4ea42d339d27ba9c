// A map's location files as one file whose index and records are the whole
// sections (the sizes a test gives), and a map that has no location file.
#pragma once
#include "Engine/MapRes/IMultiFileLocations.h"

namespace wayline_test {

// One location file whose index and records are the whole sections.
class OneLocationFile : public IMultiFileLocations {
 public:
  OneLocationFile(uint32 indexBytes, uint32 recordBytes) {
    sections.sectionB[0] = sections.sectionC[0] = 0;
    sections.sectionB[1] = indexBytes;
    sections.sectionC[1] = recordBytes;
  }
  uint32 GetCount() const override { return 1; }
  const TSections& GetSections(int32) override { return sections; }
  TSections sections;
};

// A map whose location files are none.
class NoLocationFiles : public IMultiFileLocations {
 public:
  uint32 GetCount() const override { return 0; }
  const TSections& GetSections(int32) override { return sections; }
  TSections sections = {};
};

}  // namespace wayline_test
