// The traffic tile payload's reading (sections, records, link runs, speed
// classes, overview points), the items' side offsets and drawn points, and
// the event icons' ids, priorities and side shifts.
#include <gtest/gtest.h>

#include "Icon/IconHandles.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/OverlayLabel.h"
#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/Traffic/TrafficItem.h"
#include "Engine/MapOverlay/Traffic/TrafficTileReader.h"
#include "Platform/Files/CompactInt.h"
#include "Platform/Streams/MemStream.h"
#include "support/plain_source.h"
#include "support/traffic_tile_recorder.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"
#include "support/recording_renderer.h"
#include "support/label_scene.h"
#include "support/traffic_writer.h"
#include "support/test_icons.h"

namespace {

using traffic_test::U16;
using traffic_test::U32;

using Group = wayline_test::TrafficLinkGroup;
using Recorder = wayline_test::TrafficTileRecorder;

std::string Compact(int32 v, bool isSigned) {
  tq7PBinMem m;
  TQ7WriteCompactInt(m, v, isSigned);
  return traffic_test::Bytes(m);
}

bool Read(const std::string& payload, bool detailed, Recorder& out, CTrafficTileReader::TSections& sections,
          const recti& rect = recti(1000, 2000, 1100, 2100)) {
  CTrafficTileReader reader;
  return reader.Read(reinterpret_cast<const uint8*>(payload.data()), uint32(payload.size()), detailed, rect, out,
                     sections);
}

TEST(TrafficTileReader, SectionsOfEmptyAndMinimalPayloads) {
  Recorder r;
  CTrafficTileReader::TSections s;
  EXPECT_TRUE(Read("", true, r, s));
  EXPECT_FALSE(s.hasEvents || s.hasFlows);
  // events length 0 and nothing after it: a loaded tile without traffic
  EXPECT_TRUE(Read(U32(0), true, r, s));
  EXPECT_FALSE(s.hasEvents || s.hasFlows);
  // an events section of no events
  const std::string none = U32(0x51) + U16(0) + U32(0);
  EXPECT_TRUE(Read(U32(uint32(none.size())) + none, true, r, s));
  EXPECT_TRUE(s.hasEvents);
  EXPECT_EQ(0x51u, s.eventsValue);
  EXPECT_EQ(0u, s.eventCount);
  EXPECT_TRUE(r.groups.empty() && r.icons.empty());
  // only flows: their value
  EXPECT_TRUE(Read(U32(0) + U32(0x52) + U16(0) + U32(0), true, r, s));
  EXPECT_FALSE(s.hasEvents);
  EXPECT_TRUE(s.hasFlows);
  EXPECT_EQ(0x52u, s.flowsValue);
}

TEST(TrafficTileReader, TruncatedOrOverlongRecordsFailTheTile) {
  const std::string ev = traffic_test::EventsSection({{600, 0x00, 5, 401, 50, 0, {{40, false}, {41, true}}}});
  const std::string whole = U32(uint32(ev.size())) + ev;
  Recorder r;
  CTrafficTileReader::TSections s;
  ASSERT_TRUE(Read(whole, true, r, s));
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    Recorder c;
    EXPECT_FALSE(Read(whole.substr(0, cut), true, c, s)) << cut;
  }
  // an events length past the payload's end
  EXPECT_FALSE(Read(U32(1000) + ev, true, r, s));
  // a record that runs past its section into the flows
  EXPECT_FALSE(Read(U32(uint32(ev.size() - 1)) + ev, true, r, s));
}

