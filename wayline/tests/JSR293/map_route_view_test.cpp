// The map service fitted around computed routes in the engine's own frame
// (Mesa, the product's GL renderer, the written Andorra map): one route's
// box inside the screen less the margin, two identical routes in the
// difference mode falling back to their boxes, an empty list leaving the
// view, the picked routes and instruction handed out as new objects, and a
// view placed at once after a far one drawing the streets of its altitude.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Platform/TQ7Time.h"
#include "gl_frame_host.h"
#include "support/fake_position_source.h"
#include "support/clock_calls.h"

namespace jsr_test {
namespace {

const int kWidth = 800, kHeight = 480;

class MapRouteViewTest : public GLFrameHost {
 protected:
  MapRouteViewTest() : GLFrameHost(kWidth, kHeight) {}
  void TearDown() override {
    routes.Clear();
    if (engine) engine->GetSensorSys().SetPositionSource(nullptr);
    wayline_test::SetNowFunction(nullptr);
    GLFrameHost::TearDown();
  }
  // Andorra la Vella to the east of the town, computed through the service.
  void ComputeRoute() {
    CLandmarkListImpl landmarks;
    landmarks.Append(At(1.5218, 42.5063));
    landmarks.Append(At(1.5350, 42.5100));
    wayline_test::ProgressRecorder progress;
    ASSERT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 0));
    Complete(progress);
    ASSERT_EQ(0, progress.Calls().back().a);
    ASSERT_GE(routes.GetCount(), 1u);
  }
  CMapService* AttachedService() {
    CMapService* s = client().CreateMapService(nullptr);
    if (!s) return nullptr;
    EXPECT_EQ(0, s->AttachRenderingArea(context.get(), 0));
    EXPECT_EQ(1, s->SetMap(kMapId));
    EXPECT_EQ(0, s->StartRendering(false, nullptr));
    return s;
  }
  // The route's box corners on the screen: {left, top, right, bottom}.
  void BoxOnScreen(CMapService* s, const tq7Api::IRoute& route, int32 out[4]) {
    tq7ApiImpl::TRectangleGeographicArea box;
    route.GetBoundingBox(box);
    tq7ApiImpl::TCoordinates a(0, 0), b(0, 0);
    box.GetTopLeft(a);
    box.GetBottomRight(b);
    vec2i p, q;
    ASSERT_EQ(0, s->WorldToScreen(p, a));
    ASSERT_EQ(0, s->WorldToScreen(q, b));
    out[0] = std::min(p.x, q.x), out[1] = std::min(p.y, q.y);
    out[2] = std::max(p.x, q.x), out[3] = std::max(p.y, q.y);
  }

  // A fix at a place, heading north-east at 36 km/h, a second after the
  // last, taken in by the engine's sensors.
  void Fix(double lat, double lon) {
    Now() += 1000000;
    positions.Deliver(wayline_test::MovingFix(lat, lon, 10.0f, 45.0f, Now()));
    engine->GetSensorSys().SensorDataUpdate();
  }
  static int64& Now() {
    static int64 now = 0;
    return now;
  }
  static int64 ReadNow() { return Now(); }
  // The pixels of the last frame read that differ from the land (the
  // frame's commonest colour) by more than 12 in a channel.
  int StreetPixels() const {
    std::map<uint32, int> counts;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) ++counts[Pixel(x, y)];
    uint32 land = 0;
    int most = 0;
    for (const auto& c : counts)
      if (c.second > most) most = c.second, land = c.first;
    int n = 0;
    for (const auto& c : counts) {
      bool differs = false;
      for (int k = 0; k < 3; ++k)
        differs = differs || std::abs(int((c.first >> (8 * k)) & 0xFF) - int((land >> (8 * k)) & 0xFF)) > 12;
      if (differs) n += c.second;
    }
    return n;
  }

  tq7ApiImpl::CRouteListImpl routes;
  wayline_test::FakePositionSource positions;
};

