// The route handles and the routes collection over a route the real
// navigation service calculated on the written Andorra map: values read
// through the interface against the routing result, the references that
// keep a route alive, and the collection a map view shows.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/RouteUtils.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "support/route_fakes.h"

#include "routing_service_host.h"
#include "support/heap_calls.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::CRouteImpl;
using tq7ApiImpl::CRouteListImpl;
using tq7ApiImpl::CRoutesCollection;
using wayline_test::ProgressRecorder;

class RouteObjectsTest : public RoutingServiceHost {
 protected:
  // Calculates the Andorra route into the list; its routes are by cost.
  void Calculate(CRouteListImpl& routes) {
    ProgressRecorder progress;
    CLandmarkListImpl landmarks;
    landmarks.Append(At(1.5218, 42.5063));
    landmarks.Append(At(1.5805, 42.5343));
    ASSERT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 1));
    Complete(progress);
    ASSERT_GE(routes.GetCount(), 1u);
  }
  bool Known(uint32 id) { return navigation().GetRouteInstances()->Find(id) != nullptr; }
  // The Andorra route calculated into the fixture's list: its first route,
  // null when the calculation failed.
  const CRouteImpl* FirstRoute() {
    Calculate(calculated);
    return HasFatalFailure() ? nullptr : calculated.GetRoute(0);
  }
  // The fixture's routes give their references back before the service goes.
  void TearDown() override {
    calculated.Clear();
    RoutingServiceHost::TearDown();
  }
  CRouteListImpl calculated;
};

TEST_F(RouteObjectsTest, ARouteAnswersTheRoutingResultsTotalsAndItsLinkScans) {
  CNavigationService& nav = navigation();
  CRouteListImpl routes;
  Calculate(routes);
  ASSERT_FALSE(HasFatalFailure());
  const tq7Api::IRoute& route = *routes.GetRoute(0);
  const uint32 id = routes.GetRoute(0)->GetRouteId();
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  CPathSegmentArray& segments = engine->GetPathSegmentArray();
  ASSERT_GT(segments.size(), 1u);
  EXPECT_EQ(int32(segments[segments.size() - 1].m_nCumulateDist), route.GetLength());
  EXPECT_EQ(int32(segments[segments.size() - 1].m_nCumulateTime), route.GetDuration());
  EXPECT_GT(route.GetLength(), 3000);

  // The box holds both waypoints; the name is the routing engine's summary
  // text; the preferences are the request's.
  tq7ApiImpl::TRectangleGeographicArea box;
  route.GetBoundingBox(box);
  for (const auto& p : {std::make_pair(1.5218, 42.5063), std::make_pair(1.5805, 42.5343)}) {
    const tq7ApiImpl::TCoordinates at(p.second, p.first);
    EXPECT_TRUE(box.Contains(at)) << p.first << " " << p.second;
  }
  tq7ApiImpl::TCoordinates corner;
  box.GetTopLeft(corner);
  EXPECT_GT(corner.GetLatitude(), 42.53);
  EXPECT_LT(corner.GetLatitude(), 42.60);
  tq7ApiImpl::TStringImpl name;
  route.GetName(name);
  tq7PWString summary;
  nav.GetRouteSummaryText(summary, id);
  EXPECT_GT(name.GetLength(), 0);
  EXPECT_EQ(0, name.Compare(tq7ApiImpl::TStringImpl(summary.GetString())));
  EXPECT_EQ(preferences.GetCarType(), route.GetCarType());
  EXPECT_EQ(1, route.GetCarType());
  EXPECT_EQ(preferences.GetDrivingMode(), route.GetDrivingMode());
  EXPECT_FALSE(route.GetUseTraffic());

  // The written roads have no ferry; a link made a ferry (road class 9 or
  // 10 in the low bits, whatever the high ones) or flagged is found.
  CPathLinkArray& links = engine->GetPathLinkArray();
  for (uint32 k = 0; k < links.size(); ++k) links[k].m_nLinkFlags &= uint16(~0x1000);
  EXPECT_FALSE(route.ContainsFerry());
  EXPECT_FALSE(route.HasFlaggedLinks());
  EXPECT_FALSE(route.ContainsFlaggedLinks());
  TLinkPathData& middle = links[links.size() / 2];
  const uint8 type = middle.m_nLinkType;
  struct {
    uint8 type;
    bool ferry;
  } kinds[] = {{9, true}, {10, true}, {0x19, true}, {11, false}, {8, false}};
  for (const auto& k : kinds) {
    middle.m_nLinkType = k.type;
    EXPECT_EQ(k.ferry, route.ContainsFerry()) << int(k.type);
  }
  middle.m_nLinkType = type;
  links[links.size() - 1].m_nLinkFlags |= 0x1000;
  EXPECT_TRUE(route.HasFlaggedLinks());
  EXPECT_TRUE(route.ContainsFlaggedLinks());

  // A handle without service or route answers neutral values.
  const CRouteImpl none, noId(&nav, CRouteImpl::kNoRoute);
  for (const CRouteImpl* r : {&none, &noId}) {
    EXPECT_EQ(0, r->GetLength());
    EXPECT_EQ(0, r->GetDuration());
    EXPECT_FALSE(r->HasFlaggedLinks());
    EXPECT_FALSE(r->ContainsFerry());
    EXPECT_FALSE(r->IsEqual(route));
    EXPECT_EQ(0, r->GetCarType());
    tq7ApiImpl::TRectangleGeographicArea untouched(1, 2, 3, 4);
    r->GetBoundingBox(untouched);
    EXPECT_TRUE(untouched.IsEqual(tq7ApiImpl::TRectangleGeographicArea(1, 2, 3, 4)));
  }
}

