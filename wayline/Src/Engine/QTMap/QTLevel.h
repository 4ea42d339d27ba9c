// How quadtree code maps between display levels (the zoom steps of a map
// view) and quadtree levels (the depth of tiles in a map's quadtree).
#pragma once
#include "Platform/TQ7Types.h"

class CQTLevel {
 public:
  virtual ~CQTLevel() {}
  virtual int32 QTLevelToDisplayLevel(int32 level) const = 0;
  virtual int32 DisplayLevelToQTLevel(int32 level) const = 0;
};
