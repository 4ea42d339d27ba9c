// Stand-in of the map data resources: the 3-D city models and the scene's
// path data (the installed maps list is real, Engine/MapRes).
#pragma once
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Standins/Standins.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CCityModels : public tq7Alloc {
 public:
  void Update() { standin::Record("CCityModels::Update"); }
  // The GL context was lost: loaded tiles go.
  void Reset() { standin::Record("CCityModels::Reset"); }
  bool updateFlag = false;
};

inline void PreparePathData() { standin::Record("PreparePathData"); }
inline void DrawPaths() { standin::Record("DrawPaths"); }