TEST_F(RouteObjectsTest, HandlesOfOneRouteAreEqualAndTheLastOneGoingDeletesIt) {
  CNavigationService& nav = navigation();
  auto routes = std::make_unique<CRouteListImpl>();
  Calculate(*routes);
  ASSERT_FALSE(HasFatalFailure());
  const uint32 id = routes->GetRoute(0)->GetRouteId();
  auto kept = std::make_unique<CRouteImpl>(*routes->GetRoute(0));
  CRouteImpl second(&nav, id);
  EXPECT_TRUE(kept->IsEqual(static_cast<const tq7Api::IRoute&>(second)));
  EXPECT_TRUE(static_cast<const tq7Api::IRoute&>(second).IsEqual(*routes->GetRoute(0)));
  if (routes->GetCount() > 1) {
    EXPECT_FALSE(kept->IsEqual(*routes->GetRoute(1)));
  }

  // The bubble travels with the handle.
  kept->SetBubbleValue(7);
  kept->SetBubbleAnchor(152180, 4250630);
  CRouteImpl copy;
  copy.Assign(*kept);
  int32 x = 0, y = 0;
  copy.GetBubbleAnchor(x, y);
  EXPECT_EQ(7, copy.GetBubbleValue());
  EXPECT_EQ(152180, x);
  EXPECT_EQ(4250630, y);
  EXPECT_EQ(CRouteImpl::kNoBubble, second.GetBubbleValue());
  copy = CRouteImpl();
  EXPECT_EQ(CRouteImpl::kNoBubble, copy.GetBubbleValue());

  routes.reset();
  second = CRouteImpl();
  ASSERT_TRUE(Known(id)) << "one handle left";
  EXPECT_GT(kept->GetLength(), 3000);
  // Assigned its own route through the interface while holding the last
  // reference, the handle keeps the route.
  kept->Assign(static_cast<const tq7Api::IRoute&>(*kept));
  ASSERT_TRUE(Known(id));
  CRouteImpl& same = *kept;
  *kept = same;
  ASSERT_TRUE(Known(id));
  kept.reset();
  EXPECT_FALSE(Known(id));
  EXPECT_EQ(0u, Instances());
}

