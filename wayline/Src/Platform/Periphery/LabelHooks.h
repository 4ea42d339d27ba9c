// The line labeller's projection record and the string-operation data hooks.
#pragma once

#include "Engine/Camera/3DCamera.h"

struct TLabelProjection {
  int32 origin[2] = {0, 0};
  int32 origin32[2] = {0, 0};
  int32 eyeOffset[2] = {0, 0};
  float scale = 0;
  float inverseScale = 0;
  float inverseScale32 = 0;
  float scaleBy32 = 0;
  bool scaleChanged = false;
  C3DCamera* camera = nullptr;

  void Set(C3DCamera* cam, const int32 originPoint[2]);
  // local: x in longitude-scaled map units, y in map units against the map's
  // y axis, relative to the origin. False when the camera cannot project
  // the point (screen is then left as it was).
  bool ToScreen(const float local[2], int32 screen[2]) const;
  bool ToScreenF(const float local[2], float screen[2]) const;

 private:
  void CameraPoint(const float local[2], int32 out[2]) const;
};

bool TQ7StrOpsLoadData();
void TQ7StrOpsFreeData();
