// Route labels over real Andorra routes: candidates on the stretches where
// shown routes differ (or on the whole route), placement without overlaps
// that keeps last frame's places, traffic labels and textures kept while
// nothing changes.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "Engine/JSR293/NavigationService.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "support/route_label_host.h"

#include "routing_service_host.h"

namespace jsr_test {
namespace {

using Mgr = CNavigationService::CRouteLabelMgr;
using wayline_test::ProgressRecorder;
using wayline_test::RouteLabelHost;
using tq7ApiImpl::TStringImpl;

uint64 Key(const TLinkPathData& l) {
  return (uint64(uint32(l.m_nTileID) == 0xFFFFFFFFu ? 0u : uint32(l.m_nTileID)) << 32) | uint32(l.m_nLinkOffset);
}

class RouteLabelsTest : public RoutingServiceHost {
 protected:
  void SetUp() override {
    RoutingServiceHost::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    host.mapId = int32(kMapId);
    navigation().GetRouteLabels().SetHost(&host);
  }
  void TearDown() override {
    navigation().GetRouteLabels().SetHost(Mgr::SceneHost());
    host.routes.Clear();  // its route handles go back before the service
    RoutingServiceHost::TearDown();
  }
  // Calculates a route between the points (alternatives when two) and
  // shows every route it gave with the label text given.
  void Show(tq7ApiImpl::CRouteListImpl& routes, const std::vector<CJSRLandmark>& points,
            const std::vector<const char*>& texts) {
    CLandmarkListImpl landmarks;
    for (const CJSRLandmark& p : points) landmarks.Append(p);
    ProgressRecorder progress;
    ASSERT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 1));
    Complete(progress);
    ASSERT_FALSE(HasFatalFailure());
    for (uint32 i = 0; i < routes.GetCount() && host.routes.GetCount() < int32(texts.size()); ++i) {
      TStringImpl label;
      label.SetUTF8(texts[size_t(host.routes.GetCount())]);
      ASSERT_EQ(0, host.routes.AddRoute(*routes.GetRoute(i), 0xFF0000FFu, 0xFF00FF00u, 0, 0, -1, &label,
                                        0xFF000000u, 0xFFFFFFFFu, 0xFF000000u));
    }
  }
  uint32 IdAt(int32 i) { return host.routes.Route(i)->GetRouteId(); }
  const CPathLinkArray& Links(uint32 id) { return navigation().GetRouteInstanceData(id)->GetPathLinkArray(); }
  // The view centred on the route's links.
  void CentreOn(uint32 id) {
    recti box = Links(id)[0].m_rcLinkBounds;
    for (uint32 i = 0; i < Links(id).size(); ++i) box.Union(Links(id)[i].m_rcLinkBounds);
    host.centre = vec2i((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    host.unitsPerPixel = std::max(1, std::max(box.Width() / 700, (box.bottom - box.top) / 400));
  }
  // Whether p lies in the box of a link of route id that the other route
  // lacks (within a unit).
  bool OnOwnStretch(uint32 id, uint32 other, const vec2i& p) {
    std::set<uint64> theirs;
    for (uint32 i = 0; i < Links(other).size(); ++i) theirs.insert(Key(Links(other)[i]));
    for (uint32 i = 0; i < Links(id).size(); ++i) {
      const TLinkPathData& l = Links(id)[i];
      if (theirs.count(Key(l))) continue;
      const recti& r = l.m_rcLinkBounds;
      if (p.x >= r.left - 1 && p.x <= r.right + 1 && p.y >= r.top - 1 && p.y <= r.bottom + 1) return true;
    }
    return false;
  }
  bool OnRoute(uint32 id, const vec2i& p) {
    for (uint32 i = 0; i < Links(id).size(); ++i) {
      const recti& r = Links(id)[i].m_rcLinkBounds;
      if (p.x >= r.left - 1 && p.x <= r.right + 1 && p.y >= r.top - 1 && p.y <= r.bottom + 1) return true;
    }
    return false;
  }
  rectf BoxOf(const CRouteLabel& l) {
    const vec2i& p = l.m_anchors[size_t(l.m_chosenAnchor)];
    rectf r;
    EXPECT_TRUE(l.GetScreenRect(r, vec2(float(p.x), float(p.y)), l.m_chosenKind));
    return r;
  }
  RouteLabelHost host;
};

TEST(RouteLabelGeometryTest, FontHeightBoxOverlapAndInsideFollowTheirEdgeRules) {
  EXPECT_EQ(27, Mgr::FontHeightForDpi(160));  // round(25.2) + 2
  EXPECT_EQ(40, Mgr::FontHeightForDpi(240));  // round(37.8) + 2
  EXPECT_EQ(2, Mgr::FontHeightForDpi(0));
  const rectf a(0, 0, 10, 10);
  struct Case {
    rectf b;
    bool overlap;
  } cases[] = {
      {rectf(10, 0, 20, 10), true},   // edges touch
      {rectf(0, 10, 10, 20), true},   // edges touch below
      {rectf(10.5f, 0, 20, 10), false},
      {rectf(0, -20, 10, -0.5f), false},
      {rectf(2, 2, 3, 3), true},  // inside
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.overlap, Mgr::BoxesOverlap(a, c.b)) << c.b.left << " " << c.b.top;
    EXPECT_EQ(c.overlap, Mgr::BoxesOverlap(c.b, a));
  }
  const rectf view(0, 0, 100, 50);
  EXPECT_TRUE(Mgr::BoxInside(rectf(0, 0, 100, 50), view));  // edges may touch
  EXPECT_FALSE(Mgr::BoxInside(rectf(-1, 0, 10, 10), view));
  EXPECT_FALSE(Mgr::BoxInside(rectf(90, 45, 101, 50), view));
  EXPECT_TRUE(Mgr::BoxInside(rectf(-500, -500, 900, 900), rectf(0, 0, 0, 0)));  // no view: inside
}

// The main route and its alternative: each label stands on its own
// stretch, the boxes apart and inside the view; the next frame keeps both
// places at the first try and keeps the textures.
TEST_F(RouteLabelsTest, AlternativesAreLabelledWhereTheyDifferWithoutOverlaps) {
  tq7ApiImpl::CRouteListImpl routes;
  Show(routes, {At(1.5218, 42.5063), At(1.5805, 42.5343)}, {"Fastest", "Other"});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(2, host.routes.GetCount());
  const uint32 a = IdAt(0), b = IdAt(1);
  CentreOn(a);
  Mgr& labels = navigation().GetRouteLabels();
  labels.Update();
  EXPECT_EQ(27, host.fontHeight);
  CRouteLabel* la = navigation().FindRouteLabel(a);
  CRouteLabel* lb = navigation().FindRouteLabel(b);
  ASSERT_TRUE(la && lb);
  EXPECT_FALSE(labels.HaveTextsChanged());
  EXPECT_TRUE(labels.AreLabelsReady());
  for (auto [label, own, other] : {std::make_tuple(la, a, b), std::make_tuple(lb, b, a)}) {
    ASSERT_FALSE(label->m_anchors.empty());
    EXPECT_LE(label->m_anchors.size(), 3u);
    for (const vec2i& p : label->m_anchors) EXPECT_TRUE(OnOwnStretch(own, other, p)) << p.x << " " << p.y;
    EXPECT_GE(label->m_chosenKind, 1);
    EXPECT_LE(label->m_chosenKind, 4);
    EXPECT_EQ(0xFFFFFFFFu, label->m_fillColour);
  }
  EXPECT_EQ(70, la->GetContentRect().right) << "seven characters of 10 pixels";
  EXPECT_EQ(50, lb->GetContentRect().right);
  EXPECT_EQ(27, lb->GetContentRect().bottom);
  const rectf ba = BoxOf(*la), bb = BoxOf(*lb);
  EXPECT_FALSE(Mgr::BoxesOverlap(ba, bb));
  EXPECT_TRUE(Mgr::BoxInside(ba, host.GetViewRect()));
  EXPECT_TRUE(Mgr::BoxInside(bb, host.GetViewRect()));
  ASSERT_EQ(2u, host.quads.size()) << "both drawn";
  ASSERT_EQ(2u, host.loaded.size());
  // Without the icon database's frame pieces the frame cannot be drawn:
  // each image keeps its transparent fill and is loaded all the same.
  ASSERT_EQ(2u, host.pixels.size());
  for (const auto& px : host.pixels) {
    EXPECT_EQ((std::array<uint8, 4>{0xFF, 0xFF, 0xFF, 0x00}), (std::array<uint8, 4>{px[0], px[1], px[2], px[3]}));
    EXPECT_EQ((std::array<uint8, 4>{0xFF, 0xFF, 0xFF, 0x00}), (std::array<uint8, 4>{px[4], px[5], px[6], px[7]}));
  }

  // Nothing changed: both keep their places at the first try, no new
  // texture.
  const int32 kindA = la->m_chosenKind, candA = la->m_chosenAnchor;
  labels.Update();
  EXPECT_EQ(2u, labels.GetTries());
  EXPECT_EQ(kindA, la->m_chosenKind);
  EXPECT_EQ(candA, la->m_chosenAnchor);
  EXPECT_EQ(2u, host.loaded.size());
  EXPECT_TRUE(host.deleted.empty());
  EXPECT_EQ(4u, host.quads.size());

  // A new text: that label is measured again and loses its texture; the
  // other keeps its own.
  const int32 textureB = lb->GetTexture();
  TStringImpl text;
  text.SetUTF8("Shorter way");
  ASSERT_EQ(0, host.routes.UpdateRoute(*host.routes.Route(0), false, 0xFF0000FFu, 0xFF00FF00u, 0, 0, -1, &text,
                                       0xFF000000u, 0xFFFFFFFFu, 0xFF000000u));
  labels.Update();
  EXPECT_EQ(110, la->GetContentRect().right);
  EXPECT_EQ(textureB, lb->GetTexture());
  EXPECT_EQ(3u, host.loaded.size());
  EXPECT_FALSE(Mgr::BoxesOverlap(BoxOf(*la), BoxOf(*lb)));

  // The route no longer shown with a label: its label goes.
  TStringImpl none;
  ASSERT_EQ(0, host.routes.UpdateRoute(*host.routes.Route(1), false, 0, 0, 0, 0, -1, &none, 0, 0, 0));
  labels.Update();
  EXPECT_EQ(nullptr, navigation().FindRouteLabel(b));
  EXPECT_NE(nullptr, navigation().FindRouteLabel(a));
}

// Before the scene has laid out the frame a changed label waits; one
// route alone gets the middle, quarter and three-quarter points of its
// whole route.
TEST_F(RouteLabelsTest, ARouteAloneIsLabelledAtItsMiddleAndQuarterPointsOnceTheSceneIsLaidOut) {
  tq7ApiImpl::CRouteListImpl routes;
  Show(routes, {At(1.5218, 42.5063), At(1.5805, 42.5343)}, {"Only"});
  ASSERT_FALSE(HasFatalFailure());
  const uint32 a = IdAt(0);
  CentreOn(a);
  host.layoutDone = false;
  Mgr& labels = navigation().GetRouteLabels();
  labels.Update();
  ASSERT_NE(nullptr, navigation().FindRouteLabel(a));
  EXPECT_TRUE(navigation().FindRouteLabel(a)->m_anchors.empty());
  EXPECT_TRUE(host.quads.empty());
  EXPECT_FALSE(labels.AreLabelsReady());
  host.layoutDone = true;
  labels.Update();
  const CRouteLabel& l = *navigation().FindRouteLabel(a);
  ASSERT_EQ(3u, l.m_anchors.size());
  std::set<std::pair<int32, int32>> distinct;
  for (const vec2i& p : l.m_anchors) {
    EXPECT_TRUE(OnRoute(a, p));
    distinct.insert({p.x, p.y});
  }
  EXPECT_EQ(3u, distinct.size());
  // The middle point comes first and lies between the other two along the
  // route: it is nearer to each of them than they are to each other.
  auto d = [](const vec2i& p, const vec2i& q) { return std::hypot(double(p.x - q.x), double(p.y - q.y)); };
  EXPECT_LT(d(l.m_anchors[0], l.m_anchors[1]), d(l.m_anchors[1], l.m_anchors[2]));
  EXPECT_LT(d(l.m_anchors[0], l.m_anchors[2]), d(l.m_anchors[1], l.m_anchors[2]));
  EXPECT_EQ(1u, host.quads.size());
  // The listener side: a completed calculation marks the labels ready and
  // asks a redraw.
  labels.NotifyStart(true);
  EXPECT_FALSE(labels.AreLabelsReady());
  labels.NotifyComplete(0, nullptr);
  EXPECT_TRUE(labels.AreLabelsReady());
  EXPECT_EQ(3u, host.redrawFlags);
}

// Two calculations of the same route: no stretch differs, so both labels
// take their whole routes, and they stand apart.
TEST_F(RouteLabelsTest, IdenticalRoutesAreLabelledOnTheirWholeRoutes) {
  const std::vector<CJSRLandmark> points = {At(1.5218, 42.5063), At(1.5400, 42.5150), At(1.5805, 42.5343)};
  tq7ApiImpl::CRouteListImpl first, second;
  Show(first, points, {"One", "Two"});
  ASSERT_FALSE(HasFatalFailure());
  Show(second, points, {"One", "Two"});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(2, host.routes.GetCount());
  const uint32 a = IdAt(0), b = IdAt(1);
  ASSERT_EQ(Links(a).size(), Links(b).size());
  CentreOn(a);
  navigation().GetRouteLabels().Update();
  const CRouteLabel* la = navigation().FindRouteLabel(a);
  const CRouteLabel* lb = navigation().FindRouteLabel(b);
  ASSERT_TRUE(la && lb);
  ASSERT_EQ(3u, la->m_anchors.size());
  ASSERT_EQ(3u, lb->m_anchors.size());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(la->m_anchors[i].x, lb->m_anchors[i].x);
    EXPECT_EQ(la->m_anchors[i].y, lb->m_anchors[i].y);
  }
  EXPECT_FALSE(Mgr::BoxesOverlap(BoxOf(*la), BoxOf(*lb)));
}