TEST_F(RouteObjectsTest, TheRoutesCollectionKeepsOneRecordPerRouteAndItsOrder) {
  CNavigationService& nav = navigation();
  CRouteListImpl routes;
  Calculate(routes);
  ASSERT_FALSE(HasFatalFailure());
  const CRouteImpl& route = *routes.GetRoute(0);
  const uint32 id = route.GetRouteId();
  auto shown = std::make_unique<CRoutesCollection>();
  tq7ApiImpl::TStringImpl label(u"Main");
  ASSERT_EQ(0, shown->AddRoute(route, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 2, 5, &label, 1, 2, 3));
  EXPECT_EQ(-5, shown->AddRoute(CRouteImpl(&nav, id), 9, 9, 9, 1, 1, nullptr, 9, 9, 9)) << "already shown";
  EXPECT_EQ(-5, shown->Add(route));
  ASSERT_EQ(1, shown->GetCount());
  const tq7ApiImpl::TRouteDisplay* d = shown->GetDisplay(0);
  EXPECT_EQ(0xFF0000FFu, d->Color1);
  EXPECT_EQ(0x0000FFFFu, d->Color3);
  EXPECT_EQ(2, d->DisplayMode);
  EXPECT_EQ(5, shown->GetLabelValue(0));
  EXPECT_EQ(0, label.Compare(d->Label));
  EXPECT_EQ(3u, d->LabelColor3);
  EXPECT_EQ(0x00FF00FFu, shown->GetColor2(0));
  EXPECT_EQ(0x0000FFFFu, shown->GetColor3(0));
  EXPECT_EQ(2, shown->GetDisplayMode(0));
  EXPECT_EQ(1u, shown->GetLabelColor1(0));
  EXPECT_EQ(2u, shown->GetLabelColor2(0));
  ASSERT_NE(nullptr, shown->GetLabel(0));
  EXPECT_EQ(0, label.Compare(*shown->GetLabel(0)));

  // Two more handles (another route when the request found one, else
  // handles with no route): Add gives them label -1 and zero colours.
  const CRouteImpl other = routes.GetCount() > 1 ? *routes.GetRoute(1) : CRouteImpl(&nav, id + 1000);
  const CRouteImpl third(&nav, id + 2000);
  ASSERT_EQ(0, shown->Add(other));
  ASSERT_EQ(0, shown->Add(third));
  ASSERT_EQ(3, shown->GetCount());
  EXPECT_EQ(-1, shown->GetLabelValue(1));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(0, shown->GetDisplayValue(1, k)) << k;
  EXPECT_EQ(0, shown->GetDisplay(1)->Label.GetLength());

  // Update in place, then brought to the front (last): the others keep
  // their order; an unknown route is -11.
  ASSERT_EQ(0, shown->UpdateRoute(route, false, 4, 4, 4, 0, 8, nullptr, 0, 0, 0));
  EXPECT_TRUE(shown->Route(0)->IsEqual(route));
  EXPECT_EQ(8, shown->GetLabelValue(0));
  EXPECT_EQ(0, shown->GetDisplay(0)->Label.GetLength());
  ASSERT_EQ(0, shown->UpdateRoute(route, true, 6, 6, 6, 1, 9, &label, 0, 0, 0));
  EXPECT_TRUE(shown->Route(0)->IsEqual(other));
  EXPECT_TRUE(shown->Route(1)->IsEqual(third));
  EXPECT_TRUE(shown->Route(2)->IsEqual(route));
  EXPECT_EQ(9, shown->GetLabelValue(2));
  EXPECT_EQ(-1, shown->GetLabelValue(0));
  EXPECT_EQ(6, shown->GetDisplayValue(2, 0));
  EXPECT_EQ(-11, shown->UpdateRoute(CRouteImpl(&nav, id + 3000), true, 0, 0, 0, 0, 0, nullptr, 0, 0, 0));

  // Out of range: reported and refused; nothing removed.
  for (int32 index : {-1, 3}) {
    const size_t mark = log().lines.size();
    EXPECT_EQ(-11, shown->RemoveRoute(index)) << index;
    EXPECT_EQ(1, LogSince(mark, "0 <= index && index < m_Routes.GetCount()")) << index;
    const size_t labelMark = log().lines.size();
    EXPECT_EQ(-1, shown->GetLabelValue(index));
    EXPECT_EQ(1, LogSince(labelMark, "display != NULL")) << index;
    EXPECT_EQ(nullptr, shown->GetRoute(index));
    EXPECT_EQ(0, shown->GetDisplayValue(index, 0));
    EXPECT_EQ(0u, shown->GetColor1(index));
    EXPECT_EQ(0u, shown->GetLabelColor3(index));
    EXPECT_EQ(0, shown->GetDisplayMode(index));
    EXPECT_EQ(nullptr, shown->GetLabel(index));
  }
  ASSERT_EQ(3, shown->GetCount());
  EXPECT_EQ(-11, shown->RemoveRoute(CRouteImpl(&nav, id + 3000)));
  ASSERT_EQ(0, shown->RemoveRoute(third));
  ASSERT_EQ(2, shown->GetCount());
  EXPECT_TRUE(shown->Route(1)->IsEqual(route));
  EXPECT_EQ(9, shown->GetLabelValue(1)) << "the records follow their routes";

  // The collection's handles keep the route alive after the request's
  // list let go of it.
  routes.Clear();
  ASSERT_TRUE(Known(id));
  EXPECT_EQ(0, shown->RemoveRoute(1));
  EXPECT_FALSE(Known(id));
}