TEST(TrafficTileReader, DetailedLinksAreGroupedByRoadClass) {
  // values 0x11, 0x10, 0x12: link 1 class 0 backwards, link 2 class 0, link 3 class 1
  const std::string links = Compact(0x11, true) + Compact(0x10, true) + Compact(0x12, true);
  const std::string ev = U32(0x51) + U16(1) + U32(500) + U32(77) + char(0x30) + char(5) +
                         traffic_test::Compact16(401) + U32(12) + U16(34) + char(50) + char(10) + U16(3) + links;
  Recorder r;
  CTrafficTileReader::TSections s;
  ASSERT_TRUE(Read(U32(uint32(ev.size())) + ev, true, r, s));
  ASSERT_EQ(2u, r.groups.size());
  EXPECT_EQ(500u, r.linkBase);
  EXPECT_EQ(1, r.groups[0].kind);
  EXPECT_EQ(0, r.groups[0].roadClass);
  EXPECT_TRUE(r.groups[0].first);
  EXPECT_EQ((std::vector<std::pair<int32, uint8>>{{1, 0}, {2, 1}}), r.groups[0].links);
  EXPECT_EQ(1, r.groups[1].roadClass);
  EXPECT_FALSE(r.groups[1].first);
  EXPECT_EQ((std::vector<std::pair<int32, uint8>>{{3, 1}}), r.groups[1].links);
  const TTrafficRecordInfo& e = r.records[0];
  EXPECT_EQ(77u, e.id);
  EXPECT_EQ(5, e.type);
  EXPECT_EQ(401, e.code);
  EXPECT_TRUE(e.hasIcon);
  EXPECT_FALSE(e.hasPosition);
  EXPECT_EQ(12u, e.valueA);
  EXPECT_EQ(34, e.valueB);
  EXPECT_EQ(20, e.percentage);
  EXPECT_EQ(0, e.speedClass);
  EXPECT_FALSE(e.side);
}

TEST(TrafficTileReader, PercentageAndSpeedClass) {
  struct Case {
    uint8 reference, current;
    uint8 percentage, speedClass;
  } cases[] = {{100, 100, 100, 3}, {50, 80, 100, 3}, {0, 0, 100, 3}, {100, 99, 99, 2}, {100, 75, 75, 2},
               {100, 74, 74, 1}, {100, 26, 26, 1}, {100, 25, 25, 0}, {100, 0, 0, 0},  {3, 2, 66, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reference) + " " + std::to_string(c.current));
    EXPECT_EQ(c.percentage, CTrafficTileReader::Percentage(c.reference, c.current));
    EXPECT_EQ(c.speedClass, CTrafficTileReader::SpeedClass(c.percentage));
  }
  EXPECT_EQ(4, CTrafficTileReader::SpeedClass(101));
  EXPECT_EQ(4, CTrafficTileReader::SpeedClass(255));
}

TEST(TrafficTileReader, PointEventsAndOverviewRecords) {
  const recti rect(1000, 2000, 1100, 2100);
  // A detailed point event: its position from the tile rectangle's x0 and
  // y0 (map y grows north: from its southern edge).
  const std::string det = U32(0x51) + U16(1) + U32(0) + U32(9) + char(0x13) + char(1) + traffic_test::Compact16(101) +
                          Compact(30, false) + Compact(40, false) + U16(5) + char(6);
  Recorder r;
  CTrafficTileReader::TSections s;
  ASSERT_TRUE(Read(U32(uint32(det.size())) + det, true, r, s, rect));
  ASSERT_EQ(1u, r.icons.size());
  EXPECT_EQ(vec2i(1030, 2040), r.icons[0].position);
  EXPECT_EQ(4, r.icons[0].speedClass);
  EXPECT_EQ(5u, r.icons[0].valueA);
  EXPECT_EQ(6, r.icons[0].valueB);
  EXPECT_TRUE(r.groups.empty());

  // Overview: a point event (one icon, speed class 4, no item), a linear
  // event of compact int16 points and a flow of compact int points.
  std::string ov = U32(0x61) + U16(2) + U32(0);
  ov += U32(10) + char(0x10) + char(2) + traffic_test::Compact16(7) + Compact(1, false) + Compact(2, false) + U32(3) +
        U16(4);
  ov += U32(11) + std::string(1, char(0x40 | 0x20 | 0x80)) + char(60) + char(2) + U16(3) + traffic_test::Compact16(5) +
        traffic_test::Compact16(6) + traffic_test::Compact16(0x7F)  /* -1 in 7 bits */ + traffic_test::Compact16(1) +
        traffic_test::Compact16(3) + traffic_test::Compact16(0);
  const std::string flows = U32(0x62) + U16(1) + U32(0) + char(90) + U16(uint16((2 << 5) | (4 << 2) | 1)) +
                            Compact(8, false) + Compact(9, false) + Compact(-4, true) + Compact(100, true);
  Recorder o;
  ASSERT_TRUE(Read(U32(uint32(ov.size())) + ov + flows, false, o, s, rect));
  ASSERT_EQ(1u, o.icons.size());
  EXPECT_EQ(vec2i(1001, 2002), o.icons[0].position);
  EXPECT_EQ(4, o.icons[0].speedClass);
  ASSERT_EQ(2u, o.polylines.size());
  EXPECT_EQ(1, o.kinds[0]);
  EXPECT_EQ((std::vector<vec2i>{{1005, 2006}, {1004, 2007}, {1007, 2007}}), o.polylines[0]);
  EXPECT_EQ(2, o.records[0].roadClass);
  EXPECT_EQ(1, o.records[0].speedClass);  // 60 %
  EXPECT_TRUE(o.records[0].side);
  EXPECT_EQ(0, o.kinds[1]);
  EXPECT_EQ((std::vector<vec2i>{{1008, 2009}, {1004, 2109}}), o.polylines[1]);
  EXPECT_EQ(4, o.records[1].roadClass);
  EXPECT_EQ(2, o.records[1].speedClass);  // 90 %
  EXPECT_EQ(0x62u, s.flowsValue);
}