TEST_F(MapRouteViewTest, TheViewFitsTheRouteInsideTheScreenLessTheMarginAndTheListFallsBackToTheBoxes) {
  ComputeRoute();
  ASSERT_FALSE(HasFatalFailure());
  CMapService* s = AttachedService();
  ASSERT_NE(nullptr, s);
  // Far out first, somewhere else.
  s->SetCenterEx(tq7ApiImpl::TCoordinates(42.45, 1.45, 60000), nullptr, nullptr, -1, vec2i(400, 240), 0, nullptr);
  DrawFrames(2);

  const tq7Api::TScreenRect whole{0, 0, kWidth, kHeight};
  const tq7Api::IRoute& route = *routes.GetRoute(0);
  s->CenterOnRoute(route, whole, 0, nullptr);
  DrawFrames(2);
  const int32 margin = CMapService::RouteMargin(engine->GetRenderer()->GetDensityFactor());
  EXPECT_EQ(5, margin) << "density 1 on the host";
  int32 box[4];
  BoxOnScreen(s, route, box);
  // Inside the shrunk area, and filling it along one axis.
  EXPECT_GE(box[0], margin - 2);
  EXPECT_GE(box[1], margin - 2);
  EXPECT_LE(box[2], kWidth - margin + 2);
  EXPECT_LE(box[3], kHeight - margin + 2);
  const int32 spanX = box[2] - box[0], spanY = box[3] - box[1];
  EXPECT_TRUE(spanX > (kWidth - 2 * margin) * 0.6 || spanY > (kHeight - 2 * margin) * 0.6) << spanX << " x " << spanY;

  // Two identical routes do not differ: mode 1 takes mode 0's union of
  // the boxes, which is the route's own box.
  tq7ApiImpl::CListImpl<tq7Api::IRoute, tq7ApiImpl::CRouteImpl> twice;
  ASSERT_EQ(0, twice.Add(route));
  ASSERT_EQ(0, twice.Add(route));
  const recti union0 = s->RouteListRect(twice, 0), difference = s->RouteListRect(twice, 1);
  EXPECT_GT(union0.right - union0.left, 0);
  EXPECT_EQ(union0.left, difference.left);
  EXPECT_EQ(union0.top, difference.top);
  EXPECT_EQ(union0.right, difference.right);
  EXPECT_EQ(union0.bottom, difference.bottom);
  const recti other = s->RouteListRect(twice, 7);
  EXPECT_EQ(0, other.right - other.left) << "an unknown mode gives the empty rectangle";

  // Fitted into the left half, animated: the listener hears the start and
  // the end on the next ticks.
  wayline_test::ProgressRecorder heard;
  const tq7Api::TScreenRect left{0, 0, kWidth / 2, kHeight};
  s->CenterOnRouteList(twice, left, 1, &heard, 1);
  DrawFrames(2);
  BoxOnScreen(s, route, box);
  EXPECT_LE(box[2], kWidth / 2 - margin + 2);
  ASSERT_EQ(2u, heard.Calls().size());
  EXPECT_EQ("NotifyStart", heard.Calls()[0].name);
  EXPECT_EQ("NotifyComplete", heard.Calls()[1].name);
  EXPECT_EQ(0, heard.Calls()[1].a);

  // An empty list leaves the view where it is.
  tq7ApiImpl::CListImpl<tq7Api::IRoute, tq7ApiImpl::CRouteImpl> none;
  const int32 zoom = s->GetZoomLevel();
  vec2i before, after;
  ASSERT_EQ(0, s->WorldToScreen(before, tq7ApiImpl::TCoordinates(42.5063, 1.5218)));
  s->CenterOnRouteList(none, whole, 0, nullptr, 0);
  DrawFrames(1);
  ASSERT_EQ(0, s->WorldToScreen(after, tq7ApiImpl::TCoordinates(42.5063, 1.5218)));
  EXPECT_EQ(zoom, s->GetZoomLevel());
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.y, after.y);
  s->StopRendering();
  s->Release();
}

// A view far out shows few road classes; the car's view and the offered
// routes placed at once after it show the streets of their own altitude,
// as the same camera does once its layers are asked for again.
TEST_F(MapRouteViewTest, AViewPlacedAtOnceAfterAFarViewDrawsTheStreetsOfItsAltitude) {
  ComputeRoute();
  ASSERT_FALSE(HasFatalFailure());
  CMapService* s = AttachedService();
  ASSERT_NE(nullptr, s);
  Now() = int64(1554642000) * 1000000;
  wayline_test::SetNowFunction(&ReadNow);
  engine->GetSensorSys().SetPositionSource(&positions);
  Fix(42.5063, 1.5218);
  Fix(42.5064, 1.5219);
  const tq7Api::TScreenRect whole{0, 0, kWidth, kHeight};
  tq7ApiImpl::CListImpl<tq7Api::IRoute, tq7ApiImpl::CRouteImpl> offered;
  ASSERT_EQ(0, offered.Add(*routes.GetRoute(0)));
  const struct {
    const char* what;
    std::function<void()> place;
  } cases[] = {
      {"the car's position", [&] { s->ShowCurrentPosition(false, nullptr, -1); }},
      {"the offered routes fitted", [&] { s->CenterOnRouteList(offered, whole, 0, nullptr, 0); }},
  };
  for (const auto& c : cases) {
    s->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 60000), nullptr, nullptr, -1, vec2i(400, 240), 0, nullptr);
    Frames(3);
    const int far = StreetPixels();
    c.place();
    Frames(4);
    const int shown = StreetPixels();
    engine->GetMapController()->ShowLayersOfAltitude();
    Frames(4);
    const int asked = StreetPixels();
    EXPECT_GT(asked, 2000) << c.what;
    EXPECT_GE(shown, asked * 9 / 10) << c.what << ": far " << far << ", placed " << shown << ", asked again " << asked;
  }
  s->StopRendering();
  s->Release();
}

