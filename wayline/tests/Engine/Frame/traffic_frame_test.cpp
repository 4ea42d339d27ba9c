// Traffic in the engine's own GL frame over Andorra la Vella: with traffic
// on, the map's traffic manager culls the visible map tiles, reads a stored
// closure on a street of the centre tile and draws it beside the street in
// the closure's colour; the pixels are read back along the street and far
// from it; the frame is written as town_traffic.png.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/JSR293/MapService.h"
#include "Engine/MapOverlay/Traffic/TrafficItem.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/OverlayLabel.h"
#include "Engine/MapOverlay/OverlayCanvas.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/MapRes/NodTileData.h"
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"
#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapOverlay/Traffic/TrafficTile.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/LanguageCode.h"
#include "Frame/engine_gl_fixture.h"
#include "Frame/online_frame.h"
#include "support/file_reads.h"
#include "support/generated_icons.h"
#include "support/traffic_writer.h"
#include "support/overlay_strip_canvas.h"

namespace engine_test {
namespace {

const int32 kCentreX = 152180, kCentreY = 4250740;
const float kStreetAltitude = 1500.f;
// Close enough that a move of the road's width spans some pixels (the
// line drawn plain there).
const float kCloseAltitude = 750.f;
// Close enough for the flow pattern (zoom level 5 or less).
const float kPatternAltitude = 400.f;

// The traffic icon of the icon service: a solid square of a green that
// neither the map nor the traffic lines use.
constexpr uint32 kIconGreen = 0xFF22CC22u;  // kept whole in a 4-bit atlas

using StripCanvas = wayline_test::OverlayStripCanvas;

class TrafficFrameTest : public EngineGLTest {
 protected:
  vec2i Screen(int32 x, int32 y) const {
    vec2i s;
    EXPECT_TRUE(engine->GetMapController()->GetCamera().TransformToScreen(vec2i(x, y), s));
    return s;
  }
  struct ShownLink {
    const CLink* link;
    uint8 roadClass;
    uint32 key;
    uint32 shown;  // points well inside the screen
    CQTreeNode* node;
  };
  // The links of the detailed map tiles in view, most points on the screen first.
  std::vector<ShownLink> ShownLinks(CQTMapMgr* map) {
    std::vector<ShownLink> out;
    const CMapController* controller = engine->GetMapController();
    for (CQTreeNode* node : map->GetVisibleTiles()) {
      CRoaTileData* roads = node ? node->GetRoads() : nullptr;
      if (!roads || node->GetLevel() != map->GetDepth()) continue;
      for (uint32 c = 0; c < 8; ++c)
        for (uint32 i = 0; i < roads->GetLinkCount(c); ++i) {
          const CLink& l = roads->GetLinks(c)[i];
          if (!l.GetPoints() || l.GetNumPoints() < 2 || !map->IsRoadLayerVisible(c) ||
              !controller->IsRectVisible(l.GetBoundingBox(), false))
            continue;
          uint32 shown = 0;
          for (uint32 k = 0; k < l.GetNumPoints(); ++k) {
            vec2i q;
            shown += controller->GetCamera().TransformToScreen(l.GetPoints()[k], q) && q.x >= 40 && q.y >= 40 &&
                     q.x < kWidth - 40 && q.y < kHeight - 40;
          }
          if (shown) out.push_back(ShownLink{&l, uint8(c), node->GetTileId(), shown, node});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ShownLink& a, const ShownLink& b) { return a.shown > b.shown; });
    return out;
  }
  // Traffic switched on, the view over the town centre at street altitude
  // and a frame drawn: the map and its traffic manager.
  void TrafficOverTown(CQTMapMgr*& map, CTrafficManager*& traffic) {
    CSceneMgr& scene = *engine->GetSceneMgr();
    scene.GetMultiMapMgr().SetTraffic(true);
    map = scene.GetMultiMapMgr().GetMap(kAndorra);
    ASSERT_NE(nullptr, map);
    traffic = map->GetTrafficManager();
    ASSERT_NE(nullptr, traffic);
    LookAt(kCentreX, kCentreY, kStreetAltitude);
    ASSERT_TRUE(Frame());
  }
  // The link of the map tiles in view with the most points on the screen
  // (into shown), and a closure on it stored for its tile. The tile's link
  // ids are the map's own (the offsets of the link records in the tile's
  // link block); the section's link base turns them into the drawn
  // records' positions.
  void StoreClosure(CQTMapMgr* map, CTrafficManager* traffic, ShownLink& shown) {
    const std::vector<ShownLink> shownLinks = ShownLinks(map);
    ASSERT_FALSE(shownLinks.empty());
    shown = shownLinks[0];
    ASSERT_GE(shown.shown, 3u);
    const uint32 linkBase = shown.node->m_detailedBase + shown.node->m_linkHeaderSize;
    ASSERT_GE(uint32(shown.link->m_recordPosition), linkBase);
    const uint32 linkId = uint32(shown.link->m_recordPosition) - linkBase;
    const std::string events = traffic_test::EventsSection(
        {{600, 0x30, 5, 401, 50, 0, {{linkId, false, shown.roadClass}}}}, 0x51, linkBase);
    tq7PTime expiry;
    expiry.SetNowLocal();
    expiry.SetValue(expiry.GetValue() + 300 * 1000000ll);
    ASSERT_TRUE(traffic->GetTileStore().ReceiveTileData(shown.key, reinterpret_cast<const uint8*>(events.data()),
                                                        uint32(events.size()), true, false, true, false, 0, &expiry,
                                                        nullptr));
  }
  // Segments of the link with the colour within a few pixels of their
  // inner points (where the line beside the street runs).
  int SegmentsShowing(const CLink* link, uint32 colour) {
    int near = 0;
    const vec2i* p = link->GetPoints();
    for (uint32 i = 0; i + 1 < link->GetNumPoints(); ++i) {
      const vec2i a = Screen(p[i].x, p[i].y), b = Screen(p[i + 1].x, p[i + 1].y);
      bool found = false;
      for (int t = 1; t < 4 && !found; ++t) {
        const int x = a.x + (b.x - a.x) * t / 4, y = a.y + (b.y - a.y) * t / 4;
        for (int dy = -8; dy <= 8 && !found; ++dy)
          for (int dx = -8; dx <= 8 && !found; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < kWidth && py < kHeight) found = Matches(colour, Pixel(px, py));
          }
      }
      near += found;
    }
    return near;
  }
  // Where an icon is drawn (its camera position, side shift included) on the screen.
  bool IconOnScreen(const IOverlayIcon* icon, vec2& at, vec2i* camera = nullptr) {
    int32 cx = 0, cy = 0;
    icon->GetCameraPosition(cx, cy);
    if (camera) *camera = vec2i(cx, cy);
    return engine->GetMapController()->GetCamera().TransformToScreenS(vec2i(cx, cy), at);
  }
  // A colour word (0xAABBGGRR, as the renderer takes it) against a pixel's 0xBBGGRR.
  static bool Matches(uint32 colour, uint32 pixel) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int((colour >> shift) & 0xFF) - int((pixel >> shift) & 0xFF)) >= 12) return false;
    return true;
  }
};

