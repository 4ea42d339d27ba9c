// The offline full-text search as the location engine sees it until the
// search subsystem is built: it takes no request, so every request goes on
// to the location engine's own searches.
#pragma once
#include "Platform/TQ7Types.h"

class C3DFile;
class CAlgorithmsBuffer;

class CSSearchEngine {
 public:
  CSSearchEngine(C3DFile*, CAlgorithmsBuffer*) {}
  // 1 when the request was handled here; 0 hands it back.
  int32 Execute() { return 0; }
  uint32 GetStatus() const { return 0; }
  uint32 GetError() const { return 0; }
};
