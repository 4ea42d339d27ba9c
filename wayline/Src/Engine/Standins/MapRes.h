// Stand-in of the map data resources: the scene's path data (the installed
// maps list and the 3-D city models are real, Engine/MapRes).
#pragma once
#include "Engine/MapRes/3DCityModels.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Standins/Standins.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

inline void PreparePathData() { standin::Record("PreparePathData"); }
inline void DrawPaths() { standin::Record("DrawPaths"); }
