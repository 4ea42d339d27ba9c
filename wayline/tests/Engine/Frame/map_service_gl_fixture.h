// A map service made through the service client over the Andorra map on
// the engine's host GL context: the map written and entered in the scene's
// installed maps (the harness's world map has no countries, so no map is
// found by position), the service attached to the fixture's context.
#pragma once
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "engine_gl_fixture.h"

namespace engine_test {

class MapServiceGLFixture : public EngineGLTest {
 protected:
  CMapService* StartService() {
    if (!MakeEngine()) return nullptr;
    map.reset(new osmmap::OsmMap(AndorraNetwork()));
    map->WriteTo(MapsRoot());
    writtenMaps.insert(kAndorra);
    auto* entry = new CInstalledMapsList::TMapEntry();
    entry->mapId = kAndorra;
    entry->onDevice = true;
    if (!scene().GetInstalledMaps() || !scene().GetInstalledMaps()->Append(entry)) return nullptr;
    MakeResourceFiles();
    CMapService* s = client().CreateMapService(nullptr);
    if (!s) return nullptr;
    EXPECT_EQ(0, s->AttachRenderingArea(context.get(), 0));
    EXPECT_EQ(1, s->SetMap(kAndorra));
    return s;
  }
  // The screen point of a map point through the service (pixels from the
  // top left).
  vec2i OnScreen(CMapService* s, int32 x, int32 y) {
    vec2i out(-1, -1);
    EXPECT_EQ(0, s->WorldToScreen(out, tq7ApiImpl::TCoordinates(y / 100000.0, x / 100000.0)));
    return out;
  }
};

}  // namespace engine_test
