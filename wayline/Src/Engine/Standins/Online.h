// Stand-in of the online data services still to come: the overlay
// connection (the online connection is Engine/Utils/HTTPOffboard.h).
#pragma once
#include "Engine/Standins/Standins.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/TQ7Types.h"

class OverlaysOffboard : public tq7Alloc {
 public:
  STANDIN_NEW(OverlaysOffboard)
  OverlaysOffboard() {}
  ~OverlaysOffboard() { standin::Record("~OverlaysOffboard"); }
};
