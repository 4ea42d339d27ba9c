// The terrain geometry of the satellite data for tests that read and write
// elevation records: 129 samples per tile side, 33 mesh vertices, a camera
// at the origin.
#pragma once
#include "Engine/MapRes/WorldMap/ElevationMesh.h"

namespace wayline_test {

class TerrainMesh : public tq7PElevationMeshMgr {
 public:
  TerrainMesh(uint32 samples = 129, uint32 vertices = 33) : tq7PElevationMeshMgr(samples, vertices) {}
  uint64 GetCameraDistanceSq(const int32* p) const override {
    return uint64(int64(p[0]) * p[0] + int64(p[1]) * p[1] + int64(p[2]) * p[2]);
  }
  uint32 GetTerrainValueA() const override { return 0; }
  uint32 GetTerrainValueB() const override { return 0; }
  uint64 GetTerrainValueC() const override { return 0; }
  uint32 GetTerrainValueD() const override { return 0; }
};

}  // namespace wayline_test
