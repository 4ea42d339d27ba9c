// The segments and instructions of routes the real navigation service
// calculated on the written Andorra map, read through the interface and
// checked against the routing result: legs, lengths, shapes, instruction
// distances, and the details an instruction keeps until it is moved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Navigation/InstructionDetails.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Platform/Periphery/RouteInstances.h"
#include "support/route_fakes.h"
#include "support/route_listener_recorder.h"

#include "routing_service_host.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::CRouteImpl;
using tq7ApiImpl::CRouteInstructionImpl;
using tq7ApiImpl::CRouteListImpl;
using tq7ApiImpl::CRouteSegmentImpl;
using tq7ApiImpl::TCoordinates;
using wayline_test::ProgressRecorder;

typedef tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, CRouteSegmentImpl> TSegments;
typedef tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, CRouteInstructionImpl> TInstructions;
typedef tq7ApiImpl::CListImpl<tq7Api::ICoordinates, TCoordinates> TShape;

std::u16string Text(const tq7Api::IString& s) { return std::u16string(s.GetBuffer(), size_t(s.GetLength())); }

class RouteSegmentsTest : public RoutingServiceHost {
 protected:
  // The route over the landmarks (longitude, latitude), first of its list.
  const CRouteImpl& Calculate(const std::vector<std::pair<double, double>>& points) {
    ProgressRecorder progress;
    CLandmarkListImpl landmarks;
    for (const auto& p : points) landmarks.Append(At(p.first, p.second));
    EXPECT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 1));
    Complete(progress);
    EXPECT_GE(routes.GetCount(), 1u);
    return *routes.GetRoute(0);
  }
  CRoutingEngine& Engine(const CRouteImpl& route) { return *navigation().GetRouteInstanceData(route.GetRouteId()); }
  // The route handles give their references back before the service goes.
  void TearDown() override {
    routes.Clear();
    RoutingServiceHost::TearDown();
  }
  CRouteListImpl routes;
};

const std::vector<std::pair<double, double>> kThree = {{1.5218, 42.5063}, {1.5500, 42.5100}, {1.5805, 42.5343}};

// Metres between two points given in degrees (short distances).
double Metres(double lon1, double lat1, double lon2, double lat2) {
  const double k = 111195.0, dx = (lon2 - lon1) * k * std::cos(lat1 * M_PI / 180.0), dy = (lat2 - lat1) * k;
  return std::sqrt(dx * dx + dy * dy);
}

double MetresToShape(const TShape& shape, double lon, double lat) {
  double best = 1e18;
  for (int i = 0; i < shape.Count(); ++i)
    best = std::min(best, Metres(lon, lat, shape.GetAt(i)->GetLongitude(), shape.GetAt(i)->GetLatitude()));
  return best;
}

