// The map service's debug interface over the written Andorra map: the link
// the routing engine matches at the view centre, the camera values of the
// camera view, empty route traffic event lists and the distances of a
// point along a shown route.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapOverlay/Traffic/RouteTraffic.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "support/sized_gl_context.h"

#include "routing_service_host.h"

namespace jsr_test {
namespace {

using wayline_test::ProgressRecorder;

class MapDebugTest : public RoutingServiceHost {
 protected:
  void SetUp() override {
    RoutingServiceHost::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    MakeResourceFiles();
    service = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, service);
    debug = static_cast<tq7Api::IMapDebugDetails*>(service->QueryInterface(tq7Api::IMapDebugDetails::kInterfaceId));
    ASSERT_NE(nullptr, debug);
  }
  void TearDown() override {
    if (service) service->GetRoutesCollection()->Clear();
    routes.Clear();
    RoutingServiceHost::TearDown();
  }
  void Centre(const vec2i& p) {
    CMapServiceScope scope(service);
    CMapController* mc = engine->GetMapController();
    ASSERT_NE(nullptr, mc);
    mc->MoveCameraTo(p, 100000.0f, true);
    mc->UpdateView(false);
  }
  // The main route between the two points, shown on the service with its
  // drawing.
  uint32 ShowRoute() {
    CLandmarkListImpl landmarks;
    landmarks.Append(At(1.5218, 42.5063));
    landmarks.Append(At(1.5805, 42.5343));
    ProgressRecorder progress;
    EXPECT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 1));
    Complete(progress);
    if (routes.GetCount() == 0) return CNavigationService::kNoRoute;
    const uint32 id = routes.GetRoute(0)->GetRouteId();
    uint32 ids[1] = {id};
    EXPECT_TRUE(navigation().SyncRouteDrawings(ids, 1, false));
    EXPECT_EQ(0, service->GetRoutesCollection()->Add(*routes.GetRoute(0)));
    return id;
  }

  CMapService* service = nullptr;
  tq7Api::IMapDebugDetails* debug = nullptr;
  wayline_test::SizedGLContext context;
  tq7ApiImpl::CRouteListImpl routes;
};

TEST_F(MapDebugTest, TheLinkAtTheViewCentreIsTheRoutingEnginesMatchElseTheCallersTileAndItsCentre) {
  ASSERT_EQ(static_cast<tq7Api::IMapDebugDetails*>(service), debug);
  ASSERT_EQ(0, service->AttachRenderingArea(&context, 0));
  service->ActivateView();
  ASSERT_EQ(1, service->SetMap(kMapId));
  const vec2i start(Units(1.5218), Units(42.5063));
  Centre(start);
  vec2i centre(0, 0);
  engine->GetMapController()->GetViewCentre(centre);
  TLinkDebugData want;
  ASSERT_TRUE(navigation().MatchLinkDebug(centre, want, 0xFFFFFFFFu, 0xFFFFFFFFu));

  std::unique_ptr<tq7Api::TLinkDebugRecord> record(new tq7Api::TLinkDebugRecord);
  std::memset(record.get(), 0x5A, sizeof(*record));
  ASSERT_TRUE(debug->GetLinkDebugDetails(*record, 0, 0xFFFFFFFFu, 0xFFFFFFFFu));
  EXPECT_EQ(std::u16string(want.wszName.GetString()), std::u16string(record->name));
  EXPECT_EQ(std::u16string(want.wszAreaName.GetString()), std::u16string(record->secondName));
  EXPECT_EQ(want.nTileId, record->tileId);
  EXPECT_EQ(want.nRouteOffset, record->linkIndex);
  EXPECT_NE(-1, record->globalLinkNumber);
  EXPECT_EQ(want.nNumPoints, record->geometry[2]);
  EXPECT_EQ(want.vFirstPoint.x, record->geometry[3]);
  EXPECT_EQ(want.vLastPoint.y, record->geometry[6]);
  EXPECT_EQ(want.vMidPoint.x, record->geometry[7]);
  EXPECT_EQ(uint32(want.nSignCount), record->secondTableCount);
  // Signpost entries the link does not have keep the caller's bytes.
  const uint32 filled = want.nSignCount == 0xFFFF ? 0u : want.nSignCount;
  if (filled < tq7Api::TLinkDebugRecord::kEntries) {
    EXPECT_EQ(0x5A5A5A5A, record->secondTable[filled].value);
  }

  // Nothing to match far from the map: the caller's tile and its centre.
  CQTMapMgr* map = scene().GetMultiMapMgr().GetMap(kMapId);
  ASSERT_NE(nullptr, map);
  const uint32 tile = map->GetTileId(start, map->GetDepth());
  uint32 column = 0, row = 0, level = 0;
  ASSERT_TRUE(CMapService::DecodeTileId(tile, column, row, level));
  recti rect;
  map->GetTileRect(column, row, level, rect);
  Centre(vec2i(Units(-40.0), Units(10.0)));
  std::memset(record.get(), 0x5A, sizeof(*record));
  EXPECT_FALSE(debug->GetLinkDebugDetails(*record, 0, tile, 3));
  EXPECT_EQ(int32(tile), record->tileId);
  EXPECT_EQ((rect.left + rect.right) / 2, record->geometry[7]);
  EXPECT_EQ((rect.top + rect.bottom) / 2, record->geometry[8]);
  EXPECT_EQ(std::u16string(u"No name"), std::u16string(record->name));
}

