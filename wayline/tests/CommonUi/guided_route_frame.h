// The engine's GL frame over the written Andorra map with a route from
// Andorra la Vella to Encamp computed by the navigation service, shown on a
// map service of the frame and driven by the service's simulation until the
// live guidance instruction has a turn ahead and a time to the destination.
#pragma once
#include <gtest/gtest.h>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "gl_frame_host.h"

namespace jsr_test {

class GuidedRouteFrameHost : public GLFrameHost {
 protected:
  GuidedRouteFrameHost(int width, int height) : GLFrameHost(width, height) {}
  void TearDown() override {
    routes.Clear();
    GLFrameHost::TearDown();
  }
  // The route computed, shown and simulated; the live instruction, null
  // (with a failure) when a step fails. service is the frame's map service.
  CNavigationInfo* StartGuidedRoute() {
    CNavigationService& nav = navigation();
    CLandmarkListImpl landmarks;
    landmarks.Append(At(1.5218, 42.5063));
    landmarks.Append(At(1.5805, 42.5343));
    wayline_test::ProgressRecorder progress;
    EXPECT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 1));
    Complete(progress);
    if (routes.GetCount() < 1u) return nullptr;
    service = client().CreateMapService(nullptr);
    if (!service) return nullptr;
    EXPECT_EQ(0, service->AttachRenderingArea(context.get(), 0));
    EXPECT_EQ(1, service->SetMap(kMapId));
    server->SetCurrentMapService(service);
    EXPECT_EQ(0, service->StartRendering(false, nullptr));
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 2500), nullptr, nullptr, -1,
                         vec2i(frameWidth / 2, frameHeight / 2), 0, nullptr);
    service->GetRoutesCollection()->AddRoute(*routes.GetRoute(0), 0xFF2020E0u, 0xFF101060u, 0xFF2020E0u, 0, -1,
                                             nullptr, 0, 0, 0);
    if (nav.StartSimulation(*routes.GetRoute(0), &listener, nullptr, false) != 0) return nullptr;
    nav.SetSimulationSpeedFactor(2);
    // The simulation moves the vehicle on its timer; guidance fills the
    // live instruction.
    CNavigationInfo* info = scene().GetNavigationSys().GetNavigationInfo();
    if (!info) return nullptr;
    for (int i = 0; i < 40 && !(info->GetDistanceToNextTurn() > 0 && info->GetTimeToDestination() > 0); ++i)
      Tick(950);
    EXPECT_GT(info->GetDistanceToNextTurn(), 0.0);
    EXPECT_GT(info->GetTimeToDestination(), 0u);
    return info;
  }

  tq7ApiImpl::CRouteListImpl routes;
  wayline_test::NavigationRecorder listener;
  CMapService* service = nullptr;
};

}  // namespace jsr_test