TEST_F(RouteSegmentsTest, EachLegIsASegmentWithItsLengthShapeAndInstructions) {
  const CRouteImpl& route = Calculate(kThree);
  ASSERT_FALSE(HasFailure());
  CRoutingEngine& engine = Engine(route);
  const uint32 records = uint32(engine.GetPathSegmentSize());
  TSegments segments;
  segments.Add(CRouteSegmentImpl());  // emptied first
  ASSERT_EQ(1, route.GetSegments(segments));
  ASSERT_EQ(2, segments.Count());

  tq7ApiImpl::TRectangleGeographicArea routeBox;
  route.GetBoundingBox(routeBox);
  int32 length = 0, duration = 0;
  double instructionDistances = 0;
  uint32 next = 0;
  std::vector<TShape> shapes(2);
  for (int k = 0; k < 2; ++k) {
    const tq7Api::IRouteSegment& segment = *segments.GetAt(k);
    length += segment.GetLength();
    duration += segment.GetDuration();
    tq7ApiImpl::TStringImpl name;
    segment.GetName(name);
    EXPECT_GT(name.GetLength(), 0) << k;
    EXPECT_FALSE(segment.HasFlaggedLinks());

    // The shape lies in the segment's box, which lies in the route's.
    ASSERT_TRUE(segment.GetShape(shapes[k]));
    ASSERT_GT(shapes[k].Count(), 10);
    tq7ApiImpl::TRectangleGeographicArea box;
    segment.GetBoundingBox(box);
    for (int i = 0; i < shapes[k].Count(); ++i) {
      EXPECT_TRUE(box.Contains(*shapes[k].GetAt(i))) << k << " " << i;
      EXPECT_TRUE(routeBox.Contains(*shapes[k].GetAt(i))) << k << " " << i;
    }

    // Its instructions follow on from the previous segment's; the first
    // one's distance to the segment's end is the segment's length.
    TInstructions instructions;
    ASSERT_EQ(1, segment.GetInstructions(instructions));
    ASSERT_GT(instructions.Count(), 1);
    EXPECT_EQ(double(segment.GetLength()), instructions.GetAt(0)->GetDistanceToNextSegment());
    EXPECT_EQ(segment.GetDuration(), instructions.GetAt(0)->GetTimeToNextSegment());
    EXPECT_EQ(0.0, instructions.GetAt(instructions.Count() - 1)->GetDistanceToNextSegment());
    for (int i = 0; i < instructions.Count(); ++i) {
      const tq7Api::IRouteInstruction& in = *instructions.GetAt(i);
      EXPECT_EQ(next++, in.GetIndex());
      EXPECT_TRUE(in.IsValid());
      instructionDistances += in.GetInstructionDistance();
      EXPECT_EQ(double(route.GetLength()), in.GetDistanceFromStart() + in.GetDistanceToDestination()) << i;
      EXPECT_EQ(route.GetDuration(), in.GetTimeFromStart() + in.GetTimeToDestination()) << i;
      const tq7Api::ICoordinates& at = in.GetJunctionPosition();
      ASSERT_TRUE(at.IsValid()) << i;
      EXPECT_LT(MetresToShape(shapes[k], at.GetLongitude(), at.GetLatitude()), 30.0) << k << " " << i;
    }
  }
  EXPECT_EQ(records, next);
  EXPECT_EQ(route.GetLength(), length);
  EXPECT_EQ(route.GetDuration(), duration);
  EXPECT_EQ(double(route.GetLength()), instructionDistances);

  // The first leg starts at the start, the second ends at the destination,
  // and they meet near the waypoint.
  const tq7Api::ICoordinates& start = *shapes[0].GetAt(0);
  const tq7Api::ICoordinates& end = *shapes[1].GetAt(shapes[1].Count() - 1);
  const tq7Api::ICoordinates& joint = *shapes[0].GetAt(shapes[0].Count() - 1);
  EXPECT_LT(Metres(start.GetLongitude(), start.GetLatitude(), kThree[0].first, kThree[0].second), 50.0);
  EXPECT_LT(Metres(end.GetLongitude(), end.GetLatitude(), kThree[2].first, kThree[2].second), 50.0);
  EXPECT_LT(Metres(joint.GetLongitude(), joint.GetLatitude(), kThree[1].first, kThree[1].second), 300.0);
  EXPECT_LT(Metres(joint.GetLongitude(), joint.GetLatitude(), shapes[1].GetAt(0)->GetLongitude(),
                   shapes[1].GetAt(0)->GetLatitude()), 1.0);

  // Positions find the leg whose shape passes nearest.
  const tq7Api::ICoordinates& inFirst = *shapes[0].GetAt(shapes[0].Count() / 3);
  const tq7Api::ICoordinates& inSecond = *shapes[1].GetAt(shapes[1].Count() / 2);
  struct {
    TCoordinates at;
    int32 leg;
  } legs[] = {{TCoordinates(kThree[0].second, kThree[0].first), 0},
              {TCoordinates(inFirst.GetLatitude(), inFirst.GetLongitude()), 0},
              {TCoordinates(inSecond.GetLatitude(), inSecond.GetLongitude()), 1},
              {TCoordinates(kThree[2].second, kThree[2].first), 1}};
  for (const auto& c : legs) EXPECT_EQ(c.leg, route.GetLegIndex(c.at)) << c.at.GetLongitude();

  // A segment has no waypoints of its own; the allocating form still hands
  // out a list. Past the route's last segment nothing is found.
  tq7Api::ILandmarkList* list = nullptr;
  EXPECT_EQ(-4, segments.GetAt(0)->GetWaypoints(list));
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0, list->Count());
  list->Release();
  CRouteSegmentImpl past, none;
  past.Init(&navigation(), route.GetRouteId(), 2, routeBox, false, 0, tq7ApiImpl::TStringImpl(), 0);
  TInstructions nothing;
  TShape noShape;
  EXPECT_EQ(0, past.GetInstructions(nothing));
  EXPECT_FALSE(past.GetShape(noShape));
  EXPECT_EQ(0, none.GetInstructions(nothing));
  EXPECT_FALSE(none.GetShape(noShape));
  EXPECT_EQ(0, nothing.Count());

  // A flagged link of the second leg flags that segment only; segments made
  // before keep their values.
  CPathLinkArray& links = engine.GetPathLinkArray();
  links[10].m_nLinkFlags |= 0x1000;
  TSegments again;
  ASSERT_EQ(1, route.GetSegments(again));
  EXPECT_FALSE(again.GetAt(0)->HasFlaggedLinks());
  EXPECT_TRUE(again.GetAt(1)->HasFlaggedLinks());
  EXPECT_FALSE(segments.GetAt(1)->HasFlaggedLinks());
  CRouteSegmentImpl copy;
  copy.Assign(*again.GetAt(1));
  EXPECT_TRUE(copy.HasFlaggedLinks());
  EXPECT_EQ(again.GetAt(1)->GetLength(), copy.GetLength());
  links[10].m_nLinkFlags &= uint16(~0x1000);
}