TEST_F(MapDebugTest, TheCameraValuesAreTheViewsControllerAndNeedARenderingArea) {
  EXPECT_EQ(0.f, debug->GetCameraHeight()) << "no rendering area";
  EXPECT_EQ(0.f, debug->GetHorizontalFieldOfView());
  debug->SetCameraHeight(9.0f);
  ASSERT_EQ(0, service->AttachRenderingArea(&context, 0));
  EXPECT_NE(9.0f, debug->GetCameraHeight()) << "set without a rendering area";

  debug->SetCameraHeight(1.6f);
  EXPECT_FLOAT_EQ(1.6f, debug->GetCameraHeight());
  // Through the map service interface, as the camera view's controller asks.
  tq7Api::IMapService* ms = service;
  ms->SetFieldOfView(50.f, 30.f);
  ms->SetAutomaticFieldOfView(true);
  {
    CMapServiceScope scope(service);
    CMapController* mc = engine->GetMapController();
    EXPECT_FLOAT_EQ(50.f, mc->GetCameraHorizontalAngle());
    EXPECT_FLOAT_EQ(30.f, mc->GetCameraVerticalAngle());
    EXPECT_TRUE(mc->IsAutomaticCameraAngle());
    EXPECT_LT(mc->GetForcedFovAngle(), 1.0f);
  }
  // The projection window: up, down, left, right; below a forced angle of 1
  // both fields of view are up + down.
  debug->SetCameraFrustum(20.f, 25.f, 30.f, 35.f);
  EXPECT_FLOAT_EQ(20.f, debug->GetFrustumValue1());
  EXPECT_FLOAT_EQ(25.f, debug->GetFrustumValue2());
  EXPECT_FLOAT_EQ(30.f, debug->GetFrustumValue3());
  EXPECT_FLOAT_EQ(35.f, debug->GetFrustumValue4());
  EXPECT_FLOAT_EQ(45.f, debug->GetHorizontalFieldOfView());
  EXPECT_EQ(debug->GetHorizontalFieldOfView(), debug->GetVerticalFieldOfView());
  {
    CMapServiceScope scope(service);
    engine->GetMapController()->SetForcedFovAngle(40.f);
  }
  EXPECT_FLOAT_EQ(40.f, debug->GetHorizontalFieldOfView());
  EXPECT_EQ(debug->GetHorizontalFieldOfView(), debug->GetVerticalFieldOfView());

  uint8 ar = 9, flag = 9;
  double first = 0, third = 0, fourth = 0;
  float second = 0;
  // The follow camera starts at 15, 1, 5 and 20 with its flag off.
  debug->GetFollowCarCamera(&ar, &flag, &first, &second, &third, &fourth);
  EXPECT_EQ(0, flag);
  EXPECT_DOUBLE_EQ(15.0, first);
  EXPECT_FLOAT_EQ(1.0f, second);
  EXPECT_DOUBLE_EQ(5.0, third);
  EXPECT_DOUBLE_EQ(20.0, fourth);
  debug->SetFollowCarCamera(true, 12.5, 0.75f, 4.0, 30.0);
  debug->GetFollowCarCamera(&ar, &flag, &first, &second, &third, &fourth);
  EXPECT_EQ(0, ar);
  EXPECT_EQ(1, flag);
  EXPECT_DOUBLE_EQ(12.5, first);
  EXPECT_FLOAT_EQ(0.75f, second);
  EXPECT_DOUBLE_EQ(4.0, third);
  EXPECT_DOUBLE_EQ(30.0, fourth);
  EXPECT_EQ(0, debug->DebugReserved3());
}

// The debug redraw tells the service's listener of one frame, with or
// without a rendering area and whether the service renders or not, and
// leaves a service that did not render not rendering.
TEST_F(MapDebugTest, ARedrawTellsTheListenerOfOneFrame) {
  wayline_test::MapServiceRecorder heard;
  service->SetMapServiceListener(&heard);
  debug->DebugRedraw();
  EXPECT_EQ(1u, heard.Count("OnFrameRendered")) << "no rendering area";
  ASSERT_EQ(0, service->AttachRenderingArea(&context, 0));
  EXPECT_EQ(1, service->SetMap(kMapId));
  const size_t told = heard.Count("OnFrameRendered");
  debug->DebugRedraw();
  EXPECT_EQ(told + 1, heard.Count("OnFrameRendered"));
  EXPECT_FALSE(service->IsRendering()) << "the frame leaves the service as it was";
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  const size_t toldRendering = heard.Count("OnFrameRendered");
  debug->ToggleDebugDrawing();
  EXPECT_EQ(toldRendering + 1, heard.Count("OnFrameRendered"));
  service->StopRendering();
  service->SetMapServiceListener(nullptr);
  // (The area's view goes with it, before the engine.)
  service->DetachRenderingArea();
}