// The route store's reference operations: true while the store knows the
// route, the last reference given back deletes it.
TEST_F(RouteObjectsTest, RouteReferencesKeepARouteUntilTheLastIsGivenBack) {
  CNavigationService& nav = navigation();
  auto routes = std::make_unique<CRouteListImpl>();
  Calculate(*routes);
  ASSERT_FALSE(HasFatalFailure());
  const uint32 id = routes->GetRoute(0)->GetRouteId();
  EXPECT_TRUE(nav.AddRouteReference(id));
  routes.reset();
  ASSERT_TRUE(Known(id)) << "the extra reference holds it";
  EXPECT_TRUE(nav.AddRouteReference(id));
  EXPECT_TRUE(nav.ReleaseRouteReference(id));
  ASSERT_TRUE(Known(id));
  EXPECT_TRUE(nav.ReleaseRouteReference(id));
  EXPECT_FALSE(Known(id));
  EXPECT_FALSE(nav.AddRouteReference(id));
  EXPECT_FALSE(nav.ReleaseRouteReference(id));

  // Without traffic details on the map (or without a route) a route has
  // no traffic delay.
  const CRouteImpl* again = FirstRoute();
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(0, again->GetTrafficDelay());
  EXPECT_EQ(0, CRouteImpl().GetTrafficDelay());
  EXPECT_EQ(0, CRouteImpl(&nav, CRouteImpl::kNoRoute).GetTrafficDelay());
}

// The collection is also the list of its routes: the list operations
// forward to the collection's, a release deletes it with its handles.
TEST_F(RouteObjectsTest, TheRoutesCollectionIsAListOfItsRoutes) {
  CNavigationService& nav = navigation();
  const CRouteImpl* first = FirstRoute();
  ASSERT_NE(nullptr, first);
  const CRouteImpl& route = *first;
  const uint32 id = route.GetRouteId();
  const CRouteImpl other(&nav, id + 1000);
  CRoutesCollection* shown = new CRoutesCollection();
  tq7Api::IList<tq7Api::IRoute>& list = *shown;
  ASSERT_EQ(0, list.Add(route));
  EXPECT_EQ(-5, list.Add(CRouteImpl(&nav, id))) << "already shown";
  ASSERT_EQ(0, list.Insert(other, 0));
  EXPECT_EQ(-15, list.Insert(other, 3));
  ASSERT_EQ(2, list.Count());
  EXPECT_EQ(-1, shown->GetLabelValue(0));
  EXPECT_TRUE(static_cast<const CRouteImpl*>(list.GetAt(0))->IsEqual(other));
  EXPECT_EQ(nullptr, list.GetAt(2));
  EXPECT_EQ(nullptr, list.AddNew());
  CRouteImpl out;
  ASSERT_EQ(0, list.CopyAt(out, 1));
  EXPECT_TRUE(out.IsEqual(route));
  EXPECT_EQ(-11, list.CopyAt(out, 2));
  ASSERT_EQ(0, list.Remove(0));
  ASSERT_EQ(1, shown->GetCount());
  EXPECT_EQ(-11, list.Remove(1));

  // Assign takes the other list's routes with default records; a list
  // assigned to itself keeps its routes.
  CRouteListImpl two;
  ASSERT_EQ(0, two.Add(other));
  ASSERT_EQ(0, two.Add(route));
  ASSERT_EQ(0, list.Assign(two));
  ASSERT_EQ(2, list.Count());
  EXPECT_TRUE(shown->Route(0)->IsEqual(other));
  EXPECT_EQ(0u, shown->GetColor1(1));
  ASSERT_EQ(0, list.Assign(list));
  EXPECT_EQ(2, list.Count());

  // The collection's handles hold the route until it is released.
  calculated.Clear();
  two.Clear();
  out = CRouteImpl();
  ASSERT_TRUE(Known(id));
  list.Release();
  EXPECT_FALSE(Known(id));
}