TEST_F(RouteSegmentsTest, ARouteBetweenTwoPlacesIsOneSegmentAndOneLeg) {
  const CRouteImpl& route = Calculate({kThree[0], kThree[2]});
  ASSERT_FALSE(HasFailure());
  TSegments segments;
  ASSERT_EQ(1, route.GetSegments(segments));
  ASSERT_EQ(1, segments.Count());
  EXPECT_EQ(route.GetLength(), segments.GetAt(0)->GetLength());
  EXPECT_EQ(0, route.GetLegIndex(TCoordinates(kThree[2].second, kThree[2].first)));
  EXPECT_EQ(0, route.GetLegIndex(TCoordinates(kThree[1].second, kThree[1].first)));
  // Without service or route: nothing.
  const CRouteImpl none;
  EXPECT_EQ(0, none.GetSegments(segments));
  EXPECT_EQ(0, segments.Count());
  EXPECT_EQ(-1, none.GetLegIndex(TCoordinates(42.5, 1.5)));
  const CRouteImpl unknown(&navigation(), 12345);
  EXPECT_EQ(-1, unknown.GetLegIndex(TCoordinates(42.5, 1.5)));
}

TEST_F(RouteSegmentsTest, AnInstructionKeepsItsDetailsUntilItIsPointedElsewhere) {
  CNavigationService& nav = navigation();
  const CRouteImpl& route = Calculate(kThree);
  ASSERT_FALSE(HasFailure());
  const uint32 id = route.GetRouteId();
  CPathSegmentArray& records = Engine(route).GetPathSegmentArray();
  const uint32 k = 3;
  CRouteInstructionImpl in;
  in.Set(&nav, id, k);

  tq7PWString turn, follow;
  nav.GetTurnInstruction(turn, id, k);
  nav.GetFollowRoadInstruction(follow, id, k);
  EXPECT_EQ(std::u16string(turn.GetString()), Text(in.GetTurnText()));
  EXPECT_EQ(std::u16string(follow.GetString()), Text(in.GetFollowRoadText()));
  EXPECT_EQ(std::u16string(records[k].m_wszRoad.GetString()), Text(in.GetStreetName()));
  EXPECT_EQ(tq7Api::IconImpl(0, 0, uint32(ManoeuvreIconFromCode(int32(records[k].m_nTurnID), 0))).GetId(),
            in.GetTurnIcon().GetId());
  EXPECT_TRUE(in.IsValid());
  EXPECT_TRUE(in.IsNotDestination());
  EXPECT_FALSE(in.HasSegmentText());
  const std::u16string street = Text(in.GetStreetName()), text = Text(in.GetTurnText());
  const uint32 icon = in.GetTurnIcon().GetId();
  EXPECT_EQ(1, in.GetTurnDetails().GetCategory());

  // The record changes under the instruction: an arrival (22), another
  // street, a sign text.
  const TPathSegmentData saved = records[k];
  records[k].m_nTurnID = 22;
  records[k].m_wszName = tq7PWString(u"Carrer Nou");
  records[k].m_wszRoad = tq7PWString(u"Carrer Nou");
  records[k].m_wszSign = tq7PWString(u"CG-2");
  records[k].m_nCumulateDist += 5;

  // Cached values stay, also when pointed at the same instruction; the
  // distances are asked on every call.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(street, Text(in.GetStreetName())) << pass;
    EXPECT_EQ(text, Text(in.GetTurnText())) << pass;
    EXPECT_EQ(icon, in.GetTurnIcon().GetId()) << pass;
    EXPECT_FALSE(in.HasSegmentText()) << pass;
    EXPECT_TRUE(in.IsNotDestination()) << pass;
    EXPECT_EQ(double(saved.m_nCumulateDist + 5), in.GetDistanceFromStart()) << pass;
    in.Set(&nav, id, k);
  }
  // A new language: the service builds its route texts again, and the
  // object drops what it kept without being pointed elsewhere.
  nav.RebuildRouteTexts();
  EXPECT_EQ(u"Carrer Nou", Text(in.GetStreetName()));
  nav.GetTurnInstruction(turn, id, k);
  EXPECT_EQ(std::u16string(turn.GetString()), Text(in.GetTurnText()));
  EXPECT_NE(text, Text(in.GetTurnText()));
  EXPECT_FALSE(in.IsNotDestination());
  in.Set(&nav, id, k);
  EXPECT_EQ(u"Carrer Nou", Text(in.GetStreetName())) << "kept again";
  // Pointed elsewhere and back, every value is taken again.
  in.Set(&nav, id, k + 1);
  EXPECT_EQ(tq7ApiImpl::CRouteInstructionImpl::kAllDirty, in.GetDirty());
  in.Set(&nav, id, k);
  EXPECT_EQ(u"Carrer Nou", Text(in.GetStreetName()));
  EXPECT_EQ(u"Carrer Nou", Text(in.GetSegmentText()));
  nav.GetTurnInstruction(turn, id, k);
  EXPECT_EQ(std::u16string(turn.GetString()), Text(in.GetTurnText()));
  EXPECT_NE(text, Text(in.GetTurnText()));
  EXPECT_FALSE(in.IsNotDestination());
  EXPECT_TRUE(in.HasSegmentText());
  CSignpostDetails signpost;
  tq7PWString nextStreet;
  nav.GetInstructionSignpost(signpost, nextStreet, id, k);
  ASSERT_GT(signpost.GetItemCount(), 0u);
  ASSERT_EQ(int32(signpost.GetItemCount()), in.GetSignpostDetails().GetItemCount());
  EXPECT_EQ(std::u16string(signpost.GetItem(0)->text.GetString()), Text(in.GetSignpostDetails().GetItemText(0)));
  EXPECT_EQ(u"Carrer Nou", Text(in.GetSignpostDetails().GetNextStreet()));
  EXPECT_EQ(0, in.GetSignpostDetails().GetItemText(-1).GetLength());
  // Keep right (49) has its icon, 50 none; an assigned copy takes its
  // values afresh.
  struct {
    uint32 code, icon;
  } codes[] = {{49, tq7Api::IconImpl(0, 0, 16015).GetId()}, {50, 0xFFFFFFFFu}};
  for (const auto& c : codes) {
    records[k].m_nTurnID = c.code;
    CRouteInstructionImpl other;
    other.Assign(in);
    EXPECT_TRUE(other.IsEqual(in));
    EXPECT_EQ(c.icon, other.GetTurnIcon().GetId()) << c.code;
  }
  records[k] = saved;

  // The platform variant 16 marks the waypoint arrival and the departure
  // in the middle of the route; the route's own start keeps its icon.
  uint32 arrival = 1;  // the middle waypoint's arrival, its departure next
  while (arrival + 2 < records.size() && records[arrival].m_nTurnID != 22) ++arrival;
  ASSERT_EQ(22u, records[arrival].m_nTurnID);
  ASSERT_EQ(21u, records[arrival + 1].m_nTurnID);
  const int32 application = CSmoother::GetApplicationId();
  tq7Platform::SetProductCode(uint16(16));
  struct {
    uint32 index;
    int32 icon;
  } icons[] = {{arrival, 6035}, {arrival + 1, 6036}, {0, ManoeuvreIconFromCode(int32(records[0].m_nTurnID), 0)}};
  for (const auto& c : icons) {
    in.Set(&nav, id, c.index);
    EXPECT_EQ(uint32(c.icon), tq7Api::IconImpl::ToIconDbImpl(&in.GetTurnIcon())->GetIndex()) << c.index;
  }
  tq7Platform::SetProductCode(uint16(application));
  in.Set(&nav, id, uint32(records.size() - 1));
  EXPECT_FALSE(in.IsNotDestination());

  // Unknown routes and indexes past the end answer neutral values.
  tq7PWString fallback;
  nav.GetTurnInstruction(fallback, 12345, 0);
  for (const auto& where : {std::make_pair(12345u, 0u), std::make_pair(id, uint32(records.size()))}) {
    in.Set(&nav, where.first, where.second);
    EXPECT_FALSE(in.IsValid());
    EXPECT_FALSE(in.HasLanes());
    EXPECT_EQ(-1.0, in.GetInstructionDistance());
    EXPECT_EQ(-1, in.GetInstructionTime());
    EXPECT_EQ(-1.0, in.GetDistanceToDestination());
    EXPECT_EQ(-1, in.GetTimeToNextSegment());
    EXPECT_EQ(-1.0, in.GetDistanceFromStart());
    EXPECT_EQ(std::u16string(fallback.GetString()), Text(in.GetTurnText()));
    EXPECT_FALSE(in.GetJunctionPosition().IsValid());
    EXPECT_FALSE(in.ContainsFerry());
  }
}