bool Near(const vec2& a, float x, float y) { return std::fabs(a.x - x) < 1e-5f && std::fabs(a.y - y) < 1e-5f; }

TEST(TrafficItem, SideOffsetsLieToTheRightOfTheTravelDirection) {
  CTrafficItem one(0, 0);
  const vec2i p1[] = {{5, 5}};
  ASSERT_TRUE(one.SetPoints(p1, 1));
  ASSERT_TRUE(one.ComputeSideOffsets(false));
  EXPECT_EQ(0u, one.m_SideOffsets.size());
  EXPECT_EQ(1u, one.m_PointsCount);
  EXPECT_EQ(0u, one.m_SideOffsetsCount);

  // East: the right-hand normal points south (y grows north); reversed, north.
  CTrafficItem two(0, 0);
  const vec2i p2[] = {{0, 0}, {10, 0}};
  ASSERT_TRUE(two.SetPoints(p2, 2));
  EXPECT_EQ(0, two.m_Rect.left);
  EXPECT_EQ(10, two.m_Rect.right);
  ASSERT_TRUE(two.ComputeSideOffsets(false));
  ASSERT_EQ(2u, two.m_SideOffsets.size());
  EXPECT_TRUE(Near(two.m_SideOffsets[0], 0, -1));
  EXPECT_TRUE(Near(two.m_SideOffsets[1], 0, -1));
  ASSERT_TRUE(two.ComputeSideOffsets(true));
  EXPECT_TRUE(Near(two.m_SideOffsets[0], 0, 1));
  EXPECT_TRUE(Near(two.m_SideOffsets[1], 0, 1));
  EXPECT_EQ(2u, two.m_SideOffsetsCount);
  // A new line: the old line's offsets go with it (drawn centred until the
  // new ones are made).
  const vec2i p6[] = {{0, 0}, {10, 0}, {20, 0}};
  ASSERT_TRUE(two.SetPoints(p6, 3));
  EXPECT_EQ(3u, two.m_PointsCount);
  EXPECT_EQ(0u, two.m_SideOffsetsCount);
  EXPECT_EQ(0u, two.m_SideOffsets.size());
  uint32 drawn = 0;
  EXPECT_EQ(two.m_Points.data(), two.GetDrawPoints(drawn, 4.0f, 1.0f, nullptr, 0));
  EXPECT_EQ(3u, drawn);

  // Doubling back: the previous segment's normal, no infinite mitre.
  CTrafficItem back(0, 0);
  const vec2i p3[] = {{0, 0}, {10, 0}, {0, 0}};
  ASSERT_TRUE(back.SetPoints(p3, 3));
  ASSERT_TRUE(back.ComputeSideOffsets(false));
  EXPECT_TRUE(Near(back.m_SideOffsets[1], 0, -1));
  EXPECT_TRUE(Near(back.m_SideOffsets[2], 0, 1));

  // A right angle: the mitre (-1, -1) reaches 1 along both normals.
  CTrafficItem corner(0, 0);
  const vec2i p4[] = {{0, 0}, {10, 0}, {10, 10}};
  ASSERT_TRUE(corner.SetPoints(p4, 3));
  ASSERT_TRUE(corner.ComputeSideOffsets(false));
  EXPECT_TRUE(Near(corner.m_SideOffsets[1], 1, -1));
  // A sharp bend: clamped to a largest component of 2.
  CTrafficItem sharp(0, 0);
  const vec2i p5[] = {{0, 0}, {100, 0}, {0, 10}};
  ASSERT_TRUE(sharp.SetPoints(p5, 3));
  ASSERT_TRUE(sharp.ComputeSideOffsets(false));
  const vec2& m = sharp.m_SideOffsets[1];
  EXPECT_FLOAT_EQ(2.0f, std::max(std::fabs(m.x), std::fabs(m.y)));
}