namespace failing_heap {
// From the given number of the test thread's heap calls on, every one fails.
std::atomic<int> allowed{0};
std::atomic<pthread_t> tester{};
void* Malloc(size_t n) {
  if (!pthread_equal(pthread_self(), tester.load())) return malloc(n);
  return allowed.fetch_sub(1) > 0 ? malloc(n) : nullptr;
}
}  // namespace failing_heap

// Whichever allocation fails while a route goes in, the routes and their
// records keep the same length, and what was shown before stays.
TEST_F(RouteObjectsTest, AFailedAllocationKeepsTheRoutesAndTheirRecordsOfOneLength) {
  CNavigationService& nav = navigation();
  const CRouteImpl* first = FirstRoute();
  ASSERT_NE(nullptr, first);
  const CRouteImpl& route = *first;
  const uint32 id = route.GetRouteId();
  bool failed = false, added = false;
  for (int allowed = 0; allowed < 12 && !added; ++allowed) {
    CRoutesCollection shown;
    ASSERT_EQ(0, shown.Add(CRouteImpl(&nav, id + 1000)));
    const size_t mark = log().lines.size();
    failing_heap::allowed = allowed;
    failing_heap::tester = pthread_self();
    wayline_test::ReplaceHeap(failing_heap::Malloc, nullptr);
    const int32 viaAdd = shown.AddRoute(route, 1, 2, 3, 0, 4, nullptr, 0, 0, 0);
    const int32 countAfterAdd = shown.GetDisplayList().Count();
    const int32 viaInsert = viaAdd == 0 ? 0 : shown.Insert(route, 0);
    wayline_test::ReplaceHeap(nullptr, nullptr);
    EXPECT_EQ(0, LogSince(mark, "m_Routes.GetCount() == m_Display.GetCount()")) << allowed;
    EXPECT_EQ(shown.Count(), shown.GetDisplayList().Count()) << allowed;
    if (viaAdd == 0) {
      added = true;
      EXPECT_EQ(2, shown.GetCount());
      EXPECT_EQ(4, shown.GetLabelValue(1));
      continue;
    }
    failed = true;
    EXPECT_EQ(-14, viaAdd) << allowed;
    EXPECT_EQ(1, countAfterAdd) << allowed;
    EXPECT_EQ(1, LogSince(mark, "error on appending item in routes or in color list (-14)")) << allowed;
    EXPECT_TRUE(viaInsert == 0 || viaInsert == -14) << allowed;
    EXPECT_EQ(viaInsert == 0 ? 2 : 1, shown.GetCount()) << allowed;
    EXPECT_EQ(id + 1000, shown.Route(viaInsert == 0 ? 1 : 0)->GetRouteId()) << allowed;
  }
  EXPECT_TRUE(failed);
  EXPECT_TRUE(added);
}