TEST_F(TrafficFrameTest, AStoredClosureIsDrawnBesideItsStreet) {
  ASSERT_TRUE(StartOverAndorra());
  CSceneMgr& scene = *engine->GetSceneMgr();
  CQTMapMgr* map = nullptr;
  CTrafficManager* traffic = nullptr;
  ASSERT_NO_FATAL_FAILURE(TrafficOverTown(map, traffic));
  const uint32 before = traffic->GetQuadtree()->GetVisibleItems().size();
  EXPECT_EQ(0u, before);

  // The route-line colours the application sets (the routes layer's colours
  // in the layer manager): a closure red.
  const uint32 closure = 0xFF1010E0u;
  ASSERT_NE(nullptr, scene.GetLayerMgr());
  ASSERT_TRUE(scene.GetLayerMgr()->SetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, closure,
                                                 CLayer::eColor3));
  ASSERT_TRUE(Frame());  // the map takes the layer manager's colours with a frame
  // The link of the map tiles in view with the most points on the screen,
  // with a closure stored for its tile.
  ShownLink closed{};
  ASSERT_NO_FATAL_FAILURE(StoreClosure(map, traffic, closed));
  const CLink* link = closed.link;
  const uint8 roadClass = closed.roadClass;
  const uint32 key = closed.key;
  const CQTreeNode* node = closed.node;
  const uint32 linkId = uint32(link->m_recordPosition) - (node->m_detailedBase + node->m_linkHeaderSize);
  traffic->ResetTiles();
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "town_traffic.png");
  ASSERT_EQ(1u, traffic->GetQuadtree()->GetVisibleItems().size());
  const CTrafficItem* item =
      static_cast<const CTrafficItem*>(traffic->GetQuadtree()->GetVisibleItems()[0].get());
  EXPECT_EQ(closure, item->m_Color);
  // Far out (zoom level 5 or less) the closure is drawn with the flow
  // pattern: the same strips with coordinates running along the line, a
  // whole number of pattern repeats at its end; nearer in it is plain.
  StripCanvas plain, patterned;
  ASSERT_TRUE(item->DrawStrips(plain, false));
  ASSERT_TRUE(item->DrawStrips(patterned, true));
  EXPECT_TRUE(plain.textureOff);
  EXPECT_FALSE(patterned.textureOff);
  ASSERT_FALSE(plain.areas.empty());
  ASSERT_EQ(plain.areas.size(), patterned.areas.size());
  float along = 0;
  for (size_t i = 0; i < patterned.areas.size(); ++i) {
    EXPECT_TRUE(plain.coords[i].empty());
    ASSERT_EQ(8u, patterned.coords[i].size());
    const std::vector<float>& t = patterned.coords[i];
    EXPECT_EQ(along, t[1]);
    EXPECT_GE(t[5], t[1]);
    EXPECT_EQ(0.f, t[0]);
    EXPECT_EQ(1.f, t[2]);
    along = t[5];
  }
  EXPECT_GT(along, 0.f);
  EXPECT_EQ(std::floor(along), along);

  // Near the street's segments (within a few pixels of its shifted line)
  // the closure's colour shows; far from the street it does not.
  EXPECT_GT(SegmentsShowing(link, closure), 0);
  // Closer in (zoom level 5 or less) the same closure is drawn with the
  // flow pattern (here a white one) over its colour.
  // (The overlays' flow pattern, icon 20177, as a plain white picture, the
  // only one of the icon service.)
  wayline_test::GeneratedIcons pattern({20177}, 64, [](uint32, int32, int32, int32) { return 0xFFFFFFFFu; });
  ASSERT_TRUE(pattern.ok);
  const vec2i middle = link->GetPoints()[link->GetNumPoints() / 2];
  LookAt(middle.x, middle.y, kPatternAltitude);
  ASSERT_TRUE(Frame());
  ASSERT_LE(scene.GetRenderStyleMgr()->GetZoomLevel(), 5);
  EXPECT_GT(SegmentsShowing(link, closure), 0) << "patterned";
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());

  int far = 0, farSamples = 0;
  const vec2i* p = link->GetPoints();
  for (int y = 0; y < kHeight; y += 6)
    for (int x = 0; x < kWidth; x += 6) {
      bool away = true;
      for (uint32 i = 0; i < link->GetNumPoints() && away; ++i) {
        const vec2i s = Screen(p[i].x, p[i].y);
        away = std::abs(s.x - x) > 120 || std::abs(s.y - y) > 120;
      }
      if (!away) continue;
      ++farSamples;
      far += Matches(closure, Pixel(x, y));
    }
  EXPECT_GT(farSamples, 100);
  EXPECT_EQ(0, far);

  // A tap on the closure's icon picks it into the info tool as a traffic
  // event with its text, details address and anchor. (The icon is marked
  // drawn here, so that the pick does not hang on where the label pass
  // placed it: the served-traffic test below takes the pass's mark.)
  const TOverlayIconList& icons = traffic->GetQuadtree()->GetVisibleIcons();
  ASSERT_EQ(1u, icons.size());
  IOverlayIcon* icon = icons[0].get();
  // The label pass gave the icon its label in the traffic's label layer.
  ASSERT_NE(nullptr, scene.GetLabelMgr());
  const TOverlayLabel* label = nullptr;
  for (TLabelItemBase* l : scene.GetLabelMgr()->GetLabels())
    if (l && l->m_nLayer == 103) {
      EXPECT_EQ(nullptr, label) << "one label";
      label = dynamic_cast<const TOverlayLabel*>(l);
    }
  ASSERT_NE(nullptr, label);
  EXPECT_EQ(icon, label->GetIcon().get());
  EXPECT_NE(0u, icon->m_Flags & IOverlayIcon::kLabelled);
  icon->m_Flags |= IOverlayIcon::kDrawn;
  vec2 at;
  vec2i anchor;
  ASSERT_TRUE(IconOnScreen(icon, at, &anchor));
  CInfoToolMgr tool(&*engine);
  ASSERT_TRUE(scene.GetMapOverlays()->Pick(&tool, vec2i(int32(at.x), int32(at.y)), *scene.GetCamera()));
  ASSERT_EQ(1, tool.TrafficEvents().Count());
  const CTrafficEventImpl& picked = *tool.TrafficEvents().At(0);
  EXPECT_EQ(5, picked.GetCategory());
  EXPECT_EQ(401, picked.GetCode());
  EXPECT_EQ(600u, picked.m_EventId);
  EXPECT_EQ(uint32(GetTrafficIconId(5, 401)), picked.GetIcon().GetId());
  EXPECT_EQ(std::string(static_cast<const char*>(traffic->GetTranslation(401))),
            std::string(static_cast<const char*>(tq7PAString(picked.GetDescription().GetBuffer()))));
  const std::string url = static_cast<const char*>(tq7PAString(picked.m_DetailsUrl));
  EXPECT_NE(std::string::npos, url.find("&Event=600&")) << url;
  EXPECT_NE(std::string::npos, url.find("&Metric=")) << "the full form: " << url;
  EXPECT_EQ(anchor, picked.m_Anchor);
  EXPECT_NEAR(icon->m_Y / 100000.0, picked.GetPosition().GetLatitude(), 1e-9);
  EXPECT_LT(picked.GetExtent()[0], picked.GetPosition().GetLongitude());
  EXPECT_GT(picked.GetExtent()[1], picked.GetPosition().GetLongitude());
  EXPECT_GT(picked.GetExtent()[2], picked.GetPosition().GetLatitude());
  EXPECT_LT(picked.GetExtent()[3], picked.GetPosition().GetLatitude());
  // It knows where it lies: the closed link (its record, its map tile) at
  // both ends with the link's end points, the tiles its details come from.
  EXPECT_EQ(uint32(kAndorra), picked.GetMapId());
  EXPECT_EQ(linkId, picked.GetStartLocation().element);
  EXPECT_EQ(key, picked.GetStartLocation().tile);
  EXPECT_EQ(linkId, picked.GetEndLocation().element);
  EXPECT_EQ(key, picked.GetEndLocation().tile);
  const vec2i first = p[0], last = p[link->GetNumPoints() - 1];
  auto units = [](const tq7Api::ICoordinates& c) {
    return vec2i(int32(std::llround(c.GetLongitude() * 100000)), int32(std::llround(c.GetLatitude() * 100000)));
  };
  const vec2i startPoint = units(picked.GetStartPosition()), endPoint = units(picked.GetEndPosition());
  EXPECT_TRUE((startPoint == first && endPoint == last) || (startPoint == last && endPoint == first));
  // Its start link is found on the map: the map-data client reads the
  // closed street's name at the picked link.
  uint32 areaValue = 0;
  int32 nameIndex = -1;
  ASSERT_NE(nullptr, traffic->GetMapDataClient());
  ASSERT_TRUE(traffic->GetMapDataClient()->GetLinkNameIndex(picked.GetStartLocation().tile, picked.GetStartLocation().element,
                                                            areaValue, nameIndex));
  ASSERT_GE(nameIndex, 0);
  wchar raw[1024];
  const wchar* text = CNodTileData::GetNameText(&map->GetMapDB(), map->GetStringLevelTileId(key), uint32(nameIndex),
                                                raw, 1024);
  ASSERT_NE(nullptr, text);
  const std::u16string street(text);
  ASSERT_TRUE(const_cast<CLink*>(link)->FillValidNames(node->GetRoads()));
  ASSERT_NE(nullptr, link->GetNames());
  std::u16string drawnName;
  for (uint32 i = 0; i < link->GetNames()->count && drawnName.empty(); ++i)
    if (link->GetNames()->items[i].type == -1) drawnName = link->GetNames()->items[i].text;
  ASSERT_FALSE(drawnName.empty()) << "the closed street has a name";
  EXPECT_NE(std::u16string::npos, street.find(drawnName))
      << tq7PAString(street.c_str()).GetString() << " / " << tq7PAString(drawnName.c_str()).GetString();
  // The link's area reference names a record of the map's areas: the
  // extract's areas are not read, so its address is the map's country alone.
  TNodeDetails address;
  ASSERT_TRUE(map->GetMapDB().FillAddress(address, map->GetStringLevelTileId(key), areaValue));
  const char* iso = CountryIso3FromIndex(this->map->options.country);
  ASSERT_TRUE(iso && *iso);
  EXPECT_EQ(std::u16string(iso, iso + std::strlen(iso)), std::u16string(address.fields[14]));
  for (uint32 i = 0; i < TNodeDetails::kFields; ++i)
    if (i != 14) {
      EXPECT_EQ(0, address.fields[i][0]) << "field " << i;
    }
  // Far from the icon nothing is picked; an icon not drawn is not picked.
  CInfoToolMgr away(&*engine);
  ASSERT_TRUE(scene.GetMapOverlays()->Pick(&away, vec2i(int32(at.x) + 200, int32(at.y)), *scene.GetCamera()));
  EXPECT_EQ(0, away.TrafficEvents().Count());
  icon->m_Flags &= ~uint32(IOverlayIcon::kDrawn);
  ASSERT_TRUE(scene.GetMapOverlays()->Pick(&away, vec2i(int32(at.x), int32(at.y)), *scene.GetCamera()));
  EXPECT_EQ(0, away.TrafficEvents().Count());

  // Centred on its side of the street: across the middle of each piece of
  // the drawn line, the closure's pixels centre where the street's points
  // moved sideways by the road's line width land, the east-west part of
  // the move widened by 1 / cos(latitude) as on the ground (42.5 degrees N
  // here: a third wider than a move in plain map units).
  ASSERT_EQ(item->m_PointsCount, item->m_SideOffsetsCount);
  // close in over the piece whose move runs most east-west
  uint32 widest = 0;
  for (uint32 i = 0; i + 1 < item->m_PointsCount; ++i)
    if (std::fabs(item->m_SideOffsets[i].x) > std::fabs(item->m_SideOffsets[widest].x)) widest = i;
  LookAt((item->m_Points[widest].x + item->m_Points[widest + 1].x) / 2,
         (item->m_Points[widest].y + item->m_Points[widest + 1].y) / 2, kCloseAltitude);
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "town_traffic_close.png");
  const double k = 1.0 / std::cos(42.5 * M_PI / 180.0);
  const double width = TrafficRoadLineWidth(roadClass);
  ASSERT_GT(width, 0.0);
  // where point i lands moved sideways, for an east-west scale s (pixels)
  auto moved = [&](uint32 i, double s) {
    vec2 out;
    const vec2i p = item->m_Points[i];
    const vec2 o = item->m_SideOffsets[i];
    EXPECT_TRUE(engine->GetMapController()->GetCamera().TransformToScreenS(
        vec2i(int32(std::lround(32 * (p.x + width * s * o.x))), int32(std::lround(32 * (p.y + width * o.y)))), out));
    return out;
  };
  int measured = 0;
  double worst = 0;
  for (uint32 i = 0; i + 1 < item->m_PointsCount; ++i) {
    const vec2 a = moved(i, k), b = moved(i + 1, k);
    const double sx = b.x - a.x, sy = b.y - a.y, slen = std::hypot(sx, sy);
    if (slen < 12) continue;
    const double nx = -sy / slen, ny = sx / slen;
    const vec2 mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    // the closure's pixels across the piece's middle, against the line
    // moved with the scale
    double sum = 0;
    int hits = 0;
    for (double t = -30; t <= 30; t += 0.5) {
      const int x = int(std::lround(mid.x + t * nx)), y = int(std::lround(mid.y + t * ny));
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || !Matches(closure, Pixel(x, y))) continue;
      sum += t;
      ++hits;
    }
    if (hits < 3) continue;
    ++measured;
    const double centre = sum / hits;
    worst = std::max(worst, std::fabs(centre));
  }
  EXPECT_GT(measured, 3);
  EXPECT_LT(worst, 1.5) << "the closure's pixels centre on the moved line";
  // A pixel is too coarse for the widening here: the strips the item hands
  // the renderer (camera units) run through the moved points exactly, and
  // would run a third short of them east-west with the map units' scale.
  StripCanvas strips;
  ASSERT_TRUE(item->DrawStrips(strips, false));
  ASSERT_EQ(size_t(item->m_PointsCount - 1), strips.areas.size());
  int telling = 0;
  for (uint32 i = 0; i + 1 < item->m_PointsCount; ++i) {
    const std::vector<vec2i>& q = strips.areas[i];
    ASSERT_EQ(4u, q.size());
    for (uint32 end = 0; end < 2; ++end) {
      const vec2i p = item->m_Points[i + end];
      const vec2 o = item->m_SideOffsets[i + end];
      const double cx = (q[2 * end].x + q[2 * end + 1].x) / 2.0, cy = (q[2 * end].y + q[2 * end + 1].y) / 2.0;
      const double wantX = 32 * (p.x + width * k * o.x), wantY = 32 * (p.y + width * o.y);
      const double plainX = 32 * (p.x + width * o.x);
      EXPECT_NEAR(wantX, cx, 1.5) << "point " << i + end;
      EXPECT_NEAR(wantY, cy, 1.5) << "point " << i + end;
      if (std::fabs(plainX - cx) > 8) ++telling;
    }
  }
  EXPECT_GT(telling, 0) << "a point whose move runs east-west enough to tell";
  // back to the street's view
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());

  // Once the user's roadblocks change, the shown tiles that hold roadblock
  // items are emptied, the others keep what they show.
  const TOverlayTileVector& shown = traffic->GetQuadtree()->GetVisibleTiles();
  COverlayTrafficTile* withClosure = nullptr;
  COverlayTrafficTile* other = nullptr;
  for (const COverlayQuadtreeTilePtr& t : shown) {
    COverlayTrafficTile* tile = AsTrafficTile(t.get());
    if (uint32(tile->m_Id) == key) withClosure = tile;
    else if (!other) other = tile;
  }
  ASSERT_NE(nullptr, withClosure);
  ASSERT_NE(nullptr, other);
  other->m_UserRoadblocksStamp = 7;
  traffic->ResetRoadblockTiles();
  EXPECT_EQ(0u, other->m_UserRoadblocksStamp);
  EXPECT_NE(0, withClosure->m_Loaded);
  EXPECT_EQ(1u, withClosure->m_Items.size());
  withClosure->m_UserRoadblocksStamp = 3;
  traffic->ResetRoadblockTiles();
  EXPECT_EQ(0, withClosure->m_Loaded);
  EXPECT_EQ(0u, withClosure->m_Items.size());
  scene.GetMultiMapMgr().SetTraffic(false);
}