TEST_F(MapRouteViewTest, PickedRoutesAndInstructionsAreNewObjectsTheCallerOwnsWhateverTheResult) {
  ComputeRoute();
  ASSERT_FALSE(HasFatalFailure());
  const tq7Api::IRoute& route = *routes.GetRoute(0);
  // Without an area: the new objects are still handed out.
  CMapService* idle = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, idle);
  tq7Api::IList<tq7Api::IRoute>* picked = nullptr;
  EXPECT_EQ(-17, idle->GetPickedRoutes(picked));
  ASSERT_NE(nullptr, picked);
  EXPECT_EQ(0, picked->Count());
  delete picked;
  tq7Api::IRouteInstruction* instruction = nullptr;
  EXPECT_EQ(-17, idle->GetPickedRouteInstruction(instruction, route));
  ASSERT_NE(nullptr, instruction);
  delete instruction;
  CMapService::TMarkerList* markers = reinterpret_cast<CMapService::TMarkerList*>(1);
  EXPECT_EQ(-17, idle->GetPickedMarkers(markers));
  EXPECT_EQ(nullptr, markers) << "no list without an area";
  idle->Release();

  // Attached, nothing picked: empty lists, and the instruction of a route
  // that was not picked is refused with the object left empty.
  CMapService* s = AttachedService();
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(0, s->GetPickedRoutes(picked));
  ASSERT_NE(nullptr, picked);
  EXPECT_EQ(0, picked->Count());
  delete picked;
  EXPECT_EQ(-11, s->GetPickedRouteInstruction(instruction, route));
  ASSERT_NE(nullptr, instruction);
  EXPECT_EQ(tq7ApiImpl::CRouteInstructionImpl::kNone, instruction->GetRouteId());
  delete instruction;
  // A handle naming no route matches no pick either.
  const tq7ApiImpl::CRouteImpl nothing;
  EXPECT_EQ(-11, s->GetPickedRouteInstruction(instruction, nothing));
  ASSERT_NE(nullptr, instruction);
  EXPECT_EQ(tq7ApiImpl::CRouteInstructionImpl::kNone, instruction->GetRouteId());
  delete instruction;
  CMapService::TTrafficEventList* events = nullptr;
  EXPECT_EQ(0, s->GetPickedTrafficEvents(events));
  ASSERT_NE(nullptr, events);
  EXPECT_EQ(0, events->Count());
  delete events;
  EXPECT_EQ(0, s->GetPickedMarkers(markers));
  ASSERT_NE(nullptr, markers);
  delete markers;

  // Highlights: copies of the landmarks of the picked store only; a clear
  // marks them for removal.
  CInfoToolMgr* tool = s->GetViewState().infoTool;
  ASSERT_NE(nullptr, tool);
  const size_t before = tool->Highlights().size();
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> marked;
  CJSRLandmark shown = At(1.5218, 42.5063), other = At(1.5350, 42.5100);
  shown.SetStoreId(tool->Host().GetPickedStoreId());
  other.SetStoreId(tool->Host().GetPickedStoreId() + 4);
  ASSERT_EQ(0, marked.Add(shown));
  ASSERT_EQ(0, marked.Add(other));
  s->HighlightLandmarks(marked, true);
  ASSERT_EQ(before + 1, tool->Highlights().size());
  EXPECT_EQ(shown.GetStoreId(), tool->Highlights().back().m_landmark.GetStoreId());
  EXPECT_EQ(0, tool->Highlights().back().m_bRemove);
  s->ClearHighlights();
  EXPECT_EQ(1, tool->Highlights().back().m_bRemove);
  s->StopRendering();
  s->Release();
}

}  // namespace
}  // namespace jsr_test