TEST_F(RouteSegmentsTest, AnInstructionScansOnlyItsOwnLinks) {
  CNavigationService& nav = navigation();
  const CRouteImpl& route = Calculate(kThree);
  ASSERT_FALSE(HasFailure());
  CRoutingEngine& engine = Engine(route);
  const uint32 id = route.GetRouteId();
  int32 first = -1, last = -1;
  ASSERT_TRUE(nav.GetInstructionLinkRange(id, 5, first, last));
  ASSERT_LE(first, last);
  TLinkPathData& link = engine.GetPathLinkArray()[uint32(last)];
  const TLinkPathData saved = link;
  link.m_nLinkType = 9;
  link.m_nLinkFlags |= 0x1000;
  CRouteInstructionImpl in(&nav, id, 5);
  EXPECT_TRUE(in.ContainsFerry());
  EXPECT_TRUE(in.ContainsFlaggedLinks());
  EXPECT_TRUE(route.ContainsFerry());
  for (uint32 other : {2u, 8u, 15u}) {
    in.Set(&nav, id, other);
    EXPECT_FALSE(in.ContainsFerry()) << other;
    EXPECT_FALSE(in.ContainsFlaggedLinks()) << other;
  }
  link = saved;
}

TEST_F(RouteSegmentsTest, ACollectionAttachedToAMapServicePreparesTheRoutesDrawingForIt) {
  CNavigationService& nav = navigation();
  const CRouteImpl& route = Calculate(kThree);
  ASSERT_FALSE(HasFailure());
  MakeResourceFiles();
  CMapService* map = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, map);
  CRouteDrawingData* drawing = nav.GetRoute(route.GetRouteId());
  ASSERT_NE(nullptr, drawing);
  drawing->RemoveMapService(map);
  {
    tq7ApiImpl::CRoutesCollection shown;
    shown.Attach(map);
    EXPECT_EQ(map, shown.GetMapService());
    ASSERT_EQ(0, shown.AddRoute(route, 1, 2, 3, tq7Api::IRoutesCollection::TDisplayMode(2), 7, nullptr, 0, 0, 0));
    EXPECT_TRUE(drawing->HasCurrentState());
    ASSERT_EQ(0, shown.RemoveRoute(0));
    EXPECT_FALSE(drawing->HasCurrentState());

    // Insert puts a default record before the index and takes a route
    // that is there already; CopyAt and Assign hand out and take routes.
    const CRouteImpl none(&nav, CRouteImpl::kNoRoute);
    ASSERT_EQ(0, shown.Insert(route, 0));
    ASSERT_EQ(0, shown.Insert(none, 0));
    ASSERT_EQ(0, shown.Insert(route, 2));
    EXPECT_EQ(-15, shown.Insert(route, 4));
    EXPECT_EQ(-15, shown.Insert(route, -1));
    ASSERT_EQ(3, shown.GetCount());
    EXPECT_TRUE(shown.Route(1)->IsEqual(route));
    EXPECT_EQ(-1, shown.GetLabelValue(1));
    EXPECT_EQ(0, shown.GetDisplayMode(1));
    CRouteImpl out;
    EXPECT_EQ(0, shown.CopyAt(out, 2));
    EXPECT_TRUE(out.IsEqual(route));
    EXPECT_EQ(-11, shown.CopyAt(out, 3));
    CRouteListImpl two;
    two.Add(none);
    two.Add(route);
    EXPECT_EQ(0, shown.Assign(two));
    ASSERT_EQ(2, shown.GetCount());
    EXPECT_TRUE(shown.Route(1)->IsEqual(route));
    two.Add(route);
    EXPECT_EQ(-5, shown.Assign(two)) << "the second equal route is refused";
    EXPECT_EQ(2, shown.GetCount());
  }
  client().ReleaseMapService(map);
}