// Traffic as the product gets it: the engine connects through the services
// directory of the loopback server, whose list names its traffic service;
// with traffic on, the map's manager asks that service for the texts and
// for the traffic tiles in view. The reply's slow flow and closure are drawn
// beside their streets in their speed colours, and the closure's icon is
// placed by the frame's label pass, which asks the icon service for its
// picture and shows it, faded in, where the icon lies; a tap on it
// picks it. The frame is written as
// andorra_served_traffic.png.
// The current map view's traffic switch, as the host turns it through the
// view's preferences: off, the traffic layer lets its tiles go and the
// closure beside its street is no longer drawn; on again, it is.
TEST_F(TrafficFrameTest, TheViewsTrafficSwitchHidesAndShowsTheTraffic) {
  ASSERT_TRUE(StartOverAndorra());
  CSceneMgr& scene = *engine->GetSceneMgr();
  CQTMapMgr* map = nullptr;
  CTrafficManager* traffic = nullptr;
  ASSERT_NO_FATAL_FAILURE(TrafficOverTown(map, traffic));
  const uint32 closure = 0xFF1010E0u;
  ASSERT_TRUE(scene.GetLayerMgr()->SetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, closure,
                                                 CLayer::eColor3));
  ASSERT_TRUE(Frame());
  ShownLink closed{};
  ASSERT_NO_FATAL_FAILURE(StoreClosure(map, traffic, closed));
  traffic->ResetTiles();
  ASSERT_TRUE(Frame());
  ASSERT_EQ(1u, traffic->GetQuadtree()->GetVisibleItems().size());
  ASSERT_GT(SegmentsShowing(closed.link, closure), 0);
  tq7Api::IMapServicePreferences* view = scene.GetCurrentMapService()->GetPreferences();
  ASSERT_NE(nullptr, view);
  struct Case {
    bool on;
    bool drawn;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on ? "on" : "off");
    view->SetTrafficVisible(c.on);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(c.drawn, traffic->IsVisible());
    EXPECT_EQ(c.drawn ? 1u : 0u, traffic->GetQuadtree()->GetVisibleItems().size());
    EXPECT_EQ(c.drawn, SegmentsShowing(closed.link, closure) > 0);
  }
}