TEST(TrafficItem, DrawPointsAndWidths) {
  CTrafficItem_DetLevel beside(0, 3);
  const vec2i p[] = {{0, 0}, {10, 0}};
  ASSERT_TRUE(beside.SetPoints(p, 2));
  ASSERT_TRUE(beside.ComputeSideOffsets(false));
  vec2i out[2];
  uint32 n = 0;
  // a width of 4 map units: 128 camera units south of the road
  const vec2i* d = beside.GetDrawPoints(n, 4.0f, 1.0f, out, 2);
  ASSERT_EQ(out, d);
  ASSERT_EQ(2u, n);
  EXPECT_EQ(vec2i(0, -128), d[0]);
  EXPECT_EQ(vec2i(320, -128), d[1]);
  // more points than room: not drawn
  EXPECT_EQ(nullptr, beside.GetDrawPoints(n, 4.0f, 1.0f, out, 1));
  // points from the network far outside the world stay within int32
  CTrafficItem_DetLevel far(0, 3);
  const vec2i wild[] = {{INT32_MIN, 0}, {INT32_MAX, 5}};
  ASSERT_TRUE(far.SetPoints(wild, 2));
  ASSERT_TRUE(far.ComputeSideOffsets(false));
  d = far.GetDrawPoints(n, 4.0f, 1.0f, out, 2);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(INT32_MIN, d[0].x);
  EXPECT_EQ(INT32_MAX, d[1].x);
  EXPECT_FLOAT_EQ(2.0f, beside.DrawnWidth(4, false));
  EXPECT_FLOAT_EQ(1.0f, beside.DrawnWidth(4, true));
  // overview items: on the road at two thirds of the width
  CTrafficItem centred(0, 3);
  ASSERT_TRUE(centred.SetPoints(p, 2));
  d = centred.GetDrawPoints(n, 4.0f, 1.0f, nullptr, 0);
  EXPECT_EQ(centred.m_Points.data(), d);
  EXPECT_FLOAT_EQ(6.0f, centred.DrawnWidth(9, false));
  EXPECT_FLOAT_EQ(3.0f, centred.DrawnWidth(9, true));
  // kinds
  EXPECT_EQ(nullptr, MakeTrafficItem(3, true, 0, 0));
  struct Kind {
    int32 kind;
    bool detailed;
  } kinds[] = {{0, false}, {0, true}, {1, false}, {1, true}, {2, false}};
  for (const Kind& k : kinds) {
    CTrafficItem* item = MakeTrafficItem(k.kind, k.detailed, 0, 0);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(k.kind, item->GetType());
    EXPECT_EQ(k.detailed || k.kind == 2, item->IsDetailed());
    delete item;
  }
}

TEST(TrafficIcon, IconsOfTypesAndCodes) {
  struct Case {
    uint16 type;
    int32 code;
    int32 icon;
  } cases[] = {{100, 401, 14013}, {100, 7, 14013}, {5, 401, 14013}, {5, 1, 14019}, {0, 401, 14000},
               {40, 1, 14000},    {99, 1, 14000},  {101, 1, 14000}, {24, 0, 14065}, {39, 0, 14080},
               {1, 9, 14001},     {3, 338, 14005}, {13, 706, 14041}, {16, 9, 14050}, {23, 1702, 14064},
               {23, 1706, 14063}, {9, 28, 14025}};
  for (const Case& c : cases) EXPECT_EQ(c.icon, GetTrafficIconId(c.type, c.code)) << c.type << " " << c.code;
  CTrafficIcon roadblock;
  roadblock.m_EventType = 100;
  roadblock.m_EventCode = 401;
  roadblock.m_ValueB = 0xFFFF;
  EXPECT_EQ(0xFFFFFF9Bu, roadblock.GetPriority());
  EXPECT_EQ(0xA1000000u | 14013u, roadblock.GetIconId());
  // the public event's icon: the icon of the type and code
  tq7Api::IconImpl api;
  SetTrafficApiIcon(roadblock, api);
  EXPECT_EQ(14013u, api.GetId());
  CTrafficIcon closure;
  closure.m_EventType = 24;
  SetTrafficApiIcon(closure, api);
  EXPECT_EQ(14065u, api.GetId());
  // side shifts: x in the low half, y in the high one
  EXPECT_EQ(0u, CTrafficIcon::PackSideShift(0, 0));
  EXPECT_EQ(0x80010000u | 0u, CTrafficIcon::PackSideShift(0, -1));
  EXPECT_EQ(0x00007FFFu, CTrafficIcon::PackSideShift(1, 0));
  // a new pass forgets the box and the drawn and grouped bits
  roadblock.m_Flags = IOverlayIcon::kDrawn | IOverlayIcon::kOverlapping | IOverlayIcon::kLabelled;
  roadblock.m_ScreenBox.x1 = 5;
  roadblock.BeginPass();
  EXPECT_EQ(uint32(IOverlayIcon::kLabelled), roadblock.m_Flags);
  EXPECT_EQ(0.0f, roadblock.GetScreenBox()->x1);
}