TEST_F(MapDebugTest, EventListsAreMadeEmptyForTheCallerAndGivenBack) {
  tq7Api::IList<tq7Api::IRouteTrafficEvent>* list = nullptr;
  ASSERT_EQ(0, debug->CreateRouteTrafficEventList(&list));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0, list->Count());
  tq7ApiImpl::CTrafficEventImpl event;
  event.SetLength(800);
  ASSERT_EQ(0, list->Add(event));
  tq7ApiImpl::CTrafficEventImpl copy;
  ASSERT_EQ(0, list->CopyAt(copy, 0));
  EXPECT_EQ(800, copy.GetLength());
  debug->ReleaseRouteTrafficEventList(&list);  // the list and its event go (the leak check sees it)
  EXPECT_NE(nullptr, list) << "the caller's pointer keeps its value";
  tq7Api::IList<tq7Api::IRouteTrafficEvent>* none = nullptr;
  debug->ReleaseRouteTrafficEventList(&none);
  debug->ReleaseRouteTrafficEventList(nullptr);
}

// The minimum distance of p to the route's drawn links.
int32 DistanceToRoute(CRouteDrawingData& drawing, int32 links, const vec2i& p) {
  int32 best = INT_MAX;
  for (int32 k = 0; k < links; ++k) {
    uint32 count = 0;
    int32 flags = 0;
    const vec2i* points = drawing.GetRouteLinkPoints(k, count, flags);
    if (!points || count == 0) continue;
    vec2i nearest;
    tq7PGeometry2D::FindNearestPointOnPolyline(nearest, points, int32(count), p, nullptr, false);
    best = std::min(best, tq7PGeometry2D::Distance(nearest, p));
  }
  return best;
}

TEST_F(MapDebugTest, APointNearAShownRouteGetsItsDistancesToTheEndAndFromTheStart) {
  tq7ApiImpl::TCoordinates at;
  int32 toEnd = -7, fromStart = -7;
  at.Set(42.5063, 1.5218, 0);
  EXPECT_FALSE(debug->GetRouteDistancesAt(at, &toEnd, &fromStart)) << "no route shown";
  const uint32 id = ShowRoute();
  ASSERT_NE(CNavigationService::kNoRoute, id);
  CRoutingEngine* e = navigation().GetRouteInstanceData(id);
  CRouteDrawingData* drawing = navigation().GetRoute(id);
  ASSERT_TRUE(e && drawing);
  const int32 links = int32(e->GetPathLinkSize());
  ASSERT_GT(links, 4);
  EXPECT_EQ(5, service->GetRoutePickTolerance()) << "without a rendering area";
  const uint32 length = navigation().GetRemainingDistance(id);

  // On a link in the middle: between the distances of its two ends, and
  // both distances make up the route.
  const int32 k = links / 2;
  const vec2d mid = LinkMiddle(*drawing, k);
  ASSERT_GE(mid.x, 0);
  const vec2i p(int32(mid.x), int32(mid.y));
  at.Set(p.y / 100000.0, p.x / 100000.0, 0);
  ASSERT_TRUE(debug->GetRouteDistancesAt(at, &toEnd, &fromStart));
  EXPECT_GE(uint32(toEnd), GetRouteDistanceToEnd(e, drawing, k - 1));
  EXPECT_LE(uint32(toEnd), GetRouteDistanceToEnd(e, drawing, k) + 1);
  EXPECT_EQ(int32(length), toEnd + fromStart);

  // Moved off the route northwards: picked within the tolerance of 5 units,
  // not beyond it.
  bool near = false, far = false;
  for (int32 dy = 1; dy < 40 && !(near && far); ++dy) {
    const vec2i q(p.x, p.y + dy);
    const int32 d = DistanceToRoute(*drawing, links, q);
    tq7ApiImpl::TCoordinates off;
    off.Set(q.y / 100000.0, q.x / 100000.0, 0);
    const bool picked = debug->GetRouteDistancesAt(off, &toEnd, &fromStart);
    if (d == 3 || d == 4) {
      near = true;
      EXPECT_TRUE(picked) << d;
    }
    if (d >= 6) {
      far = true;
      EXPECT_FALSE(picked) << d;
    }
  }
  EXPECT_TRUE(near && far);

  // On the last link before the destination: only the part of that link.
  const vec2d last = LinkMiddle(*drawing, 0);
  ASSERT_GE(last.x, 0);
  at.Set(int32(last.y) / 100000.0, int32(last.x) / 100000.0, 0);
  ASSERT_TRUE(debug->GetRouteDistancesAt(at, &toEnd, &fromStart));
  EXPECT_LE(uint32(toEnd), drawing->GetPathLinkLength(0));
  EXPECT_EQ(int32(length) - toEnd, fromStart);
}

}  // namespace
}  // namespace jsr_test