TEST_F(TrafficFrameTest, ServedTrafficIsDrawnWithItsIconInTheEngineFrame) {
  curl_global_init(CURL_GLOBAL_ALL);
  ASSERT_TRUE(MakeEngine());
  const uint32 iconId = uint32(GetTrafficIconId(5, 401));
  wayline_test::GeneratedIcons icons({iconId}, 64, [](uint32, int32, int32, int32) { return kIconGreen; });
  ASSERT_TRUE(icons.ok);
  wayline_test::OnlineServer online;
  ASSERT_NE(0, online.Port());
  const std::string list = wayline_test::Record(1, online.Base()) + wayline_test::Record(5, online.Base() + "/tr");
  ASSERT_TRUE(ScriptAndorraServices(online, list));
  ASSERT_TRUE(ConnectToServices(online.Base()));
  ASSERT_TRUE(StartOverAndorra(false));
  CSceneMgr& scene = *engine->GetSceneMgr();
  ASSERT_NE(nullptr, scene.GetLabelMgr());
  CQTMapMgr* map = scene.GetMultiMapMgr().GetMap(kAndorra);
  ASSERT_NE(nullptr, map);
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  // The closure's colour: the route lines' colour the frame took from the
  // layer manager.
  const uint32 closure = map->GetRouteLineColor(0, 0);
  ASSERT_NE(0u, closure >> 24) << "an opaque closure colour";

  // The closure on the link with the most points on the screen, a slow
  // flow on another link of its map tile.
  const std::vector<ShownLink> shown = ShownLinks(map);
  ASSERT_FALSE(shown.empty());
  const ShownLink closed = shown[0];
  const ShownLink* slow = nullptr;
  for (const ShownLink& l : shown)
    if (l.key == closed.key && l.link != closed.link && l.shown >= 2 && !slow) slow = &l;
  ASSERT_NE(nullptr, slow);
  const std::string events = traffic_test::EventsSection(
      {{600, 0x30, 5, 401, 50, 0, {{uint32(closed.link->m_recordPosition - 1000), false, closed.roadClass}}}});
  const std::string flows = traffic_test::FlowsSection(
      {{700, 100, 40, {{uint32(slow->link->m_recordPosition - 2000), false, slow->roadClass}}}});
  const uint32 english[4] = {TLanguageCode::Letters("eng"), 0, 0, 0};
  const std::string texts = traffic_test::U32(1) + traffic_test::U16(401) + char(6) + "Closed";
  const std::string tiles =
      traffic_test::TilesReply(600, {{closed.key, 0x0F, events + flows, uint32(events.size())}});
  // The texts request and the tiles request go to one address, in either
  // order: the texts reply answers the request without tile flags.
  const std::string textsRequest = std::string("tfchd\x01", 6) + std::string(2, '\0');
  ASSERT_TRUE(online.Script(
      "/tr/rawtraffic",
      "[" +
          wayline_test::OnlineServer::Reply(200, traffic_test::TranslationReply(english, texts),
                                            "\"match\": \"" + wayline_test::Hex(textsRequest) + "\"") +
          ", " + wayline_test::OnlineServer::Reply(200, tiles) + "]"));

  // The reads of the icon file from here on: the icon's picture decoded.
  wayline_test::FileReads iconReads((icons.dir / "Icon.db").string());
  scene.GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  const TOverlayIconList& shownIcons = traffic->GetQuadtree()->GetVisibleIcons();
  // Both replies arrive on the transfer thread, in either order: frames run
  // until the items and their icon are shown and the texts are in.
  bool drawn = false, translated = false;
  for (int i = 0; i < 250 && !(drawn && translated); ++i) {
    Frame(40);
    drawn = traffic->GetQuadtree()->GetVisibleItems().size() == 2 && shownIcons.size() == 1 &&
            (shownIcons[0]->m_Flags & IOverlayIcon::kDrawn);
    translated = std::string(static_cast<const char*>(traffic->GetTranslation(401))) == "Closed";
  }
  ASSERT_TRUE(drawn) << "the served traffic was never shown with its icon";
  // Frames past the icon's fade-in (350 ms; each frame 50 ms on the clock).
  for (int i = 0; i < 2; ++i) Frame(1);
  testing_graphics::DumpFramebuffer(*gl, "andorra_served_traffic.png");

  // The tiles went to the traffic service's address as a raw request.
  int tileRequests = 0;
  for (const wayline_test::ServerRequest& r : online.Requests())
    if (r.path == "/tr/rawtraffic" && r.body.compare(0, 5, "tfchd") == 0) ++tileRequests;
  EXPECT_GE(tileRequests, 2) << "the texts and the tiles";
  EXPECT_EQ("Closed", std::string(static_cast<const char*>(traffic->GetTranslation(401))));

  // The flow underneath in its speed colour, the closure on top.
  const TOverlayItemList& items = traffic->GetQuadtree()->GetVisibleItems();
  const CTrafficItem* flow = static_cast<const CTrafficItem*>(items[0].get());
  const CTrafficItem* event = static_cast<const CTrafficItem*>(items[1].get());
  EXPECT_EQ(0, flow->GetType());
  EXPECT_EQ(1, event->GetType());
  EXPECT_EQ(closure, event->m_Color);
  EXPECT_EQ(map->GetRouteLineColor(1, 40), flow->m_Color);
  EXPECT_GT(SegmentsShowing(closed.link, closure), 0);
  EXPECT_GT(SegmentsShowing(slow->link, flow->m_Color), 0);

  // The label pass placed the icon (its drawn mark) and asked the icon
  // service for its picture (the only record of its file, so any it read);
  // a tap where it lies picks it.
  IOverlayIcon* icon = shownIcons[0].get();
  EXPECT_GT(iconReads.calls.load(), 0u) << "the icon service decoded no picture";
  vec2 at;
  ASSERT_TRUE(IconOnScreen(icon, at));
  // Its picture shows where it lies: the image's colour fills the middle
  // of the icon's square.
  const uint32 green = kIconGreen & 0xFFFFFFu;
  int iconPixels = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) iconPixels += Matches(green, Pixel(int(at.x) + dx, int(at.y) + dy));
  EXPECT_EQ(81, iconPixels) << "the icon's picture at " << at.x << ", " << at.y;
  CInfoToolMgr tool(&*engine);
  ASSERT_TRUE(scene.GetMapOverlays()->Pick(&tool, vec2i(int32(at.x), int32(at.y)), *scene.GetCamera()));
  ASSERT_EQ(1, tool.TrafficEvents().Count());
  EXPECT_EQ(600u, tool.TrafficEvents().At(0)->m_EventId);

  scene.GetMultiMapMgr().SetTraffic(false);
  engine->GetCommonSettings().SetAllowConnection(false);
  curl_global_cleanup();
}

