// Frames of a map service drawn on the current GL context until the tiles
// of its view are read (the reading takes real time): at least three,
// within a generous limit; the layers of a new view are chosen first, as
// the screenshots do.
#pragma once
#include <GLES2/gl2.h>
#include <unistd.h>

#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/TQ7MapScreenshotsHelper.h"
#include "Platform/Startup/StaticData.h"

namespace wayline_test {

inline void DrawUntilTilesRead(CMapService* service) {
  for (int i = 0; i < 200; ++i) {
    CStaticData::GetSceneMgr()->UpdateMapLayersShown();
    service->RenderOneFrame();
    if (i >= 2 && service->GetTilesInViewStatus(false) == CTQ7MapScreenshotsHelper::kTilesComplete &&
        CStaticData::GetSceneMgr()->ShowsMapLayers())
      break;
    usleep(20000);
  }
  glFinish();
}

}  // namespace wayline_test