TEST_F(RouteSegmentsTest, ARouteGivesItsWaypointsListenerAndTrafficEvents) {
  CNavigationService& nav = navigation();
  const CRouteImpl& route = Calculate(kThree);
  ASSERT_FALSE(HasFailure());
  // The waypoints come back as landmarks near the requested places; the
  // list is emptied first.
  CLandmarkListImpl waypoints;
  waypoints.Append(At(0, 0));
  ASSERT_EQ(0, route.GetWaypoints(waypoints));
  ASSERT_EQ(3, waypoints.Count());
  for (int i = 0; i < 3; ++i) {
    const tq7Api::ICoordinates& at = waypoints.GetAt(i)->GetQualifiedCoordinates().GetCoordinates();
    EXPECT_LT(Metres(at.GetLongitude(), at.GetLatitude(), kThree[size_t(i)].first, kThree[size_t(i)].second), 5.0)
        << i;
  }
  tq7Api::ILandmarkList* made = nullptr;
  ASSERT_EQ(0, route.GetWaypoints(made));
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(3, made->Count());
  made->Release();
  const CRouteImpl none, unknown(&nav, 12345);
  EXPECT_EQ(-7, none.GetWaypoints(waypoints));
  EXPECT_EQ(-11, unknown.GetWaypoints(waypoints));
  EXPECT_EQ(0, waypoints.Count());

  // The listener is kept with the route in the store: every handle of the
  // route sees it.
  wayline_test::RouteListenerRecorder listener{true, 45};  // looks 45 s ahead
  CRouteImpl handle = route;
  EXPECT_TRUE(handle.SetListener(&listener));
  EXPECT_EQ(&listener, route.GetListener());
  EXPECT_FALSE(const_cast<CRouteImpl&>(unknown).SetListener(&listener));
  EXPECT_EQ(nullptr, unknown.GetListener());
  EXPECT_EQ(nullptr, none.GetListener());
  EXPECT_TRUE(handle.SetListener(nullptr));

  // Traffic events: a new (here empty) list; none without a service.
  auto* events = reinterpret_cast<tq7Api::IList<tq7Api::IRouteTrafficEvent>*>(&nav);  // overwritten
  EXPECT_EQ(-15, none.GetTrafficEvents(events));
  EXPECT_EQ(nullptr, events);
  ASSERT_EQ(0, route.GetTrafficEvents(events));
  ASSERT_NE(nullptr, events);
  EXPECT_EQ(0, events->Count());
  events->Release();
}

}  // namespace
}  // namespace jsr_test
