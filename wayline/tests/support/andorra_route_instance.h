// A route instance of the navigation service over the written Andorra map
// (map id 20), its two waypoints inserted and matched, ready for
// RouteCalculation: Andorra la Vella (1.5218 E 42.5063 N) to Encamp
// (1.5805 E 42.5343 N).
#pragma once
#include <gtest/gtest.h>

#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace wayline_test {

// The instance's id through id; a fatal failure when it cannot be made.
// With namedWaypoints the waypoints take their texts from the matched
// street and its areas (the map needs its area records).
inline void PlanAndorraRoute(CNavigationService& nav, CSceneMgr& scene, tq7Api::IProgressListener* listener,
                             uint32& id, bool namedWaypoints = true) {
  id = nav.NewRouteInstance(listener);
  TRouteInstance* r = nav.GetRouteInstances()->Get(id);
  ASSERT_NE(nullptr, r);
  r->mapId = 20;
  CRoutingEngine* engine = r->routingEngine;
  CQTMapMgr* map = scene.GetMultiMapMgr().GetMap(20);
  ASSERT_NE(nullptr, map);
  ASSERT_TRUE(engine->Init(map, nullptr, 20, nullptr, nullptr));
  engine->SetRouteType(1, 0);
  ASSERT_TRUE(C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 4000000, false));
  int32 index = 0;
  for (const auto& p : {std::make_pair(1.5218, 42.5063), std::make_pair(1.5805, 42.5343)}) {
    CBaseWaypoint w;
    w.SetPosition(vec2i(int32(p.first * 100000), int32(p.second * 100000)));
    if (namedWaypoints) w.m_nWptFlags |= CBaseWaypoint::eFlagUpdateTexts;
    ASSERT_TRUE(engine->GetWaypoints()->InsertWaypoint(w, index++, true));
  }
}

}  // namespace wayline_test