// A map service shows the routes of its own collection: attached to it,
// with the service as the route list's observer; the route's drawing is
// prepared for the map when it comes and dropped when it goes.
TEST_F(RouteObjectsTest, AMapServicesOwnCollectionPreparesTheRoutesDrawing) {
  CNavigationService& nav = navigation();
  const CRouteImpl* first = FirstRoute();
  ASSERT_NE(nullptr, first);
  const CRouteImpl& route = *first;
  MakeResourceFiles();
  CMapService* map = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, map);
  CRoutesCollection& shown = *map->GetRoutesCollection();
  EXPECT_EQ(map, shown.GetMapService());
  EXPECT_EQ(static_cast<CRoutesCollection::IRoutesObserver*>(map), shown.GetRoutesObserver());
  CRouteDrawingData* drawing = nav.GetRoute(route.GetRouteId());
  ASSERT_NE(nullptr, drawing);
  drawing->RemoveMapService(map);
  ASSERT_EQ(0, shown.Add(route));
  EXPECT_TRUE(drawing->HasCurrentState());
  ASSERT_EQ(0, shown.RemoveRoute(route));
  EXPECT_FALSE(drawing->HasCurrentState());
  client().ReleaseMapService(map);
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The route's waypoints as a trip file: written, refused over an existing
// file without overwrite (the file untouched), read back as landmarks
// appended to what the list holds; a missing file changes nothing.
TEST_F(RouteObjectsTest, WaypointsGoIntoATripFileAndComeBackAsLandmarks) {
  CLandmarkListImpl waypoints;
  CJSRLandmark start = At(1.5218, 42.5063);
  start.SetName(u"Start");
  start.Address().Field(9).Assign(u"Andorra la Vella");
  start.Address().Field(14).Assign(u"AND");
  CJSRLandmark end = At(1.5805, 42.5343);
  end.SetName(u"End");
  end.Address().Field(9).Assign(u"Encamp");
  waypoints.Append(start);
  waypoints.Append(end);

  tq7ApiImpl::CRouteUtils utils;
  const std::string path = root + "/andorra.wpt";
  const tq7ApiImpl::TStringImpl wpt(path.c_str());
  ASSERT_EQ(0, utils.SaveTrip(wpt, waypoints, false));
  const std::vector<char> saved = FileBytes(path);
  ASSERT_FALSE(saved.empty());

  CLandmarkListImpl one;
  one.Append(end);
  EXPECT_EQ(-5, utils.SaveTrip(wpt, one, false));
  EXPECT_EQ(saved, FileBytes(path)) << "not touched";

  CLandmarkListImpl back;
  back.Append(end);
  ASSERT_EQ(0, utils.LoadTrip(back, wpt));
  ASSERT_EQ(3, back.Count()) << "appended to what the list held";
  for (int32 i = 0; i < 2; ++i) {
    const CJSRLandmark& want = i == 0 ? start : end;
    const tq7Api::ILandmark* got = back.GetAt(i + 1);
    ASSERT_NE(nullptr, got);
    EXPECT_NEAR(want.GetQualifiedCoordinates().GetCoordinates().GetLatitude(),
                got->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-5)
        << i;
    EXPECT_NEAR(want.GetQualifiedCoordinates().GetCoordinates().GetLongitude(),
                got->GetQualifiedCoordinates().GetCoordinates().GetLongitude(), 1e-5)
        << i;
    EXPECT_EQ(0, want.GetAddressInfo().GetField(9).Compare(got->GetAddressInfo().GetField(9))) << i;
  }

  // Overwritten with one waypoint, then loaded into a new list.
  ASSERT_EQ(0, utils.SaveTrip(wpt, one, true));
  tq7Api::ILandmarkList* fresh = nullptr;
  ASSERT_EQ(0, utils.LoadTrip(fresh, wpt));
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(1, fresh->Count());
  fresh->Release();

  const tq7ApiImpl::TStringImpl missing((root + "/none.wpt").c_str());
  EXPECT_EQ(-15, utils.LoadTrip(back, missing));
  EXPECT_EQ(3, back.Count());
}

}  // namespace
}  // namespace jsr_test