// A "CUSTOM" route shows its traffic values; values of 0 on either side
// leave it without a label that frame.
TEST_F(RouteLabelsTest, ACustomRouteShowsTrafficValuesOnlyWhenBothArePositive) {
  tq7ApiImpl::CRouteListImpl routes;
  Show(routes, {At(1.5218, 42.5063), At(1.5805, 42.5343)}, {"CUSTOM"});
  ASSERT_FALSE(HasFatalFailure());
  const uint32 a = IdAt(0);
  CentreOn(a);
  host.hasTraffic = true;
  Mgr& labels = navigation().GetRouteLabels();
  for (auto values : {std::make_pair(0, 30), std::make_pair(40, 0), std::make_pair(-1, 30)}) {
    host.traffic[a] = values;
    labels.Update();
    EXPECT_EQ(nullptr, navigation().FindRouteLabel(a)) << values.first << " " << values.second;
  }
  host.traffic[a] = {40, 30};
  labels.Update();
  const CRouteLabel* l = navigation().FindRouteLabel(a);
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(1, l->m_labelKind);
  EXPECT_EQ(1, l->m_drawnExternally);
  EXPECT_EQ(recti(0, 0, 40, 30), l->GetContentRect());
  EXPECT_EQ(0xFF000000u, l->m_textColour);
  EXPECT_EQ(0xE60000FFu, l->m_fillColour);
  EXPECT_EQ(0xE600FF00u, l->m_borderColour);
  EXPECT_EQ(0u, l->m_text.GetLength());
  // Without a traffic object the same route is a name label "CUSTOM".
  host.hasTraffic = false;
  labels.Update();
  ASSERT_NE(nullptr, navigation().FindRouteLabel(a));
  EXPECT_EQ(0, navigation().FindRouteLabel(a)->m_labelKind);
  EXPECT_EQ(60, navigation().FindRouteLabel(a)->GetContentRect().right);
}

}  // namespace
}  // namespace jsr_test