// With a second view each view keeps the traffic it culled while the other
// is current: leaving a view takes its tiles, items and icons along (the
// other view starts with none) and coming back shows them again before any
// frame; while the engine draws the two views in turn, the tiles one view
// shows stay loaded when the other looks elsewhere. With one view a save
// keeps the scene's traffic where it is.
TEST_F(TrafficFrameTest, EachViewKeepsTheTrafficItCulledWhileAnotherViewIsCurrent) {
  // Views of the engine showing the map by its id, as the product's are
  // (each goes back to its own map when the engine turns to it).
  ASSERT_TRUE(MakeEngine());
  WriteAndorra();
  // the maps list read again: the map is installed on the device
  ASSERT_TRUE(engine->GetSceneMgr()->GetInstalledMaps()->Reload(false, nullptr));
  auto attach = [&]() -> TestView& { return AttachMapView(kAndorra, kWidth, kHeight); };
  TestView& first = attach();
  CSceneMgr& scene = *engine->GetSceneMgr();
  CQTMapMgr* map = nullptr;
  CTrafficManager* traffic = nullptr;
  ASSERT_NO_FATAL_FAILURE(TrafficOverTown(map, traffic));
  ShownLink closed{};
  ASSERT_NO_FATAL_FAILURE(StoreClosure(map, traffic, closed));
  traffic->ResetTiles();
  ASSERT_TRUE(Frame());
  const COverlayQuadtree& quadtree = *traffic->GetQuadtree();
  auto tiles = [&]() {
    std::vector<const COverlayQuadtreeTile*> out;
    for (uint32 i = 0; i < quadtree.GetVisibleTiles().size(); ++i) out.push_back(quadtree.GetVisibleTiles()[i].get());
    return out;
  };
  const std::vector<const COverlayQuadtreeTile*> shownFirst = tiles();
  ASSERT_EQ(1u, quadtree.GetVisibleItems().size());
  COverlayQuadtreeTilePtr withClosure;
  for (uint32 i = 0; i < quadtree.GetVisibleTiles().size(); ++i)
    if (uint32(quadtree.GetVisibleTiles()[i]->m_Id) == closed.key) withClosure = quadtree.GetVisibleTiles()[i];
  ASSERT_TRUE(withClosure);

  // One view: nothing is kept aside.
  engine->SaveViewState(first.record, false);
  EXPECT_EQ(shownFirst, tiles());
  engine->LoadViewState(first.record, kAndorra);
  EXPECT_EQ(shownFirst, tiles());

  // A second view: the first one's traffic leaves with it, and comes back
  // with it.
  TestView& second = attach();
  EXPECT_TRUE(tiles().empty());
  EXPECT_EQ(0u, quadtree.GetVisibleItems().size());
  MakeCurrent(first, kAndorra);
  EXPECT_EQ(shownFirst, tiles());
  ASSERT_EQ(1u, quadtree.GetVisibleItems().size());
  EXPECT_EQ(withClosure->m_Items[0].get(), quadtree.GetVisibleItems()[0].get());

  // The second view looks 4 km east, away from the closure; the engine
  // draws the two views in turn, and the closure's tile stays loaded
  // through the second view's frames.
  MakeCurrent(second, kAndorra);
  LookAt(kCentreX + 4000, kCentreY + 2000, kStreetAltitude);
  int secondFramesElsewhere = 0, unloaded = 0;
  for (int i = 0; i < 40; ++i) {
    scene.SetRedrawFlags(3);
    Tick(50);
    if (engine->GetJSRServer()->GetCurrentMapService() == &second.service && !tiles().empty()) {
      bool closure = false;
      for (const COverlayQuadtreeTile* t : tiles()) closure = closure || uint32(t->m_Id) == closed.key;
      secondFramesElsewhere += !closure;
    }
    unloaded += AsTrafficTile(withClosure.get())->m_Loaded == 0;
  }
  EXPECT_GT(secondFramesElsewhere, 0) << "the second view culled tiles without the closure";
  EXPECT_EQ(0, unloaded) << "the first view's tile let go while the second view was drawn";
  EXPECT_EQ(1u, withClosure->m_Items.size());
  scene.GetMultiMapMgr().SetTraffic(false);
}

}  // namespace
}  // namespace engine_test
