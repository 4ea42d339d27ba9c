// Stand-ins of the screen-layer drawers and of the engine's side of the map
// renderer (the frame calls the engine makes, text drawing of the font
// manager, renderer options, per-view records): the least the scene and the
// engine call, each call written to the stand-in journal (one line per draw,
// with its arguments). The GL renderer itself is Engine/Graphics.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/Standins/NavInstructionsApi.h"
#include "Engine/Standins/Standins.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CSceneMgr;
struct TMapViewState;

// An observer of the GL context among the stand-ins: they keep no GL
// objects yet, so a context loss changes nothing for them.
class CStandinGLObserver : public IOpenGLStatus {
 public:
  void OnContextReset() override {}
};