// The label pass places a traffic icon through its overlay label with the
// map's other point icons: drawn at its point (the plain pass host maps map
// units to pixels one to one), kept out of the place of an icon drawn
// before it; measured, its box is one pixel larger on every side.
class TrafficIconLabelsTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    wayline_test::FakeClock::Install();
    mgr.reset(new CLabelMgr(&pRenderer));
    ASSERT_TRUE(mgr->Init());
    mgr->SetScreenRect(recti(0, 0, 480, 800));
    mgr->SetPoiMetrics(50, 86, 46, 60, 24, 24);
    mgr->DrawLabels(true, true);  // the frame time
  }
  void TearDown() override {
    mgr->ClearLabels(false);
    mgr.reset();
    wayline_test::FakeClock::Remove();
    PlatformTest::TearDown();
  }
  static IOverlayIconPtr Icon(int32 x, int32 y, uint16 type) {
    CTrafficIcon* icon = new CTrafficIcon();
    icon->m_X = x;
    icon->m_Y = y;
    icon->m_EventType = type;
    icon->m_EventCode = 401;
    icon->m_RoadClass = CTrafficIcon::kNoRoadLayer;
    return IOverlayIconPtr(icon);
  }
  wayline_test::LabelScene scene{nullptr, &source, &icons};
  CRecordingRenderer renderer{&scene};
  IEngineRenderer* pRenderer = &renderer;
  PlainSource source;
  NumberedIcons icons;
  std::unique_ptr<CLabelMgr> mgr;
  const uint32 style[2] = {103, 0};
};

TEST_F(TrafficIconLabelsTest, TheLabelPassPlacesTrafficIconsAtTheirPoints) {
  IOverlayIconPtr closure = Icon(200, 300, 5), hidden = Icon(201, 301, 1), apart = Icon(100, 600, 100);
  for (const IOverlayIconPtr& i : {closure, hidden, apart}) mgr->AddLabel(new TOverlayLabel(i, style));
  mgr->DrawLabels(true, true);
  EXPECT_NE(0u, closure->m_Flags & IOverlayIcon::kDrawn);
  EXPECT_NE(0u, closure->m_Flags & IOverlayIcon::kSecondHorizon);
  EXPECT_EQ(0u, hidden->m_Flags & IOverlayIcon::kDrawn) << "the place is taken";
  EXPECT_EQ(0u, hidden->m_Flags & IOverlayIcon::kSecondHorizon);
  EXPECT_NE(0u, apart->m_Flags & IOverlayIcon::kDrawn);
  // two icons drawn, each centred on its point with the closure's image
  ASSERT_EQ(2u, renderer.quads.size());
  std::vector<std::pair<float, float>> centres;
  for (const auto& q : renderer.quads) centres.emplace_back((q.rc.left + q.rc.right) / 2, (q.rc.top + q.rc.bottom) / 2);
  EXPECT_NE(centres.end(), std::find(centres.begin(), centres.end(), std::make_pair(200.f, 300.f)));
  EXPECT_NE(centres.end(), std::find(centres.begin(), centres.end(), std::make_pair(100.f, 600.f)));

  // measured: the label manager's box grown by one pixel
  CTrafficIcon* c = static_cast<CTrafficIcon*>(closure.get());
  ASSERT_TRUE(c->PlaceInLabelManager(*mgr, nullptr, false));
  EXPECT_FLOAT_EQ(200 - 12 - 1, c->m_ScreenBox.x0);
  EXPECT_FLOAT_EQ(300 - 12 - 1, c->m_ScreenBox.y0);
  EXPECT_FLOAT_EQ(200 + 12 + 1, c->m_ScreenBox.x1);
  EXPECT_FLOAT_EQ(300 + 12 + 1, c->m_ScreenBox.y1);
}

}  // namespace

